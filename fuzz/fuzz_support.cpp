/*
 * Gives the fuzz targets a repeatable environment inside one process: a capped heap, a scratch
 * folder, stubbed window hooks and a scripted user interface. begin_input comes first for targets
 * that use files or the shared state; it builds the single Scratch on first use, then resets disk
 * and memory for the new input. put_file and folder_snapshot work in the model folder it creates,
 * and as_user runs the code under test and sorts its exceptions. A broken scratch setup and a
 * finding both end in abort, so the run stops at the input that caused it.
 */
#include "fuzz_support.h"

#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/process.h"
#include "platform/runtime_error.h"
#include "platform/scripted_ui.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <new>
#include <system_error>
#include <unistd.h>

// Memory asked for in one piece above 256 MB fails as on a machine without it: operator new throws
// std::bad_alloc, which the readers refuse as run-time error 7 (the sanitizer's own operator new
// would end the run instead). Every plain form of new and delete is replaced, so that each block
// is freed as it was allocated; the aligned forms stay the sanitizer's.
namespace {
constexpr std::size_t Largest_Allocation = std::size_t{256} << 20;
}

// A request for 0 bytes asks malloc for 1, because malloc(0) may return null and would then pass
// for exhausted memory. Exactly 256 MB is still tried; one byte more throws.
void* operator new(std::size_t n) {
    if (n > Largest_Allocation) throw std::bad_alloc();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return ::operator new(n);
}
// Being noexcept, this form must report the cap by returning null: an exception thrown here would
// terminate the process.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return n > Largest_Allocation ? nullptr : std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept {
    return ::operator new(n, t);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
// The size is ignored, since free finds the extent of the block itself.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace qx::fuzz {

namespace fs = std::filesystem;

namespace {

// The main window that is not there: every hook does nothing; every menu item is enabled.
void silent_hooks() {
    Hooks& h = hooks();
    h.set_menu_caption = [](const std::string&, const std::string&) {};
    h.menu_checked = [](const std::string&) { return false; };
    h.set_menu_checked = [](const std::string&, bool) {};
    h.set_menu_enabled = [](const std::string&, bool) {};
    h.set_menu_visible = [](const std::string&, bool) {};
    h.set_model_caption = [](const std::string&) {};
    h.Set_Main_Mode = [](int) {};
    h.set_toolbar_button_pressed = [](int, bool) {};
    h.set_value_display = [](int, const std::string&, int) {};
    h.Call_Help = [](int) {};
    h.Show_Browse = [] {};
    h.Poll_Keyboard = [] { return 0; };
    h.menu_caption = [](const std::string&) { return std::string(); };
    h.menu_visible = [](const std::string&) { return true; };
    h.menu_enabled = [](const std::string&) { return true; };
    h.menu_tag = [](const std::string&) { return std::string(); };
    h.set_menu_tag = [](const std::string&, const std::string&) {};
    h.window_state = [] { return 0; };
    h.set_window_state = [](int) {};
    h.window_rect = [] { return Hooks::Window_Rect{0, 0, 9000, 12000}; };
    h.set_window_rect = [](const Hooks::Window_Rect&) {};
    h.screen_count = [] { return 1; };
    h.screen_rect = [](int) { return Hooks::Window_Rect{0, 0, 16200, 28800}; };
    h.set_layer_box_text = [](const std::string&) {};
    h.set_worksheet_drawing = [](int, int, int, int) {};
    h.toolbar_button_value = [](int) { return 0; };
}

// One instance serves the whole process, because the environment variables and the program folder
// it sets are process-wide. ui must stay declared before installed, which is initialised from it
// and destroyed before it.
struct Scratch {
    fs::path root;
    fs::path model;
    ScriptedUi ui;
    ScriptedUi::Install installed{ui};

    Scratch() {
        remove_stale_folders();
        const std::string prefix = "qx-fuzz-" + std::to_string(getpid()) + "-";
        std::string pattern = (fs::temp_directory_path() / (prefix + "XXXXXX")).string();
        // mkdtemp overwrites the six X characters in place, so pattern holds the real folder name
        // afterwards.
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        root = pattern;
        model = root / "model";
        // The per-user folders and the program folder are private too.
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        fs::create_directories(root / "program");
        set_program_folder(root / "program");
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(scratch().root, ec);
        });
    }
    // libFuzzer ends a run without running exit handlers: the folders of runs that are over are
    // removed when the next one starts.
    static void remove_stale_folders() {
        // With an error code, a temporary folder that cannot be opened yields the end iterator,
        // and the loop does nothing.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(fs::temp_directory_path(), ec)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("qx-fuzz-", 0) != 0) continue;
            // Reads the process id that the constructor puts after the 8-character prefix:
            // "qx-fuzz-4711-ab12Cd" gives 4711. Without digits the result is 0, which the next
            // test rejects, as kill would take 0 for the caller's own process group.
            const long pid = std::strtol(name.c_str() + 8, nullptr, 10);
            // Signal 0 only asks whether the process exists. Just ESRCH counts as gone: EPERM
            // means a live process of another user, and parallel runs keep their folders.
            if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
                fs::remove_all(e.path(), ec);
        }
    }
    static Scratch& scratch() {
        static Scratch s;
        return s;
    }
};

} // namespace

