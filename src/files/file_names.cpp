/*
 * Turns names as typed into paths the system knows, and paths into text fit for a message. A typed
 * field loses its trailing blanks, then is rebuilt part by part against the directory entries
 * found on disk; comparing and deleting files both start from that result. Two further routines
 * follow symbolic links by hand, one to reach a file that may not exist yet, the other to find a
 * descriptor number before the link is resolved away. Nothing is cached, so an answer holds for
 * the file system as it was during the call.
 */
#include "files/file_names.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "files/failure.h"
#include "files/file_handle.h"

namespace citeweld {
namespace {

constexpr int kMostLinks = 40;  // as the system allows; more is a loop

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Folds ASCII letters only, whatever the locale; bytes of multi-byte UTF-8 characters must
    // match exactly.
    auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; };
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

bool Exists(const std::string& path) {
  struct stat st;
  // lstat looks at the entry itself, so a link whose target is missing still counts as existing.
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `directory` that `part` names: itself when it exists as
// typed, else the first entry in sorted order equal to it ignoring case,
// else `part` unchanged.
std::string MatchPart(const std::string& directory, const std::string& part) {
  if (part == "." || part == ".." || Exists(directory + "/" + part)) return part;
  DIR* d = ::opendir(directory.c_str());
  if (d == nullptr) return part;
  std::string best;
  bool found = false;
  while (const dirent* entry = ::readdir(d)) {
    const std::string_view entry_name(entry->d_name);
    // readdir gives no useful order, so the smallest match is kept. Comparison is by byte and
    // capitals sort first: for "data.txt", an entry "DATA.TXT" wins over "Data.txt".
    if (SameIgnoringCase(entry_name, part) && (!found || entry_name < best)) {
      // Copied because the next readdir may overwrite the entry that the view points into.
      best = std::string(entry_name);
      found = true;
    }
  }
  ::closedir(d);
  return found ? best : part;
}

}  // namespace

std::string ParentOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string LastPart(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ShownName(const std::string& name, bool output) {
  if (!IsStandardStream(name)) return PrintedName(name);
  return output ? "standard output" : "standard input";
}

// `at` must be less than the size of `text`, as the first byte is read unchecked.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char c = byte(at);
  if (c < 0x80) return 1;
  Utf8Lead lead;
  if (!ReadUtf8Lead(c, lead)) return 0;
  const std::size_t length = lead.continuation + 1;
  // The size test must come first, since it guards the read of the second byte. For E0 80 80 the
  // lead asks for at least 0xA0 next, so 0x80 gives 0.
  if (text.size() - at < length || byte(at + 1) < lead.low || byte(at + 1) > lead.high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  }
  return length;
}

namespace {

// True for the characters a name is printed without: control characters
// (C0, DEL and C1, which terminals may act on) and bytes that are no UTF-8.
bool NeedsQuoting(const std::string& name, std::size_t at, std::size_t length) {
  const auto c = static_cast<unsigned char>(name[at]);
  if (length == 0 || c < 0x20 || c == 0x7F) return true;
  // C1 characters are encoded as C2 80 to C2 9F; C2 A0, the no-break space, is printed as it is.
  return length == 2 && c == 0xC2 && static_cast<unsigned char>(name[at + 1]) < 0xA0;
}

}  // namespace

std::string PrintedName(const std::string& name) {
  bool plain = true;
  for (std::size_t i = 0; i < name.size() && plain;) {
    const std::size_t length = Utf8Length(name, i);
    // A length of 0 always needs quoting, so the loop ends here rather than standing still on a
    // bad byte.
    plain = !NeedsQuoting(name, i, length);
    i += length;
  }
  if (plain) return name;
  std::string quoted = "$'";
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t length = Utf8Length(name, i);
    if (!NeedsQuoting(name, i, length)) {
      for (std::size_t k = i; k < i + length; ++k) {
        if (name[k] == '\\' || name[k] == '\'') quoted += '\\';
        quoted += name[k];
      }
      i += length;
      continue;
    }
    // One byte at a time: a control character is one byte, and so is each
    // byte that is no UTF-8 (a C1 character is two).
    const std::size_t bytes = length == 0 ? 1 : length;
    for (std::size_t k = i; k < i + bytes; ++k) {
      const auto c = static_cast<unsigned char>(name[k]);
      // Always three octal digits, so that a digit following in the name is not taken into the
      // escape. Byte 0x1B (27) gives 0, 3, 3, thus \033.
      const char digits[] = {'\\', static_cast<char>('0' + (c >> 6)),
                             static_cast<char>('0' + ((c >> 3) & 7)),
                             static_cast<char>('0' + (c & 7))};
      quoted.append(digits, sizeof digits);
    }
    i += bytes;
  }
  return quoted + "'";
}

