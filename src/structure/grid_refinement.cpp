#include "structure/grid_refinement.h"

#include "core/arrays/dataset_layout.h"
#include "core/arrays/dataset_numbers.h"
#include "core/arrays/editor_backups.h"
#include "core/companion/grid_dimension.h"
#include "core/companion/layer_file.h"
#include "core/companion/observation_file.h"
#include "core/display/grid_coordinates.h"
#include "core/modelfile/model_file.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "core/zones/zone_file.h"
#include "platform/binary_file.h"
#include "platform/change/replace_together.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"
#include "platform/work_names.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace qx::structure {

namespace {

namespace ds = core::dataset;

constexpr int kStatusRow = 0;
constexpr int kLastDataset = 1500;
constexpr int kPeriods = 1000;

// The factor of element i of `f` (1 where the array holds none or a value below 1).
std::int32_t factor_at(const VbArray<std::int16_t, 1>& f, int i) {
    if (!f.dimensioned() || i < f.lbound() || i > f.ubound()) return 1;
    return std::max<std::int32_t>(1, f(i));
}

std::vector<std::int32_t> factors_of(const VbArray<std::int16_t, 1>& f, int count) {
    std::vector<std::int32_t> out(static_cast<std::size_t>(count) + 1, 0);
    for (int i = 1; i <= count; ++i)
        out[static_cast<std::size_t>(i)] = factor_at(f, i);
    return out;
}

std::int64_t sum_of(const std::vector<std::int32_t>& f) {
    std::int64_t s = 0;
    for (std::size_t i = 1; i < f.size(); ++i)
        s += f[i];
    return s;
}

// Factors over 0 To count, elements 1 To count 1.
void reset_factors(VbArray<std::int16_t, 1>& f, int count) {
    f.redim({0, std::max(count, 0)});
    for (int i = 1; i <= count; ++i)
        f(i) = 1;
}

void reset_all_factors() {
    auto& s = core::state();
    reset_factors(s.Refine_Col, s.Model_Header.NCOL);
    reset_factors(s.Refine_Row, s.Model_Header.NROW);
    reset_factors(s.Refine_Lay, s.Model_Header.NLAY);
}

std::vector<std::int32_t> running_sums(const std::vector<std::int32_t>& f) {
    std::vector<std::int32_t> last(f.size(), 0);
    for (std::size_t i = 1; i < f.size(); ++i)
        last[i] = last[i - 1] + f[i];
    return last;
}

std::vector<std::int32_t> parents(const std::vector<std::int32_t>& last) {
    const std::int32_t count = last.empty() ? 0 : last.back();
    std::vector<std::int32_t> parent(static_cast<std::size_t>(count) + 1, 0);
    std::size_t i = 1;
    for (std::int32_t n = 1; n <= count; ++n) {
        while (n > last[i])
            ++i;
        parent[static_cast<std::size_t>(n)] = static_cast<std::int32_t>(i);
    }
    return parent;
}

// ---- Dataset files ----

// Restores the grid counts and Refine_IO_Flag on every way out of a transfer.
class CountsGuard {
public:
    CountsGuard() {
        auto& s = core::state();
        ncol_ = s.Model_Header.NCOL;
        nrow_ = s.Model_Header.NROW;
        nlay_ = s.Model_Header.NLAY;
        io_ = s.Refine_IO_Flag;
    }
    ~CountsGuard() {
        auto& s = core::state();
        s.Model_Header.NCOL = ncol_;
        s.Model_Header.NROW = nrow_;
        s.Model_Header.NLAY = nlay_;
        s.Refine_IO_Flag = io_;
    }
    CountsGuard(const CountsGuard&) = delete;
    CountsGuard& operator=(const CountsGuard&) = delete;

private:
    std::int16_t ncol_, nrow_, nlay_, io_;
};

bool skipped_number(int n) {
    if (!core::is_data_number(n)) return true;
    return n == 42 || n == 44 || (n >= 98 && n <= 100);
}

std::int16_t entry_of(const std::string& head, std::uint64_t at) {
    std::int16_t v = 0;
    std::memcpy(&v, head.data() + at, 2);
    return v;
}

// One layer of the old values of a slot: (i, j) at i - 1 + (j - 1) * ncol.
using Layer = std::vector<float>;

// Layer `k` of slot `slot` of an open file in the old layout (zeros past its end).
void read_layer(const BinaryFile& f, const ds::Shape& shape, std::int64_t slot, std::int64_t k, Layer& out) {
    out.assign(static_cast<std::size_t>(shape.layer_values()), 0.0F);
    const std::uint64_t bytes = out.size() * 4;
    const std::uint64_t at = ds::value_offset(shape, slot, k, 1, 1, bytes);
    f.read_at(at, std::as_writable_bytes(std::span(out)));
}

// Layer `k` of the values of period 1 of an old-layout file, or nothing when it holds none.
std::optional<Layer> period_one_layer(const std::optional<std::filesystem::path>& path,
                                      const ds::Shape& shape, std::int64_t k) {
    if (!path || !ds::holds_tables(*path)) return std::nullopt;
    BinaryFile f(*path, BinaryFile::Mode::Read);
    std::string head(ds::kHeadBytes, '\0');
    f.read_at(0, std::as_writable_bytes(std::span(head.data(), head.size())));
    const int block = entry_of(head, ds::kPeriodTable);
    if (!ds::valid_entry(block)) return std::nullopt;
    const int slot = entry_of(head, ds::kBlockTable + 2 * static_cast<std::uint64_t>(block - 1));
    if (!ds::valid_entry(slot)) return std::nullopt;
    Layer l;
    read_layer(f, shape, slot, k, l);
    return l;
}

// The value rules of the transfer: new layer k of one block from the old layer of its parent.
struct LayerRule {
    std::int16_t n = 0;
    const Refinement_State* r = nullptr;
    std::int32_t new_ncol = 0, new_nrow = 0;

