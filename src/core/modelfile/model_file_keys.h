#pragma once
// The keys of the model file in written order: section, key, value form, default and the variable
// each one is held in.

#include "core/state/state.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace qx::core {

enum class Key_Form {
    Integer,        // profile integer, 16 bits
    Flag,           // as Integer: -1 true, 0 false
    Long,           // text through the number reading, nearest integer, 32 bits
    Real,           // text through the number reading, single precision
    RoundedInteger, // text through the number reading, nearest integer, 16 bits
    Text            // text, blanks at both ends removed
};

using Key_Ref = std::variant<std::function<std::int16_t&(State&)>, std::function<std::int32_t&(State&)>,
                             std::function<float&(State&)>, std::function<std::string&(State&)>>;

struct Model_File_Key {
    std::string section;
    std::string key;
    Key_Form form;
    std::string default_text;
    std::size_t max_length; // characters the reader takes; npos for no limit
    Key_Ref ref;
    bool read = true; // false for keys that are written only
    // A value remap_from in the file reads as remap_to (no change while both are equal).
    std::int16_t remap_from = 0, remap_to = 0;
};

// Every key in written order, except [VERSION] NUMBER and [INFO] DESCRIPTION, which the reader and
// writer handle themselves.
const std::vector<Model_File_Key>& Model_File_Keys();

} // namespace qx::core
