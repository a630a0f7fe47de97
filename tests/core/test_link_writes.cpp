// Every way the program writes a file, against the links a model folder from someone else may hold:
// a symbolic link whose way stays in the folder is written where it leads and stays a link; any
// other symbolic link (one whose way leaves the folder, whatever it comes back to) is never
// followed for a write and nothing it leads to goes into one (a whole-file write or an
// append replaces it with a regular file holding only what is written, an update in place is
// refused naming it); a file with a second name outside is copied before it is changed in place.
// Nothing outside the folder is written, created or cut. With the model folder held as a root,
// neither the folder swapped for a link nor a link on the way takes a write elsewhere; and no open
// waits on a FIFO or a device.

#include "common/test_support.h"
#include "core/arrays/dataset_io.h"
#include "core/arrays/dataset_layout.h"
#include "core/errors/error_log.h"
#include "platform/binary_file.h"
#include "platform/case_lookup.h"
#include "platform/change/journal_format.h"
#include "platform/change/replace_together.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/profile.h"
#include "platform/scripted_ui.h"
#include "platform/settings_store.h"
#include "platform/text_file.h"
#include "platform/text_stream.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <span>

namespace {

namespace fs = std::filesystem;
using namespace qx;
using qx::test::read_bytes;
using qx::test::TempDir;
using qx::test::tree_bytes;
using qx::test::write_bytes;
using Tree = std::map<std::string, std::string>;

// How a writer changes its file.
enum class Use { Whole, Update, Append };

// Each writer changes the file `p` names; `expected` is what a file holding `old` holds after it.
struct Writer {
    const char* name;
    Use use;
    void (*write)(const fs::path& p);
    std::string (*expected)(const std::string& old);
};

std::string patched(const std::string& old) { // "XY" at offset 2
    std::string s = old;
    if (s.size() < 4) s.resize(4, '\0');
    s.replace(2, 2, "XY");
    return s;
}

const Writer kWriters[] = {
    {"atomic_write", Use::Whole, [](const fs::path& p) { atomic_write(p, "new"); },
     [](const std::string&) { return std::string("new"); }},
    {"ReplacingFile", Use::Whole,
     [](const fs::path& p) {
         ReplacingFile f(p);
         f.write("new");
         f.commit();
     },
     [](const std::string&) { return std::string("new"); }},
    {"replace_files_together", Use::Whole,
     [](const fs::path& p) {
         // The file is one of its model's own: a grouped replace writes no other.
         replace_files_together({{p, "new"}}, p.parent_path() / (p.stem().string() + ".qx1"));
     },
     [](const std::string&) { return std::string("new"); }},
    {"rewrite in place", Use::Whole, // as the printer opens a PDF file
     [](const fs::path& p) {
         const int fd = open_regular(file_to_write(p, WriteUse::Rewrite), O_WRONLY | O_CREAT | O_TRUNC, 0666);
         if (fd < 0) qx::raise(75);
         EXPECT_EQ(::write(fd, "new", 3), 3);
         ::close(fd);
     },
     [](const std::string&) { return std::string("new"); }},
    {"dataset in place", Use::Update,
     [](const fs::path& p) {
         auto f = core::dataset::OpenDataset::open(p, core::dataset::OpenDataset::Mode::Update);
         ASSERT_TRUE(f);
         f->write_entry(2, static_cast<std::int16_t>('X' | 'Y' << 8));
         f->close();
     },
     patched},
    {"binary file in place", Use::Update,
     [](const fs::path& p) {
         BinaryFile f(p, BinaryFile::Mode::Update);
         f.write_at(2, std::as_bytes(std::span("XY", 2)));
         f.close();
     },
     patched},
    {"append_to_file", Use::Append, [](const fs::path& p) { append_to_file(p, "+log"); },
     [](const std::string& old) { return old + "+log"; }},
    {"TextOut append", Use::Append,
     [](const fs::path& p) {
         TextOut out(p, TextOut::Mode::Append);
         out.print_line("log");
         out.close();
     },
     [](const std::string& old) { return old + "log\r\n"; }},
};

// What the files outside the model folder hold: none of it may reach a file of the folder.
constexpr const char* kSecret = "outside secret";

// A model folder beside a folder "outside", with each kind of link a folder from someone else may
// hold, planted afresh for every case.
struct PlantedFolder {
    TempDir root;
    fs::path model = root / "model", outside = root / "outside";
    struct Link {
        const char* name;
        fs::path holds;         // what a symbolic link holds; empty for the hard link
        const char* inside;     // the file below the folder it leads to; nullptr: leads out or nowhere
        bool held_only = false; // inside only when the model folder is held (else its own folder decides)
    };
    const std::vector<Link> links = {
        {"in.dat", "sub/data.dat", "sub/data.dat"},
        {"in_abs.dat", model / "sub" / "data.dat", "sub/data.dat"},
        {"in_chain.dat", "in.dat", "sub/data.dat"},
        {"sub/abs_up.dat", model / "top.dat", "top.dat", true}, // absolute, from a subfolder
        {"sub/abs_dot_dot.dat", model / "sub" / ".." / "top.dat", "top.dat", true},
        {"in_by_parent.dat", "../model/sub/data.dat", nullptr}, // its way leaves the folder
        {"out_and_back.dat", "../outside/back.dat", nullptr},   // leaves, and comes back
        {"abs_out_and_back.dat", model / "way" / ".." / "model" / "top.dat", nullptr},
        {"out.dat", "../outside/data.dat", nullptr}, // read into a write before
        {"out_abs.dat", outside / "data.dat", nullptr},
        {"dangling.dat", "../outside/created.dat", nullptr},
        {"dangling_folder.dat", "../missing/created.dat", nullptr},
        {"chain_out.dat", "hop.dat", nullptr},       // hop.dat leads out
        {"folder_hop.dat", "way/data.dat", nullptr}, // way is a link to the outside folder
        {"loop.dat", "loop2.dat", nullptr},
        {"hard.dat", "", "hard.dat"}, // a second name of outside/shared.dat
    };

