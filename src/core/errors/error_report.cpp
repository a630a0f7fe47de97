/*
 * Turns an error and its surroundings into a report text and carries that text to the log, to a
 * file or to printable lines. Build_Error_Protocol works only on the input it is given, so its
 * caller collects the error values, call stack, time and system facts beforehand. The
 * program-information text is shared by the whole process, and Fill_Prog_Info has to run before
 * Error_Report_Caption, or the caption may lack the program's name.
 */
#include "core/errors/error_report.h"

#include "core/errors/error_log.h"
#include "core/services/file_services.h"
#include "core/services/program_info.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/settings_store.h"
#include "platform/text_file.h"

#include <sys/utsname.h>

namespace qx::core {

namespace fs = std::filesystem;

namespace {

std::string two_digits(int v) {
    // Expects v not below 0; of a larger number only the last two digits remain, so 123 gives
    // "23".
    return {static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)};
}

std::string& prog_info() {
    static std::string s;
    return s;
}

// The value of KEY=VALUE or KEY="VALUE" in os-release text.
std::string os_release_value(std::string_view text, std::string_view key) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? text.size() : end + 1;
        // The comparison begins at the start of the line and wants '=' right after the key, so
        // NAME matches neither PRETTY_NAME= nor NAME_X=. The length test comes first because
        // line[key.size()] has to exist.
        if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == '=') {
            std::string_view v = line.substr(key.size() + 1);
            while (!v.empty() && (v.back() == '\r' || v.back() == ' '))
                v.remove_suffix(1);
            // Only a matching pair of quotes is taken off; the length test keeps a lone quote
            // character from counting as both ends.
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
                v = v.substr(1, v.size() - 2);
            return std::string(v);
        }
    }
    return {};
}

} // namespace

SystemFacts System_Facts_From(std::string_view os_release, const std::string& kernel_name,
                              const std::string& kernel_release) {
    SystemFacts f;
    f.platform = os_release_value(os_release, "NAME");
    if (f.platform.empty()) f.platform = kernel_name;
    f.version = os_release_value(os_release, "VERSION_ID");
    f.build = kernel_release;
    return f;
}

SystemFacts System_Facts() {
    std::string os_release;
    // The second file is tried only when the first cannot be read. With neither, the text stays
    // empty, so the kernel name stands in for the platform and the version stays blank.
    if (auto t = try_read_whole_file("/etc/os-release"))
        os_release = *t;
    else if (auto u = try_read_whole_file("/usr/lib/os-release"))
        os_release = *u;
    struct utsname un {};
    std::string name = "Linux", release;
    if (::uname(&un) == 0) {
        name = un.sysname;
        release = un.release;
    }
    return System_Facts_From(os_release, name, release);
}

std::string Build_Error_Protocol(const ErrorReportInput& in) {
    const std::string sep(70, '-');
    const std::string indent(10, ' ');
    std::string r;
    auto line = [&r](const std::string& s) {
        r += s;
        r += "\r\n";
    };
    line(sep);
    line(std::string("E R R O R P R O T O K O L L from ") + kErrorReportComponent);
    line(sep);
    line(in.caption);
    line(sep);
    line("ERROR DESCRIPTION:");
    for (std::size_t i = 0; i < kErrorTitles.size(); ++i)
        line(indent + kErrorTitles[i] + "\t" + in.values[i]);
    const std::tm& t = in.when;
    // tm counts months from 0 and years from 1900: tm_mon 0, tm_mday 5 and tm_year 124 print as
    // "01-05-2024".
    line(indent + "Datum/Uhrzeit:\t" + two_digits(t.tm_mon + 1) + "-" + two_digits(t.tm_mday) + "-" +
         std::to_string(t.tm_year + 1900) + " / " + two_digits(t.tm_hour) + ":" + two_digits(t.tm_min) + ":" +
         two_digits(t.tm_sec));
    line(sep);
    line("CALLSTACK:");
    for (const std::string& s : in.call_stack)
        line(indent + s);
    line(sep);
    line("SYSTEMINFO:");
    line(indent + "Plattform:\t" + in.system.platform);
    line(indent + "Version:\t" + in.system.version);
    line(indent + "Build:\t" + in.system.build);
    line(sep);
    return r;
}

