// A whole model folder opened as File > Open opens it: the input holds the model file and its
// companion files in this order, split at separator lines (fuzz_support.h): ".qx1" (".kd5" when
// the first part begins with "K"), ".xy", ".l", ".TRN", ".pol", ".upl", ".ppl", ".mco", ".typ" and
// the vertical conductivity ".lea" that the conversion of a KD model reads. An empty part is a
// missing file.

#include "fuzz_support.h"

#include "core/arrays/dataset_numbers.h"
#include "core/startup/open_model.h"
#include "core/state/state.h"
#include "writer/kd2qx.h"

using namespace qx;
using namespace qx::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::begin_input();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto parts = fuzz::split_parts(input, 10);
    const bool kd = !parts[0].empty() && parts[0][0] == 'K';
    const char* names[] = {kd ? "Model.kd5" : "Model.qx1",
                           "Model.xy",
                           "Model.l",
                           "Model.TRN",
                           "Model.pol",
                           "Model.upl",
                           "Model.ppl",
                           "Model.mco",
                           "Model.typ",
                           "Model.lea"};
    std::string model;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].empty() && i > 0) continue;
        const std::string path = fuzz::put_file(names[i], parts[i]);
        if (i == 0) model = path;
    }
    Init_File_Extensions();
    fuzz::as_user([&] {
        if (!Model_File_Accepted(model)) return;
        // An opening that stops (its model file refused after all) writes nothing.
        const auto before = fuzz::folder_snapshot();
        std::int16_t ok = 0;
        Open_Model(model, names[0], ok);
        if (!ok) fuzz::expect_folder_unchanged(before, "A refused opening");
        if (ok) writer::Offer_KD_Conversion(); // as the commands that open a model do
    });
    return 0;
}
