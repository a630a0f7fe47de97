#include "viewers/well_logs.h"

#include "chemdb/pitzer_database.h"
#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"
#include "platform/text_stream.h"
#include "platform/ui.h"
#include "viewers/file_stem.h"
#include "viewers/load_matrix.h"
#include "writer/chemistry_components.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

namespace qx::viewers {

namespace {

constexpr const char* kModule = "WellLogs";
// Read window of each monitoring file: up to 100 stay open through an import.
constexpr std::size_t kMonitoringWindow = std::size_t{1} << 16;
// Value k of a data line starts at column 25k + 1.
constexpr int kSlot = 25;

std::string monitoring_file(const std::string& file_no) {
    return Monitoring_File_Path(core::state().Model_Path_Name, file_no);
}

// Reads `count` free-format values from `text` into `values` (appending); returns how many it took.
std::size_t take_values(std::string_view text, std::size_t count, std::vector<double>& values) {
    FreeFormatCursor cursor(text);
    std::size_t taken = 0;
    while (taken < count) {
        const auto v = cursor.next_number();
        if (!v) break;
        values.push_back(*v);
        ++taken;
    }
    return taken;
}

// One boundary cell's monitoring file, open through the import and read one record per step.
class Monitoring_Reader {
public:
    explicit Monitoring_Reader(const std::string& path)
        : in_(std::filesystem::path(path), kMonitoringWindow) {
        for (int n = 1; n <= 3 && !in_.eof(); ++n)
            in_.line_input();
    }

