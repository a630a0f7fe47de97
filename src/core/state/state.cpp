/*
 * Holds the process's one State object and derives file names from the model path. Set_Model_Paths
 * stores the path that Model_Stem and Companion_File later read, so both raise 5 while it is
 * empty.
 */
#include "core/state/state.h"

#include "platform/files.h"
#include "platform/runtime_error.h"

namespace qx::core {

namespace {

// `text` without its last `count` characters (UTF-8); raises 5 when it has fewer.
std::string drop_last_chars(const std::string& text, int count) {
    const std::size_t length = utf8_length(text);
    // Tested first because the unsigned subtraction below would wrap for a short text.
    if (count < 0 || length < static_cast<std::size_t>(count)) qx::raise(5);
    return utf8_left(text, length - static_cast<std::size_t>(count));
}

} // namespace

State& state() {
    static State instance;
    return instance;
}

void reset_state() {
    // Assigns into the same object, so a State reference a caller holds stays valid.
    state() = State{};
}

void Set_Program_Start_Values() {
    State& s = state();
    s.Max_Zones = 15;
    s.Max_Wells = 100;
    s.NWELAR.redim({0, s.Max_Wells});
    s.Feature_Flag = 0;
}

std::string Model_Stem() {
    return drop_last_chars(state().Model_Path_Name, 4);
}

std::string Companion_File(std::string_view extension) {
    return Model_Stem().append(extension);
}

std::string Model_File_For(const std::string& model_path) {
    const std::string stem = drop_last_chars(model_path, 4);
    return ends_with_nocase(model_path, ".kd5") ? model_path : stem + ".qx1";
}

void Set_Model_Paths(const std::string& path) {
    // Computed before any member changes, so a path that raises 5 leaves the old paths whole.
    const std::string file = Model_File_For(path);
    const std::size_t slash = path.rfind('/');
    // "a/b.kd5" has its slash at 1, so name_at is 2: folder "a/", name "b.kd5".
    const std::size_t name_at = slash == std::string::npos ? 0 : slash + 1;

    State& s = state();
    s.Model_Path_Name = path;
    s.Model_Name = path.substr(name_at);
    s.Model_Directory = path.substr(0, name_at);
    s.Model_File = file;
}

} // namespace qx::core
