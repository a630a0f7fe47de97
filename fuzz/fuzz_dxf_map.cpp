// The DXF map reader: the file of a map overlay entry read and drawn over the worksheet in the
// view, at the grid angle and with the entry's scale factor and shift that the first byte chooses.

#include "fuzz_support.h"
#include "fuzz_worksheet.h"

#include "core/state/state.h"
#include "display/worksheet/layers.h"

using namespace qx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const auto& folder = fuzz::begin_input();
    core::Map_Overlay m;
    fuzz::begin_worksheet((folder / "Model.qx1").string(), data[0], m);
    m.File = fuzz::put_file("map.dxf", std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    core::state().DXF_Map_List(1) = m;
    fuzz::as_user([] { display::Draw_DXF_Map(); });
    return 0;
}
