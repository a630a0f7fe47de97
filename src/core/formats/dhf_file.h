#pragma once
// The Debye-Hückel solution file ".dhf": PHREEQC input, one block per solution:
//   "TITLE " title
//   "SOLUTION " number " - " then each element's species position followed by ","
//   tab "units" tab units / tab "pH" tab pH / tab "pe" tab pe / tab "density" tab density /
//   tab "temp" tab temperature
//   one line per element: tab name tab concentration
//   "END"
// The pH line or one element line of the first block may end with a tab and "charge".

#include <string>
#include <vector>

namespace qx::core {

struct Dhf_Element {
    std::string name;
    std::string concentration; // the text of the second field
    bool charge = false;       // the line ends with a tab and "charge"
};

struct Dhf_Block {
    std::string title;                               // text after "TITLE "
    std::string solution_line;                       // the SOLUTION line as read
    std::string units, pH, pe, density, temperature; // second tab-separated fields
    bool pH_charge = false;
    std::vector<Dhf_Element> elements; // as many as the SOLUTION line has commas
};

// Reads the blocks of the file. A missing file raises 53; a SOLUTION line before the first TITLE
// line raises 9 ("The solution file has a SOLUTION line before its first TITLE line."); a file that
// ends inside a block, or an END or TITLE line where an element line is due, raises 62.
std::vector<Dhf_Block> Read_Dhf_File(const std::string& path);

// One solution to write: its positions give the SOLUTION line (positions.size() == elements.size()).
struct Dhf_Solution_Out {
    std::string title;
    std::string units, pH, pe, density, temperature;
    std::vector<int> positions;
    std::vector<Dhf_Element> elements;
    bool pH_charge = false;
};

// The text of the file (CR LF line ends), solutions numbered 1, 2, ... in order.
std::string Dhf_Text(const std::vector<Dhf_Solution_Out>& solutions);

// The bytes of the file (Windows-1252); a character without a Windows-1252 byte raises 5.
std::string Dhf_File_Bytes(const std::vector<Dhf_Solution_Out>& solutions);

// Writes the file anew (atomically).
void Write_Dhf_File(const std::string& path, const std::vector<Dhf_Solution_Out>& solutions);

} // namespace qx::core
