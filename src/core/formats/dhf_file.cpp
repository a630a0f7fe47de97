/*
 * Reads and writes solution blocks as text, leaving numbers unconverted. The reader walks the
 * lines with one shared index: a TITLE line opens a block, and a SOLUTION line then consumes the
 * five property lines and its element lines. The writer builds the whole text first, and both the
 * byte form and the file on disk come from that same text, so they cannot differ in content.
 */
#include "core/formats/dhf_file.h"

#include "platform/files.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"
#include "platform/text_units.h"

namespace qx::core {

namespace {

// The tab-separated fields of a line after its first character (the leading tab).
std::vector<std::string> tab_fields(const std::string& line) {
    // Fields keep their place even when empty, since callers pick them by index.
    // "\tpH\t7.0\tcharge" gives "pH", "7.0" and "charge"; an empty line gives one empty field.
    std::vector<std::string> fields;
    const std::string rest = line.size() > 1 ? line.substr(1) : std::string();
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = rest.find('\t', start);
        fields.push_back(std::string(strip_blanks(
            rest.substr(start, tab == std::string::npos ? std::string::npos : tab - start), " ")));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return fields;
}

// A missing field reads as empty text, so a short line raises nothing here.
std::string field(const std::vector<std::string>& f, std::size_t i) {
    return i < f.size() ? f[i] : std::string();
}

bool has_charge(const std::vector<std::string>& f) {
    return f.size() > 2 && f[2] == "charge";
}

} // namespace

std::vector<Dhf_Block> Read_Dhf_File(const std::string& path) {
    const std::vector<std::string> lines = read_lines(read_whole_file(path));
    std::vector<Dhf_Block> blocks;
    std::size_t i = 0;
    // Advances the same index as the outer loop, so lines taken inside a block are not seen again
    // as possible TITLE or SOLUTION lines.
    auto next = [&]() -> const std::string& {
        if (i >= lines.size()) raise(62, path + " ends inside a solution.");
        return lines[i++];
    };
    while (i < lines.size()) {
        const std::string& line = lines[i++];
        // A line that starts neither a title nor a solution, such as END or a blank line, is
        // passed over at this level.
        if (line.starts_with("TITLE ")) {
            blocks.emplace_back();
            blocks.back().title = line.substr(6);
        } else if (line.starts_with("SOLUTI")) {
            if (blocks.empty())
                raise(9, "The solution file has a SOLUTION line before its first TITLE line.");
            Dhf_Block& b = blocks.back();
            b.solution_line = line;
            // The comma count says how many element lines follow: "SOLUTION 1 - 3,7," has two
            // commas, so two lines are read as elements.
            std::size_t commas = 0;
            for (char c : line)
                commas += c == ',';
            // The five property lines are taken by position and their labels are not compared, so
            // this order must match the one Dhf_Text writes.
            b.units = field(tab_fields(next()), 1);
            const auto ph = tab_fields(next());
            b.pH = field(ph, 1);
            b.pH_charge = has_charge(ph);
            b.pe = field(tab_fields(next()), 1);
            b.density = field(tab_fields(next()), 1);
            b.temperature = field(tab_fields(next()), 1);
            for (std::size_t k = 0; k < commas; ++k) {
                const std::string& element = next();
                // The block ends before the elements its SOLUTION line promises.
                if (element.starts_with("END") || element.starts_with("TITLE"))
                    raise(62, "Solution " + std::to_string(blocks.size()) + " of " + path +
                                  " has fewer element lines than its SOLUTION line lists.");
                const auto f = tab_fields(element);
                b.elements.push_back({field(f, 0), field(f, 1), has_charge(f)});
            }
        }
    }
    return blocks;
}

std::string Dhf_Text(const std::vector<Dhf_Solution_Out>& solutions) {
    std::string t;
    const std::string eol = "\r\n";
    for (std::size_t s = 0; s < solutions.size(); ++s) {
        const Dhf_Solution_Out& o = solutions[s];
        t += "TITLE " + o.title + eol;
        t += "SOLUTION " + std::to_string(s + 1) + " - ";
        // A comma follows every position, the last one included, because the reader counts commas.
        // If positions and elements differed in number, it would take too few or too many element
        // lines.
        for (int p : o.positions)
            t += std::to_string(p) + ",";
        t += eol;
        t += "\tunits\t" + o.units + eol;
        t += "\tpH\t" + o.pH + (o.pH_charge ? "\tcharge" : "") + eol;
        t += "\tpe\t" + o.pe + eol;
        t += "\tdensity\t" + o.density + eol;
        t += "\ttemp\t" + o.temperature + eol;
        for (const Dhf_Element& e : o.elements)
            t += "\t" + e.name + "\t" + e.concentration + (e.charge ? "\tcharge" : "") + eol;
        t += "END" + eol;
    }
    return t;
}

std::string Dhf_File_Bytes(const std::vector<Dhf_Solution_Out>& solutions) {
    // With an empty path the output serves only to collect the encoded bytes, which are returned
    // instead of being written to a model file.
    TextOut out({}, TextOut::Mode::Output);
    out.print(Dhf_Text(solutions));
    return out.bytes();
}

void Write_Dhf_File(const std::string& path, const std::vector<Dhf_Solution_Out>& solutions) {
    TextOut out(resolve_nocase(path), TextOut::Mode::Output);
    out.print(Dhf_Text(solutions));
    out.close();
}

} // namespace qx::core
