#pragma once
// The simulation control dialogs' access to the run settings file ".typ": loading with its failure
// reported, the check of the values about to be written, and the save that reports a file it cannot
// write. A dialog whose load failed or was partial never rewrites the file.

#include "core/formats/typ_file.h"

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

// A value the file's readers would split or unquote: a comma anywhere or a leading double quote (after
// blanks). The first such value of `fields` (caption, text) is refused with a message naming it;
// true when every value may be written.
bool Typ_Values_Writable(const std::vector<std::pair<std::string, std::string>>& fields);

// A number as the run settings file keeps it: after trimming, an optional sign, digits with at most
// one point and an optional exponent after "E" or "e"; `whole` asks for digits only (an optional sign).
bool Typ_Number_Text(const std::string& text, bool whole = false);

// The first value of `fields` (caption, text) that is no number (`whole`: no whole number; an empty
// text passes with `empty_ok`) is refused with a message naming it ("The value of 'APART' is not a
// number."); true when all pass. With `advice` the message goes on with the advice of a typed number
// ("...is not a number; use a point as the decimal sign and no thousands separator.").
bool Typ_Numbers_Valid(const std::vector<std::pair<std::string, std::string>>& fields, bool whole = false,
                       bool empty_ok = false, bool advice = false);

// Trims blanks and tabs at both ends.
std::string trimmed(const std::string& s);

// A number as the dialogs show it: at most 15 significant digits, no trailing zeros, a zero before
// the point ("0.5", "1", "1E-05").
std::string number_text(double v);

} // namespace qx::settings