    void apply(std::int32_t k, const Layer& old, const Layer* companion, Layer& out) const {
        const std::int32_t old_ncol = r->Refine_Old_NCOL;
        const std::int32_t K = r->Refine_Parent_Lay[static_cast<std::size_t>(k)];
        const std::int32_t fl = r->Factor_Lay[static_cast<std::size_t>(K)];
        const std::int32_t m = k - r->Refine_Last_Lay[static_cast<std::size_t>(K - 1)];
        out.assign(static_cast<std::size_t>(new_ncol) * static_cast<std::size_t>(new_nrow), 0.0F);
        for (std::int32_t j = 1; j <= new_nrow; ++j) {
            const std::int32_t J = r->Refine_Parent_Row[static_cast<std::size_t>(j)];
            for (std::int32_t i = 1; i <= new_ncol; ++i) {
                const std::int32_t I = r->Refine_Parent_Col[static_cast<std::size_t>(i)];
                const std::size_t at =
                    static_cast<std::size_t>(I - 1) + static_cast<std::size_t>(J - 1) * old_ncol;
                const float v = old[at];
                out[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * new_ncol] =
                    value(v, i, j, I, J, fl, m, companion ? &(*companion)[at] : nullptr);
            }
        }
    }

    float value(float v, std::int32_t i, std::int32_t j, std::int32_t I, std::int32_t J, std::int32_t fl,
                std::int32_t m, const float* other) const {
        const float ffl = static_cast<float>(fl);
        switch (n) {
        case 3:
            if (!other) return v;
            return v - static_cast<float>(m - 1) * (v - *other) / ffl;
        case 4:
            if (!other) return v;
            return v + static_cast<float>(fl - m) * (*other - v) / ffl;
        case 11:
        case 12:
        case 14:
        case 21:
        case 29:
            return v / static_cast<float>(r->Factor_Col[static_cast<std::size_t>(I)]) /
                   static_cast<float>(r->Factor_Row[static_cast<std::size_t>(J)]) / ffl;
        case 60:
        case 61:
            return v / ffl;
        case 20:
        case 24:
        case 89: {
            const std::int16_t L = to_int16(v);
            if (L < 1 || L > r->Refine_Old_NLAY) return static_cast<float>(L);
            return static_cast<float>(r->Refine_Last_Lay[static_cast<std::size_t>(L - 1)] + 1);
        }
        case 70: {
            const auto& lc = r->Refine_Last_Col;
            const auto& lr = r->Refine_Last_Row;
            if (v == 1.0F && i == lc[static_cast<std::size_t>(I - 1)] + 1) return v;
            if (v == 2.0F && i == lc[static_cast<std::size_t>(I)]) return v;
            if (v == 3.0F && j == lr[static_cast<std::size_t>(J - 1)] + 1) return v;
            if (v == 4.0F && j == lr[static_cast<std::size_t>(J)]) return v;
            return 0.0F;
        }
        default:
            return v;
        }
    }
};

} // namespace

