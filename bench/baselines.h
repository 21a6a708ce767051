// SPDX-License-Identifier: MIT

// What the generation run is measured against: its own file traffic with nothing else, and the
// direct implementation that expands every line with the literal passes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "workload.h"

namespace mogurappa::bench {

// The blocks the run hands to its output file for this output, found by applying the run's own
// rule (gather events until a block reaches the output buffer's size, then write the whole
// multiples of that size and keep the rest) to the events in it.
std::vector<std::string_view> OutputBlocks(std::string_view output);

// The run's file work and nothing else: reads the CSV file in the reader's blocks, then writes
// the blocks and replaces floor.txt exactly as the run replaces tmp.txt. False on a failure.
bool FileFloor(const Workload& workload, const std::vector<std::string_view>& blocks);

// The same bytes written to a new file, which stays in the page cache: no replacement, no old
// file to free. The file is removed afterwards by RemovePageCacheFloor, outside the timing.
bool PageCacheFloor(const Workload& workload, const std::vector<std::string_view>& blocks);
void RemovePageCacheFloor(const Workload& workload);

// Reads, decodes and cuts each line, runs ExpandEvent's passes and writes each event as a text
// line, as the run did before its events were assembled; into literal.txt. No input checks.
bool LiteralPassesRun(const Workload& workload, int start_number);

}  // namespace mogurappa::bench
