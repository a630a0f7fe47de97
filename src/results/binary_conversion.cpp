/*
 * Copies ticked parameters of a result file into the binary store beside it, fills the dialog from
 * what that store already holds, and deletes the store on request. Loading and converting judge
 * the store by the same check of its length against its directory and the model's grid, and go no
 * further with one that fails it. Tracers pass through their rank in both directions, so the shown
 * flags decide which stored number belongs to which box.
 */
#include "results/binary_conversion.h"

#include "core/companion/program_outputs.h"
#include "core/formats/rvb_file.h"
#include "core/formats/ttc_file.h"
#include "core/modelfile/status_table.h"
#include "core/services/busy_pointer.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/binary_file.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/numbers.h"
#include "platform/text_stream.h"
#include "platform/ui.h"
#include "results/read_nlo.h"
#include "results/result_store.h"

#include <cerrno>
#include <cmath>
#include <filesystem>

namespace qx::results {

namespace {

// Multiplies in 64 bits so that a large grid does not overflow an int. A negative dimension counts
// as 0, since converting it to unsigned would give a huge count.
std::uint64_t model_cells() {
    const auto& h = core::state().Model_Header;
    return static_cast<std::uint64_t>(std::max<int>(h.NCOL, 0)) * std::max<int>(h.NROW, 0) *
           std::max<int>(h.NLAY, 0);
}

// The directory of the store beside `file` when it exists and is trusted for the model's grid.
// Raises the error of a store that cannot be read.
enum class Store_State { Missing, Trusted, Untrusted };
Store_State store_state(const std::string& file, core::Rvb_Directory& dir) {
    const std::string store = core::Rvb_Path(file);
    std::optional<BinaryFile> f;
    try {
        f.emplace(store, BinaryFile::Mode::Read);
    } catch (const Refusal&) {
        throw; // a link out, a swapped folder: named, never taken for no store
    } catch (const RuntimeError& e) {
        // Only error 53, file not found, means there is no store. Any other error goes on to the
        // caller, so a store that cannot be read is not mistaken for a missing one.
        if (e.number() == 53) return Store_State::Missing;
        throw;
    }
    dir = core::Read_Rvb_Directory(*f);
    return core::Rvb_Length_Fits(f->size(), dir, model_cells()) ? Store_State::Trusted
                                                                : Store_State::Untrusted;
}

} // namespace

int Tracer_Rank(const Convert_Binary_Form& form, int number) {
    if (number < 1 || number > 5 || !form.Tracer_Shown[number - 1]) return 0;
    // Counts the shown tracers up to and including this one. With tracers 2 and 4 shown, tracer 2
    // has rank 1, tracer 4 has rank 2 and the others give 0.
    int rank = 0;
    for (int i = 1; i <= number; ++i)
        if (form.Tracer_Shown[i - 1]) ++rank;
    return rank;
}

Convert_Binary_Form Load_Convert_Binary() {
    ErrorScope err{"ConvertBinary", "Form_Load", Trap::Next};
    Convert_Binary_Form form;
    err.step([&] { form.File = core::Companion_File(core::Result_Extension); });
    if (core::Data_Status(10, 7) != 0) {
        core::Tracer_Table table{};
        err.step([&] { core::Read_Ttc_File(core::Companion_File(".ttc"), table); });
        // Tracer_Slots must not exceed the five entries of Tracer_Shown. Without the transport
        // switch the flags stay false and every rank is 0.
        for (int i = 0; i < core::Tracer_Slots; ++i)
            form.Tracer_Shown[i] = table[i].active();
    }
    core::Rvb_Directory dir{};
    // Keeps this value when the check below raises an error, so an unreadable store ticks nothing,
    // just like a missing one.
    Store_State state = Store_State::Missing;
    err.step([&] { state = store_state(form.File, dir); });
    if (state != Store_State::Trusted) return form;
    // The first 0 ends the directory. Its entries are floats, so the floor test drops fractions
    // before they are used as an index.
    for (int s = 0; s < core::Rvb_Slots && dir[s] != 0; ++s) {
        const float n = dir[s];
        if (n >= 1 && n <= 9 && n == std::floor(n)) {
            form.Parameter[static_cast<int>(n) - 1] = true;
        } else if (n >= 10 && n <= 14 && n == std::floor(n)) {
            // Reverses the numbering of the conversion: entry 11 is rank 2, which ticks tracer 4
            // when tracers 2 and 4 are shown. A rank above the number of shown tracers ticks
            // nothing.
            const int rank = static_cast<int>(n) - 9;
            for (int i = 1; i <= 5; ++i)
                if (Tracer_Rank(form, i) == rank) form.Tracer[i - 1] = true;
        }
    }
    return form;
}

int Result_Component_Count(const std::string& file) {
    TextStream in(file);
    if (!Find_Key_Line(in, "# ANZCHEM")) return 0;
    const std::string_view token = InputNumber(in);
    const double n = round_half_even(read_number(token));
    // The range is tested before the cast to int; a count outside 1 to 1000 is treated like a
    // missing one.
    return n >= 1 && n <= 1000 ? static_cast<int>(n) : 0;
}

void Convert_Binary(const Convert_Binary_Form& form) {
    core::BusyPointer busy;
    ErrorScope err{"ConvertBinary", "Convert", Trap::Next};
    const std::uint64_t cells = model_cells();
    core::Rvb_Directory dir{};
    Store_State state = Store_State::Missing;
    // A store, or a result file, that cannot be read is named once, not for each parameter.
    ErrorScope check{"ConvertBinary", "Convert", Trap::Next};
    // Uses a scope of its own, so that failed() answers for the store and the result file alone; a
    // failure in the progress window is left to err and does not stop the conversion.
    check.step([&] { state = store_state(form.File, dir); });
    if (check.failed()) return;
    if (state == Store_State::Untrusted) {
        ui().beep();
        ui().message_box(Untrusted_Store_Text(core::Rvb_Path(form.File)) +
                             "\n\rNothing is added to it; delete it first to convert into a new one.",
                         MsgButtons::OK, MsgIcon::Exclamation, "Convert Data to Binary");
        return;
    }
    // Opened and closed again at once, just to learn whether it can be read; ReadArray is given
    // the path, not this stream.
    check.step([&] { TextStream in(form.File); });
    if (check.failed()) return;
    // The progress window takes an int, so the 64-bit cell count is capped at the largest one.
    const int maximum = cells > 2147483647u ? 2147483647 : static_cast<int>(cells);
    err.step([&] { hooks().show_progress_window("", 0, maximum); });
    for (const Store_Parameter& p : Store_Parameters()) {
        if (!form.Parameter[p.Number - 1]) continue;
        err.step([&] { hooks().show_progress_window(p.Progress, 0, maximum); });
        ReadArray(p.Key, p.Number, form.File);
    }
    // Spares the search for the component count when no tracer will be converted. A tick on a
    // tracer that is not shown does not count.
    bool any_tracer = false;
    for (int i = 1; i <= 5; ++i)
        any_tracer = any_tracer || (form.Tracer_Shown[i - 1] && form.Tracer[i - 1]);
    if (any_tracer) {
        int components = 0;
        err.step([&] { components = Result_Component_Count(form.File); });
        for (int i = 1; i <= 5; ++i) {
            const int rank = Tracer_Rank(form, i);
            if (rank == 0 || !form.Tracer[i - 1]) continue;
            err.step([&] {
                hooks().show_progress_window(
                    "Converting Tracer " + std::to_string(i) + " Data, please wait ...", 0, maximum);
            });
            // With 3 components and tracers 2 and 4 shown, tracer 4 has rank 2: it is read from
            // index 5 and stored under 11. Rank follows the shown tracers, not the ticked ones, so
            // unticking tracer 2 does not move tracer 4.
            ReadArray(Conc_Key(components + rank), static_cast<std::int16_t>(9 + rank), form.File);
        }
    }
    err.step([&] { hooks().hide_progress_window(); });
}

bool Delete_Binary_Store(const std::string& file) {
    ErrorScope err{"ConvertBinary", "Delete", Trap::Next};
    // Set only after the file is gone, so a missing store, any answer but Yes and a failed removal
    // all return false.
    bool removed = false;
    err.step([&] {
        const std::string store = core::Rvb_Path(file);
        check_root(store);
        // The name is matched without regard to case, so the question and the removal use the path
        // as found, not the one built from `file`.
        const std::optional<std::filesystem::path> found = find_nocase(store);
        if (!found) {
            ui().message_box("There is no binary result file " + store + ".", MsgButtons::OK,
                             MsgIcon::Information, "Convert Data to Binary");
            return;
        }
        if (ui().message_box("Do you want to delete the binary result file " + found->string() + "?",
                             MsgButtons::YesNo, MsgIcon::Question,
                             "Convert Data to Binary") != MsgAnswer::Yes)
            return;
        if (root_remove(*found) != 0) {
            // errno must be read right after root_remove, before another call can change it. The
            // error raised next is caught by the enclosing step.
            const int number = error_number_for(std::error_code(errno, std::generic_category()), 75);
            raise(number, std::string(error_text(number)) + ": " + found->string());
        }
        removed = true;
    });
    return removed;
}

} // namespace qx::results
