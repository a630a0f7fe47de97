// Who wrote a record in a model folder: the user's key for the records' codes, the verdict on a
// record, and what an opening does with a journal that is not ours: the user's own without a code
// that checks is offered and put back only on the user's word, keeping every file it replaces;
// one that names a shared file or another model's file is never put back.

#include "change_fixture.h"
#include "common/held_change.h"
#include "common/version_census.h"
#include "platform/change/journal_file.h"
#include "platform/change/steps.h"
#include "platform/change/trust.h"
#include "platform/runtime_error.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

using namespace qx;
using namespace qx::test;

namespace {

mode_t mode_of(const fs::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return st.st_mode & 07777;
}

// The key is made once, whole, 0600, in the settings folder, and read again from there; a key file
// that may not be used gives no key (and no code), and so does a missing home.
TEST(RecordTrust, TheKeyIsTheUsersOwnFileInTheSettingsFolder) {
    TempDir home;
    const fs::path settings = home / "config";
    {
        SettingsAt at(settings);
        const RecordKey first = record_key();
        ASSERT_TRUE(first.bytes) << first.problem;
        const fs::path key = settings / "Quorvex" / "record.key";
        EXPECT_EQ(fs::file_size(key), 32u);
        EXPECT_EQ(mode_of(key), 0600u);
        EXPECT_EQ(mode_of(settings / "Quorvex"), 0700u);
        EXPECT_EQ(record_key().bytes, first.bytes);
        EXPECT_EQ(fs::directory_iterator(settings / "Quorvex")->path().filename(), "record.key");
        const std::string line = record_code_line(first, "body\n", "name");
        EXPECT_EQ(line.size(), 5u + 64u + 1u);
        EXPECT_TRUE(record_code_checks("body\n", "name", line.substr(5, 64)));
    }
    // The settings store made the user's folder under the umask 002 before any key: no one else may
    // write in it once the key is made there.
    {
        const fs::path s = home / "group_writable";
        fs::create_directories(s / "Quorvex");
        fs::permissions(s / "Quorvex", fs::perms(0775));
        SettingsAt at(s);
        const RecordKey k = record_key();
        EXPECT_TRUE(k.bytes) << k.problem;
        EXPECT_EQ(mode_of(s / "Quorvex"), 0755u);
    }
    // Spoilt keys: each refused, with no code written or checked under it.
    struct Row {
        const char* what;
        std::function<void(const fs::path& folder)> spoil;
        bool as_root_only = false;
    };
    const std::vector<Row> rows = {
        {"a link to a key",
         [](const fs::path& f) {
             write_bytes(f / "elsewhere", std::string(32, 'k'));
             fs::permissions(f / "elsewhere", fs::perms(0600));
             fs::create_symlink(f / "elsewhere", f / "record.key");
         }},
        {"31 bytes",
         [](const fs::path& f) {
             write_bytes(f / "record.key", std::string(31, 'k'));
             fs::permissions(f / "record.key", fs::perms(0600));
         }},
        {"readable by others",
         [](const fs::path& f) {
             write_bytes(f / "record.key", std::string(32, 'k'));
             fs::permissions(f / "record.key", fs::perms(0644));
         }},
        {"in a folder others may write",
         [](const fs::path& f) {
             write_bytes(f / "record.key", std::string(32, 'k'));
             fs::permissions(f / "record.key", fs::perms(0600));
             fs::permissions(f, fs::perms(0777));
         }},
        {"another user's",
         [](const fs::path& f) {
             write_bytes(f / "record.key", std::string(32, 'k'));
             fs::permissions(f / "record.key", fs::perms(0600));
             ASSERT_EQ(::chown((f / "record.key").c_str(), 1, 1), 0);
         },
         true},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].what);
        if (rows[i].as_root_only && ::geteuid() != 0) continue;
        const fs::path s = home / ("spoilt" + std::to_string(i));
        fs::create_directories(s / "Quorvex");
        fs::permissions(s / "Quorvex", fs::perms(0700));
        rows[i].spoil(s / "Quorvex");
        SettingsAt at(s);
        const RecordKey k = record_key();
        EXPECT_FALSE(k.bytes);
        EXPECT_NE(k.problem, "");
        EXPECT_EQ(record_code_line(k, "body\n", "name"), "");
        EXPECT_FALSE(record_code_checks("body\n", "name", std::string(64, '0')));
    }
    // Without a home folder there is no key (never one in a folder someone else chose for it).
    {
        const char* home_was = std::getenv("HOME");
        const std::string saved_home = home_was ? home_was : "";
        SettingsAt at("relative/not/a/home");
        ::unsetenv("HOME");
        const RecordKey k = record_key();
        if (home_was) ::setenv("HOME", saved_home.c_str(), 1);
        EXPECT_FALSE(k.bytes);
        EXPECT_EQ(k.problem, "there is no home folder");
    }
}

