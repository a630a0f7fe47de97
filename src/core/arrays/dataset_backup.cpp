#include "core/arrays/dataset_backup.h"

#include "core/arrays/dataset_file.h"
#include "core/arrays/dataset_layout.h"
#include "core/arrays/dataset_numbers.h"
#include "core/services/busy_pointer.h"
#include "core/state/state.h"
#include "core/zones/zone_file.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/runtime_error.h"

#include <cerrno>
#include <string>

namespace qx::core {

namespace {

std::string backup_name(std::int16_t n) {
    return Companion_File(".T" + std::to_string(n));
}

} // namespace

void Copy_T_Files(std::int16_t n, float fill_value) {
    BusyPointer busy(true);
    const auto file = dataset_file_required(n);
    if (is_data_number(n)) {
        std::int16_t created = 0;
        Write_Array(n, created, fill_value);
        dataset::copy_replace(dataset_file_required(n), resolve_nocase(backup_name(n)));
        return;
    }
    const auto working = resolve_nocase(Companion_File(".{Z}"));
    if (!file_exists(file)) {
        Create_Zone_File(n);
        dataset::copy_replace(dataset_file_required(n), working);
    } else {
        dataset::copy_replace(file, working);
        Convert_Zone_File(file.string(), working.string());
    }
}

void Restore_T_File(std::int16_t n) {
    const auto file = dataset_file_required(n);
    const auto backup = find_nocase(backup_name(n));
    if (!backup) return;
    ErrorScope err{"ARRAYIO", "Restore_T_File", Trap::Leave};
    err.step([&] { dataset::copy_replace(*backup, file); });
    err.step([&] {
        if (root_remove(*backup) != 0 && errno != ENOENT)
            qx::raise(error_number_for(std::error_code(errno, std::generic_category()), 75));
    });
}

} // namespace qx::core
