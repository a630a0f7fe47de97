#pragma once
// Small helpers shared by the tests.

#include "platform/runtime_error.h"

#include <filesystem>
#include <map>
#include <string>

namespace qx::test {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// The run-time error number `f` raises, 0 when it raises none.
template <class F> int error_of(F&& f) {
    try {
        f();
    } catch (const RuntimeError& e) {
        return e.number();
    }
    return 0;
}

// The project's program-folder data files.
inline std::filesystem::path shipped_data() {
    return std::filesystem::path(QX_TEST_DATA).parent_path().parent_path() / "data";
}

// Whole file as bytes, and a whole file written from bytes.
std::string read_bytes(const std::filesystem::path& p);
void write_bytes(const std::filesystem::path& p, const std::string& bytes);
// Every regular file directly in `folder`, by name, with its bytes.
std::map<std::string, std::string> folder_bytes(const std::filesystem::path& folder);

// While it lives, a write that would make a file larger than `bytes` fails (EFBIG), as on a full
// device; the signal such a write sends is ignored meanwhile.
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long old_soft_ = 0;
    void (*old_handler_)(int) = nullptr;
};

} // namespace qx::test
