#pragma once
// The tests of what File > Open Model does with the journals a change leaves and with the lock of a
// model open in another program: a demo model and an older copy that Save As replaces (killed half
// way), the messages they meet, and a second program in a process of its own.

#include "common/test_support.h"
#include "core/state/state.h"
#include "model_recovery_fixture.h"
#include "platform/model_lock.h"
#include "platform/work_names.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>

namespace qx::test {

namespace fs = std::filesystem;

inline constexpr const char* kNotThisModels = " cannot be read, or was not written by this program.";
inline constexpr const char* kNotOpened =
    "The model is not opened, so that it is never opened as a mix of its files before and after the change.";
inline constexpr const char* kUnderWay = "Another program is changing the files of this model: ";

struct RecoveryJournals : ModelRecoveryTest {
    // <root>/old holds the demo, open; <root>/new an older model "copy" whose grid, zones,
    // permeability and wells files the copy replaces.
    void make_demo_models(const fs::path& root) {
        copy_demo(root / "old");
        fs::create_directories(root / "new");
        fs::copy_file(root / "old" / "demo.qx1", root / "new" / "copy.qx1");
        for (const char* ext : {".grd", ".mco", ".per", ".wac", ".wel"})
            write_bytes(root / "new" / ("copy" + std::string(ext)), std::string("older copy") + ext);
        open(root / "old" / "demo.qx1");
    }
    // Save As of the demo onto the older copy, killed once the copy's ".per" is in place: the
    // asides hold the older ".grd", ".mco" and ".per", and ".wac" and ".wel" are the older.
    void kill_save_as_half_way(const fs::path& root) {
        const std::string per = read_bytes(root / "old" / "demo.per");
        const fs::path copy_per = root / "new" / "copy.per";
        ASSERT_TRUE(test::killed_when([&] { return read_bytes(copy_per) == per; },
                                      [&] {
                                          ui_.answer((root / "new" / "copy").string());
                                          ui_.answer(MsgAnswer::Yes);
                                          w().click("file_save_model_as");
                                      }));
        for (const char* ext : {".grd", ".mco", ".per"}) {
            const fs::path aside = aside_of(root / "new", std::string("copy") + ext);
            ASSERT_FALSE(aside.empty()) << ext;
            EXPECT_EQ(read_bytes(aside), std::string("older copy") + ext);
        }
        EXPECT_EQ(read_bytes(root / "new" / "copy.wac"), "older copy.wac");
    }
    // The aside of the file `name` in `folder` (".<name>.old.<id>"), where its earlier version waits.
    static fs::path aside_of(const fs::path& folder, const std::string& name) {
        return entry_of(folder, "." + name + ".old.");
    }
    // The older copy is back whole.
    // (Opening rewrote its ".mco" after the older text.)
    void expect_older_copy(const fs::path& folder) {
        for (const char* ext : {".grd", ".mco", ".per", ".wac", ".wel"})
            EXPECT_TRUE(
                read_bytes(folder / ("copy" + std::string(ext))).starts_with(std::string("older copy") + ext))
                << ext;
        EXPECT_FALSE(fs::exists(folder / "copy.hea"));
        EXPECT_TRUE(entry_of(folder, ".copy.qx1.journal.").empty());
    }
};

// A second program: a child process that opens a model as a user would (`open`), says so and
// waits to be told to go on: to run `then` (opening another model), or to end as the program ends
// (its model's lock released); or it is killed.
struct OtherProgram {
    fs::path ctl; // the folder of the markers that pass between the two
    pid_t pid = -1;
    int step = 0;

    // A marker appears whole: the other side never reads one half written.
    static void mark(const fs::path& p, const std::string& text) {
        write_bytes(p.string() + ".part", text);
        fs::rename(p.string() + ".part", p);
    }
    static void wait_for(const fs::path& p) {
        for (int i = 0; i < 4000 && !fs::exists(p); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    OtherProgram(const fs::path& ctl_folder, const std::function<void()>& open,
                 const std::function<void()>& then = {})
        : ctl(ctl_folder) {
        fs::create_directories(ctl);
        pid = ::fork();
        if (pid == 0) {
            int code = 0;
            try {
                open();
                mark(ctl / "done0", core::state().Model_File);
                wait_for(ctl / "step1");
                if (then) then();
                mark(ctl / "done1", core::state().Model_File);
                wait_for(ctl / "step2");
                release_model_lock(); // as at the program's end
            } catch (...) {
                code = 1;
            }
            ::_exit(code);
        }
        wait_for(ctl / "done0");
    }
    std::string opened() const { return read_bytes(ctl / "done0"); }
    // Runs `then`; what it opened.
    std::string next() {
        mark(ctl / "step1", "");
        wait_for(ctl / "done1");
        return read_bytes(ctl / "done1");
    }
    bool end() {
        mark(ctl / "step1", "");
        mark(ctl / "step2", "");
        return reap();
    }
    void kill() {
        ::kill(pid, SIGKILL);
        reap();
    }
    bool reap() {
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        fs::remove_all(ctl);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    ~OtherProgram() {
        if (pid > 0) kill();
    }
};

// The record a program's lock file holds: its host, machine and boot, process, the start time of
// that process and its process namespace.
inline std::string lock_record(pid_t pid) {
    std::string machine;
    if (!work_machine().empty()) {
        machine = "machine " + work_machine() + "\n";
        if (const std::string boot = this_boot().id; !boot.empty()) machine += "boot " + boot + "\n";
    }
    const std::string space = process_namespace();
    return "host " + work_host() + "\n" + machine + "process " + std::to_string(pid) + "\nstarted " +
           process_start_time(pid) + "\n" + (space.empty() ? "" : "namespace " + space + "\n");
}

} // namespace qx::test
