/*
 * Tests a model path as text alone, without looking at the disk, and each refusal shows one
 * message box before returning false.
 */
#include "core/startup/model_path_check.h"

#include "platform/ui.h"

namespace qx::core {

std::size_t Control_Character_Position(const std::string& path) {
    std::size_t position = 0;
    for (const char c : path) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        // A UTF-8 continuation byte belongs to the character before it.
        if ((byte & 0xC0) != 0x80) ++position;
        // The count already includes this character, so a hit is never 0: "é" then a tab gives 2.
        if (byte < 0x20 || byte == 0x7F) return position;
    }
    return 0;
}

bool Model_Path_Accepted(const std::string& path, const std::string& title) {
    const std::size_t at = Control_Character_Position(path);
    if (at == 0) return true;
    ui().message_box("The path " + path + " holds a control character at position " + std::to_string(at) +
                         "; choose another name.",
                     MsgButtons::OK, MsgIcon::Exclamation, title);
    return false;
}

bool Model_Name_Accepted(const std::string& path, const std::string& title) {
    const std::size_t slash = path.rfind('/');
    // A path ending in "/" leaves an empty name, which is accepted.
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.find_first_of(" \t") == std::string::npos) return true;
    ui().message_box("The simulator cannot read a model name with a blank; choose another name: " + name,
                     MsgButtons::OK, MsgIcon::Exclamation, title);
    return false;
}

} // namespace qx::core
