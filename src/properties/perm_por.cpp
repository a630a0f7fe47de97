#include "properties/perm_por.h"

#include "core/arrays/dataset_file.h"
#include "core/arrays/dataset_layout.h"
#include "core/arrays/dataset_numbers.h"
#include "core/formats/mco_file.h"
#include "core/modelfile/status_table.h"
#include "core/modelfile/update_menus.h"
#include "core/state/state.h"
#include "platform/binary_file.h"
#include "platform/error_scope.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"

#include <cmath>
#include <vector>

namespace qx::properties {

namespace {

using core::Data_Status;
using core::state;

using core::Dataset_Permeability;
using core::Dataset_Porosity;
using core::Dataset_Zone_Map;

const char* const Title = "Permeability / Porosity Definition";
const char* const Ask_Por =
    "Porosity values are already defined in the cell-by-cell mode. When you go on these "
    "values will be overwriten. Continue?";
const char* const Ask_Perm =
    "Permeability values are already defined in the cell-by-cell mode. When you go on "
    "these values will be overwriten. Continue?";
const char* const Ask_Both =
    "Porosity and Permeability values are already defined in the cell-by-cell mode. When "
    "you go on these values will be overwriten. Continue?";
const char* const Saved_Both =
    "Initial distribution of Porosity and Permeability is saved. You can adapt the values "
    "in the cell-by-cell mode.";
const char* const Saved_Por =
    "Initial distribution of Porosity is saved. You can adapt the values in the cell-by-cell mode.";
const char* const Saved_Perm =
    "Initial distribution of Permeability is saved. You can adapt the values in the cell-by-cell mode.";

bool ask(const char* text) {
    return ui().message_box(text, MsgButtons::YesNo, MsgIcon::Question) == MsgAnswer::Yes;
}

void tell(const char* text) {
    ui().message_box(text, MsgButtons::OK, MsgIcon::Information, Title);
}

} // namespace

void Write_Perm_Por(const std::string& Arg) {
    auto& s = state();
    ErrorScope err{"PermPor", "Write_Perm_Por", Trap::Leave};
    const int ncol = s.Model_Header.NCOL, nrow = s.Model_Header.NROW, nlay = s.Model_Header.NLAY;
    const bool permeability = Arg == ".per";
    const int line = permeability ? core::Mco_Perm_Line : 2;

    std::vector<float> zone_map(static_cast<std::size_t>(ncol) * nrow * nlay);
    err.step([&] {
        const auto file = core::existing_dataset_file(Dataset_Zone_Map);
        if (!file) raise(53);
        BinaryFile in(*file, BinaryFile::Mode::Read);
        in.read_at(core::dataset::kHeadBytes, std::as_writable_bytes(std::span<float>(zone_map)));
    });
    std::vector<float> zone_values(static_cast<std::size_t>(s.Max_Zones) + 1);
    err.step([&] {
        const core::Mco_File f = core::Read_Mco_File(core::Companion_File(".mco"));
        for (int z = 1; z <= s.Max_Zones; ++z)
            zone_values[static_cast<std::size_t>(z)] = read_single(core::Mco_Field(f, line, z));
    });
    std::vector<std::int16_t> zones(zone_map.size());
    err.step([&] {
        for (std::size_t c = 0; c < zone_map.size(); ++c) {
            zones[c] = to_int16(zone_map[c]);
            if (zones[c] < 1 || zones[c] > s.Max_Zones) raise(9);
        }
    });
    VbArray<float, 3> plane;
    err.step([&] { plane.redim({0, ncol}, {0, nrow}, {1, 1}); });
    for (int k = 1; k <= nlay && !err.left(); ++k) {
        const std::size_t layer = static_cast<std::size_t>(k - 1) * ncol * nrow;
        for (int j = 1; j <= nrow; ++j)
            for (int i = 1; i <= ncol; ++i)
                plane(i, j, 1) = zone_values[static_cast<std::size_t>(
                    zones[layer + static_cast<std::size_t>(j - 1) * ncol + static_cast<std::size_t>(i - 1)])];
        err.step([&] {
            std::int16_t ok = 0;
            core::Copy_Array_Data(permeability ? Dataset_Permeability : Dataset_Porosity, 1, 1,
                                  static_cast<std::int16_t>(k), plane, ok, -1);
        });
    }
}

void Save_Per_Por() {
    ErrorScope err{"PermPor", "Save_Per_Por", Trap::Next};
    const bool perm_set = Data_Status(3, 2) == 2;
    const bool por_set = Data_Status(3, 3) == 2;
    if (!perm_set && !por_set) {
        err.step([] { Write_Perm_Por(".por"); });
        err.step([] { Write_Perm_Por(".per"); });
        tell(Saved_Both);
        Data_Status(2, 1) = 2;
    } else if (por_set && !perm_set) {
        err.step([] { Write_Perm_Por(".per"); });
        Data_Status(2, 1) = 2;
        Data_Status(3, 2) = 0;
        if (ask(Ask_Por)) {
            err.step([] { Write_Perm_Por(".por"); });
            Data_Status(3, 3) = 0;
            tell(Saved_Both);
        } else {
            tell(Saved_Perm);
        }
    } else if (perm_set && !por_set) {
        err.step([] { Write_Perm_Por(".por"); });
        Data_Status(2, 1) = 2;
        Data_Status(3, 3) = 0;
        if (ask(Ask_Perm)) {
            err.step([] { Write_Perm_Por(".per"); });
            Data_Status(3, 2) = 0;
            tell(Saved_Both);
        } else {
            tell(Saved_Por);
        }
    } else if (ask(Ask_Both)) {
        err.step([] { Write_Perm_Por(".por"); });
        err.step([] { Write_Perm_Por(".per"); });
        tell(Saved_Both);
        Data_Status(2, 1) = 2;
        Data_Status(3, 2) = 0;
        Data_Status(3, 3) = 0;
    }
    err.step([] { core::Update_Menus(); });
}

} // namespace qx::properties
