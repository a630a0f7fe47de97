#pragma once
// The boundary codes of the shown layer (one array per process) with a summary per row: how many of
// the row's stored values are 0 (inactive cells) and how many are below 0 (fixed cells). Every write
// goes through this type (a single entry, a whole row, a whole array), so the summary is always
// right, and the painters pass over rows whose summary shows no marked cell without reading them.
// Reading is as from the VbArray it holds.

#include "platform/vb_array.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace qx::core {

class BoundaryCodes {
public:
    using Array = VbArray<float, 2>;

    // What a summary counts: codes equal to 0, or codes below 0 (NaN is neither).
    enum class Kind { Zero, Negative };
    static bool is(Kind kind, float v) { return kind == Kind::Zero ? v == 0 : v < 0; }

    BoundaryCodes() = default;
    BoundaryCodes(const Array& a) : a_(a) { recount(); }
    BoundaryCodes& operator=(const Array& a) {
        a_ = a;
        recount();
        return *this;
    }
    BoundaryCodes& operator=(Array&& a) {
        a_ = std::move(a);
        recount();
        return *this;
    }

    // One entry, written through so that its row's summary follows.
    class Entry {
    public:
        operator float() const { return *v_; }
        Entry& operator=(float v) {
            owner_->write(row_, *v_, v);
            *v_ = v;
            return *this;
        }
        Entry& operator=(const Entry& o) { return *this = float(o); }

    private:
        friend class BoundaryCodes;
        Entry(BoundaryCodes* owner, std::int64_t row, float* v) : owner_(owner), row_(row), v_(v) {}
        BoundaryCodes* owner_;
        std::int64_t row_;
        float* v_;
    };

    Entry operator()(std::int64_t i, std::int64_t j) { return Entry(this, j, &a_(i, j)); }
    const float& operator()(std::int64_t i, std::int64_t j) const { return a_(i, j); }

    void redim(VbBounds d1, VbBounds d2) {
        a_.redim(d1, d2);
        recount();
    }
    void fill(float v) {
        a_.fill(v);
        recount();
    }
    // Columns first.. of row j take `values` (raises 9 unless they lie within the bounds).
    void write_row(std::int64_t j, std::int64_t first, std::span<const float> values) {
        if (values.empty()) return;
        float* to = &a_(first, j);
        a_(first + std::int64_t(values.size()) - 1, j);
        std::copy(values.begin(), values.end(), to);
        recount_row(j);
    }

    const Array& values() const { return a_; }
    operator const Array&() const { return a_; }
    bool dimensioned() const { return a_.dimensioned(); }
    std::int32_t lbound(int dim = 1) const { return a_.lbound(dim); }
    std::int32_t ubound(int dim = 1) const { return a_.ubound(dim); }
    const float* data() const { return a_.data(); }
    std::size_t size() const { return a_.size(); }

    // The count of `kind` codes among the stored values of row j (0 for a row outside the bounds).
    std::int32_t count(Kind kind, std::int64_t j) const {
        if (!a_.dimensioned() || j < a_.lbound(2) || j > a_.ubound(2)) return 0;
        const std::size_t r = std::size_t(j - a_.lbound(2));
        return kind == Kind::Zero ? zeros_[r] : negatives_[r];
    }
    // The count of `kind` codes in columns c1 to c2 of row j, from the summary and whichever of the
    // columns inside or outside c1..c2 are fewer (raises 9 for a row or columns outside the bounds).
    std::int32_t count_between(Kind kind, std::int64_t j, std::int64_t c1, std::int64_t c2) const {
        const std::int64_t lo = a_.lbound(1), hi = a_.ubound(1);
        a_(c1, j);
        a_(c2, j);
        const std::int32_t all = count(kind, j);
        if (all == 0 || c1 > c2) return 0;
        const float* row = &a_(lo, j) - lo; // row[i] for i lo..hi
        std::int32_t n = 0;
        if (c2 - c1 + 1 <= (hi - lo + 1) / 2) {
            for (std::int64_t i = c1; i <= c2; ++i)
                n += is(kind, row[i]);
            return n;
        }
        for (std::int64_t i = lo; i < c1; ++i)
            n += is(kind, row[i]);
        for (std::int64_t i = c2 + 1; i <= hi; ++i)
            n += is(kind, row[i]);
        return all - n;
    }
    // The count of `kind` codes in the whole array.
    std::int64_t total(Kind kind) const { return kind == Kind::Zero ? total_zeros_ : total_negatives_; }

private:
    void write(std::int64_t j, float before, float after) {
        const std::size_t r = std::size_t(j - a_.lbound(2));
        const int dz = int(after == 0) - int(before == 0), dn = int(after < 0) - int(before < 0);
        zeros_[r] += dz;
        negatives_[r] += dn;
        total_zeros_ += dz;
        total_negatives_ += dn;
    }
    void recount_row(std::int64_t j) {
        const std::size_t r = std::size_t(j - a_.lbound(2));
        const std::size_t width = std::size_t(a_.ubound(1) - a_.lbound(1) + 1);
        const float* p = a_.data() + r * width;
        std::int32_t z = 0, n = 0;
        for (std::size_t i = 0; i < width; ++i) {
            z += p[i] == 0;
            n += p[i] < 0;
        }
        total_zeros_ += z - zeros_[r];
        total_negatives_ += n - negatives_[r];
        zeros_[r] = z;
        negatives_[r] = n;
    }
    void recount() {
        zeros_.clear();
        negatives_.clear();
        total_zeros_ = total_negatives_ = 0;
        if (!a_.dimensioned()) return;
        const std::size_t rows = std::size_t(a_.ubound(2) - a_.lbound(2) + 1);
        zeros_.assign(rows, 0);
        negatives_.assign(rows, 0);
        for (std::int64_t j = a_.lbound(2); j <= a_.ubound(2); ++j)
            recount_row(j);
    }

    Array a_;
    std::vector<std::int32_t> zeros_, negatives_; // per row, from lbound(2)
    std::int64_t total_zeros_ = 0, total_negatives_ = 0;
};

} // namespace qx::core
