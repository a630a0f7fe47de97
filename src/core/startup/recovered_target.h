#pragma once
// The commands that write a model over a name (New Model, Save As, Import) after their recovery: a
// model file the recovery made stand again at that name is replaced only on the user's word.

#include <filesystem>
#include <functional>
#include <string>

namespace qx::core {

// The replace question of New Model and Save As about the model file `found`: "<found> already
// exists. Do you want to replace it?" (Yes/No, default No) titled `title`; true on Yes.
bool Confirm_Replace(const std::filesystem::path& found, const std::string& title);

// Whether the command titled `title` that writes the model `FileName` may go on once its recovery
// (Recover_Model_Files) has run. Where the model file stands at its name now (in any spelling the
// case rule finds, looked up where the command writes, as Existing_Target looks) while its replacing
// was not confirmed when the command's dialog returned (`confirmed` false: no file stood there then,
// so its question was never asked), the recovery made it stand: `replace` asks the command's own
// question about the file found, and only its Yes goes on; No ends the command, nothing written,
// with "<model> stands again; open it with File > Open Model.". Where no model file stands, or its
// replacing was confirmed, the command goes on without a word. A look that is refused raises its
// refusal, never taken for no file: the command stops with its words, writing nothing.
bool Replace_Recovered_Model(const std::string& FileName, bool confirmed,
                             const std::function<bool(const std::filesystem::path& found)>& replace,
                             const std::string& title);

} // namespace qx::core