int (*Refinement_Build_Hook)(std::int16_t dataset) = nullptr;

namespace {

// A write of a refined file of dataset n has just been made: a test's failure of it, if any.
void after_write(std::int16_t n) {
    if (!Refinement_Build_Hook) return;
    if (const int e = Refinement_Build_Hook(n)) {
        const int number = error_number_for(std::error_code(e, std::generic_category()), 57);
        raise(number, error_text(number));
    }
}

// The progress bar while the datasets are built, by the bytes of the old files carried.
class Build_Progress {
public:
    explicit Build_Progress(std::uint64_t total) : total_(total) { show(0); }
    // Of the file of `bytes` bytes now built, the part `part` of `whole` is done.
    void within(std::uint64_t bytes, std::uint64_t part, std::uint64_t whole) {
        show(done_ + (whole == 0 ? bytes : bytes * part / whole));
    }
    void file_done(std::uint64_t bytes) {
        done_ += bytes;
        show(done_);
    }

private:
    void show(std::uint64_t at) {
        const int percent =
            total_ == 0 ? 100 : static_cast<int>(std::min<std::uint64_t>(100, at * 100 / total_));
        if (percent == shown_) return;
        shown_ = percent;
        ui().progress(percent, 100);
    }
    std::uint64_t total_, done_ = 0;
    int shown_ = -1;
};

// Builds the array file of dataset n in the new layout as a file of the change beside the
// original, one layer at a time; the bytes of the old file.
std::uint64_t build_array(std::int16_t n, const std::filesystem::path& file, bool transient,
                          Refinement_Change& change, Build_Progress& progress) {
    const Refinement_State& r = refinement_state();
    auto& s = core::state();
    const ds::Shape old_shape{r.Refine_Old_NCOL, r.Refine_Old_NROW, transient ? 1 : r.Refine_Old_NLAY};
    const ds::Shape new_shape{s.Model_Header.NCOL, s.Model_Header.NROW, transient ? 1 : s.Model_Header.NLAY};

    BinaryFile in(file, BinaryFile::Mode::Read);
    const std::uint64_t in_bytes = in.size();
    if (in_bytes < ds::kHeadBytes) raise(62, "Input past end of file: " + file.string());
    std::string head(ds::kHeadBytes, '\0');
    in.read_at(0, std::as_writable_bytes(std::span(head.data(), head.size())));

    // Every slot a block names, and every slot the file holds, is carried.
    std::int64_t slots = 0;
    for (int b = 1; b <= kPeriods; ++b) {
        const int slot = entry_of(head, ds::kBlockTable + 2 * static_cast<std::uint64_t>(b - 1));
        if (ds::valid_entry(slot)) slots = std::max<std::int64_t>(slots, slot);
    }
    if (old_shape.block_bytes() > 0) {
        const auto bytes = static_cast<std::int64_t>(in_bytes - ds::kHeadBytes);
        slots = std::max(slots, std::min<std::int64_t>(kPeriods, (bytes + old_shape.block_bytes() - 1) /
                                                                     old_shape.block_bytes()));
    }
    // The offset check of the last value of the new layout refuses a file that could not be built.
    if (slots > 0)
        (void)ds::block_offset(new_shape, slots, static_cast<std::uint64_t>(new_shape.block_bytes()));

    // Datasets 3 and 4 spread each layer between the old top and bottom of the parent cell.
    std::optional<std::filesystem::path> companion;
    if (n == 3) companion = core::existing_dataset_file(4);
    if (n == 4) companion = core::existing_dataset_file(200);

    LayerRule rule{n, &r, static_cast<std::int32_t>(new_shape.ncol),
                   static_cast<std::int32_t>(new_shape.nrow)};
    const std::filesystem::path built = create_built_file(file, change.id());
    change.add({file, built});
    BinaryFile out(built, BinaryFile::Mode::Update);
    out.write_at(0, std::as_bytes(std::span(head.data(), head.size())));
    Layer old, fresh;
    std::optional<Layer> other;
    const std::uint64_t writes = static_cast<std::uint64_t>(slots * new_shape.layers);
    std::uint64_t written = 0;
    for (std::int64_t slot = 1; slot <= slots; ++slot) {
        std::int32_t loaded = 0;
        for (std::int32_t k = 1; k <= new_shape.layers; ++k) {
            const std::int32_t K = r.Refine_Parent_Lay[static_cast<std::size_t>(transient ? 1 : k)];
            if (K != loaded) {
                read_layer(in, old_shape, slot, K, old);
                if (companion) other = period_one_layer(companion, old_shape, K);
                loaded = K;
            }
            rule.apply(transient ? 1 : k, old, other ? &*other : nullptr, fresh);
            const std::uint64_t bytes = fresh.size() * 4;
            out.write_at(ds::value_offset(new_shape, slot, k, 1, 1, bytes), std::as_bytes(std::span(fresh)));
            after_write(n);
            progress.within(in_bytes, ++written, writes);
        }
    }
    out.close();
    return in_bytes;
}

// Carries the polygon zones of dataset n's zone file: every period of the model (and every period
// with a block of its own) and every old layer K onto each of its new layers. The new zone file is
// built as the scratch dataset 199, then takes the name of the change's file beside the old one.
void build_zones(std::int16_t n, const std::filesystem::path& zone_file, const std::string& head,
                 bool transient, Refinement_Change& change) {
    const Refinement_State& r = refinement_state();
    auto& s = core::state();
    const std::int16_t new_nlay = s.Model_Header.NLAY;
    const std::int32_t layers = transient ? 1 : new_nlay;

    std::set<int> periods;
    for (int p = 1; p <= 100; ++p)
        periods.insert(p);
    for (int p = 1; p <= kPeriods && head.size() >= ds::kHeadBytes; ++p)
        if (entry_of(head, ds::kBlockTable + 2 * static_cast<std::uint64_t>(p - 1)) != 0) periods.insert(p);

    // Zone loading and saving are switched on for the copy (mesh-size editing leaves them off) and
    // back to what they were on every way out.
    struct ZonesOn {
        std::int16_t kept = core::state().Edit_Integer_Values;
        ZonesOn() { core::state().Edit_Integer_Values = -1; }
        ~ZonesOn() { core::state().Edit_Integer_Values = kept; }
    } zones_on;

    constexpr std::int16_t kScratch = 199;
    // The scratch file goes on every way out but its move to the change's file.
    struct Scratch {
        std::filesystem::path path = core::dataset_file_required(kScratch);
        bool moved = false;
        ~Scratch() {
            if (!moved) root_unlink(path);
        }
    } scratch;
    core::Create_Zone_File(kScratch);
    bool found_any = false;
    for (int p : periods) {
        for (std::int32_t k = 1; k <= layers; ++k) {
            const std::int32_t K = r.Refine_Parent_Lay[static_cast<std::size_t>(transient ? 1 : k)];
            s.Model_Header.NLAY = r.Refine_Old_NLAY;
            bool found = false;
            core::Load_Zones(static_cast<std::int16_t>(p), static_cast<std::int16_t>(K),
                             static_cast<std::int16_t>(n + 100), found, true);
            s.Model_Header.NLAY = new_nlay;
            if (!found) continue;
            found_any = true;
            core::Save_Zones(static_cast<std::int16_t>(p), static_cast<std::int16_t>(k), kScratch);
            after_write(static_cast<std::int16_t>(n + 100));
        }
    }
    // A zone file in which no zone could be read is kept as it is rather than emptied.
    if (!found_any) return;
    const std::filesystem::path built = built_path(zone_file, change.id());
    if (root_rename(scratch.path, built) != 0) {
        const int number = error_number_for(std::error_code(errno, std::generic_category()), 75);
        raise(number, std::string(error_text(number)) + ": " + zone_file.string());
    }
    scratch.moved = true;
    change.add({zone_file, built});
}

// The header tables of a dataset file (empty when it has none).
std::string header_of(const std::filesystem::path& file) {
    if (!ds::holds_tables(file)) return {};
    BinaryFile f(file, BinaryFile::Mode::Read);
    std::string head(ds::kHeadBytes, '\0');
    f.read_at(0, std::as_writable_bytes(std::span(head.data(), head.size())));
    return head;
}

// A scratch file, read by nothing: not flushed to the disk for each dataset.
void write_ccc(const std::filesystem::path& file) {
    write_scratch_file(core::Companion_File(".ccc"), file.string() + "\n");
}

// Opens `name` (found by the case rule) for reading and closes it again; its size, nothing for no
// file. A file that is there but cannot be read is refused naming it.
std::optional<std::uint64_t> look_up(const std::filesystem::path& name) {
    if (listed_missing(name)) return std::nullopt;
    const std::filesystem::path p = resolve_nocase(name);
    int fd = -1;
    try {
        fd = open_regular(p, O_RDONLY);
    } catch (const Refusal&) {
        throw;
    } catch (const RuntimeError& e) {
        throw Refusal(e.number(), e.text()); // no regular file: named
    }
    if (fd >= 0) {
        struct stat st {};
        const bool known = ::fstat(fd, &st) == 0;
        ::close(fd);
        return known ? static_cast<std::uint64_t>(st.st_size) : 0;
    }
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    const int number = error_number_for(std::error_code(errno, std::generic_category()), 75);
    throw Refusal(number, std::string(error_text(number)) + ": " + p.string());
}

// Looks up every dataset file (array and zone file) that the refinement reads, before anything
// changes: raises a Refusal naming the first that is there but cannot be read (a link out of the
// model folder, the folder swapped, no regular file); missing files are no failure. The bytes of
// the array files that are there.
std::uint64_t look_up_datasets() {
    std::uint64_t bytes = 0;
    for (int n = 3; n <= kLastDataset; ++n) {
        if (skipped_number(n)) continue;
        for (const int number : {n, n + 100}) { // the array file, then its zone file
            std::optional<std::filesystem::path> name;
            try {
                name = core::dataset_new_file_name(static_cast<std::int16_t>(number));
            } catch (const RuntimeError&) {
                continue; // a number without a file name has no file to read
            }
            if (!name) continue;
            const auto size = look_up(*name);
            if (size && number == n) bytes += *size;
        }
    }
    return bytes;
}

// Raises the error `e` met at `file` again, naming the file; a refusal stays one.
[[noreturn]] void raise_naming(const std::filesystem::path& file, const std::exception& e) {
    const RuntimeError error = as_runtime_error(e);
    const std::string text = core::Text_Naming(file, error.text());
    if (dynamic_cast<const Refusal*>(&e)) throw Refusal(error.number(), text);
    raise(error.number(), text);
}

// The bottoms are spread between the old top and bottom of their parent cell, so the old layer
// tops are kept in ".{T}" before ".TOP" is built; a copy of an earlier refinement must not stand
// in for a missing ".TOP". Without them the bottoms cannot be carried: a failure stops the
// refinement, naming the file it met.
void keep_old_tops() {
    const std::filesystem::path kept = core::dataset_file_required(200);
    std::filesystem::path at = kept;
    try {
        if (const auto top = core::existing_dataset_file(3)) {
            at = *top;
            mode_t mode = 0;
            const std::string tops = read_copy_source(*top, &mode);
            at = kept;
            write_copy(kept, tops, mode);
        } else if (const auto stale = core::existing_dataset_file(200)) {
            at = *stale;
            if (root_unlink(*stale) != 0 && errno != ENOENT)
                raise(error_number_for(std::error_code(errno, std::generic_category()), 75));
        }
    } catch (const EndProgram&) {
        throw;
    } catch (const std::exception& e) {
        raise_naming(at, e);
    }
}

// Builds the refined files of dataset n (its array file, then its zone file) beside the old ones.
// A failure is raised naming the file it met.
void build_dataset(std::int16_t n, Refinement_Change& change, Build_Progress& progress) {
    if (skipped_number(n)) return;
    CountsGuard guard;
    auto& s = core::state();
    const bool transient = core::Is_Transient_Array(n) != 0;
    s.Refine_IO_Flag = transient ? -1 : 0;

    if (!core::dataset_file_name(n)) return; // no extension: no file
    if (n == 3) keep_old_tops();
    const std::optional<std::filesystem::path> file = core::existing_dataset_file(n);
    if (!file) return;

    std::filesystem::path at = *file; // the file being built, for the message
    std::uint64_t bytes = 0;
    try {
        write_ccc(*file);
        const std::string head = header_of(*file);
        bytes = build_array(n, *file, transient, change, progress);
        if (const auto zone_file = core::existing_dataset_file(static_cast<std::int16_t>(n + 100))) {
            at = *zone_file;
            build_zones(n, *zone_file, head, transient, change);
        }
    } catch (const EndProgram&) {
        throw;
    } catch (const std::exception& e) {
        raise_naming(at, e);
    }
    progress.file_done(bytes);
}

// The status line while the datasets are built, and as it was (the fields 0 to 3 as `showPanel`
// says) on every way out.
class Building_Status {
public:
    explicit Building_Status(bool showPanel) : show_panel_(showPanel) {
        auto& h = hooks();
        for (int f = 0; f <= 3; ++f)
            h.set_status_label_visible(kStatusRow, f, false);
        h.set_status_label_text(kStatusRow, 4, "Preparing data for the new grid; Please Wait...");
        h.set_status_label_visible(kStatusRow, 4, true);
        h.repaint_status_bar();
    }
    ~Building_Status() {
        try {
            auto& h = hooks();
            ui().progress(-1, 100);
            for (int f = 0; f <= 3; ++f)
                h.set_status_label_visible(kStatusRow, f, show_panel_);
            h.set_status_label_visible(kStatusRow, 4, false);
        } catch (...) {
        }
    }
    Building_Status(const Building_Status&) = delete;
    Building_Status& operator=(const Building_Status&) = delete;

private:
    bool show_panel_;
};

} // namespace

