#include "core/services/file_services.h"

#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/runtime_error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx::core {

bool File_Exists(const std::string& FileName) {
    if (FileName.empty()) return false;
    int fd = -1;
    try {
        const auto found = find_nocase(FileName);
        if (!found) return false;
        fd = root_open(*found, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY); // never waits on a FIFO
    } catch (const RuntimeError&) {
        return false; // the model folder was swapped: the command that reads it says so
    }
    // A link out of the model folder is there; the read that follows refuses it, naming it.
    if (fd < 0) return errno == EXDEV;
    struct stat st {};
    bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}

bool Folder_Writable(const std::filesystem::path& folder) {
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return false;
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

} // namespace qx::core
