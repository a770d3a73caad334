// The referral and provider segments (RF1, PRD): generated fields and the PRD's view of itself as
// an XCN, whose identifier is the first provider identifier of PRD-7.
#pragma once

#include <cstdint>
#include <string>

#include "hl7/THL7PRDGen.h"
#include "hl7/THL7RF1Gen.h"

namespace halyard {

class THL7RF1 : public THL7RF1Gen {
 public:
  using THL7RF1Gen::THL7RF1Gen;
};

// A PRD, also seen as the XCN of its provider: the name parts are those of PRD-2 repeat 1, the
// identifier parts those of the chosen PRD-7 repeat (the first whose ID number is a provider
// identifier, else repeat 1), worked out again at every call. The view moves the PRD-2 and PRD-7
// children to those repeats.
class THL7PRD : public THL7PRDGen, public virtual IHL7XCN {
 public:
  using THL7PRDGen::THL7PRDGen;

  std::string GetFamilyName() override;
  void SetFamilyName(const std::string& value) override;
  std::string GetGivenName() override;
  void SetGivenName(const std::string& value) override;
  std::string GetMiddleName() override;
  void SetMiddleName(const std::string& value) override;
  std::string GetSuffix() override;
  void SetSuffix(const std::string& value) override;
  std::string GetPrefix() override;
  void SetPrefix(const std::string& value) override;
  std::string GetDegree() override;
  void SetDegree(const std::string& value) override;
  TRef<IHL7FN> GetFamilyNameEx() override;
  void SetFamilyNameEx(const TRef<IHL7FN>& value) override;
  std::string GetNameAssemblyOrder() override;
  void SetNameAssemblyOrder(const std::string& value) override;
  TRef<IHL7CE> GetNameContext() override;
  void SetNameContext(const TRef<IHL7CE>& value) override;
  std::string GetNameRepresentationCode() override;
  void SetNameRepresentationCode(const std::string& value) override;
  std::string GetNameTypeCode() override;
  void SetNameTypeCode(const std::string& value) override;
  TRef<IHL7DR> GetNameValidityRange() override;
  void SetNameValidityRange(const TRef<IHL7DR>& value) override;

  // The chosen identifier's ID number; with no PRD-7 repeat a write makes the first.
  std::string GetIDNumber() override;
  void SetIDNumber(const std::string& value) override;
  // Empty; writes are ignored.
  std::string GetSourceTable() override;
  void SetSourceTable(const std::string& value) override;
  // A new value at every call: the chosen identifier's component 3 as namespace ID, replaced by
  // "AUSHICPR" for a Medicare provider number and by the registrar's own assigning authority
  // for a Quandrel identifier. Changing it changes nothing in the message.
  TRef<IHL7HD> GetAssigningAuthority() override;
  // Writes the namespace ID of `value` (empty for null) into component 2 of the chosen
  // identifier, the identifier type, which the getter does not read back.
  void SetAssigningAuthority(const TRef<IHL7HD>& value) override;
  std::string GetIdentifierCheckDigit() override;
  void SetIdentifierCheckDigit(const std::string& value) override;
  std::string GetCheckDigitSchemeCode() override;
  void SetCheckDigitSchemeCode(const std::string& value) override;
  // "UPIN" when the ID number is a provider identifier, else empty; writes are ignored.
  std::string GetIdentifierTypeCode() override;
  void SetIdentifierTypeCode(const std::string& value) override;
  // A new empty value at every call; writes are ignored.
  TRef<IHL7HD> GetAssigningFacility() override;
  void SetAssigningFacility(const TRef<IHL7HD>& value) override;

 private:
  TRef<IHL7XPN> Name();
  TRef<IHL7PRD_ID> ChosenIdentifier();
};

}  // namespace halyard