// What the refinement changes in memory, as it was before the build.
struct Refinement_Change::Saved {
    core::Model_Header_Record header;
    core::ModelFileSettings settings;
    core::GridGeometry geometry;
    core::GridRefinement factors;
    core::LayerTable layers;
    core::ObservationTables observations;
    Refinement_State refinement;
};

Refinement_Change::Refinement_Change() : id_(new_work_id()) {
    const auto& s = core::state();
    saved_ = std::make_unique<Saved>(Saved{s.Model_Header, s, s, s, s, s, refinement_state()});
}

Refinement_Change::~Refinement_Change() {
    restore();
}

void Refinement_Change::restore() {
    if (committed_ || restored_) return;
    restored_ = true;
    auto& s = core::state();
    s.Model_Header = saved_->header;
    static_cast<core::ModelFileSettings&>(s) = saved_->settings;
    static_cast<core::GridGeometry&>(s) = saved_->geometry;
    static_cast<core::GridRefinement&>(s) = saved_->factors;
    static_cast<core::LayerTable&>(s) = saved_->layers;
    static_cast<core::ObservationTables&>(s) = saved_->observations;
    refinement_state() = saved_->refinement;
    for (const BuiltReplacement& b : built_)
        root_unlink(b.built);
    built_.clear();
}