// The settings folder may be a link to a folder of the user's own: followed only where the link and
// the folder holding it are the user's own and no one else may write in that folder, and the key is
// then made and read in the folder it leads to, records written with their code. Anywhere else it
// gives no key, and says why.
TEST(RecordTrust, ALinkedSettingsFolderIsFollowedOnlyWhereNoOneElseCouldHaveLaidIt) {
    struct Row {
        const char* what;
        mode_t holder_mode;                         // the folder holding the link
        std::function<void(const fs::path&)> spoil; // given the link, before the key is asked for
        const char* why;                            // in the problem; empty: a key
        bool as_root_only = false;
    };
    const std::vector<Row> rows = {
        {"a link to a folder of the user's own", 0700, {}, ""},
        {"its folder one the group may write in", 0770, {}, "the folder holding it"},
        {"its folder one others may write in", 0757, {}, "the folder holding it"},
        {"the link another user's", 0700,
         [](const fs::path& link) { ASSERT_EQ(::lchown(link.c_str(), 1, 1), 0); },
         "a link that is not this user's own", true},
        {"its folder another user's", 0755,
         [](const fs::path& link) { ASSERT_EQ(::chown(link.parent_path().c_str(), 1, 1), 0); },
         "the folder holding it", true},
    };
    TempDir home;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.what);
        if (row.as_root_only && ::geteuid() != 0) continue;
        const fs::path settings = home / ("config" + std::to_string(i)),
                       own = home / ("own" + std::to_string(i));
        fs::create_directories(settings);
        fs::create_directories(own);
        fs::permissions(own, fs::perms(0700));
        fs::create_symlink(own, settings / "Quorvex");
        fs::permissions(settings, fs::perms(row.holder_mode));
        if (row.spoil) row.spoil(settings / "Quorvex");
        SettingsAt at(settings);
        const RecordKey k = record_key();
        if (*row.why) {
            EXPECT_FALSE(k.bytes);
            EXPECT_NE(k.problem.find(row.why), std::string::npos) << k.problem;
            EXPECT_FALSE(fs::exists(own / "record.key"));
            EXPECT_EQ(record_code_line(k, "body\n", "name"), "");
            continue;
        }
        ASSERT_TRUE(k.bytes) << k.problem;
        EXPECT_EQ(fs::file_size(own / "record.key"), 32u);
        EXPECT_EQ(mode_of(own / "record.key"), 0600u);
        EXPECT_TRUE(fs::is_symlink(settings / "Quorvex"));
        EXPECT_EQ(record_key().bytes, k.bytes);
        const std::string name = ".m.qx1.journal.host.1.1";
        const std::string record = signed_record("model m.qx1\nend\n", name);
        EXPECT_TRUE(record.ends_with("\n") && record.find("\ncode ") != std::string::npos) << record;
        EXPECT_EQ(judge_record(true, record, name, "\n"), RecordTrust::Ours);
    }
}

