#include "engine/passes_at_once.h"

#include <exception>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/byte_order_mark.h"
#include "engine/clean_up_pass.h"
#include "engine/convert_pass.h"
#include "engine/line_writer.h"
#include "engine/text_reader.h"
#include "files/scratch_file.h"

namespace citeweld {
namespace {

// The buffers of the readers that read ahead: two of this size, as much
// memory as one reader's as usual.
constexpr std::size_t kAheadBuffer = std::size_t{512} << 10;

void PassOne(ByteSource& download, ByteSink& work, const PassSettings& settings,
             PassStats* stats, bool read_ahead) {
  DownloadText text(download, read_ahead ? kAheadBuffer : kTextBuffer);
  if (read_ahead) text.reader().ReadAhead();
  std::int16_t counter = 0;
  if (stats == nullptr) {
    LineWriter writer(work);
    CleanUpPass(text.reader(), writer, settings, counter, {});
    return;
  }
  PublishingSink published(work, stats->Separators);
  LineWriter writer(published);
  CleanUpPass(text.reader(), writer, settings, counter, {}, stats);
}

// Pass two. With `work_pipe`, the work file is read ahead from it, and a
// failure calls `failed`, which must end a read under way (abandon the
// pipe), before the reader goes.
void PassTwo(ByteSource& work, ByteSink& output, const PassSettings& settings, PassStats* stats,
             std::atomic<std::uint64_t>* records, const std::function<void()>& failed = {}) {
  TextReader reader(work, failed ? kAheadBuffer : kTextBuffer);
  if (failed) reader.ReadAhead();
  LineWriter writer(output);
  std::vector<std::string> fields;
  std::int16_t counter = 0;
  const auto count = [records](std::int16_t) { records->fetch_add(1, std::memory_order_relaxed); };
  try {
    ConvertPass(reader, writer, settings, fields, counter, records ? Progress(count) : Progress(),
                stats);
  } catch (...) {
    if (failed) failed();
    throw;
  }
}

// The passes in turn on this thread, when no thread can be started for
// pass one: the work file goes through a private file that has no name.
void PassesInTurn(ByteSource& download, ByteSink& output, const PassSettings& settings,
                  PassStats* stats, std::atomic<std::uint64_t>* records) {
  ScratchFile work;
  PassOne(download, work, settings, stats, false);
  if (stats != nullptr) stats->Separators.Publish();
  work.Rewind();
  PassTwo(work, output, settings, stats, records);
}

}  // namespace

void RunPassesAtOnce(ByteSource& download, BytePipe& work, ByteSink& output,
                     const PassSettings& settings, PassStats* stats,
                     std::atomic<std::uint64_t>* records, bool read_download_ahead) {
  std::exception_ptr pass_one_failure;
  std::atomic<bool> pass_one_failed{false};
  std::thread pass_one;
  try {
    pass_one = std::thread([&] {
      try {
        PassOne(download, work, settings, stats, read_download_ahead);
      } catch (...) {
        pass_one_failure = std::current_exception();
        pass_one_failed.store(true);
      }
      work.CloseWriting();
    });
  } catch (const std::system_error&) {
    PassesInTurn(download, output, settings, stats, records);
    return;
  }
  // A failure of pass one ends its work file early, and a failure of pass
  // two that follows is only its consequence: report the cause, as it
  // stands when pass two fails. (Pass one failing after that is the
  // consequence of the abandoned pipe.)
  bool cause_is_pass_one = false;
  const auto pass_two_failed = [&] {
    cause_is_pass_one = pass_one_failed.load();
    work.Abandon();
  };
  try {
    PassTwo(work, output, settings, stats, records, pass_two_failed);
  } catch (...) {
    pass_one.join();
    if (cause_is_pass_one) std::rethrow_exception(pass_one_failure);
    throw;
  }
  pass_one.join();
  if (pass_one_failure) std::rethrow_exception(pass_one_failure);
}

}  // namespace citeweld
