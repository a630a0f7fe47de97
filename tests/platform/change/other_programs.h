#pragma once
// What the tests of other programs share: the change another program makes of a model of a folder
// (three files of the model, the folder's shared "ghe.ini" among them), the files a test compares,
// and the host name of another machine.

#include "change_fixture.h"
#include "platform/work_names.h"

#include <filesystem>
#include <string>

namespace qx::test {

namespace fs = std::filesystem;

// The change the other program makes: three files of the model, the shared "ghe.ini" among them.
inline const Tree kBefore = {
    {"m.qx1", "model old"}, {"m.l", "l old"}, {"ghe.ini", "ghe old"}, {"b.qx1", "b old"}};
inline const Tree kAfter = {
    {"m.qx1", "model new"}, {"m.l", "l new"}, {"ghe.ini", "ghe new"}, {"b.qx1", "b old"}};

inline void change_m(const fs::path& dir) {
    replace_files_together(
        {{dir / "m.l", "l new"}, {dir / "ghe.ini", "ghe new"}, {dir / "m.qx1", "model new"}}, dir / "m.qx1");
}

// The files of `dir` but hidden ones and the models' lock files.
inline Tree visible(const fs::path& dir) {
    Tree t;
    for (const auto& [name, bytes] : tree_bytes(dir))
        if (!name.starts_with(".")) t[name] = bytes;
    return t;
}

// Runs the test's body with the host name the program records set to `host`, as on another machine.
struct OnHost {
    explicit OnHost(const std::string& host) { Work_Host_Override = host; }
    ~OnHost() { Work_Host_Override.clear(); }
    OnHost(const OnHost&) = delete;
    OnHost& operator=(const OnHost&) = delete;
};

} // namespace qx::test
