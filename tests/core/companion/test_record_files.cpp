/*
 * Checks two companion files made of fixed-size records, where a value is found by its byte
 * offset. When the file is missing, the read call writes one with the defaults; when it exists,
 * the call loads it and leaves its bytes alone. The tests use the created files as templates,
 * patch a few bytes, and read them back into the shared state.
 */
#include "core/companion/companion_fixture.h"

#include "core/companion/record_files.h"

namespace {

using namespace qx::core;
using RecordFiles = qx::test::CompanionFixture;

TEST_F(RecordFiles, MissingFilesAreWrittenWithTheDefaults) {
    auto& s = state();
    Read_UPL_File();
    Read_PPL_File();
    const std::string upl = bytes("model.upl"), ppl = bytes("model.ppl");
    ASSERT_EQ(upl.size(), 24170u);
    ASSERT_EQ(ppl.size(), 47230u);

    EXPECT_EQ(upl.substr(0, 120), std::string(120, ' '));
    EXPECT_EQ(at<float>(upl, 120 + 12), 0.01f);        // real 4 of entry 1
    EXPECT_EQ(at<float>(upl, 149 * 144 + 132), 0.01f); // of entry 150
    // Settings follow 150 entries of 144 bytes and 20 records of 122 bytes: 21600 + 2440 = 24040,
    // leaving 130 bytes up to the size of 24170.
    const std::size_t settings = 150 * 144 + 20 * 122;
    EXPECT_EQ(at<std::int16_t>(upl, settings), 3);
    EXPECT_EQ(at<std::int32_t>(upl, settings + 16), 30);
    EXPECT_EQ(at<float>(upl, settings + 20), 2.0f);
    EXPECT_EQ(upl.substr(settings + 24, 100), "DOVADAR" + std::string(93, ' '));
    EXPECT_EQ(at<std::int16_t>(upl, settings + 124), 3);
    EXPECT_EQ(s.UPL_Settings.text.str(), "DOVADAR" + std::string(93, ' '));

    EXPECT_EQ(at<float>(ppl, 120 + 4), 1.0f);      // real 2 of entry 1
    EXPECT_EQ(at<float>(ppl, 120 + 20), 1.0f);     // real 6
    EXPECT_EQ(at<float>(ppl, 23400 + 126), 0.01f); // entry group 1, real 1
    EXPECT_EQ(at<float>(ppl, 23400 + 136), 1.0f);  // real 3
    const std::size_t ppl_settings = 23400 + 21300 + 2440;
    EXPECT_EQ(ppl.substr(ppl_settings, 18), std::string(18, '\0'));
    EXPECT_EQ(at<float>(ppl, ppl_settings + 18), 10.0f);
    EXPECT_EQ(at<float>(ppl, ppl_settings + 18 + 7 * 4), 0.001f);
    // This is the last of 18 reals: 47140 + 18 + 18 * 4 = 47230, the end of the file.
    EXPECT_EQ(at<float>(ppl, ppl_settings + 18 + 17 * 4), 1.0f);
}

TEST_F(RecordFiles, ExistingFilesAreReadAndNeverWritten) {
    auto& s = state();
    Read_UPL_File();
    Read_PPL_File();
    std::string upl = bytes("model.upl");
    upl.replace(0, 5, "Entry");
    upl.replace(150 * 144 + 20 * 122 + 24, 7, "OTHERS!");
    std::string ppl = bytes("model.ppl");
    ppl[23400 + 21300 + 2440] = '\x2a'; // a field the program never sets
    // The lower-case file has to go first, so that the read can find just the upper-case one.
    std::filesystem::remove(file("model.upl"));
    put("model.UPL", upl);
    put("model.ppl", ppl);

    Read_UPL_File();
    Read_PPL_File();
    EXPECT_EQ(s.UPL_Entries(1).name.str().substr(0, 6), "Entry ");
    EXPECT_EQ(s.UPL_Settings.text.str().substr(0, 8), "OTHERS! ");
    // The byte 0x2a is the low byte of the first word, which therefore reads 42.
    EXPECT_EQ(s.PPL_Settings.unused_words[0], 42);
    EXPECT_EQ(bytes("model.UPL"), upl);
    EXPECT_EQ(bytes("model.ppl"), ppl);
    EXPECT_FALSE(exists("model.upl"));

    // A short file: the records it holds are read, the others keep their defaults.
    s.UPL_Settings.integer_1 = 99;
    put("model.UPL", upl.substr(0, 144 + 10));
    Read_UPL_File();
    EXPECT_EQ(s.UPL_Entries(1).name.str().substr(0, 6), "Entry ");
    EXPECT_EQ(s.UPL_Entries(2).name.str(), std::string(120, ' ')); // cut: keeps its default
    EXPECT_EQ(s.UPL_Entries(2).reals[3], 0.01f);
    EXPECT_EQ(s.UPL_Settings.integer_1, 3);
}

} // namespace
