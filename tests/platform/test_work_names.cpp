// The names of a change's work files: their form, and names cut short to fit.

#include "change/change_fixture.h"
#include "platform/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace qx;
using namespace qx::test;

namespace {

TEST(WorkNames, NamesOfThisFormOnlyAreRead) {
    const std::string id = new_work_id();
    EXPECT_NE(id, new_work_id()); // unique to each call
    const auto w = parse_work_name(work_path("/x/m.pol.bak", WorkKind::Temporary, id).filename().string());
    ASSERT_TRUE(w);
    EXPECT_EQ(w->base, "m.pol.bak");
    EXPECT_EQ(w->kind, WorkKind::Temporary);
    EXPECT_EQ(w->host, work_host());
    EXPECT_EQ(w->pid, ::getpid());
    EXPECT_EQ(w->id, id);
    EXPECT_EQ(work_host().find('.'), std::string::npos);
    for (const char* other : {".m.per.qx123456", ".m.qx1.new.123.4", ".m.qx1.old.123.4", "m.per.tmp.h.1.2",
                              ".tmp.h.1.2", ".m.per.tmp.h.1.", ".m.per.tmp.h.x.2", ".m.per.bak.h.1.2"})
        EXPECT_FALSE(parse_work_name(other)) << other;
}

// A work name that would pass the 255 bytes of a file name is cut short, and still read as the
// work of its file: recovery and the cleaning of leftovers take it for the model's.
TEST(WorkNames, ALongNameIsShortenedToFitAndStillServesItsFile) {
    TempDir dir;
    const std::string stem(235, 'a'), dead_id = work_host() + "." + std::to_string(test::dead_pid()) + ".1";
    const std::string model = stem + ".qx1";
    for (const WorkKind kind : {WorkKind::Temporary, WorkKind::Staging, WorkKind::Aside, WorkKind::Journal}) {
        for (const std::string& name : {model, stem + ".per", stem + ".pol.bak", std::string("ghe.ini")}) {
            const fs::path p = work_path(dir / name, kind, new_work_id());
            const std::string file = p.filename().string();
            EXPECT_LE(file.size(), 255u) << file;
            const auto w = parse_work_name(file);
            ASSERT_TRUE(w) << file;
            EXPECT_EQ(w->kind, kind);
            EXPECT_TRUE(work_base_serves(w->base, name)) << file;
            EXPECT_TRUE(work_base_serves(w->base, fold_case(name))) << file; // without regard to case
            EXPECT_FALSE(work_base_serves(w->base, stem + ".por")) << file;
            EXPECT_FALSE(work_base_serves(w->base, std::string(234, 'a') + "b.per")) << file;
        }
    }
    // A model of that stem saves, and what a dead process left of it, its bytes standing at its
    // file, goes.
    write_bytes(dir / model, "model");
    replace_files_together({{dir / (stem + ".per"), "per"}, {dir / model, "new model"}}, dir / model);
    EXPECT_EQ(read_bytes(dir / model), "new model");
    const fs::path temp = work_path(dir / (stem + ".per"), WorkKind::Temporary, dead_id);
    const fs::path other = work_path(dir / (std::string(234, 'a') + "b.per"), WorkKind::Temporary, dead_id);
    write_bytes(temp, "per");
    write_bytes(other, "another model's");
    const fs::path aside = work_path(dir / (stem + ".per"), WorkKind::Aside, dead_id);
    write_bytes(aside, "per");
    recover_model_files(dir / model);
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_FALSE(fs::exists(aside));
    EXPECT_TRUE(fs::exists(other));

    // A change killed at its fifth step (its ".per" in place) is undone through its shortened journal
    // and aside.
    const bool killed = test::killed_at_step(5, [&] {
        replace_files_together({{dir / (stem + ".per"), "newer per"}, {dir / model, "newer model"}},
                               dir / model);
    });
    EXPECT_TRUE(killed);
    EXPECT_EQ(read_bytes(dir / (stem + ".per")), "newer per");
    const RecoveryReport report = recover_model_files(dir / model);
    EXPECT_EQ(restored(report), std::vector<fs::path>{dir / (stem + ".per")});
    EXPECT_EQ(read_bytes(dir / (stem + ".per")), "per");
    EXPECT_EQ(
        tree_bytes(dir.path()),
        (Tree{{model, "new model"}, {stem + ".per", "per"}, {other.filename().string(), "another model's"}}));
}

} // namespace