// A home whose settings folder cannot be made (HOME=/ for a user who may not write there) gives no
// key, and the message names the folder that could not be made and why. (Root may write there,
// and would keep its key there: the unprivileged run of the suite checks this.)
TEST(RecordTrust, AHomeWhereTheSettingsFolderCannotBeMadeSaysWhy) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may make folders in /";
    const char* home_was = std::getenv("HOME");
    const std::string saved_home = home_was ? home_was : "";
    const char* config_was = std::getenv("XDG_CONFIG_HOME");
    const std::string saved_config = config_was ? config_was : "";
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", "/", 1);
    const RecordKey k = record_key();
    if (home_was)
        ::setenv("HOME", saved_home.c_str(), 1);
    else
        ::unsetenv("HOME");
    if (config_was) ::setenv("XDG_CONFIG_HOME", saved_config.c_str(), 1);
    EXPECT_FALSE(k.bytes);
    EXPECT_EQ(k.folder, fs::path("/.config/Quorvex"));
    const fs::path made = fs::exists("/.config") ? fs::path("/.config/Quorvex") : fs::path("/.config");
    EXPECT_EQ(k.problem, made.string() + " cannot be made: " + std::strerror(EACCES));
}

// A record is ours only where it is the user's own file and its code checks under the user's key
// over its bytes and its own name.
TEST(RecordTrust, ARecordIsOursOnlyWhereItsCodeChecksUnderTheUsersKey) {
    TempDir home;
    SettingsAt at(home / "config");
    const std::string body = "Quorvex file replacement journal 2\nmodel m.qx1\nend\n";
    const std::string name = ".m.qx1.journal.host.1.1";
    const std::string good = signed_record(body, name);
    std::string other_key;
    {
        SettingsAt elsewhere(home / "another machine");
        other_key = signed_record(body, name);
    }
    std::string flipped = good;
    flipped[flipped.size() - 2] = flipped[flipped.size() - 2] == '0' ? '1' : '0';
    std::string body_changed = good;
    body_changed[30] = 'X';
    struct Row {
        const char* what;
        bool own;
        std::string bytes;
        std::string name;
        RecordTrust verdict;
    };
    const std::vector<Row> rows = {
        {"signed here", true, good, name, RecordTrust::Ours},
        {"no code", true, body, name, RecordTrust::OwnUnkeyed},
        {"a byte of its code changed", true, flipped, name, RecordTrust::OwnUnkeyed},
        {"a byte of its text changed", true, body_changed, name, RecordTrust::OwnUnkeyed},
        {"under another name", true, good, ".other.qx1.journal.host.1.1", RecordTrust::OwnUnkeyed},
        {"under another key", true, other_key, name, RecordTrust::OwnUnkeyed},
        {"a code cut short", true, good.substr(0, good.size() - 2) + "\n", name, RecordTrust::OwnUnkeyed},
        {"another user's, its code checking", false, good, name, RecordTrust::NotOwn},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::string_view covered;
        EXPECT_EQ(judge_record(row.own, row.bytes, row.name, "\n", &covered), row.verdict);
    }
    std::string_view covered;
    judge_record(true, good, name, "\n", &covered);
    EXPECT_EQ(covered, body);
}

