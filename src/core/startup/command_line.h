#pragma once
// The model named on the command line, opened as the last step of the start-up.

#include <string>
#include <vector>

namespace qx::core {

struct Command_Line_Model {
    enum class Action { None, Open, Beep };
    Action action = Action::None;
    std::string path;  // the model path, made absolute against the start folder, "." and ".." worked out
    std::string title; // the file title: the text after the last "/"
};

// What the command line asks for. The shell has already removed quotes: the arguments joined by
// blanks are the command text. Empty: nothing. Ending in ".qx1" in any case: open that model.
// Anything else: a beep.
Command_Line_Model Read_Command_Line(const std::vector<std::string>& arguments,
                                     const std::string& start_folder);

// Carries out the command line: opens the model or beeps. A model path that does not exist (nor
// its folder) is named ("<path> does not exist.") and nothing opens or is written. Where a journal
// of a change of that model stands in its folder (its model file may wait at a hidden name), the
// opening goes ahead as Open Model's, its recovery first: the model opens once the model file
// stands, and is named as not existing where the recovery leaves none. Every step is guarded.
void Open_Command_Line_Model(const std::vector<std::string>& arguments, const std::string& start_folder);

} // namespace qx::core
