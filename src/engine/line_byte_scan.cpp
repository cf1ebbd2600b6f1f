/*
 * Marks line bytes in text as bitmaps, one bit per byte, with the widest instructions the
 * processor offers. Each vector mapper takes whole 64-byte blocks and leaves the remainder to the
 * plain byte loop, so the mappers agree on every bit. The finders are one template wrapped around
 * a mapper. The list of finders runs from slowest to fastest, and the choice of the best mapper
 * relies on that order.
 */
#include "engine/line_byte_scan.h"

#include <algorithm>
#include <bit>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CITEWELD_X86 1
#endif

namespace citeweld {

namespace {


bool IsLineByte(char c) { return c == kCr || c == kLf || c == kNul || c == kCtrlZ; }

// Also serves as the tail of the vector mappers. With `size` 0 it writes no word and returns
// false.
bool MapBytes(const char* p, std::size_t size, std::uint64_t* bits) {
  bool ctrl_z = false;
  for (std::size_t done = 0; done < size; done += 64) {
    const std::size_t n = std::min<std::size_t>(64, size - done);
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < n; ++i) {
      word |= static_cast<std::uint64_t>(IsLineByte(p[done + i])) << i;
      ctrl_z |= p[done + i] == kCtrlZ;
    }
    bits[done / 64] = word;
  }
  return ctrl_z;
}

#if defined(CITEWELD_X86) && defined(__SSE2__)
// The line bytes among 16 bytes, one bit each; Ctrl-Z bytes also go into
// `ctrl_z`.
std::uint64_t MapSse2Block(const char* p, __m128i& ctrl_z) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i eof = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(kCtrlZ));
  ctrl_z = _mm_or_si128(ctrl_z, eof);
  const __m128i hits = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(kCr)),
                   _mm_cmpeq_epi8(bytes, _mm_set1_epi8(kLf))),
      _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()), eof));
  return static_cast<std::uint16_t>(_mm_movemask_epi8(hits));
}

bool MapSse2(const char* p, std::size_t size, std::uint64_t* bits) {
  __m128i ctrl_z = _mm_setzero_si128();
  for (; size >= 64; p += 64, size -= 64) {
    *bits++ = MapSse2Block(p, ctrl_z) | MapSse2Block(p + 16, ctrl_z) << 16 |
              MapSse2Block(p + 32, ctrl_z) << 32 | MapSse2Block(p + 48, ctrl_z) << 48;
  }
  // `bits` has moved past the full blocks, so the tail's word lands right behind them; this also
  // covers texts shorter than 64 bytes.
  const bool tail_ctrl_z = MapBytes(p, size, bits);
  return _mm_movemask_epi8(ctrl_z) != 0 || tail_ctrl_z;
}

// The line bytes among 32 bytes. A table lookup by the low four bits finds
// NUL, LF and CR (a byte with its top bit set looks up 0 and never equals
// it); Ctrl-Z shares its low four bits with LF and is compared on its own.
__attribute__((target("avx2"))) std::uint64_t MapAvx2Block(const char* p, __m256i& ctrl_z) {
  const __m256i table = _mm256_setr_epi8(
      kNul, -1, -1, -1, -1, -1, -1, -1, -1, -1, kLf, -1, -1, kCr, -1, -1,
      kNul, -1, -1, -1, -1, -1, -1, -1, -1, -1, kLf, -1, -1, kCr, -1, -1);
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i eof = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(kCtrlZ));
  ctrl_z = _mm256_or_si256(ctrl_z, eof);
  // For example, 0x0D looks up CR and matches, while 0x1D looks up CR too but differs from it and
  // stays unmarked.
  const __m256i hits =
      _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, bytes), bytes), eof);
  // The mask is a signed int, negative when byte 31 is a hit; without the cast to 32 unsigned bits
  // its sign would spread over the upper half of the word.
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(hits));
}

__attribute__((target("avx2"))) bool MapAvx2(const char* p, std::size_t size,
                                             std::uint64_t* bits) {
  __m256i ctrl_z = _mm256_setzero_si256();
  for (; size >= 64; p += 64, size -= 64) {
    *bits++ = MapAvx2Block(p, ctrl_z) | MapAvx2Block(p + 32, ctrl_z) << 32;
  }
  const bool tail_ctrl_z = MapBytes(p, size, bits);
  return !_mm256_testz_si256(ctrl_z, ctrl_z) || tail_ctrl_z;
}
#endif

// Finds the first line byte by mapping 64 bytes at a time.
template <LineByteMapper Map>
const char* FindWith(const char* p, const char* end) {
  while (p < end) {
    const std::size_t size = std::min<std::size_t>(64, static_cast<std::size_t>(end - p));
    std::uint64_t word = 0;
    Map(p, size, &word);
    // Bit order is byte order: an LF first at byte 5 gives a word ending in 100000, so the result
    // is p + 5. Bits past `size` are 0, so the result stays before `end`.
    if (word != 0) return p + std::countr_zero(word);
    p += size;
  }
  return end;
}

std::vector<NamedLineByteFinder> Supported() {
  std::vector<NamedLineByteFinder> finders = {{"bytes", FindWith<MapBytes>, MapBytes}};
#if defined(CITEWELD_X86) && defined(__SSE2__)
  finders.push_back({"sse2", FindWith<MapSse2>, MapSse2});
  // Asked at run time, because AVX2 code would stop a processor without it with an illegal
  // instruction. New entries must keep the order from slow to fast.
  if (__builtin_cpu_supports("avx2")) finders.push_back({"avx2", FindWith<MapAvx2>, MapAvx2});
#endif
  return finders;
}

}  // namespace

std::span<const NamedLineByteFinder> SupportedLineByteFinders() {
  // Built once, on first use, and not changed afterwards, so the returned span stays valid.
  static const std::vector<NamedLineByteFinder> finders = Supported();
  return finders;
}

// The byte loop is always listed, so back() has an entry.
LineByteMapper BestLineByteMapper() { return SupportedLineByteFinders().back().map; }

}  // namespace citeweld
