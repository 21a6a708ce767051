// What the generation run is measured against: the cost of its file traffic alone, and the
// direct implementation that expands every line with the literal passes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "workload.h"

namespace mogurappa::bench {

// Reads the CSV file's bytes and writes output_bytes bytes to a new file in the same folder,
// renamed over floor.txt, in the same 1 MiB blocks the run uses. False on a failure.
bool CopyFloor(const Workload& workload, std::uintmax_t output_bytes);

// Reads, decodes and cuts each line, runs ExpandEvent's passes and writes each event as a text
// line, as the run did before its events were assembled; into literal.txt. No input checks.
bool LiteralPassesRun(const Workload& workload, int start_number);

}  // namespace mogurappa::bench
