#include "baselines.h"

#include <memory>
#include <vector>

#include "generation/generation_run.h"
#include "generation/placeholders.h"
#include "platform/file_io.h"
#include "platform/text_file.h"

namespace mogurappa::bench {

bool CopyFloor(const Workload& workload, std::uintmax_t output_bytes) {
  constexpr std::size_t kBlock = FileReplacement::kBufferSize;
  const auto block = std::make_unique<char[]>(kBlock);
  InputFile in;
  if (!in.Open(workload.csv)) return false;
  for (;;) {
    const std::ptrdiff_t n = in.Read(block.get(), kBlock);
    if (n < 0) return false;
    if (n == 0) break;
  }
  in.Close();

  const std::filesystem::path part = workload.folder / ".floor.part";
  RemoveFileQuietly(part);
  OutputFile out;
  if (!out.AimAt(workload.folder / "floor.txt") || !out.CreateNew(part)) return false;
  for (std::uintmax_t left = output_bytes; left > 0;) {
    const std::size_t n = left < kBlock ? static_cast<std::size_t>(left) : kBlock;
    if (!out.Write(block.get(), n)) return false;
    left -= n;
  }
  return out.Close() && out.ReplaceTarget();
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
    for (; empty_lines_pending > 0; --empty_lines_pending) output.Write("\r\n");
    output.WriteTextLine(
        ExpandEvent(workload.event_template, start_number + position - 1, fields, count));
  }
  return !csv.failed() && output.Commit(FileReplacement::Durability::kNoSync);
}

}  // namespace mogurappa::bench
