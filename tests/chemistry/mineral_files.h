#pragma once
// Property-zone files for the rock-composition tests.

#include "chemdb/chemdb_fixture.h"

#include <string>
#include <vector>

namespace qx::test {

// Line 1 `first`, lines 2 to 14 "mco line <n>", line 15 "LOOK MIN", then the mineral rows, each
// line with CR LF.
inline std::string Mco_Text(const std::vector<std::string>& rows, const std::string& first = "mco line 1") {
    std::vector<std::string> lines{first};
    for (int n = 2; n <= 14; ++n)
        lines.push_back("mco line " + std::to_string(n));
    lines.push_back("LOOK MIN");
    lines.insert(lines.end(), rows.begin(), rows.end());
    return crlf(lines);
}

} // namespace qx::test
