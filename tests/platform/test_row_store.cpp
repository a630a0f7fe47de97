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

// The table's read requests against a store of ten rows (and an empty one): which rows a request
// delivers and where it puts the approximate position (-5: left as the table passed it).
TEST(RowStore, ReadRequestsByStartAndOffset) {
    RowStore ten(1);
    for (int r = 0; r < 10; ++r)
        ten.AddData({r});
    const RowStore empty(1);
    struct Case {
        const RowStore* store;
        RowStore::Bookmark start;
        int offset, count;
        std::vector<QString> rows;
        int approximate;
    };
    const Case cases[] = {
        {&ten, std::nullopt, 1, 3, {" 0", " 1", " 2"}, 0},
        {&ten, std::nullopt, -3, 5, {" 7", " 8", " 9"}, 7},
        {&ten, std::nullopt, -1, 5, {" 9"}, 9},
        {&ten, std::nullopt, 0, 5, {}, -5},
        {&ten, " 7", 0, 5, {" 7", " 8", " 9"}, 7},
        {&ten, " 9", 1, 5, {}, -5},
        {&ten, "abc", 0, 1, {" 0"}, 0},
        {&ten, " 2.5", 0, 1, {" 2"}, 2},
        {&ten, " 3.5", 0, 1, {" 4"}, 4},
        {&ten, " 1 2", -4, 1, {" 8"}, 8},
        {&empty, std::nullopt, 1, 5, {}, -5},
        {&empty, " 0", 0, 5, {}, -5},
    };
    for (const Case& c : cases) {
        int approximate = -5;
        const std::string label =
            (c.start ? c.start->toStdString() : "Null") + " " + std::to_string(c.offset);
        EXPECT_EQ(c.store->ReadData(c.start, c.offset, c.count, &approximate), c.rows) << label;
        EXPECT_EQ(approximate, c.approximate) << label;
    }
    RowStore thirteen(1);
    thirteen.reset(13);
    EXPECT_EQ(thirteen.IndexFromBookmark(" 12", -2), 10);
    EXPECT_EQ(ten.IndexFromBookmark(" 10", 0), RowStore::kInvalidRow);
    EXPECT_FALSE(empty.GetUserData(" 0", 0).isValid());
    EXPECT_FALSE(empty.GetUserData(std::nullopt, 1).isValid());
}

// The numeric store of the mass-balance table: a written text becomes its leading number in
// double; a failed cell of a write leaves the row's other cells stored.
TEST(RowStore, NumericStoreKeepsTheLeadingNumber) {
    RowStore s(3);
    s.set_numeric(true);
    s.AddData({});
    struct Case {
        QVariant written;
        double stored;
    };
    const Case cases[] = {{QString("12.5 m³"), 12.5},  {QString("1O"), 1},       {QString("abc"), 0},
                          {QString(" - 2.5e1x"), -25}, {QString(""), 0},         {QVariant(7.25), 7.25},
                          {QVariant(-1), -1},          {QString("1E-20"), 1e-20}};
    for (const Case& c : cases) {
        ASSERT_TRUE(s.StoreUserData(" 0", 1, c.written)) << c.written.toString().toStdString();
        const QVariant v = s.cell(0, 1);
        EXPECT_EQ(v.typeId(), QMetaType::Double) << c.written.toString().toStdString();
        EXPECT_EQ(v.toDouble(), c.stored) << c.written.toString().toStdString();
    }
    // A decimal comma or a thousands point would be read as another number: refused, the cell kept.
    for (const char* typed : {"1,5", ",5", "-,5", "1.000.5", "1.000.000"}) {
        EXPECT_FALSE(s.StoreUserData(" 0", 1, QString(typed))) << typed;
        EXPECT_EQ(s.cell(0, 1).toDouble(), 1e-20) << typed;
    }
    // An added row stores its defaults as numbers too.
    s.set_default(2, QString("4 days"));
    ASSERT_TRUE(s.AddData({QString("3")}));
    EXPECT_EQ(s.cell(1, 0).toDouble(), 3);
    EXPECT_EQ(s.cell(1, 2).toDouble(), 4);

    // Without the mode the text is kept as written.
    RowStore plain(1);
    plain.AddData({QString("12.5 m")});
    EXPECT_EQ(plain.cell(0, 0).toString(), "12.5 m");

    // A refused cell fails the write; the cells after it are stored all the same.
    s.accept = [](int, int col, const RowStore::Cell&) { return col != 0; };
    EXPECT_FALSE(s.WriteData(" 0", {QString("9"), QVariant(), QString("8")}));
    EXPECT_EQ(s.cell(0, 0).toDouble(), 0);
    EXPECT_EQ(s.cell(0, 2).toDouble(), 8);
}
