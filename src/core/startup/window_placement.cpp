/*
 * Carries the main window's state and rectangle between the settings store and the window reached
 * through hooks(). Restoring reads the state first, then gathers the four measures into one
 * rectangle, corrects it against the current screens and applies it in a single call. Storing
 * writes the same five keys back. Stored text passes through a strict parser, so a damaged entry
 * costs only its own value.
 */
#include "core/startup/window_placement.h"

#include "core/startup/recent_files.h"
#include "platform/error_scope.h"
#include "platform/numbers.h"
#include "platform/settings_store.h"

#include <algorithm>
#include <cmath>

namespace qx::core {

namespace {

// Compares with the ASCII digits directly, so neither the C locale nor a negative char affects the
// result.
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Largest measure taken from the store; anything beyond is treated as damage.
constexpr double kMaxMeasure = 1e9;

std::vector<Window_Rect> screens() {
    std::vector<Window_Rect> list;
    const int n = hooks().screen_count();
    for (int i = 0; i < n; ++i)
        list.push_back(hooks().screen_rect(i));
    return list;
}

double gap(double a_start, double a_end, double b_start, double b_end) {
    return std::max({b_start - a_end, a_start - b_end, 0.0});
}

} // namespace

std::optional<double> Parse_Stored_Measure(const std::string& raw) {
    const std::size_t b = raw.find_first_not_of(" \t");
    if (b == std::string::npos) return std::nullopt;
    std::string t = raw.substr(b, raw.find_last_not_of(" \t") - b + 1);

    // The text is checked by hand before it is converted: "12,5E1" passes and gives 125, while "12
    // cm" and "1,234.5" stop before the end and are refused. A lone "1,234" is read as 1.234,
    // since the comma is a decimal separator here.
    std::size_t i = 0;
    if (t[i] == '+' || t[i] == '-') ++i;
    std::size_t digits = 0;
    while (i < t.size() && is_digit(t[i]))
        ++i, ++digits;
    if (i < t.size() && (t[i] == '.' || t[i] == ',')) {
        t[i] = '.';
        ++i;
        while (i < t.size() && is_digit(t[i]))
            ++i, ++digits;
    }
    // Digits on both sides of the separator are counted together, so ".5" and "5." pass but "-"
    // and "." do not.
    if (digits == 0) return std::nullopt;
    if (i < t.size() && (t[i] == 'E' || t[i] == 'e')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        std::size_t exp_digits = 0;
        while (i < t.size() && is_digit(t[i]))
            ++i, ++exp_digits;
        if (exp_digits == 0) return std::nullopt;
    }
    if (i != t.size()) return std::nullopt;
    double v = 0;
    try {
        v = read_number(t);
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
    if (!std::isfinite(v) || std::fabs(v) > kMaxMeasure) return std::nullopt;
    return v;
}

Window_Rect Place_On_Screens(const Window_Rect& r, const std::vector<Window_Rect>& screens) {
    if (screens.empty()) return r;
    const double right = r.Left + r.Width, bottom = r.Top + r.Height;
    const Window_Rect* nearest = nullptr;
    double best = 0;
    for (const Window_Rect& s : screens) {
        const double dx = gap(r.Left, right, s.Left, s.Left + s.Width);
        const double dy = gap(r.Top, bottom, s.Top, s.Top + s.Height);
        // Strict comparisons: a rectangle that merely touches a screen's edge shows nothing there,
        // so it is moved although its distance is 0.
        const bool overlaps =
            r.Left < s.Left + s.Width && right > s.Left && r.Top < s.Top + s.Height && bottom > s.Top;
        if (overlaps) return r;
        const double d = dx * dx + dy * dy;
        // On equal distances the earlier screen in the list wins.
        if (!nearest || d < best) nearest = &s, best = d;
    }
    const Window_Rect& s = *nearest;
    Window_Rect out;
    // Shrinking comes before clamping, because std::clamp needs its upper bound not below its
    // lower one. With a screen at 0 of width 1000, a window at 1200 of width 300 moves to 700.
    out.Width = std::min(r.Width, s.Width);
    out.Height = std::min(r.Height, s.Height);
    out.Left = std::clamp(r.Left, s.Left, s.Left + s.Width - out.Width);
    out.Top = std::clamp(r.Top, s.Top, s.Top + s.Height - out.Height);
    return out;
}

void Restore_Window_Placement() {
    Hooks& h = hooks();
    ErrorScope err{"Startup", "Load_Window_Settings", Trap::Quiet};
    // The marker is the default handed to GetSetting, which tells a missing key from one stored
    // with empty text: the first takes a default, the second counts as unreadable.
    auto stored = [](const char* key) -> std::optional<std::string> {
        std::string marker = "\x01";
        std::string v = GetSetting(kSettingsApplication, kStartupSection, key, marker);
        if (v == marker) return std::nullopt;
        return v;
    };

    err.step([&] {
        const auto text = stored("WindowState");
        const auto v = text ? Parse_Stored_Measure(*text) : std::optional<double>(0);
        if (!v) return;
        // The parser's limit of 1e9 keeps this cast within the range of int.
        int window_state = static_cast<int>(round_half_even(*v));
        if (window_state < 0 || window_state > 2) return;
        // A window restored minimized could not be found again: it opens normal.
        if (window_state == 1) window_state = 0;
        h.set_window_state(window_state);
    });

    Window_Rect rect;
    Window_Rect primary;
    err.step([&] { rect = h.window_rect(); });
    err.step([&] {
        if (h.screen_count() > 0) primary = h.screen_rect(0);
    });
    struct Measure {
        const char* key;
        double* value;
        double def;
    };
    // Each entry points into `rect`, so an unreadable measure simply leaves the value read from
    // the window.
    const Measure measures[] = {{"Top", &rect.Top, 0},
                                {"Left", &rect.Left, 0},
                                {"Height", &rect.Height, primary.Height},
                                {"Width", &rect.Width, primary.Width}};
    for (const Measure& m : measures) {
        err.step([&] {
            const auto text = stored(m.key);
            if (!text) {
                *m.value = m.def;
            } else if (const auto v = Parse_Stored_Measure(*text)) {
                *m.value = *v;
            }
        });
    }
    err.step([&] {
        // Asks the window itself, after the state was applied above; a maximized window keeps its
        // own extent.
        if (h.window_state() != 0) return;
        h.set_window_rect(Place_On_Screens(rect, screens()));
    });
}

void Store_Window_Placement() {
    Hooks& h = hooks();
    ErrorScope err{"Startup", "Save_Window_Settings", Trap::Quiet};
    err.step([&] {
        SaveSetting(kSettingsApplication, kStartupSection, "WindowState",
                    short_text(static_cast<std::int64_t>(h.window_state())));
    });
    Window_Rect rect;
    bool have_rect = false;
    err.step([&] {
        rect = h.window_rect();
        have_rect = true;
    });
    // Without a rectangle the measures stored earlier stay as they are.
    if (!have_rect) return;
    const std::pair<const char*, double> measures[] = {
        {"Top", rect.Top}, {"Left", rect.Left}, {"Height", rect.Height}, {"Width", rect.Width}};
    for (const auto& measure : measures)
        err.step([&] {
            SaveSetting(kSettingsApplication, kStartupSection, measure.first,
                        short_text(static_cast<float>(measure.second)));
        });
}

} // namespace qx::core
