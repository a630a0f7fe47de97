// What another program takes from under this one meanwhile: a file moved to the name of a record
// while the question about that record is open, or while its answer is carried out; and a change
// that another program settled while this program was held within it.

#include "change_fixture.h"
#include "common/fuse_mount.h"
#include "common/held_change.h"
#include "common/version_census.h"
#include "other_programs.h"
#include "platform/change/recovery.h"
#include "platform/change/steps.h"
#include "platform/change/trust.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/runtime_error.h"
#include "platform/work_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace qx;
using namespace qx::test;

namespace {

// A program of a folder others may write (a group's, not sticky) moves the user's own notes to a
// record's name while the question about that record is open, or while the answer is carried out:
// the answer acts on the record asked about, never on what stands at its name now. The moved file
// stays byte for byte and no version is lost. Moved while the question is open, nothing of the
// answer is done and the words say the record changed while its question was open; moved while the
// answer is carried out, the record's name is not removed and the words say so. For the question
// about a record not ours, about another machine's record, and about a record of ours whose way
// back cannot give the model whole.
TEST(OtherPrograms, AFileMovedToARecordsNameWhileItsQuestionIsOpenStays) {
    enum class Question { NotOurs, OtherMachine, NotWhole };
    enum class When { WhileAsked, WhileCarriedOut };
    struct Row {
        const char* what;
        Question question;
        RecordAnswer answer;
        When when;
    };
    using A = RecordAnswer;
    const Row rows[] = {
        {"a record not ours, put back, moved while asked", Question::NotOurs, A::PutBack, When::WhileAsked},
        {"a record not ours, put back, moved while carried out", Question::NotOurs, A::PutBack,
         When::WhileCarriedOut},
        {"another machine's record, put back, moved while asked", Question::OtherMachine, A::PutBack,
         When::WhileAsked},
        {"another machine's record, put back, moved while carried out", Question::OtherMachine, A::PutBack,
         When::WhileCarriedOut},
        {"a record of ours not whole, kept as they stand, moved while asked", Question::NotWhole,
         A::KeepAsTheyStand, When::WhileAsked},
        {"a record of ours not whole, kept as they stand, moved while carried out", Question::NotWhole,
         A::KeepAsTheyStand, When::WhileCarriedOut},
    };
    const std::string notes = "the user's own notes, the only copy";
    static fs::path notes_at, record_at;
    static bool armed = false;
    struct Unhook {
        ~Unhook() {
            Replace_Step_Hook = nullptr;
            armed = false;
        }
    } unhook;
    const Change& c = kChanges[0];
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir dir;
        make(dir.path(), c);
        {
            std::optional<OnHost> on;
            if (row.question == Question::OtherMachine) on.emplace("other");
            // Killed once two files took their places (the journal's naming the first rename).
            HeldChange stopped(after_renames(3), [&] { c.run(dir.path()); });
            ASSERT_TRUE(stopped.held());
            stopped.kill();
        }
        fs::path journal;
        fs::path l_aside;
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (const auto w = parse_work_name(e.path().filename().string())) {
                if (w->kind == WorkKind::Journal) journal = e.path();
                if (w->kind == WorkKind::Aside && w->base == "m.l") l_aside = e.path();
            }
        ASSERT_FALSE(journal.empty());
        ASSERT_FALSE(l_aside.empty());
        if (row.question == Question::NotOurs) {
            write_bytes(journal, std::string(split_record_code(read_bytes(journal)).body));
            fs::permissions(journal, fs::perms(0644));
        }
        // The earlier version of m.l gone: its way back cannot give the model whole.
        if (row.question == Question::NotWhole) fs::remove(l_aside);
        notes_at = dir / "notes.txt";
        record_at = journal;
        write_bytes(notes_at, notes);
        const Tree stopped = tree_bytes(dir.path());
        VersionCensus census(dir.path());
        // A record of ours taken back: its new versions were never reported saved.
        if (row.question == Question::OtherMachine)
            for (const auto& [name, bytes] : c.new_files)
                census.allow(bytes);
        const auto move_notes = [] { fs::rename(notes_at, record_at); };
        armed = false;
        Replace_Step_Hook = [](ChangeStep) {
            if (armed) {
                armed = false;
                fs::rename(notes_at, record_at);
            }
            return 0;
        };
        int asked = 0;
        const auto asking = [&] {
            ++asked;
            if (row.when == When::WhileAsked)
                move_notes();
            else
                armed = true;
            return row.answer;
        };
        RecoveryQuestions ask;
        ask.unkeyed = [&](const UnkeyedRecord& q) {
            EXPECT_EQ(row.question, Question::NotOurs) << q.record;
            EXPECT_TRUE(q.can_put_back);
            return asking();
        };
        ask.other_host_ended = [&](const OtherHostChange& q) {
            EXPECT_EQ(row.question, Question::OtherMachine) << q.record;
            EXPECT_TRUE(q.can_put_back);
            return asking();
        };
        ask.not_whole = [&](const JournalFinding& f) {
            EXPECT_EQ(row.question, Question::NotWhole) << f.journal;
            EXPECT_FALSE(f.can_finish);
            return asking();
        };
        const RecoveryReport r = recover_model_files(dir / "m.qx1", ask);
        Replace_Step_Hook = nullptr;
        EXPECT_EQ(asked, 1);
        if (!fs::exists(journal)) {
            ADD_FAILURE() << "the moved file was removed";
            continue;
        }
        EXPECT_EQ(read_bytes(journal), notes) << "the moved file was not kept as it was";
        EXPECT_EQ(census.lost(dir.path()), "");
        if (row.when == When::WhileAsked) {
            // Nothing of the answer is done.
            Tree want = stopped;
            want.erase("notes.txt");
            want[journal.filename().string()] = notes;
            EXPECT_EQ(tree_bytes(dir.path()), want);
            EXPECT_TRUE(std::any_of(r.settled.begin(), r.settled.end(), [&](const SettledChange& s) {
                return s.record == journal && s.how == SettledChange::How::Changed;
            })) << "the words do not say the record changed while its question was open";
            EXPECT_TRUE(r.unsettled());
            continue;
        }
        // The answer was carried out; the name that no longer holds the record is left, and said so.
        EXPECT_EQ(armed, false) << "the answer took no step";
        const bool said = std::any_of(r.settled.begin(), r.settled.end(),
                                      [&](const SettledChange& s) {
                                          return s.record == journal &&
                                                 s.failure.find(journal.string() +
                                                                " changed while it was settled, so it was "
                                                                "not removed") != std::string::npos;
                                      }) ||
                          std::any_of(r.left.begin(), r.left.end(),
                                      [&](const JournalFinding& f) { return f.journal == journal; });
        EXPECT_TRUE(said) << "the record's name left without a word";
    }
}

} // namespace

