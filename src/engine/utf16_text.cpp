#include "engine/utf16_text.h"

#include <algorithm>
#include <cstring>

#include "files/file_names.h"

namespace citeweld {
namespace {

// Bytes of UTF-16 read at a time.
constexpr std::size_t kChunk = std::size_t{64} << 10;

constexpr std::uint32_t kReplacement = 0xFFFD;

}  // namespace

const char* Utf16Name(Utf16 order) {
  switch (order) {
    case Utf16::kLittleEndian: return "UTF-16 LE";
    case Utf16::kBigEndian: return "UTF-16 BE";
    case Utf16::kNone: break;
  }
  return "";
}

Utf16 DetectUtf16(std::string_view head) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(head[i]); };
  if (head.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) return Utf16::kLittleEndian;
  if (head.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF) return Utf16::kBigEndian;
  // Pairs with a NUL on one side only: in UTF-16 LE the high byte of ASCII
  // follows it, in BE it comes first.
  const std::size_t pairs = std::min(head.size(), kUtf16Sniff) / 2;
  if (pairs < 4) return Utf16::kNone;
  std::size_t low_first = 0, high_first = 0;
  for (std::size_t i = 0; i < pairs; ++i) {
    const bool first_nul = byte(2 * i) == 0;
    const bool second_nul = byte(2 * i + 1) == 0;
    if (second_nul && !first_nul) ++low_first;
    if (first_nul && !second_nul) ++high_first;
  }
  // Nearly every pair, and on one side: letters past U+00FF and a stray
  // pair the other way round may stand among them.
  const auto fits = [pairs](std::size_t one, std::size_t other) {
    return one * 4 >= pairs * 3 && other * 16 <= pairs;
  };
  if (fits(low_first, high_first)) return Utf16::kLittleEndian;
  if (fits(high_first, low_first)) return Utf16::kBigEndian;
  return Utf16::kNone;
}

std::size_t Utf16Decoder::Read(char* buffer, std::size_t size) {
  if (size == 0) return 0;
  if (out_pos_ == out_.size() && !Refill()) return 0;
  const std::size_t n = std::min(size, out_.size() - out_pos_);
  std::memcpy(buffer, out_.data() + out_pos_, n);
  out_pos_ += n;
  return n;
}

// Decodes more of the source into out_; false at its end with nothing more.
bool Utf16Decoder::Refill() {
  out_.clear();
  out_pos_ = 0;
  while (out_.empty() && !ended_) {
    const std::size_t kept = raw_.size();  // 0, or the first byte of a pair
    raw_.resize(kept + kChunk);
    const std::size_t n = source_.Read(raw_.data() + kept, kChunk);
    raw_.resize(kept + n);
    if (n == 0) {
      ended_ = true;
      // A last byte without its pair, or a high surrogate without its low one.
      if (high_ != 0) {
        Replace();
        high_ = 0;
      }
      if (kept > 0) Replace();
      raw_.clear();
      break;
    }
    const std::size_t whole = raw_.size() & ~std::size_t{1};
    Decode(reinterpret_cast<const unsigned char*>(raw_.data()), whole);
    raw_.erase(0, whole);
  }
  return !out_.empty();
}

void Utf16Decoder::Decode(const unsigned char* bytes, std::size_t size) {
  out_.reserve(out_.size() + size / 2 * 3);
  for (std::size_t i = 0; i < size; i += 2) {
    const std::uint32_t unit = big_endian_ ? (std::uint32_t{bytes[i]} << 8) | bytes[i + 1]
                                           : (std::uint32_t{bytes[i + 1]} << 8) | bytes[i];
    if (high_ != 0) {
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        AppendUtf8(out_, 0x10000 + ((high_ - 0xD800) << 10) + (unit - 0xDC00));
        high_ = 0;
        continue;
      }
      Replace();  // the high surrogate alone; the unit is read as usual
      high_ = 0;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      high_ = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      Replace();
    } else {
      AppendUtf8(out_, unit);
      if (unit == 0x1A) text_ended_ = true;  // a Ctrl-Z: what follows is not text
    }
  }
}

// U+FFFD for broken UTF-16, counted while it is text: how far a reader
// reads ahead of a Ctrl-Z changes nothing.
void Utf16Decoder::Replace() {
  AppendUtf8(out_, kReplacement);
  if (!text_ended_) ++replaced_;
}


std::size_t TextSource::Head::Read(char* buffer, std::size_t size) {
  if (pos_ == bytes_.size()) return rest_.Read(buffer, size);
  const std::size_t n = std::min(size, bytes_.size() - pos_);
  std::memcpy(buffer, bytes_.data() + pos_, n);
  pos_ += n;
  return n;
}

namespace {

// The first bytes, gathered from a source that may hand them out in pieces.
std::string HeadOf(ByteSource& source) {
  std::string head(kUtf16Sniff, '\0');
  std::size_t got = 0;
  while (got < head.size()) {
    const std::size_t n = source.Read(head.data() + got, head.size() - got);
    if (n == 0) break;
    got += n;
  }
  head.resize(got);
  return head;
}

}  // namespace

Utf16 DetectUtf16In(ByteSource& source) { return DetectUtf16(HeadOf(source)); }

void TextSource::Start() {
  started_ = true;
  std::string head = HeadOf(download_);
  order_ = DetectUtf16(head);
  head_ = std::make_unique<Head>(std::move(head), download_);
  if (order_ != Utf16::kNone) decoder_ = std::make_unique<Utf16Decoder>(*head_, order_);
}

std::size_t TextSource::Read(char* buffer, std::size_t size) {
  if (!started_) Start();
  return decoder_ ? decoder_->Read(buffer, size) : head_->Read(buffer, size);
}

}  // namespace citeweld