    // The first `count` values of the record of `step` that starts on the next line; a record
    // running short of its line goes on over the following lines, as a field read would, and the
    // next record still starts on the line after this one. A file that ends before the step's
    // record raises 62 naming the file and the step.
    const std::vector<double>& read(std::size_t count, std::int32_t step) {
        values_.clear();
        if (in_.eof()) raise(62, in_.name() + " ends before step " + std::to_string(step) + ".");
        const std::string line = in_.line_input();
        std::size_t taken = take_values(line, count, values_);
        if (taken < count) {
            const TextStream::Mark next = in_.tell();
            try {
                while (taken < count) {
                    if (in_.eof())
                        raise(62, in_.name() + ": a record ends after " + std::to_string(taken) + " values");
                    taken += take_values(in_.line_input(), count - taken, values_);
                }
            } catch (...) {
                in_.seek(next);
                throw;
            }
            in_.seek(next);
        }
        return values_;
    }

private:
    TextStream in_;
    std::vector<double> values_;
};

// The print form of a value (a blank or "-", the number in up to 15 digits, a blank) in its slot.
void print_slot(TextOut& out, int k, double v) {
    out.tab(kSlot * k + 1);
    out.print(sign_blank(v));
    out.print(" ");
}

// Line 3 of ".fwp" after the direction text.
std::string balance_names() {
    const auto& s = core::state();
    std::string t = s.Species_Count > 0 ? "->t,dt,q,H+," : "->t,dt,q,";
    for (int i = 1; i <= s.Species_Count - 1; ++i)
        t += writer::Species_Table()(i).species + ",";
    for (int i = 1; i <= s.Active_Tracer_Count; ++i)
        t += "Tracer " + std::to_string(s.Tracer_No(i)) + ",";
    return t;
}

// The comma-terminated items of `text` (a last item without its comma is not one).
std::vector<std::string> comma_items(std::string_view text) {
    std::vector<std::string> items;
    std::size_t from = 0;
    for (std::size_t comma = text.find(','); comma != std::string_view::npos; comma = text.find(',', from)) {
        items.emplace_back(text.substr(from, comma - from));
        from = comma + 1;
    }
    return items;
}

} // namespace

std::int32_t& Monitoring_Line_Count() {
    static std::int32_t count = 0;
    return count;
}

bool Check_Monitoring_Length(const Balance_Import_Window& w) {
    ErrorScope err{kModule, "Check_Monitoring_Length", Trap::Dialog,
                   "[WellLogs] Function Check_Monitoring_Length()"};
    auto& count = Monitoring_Line_Count();
    count = 0;
    std::optional<TextStream> in;
    err.step([&] {
        in.emplace(std::filesystem::path(monitoring_file(core::state().Balance_Points(1).File_No)),
                   kMonitoringWindow);
    });
    if (err.left() || !in) return false;
    int bar = 0;
    bool counted = false;
    err.step([&] {
        while (!in->eof()) {
            in->line_input();
            ++count;
            if (bar == 50) bar = 0;
            ++bar;
            if (w.bar) w.bar(bar, 50);
        }
        counted = true;
    });
    return counted;
}

void Import_Mass_Balance_Boundary(int Cells, const Balance_Direction& direction,
                                  const Balance_Import_Window& w) {
    auto& s = core::state();
    ErrorScope err{kModule, "Import_Mass_Balance_Boundary", Trap::Dialog,
                   "[WellLogs] Function Import_Mass_Balance_Boundary(Cells As Integer)"};
    const auto caption = [&](const std::string& text) {
        if (w.caption) w.caption(text);
    };
    const auto bar = [&](int value, int maximum) {
        if (w.bar) w.bar(value, maximum);
    };

    bar(0, 50);
    caption("Data Load and Store (Mass Balance Boundary)");
    // Without the first cell's line count there are no steps to import: nothing is written.
    if (!Check_Monitoring_Length(w)) return;
    err.step([&] {
        if (core::Data_Status(10, 8) != 0) {
            chemdb::ReadPHRQPITZ_Datfile(1);
            s.Species_Count = static_cast<std::int16_t>(writer::activeELEMENTS());
        } else {
            s.Species_Count = 0;
        }
    });
    err.step([&] { writer::activeTracer(); });
    bar(0, Cells);
    if (err.left()) return;

    const int columns = s.Species_Count + s.Active_Tracer_Count; // masses per row
    const std::size_t record_values = 12 + static_cast<std::size_t>(columns);
    const int velocity = 4 + direction.index; // value 4, 5 or 6
    std::optional<TextOut> out;
    err.step([&] {
        out.emplace(core::Model_Stem() + ".fwp", TextOut::Mode::Output);
        out->print_line(core::Model_Stem());
        std::string files;
        for (int c = 1; c <= Cells; ++c)
            files += s.Balance_Points(c).File_No + ",";
        out->print_line(files);
        out->print(direction.text + balance_names());
    });
    if (err.left()) return;

    // Each boundary cell's monitoring file, opened once.
    std::vector<std::unique_ptr<Monitoring_Reader>> files(static_cast<std::size_t>(std::max(Cells, 0)));
    const auto reader = [&](int c) -> Monitoring_Reader& {
        auto& f = files[static_cast<std::size_t>(c - 1)];
        if (!f) f = std::make_unique<Monitoring_Reader>(monitoring_file(s.Balance_Points(c).File_No));
        return *f;
    };

    double previous_time = 0, previous_dt = 0;
    std::vector<double> row(3 + static_cast<std::size_t>(columns));
    for (std::int32_t line = 4; line <= Monitoring_Line_Count() && !err.left(); ++line) {
        std::fill(row.begin(), row.end(), 0.0);
        for (int c = 1; c <= Cells && !err.left(); ++c) {
            if (w.process_events) w.process_events();
            bar(c, Cells);
            err.step([&] {
                const auto& cell = s.Balance_Points(c);
                caption("Data Load and Store (File: " + cell.File_No +
                        " / Step: " + std::to_string(line - 3) + ")");
                const std::vector<double>& record = reader(c).read(record_values, line - 3);
                row[0] = record[0];
                row[1] = record[0] == previous_time ? previous_dt : record[0] - previous_time;
                const double q =
                    record[static_cast<std::size_t>(velocity - 1)] * cell.Face_Area * row[1] / 365.25;
                row[2] += q;
                for (int m = 1; m <= columns; ++m)
                    row[static_cast<std::size_t>(2 + m)] += q * record[static_cast<std::size_t>(11 + m)];
            });
        }
        if (err.left()) break;
        err.step([&] {
            out->line();
            for (std::size_t k = 0; k < row.size(); ++k)
                print_slot(*out, static_cast<int>(k), row[k]);
        });
        previous_time = row[0];
        previous_dt = row[1];
    }
    files.clear();
    // The new balance replaces ".fwp" only once every step is in it: a left import drops it, so an
    // earlier file stays as it was and the chart button follows what is on disk.
    const auto leave = [&] {
        if (w.view_graph_enabled) w.view_graph_enabled(find_nocase(core::Model_Stem() + ".fwp").has_value());
    };
    if (err.left()) return leave();
    err.step([&] { out->close(); });
    if (err.left()) return leave();
    if (w.hide_progress) w.hide_progress();
    ui().message_box("File " + less_extension(s.Model_Name) + ".fwp sucessfully written.", MsgButtons::OK,
                     MsgIcon::Information, "Import Data");
    if (w.view_graph_enabled) w.view_graph_enabled(true);
}

Mass_Balance_File Read_Mass_Balance(const std::string& path) {
    Mass_Balance_File f;
    TextIn in(path);
    const auto header = [&](int n) {
        if (in.eof()) raise(62, path + " ends before its header line " + std::to_string(n) + ".");
        return in.line_input();
    };
    header(1);
    f.file_numbers = comma_items(header(2));
    const std::string line3 = header(3);
    for (const char* axis : {"X - axis", "Y - axis", "Z - axis"})
        if (line3.find(axis) != std::string::npos) f.direction = axis;
    for (std::size_t i = 1; i < line3.size(); ++i)
        if (line3[i] == ',') ++f.values_per_line;
    const std::size_t arrow = line3.find("->");
    if (arrow != std::string::npos) f.names = comma_items(std::string_view(line3).substr(arrow + 2));
    const auto count = static_cast<std::size_t>(f.values_per_line);
    while (!in.eof()) {
        const std::string line = in.line_input();
        std::vector<double> values;
        values.reserve(count);
        if (take_values(line, count, values) < count)
            raise(62, path + ": data line " + std::to_string(f.rows.size() + 1) + " holds fewer than " +
                          std::to_string(count) + " values.");
        f.rows.push_back(std::move(values));
    }
    return f;
}

} // namespace qx::viewers
