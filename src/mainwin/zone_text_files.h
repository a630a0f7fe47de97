#pragma once
// The Value > Zones commands over the text zone files ".zon" (their format in
// core/zones/zone_text_file.h), the point files ".xyz" of the digitizer with the Value > Points
// commands, and Tools > Digitizer.

#include <cstdint>
#include <string>

namespace qx::mainwin {

class kdwin;

// The ".xyz" text of the points of `layer`.
std::string Points_File_Text(std::int16_t layer);
// Appends the points of a ".xyz" text on `layer`: the count, then x, y and value per point in free
// format. Reading stops at the first item that cannot be read, at the end of the text or at the
// 10000th point; the points read before stay. Returns the number of points added.
int Read_Points_File_Text(const std::string& bytes, std::int16_t layer);

void value_zones_delete_all_Click();
void value_zones_save_as_Click();
void value_zones_load_Click();
void value_points_delete_all_Click();
void value_points_save_as_Click();
void value_points_load_Click();
void run_digitizer_Click();

void Connect_Zone_Commands(kdwin& window);

} // namespace qx::mainwin
