// The profile-file readers: a model file (".qx1" or, for an input of odd length, ".kd5") opened as
// File > Open does (version test, verification, reading, the menu refresh's write), and the same
// bytes as the program settings file "qx.ini" and the model option file ".izv".

#include "fuzz_support.h"

#include "core/modelfile/model_file.h"
#include "core/services/settings_files.h"
#include "core/startup/open_model.h"
#include "core/state/state.h"

using namespace qx;
using namespace qx::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::begin_input();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string path = fuzz::put_file(size % 2 ? "Model.KD5" : "Model.qx1", input);

    fuzz::as_user([&] {
        const auto before = fuzz::folder_snapshot();
        if (!Model_File_Accepted(path)) {
            fuzz::expect_folder_unchanged(before, "A refused model file");
            return;
        }
        Set_Model_Paths(path);
        std::int16_t success = 0, check = -1;
        Read_Model_File(success, check);
        if (success) Write_Model_File();
    });

    const std::string settings = fuzz::put_file("qx.ini", input);
    fuzz::as_user([&] {
        GetModelPath(settings);
        GetHelpFormat(settings);
        SaveHelpFormat("CHM", settings);
    });
    fuzz::put_file("Model.izv", input);
    fuzz::as_user([] {
        Get_IZV_Data("CHEMISTRY", "MODEL");
        Save_IZV_Data("CHEMISTRY", "MODEL", "1");
    });
    return 0;
}
