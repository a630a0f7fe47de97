#pragma once
// What a benchmark's fixture owns of the process: the model state, the hooks, the error reporters,
// the user interface in use and the program folder. The program keeps these once per process, and the default
// run interleaves the repetitions of all benchmarks at random, so a fixture takes them when it is made and
// puts them back before each benchmark's runs (outside the timed loop); no benchmark then sees another's
// grid, paths or hooks. A benchmark that builds its state in its own runs starts from fresh().
//
//     struct Model { Model() { fresh(); ...set up files and state...; owned.take(); } Owned_State owned; };
//     Model& model() { static Model m; m.owned.use(); return m; }  // called once, before the loop

#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/folder_root.h"
#include "platform/process.h"
#include "platform/ui.h"

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace qx::bench {

// A name in the temporary folder that this run alone uses: two benchmark programs running at the
// same time (two builds, a test run beside a measurement) never share or delete each other's files.
// What is left under the name is removed when the program ends.
inline std::filesystem::path private_temp(const std::string& stem, const std::string& extension = {}) {
    struct Sweeper {
        std::vector<std::filesystem::path> paths;
        ~Sweeper() {
            for (const auto& p : paths) {
                std::error_code ec;
                std::filesystem::remove_all(p, ec);
            }
        }
    };
    static Sweeper sweeper;
    static const std::string run = std::to_string(std::random_device{}());
    auto p = std::filesystem::temp_directory_path() / (stem + "-" + run + extension);
    sweeper.paths.push_back(p);
    return p;
}

class Owned_State {
public:
    Owned_State() = default;
    Owned_State(const Owned_State&) = delete;
    Owned_State& operator=(const Owned_State&) = delete;
    ~Owned_State() = default;

    // Starts from the program-start state, hooks and reporters, whatever ran before. The user
    // interface stays: a benchmark installs its own for the length of its run.
    static void fresh() {
        qx::core::reset_state();
        qx::reset_hooks();
        qx::reset_error_reporters();
    }
    // Takes the current state, hooks, error reporters and user interface as this fixture's.
    void take() {
        state_ = std::make_unique<qx::core::State>(qx::core::state());
        hooks_ = std::make_unique<qx::Hooks>(qx::hooks());
        reporters_ = std::make_unique<qx::ErrorReporters>(qx::error_reporters());
        ui_ = qx::installed_ui();
        program_folder_ = qx::program_folder();
    }
    // Makes them the process's again.
    void use() const {
        if (!state_) return;
        qx::core::state() = *state_;
        qx::hooks() = *hooks_;
        qx::error_reporters() = *reporters_;
        qx::set_ui(ui_);
        qx::set_program_folder(program_folder_);
        // The model's folder is held as an open model holds it, so every open below it passes the
        // folder check.
        if (!state_->Model_Directory.empty())
            qx::hold_root(state_->Model_Directory);
        else
            qx::release_root();
    }

private:
    std::unique_ptr<qx::core::State> state_;
    std::unique_ptr<qx::Hooks> hooks_;
    std::unique_ptr<qx::ErrorReporters> reporters_;
    qx::Ui* ui_ = nullptr;
    std::filesystem::path program_folder_;
};

} // namespace qx::bench
