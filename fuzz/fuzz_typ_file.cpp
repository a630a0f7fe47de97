// The run settings file ".typ": read and written back as the dialogs that replace their own lines
// do.

#include "fuzz_support.h"

#include "core/formats/typ_file.h"
#include "platform/numbers.h"

using namespace qx;
using namespace qx::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::begin_input();
    const std::string path =
        fuzz::put_file("Model.typ", std::string_view(reinterpret_cast<const char*>(data), size));
    fuzz::as_user([&] {
        Typ_File f = Read_Typ_File(path);
        for (const std::string& line : f.lines)
            read_number(line);
        Write_Typ_File(path, f);
    });
    return 0;
}
