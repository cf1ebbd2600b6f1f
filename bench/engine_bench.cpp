// Times both conversion passes file to file against a plain buffered copy
// of the same download, best of a few rounds, and reports the peak resident
// memory. The passes run one after the other through a work file, as Begin
// Processing File runs them, and then at once with the work file in memory
// between them, as `citeweld convert` runs them.
//
//   citeweld_bench DOWNLOAD WORK_DIRECTORY [ROUNDS]   (3 rounds by default)
//
// The labels are PMID, TI, AB, AU and SO (label length 4, data column 7),
// which keeps the continuation lines as a MEDLINE conversion does.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "files/byte_pipe.h"
#include "engine/aligned_bytes.h"
#include "engine/clean_up_pass.h"
#include "engine/convert_pass.h"
#include "files/file_system.h"

namespace citeweld {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// User and system CPU seconds used so far.
struct CpuTime {
  double user = 0;
  double system = 0;
};

CpuTime CpuNow() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return {static_cast<double>(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6,
          static_cast<double>(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1e6};
}

// One timed phase: wall clock and CPU.
struct Phase {
  double seconds = 0;
  CpuTime cpu;
};

class PhaseTimer {
 public:
  PhaseTimer() : start_(Clock::now()), cpu_(CpuNow()) {}
  Phase Stop() const {
    const CpuTime now = CpuNow();
    return {SecondsSince(start_), {now.user - cpu_.user, now.system - cpu_.system}};
  }

 private:
  Clock::time_point start_;
  CpuTime cpu_;
};

// Copies `from` to `to` through a 1 MiB buffer; returns the bytes copied.
// The buffer is aligned like the engine's (see aligned_bytes.h), so that
// the kernel's copies are equally fast for the copy and for the passes
// whatever the heap layout.
std::uint64_t PlainCopy(const std::string& from, const std::string& to) {
  InputFile in = InputFile::Open(from);
  OutputFile out = OutputFile::Create(to);
  const std::size_t size = std::size_t{1} << 20;
  const AlignedBytes buffer(size);
  std::uint64_t total = 0;
  while (const std::size_t n = in.Read(buffer.get(), size)) {
    out.Write(buffer.get(), n);
    total += n;
  }
  out.Close();
  in.Close();
  return total;
}

PassSettings BenchSettings() { return PassSettings({"PMID", "TI", "AB", "AU", "SO"}, 4, 7); }

std::uint64_t FileSize(const std::string& name) {
  InputFile in = InputFile::Open(name);
  std::vector<char> buffer(std::size_t{1} << 20);
  std::uint64_t total = 0;
  while (const std::size_t n = in.Read(buffer.data(), buffer.size())) total += n;
  return total;
}

double MegabytesPerSecond(std::uint64_t bytes, double seconds) {
  return seconds > 0 ? static_cast<double>(bytes) / 1e6 / seconds : 0;
}

// The best of each phase over all rounds, and what the passes produced.
struct Results {
  Phase copy, one, two, together;
  std::uint64_t input_bytes = 0, work_bytes = 0, output_bytes = 0;
  std::int16_t lines = 0, records = 0;
};

void KeepBest(Phase& best, const Phase& phase) {
  if (best.seconds == 0 || phase.seconds < best.seconds) best = phase;
}

// One round: the copy, pass one and pass two, each starting with no dirty
// pages left by the phase before, so that write-back does not slow it down.
void Round(const std::string& download, const std::string& directory, Results& results) {
  const std::string copy_name = directory + "/copy.txt";
  const std::string work_name = directory + "/bench.tmp";
  const std::string output_name = directory + "/bench.csv";
  const PassSettings settings = BenchSettings();
  std::int16_t counter = 0;
  volatile std::int16_t shown = 0;  // what a screen would draw
  const auto show = [&shown](std::int16_t value) { shown = value; };

  ::sync();
  PhaseTimer timer;
  results.input_bytes = PlainCopy(download, copy_name);
  KeepBest(results.copy, timer.Stop());
  DeleteFile(copy_name);

  ::sync();
  timer = PhaseTimer();
  {
    InputFile in = InputFile::Open(download);
    OutputFile out = OutputFile::Create(work_name);
    TextReader reader(in);
    LineWriter writer(out);
    CleanUpPass(reader, writer, settings, counter, show);
    out.Close();
  }
  KeepBest(results.one, timer.Stop());
  results.lines = counter;

  ::sync();
  timer = PhaseTimer();
  {
    InputFile in = InputFile::Open(work_name);
    OutputFile out = OutputFile::Create(output_name);
    TextReader reader(in);
    LineWriter writer(out);
    std::vector<std::string> fields;
    ConvertPass(reader, writer, settings, fields, counter, show);
    out.Close();
  }
  KeepBest(results.two, timer.Stop());
  results.records = counter;
  results.work_bytes = FileSize(work_name);
  results.output_bytes = FileSize(output_name);
  DeleteFile(work_name);
  DeleteFile(output_name);

  ::sync();
  timer = PhaseTimer();
  {
    InputFile in = InputFile::Open(download);
    OutputFile out = OutputFile::Create(output_name);
    BytePipe work;
    std::int16_t lines = 0;
    std::thread pass_one([&] {
      TextReader reader(in);
      LineWriter writer(work);
      CleanUpPass(reader, writer, settings, lines, {});
      work.CloseWriting();
    });
    TextReader reader(work);
    LineWriter writer(out);
    std::vector<std::string> fields;
    ConvertPass(reader, writer, settings, fields, counter, show);
    pass_one.join();
    out.Close();
  }
  KeepBest(results.together, timer.Stop());
  DeleteFile(output_name);
}

int Run(const std::string& download, const std::string& directory, int rounds) {
  Results results;
  for (int i = 0; i < rounds; ++i) Round(download, directory, results);

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double both = results.one.seconds + results.two.seconds;
  std::printf("download     %llu bytes, work file %llu bytes, output %llu bytes\n",
              static_cast<unsigned long long>(results.input_bytes),
              static_cast<unsigned long long>(results.work_bytes),
              static_cast<unsigned long long>(results.output_bytes));
  std::printf("best of %d    %8s %9s %8s %8s\n", rounds, "seconds", "MB/s", "user", "system");
  const auto row = [](const char* name, const Phase& phase, std::uint64_t bytes) {
    std::printf("%-12s %8.3f %9.1f %8.3f %8.3f\n", name, phase.seconds,
                MegabytesPerSecond(bytes, phase.seconds), phase.cpu.user, phase.cpu.system);
  };
  row("plain copy", results.copy, results.input_bytes);
  row("pass one", results.one, results.input_bytes);
  row("pass two", results.two, results.work_bytes);
  std::printf("both passes  %8.3f %9.1f   ratio to the copy %.2f\n", both,
              MegabytesPerSecond(results.input_bytes, both),
              results.copy.seconds > 0 ? both / results.copy.seconds : 0);
  std::printf("at once      %8.3f %9.1f   ratio to the copy %.2f (user %.3f, system %.3f)\n",
              results.together.seconds,
              MegabytesPerSecond(results.input_bytes, results.together.seconds),
              results.copy.seconds > 0 ? results.together.seconds / results.copy.seconds : 0,
              results.together.cpu.user, results.together.cpu.system);
  std::printf("counters     pass one %d, pass two %d\n", results.lines, results.records);
  std::printf("peak memory  %.1f MiB resident\n", static_cast<double>(usage.ru_maxrss) / 1024);
  return 0;
}

}  // namespace
}  // namespace citeweld

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: citeweld_bench DOWNLOAD WORK_DIRECTORY [ROUNDS]\n");
    return 2;
  }
  const int rounds = argc == 4 ? std::max(1, std::atoi(argv[3])) : 3;
  try {
    return citeweld::Run(argv[1], argv[2], rounds);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "citeweld_bench: %s\n", e.what());
    return 1;
  }
}
