// Read-only snapshots of HD, FN, CE, DR and XCN values, for identity values shared by the whole
// process: every getter answers from a private copy taken at construction, every setter raises
// EHL7ImmutableViolationAttempt "Cannot set property on immutable object.".
#pragma once

#include <string>

#include "hl7/HL7ValuesGen.h"

namespace halyard {

inline constexpr const char* kImmutableViolation = "Cannot set property on immutable object.";

class TImmutableHD : public TImmutableHDGen {
 public:
  TImmutableHD(std::string nameSpaceID, std::string universalID, std::string universalIDType);
  // A copy of the three components of `hd`; an absent `hd` gives an empty HD.
  explicit TImmutableHD(const TRef<IHL7HD>& hd);
};

class TImmutableFN : public TImmutableFNGen {
 public:
  // A copy of the five parts of `fn`; an absent `fn` gives an empty family name.
  explicit TImmutableFN(const TRef<IHL7FN>& fn);
};

class TImmutableCE : public TImmutableCEGen {
 public:
  // The identifier, text and coding system and their alternates; the version IDs and the
  // original text stay empty.
  TImmutableCE(std::string identifier, std::string text, std::string nameOfCodingSystem,
               std::string altIdentifier, std::string altText, std::string altCodingSystem);
  // A copy of all nine components of `ce`; an absent `ce` gives an empty CE.
  explicit TImmutableCE(const TRef<IHL7CE>& ce);
};

class TImmutableDR : public TImmutableDRGen {
 public:
  // A copy of both dates of `dr`; an absent `dr` gives an empty range.
  explicit TImmutableDR(const TRef<IHL7DR>& dr);
};

// A read-only XCN whose composite components are read-only copies of their own, so it shares no
// object with the value it was made from. The family name is the surname of FamilyNameEx.
class TImmutableXCN : public TImmutableXCNGen {
 public:
  // Empty texts; empty, present composite components.
  TImmutableXCN();
  // A snapshot of `xcn`; absent parts (or an absent `xcn`) give empty ones.
  explicit TImmutableXCN(const TRef<IHL7XCN>& xcn);

  std::string GetFamilyName() override;
};

}  // namespace halyard
