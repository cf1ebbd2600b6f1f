/*
 * Finds the first of four byte values in a range, in blocks of 32 or 16 bytes where the build and
 * the processor allow it. Each block loop stops when less than a block is left and hands the tail
 * to the next narrower finder, down to the plain byte loop, so no load reaches past the end. The
 * finders are listed once, narrowest first, and the last in the list is the one handed out as
 * best.
 */
#include "convert/line_byte_scan.h"

#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CITEWELD_X86 1
#endif

namespace citeweld {

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kNul = '\0';
constexpr char kCtrlZ = '\x1a';

bool IsLineByte(char c) { return c == kCr || c == kLf || c == kNul || c == kCtrlZ; }

const char* FindBytes(const char* p, const char* end) {
  while (p < end && !IsLineByte(*p)) ++p;
  return p;
}

#if defined(CITEWELD_X86) && defined(__SSE2__)
// All four bytes are at most 0x1A: one unsigned compare finds the blocks
// that may hold one, and only those are checked exactly.
const char* FindSse2(const char* p, const char* end) {
  const __m128i highest = _mm_set1_epi8(kCtrlZ);
  const __m128i cr = _mm_set1_epi8(kCr);
  const __m128i lf = _mm_set1_epi8(kLf);
  const __m128i nul = _mm_setzero_si128();
  while (end - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // The minimum equals the byte just for 0x00 to 0x1A. A tab (0x09) passes too, so the exact
    // compares below must still decide.
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, highest), bytes)) != 0) {
      const __m128i hits =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)),
                       _mm_or_si128(_mm_cmpeq_epi8(bytes, nul), _mm_cmpeq_epi8(bytes, highest)));
      const int mask = _mm_movemask_epi8(hits);
      // Bit i stands for byte i, so the lowest set bit is the first hit: a CR LF at bytes 4 and 5
      // gives 0x30 and returns p + 4. The count is undefined for 0, hence the test.
      if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
    p += 16;
  }
  return FindBytes(p, end);
}

// The same with 32 bytes at a time, for processors that have AVX2.
__attribute__((target("avx2"))) const char* FindAvx2(const char* p, const char* end) {
  const __m256i highest = _mm256_set1_epi8(kCtrlZ);
  const __m256i cr = _mm256_set1_epi8(kCr);
  const __m256i lf = _mm256_set1_epi8(kLf);
  const __m256i nul = _mm256_setzero_si256();
  while (end - p >= 32) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(bytes, highest), bytes)) != 0) {
      const __m256i hits = _mm256_or_si256(
          _mm256_or_si256(_mm256_cmpeq_epi8(bytes, cr), _mm256_cmpeq_epi8(bytes, lf)),
          _mm256_or_si256(_mm256_cmpeq_epi8(bytes, nul), _mm256_cmpeq_epi8(bytes, highest)));
      const unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(hits));
      if (mask != 0) return p + __builtin_ctz(mask);
    }
    p += 32;
  }
  return FindSse2(p, end);
}
#endif

std::vector<NamedLineByteFinder> Supported() {
  std::vector<NamedLineByteFinder> finders = {{"bytes", FindBytes}};
#if defined(CITEWELD_X86) && defined(__SSE2__)
  finders.push_back({"sse2", FindSse2});
  // FindAvx2 is compiled for AVX2 whatever the build targets, so it may be listed only after this
  // check. It must stay last, because BestLineByteFinder takes the back.
  if (__builtin_cpu_supports("avx2")) finders.push_back({"avx2", FindAvx2});
#endif
  return finders;
}

}  // namespace

std::span<const NamedLineByteFinder> SupportedLineByteFinders() {
  static const std::vector<NamedLineByteFinder> finders = Supported();
  return finders;
}

LineByteFinder BestLineByteFinder() { return SupportedLineByteFinders().back().find; }

}  // namespace citeweld
