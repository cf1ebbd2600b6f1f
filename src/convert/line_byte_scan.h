#pragma once

#include <span>

namespace citeweld {

/// Finds the first CR, LF, NUL or Ctrl-Z in [begin, end), or returns end.
using LineByteFinder = const char* (*)(const char* begin, const char* end);

/// A way of scanning, by name, for the tests and the benchmark.
struct NamedLineByteFinder {
  const char* name;
  LineByteFinder find;
};

/// The fastest finder this processor supports (AVX2, SSE2 or plain bytes).
LineByteFinder BestLineByteFinder();

/// Every finder this processor supports, the plain byte loop first.
std::span<const NamedLineByteFinder> SupportedLineByteFinders();

}  // namespace citeweld
