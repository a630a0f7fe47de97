#pragma once
// Opening a model: the paths, the model file, the companion lists, the caption, the recent files,
// the menus and the default settings files. The commands that open a model offer the conversion of
// a KD model after it (writer/kd2qx.h).

#include <cstdint>
#include <string>

namespace qx::core {

// True when the model file that `model_path` names may be opened: its version is at least 5000
// (otherwise the reader's message was shown) and every value of it can be read (otherwise the
// error was reported). Changes nothing.
bool Model_File_Accepted(const std::string& model_path);

// Makes the model file `FileName` (".qx1" or ".kd5" in any case; `FileTitle` its name) the open
// model. The model file is read whole and the grid sized first: a file refused there (version,
// any value the reader refuses, the grid's memory) is reported and stops the opening before
// anything changes, the previous model staying open. Every later step is guarded: an error ends
// its step and the opening goes on.
// `Ok` is set true when the opening ran to its end and is left as it was otherwise.
// Before all that, a change to its files that a crash stopped is undone (Recover_Model_Files).
void Open_Model(const std::string& FileName, const std::string& FileTitle, std::int16_t& Ok);

} // namespace qx::core
