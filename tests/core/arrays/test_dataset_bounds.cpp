/*
 * Checks on a grid of two layers that storing or reading layer 3 raises an error and that the
 * refused store leaves the file's bytes alone.
 */
#include "core/arrays/dataset_file.h"
#include "dataset_fixture.h"

namespace {

using qx::test::DatasetFixture;
using namespace qx;
using namespace qx::core;

class DatasetBoundsTest : public DatasetFixture {};

TEST_F(DatasetBoundsTest, ALayerBeyondTheBlockNeverReachesTheNextPeriod) {
    VbArray<float, 3> v({0, 3}, {0, 2}, {1, 1});
    v.fill(5);
    std::int16_t ok = 0;
    Copy_Array_Data(10, 1, 1, 1, v, ok, 0); // a 3 x 2 x 2 grid: layers 1 and 2 only
    // Taken after a valid store, so the comparison below also catches bytes written before the
    // error.
    const std::string before = bytes("model.hea");
    try {
        Copy_Array_Data(10, 1, 1, 3, v, ok, 0);
        FAIL() << "layer 3 was stored";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 9);
    }
    EXPECT_EQ(bytes("model.hea"), before);
    float value = 0;
    EXPECT_THROW(Read_Array_Header(10, 1, 1, 1, 3, value, -1, ok), RuntimeError);
}

} // namespace
