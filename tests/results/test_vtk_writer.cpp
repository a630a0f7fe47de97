// The VTK result files: golden files of small grids, the value conversions, the vectors, the
// failures, and a read-back through VTK's own reader where it is installed.

#include "results_fixture.h"

#include "platform/runtime_error.h"
#include "results/ugradt.h"
#include "results/vtk_writer.h"

#include <cmath>
#include <sstream>

namespace qx::test {
namespace {

using results::NLO_Array;
using results::Vtk_Dataset;
using results::Vtk_Options;
using results::Write_VTK;

struct VtkWriter : ResultsFixture {
    std::string nlo;

    void SetUp() override {
        ResultsFixture::SetUp();
        nlo = (dir / "demo.nlo").string();
        core::state().Model_Header.Model_Description = "Demo model";
    }

    // A grid with the given widths; layer k is layers[k - 1].
    void geometry(const std::vector<float>& delr, const std::vector<float>& delc,
                  const std::vector<float>& layers, int orientation = 0) {
        grid(static_cast<int>(delr.size()), static_cast<int>(delc.size()), static_cast<int>(layers.size()),
             orientation);
        auto& s = core::state();
        s.Dimension_Geometry(static_cast<std::int16_t>(delr.size()), static_cast<std::int16_t>(delc.size()));
        for (std::size_t i = 0; i < delr.size(); ++i)
            s.DELR(static_cast<int>(i) + 1) = delr[i];
        for (std::size_t j = 0; j < delc.size(); ++j)
            s.DELC(static_cast<int>(j) + 1) = delc[j];
        for (std::size_t k = 0; k < layers.size(); ++k)
            s.Layer_Real_Array(static_cast<int>(k)) = layers[k];
    }

    // NLO_Array in the result order of the open grid, filled with `values` in file order.
    static void values(const std::vector<float>& v) {
        const auto n = results::Model_Result_Counts();
        NLO_Array.redim({1, n[0]}, {1, n[1]}, {1, n[2]});
        ASSERT_EQ(NLO_Array.size(), v.size());
        std::copy(v.begin(), v.end(), NLO_Array.data());
    }