std::optional<int> HeldDescriptor(const std::string& name) {
  // The directories that list this process's descriptors, as realpath
  // gives them: /proc/self/fd (which /dev/fd leads to) and the thread's.
  char own[PATH_MAX], thread[PATH_MAX];
  if (::realpath("/proc/self/fd", own) == nullptr) return std::nullopt;
  // An empty string never equals a realpath result, which begins with a slash, so the second
  // comparison below then simply fails.
  if (::realpath("/proc/thread-self/fd", thread) == nullptr) thread[0] = '\0';
  std::string current = name;
  for (int links = 0; links <= kMostLinks; ++links) {
    const std::string last = LastPart(current);
    char directory[PATH_MAX];
    // Only the parent is resolved: resolving the whole name would go through the descriptor's
    // entry to the open file and lose the number.
    if (::realpath(ParentOf(current).c_str(), directory) != nullptr &&
        (std::strcmp(directory, own) == 0 || std::strcmp(directory, thread) == 0)) {
      // At most nine digits, so stoi cannot overflow an int: 999999999 still fits.
      if (last.empty() || last.size() > 9 ||
          last.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
      }
      return std::stoi(last);
    }
    // Only the last part can still be a link to such a directory's entry.
    char target[PATH_MAX];
    const ssize_t length = ::readlink(current.c_str(), target, sizeof target - 1);
    if (length <= 0) return std::nullopt;
    const std::string link(target, static_cast<std::size_t>(length));
    // A relative target counts from the directory that holds the link, not from the working
    // directory.
    current = link.front() == '/' ? link : ParentOf(current) + "/" + link;
  }
  return std::nullopt;
}

std::string Canonical(const std::string& path) {
  std::string current = path;
  for (int links = 0; links <= kMostLinks; ++links) {
    char buffer[PATH_MAX];
    // realpath succeeds only when the whole path exists; the steps below handle a missing last
    // part or a dangling link.
    if (::realpath(current.c_str(), buffer) != nullptr) return buffer;
    const std::string parent = ParentOf(current);
    const std::string last = LastPart(current);
    const std::string directory =
        ::realpath(parent.c_str(), buffer) != nullptr ? std::string(buffer) : parent;
    const std::string joined = (directory == "/" ? "" : directory) + "/" + last;
    const ssize_t length = ::readlink(joined.c_str(), buffer, sizeof buffer - 1);
    if (length <= 0) return joined;  // not a link: the file itself, yet to be made
    const std::string target(buffer, static_cast<std::size_t>(length));
    current = target.front() == '/' ? target : directory + "/" + target;
  }
  return current;
}

std::string FileNameFromField(std::string_view field) {
  // Leading and inner blanks stay. The result is never empty, which lets ResolvePath use front()
  // and back() unchecked.
  const auto end = field.find_last_not_of(' ');
  if (end == std::string_view::npos) throw Failure(error_number::kBadFileNameOrNumber);
  return std::string(field.substr(0, end + 1));
}

std::string ResolvePath(std::string_view name) {
  const std::string typed = FileNameFromField(name);
  std::string resolved = typed.front() == '/' ? "/" : "";
  std::size_t pos = 0;
  while (pos < typed.size()) {
    std::size_t next = typed.find('/', pos);
    if (next == std::string::npos) next = typed.size();
    if (next > pos) {
      const std::string part = typed.substr(pos, next - pos);
      // Looks in the path matched so far, not the typed one: for "/DATA//OUT.TXT" with an existing
      // "/data", the second lookup searches "/data", and the empty part between the slashes is
      // skipped.
      const std::string matched = MatchPart(resolved.empty() ? "." : resolved, part);
      if (!resolved.empty() && resolved.back() != '/') resolved += '/';
      resolved += matched;
    }
    pos = next + 1;
  }
  // Keeps a trailing slash, with which the system accepts the path only as a directory.
  if (typed.back() == '/' && resolved.back() != '/') resolved += '/';
  return resolved;
}

bool SameFile(std::string_view first, std::string_view second) {
  const std::string a = ResolvePath(first);
  const std::string b = ResolvePath(second);
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0) {
    // An inode number is unique only within its device, so both are compared; hard links to one
    // file count as the same.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  }
  return Canonical(a) == Canonical(b);
}

void DeleteFile(std::string_view name) {
  const std::string path = ResolvePath(name);
  // unlink removes the name itself: for a symbolic link the link goes and its target stays.
  if (::unlink(path.c_str()) != 0) throw OpeningFailure(errno, path);
}

}  // namespace citeweld
