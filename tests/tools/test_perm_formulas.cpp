// The permeability formulas, their defaults and the shortening of an estimate.
#include "tools/perm_formulas.h"
#include "tools_fixture.h"

#include <cmath>
#include <functional>

using namespace qx;
using namespace qx::tools;
using namespace qx::test;

namespace {

// One line of the table test: inputs changes row 0 of a default table, method runs on that row,
// and k is the estimate expected there.
struct FormulaCase {
    const char* name;
    std::function<void(Perm_Table&)> inputs;
    std::function<Method_Result(Perm_Table&)> method;
    // The methods store nm². The window tests expect the same formulas multiplied by 1E-18, which
    // gives m².
    double k; // nm²
};

Perm_Table defaults() {
    Perm_Table t;
    Default_Values(t);
    return t;
}

} // namespace

TEST(PermFormulas, TheValuesOfTheirCases) {
    auto por = [](double phi) { return [phi](Perm_Table& t) { t.at(Col_Porosity, 0) = phi; }; };
    // The returned setters capture by value because they run long after this call has ended.
    auto with = [](double phi, int col, Cell v) {
        return [phi, col, v](Perm_Table& t) {
            t.at(Col_Porosity, 0) = phi;
            t.at(col, 0) = v;
        };
    };
    // Clay code 0 at porosity 0.2 gives 31 * 0.2 + 7463 * 0.04 + 191 * 2^10, about 195889. Clay
    // code 4 gives 0, which still counts as a stored result. Cement code 0 needs two cases because
    // the expression changes with porosity: 0.0275 * 8^7.33 holds at 0.08, but carried on to 20
    // percent it would give about 9.5e7 instead of 2.8157e6.
    const std::vector<FormulaCase> cases = {
        {"clay 0", por(0.2), [](Perm_Table& t) { return Method_3(t, 0); }, 1.9589e5},
        {"clay 1", with(0.2, Col_Clay, 1.0), [](Perm_Table& t) { return Method_3(t, 0); }, 6.4664e5},
        {"clay 3 as text", with(0.2, Col_Clay, std::string("3")),
         [](Perm_Table& t) { return Method_3(t, 0); }, 1.0251e3},
        {"clay 4", with(0.2, Col_Clay, 4.0), [](Perm_Table& t) { return Method_3(t, 0); }, 0},
        {"cement 0 at 0.08", por(0.08), [](Perm_Table& t) { return Method_4(t, 0); },
         0.0275 * std::pow(8, 7.33)},
        {"cement 0 at 0.2", por(0.2), [](Perm_Table& t) { return Method_4(t, 0); }, 2.8157e6},
        {"cement 3", with(0.2, Col_Cement, 3.0), [](Perm_Table& t) { return Method_4(t, 0); }, 42073.0 * 32},
        {"method 1 two terms",
         [](Perm_Table& t) {
             // The share not bound is (0.3 - 0.1) / 0.3, about 0.67, and the result is a sum: 0.2
             // / 520 * 1e6 + 0.1 / 520 * 2500 = 385.096. The 520 is 8 times the default tortuosity
             // 65.
             t.at(Col_Porosity, 0) = 0.3;
             t.at(Col_Bound_Water, 0) = 0.1;
         },
         [](Perm_Table& t) { return Method_1(t, 0); }, 385.096},
        {"method 1 fractal",
         [](Perm_Table& t) {
             // Here the share is 0.25 / 0.3, about 0.83, which is above 0.75 and leads to the
             // other formula.
             t.at(Col_Porosity, 0) = 0.3;
             t.at(Col_Bound_Water, 0) = 0.05;
         },
         [](Perm_Table& t) { return Method_1(t, 0); }, 1.8215e16},
        {"method 1 ratio exactly 0.75",
         [](Perm_Table& t) {
             // 0.375 / 0.5 is exactly 0.75, and these numbers are exact in binary, so rounding
             // cannot push the case over the limit. The limit itself still belongs to the two-term
             // sum.
             t.at(Col_Porosity, 0) = 0.5;
             t.at(Col_Bound_Water, 0) = 0.125;
         },
         [](Perm_Table& t) { return Method_1(t, 0); }, 0.375 / 520 * 1e6 + 0.125 / 520 * 2500},
        {"method 2", por(0.2), [](Perm_Table& t) { return Method_2(t, 0); }, 6.8597e5},
        {"method 5 by R25",
         [](Perm_Table& t) {
             // Half of R25 is 500 and exceeds R50, so the radius is 500: 0.2 / 520 * 250000 =
             // 96.154.
             t.at(Col_Porosity, 0) = 0.2;
             t.at(Col_R25, 0) = 1000.0;
             t.at(Col_R50, 0) = 400.0;
         },
         [](Perm_Table& t) { return Method_5(t, 0); }, 96.154},
        {"method 5 equal uses R50",
         [](Perm_Table& t) {
             // Half of R25 is 400, the same as R50, so the radius squared is 160000.
             t.at(Col_Porosity, 0) = 0.2;
             t.at(Col_R25, 0) = 800.0;
             t.at(Col_R50, 0) = 400.0;
         },
         [](Perm_Table& t) { return Method_5(t, 0); }, 0.2 / 520 * 160000},
        {"method 7 defaults", por(0.2), [](Perm_Table& t) { return Method_7(t, 0); }, 1.9589e5},
    };
    for (const FormulaCase& c : cases) {
        // Each case starts from fresh defaults, so no input or estimate leaks into the next one.
        Perm_Table t = defaults();
        c.inputs(t);
        EXPECT_EQ(c.method(t), Method_Result::Stored) << c.name;
        const double k = t.value(Col_Estimate, 0);
        // The expected values are rounded to about five digits, hence the relative tolerance of
        // 1e-4. The floor of 1e-9 serves the case that expects 0, where a relative tolerance would
        // shrink to nothing.
        EXPECT_NEAR(k, c.k, std::max(1e-9, std::fabs(c.k) * 1e-4)) << c.name;
    }
}

