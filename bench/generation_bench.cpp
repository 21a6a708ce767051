// The generation run end to end on the W1 and W2 workloads, each next to its floor (the same
// bytes read and written and nothing else), and W1 also with the literal passes.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "baselines.h"
#include "fake_services.h"
#include "generation/generation_run.h"
#include "workload.h"

namespace mogurappa::bench {
namespace {

constexpr int kStartNumber = 0;

const WorkloadShape kShapes[] = {
    {"W1", 2 * 1024},
    {"W2", 20 * 1024},
};

struct Prepared {
  Workload workload;
  std::uintmax_t output_bytes = 0;
};

std::filesystem::path& BenchFolder() {
  static std::filesystem::path folder;
  return folder;
}

bool RunOnce(const Workload& workload, std::u16string* problem) {
  CountingMessages messages;
  IdleViewer viewer;
  FixedOutputFolder folder(workload.folder);
  GenerationServices services{messages, viewer, folder};
  const std::string csv = workload.csv.string();
  const GenerationOutcome outcome = RunGeneration(
      {u"0", workload.event_template, std::u16string(csv.begin(), csv.end()), true, false},
      services);
  if (outcome.kind == GenerationOutcome::Kind::kWritten && messages.shown == 0) return true;
  if (problem != nullptr) *problem = messages.last;
  return false;
}

// Made on first use, so that a process running one workload makes only that one.
const Prepared& Get(std::size_t index) {
  static std::array<std::optional<Prepared>, std::size(kShapes)> prepared;
  if (!prepared[index]) {
    if (BenchFolder().empty()) {
      std::string pattern =
          (std::filesystem::temp_directory_path() / "mogurappa-bench-XXXXXX").string();
      if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
      BenchFolder() = pattern;
    }
    const std::filesystem::path folder = BenchFolder() / kShapes[index].name;
    std::filesystem::create_directories(folder);
    Prepared p{MakeWorkload(kShapes[index], folder), 0};
    if (!RunOnce(p.workload, nullptr)) throw std::runtime_error("the workload does not run");
    p.output_bytes = std::filesystem::file_size(folder / "tmp.txt");
    prepared[index] = std::move(p);
  }
  return *prepared[index];
}

void Describe(benchmark::State& state, const Prepared& p) {
  state.counters["csv_MB"] = static_cast<double>(p.workload.csv_bytes) / (1 << 20);
  state.counters["output_MB"] = static_cast<double>(p.output_bytes) / (1 << 20);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * p.output_bytes));
}

void Run(benchmark::State& state, std::size_t index) {
  const Prepared& p = Get(index);
  std::u16string problem;
  for (auto _ : state) {
    if (!RunOnce(p.workload, &problem)) {
      state.SkipWithError("the generation run failed");
      break;
    }
  }
  Describe(state, p);
}

void Floor(benchmark::State& state, std::size_t index) {
  const Prepared& p = Get(index);
  for (auto _ : state) {
    if (!CopyFloor(p.workload, p.output_bytes)) {
      state.SkipWithError("the floor copy failed");
      break;
    }
  }
  Describe(state, p);
}

std::string Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void LiteralPasses(benchmark::State& state, std::size_t index) {
  const Prepared& p = Get(index);
  for (auto _ : state) {
    if (!LiteralPassesRun(p.workload, kStartNumber)) {
      state.SkipWithError("the literal passes failed");
      break;
    }
  }
  // The fast run must have written exactly what the passes write.
  if (Bytes(p.workload.folder / "literal.txt") != Bytes(p.workload.folder / "tmp.txt")) {
    state.SkipWithError("the generation run's output differs from the literal passes");
  }
  Describe(state, p);
}

}  // namespace
}  // namespace mogurappa::bench

int main(int argc, char** argv) {
  using namespace mogurappa::bench;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (std::size_t i = 0; i < std::size(kShapes); ++i) {
    const std::string name = kShapes[i].name;
    benchmark::RegisterBenchmark(("Run/" + name).c_str(), Run, i)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("Floor/" + name).c_str(), Floor, i)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    if (i == 0) {
      benchmark::RegisterBenchmark(("LiteralPasses/" + name).c_str(), LiteralPasses, i)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!BenchFolder().empty()) std::filesystem::remove_all(BenchFolder());
  return 0;
}
