#include "common/test_support.h"
#include "platform/folder_root.h"
#include "platform/qt/printer.h"

#include <QImage>
#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(Printer, PrintsLinesAndPicturesIntoAPdf) {
    qx::test::TempDir dir;
    const auto pdf = dir / "out.pdf";
    qx::Printer& p = qx::printer();
    p.set_output_file(QString::fromStdString(pdf.string()));
    ASSERT_TRUE(p.begin());
    p.print_line("Model Information");
    EXPECT_GT(p.current_y_mm(), 0);
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    p.draw_picture(image, 10, 20, 80, 40);
    EXPECT_DOUBLE_EQ(p.current_y_mm(), 60);
    for (int i = 0; i < 200; ++i) // runs over a page
        p.print_line(QString::number(i));
    EXPECT_TRUE(p.end());
    EXPECT_FALSE(p.active());
    const std::string bytes = qx::test::read_bytes(pdf);
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    std::size_t pages = 0;
    for (std::size_t at = bytes.find("/Type /Page"); at != std::string::npos;
         at = bytes.find("/Type /Page", at + 1))
        if (bytes.compare(at, 12, "/Type /Pages") != 0) ++pages;
    EXPECT_GE(pages, 2u);
    p.set_output_file({});
}

TEST(Printer, AFailedStartLeavesThePrinterReadyForAnotherFile) {
    qx::test::TempDir dir;
    qx::Printer& p = qx::printer();
    // A PDF in a folder that does not exist; without a printer installed, the printer itself.
    std::vector<QString> failing{QString::fromStdString((dir / "no" / "such" / "x.pdf").string())};
    if (!qx::Printer::has_printer()) failing.push_back(QString());
    for (const QString& first : failing) {
        SCOPED_TRACE(first.toStdString());
        p.set_output_file(first);
        EXPECT_FALSE(p.begin());
        EXPECT_FALSE(p.active());
        const auto pdf = dir / "after.pdf";
        p.set_output_file(QString::fromStdString(pdf.string()));
        EXPECT_EQ(p.output_file().toStdString(), pdf.string());
        ASSERT_TRUE(p.begin());
        p.print_line("Model Information");
        EXPECT_TRUE(p.end());
        EXPECT_EQ(qx::test::read_bytes(pdf).substr(0, 5), "%PDF-");
        std::filesystem::remove(pdf);
    }
    p.set_output_file({});
}

// A PDF beside a model is written as every file is: a link out of its folder, existing or
// dangling, is replaced by the PDF and what it led to stays as it was.
TEST(Printer, APdfNeverGoesThroughALinkOutOfItsFolder) {
    namespace fs = std::filesystem;
    qx::test::TempDir dir;
    fs::create_directories(dir / "model");
    fs::create_directories(dir / "outside");
    qx::test::write_bytes(dir / "outside" / "victim", "outside");
    fs::create_symlink("../outside/victim", dir / "model" / "a.pdf");
    fs::create_symlink("../outside/created", dir / "model" / "b.pdf");
    const auto before = qx::test::tree_bytes(dir / "outside");
    qx::Printer& p = qx::printer();
    for (const char* name : {"a.pdf", "b.pdf"}) {
        const fs::path pdf = dir / "model" / name;
        p.set_output_file(QString::fromStdString(pdf.string()));
        ASSERT_TRUE(p.begin());
        p.print_line("Model Information");
        EXPECT_TRUE(p.end());
        EXPECT_FALSE(fs::is_symlink(pdf)) << name;
        EXPECT_EQ(qx::test::read_bytes(pdf).substr(0, 5), "%PDF-") << name;
    }
    EXPECT_EQ(qx::test::tree_bytes(dir / "outside"), before);
    p.set_output_file({});
}

// A PDF below the held model folder is opened beneath it: with the folder swapped for a link to
// another folder, the printer refuses, saying so, and the other folder's file stays as it was.
TEST(Printer, APdfInAModelFolderSwappedForALinkIsRefused) {
    namespace fs = std::filesystem;
    qx::test::TempDir dir;
    fs::create_directories(dir / "w");
    fs::create_directories(dir / "other");
    qx::test::write_bytes(dir / "other" / "demo_info.pdf", "the user's own");
    qx::hold_root(dir / "w");
    fs::rename(dir / "w", dir / "w.moved");
    fs::create_symlink("other", dir / "w");
    qx::Printer& p = qx::printer();
    p.set_output_file(QString::fromStdString((dir / "w" / "demo_info.pdf").string()));
    std::string refusal;
    try {
        p.begin();
    } catch (const qx::Refusal& e) {
        refusal = e.text();
    }
    qx::release_root();
    EXPECT_NE(refusal.find("is no longer the folder this model was opened from"), std::string::npos)
        << refusal;
    EXPECT_FALSE(p.active());
    EXPECT_EQ(qx::test::read_bytes(dir / "other" / "demo_info.pdf"), "the user's own");
    EXPECT_TRUE(fs::is_empty(dir / "w.moved"));
    p.set_output_file({});
}

} // namespace
