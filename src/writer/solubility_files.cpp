/*
 * Picks a file name from status entry (10, 13), stops for other models or when the model folder
 * already has the file, and otherwise copies the bytes together with the source's mode.
 */
#include "writer/solubility_files.h"

#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/runtime_error.h"

#include <filesystem>

namespace qx::writer {

void Copy_Solubility_Datfiles() {
    const int model = core::Data_Status(10, 13);
    const char* name = model == 2 ? "caso4.dat" : model == 4 ? "quarz.dat" : nullptr;
    if (!name) return;
    const std::filesystem::path target = std::filesystem::path(core::state().Model_Directory) / name;
    if (find_nocase(target)) return;
    const std::filesystem::path source_name = program_folder() / name;
    const auto source = find_nocase(source_name);
    if (!source) throw RuntimeError(53, "File not found: " + source_name.string());
    try {
        mode_t mode = 0;
        const std::string bytes = read_whole_file(*source, &mode);
        write_copy(target, bytes, mode);
    } catch (const RuntimeError&) {
        // Reading and writing failures alike surface as 75 naming the target, even when it was the
        // source that could not be read.
        throw RuntimeError(75, "Path/File access error: " + target.string());
    }
}

} // namespace qx::writer
