/*
 * Puts chemistry database files into the model folder and builds a new mineral file from the head
 * of an existing one. Each public function runs its file work in steps of an error scope that
 * reports to the dialog, so a failure does not leave the function as an exception but shows in its
 * result. That result comes from a flag set as the last act of a step, or from looking in the
 * folder afterwards.
 */
#include "chemdb/database_copies.h"

#include "chemdb/pitzer_database.h"

#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"

#include <filesystem>

namespace qx::chemdb {

namespace {

namespace fs = std::filesystem;

fs::path model_folder_file(const std::string& name) {
    return fs::path(core::state().Model_Directory) / name;
}

// Copies `source` to `target` (found without regard to case, replaced whole).
void copy_file_to(const fs::path& source, const fs::path& target) {
    // The source is read completely before the target is touched, so a source that cannot be read
    // leaves the target as it was. The mode goes along with the bytes.
    mode_t mode = 0;
    const std::string bytes = read_whole_file(source, &mode);
    write_copy(resolve_nocase(target), bytes, mode);
}

bool copy_from_program_folder(const char* procedure, const char* name) {
    ErrorScope err{"N_Kinetik", procedure, Trap::Dialog,
                   std::string("[N_Kinetik] Function ") + procedure + "()"};
    // Stays false when the step fails, so an error that was reported also counts as a missing
    // file.
    bool here = false;
    err.step([&] { here = Install_From_Program_Folder(name, true); });
    return here;
}

} // namespace

// Builds the whole text in memory first and writes it in a second step, which is reached only when
// all 15 lines were read.
bool Create_DHM_from_MCO(const std::string& sInFile, const std::string& sOutFile) {
    ErrorScope err{"PHREEQC", "Create_DHM_from_MCO", Trap::Dialog,
                   "[PHREEQC] Function Create_DHM_from_MCO(sInFile As String, sOutFile As String)"};
    std::string head;
    bool read = false;
    err.step([&] {
        const std::string bytes = read_whole_file(sInFile);
        std::size_t pos = 0;
        for (int n = 0; n < 15; ++n) {
            // Checked before each line, so a last line without a line break still counts, while a
            // file that ends after 14 lines raises 62.
            if (pos >= bytes.size()) raise(62);
            std::size_t end = bytes.find_first_of("\r\n", pos);
            if (end == std::string::npos) end = bytes.size();
            head += bytes.substr(pos, end - pos) + "\r\n";
            pos = end;
            // A line may end in CR LF, a lone CR or a lone LF. Taking at most one of each keeps
            // empty lines: CR LF CR LF is two line ends, not one.
            if (pos < bytes.size() && bytes[pos] == '\r') ++pos;
            if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
        }
        read = true;
    });
    if (!read) return false;
    for (int n = 0; n < 20; ++n)
        head += std::string(10, ' ') + "\r\n";
    bool written = false;
    err.step([&] {
        atomic_write(resolve_nocase(sOutFile), head);
        written = true;
    });
    return written;
}

bool MirtalDH_File_available() {
    ErrorScope err{"PHREEQC", "MirtalDH_File_available", Trap::Dialog,
                   "[PHREEQC] Function MirtalDH_File_available()"};
    const fs::path target = model_folder_file("mirtaldh.dat");
    if (find_nocase(target)) return true;
    const fs::path fallback = program_folder() / "mirtaldh.dat";
    fs::path source;
    const MsgAnswer answer =
        ui().message_box("The 'mirtaldh.dat' chemical data base file is needed in the folder of your current "
                         "model!\n\rIt is necessary that the data base file is in a PHREEQC readable "
                         "format.\n\r\rIf you want to browse for a data base file yourself press - Yes.\n\r"
                         "If you want a default data base to be made available press - No.",
                         MsgButtons::YesNo, MsgIcon::None, "Search for chemical data base file?");
    if (answer == MsgAnswer::No) {
        source = fallback;
    } else {
        // Cancelling the file dialog leads to the question below, and No there opens the dialog
        // again. The loop ends with a chosen file or with consent to the default.
        for (;;) {
            FileDialogRequest request;
            request.title = "Save data base file";
            request.filter = "ASCII Data File (*.dat)|*.dat";
            request.initial_folder = program_folder().string();
            const std::optional<std::string> chosen = ui().open_file(request);
            if (chosen && !chosen->empty()) {
                source = *chosen;
                break;
            }
            if (ui().message_box("You need to choose a chemical data base file or are you happy to use the "
                                 "default one?",
                                 MsgButtons::YesNo, MsgIcon::None,
                                 "No data base file chosen!") == MsgAnswer::Yes) {
                source = fallback;
                break;
            }
        }
    }
    err.step([&] { copy_file_to(source, target); });
    // Looks in the folder instead of trusting the copy step, which may have failed after its error
    // was shown.
    return find_nocase(target).has_value();
}

// The first argument serves the error texts; the second is the file to install.
bool Components_Available() {
    return copy_from_program_folder("Components_Available", "components.dat");
}

bool Kinetik_Available() {
    return copy_from_program_folder("Kinetik_Available", "kinetik.dat");
}

bool Pitz_Coeff_Available() {
    return copy_from_program_folder("Pitz_Coeff_Available", "pitz_coeff.dat");
}

} // namespace qx::chemdb