    std::string header(const std::string& dataset, const std::string& dims) const {
        return "# vtk DataFile Version 2.0\r\n" + std::string("Demo model") + std::string(122, ' ') +
               "\r\nASCII\r\n\r\nDATASET " + dataset + "\r\nDIMENSIONS " + dims + "\r\n";
    }
};

const std::vector<float> kTwelve{0, 12.5f, 3, -2.25f, 0.5f, 6, 7, 8, 9, 10, 11, 1e8f};

TEST_F(VtkWriter, StructuredPointsOfAHorizontalGridGolden) {
    geometry({10.1f, 20, 30}, {5, 7}, {2, 4});
    values(kTwelve);
    const auto w = Write_VTK(nlo, "Temperature", Vtk_Options{});
    EXPECT_EQ(w.File, (dir / "demo-Temperature.vtk").string());
    EXPECT_EQ(w.Not_Formed, 0);
    const std::string text = read_bytes(w.File);
    EXPECT_EQ(text, header("STRUCTURED_POINTS", "3 2 2") +
                        "ORIGIN 0.0 0.0 0.0\r\nSPACING 10.1000003814697 5 2\r\n\r\nPOINT_DATA 12\r\n"
                        "SCALARS Temperature float\r\nLOOKUP_TABLE DEFAULT\r\n\r\n"
                        " 0.0  12.5  3 \r\n-2.25  0.5  6 \r\n 7  8  9 \r\n 10  11  1E+08 \r\n");
    // Line 2 is the whole description of 132 characters.
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);
    EXPECT_EQ(line.size(), 133u); // with its CR
}

TEST_F(VtkWriter, RectilinearCoordinatesAreTheCellCentresInTheOrderOfTheValues) {
    // Horizontal: Y over the rows NROW..1, Z over the layers NLAY..1; factors scale each axis.
    geometry({10, 20, 30}, {4, 8}, {2, 6});
    values(kTwelve);
    Vtk_Options o;
    o.Dataset = Vtk_Dataset::Rectilinear_Grid;
    o.Axis_Factor = {1, 1, 2};
    const std::string text = read_bytes(Write_VTK(nlo, "Pressure", o).File);
    EXPECT_EQ(text, header("RECTILINEAR_GRID", "3 2 2") +
                        "X_COORDINATES 3 float\r\n 5  20  45 \r\n"
                        "Y_COORDINATES 2 float\r\n 4  10 \r\n"
                        "Z_COORDINATES 2 float\r\n 6  14 \r\n"
                        "\r\nPOINT_DATA 12\r\nSCALARS Pressure float\r\nLOOKUP_TABLE DEFAULT\r\n\r\n"
                        " 0  12.5  3 \r\n 2.25  0.5  6 \r\n 7  8  9 \r\n 10  11  1E+08 \r\n");
}

TEST_F(VtkWriter, NonHorizontalGridsExchangeRowsAndLayers) {
    // 3 columns, 4 rows, 2 layers (cross-sections): the values stand as (NCOL, NLAY, NROW).
    geometry({10, 10, 10}, {1, 2, 3, 4}, {6, 2}, 1);
    std::vector<float> v(24, 1.0f);
    values(v);
    Vtk_Options o;
    o.Dataset = Vtk_Dataset::Rectilinear_Grid;
    const std::string text = read_bytes(Write_VTK(nlo, "Head", o).File);
    EXPECT_NE(text.find("DIMENSIONS 3 2 4\r\n"), std::string::npos);
    EXPECT_NE(text.find("Y_COORDINATES 2 float\r\n 3  7 \r\n"), std::string::npos); // sections 1, 2
    EXPECT_NE(text.find("Z_COORDINATES 4 float\r\n 2  5.5  8  9.5 \r\n"), std::string::npos); // DELC 4..1
    o.Dataset = Vtk_Dataset::Structured_Points;
    EXPECT_NE(read_bytes(Write_VTK(nlo, "Head", o).File).find("SPACING 10 6 1\r\n"), std::string::npos);
    // The formula converter's form is exchanged alike and takes single widths without factors.
    NLO_Array.redim({1, 3}, {1, 2}, {1, 4});
    o.Formula = true;
    o.Axis_Factor = {2, 2, 2};
    const std::string calc = read_bytes(Write_VTK(nlo, "Calc", o).File);
    EXPECT_NE(calc.find("DIMENSIONS 3 2 4\r\nORIGIN 0.0 0.0 0.0\r\nSPACING 10 6 1\r\n"), std::string::npos);
    EXPECT_NE(calc.find("SCALARS Calc float\r\nLOOKUP_TABLE DEFAULT\r\n\r\n 0  0  0 \r\n"), std::string::npos);
}

TEST_F(VtkWriter, ValueConversionsByFieldName) {
    geometry({1, 1}, {1}, {1});
    struct Case {
        std::string key;
        std::vector<float> in;
        std::string data;
        std::int64_t not_formed;
    } cases[] = {
        {"Temperature", {0, 12.5f}, " 0.0  12.5 \r\n", 0},
        {"Porosity", {-0.25f, 0}, " 0.25  0 \r\n", 0},
        {"Permeability", {-1e-12f, 3}, " 1E-12  3 \r\n", 0},
        {"Ca", {-0.5f, 0}, "-0.5  0.0 \r\n", 0},
        // pH: each value on its own line, an empty line after each row; 0 cannot be formed.
        {"pH", {0.1f, 0}, " 3.99999999352851 \r\n 0 \r\n\r\n", 1},
    };
    for (const Case& c : cases) {
        values(c.in);
        const auto w = Write_VTK(nlo, c.key, Vtk_Options{});
        const std::string text = read_bytes(w.File);
        const std::string start = "LOOKUP_TABLE DEFAULT\r\n\r\n";
        EXPECT_EQ(text.substr(text.find(start) + start.size()), c.data) << c.key;
        EXPECT_EQ(w.Not_Formed, c.not_formed) << c.key;
    }
}

TEST_F(VtkWriter, VectorsAreCellCentredInPrintZones) {
    geometry({1, 1, 1}, {1}, {1});
    VbArray<float, 3> vx({1, 3}, {1, 1}, {1, 1}), vy({1, 3}, {1, 1}, {1, 1}), vz({1, 3}, {1, 1}, {1, 1});
    vx(1, 1, 1) = 2;
    vx(2, 1, 1) = 4;
    vx(3, 1, 1) = 100; // the last face lies outside the grid: never used
    vy(2, 1, 1) = -1.234567e-7f;
    vz(3, 1, 1) = 7;
    const std::string text =
        read_bytes(Write_VTK(nlo, "FlowVectors", Vtk_Options{}, {&vx, &vy, &vz}).File);
    auto sp = [](std::size_t n) { return std::string(n, ' '); };
    const std::string start = "POINT_DATA 3\r\nVECTORS FlowVectors float\r\n";
    ASSERT_NE(text.find(start), std::string::npos);
    EXPECT_EQ(text.substr(text.find(start) + start.size()),
              " 2 " + sp(11) + " 0 " + sp(11) + " 0 \r\n" +
                  // a field of 14 characters ends on a zone start: the next field takes the zone after
                  " 3 " + sp(11) + "-1.234567E-07 " + sp(14) + " 0 \r\n" +
                  " 4 " + sp(11) + " 0 " + sp(11) + " 7 \r\n\r\n");
}

TEST_F(VtkWriter, FieldNamesFromModelFilesAreMadeSafe) {
    geometry({1}, {1}, {1});
    values({5});
    const auto w = Write_VTK(nlo, "Fe/2 x\\y", Vtk_Options{});
    EXPECT_EQ(w.File, (dir / "demo-Fe_2_x_y.vtk").string());
    EXPECT_NE(read_bytes(w.File).find("SCALARS Fe_2_x_y float\r\n"), std::string::npos);
}

TEST_F(VtkWriter, AFailureLeavesNoFileAndNamesIt) {
    geometry({1, 1}, {1}, {1});
    values({1, 2});
    const std::string old = Write_VTK(nlo, "Temperature", Vtk_Options{}).File;
    const std::string before = read_bytes(old);
    // An array that is not of the grid's counts writes nothing; the older file stays.
    NLO_Array.redim({1, 3}, {1, 1}, {1, 1});
    try {
        Write_VTK(nlo, "Temperature", Vtk_Options{});
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 9);
    }
    EXPECT_EQ(read_bytes(old), before);
    // A folder that does not exist: 76, naming the file.
    values({1, 2});
    const std::string missing = (dir / "gone" / "demo.nlo").string();
    try {
        Write_VTK(missing, "Temperature", Vtk_Options{});
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 76);
        EXPECT_NE(e.text().find("demo-Temperature.vtk"), std::string::npos) << e.text();
    }
    // No temporary file is left behind.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
}

