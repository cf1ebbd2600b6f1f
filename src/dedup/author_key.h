#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace citeweld {

/// What the matcher compares of a record's first author: the family name
/// and the given names written out (not initials), each folded to letters
/// and digits without blanks and cut to a fixed length.
struct AuthorKey {
  static constexpr std::size_t kFamilyBytes = 16;
  static constexpr std::size_t kGivenBytes = 12;
  std::array<char, kFamilyBytes> family{};
  std::array<char, kGivenBytes> given{};
  std::uint8_t family_length = 0;  ///< 0: no author
  std::uint8_t given_length = 0;   ///< 0: initials only, or none

  std::string_view Family() const { return {family.data(), family_length}; }
  std::string_view Given() const { return {given.data(), given_length}; }
};

/// Reads a first author as databases write it: "Marsh, Anna B.", "Marsh,
/// A", "Marsh A", "MARSH AB" (initials after the family name), "Anna
/// Marsh" (the family name last). Leading particles of a family name of
/// several words are dropped ("van Kessel" is kessel, "De Joode" joode).
AuthorKey MakeAuthorKey(std::string_view first_author);

/// How two first authors compare.
enum class AuthorMatch : std::uint8_t {
  kMissing,  ///< one record or both have none
  kSame,
  kDiffer,
};
/// The same when the family names are equal; when one is the other's end
/// ("vankessel" and "kessel", "sihyunkang" and "kang"), the shorter of at
/// least three letters; when one's family name is the other's given name
/// (names given the wrong way round: "Wu, Ching-yi" and "Ching-yi, Wu");
/// or when names of at least five letters differ by one letter, added,
/// dropped or changed (a letter lost to a wrong encoding: "Bu?lova" and
/// "Builova").
AuthorMatch CompareAuthors(const AuthorKey& a, const AuthorKey& b);

}  // namespace citeweld
