#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace citeweld {

/// The name a name field holds: the field without its trailing blanks. An
/// empty name fails with error 52.
std::string FileNameFromField(std::string_view field);

/// The path a typed name stands for. Names are typed in capitals while file
/// names are case-sensitive, so every part of the name is matched to the
/// directory entry of the same name ignoring case: an exact match wins, of
/// several other matches the first in sorted order; a part without any match
/// stays as typed (so a new file gets its name as typed).
std::string ResolvePath(std::string_view name);

/// True when both typed names lead to the same file: the same place after
/// name resolution, or the same existing file.
bool SameFile(std::string_view first, std::string_view second);

/// Absolute form of a path whose last part may not exist yet. Symbolic links
/// are followed to their final target, also one that does not exist yet: a
/// link to a file about to be created stands for that file.
std::string Canonical(const std::string& path);

/// The directory part of a path ("." for a bare name, "/" for the root's files).
std::string ParentOf(const std::string& path);
/// The part of a path after its last slash.
std::string LastPart(const std::string& path);
/// True when `path` is a directory, through links.
bool IsDirectory(const std::string& path);

/// The descriptor of this process that a name stands for: N for
/// "/dev/fd/N" or "/proc/self/fd/N", 1 for "/dev/stdout" (and so on), also
/// through links to those; nothing for any other name. Such a name is the
/// file the descriptor holds open, with its position and mode, which
/// opening it again would lose.
std::optional<int> HeldDescriptor(const std::string& name);

/// True for the name "-", which on a command line stands for standard input
/// or standard output.
inline bool IsStandardStream(std::string_view name) { return name == "-"; }
/// How messages name a file given on a command line: "standard input" or
/// "standard output" for "-" (as an input or an output), else the name as
/// PrintedName gives it.
std::string ShownName(const std::string& name, bool output = false);

/// A name as it may reach a terminal: unchanged when it is UTF-8 text
/// without control characters; otherwise in the shell's $'...' quoting,
/// with control characters, DEL and bytes that are no UTF-8 as \ooo, so
/// that no escape sequence in a name acts on the terminal and the name can
/// still be typed again.
std::string PrintedName(const std::string& name);

/// What a UTF-8 lead byte asks of the bytes after it: how many, and the
/// range the first of them must be in (which rules out overlong forms,
/// surrogates and code points past U+10FFFF); the others are 0x80 to 0xBF.
struct Utf8Lead {
  std::size_t continuation = 0;
  unsigned char low = 0x80, high = 0xBF;
};
/// The lead's demands for `c`, a byte of 0x80 or more; false when `c`
/// cannot begin a character.
inline bool ReadUtf8Lead(unsigned char c, Utf8Lead& lead) {
  lead = Utf8Lead();
  if (c >= 0xC2 && c <= 0xDF) {
    lead.continuation = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    lead.continuation = 2;
    if (c == 0xE0) lead.low = 0xA0;   // no overlong forms
    if (c == 0xED) lead.high = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    lead.continuation = 3;
    if (c == 0xF0) lead.low = 0x90;
    if (c == 0xF4) lead.high = 0x8F;  // nothing past U+10FFFF
  } else {
    return false;
  }
  return true;
}

/// The length of the valid UTF-8 character that begins at `at` (1 for
/// ASCII), or 0 when the bytes there are not one: a stray continuation
/// byte, an overlong form, a surrogate, a code point past U+10FFFF or a
/// sequence cut off.
std::size_t Utf8Length(std::string_view text, std::size_t at);

/// Appends code point `code` (at most U+10FFFF) to `out` as UTF-8.
inline void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

/// Deletes a file by its typed name.
void DeleteFile(std::string_view name);

}  // namespace citeweld
