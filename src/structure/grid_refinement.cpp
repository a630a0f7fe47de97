#include "structure/grid_refinement.h"

#include "core/arrays/dataset_layout.h"
#include "core/arrays/dataset_numbers.h"
#include "core/companion/grid_dimension.h"
#include "core/companion/layer_file.h"
#include "core/companion/observation_file.h"
#include "core/display/grid_coordinates.h"
#include "core/errors/call_stack.h"
#include "core/modelfile/model_file.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "core/zones/zone_file.h"
#include "platform/binary_file.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/numbers.h"
#include "platform/replace_together.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <set>
#include <system_error>
#include <unistd.h>

namespace qx::structure {

namespace {

namespace ds = core::dataset;

constexpr int kStatusRow = 0;
constexpr int kMeterRow = 2;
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

// The file built beside `target`; removed unless it replaced the target.
class BuiltFile {
public:
    explicit BuiltFile(const std::filesystem::path& target)
        : target_(file_to_write(target, WriteUse::Replace)) {
        path_ = target_;
        path_ += ".refine";
        root_unlink(path_);
    }
    ~BuiltFile() {
        if (!done_) root_unlink(path_);
    }
    BuiltFile(const BuiltFile&) = delete;
    BuiltFile& operator=(const BuiltFile&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // Puts the built file in the place of the target, keeping the target's permissions. The target
    // is where a write goes (file_to_write): a link out of the folder is replaced.
    void replace() {
        std::error_code ec;
        const auto old = std::filesystem::symlink_status(target_, ec);
        if (!ec && old.type() == std::filesystem::file_type::regular)
            std::filesystem::permissions(path_, old.permissions(), ec);
        if (root_rename(path_, target_) != 0) raise(75, "Path/File access error: " + target_.string());
        done_ = true;
    }

private:
    std::filesystem::path target_, path_;
    bool done_ = false;
};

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

// Builds the array file of dataset n in the new layout beside the original.
std::unique_ptr<BuiltFile> transfer_array(std::int16_t n, const std::filesystem::path& file, bool transient) {
    const Refinement_State& r = refinement_state();
    auto& s = core::state();
    const ds::Shape old_shape{r.Refine_Old_NCOL, r.Refine_Old_NROW, transient ? 1 : r.Refine_Old_NLAY};
    const ds::Shape new_shape{s.Model_Header.NCOL, s.Model_Header.NROW, transient ? 1 : s.Model_Header.NLAY};

    BinaryFile in(file, BinaryFile::Mode::Read);
    if (in.size() < ds::kHeadBytes) raise(62, "Input past end of file: " + file.string());
    std::string head(ds::kHeadBytes, '\0');
    in.read_at(0, std::as_writable_bytes(std::span(head.data(), head.size())));

    // Every slot a block names, and every slot the file holds, is carried.
    std::int64_t slots = 0;
    for (int b = 1; b <= kPeriods; ++b) {
        const int slot = entry_of(head, ds::kBlockTable + 2 * static_cast<std::uint64_t>(b - 1));
        if (ds::valid_entry(slot)) slots = std::max<std::int64_t>(slots, slot);
    }
    if (old_shape.block_bytes() > 0) {
        const auto bytes = static_cast<std::int64_t>(in.size() - ds::kHeadBytes);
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
    auto built = std::make_unique<BuiltFile>(file);
    {
        BinaryFile out(built->path(), BinaryFile::Mode::Update);
        out.write_at(0, std::as_bytes(std::span(head.data(), head.size())));
        Layer old, fresh;
        std::optional<Layer> other;
        std::int32_t loaded = 0;
        for (std::int64_t slot = 1; slot <= slots; ++slot) {
            loaded = 0;
            for (std::int32_t k = 1; k <= new_shape.layers; ++k) {
                const std::int32_t K = r.Refine_Parent_Lay[static_cast<std::size_t>(transient ? 1 : k)];
                if (K != loaded) {
                    read_layer(in, old_shape, slot, K, old);
                    if (companion) other = period_one_layer(companion, old_shape, K);
                    loaded = K;
                }
                rule.apply(transient ? 1 : k, old, other ? &*other : nullptr, fresh);
                const std::uint64_t bytes = fresh.size() * 4;
                out.write_at(ds::value_offset(new_shape, slot, k, 1, 1, bytes),
                             std::as_bytes(std::span(fresh)));
            }
        }
        out.close();
    }
    return built;
}

// Carries the polygon zones of dataset n's zone file: every period of the model (and every period
// with a block of its own) and every old layer K onto each of its new layers.
std::unique_ptr<BuiltFile> transfer_zones(std::int16_t n, const std::string& head, bool transient) {
    const auto zone_file = core::existing_dataset_file(static_cast<std::int16_t>(n + 100));
    if (!zone_file) return nullptr;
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

    // The new zone file is built as the scratch dataset 199, then put in the place of the old one.
    constexpr std::int16_t kScratch = 199;
    const auto scratch = core::dataset_file_required(kScratch);
    auto built = std::make_unique<BuiltFile>(*zone_file);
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
        }
    }
    // A zone file in which no zone could be read is kept as it is rather than emptied.
    if (!found_any) {
        root_unlink(scratch);
        return nullptr;
    }
    if (root_rename(scratch, built->path()) != 0) raise(75, "Path/File access error: " + scratch.string());
    return built;
}

// The header tables of a dataset file (empty when it has none).
std::string header_of(const std::filesystem::path& file) {
    if (!ds::holds_tables(file)) return {};
    BinaryFile f(file, BinaryFile::Mode::Read);
    std::string head(ds::kHeadBytes, '\0');
    f.read_at(0, std::as_writable_bytes(std::span(head.data(), head.size())));
    return head;
}

void write_ccc(const std::filesystem::path& file) {
    atomic_write(core::Companion_File(".ccc"), file.string() + "\n");
}

// Opens `name` (found by the case rule) for reading and closes it again; nothing for no file. A
// file that is there but cannot be read is refused naming it.
void look_up(const std::filesystem::path& name) {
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
        ::close(fd);
        return;
    }
    if (errno == ENOENT || errno == ENOTDIR) return;
    const int number = error_number_for(std::error_code(errno, std::generic_category()), 75);
    throw Refusal(number, std::string(error_text(number)) + ": " + p.string());
}

} // namespace

