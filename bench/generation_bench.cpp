// SPDX-License-Identifier: MIT

// The generation run end to end on the W1 and W2 workloads, each timed in pairs with its floor
// (the run's own file work and nothing else), and W1 also against the literal passes.
//
//   mogurappa_bench [--pairs N]   every workload; one "name value" line per result
//   mogurappa_bench --only W1 [N] makes W1 and runs the generation N times (default 1) and
//                                 nothing else: for peak memory, and for callgrind
//   mogurappa_bench --make W1 DIR [utf-8]
//                                 makes W1 in DIR, its settings file as DIR/W1.mgp, for the
//                                 whole-process figures of scripts/bench; with utf-8, its CSV
//                                 file in UTF-8 without the mark
//
// The run and its floors take turns inside one loop, so each pair meets the machine in the same
// state (write-back of one spills into the other either way), and which goes first alternates.
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselines.h"
#include "fake_services.h"
#include "generation/generation_run.h"
#include "text/cp932.h"
#include "workload.h"

namespace mogurappa::bench {
namespace {

const WorkloadShape kShapes[] = {
    {"W1", 2 * 1024},
    // A heavy template: about 3,000 placeholder uses per event in 20 KB, as a template full of
    // fields has.
    {"W2", 20 * 1024, 10000, 99, 30, false, false, true},
    // W1 saved as UTF-8 without the mark: the same events from other bytes.
    {"W1utf8in", 2 * 1024, 10000, 99, 3, true},
    // W1 with its events in UTF-8: the same characters in other bytes.
    {"W1utf8out", 2 * 1024, 10000, 99, 3, false, true},
};

bool RunOnce(const Workload& workload) {
  CountingMessages messages;
  IdleViewer viewer;
  FixedOutputFolder folder(workload.folder);
  GenerationServices services{messages, viewer, folder};
  const std::string csv = workload.csv.string();
  const GenerationOutcome outcome = RunGeneration(
      {u"0", workload.event_template, std::u16string(csv.begin(), csv.end()), true, false},
      services, {}, workload.utf8_output ? OutputEncoding::kUtf8 : OutputEncoding::kCp932);
  return outcome.kind == GenerationOutcome::Kind::kWritten && messages.shown == 0;
}

std::string Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Real time and the CPU time of the whole process (user and system, every thread), in ms.
struct Time {
  double real = 0;
  double cpu = 0;
};

double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

template <class F>
Time Measure(F&& work) {
  const double cpu = CpuMs();
  const auto start = std::chrono::steady_clock::now();
  if (!work()) throw std::runtime_error("a measured step failed");
  const std::chrono::duration<double, std::milli> real = std::chrono::steady_clock::now() - start;
  return {real.count(), CpuMs() - cpu};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void Print(const char* workload, const char* name, double value) {
  std::printf("%s %s %.3f\n", workload, name, value);
}

void MeasureWorkload(const Workload& workload, int pairs, bool with_literal) {
  if (!RunOnce(workload)) throw std::runtime_error("the workload does not run");
  const std::string output = Bytes(workload.folder / "tmp.txt");
  const std::vector<std::string_view> blocks = OutputBlocks(output);
  // One of each first, so that every file the loop replaces already exists.
  FileFloor(workload, blocks);
  PageCacheFloor(workload, blocks);
  RemovePageCacheFloor(workload);

  std::vector<double> run_real, run_cpu, floor_real, floor_cpu, cache_real, ratios;
  for (int i = 0; i < pairs; ++i) {
    Time run, floor;
    if (i % 2 == 0) {
      run = Measure([&] { return RunOnce(workload); });
      floor = Measure([&] { return FileFloor(workload, blocks); });
    } else {
      floor = Measure([&] { return FileFloor(workload, blocks); });
      run = Measure([&] { return RunOnce(workload); });
    }
    const Time cache = Measure([&] { return PageCacheFloor(workload, blocks); });
    RemovePageCacheFloor(workload);
    run_real.push_back(run.real);
    run_cpu.push_back(run.cpu);
    floor_real.push_back(floor.real);
    floor_cpu.push_back(floor.cpu);
    cache_real.push_back(cache.real);
    ratios.push_back(run.real / floor.real);
  }
  const char* name = workload.name.c_str();
  Print(name, "run_ms", Median(run_real));
  Print(name, "run_cpu_ms", Median(run_cpu));
  Print(name, "floor_ms", Median(floor_real));
  Print(name, "floor_cpu_ms", Median(floor_cpu));
  Print(name, "page_cache_floor_ms", Median(cache_real));
  Print(name, "ratio", Median(ratios));
  Print(name, "output_mb", static_cast<double>(output.size()) / (1 << 20));
  Print(name, "csv_mb", static_cast<double>(workload.csv_bytes) / (1 << 20));

  if (!with_literal) return;
  std::vector<double> literal_real;
  for (int i = 0; i < 3; ++i) {
    literal_real.push_back(Measure([&] { return LiteralPassesRun(workload, 0); }).real);
  }
  // The fast run must have written exactly what the passes write.
  if (Bytes(workload.folder / "literal.txt") != output) {
    throw std::runtime_error("the generation run's output differs from the literal passes");
  }
  Print(name, "literal_ms", Median(literal_real));
}

std::filesystem::path MakeFolder() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "mogurappa-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
  return pattern;
}

// The workload as a user keeps it: the CSV file and a settings file that names it.
int MakeOnDisk(const char* name, const std::filesystem::path& folder, bool utf8_csv) {
  for (WorkloadShape shape : kShapes) {
    if (std::strcmp(name, shape.name) != 0) continue;
    shape.utf8_csv = shape.utf8_csv || utf8_csv;
    std::filesystem::create_directories(folder);
    const Workload workload = MakeWorkload(shape, folder);
    std::ofstream settings(folder / (std::string(name) + ".mgp"), std::ios::binary);
    const std::string csv = std::filesystem::absolute(workload.csv).string();
    settings << "0\r\n"
             << csv << "\r\nTrue\r\nFalse\r\n"
             << EncodeCp932(workload.event_template) << "\r\n";
    return settings ? 0 : 1;
  }
  std::fprintf(stderr, "mogurappa_bench: no workload %s\n", name);
  return 2;
}

int Main(int argc, char** argv) {
  int pairs = 11;
  const char* only = nullptr;
  int only_runs = 1;
  if ((argc == 4 || (argc == 5 && std::strcmp(argv[4], "utf-8") == 0)) &&
      std::strcmp(argv[1], "--make") == 0) {
    return MakeOnDisk(argv[2], argv[3], argc == 5);
  }
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--pairs") == 0 && i + 1 < argc) {
      pairs = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
      only = argv[++i];
      if (i + 1 < argc && argv[i + 1][0] != '-') only_runs = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: %s [--pairs N] | --only WORKLOAD [RUNS]\n", argv[0]);
      return 2;
    }
  }
  const std::filesystem::path root = MakeFolder();
  int status = 0;
  try {
    for (const WorkloadShape& shape : kShapes) {
      if (only != nullptr && std::strcmp(only, shape.name) != 0) continue;
      const std::filesystem::path folder = root / shape.name;
      std::filesystem::create_directories(folder);
      const Workload workload = MakeWorkload(shape, folder);
      if (only != nullptr) {
        for (int i = 0; i < only_runs; ++i) {
          if (!RunOnce(workload)) throw std::runtime_error("the workload does not run");
        }
        continue;
      }
      MeasureWorkload(workload, pairs, &shape == &kShapes[0]);
      if (shape.utf8_csv && Bytes(folder / "tmp.txt") != Bytes(root / "W1" / "tmp.txt")) {
        throw std::runtime_error("the UTF-8 CSV gives other events than the same CSV in 932");
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mogurappa_bench: %s\n", e.what());
    status = 1;
  }
  std::filesystem::remove_all(root);
  return status;
}

}  // namespace
}  // namespace mogurappa::bench

int main(int argc, char** argv) { return mogurappa::bench::Main(argc, argv); }