// ---- Read-back through VTK's legacy reader (Debian's python3-vtk9) ----

const char* kReadBack = "import sys, vtk\n"
                        "r = vtk.vtkDataSetReader()\n"
                        "r.SetFileName(sys.argv[1])\n"
                        "r.ReadAllScalarsOn(); r.ReadAllVectorsOn()\n"
                        "r.Update()\n"
                        "d = r.GetOutput()\n"
                        "print(d.GetClassName(), *d.GetDimensions())\n"
                        "a = d.GetPointData().GetArray(0)\n"
                        "print(a.GetName(), a.GetNumberOfComponents(), a.GetNumberOfTuples())\n"
                        "print(*[round(a.GetComponent(t, c), 6) for t in range(a.GetNumberOfTuples())"
                        " for c in range(a.GetNumberOfComponents())])\n"
                        "if d.IsA('vtkRectilinearGrid'):\n"
                        "    print(*[d.GetXCoordinates().GetValue(i) for i in range(d.GetDimensions()[0])])\n";

TEST_F(VtkWriter, VtkReadsTheFilesBack) {
    geometry({10, 20, 30}, {5, 7}, {2, 4});
    std::vector<float> v = kTwelve;
    v[0] = 0; // written as " 0.0 "
    values(v);
    Vtk_Options o;
    const std::string points = Write_VTK(nlo, "Temperature", o).File;
    const std::string first = run_vtk(kReadBack, points);
    if (first == "!no python3" || first == "!no vtk") GTEST_SKIP() << first.substr(1);
    EXPECT_EQ(first, "vtkStructuredPoints 3 2 2\nTemperature 1 12\n"
                     "0.0 12.5 3.0 -2.25 0.5 6.0 7.0 8.0 9.0 10.0 11.0 100000000.0\n");
    o.Dataset = Vtk_Dataset::Rectilinear_Grid;
    EXPECT_EQ(run_vtk(kReadBack, Write_VTK(nlo, "Pressure", o).File),
              "vtkRectilinearGrid 3 2 2\nPressure 1 12\n"
              "0.0 12.5 3.0 2.25 0.5 6.0 7.0 8.0 9.0 10.0 11.0 100000000.0\n5.0 20.0 45.0\n");
    VbArray<float, 3> vx({1, 3}, {1, 2}, {1, 2}), vy = vx, vz = vx;
    vx.fill(-1.5f);
    vy.fill(2e-9f);
    vz.fill(123456.7f);
    const std::string vectors = run_vtk(kReadBack, Write_VTK(nlo, "FlowVectors", o, {&vx, &vy, &vz}).File);
    EXPECT_EQ(vectors.substr(0, vectors.find('\n', vectors.find('\n') + 1) + 1),
              "vtkRectilinearGrid 3 2 2\nFlowVectors 3 12\n");
    EXPECT_NE(vectors.find("-1.5 0.0 123456.703125 -1.5"), std::string::npos) << vectors;
    // pH lines and a value that could not be formed.
    values({1, 0.1f, 0, 10, 1000, 2, 3, 4, 5, 6, 7, 8});
    const std::string ph = run_vtk(kReadBack, Write_VTK(nlo, "pH", o).File);
    EXPECT_NE(ph.find("pH 1 12\n3.0 4.0 0.0 2.0 0.0 "), std::string::npos) << ph;
}

