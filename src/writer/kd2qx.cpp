#include "writer/kd2qx.h"

#include "core/arrays/dataset_file.h"
#include "core/arrays/dataset_layout.h"
#include "core/arrays/dataset_numbers.h"
#include "core/formats/mco_file.h"
#include "core/modelfile/model_change.h"
#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"
#include "platform/text_units.h"
#include "platform/ui.h"

#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace qx::writer {

namespace {

using core::Data_Status;
using core::state;

using core::Dataset_Permeability;
using core::Dataset_Vertical_Conductivity;
using core::Dataset_Zone_Map;

// Permeability [m²] of water at 10 °C from a hydraulic conductivity [m/s].
float permeability(float conductivity) {
    constexpr double viscosity = 0.001291, density = 999.699, gravity = 9.81;
    return static_cast<float>(static_cast<double>(conductivity) * viscosity / (density * gravity));
}

// The vertical conductivity's file, read whole from one open. A missing ".lea", one that cannot be
// read or one shorter than its first block of `values` values is refused: converting zeros would
// make an impermeable model that looks converted.
std::string conductivity_bytes(std::size_t values) {
    const auto file = core::existing_dataset_file(Dataset_Vertical_Conductivity);
    if (!file)
        raise(53, "The vertical conductivity " +
                      core::dataset_file_required(Dataset_Vertical_Conductivity).string() +
                      " does not exist.");
    std::string bytes = read_copy_source(*file);
    if (bytes.size() < core::dataset::kHeadBytes + 4 * values)
        raise(62, "The vertical conductivity " + file->string() + " holds fewer than " +
                      std::to_string(values) + " values.");
    return bytes;
}

// The conductivity file with its first block replaced by `block`.
std::string with_first_block(std::string bytes, std::span<const float> block) {
    std::memcpy(bytes.data() + core::dataset::kHeadBytes, block.data(), block.size_bytes());
    return bytes;
}

} // namespace

void KD2QX() {
    auto& s = state();
    ErrorScope err{"Tervan", "KD2QX", Trap::Next};
    const int ncol = s.Model_Header.NCOL, nrow = s.Model_Header.NROW, nlay = s.Model_Header.NLAY;
    const int max_zones = s.Max_Zones;

    // Nothing is written unless the whole first block of conductivities was read.
    std::string lea;
    bool read = false;
    err.step([&] {
        s.Work_Array.redim({1, ncol}, {1, nrow}, {1, nlay});
        std::span<float> field = s.Work_Array.all();
        lea = conductivity_bytes(field.size());
        std::memcpy(field.data(), lea.data() + core::dataset::kHeadBytes, field.size_bytes());
        read = true;
    });
    if (!read) return;
    std::span<float> field = s.Work_Array.all();
    for (float& v : field)
        v = permeability(v);

    // Zones in the order their values first appear, layer by layer, row by row, column by column.
    // More distinct values than zones converts the permeability alone.
    std::vector<float> zones;
    std::vector<float> zone_map(field.size());
    bool zoned = true;
    for (std::size_t c = 0; c < field.size() && zoned; ++c) {
        std::size_t z = 0;
        while (z < zones.size() && zones[z] != field[c])
            ++z;
        if (z == zones.size()) {
            if (static_cast<int>(zones.size()) == max_zones) {
                ui().beep();
                ui().message_box("Error occured -> More than 15 potential Geological Zones.", MsgButtons::OK,
                                 MsgIcon::Exclamation, "Built Property Zones from KD-Model");
                zoned = false;
                break;
            }
            zones.push_back(field[c]);
        }
        zone_map[c] = static_cast<float>(z + 1);
    }

    // The zones' permeabilities on the "Perm" line; every other line stays as it was. A property
    // file that cannot be read is left alone.
    const std::string mco = core::Companion_File(".mco");
    std::optional<core::Mco_File> f;
    if (zoned) {
        err.step([&] { f = core::Read_Mco_File(mco); });
        std::vector<std::string> values;
        for (int z = 1; z <= max_zones; ++z)
            values.push_back(z <= static_cast<int>(zones.size())
                                 ? short_text(zones[static_cast<std::size_t>(z - 1)])
                                 : "0");
        if (f)
            err.step([&] {
                f->line(core::Mco_Perm_Line) = core::Mco_Zone_Line(core::Mco_Perm_Line, "Perm", values);
            });
    }

    // Everything built goes in place with the model file as one change; a failure leaves every
    // file and the status as they were.
    err.step([&] {
        core::Commit_Model_Change([&](core::Model_Change& change) {
            change.add(core::dataset_file_required(Dataset_Permeability), with_first_block(lea, field));
            Data_Status(3, 2) = 2;
            if (!zoned) return;
            change.add(core::dataset_file_required(Dataset_Zone_Map), with_first_block(lea, zone_map));
            Data_Status(3, 12) = 2;
            if (f) change.add(mco, core::Mco_File_Bytes(*f, true));
        });
    });
}

namespace {

const char* const Conversion_Offer = "You are loading a KD5 model.\n\r\rThe vertical hydraulic conductivity "
                                     "could be converted to a permeability "
                                     "for a temperature of 10\xC2\xB0"
                                     "C and from the resulting distribution a Property Zones of the model "
                                     "could be derived with a maximum of 15 "
                                     "Zones.\n\r\rDo you want to convert your data?";

bool companion_exists(const char* extension) {
    return find_nocase(core::Companion_File(extension)).has_value();
}

} // namespace

void Offer_KD_Conversion() {
    ErrorScope err{"Startup", "Open_Model", Trap::Quiet};
    err.step([&] {
        if (!ends_with_nocase(core::state().Model_Path_Name, "kd5") || companion_exists(".mds") ||
            companion_exists(".per"))
            return;
        ui().beep();
        if (ui().message_box(Conversion_Offer, MsgButtons::YesNo, MsgIcon::Information,
                             "Convert KD5 data for QX") == MsgAnswer::Yes) {
            KD2QX();
        }
    });
}

} // namespace qx::writer
