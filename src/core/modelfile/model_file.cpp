/*
 * Carries the model's settings between the model file and the shared state in both directions,
 * guided by the table Model_File_Keys. A read first collects the checked values in a private list
 * and sizes the grid arrays, and only then moves both into the state, so a bad file raises before
 * the state is touched. A write loads the existing file, lays the state's values over it in
 * memory, and either saves it or hands back its bytes for a grouped change. Ensure_Map_List comes
 * before the keys are used on the state, because some of them refer to rows of the overlay list.
 */
#include "core/modelfile/model_file.h"

#include "core/modelfile/model_file_keys.h"
#include "core/services/busy_pointer.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/profile.h"
#include "platform/reader_errors.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <variant>

namespace qx::core {

namespace {

constexpr std::int64_t Current_Version = 5000;
constexpr std::size_t Description_Buffer = 300;
constexpr std::int64_t Dataset_Head_Bytes = 4000;
constexpr std::int64_t Largest_File_Position = 2147483647;

using Key_Value = std::variant<std::int16_t, std::int32_t, float, std::string>;

// The buffer is one larger than the longest text, so a limit of 10 asks for 11. npos means no
// limit and is passed through, as adding 1 would wrap it to 0.
std::size_t buffer_for(std::size_t max_length) {
    return max_length == std::string::npos ? std::string::npos : max_length + 1;
}

// The key's form decides which alternative the result holds, and assign later takes it out by the
// type of the state's member, so the form and the member in the key table must agree.
Key_Value read_key(const ProfileFile& f, const Model_File_Key& k) {
    try {
        auto text = [&] { return f.read_text(k.section, k.key, k.default_text, buffer_for(k.max_length)); };
        switch (k.form) {
        case Key_Form::Integer:
        case Key_Form::Flag: {
            const std::int64_t v = f.read_int(k.section, k.key, profile_integer(k.default_text));
            // Checked while still 64 bits wide: 40000 raises error 6 here, where a bare cast would
            // turn it into -25536.
            if (v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max())
                raise(6);
            auto r = static_cast<std::int16_t>(v);
            // Equal remap values mean the key has no remapping. Otherwise one stored value is
            // replaced by another as it is read, and the state holds the new one.
            if (k.remap_from != k.remap_to && r == k.remap_from) r = k.remap_to;
            return r;
        }
        case Key_Form::Long:
            return to_int32(read_number(text()));
        case Key_Form::Real:
            return read_single(text());
        case Key_Form::RoundedInteger:
            return to_int16(read_number(text()));
        case Key_Form::Text:
            return text();
        }
    } catch (const RuntimeError& e) {
        // The same error number goes on with the key named after its text, for example
        // "([DIMENSION] NX)", so the user can find the bad entry.
        throw RuntimeError(e.number(), e.text() + " ([" + k.section + "] " + k.key + ")");
    }
    return std::int16_t{0};
}

void assign(State& s, const Model_File_Key& k, Key_Value&& v) {
    std::visit(
        [&](auto& ref) {
            using R = std::remove_reference_t<decltype(ref(s))>;
            // std::get throws when the value's type is not exactly that of the member; nothing is
            // converted here.
            ref(s) = std::get<R>(std::move(v));
        },
        k.ref);
}

std::string written_text(State& s, const Model_File_Key& k) {
    return std::visit(
        [&](auto& ref) -> std::string {
            auto& v = ref(s);
            using R = std::remove_reference_t<decltype(v)>;
            // Text goes out unchanged; the numeric types share short_text.
            if constexpr (std::is_same_v<R, std::string>)
                return v;
            else
                return short_text(v);
        },
        k.ref);
}

// The keys in the order the reader asks for them: the sections in reading order, [Animation] not
// at all, and within [OPTIONS] and [CONTOURS] the reader's own order.
const std::vector<const Model_File_Key*>& reading_order() {
    // Built once, on the first call. It holds pointers into the key table, so that table must stay
    // in place for as long as the program reads model files. The order decides which of several
    // bad keys is reported first.
    static const std::vector<const Model_File_Key*> order = [] {
        // A section missing from this list is not read, even if its keys are marked as read in the
        // table, so a new section must be added here too.
        static const char* sections[] = {"OPTIONS",
                                         "DIMENSION",
                                         "GRIDPOSITION",
                                         "COLOR",
                                         "GRID_APPEARANCE",
                                         "DXF_MAPS",
                                         "GeoReference",
                                         "CONTOURS",
                                         "WETDRY",
                                         "DENSITY",
                                         "MTRCT2",
                                         "SIP1",
                                         "SSOR1",
                                         "PCG2",
                                         "DE45",
                                         "RES1",
                                         "MODFLOW_ASCII_FLAGS",
                                         "MT3D_ASCII_FLAGS",
                                         "MOC3D_ASCII_FLAGS",
                                         "MT3DMS_ASCII_FLAGS",
                                         "Output Control",
                                         "Water Budget",
                                         "Curve",
                                         "MENUSTATE"};
        std::vector<const Model_File_Key*> out;
        for (const char* section : sections) {
            // Marks where this section's keys begin, which keeps the searches below from reaching
            // into the sections before it.
            const auto first = out.size();
            for (const auto& k : Model_File_Keys())
                if (k.read && k.section == section) out.push_back(&k);
            auto move_before = [&](const char* key, const char* before) {
                auto it =
                    std::find_if(out.begin() + first, out.end(), [&](auto* k) { return k->key == key; });
                auto at =
                    std::find_if(out.begin() + first, out.end(), [&](auto* k) { return k->key == before; });
                // Moves the one key forward and shifts those between by one place: with D to go
                // before B, A B C D becomes A D B C. In a section with neither key both searches
                // stop at the end and nothing moves.
                if (it > at) std::rotate(at, it, it + 1);
            };
            move_before("SIMULATION_MODE", "NO_MODPATH_ANYWAY");
            move_before("LabelUphill", "LabelPrefix");
        }
        return out;
    }();
    return order;
}

bool version_accepted(const std::string& model_file) {
    // A file without a number counts as current, and higher numbers pass as well: 5000 and 5100
    // are accepted, 4999 is not.
    if (profile_read_int(model_file, "VERSION", "NUMBER", Current_Version) >= Current_Version) return true;
    ui().message_box(model_file + " is not a model file of KD 5.", MsgButtons::OK, MsgIcon::Critical);
    return false;
}

// The display-mode items of the main window follow DisplayFullExtent.
void show_display_mode(std::int16_t full_extent) {
    // One menu item is enabled and one button pressed at a time: a nonzero value selects the
    // global item and button 15, zero the local item and button 14. Either hook may be unset and
    // is then passed over.
    const bool full = full_extent != 0;
    if (hooks().set_menu_enabled) {
        hooks().set_menu_enabled("options_display_mode_local", !full);
        hooks().set_menu_enabled("options_display_mode_global", full);
    }
    if (hooks().set_toolbar_button_pressed) {
        hooks().set_toolbar_button_pressed(14, !full);
        hooks().set_toolbar_button_pressed(15, full);
    }
}

// Every value of the file, read and checked, nothing assigned yet.
struct Model_File_Values {
    std::string description;
    std::vector<std::pair<const Model_File_Key*, Key_Value>> keys;
};

Model_File_Values read_values(const ProfileFile& f) {
    Model_File_Values values;
    values.description = f.read_text("INFO", "DESCRIPTION", "", Description_Buffer);
    // The description is written back on the next save, and model_file_content turns away a file
    // that holds a zero byte.
    std::replace(values.description.begin(), values.description.end(), '\0', ' ');
    values.keys.reserve(reading_order().size());
    // Held in 64 bits so that the size test below cannot overflow. A grid of 30000 by 20000 needs
    // 2400004000 bytes for one layer and is refused; 20000 by 20000 needs 1600004000 and passes.
    std::int64_t ncol = 0;
    for (const Model_File_Key* k : reading_order()) {
        values.keys.emplace_back(k, read_key(f, *k));
        // Only the keys of [DIMENSION] with two-letter names go on to the count tests. They must
        // be of a 16-bit form, or the std::get below would throw.
        if (k->section != "DIMENSION" || k->key.size() != 2) continue;
        const std::int16_t count = std::get<std::int16_t>(values.keys.back().second);
        // A negative grid count could not size the grid's arrays.
        if (count < 0) throw RuntimeError(9, std::string(error_text(9)) + " ([DIMENSION] " + k->key + ")");
        // NX has to precede NY in the reading order, because the test at NY multiplies by the
        // column count kept here.
        if (k->key == "NX") ncol = count;
        // One layer of the grid must fit a dataset file, whose positions are 32-bit: refused
        // before anything is sized from the counts.
        if (k->key == "NY" && Dataset_Head_Bytes + 4 * ncol * count > Largest_File_Position)
            throw RuntimeError(6, std::string(error_text(6)) + " ([DIMENSION] NX=" + std::to_string(ncol) +
                                      ", NY=" + std::to_string(count) + "): one layer of " +
                                      std::to_string(ncol) + " x " + std::to_string(count) +
                                      " cells does not fit a dataset file");
    }
    return values;
}

} // namespace

void Verify_Model_File(const std::string& model_file) {
    // The values are dropped after the checks. The grid arrays are not sized, so a shortage of
    // memory for them shows only in Load_Model_File.
    only_runtime_errors([&] { read_values(ProfileFile(model_file)); });
}

namespace {

// Whether the file may be a model file: a missing or empty one (a new model), or one without a
// zero byte in which the profile reader finds a section that Write_Model_File writes. Any other
// file, and a name that is no regular file (a FIFO, a folder), is not opened, so nothing writes
// into it or beside it.
bool model_file_content(const std::string& model_file) {
    if (!find_nocase(model_file))
        return !look_at(model_file); // never opened: a FIFO would wait; beneath the held folder
    const std::string bytes = read_whole_file(model_file);
    if (bytes.empty()) return true;
    if (bytes.find('\0') != std::string::npos) return false;
    const ProfileFile f(model_file);
    // These two sections are written apart from the key table, so the search through the table
    // below would not cover them.
    if (f.has_section("VERSION") || f.has_section("INFO")) return true;
    return std::any_of(Model_File_Keys().begin(), Model_File_Keys().end(),
                       [&](const Model_File_Key& k) { return f.has_section(k.section); });
}

} // namespace

bool Check_Model_Version(const std::string& model_path) {
    const std::string model_file = Model_File_For(model_path);
    // The content test comes first, so the version number is looked up only in a file that can be
    // a model file. Each test shows its own message, and a refused file brings up just one.
    if (!model_file_content(model_file)) {
        ui().message_box(model_path + " is not a model file of QX 1 or KD 5.", MsgButtons::OK,
                         MsgIcon::Critical);
        return false;
    }
    return version_accepted(model_file);
}

struct Model_File_Contents::Data {
    Model_File_Values values;
    GridGeometry geometry;
};

// The special members are defined here, after Data, because the unique_ptr needs the complete type
// to destroy it.
Model_File_Contents::Model_File_Contents() = default;
Model_File_Contents::~Model_File_Contents() = default;
Model_File_Contents::Model_File_Contents(Model_File_Contents&&) noexcept = default;
Model_File_Contents& Model_File_Contents::operator=(Model_File_Contents&&) noexcept = default;

Model_File_Contents Load_Model_File(const std::string& model_file) {
    Model_File_Contents contents;
    only_runtime_errors([&] {
        auto d = std::make_unique<Model_File_Contents::Data>();
        d->values = read_values(ProfileFile(model_file));
        // Looks a grid count up among the values already read; a key that is not there counts as
        // 0.
        auto count = [&](const char* key) {
            for (auto& [k, v] : d->values.keys)
                if (k->section == "DIMENSION" && k->key == key) return std::get<std::int16_t>(v);
            return std::int16_t{0};
        };
        const std::int16_t ncol = count("NX"), nrow = count("NY");
        try {
            d->geometry.Dimension_Geometry(ncol, nrow);
        } catch (const std::bad_alloc&) {
            // Turned into a run-time error here, while the counts are at hand to be named in the
            // message.
            throw RuntimeError(7, std::string(error_text(7)) + " ([DIMENSION] NX=" + std::to_string(ncol) +
                                      ", NY=" + std::to_string(nrow) + ")");
        }
        contents.d_ = std::move(d);
    });
    return contents;
}

void Apply_Model_File(Model_File_Contents contents) {
    // Contents that were default-made or already moved from hold no data and raise error 5 before
    // the state is touched.
    if (!contents.d_) raise(5);
    State& s = state();
    Model_File_Values& values = contents.d_->values;
    GridGeometry& geometry = contents.d_->geometry;
    // The assignments below write through references into the overlay rows, which must exist by
    // then.
    Ensure_Map_List(s);
    s.Model_Header.Model_Description = values.description;
    for (auto& [k, v] : values.keys)
        assign(s, *k, std::move(v));
    s.Grid_Moved = -1;
    // These two entries are set after the loop because the status table is itself read from the
    // file, and its values would otherwise replace them.
    s.Model_Header.Data_Status(7, 10) = 2;
    s.Model_Header.Data_Status(15, 15) = 2;
    s.Current_Period = 1;
    // Derived from the angle, so this must follow the assignment of the keys; the two values have
    // to be renewed whenever Grid_Rad changes.
    s.Grid_Cos = std::cos(s.Grid_Rad);
    s.Grid_Sin = std::sin(s.Grid_Rad);
    // The arrays were sized from the same NX and NY that the loop has just put into the state, so
    // counts and arrays change together.
    s.DELR = std::move(geometry.DELR);
    s.DELC = std::move(geometry.DELC);
    s.Column_Edge_X = std::move(geometry.Column_Edge_X);
    s.Row_Edge_Y = std::move(geometry.Row_Edge_Y);
    s.Column_Center_X = std::move(geometry.Column_Center_X);
    s.Row_Center_Y = std::move(geometry.Row_Center_Y);
    s.Cell_World_X = std::move(geometry.Cell_World_X);
    s.Cell_World_Y = std::move(geometry.Cell_World_Y);
    show_display_mode(s.Show_Displayfullextent);
}

Grid_Counts Model_File_Grid(const Model_File_Contents& contents) {
    Grid_Counts g;
    // Empty contents give three zero counts rather than an error, unlike Apply_Model_File.
    if (!contents.d_) return g;
    for (const auto& [k, v] : contents.d_->values.keys) {
        if (k->section != "DIMENSION") continue;
        if (k->key == "NX") g.ncol = std::get<std::int16_t>(v);
        if (k->key == "NY") g.nrow = std::get<std::int16_t>(v);
        if (k->key == "NZ") g.nlay = std::get<std::int16_t>(v);
    }
    return g;
}

void Read_Model_File(std::int16_t& Success, std::int16_t& Check_Version) {
    Success = -1;
    BusyPointer busy;
    if (Check_Version && !version_accepted(state().Model_File)) {
        Success = 0;
        return;
    }
    // Everything is read and sized before anything changes.
    Apply_Model_File(Load_Model_File(state().Model_File));
}

namespace {

// The model file with every key of the model state written into it (not saved).
ProfileFile model_file_with_keys() {
    State& s = state();
    if (s.Model_File.empty()) raise(52);
    Ensure_Map_List(s);
    // A zero period or step becomes 1 in the state itself, not only in the text written, so asking
    // for the bytes alone can change the state.
    if (s.Water_Budget_PERIOD == 0) s.Water_Budget_PERIOD = 1;
    if (s.Water_Budget_STEP == 0) s.Water_Budget_STEP = 1;

    // Starting from the file as it stands keeps the entries that the key table does not know.
    ProfileFile f(s.Model_File);
    f.write_text("VERSION", "NUMBER", short_text(static_cast<std::int16_t>(Current_Version)));
    f.write_text("INFO", "DESCRIPTION", s.Model_Header.Model_Description.str());
    // A key that is not read back is written as "0", whatever its member in the state holds.
    for (const Model_File_Key& k : Model_File_Keys())
        f.write_text(k.section, k.key, k.read ? written_text(s, k) : "0");
    return f;
}

} // namespace

void Ensure_Map_List(State& s) {
    // A list that already covers rows 0 to 8 is left alone, even if it is larger. One of rows 0 to
    // 5 grows to 0 to 8 and keeps its first six.
    if (!s.DXF_Map_List.dimensioned() || s.DXF_Map_List.lbound() > 0 || s.DXF_Map_List.ubound() < 8)
        s.DXF_Map_List.redim_preserve({0, 8});
}

std::string Model_File_Bytes() {
    // The profile text is held as UTF-8 in memory, while the file's bytes are in code page 1252.
    return utf8_to_cp1252(model_file_with_keys().text());
}

void Write_Model_File() {
    State& s = state();
    if (s.Model_File.empty()) raise(52);
    BusyPointer busy;
    // All the text is put together in memory first, so a failure up to this point leaves the file
    // on disk untouched.
    ProfileFile f = model_file_with_keys();
    f.save();
    Model_File_Saved();
}

void Model_File_Saved() {
    State& s = state();
    // The default position is the left edge at 0, the top at half the sheet height and no
    // rotation: with Sheet_Y2 at 500, a Grid_Top of 250. The mark is only set here, and a grid
    // back at the default keeps whatever mark it had.
    const float half_sheet = s.Model_Header.Sheet_Y2 / 2.0f;
    if (!(s.Grid_Left == 0 && s.Grid_Top == half_sheet && s.Grid_Rad == 0)) s.Grid_Moved = -1;
}

void Clear_Model_Settings(std::int16_t Clear_Modflow_Flags, std::int16_t Clear_Mt3d_Flags,
                          std::int16_t Clear_Moc3d_Flags, std::int16_t Clear_Mt3dms_Flags) {
    const std::pair<const char*, std::int16_t> groups[] = {{"MODFLOW_ASCII_FLAGS", Clear_Modflow_Flags},
                                                           {"MT3D_ASCII_FLAGS", Clear_Mt3d_Flags},
                                                           {"MOC3D_ASCII_FLAGS", Clear_Moc3d_Flags},
                                                           {"MT3DMS_ASCII_FLAGS", Clear_Mt3dms_Flags}};
    State& s = state();
    for (const auto& [section, clear] : groups) {
        if (!clear) continue;
        // Every key of these four sections must refer to a member of the first kind in the
        // variant, or std::get<0> throws.
        for (const Model_File_Key& k : Model_File_Keys())
            if (k.section == section) std::get<0>(k.ref)(s) = 0;
    }
}

void Save_Model_Settings(std::int16_t& Clear_Modflow_Flags, std::int16_t& Clear_Mt3d_Flags,
                         std::int16_t& Clear_Moc3d_Flags, std::int16_t& Clear_Mt3dms_Flags) {
    // The flags are cleared before the write so that the file receives the zeros.
    Clear_Model_Settings(Clear_Modflow_Flags, Clear_Mt3d_Flags, Clear_Moc3d_Flags, Clear_Mt3dms_Flags);
    Write_Model_File();
}

} // namespace qx::core
