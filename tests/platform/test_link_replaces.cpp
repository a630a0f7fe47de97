// Whole-file writes through links: a link into its own folder is written where it leads and kept,
// any other is replaced; a path lies in a folder part by part.

#include "change/change_fixture.h"
#include "platform/runtime_error.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qx;
using namespace qx::test;

namespace {

// A path lies in a folder part by part, whatever form the two are given in.
TEST(Files, APathLiesWithinAFolderPartByPart) {
    const struct {
        const char *path, *folder;
        bool within;
    } cases[] = {
        {"/x/model/a.per", "/x/model", true},
        {"/x/model", "/x/model", true},
        {"/x/model2/a.per", "/x/model", false},
        {"/x/model/a.per", "/x/model/", true},
        {"/x/model/a.per", "/x/model/.", true},
        {"/x/model/../other/a.per", "/x/model", false},
        {"/x/model/./a.per", "/x/sub/../model", true},
        {"/x/mod", "/x/model", false},
        {"/x/model/a.per", "", false},
        {"", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lies_within(c.path, c.folder), c.within) << c.path << " in " << c.folder;
}

// A link into its own folder; links that lead out are replaced (LinkWrites in the core tests).
TEST(ReplaceTogether, AWriteThroughALinkIntoItsFolderChangesTheLinkedFileAndKeepsTheLink) {
    TempDir dir;
    fs::create_directories(dir / "model" / "shared");
    const fs::path linked = dir / "model" / "shared" / "data.dat";
    const struct {
        const char* link;
        fs::path holds;
    } links[] = {
        {"abs.dat", linked},
        {"rel.dat", "shared/data.dat"}, // read from the link's folder, not the current one
        {"chain.dat", "rel.dat"},
    };
    for (const auto& l : links)
        fs::create_symlink(l.holds, dir / "model" / l.link);
    for (const Writer& w : kWriters) {
        for (const auto& l : links) {
            write_bytes(linked, "old");
            ::chmod(linked.c_str(), 0640);
            const Tree before = tree_bytes(dir.path());
            const std::string bytes = std::string("new through ") + l.link + " by " + w.name;
            w.write(dir / "model" / l.link, bytes);
            Tree expected = before;
            expected["model/shared/data.dat"] = bytes;
            EXPECT_EQ(tree_bytes(dir.path()), expected)
                << w.name << " " << l.link; // links kept, nothing left
            EXPECT_EQ(fs::status(linked).permissions() & fs::perms::all, fs::perms(0640)) << w.name;
        }
        // A link whose way leaves its folder, even to come back to the same file, is replaced.
        write_bytes(linked, "old");
        fs::create_symlink("../model/shared/data.dat", dir / "model" / "parent.dat");
        const Tree before = tree_bytes(dir.path());
        w.write(dir / "model" / "parent.dat", "new");
        Tree expected = before;
        expected["model/parent.dat"] = "new";
        EXPECT_EQ(tree_bytes(dir.path()), expected) << w.name;
        fs::remove(dir / "model" / "parent.dat");
    }
}

TEST(Files, AFailedReplaceThroughALinkNamesTheLinkedFileAndKeepsTheLink) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    TempDir dir;
    fs::create_directories(dir / "model" / "ro");
    write_bytes(dir / "model" / "ro" / "data.dat", "old");
    fs::create_symlink("ro/data.dat", dir / "model" / "ro.dat");
    ::chmod((dir / "model" / "ro").c_str(), 0555);
    const Tree before = tree_bytes(dir.path());
    for (const Writer& w : kWriters) {
        std::string text;
        try {
            w.write(dir / "model" / "ro.dat", "new");
        } catch (const RuntimeError& e) {
            text = e.text();
        }
        EXPECT_NE(text.find(fs::canonical(dir / "model" / "ro" / "data.dat").string()), std::string::npos)
            << w.name << ": " << text;
        EXPECT_EQ(tree_bytes(dir.path()), before) << w.name;
    }
    ::chmod((dir / "model" / "ro").c_str(), 0755);
}

} // namespace