namespace {

// A program held within its change (a laptop suspended on a network folder) while another program
// settles that change, then let go: an opening on another machine, on the user's word that the
// program had ended, puts its earlier versions back or finishes it; a hand puts them back; a hand
// removes its journal before its end or within it. The held program's change ends as not saved, in
// the words that another program settled it, and is written no further; every later write of that
// model's files refuses with the same words (the whole-file writers, a change of several files),
// until the model is opened again. The files stay as the other program left them (never a mix of
// the held program's and the put-back ones) and no version is lost but those its settling let go.
TEST(OtherPrograms, AChangeAnotherProgramSettledWhileItWaitedEndsAsNotSaved) {
    // The change's files with the earlier version of the first of them put back, and its new version.
    const Tree kFirstBack = [] {
        Tree t = kAfter;
        t["m.l"] = "l old";
        return t;
    }();
    const Tree kFirstNew = {{"m.l", "l new"}};
    enum class Settled {
        OpenedAndPutBack,
        OpenedAndFinished,
        PutBackByHand,
        OnePutBackByHand,
        JournalRemoved
    };
    enum class Held { BeforeItsEnd, InItsEnd };
    struct Row {
        const char* what;
        Settled settled;
        Held held;
        const Tree* after;  // the files the settling leaves (but the earlier versions it names)
        const Tree* may_go; // the versions the settling may let go
    };
    const Row rows[] = {
        {"put back by an opening on another machine", Settled::OpenedAndPutBack, Held::InItsEnd, &kBefore,
         &kAfter},
        {"finished by an opening on another machine", Settled::OpenedAndFinished, Held::InItsEnd, &kAfter,
         nullptr},
        {"put back by hand", Settled::PutBackByHand, Held::InItsEnd, &kBefore, &kAfter},
        // The first earlier version its end would remove put back, and its journal removed: the held
        // program removes none of the others, which may be the only copies of their versions.
        {"its first earlier version put back by hand, its journal removed", Settled::OnePutBackByHand,
         Held::InItsEnd, &kFirstBack, &kFirstNew},
        {"its journal removed before its end", Settled::JournalRemoved, Held::BeforeItsEnd, &kAfter, nullptr},
        // The held program removes its earlier versions as its end would: its journal was there as
        // the end began.
        {"its journal removed within its end", Settled::JournalRemoved, Held::InItsEnd, &kAfter, &kBefore},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const bool opened =
            row.settled == Settled::OpenedAndPutBack || row.settled == Settled::OpenedAndFinished;
        TempDir source, points, reports;
        for (const auto& [name, bytes] : kBefore)
            write_bytes(source / name, bytes);
        fs::path there = source.path(), here = source.path();
#ifdef QX_PASSTHROUGH_FS
        // Two mounts of one folder share no lock, as two machines on a network folder do.
        std::optional<FuseMount> one, two;
        if (opened) {
            if (const std::string why = fuse_unavailable(); !why.empty()) {
                std::cout << "[ skipped row ] " << row.what << ": " << why << "\n";
                continue;
            }
            one.emplace(source.path(), points / "one");
            two.emplace(source.path(), points / "two");
            ASSERT_EQ(one->failure + two->failure, "");
            there = points / "one";
            here = points / "two";
        }
#else
        if (opened) {
            std::cout << "[ skipped row ] " << row.what
                      << ": libfuse3 was not found when the tests were built\n";
            continue;
        }
#endif
        const fs::path report = reports / "report";
        std::optional<HeldChange> program;
        {
            OnHost on("other");
            // Before the last file takes its place, or before the end's first removal (of an aside).
            const std::function<bool(ChangeStep)> hold =
                row.held == Held::BeforeItsEnd
                    ? after_renames(3)
                    : std::function<bool(ChangeStep)>([](ChangeStep s) { return s == ChangeStep::Remove; });
            program.emplace(hold, [&] {
                // What the program says, a line each: its change's end, each later write of the
                // model's files, and a write once the model is opened again.
                std::string said;
                hold_root(there);
                try {
                    change_m(there);
                    said += "saved\n";
                } catch (const RuntimeError& e) {
                    said += e.text() + "\n";
                }
                for (const Writer& w : kWriters)
                    try {
                        w.write(there / "m.l", "l written later");
                        said += "written\n";
                    } catch (const RuntimeError& e) {
                        said += e.text() + "\n";
                    }
                hold_root(there); // the model opened again
                try {
                    atomic_write(there / "m.typ", "settings written once opened again");
                    said += "written\n";
                } catch (const RuntimeError& e) {
                    said += e.text() + "\n";
                }
                write_bytes(report, said);
            });
        }
        ASSERT_TRUE(program->held());
        const Tree stopped = tree_bytes(source.path());
        VersionCensus census(source.path());
        if (row.may_go)
            for (const auto& [name, bytes] : *row.may_go)
                census.allow(bytes);
        fs::path journal;
        std::vector<fs::path> asides;
        for (const auto& [name, bytes] : stopped)
            if (const auto w = parse_work_name(name)) {
                if (w->kind == WorkKind::Journal) journal = source / name;
                if (w->kind == WorkKind::Aside) asides.push_back(source / name);
            }
        ASSERT_FALSE(journal.empty());
        ASSERT_EQ(asides.size(), 3u) << testing::PrintToString(stopped);
        switch (row.settled) {
        case Settled::OpenedAndPutBack:
        case Settled::OpenedAndFinished: {
            RecoveryQuestions ask;
            int asked = 0;
            ask.other_host_ended = [&](const OtherHostChange& q) {
                ++asked;
                EXPECT_EQ(q.record.filename(), journal.filename());
                EXPECT_TRUE(q.can_put_back);
                EXPECT_TRUE(q.can_finish);
                return row.settled == Settled::OpenedAndPutBack ? RecordAnswer::PutBack
                                                                : RecordAnswer::Finish;
            };
            const RecoveryReport r = recover_model_files(here / "m.qx1", ask);
            EXPECT_EQ(asked, 1);
            EXPECT_FALSE(r.unsettled());
            break;
        }
        case Settled::PutBackByHand:
            for (const fs::path& a : asides)
                fs::rename(a, source / parse_work_name(a.filename().string())->base);
            fs::remove(journal);
            break;
        case Settled::OnePutBackByHand:
            for (const fs::path& a : asides)
                if (parse_work_name(a.filename().string())->base == "m.l") fs::rename(a, source / "m.l");
            fs::remove(journal);
            break;
        case Settled::JournalRemoved:
            fs::remove(journal);
            break;
        }
        ASSERT_FALSE(fs::exists(journal));
        EXPECT_TRUE(program->let_go());
        const std::string words = "The change of the files of " + (there / "m.qx1").string() +
                                  " was settled by another program; open the model again.";
        std::vector<std::string> said;
        {
            std::istringstream lines(read_bytes(report));
            for (std::string line; std::getline(lines, line);)
                said.push_back(line);
        }
        ASSERT_EQ(said.size(), std::size(kWriters) + 2) << read_bytes(report);
        EXPECT_EQ(said[0], words) << "the change's end";
        for (std::size_t i = 0; i < std::size(kWriters); ++i)
            EXPECT_EQ(said[1 + i], words) << kWriters[i].name << ", a later write";
        EXPECT_EQ(said.back(), "written") << "once the model is opened again";
        // The files as the settling left them (their earlier versions named beside them where it
        // finished the change), the held program's change no further.
        Tree now = visible(source.path());
        EXPECT_EQ(now["m.typ"], "settings written once opened again");
        now.erase("m.typ");
        std::erase_if(now, [](const auto& e) { return e.first.ends_with(".earlier"); });
        EXPECT_EQ(now, *row.after);
        EXPECT_EQ(census.lost(source.path()), "");
    }
}

} // namespace