// The journal a kill left, not ours: its code removed, a byte of it changed, or written under
// another key (another machine of the user). Answered "change nothing" (the default), nothing
// moves, the model (a mix) is not opened, and it is asked again; answered Put back (offered only
// where it gives the model whole as before), every file of the model holds its earlier
// version and each file that stood where one went is kept under a name of its own; answered Keep
// the files as they stand, nothing of the model moves, the record goes and its hidden files get
// names of their own. Whatever the answer, no version is lost.
TEST(RecordTrust, TheUsersOwnJournalWithoutOurCodeIsActedOnOnlyOnTheUsersWord) {
    const Change& c = kChanges[0];
    // NoOldPrint: without its code, and an earlier version recorded without its fingerprint, so
    // that no bytes bind its aside: never put back, whatever the answer.
    enum class Spoil { NoCode, CodeChanged, AnotherKey, NoOldPrint };
    for (const Spoil spoil : {Spoil::NoCode, Spoil::CodeChanged, Spoil::AnotherKey, Spoil::NoOldPrint})
        for (const RecordAnswer answer : {RecordAnswer::ChangeNothing, RecordAnswer::PutBack,
                                          RecordAnswer::Finish, RecordAnswer::KeepAsTheyStand}) {
            SCOPED_TRACE(std::string(spoil == Spoil::NoCode        ? "its code removed"
                                     : spoil == Spoil::CodeChanged ? "its code changed"
                                     : spoil == Spoil::AnotherKey
                                         ? "another key"
                                         : "an earlier version without its fingerprint") +
                         (answer == RecordAnswer::ChangeNothing ? ", change nothing"
                          : answer == RecordAnswer::PutBack     ? ", put back"
                          : answer == RecordAnswer::Finish      ? ", finish"
                                                                : ", keep as they stand"));
            // Killed once one file, or two, is in place (the journal's naming the first rename).
            for (const int renames_made : {2, 3}) {
                TempDir dir, home;
                make(dir.path(), c);
                {
                    std::optional<SettingsAt> apart;
                    if (spoil == Spoil::AnotherKey) apart.emplace(home / "other machine");
                    HeldChange stopped_there(after_renames(renames_made), [&] { c.run(dir.path()); });
                    ASSERT_TRUE(stopped_there.held());
                    stopped_there.kill();
                }
                fs::path journal;
                for (const auto& e : fs::directory_iterator(dir.path()))
                    if (const auto w = parse_work_name(e.path().filename().string());
                        w && w->kind == WorkKind::Journal)
                        journal = e.path();
                ASSERT_FALSE(journal.empty());
                const std::string text = read_bytes(journal);
                if (spoil == Spoil::NoCode) write_bytes(journal, std::string(split_record_code(text).body));
                if (spoil == Spoil::NoOldPrint) {
                    // The first earlier version's fingerprint (the entry's last field but one) as "-".
                    std::string body(split_record_code(text).body);
                    const std::size_t line = body.find("\nold ");
                    ASSERT_NE(line, std::string::npos) << body;
                    const std::size_t end = body.find('\n', line + 1);
                    const std::size_t last = body.rfind('\t', end);
                    const std::size_t before = body.rfind('\t', last - 1);
                    body.replace(before + 1, last - before - 1, "-");
                    write_bytes(journal, body);
                }
                if (spoil == Spoil::CodeChanged) {
                    std::string t = text;
                    t[t.size() - 3] = t[t.size() - 3] == 'a' ? 'b' : 'a';
                    write_bytes(journal, t);
                }
                fs::permissions(journal, fs::perms(0644));
                const Tree stopped = tree_bytes(dir.path());
                VersionCensus census(dir.path());
                census.allow(read_bytes(journal)); // the record itself goes on the user's word
                int asked = 0;
                RecoveryQuestions ask;
                ask.unkeyed = [&](const UnkeyedRecord& r) {
                    ++asked;
                    EXPECT_EQ(r.record, journal);
                    EXPECT_EQ(r.model, "m.qx1");
                    EXPECT_EQ(r.can_put_back, spoil != Spoil::NoOldPrint);
                    EXPECT_FALSE(r.can_finish) << "files of it hold their earlier version";
                    EXPECT_FALSE(r.hidden.empty());
                    for (const fs::path& h : r.hidden)
                        EXPECT_TRUE(parse_work_name(h.filename().string())) << h;
                    return answer;
                };
                const RecoveryReport r = recover_model_files(dir / "m.qx1", ask);
                EXPECT_EQ(asked, 1);
                EXPECT_TRUE(r.notices.empty());
                EXPECT_EQ(census.lost(dir.path()), "");
                // Stopped with some files new and some old: changing nothing opens nothing; an answer
                // not offered (a put-back where none is whole, finishing, keeping the files as they stand
                // where a put-back gives the model whole) does nothing either, and no second question
                // follows.
                const bool undone = answer == RecordAnswer::ChangeNothing || answer == RecordAnswer::Finish ||
                                    (answer == RecordAnswer::PutBack && spoil == Spoil::NoOldPrint) ||
                                    (answer == RecordAnswer::KeepAsTheyStand && spoil != Spoil::NoOldPrint);
                EXPECT_EQ(r.unsettled(), undone);
                if (undone) {
                    EXPECT_EQ(tree_bytes(dir.path()), stopped);
                    continue;
                }
                EXPECT_FALSE(fs::exists(journal));
                const Tree after = tree_bytes(dir.path());
                // No hidden file of the change stays.
                for (const auto& [name, bytes] : after)
                    EXPECT_FALSE(parse_work_name(name)) << name;
                ASSERT_EQ(r.settled.size(), 1u);
                EXPECT_EQ(r.settled[0].failure, "");
                if (answer == RecordAnswer::KeepAsTheyStand) {
                    // The model's files stand as the kill left them.
                    for (const auto& [name, bytes] : stopped)
                        if (!name.starts_with(".")) {
                            EXPECT_EQ(after.at(name), bytes) << name;
                        }
                    continue;
                }
                // The model's files hold their earlier versions, and every file that stood in
                // place is kept under a name of its own.
                for (const auto& [name, bytes] : c.old_files)
                    EXPECT_EQ(after.count(name) ? after.at(name) : "(none)", bytes) << name;
                for (const auto& [file, kept] : r.settled[0].kept)
                    EXPECT_EQ(after.at(kept.filename().string()), stopped.at(file.filename().string()));
            }
        }
}

