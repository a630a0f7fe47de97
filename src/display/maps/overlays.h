#pragma once
// Map overlays: the eight entries of DXF_Map_List drawn over the worksheet, DXF maps (entries 1
// to 5) first, then line maps (6 to 8). Overlays draw on the screen only, never into a plot file.

#include "core/state/display_state.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qx::display {

// A point (x, y) of the map file of overlay `m` in the coordinates of the shown view: scaled and
// shifted into real-world coordinates, then, in the local view, turned into the grid's
// coordinates with the cosine and sine read when the drawing pass started.
void Map_Point(const core::Map_Overlay& m, float Cos, float Sin, float x, float y, float& X, float& Y);

// The line maps, entries 6 to 8, each with its progress text; Escape ends only the map being read.
// Waiting window events run after each map and at the end (the hook line_map_window_events).
void Draw_Line_Map();

// The items of a line-map file: numbers separated by commas, blanks or line ends. An item without
// a number gives nothing (the caller keeps the previous value); the end of the text ends the items.
class LineMapItems {
public:
    explicit LineMapItems(std::string_view text) : text_(text) {}
    // False at the end of the text; otherwise `value` is the item's number, or empty when the item
    // holds none.
    bool next(std::optional<double>& value);
    std::size_t position() const { return pos_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

namespace maps_detail {
// The status line and pointer of an overlay drawing pass.
struct DrawingPass {
    bool saved_persistent = true;
};
void begin_pass(DrawingPass& pass);
// The status fields, meter and status bar back as they were before the pass.
void end_fields();
// Shows the entry's progress text ("Drawing DXF-Map #" or "Drawing Line-Map #").
void show_entry_text(const char* kind, int number);
// The map file `file` of an entry: nothing when there is none. One that is there but cannot be
// read (a link out of the model folder, a swapped folder, no regular file) is named by a message
// the first time a drawing of the open model meets it, and drawn as no file.
std::optional<std::string> read_map_file(const std::string& file, const char* procedure);
// The progress of one file: Percent from the read position, then the Escape check.
bool file_progress(std::int16_t& counter, std::size_t position, std::size_t length);
} // namespace maps_detail

} // namespace qx::display
