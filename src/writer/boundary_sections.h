#pragma once
// The boundary words of the keyword file: one word per process and face of the model block, found
// by counting the cell codes of the face in the boundary datasets ".ibd" (flow), ".hbo" (heat) and
// ".tic" (transport); and the free-surface layer list NFREE / KFREE.

#include "platform/text_file.h"

#include <cstdint>
#include <string>

namespace qx::writer {

// Cells of a face per code -1, 0, 1 and 2.
struct Face_Counts {
    std::int64_t minus_one = 0, zero = 0, one = 0, two = 0;
};

enum class Boundary_Process { Flow, Heat, Transport };
enum class Boundary_Face { Top, Base, Side };

// The word of one face. The rules of each process and face are tried in order and the first that
// holds wins; "NFLO" when none holds. `free_surface` only counts for the flow top.
std::string Boundary_Word(Boundary_Process process, Boundary_Face face, const Face_Counts& n,
                          bool free_surface = false);

// The words the recharge and heat-flow sections read: the flow base word and the heat top and base
// words of the current file, "NFLO" for a process whose default block was written.
struct Recorded_Boundary_Words {
    std::string BASEF_Mode = "NFLO";
    std::string TOPT_Mode = "NFLO";
    std::string BASET_Mode = "NFLO";
};
Recorded_Boundary_Words& Boundary_Words();

// The three key blocks of the process the file's last three characters name ("ibd", "hbo",
// "tic"), from the first block of that dataset file: horizontal grids and vertical sections.
void Boundary(const std::string& file, TextOut& out);
void VerticalBoundary(const std::string& file, TextOut& out);

// "# NFREE" and "# KFREE" of a horizontal model, from the layer types of ".l".
void K_N_FREE(TextOut& out);
// The same two blocks of a vertical section, from the free-surface rows Data_Status (2, 10).
void Vertical_Free_Surface(TextOut& out);

} // namespace qx::writer
