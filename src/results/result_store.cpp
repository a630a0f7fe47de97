/*
 * Moves result fields between the text result file, memory and the binary store. On the way in,
 * ReadArray reads one field, converts it and leaves it in NLO_Array, from which SaveArray fills a
 * slot and its directory entry. On the way out, GetArray turns a key into a parameter number and
 * reads that slot, or hands over to ReadMatrixElements, which parses the text instead.
 * RVB_Directory is shared: SaveArray and GetArray reload it from the store they have open before
 * Compare_Parameter searches it. The work runs in ErrorScope steps, so results reach the caller
 * through flags set at the end of a step.
 */
#include "results/result_store.h"

#include "core/formats/keyword_syntax.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/text_stream.h"
#include "platform/ui.h"
#include "results/read_nlo.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <set>

namespace qx::results {

// An entry of 0 marks a free slot. The contents belong to whichever store was loaded last, so
// reload before searching for a parameter of another file.
core::Rvb_Directory RVB_Directory{};

namespace {

// Paths of the stores already reported to the user. GetArray adds to it, which limits the warning
// to one per path until Reset_Store_Messages empties it.
std::set<std::string>& named_stores() {
    static std::set<std::string> names;
    return names;
}

// Adds `count` steps to the progress window's bar when the window is there.
void progress_steps(double count) {
    // Both hooks are needed, because the new position is the window's present value plus the step.
    if (hooks().set_progress_window_value && hooks().progress_window_value)
        hooks().set_progress_window_value(hooks().progress_window_value() + count);
}

} // namespace

std::string Untrusted_Store_Text(const std::string& store) {
    return "The binary result file " + store + " is cut short or was written for another grid.";
}

// The numbers are written into store directories, so changing one makes existing stores return the
// wrong field. Store_Number gives 10 to 14 to the tracers; a new entry here must not reuse those.
const std::array<Store_Parameter, 9>& Store_Parameters() {
    static const std::array<Store_Parameter, 9> table = {{
        {1, "# TEMP", "TEMP", "Temperature", "Converting Temperature Data, please wait ..."},
        {2, "# PRES", "PRES", "Pressure", "Converting Pressure Data, please wait ..."},
        {3, "# POR", "POR", "Porosity", "Converting Porosity Data, please wait ..."},
        {4, "# PERM", "PERM", "Permeability", "Converting Permeability Data, please wait ..."},
        {5, "# DICHTE", "DICHTE", "Density", "Converting Density Data, please wait ..."},
        {6, "# PHI", "PHI", "Head", "Converting Head Data, please wait ..."},
        {7, "# VX", "VX", "Velocity (Vx)", "Converting Velocity(X) Data, please wait ..."},
        {8, "# VY", "VY", "Velocity (Vy)", "Converting Velocity(Y) Data, please wait ..."},
        {9, "# VZ", "VZ", "Velocity (Vz)", "Converting Velocity(Z) Data, please wait ..."},
    }};
    return table;
}

std::string Conc_Key(int index) {
    std::string number = std::to_string(index);
    // Index 3 gives 11 blanks and "3", index 12 gives 10 blanks and "12". The size is unsigned, so
    // the comparison keeps the subtraction from wrapping round.
    return "# CONC" + std::string(number.size() < 12 ? 12 - number.size() : 0, ' ') + number;
}

// Slots fill from the front without gaps, so the search may stop at the first 0. With entries 1,
// 2, 0 the number 2 gives slot 2 and the number 7 gives the free slot 3. The result does not tell
// found from free; a reader has to look at the entry as well.
std::int16_t Compare_Parameter(std::int16_t Number) {
    for (int s = 1; s <= core::Rvb_Slots; ++s) {
        const float entry = RVB_Directory[s - 1];
        if (entry == static_cast<float>(Number) || entry == 0) return static_cast<std::int16_t>(s);
    }
    return 101;
}

// Apply this once per value: a second pass would multiply velocities again. For number 7 a value
// of 0.00001 becomes 0.864, worked out in double before narrowing.
float Umrechnungen(std::int16_t Number, float& Value) {
    if (Number >= 2 && Number <= 4)
        Value = std::fabs(Value);
    else if (Number >= 7 && Number <= 9)
        Value = static_cast<float>(static_cast<double>(Value) * 86400.0);
    return Value;
}

bool ReadArray(const std::string& Key, std::int16_t Number, const std::string& sFileRVB) {
    bool read = false;
    {
        ErrorScope err{"ReadNLO", "ReadArray", Trap::Dialog,
                       "[ReadNLO] Function ReadArray(Key As String, Number As Integer, sFileRVB As String)"};
        // The stream, grid and values are all local to the step, so a repeated step starts from
        // the beginning of the file.
        err.step([&] {
            const std::array<std::int32_t, 3> n = Model_Result_Counts();
            TextStream in(sFileRVB);
            Result_Grid grid;
            if (!Find_Key_Line(in, Key, &grid))
                raise(62, "Input past end of file: the key \"" + Key + "\" is not in " + sFileRVB + ".");
            // The grid check comes before the array is sized and read, since values of another
            // grid would land in the wrong cells.
            Check_Result_Grid(sFileRVB, grid, n);
            VbArray<float, 3> values({1, n[0]}, {1, n[1]}, {1, n[2]});
            Block_Reader reader(in, Key, values.size());
            // The first block of the file is the top layer; progress in about a hundred steps.
            const std::size_t step = std::max<std::size_t>(1, values.size() / 100);
            for (std::int32_t k = n[2]; k >= 1; --k) {
                const std::span<float> layer = values.layer(k);
                // Pieces end at the layer's edge. A grid of 11 x 11 x 10 has 1210 values and a
                // step of 12, so each layer of 121 is read as ten pieces of 12 and one of 1.
                for (std::size_t from = 0; from < layer.size(); from += step) {
                    const std::size_t count = std::min(step, layer.size() - from);
                    reader.read(layer.subspan(from, count));
                    progress_steps(static_cast<double>(count));
                }
            }
            for (float& v : values.all())
                Umrechnungen(Number, v);
            // NLO_Array is replaced only once the whole field is read and converted; a failure
            // before this leaves the previous field in place.
            NLO_Array = std::move(values);
            read = true;
        });
    }
    // Storing happens after the reading scope has closed, so a failure there goes to SaveArray's
    // own dialog and does not read the text again.
    return read && SaveArray(Number, sFileRVB);
}

bool SaveArray(std::int16_t Number, const std::string& sFileRVB) {
    ErrorScope err{"ReadNLO", "SaveArray", Trap::Dialog,
                   "[ReadNLO] Function SaveArray(Number As Integer, sFileRVB As String)"};
    bool saved = false;
    err.step([&] {
        const std::string store = core::Rvb_Path(sFileRVB);
        const std::uint64_t cells = NLO_Array.size();
        if (cells == 0) raise(9, "Subscript out of range: no field to store in " + store + ".");
        BinaryFile f(store, BinaryFile::Mode::Update);
        // The directory is read afresh from the open file, because the copy in memory may describe
        // another store.
        RVB_Directory = core::Read_Rvb_Directory(f);
        const bool is_new = core::Rvb_Stored_Count(RVB_Directory) == 0;
        // A store without entries has no length to check yet. One with entries must match the
        // present cell count, otherwise the slot offsets would point into other parameters' data.
        if (!is_new && !core::Rvb_Length_Fits(f.size(), RVB_Directory, cells))
            throw Refusal(5, Untrusted_Store_Text(store));
        const std::int16_t slot = Compare_Parameter(Number);
        if (slot > core::Rvb_Slots)
            raise(9, "Subscript out of range: the binary result file " + store +
                         " holds 100 parameters already.");
        // The slot first, then its entry: a failed write never lists a partial slot.
        core::Write_Rvb_Slot(f, slot, NLO_Array.all());
        // The first slot ends where slot 2 would begin. Cutting there drops leftover bytes, so the
        // length agrees with a directory of one entry.
        if (is_new) f.truncate(core::Rvb_Slot_Offset(2, cells));
        core::Write_Rvb_Entry(f, slot, static_cast<float>(Number));
        // The copy in memory follows only after the entry is written to the file, so it does not
        // run ahead of it.
        RVB_Directory[slot - 1] = static_cast<float>(Number);
        f.close();
        saved = true;
    });
    return saved;
}

// "CONC" with "Tracer 3" gives 9 + 3 = 12. The title must match exactly: "Tracer 6" and "Tracer
// 12" both give 0, which sends GetArray to the result file.
std::int16_t Store_Number(std::string_view Key, std::string_view scommentar) {
    if (Key == "CONC") {
        constexpr std::string_view prefix = "Tracer ";
        if (scommentar.size() == prefix.size() + 1 && scommentar.substr(0, prefix.size()) == prefix &&
            scommentar.back() >= '1' && scommentar.back() <= '5')
            return static_cast<std::int16_t>(9 + (scommentar.back() - '0'));
        return 0;
    }
    for (const Store_Parameter& p : Store_Parameters())
        if (Key == p.Name) return p.Number;
    return 0;
}

void GetArray(const std::string& Key, std::int32_t i, std::int32_t j, std::int32_t k,
              VbArray<float, 3>& fArray, std::int16_t& bPH, const std::string& scommentar,
              const std::string& sFileRVB, TextStream* file1, const std::string& sViewedKey) {
    ErrorScope err{
        "ReadNLO", "GetArray", Trap::Dialog,
        "[ReadNLO] Function GetArray(Key As String, i As Long, j As Long,k As Long, fArray() As Single, "
        "bPH As Boolean,scommentar As String, sFileRVB As String)"};
    bool from_store = false;
    err.step([&] {
        from_store = false;
        // Negative counts are taken as 0, and the cast on the first factor makes the whole product
        // 64 bits wide.
        const std::uint64_t cells =
            static_cast<std::uint64_t>(std::max(i, 0)) * std::max(j, 0) * std::max(k, 0);
        if (fArray.size() != cells)
            raise(9, "Subscript out of range: the array does not hold " + std::to_string(cells) + " values.");
        const std::int16_t number = Store_Number(Key, scommentar);
        const std::string store = core::Rvb_Path(sFileRVB);
        // This return leaves only the step; from_store is still false, so the text file is read
        // below.
        if (number == 0 || cells == 0 || !find_nocase(store)) return;
        BinaryFile f(store, BinaryFile::Mode::Read);
        RVB_Directory = core::Read_Rvb_Directory(f);
        if (!core::Rvb_Length_Fits(f.size(), RVB_Directory, cells)) {
            // insert reports true only for a path not yet in the set, so later calls fall back
            // without a message.
            if (named_stores().insert(store).second)
                ui().message_box(Untrusted_Store_Text(store) +
                                     "\n\rData for the Result Viewer are now taken from the *.nlo file.",
                                 MsgButtons::OK, MsgIcon::Exclamation, "Convert Data to Binary");
            return;
        }
        const std::int16_t slot = Compare_Parameter(number);
        // The slot number is tested first, since 101 would index past the directory. An entry of 0
        // means the parameter is not stored.
        if (slot > core::Rvb_Slots || RVB_Directory[slot - 1] == 0) return;
        // Stored values were converted by ReadArray before saving, so they are taken as they are.
        core::Read_Rvb_Slot(f, slot, fArray.all());
        from_store = true;
    });
    if (err.left() || from_store) return;
    ReadMatrixElements(file1, sFileRVB, sViewedKey, i, j, k, fArray, bPH);
}

void ReadMatrixElements(TextStream* file1, const std::string& txtInFileName, const std::string& Viewed_Key,
                        std::int32_t nIMax, std::int32_t nJmax, std::int32_t nKmax, VbArray<float, 3>& fArray,
                        std::int16_t& bPH) {
    ErrorScope err{
        "Parameter_Show_View", "ReadMatrixElements", Trap::Dialog,
        "[Parameter_Show_View] Public Sub ReadMatrixElements(nIMax As Long, nJmax As Long, nKmax As "
        "Long, fArray() As Single, bPH As Boolean)"};
    err.step([&] {
        // Reading starts at the stream's present position, so the caller must already have placed
        // file1 before the first value of the block.
        if (!file1) raise(52, "Bad file name or number: file 1 is not open.");
        const std::uint64_t cells =
            static_cast<std::uint64_t>(std::max(nIMax, 0)) * std::max(nJmax, 0) * std::max(nKmax, 0);
        if (fArray.size() != cells)
            raise(9, "Subscript out of range: the array does not hold " + std::to_string(cells) + " values.");
        const std::string caption =
            txtInFileName.ends_with("nlo") ? "Load data from result file" : "Load data from input file";
        double progress_value = 0;
        if (hooks().show_progress_window)
            hooks().show_progress_window(caption, 0,
                                         static_cast<int>(std::min<std::uint64_t>(cells, INT32_MAX)));

        // Each rule converts the raw value; the last that applies wins.
        const bool ph = bPH != 0;
        const bool velocity = Viewed_Key == "VX" || Viewed_Key == "VY" || Viewed_Key == "VZ";
        const bool absolute = Viewed_Key == "POR" || Viewed_Key == "PERM" || Viewed_Key == "PRES";
        // Each rule starts from the raw x, not from the result of the rule before. With the pH
        // flag a raw 0.0001 gives -log10(0.0000001) = 7.
        auto convert = [&](double x) -> float {
            double r = x;
            if (ph) r = -std::log10(x / 1000.0);
            if (velocity) r = x * 86400.0;
            if (absolute) r = std::fabs(x);
            return static_cast<float>(r);
        };

        const std::size_t row = static_cast<std::size_t>(std::max(nIMax, 0));
        // The repeat state lives outside the loops because a run may cross rows and layers. A
        // token with count 5 fills its own cell and leaves repeat at 4 for the next cells.
        std::int64_t repeat = 0;
        float held = 0;
        const ByteSet& delimiters = core::Keyword_Delimiters();
        for (std::int32_t k = nKmax; k >= 1; --k) {
            float* layer = fArray.layer(k).data();
            for (std::int32_t j = 0; j < nJmax; ++j) {
                // Rows lie one after another within a layer: with 20 values per row, j = 3 starts
                // at offset 60.
                float* out = layer + static_cast<std::size_t>(j) * row;
                for (std::size_t i = 0; i < row; ++i) {
                    if (repeat > 0) {
                        out[i] = held;
                        --repeat;
                        continue;
                    }
                    const std::string_view token = file1->next_token(delimiters);
                    if (token.empty()) raise(62, "Input past end of file: " + file1->name());
                    const core::Keyword_Token t = core::Split_Keyword_Token(token);
                    const float value = convert(core::Keyword_Value(t.value));
                    out[i] = value;
                    if (t.count > 1) {
                        // The converted value is held, so repeated cells are not converted again.
                        held = value;
                        repeat = t.count - 1;
                    }
                }
                progress_value += static_cast<double>(row);
                if (hooks().set_progress_window_value) hooks().set_progress_window_value(progress_value);
            }
        }
    });
    // This stands outside the step, so the flag is also cleared after a failure the dialog has
    // dealt with.
    bPH = 0;
}

bool Compare_Age_NLO_RVB(const std::string& sFileNLO) {
    ErrorScope err{
        "ReadNLO", "Compare_Age_NLO_RVB", Trap::Dialog,
        "[ReadNLO] Function Compare_Age_NLO_RVB(sFileNLO As String,i As Long, j As Long, k As Long,fArray() "
        "As Single, bPH As Boolean)"};
    bool current = false, checked = false;
    err.step([&] {
        auto seconds = [](const std::string& path) {
            const std::optional<std::filesystem::path> found = find_nocase(path);
            if (!found) raise(missing_file_error(path), "File not found: " + path);
            // Looked at beneath the held folder (a refused look raised naming the file).
            const auto st = look_at(*found);
            // A file that vanishes between the search and this look gives the same error as one
            // never found.
            if (!st) raise(missing_file_error(path), "File not found: " + path);
            return static_cast<long long>(st->st_mtim.tv_sec);
        };
        const auto nlo = seconds(sFileNLO);
        const auto rvb = seconds(core::Rvb_Path(sFileNLO));
        // Equal times count as current: 100 against 100 passes, while a result file at 101 against
        // a store at 100 does not.
        current = nlo <= rvb;
        checked = true;
    });
    // checked separates a failed comparison, already reported by the dialog, from an older store,
    // which still needs the warning below.
    if (!checked) return false;
    if (!current) {
        ui().beep();
        ui().message_box("The binary result file *.rvb is older than the TERVAN *.nlo result.\n\r"
                         "You should update the binary result file in Tools|Convert Data to Binary.\n\r"
                         "Data for the Result Viewer are now taken from the *.nlo file.",
                         MsgButtons::OK, MsgIcon::Exclamation, "Convert Data to Binary");
    }
    return current;
}

void Reset_Store_Messages() {
    named_stores().clear();
}

} // namespace qx::results
