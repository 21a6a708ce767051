// SPDX-License-Identifier: MIT
#include "child_run.h"

#include <grp.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace mogurappa::test_support {

namespace {

// Carries the result of a generation run from a child process back to the parent as one flat
// string. The child runs the generation against fake services and serializes what they recorded;
// the parent decodes that string into a ChildRun. Writer and parser must keep the same field
// order: outcome kind, counted messages, counted opened paths.
std::string Report(const GenerationOutcome& outcome, const FakeMessages& messages,
                   const FakeViewer& viewer) {
  std::string out;
  PutNumber(out, static_cast<std::uint64_t>(outcome.kind));
  PutNumber(out, messages.shown.size());
  for (const ShownMessage& m : messages.shown) {
    PutNumber(out, static_cast<std::uint64_t>(m.kind));
    PutBytes(out, m.text.data(), m.text.size() * sizeof(char16_t));
  }
  PutNumber(out, viewer.opened.size());
  for (const auto& path : viewer.opened) PutBytes(out, path.c_str(), path.native().size());
  return out;
}

bool Parse(const std::string& in, ChildRun& run) {
  ReportReader reader(in);
  std::uint64_t kind = 0;
  std::uint64_t count = 0;
  if (!reader.Number(kind) || !reader.Number(count)) return false;
  run.kind = static_cast<GenerationOutcome::Kind>(kind);
  for (std::uint64_t i = 0; i < count; ++i) {
    std::uint64_t message_kind = 0;
    std::string bytes;
    if (!reader.Number(message_kind) || !reader.Bytes(bytes)) return false;
    // Text travels as raw char16_t bytes, so 6 bytes become 3 units; the division drops an odd
    // last byte.
    std::u16string text(bytes.size() / sizeof(char16_t), u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * sizeof(char16_t));
    run.shown.push_back({static_cast<MessageKind>(message_kind), std::move(text)});
  }
  if (!reader.Number(count)) return false;
  for (std::uint64_t i = 0; i < count; ++i) {
    std::string bytes;
    if (!reader.Bytes(bytes)) return false;
    run.opened.emplace_back(bytes);
  }
  return true;
}

}  // namespace

ChildRun RunGenerationInChild(const GenerationInput& input, OutputFolderService& output_folder,
                              const std::function<void()>& prepare) {
  const ChildProcess process = RunInChild([&] {
    // The fakes fill up in the child's memory only, so the parent sees nothing of them except
    // through the returned report.
    if (prepare) prepare();
    FakeMessages messages;
    FakeViewer viewer;
    GenerationServices services{messages, viewer, output_folder};
    const GenerationOutcome outcome = RunGeneration(input, services);
    return Report(outcome, messages, viewer);
  });
  ChildRun run;
  run.peak_memory_kib = process.peak_memory_kib;
  if (!process.exited) {
    run.failure = process.failure;
  } else if (!Parse(process.report, run)) {
    // Parse may already have filled some fields here; completed stays false, so check it before
    // using them.
    run.failure = "the run's report is incomplete";
  } else {
    run.completed = true;
  }
  return run;
}

bool BecomeNobody() {
  if (::geteuid() != 0) return false;
  constexpr uid_t kNobody = 65534;
  // The user goes last, because changing groups needs the root rights that setuid gives up.
  if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
    std::abort();
  }
  return true;
}

}  // namespace mogurappa::test_support
