#pragma once
// The forward-only array reader of the monitoring-log import (module WellLogs): one keyed grid
// array after another from a result file that is read once from its start.

#include "platform/text_stream.h"
#include "platform/vb_array.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qx::viewers {

// Reads whole lines from the stream's position on to the first one that begins with `sKey` (case
// and all, over the key's length; "# CONC" finds "# CONCM" too), then fills NLO_Array (created
// anew as (1 To ni, 1 To nj, 1 To nk)) in the order k = nk down to 1, j = nj down to 1, i = 1 to ni
// from the tokens that follow; "n*v" gives v to n positions (n to the nearest whole number), and
// what a repeat has left when the array is full is dropped. `step` is called once per position.
// Failures (a key not found reads past the end) go to the error dialog; the array is returned
// unless the user leaves the reader.
std::optional<VbArray<float, 3>> Read_Array_From_NLO(TextStream& FN, const std::string& sKey, std::int16_t ni,
                                                     std::int16_t nj, std::int16_t nk,
                                                     const std::function<void()>& step = {});

} // namespace qx::viewers
