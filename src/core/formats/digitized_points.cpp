/*
 * Moves the digitized points between the model's companion file and the 1-based tables in the
 * program state. Reading tolerates damage: it keeps the complete points and clears the rest, so no
 * values of an earlier model remain. Writing happens only while the digitizer dataset is being
 * edited.
 */
#include "core/formats/digitized_points.h"

#include "core/state/state.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"

#include <filesystem>

namespace qx::core {

namespace {

constexpr int kMaxPoints = 10000;
constexpr std::int16_t kDigitizerDataset = 97;

std::string points_file() {
    return Companion_File(".{d}");
}

} // namespace

void Read_Digitized_Points() {
    State& s = state();
    int count = 0;
    try {
        // One open, beneath the held folder, both looks and reads.
        if (auto bytes = read_file_if_there(points_file())) {
            TextIn in = TextIn::from_bytes(std::move(*bytes));
            const double stated = in.input_number();
            // The stated count is clamped while still a double, so a huge value is never cast to
            // int. A stated -3 gives 0 and 25000 gives 10000.
            const int wanted = stated < 0 ? 0 : stated > kMaxPoints ? kMaxPoints : static_cast<int>(stated);
            while (count < wanted) {
                // A point counts only when all four of its numbers are read.
                const std::int16_t layer = to_int16(in.input_number());
                // The numbers go into locals first. If the file ends after x and y of point 8, the
                // read raises before count moves, and seven points stay.
                const float x = static_cast<float>(in.input_number());
                const float y = static_cast<float>(in.input_number());
                const float z = static_cast<float>(in.input_number());
                ++count;
                s.Digitize_Layer(count) = layer;
                s.Digitize_X(count) = x;
                s.Digitize_Y(count) = y;
                s.Digitize_Z(count) = z;
            }
        }
    } catch (const RuntimeError&) {
        // A damaged or short file: the complete points read so far stay.
    }
    // Runs after success, a missing file and a caught error alike, so the count always matches the
    // points stored above.
    s.Digitize_Count = static_cast<std::int16_t>(count);
    for (int i = count + 1; i <= kMaxPoints; ++i) {
        s.Digitize_Layer(i) = 0;
        s.Digitize_X(i) = s.Digitize_Y(i) = s.Digitize_Z(i) = 0;
    }
}

void Write_Digitized_Points() {
    State& s = state();
    if (s.Parameter_Array_No(1) != kDigitizerDataset) return;
    // The count from the state is brought into 0 to 10000 so that the loop stays within the table
    // range the reader also uses.
    const int count = s.Digitize_Count < 0 ? 0 : std::min<int>(s.Digitize_Count, kMaxPoints);
    TextOut out(points_file(), TextOut::Mode::Output);
    // The count goes first because the reader uses it to decide how many points to fetch.
    out.print_line(integer_item(count));
    for (int i = 1; i <= count; ++i) {
        out.print(sign_blank(s.Digitize_Layer(i)));
        out.zone();
        out.print(sign_blank(s.Digitize_X(i)));
        out.zone();
        out.print(sign_blank(s.Digitize_Y(i)));
        out.zone();
        out.print(sign_blank(s.Digitize_Z(i)));
        out.line();
    }
    out.close();
}

} // namespace qx::core
