#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "files/byte_stream.h"

namespace citeweld {

/// How the bytes of a download hold its text: as they are (UTF-8, or any
/// other 8-bit text), or as UTF-16 in either byte order.
enum class Utf16 : std::uint8_t { kNone, kLittleEndian, kBigEndian };

/// "UTF-16 LE", "UTF-16 BE", or "" for kNone.
const char* Utf16Name(Utf16 order);

/// Bytes at the start of a download that DetectUtf16 looks at.
inline constexpr std::size_t kUtf16Sniff = 512;

/// The UTF-16 byte order the first bytes of a download show: a byte-order
/// mark (FF FE, FE FF), or else the NUL pattern of mostly ASCII text in
/// UTF-16, a NUL in nearly every pair of bytes and always on the same side.
/// kNone for any other text, NUL bytes here and there included.
Utf16 DetectUtf16(std::string_view head);

/// The same for the first bytes `source` hands out (it is read no further).
Utf16 DetectUtf16In(ByteSource& source);

/// UTF-16 turned into UTF-8 as it is read. A byte-order mark becomes the
/// UTF-8 one (EF BB BF), which the readings then pass over as usual. A
/// surrogate without its partner, and a last byte without its pair, each
/// become U+FFFD and are counted, up to a Ctrl-Z (U+001A), which ends the
/// text.
class Utf16Decoder : public ByteSource {
 public:
  Utf16Decoder(ByteSource& source, Utf16 order)
      : source_(source), big_endian_(order == Utf16::kBigEndian) {}
  std::size_t Read(char* buffer, std::size_t size) override;

  /// U+FFFD written for broken UTF-16 so far, before any Ctrl-Z.
  std::uint64_t Replaced() const { return replaced_; }

 private:
  bool Refill();
  void Replace();
  void Decode(const unsigned char* bytes, std::size_t size);

  ByteSource& source_;
  const bool big_endian_;
  std::string raw_;           // bytes read, with one byte of a pair from before
  std::string out_;           // UTF-8 not yet handed out, from out_pos_
  std::size_t out_pos_ = 0;
  std::uint32_t high_ = 0;    // a high surrogate waiting for its low one, or 0
  bool ended_ = false;
  bool text_ended_ = false;  // a Ctrl-Z was decoded
  std::uint64_t replaced_ = 0;
};

/// The download as the readings that decode UTF-16 see it: its first bytes
/// looked at, then handed out decoded when they show UTF-16, else as they
/// are. One reading from the start.
class TextSource : public ByteSource {
 public:
  explicit TextSource(ByteSource& download) : download_(download) {}
  std::size_t Read(char* buffer, std::size_t size) override;

  /// After the first read: the byte order found, or kNone.
  Utf16 Order() const { return order_; }
  /// U+FFFD written for broken UTF-16 so far.
  std::uint64_t Replaced() const { return decoder_ ? decoder_->Replaced() : 0; }

 private:
  void Start();

  // The first bytes, handed out again, to the decoder or as they are.
  class Head : public ByteSource {
   public:
    Head(std::string bytes, ByteSource& rest) : bytes_(std::move(bytes)), rest_(rest) {}
    std::size_t Read(char* buffer, std::size_t size) override;

   private:
    std::string bytes_;
    std::size_t pos_ = 0;
    ByteSource& rest_;
  };

  ByteSource& download_;
  bool started_ = false;
  Utf16 order_ = Utf16::kNone;
  std::unique_ptr<Head> head_;
  std::unique_ptr<Utf16Decoder> decoder_;
};

}  // namespace citeweld