std::array<std::string, 4> Error_Values(const RuntimeError& error, const std::string& module,
                                        const std::string& procedure, int line) {
    return {std::to_string(error.number()) + " (" + error.text() + ")", module, procedure,
            std::to_string(line)};
}

std::vector<std::string> Report_Print_Lines(const std::string& report) {
    constexpr std::size_t kWidth = 73;
    // A report that already ends with CR LF therefore closes with two blank lines: the empty text
    // between the two line ends and the empty rest behind them.
    const std::string text = report + "\r\n";
    std::vector<std::string> out;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t end = text.find("\r\n", pos);
        // The added blank ends the last word like the others and turns an empty report line into a
        // printed line of one blank.
        const std::string line =
            text.substr(pos, end == std::string::npos ? std::string::npos : end - pos) + " ";
        std::string printed;
        std::size_t count = 0;
        std::size_t w = 0;
        while (w < line.size()) {
            std::size_t blank = line.find(' ', w);
            const std::string word =
                line.substr(w, blank == std::string::npos ? std::string::npos : blank + 1 - w);
            w += word.size();
            // Counted in characters, not bytes, so that an accented letter takes up one place.
            const std::size_t len = utf8_length(word);
            count += len;
            // At 70 characters, a word of 5 with its blank would reach 75, so the line is stored
            // and the word opens the next one with count 5. A first word that is too long finds
            // printed empty and stores nothing.
            if (count > kWidth) {
                if (!printed.empty()) out.push_back(printed);
                printed.assign(20, ' ');
                count = len;
            }
            printed += word;
        }
        if (!printed.empty()) out.push_back(printed);
        if (end == std::string::npos) break;
        pos = end + 2;
    }
    return out;
}

std::string Program_Name() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.stem().empty()) return "quorvex";
    return exe.stem().string();
}

const std::string& Prog_Info() {
    return prog_info();
}

void SetProgInfo(const std::string& Info) {
    prog_info() = Info;
}

void Fill_Prog_Info() {
    // A text set earlier through SetProgInfo is kept.
    if (prog_info().empty()) prog_info() = Program_Name() + "  V" + Program_Version_Text();
}

std::string Error_Report_Caption() {
    return Prog_Info() + " - Error Report";
}

fs::path Error_Report_Log_Path() {
    return Error_Log_Folder() / (Program_Name() + ".EPT");
}

void Append_Error_Log(const std::string& report) {
    std::string bytes;
    try {
        // When the conversion to Windows-1252 throws, the report is logged in its unconverted
        // bytes rather than lost.
        bytes = utf8_to_cp1252(report + "\r\n");
    } catch (const std::exception&) {
        bytes = report + "\r\n";
    }
    Write_Log_Safely(Error_Log_Folder(), Program_Name() + ".EPT", bytes, false);
}

fs::path Error_Report_Save_Path() {
    // The folder is chosen anew at each call, so take the path once and use it for both the
    // existence check and the write.
    const fs::path folder = Folder_Writable(program_folder()) ? program_folder() : user_data_folder();
    return folder / (Program_Name() + ".ERR");
}

void Save_Error_Report(const fs::path& path, const std::string& report) {
    std::error_code ec;
    // A failure here is passed over; the write below then raises the error the caller can report.
    fs::create_directories(path.parent_path(), ec);
    TextOut out{path, TextOut::Mode::Output};
    out.print(report);
    out.line();
    // Closed explicitly, so that an error in finishing the file can reach the caller before the
    // function returns.
    out.close();
}

std::tm Local_Now() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

} // namespace qx::core
