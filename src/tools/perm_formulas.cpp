/*
 * Computes the permeability of a zone by one of seven formulas and shortens numbers for the
 * property-zone file. Each Method_ function reads its inputs from one table row and passes its k
 * to store, which alone writes the estimate. The k is unscaled here; Estimate_Zone turns it into
 * m² afterwards. Most guards against missing inputs also sit there, in Estimate_Checks, so it has
 * to run before a method is called.
 */
#include "tools/perm_formulas.h"

#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/text_file.h"
#include "platform/ui.h"

#include <cmath>

namespace qx::tools {

namespace {

Method_Result store(Perm_Table& t, int lRow, double k) {
    // An infinite or NaN result leaves the earlier estimate in place.
    if (!std::isfinite(k)) return Method_Result::Not_Finite;
    t.at(Col_Estimate, lRow) = k;
    return Method_Result::Stored;
}

// The clay-code polynomial a φ + b φ² + c (10 φ)^10.
double clay_polynomial(double a, double b, double c, double phi) {
    return a * phi + b * phi * phi + c * std::pow(10 * phi, 10);
}

// The code of a cell when it is one of the whole numbers 0 to 3, else -1.
int code_of(const Perm_Table& t, int col, int row) {
    // The match is exact: 2 gives 2, but 1.5 or 4 gives -1, which the callers turn into a
    // permeability of 0.
    const double v = t.value(col, row);
    for (int c = 0; c <= 3; ++c)
        if (v == c) return c;
    return -1;
}

} // namespace

// Porosity, bound water, R25 and R50 are left alone, as they have no default. The exponents and
// coefficients equal the first row of Method_3's table, so with these defaults Method_7 gives the
// same k as Method_3 with clay code 0.
void Default_Values(Perm_Table& t) {
    for (int i = 0; i < t.row_count(); ++i) {
        t.at(Col_Zone, i) = static_cast<double>(i + 1);
        t.at(Col_Tortuosity, i) = 65.0;
        t.at(Col_Clay, i) = 0.0;
        t.at(Col_Cement, i) = 0.0;
        t.at(Col_Surface, i) = 2400.0;
        t.at(Col_Fractal_Dimension, i) = 2.36;
        t.at(Col_Exponent_1, i) = 2.0;
        t.at(Col_Exponent_2, i) = 10.0;
        t.at(Col_Coeff_A, i) = 31.0;
        t.at(Col_Coeff_B, i) = 7463.0;
        t.at(Col_Coeff_C, i) = 191.0;
        t.at(Col_Distribution, i) = 0.0;
    }
}

Method_Result Method_1(Perm_Table& t, int lRow) {
    const double phi = t.value(Col_Porosity, lRow), w = t.value(Col_Bound_Water, lRow);
    const double tau = t.value(Col_Tortuosity, lRow);
    const double r = (phi - w) / phi;
    double k = 0;
    // The else branch adds two shares, the free water weighted with 1000² and the bound water with
    // 50². Porosity 0.2, bound water 0.1 and tortuosity 65 give about 192.3 + 0.5 = 192.8.
    if (r > 0.75)
        k = t.value(Col_Coeff_C, lRow) * std::pow(100 * (phi - w), t.value(Col_Exponent_2, lRow));
    else
        k = (phi - w) / (8 * tau) * 1000.0 * 1000.0 + w / (8 * tau) * 50.0 * 50.0;
    return store(t, lRow, k);
}

Method_Result Method_2(Perm_Table& t, int lRow) {
    const double phi = t.value(Col_Porosity, lRow), tau = t.value(Col_Tortuosity, lRow);
    const double s = t.value(Col_Surface, lRow) / 1e9;
    const double d = t.value(Col_Fractal_Dimension, lRow);
    // With the default dimension of 2.36 the exponent is 1 / 0.64 = 1.5625. It grows without limit
    // as the dimension nears 3.
    return store(t, lRow, phi / (8 * tau) * std::pow(2 / s, 1 / (3 - d)));
}

Method_Result Method_3(Perm_Table& t, int lRow) {
    const double phi = t.value(Col_Porosity, lRow);
    static constexpr double coefficients[4][3] = {
        {31, 7463, 191}, {155, 37315, 630}, {6.2, 1493, 58}, {0.1, 26, 1}};
    const int code = code_of(t, Col_Clay, lRow);
    // An unknown code stores 0 and still counts as Stored; Transfer_Estimates later refuses such a
    // zero.
    if (code < 0) return store(t, lRow, 0);
    const auto& c = coefficients[code];
    return store(t, lRow, clay_polynomial(c[0], c[1], c[2], phi));
}

Method_Result Method_4(Perm_Table& t, int lRow) {
    const double phi = t.value(Col_Porosity, lRow);
    double k = 0;
    switch (code_of(t, Col_Cement, lRow)) {
    case 0:
        // A porosity of exactly 0.08 belongs to the second formula.
        k = phi > 0.08 ? 303 * std::pow(100 * phi, 3.05) : 0.0275 * std::pow(100 * phi, 7.33);
        break;
    case 1:
        k = 0.309 * std::pow(100 * phi, 4.85);
        break;
    case 2:
        k = 178 * std::pow(10 * phi, 11.33);
        break;
    case 3:
        k = 42073 * std::pow(10 * phi, 5);
        break;
    default:
        break;
    }
    return store(t, lRow, k);
}

Method_Result Method_5(Perm_Table& t, int lRow) {
    const double phi = t.value(Col_Porosity, lRow), tau = t.value(Col_Tortuosity, lRow);
    const double r25 = t.value(Col_R25, lRow), r50 = t.value(Col_R50, lRow);
    // As 0.25 r25² is (r25 / 2)², the larger of r25 / 2 and r50 is the radius used. With r25 = 300
    // and r50 = 100 it is 150.
    const double k = r25 / 2 > r50 ? 0.25 * phi / (8 * tau) * r25 * r25 : phi / (8 * tau) * r50 * r50;
    return store(t, lRow, k);
}

// Divides the sum of shares by the share-weighted mean of the reciprocal radii, so small particles
// weigh more. One class "100, 200, 1, " gives 1 / (0.5 * (1/200 + 1/100)) = 133.3.
double Effective_Radius(const std::string& line) {
    double shares = 0, harmonic = 0;
    std::size_t pos = 0;
    for (;;) {
        double v[3];
        std::size_t p = pos;
        bool complete = true;
        for (double& x : v) {
            const std::size_t comma = line.find(',', p);
            if (comma == std::string::npos) {
                complete = false;
                break;
            }
            x = read_number_ignoring_blanks(std::string_view(line).substr(p, comma - p));
            p = comma + 1;
        }
        // A class counts only when its three commas are there; an unfinished one at the end is
        // ignored.
        if (!complete) break;
        pos = p;
        shares += v[2];
        harmonic += v[2] * 0.5 * (1 / v[1] + 1 / v[0]);
    }
    // A line without a complete class would otherwise give 0 / 0.
    return harmonic == 0 && shares == 0 ? 0 : shares / harmonic;
}

Method_Result Method_6(Perm_Table& t, int lRow, const std::string& psd_path) {
    std::string line;
    if (const auto bytes = read_file_if_there(psd_path)) {
        const auto lines = read_lines(*bytes);
        // Line index and row index agree, so zone 1 reads the first line. A missing file, a file
        // with too few lines and an empty line all end in the message below.
        if (static_cast<std::size_t>(lRow) < lines.size()) line = lines[static_cast<std::size_t>(lRow)];
    }
    if (line.empty()) {
        ui().message_box("Particle size distribtion not properly defined.", MsgButtons::OK,
                         MsgIcon::Information,
                         "Can't estimate permeability for zone " + std::to_string(lRow + 1));
        return Method_Result::No_Distribution;
    }
    const double phi = t.value(Col_Porosity, lRow);
    // The coefficients are those of clay code 1 in Method_3, and a radius of 200000 would give
    // exactly its result. A radius of half that gives a quarter of it, since the scale is squared.
    const double scale = Effective_Radius(line) / 200000;
    return store(t, lRow, scale * scale * clay_polynomial(155, 37315, 630, phi));
}

Method_Result Method_7(Perm_Table& t, int lRow) {
    const double phi = t.value(Col_Porosity, lRow);
    const double k = t.value(Col_Coeff_A, lRow) * phi +
                     t.value(Col_Coeff_B, lRow) * std::pow(phi, t.value(Col_Exponent_1, lRow)) +
                     t.value(Col_Coeff_C, lRow) * std::pow(10 * phi, t.value(Col_Exponent_2, lRow));
    return store(t, lRow, k);
}

// Rounds to four significant digits on the decimal text, so that the digits seen are the ones
// rounded. 0.00123456 has its first digit at exponent -3, keeps "1234", rounds up because of the 5
// and gives "1.235E-03".
std::string Rundungsfunktion(double Value) {
    const std::string text = plain_text(Value);
    std::size_t i = 0;
    std::string sign;
    if (i < text.size() && text[i] == '-') {
        sign = "-";
        ++i;
    }
    const std::size_t e = text.find('E', i);
    const std::string mantissa = text.substr(i, e == std::string::npos ? std::string::npos : e - i);
    long exponent = e == std::string::npos ? 0 : static_cast<long>(read_number(text.substr(e + 1)));
    const std::size_t point = mantissa.find('.');
    const std::string whole = mantissa.substr(0, point);
    const std::string fraction = point == std::string::npos ? std::string() : mantissa.substr(point + 1);
    std::string digits = whole + fraction;
    // The exponent now belongs to the first digit of the whole part; the leading zeros removed
    // below lower it further. For "0.00123456" it starts at 0 and three zeros bring it to -3.
    exponent += static_cast<long>(whole.size()) - 1;
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return "0.000E+00";
    digits = digits.substr(first);
    exponent -= static_cast<long>(first);
    // Padding ensures that the fifth digit, which decides the rounding, exists: "5" becomes
    // "50000".
    digits.resize(std::max<std::size_t>(digits.size(), 5), '0');

    std::string kept = digits.substr(0, 4);
    if (digits[4] >= '5') {
        int at = 3;
        while (at >= 0 && kept[static_cast<std::size_t>(at)] == '9')
            kept[static_cast<std::size_t>(at--)] = '0';
        if (at >= 0) {
            ++kept[static_cast<std::size_t>(at)];
        } else {
            // The carry ran through four nines, so the number gains a place: 9.9996 becomes
            // "1.000E+01".
            kept = "1000";
            ++exponent;
        }
    }
    std::string exp_digits = std::to_string(exponent < 0 ? -exponent : exponent);
    if (exp_digits.size() < 2) exp_digits.insert(0, "0");
    return sign + kept.substr(0, 1) + "." + kept.substr(1) + "E" + (exponent < 0 ? "-" : "+") + exp_digits;
}

} // namespace qx::tools
