#include "core/arrays/dataset_fixture.h"

#include "core/arrays/dataset_file.h"
#include "core/arrays/period_flags.h"
#include "core/errors/call_stack.h"
#include "platform/scripted_ui.h"

#include <vector>

namespace {

using qx::test::error_of;

using namespace qx::core;
using qx::VbArray;
using DatasetFile = qx::test::DatasetFixture;

// A layer array shaped as the cell editor's (0 To NCOL, 0 To NROW, 1 To 2).
VbArray<float, 3> layer_array() {
    const auto& h = state().Model_Header;
    return VbArray<float, 3>({0, h.NCOL}, {0, h.NROW}, {1, 2});
}

std::vector<float> read_layer(std::int16_t n, std::int16_t period, std::int16_t layer, float def) {
    auto a = layer_array();
    std::int16_t ok = 0;
    read_array(n, 2, period, layer, a, def, ok);
    EXPECT_EQ(ok, -1);
    std::vector<float> v;
    for (int j = 1; j <= state().Model_Header.NROW; ++j)
        for (int i = 1; i <= state().Model_Header.NCOL; ++i)
            v.push_back(a(i, j, 2));
    return v;
}

void write_layer(std::int16_t n, std::int16_t period, std::int16_t layer, float first) {
    auto a = layer_array();
    for (int j = 1; j <= state().Model_Header.NROW; ++j)
        for (int i = 1; i <= state().Model_Header.NCOL; ++i)
            a(i, j, 1) = first + static_cast<float>((j - 1) * state().Model_Header.NCOL + i - 1);
    std::int16_t ok = 0;
    Copy_Array_Data(n, 1, period, layer, a, ok, -1);
    EXPECT_EQ(ok, -1);
}

const std::vector<float> kSix(6, 5.0f);

TEST_F(DatasetFile, CreateWriteALaterPeriodAndLookUpPeriods) {
    // 3 x 2 x 2 grid, dataset 1401 (".per"), filled with 5.
    std::int16_t created = 0;
    Write_Array(1401, created, 5.0f);
    EXPECT_EQ(created, -1);
    std::string b = bytes("model.per");
    ASSERT_EQ(b.size(), 4048u);
    for (std::size_t at = 0; at < 4000; at += 2)
        EXPECT_EQ(i16_at(b, at), at == 0 || at == 2000 ? 1 : 0) << at;
    for (std::size_t at = 4000; at < 4048; at += 4)
        EXPECT_EQ(f32_at(b, at), 5.0f);

    Write_Array(1401, created, 7.0f);
    EXPECT_EQ(created, 0);
    EXPECT_EQ(bytes("model.per"), b);

    write_layer(1401, 3, 2, 10.0f); // layer 2 of period 3
    b = bytes("model.per");
    ASSERT_EQ(b.size(), 4096u);
    EXPECT_EQ(i16_at(b, 2 * 2), 3);        // period entry 3
    EXPECT_EQ(i16_at(b, 2000 + 2 * 2), 2); // block entry 3
    for (int v = 0; v < 6; ++v)
        EXPECT_EQ(f32_at(b, 4072 + 4 * v), 10.0f + v);

    EXPECT_EQ(read_layer(1401, 3, 1, -9.0f), std::vector<float>(6, 0.0f)); // never written: 0
    EXPECT_EQ(read_layer(1401, 3, 2, -9.0f), (std::vector<float>{10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(read_layer(1401, 1, 2, -9.0f), kSix);
    EXPECT_EQ(read_layer(1401, 2, 1, -9.0f), std::vector<float>(6, -9.0f)); // no values apply
    EXPECT_EQ(bytes("model.per"), b);

    // Writing period 3 again overwrites its block in place; a new period gets block 3.
    write_layer(1401, 3, 1, 20.0f);
    write_layer(1401, 4, 1, 30.0f);
    b = bytes("model.per");
    EXPECT_EQ(b.size(), 4096u + 24u);
    EXPECT_EQ(i16_at(b, 2000 + 2 * 2), 2);
    EXPECT_EQ(i16_at(b, 2000 + 2 * 3), 3);
    EXPECT_EQ(f32_at(b, 4048), 20.0f);
    EXPECT_EQ(f32_at(b, 4096), 30.0f);

    // Block 3 holds only layer 1 so far; period 5 still gets block 4 after it.
    write_layer(1401, 5, 2, 40.0f);
    b = bytes("model.per");
    EXPECT_EQ(i16_at(b, 2000 + 2 * 4), 4);
    EXPECT_EQ(b.size(), 4000u + 4u * 48u);
}

TEST_F(DatasetFile, PeriodFlagsRoundTrip) {
    std::int16_t created = 0;
    Write_Array(1401, created, 5.0f);
    write_layer(1401, 3, 2, 10.0f);
    write_layer(1401, 6, 1, 60.0f);

    auto& s = state();
    Read_Period_Flags(1401);
    for (int p = 1; p <= 1000; ++p) {
        const int expected = p == 1 || p == 3 || p == 6 ? -1 : 0;
        EXPECT_EQ(s.Period_Data_Flags(p), expected) << p;
        EXPECT_EQ(s.Period_Use_Flags(p), expected) << p;
    }

    // Use own values in 1 and 3 only; period 6 keeps its block but is not used (-2).
    s.Period_Use_Flags(6) = -2;
    s.First_Parameter_Index = 1;
    s.Last_Parameter_Index = 1;
    s.Parameter_Array_No(1) = 1401;
    Write_Period_Flags();
    const std::string b = bytes("model.per");
    const int expected[] = {1, 1, 3, 3, 3, 3, 3};
    for (int p = 1; p <= 7; ++p)
        EXPECT_EQ(i16_at(b, 2 * (p - 1)), expected[p - 1]) << p;
    EXPECT_EQ(i16_at(b, 2 * 999), 3);
    EXPECT_EQ(i16_at(b, 2000 + 2 * 5), 3); // the block table is untouched

    EXPECT_EQ(read_layer(1401, 5, 2, -9.0f), (std::vector<float>{10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(read_layer(1401, 6, 2, -9.0f), (std::vector<float>{10, 11, 12, 13, 14, 15}));
    Read_Period_Flags(1401);
    EXPECT_EQ(s.Period_Use_Flags(6), -2);
    EXPECT_EQ(s.Period_Data_Flags(6), -1);
    EXPECT_EQ(s.Period_Use_Flags(5), 0);

    // A use flag on a period without a block: it and the periods after it read the default.
    s.Period_Use_Flags(4) = -1;
    Write_Period_Flags();
    EXPECT_EQ(read_layer(1401, 5, 1, -9.0f), std::vector<float>(6, -9.0f));
}

TEST_F(DatasetFile, SingleLayerDatasetsAndDataset85) {
    grid(3, 2, 4);
    std::int16_t created = 0;
    Write_Array(23, created, 1.0f); // ".rch", single-layer
    EXPECT_EQ(bytes("model.rch").size(), 4024u);
    write_layer(23, 2, 1, 50.0f);
    std::string b = bytes("model.rch");
    EXPECT_EQ(b.size(), 4048u);
    EXPECT_EQ(f32_at(b, 4000 + 4 * 6), 50.0f); // block 2 starts after one layer

    // While the refinement's flag is set, every dataset has one layer a block, except for creation.
    state().Refine_IO_Flag = -1;
    Write_Array(1402, created, 2.0f);
    EXPECT_EQ(bytes("model.tem").size(), 4000u + 4u * 24u);
    write_layer(1402, 2, 1, 70.0f);
    EXPECT_EQ(f32_at(bytes("model.tem"), 4024), 70.0f);
    state().Refine_IO_Flag = 0;

    // Dataset 85 is always read for period 1 but written for the period given.
    Write_Array(85, created, 3.0f);
    write_layer(85, 7, 1, 80.0f);
    EXPECT_EQ(read_layer(85, 7, 1, -9.0f), std::vector<float>(6, 3.0f));
    float v = 0;
    std::int16_t ok = 0;
    Read_Array_Header(85, 7, 2, 1, 1, v, -9.0f, ok);
    EXPECT_EQ(ok, -1);
    EXPECT_EQ(v, 3.0f);
    Read_Array_Header(23, 2, 3, 2, 1, v, -9.0f, ok);
    EXPECT_EQ(v, 55.0f);
    Read_Array_Header(23, 5, 3, 2, 1, v, -9.0f, ok);
    EXPECT_EQ(v, -9.0f);
    EXPECT_EQ(ok, -1);
}

TEST_F(DatasetFile, MissingAndShortFiles) {
    qx::ScriptedUi ui;
    qx::ScriptedUi::Install installed(ui);

    // Readers answer with the default and create nothing.
    EXPECT_EQ(read_layer(1401, 1, 1, 4.0f), std::vector<float>(6, 4.0f));
    float v = 0;
    std::int16_t ok = -1;
    Read_Array_Header(1401, 1, 1, 1, 1, v, 4.5f, ok);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(v, 4.5f);
    Read_Period_Flags(1401);
    EXPECT_EQ(state().Period_Use_Flags(1), 0);
    auto& s = state();
    s.First_Parameter_Index = 1;
    s.Last_Parameter_Index = 2;
    s.Parameter_Array_No(1) = 1401;
    s.Parameter_Array_No(2) = 1402;
    s.Period_Use_Flags(1) = -1;
    qx::test::write_bytes(file("model.tem"), std::string(100, '\x07'));
    Write_Period_Flags();
    EXPECT_FALSE(std::filesystem::exists(file("model.per")));
    EXPECT_EQ(bytes("model.tem"), std::string(100, '\x07'));
    EXPECT_TRUE(ui.of_kind("error").empty());

    // The same reading through an empty extension: no file, never the bare stem.
    qx::test::write_bytes(file("model"), std::string(4100, '\x01'));
    Read_Array_Header(35, 1, 1, 1, 1, v, 4.5f, ok);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(read_layer(35, 1, 1, 4.0f), std::vector<float>(6, 4.0f));
    for (auto f : std::vector<std::function<void()>>{[] { write_layer(35, 1, 1, 0.0f); },
                                                     [] {
                                                         std::int16_t c = 0;
                                                         Write_Array(35, c, 0.0f);
                                                     }})
        EXPECT_EQ(error_of(f), 52);
    EXPECT_EQ(bytes("model"), std::string(4100, '\x01'));

    // Storing into a missing or a short file creates it whole first, so block 1 holds period 1.
    write_layer(1401, 2, 2, 10.0f);
    write_layer(1402, 2, 2, 10.0f);
    for (const char* name : {"model.per", "model.tem"}) {
        const std::string b = bytes(name);
        ASSERT_EQ(b.size(), 4096u) << name;
        EXPECT_EQ(i16_at(b, 0), 1);
        EXPECT_EQ(i16_at(b, 2000), 1);
        EXPECT_EQ(i16_at(b, 2), 2);
        EXPECT_EQ(i16_at(b, 2002), 2);
        EXPECT_EQ(f32_at(b, 4000), 0.0f);
        EXPECT_EQ(f32_at(b, 4072), 10.0f);
    }
}

TEST_F(DatasetFile, AnUpperCaseFileOfAnImportedModelIsUsedNotDoubled) {
    qx::test::write_bytes(file("model.PER"), "");
    std::int16_t created = 0;
    Write_Array(1401, created, 1.0f);
    write_layer(1401, 2, 1, 10.0f);
    EXPECT_FALSE(std::filesystem::exists(file("model.per")));
    EXPECT_EQ(bytes("model.PER").size(), 4072u);
    EXPECT_EQ(read_layer(1401, 2, 1, 0.0f)[0], 10.0f);
}

TEST_F(DatasetFile, DamagedTablesNeverReachOutsideTheFile) {
    std::int16_t created = 0;
    Write_Array(1401, created, 5.0f);
    std::string b = bytes("model.per");
    put_i16(b, 2 * 1, -3);         // period 2: negative source
    put_i16(b, 2 * 2, 1001);       // period 3: source above 1000
    put_i16(b, 2 * 3, 5);          // period 4: source 5, whose block entry is damaged
    put_i16(b, 2000 + 2 * 4, -7);  // block entry 5
    put_i16(b, 2 * 5, 6);          // period 6: block past the end of the file
    put_i16(b, 2000 + 2 * 5, 900); // block entry 6
    qx::test::write_bytes(file("model.per"), b);

    for (int p : {2, 3, 4})
        EXPECT_EQ(read_layer(1401, static_cast<std::int16_t>(p), 1, -1.0f), std::vector<float>(6, -1.0f))
            << p;
    EXPECT_EQ(read_layer(1401, 6, 1, -1.0f), std::vector<float>(6, 0.0f)); // past the end reads 0

    // Writing refuses a block entry outside 1 to 1000, or one past the end of the file, ...
    EXPECT_EQ(error_of([] { write_layer(1401, 5, 1, 1.0f); }), 63);
    EXPECT_EQ(error_of([] { write_layer(1401, 6, 1, 1.0f); }), 63);
    // ... and a new block after a highest block that lies past the end or above 1000.
    EXPECT_EQ(error_of([] { write_layer(1401, 7, 1, 1.0f); }), 63);
    put_i16(b, 2000 + 2 * 5, 1000);
    qx::test::write_bytes(file("model.per"), b);
    EXPECT_EQ(error_of([] { write_layer(1401, 7, 1, 1.0f); }), 63);
    EXPECT_EQ(bytes("model.per"), b);

    // A file over 2 GB is never addressed: error 6 before any transfer.
    grid(1000, 1000, 1000);
    float v = 0;
    std::int16_t ok = 0;
    EXPECT_EQ(error_of([&] { Read_Array_Header(1401, 1, 1, 1, 600, v, 0.0f, ok); }), 6);
    EXPECT_EQ(error_of([&] { Write_Array(1402, created, 0.0f); }), 6);
    EXPECT_FALSE(std::filesystem::exists(file("model.tem")));
    EXPECT_EQ(bytes("model.per"), b);
}

TEST_F(DatasetFile, ReadErrorsGoToTheErrorDialog) {
    qx::ScriptedUi ui;
    qx::ScriptedUi::Install installed(ui);
    std::vector<std::string> reports;
    auto& r = qx::error_reporters();
    r.enter = [&](const std::string& text) {
        reports.push_back(text);
        CallStack(text);
    };
    Clear_Call_Stack();
    r.on_error = [&](const std::string& module, const std::string& procedure, const qx::RuntimeError& e) {
        reports.push_back(module + " " + procedure + " " + std::to_string(e.number()));
        return 1; // next statement
    };
    std::int16_t created = 0;
    Write_Array(1401, created, 5.0f);
    ui.calls.clear();

    // A receiving array without the third index asked for: error 9.
    VbArray<float, 3> small({0, 3}, {0, 2}, {1, 1});
    std::int16_t ok = 0;
    read_array(1401, 2, 1, 1, small, 0.0f, ok);
    EXPECT_EQ(ok, -1);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], "[ARRAYIO] Sub read_array(From_file_no%, Array_Nr%, From_Period%,from_Layer%, "
                          "r_Array!(), default_value!, readOK%,Optional ChangeMouse% = True)");
    EXPECT_EQ(reports[1], "ARRAYIO read_array 9");
    const auto busy = ui.of_kind("busy");
    ASSERT_EQ(busy.size(), 2u);
    EXPECT_EQ(busy.back().value, 0);

    // The entry line, then the eight arguments in declaration order, as on entry.
    const auto& lines = Call_Stack_Lines();
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_NE(lines[0].find(" [ARRAYIO] Sub read_array("), std::string::npos);
    const std::vector<std::string> params(lines.begin() + 1, lines.end());
    EXPECT_EQ(params,
              (std::vector<std::string>{"\tFrom_file_no%:\t1401", "\tArray_Nr%:\t2", "\tFrom_Period%:\t1",
                                        "\tfrom_Layer%:\t1", "\tr_Array!():\t[ARRAY]", "\tdefault_value!:\t0",
                                        "\treadOK%:\t0", "\tChangeMouse%:\t-1"}));
}

TEST_F(DatasetFile, LayersAtTheEndOfTheFile) {
    // Layer arrays with a border, whose border cells must stay as they are; the tall grid needs
    // more than one vectored transfer a layer.
    struct Case {
        std::int16_t ncol, nrow;
    };
    for (const Case c : {Case{3, 2}, Case{2, 1500}}) {
        SCOPED_TRACE(c.nrow);
        grid(c.ncol, c.nrow, 2);
        std::filesystem::remove(file("model.per"));
        std::int16_t created = 0;
        Write_Array(1401, created, 5.0f);
        const std::size_t cells = static_cast<std::size_t>(c.ncol) * c.nrow;

        VbArray<float, 3> a({0, c.ncol + 1}, {0, c.nrow + 1}, {1, 1});
        for (int j = 1; j <= c.nrow; ++j)
            for (int i = 1; i <= c.ncol; ++i)
                a(i, j, 1) = static_cast<float>((j - 1) * c.ncol + i);
        std::int16_t ok = 0;
        Copy_Array_Data(1401, 1, 1, 2, a, ok, 0); // the last layer of the file
        Copy_Array_Data(1401, 1, 2, 1, a, ok, 0); // period 2: a new block, half of it written
        std::string b = bytes("model.per");
        ASSERT_EQ(b.size(), 4000 + 4 * 3 * cells);
        for (std::size_t v = 0; v < cells; ++v) {
            ASSERT_EQ(f32_at(b, 4000 + 4 * (cells + v)), static_cast<float>(v + 1)) << v;
            ASSERT_EQ(f32_at(b, 4000 + 4 * (2 * cells + v)), static_cast<float>(v + 1)) << v;
        }

        // Cut the file inside a row of layer 2 of period 1: the rest of that layer reads as 0, the
        // layer of period 2 past the end reads as 0 everywhere, and no border cell is touched.
        const std::size_t kept = cells + cells / 2 + 1;
        qx::test::write_bytes(file("model.per"), b.substr(0, 4000 + 4 * kept));
        for (const std::int16_t period : {1, 2}) {
            a.fill(-8.0f);
            read_array(1401, 1, period, 2, a, -1.0f, ok);
            for (int j = 0; j <= c.nrow + 1; ++j)
                for (int i = 0; i <= c.ncol + 1; ++i) {
                    const bool border = i == 0 || j == 0 || i > c.ncol || j > c.nrow;
                    const std::size_t v = static_cast<std::size_t>(j - 1) * c.ncol + (i - 1);
                    const float expected = border ? -8.0f : period == 1 && cells + v < kept ? v + 1.0f : 0.0f;
                    ASSERT_EQ(a(i, j, 1), expected) << period << " " << i << " " << j;
                }
        }
    }
}

TEST_F(DatasetFile, ADamagedEntryIsMendedByAWriteOrRefused) {
    std::int16_t created = 0;
    Write_Array(1401, created, 5.0f);
    write_layer(1401, 2, 1, 10.0f); // block 2
    std::string b = bytes("model.per");
    put_i16(b, 2 * 1, 777); // period 2 names no period, its block entry is sound
    qx::test::write_bytes(file("model.per"), b);
    EXPECT_EQ(read_layer(1401, 2, 1, -1.0f), std::vector<float>(6, -1.0f));

    // Storing period 2 keeps its block and makes the period its own source again.
    write_layer(1401, 2, 2, 20.0f);
    b = bytes("model.per");
    EXPECT_EQ(b.size(), 4096u);
    EXPECT_EQ(i16_at(b, 2), 2);
    EXPECT_EQ(read_layer(1401, 2, 1, -1.0f), (std::vector<float>{10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(read_layer(1401, 2, 2, -1.0f), (std::vector<float>{20, 21, 22, 23, 24, 25}));

    // A block entry beyond the end of the file is refused with a text naming the file, and nothing
    // is written.
    put_i16(b, 2000 + 2 * 1, 4);
    qx::test::write_bytes(file("model.per"), b);
    try {
        write_layer(1401, 2, 1, 30.0f);
        FAIL() << "a layer was stored in a block past the end";
    } catch (const qx::RuntimeError& e) {
        EXPECT_EQ(e.number(), 63);
        EXPECT_NE(e.text().find("model.per"), std::string::npos) << e.text();
    }
    EXPECT_EQ(bytes("model.per"), b);
}

} // namespace
