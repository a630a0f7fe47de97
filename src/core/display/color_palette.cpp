#include "core/display/color_palette.h"

#include "core/state/state.h"
#include "platform/numbers.h"

namespace qx::core {

namespace {

// Brightness of the five shades of a hue.
constexpr double kShade[5] = {1.0, 0.65, 0.5, 0.3, 0.15};
// The six greys at the end of the table.
constexpr double kGrey[6] = {0.33, 0.464, 0.598, 0.732, 0.866, 1.0};

struct Rgb {
    double r, g, b;
};

// Base colour of hue h (0 to 23), 15 degrees a step.
Rgb hue_colour(int h) {
    const int k = h / 4;
    const double f = (h % 4) / 4.0;
    switch (k) {
    case 0:
        return {1, f, 0};
    case 1:
        return {1 - f, 1, 0};
    case 2:
        return {0, 1, f};
    case 3:
        return {0, 1 - f, 1};
    case 4:
        return {f, 0, 1};
    default:
        return {1, 0, 1 - f};
    }
}

// Each component is computed in double and stored once as the nearest single.
PaletteEntry stored(Rgb c) {
    return {static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b)};
}

int to_byte(float fraction) {
    return static_cast<int>(round_half_even(static_cast<double>(fraction) * 255.0));
}

} // namespace

void Init_Color_Palette() {
    auto& palette = state().Color_Palette;
    palette.redim({0, 255});

    constexpr Rgb kFirst[9] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1},
                               {1, 0, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    for (int n = 1; n <= 9; ++n)
        palette(n) = stored(kFirst[n - 1]);

    for (int n = 10; n <= 249; ++n) {
        Rgb c = hue_colour(n / 10 - 1);
        if (n % 2 == 1) c = {(1 + c.r) / 2, (1 + c.g) / 2, (1 + c.b) / 2};
        const double s = kShade[(n % 10) / 2];
        palette(n) = stored({c.r * s, c.g * s, c.b * s});
    }

    for (int n = 250; n <= 255; ++n) {
        const double v = kGrey[n - 250];
        palette(n) = stored({v, v, v});
    }
}

std::int32_t Palette_Packed_Color(int n) {
    const PaletteEntry& e = state().Color_Palette(n);
    return to_byte(e.red) + 256 * to_byte(e.green) + 65536 * to_byte(e.blue);
}

} // namespace qx::core
