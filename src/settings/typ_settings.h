#pragma once
// The simulation control dialogs' access to the run settings file ".typ": loading with its failure
// reported, the check of the values about to be written, and the save that reports a file it cannot
// write. A dialog whose load failed or was partial never rewrites the file.

#include "core/formats/typ_file.h"
#include "platform/typed_numbers.h"

#include <string>
#include <utility>
#include <vector>

namespace qx::settings {

// The text OK shows when the load did not read the whole file.
inline constexpr const char* Typ_Incomplete_Text =
    "The run settings file could not be read completely; nothing was saved.";

// The open model's ".typ" file.
std::string Typ_Path();

// Reads the file into `typ`; a missing file (53) or one of fewer than 19 lines (62) is reported under
// the module and procedure in the given trap style (Trap::Next: the first style, Trap::Dialog: the
// error dialog). True when the file was read completely (a file of 19 lines gets line 20 "998.0").
// After a failure `typ` holds what was read, empty lines elsewhere.
bool Load_Typ(core::Typ_File& typ, const std::string& module, const std::string& procedure,
              bool dialog_style);

// Shows the refusal of a save after a partial load (beep, exclamation, title "Message").
void Refuse_Incomplete_Typ();

// A number box of a run-settings dialog: the field as the window shows it, its text, the type the
// value is read into, whether the box may be left empty, and what the refusal adds (for a box that
// is grey, how to change it).
struct Typ_Number {
    std::string field;
    std::string text;
    Number_Type type = Number_Type::Double;
    bool empty_ok = false;
    std::string hint;
    // The box still shows what it showed at loading of a line the layout cannot hold
    // (core::Typ_Box_Kept): its line goes back as read, and its text is not checked.
    bool kept = false;
};

// The first box of `fields` not kept whose text is refused is named in the refusal of number_refusal
// (typed_numbers.h), which also covers what the file cannot hold (a comma, a leading double
// quote), or "<field> is empty; a number is needed there." (beep, exclamation, title "Message"),
// followed by a blank and the box's hint when it has one; true when every value may be written.
bool Typ_Numbers_Valid(const std::vector<Typ_Number>& fields);

// Trims blanks and tabs at both ends.
std::string trimmed(const std::string& s);

// A number as the dialogs show it: at most 15 significant digits, no trailing zeros, a zero before
// the point ("0.5", "1", "1E-05").
std::string number_text(double v);

} // namespace qx::settings
