/*
 * Moves the layer table between the shared state and the text of ".l". Reading takes one field
 * after another, each under its own trap, and relies on the order in which l_file_text prints
 * them. Writing the file and asking for its bytes share that one text. Table index 0 holds layer
 * 1.
 */
#include "core/companion/layer_file.h"

#include "core/companion/free_format_fields.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"

#include <algorithm>
#include <string>

namespace qx::core {

namespace {

constexpr int kLayers = 1000; // entries of the layer table

} // namespace

void Read_L_File(std::int16_t& Ok) {
    Ok = -1;
    State& s = state();
    ErrorScope err{"Layers", "Read_L_File", Trap::Quiet};
    const auto path = find_nocase(Companion_File(".l"));
    if (!path) {
        const int layers = std::min<int>(s.Model_Header.NLAY, kLayers);
        for (int k = 0; k < layers; ++k) {
            s.Layer_Type_Array(k) = 0;
            s.Layer_Real_Array(k) = 1.0f;
            s.Layer_Interbed_Flag(k) = 0;
            s.Layer_Density_Flag(k) = 0;
            s.Layer_Transmissivity_Option(k) = -1;
            s.Layer_Leakance_Option(k) = -1;
            s.Layer_Storage_Option(k) = -1;
        }
        return;
    }

    std::optional<FreeFormatFields> in;
    // A file that cannot be read leaves `in` empty, and the table then keeps what it held.
    err.step([&] { in.emplace(read_whole_file(*path)); });
    if (!in) return;

    // Reads the next field into `target`, or passes over it (layers above the table's room).
    auto field = [&](auto* target) {
        // One trap per field lets a bad field cost no more than its own value: it has been taken
        // by the time the error is raised, so the next call reads the field after it.
        err.step([&] {
            if (target)
                in->into(*target);
            else
                in->next();
        });
    };
    // With n = 1200, entries 1000 to 1199 give a null pointer: their fields are taken and dropped,
    // which keeps the blocks after them in step.
    auto entry = [](auto& table, int k) { return k < kLayers ? &table(k) : nullptr; };

    // Stays 0 when the count cannot be read, so that none of the loops below runs.
    std::int16_t n = 0;
    field(&n);
    for (int k = 0; k < n; ++k)
        field(entry(s.Layer_Type_Array, k));
    for (int k = 0; k < n; ++k)
        field(entry(s.Layer_Real_Array, k));
    for (int k = 0; k < n; ++k) {
        // Set before reading, as a field that is bad or past the end of the text leaves its target
        // alone.
        if (k < kLayers) {
            s.Layer_Interbed_Flag(k) = 0;
            s.Layer_Transmissivity_Option(k) = -1;
            s.Layer_Leakance_Option(k) = -1;
            s.Layer_Storage_Option(k) = -1;
        }
        field(entry(s.Layer_Interbed_Flag, k));
        field(entry(s.Layer_Transmissivity_Option, k));
        field(entry(s.Layer_Leakance_Option, k));
        field(entry(s.Layer_Storage_Option, k));
        field(entry(s.Layer_Density_Flag, k));
        // The two reserved values end the layer's line; if they were not taken, the next layer
        // would start on them.
        field(static_cast<std::int16_t*>(nullptr));
        field(static_cast<std::int16_t*>(nullptr));
    }
}

namespace {

// Builds the text without closing it, so the caller decides what becomes of it: Write_L_File
// closes it, L_File_Bytes takes the bytes.
TextOut l_file_text() {
    const State& s = state();
    const int n = s.Model_Header.NLAY;
    if (n > kLayers) qx::raise(9);
    TextOut out(Companion_File(".l"), TextOut::Mode::Output);
    out.print_line(integer_item(n));
    for (int k = 0; k < n; ++k)
        out.print_line(integer_item(s.Layer_Type_Array(k)));
    for (int k = 0; k < n; ++k)
        out.print_line(sign_blank(s.Layer_Real_Array(k)));
    for (int k = 0; k < n; ++k)
        out.print_line(sign_blank(s.Layer_Interbed_Flag(k)) + " " +
                       sign_blank(s.Layer_Transmissivity_Option(k)) + " " +
                       sign_blank(s.Layer_Leakance_Option(k)) + " " + sign_blank(s.Layer_Storage_Option(k)) +
                       " " + sign_blank(s.Layer_Density_Flag(k)) + " " + sign_blank(std::int16_t{0}) + " " +
                       sign_blank(std::int16_t{0}));
    return out;
}

} // namespace

void Write_L_File() {
    l_file_text().close();
}

std::string L_File_Bytes() {
    return l_file_text().bytes();
}

} // namespace qx::core
