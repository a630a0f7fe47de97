/*
 * Builds the six MIRTAL input files from the fluid file, the mineral file and the bytes of
 * PHRQPITZ.DAT. WriteMIRTALInput first reads and checks its inputs, then composes the files one by
 * one, calling Read_Write_active_Minerals for the MINERALS block when Chem_Count is not zero, and
 * closes them only after all six are complete. Mineral cards come from mineral_card, which
 * searches the database as Windows-1252 bytes and converts the found lines to UTF-8 for output.
 * ReadMINERAL_Data writes a single card through the same search.
 */
#include "chemdb/mirtal_input.h"

#include "chemdb/pitzer_database.h"
#include "chemdb/string_parts.h"
#include "core/errors/call_stack.h"
#include "core/formats/flu_file.h"
#include "core/formats/mco_file.h"
#include "core/state/state.h"
#include "platform/codepage.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/point_numbers.h"
#include "platform/process.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"
#include "platform/ui.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <vector>

namespace qx::chemdb {

namespace {

namespace fs = std::filesystem;

// The database as its bytes (Windows-1252), searched whole for each mineral.
std::string database_bytes() {
    return read_whole_file(program_folder() / "PHRQPITZ.DAT");
}

void not_in_database(const std::string& name) {
    ui().message_box("Mineral " + trim_blanks(name) + " is not in PHRQPITZ.DAT.", MsgButtons::OK,
                     MsgIcon::Exclamation, "Message");
}

// The line of `db` that holds byte `pos`, and the position just after its line end.
std::pair<std::string_view, std::size_t> line_at(std::string_view db, std::size_t pos) {
    // The search starts one byte before pos, so that a pos standing on the end of an empty line
    // still gives that empty line. For "ab\r\ncd" and pos 5, before is 3, begin is 4 and end is 6.
    // pos 0 is handled apart because pos - 1 would wrap around.
    const std::size_t before = db.find_last_of("\r\n", pos == 0 ? std::string_view::npos : pos - 1);
    const std::size_t begin = pos == 0 || before == std::string_view::npos ? 0 : before + 1;
    std::size_t end = db.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = db.size();
    std::size_t next = end;
    // Steps over one line end only, be it CR LF, CR or LF, so an empty line that follows is
    // returned as a line of its own.
    if (next < db.size() && db[next] == '\r') ++next;
    if (next < db.size() && db[next] == '\n') ++next;
    return {db.substr(begin, end - begin), next};
}

// The card of one mineral from the database bytes, or false when no line holds the name. The first
// line holding it is found by one search of the whole text (a name holds no line end).
bool mineral_card(std::string_view db, const std::string& name, double SI, std::vector<std::string>& out) {
    const std::string needle = utf8_to_cp1252(name);
    // An empty needle would be found at position 0 and give the first line of the database as the
    // card.
    if (needle.empty()) return false;
    // The name may stand anywhere in a line, also inside a longer word; the blanks that pad it are
    // part of the match. "Gypsum  " therefore does not match "Gypsum-x".
    const std::size_t hit = db.find(needle);
    if (hit == std::string_view::npos) return false;
    const auto [first, after_first] = line_at(db, hit);
    out.push_back(trim_blanks(cp1252_to_utf8(first)) + std::string(14, ' ') + default_text(SI));
    // When the database ends with the first line, an empty second line is added, so a card has at
    // least two lines.
    if (after_first >= db.size()) {
        out.push_back("");
        return true;
    }
    const auto [second, after_second] = line_at(db, after_first);
    out.push_back(cp1252_to_utf8(second));
    if (after_second < db.size()) {
        const std::string_view third = line_at(db, after_second).first;
        // The third line belongs to the card only when its twelfth character is a blank. A shorter
        // line is judged by its own last character, and an empty one is left out.
        const std::string_view head = third.substr(0, std::min<std::size_t>(12, third.size()));
        if (!head.empty() && head.back() == ' ') out.push_back(cp1252_to_utf8(third));
    }
    return true;
}

} // namespace

bool ReadMINERAL_Data(const std::string& Mineral, double SI, TextOut& out, const std::string* database) {
    ErrorScope err{
        "PHRQPITZ", "ReadMINERAL_Data", Trap::Dialog,
        "[PHRQPITZ] Function ReadMINERAL_Data(Mineral As String, SI As Double, FN_INPUT As Integer)"};
    core::CallStackParam("SI", SI);
    core::CallStackParam("Mineral", Mineral);
    bool found = false;
    err.step([&] {
        std::string own;
        if (!database) {
            own = database_bytes();
            database = &own;
        }
        std::vector<std::string> card;
        found = mineral_card(*database, Mineral, SI, card);
        for (const std::string& line : card)
            out.print_line(line);
    });
    // The message is for a search that ran and found nothing; after an error the name may well be
    // in the database.
    if (!found && !err.failed()) not_in_database(Mineral);
    return found;
}

bool Read_Write_active_Minerals(TextOut& out, const std::string* database) {
    ErrorScope err{"PHRQPITZ", "Read_Write_active_Minerals", Trap::Dialog,
                   "[PHRQPITZ] Function Read_Write_active_Minerals(FN_INPUT As Integer)"};
    bool ok = false;
    err.step([&] {
        std::string own;
        if (!database) {
            own = database_bytes();
            database = &own;
        }
        const std::vector<std::string> mco = read_lines(read_whole_file(core::Companion_File(".mco")));
        const int zones = core::state().Max_Zones;
        // One-based columns that move right by ten for each zone. With 3 zones the flag is in
        // columns 41 and 42 and the saturation index in columns 51 to 60.
        const std::size_t flag_col = static_cast<std::size_t>(zones) * 10 + 11;
        const std::size_t si_col = static_cast<std::size_t>(zones) * 10 + 21;
        // Built whole first, so that a retried step writes the block once.
        std::vector<std::string> block{"MINERALS"};
        for (std::size_t n = 15; n < mco.size(); ++n) {
            const std::string& row = mco[n];
            // A row too short to reach the flag column counts as not active.
            const std::string flag = row.size() >= flag_col ? row.substr(flag_col - 1, 2) : std::string();
            if (flag == "-1") {
                // The name keeps its padding blanks up to eight characters, since they take part
                // in the database search.
                const std::string name = row.substr(0, std::min<std::size_t>(8, row.size()));
                const double si =
                    row.size() >= si_col ? read_number_ignoring_blanks(row.substr(si_col - 1, 10)) : 0.0;
                if (!mineral_card(*database, name, si, block)) {
                    not_in_database(name);
                    // Leaves the step with ok still false. The cards gathered so far are only in
                    // block, so out has received nothing.
                    return;
                }
            }
            // A row that starts with a blank ends the list, but only after its own flag has been
            // handled. An empty row does not end it.
            if (!row.empty() && row[0] == ' ') break;
        }
        // An empty line closes the MINERALS block.
        block.emplace_back();
        for (const std::string& line : block)
            out.print_line(line);
        ok = true;
    });
    return ok;
}

bool WriteMIRTALInput() {
    ErrorScope err{"PHRQPITZ", "WriteMIRTALInput", Trap::Dialog, "[PHRQPITZ] Function WriteMIRTALInput()"};
    auto& s = core::state();
    std::string db;
    core::Flu_File flu;
    std::int32_t elements = 0;
    err.step([&] {
        db = database_bytes();
        // Only the element count is kept from the parse; it is the upper limit for the rows of the
        // fluid file.
        elements = Parse_PHRQPITZ(db).elements;
    });
    if (err.left()) return false;
    err.step([&] {
        flu = core::Read_Flu_File(core::Companion_File(".flu"));
        if (flu.rows.size() > static_cast<std::size_t>(elements))
            raise(9, "The fluid file has " + std::to_string(flu.rows.size()) +
                         " element rows; PHRQPITZ.DAT has " + std::to_string(elements) + " elements.");
    });
    if (err.failed()) return false;
    if (flu.rows.size() > 15) {
        ui().message_box("MIRTAL takes at most 15 elements.", MsgButtons::OK, MsgIcon::Exclamation,
                         "Message");
        return false;
    }
    std::array<std::string, 6> pH;
    // All six pH texts are worked out before any output is set up, so one that comes back empty
    // ends the call with no file begun.
    for (int f = 0; f < 6; ++f) {
        pH[f] = Calculate_mmol_pH(flu.hplus_mmol[f]);
        if (pH[f].empty()) return false;
    }
    // Chem_Count is shared state, renewed here because it decides both the option line and whether
    // a MINERALS block follows.
    err.step([&] { s.Chem_Count = core::Read_mco(); });
    if (err.failed()) return false;

    std::vector<std::unique_ptr<TextOut>> files;
    bool built = false;
    err.step([&] {
        // A step may be run again, and the files of an earlier attempt must not stay in the list
        // beside the new ones.
        files.clear();
        for (int f = 1; f <= 6; ++f) {
            const fs::path path = fs::path(s.Model_Directory) / ("Fluid" + std::to_string(f) + ".in");
            auto out = std::make_unique<TextOut>(path, TextOut::Mode::Output);
            out->print_line(s.Model_Path_Name);
            // Uses the same Chem_Count test as the MINERALS block below, so the option line and
            // the block always agree.
            out->print_line(s.Chem_Count != 0 ? "0050020000 0 0         0.00000"
                                              : "0000020000 0 0         0.00000");
            out->print_line("SOLUTION 1");
            out->print_line("Fluid No." + std::to_string(f) + " = " + flu.title[f - 1]);
            out->print(std::to_string(flu.rows.size()));
            out->tab(4);
            out->print("0");
            out->tab(6);
            out->print(integer_item(Units_Integer(flu.units[f - 1])));
            out->tab(11);
            out->print(pH[f - 1]);
            out->tab(21);
            out->print(flu.pe[f - 1]);
            out->tab(31);
            out->print(flu.temperature[f - 1]);
            out->tab(41);
            out->print(flu.density[f - 1]);
            out->line();
            for (std::size_t r = 0; r < flu.rows.size(); ++r) {
                // Five elements share a line, each 15 columns wide: r = 0 prints at columns 3 and
                // 6, r = 4 at 63 and 66. For r = 5 the column is 3 again; the loop prints no line
                // break itself and depends on tab to start a new line when the column is already
                // passed.
                const int k = static_cast<int>(r % 5);
                out->tab(15 * k + 3);
                out->print(flu.rows[r].number);
                out->tab(15 * k + 6);
                out->print(flu.rows[r].conc[f - 1]);
            }
            out->line();
            // Handing over db saves reading the database again for each file. A missing mineral
            // leaves the step before built is set, so the closing loop below is not reached.
            if (s.Chem_Count != 0 && !Read_Write_active_Minerals(*out, &db)) return;
            out->print_line("END");
            files.push_back(std::move(out));
        }
        built = true;
    });
    if (!built) return false;
    bool written = true;
    for (auto& out : files) {
        // Each file is closed in a step of its own: one failure makes the result false, yet the
        // remaining files are still closed unless err.left() ends the call.
        err.step([&] { out->close(); });
        if (err.failed()) written = false;
        if (err.left()) return false;
    }
    return written;
}

} // namespace qx::chemdb
