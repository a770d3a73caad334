// Person names and staff over their generated bases (tables/personnames.tsv): the family name
// read through the family-name child, the XPN name-type repair, the XCN check-digit and
// identifier-type rules, and the CN, the older staff form held in the sub-components of
// component 1, which answers every name and identifier interface with empty values for the
// parts it does not carry.
#pragma once

#include <string>

#include "hl7/THL7CNGen.h"
#include "hl7/THL7XCNGen.h"
#include "hl7/THL7XPNGen.h"

namespace halyard {

class THL7XPN : public THL7XPNGen {
 public:
  using THL7XPNGen::THL7XPNGen;
  // The surname of the family-name child: sub-component 1 of component 1 whatever the start
  // position.
  std::string GetFamilyName() override;
  void SetFamilyName(const std::string& value) override;
  // Moves a name type code written one component too far (part 8) into part 7 and empties part
  // 8, switching the message to rewritable (it stays so). Returns the code moved, or empty when
  // part 8 was empty and nothing was written.
  std::string FixNameTypeCodeBug();
};

class THL7XCN : public THL7XCNGen {
 public:
  using THL7XCNGen::THL7XCNGen;
  std::string GetFamilyName() override;
  void SetFamilyName(const std::string& value) override;
  // "UPIN" (any case) given as a check digit is the identifier type code: it is written to part
  // 13 and part 11 is emptied. Anything else is written to part 11.
  void SetIdentifierCheckDigit(const std::string& value) override;
  // Part 13, or part 11 when part 13 is empty.
  std::string GetIdentifierTypeCode() override;

  // The identifier view: the check digit is the identifier check digit, and the dates are those
  // of the name validity range.
  std::string GetCheckDigit() override { return GetIdentifierCheckDigit(); }
  void SetCheckDigit(const std::string& value) override { SetIdentifierCheckDigit(value); }
  std::string GetEffectiveDate() override;
  void SetEffectiveDate(const std::string& value) override;
  std::string GetExpirationDate() override;
  void SetExpirationDate(const std::string& value) override;
};

class THL7CN : public THL7CNGen {
 public:
  using THL7CNGen::THL7CNGen;

  // A CN is positioned by its owner's field only; a segment index given to it is ignored.
  void SetSegmentIndex(std::int32_t value) override;

  // Component 1 sub-component 2, or component 2 sub-component 1 when empty.
  std::string GetFamilyName() override;
  void SetFamilyName(const std::string& value) override;
  // Component 1 sub-component 9, or component 9 sub-component 1 when empty.
  std::string GetNameSpaceID() override;
  void SetNameSpaceID(const std::string& value) override;
  // "UPIN" when the ID number is a practitioner identifier, else "L"; writing does nothing.
  std::string GetIdentifierTypeCode() override;
  void SetIdentifierTypeCode(const std::string&) override {}

  // The CN itself as designator and as family name.
  TRef<IHL7HD> GetAssigningAuthority() override;
  void SetAssigningAuthority(const TRef<IHL7HD>& value) override;
  TRef<IHL7FN> GetFamilyNameEx() override;
  void SetFamilyNameEx(const TRef<IHL7FN>& value) override;
  std::string GetSurname() override { return GetFamilyName(); }
  void SetSurname(const std::string& value) override { SetFamilyName(value); }

  // The shared empty values; writing does nothing.
  TRef<IHL7HD> GetAssigningFacility() override;
  void SetAssigningFacility(const TRef<IHL7HD>&) override {}
  TRef<IHL7CE> GetNameContext() override;
  void SetNameContext(const TRef<IHL7CE>&) override {}
  TRef<IHL7DR> GetNameValidityRange() override;
  void SetNameValidityRange(const TRef<IHL7DR>&) override {}

  // Parts a CN does not carry: they read empty and writing does nothing.
  std::string GetCheckDigit() override { return {}; }
  void SetCheckDigit(const std::string&) override {}
  std::string GetCheckDigitSchemeCode() override { return {}; }
  void SetCheckDigitSchemeCode(const std::string&) override {}
  std::string GetIdentifierCheckDigit() override { return {}; }
  void SetIdentifierCheckDigit(const std::string&) override {}
  std::string GetEffectiveDate() override { return {}; }
  void SetEffectiveDate(const std::string&) override {}
  std::string GetExpirationDate() override { return {}; }
  void SetExpirationDate(const std::string&) override {}
  std::string GetNameAssemblyOrder() override { return {}; }
  void SetNameAssemblyOrder(const std::string&) override {}
  std::string GetNameRepresentationCode() override { return {}; }
  void SetNameRepresentationCode(const std::string&) override {}
  std::string GetNameTypeCode() override { return {}; }
  void SetNameTypeCode(const std::string&) override {}
  std::string GetOwnSurname() override { return {}; }
  void SetOwnSurname(const std::string&) override {}
  std::string GetOwnSurnamePrefix() override { return {}; }
  void SetOwnSurnamePrefix(const std::string&) override {}
  std::string GetSurnameFromPartner() override { return {}; }
  void SetSurnameFromPartner(const std::string&) override {}
  std::string GetSurnamePrefixFromPartner() override { return {}; }
  void SetSurnamePrefixFromPartner(const std::string&) override {}
  std::string GetUniversalID() override { return {}; }
  void SetUniversalID(const std::string&) override {}
  std::string GetUniversalIDType() override { return {}; }
  void SetUniversalIDType(const std::string&) override {}

  // The raw places behind the fallbacks: component 2 sub-component 1, and sub-components 1 to 3
  // of component 9.
  std::string FixFamilyName();
  std::string FixNamespaceID();
  std::string FixUniversalID();
  std::string FixUniversalIDType();
};

}  // namespace halyard
