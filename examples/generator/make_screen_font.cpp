// Writes the worksheet's stroke font "SCREEN.FON" from the simplex Roman Hershey font of Debian's
// hershey-fonts-data (see the README):
//   make_screen_font /usr/share/hershey-fonts/rowmans.jhf data/SCREEN.FON
//
// The file holds the glyphs of the character codes 32 to 126 in code order: for each glyph its code,
// its first stroke index (from 1), its stroke count and its width, then exactly 1048 stroke codes.
// Font y grows upward from the baseline 0, capitals are 21 units high, every glyph is shifted to
// x >= 0 and starts with a pen-up point. Points are dropped from the busiest glyphs until all fit;
// unused codes are 0.
//
// The Hershey Fonts were originally created by Dr. A. V. Hershey while working at the U. S. National
// Bureau of Standards. The format of the font data read here was originally created by James Hurt,
// Cognition, Inc.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kGlyphs = 95;
constexpr int kStrokes = 1048;

struct Point {
    int x = 0, y = 0;
    bool down = false;
};
struct Glyph {
    int width = 0;
    std::vector<Point> points;
};

// The glyph records of a ".jhf" file: id (5), vertex count (3), then the margins and the vertices as
// pairs of letters around 'R', " R" lifting the pen; long records go on over several lines.
std::vector<Glyph> read_jhf(std::istream& in) {
    std::vector<Glyph> glyphs;
    std::string line, record;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        record += line;
        if (record.size() < 8) continue;
        const int count = std::stoi(record.substr(5, 3));
        if (record.size() < 8 + 2 * static_cast<std::size_t>(count)) continue;
        const int left = record[8] - 'R', right = record[9] - 'R';
        Glyph g;
        g.width = right - left;
        bool down = false;
        for (int i = 1; i < count; ++i) {
            const char a = record[8 + 2 * i], b = record[9 + 2 * i];
            if (a == ' ' && b == 'R') {
                down = false;
                continue;
            }
            // y from the baseline (9 in the font's downward units) upward.
            g.points.push_back(Point{(a - 'R') - left, 9 - (b - 'R'), down});
            down = true;
        }
        glyphs.push_back(std::move(g));
        record.clear();
    }
    return glyphs;
}

// Distance of point b from the line through a and c.
double deviation(const Point& a, const Point& b, const Point& c) {
    const double dx = c.x - a.x, dy = c.y - a.y;
    const double len = std::hypot(dx, dy);
    if (len == 0) return std::hypot(b.x - a.x, b.y - a.y);
    return std::abs(dx * (a.y - b.y) - dy * (a.x - b.x)) / len;
}

// Drops the interior point of a stroke that bends it least.
bool drop_one(Glyph& g) {
    std::size_t best = 0;
    double least = 1e30;
    for (std::size_t i = 1; i + 1 < g.points.size(); ++i) {
        if (!g.points[i].down || !g.points[i + 1].down) continue;
        const double d = deviation(g.points[i - 1], g.points[i], g.points[i + 1]);
        if (d < least) {
            least = d;
            best = i;
        }
    }
    if (best == 0) return false;
    g.points.erase(g.points.begin() + static_cast<std::ptrdiff_t>(best));
    return true;
}

int encode(const Point& p) {
    const int raw_y = p.y + 16;
    const int t = 128 * p.x + (raw_y >= 0 ? raw_y : 96 - raw_y);
    return p.down ? t + 16368 : t - 16;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_screen_font ROWMANS.jhf SCREEN.FON\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }
    std::vector<Glyph> glyphs = read_jhf(in);
    if (glyphs.size() < kGlyphs) {
        std::cerr << "fewer than " << kGlyphs << " glyphs in " << argv[1] << "\n";
        return 1;
    }
    glyphs.resize(kGlyphs);
    for (Glyph& g : glyphs) {
        for (const Point& p : g.points)
            if (p.x < 0 || p.x > 64 || p.y + 16 < 0 || p.y + 16 > 64) {
                std::cerr << "a point lies outside the code range\n";
                return 1;
            }
    }
    auto total = [&] {
        std::size_t n = 0;
        for (const Glyph& g : glyphs)
            n += g.points.size();
        return n;
    };
    while (total() > kStrokes) {
        auto busiest = std::max_element(glyphs.begin(), glyphs.end(), [](const Glyph& a, const Glyph& b) {
            return a.points.size() < b.points.size();
        });
        if (!drop_one(*busiest)) return 1;
    }

    std::ostringstream out;
    int start = 1;
    for (int i = 0; i < kGlyphs; ++i) {
        const Glyph& g = glyphs[i];
        out << (32 + i) << "," << start << "," << g.points.size() << "," << g.width << "\r\n";
        start += static_cast<int>(g.points.size());
    }
    std::vector<int> codes;
    for (const Glyph& g : glyphs)
        for (const Point& p : g.points)
            codes.push_back(encode(p));
    codes.resize(kStrokes, 0);
    for (std::size_t i = 0; i < codes.size(); ++i)
        out << codes[i] << ((i % 16 == 15 || i + 1 == codes.size()) ? "\r\n" : ",");
    std::ofstream file(argv[2], std::ios::binary);
    file << out.str();
    return file ? 0 : 1;
}
