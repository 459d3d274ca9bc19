#pragma once

#include <cstddef>

#include "matrix/file_list.h"
#include "platform/stream.h"
#include "report/pair_values.h"

// Writes the numbered file list and the intra, inter and overall tables to `out`, and the count
// line and the finish line to `err`. Each pair's values are computed once when there are at
// most `max_kept_pairs` pairs (see PairValues).
void WriteReport(const FileList& list, OutputStream& out, OutputStream& err,
                 std::size_t max_kept_pairs = kMaxKeptPairs);
