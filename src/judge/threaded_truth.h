#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "tags/tag_layout.h"
#include "by_tag/tag_reader.h"
#include "engine/byte_order_mark.h"
#include "engine/utf16_text.h"
#include "files/input_file.h"
#include "judge/judge.h"

namespace citeweld {

/// The reading by tag of a download in a file, lines tracked, for judging
/// a conversion while it runs. The file is read in parts side by side, on
/// threads of their own, each part from a line where the reading in one
/// piece begins a record afresh (one of the opening tag; in the refer
/// layout, one after an empty line); the records come out in file order,
/// numbered as that reading numbers lines and tags, a bounded number of
/// parts ahead of the judge. UTF-16 is read decoded, in one piece.
class ThreadedTruth : public TruthSource {
 public:
  /// Reads bytes [begin, end) of `file`, a regular file.
  ThreadedTruth(const InputFile& file, std::uint64_t begin, std::uint64_t end,
                const TagLayout& layout, std::vector<std::string> tags);
  /// Stops the reading.
  ~ThreadedTruth() override;
  ThreadedTruth(const ThreadedTruth&) = delete;
  ThreadedTruth& operator=(const ThreadedTruth&) = delete;

  /// The next record; the reading's failure comes out here, after the
  /// records before it.
  bool Next(TaggedRecord& record) override;
  /// A tag's name; asked on the thread that takes the records.
  const std::string& TagName(int tag) const override;

 private:
  // One part, read by tag on its own: lines and tags numbered within it.
  struct Part {
    std::vector<TaggedRecord> records;  // the first `count` hold records
    std::size_t count = 0;
    std::uint64_t lines = 0;            // lines it holds
    std::size_t listed = 0;             // tags listed to its reading
    std::vector<std::string> left_out;  // then the names of its tags left out
    bool ctrl_z = false;                // a Ctrl-Z ended the text in it
    std::exception_ptr failure;         // after its records
  };
  struct Worker {
    std::thread thread;
    Part ready;  // a part read, when `full`
    bool full = false;
    std::condition_variable changed;  // its slot was emptied
  };

  std::optional<std::uint64_t> StartIn(std::size_t part) const;
  std::uint64_t PartEnd(std::size_t part) const;
  bool StartsPart(const std::vector<char>& bytes, std::size_t at, std::size_t line_end) const;
  void ReadPart(std::size_t index, Part& part, const std::vector<std::string>& listed) const;
  void Work(std::size_t worker);
  bool NextPart();
  void TakePart(std::size_t index);
  int Number(const std::string& left_out);
  void Renumber(TaggedRecord& record) const;
  void StopWorkers();

  // Parts of this many bytes, as a rule; each read through a buffer of
  // kPartBuffer. A few parts ahead of the judge, records take little memory.
  static constexpr std::uint64_t kPart = std::uint64_t{256} << 10;
  static constexpr std::size_t kPartBuffer = std::size_t{64} << 10;
  static constexpr std::size_t kMostWorkers = 3;
  // Lines longer than this are not tried as the start of a part.
  static constexpr std::size_t kLongestStart = std::size_t{64} << 10;

  const InputFile& file_;
  const std::uint64_t begin_, end_;
  const TagLayout layout_;
  const std::vector<std::string> tags_;
  std::size_t parts_ = 1;
  std::mutex mutex_;
  std::condition_variable taken_changed_;  // a part is ready to be taken
  bool stop_ = false;
  std::unique_ptr<Worker[]> workers_;
  std::size_t worker_count_ = 0;
  // The judge's side: the part it takes records from, and the numbers of
  // the reading in one piece.
  Part current_;
  bool have_current_ = false;
  bool ended_ = false;
  std::size_t taken_ = 0;
  std::size_t next_part_ = 0;
  std::uint64_t lines_before_ = 0;  // lines of the parts before the current one
  std::vector<int> numbers_;        // the current part's tags left out, renumbered
  std::vector<std::string> names_;  // names of the tags left out, by number past the listed
  std::unordered_map<std::string, int> number_of_;
  // Without a thread to spare, or for UTF-16: one reading in turn, on the
  // judge's thread, decoding UTF-16.
  void ReadInOnePiece();
  std::optional<FileRange> whole_;
  std::optional<TextSource> decoded_;
  std::optional<DownloadText> text_;
  std::optional<TagReader> reader_;
};

}  // namespace citeweld
