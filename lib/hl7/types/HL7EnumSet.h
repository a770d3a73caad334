// Support for the generated HL7 enumerations: the member count of each, sets of members, and the
// entries of the tables that read code texts back into members.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace halyard {

// Number of members of enumeration E; the generated header specialises it for each.
template <class E>
inline constexpr int kEnumCount = 0;

// A set of members of E (Delphi's "set of"), for enumerations of at most 64 members.
template <class E>
class TEnumSet {
  static_assert(kEnumCount<E> > 0 && kEnumCount<E> <= 64, "set of an enumeration without count");

 public:
  constexpr TEnumSet() = default;
  constexpr TEnumSet(std::initializer_list<E> members) {
    for (E member : members) Include(member);
  }

  constexpr bool Contains(E member) const { return (FBits & Bit(member)) != 0; }
  constexpr void Include(E member) { FBits |= Bit(member); }
  constexpr void Exclude(E member) { FBits &= ~Bit(member); }
  constexpr bool Empty() const { return FBits == 0; }
  friend constexpr bool operator==(TEnumSet a, TEnumSet b) { return a.FBits == b.FBits; }

 private:
  static constexpr std::uint64_t Bit(E member) {
    return std::uint64_t{1} << static_cast<unsigned>(member);
  }
  std::uint64_t FBits = 0;
};

// One entry of a code look-up: a code text and the member it reads as.
template <class E>
struct TCodeLookupEntry {
  const char* Text;
  E Member;
};

}  // namespace halyard
