// SPDX-License-Identifier: MIT
#include "baselines.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "generation/placeholders.h"
#include "platform/file_io.h"
#include "text/text_file.h"

namespace mogurappa::bench {

// Supplies the work that a generation run is timed against. OutputBlocks cuts a finished output
// into views that borrow its bytes, so that text must outlive them, and the two floor functions
// write those same blocks back, one through a file replacement and one into a plain file.
// LiteralPassesRun uses no blocks: it builds each event again from the CSV file, so its result can
// be compared with the run's own output.
std::vector<std::string_view> OutputBlocks(std::string_view output) {
  constexpr std::string_view kEventEnd = "\r\n}\r\n\r\n\r\n";
  std::vector<std::string_view> blocks;
  std::size_t begin = 0;
  for (std::size_t end = output.find(kEventEnd); end != std::string_view::npos;
       end = output.find(kEventEnd, end)) {
    end += kEventEnd.size();
    // As the run writes them: whole megabytes once an event ends past one.
    if (end - begin >= FileReplacement::kBufferSize) {
      // With a buffer size of 100 and 250 bytes gathered, 200 go out as one block and the other 50
      // open the next one.
      const std::size_t whole = end - begin - (end - begin) % FileReplacement::kBufferSize;
      blocks.push_back(output.substr(begin, whole));
      begin += whole;
    }
  }
  blocks.push_back(output.substr(begin));
  return blocks;
}

bool FileFloor(const Workload& workload, const std::vector<std::string_view>& blocks) {
  const auto block = std::make_unique<char[]>(TextReader::kBlockSize);
  InputFile in;
  if (!in.Open(workload.csv)) return false;
  for (;;) {
    const std::ptrdiff_t n = in.Read(block.get(), TextReader::kBlockSize);
    if (n < 0) return false;
    if (n == 0) break;
  }
  in.Close();
  FileReplacement output(workload.folder / "floor.txt");
  if (!output.Begin()) return false;
  for (std::string_view b : blocks) output.Write(b);
  return output.Commit(FileReplacement::Durability::kNoSync);
}

bool PageCacheFloor(const Workload& workload, const std::vector<std::string_view>& blocks) {
  // A plain new file, unbuffered, so that each block is one write as in the run.
  std::FILE* out = std::fopen((workload.folder / "cache-floor.txt").string().c_str(), "wb");
  if (out == nullptr) return false;
  std::setvbuf(out, nullptr, _IONBF, 0);
  bool written = true;
  for (std::string_view b : blocks) {
    // After a short write the later blocks are skipped, but the loop still ends at fclose, so the
    // file is closed on failure too.
    written = written && std::fwrite(b.data(), 1, b.size(), out) == b.size();
  }
  return std::fclose(out) == 0 && written;
}

void RemovePageCacheFloor(const Workload& workload) {
  RemoveFileQuietly(workload.folder / "cache-floor.txt");
}

bool LiteralPassesRun(const Workload& workload, int start_number) {
  const int count = CountPlaceholders(workload.event_template);
  TextReader csv;
  if (!csv.Open(workload.csv)) return false;
  FileReplacement output(workload.folder / "literal.txt");
  output.Begin();
  output.WriteTextLine(u"");
  std::u16string line;
  std::vector<std::u16string> fields;
  int position = 0;
  int empty_lines_pending = 0;
  while (csv.ReadLine(line)) {
    ++position;
    if (line.empty()) {
      ++empty_lines_pending;
      continue;
    }
    SplitFields(line, u",", fields);
    if (fields.size() != static_cast<std::size_t>(count)) return false;
    // Empty lines wait until an event follows them, so those at the end of the CSV file add
    // nothing to the output.
    for (; empty_lines_pending > 0; --empty_lines_pending) output.Write("\r\n");
    // Empty lines use up numbers too: with start_number 0 and an empty first line, the event of
    // the second line gets 0 + 2 - 1 = 1.
    output.WriteTextLine(
        ExpandEvent(workload.event_template, start_number + position - 1, fields, count));
  }
  return !csv.failed() && output.Commit(FileReplacement::Durability::kNoSync);
}

}  // namespace mogurappa::bench
