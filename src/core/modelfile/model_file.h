#pragma once
// The model file (".qx1", or a sibling ".kd5" read and written in place): a profile file holding
// the model header, the grid position, the display settings, the map overlays, the base map, the
// settings carried for the sibling format and the status table.

#include <cstdint>
#include <memory>
#include <string>

namespace qx::core {

struct State;

// The version test on its own: reads [VERSION] NUMBER (default 5000) of the model file that
// `model_path` names and changes nothing. Below 5000 it shows "<file> is not a model file of KD 5."
// (stop icon, OK) and returns false. A file that is not empty but holds a zero byte, or in which
// none of the sections Write_Model_File writes is found (without regard to case), is no model
// file: "<model_path> is not a model file of QX 1 or KD 5." (stop icon, OK), false. A missing or
// empty file passes (it opens as a new model with the defaults).
bool Check_Model_Version(const std::string& model_path);

// Reads every key of the model file as Read_Model_File would, changing nothing: raises the error
// that reading would meet (6 with the section and key for a value out of range, also for grid
// counts of which one layer (4000 + 4 x NX x NY bytes) would not fit a dataset file; 9 for a
// negative count). Nothing but a RuntimeError leaves it.
void Verify_Model_File(const std::string& model_file);

// The grid counts of a model file ([DIMENSION] NX, NY, NZ).
struct Grid_Counts {
    std::int16_t ncol = 0, nrow = 0, nlay = 0;
};

// A model file read whole, with the grid arrays sized from its counts, not yet in the shared state.
class Model_File_Contents {
public:
    Model_File_Contents();
    ~Model_File_Contents();
    Model_File_Contents(Model_File_Contents&&) noexcept;
    Model_File_Contents& operator=(Model_File_Contents&&) noexcept;

    struct Data;

private:
    friend Model_File_Contents Load_Model_File(const std::string& model_file);
    friend void Apply_Model_File(Model_File_Contents contents);
    friend Grid_Counts Model_File_Grid(const Model_File_Contents& contents);
    std::unique_ptr<Data> d_;
};

// The first half of Read_Model_File (without the version test): reads and checks every key and
// sizes the grid arrays, changing nothing. Raises what Verify_Model_File raises, and 7 when the
// grid arrays cannot be sized; nothing but a RuntimeError leaves it.
Model_File_Contents Load_Model_File(const std::string& model_file);

// The second half: puts the contents into the shared state and sets the main window's display-mode
// items.
void Apply_Model_File(Model_File_Contents contents);

// The grid counts of a model file read whole, before they are the shared state's.
Grid_Counts Model_File_Grid(const Model_File_Contents& contents);

// Reads every section of `Model_File` into the shared state. `Success` is set true on entry and
// false only when the version test (asked for by `Check_Version`) fails. The whole file is read
// and the grid arrays sized before anything is changed (Load_Model_File, then Apply_Model_File):
// whatever it raises, the state and the main window stay as they were.
void Read_Model_File(std::int16_t& Success, std::int16_t& Check_Version);

// Writes every section from the shared state into `Model_File`: one read of the old file and one
// atomic replace. Unknown sections and keys keep their place. A failed write leaves the old file
// and raises 75.
void Write_Model_File();
// Gives the state its eight map overlays (rows 0 to 8) where it has fewer, as every read and write
// of the model file's keys does first.
void Ensure_Map_List(State& s);
// The bytes Write_Model_File would write, nothing written.
std::string Model_File_Bytes();
// What follows a save of the model file: a grid placed off its default position is marked moved.
// Write_Model_File calls it; a caller that puts Model_File_Bytes in place itself calls it after.
void Model_File_Saved();

// Clears the chosen groups of sibling package flags in memory; nothing is written.
void Clear_Model_Settings(std::int16_t Clear_Modflow_Flags, std::int16_t Clear_Mt3d_Flags,
                          std::int16_t Clear_Moc3d_Flags, std::int16_t Clear_Mt3dms_Flags);

// Clears the chosen groups of sibling package flags, then writes the model file.
void Save_Model_Settings(std::int16_t& Clear_Modflow_Flags, std::int16_t& Clear_Mt3d_Flags,
                         std::int16_t& Clear_Moc3d_Flags, std::int16_t& Clear_Mt3dms_Flags);

} // namespace qx::core