// ---- u.grad(T) ----

struct UGradT : VtkWriter {
    VbArray<float, 3> T, VX, VY, VZ, out;
    void arrays() {
        const auto n = results::Model_Result_Counts();
        for (auto* a : {&T, &VX, &VY, &VZ})
            a->redim({1, n[0]}, {1, n[1]}, {1, n[2]});
    }
};

TEST_F(UGradT, UniformTemperatureAndAnEvenGradient) {
    geometry({5, 5, 5, 5}, {3, 3}, {1});
    arrays();
    T.fill(20);
    VX.fill(2);
    VY.fill(3);
    EXPECT_EQ(results::Calculate_ugradT(T, VX, VY, VZ, out), 0);
    for (float x : NLO_Array.all())
        EXPECT_EQ(x, 0);
    // T rising by a x w per column with the same u on every face: u x a everywhere, ends included.
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 2; ++j)
            T(i, j, 1) = 0.5f * 5 * static_cast<float>(i);
    results::Calculate_ugradT(T, VX, VY, VZ, out);
    for (float x : NLO_Array.all())
        EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_EQ(out.lbound(1), 0);
    EXPECT_EQ(out(0, 1, 1), 0);
    EXPECT_EQ(NLO_Array.lbound(1), 1);
}

TEST_F(UGradT, WidthsFollowTheOrderOfTheValues) {
    // Horizontal: j runs over DELC(NROW..1), k over the layers NLAY..1.
    geometry({10, 30}, {1, 9}, {4, 2});
    arrays();
    // Along i: centres 20 apart (10 and 30 wide), whatever the axis factors.
    T(1, 1, 1) = 0;
    T(2, 1, 1) = 20;
    VX(1, 1, 1) = 1;
    // Along j: value row 1 is DELC(2) = 9, row 2 is DELC(1) = 1: distance 5.
    T(1, 2, 1) = 10;
    VY(1, 1, 1) = 1;
    // Along k: value layer 1 is layer 2 (2 thick), value layer 2 is layer 1 (4 thick): distance 3.
    T(1, 1, 2) = 6;
    VZ(1, 1, 1) = 1;
    results::Calculate_ugradT(T, VX, VY, VZ, out);
    EXPECT_FLOAT_EQ(NLO_Array(1, 1, 1), 1.0f + 2.0f + 2.0f);
    // Non-horizontal: j runs over the sections 1..NLAY, k over DELC(NROW..1).
    geometry({10, 30}, {1, 9}, {4, 2}, 1);
    arrays();
    T(1, 2, 1) = 6; // sections 1 and 2: 4 and 2 thick, distance 3
    VY(1, 1, 1) = 1;
    T(1, 1, 2) = 10; // DELC(2) = 9 then DELC(1) = 1: distance 5
    VZ(1, 1, 1) = 1;
    results::Calculate_ugradT(T, VX, VY, VZ, out);
    EXPECT_FLOAT_EQ(NLO_Array(1, 1, 1), 2.0f + 2.0f);
}

TEST_F(UGradT, ZeroWidthsAndMissingArrays) {
    geometry({0, 0}, {1}, {1});
    arrays();
    T(2, 1, 1) = 1;
    VX.fill(1);
    EXPECT_EQ(results::Calculate_ugradT(T, VX, VY, VZ, out), 2);
    EXPECT_EQ(NLO_Array(1, 1, 1), 0);
    VZ = VbArray<float, 3>{};
    EXPECT_THROW(results::Calculate_ugradT(T, VX, VY, VZ, out), RuntimeError);
}

} // namespace
} // namespace qx::test
