/*
 * Runs the spatial viewer's logic apart from its widgets, which it reaches through optional
 * callbacks. CheckFile surveys a result file: grid counts, substance lists and cell widths, read
 * in file order through the forward-only stream file1_. LoadChartData then finds the block of the
 * chosen parameter, fills the shared View_Array and passes the section cut by Cut_Section to
 * chart_data. The plane options and Take_Section_Index keep the plane, the section index and its
 * maximum in step, and a survey has to come before a load because the load uses its counts and
 * widths.
 */
#include "viewers/spatial_viewer.h"

#include "core/formats/keyword_syntax.h"
#include "core/formats/rvb_file.h"
#include "core/modelfile/status_table.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"
#include "platform/text_units.h"
#include "platform/ui.h"
#include "results/result_names.h"
#include "results/result_store.h"
#include "viewers/file_stem.h"
#include "viewers/show2d.h"

#include <algorithm>
#include <cmath>

namespace qx::viewers {

namespace {

constexpr const char* kModule = "Parameter_Show_View";
// The most values the viewer holds at once (1 GiB of single values); a larger grid is refused
// before anything is allocated.
constexpr std::uint64_t kMaxCells = std::uint64_t{1} << 28;

std::string trimmed(std::string_view s) {
    return std::string(strip_blanks(s, " "));
}

// The key line "# CONC" or "# CONCM" with the list position right-aligned to `width` characters.
std::string numbered_key(const std::string& key, int position, std::size_t width) {
    // "# CONC" with position 3 and width 18 becomes the key, 11 blanks and "3". The blanks matter,
    // as JumpToPos compares the whole key from the first column. A text already at the width gets
    // no padding.
    const std::string digits = std::to_string(position);
    const std::size_t used = key.size() + digits.size();
    return key + std::string(used < width ? width - used : 0, ' ') + digits;
}

} // namespace

Spatial_Viewer*& current_viewer() {
    // Handed out by reference so that callers can set and clear it; null until one of them does.
    static Spatial_Viewer* v = nullptr;
    return v;
}

Spatial_Viewer::Spatial_Viewer() = default;

bool Store_Applies(const std::string& viewed_file) {
    // The ending is compared with case, while the store file beside it is looked up without.
    if (viewed_file.size() < 4 || !viewed_file.ends_with("nlo")) return false;
    return find_nocase(core::Rvb_Path(viewed_file)).has_value();
}

// ---- File 1 ----

void Spatial_Viewer::Open_File1() {
    // Opening again is also the way to rewind: the stream starts at the first line, which
    // CheckFile uses after a count key was not found. If opening fails, file 1 stays closed.
    file1_.reset();
    file1_.emplace(txtInFileName);
}

void Spatial_Viewer::Open_File1_Text(std::string text) {
    file1_.reset();
    // Stands in for a file on disk with text held in memory; error messages then call it "file 1".
    file1_.emplace(TextStream::from_bytes(std::move(text), "file 1"));
}

void Spatial_Viewer::Close_File1() {
    file1_.reset();
}

// Searches from the current position to the end of the file and, on success, leaves the stream
// just behind the key line. A key before the position is not found.
bool Spatial_Viewer::JumpToPos(const std::string& sSearchWord) {
    if (!file1_) raise(52, "Bad file name or number: file 1 is not open.");
    auto key_line = [&](const std::string& line) {
        // The line must begin with the key and hold nothing else but blanks, so "# CONC" does not
        // stop at "# CONCM".
        return line.compare(0, sSearchWord.size(), sSearchWord) == 0 &&
               strip_blanks(line).size() == sSearchWord.size();
    };
    std::string line;
    while (!key_line(line) && !file1_->eof())
        line = file1_->line_input();
    // Tested once more because the loop also ends at the end of the file, where the last line read
    // may be the key.
    const bool found = key_line(line);
    // These four may be absent without a message. The comparison is with the bare key, so a
    // numbered block such as "# CONC" with its list position is still reported.
    if (!found && sSearchWord != "# CONC" && sSearchWord != "# CONCM" && sSearchWord != "# ANZCHEM" &&
        sSearchWord != "# ANZMINS")
        ui().message_box("Error in file format. Can't find choosen parameter " + sSearchWord, MsgButtons::OK,
                         MsgIcon::Exclamation);
    return found;
}

// For keys the viewer can't do without: a missing one closes file 1 and the windows. A caller must
// stop its work on false.
bool Spatial_Viewer::LookForString(const std::string& sSearchWord) {
    if (JumpToPos(sSearchWord)) return true;
    ui().message_box("Error in input file structure: Can't find " + sSearchWord, MsgButtons::OK,
                     MsgIcon::Exclamation);
    Close_File1();
    if (close_windows) close_windows();
    return false;
}

std::string Spatial_Viewer::InputNumber() {
    if (!file1_) raise(52, "Bad file name or number: file 1 is not open.");
    const std::string_view token = file1_->next_token(core::Keyword_Delimiters());
    if (token.empty()) raise(62, "Input past end of file: " + file1_->name());
    // Copied into a string of its own, so the token outlives the next read from the stream.
    return std::string(token);
}

// Reads widths until nGrosse of them are stored. Z widths are stored from the back: for three
// cells, "2*5 7" gives 5, 5, 7 along X, but along Z the elements 3 and 2 get 5 and element 1 gets
// 7. Cut_Section counts on this order.
void Spatial_Viewer::ReadVektorElements(std::int32_t nGrosse, VbArray<float, 1>& fArray, const std::string& sAxis) {
    ErrorScope err{kModule, "ReadVektorElements", Trap::Dialog,
                   "[Parameter_Show_View] Public Sub ReadVektorElements(nGrosse As Long, fArray() As Single, "
                   "sAxis As String)"};
    err.step([&] {
        const bool reverse = sAxis == "Z";
        std::int64_t done = 0;
        while (done < nGrosse) {
            const std::string token = InputNumber();
            const core::Keyword_Token t = core::Split_Keyword_Token(token);
            const float v = static_cast<float>(core::Keyword_Value(t.value));
            // Checked before the first write, so a repeat that is too long changes nothing in the
            // array.
            if (t.count > nGrosse - done)
                raise(9, "Subscript out of range: the repeat " + token + " runs past the end of the " + sAxis +
                             " widths.");
            for (std::int64_t n = 0; n < t.count; ++n, ++done)
                fArray(static_cast<std::int32_t>(reverse ? nGrosse - done : done + 1)) = v;
        }
    });
}

void Spatial_Viewer::ReadMatrixElements(std::int32_t nIMax, std::int32_t nJmax, std::int32_t nKmax,
                                        VbArray<float, 3>& fArray, std::int16_t& bPH) {
    // Passes a null stream when file 1 is closed, along with the file name and key.
    results::ReadMatrixElements(file1_ ? &*file1_ : nullptr, txtInFileName, Viewed_Key, nIMax, nJmax, nKmax, fArray,
                                bPH);
}

// ---- Plane options ----

void Spatial_Viewer::optZtoX_Click() {
    const auto& s = core::state();
    // The typed text is capped by the model's own column count; the index itself is capped further
    // down by the count of the file.
    if (read_number(txtSchichte) > s.Model_Header.NCOL) txtSchichte = short_text(s.Model_Header.NCOL);
    // A file with one layer has no vertical section to show, so the choice falls back to the Z
    // plane and both vertical options are switched off.
    if (nKDim == 1) {
        optZtoX_Enabled = optZtoY_Enabled = false;
        if (show_plane) show_plane("Z");
        optZtoZ_Click();
        return;
    }
    sPlane = "X";
    // The new maximum must be in place before the index is compared with it: section 12 chosen in
    // another plane becomes 10 when the file has 10 columns.
    nSchichteMax = static_cast<std::int16_t>(nIDim);
    if (nSchichte > nSchichteMax) {
        nSchichte = nSchichteMax;
        txtSchichte = short_text(nSchichte);
    }
    txtXScale = "135";
    txtYScale = "100";
}

void Spatial_Viewer::optZtoY_Click() {
    const auto& s = core::state();
    // The status decides which model count limits the typed index here; optZtoZ_Click takes the
    // same two counts the other way round.
    const std::int16_t limit = core::Data_Status(2, 5) == 0 ? s.Model_Header.NROW : s.Model_Header.NLAY;
    if (read_number(txtSchichte) > limit) txtSchichte = short_text(limit);
    if (nKDim == 1) {
        if (show_plane) show_plane("Z");
        optZtoZ_Click();
        return;
    }
    sPlane = "Y";
    nSchichteMax = static_cast<std::int16_t>(nJDim);
    if (nSchichte > nSchichteMax) {
        nSchichte = nSchichteMax;
        txtSchichte = short_text(nSchichte);
    }
    txtXScale = "135";
    txtYScale = "100";
}

void Spatial_Viewer::optZtoZ_Click() {
    const auto& s = core::state();
    const std::int16_t limit = core::Data_Status(2, 5) == 0 ? s.Model_Header.NLAY : s.Model_Header.NROW;
    if (read_number(txtSchichte) > limit) txtSchichte = short_text(limit);
    sPlane = "Z";
    nSchichteMax = static_cast<std::int16_t>(nKDim);
    if (nSchichte > nSchichteMax) {
        nSchichte = nSchichteMax;
        txtSchichte = short_text(nSchichte);
    }
    // The X preset is the ratio of the extents, taken only from widths of the file's counts and a
    // row extent above 0 (a file whose widths are not read yet keeps the box as it is).
    if (nIDim >= 1 && nJDim >= 1 && fDelX.size() == static_cast<std::size_t>(nIDim) &&
        fDelY.size() == static_cast<std::size_t>(nJDim)) {
        float sx = 0, sy = 0;
        for (float w : fDelX.all())
            sx += w;
        for (float w : fDelY.all())
            sy += w;
        if (sy > 0) {
            const float ratio = sx / sy;
            // Rounds the ratio to two decimals and writes it as a percentage: extents of 100 by
            // 300 give 0.3333, then 0.33, and the box shows 33.
            const double rounded = round_half_even(static_cast<double>(ratio) * 100.0) / 100.0;
            txtXScale = short_text(rounded * 100.0);
        }
    }
    txtYScale = "100";
}

// ---- Survey ----

std::int16_t Spatial_Viewer::read_count_line() {
    // Takes the whole line at the stream's position, so it has to follow directly on a successful
    // key search. Text that is not a number raises an error instead of counting as 0.
    const std::string line = file1_->line_input();
    if (!begins_with_number(line)) raise(13, "Type mismatch: " + line);
    return to_int16(read_number(line));
}

// Has two modes. "FirstLoad" makes the full survey; any other word is a key without its "# ", such
// as "PERM", and is just looked for in the file, with a fallback to temperature when it is absent.
void Spatial_Viewer::CheckFile(const std::string& sSearchWord) {
    ErrorScope err{kModule, "CheckFile", Trap::Dialog,
                   "[Parameter_Show_View] Private Sub CheckFile(sSearchWord)"};
    // Input past the end of a file ends the survey without a word; what was filled stays.
    bool ended = false;
    // Runs one part of the survey and skips it once the file has ended or the user has left. Error
    // 62 is caught inside the step and so shows no dialog; other errors reach the dialog, and if
    // continued the survey goes on with its next part.
    auto step = [&](auto&& f) {
        if (ended || err.left()) return false;
        err.step([&] {
            try {
                f();
            } catch (const RuntimeError& e) {
                if (e.number() != 62) throw;
                ended = true;
            }
        });
        return !ended && !err.left();
    };
    bool stop = false;
    auto look = [&](const char* key) {
        if (!LookForString(key)) stop = true;
        return !stop;
    };

    if (sSearchWord != "FirstLoad") {
        // Starts as true so that a file that can't be opened reports its own error and not a
        // missing parameter as well.
        bool found = true;
        step([&] {
            Open_File1();
            found = JumpToPos("# " + sSearchWord);
        });
        if (!found) {
            ui().message_box("Can't find the parameter in the input file!\r\n          The default parameter is = "
                             "Temperature ",
                             MsgButtons::OK, MsgIcon::None);
            Viewed_Key = "TEMP";
            sParameterTitle = "Temperature";
            if (select_optTEMP) select_optTEMP();
        }
        Close_File1();
        if (Check_for_Time_Files) Check_for_Time_Files();
        return;
    }

    step([&] { Open_File1(); });
    std::int32_t* dims[3] = {&nIDim, &nJDim, &nKDim};
    const char* keys[3] = {"# I0", "# J0", "# K0"};
    // The three keys are searched one after another without rewinding, so they have to stand in
    // the file in this order.
    for (int n = 0; n < 3 && !stop; ++n)
        step([&] {
            if (look(keys[n])) *dims[n] = read_count_line();
        });
    if (stop || ended || err.left()) {
        Close_File1();
        return;
    }

    step([&] {
        if (nIDim > 1 && nJDim > 1 && nKDim > 1) {
            optZtoX_Enabled = optZtoY_Enabled = optZtoZ_Enabled = true;
        } else {
            // With several counts of 1 the last test wins: 1 x 20 x 1 leaves just the Z plane
            // enabled.
            if (nIDim == 1) optZtoX_Enabled = true, optZtoY_Enabled = optZtoZ_Enabled = false;
            if (nJDim == 1) optZtoY_Enabled = true, optZtoX_Enabled = optZtoZ_Enabled = false;
            if (nKDim == 1) optZtoZ_Enabled = true, optZtoX_Enabled = optZtoY_Enabled = false;
        }
        nSchichteMax = static_cast<std::int16_t>(sPlane == "X" ? nIDim : sPlane == "Y" ? nJDim : nKDim);
        if (show_plane) show_plane("Z");
        optZtoZ_Click();
        // Set after optZtoZ_Click, so that a newly loaded file starts at its first layer whatever
        // index was left before.
        nSchichte = 1;
        txtSchichte = "1";
    });

    auto count = [&](const char* key, std::int16_t& into) {
        step([&] {
            // A count that is found leaves the stream there, so the next key is expected further
            // down. A missing one has used up the file, so it is reopened for the next search and
            // the count becomes 0.
            if (JumpToPos(key)) {
                into = read_count_line();
            } else {
                Close_File1();
                Open_File1();
                into = 0;
            }
        });
    };
    count("# ANZSUBS", Viewed_Substance_Count);
    count("# ANZCHEM", Viewed_Element_Count);

    const auto& s = core::state();
    const std::string stem = less_extension(s.Model_Path_Name);
    const int code = core::Data_Status(10, 13);
    step([&] {
        if (Viewed_Element_Count != 0) {
            optCONC_Enabled = true;
            cboCONC = {};
            cboCONC.items.push_back("PH");
            const results::Result_Names names = results::Read_Result_Names(stem, Viewed_Element_Count, 0);
            // The first component is pH, which is added above without a name from the result
            // files, so one name fewer is enough. Number 62 makes the step end the survey quietly:
            // the widths, the settings and the check for time files are then all skipped.
            if (static_cast<int>(names.Components.size()) < Viewed_Element_Count - 1)
                raise(62, "Input past end of file: fewer elements than the file's components");
            for (const std::string& name : names.Components)
                cboCONC.items.push_back(code == 1 || code == 3 ? name : utf8_left(name, 3));
        }
        if (Viewed_Element_Count == 0 && Viewed_Substance_Count == 0) {
            optCONC_Enabled = false;
            optCONC_Caption = "Element";
        }
        // Substances beyond the elements are tracers: 7 substances with 4 elements add "Tracer 1"
        // to "Tracer 3". Without elements the list was not renewed above, so it is emptied here
        // first.
        if (Viewed_Substance_Count > Viewed_Element_Count) {
            if (Viewed_Element_Count == 0) {
                optCONC_Enabled = true;
                cboCONC = {};
            }
            for (int t = 1; t <= Viewed_Substance_Count - Viewed_Element_Count; ++t)
                cboCONC.items.push_back("Tracer " + std::to_string(t));
        }
    });

    count("# ANZMINS", Viewed_Mineral_Count);
    step([&] {
        if (Viewed_Mineral_Count != 0) {
            optCONCM_Enabled = true;
            cboCONCM = {};
            const results::Result_Names names = results::Read_Result_Names(stem, 0, Viewed_Mineral_Count);
            // As with the elements, too few names end the survey without a dialog.
            if (static_cast<int>(names.Minerals.size()) < Viewed_Mineral_Count)
                raise(62, "Input past end of file: fewer minerals than the file's count");
            cboCONCM.items = names.Minerals;
        } else {
            optCONCM_Enabled = false;
            optCONCM_Caption = "Mineral";
        }
    });

    step([&] {
        fDelX.redim({1, nIDim});
        fDelY.redim({1, nJDim});
        fDelZ.redim({1, nKDim});
    });
    auto widths = [&](const char* key, std::int32_t n, VbArray<float, 1>& into, const char* axis) {
        step([&] {
            // The stop flag is tested too, because after a missing key file 1 is closed and the
            // windows are gone.
            if (!stop && look(key)) ReadVektorElements(n, into, axis);
        });
    };
    widths("# DELX", nIDim, fDelX, "X");
    widths("# DELY", nJDim, fDelY, "Y");
    widths("# DELZ", nKDim, fDelZ, "Z");
    if (stop || ended || err.left()) {
        Close_File1();
        return;
    }
    step([&] {
        // The settings come last, when the counts, the lists and the widths they may refer to have
        // been filled.
        if (LoadINI) LoadINI();
    });
    Close_File1();
    if (Check_for_Time_Files) Check_for_Time_Files();
}

// ---- Loading a section ----

void Spatial_Viewer::LoadChartData() {
    // Takes one section from file to chart: choose the block by Viewed_Key, find it, read the
    // array if needed, cut and hand over. A block that is not found has already closed the viewer,
    // so the step returns without drawing.
    ErrorScope err{kModule, "LoadChartData", Trap::Dialog, "[Parameter_Show_View] Private Sub LoadChartData()"};
    bool stop = false;
    err.step([&] {
        if (hooks().show_progress_window) hooks().show_progress_window("Load Data to Chart", 0, 0);
        Open_File1();

        std::string block;
        auto entry_of = [&](Viewer_List& list, const std::string& caption,
                            const std::function<void(int)>& click) -> int {
            // With nothing chosen yet, the entry whose text equals the option's caption is taken,
            // blanks at the ends aside, and its click handler runs. The result counts from 1, as
            // the numbered key lines do.
            if (list.index < 0)
                for (std::size_t n = 0; n < list.items.size(); ++n)
                    if (trimmed(list.items[n]) == trimmed(caption)) {
                        list.index = static_cast<int>(n);
                        if (click) click(list.index);
                    }
            if (list.index < 0 || list.index >= static_cast<int>(list.items.size()))
                raise(9, "Subscript out of range: no entry of the list is chosen.");
            return list.index + 1;
        };
        if (Viewed_Key == "CONC") {
            const int p = entry_of(cboCONC, optCONC_Caption, cboCONC_Click);
            const std::string& entry = cboCONC.items[static_cast<std::size_t>(p - 1)];
            sParameterTitle = entry;
            sValueTitle = entry == "PH" ? entry : entry + " [mmol/L]";
            // True is -1 here. It applies to the first entry of a list that has elements, which is
            // PH; in a list of tracers alone the first entry is an ordinary substance.
            bShowPH = p == 1 && Viewed_Element_Count > 0 ? -1 : 0;
            if (p > 99) raise(9, "Subscript out of range: list position " + std::to_string(p));
            block = numbered_key("# CONC", p, 18);
        } else if (Viewed_Key == "CONCM") {
            const int p = entry_of(cboCONCM, optCONCM_Caption, cboCONCM_Click);
            const std::string& entry = cboCONCM.items[static_cast<std::size_t>(p - 1)];
            sParameterTitle = entry;
            sValueTitle = entry + " [mol/m^3]";
            if (p > 99) raise(9, "Subscript out of range: list position " + std::to_string(p));
            block = numbered_key("# CONCM", p, 19);
        } else {
            struct Row {
                const char* key;
                const char* title;
            };
            static const Row rows[] = {{"PRES", "Pressure [MPa]"},        {"POR", "Porosity [-]"},
                                       {"DICHTE", "Density [kg/m^3]"},    {"PERM", "Permeability [m^2]"},
                                       {"PHI", "Head [m]"},               {"VX", "Velocity (X) [m/day]"},
                                       {"VY", "Velocity (Y) [m/day]"},    {"VZ", "Velocity (Z) [m/day]"},
                                       {"TEMP", "Temperature  [deg. C]"}};
            const Row* found = nullptr;
            for (const Row& r : rows)
                if (Viewed_Key == r.key) found = &r;
            // A key outside the table still works: it gets a general title and its block is looked
            // for under its own name.
            sParameterTitle = found ? found->title : "Other Parameter - " + Viewed_Key;
            sValueTitle = sParameterTitle;
            block = "# " + upper_case(Viewed_Key);
        }
        // Also places the stream directly behind the key line, where ReadMatrixElements starts to
        // read.
        if (!LookForString(block)) {
            stop = true;
            return;
        }

        // Another section of the same parameter is cut from the array already in memory. The title
        // alone decides, so code that changes the file has to clear sLoadedTitle to have the
        // values read again.
        if (sLoadedTitle != sParameterTitle) {
            // Multiplied in 64 bits, with negative counts taken as 0, so the product can't wrap
            // before the test: 1000 x 1000 x 300 gives 300,000,000 cells, above the limit of
            // 268,435,456.
            const std::uint64_t cells = static_cast<std::uint64_t>(std::max(nIDim, 0)) * std::max(nJDim, 0) *
                                        std::max(nKDim, 0);
            if (cells > kMaxCells)
                raise(7, "Out of memory: a grid of " + std::to_string(cells) + " cells is more than the viewer holds.");
            View_Array.redim({1, nIDim}, {1, nJDim}, {1, nKDim});
            if (Store_Applies(txtInFileName)) {
                bUseRVB = true;
                // The store is used just when the age comparison accepts it; otherwise the values
                // are read from the text file.
                if (!results::Compare_Age_NLO_RVB(txtInFileName)) bUseRVB = false;
                if (bUseRVB) {
                    results::GetArray(upper_case(Viewed_Key), nIDim, nJDim, nKDim, View_Array, bShowPH,
                                      sParameterTitle, txtInFileName, file1_ ? &*file1_ : nullptr, Viewed_Key);
                } else {
                    ReadMatrixElements(nIDim, nJDim, nKDim, View_Array, bShowPH);
                }
            } else {
                ReadMatrixElements(nIDim, nJDim, nKDim, View_Array, bShowPH);
            }
            // Noted after the read, so a read that failed is tried again at the next Apply.
            sLoadedTitle = sParameterTitle;
        }
        Close_File1();

        if (hooks().show_progress_window) hooks().show_progress_window("Load Data to Chart", 0, 0);
        const Section_Grid grid = Cut_Section();
        if (chart_data) chart_data(grid);
        if (hooks().hide_progress_window) hooks().hide_progress_window();
    });
    if (err.left() || stop) {
        // After "leave" file 1 is closed and the progress window hidden.
        Close_File1();
        if (hooks().hide_progress_window) hooks().hide_progress_window();
    }
}

// Copies one plane of View_Array into a grid with the position of its first cell and the distances
// between cells. It needs the counts and widths of the survey and an nSchichte inside the grid.
Section_Grid Spatial_Viewer::Cut_Section() const {
    Section_Grid g;
    auto axis = [](const VbArray<float, 1>& w, std::int32_t n, bool reverse, std::int32_t& count, float& origin,
                   std::vector<double>& spacing) {
        count = n;
        auto width = [&](std::int32_t d) { return reverse ? w(n - d + 1) : w(d); };
        // Values belong to cell centres: widths 10, 20 and 40 give an origin of 5 and spacings of
        // 15 and 30. A single cell has no spacing.
        origin = width(1) / 2;
        spacing.resize(n > 1 ? static_cast<std::size_t>(n - 1) : 0);
        for (std::int32_t d = 1; d < n; ++d)
            spacing[static_cast<std::size_t>(d - 1)] = static_cast<double>(width(d) / 2 + width(d + 1) / 2);
    };
    const std::int32_t s = nSchichte;
    if (sPlane == "Y" || sPlane == "X") {
        const bool row = sPlane == "Y";
        if (row)
            axis(fDelX, nIDim, false, g.count1, g.origin1, g.spacing1);
        else
            axis(fDelY, nJDim, false, g.count1, g.origin1, g.spacing1);
        // Z runs backwards, starting at layer nKDim. The value loop below turns the layers round
        // in the same way; changing one without the other would pair values with the wrong
        // heights.
        axis(fDelZ, nKDim, true, g.count2, g.origin2, g.spacing2);
        if (row) (void)View_Array(1, s, 1); // a section outside the grid raises 9 here
        else (void)View_Array(s, 1, 1);
        g.values.redim({1, g.count1}, {1, g.count2});
        // The loop works on raw pointers without bounds checks, which is why the section was
        // tested once through the checked access.
        const float* v = View_Array.data();
        // The first index runs fastest, then the second. In a 4 x 3 x 2 grid, the Y section s = 2
        // takes its value for a = 3, b = 1 from offset 1 * 12 + 1 * 4 + 2 = 18, which is cell (3,
        // 2, 2).
        const std::size_t ni = static_cast<std::size_t>(nIDim), nij = ni * static_cast<std::size_t>(nJDim);
        float* out = g.values.data();
        for (std::int32_t b = 1; b <= g.count2; ++b) {
            const std::size_t k = static_cast<std::size_t>(nKDim - b);
            for (std::int32_t a = 1; a <= g.count1; ++a) {
                const std::size_t idx = row ? k * nij + static_cast<std::size_t>(s - 1) * ni + static_cast<std::size_t>(a - 1)
                                            : k * nij + static_cast<std::size_t>(a - 1) * ni + static_cast<std::size_t>(s - 1);
                out[static_cast<std::size_t>(b - 1) * static_cast<std::size_t>(g.count1) + static_cast<std::size_t>(a - 1)] = v[idx];
            }
        }
    } else {
        axis(fDelX, nIDim, false, g.count1, g.origin1, g.spacing1);
        axis(fDelY, nJDim, false, g.count2, g.origin2, g.spacing2);
        // A layer lies in one piece in memory, in the same order as the grid, so it is copied
        // whole.
        const std::span<const float> layer = View_Array.layer(s);
        g.values.redim({1, g.count1}, {1, g.count2});
        std::copy(layer.begin(), layer.end(), g.values.data());
    }
    return g;
}

void Spatial_Viewer::Take_Section_Index() {
    // The upper limit is applied before the lower one, so the result is at least 1 even if the
    // maximum is 0. With a maximum of 10, "25" becomes 10 and "0" becomes 1, and the box text is
    // rewritten to match.
    std::int16_t n = to_int16(read_number(txtSchichte));
    if (n > nSchichteMax) n = nSchichteMax;
    if (n < 1) n = 1;
    nSchichte = n;
    txtSchichte = short_text(nSchichte);
}

// Besides the text it sets sAxis1 and sAxis2 for Axis_Titles, so it has to be called first after a
// change of plane. If no plane is set, the previous header comes back and the axis names stay.
std::string Spatial_Viewer::Section_Header(const std::string& previous) {
    // pos: the far face of the section's column or row, the running sum taken to a whole number
    // (half to even) after each width.
    auto pos = [&](const VbArray<float, 1>& widths) {
        std::int32_t p = 0;
        // Rounding at each width can differ from rounding the total: 2.5 and 2.5 give 2, then 4.5
        // gives 4, not 5.
        for (std::int32_t i = 1; i <= nSchichte; ++i)
            p = to_int32(static_cast<double>(p) + static_cast<double>(widths(i)));
        return std::to_string(p);
    };
    const std::string file = "    [" + Viewed_File + "]";
    if (sPlane == "X") {
        sAxis1 = "Y";
        sAxis2 = "Z";
        return sParameterTitle + " in section (Y/Z) at X=" + pos(fDelX) + file;
    }
    if (sPlane == "Y") {
        sAxis1 = "X";
        sAxis2 = "Z";
        return sParameterTitle + " in section (X/Z) at Y=" + pos(fDelY) + file;
    }
    if (sPlane == "Z") {
        sAxis1 = "X";
        sAxis2 = "Y";
        return sParameterTitle + " in section (X/Y) in layer " + std::to_string(nSchichte) + " of " +
               std::to_string(nSchichteMax) + file;
    }
    return previous;
}

std::array<std::string, 3> Spatial_Viewer::Axis_Titles() const {
    // The third title is the value title that LoadChartData set, so the titles fit the section
    // loaded last.
    return {sAxis1 + " coordinate [m]", sAxis2 == "Z" ? std::string(" Altitude(Z) [m]") : sAxis2 + " coordinate [m]",
            sValueTitle};
}

} // namespace qx::viewers