void Refinement_Change::commit() {
    if (committed_ || restored_) raise(5);
    auto& s = core::state();
    try {
        // The flags the refinement's last step clears are in the model file it puts in place.
        core::Clear_Model_Settings(-1, -1, -1, -1);
        std::vector<FileReplacement> files{
            {resolve_nocase(core::Companion_File(".l")), core::L_File_Bytes()},
            {resolve_nocase(core::Companion_File(".pol")), core::Observation_File_Bytes()},
            {resolve_nocase(core::Companion_File(".xy")), core::Grid_Dimension_Bytes()},
            {resolve_nocase(core::Companion_File(".grd")), core::Grid_Export_Bytes()},
            {resolve_nocase(s.Model_File), core::Model_File_Bytes()},
        };
        // An observation file of another kind is kept aside, as reading the tables does.
        if (auto foreign = core::Foreign_Observation_File_Bytes())
            files.push_back({resolve_nocase(core::Companion_File(".pol.bak")), std::move(*foreign)});
        // From here the built files are the grouped change's own, whatever its outcome.
        const std::vector<BuiltReplacement> built = std::move(built_);
        built_.clear();
        replace_files_together(files, built, s.Model_File, id_);
    } catch (...) {
        restore(); // memory as before the build, at once: the caller shows the old grid
        throw;
    }
    committed_ = true;
    core::Model_File_Saved();
    core::Count_Named_Records(s.Observation_Named_Count);
    reset_all_factors();
}

