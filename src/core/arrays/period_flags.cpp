/*
 * Converts between the period tables in dataset files and the per-period flags held in the shared
 * state. Reading takes one dataset, while writing turns the use flags back into a table and stores
 * it in the files of the edited parameter's index range, leaving their block tables alone.
 */
#include "core/arrays/period_flags.h"

#include "core/arrays/dataset_layout.h"
#include "core/arrays/dataset_numbers.h"
#include "core/state/state.h"
#include "platform/binary_file.h"
#include "platform/files.h"

#include <array>
#include <span>

namespace qx::core {

using namespace dataset;

void Read_Period_Flags(std::int16_t n) {
    std::array<std::int16_t, kPeriods> use{}, data{};
    if (const auto path = dataset_file_name(n); path && file_exists(*path)) {
        BinaryFile file(*path, BinaryFile::Mode::Read);
        file.read_at(kPeriodTable, std::as_writable_bytes(std::span(use)));
        file.read_at(kBlockTable, std::as_writable_bytes(std::span(data)));
        file.close();
    }
    State& s = state();
    for (int p = 1; p <= kPeriods; ++p) {
        const auto i = static_cast<std::size_t>(p - 1);
        // The block table decides whether the period has data; the period table then tells whose
        // data it uses. With valid blocks for periods 1 to 3 and a period table of 1, 1, 3, the
        // use flags become -1, -2, -1.
        if (valid_entry(data[i])) {
            s.Period_Data_Flags(p) = -1;
            s.Period_Use_Flags(p) = use[i] == p ? -1 : -2;
        } else {
            s.Period_Data_Flags(p) = 0;
            s.Period_Use_Flags(p) = 0;
        }
    }
}

void Write_Period_Flags() {
    State& s = state();
    for (int i = s.First_Parameter_Index; i <= s.Last_Parameter_Index; ++i) {
        const auto path = dataset_file_name(s.Parameter_Array_No(i));
        if (!path || !holds_tables(*path)) continue;
        std::array<std::int16_t, kPeriods> table{};
        std::int16_t source = 1;
        for (int p = 1; p <= kPeriods; ++p) {
            // The source carries forward until a later period uses its own values: flags -1, -2,
            // -1, 0 give the table 1, 1, 3, 3.
            if (s.Period_Use_Flags(p) == -1) source = static_cast<std::int16_t>(p);
            table[static_cast<std::size_t>(p - 1)] = source;
        }
        BinaryFile file(*path, BinaryFile::Mode::Update);
        file.write_at(kPeriodTable, std::as_bytes(std::span(table)));
        file.close();
    }
}

} // namespace qx::core
