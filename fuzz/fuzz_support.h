#pragma once
// What every fuzz target shares: a private scratch folder that stands in for the model folder (and
// the per-user folders), a silent user interface, main-window hooks that do nothing, and the rule
// that a reader may refuse its input with a run-time error but let nothing else out.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qx::fuzz {

// Called once per input: a fresh shared state, the model folder emptied, the Ui's record cleared.
// Returns the model folder (ending in "/").
const std::filesystem::path& begin_input();

// Writes `bytes` as the file `name` of the model folder; returns its path.
std::string put_file(const std::string& name, std::string_view bytes);

// The input cut into parts at lines that hold exactly "----8<----" (the separator line and its line
// end are dropped); part n is empty when the input has fewer parts.
std::vector<std::string_view> split_parts(std::string_view input, std::size_t parts);

// Every file of the model folder with its bytes, to show that a refused open wrote nothing.
std::map<std::string, std::string> folder_snapshot();
// Aborts with `what` when the model folder no longer holds `before`.
void expect_folder_unchanged(const std::map<std::string, std::string>& before, const char* what);

// Runs a reader as a user's command does: a run-time error is a refusal and ends the call quietly;
// any other exception is a finding, reported and aborted on.
void as_user(const std::function<void()>& reader);

} // namespace qx::fuzz