// The default coefficients 31, 7463 and 191 with the exponents 2 and 10 are the clay code 0
// formula, so changing a default on one side breaks this equality.
TEST(PermFormulas, MethodSevenWithDefaultsEqualsClayCodeZero) {
    for (double phi : {0.01, 0.1, 0.25, 0.33}) {
        Perm_Table a = defaults(), b = defaults();
        a.at(Col_Porosity, 0) = b.at(Col_Porosity, 0) = phi;
        Method_3(a, 0);
        Method_7(b, 0);
        EXPECT_DOUBLE_EQ(a.value(Col_Estimate, 0), b.value(Col_Estimate, 0)) << phi;
    }
}

TEST(PermFormulas, DefaultsFillTheirColumnsOnly) {
    Perm_Table t;
    // Set before the defaults are filled in, to show that a porosity already present is not
    // overwritten.
    t.at(Col_Porosity, 3) = std::string("0.25");
    Default_Values(t);
    EXPECT_EQ(t.text(Col_Zone, 14), "15");
    EXPECT_EQ(t.text(Col_Fractal_Dimension, 0), "2.36");
    EXPECT_EQ(t.text(Col_Distribution, 0), "0");
    EXPECT_EQ(t.text(Col_Porosity, 3), "0.25");
    EXPECT_TRUE(cell_empty(t.at(Col_Bound_Water, 0)));
    EXPECT_TRUE(cell_empty(t.at(Col_R25, 0)));
}

TEST(PermFormulas, AResultThatIsNoFiniteNumberIsNotStored) {
    Perm_Table t = defaults();
    t.at(Col_Estimate, 0) = 5e-15;
    t.at(Col_Porosity, 0) = 0.2;
    // The exponent is 1 / (3 - dimension): 1 / 0.64 with the default 2.36, but a division by zero
    // at 3. The estimate from before must then stay.
    t.at(Col_Fractal_Dimension, 0) = 3.0;
    EXPECT_EQ(Method_2(t, 0), Method_Result::Not_Finite);
    EXPECT_EQ(t.value(Col_Estimate, 0), 5e-15);
}

TEST_F(ToolsFixture, MethodSixTakesTheZonesLineOfTheParticleFile) {
    // The line's position is the zone: the third line belongs to row 2, and zones without classes
    // need their empty lines to keep later ones in place.
    write_bytes(model / "Demo.psd", crlf({"", "", "10, 30, 1, "}));
    // For one class holding the whole share this is the harmonic mean of its limits: 2 * 10 * 30 /
    // (10 + 30) = 15, not the midpoint 20.
    EXPECT_DOUBLE_EQ(Effective_Radius("10, 30, 1, "), 15);
    Perm_Table t = defaults();
    t.at(Col_Porosity, 2) = 0.2;
    EXPECT_EQ(Method_6(t, 2, path("Demo.psd")), Method_Result::Stored);
    EXPECT_NEAR(t.value(Col_Estimate, 2), 0.0036374, 1e-7);

    // An empty line, a line the file does not have and a missing file: the message, nothing stored.
    t.at(Col_Estimate, 1) = std::string("kept");
    EXPECT_EQ(Method_6(t, 1, path("Demo.psd")), Method_Result::No_Distribution);
    EXPECT_EQ(Method_6(t, 7, path("Demo.psd")), Method_Result::No_Distribution);
    EXPECT_EQ(Method_6(t, 1, path("Missing.psd")), Method_Result::No_Distribution);
    EXPECT_EQ(t.text(Col_Estimate, 1), "kept");
    // Each of the three refusals shows one message; the estimate that was stored shows none.
    ASSERT_EQ(ui.messages().size(), 3u);
    const auto m = ui.of_kind("message");
    EXPECT_EQ(m[0].text, "Particle size distribtion not properly defined.");
    EXPECT_EQ(m[0].title, "Can't estimate permeability for zone 2");
    EXPECT_EQ(m[1].title, "Can't estimate permeability for zone 8");
    EXPECT_EQ(m[0].icon, MsgIcon::Information);
}

TEST(PermFormulas, RundungsfunktionKeepsOneDigitThreeDecimalsAndTheExponent) {
    // Rounding may carry into the exponent: 9.9996 becomes 10.000, so 9.9996E-13 has to be written
    // as 1.000E-12. Trailing zeros stay, which keeps the mantissa at the same width.
    const std::vector<std::pair<double, const char*>> cases = {
        {1.23456789012346E-13, "1.235E-13"},
        {1.23412345678901E-13, "1.234E-13"},
        {2.99951234567891E-14, "3.000E-14"},
        {2.5E-16, "2.500E-16"},
        {1E-12, "1.000E-12"},
        {9.9996E-13, "1.000E-12"},
        {1.2395E-11, "1.240E-11"},
        {0.5, "5.000E-01"},
        {123.45678, "1.235E+02"},
    };
    for (const auto& [v, text] : cases)
        EXPECT_EQ(Rundungsfunktion(v), text) << v;
}