void Check_Refinement_Datasets() {
    for (int n = 3; n <= kLastDataset; ++n) {
        if (skipped_number(n)) continue;
        for (const int number : {n, n + 100}) { // the array file, then its zone file
            std::optional<std::filesystem::path> name;
            try {
                name = core::dataset_new_file_name(static_cast<std::int16_t>(number));
            } catch (const RuntimeError&) {
                continue; // a number without a file name has no file to read
            }
            if (name) look_up(*name);
        }
    }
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

std::string Refinement_Left_Message(const std::vector<std::int16_t>& datasets) {
    std::string text = "The following datasets could not be carried onto the refined grid and are left on "
                       "the old grid:";
    for (std::int16_t n : datasets) {
        text += "\n" + integer_item(n);
        if (const auto f = core::existing_dataset_file(n)) text += " (" + f->filename().string() + ")";
    }
    return text;
}

bool Transfer(std::int16_t i_number) {
    const std::int16_t n = i_number;
    if (skipped_number(n)) return true;
    CountsGuard guard;
    auto& s = core::state();
    const bool transient = core::Is_Transient_Array(n) != 0;
    s.Refine_IO_Flag = transient ? -1 : 0;

    std::optional<std::filesystem::path> file;
    try {
        if (!core::dataset_file_name(n)) return true; // no extension: no file
        if (n == 3) {
            // The old layer tops stay in ".{T}" for the bottoms; a copy of an earlier refinement
            // must not stand in for a missing ".TOP".
            if (const auto top = core::existing_dataset_file(3))
                ds::copy_replace(*top, core::dataset_file_required(200));
            else if (const auto stale = core::existing_dataset_file(200))
                if (root_unlink(*stale) != 0 && errno != ENOENT)
                    raise(error_number_for(std::error_code(errno, std::generic_category()), 75));
        }
        file = core::existing_dataset_file(n);
    } catch (const RuntimeError&) {
        // Without a fresh copy of the old tops the bottoms take their parents' values.
        if (n == 3)
            if (const auto stale = core::existing_dataset_file(200)) root_unlink(*stale);
        file = core::existing_dataset_file(n);
    }
    if (!file) return true;

    ErrorScope err{"REFINE", "Transfer", Trap::Dialog, "[REFINE] Sub Transfer(i_number As Integer)"};
    core::CallStackParam("i_number%", std::to_string(n) + " (" + file->string() + ")");
    bool done = false;
    err.step([&] {
        write_ccc(*file);
        const std::string head = header_of(*file);
        auto array = transfer_array(n, *file, transient);
        auto zones = transfer_zones(n, head, transient);
        array->replace();
        if (zones) zones->replace();
        done = true;
    });
    return done;
}

void Do_Grid_Refinement(bool showPanel) {
    auto& s = core::state();
    auto& h = hooks();
    auto& r = refinement_state();
    auto& head = s.Model_Header;

    ErrorScope err{"REFINE", "Do_Grid_Refinement", Trap::Dialog,
                   "[REFINE] Sub Do_Grid_Refinement(Optional showPanel As Boolean = True)"};
    core::CallStackParam("showPanel", showPanel);

    const std::int16_t old_ncol = head.NCOL, old_nrow = head.NROW, old_nlay = head.NLAY;
    const auto fc = factors_of(s.Refine_Col, old_ncol);
    const auto fr = factors_of(s.Refine_Row, old_nrow);
    const auto fl = factors_of(s.Refine_Lay, old_nlay);
    const std::int64_t ncol = sum_of(fc), nrow = sum_of(fr), nlay = sum_of(fl);

    auto refuse = [&](const char* text) {
        if (text) ui().message_box(text, MsgButtons::OK, MsgIcon::Critical, "Quorvex");
        head.NCOL = old_ncol;
        head.NROW = old_nrow;
        head.NLAY = old_nlay;
        reset_all_factors();
    };

    // Counts that a 16-bit count cannot hold are refused before any count changes.
    if (ncol > 32767 || nrow > 32767) return refuse(kRefineTooManyColumns);
    if (static_cast<float>(ncol) * static_cast<float>(nrow) > 250000.0F) return refuse(kRefineTooManyCells);
    if (nlay > kRefineMaxLayers) return refuse(kRefineTooManyLayers);
    // Every dataset the carrying reads is looked up before anything changes: one that cannot be
    // read refuses the whole refinement, naming it, and the factors stay for another try.
    err.step([] { Check_Refinement_Datasets(); });
    if (err.failed()) return;
    head.NCOL = static_cast<std::int16_t>(ncol);
    head.NROW = static_cast<std::int16_t>(nrow);
    head.NLAY = static_cast<std::int16_t>(nlay);

    const float cells = static_cast<float>(ncol) * static_cast<float>(nrow) * static_cast<float>(nlay);
    if (cells > 100000.0F) {
        ui().beep();
        if (ui().message_box(Refinement_Size_Question(cells), MsgButtons::YesNo, MsgIcon::Exclamation,
                             "Warning") != MsgAnswer::Yes)
            return refuse(nullptr);
    }

    const Refinement_State old_state = r;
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

    // The layer table, the observation points and the grid are changed in memory and their files
    // (".l", ".pol", ".xy" and the model file) built beside the old ones; the old files are
    // replaced only when all four are complete. A failure, whatever the answer to it, puts memory
    // back as it was and leaves every file as it was.
    const core::GridGeometry old_geometry = s;
    const core::LayerTable old_layers = s;
    const core::ObservationTables old_observations = s;
    bool written = false;
    err.step([&] {
        // Layer table: every sub-layer takes its parent's entries; the sub-layers below the top of
        // an unconfined first layer take the type of old layer 2 (confined when there is none).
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
                bore.layer = static_cast<std::int16_t>(
                    r.Refine_Last_Lay[static_cast<std::size_t>(bore.layer - 1)] + 1);
        }

        s.Dimension_Geometry(head.NCOL, head.NROW);
        for (std::int32_t n = 1; n <= ncol; ++n)
            s.DELR(n) = delr[static_cast<std::size_t>(n)];
        for (std::int32_t n = 1; n <= nrow; ++n)
            s.DELC(n) = delc[static_cast<std::size_t>(n)];
        core::Calc_Cell_Coordinates();

        std::vector<FileReplacement> files{
            {resolve_nocase(core::Companion_File(".l")), core::L_File_Bytes()},
            {resolve_nocase(core::Companion_File(".pol")), core::Observation_File_Bytes()},
            {resolve_nocase(core::Companion_File(".xy")), core::Grid_Dimension_Bytes()},
            {resolve_nocase(s.Model_File), core::Model_File_Bytes()},
        };
        // An observation file of another kind is kept aside, as reading the tables does.
        if (auto foreign = core::Foreign_Observation_File_Bytes())
            files.push_back({resolve_nocase(core::Companion_File(".pol.bak")), std::move(*foreign)});
        replace_files_together(files, s.Model_File);
        core::Model_File_Saved();
        core::Count_Named_Records(s.Observation_Named_Count);
        written = true;
    });
    if (!written) {
        head.NCOL = old_ncol;
        head.NROW = old_nrow;
        head.NLAY = old_nlay;
        static_cast<core::GridGeometry&>(s) = old_geometry;
        static_cast<core::LayerTable&>(s) = old_layers;
        static_cast<core::ObservationTables&>(s) = old_observations;
        r = old_state;
        return;
    }

    // Progress on the status line while the datasets are carried.
    err.step([&] {
        ui().progress(0, kLastDataset);
        for (int f = 0; f <= 3; ++f)
            h.set_status_label_visible(kStatusRow, f, false);
        h.set_status_label_text(kStatusRow, 4, "Preparing data for the new grid; Please Wait...");
        h.set_status_label_visible(kStatusRow, 4, true);
        h.repaint_status_bar();
    });
    std::vector<std::int16_t> left;
    for (int n = 3; n <= kLastDataset; ++n) {
        ui().progress(n, kLastDataset);
        if (!Transfer(static_cast<std::int16_t>(n))) left.push_back(static_cast<std::int16_t>(n));
    }
    err.step([&] {
        ui().progress(-1, 100);
        for (int f = 0; f <= 3; ++f)
            h.set_status_label_visible(kStatusRow, f, showPanel);
        h.set_status_label_visible(kStatusRow, 4, false);
    });
    if (!left.empty())
        ui().message_box(Refinement_Left_Message(left), MsgButtons::OK, MsgIcon::Exclamation, "Quorvex");

    reset_all_factors();
    err.step([&] {
        std::int16_t a = -1, b = -1, c = -1, d = -1;
        core::Save_Model_Settings(a, b, c, d);
    });
}

} // namespace qx::structure