    void plant() {
        fs::remove_all(model);
        fs::remove_all(outside);
        fs::create_directories(model / "sub");
        fs::create_directories(outside);
        write_bytes(model / "sub" / "data.dat", "inside data");
        write_bytes(model / "top.dat", "top data");
        write_bytes(outside / "data.dat", std::string(kSecret) + " data");
        write_bytes(outside / "shared.dat", "shared data");
        fs::create_symlink("../model/sub/data.dat", outside / "back.dat");
        fs::create_symlink("../outside/data.dat", model / "hop.dat");
        fs::create_symlink("../outside", model / "way");
        fs::create_symlink("loop.dat", model / "loop2.dat");
        for (const Link& l : links) {
            if (l.holds.empty())
                fs::create_hard_link(outside / "shared.dat", model / l.name);
            else
                fs::create_symlink(l.holds, model / l.name);
        }
    }
    // The files of the model folder that hold any of what the outside files hold.
    std::vector<std::string> leaked() const {
        std::vector<std::string> found;
        for (const auto& [name, bytes] : tree_bytes(model))
            if (bytes.find(kSecret) != std::string::npos) found.push_back(name);
        return found;
    }
};

// How a path below the model folder is resolved: by its path (no model open), beneath the held
// folder with openat2, or beneath it one part at a time (where the system refuses openat2).
enum class Resolve { ByPath, Held, Walked };

std::string resolve_name(const testing::TestParamInfo<Resolve>& i) {
    return i.param == Resolve::ByPath ? "ByPath" : i.param == Resolve::Held ? "Held" : "Walked";
}

// A folder held as the root of the opens below it while this lives (walked part by part when
// `walk`), as it is while a model is open.
struct HeldFolder {
    explicit HeldFolder(const fs::path& folder, bool walk = false) : walk_(walk), walks_(Root_Walk_Count) {
        Root_Walk_Only = walk;
        hold_root(folder);
    }
    ~HeldFolder() {
        release_root();
        Root_Open_Hook = nullptr;
        Root_Walk_Only = false;
    }
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
    // Whether a walked folder was walked (so that the walked rows test the walk).
    bool walked_as_asked() const { return !walk_ || Root_Walk_Count > walks_; }

private:
    bool walk_;
    std::uint64_t walks_;
};

// Holds `folder` (or none) as the case's way of resolving says.
void hold_for(std::optional<HeldFolder>& held, Resolve r, const fs::path& folder) {
    held.reset();
    if (r != Resolve::ByPath) held.emplace(folder, r == Resolve::Walked);
}

struct LinkTable : testing::TestWithParam<Resolve> {};
INSTANTIATE_TEST_SUITE_P(LinkWrites, LinkTable,
                         testing::Values(Resolve::ByPath, Resolve::Held, Resolve::Walked), resolve_name);

TEST_P(LinkTable, NoWriteLeavesTheFolderThroughALinkAndALinkIntoItStays) {
    PlantedFolder f;
    for (const Writer& w : kWriters) {
        for (const auto& l : f.links) {
            // A grouped replace writes only files in its model's own folder.
            if (std::string_view(w.name) == "replace_files_together" &&
                std::string_view(l.name).starts_with("sub/"))
                continue;
            f.plant();
            std::optional<HeldFolder> held;
            hold_for(held, GetParam(), f.model);
            const Tree outside_before = tree_bytes(f.outside);
            Tree expected = tree_bytes(f.model);
            const fs::path link = f.model / l.name;
            const std::string what = std::string(w.name) + " " + l.name;
            if (l.inside && (held || !l.held_only)) {
                expected[l.inside] = w.expected(expected[l.inside]);
                w.write(link);
            } else if (w.use == Use::Update) {
                // Refused before anything changes, naming the link.
                try {
                    w.write(link);
                    ADD_FAILURE() << what << ": not refused";
                } catch (const RuntimeError& e) {
                    EXPECT_EQ(e.number(), 75) << what;
                    EXPECT_EQ(e.text(), link.string() + " leads out of the model folder; copy the file it "
                                                        "leads to into the folder first.")
                        << what;
                }
            } else {
                // A new file holding only what was written.
                expected[l.name] = w.expected("");
                w.write(link);
            }
            EXPECT_EQ(tree_bytes(f.outside), outside_before) << what;
            EXPECT_EQ(tree_bytes(f.model), expected) << what; // links kept, nothing left
            EXPECT_EQ(f.leaked(), std::vector<std::string>{}) << what;
            EXPECT_EQ(fs::hard_link_count(f.outside / "shared.dat"), l.holds.empty() ? 1u : 2u) << what;
            if (held) {
                EXPECT_TRUE(held->walked_as_asked()) << what;
            }
        }
    }
}

// The copies the program makes of a file of the folder: over an older file (the editors' backup
// and working copies, grid refinement, KD conversion) and as a new file (Save As, New Model).
const struct Copier {
    const char* name;
    void (*copy)(const fs::path& from, const fs::path& to);
} kCopiers[] = {{"copy_replace", core::dataset::copy_replace}, {"copy_to_new_file", copy_to_new_file}};

// A copy is made from a link into the folder and refused from any other, before the copy exists.
// A new copy is never made through a link planted at its name.
TEST_P(LinkTable, ACopyFromALinkThatLeadsOutIsRefused) {
    PlantedFolder f;
    for (const Copier& c : kCopiers) {
        for (const auto& l : f.links) {
            f.plant();
            std::optional<HeldFolder> held;
            hold_for(held, GetParam(), f.model);
            const Tree outside_before = tree_bytes(f.outside);
            Tree expected = tree_bytes(f.model);
            const fs::path link = f.model / l.name;
            const fs::path copy = f.model / "copy.T10";
            const std::string what = std::string(c.name) + " " + l.name;
            if (l.inside && (held || !l.held_only)) {
                c.copy(link, copy);
                expected["copy.T10"] = expected[l.inside];
            } else {
                try {
                    c.copy(link, copy);
                    ADD_FAILURE() << what << ": not refused";
                } catch (const RuntimeError& e) {
                    EXPECT_EQ(e.number(), 75) << what;
                    EXPECT_EQ(e.text(), link_out_text(link)) << what;
                }
            }
            EXPECT_EQ(tree_bytes(f.outside), outside_before) << what;
            EXPECT_EQ(tree_bytes(f.model), expected) << what;
            EXPECT_EQ(f.leaked(), std::vector<std::string>{}) << what;
            if (held) {
                EXPECT_TRUE(held->walked_as_asked()) << what;
            }
        }
    }
    // A symbolic link planted at a new copy's name, dangling out or into the folder, takes nothing.
    for (const fs::path& holds : {fs::path("../outside/created.T10"), fs::path("sub/created.T10")}) {
        f.plant();
        std::optional<HeldFolder> held;
        hold_for(held, GetParam(), f.model);
        fs::create_symlink(holds, f.model / "planted.T10");
        const Tree outside_before = tree_bytes(f.outside), model_before = tree_bytes(f.model);
        EXPECT_EQ(
            test::error_of([&] { copy_to_new_file(f.model / "sub" / "data.dat", f.model / "planted.T10"); }),
            75)
            << holds;
        EXPECT_EQ(tree_bytes(f.outside), outside_before) << holds;
        EXPECT_EQ(tree_bytes(f.model), model_before) << holds;
    }
}

// Nothing a link out leads to is opened for a write, so a pipe or a device there hangs nothing: an
// update is refused, an append and a whole-file write replace the link.
TEST(LinkWrites, ALinkOutToWhatIsNoFileIsNeverOpened) {
    TempDir root;
    fs::create_directories(root / "model");
    fs::create_directories(root / "outside");
    ASSERT_EQ(::mkfifo((root / "outside" / "pipe").c_str(), 0600), 0);
    for (const fs::path& to : {root / "outside" / "pipe", fs::path("/dev/zero"), root / "outside"}) {
        const fs::path link = root / "model" / "x.dat";
        for (const Writer& w : kWriters) {
            fs::remove(link);
            fs::create_symlink(to, link);
            if (w.use == Use::Update) {
                EXPECT_EQ(test::error_of([&] { w.write(link); }), 75) << w.name << " " << to;
                EXPECT_TRUE(fs::is_symlink(link)) << w.name << " " << to;
            } else {
                w.write(link);
                EXPECT_FALSE(fs::is_symlink(link)) << w.name << " " << to;
                EXPECT_EQ(read_bytes(link), w.expected("")) << w.name << " " << to;
            }
            EXPECT_EQ(std::distance(fs::directory_iterator(root / "model"), {}), 1) << w.name; // no work file
        }
    }
    EXPECT_TRUE(fs::is_fifo(root / "outside" / "pipe"));
}

// The text of the run-time error `f` raises; empty when it raises none.
template <class F> std::string error_text_of(F&& f) {
    try {
        f();
    } catch (const RuntimeError& e) {
        return e.text();
    }
    return {};
}

// The model folder held as it is when a model is open, with openat2 or walked.
struct HeldTable : testing::TestWithParam<Resolve> {};
INSTANTIATE_TEST_SUITE_P(LinkWrites, HeldTable, testing::Values(Resolve::Held, Resolve::Walked),
                         resolve_name);

// A copy into a new file that fails leaves nothing of it: removed through the folder it was made
// in, also when the model folder was swapped for a link to another meanwhile.
TEST_P(HeldTable, AFailedCopyLeavesNothingOfItsDestination) {
    PlantedFolder f;
    const fs::path moved = f.root / "model.moved", other = f.root / "other";
    for (const bool swap : {false, true}) {
        f.plant();
        fs::remove_all(moved);
        fs::remove_all(other);
        fs::create_directories(other);
        write_bytes(other / "data.dat", "the user's own data");
        const HeldFolder held(f.model, GetParam() == Resolve::Walked);
        const Tree model_before = tree_bytes(f.model);
        static std::function<void()> at_write;
        at_write = [&] {
            if (!swap) return;
            fs::rename(f.model, moved);
            fs::create_symlink("other", f.model);
        };
        Whole_File_Write_Hook = [](const fs::path&) {
            at_write();
            return EIO;
        };
        const int number =
            test::error_of([&] { copy_to_new_file(f.model / "sub" / "data.dat", f.model / "copy.T10"); });
        Whole_File_Write_Hook = nullptr;
        EXPECT_NE(number, 0) << swap;
        EXPECT_EQ(tree_bytes(swap ? moved : f.model), model_before) << swap; // no copy.T10
        EXPECT_EQ(tree_bytes(other), (Tree{{"data.dat", "the user's own data"}})) << swap;
        EXPECT_TRUE(held.walked_as_asked()) << swap;
        if (swap) {
            fs::remove(f.model);
            fs::rename(moved, f.model);
        }
    }
}

// Each writer, with the model folder `w` held as it is when a model is open: the folder swapped for
// a link to another folder after it was opened; a subfolder on the way of a link into the folder
// swapped for a link out just before the open; an absolute link into the folder on the way; a link
// out on the way.
TEST_P(HeldTable, AHeldModelFolderTakesNoWriteElsewhere) {
    const bool walk = GetParam() == Resolve::Walked;
    TempDir root;
    const fs::path model = root / "w", moved = root / "w.moved", other = root / "other",
                   outside = root / "outside";
    const auto plant = [&] {
        for (const fs::path& p : {model, moved, other, outside})
            fs::remove_all(p);
        fs::create_directories(model / "sub");
        fs::create_directories(other);
        fs::create_directories(outside / "dir");
        write_bytes(model / "data.dat", "model data");
        write_bytes(model / "sub" / "data.dat", "inside data");
        write_bytes(model / "sub" / "demo.nml", "inside nml");
        write_bytes(other / "data.dat", "the user's own data");
        write_bytes(outside / "data.dat", "outside data");
        write_bytes(outside / "dir" / "demo.nml", "outside nml");
        fs::create_symlink("sub/demo.nml", model / "demo.nml");
        fs::create_symlink(model / "sub", model / "abs_way"); // absolute, into the folder
        fs::create_symlink("../outside", model / "way");
    };
    const std::string refusal = "The folder " + model.string() +
                                " is no longer the folder this model was opened from; nothing was "
                                "written. Open the model again.";
    for (const Writer& w : kWriters) {
        {
            plant();
            const HeldFolder held(model, walk);
            fs::rename(model, moved);
            fs::create_symlink("other", model);
            const Tree other_before = tree_bytes(other), moved_before = tree_bytes(moved);
            EXPECT_EQ(error_text_of([&] { w.write(model / "data.dat"); }), refusal) << w.name;
            EXPECT_EQ(tree_bytes(other), other_before) << w.name;
            EXPECT_EQ(tree_bytes(moved), moved_before) << w.name;
            fs::remove(model);
        }
        {
            plant();
            const HeldFolder held(model, walk);
            const Tree outside_before = tree_bytes(outside);
            bool swapped = false;
            Root_Open_Hook = [&](const fs::path&) {
                if (swapped) return;
                swapped = true;
                fs::rename(model / "sub", model / "sub.old");
                fs::create_symlink("../outside/dir", model / "sub");
            };
            test::error_of([&] { w.write(model / "demo.nml"); });
            EXPECT_TRUE(swapped) << w.name;
            EXPECT_EQ(tree_bytes(outside), outside_before) << w.name;
        }
        {
            plant();
            const HeldFolder held(model, walk);
            Tree expected = tree_bytes(model);
            expected["sub/data.dat"] = w.expected(expected["sub/data.dat"]);
            const Tree outside_before = tree_bytes(outside);
            w.write(model / "abs_way" / "data.dat");
            EXPECT_EQ(tree_bytes(model), expected) << w.name; // the link stays, nothing left
            EXPECT_EQ(tree_bytes(outside), outside_before) << w.name;
            EXPECT_TRUE(held.walked_as_asked()) << w.name;
        }
        {
            plant();
            const HeldFolder held(model, walk);
            const Tree model_before = tree_bytes(model), outside_before = tree_bytes(outside);
            EXPECT_NE(test::error_of([&] { w.write(model / "way" / "data.dat"); }), 0) << w.name;
            EXPECT_EQ(tree_bytes(outside), outside_before) << w.name;
            EXPECT_EQ(tree_bytes(model), model_before) << w.name;
            // Picked by the user, the folder the link leads out to (runs kept on another disk) is
            // written by its path, as any folder the user picks; no other stays so.
            user_picked(model / "way" / "picked.dat");
            Tree expected = outside_before;
            expected["data.dat"] = w.expected(expected["data.dat"]);
            EXPECT_EQ(error_text_of([&] { w.write(model / "way" / "data.dat"); }), "") << w.name;
            EXPECT_EQ(tree_bytes(outside), expected) << w.name;
            EXPECT_EQ(tree_bytes(model), model_before) << w.name;
            // A picked folder that leads below stays below: swapped for a link out, it takes
            // no write.
            user_picked(model / "sub" / "picked.dat");
            fs::rename(model / "sub", model / "sub.old");
            fs::create_symlink("../outside/dir", model / "sub");
            EXPECT_NE(test::error_of([&] { w.write(model / "sub" / "demo.nml"); }), 0) << w.name;
            EXPECT_EQ(tree_bytes(outside), expected) << w.name;
            hold_root(model); // held again: no pick stays
            EXPECT_NE(test::error_of([&] { w.write(model / "way" / "data.dat"); }), 0) << w.name;
        }
    }
}

// A copy opens its source once and copies what it opened: whatever a second program swaps for a
// link out just before that open (the source itself, a folder on the way of a link into the
// folder, the model folder) gives the refusal, never a byte from outside.
TEST(LinkWrites, ACopyTakesNoByteOfWhatIsSwappedInBeforeItsOpen) {
    TempDir root;
    const fs::path model = root / "w", moved = root / "w.moved", other = root / "other",
                   outside = root / "outside";
    const auto plant = [&] {
        for (const fs::path& p : {model, moved, other, outside})
            fs::remove_all(p);
        fs::create_directories(model / "sub");
        fs::create_directories(other);
        fs::create_directories(outside / "dir");
        write_bytes(model / "data.dat", "model data");
        write_bytes(model / "sub" / "data.dat", "inside data");
        write_bytes(other / "data.dat", std::string(kSecret) + " of the other folder");
        write_bytes(outside / "data.dat", std::string(kSecret) + " data");
        write_bytes(outside / "dir" / "data.dat", std::string(kSecret) + " dir data");
        fs::create_symlink("sub/data.dat", model / "in.dat");
    };
    const std::string swapped_folder = "The folder " + model.string() +
                                       " is no longer the folder this model was opened from; nothing "
                                       "was written. Open the model again.";
    const struct Swap {
        const char* name;
        const char* source;
        const char* at; // the swap is made just before the open of the path ending so
        std::function<void()> swap;
        std::string refusal;
    } swaps[] = {
        {"the source swapped for a link out", "data.dat", "data.dat",
         [&] {
             fs::rename(model / "data.dat", model / "data.old");
             fs::create_symlink("../outside/data.dat", model / "data.dat");
         },
         link_out_text(model / "data.dat")},
        {"a folder on the way of a link into the folder swapped for a link out", "in.dat", "in.dat",
         [&] {
             fs::rename(model / "sub", model / "sub.old");
             fs::create_symlink("../outside/dir", model / "sub");
         },
         link_out_text(model / "in.dat")}, // one open beneath the folder: the copy's source is named
        {"the model folder swapped for a link to another", "data.dat", "data.dat",
         [&] {
             fs::rename(model, moved);
             fs::create_symlink("other", model);
         },
         ""}, // refused; how depends on where the open found out
        {"the model folder swapped before the copy", "data.dat", nullptr,
         [&] {
             fs::rename(model, moved);
             fs::create_symlink("other", model);
         },
         swapped_folder},
    };
    for (const Copier& c : kCopiers) {
        for (const Swap& sw : swaps) {
            plant();
            const HeldFolder held(model);
            const std::string what = std::string(c.name) + ", " + sw.name;
            bool swapped = false;
            if (sw.at) {
                Copy_Source_Open_Hook = [&](const fs::path& p) {
                    if (swapped || !p.string().ends_with(sw.at)) return;
                    swapped = true;
                    sw.swap();
                };
            } else {
                sw.swap();
                swapped = true;
            }
            const fs::path copy = root / "copies" / "copy.T10";
            fs::remove_all(copy.parent_path());
            fs::create_directories(copy.parent_path());
            int number = 0;
            std::string text;
            try {
                c.copy(model / sw.source, copy);
            } catch (const RuntimeError& e) {
                number = e.number();
                text = e.text();
            }
            Copy_Source_Open_Hook = nullptr;
            EXPECT_TRUE(swapped) << what;
            EXPECT_EQ(number, 75) << what;
            if (!sw.refusal.empty()) {
                EXPECT_EQ(text, sw.refusal) << what;
            }
            EXPECT_FALSE(fs::exists(copy)) << what;
            EXPECT_EQ(std::distance(fs::directory_iterator(copy.parent_path()), {}), 0) << what;
        }
    }
    // A copy into a new file is made under no name that exists: a second name of a file outside
    // planted there is refused, never written through.
    plant();
    fs::create_directories(root / "copies");
    fs::create_hard_link(outside / "data.dat", root / "copies" / "planted.T10");
    const Tree outside_before = tree_bytes(outside);
    EXPECT_EQ(test::error_of([&] { copy_to_new_file(model / "data.dat", root / "copies" / "planted.T10"); }),
              75);
    EXPECT_EQ(tree_bytes(outside), outside_before);
}

// Every reader, with the model folder held: a link into the folder is read where it leads; any
// link whose way leaves the folder (also one that comes back into it, or one that dangles there:
// where it leads is never looked at) is refused with 75 naming it, before a byte is read; one in a
// circle reads nothing.
TEST_P(HeldTable, AReadThroughALinkOutIsRefusedNamingIt) {
    const struct {
        const char* name;
        std::string (*read)(const fs::path& p);
    } readers[] = {
        {"read_whole_file", [](const fs::path& p) { return read_whole_file(p); }},
        {"read_file_if_there", [](const fs::path& p) { return read_file_if_there(p).value_or("no file"); }},
        {"TextStream", [](const fs::path& p) { return TextStream(p).line_input(); }},
        {"TextIn", [](const fs::path& p) { return TextIn(p).line_input(); }},
        {"BinaryFile",
         [](const fs::path& p) {
             std::string bytes(11, '\0');
             BinaryFile(p, BinaryFile::Mode::Read).read_at(0, std::as_writable_bytes(std::span(bytes)));
             return bytes;
         }},
        {"OpenDataset",
         [](const fs::path& p) {
             auto f = core::dataset::OpenDataset::open(p, core::dataset::OpenDataset::Mode::Read);
             return std::string(f ? "opened" : "not opened");
         }},
        {"profile reader",
         [](const fs::path& p) { return std::string(ProfileFile(p).read_text("S", "k", "none", 255)); }},
    };
    PlantedFolder f;
    for (const auto& r : readers) {
        const std::uint64_t walks = Root_Walk_Count;
        for (const auto& l : f.links) {
            f.plant();
            const HeldFolder held(f.model, GetParam() == Resolve::Walked);
            const fs::path link = f.model / l.name;
            const std::string what = std::string(r.name) + " " + l.name;
            const std::string_view name = l.name;
            std::string got;
            int number = 0;
            std::string text;
            try {
                got = r.read(link);
            } catch (const RuntimeError& e) {
                number = e.number();
                text = e.text();
            }
            if (name == "loop.dat") {
                EXPECT_EQ(got.find("data"), std::string::npos) << what; // nothing read (missing, or refused)
            } else if (l.inside) {
                EXPECT_EQ(number, 0) << what << ": " << text;
                EXPECT_EQ(got, r.read(f.model / l.inside)) << what;
            } else {
                EXPECT_NE(number, 0) << what;
                EXPECT_EQ(got.find(kSecret), std::string::npos) << what;
                EXPECT_EQ(text, link_out_text(link)) << what;
            }
        }
        if (GetParam() == Resolve::Walked) {
            EXPECT_GT(Root_Walk_Count, walks) << r.name;
        }
    }
}

// "No file" is only the case rule finding no name and an open meeting none in a folder that is
// there; whatever else keeps a read from a file is raised naming it, never taken for no file.
TEST_P(HeldTable, ARefusedReadIsNeverNoFile) {
    TempDir root;
    const fs::path model = root / "w", other = root / "other";
    fs::create_directories(model);
    fs::create_directories(other);
    fs::create_directories(root / "outside");
    write_bytes(root / "outside" / "data.dat", "outside data");
    write_bytes(model / "M.dat", "one");
    write_bytes(model / "m.DAT", "two");
    write_bytes(other / "data.dat", "the other folder's data");
    fs::create_symlink("../outside/data.dat", model / "out.dat");
    fs::create_symlink("loop.dat", model / "loop.dat");
    ASSERT_EQ(::mkfifo((model / "pipe.dat").c_str(), 0600), 0);
    const HeldFolder held(model, GetParam() == Resolve::Walked);
    const auto outcome = [](const fs::path& p) {
        try {
            return read_file_if_there(p).value_or("no file");
        } catch (const RuntimeError& e) {
            return std::to_string(e.number()) + " " + e.text();
        }
    };
    EXPECT_EQ(outcome(model / "missing.dat"), "no file");
    EXPECT_EQ(outcome(model / "mM.dat"), "no file"); // two names in other cases, none preferred
    EXPECT_EQ(outcome(model / "M.dat"), "one");
    EXPECT_EQ(outcome(model / "sub" / "data.dat"),
              "76 Path not found: " + (model / "sub" / "data.dat").string());
    EXPECT_EQ(outcome(model / "out.dat"), "75 " + link_out_text(model / "out.dat"));
    EXPECT_EQ(outcome(model / "pipe.dat"), "75 Path/File access error: " + (model / "pipe.dat").string());
    EXPECT_EQ(outcome(model / "loop.dat"), "75 Path/File access error: " + (model / "loop.dat").string());
    // The folder swapped for a link to another that holds the name: refused, not read there.
    fs::rename(model, root / "w.moved");
    fs::create_symlink("other", model);
    EXPECT_EQ(outcome(model / "data.dat"), "75 The folder " + model.string() +
                                               " is no longer the folder this model was opened from; "
                                               "nothing was written. Open the model again.");
    EXPECT_EQ(outcome(model / "missing.dat").substr(0, 14), "75 The folder ");
}

// A model kept in the home folder holds it; the per-user settings below it, reached through a
// link out of it (as a dotfile manager leaves them), are written as before.
TEST(LinkWrites, TheUserSettingsBelowAHeldFolderKeepTheirOwnRule) {
    TempDir root;
    const fs::path home = root / "home", dotfiles = root / "dotfiles";
    fs::create_directories(home);
    fs::create_directories(dotfiles / "Quorvex");
    fs::create_symlink(dotfiles, home / ".config");
    const std::string saved = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    {
        const HeldFolder held(home);
        EXPECT_EQ(test::error_of([&] { atomic_write(settings_file("Quorvex"), "[Settings]\r\n"); }), 0);
        EXPECT_EQ(test::error_of([&] { atomic_write(home / ".config" / "elsewhere.ini", "x"); }), 75);
    }
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    EXPECT_EQ(read_whole_file(dotfiles / "Quorvex" / "Quorvex.ini"), "[Settings]\r\n");
    EXPECT_FALSE(fs::exists(dotfiles / "elsewhere.ini"));
}

// Every open for reading, appending or updating, against a FIFO no one writes, a link to one and a
// link to a device: each returns at once, refusing with 75 naming the file (a blocking open of the
// FIFO would never return, so the test ending at all is the proof). An append through the link to
// the device, a link out of the folder, replaces the link with a file holding only what it appends.
TEST(LinkWrites, AFifoOrADeviceIsRefusedNamingItNeverWaitedOn) {
    TempDir root;
    const fs::path folder = root / "model";
    fs::create_directories(folder);
    ASSERT_EQ(::mkfifo((folder / "pipe.nlo").c_str(), 0600), 0);
    const auto plant = [&] {
        fs::remove(folder / "to_pipe.nlo");
        fs::remove(folder / "zero.nlo");
        fs::create_symlink("pipe.nlo", folder / "to_pipe.nlo");
        fs::create_symlink("/dev/zero", folder / "zero.nlo");
    };
    const struct {
        const char* name;
        std::function<void(const fs::path&)> open;
        bool appends = false;
    } readers[] = {
        {"read_whole_file", [](const fs::path& p) { read_whole_file(p); }},
        {"result files, Import's source (TextStream)", [](const fs::path& p) { TextStream in(p); }},
        {"TextIn", [](const fs::path& p) { TextIn in(p); }},
        {"binary record file read", [](const fs::path& p) { BinaryFile f(p, BinaryFile::Mode::Read); }},
        {"binary record file update", [](const fs::path& p) { BinaryFile f(p, BinaryFile::Mode::Update); }},
        {"a copy's source", [](const fs::path& p) { read_copy_source(p); }},
        {"append_to_file (the error log)", [](const fs::path& p) { append_to_file(p, "line\r\n"); }, true},
        {"TextOut append",
         [](const fs::path& p) {
             TextOut out(p, TextOut::Mode::Append);
             out.print_line("line");
             out.close();
         },
         true},
    };
    for (const char* name : {"pipe.nlo", "to_pipe.nlo", "zero.nlo"}) {
        const fs::path p = folder / name;
        const bool leads_out = std::string_view(name) == "zero.nlo";
        for (const auto& r : readers) {
            plant();
            if (leads_out && r.appends) {
                EXPECT_EQ(test::error_of([&] { r.open(p); }), 0) << r.name << " " << name;
                EXPECT_FALSE(fs::is_symlink(p)) << r.name;
                EXPECT_EQ(read_whole_file(p), "line\r\n") << r.name;
                continue;
            }
            int number = 0;
            std::string text;
            try {
                r.open(p);
            } catch (const RuntimeError& e) {
                number = e.number();
                text = e.text();
            }
            EXPECT_EQ(number, 75) << r.name << " " << name;
            EXPECT_NE(text.find(folder.string()), std::string::npos) << r.name << " " << name << ": " << text;
        }
        plant();
        EXPECT_NE(error_text_of([&] { read_file_if_there(p); }).find(folder.string()), std::string::npos)
            << name;
        using core::dataset::OpenDataset;
        for (const auto mode : {OpenDataset::Mode::Read, OpenDataset::Mode::Update}) {
            bool refused = false;
            try {
                refused = !OpenDataset::open(p, mode);
            } catch (const RuntimeError&) {
                refused = true;
            }
            EXPECT_TRUE(refused) << name;
        }
        // The error log goes elsewhere rather than wait.
        core::Write_Log_Safely(folder, name, "line\r\n", false);
        // A whole-file write is refused naming the FIFO (a link out is replaced, as ever).
        if (leads_out) continue;
        const std::string refusal = std::string(error_text(75)) + ": " + (folder / "pipe.nlo").string();
        EXPECT_EQ(error_text_of([&] { atomic_write(p, "x"); }), refusal) << name;
        EXPECT_EQ(error_text_of([&] { ReplacingFile f(p); }), refusal) << name;
    }
    EXPECT_TRUE(fs::is_fifo(folder / "pipe.nlo"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 3); // no work file left
}

// The permission bits of `p` with the special ones (set-user-ID, set-group-ID, sticky).
mode_t mode_of(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// No file the program writes in the place of another, copies or makes private takes a set-user-ID,
// set-group-ID or sticky bit: a whole-file write takes the permission bits of the file it
// replaces, a change in place of a file with two names those of the file it copies first, a copy
// those of the file it replaces or, as a new file, its source's less the umask's (a 0644 source
// under umask 022 gives a 0644 copy, never the 0600 it is made with; a 0777 one a 0755 copy).
TEST(LinkWrites, NoFileWrittenOrCopiedTakesASpecialModeBit) {
    TempDir root;
    const fs::path model = root / "model", outside = root / "outside";
    const mode_t mask = ::umask(022);
    const struct Mode {
        mode_t before, after;
    } modes[] = {{04777, 0777}, {02775, 0775}, {07644, 0644}, {0644, 0644}};
    for (const bool held : {false, true}) {
        for (const Mode m : modes) {
            for (const Writer& w : kWriters) {
                fs::remove_all(model);
                fs::remove_all(outside);
                fs::create_directories(model);
                fs::create_directories(outside);
                const fs::path file = model / "demo.dat";
                write_bytes(file, "old data");
                // A change in place is of a file with a second name: it is made private first.
                const bool in_place = w.use != Use::Whole || std::string_view(w.name) == "rewrite in place";
                if (in_place) fs::create_hard_link(file, outside / "shared.dat");
                ASSERT_EQ(::chmod(file.c_str(), m.before), 0);
                std::optional<HeldFolder> folder;
                if (held) folder.emplace(model);
                w.write(file);
                const std::string what =
                    std::string(w.name) + " " + std::to_string(m.before) + " " + (held ? "held" : "by path");
                EXPECT_EQ(mode_of(file), m.after) << what;
                if (in_place) {
                    EXPECT_EQ(read_bytes(outside / "shared.dat"), "old data") << what;
                }
            }
            for (const Copier& c : kCopiers) {
                fs::remove_all(model);
                fs::create_directories(model);
                write_bytes(model / "from.dat", "copied data");
                ASSERT_EQ(::chmod((model / "from.dat").c_str(), m.before), 0);
                const bool over = std::string_view(c.name) == "copy_replace";
                if (over) { // over an older file: its bits
                    write_bytes(model / "to.dat", "older");
                    ASSERT_EQ(::chmod((model / "to.dat").c_str(), m.before), 0);
                }
                std::optional<HeldFolder> folder;
                if (held) folder.emplace(model);
                c.copy(model / "from.dat", model / "to.dat");
                EXPECT_EQ(read_bytes(model / "to.dat"), "copied data") << c.name;
                EXPECT_EQ(mode_of(model / "to.dat"), over ? m.after : m.after & ~mode_t{022})
                    << c.name << " " << m.before;
            }
        }
    }
    ::umask(mask);
}

// A file system that cannot store a file's mode (a FAT disk through FUSE refuses chmod) takes every
// write: the new file keeps the mode the file system gives. Only the mode of the program's own new
// file is tolerated so: any other failure of that fchmod refuses the write and leaves the old file.
TEST(LinkWrites, AFileSystemThatStoresNoModeTakesTheWrite) {
    TempDir root;
    const fs::path model = root / "model";
    static int failure = 0;
    New_File_Mode_Hook = [] { return failure; };
    for (const int error : {ENOSYS, EOPNOTSUPP, EPERM, EIO}) {
        failure = error;
        const bool taken = error != EIO;
        for (const Writer& w : kWriters) {
            if (w.use != Use::Whole || std::string_view(w.name) == "rewrite in place") continue;
            fs::remove_all(model);
            fs::create_directories(model);
            write_bytes(model / "demo.dat", "old data");
            const int number = test::error_of([&] { w.write(model / "demo.dat"); });
            const std::string what = std::string(w.name) + " " + std::to_string(error);
            EXPECT_EQ(number != 0, !taken) << what;
            EXPECT_EQ(read_bytes(model / "demo.dat"), taken ? "new" : "old data") << what;
            EXPECT_EQ(std::distance(fs::directory_iterator(model), {}), 1) << what; // no work file left
        }
        fs::remove_all(model);
        fs::create_directories(model);
        write_bytes(model / "from.dat", "copied data");
        EXPECT_EQ(test::error_of([&] { copy_to_new_file(model / "from.dat", model / "to.dat"); }) != 0,
                  !taken)
            << error;
        EXPECT_EQ(fs::exists(model / "to.dat"), taken) << error;
    }
    New_File_Mode_Hook = nullptr;
}

// A command keeps the held folder's listing for its many look-ups of missing names; every name made
// after the listing, by this program or by another one, is found all the same.
TEST(LinkWrites, AListingKeptWithinACommandSeesEveryNameMadeAfterIt) {
    TempDir root;
    const fs::path model = root / "w";
    fs::create_directories(model);
    write_bytes(model / "demo.qx1", "model");
    const CommandScope command;
    const HeldFolder held(model);
    EXPECT_FALSE(find_nocase(model / "demo.hea"));
    EXPECT_TRUE(listed_missing(model / "demo.hea")); // the listing is kept
    EXPECT_FALSE(listed_missing(model / "DEMO.QX1"));
    // Made by another program, by its path.
    write_bytes(model / "DEMO.HEA", "heads");
    EXPECT_FALSE(listed_missing(model / "demo.hea"));
    EXPECT_EQ(find_nocase(model / "demo.hea"), model / "DEMO.HEA");
    // Made, renamed and removed through this program.
    EXPECT_FALSE(find_nocase(model / "demo.por"));
    atomic_write(model / "Demo.Por", "porosity");
    EXPECT_EQ(find_nocase(model / "demo.por"), model / "Demo.Por");
    EXPECT_FALSE(find_nocase(model / "demo.sto"));
    ASSERT_EQ(root_rename(model / "Demo.Por", model / "demo.STO"), 0);
    EXPECT_EQ(find_nocase(model / "demo.sto"), model / "demo.STO");
    EXPECT_FALSE(find_nocase(model / "demo.por"));
    ASSERT_EQ(root_unlink(model / "demo.STO"), 0);
    EXPECT_FALSE(find_nocase(model / "demo.sto"));
}

// A question to the user ends the command's check of the held folder, as the return to the event
// loop does: a folder swapped while the user reads it is refused at the next look or open of the
// command, never taken for a folder without the file. Without a question the command goes on
// beneath the folder it checked.
TEST(LinkWrites, AQuestionEndsTheCommandsCheckOfTheHeldFolder) {
    TempDir root;
    const fs::path model = root / "w", moved = root / "w.moved", other = root / "other";
    fs::create_directories(model);
    fs::create_directories(other);
    write_bytes(model / "demo.hea", "the real heads");
    const std::string refusal = "The folder " + model.string() +
                                " is no longer the folder this model was opened from; nothing was "
                                "written. Open the model again.";
    const CommandScope command;
    const HeldFolder held(model);
    EXPECT_TRUE(file_exists(model / "demo.hea")); // the command's check
    fs::rename(model, moved);
    fs::create_symlink("other", model);
    // Still the command that checked: its looks go beneath the folder it holds.
    EXPECT_TRUE(file_exists(model / "demo.hea"));
    EXPECT_EQ(core::dataset::regular_file_size(model / "demo.hea"), 14u);
    ScriptedUi answers;
    const ScriptedUi::Install installed(answers);
    answers.answer(MsgAnswer::No);
    EXPECT_EQ(ui().message_box("Put them back?", MsgButtons::YesNoCancel), MsgAnswer::No);
    for (const auto& look : std::vector<std::function<void()>>{
             [&] { (void)file_exists(model / "demo.hea"); },
             [&] { (void)core::dataset::regular_file_size(model / "demo.hea"); },
             [&] { // the name in another case is there, never no file; its open is refused
                 const auto found = find_nocase(model / "DEMO.HEA");
                 ASSERT_TRUE(found);
                 (void)read_file_if_there(*found);
             },
             [&] { (void)read_file_if_there(model / "demo.hea"); }}) {
        try {
            look();
            ADD_FAILURE() << "a look after the question was not refused";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.text(), refusal);
        }
    }
    EXPECT_EQ(read_bytes(moved / "demo.hea"), "the real heads");
    EXPECT_EQ(tree_bytes(other), Tree{});
    fs::remove(model);
    fs::rename(moved, model);
}

// Every look at a file of the held folder goes beneath it like the opens: whether it is there, its
// size, its name in another case and the folder's listing; a link whose way leads out is refused
// naming it, never taken for a missing file.
TEST_P(HeldTable, EveryLookIsMadeBeneathTheHeldFolder) {
    PlantedFolder f;
    f.plant();
    const HeldFolder held(f.model, GetParam() == Resolve::Walked);
    EXPECT_TRUE(file_exists(f.model / "in.dat"));
    EXPECT_EQ(core::dataset::regular_file_size(f.model / "in_abs.dat"), 11u); // "inside data"
    EXPECT_EQ(find_nocase(f.model / "IN_CHAIN.DAT"), f.model / "in_chain.dat");
    EXPECT_FALSE(file_exists(f.model / "none.dat"));
    EXPECT_EQ(core::dataset::regular_file_size(f.model / "sub"), std::nullopt); // a folder
    for (const char* out : {"out.dat", "out_abs.dat", "dangling.dat", "out_and_back.dat", "loop.dat"}) {
        const fs::path link = f.model / out;
        for (const auto& look : std::vector<std::function<void()>>{
                 [&] { (void)file_exists(link); }, [&] { (void)core::dataset::regular_file_size(link); }}) {
            try {
                look();
                ADD_FAILURE() << out << ": not refused";
            } catch (const RuntimeError& e) {
                EXPECT_EQ(e.text(), link_out_text(link)) << out;
            }
        }
    }
    // The case rule finds a name leading out as there (its open then refuses it), never a file of
    // another case in its place.
    EXPECT_EQ(find_nocase(f.model / "out.dat"), f.model / "out.dat");
    EXPECT_EQ(find_nocase(f.model / "OUT.DAT"), f.model / "out.dat");
    const auto names = root_list(f.model);
    ASSERT_TRUE(names);
    EXPECT_NE(std::find(names->begin(), names->end(), "in.dat"), names->end());

    // In a folder picked through a link out (runs kept on another disk) every look goes beneath
    // the folder picked: once the link is re-pointed, each is refused with the pick's refusal,
    // never answered by the folder the path leads to now; acted on as held (the undoing of a
    // refused change made there), each answers for the folder picked.
    const fs::path scratch = f.root / "scratch", victim = f.root / "victim";
    fs::create_directories(scratch / "v2");
    fs::create_directories(victim / "v2");
    write_bytes(scratch / "v2" / "data.dat", "scratch data");
    fs::create_symlink("data.dat", scratch / "v2" / "in.lnk");
    write_bytes(victim / "v2" / "data.dat", "victim's data, longer");
    write_bytes(victim / "v2" / "victim.dat", "victim's data");
    fs::create_symlink("victim.dat", victim / "v2" / "in.lnk");
    fs::create_symlink("../scratch", f.model / "runs");
    const fs::path v2 = f.model / "runs" / "v2";
    user_picked(v2 / "copy.qx1");
    // A file picked to read there that links out (results kept on a third disk) is read where it
    // leads, as one picked in the model's folder is.
    fs::create_symlink(f.outside / "shared.dat", scratch / "v2" / "far.dat");
    user_picked_to_read(v2 / "far.dat");
    {
        const UniqueFd far(open_regular(v2 / "far.dat", O_RDONLY));
        EXPECT_TRUE(far.valid());
    }
    fs::remove(f.model / "runs");
    fs::create_symlink("../victim", f.model / "runs");
    const std::string repointed =
        "The folder " + v2.string() + " is no longer the folder that was picked; nothing was written.";
    struct stat st {};
    const struct Look {
        const char* name;
        std::function<void()> look;
    } looks[] = {
        {"lstat", [&] { (void)root_lstat(v2 / "data.dat", st); }},
        {"stat", [&] { (void)root_stat(v2 / "data.dat", st); }},
        {"access", [&] { (void)root_access(v2 / "data.dat", R_OK); }},
        {"a link's destination", [&] { (void)link_destination(v2 / "in.lnk"); }},
        {"whether a file is there", [&] { (void)file_exists(v2 / "victim.dat"); }},
        {"a file's number, size and time", [&] { (void)file_id_of(v2 / "data.dat"); }},
        {"a read", [&] { (void)UniqueFd(open_regular(v2 / "data.dat", O_RDONLY)); }},
    };
    for (const Look& l : looks) {
        try {
            l.look();
            ADD_FAILURE() << l.name << ": not refused";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.text(), repointed) << l.name;
        }
    }
    {
        const PickedAsHeld as_made;
        ASSERT_EQ(root_lstat(v2 / "data.dat", st), 0);
        EXPECT_EQ(st.st_size, 12); // "scratch data"
        EXPECT_EQ(link_destination(v2 / "in.lnk"), v2 / "data.dat");
        EXPECT_FALSE(file_exists(v2 / "victim.dat"));
    }
    EXPECT_TRUE(held.walked_as_asked());
}

} // namespace

