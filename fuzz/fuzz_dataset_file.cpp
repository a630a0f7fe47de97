// The dataset array file: the first four bytes choose the grid (up to 8 x 8 x 4) and the dataset,
// the rest is the file. Every layer of the first periods is read as the editor and the writers read
// them, single cells as the status line does, and one layer is stored as leaving the editor does
// (the table checks of the store).

#include "fuzz_support.h"

#include "core/arrays/dataset_file.h"
#include "core/arrays/dataset_numbers.h"
#include "core/state/state.h"

using namespace qx;
using namespace qx::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const auto& folder = fuzz::begin_input();
    static constexpr std::int16_t datasets[] = {5, 6, 9, 10, 85, 1401, 1403, 1402};
    State& s = state();
    s.Model_Header.NCOL = static_cast<std::int16_t>(1 + data[0] % 8);
    s.Model_Header.NROW = static_cast<std::int16_t>(1 + data[1] % 8);
    s.Model_Header.NLAY = static_cast<std::int16_t>(1 + data[2] % 4);
    s.Refine_IO_Flag = data[2] & 0x80 ? -1 : 0;
    const std::int16_t dataset = datasets[data[3] % std::size(datasets)];
    Init_File_Extensions();
    Set_Model_Paths((folder / "Model.qx1").string());
    const auto file = dataset_file_name(dataset);
    if (!file) return 0;
    fuzz::put_file(file->filename().string(),
                   std::string_view(reinterpret_cast<const char*>(data) + 4, size - 4));

    const auto& h = s.Model_Header;
    VbArray<float, 3> values({0, h.NCOL}, {0, h.NROW}, {1, 2});
    fuzz::as_user([&] {
        for (std::int16_t period = 1; period <= 3; ++period)
            for (std::int16_t layer = 1; layer <= h.NLAY; ++layer) {
                std::int16_t ok = 0;
                read_array(dataset, 1, period, layer, values, -1.0f, ok);
            }
    });
    fuzz::as_user([&] {
        float value = 0;
        std::int16_t ok = 0;
        Read_Array_Header(dataset, 2, h.NCOL, h.NROW, h.NLAY, value, -1.0f, ok);
        Read_Array_Header(dataset, 1000, 1, 1, 1, value, -1.0f, ok);
    });
    fuzz::as_user([&] {
        std::int16_t ok = 0;
        Copy_Array_Data(dataset, 1, 2, h.NLAY, values, ok, 0);
    });
    fuzz::as_user([&] {
        std::int16_t created = 0;
        Write_Array(dataset, created, 0.0f);
    });
    return 0;
}