// A put-back on the user's word whose first step fails stops there: the failure's own words reach
// the caller, the record stays for the next opening, and nothing is lost.
TEST(RecordTrust, AFailedPutBackOfAnUnkeyedJournalSaysSoAndKeepsItsRecord) {
    const Change& c = kChanges[0];
    TempDir dir;
    make(dir.path(), c);
    {
        HeldChange stopped_there(after_renames(2), [&] { c.run(dir.path()); });
        ASSERT_TRUE(stopped_there.held());
        stopped_there.kill();
    }
    fs::path journal;
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (const auto w = parse_work_name(e.path().filename().string()); w && w->kind == WorkKind::Journal)
            journal = e.path();
    ASSERT_FALSE(journal.empty());
    write_bytes(journal, std::string(split_record_code(read_bytes(journal)).body));
    const Tree stopped = tree_bytes(dir.path());
    RecoveryQuestions ask;
    ask.unkeyed = [](const UnkeyedRecord&) { return RecordAnswer::PutBack; };
    Replace_Step_Hook = [](ChangeStep) { return EIO; };
    const RecoveryReport r = recover_model_files(dir / "m.qx1", ask);
    Replace_Step_Hook = nullptr;
    ASSERT_EQ(r.settled.size(), 1u);
    EXPECT_NE(r.settled[0].failure.find(" could not be "), std::string::npos) << r.settled[0].failure;
    EXPECT_NE(r.settled[0].failure.find(": Device I/O error"), std::string::npos) << r.settled[0].failure;
    EXPECT_TRUE(fs::exists(journal));
    EXPECT_TRUE(r.notices.empty());
    EXPECT_EQ(tree_bytes(dir.path()), stopped);
}

} // namespace

namespace {

// The user's own record without our code of a change that made the opened model's file new (there
// was none before): putting it back would leave no model file at its name, so Yes is not offered,
// and an answer of Yes all the same takes nothing away; the model file stays where it is.
TEST(RecordTrust, AnUnkeyedPutBackNeverTakesTheOpenedModelFileAway) {
    TempDir dir;
    write_bytes(dir / "m.qx1", "model new");
    write_bytes(dir / "m.l", "l new");
    const std::string id = work_host() + "." + std::to_string(dead_pid()) + ".7";
    const fs::path l_aside = work_path(dir / "m.l", WorkKind::Aside, id);
    write_bytes(l_aside, "l old");
    const JournalContents c =
        recorded_journal(dir / "m.qx1", id,
                         {recorded_entry(dir / "m.l", l_aside, l_aside, dir / "m.l"),
                          recorded_entry(dir / "m.qx1", work_path(dir / "m.qx1", WorkKind::Aside, id),
                                         fs::path(), dir / "m.qx1")});
    const fs::path journal = work_path(dir / "m.qx1", WorkKind::Journal, id);
    write_bytes(journal, journal_bytes(c, dir.path()));
    int asked = 0;
    RecoveryQuestions ask;
    ask.unkeyed = [&](const UnkeyedRecord& q) {
        ++asked;
        EXPECT_TRUE(q.model_file_would_go);
        EXPECT_FALSE(q.can_put_back);
        return RecordAnswer::PutBack;
    };
    recover_model_files(dir / "m.qx1", ask);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(read_bytes(dir / "m.qx1"), "model new");
    EXPECT_FALSE(fs::exists(dir / "m.qx1.kept"));
    EXPECT_EQ(read_bytes(dir / "m.l"), "l new");
}

} // namespace
