#pragma once
// The generated PHREEQC-format database of the chemistry benchmarks: 60 master species, solution
// species up to about 4.8 MB, 400 phases and an exchange block; about 5 MB in all.

#include <string>

namespace qx::bench {

inline const std::string& Phreeqc_Database_5MB() {
    static const std::string db = [] {
        std::string t = "SOLUTION_MASTER_SPECIES\r\n";
        for (int i = 0; i < 60; ++i)
            t += "El" + std::to_string(i) + "      El" + std::to_string(i) + "+2    0.0     El" + std::to_string(i) +
                 "       " + std::to_string(10 + i) + ".5\r\n";
        t += "\r\nSOLUTION_SPECIES\r\n";
        int k = 0;
        while (t.size() < 4'800'000) {
            t += "El" + std::to_string(k % 60) + "+2 + H2O = El" + std::to_string(k % 60) + "OH+ + H+\r\n";
            t += "    log_k -" + std::to_string(k % 13) + ".25\r\n    delta_h 3.1 kcal\r\n";
            ++k;
        }
        t += "PHASES\r\n";
        for (int p = 0; p < 400; ++p)
            t += "Phase" + std::to_string(p) + "\r\n    El" + std::to_string(p % 60) + "O = El" +
                 std::to_string(p % 60) + "+2 + O-2\r\n    log_k -" + std::to_string(p % 9) + ".5\r\n";
        t += "EXCHANGE_MASTER_SPECIES\r\nX X-\r\nEND\r\n";
        return t;
    }();
    return db;
}

} // namespace qx::bench
