#include "engine/passes_at_once.h"

#include <exception>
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

void PassOne(ByteSource& download, ByteSink& work, const PassSettings& settings,
             PassStats* stats) {
  DownloadText text(download);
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

void PassTwo(ByteSource& work, ByteSink& output, const PassSettings& settings, PassStats* stats,
             std::atomic<std::uint64_t>* records) {
  TextReader reader(work);
  LineWriter writer(output);
  std::vector<std::string> fields;
  std::int16_t counter = 0;
  const auto count = [records](std::int16_t) { records->fetch_add(1, std::memory_order_relaxed); };
  ConvertPass(reader, writer, settings, fields, counter, records ? Progress(count) : Progress(),
              stats);
}

// The passes in turn on this thread, when no thread can be started for
// pass one: the work file goes through a private file that has no name.
void PassesInTurn(ByteSource& download, ByteSink& output, const PassSettings& settings,
                  PassStats* stats, std::atomic<std::uint64_t>* records) {
  ScratchFile work;
  PassOne(download, work, settings, stats);
  if (stats != nullptr) stats->Separators.Publish();
  work.Rewind();
  PassTwo(work, output, settings, stats, records);
}

}  // namespace

void RunPassesAtOnce(ByteSource& download, BytePipe& work, ByteSink& output,
                     const PassSettings& settings, PassStats* stats,
                     std::atomic<std::uint64_t>* records) {
  std::exception_ptr pass_one_failure;
  std::atomic<bool> pass_one_failed{false};
  std::thread pass_one;
  try {
    pass_one = std::thread([&] {
      try {
        PassOne(download, work, settings, stats);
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
  try {
    PassTwo(work, output, settings, stats, records);
  } catch (...) {
    // A failure of pass one ends its work file early, and a failure of pass
    // two that follows is only its consequence: report the cause. (Pass one
    // failing after this point is the consequence of the abandoned pipe.)
    const bool cause_is_pass_one = pass_one_failed.load();
    work.Abandon();
    pass_one.join();
    if (cause_is_pass_one) std::rethrow_exception(pass_one_failure);
    throw;
  }
  pass_one.join();
  if (pass_one_failure) std::rethrow_exception(pass_one_failure);
}

}  // namespace citeweld
