#pragma once
// The names of the continued run: the stem of the chosen result file and the second extension of the
// back-up names; its dialog is in settings/qt/serialized_run.h.

#include <string>

namespace qx::settings {

// The stem of a chosen result file: the path up to the first full stop of its file name, or up to the
// second when a further one follows (".../proj.nlo" gives ".../proj", ".../proj.nlo.1" ".../proj.nlo").
std::string Result_File_Stem(const std::string& path);

// True for a second extension the back-up accepts: letters, digits, "-" and "_", at least one.
bool Valid_Second_Extension(const std::string& ext);

} // namespace qx::settings
