/*
 * Converts the requested fields of a result file one after another and can then go on to
 * u.grad(T). For a field, get_data finds the key and reads its block into the shared NLO_Array,
 * and the block has to be written or copied before the next read replaces it. Steps run inside the
 * ErrorScope, so one failed field need not end the loop. What was written, missing or skipped
 * gathers in MayaVi_Outcome, which MayaVi_Closing_Text turns into one message.
 */
#include "results/convert_mayavi_run.h"

#include "core/services/hooks.h"
#include "platform/error_scope.h"
#include "platform/runtime_error.h"
#include "platform/text_stream.h"
#include "results/read_nlo.h"
#include "results/ugradt.h"

namespace qx::results {

namespace {

// Ties the progress window to a scope: it opens on construction and closes on destruction, so an
// early exit closes it as well. The hooks are tested before each call because they may be unset.
class Progress {
public:
    explicit Progress(std::uint64_t size) : size_(size) {
        if (hooks().show_progress_window) hooks().show_progress_window("", 0, 1000);
    }
    ~Progress() {
        if (hooks().hide_progress_window) hooks().hide_progress_window();
    }
    void caption(const std::string& text) {
        if (hooks().show_progress_window) hooks().show_progress_window(text, 0, 1000);
        // Opening the window with a new text passes no position, so the last value is set again.
        if (hooks().set_progress_window_value) hooks().set_progress_window_value(shown_);
    }
    void at(std::uint64_t offset) {
        // The bar runs from 0 to 1000: offset 500 of 2000 bytes gives 250. The offset is capped at
        // the size, and an empty file counts as finished, which avoids a division by zero.
        shown_ = size_ == 0 ? 1000 : static_cast<int>(std::min<std::uint64_t>(offset, size_) * 1000 / size_);
        if (hooks().set_progress_window_value) hooks().set_progress_window_value(shown_);
    }

private:
    std::uint64_t size_;
    int shown_ = 0;
};

} // namespace

MayaVi_Outcome Convert_MayaVi(const MayaVi_Request& request) {
    ErrorScope err{"ConvertMayaVi", "cmdConvert_Click", Trap::Dialog, "Private Sub cmdConvert_Click()"};
    MayaVi_Outcome out;
    const std::array<std::int32_t, 3> counts = Model_Result_Counts();
    TextStream in(request.sResultFile);
    Progress progress(in.size());
    // Copies are needed because NLO_Array holds one block at a time, while u.grad(T) needs four
    // together.
    VbArray<float, 3> fVX, fVY, fVZ, fTemp;
    bool have_temp = false, have_vectors = false;

    auto written = [&](const Vtk_Written& w) {
        out.Written.push_back(w.File);
        if (w.Not_Formed > 0) out.Not_Formed.emplace_back(w.File, w.Not_Formed);
    };
    // Get_Data: finds the key line from the current position and reads the block into NLO_Array.
    // The block is read (Read), its key is missing (Missing) or its reading failed and was reported.
    enum Got { Missing, Read, Reported };
    auto get_data = [&](const std::string& key, const std::string& name) {
        // Starts as Reported, so a step that ends by an error leaves that value and the caller
        // knows the user has been told.
        Got got = Reported;
        err.step([&] {
            progress.caption("Converting " + name + ", patience ...");
            const TextStream::Mark start = in.tell();
            Result_Grid grid;
            // From where the previous field ended to the end of the file, then from the start.
            if (!Find_Key_Line(in, "# " + key, &grid)) {
                in.seek(TextStream::Mark{});
                // Sizes gathered by the first search are dropped, so that the check sees those of
                // the second search alone.
                grid = {};
                if (!Find_Key_Line(in, "# " + key, &grid)) {
                    in.seek(start);
                    got = Missing;
                    return;
                }
            }
            // Has to precede the read, which takes its number of values from counts and not from
            // the file.
            Check_Result_Grid(request.sResultFile, grid, counts);
            got = ReadGrossArray(counts[0], counts[1], counts[2], in, "# " + key) ? Read : Reported;
            progress.at(in.tell().offset);
        });
        return got;
    };

    for (const MayaVi_Field& f : request.Fields) {
        if (err.left()) break;
        if (f.Name == "FlowVectors") {
            Got got = Read;
            for (const char* key : {"VX", "VY", "VZ"}) {
                got = get_data(key, f.Name);
                // One component short ends the field, so no vector file is written from a partial
                // set.
                if (got != Read) break;
                (key[1] == 'X' ? fVX : key[1] == 'Y' ? fVY : fVZ) = NLO_Array;
            }
            if (got != Read) {
                // Only a missing key is noted here; a failed read has already been reported.
                if (got == Missing) out.Not_Found.push_back(f.Name);
                continue;
            }
            // Set before the write: u.grad(T) needs the arrays, not the file, so a failed write
            // does not rule it out.
            have_vectors = true;
            err.step([&] { written(Write_VTK(request.sResultFile, f.Name, request.Options, {&fVX, &fVY, &fVZ})); });
            continue;
        }
        const Got got = get_data(f.Key, f.Name);
        if (got != Read) {
            if (got == Missing) out.Not_Found.push_back(f.Name);
            continue;
        }
        if (f.Key == "TEMP") {
            // Copied and not moved, because the write below still needs NLO_Array.
            fTemp = NLO_Array;
            have_temp = true;
        }
        err.step([&] { written(Write_VTK(request.sResultFile, f.Name, request.Options)); });
    }
    if (request.UGradT && !err.left()) {
        if (!have_temp || !have_vectors) {
            out.UGradT_Skipped = true;
        } else {
            progress.caption("Calculating u.grad(T), patience ...");
            err.step([&] {
                VbArray<float, 3> fUGradT;
                const std::int64_t not_formed = Calculate_ugradT(fTemp, fVX, fVY, fVZ, fUGradT);
                Vtk_Written w = Write_VTK(request.sResultFile, "ugradT", request.Options);
                w.Not_Formed += not_formed;
                written(w);
            });
        }
    }
    return out;
}

std::string MayaVi_Closing_Text(const MayaVi_Request& request, const MayaVi_Outcome& outcome) {
    std::vector<std::string> parts;
    if (!outcome.Not_Found.empty()) {
        std::string t = "Not found in " + request.sResultFile + ": ";
        // The separator goes before each name but the first, so two names A and B end the sentence
        // as "A, B.".
        for (std::size_t n = 0; n < outcome.Not_Found.size(); ++n)
            t += (n ? ", " : "") + outcome.Not_Found[n];
        parts.push_back(t + ".");
    }
    if (outcome.UGradT_Skipped)
        parts.push_back("u.grad(T) was not calculated: it needs Temperature and Fluid Vectors read in this conversion.");
    for (const auto& [file, count] : outcome.Not_Formed)
        parts.push_back(std::to_string(count) + " values of " + file + " could not be formed and were written as 0.");
    std::string text;
    for (std::size_t n = 0; n < parts.size(); ++n)
        text += (n ? "\n\r" : "") + parts[n];
    return text;
}

} // namespace qx::results