// A command that looks one path up again and again is answered anew when another folder is held
// meanwhile (a command that opens a model): the path of the folder held before is read by its path,
// never beneath the folder held now.
TEST(LinkWrites, WithinACommandAPathIsJudgedAgainstTheFolderHeldNow) {
    TempDir root;
    fs::create_directories(root / "a");
    fs::create_directories(root / "b");
    write_bytes(root / "a" / "x.dat", "a's file");
    write_bytes(root / "b" / "x.dat", "b's file");
    const CommandScope command;
    hold_root(root / "a");
    EXPECT_EQ(read_file_if_there(root / "a" / "x.dat"), "a's file");
    hold_root(root / "b");
    EXPECT_EQ(read_file_if_there(root / "a" / "x.dat"), "a's file");
    EXPECT_EQ(read_file_if_there(root / "b" / "x.dat"), "b's file");
    release_root();
    EXPECT_EQ(read_file_if_there(root / "b" / "x.dat"), "b's file");
    // An opening of `a` that failed, `b` held before it and again after it (its record back), or
    // held afresh: the same.
    for (const bool back : {true, false}) {
        if (back) hold_root(root / "b");
        {
            const RootSwitch opening(root / "a");
            EXPECT_EQ(read_file_if_there(root / "a" / "x.dat"), "a's file");
        }
        if (!back) hold_root(root / "b");
        EXPECT_EQ(read_file_if_there(root / "a" / "x.dat"), "a's file") << back;
        release_root();
    }
    // `a` held and checked, an opening of `b` that failed, `a` swapped meanwhile for a link to
    // `b`: the record that comes back is checked again and its reads refused.
    hold_root(root / "a");
    EXPECT_EQ(read_file_if_there(root / "a" / "x.dat"), "a's file");
    {
        const RootSwitch opening(root / "b");
        EXPECT_EQ(read_file_if_there(root / "b" / "x.dat"), "b's file");
        fs::rename(root / "a", root / "a.aside");
        fs::create_symlink("b", root / "a");
    }
    EXPECT_EQ(test::error_of([&] { (void)read_file_if_there(root / "a" / "x.dat"); }), 75);
    release_root();
}

// A command inside another (a dialog's button while the command that opened the dialog waits)
// makes its own check of the held folder: `a` checked by the outer command, then swapped for a
// link to `b`, is refused to the inner command's read, and to the outer command's after it.
TEST(LinkWrites, ACommandInsideAnotherChecksTheHeldFolderAgain) {
    TempDir root;
    fs::create_directories(root / "a");
    fs::create_directories(root / "b");
    write_bytes(root / "a" / "x.dat", "a's file");
    write_bytes(root / "b" / "x.dat", "b's file");
    hold_root(root / "a");
    {
        const CommandScope outer;
        EXPECT_EQ(read_file_if_there(root / "a" / "x.dat"), "a's file");
        fs::rename(root / "a", root / "a.aside");
        fs::create_symlink("b", root / "a");
        {
            const CommandScope inner;
            EXPECT_EQ(test::error_of([&] { (void)read_file_if_there(root / "a" / "x.dat"); }), 75);
        }
        EXPECT_EQ(test::error_of([&] { (void)read_file_if_there(root / "a" / "x.dat"); }), 75);
    }
    release_root();
}
