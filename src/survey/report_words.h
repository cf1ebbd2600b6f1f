#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "files/message_words.h"
#include "engine/utf16_text.h"

namespace citeweld {

/// Pieces of the survey's report.
namespace report_words {

/// A count with thousands separators: "1,234,567".
std::string Count(std::uint64_t n);
/// A count with thousands separators and its noun, singular for 1: "1
/// line", "2,020 lines" (the accounts' Count writes the digits alone).
std::string Counted(std::uint64_t n, const char* one, const char* many);
/// `part` of `whole` (0 when `whole` is 0).
double Share(std::uint64_t part, std::uint64_t whole);
/// The share in percent, one decimal: "74.4%".
std::string Percent(std::uint64_t part, std::uint64_t whole);
/// A word as it would be typed into a shell, quoted when it has to be.
std::string ShellWord(const std::string& word);
/// The download's name with its extension replaced by `suffix` ("OUTPUT"
/// and the suffix for "-"), never the download's own name. Each command
/// the survey suggests writes an output of a name of its own.
std::string OutputName(const std::string& name, const std::string& suffix = ".csv");

/// Why the form's rules cannot convert a layout with this data column
/// cleanly; empty when they can.
std::string FormCaution(int data_column);

/// Why the form's rules, which read bytes as they are, cannot read a UTF-16
/// download; empty when it is not UTF-16.
std::string Utf16Caution(Utf16 order);

/// printf into a string (at most 511 bytes).
template <typename... Values>
std::string Format(const char* format, Values... values) {
  char text[512];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

/// A JSON string for `text`, valid whatever its bytes: control characters
/// (C0, DEL, C1) as \u escapes, and each byte that is not UTF-8 replaced
/// by U+FFFD, written \ufffd.
std::string JsonString(const std::string& text);

}  // namespace report_words
}  // namespace citeweld
