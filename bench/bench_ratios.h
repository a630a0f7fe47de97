#pragma once
// Ratios of two benchmarks' median real times, printed as the last lines of a run so that runs are
// easy to compare. A ratio whose benchmarks did not both run is left out.

namespace qx::bench {

// Registers the ratio `numerator` / `denominator` (benchmark names as reported, without the
// aggregate suffix) under `label`, with the figure it should stay within. Returns true, for use in a
// namespace-scope initialiser.
bool add_ratio(const char* label, const char* numerator, const char* denominator, double aim);

} // namespace qx::bench
