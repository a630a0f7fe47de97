/*
 * Shows an error in a message box and keeps a record of it in the log. The bytes of an entry are
 * composed in memory first and only then handed to Write_Log_Safely, which chooses the place: the
 * given folder, the per-user folder or the standard error stream. Show_Error_Message appends to
 * the log, while Log_Model_Opened starts it afresh.
 */
#include "core/errors/error_log.h"

#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"
#include "platform/settings_store.h"
#include "platform/text_file.h"
#include "platform/ui.h"

#include <cstdio>
#include <ctime>

namespace qx::core {

namespace fs = std::filesystem;

fs::path Error_Log_Folder() {
    const std::string& dir = state().Model_Directory;
    if (dir.empty()) return user_data_folder();
    return fs::path(dir);
}

std::string Error_Log_Line(std::int32_t number, const std::string& module, const std::string& procedure,
                           const std::string& case_text) {
    TextOut out{fs::path(), TextOut::Mode::Append};
    out.print(integer_item(number));
    out.tab(11);
    out.print(module);
    // A module name of 25 characters fills columns 11 to 35, so this tab has to move to the next
    // line to reach column 31.
    out.tab(31);
    out.print(procedure);
    out.tab(51);
    out.print(number == 0 ? case_text : std::string(" "));
    out.tab(61);
    out.print(number == 0 ? "case error" : error_text(number));
    out.line();
    return out.bytes();
}

namespace {

void write_bytes(const fs::path& file, const std::string& bytes, bool recreate) {
    if (recreate)
        atomic_write(resolve_nocase(file), bytes);
    else
        append_to_file(resolve_nocase(file), bytes);
}

std::string now_text() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char buf[128];
    // strftime returns 0 when the text does not fit, which gives an empty string here instead of
    // undefined buffer contents.
    std::size_t n = std::strftime(buf, sizeof buf, "%x %X", &local);
    return std::string(buf, n);
}

} // namespace

void Write_Log_Safely(const fs::path& folder, const std::string& name, const std::string& bytes,
                      bool recreate) {
    const fs::path fallback = user_data_folder();
    std::error_code ec;
    // Only the per-user folder is created on demand. A failure lands in ec without throwing, and
    // the write that follows decides.
    if (folder == fallback) fs::create_directories(fallback, ec);
    try {
        write_bytes(folder / name, bytes, recreate);
        return;
    } catch (const Refusal&) {
        // The model folder is no longer the one held: the line goes to no other file either.
        std::fprintf(stderr, "Quorvex: %s could not be written:\n%s\n", name.c_str(), bytes.c_str());
        return;
    } catch (const std::exception&) {
    }
    // If the per-user folder was already the first choice, a second attempt would only repeat the
    // failure.
    if (folder != fallback) {
        try {
            fs::create_directories(fallback, ec);
            write_bytes(fallback / name, bytes, recreate);
            std::fprintf(stderr, "Quorvex: %s could not be written in %s; written in %s instead.\n",
                         name.c_str(), folder.c_str(), fallback.c_str());
            return;
        } catch (const std::exception&) {
        }
    }
    std::fprintf(stderr, "Quorvex: %s could not be written:\n%s\n", name.c_str(), bytes.c_str());
}

void Show_Error_Message(std::int32_t ErrNumber, const std::string& ModuleName, const std::string& ProcName,
                        const std::string& CaseText) {
    // A message box that throws must not keep the error out of the log.
    try {
        ui().message_box(application_error_text(ErrNumber, ModuleName, ProcName, CaseText), MsgButtons::OK,
                         MsgIcon::Critical, "Application Error");
    } catch (const std::exception&) {
    }
    std::string line;
    try {
        line = Error_Log_Line(ErrNumber, ModuleName, ProcName, CaseText);
    } catch (const std::exception&) {
        // A name without a Windows-1252 character: log it in plain ASCII rather than not at all.
        line = Error_Log_Line(ErrNumber, "?", "?", " ");
    }
    Write_Log_Safely(Error_Log_Folder(), "error.log", line, false);
}

void Log_Model_Opened(const std::string& model_path) {
    fs::path folder = fs::path(model_path).parent_path();
    // A bare file name such as "a.txt" has an empty parent path.
    if (folder.empty()) folder = Error_Log_Folder();
    std::string bytes;
    try {
        TextOut out{fs::path(), TextOut::Mode::Output};
        out.print_line("Model opened: " + now_text());
        bytes = out.bytes();
    } catch (const std::exception&) {
        // If composing the dated line throws, this fixed one still lets the old log be replaced.
        bytes = "Model opened:\r\n";
    }
    Write_Log_Safely(folder, "error.log", bytes, true);
}

} // namespace qx::core