Refinement_State& refinement_state() {
    static Refinement_State r;
    return r;
}

std::string Refinement_Size_Question(float cells) {
    const float megabytes = std::trunc(cells / 2000.0F);
    return "After the grid refinement, your model will have " + short_text(cells) +
           " cells. You will need about " + short_text(megabytes) +
           " Megabytes of RAM for a simulation. Continue anyway?";
}

std::string Refinement_Refused_Message(const std::string& reason) {
    return "The grid refinement was not done: " + reason + "\nEvery file of the model is as it was.";
}

std::unique_ptr<Refinement_Change> Build_Grid_Refinement(bool showPanel) {
    auto& s = core::state();
    auto& r = refinement_state();
    auto& head = s.Model_Header;

    const std::int16_t old_ncol = head.NCOL, old_nrow = head.NROW, old_nlay = head.NLAY;
    const auto fc = factors_of(s.Refine_Col, old_ncol);
    const auto fr = factors_of(s.Refine_Row, old_nrow);
    const auto fl = factors_of(s.Refine_Lay, old_nlay);
    const std::int64_t ncol = sum_of(fc), nrow = sum_of(fr), nlay = sum_of(fl);

    auto refuse = [&](const char* text) {
        if (text) ui().message_box(text, MsgButtons::OK, MsgIcon::Critical, "Quorvex");
        reset_all_factors();
        return std::unique_ptr<Refinement_Change>();
    };

    // Counts that a 16-bit count cannot hold are refused before any count changes.
    if (ncol > 32767 || nrow > 32767) return refuse(kRefineTooManyColumns);
    if (static_cast<float>(ncol) * static_cast<float>(nrow) > 250000.0F) return refuse(kRefineTooManyCells);
    if (nlay > kRefineMaxLayers) return refuse(kRefineTooManyLayers);
    // Every dataset the building reads is looked up before anything changes: one that cannot be
    // read refuses the whole refinement, naming it, and the factors stay for another try.
    const std::uint64_t dataset_bytes = look_up_datasets();

    const float cells = static_cast<float>(ncol) * static_cast<float>(nrow) * static_cast<float>(nlay);
    if (cells > 100000.0F) {
        ui().beep();
        if (ui().message_box(Refinement_Size_Question(cells), MsgButtons::YesNo, MsgIcon::Exclamation,
                             "Warning") != MsgAnswer::Yes)
            return refuse(nullptr);
    }

    // Memory goes back as it is now unless the change is put in place.
    auto change = std::make_unique<Refinement_Change>();
    r.Refine_Old_NCOL = old_ncol;
    r.Refine_Old_NROW = old_nrow;
    r.Refine_Old_NLAY = old_nlay;
    r.Factor_Col = fc;
    r.Factor_Row = fr;
    r.Factor_Lay = fl;
    r.Refine_Last_Col = running_sums(fc);
    r.Refine_Last_Row = running_sums(fr);
    r.Refine_Last_Lay = running_sums(fl);
    r.Refine_Parent_Col = parents(r.Refine_Last_Col);
    r.Refine_Parent_Row = parents(r.Refine_Last_Row);
    r.Refine_Parent_Lay = parents(r.Refine_Last_Lay);

    // Widths: every new column and row is its parent's width divided by the parent's factor.
    std::vector<float> delr(static_cast<std::size_t>(ncol) + 1, 0.0F),
        delc(static_cast<std::size_t>(nrow) + 1, 0.0F);
    for (std::int32_t n = 1; n <= ncol; ++n) {
        const std::int32_t i = r.Refine_Parent_Col[static_cast<std::size_t>(n)];
        const float w = i <= s.DELR.ubound() ? s.DELR(i) : 0.0F;
        delr[static_cast<std::size_t>(n)] = w / static_cast<float>(fc[static_cast<std::size_t>(i)]);
    }
    for (std::int32_t n = 1; n <= nrow; ++n) {
        const std::int32_t j = r.Refine_Parent_Row[static_cast<std::size_t>(n)];
        const float w = j <= s.DELC.ubound() ? s.DELC(j) : 0.0F;
        delc[static_cast<std::size_t>(n)] = w / static_cast<float>(fr[static_cast<std::size_t>(j)]);
    }

    // Layer table: every sub-layer takes its parent's entries; the sub-layers below the top of an
    // unconfined first layer take the type of old layer 2 (confined when there is none).
    const core::LayerTable old_layers = s;
    core::LayerTable& t = s;
    for (std::int32_t k = 1; k <= nlay; ++k) {
        const std::int32_t K = r.Refine_Parent_Lay[static_cast<std::size_t>(k)];
        t.Layer_Type_Array(k - 1) = old_layers.Layer_Type_Array(K - 1);
        t.Layer_Real_Array(k - 1) = old_layers.Layer_Real_Array(K - 1);
        t.Layer_Transmissivity_Option(k - 1) = old_layers.Layer_Transmissivity_Option(K - 1);
        t.Layer_Leakance_Option(k - 1) = old_layers.Layer_Leakance_Option(K - 1);
        t.Layer_Storage_Option(k - 1) = old_layers.Layer_Storage_Option(K - 1);
        t.Layer_Interbed_Flag(k - 1) = old_layers.Layer_Interbed_Flag(K - 1);
        t.Layer_Density_Flag(k - 1) = old_layers.Layer_Density_Flag(K - 1);
    }
    const std::int16_t below = old_nlay >= 2 ? old_layers.Layer_Type_Array(1) : std::int16_t{0};
    for (std::int32_t k = 2; k <= fl[1]; ++k)
        if (t.Layer_Type_Array(k - 1) == 1) t.Layer_Type_Array(k - 1) = below;

    // Observation points go to the uppermost sub-layer of their layer; a layer outside the old
    // count has no parent and is kept.
    core::Load_Observation_Tables();
    for (int b = 1; b <= 100; ++b) {
        auto& bore = s.Observation_Bores(b);
        if (bore.layer >= 1 && bore.layer <= old_nlay)
            bore.layer =
                static_cast<std::int16_t>(r.Refine_Last_Lay[static_cast<std::size_t>(bore.layer - 1)] + 1);
    }

    head.NCOL = static_cast<std::int16_t>(ncol);
    head.NROW = static_cast<std::int16_t>(nrow);
    head.NLAY = static_cast<std::int16_t>(nlay);
    s.Dimension_Geometry(head.NCOL, head.NROW);
    for (std::int32_t n = 1; n <= ncol; ++n)
        s.DELR(n) = delr[static_cast<std::size_t>(n)];
    for (std::int32_t n = 1; n <= nrow; ++n)
        s.DELC(n) = delc[static_cast<std::size_t>(n)];
    core::Calc_Cell_Coordinates();

    // Every dataset and its zone file, built on the new grid with progress on the status line.
    const Building_Status status(showPanel);
    Build_Progress progress(dataset_bytes);
    for (int n = 3; n <= kLastDataset; ++n)
        build_dataset(static_cast<std::int16_t>(n), *change, progress);
    return change;
}

} // namespace qx::structure
