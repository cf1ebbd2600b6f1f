#include "survey/download_scan.h"

#include <cstring>

#include "files/file_names.h"

namespace citeweld {

void Utf8Check::Feed(const unsigned char* p, std::size_t size, std::uint64_t offset) {
  if (!ok_) return;
  std::size_t i = 0;
  while (i < size) {
    if (need_ == 0) {
      // Runs of ASCII, 16 bytes at a time.
      while (size - i >= 16) {
        std::uint64_t a;
        std::uint64_t b;
        std::memcpy(&a, p + i, 8);
        std::memcpy(&b, p + i + 8, 8);
        if (((a | b) & 0x8080808080808080u) != 0) break;
        i += 16;
      }
      if (i == size) break;
      const unsigned char c = p[i];
      if (c < 0x80) {
        ++i;
        continue;
      }
      // Kept across calls, since a sequence may be split between two blocks; an error is reported
      // at the lead byte, not at the byte that failed.
      start_ = offset + i;
      Utf8Lead lead;
      if (!ReadUtf8Lead(c, lead)) {
        ok_ = false;
        first_bad_ = start_;
        return;
      }
      need_ = lead.continuation;
      low_ = lead.low;
      high_ = lead.high;
      ++i;
      continue;
    }
    const unsigned char c = p[i];
    if (c < low_ || c > high_) {
      ok_ = false;
      first_bad_ = start_;
      return;
    }
    // Only the first continuation byte can have a narrower range, such as A0 to BF after E0; the
    // later ones take 80 to BF.
    low_ = 0x80;
    high_ = 0xBF;
    --need_;
    ++i;
  }
}

bool Utf8Check::Finish(std::uint64_t) {
  if (ok_ && need_ != 0) {
    ok_ = false;
    first_bad_ = start_;
  }
  return ok_;
}

std::size_t LineScanner::CountedSource::Read(char* buffer, std::size_t size) {
  const std::size_t n = source_.Read(buffer, size);
  if (check_utf8_) utf8_.Feed(reinterpret_cast<const unsigned char*>(buffer), n, offset_);
  offset_ += n;
  size_ += n;
  return n;
}

void LineScanner::Finish(const TextReader& reader, CountedSource& text, bool skipped_mark) {
  const TextReader::Counts& counted = reader.Counted();
  ByteFacts& f = facts_;
  f.bom = skipped_mark;
  f.crlf = counted.crlf_ends;
  f.cr = counted.cr_ends;
  f.lf = counted.lf_ends;
  f.unended = counted.unended ? 1 : 0;
  f.nul_bytes = counted.nul_bytes;
  f.ctrl_z = counted.ctrl_z;
  // The reader's offsets start after the byte-order mark.
  f.ctrl_z_offset = base_offset_ + (skipped_mark ? 3 : 0) + counted.ctrl_z_offset;
  // The size counts the bytes after a Ctrl-Z too.
  if (f.ctrl_z) {
    char rest[64 << 10];
    while (raw_.Read(rest, sizeof rest) > 0) {
    }
  }
  f.size = raw_.Size();
  // Every byte read was checked; what follows a Ctrl-Z is not text. The
  // bytes of UTF-16 are not UTF-8, whatever their decoded text is.
  Utf8Check& utf8 = text.Utf8();
  f.utf8 = utf8.Finish(text.Offset()) || (f.ctrl_z && utf8.FirstBad() >= f.ctrl_z_offset);
  f.first_bad_utf8 = f.utf8 ? 0 : utf8.FirstBad();
  if (f.utf16 != Utf16::kNone) {
    f.utf8 = false;
    f.first_bad_utf8 = 0;
  }
}

}  // namespace citeweld
