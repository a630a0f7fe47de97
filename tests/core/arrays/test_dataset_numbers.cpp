/*
 * Checks what a dataset number stands for: its file extension, whether it keeps a single layer,
 * and which numbers count as data. The last test follows the extension on to a path in the model
 * folder, and its steps depend on their order, since each file written changes what the next
 * lookup can find.
 */
#include "core/arrays/dataset_fixture.h"

#include "core/arrays/dataset_numbers.h"

namespace {

using qx::test::error_of;

using namespace qx::core;
using DatasetNumbers = qx::test::DatasetFixture;

TEST_F(DatasetNumbers, ExtensionTableAtItsRangeEdges) {
    const auto& ext = state().Array_Extension;
    struct Case {
        int n;
        const char* ext;
    };
    // Neighbours on both sides of a change in the rule: 1400 still gives its own number, 1401
    // gives ".per"; 1445 gives ".td5", 1446 gives nothing.
    for (const Case& c :
         {Case{0, ""},    {1, ".x"},      {3, ".top"},     {35, ""},        {63, ".63"},     {69, ".69"},
          {70, ".wal"},   {99, ""},       {100, ""},       {101, ""},       {103, ".toz"},   {125, ".s1z"},
          {163, ".163"},  {169, ".169"},  {199, ".tmp"},   {200, ".{t}"},   {201, ".201"},   {299, ".299"},
          {300, ".300"},  {400, ".400"},  {1201, ".1201"}, {1300, ".1300"}, {1301, ".1301"}, {1400, ".1400"},
          {1401, ".per"}, {1405, ".hbo"}, {1410, ".vz"},   {1411, ".1m"},   {1412, ".2m"},   {1430, ".20m"},
          {1437, ".qba"}, {1438, ""},     {1440, ""},      {1441, ".td1"},  {1445, ".td5"},  {1446, ""},
          {1505, ".hbz"}, {1511, ".1z"},  {1530, ".20z"},  {1541, ".tz1"},  {1545, ".tz5"},  {1546, ""},
          {2000, ""}})
        EXPECT_EQ(ext(c.n), c.ext) << c.n;
    for (int n = 1546; n <= 2000; ++n)
        EXPECT_EQ(ext(n), "") << n;
    for (int n = 1; n <= 2000; ++n)
        for (char ch : ext(n))
            EXPECT_FALSE(ch >= 'A' && ch <= 'Z') << n;
}

TEST_F(DatasetNumbers, SingleLayerDatasetsAndNumberGroups) {
    // An answer of -1 means one layer a block, 0 means all layers. Numbers outside the table, such
    // as -5 and 2001, answer 0 instead of raising an error.
    for (int n : {16, 21, 22, 25, 45, 47, 49, 84, 90, 230, 291, 11, 0, -5, 2001, 32767})
        EXPECT_EQ(Is_Transient_Array(static_cast<std::int16_t>(n)), 0) << n;
    for (int n : {17, 20, 23, 24, 46, 48, 85, 89, 231, 260, 261, 290})
        EXPECT_EQ(Is_Transient_Array(static_cast<std::int16_t>(n)), -1) << n;

    // Both ends of a range belong to it: 300 is in, 301 is out.
    for (int n : {1, 100, 201, 300, 1001, 1100, 1401, 1500})
        EXPECT_TRUE(is_data_number(n)) << n;
    for (int n : {0, 101, 200, 301, 400, 1501, 1600, 2000})
        EXPECT_FALSE(is_data_number(n)) << n;
}

TEST_F(DatasetNumbers, FileNamesAreFoundWithoutRegardToCase) {
    EXPECT_EQ(*dataset_file_name(3), file("model.top"));
    qx::test::write_bytes(file("model.TOP"), "x");
    EXPECT_EQ(*dataset_file_name(3), file("model.TOP"));

    // An empty extension names no file, never the bare stem.
    qx::test::write_bytes(file("model"), "stem");
    EXPECT_FALSE(dataset_file_name(35));
    // 1438 is inside the table but has no extension, hence error 52; 2001 is past its end, hence
    // error 9.
    EXPECT_EQ(error_of([] { dataset_file_required(1438); }), 52);
    EXPECT_EQ(error_of([] { dataset_file_name(2001); }), 9);
}

} // namespace
