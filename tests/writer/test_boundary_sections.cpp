#include "writer/boundary_sections.h"

#include "writer_fixture.h"

using namespace qx;
using namespace qx::core;
using namespace qx::writer;

namespace {

struct BoundarySections : test::WriterFixture {
    template <class F> std::string written(F f) {
        TextOut o{std::filesystem::path(), TextOut::Mode::Output};
        f(o);
        return o.bytes();
    }
};

TEST(BoundaryWords, RulesPerProcessAndFaceTheFirstThatHoldsWins) {
    using P = Boundary_Process;
    using F = Boundary_Face;
    struct Case {
        P process;
        F face;
        Face_Counts n; // -1, 0, 1, 2
        bool free_surface;
        const char* want;
    };
    const Case cases[] = {
        // Flow top: free surface first, then HEAD when -1 is not below the others (the tie with 1).
        {P::Flow, F::Top, {0, 0, 10, 0}, false, "NFLO"},
        {P::Flow, F::Top, {5, 0, 5, 0}, false, "HEAD"},
        {P::Flow, F::Top, {10, 0, 0, 0}, true, "FREE"},
        {P::Flow, F::Top, {1, 0, 2, 9}, false, "NFLO"}, // a majority of 2 never makes the top FLO
        // Flow base: any 2 is FLO; -1 must be the largest for HEAD; ties end in NFLO.
        {P::Flow, F::Base, {0, 0, 4000, 1}, false, "FLO"},
        {P::Flow, F::Base, {6, 0, 4, 0}, false, "HEAD"},
        {P::Flow, F::Base, {5, 0, 5, 0}, false, "NFLO"},
        {P::Flow, F::Base, {3, 3, 1, 0}, false, "NFLO"},
        // Flow sides: HEAD before NFLO on a tie of -1 and 1; FLO only when 2 is the largest.
        {P::Flow, F::Side, {4, 0, 4, 1}, false, "HEAD"},
        {P::Flow, F::Side, {1, 0, 4, 1}, false, "NFLO"},
        {P::Flow, F::Side, {1, 0, 1, 3}, false, "FLO"},
        {P::Flow, F::Side, {0, 2, 0, 2}, false, "NFLO"},
        {P::Flow, F::Side, {0, 5, 0, 1}, false, "NFLO"},
        // Heat: one cell of 2 on the top or base is WSD; a side is never WSD.
        {P::Heat, F::Top, {0, 0, 99, 1}, false, "WSD"},
        {P::Heat, F::Base, {7, 0, 3, 0}, false, "TEMP"},
        {P::Heat, F::Top, {3, 3, 0, 0}, false, "NFLO"},
        {P::Heat, F::Side, {0, 0, 0, 8}, false, "NFLO"},
        {P::Heat, F::Side, {2, 0, 2, 0}, false, "TEMP"},
        // Transport: on the top 2 plays no part; on the base and sides it does.
        {P::Transport, F::Top, {3, 0, 3, 5}, false, "CONC"},
        {P::Transport, F::Base, {3, 0, 3, 5}, false, "NFLO"},
        {P::Transport, F::Side, {3, 0, 3, 0}, false, "CONC"},
        {P::Transport, F::Side, {2, 0, 3, 0}, false, "NFLO"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Boundary_Word(c.process, c.face, c.n, c.free_surface), c.want)
            << static_cast<int>(c.process) << " " << static_cast<int>(c.face) << " " << c.n.minus_one << " "
            << c.n.zero << " " << c.n.one << " " << c.n.two;
}

TEST_F(BoundarySections, FacesOfAHorizontalGridAndItsRecordedWords) {
    grid(2, 2, 2);
    // Layer 1 (top): fixed heads; layer 2 (base): one cell of 2; column 1 fixed in layer 2.
    dataset(".ibd", {-1, -1, -1, -1, -1, 1, 2, 1});
    state().Layer_Type_Array(0) = 0;
    EXPECT_EQ(written([&](TextOut& o) { Boundary(file(".ibd"), o); }),
              "# TOPF\r\nHEAD\r\n# BASEF\r\nFLO\r\n# SEITEF\r\nHEAD\r\nHEAD\r\nHEAD\r\nHEAD\r\n");
    EXPECT_EQ(Boundary_Words().BASEF_Mode, "FLO");
    state().Layer_Type_Array(0) = 1;
    EXPECT_EQ(written([&](TextOut& o) { Boundary(file(".ibd"), o); }).substr(0, 14), "# TOPF\r\nFREE\r\n");

    dataset(".hbo", {1, 1, 1, 2, -1, -1, -1, -1});
    EXPECT_EQ(written([&](TextOut& o) { Boundary(file(".hbo"), o); }),
              "# TOPT\r\nWSD\r\n# BASET\r\nTEMP\r\n# SEITET\r\nTEMP\r\nTEMP\r\nTEMP\r\nTEMP\r\n");
    EXPECT_EQ(Boundary_Words().TOPT_Mode, "WSD");
    EXPECT_EQ(Boundary_Words().BASET_Mode, "TEMP");
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(state().Input_Error, 0);
}

TEST_F(BoundarySections, FacesOfAVerticalSection) {
    grid(2, 3, 2);
    // Row 1 (top) fixed, row 3 (base) no flow, layer 1 (J = 1) and columns mixed.
    dataset(".tic", {-1, -1, 1, 1, 1, 1, -1, -1, 1, 1, 1, 1});
    EXPECT_EQ(written([&](TextOut& o) { VerticalBoundary(file(".tic"), o); }),
              "# TOPS\r\nCONC\r\n# BASES\r\nNFLO\r\n# SEITES\r\nNFLO\r\nNFLO\r\nNFLO\r\nNFLO\r\n");
    // A one-column grid has its two I sides made of the same cells, each derived on its own.
    grid(1, 2, 1);
    dataset(".tic", {-1, 1});
    EXPECT_EQ(written([&](TextOut& o) { VerticalBoundary(file(".tic"), o); }),
              "# TOPS\r\nCONC\r\n# BASES\r\nNFLO\r\n# SEITES\r\nCONC\r\nCONC\r\nCONC\r\nCONC\r\n");
}

TEST_F(BoundarySections, WrongCodesAreWarnedPerCellAndFace) {
    grid(2, 1, 1);
    dataset(".ibd", {5, 1});
    const std::string blocks = written([&](TextOut& o) { Boundary(file(".ibd"), o); });
    // Side 1 holds no valid code at all: every count is 0, and the first flow side rule holds.
    EXPECT_EQ(blocks, "# TOPF\r\nNFLO\r\n# BASEF\r\nNFLO\r\n# SEITEF\r\nHEAD\r\nNFLO\r\nNFLO\r\nNFLO\r\n");
    // The cell lies on the top, the base, side 1 and both row sides: five warnings.
    const auto msgs = ui.messages();
    ASSERT_EQ(msgs.size(), 5u);
    EXPECT_EQ(msgs[0],
              "Wrong Fluid Flow Boundary is set. Please check. Otherwise modeling errors could occur");
    EXPECT_EQ(ui.of_kind("message")[0].title, "Warning");
    EXPECT_EQ(ui.beeps(), 5);
    EXPECT_EQ(state().Input_Error, -1);
}

TEST_F(BoundarySections, FreeSurfaceLayers) {
    grid(4, 4, 3);
    layers({1, 0, 0}, {1, 1, 1});
    EXPECT_EQ(written([](TextOut& o) { K_N_FREE(o); }), "# NFREE\r\n 1 \r\n# KFREE\r\n3 99*0\r\n");
    layers({1, 1, 0, 0, 0}, {1, 1, 1, 1, 1});
    EXPECT_EQ(written([](TextOut& o) { K_N_FREE(o); }), "# NFREE\r\n 2 \r\n# KFREE\r\n4 5 98*0\r\n");
    EXPECT_EQ(state().Layer_Type_Array(1), 1);
    layers({0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(written([](TextOut& o) { K_N_FREE(o); }), "# NFREE\r\n 0 \r\n# KFREE\r\n100*0\r\n");
    EXPECT_TRUE(ui.messages().empty());

    // More than 100 unconfined layers do not fit the list.
    layers(std::vector<int>(101, 1), std::vector<float>(101, 1));
    EXPECT_EQ(written([](TextOut& o) { K_N_FREE(o); }), "# NFREE\r\n 101 \r\n# KFREE\r\n100*0\r\n");
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"Too many unconfined layers for the simulator input."});
    EXPECT_EQ(state().Input_Error, -1);

    // Vertical sections count rows from the top.
    state().Input_Error = 0;
    grid(4, 10, 2);
    Data_Status(2, 10) = 2;
    EXPECT_EQ(written([](TextOut& o) { Vertical_Free_Surface(o); }),
              "# NFREE\r\n 2 \r\n# KFREE\r\n9 10 98*0\r\n");
    Data_Status(2, 10) = 11;
    EXPECT_EQ(written([](TextOut& o) { Vertical_Free_Surface(o); }),
              "# NFREE\r\n 11 \r\n# KFREE\r\n100*0\r\n");
    EXPECT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(state().Input_Error, -1);

    // A layer file that cannot be read leaves the blocks out.
    std::filesystem::remove(file(".l"));
    EXPECT_EQ(written([](TextOut& o) { K_N_FREE(o); }), "");
    EXPECT_EQ(errors.back().substr(0, 18), "53 Tervan K_N_FREE");
}

} // namespace
