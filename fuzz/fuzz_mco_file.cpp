// The property-zone file ".mco": read, every zone field of every line taken, completed to the
// current zone count as File > Open does, and written back.

#include "fuzz_support.h"

#include "core/formats/default_settings_files.h"
#include "core/formats/mco_file.h"
#include "core/state/state.h"
#include "platform/numbers.h"

using namespace qx;
using namespace qx::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& folder = fuzz::begin_input();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string path = fuzz::put_file("Model.mco", input);
    Set_Model_Paths((folder / "Model.qx1").string());
    fuzz::as_user([&] {
        Mco_File f = Read_Mco_File(path);
        for (int line = 1; line <= Mco_Line_Count; ++line)
            for (int zone = 1; zone <= 15; ++zone)
                read_single(Mco_Field(f, line, zone));
        int refused = 0;
        if (Extend_Mco_File(f, 15, &refused) == Mco_Extension::Extended) Write_Mco_File(path, f, true);
    });
    fuzz::put_file("Model.mco", input);
    fuzz::as_user([&] { TERVAN_REWRITE_MCO((folder / "Model.qx1").string()); });
    return 0;
}
