#pragma once
// Bounded arrays of one to three dimensions, indexed by their own inclusive bounds per dimension
// ("0 To NCOL", "1 To 15"), first index fastest: for a 3-D array (i, j, k) every k is one
// contiguous block, so a grid layer can be read or written in one transfer.
//
// A default-constructed array is undimensioned: it has no entries and every index, lbound and
// ubound raises run-time error 9. `redim` gives it bounds with every entry value-initialised;
// `redim_preserve` keeps the values at indices that both shapes have. The index check is part of
// every build, because error traps of the callers rely on error 9 reaching them. Hot loops take
// `data()`, `all()` or `layer(k)` after one checked access.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/runtime_error.h"

namespace qx {

// Inclusive bounds of one dimension. An empty dimension has hi == lo - 1 (for example 1 To 0).
struct VbBounds {
    std::int32_t lo = 0;
    std::int32_t hi = -1;
    friend bool operator==(const VbBounds&, const VbBounds&) = default;
};

template <class T, std::size_t N> class VbArray {
    static_assert(N >= 1 && N <= 3, "VbArray has one to three dimensions");
    static_assert(!std::is_same_v<T, bool>, "flags are int16_t");

public:
    using value_type = T;
    using index_type = std::int64_t;

    VbArray() = default;
    explicit VbArray(VbBounds d1) requires(N == 1) { reshape({d1}, false); }
    VbArray(VbBounds d1, VbBounds d2) requires(N == 2) { reshape({d1, d2}, false); }
    VbArray(VbBounds d1, VbBounds d2, VbBounds d3) requires(N == 3) { reshape({d1, d2, d3}, false); }

    VbArray(const VbArray&) = default;
    VbArray& operator=(const VbArray&) = default;
    // A moved-from array is left undimensioned, never with bounds but no storage.
    VbArray(VbArray&& o) noexcept
        : v_(std::move(o.v_)), b_(o.b_), ext0_(o.ext0_), plane_(o.plane_), dimensioned_(o.dimensioned_) {
        o.forget();
    }
    VbArray& operator=(VbArray&& o) noexcept {
        if (this != &o) {
            v_ = std::move(o.v_);
            b_ = o.b_;
            ext0_ = o.ext0_;
            plane_ = o.plane_;
            dimensioned_ = o.dimensioned_;
            o.forget();
        }
        return *this;
    }

    // Re-dimension; every entry becomes T{}. Raises 9 for a bound pair other than lo <= hi or
    // hi == lo - 1.
    void redim(VbBounds d1) requires(N == 1) { reshape({d1}, false); }
    void redim(VbBounds d1, VbBounds d2) requires(N == 2) { reshape({d1, d2}, false); }
    void redim(VbBounds d1, VbBounds d2, VbBounds d3) requires(N == 3) { reshape({d1, d2, d3}, false); }

    // Re-dimension keeping the values at the indices present in the old and the new shape.
    void redim_preserve(VbBounds d1) requires(N == 1) { reshape({d1}, true); }
    void redim_preserve(VbBounds d1, VbBounds d2) requires(N == 2) { reshape({d1, d2}, true); }
    void redim_preserve(VbBounds d1, VbBounds d2, VbBounds d3) requires(N == 3) {
        reshape({d1, d2, d3}, true);
    }

    // Bounds of dimension `dim`, counted from 1. Raise 9 when undimensioned or dim is not 1..N.
    std::int32_t lbound(int dim = 1) const { return bounds_of(dim).lo; }
    std::int32_t ubound(int dim = 1) const { return bounds_of(dim).hi; }

    bool dimensioned() const noexcept { return dimensioned_; }
    std::size_t size() const noexcept { return v_.size(); }
    bool empty() const noexcept { return v_.empty(); }

    T& operator()(index_type i) requires(N == 1) { return v_[offset(i)]; }
    const T& operator()(index_type i) const requires(N == 1) { return v_[offset(i)]; }
    T& operator()(index_type i, index_type j) requires(N == 2) { return v_[offset(i, j)]; }
    const T& operator()(index_type i, index_type j) const requires(N == 2) { return v_[offset(i, j)]; }
    T& operator()(index_type i, index_type j, index_type k) requires(N == 3) { return v_[offset(i, j, k)]; }
    const T& operator()(index_type i, index_type j, index_type k) const requires(N == 3) {
        return v_[offset(i, j, k)];
    }

    // Raw storage in index order, first index fastest; no check.
    T* data() noexcept { return v_.data(); }
    const T* data() const noexcept { return v_.data(); }
    std::span<T> all() noexcept { return {v_.data(), v_.size()}; }
    std::span<const T> all() const noexcept { return {v_.data(), v_.size()}; }

    // All entries (·, ·, k) as one contiguous block; raises 9 for k outside the third dimension.
    std::span<T> layer(index_type k) requires(N == 3) { return {v_.data() + layer_offset(k), plane_}; }
    std::span<const T> layer(index_type k) const requires(N == 3) {
        return {v_.data() + layer_offset(k), plane_};
    }

    void fill(const T& value) { std::fill(v_.begin(), v_.end(), value); }

    friend bool operator==(const VbArray& a, const VbArray& b) {
        return a.dimensioned_ == b.dimensioned_ && a.b_ == b.b_ && a.v_ == b.v_;
    }

private:
    using Shape = std::array<VbBounds, N>;

    static void check(index_type i, const VbBounds& b) {
        if (i < b.lo || i > b.hi) [[unlikely]]
            qx::raise(9);
    }
    std::size_t offset(index_type i) const {
        check(i, b_[0]);
        return static_cast<std::size_t>(i - b_[0].lo);
    }
    std::size_t offset(index_type i, index_type j) const {
        check(i, b_[0]);
        check(j, b_[1]);
        return static_cast<std::size_t>(i - b_[0].lo) + ext0_ * static_cast<std::size_t>(j - b_[1].lo);
    }
    std::size_t offset(index_type i, index_type j, index_type k) const {
        check(i, b_[0]);
        check(j, b_[1]);
        return static_cast<std::size_t>(i - b_[0].lo) + ext0_ * static_cast<std::size_t>(j - b_[1].lo) +
               layer_offset(k);
    }
    std::size_t layer_offset(index_type k) const {
        check(k, b_[N - 1]);
        return plane_ * static_cast<std::size_t>(k - b_[N - 1].lo);
    }

    const VbBounds& bounds_of(int dim) const {
        if (!dimensioned_ || dim < 1 || dim > static_cast<int>(N)) qx::raise(9);
        return b_[static_cast<std::size_t>(dim - 1)];
    }

    static std::size_t extent(const VbBounds& b) {
        return static_cast<std::size_t>(std::int64_t{b.hi} - b.lo + 1);
    }

    // Bounds of dimension d of `s`, dimensions past N counted as 0 To 0.
    static VbBounds dim_or_unit(const Shape& s, std::size_t d) { return d < N ? s[d] : VbBounds{0, 0}; }

    void reshape(const Shape& shape, bool keep) {
        std::size_t total = 1;
        for (const VbBounds& b : shape) {
            if (std::int64_t{b.hi} < std::int64_t{b.lo} - 1) qx::raise(9);
            const std::size_t e = extent(b);
            if (e != 0 && total > std::numeric_limits<std::size_t>::max() / sizeof(T) / e) qx::raise(7);
            total *= e;
        }
        std::vector<T> nv(total);
        if (keep && dimensioned_ && total != 0 && !v_.empty()) {
            // Overlap of the two shapes, copied one first-dimension run at a time.
            std::array<VbBounds, 3> ov;
            bool overlap = true;
            for (std::size_t d = 0; d < 3; ++d) {
                const VbBounds o = dim_or_unit(b_, d), n = dim_or_unit(shape, d);
                ov[d] = {std::max(o.lo, n.lo), std::min(o.hi, n.hi)};
                overlap = overlap && ov[d].lo <= ov[d].hi;
            }
            if (overlap) {
                const std::size_t oe0 = extent(dim_or_unit(b_, 0)), oe1 = extent(dim_or_unit(b_, 1));
                const std::size_t ne0 = extent(dim_or_unit(shape, 0)), ne1 = extent(dim_or_unit(shape, 1));
                const VbBounds o0 = dim_or_unit(b_, 0), o1 = dim_or_unit(b_, 1), o2 = dim_or_unit(b_, 2);
                const VbBounds n0 = dim_or_unit(shape, 0), n1 = dim_or_unit(shape, 1),
                               n2 = dim_or_unit(shape, 2);
                const std::size_t run = extent(ov[0]);
                for (std::int64_t k = ov[2].lo; k <= ov[2].hi; ++k) {
                    for (std::int64_t j = ov[1].lo; j <= ov[1].hi; ++j) {
                        const std::size_t from = static_cast<std::size_t>(std::int64_t{ov[0].lo} - o0.lo) +
                                                 oe0 * (static_cast<std::size_t>(j - o1.lo) +
                                                        oe1 * static_cast<std::size_t>(k - o2.lo));
                        const std::size_t to = static_cast<std::size_t>(std::int64_t{ov[0].lo} - n0.lo) +
                                               ne0 * (static_cast<std::size_t>(j - n1.lo) +
                                                      ne1 * static_cast<std::size_t>(k - n2.lo));
                        std::move(v_.begin() + from, v_.begin() + from + run, nv.begin() + to);
                    }
                }
            }
        }
        v_ = std::move(nv);
        b_ = shape;
        ext0_ = extent(shape[0]);
        plane_ = N == 3 ? ext0_ * extent(dim_or_unit(shape, 1)) : 0;
        dimensioned_ = true;
    }

    void forget() noexcept {
        v_.clear();
        b_ = Shape{};
        ext0_ = 0;
        plane_ = 0;
        dimensioned_ = false;
    }

    std::vector<T> v_;
    Shape b_{}; // undimensioned: every dimension 0 To -1, so every index fails the check
    std::size_t ext0_ = 0;
    std::size_t plane_ = 0;
    bool dimensioned_ = false;
};

} // namespace qx
