/*
 * Turns a keyword file into a model in two passes over the same text. The first notes which keys
 * occur and checks grid counts, block lengths and values, ending in an exception at the first
 * damage. Its key count bounds the second pass, which opens the file again, gives each counted key
 * and the stream behind it to the key handler, and runs the builders along the way. A recorder
 * hooked into the error reporters makes an error already shown in a dialog fail the import.
 */
#include "results/import_model.h"

#include "core/companion/layer_file.h"
#include "core/companion/stress_periods.h"
#include "core/errors/call_stack.h"
#include "core/formats/keyword_syntax.h"
#include "core/modelfile/status_table.h"
#include "core/modelfile/update_menus.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/number_checks.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"
#include "platform/text_stream.h"
#include "platform/text_units.h"
#include "platform/ui.h"
#include "results/get_key.h"
#include "results/import_builders.h"
#include "results/read_nlo.h"
#include "writer/chemistry_components.h"
#include "writer/input_command.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

namespace qx::results {

namespace {

constexpr const char* kGeometry = "Model geometry is not properly defined in the imported file.";

// A longer line still matches: "# PERMX" counts as "# PERM". A line shorter than the key does not.
bool begins(std::string_view line, std::string_view key) {
    return line.compare(0, key.size(), key) == 0;
}

// The prefix test runs on the raw line, while check_key compares the whole stripped key. Three
// keys share Found_Solver, so any one of them sets it.
void set_flags(Import_State& st, std::string_view line) {
    struct Flag {
        const char* key;
        std::int16_t Import_State::*flag;
    };
    static constexpr Flag kFlags[] = {
        {"# I0", &Import_State::Found_I0},           {"# J0", &Import_State::Found_J0},
        {"# K0", &Import_State::Found_K0},           {"# IDIM", &Import_State::Found_IDIM},
        {"# JDIM", &Import_State::Found_JDIM},       {"# KDIM", &Import_State::Found_KDIM},
        {"# DELX", &Import_State::Found_DELX},       {"# DELY", &Import_State::Found_DELY},
        {"# DELZ", &Import_State::Found_DELZ},       {"# KEY", &Import_State::Found_KEY},
        {"# OM", &Import_State::Found_Solver},       {"# APAR", &Import_State::Found_Solver},
        {"# ERR", &Import_State::Found_Solver},      {"# PMONIX", &Import_State::Found_PMONIX},
        {"# PMONIY", &Import_State::Found_PMONIY},   {"# PMONIZ", &Import_State::Found_PMONIZ},
        {"# GEOLOGY", &Import_State::Found_GEOLOGY}, {"# POR", &Import_State::Found_POR},
        {"# PERM", &Import_State::Found_PERM},       {"# RHOCM", &Import_State::Found_RHOCM},
        {"# WLFMO", &Import_State::Found_WLFMO},     {"# WLFM0", &Import_State::Found_WLFM0},
    };
    for (const Flag& f : kFlags)
        if (begins(line, f.key)) st.*f.flag = -1;
}

std::string in_quotes(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// The first pass's reading of one file.
class Source_Check {
public:
    Source_Check(Import_State& st, const std::string& path, bool progress)
        : st_(st), path_(path), in_(path), progress_(progress) {}

    // check_key may read on into the values and puts back a key line it meets. Without that, the
    // next search would skip this key and the count that bounds the second pass would fall short.
    std::int64_t run() {
        std::int64_t keys = 0;
        std::optional<std::string> line = in_.next_line_starting_with("#");
        while (line) {
            ++keys;
            set_flags(st_, *line);
            if (progress_) writer::prbar_plus();
            check_key(*line, in_.line() - 1);
            line = in_.next_line_starting_with("#");
        }
        return keys;
    }

private:
    [[noreturn]] void refuse(const std::string& what) {
        throw Refusal(5, "The file " + path_ + " cannot be imported: " + what);
    }

    // The next value before the next key line, or nothing.
    std::optional<double> value() {
        // Marked before reading, so that a key line met in place of a value goes back to the
        // stream for run().
        const TextStream::Mark m = in_.tell();
        const std::string_view t = in_.next_token(core::Keyword_Delimiters());
        if (t.empty() || (t[0] == '#' && in_.token_at_line_start())) {
            in_.seek(m);
            return std::nullopt;
        }
        return read_number_ed(t);
    }

    void check_count(std::string_view key, std::uint64_t line, std::int32_t& count) {
        const std::optional<double> v = value();
        // A missing value becomes 0 and fails the same test as a bad one. The test runs on the
        // double, before the cast, and 32767 is the most the 16-bit counts of Import_State hold.
        // Halves round to even: 0.5 gives 0 and is refused, 1.5 gives 2.
        const double n = v ? round_half_even(*v) : 0;
        if (n < 1 || n > 32767)
            refuse(in_quotes(key) + " at line " + std::to_string(line) + " is " +
                   (v ? plain_text(*v) : "missing") + "; a grid count must be 1 to 32767.");
        count = static_cast<std::int32_t>(n);
        // Tested once all three counts are known, in whatever order they come. Doubles keep the
        // product from overflowing: 1000 x 1000 x 536 cells need 2,144,004,000 bytes and pass,
        // while 537 layers need 2,148,004,000 and are refused.
        if (I0_ > 0 && J0_ > 0 && K0_ > 0 &&
            4000.0 + 4.0 * double(I0_) * double(J0_) * double(K0_) > 2147483647.0)
            refuse("the grid of " + std::to_string(I0_) + " x " + std::to_string(J0_) + " x " +
                   std::to_string(K0_) + " cells (" + in_quotes(key) + " at line " + std::to_string(line) +
                   ") is too large for the model's dataset files.");
    }

    void check_key(const std::string& raw, std::uint64_t line) {
        std::string key(strip_blanks(raw, " "));
        if (raw.empty() || raw[0] != '#') return;
        if (key == "# I0") return check_count(key, line, I0_);
        if (key == "# J0") return check_count(key, line, J0_);
        if (key == "# K0") return check_count(key, line, K0_);
        if (key == "# NPER") {
            // A missing number passes here. The limit matches the period tables of Import_State,
            // which end at 100; 100.5 rounds to the even 100 and is accepted.
            const std::optional<double> v = value();
            if (v && round_half_even(*v) > 100)
                refuse(in_quotes(key) + " at line " + std::to_string(line) + " is " + plain_text(*v) +
                       "; at most 100 stress periods are possible.");
            return;
        }
        if (key == "# WLFMO") key = "# WLFM0";
        if (key == "# HPR") key = "# H";
        Block_Count count = Block_Count::None;
        if (key.size() >= 8 && key.compare(0, 8, "# CONC  ") == 0) {
            count = Block_Count::Cells;
        } else if (const Key_Entry* e = Find_Key_Entry(key)) {
            count = e->count;
        }
        if (count == Block_Count::None) return;
        // The length follows from the grid counts read so far, so these have to stand above the
        // blocks that depend on them.
        const std::int64_t need = Block_Size(count, I0_, J0_, K0_);
        const bool wells = key == "# IWL";
        const bool widths = key == "# DELX" || key == "# DELY" || key == "# DELZ";
        // The grid arrays and the widths are checked value by value; the short lists are read
        // and reported by the second pass.
        const bool values = widths || count == Block_Count::Cells || count == Block_Count::Cells_Top ||
                            count == Block_Count::Cells_Faces || count == Block_Count::Faces_JK ||
                            count == Block_Count::Faces_IK || count == Block_Count::Wells;
        std::int64_t have = 0, marked = 0;
        // Runs to the next key line, which is put back, or to the end. Surplus values are counted
        // but not checked, so a block that is too long is accepted.
        for (;;) {
            const TextStream::Mark m = in_.tell();
            const std::string_view t = in_.next_token(core::Keyword_Delimiters());
            if (t.empty()) break;
            if (t[0] == '#' && in_.token_at_line_start()) {
                in_.seek(m);
                break;
            }
            const core::Keyword_Token tok = core::Split_Keyword_Token(t);
            if (values && have < need) check_value(key, tok.value, widths);
            // A token can stand for several values; the part inside the block counts. With need
            // 100, have 98 and a nonzero token of count 5, two wells are marked and have becomes
            // 103.
            if (wells && have < need && core::Keyword_Value(tok.value) != 0)
                marked += std::min<std::int64_t>(tok.count, need - have);
            have += tok.count;
        }
        if (have < need)
            refuse("the block " + in_quotes(key) + " at line " + std::to_string(line) + " holds " +
                   std::to_string(have) + " of its " + std::to_string(need) + " values.");
        // The same fallback as in the constructor of Import_State, whose well tables have this
        // many columns.
        const std::int32_t max_wells = core::state().Max_Wells > 0 ? core::state().Max_Wells : 100;
        if (wells && marked > max_wells)
            refuse("the block " + in_quotes(key) + " at line " + std::to_string(line) + " marks " +
                   std::to_string(marked) + " well cells; at most " + std::to_string(max_wells) +
                   " are possible.");
    }

    // A value the second pass stores in single precision, or a cell width: refused when it is not
    // a number the model can hold.
    void check_value(std::string_view key, std::string_view text, bool width) {
        // Most values tell from their digits and exponent alone that they fit; the others are read.
        if (!width && read_number_ed_below_1e38(text)) return;
        const std::optional<double> value = Value_Within_Double_Range(text);
        const double v = value.value_or(0);
        const auto where = [&] {
            return " of " + in_quotes(key) + " at line " + std::to_string(in_.token_line());
        };
        // 2e38 is above the shortcut's limit but passes here, since FLT_MAX is about 3.4e38; 4e38
        // is refused.
        if (!value || !std::isfinite(v) || std::fabs(v) > FLT_MAX)
            refuse("the value " + in_quotes(text) + where() + " is beyond the single range.");
        if (width && !(v > 0)) refuse("the cell width " + in_quotes(text) + where() + " is not above 0.");
    }

    Import_State& st_;
    std::string path_;
    TextStream in_;
    bool progress_;
    std::int32_t I0_ = 0, J0_ = 0, K0_ = 0;
};

// Notes the first error reported through the error dialog (and not retried) or the application
// error message while it lives, and passes every report on.
class Error_Recorder {
public:
    // The new handlers hold copies of the old ones and call them, so dialogs still appear. They
    // also hold this, which is why the class cannot be copied and the destructor has to put the
    // old handlers back.
    Error_Recorder() : saved_(error_reporters()) {
        auto& r = error_reporters();
        auto on_error = saved_.on_error;
        r.on_error = [this, on_error](const std::string& m, const std::string& p, const RuntimeError& e) {
            // Answer 0 means retry. With no earlier handler the answer is 2, so the error is
            // noted.
            const int answer = on_error ? on_error(m, p, e) : 2;
            if (answer != 0) note(e.text()); // a retry that then succeeds is no failure
            return answer;
        };
        auto show_error = saved_.show_error;
        r.show_error = [this, show_error](int n, const std::string& m, const std::string& p,
                                          const std::string& t) {
            note(t.empty() ? "Run-time error " + std::to_string(n) + " in " + m + "." + p : t);
            if (show_error) show_error(n, m, p, t);
        };
    }
    ~Error_Recorder() {
        error_reporters().on_error = saved_.on_error;
        error_reporters().show_error = saved_.show_error;
    }
    Error_Recorder(const Error_Recorder&) = delete;
    Error_Recorder& operator=(const Error_Recorder&) = delete;

    const std::optional<std::string>& first() const { return first_; }

private:
    void note(const std::string& text) {
        if (!first_) first_ = text;
    }
    ErrorReporters saved_;
    std::optional<std::string> first_;
};

bool grid_keys_found(const Import_State& st) {
    const std::int16_t grid[] = {st.Found_I0,   st.Found_J0,   st.Found_K0,   st.Found_IDIM, st.Found_JDIM,
                                 st.Found_KDIM, st.Found_DELX, st.Found_DELY, st.Found_DELZ};
    return std::all_of(std::begin(grid), std::end(grid), [](std::int16_t f) { return f != 0; });
}

void hide_progress() {
    if (hooks().hide_progress_window) hooks().hide_progress_window();
}

} // namespace

std::int64_t Check_Import_Source(Import_State& st, const std::string& SourceFile, bool progress) {
    Source_Check check(st, SourceFile, progress);
    return check.run();
}

// Uses a state of its own, so a current import is left alone. Missing grid keys are looked for
// only after the file has passed the other checks.
std::string Import_Source_Refusal(const std::string& SourceFile) {
    Import_State st;
    try {
        Check_Import_Source(st, SourceFile, false);
    } catch (const RuntimeError& e) {
        return e.text();
    }
    return grid_keys_found(st) ? std::string() : std::string(kGeometry);
}

bool Import_Model(const std::string& SourceFile, const std::string& TargetFile, std::string* failure) {
    (void)TargetFile;
    // Each failed exit goes through here, which closes the progress window; failure may be null.
    auto fail = [&](const std::string& text) {
        if (failure) *failure = text;
        hide_progress();
        return false;
    };
    ErrorScope err{"ReadNLO", "Import_Model", Trap::Dialog,
                   "[ReadNLO] Function Import_Model(SourceFile As String, TargetFile As String)"};
    core::CallStackParam("TargetFile", TargetFile);
    core::CallStackParam("SourceFile", SourceFile);
    // New_Import destroys the previous state, so the reference must be taken after it.
    New_Import();
    Import_State& st = Import();
    st.Source_File = SourceFile;
    auto& s = core::state();
    s.Species_Count = 0;
    s.SCON_Count = 0;
    for (std::int32_t t = 1; t <= 5; ++t)
        writer::Tracer_List()(t) = {};

    std::int64_t keys = 0;
    hooks().show_progress_window("Checking source file, please wait ...", 0, 150);
    writer::prbar_plus();
    try {
        keys = Check_Import_Source(st, SourceFile);
    } catch (const RuntimeError& e) {
        return fail(e.text());
    }
    if (!grid_keys_found(st)) return fail(kGeometry);

    // The cap at 2^30 keeps the key count within an int.
    hooks().show_progress_window("Importing project, please wait ...", 0,
                                 static_cast<int>(std::min<std::int64_t>(keys, 1 << 30)));
    // Created after the check, whose refusals are caught above, and alive until the return, so
    // that it also covers the menu update.
    Error_Recorder recorder;
    err.step([&] {
        TextStream in(SourceFile);
        // Reads the file afresh from the top. GetKey gets the stream just behind its key line and
        // can read the values itself.
        for (std::int64_t n = 0; n < keys; ++n) {
            const std::optional<std::string> line = in.next_line_starting_with("#");
            if (!line) break;
            std::string sKey(strip_blanks(*line, " "));
            GetKey(st, sKey, in);
            if (sKey == "# DELZ") {
                // Keys above "# DELZ" are handled before these builders run and keys below it
                // after.
                Create_Typ(st);
                Set_ppMenu(st);
                if (core::Data_Status(10, 7) == 1) Create_Tma(st);
                Set_Grid(st);
                ErrorScope files{"ReadNLO", "Import_Model", Trap::Dialog};
                files.step([] { core::Write_L_File(); });
                files.step([] { core::Write_TRN_File(); });
                // The PMON flags cover the whole file from the first pass; Monitors_Found reflects
                // just the keys this pass has handled so far.
                if (st.Monitors_Found != 0 && st.Found_PMONIX != 0 && st.Found_PMONIY != 0 &&
                    st.Found_PMONIZ != 0)
                    Create_Monitors(st);
            }
            writer::prbar_plus();
        }
    });
    // Called functions can trap errors in scopes of their own, as Save_Layers does, so err.left()
    // alone could miss them. If the scope was left with nothing noted, the geometry message is
    // given.
    if (err.left() || recorder.first())
        return fail(recorder.first() ? *recorder.first() : std::string(kGeometry));
    err.step([] { core::Update_Menus(); });
    if (recorder.first()) return fail(*recorder.first());
    hide_progress();
    return true;
}

} // namespace qx::results