const fs::path& begin_input() {
    Scratch& s = Scratch::scratch();
    std::error_code ec;
    fs::remove_all(s.model, ec);
    fs::remove_all(s.root / "config", ec);
    // put_file does not create the folder, so it has to exist again before the first file is
    // written.
    fs::create_directories(s.model);
    s.ui.calls.clear();
    s.ui.answers.clear();
    // A fresh shared state, copied over the last one so that its arrays keep their memory: what
    // core::reset_state() gives, without allocating and clearing megabytes for every input.
    static const core::State fresh{};
    core::state() = fresh;
    // The stubs go in after the reset, so that they are the hooks in force when the input runs.
    reset_hooks();
    silent_hooks();
    reset_error_reporters();
    core::Set_Program_Start_Values();
    static const fs::path folder = s.model.string() + "/";
    return folder;
}

// Replaces a file of the same name, so a target can restore its input after a reader has rewritten
// it. The stream closes on return, and the caller can open the path at once.
std::string put_file(const std::string& name, std::string_view bytes) {
    const fs::path p = Scratch::scratch().model / name;
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", p.c_str());
        std::abort();
    }
    return p.string();
}

// The parts are views into input, which must outlive them. With parts = 3, "K", a separator line,
// another separator line and "xy" give "K", "" and "xy". The last part takes all that remains,
// further separators included.
std::vector<std::string_view> split_parts(std::string_view input, std::size_t parts) {
    static constexpr std::string_view separator = "----8<----";
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (out.size() + 1 < parts) {
        std::size_t at = start;
        std::size_t found = std::string_view::npos;
        while ((at = input.find(separator, at)) != std::string_view::npos) {
            // A separator inside a longer line, as in "a----8<----", is ordinary text; the search
            // goes on behind it.
            const bool line_start = at == 0 || input[at - 1] == '\n' || input[at - 1] == '\r';
            const std::size_t end = at + separator.size();
            const bool line_end = end == input.size() || input[end] == '\n' || input[end] == '\r';
            if (line_start && line_end) {
                found = at;
                break;
            }
            at = end;
        }
        if (found == std::string_view::npos) break;
        std::size_t part_end = found;
        // Takes off one line end, LF before CR, so CR LF goes as a pair. The bound matters when
        // two separators adjoin: part_end equals start there, and stepping back would make the
        // length wrap round.
        if (part_end > start && input[part_end - 1] == '\n') --part_end;
        if (part_end > start && input[part_end - 1] == '\r') --part_end;
        out.push_back(input.substr(start, part_end - start));
        start = found + separator.size();
        if (start < input.size() && input[start] == '\r') ++start;
        if (start < input.size() && input[start] == '\n') ++start;
    }
    out.push_back(input.substr(start));
    while (out.size() < parts)
        out.emplace_back();
    return out;
}

std::map<std::string, std::string> folder_snapshot() {
    std::map<std::string, std::string> files;
    // Subfolders are not descended into. The map sorts by name, so the order in which the
    // directory is listed cannot affect a comparison.
    for (const auto& e : fs::directory_iterator(Scratch::scratch().model)) {
        std::ifstream in(e.path(), std::ios::binary);
        files[e.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

void expect_folder_unchanged(const std::map<std::string, std::string>& before, const char* what) {
    // Added, missing and altered files all differ here; a file rewritten with the same bytes does
    // not.
    if (folder_snapshot() == before) return;
    std::fprintf(stderr, "%s changed the model folder.\n", what);
    std::abort();
}

// A refusal skips the rest of the callable, so steps that should run regardless belong in a call
// of their own. A std::bad_alloc that a reader has not turned into a RuntimeError lands in the
// second handler and aborts.
void as_user(const std::function<void()>& reader) {
    try {
        reader();
    } catch (const RuntimeError&) {
        // A refused input.
    } catch (const std::exception& e) {
        std::fprintf(stderr, "A reader let out an exception other than a run-time error: %s\n", e.what());
        std::abort();
    }
}

} // namespace qx::fuzz
