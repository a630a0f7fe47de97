#include "platform/qt/row_store.h"

#include <gtest/gtest.h>

using namespace qx;

namespace {

RowStore three_rows(std::vector<int>* told = nullptr) {
    RowStore s(2);
    if (told) s.row_count_changed = [told](int n) { told->push_back(n); };
    for (int r = 0; r < 3; ++r)
        s.AddData({QString("r%1").arg(r), QString::number(r)});
    return s;
}

} // namespace

TEST(RowStore, BookmarksAndIndices) {
    const RowStore s = three_rows();
    EXPECT_EQ(RowStore::MakeBookmark(0), " 0");
    EXPECT_EQ(RowStore::MakeBookmark(12), " 12");
    struct Case {
        RowStore::Bookmark b;
        int offset, index;
    };
    const Case cases[] = {{std::nullopt, 1, 0},
                          {std::nullopt, -1, 2},
                          {std::nullopt, 0, RowStore::kInvalidRow},
                          {" 1", 1, 2},
                          {" 2", 1, RowStore::kInvalidRow},
                          {" 0", -1, RowStore::kInvalidRow},
                          {"abc", 0, 0},
                          {" 1.5", 0, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(s.IndexFromBookmark(c.b, c.offset), c.index)
            << (c.b ? c.b->toStdString() : "Null") << c.offset;
    EXPECT_EQ(s.GetRelativeBookmark(" 0", 2), " 2");
    EXPECT_FALSE(s.GetRelativeBookmark(" 0", 3));
    EXPECT_FALSE(s.GetUserData(" 0", 2).isValid());
    EXPECT_FALSE(s.GetUserData(" 3", 0).isValid());
}

TEST(RowStore, ReadDeliversTheRowsThatExist) {
    const RowStore s = three_rows();
    int approximate = -1;
    const auto rows = s.ReadData(" 2", 0, 10, &approximate);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], " 2");
    EXPECT_EQ(approximate, 2);
    EXPECT_EQ(s.ReadData(std::nullopt, 1, 10).size(), 3u);
}

TEST(RowStore, DeleteMovesLaterRowsUpAndTellsTheCount) {
    std::vector<int> told;
    RowStore s = three_rows(&told);
    s.AddData({QString("r3"), QString("3")});
    RowStore::Bookmark b = " 1";
    s.DeleteData(b);
    EXPECT_TRUE(b);
    EXPECT_EQ(s.rows(), 3);
    EXPECT_EQ(s.cell(1, 0).toString(), "r2");
    EXPECT_EQ(s.cell(2, 0).toString(), "r3");
    EXPECT_EQ(s.IndexFromBookmark(" 3", 0), RowStore::kInvalidRow);
    RowStore::Bookmark none = " 7";
    s.DeleteData(none);
    EXPECT_FALSE(none);
    EXPECT_EQ(told.back(), 3);

    // Deleting the only row leaves none (one slot kept); the next add is row 0.
    RowStore one(1);
    one.row_count_changed = [&](int n) { told.push_back(n); };
    one.GetNewBookmark();
    EXPECT_TRUE(one.DeleteRow(" 0"));
    EXPECT_EQ(one.rows(), 0);
    EXPECT_EQ(one.slot_count(), 1);
    EXPECT_EQ(told.back(), 0);
    EXPECT_EQ(one.GetNewBookmark(), " 0");
}

TEST(RowStore, AddTakesDefaultsWriteChangesOnlyGivenCells) {
    RowStore s(3);
    s.set_default(0, QString("x"));
    s.set_default(2, QString("0"));
    const auto b = s.AddData({});
    ASSERT_TRUE(b);
    EXPECT_EQ(s.cell(0, 0).toString(), "x");
    EXPECT_FALSE(s.cell(0, 1).isValid());
    EXPECT_EQ(s.cell(0, 2).toString(), "0");
    EXPECT_TRUE(s.WriteData(b, {QVariant(), QString("mid"), QVariant()}));
    EXPECT_EQ(s.cell(0, 0).toString(), "x");
    EXPECT_EQ(s.cell(0, 1).toString(), "mid");
    EXPECT_FALSE(s.WriteData(" 5", {QString("a")}));

    // A refused store leaves the new row out.
    s.accept = [](int, int col, const RowStore::Cell& v) { return col != 1 || v.toString() != "bad"; };
    EXPECT_FALSE(s.AddData({QVariant(), QString("bad")}));
    EXPECT_EQ(s.rows(), 1);

    s.set_format(2, [](const RowStore::Cell& v) { return "<" + v.toString() + ">"; });
    EXPECT_EQ(s.display(0, 2), "<0>");
    EXPECT_EQ(s.display(0, 1), "mid");
}
