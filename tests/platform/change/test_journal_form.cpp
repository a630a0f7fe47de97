// The journal of a change as text: the writer's form with prints, the earlier form still read,
// anything else never taken for one of ours; and the writer's lock held from before its name until
// after its removal.

#include "change_fixture.h"
#include "platform/change/fingerprint.h"
#include "platform/change/journal_file.h"
#include "platform/change/journal_format.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace qx;
using namespace qx::test;

namespace {

// The journal's form is the writer's own, or the earlier one of the present program; anything
// else is not one of ours, and reading stops at the first entry that shows it.
TEST(ReplaceJournalForm, AJournalOfAnyOtherFormIsNotOurs) {
    const std::string head = "Quorvex file replacement journal 2\nmodel m.qx1\nid h.1.2\ndisk 1 2049 77 1\n";
    const std::string earlier = "Quorvex file replacement journal\nmodel m.qx1\nid h.1.2\ndisk 0 2049 77\n";
    const std::string none = "0\t0\t0\t0";
    const std::string p1 = "00000000000000AB", p2 = "FFFFFFFFFFFFFFFF";
    // Each file with its inode number, size, modification time and print.
    const std::string per =
        "old m.per\t.m.per.old.h.1.2\t11\t100\t1700000000\t5\t12\t200\t1700000001\t999999999\t" + p1 + "\t" +
        p2 + "\n";
    const std::string per_earlier =
        "old m.per\t.m.per.old.h.1.2\t11\t100\t1700000000\t5\t12\t200\t1700000001\t999999999\n";
    const auto new_l = [&](const std::string& file, const std::string& prints) {
        return head + "new m.l\t.m.l.old.h.1.2\t" + none + "\t" + file + "\t" + prints + "\nend\n";
    };
    const struct {
        const char* what;
        std::string text;
        bool readable, ours;
    } rows[] = {
        {"the writer's form",
         head + "staged\n" + per + "new m.l\t.m.l.old.h.1.2\t" + none + "\t13\t7\t-3\t0\t-\t" + p1 +
             "\ngone m.xy\t.m.xy.old.h.1.2\t14\t1\t2\t3\t" + none + "\t" + p2 + "\t-\nend\n",
         true, true},
        {"the earlier form", earlier + per_earlier + "end\n", true, true},
        {"the earlier form's entry in this form", head + per_earlier + "end\n", false, true},
        {"this form's entry in the earlier form", earlier + per + "end\n", false, true},
        {"this form without its disk line",
         "Quorvex file replacement journal 2\nmodel m.qx1\nid h.1.2\n" + per + "end\n", true, false},
        {"a disk line of the earlier form",
         "Quorvex file replacement journal 2\nmodel m.qx1\nid h.1.2\ndisk 1 2 3\n" + per + "end\n", true,
         false},
        {"a staged line in the earlier form", earlier + "staged\n" + per_earlier + "end\n", true, false},
        {"a staged line after an entry", head + per + "staged\nend\n", true, false},
        {"a new file without its print", new_l("13\t7\t1\t0", "-\t-"), true, false},
        {"a print of no file", new_l("13\t7\t1\t0", p1 + "\t" + p2), true, false},
        {"a print in lower case", new_l("13\t7\t1\t0", "-\t00000000000000ab"), true, false},
        {"a print of fifteen digits", new_l("13\t7\t1\t0", "-\t000000000000000"), true, false},
        {"a whole second of nanoseconds", new_l("13\t7\t1\t1000000000", "-\t" + p1), true, false},
        {"a size that is no number", new_l("13\t-7\t1\t0", "-\t" + p1), true, false},
        {"a new file recorded without its number", new_l("0\t7\t1\t0", "-\t" + p1), true, false},
        {"eleven fields", head + "new m.l\t.m.l.old.h.1.2\t" + none + "\t13\t7\t1\t0\t-\nend\n", false, true},
        {"a target named twice",
         head + per + "new m.per\t.m.per.old.h.1.3\t" + none + "\t13\t7\t1\t0\t-\t" + p1 + "\nend\n", true,
         false},
        {"two files whose names differ in case only",
         head + per + "gone M.PER\t.M.PER.old.h.1.2\t13\t101\t1700000000\t5\t" + none + "\t" + p1 +
             "\t-\nend\n",
         true, true},
        {"two spellings of one size, time and print",
         head + per + "gone M.PER\t.M.PER.old.h.1.2\t13\t100\t1700000000\t5\t" + none + "\t" + p1 +
             "\t-\nend\n",
         true, false},
        {"text after the end", head + per + "end\nmore\n", true, false},
        {"a second disk line", head + "disk 1 2049 77 1\n" + per + "end\n", true, false},
        {"a model line after an entry", head + per + "model m.qx1\nend\n", true, false},
        {"a lone %", head + "old m%.per\tx\t" + none + "\t" + none + "\t-\t-\nend\n", true, false},
        {"no end", head + per, false, true},
        {"another first line", "Quorvex file replacement journal 3\nmodel m.qx1\nid h.1.2\nend\n", false,
         true},
    };
    for (const auto& row : rows) {
        const JournalContents c = parse_journal(row.text, "/f");
        EXPECT_EQ(c.readable, row.readable) << row.what;
        if (row.readable) {
            EXPECT_EQ(c.ours, row.ours) << row.what;
        }
    }
    const JournalContents c = parse_journal(rows[0].text, "/f");
    ASSERT_EQ(c.entries.size(), 3u);
    EXPECT_TRUE(c.staged);
    EXPECT_EQ(c.disk, (DiskFacts{true, true, 2049, 77}));
    EXPECT_EQ(c.entries[0].target, fs::path("/f/m.per"));
    EXPECT_EQ(c.entries[0].old_file, (FileId{11, 100, 1700000000, 5}));
    EXPECT_EQ(c.entries[0].new_file, (FileId{12, 200, 1700000001, 999999999}));
    EXPECT_EQ(c.entries[0].old_print, 0xABu);
    EXPECT_EQ(c.entries[0].new_print, 0xFFFFFFFFFFFFFFFFu);
    EXPECT_EQ(c.entries[1].new_file, (FileId{13, 7, -3, 0}));
    EXPECT_FALSE(c.entries[1].old_print);
    EXPECT_TRUE(c.entries[2].gone);
    // Written again, it reads the same.
    EXPECT_EQ(journal_bytes(c, "/f"), rows[0].text);
    const JournalContents e = parse_journal(rows[1].text, "/f");
    ASSERT_EQ(e.entries.size(), 1u);
    EXPECT_EQ(e.form, JournalForm::Looks);
    EXPECT_EQ(e.entries[0].form, JournalForm::Looks);
    EXPECT_FALSE(e.entries[0].old_print);
    EXPECT_EQ(e.disk, (DiskFacts{false, false, 2049, 77}));

    // 200,000 entries: the one refused, or the one repeated, is the last read.
    std::string big = head;
    for (int i = 0; i < 200000; ++i)
        big += "new m.e" + std::to_string(i % 3 == 2 ? 0 : i) + "\t.m.e" + std::to_string(i) +
               ".old.h.1.2\t" + none + "\t1\t2\t3\t4\t-\t" + p1 + "\n";
    big += "end\n";
    int read = 0;
    EXPECT_FALSE(parse_journal(big, "/f", [&](const JournalContents&, const JournalEntry&) {
                     return ++read < 2;
                 }).ours);
    EXPECT_EQ(read, 2);
    EXPECT_EQ(parse_journal(big, "/f").entries.size(), 3u); // the third names m.e0 again
}

// One reader and one writer for the numbers a record holds of a disk and of a file.
TEST(ReplaceJournalForm, TheDiskLineAndARecordedFileReadBackAsWritten) {
    for (const DiskFacts& d :
         {DiskFacts{true, false, 1, 2}, DiskFacts{false, true, 18446744073709551615u, 0}}) {
        EXPECT_EQ(parse_disk_fields(disk_fields(d, true)), d);
        DiskFacts without = d;
        without.times = false;
        EXPECT_EQ(parse_disk_fields(disk_fields(d, false)), without);
    }
    for (const char* bad : {"", "1 2", "2 1 1", "1 1 1 2", "1 -1 1", "1 1 1 1 1", "1  1 1", "1 1 1 "})
        EXPECT_FALSE(parse_disk_fields(bad)) << bad;
    const FileId f{5, 6, -7, 8};
    EXPECT_EQ(parse_file_id_fields(file_id_fields(f, ' '), ' '), f);
    std::string_view rest;
    EXPECT_EQ(parse_file_id_fields(file_id_fields(f, '\t') + "\tmore", '\t', &rest), f);
    EXPECT_EQ(rest, "more");
    EXPECT_FALSE(parse_file_id_fields(file_id_fields(f, ' ') + " more", ' '));
    EXPECT_FALSE(parse_file_id_fields("1 2 3", ' '));
    EXPECT_FALSE(parse_file_id_fields("1 2 3 1000000000", ' '));
    EXPECT_EQ(fingerprint_from_text(fingerprint_text(0x0123456789ABCDEFu)), 0x0123456789ABCDEFu);
}

// A fingerprint is the same however the bytes are cut, and tells apart what differs in one byte,
// in their order or in their length.
TEST(Fingerprint, TheSameBytesGiveTheSamePrintHoweverTheyAreCut) {
    std::string bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += static_cast<char>(i * 37);
    const std::uint64_t whole = fingerprint_of(bytes);
    for (const std::size_t piece : {1u, 3u, 7u, 8u, 9u, 64u, 999u}) {
        Fingerprinter f;
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            f.add(std::string_view(bytes).substr(at, piece));
        EXPECT_EQ(f.value(), whole) << piece;
    }
    std::string other = bytes;
    other[500] = static_cast<char>(other[500] ^ 1);
    EXPECT_NE(fingerprint_of(other), whole);
    EXPECT_NE(fingerprint_of(bytes + '\0'), whole);
    EXPECT_NE(fingerprint_of(std::string(8, '\0')), fingerprint_of(std::string(16, '\0')));
    EXPECT_NE(fingerprint_of(""), fingerprint_of(std::string(1, '\0')));
}

// The writer holds its journal's lock from before the journal has its name until after it is
// removed: another open description meets it at both ends.
TEST(ReplaceJournal, TheWritersLockIsHeldFromBeforeItsNameUntilAfterItsRemoval) {
    static fs::path folder;
    static std::vector<std::string> seen;
    TempDir dir;
    make_old(dir.path());
    folder = dir.path();
    seen.clear();
    Replace_Step_Hook = [](ChangeStep step) {
        // The journal before its naming (a temporary file of the model), and before its removal.
        for (const auto& e : fs::directory_iterator(folder)) {
            const auto w = parse_work_name(e.path().filename().string());
            const bool naming = step == ChangeStep::Rename && w && w->kind == WorkKind::Temporary &&
                                read_bytes(e.path()).starts_with("Quorvex file replacement journal");
            const bool removal = step == ChangeStep::Remove && w && w->kind == WorkKind::Journal;
            if (!naming && !removal) continue;
            const int fd = ::open(e.path().c_str(), O_RDWR | O_CLOEXEC);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            const bool refused = ::fcntl(fd, F_OFD_SETLK, &lock) != 0 && errno == EAGAIN;
            ::close(fd);
            seen.push_back(std::string(naming ? "naming" : "removal") + (refused ? " locked" : " free"));
        }
        return 0;
    };
    replace_model(dir.path());
    Replace_Step_Hook = nullptr;
    // Locked at its naming, at each removal of the change's end (the four asides go while it
    // stands) and at its own removal.
    EXPECT_EQ(seen, (std::vector<std::string>{"naming locked", "removal locked", "removal locked",
                                              "removal locked", "removal locked", "removal locked"}));
    EXPECT_EQ(tree_bytes(dir.path()), kNew);
}

} // namespace
