// The staff identification segment STF: generated fields (and copy routine, AssignSTF) with the
// staff member as an XCN chosen by provider identifier.
#pragma once

#include <memory>
#include <string>

#include "hl7/model/HL7MessageObjects.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/THL7STFGen.h"

namespace halyard {

// The placeholder a staff XCN gets when no repeat of STF-2 gives a usable identifier, with "L"
// as the namespace of its assigning authority.
inline constexpr const char* kNoStaffIDNumber = kPlaceholderProviderNumber;
inline constexpr const char* kNoStaffAssigningAuthority = "L";

// An XCN that keeps its values itself instead of in a message: the staff member that STF hands
// out. Counted through its segment. Through IHL7CX it answers the same identifier, with the check
// digit being the XCN's identifier check digit, and the effective and expiration dates.
class THL7XCNSTF : public THL7MessageBase,
                   public virtual IHL7XPN,
                   public virtual IHL7CX,
                   public virtual IHL7XCN {
 public:
  explicit THL7XCNSTF(THL7MessageBase* segment);
  ~THL7XCNSTF() override;

  // Every value empty again.
  void Clear();

  std::string GetFamilyName() override;
  void SetFamilyName(const std::string& value) override;
  std::string GetGivenName() override { return FGivenName; }
  void SetGivenName(const std::string& value) override { FGivenName = value; }
  std::string GetMiddleName() override { return FMiddleName; }
  void SetMiddleName(const std::string& value) override { FMiddleName = value; }
  std::string GetSuffix() override { return FSuffix; }
  void SetSuffix(const std::string& value) override { FSuffix = value; }
  std::string GetPrefix() override { return FPrefix; }
  void SetPrefix(const std::string& value) override { FPrefix = value; }
  std::string GetDegree() override { return FDegree; }
  void SetDegree(const std::string& value) override { FDegree = value; }
  TRef<IHL7FN> GetFamilyNameEx() override { return FFNFN; }
  void SetFamilyNameEx(const TRef<IHL7FN>& value) override;
  std::string GetNameAssemblyOrder() override { return FNameAssemblyOrder; }
  void SetNameAssemblyOrder(const std::string& value) override { FNameAssemblyOrder = value; }
  TRef<IHL7CE> GetNameContext() override { return FNCCE; }
  void SetNameContext(const TRef<IHL7CE>& value) override;
  std::string GetNameRepresentationCode() override { return FNameRepresentationCode; }
  void SetNameRepresentationCode(const std::string& value) override {
    FNameRepresentationCode = value;
  }
  std::string GetNameTypeCode() override { return FNameTypeCode; }
  void SetNameTypeCode(const std::string& value) override { FNameTypeCode = value; }
  TRef<IHL7DR> GetNameValidityRange() override { return FNVDR; }
  void SetNameValidityRange(const TRef<IHL7DR>& value) override;

  std::string GetIDNumber() override { return FIDNumber; }
  void SetIDNumber(const std::string& value) override { FIDNumber = value; }
  std::string GetSourceTable() override { return FSourceTable; }
  void SetSourceTable(const std::string& value) override { FSourceTable = value; }
  TRef<IHL7HD> GetAssigningAuthority() override { return FHDAA; }
  void SetAssigningAuthority(const TRef<IHL7HD>& value) override;
  std::string GetIdentifierCheckDigit() override { return FIdentifierCheckDigit; }
  void SetIdentifierCheckDigit(const std::string& value) override { FIdentifierCheckDigit = value; }
  std::string GetCheckDigitSchemeCode() override { return FCheckDigitSchemeCode; }
  void SetCheckDigitSchemeCode(const std::string& value) override { FCheckDigitSchemeCode = value; }
  std::string GetIdentifierTypeCode() override { return FIdentifierTypeCode; }
  void SetIdentifierTypeCode(const std::string& value) override { FIdentifierTypeCode = value; }
  TRef<IHL7HD> GetAssigningFacility() override { return FHDAF; }
  void SetAssigningFacility(const TRef<IHL7HD>& value) override;

  // IHL7CX
  std::string GetCheckDigit() override { return FIdentifierCheckDigit; }
  void SetCheckDigit(const std::string& value) override { FIdentifierCheckDigit = value; }
  std::string GetEffectiveDate() override { return FEffectiveDate; }
  void SetEffectiveDate(const std::string& value) override { FEffectiveDate = value; }
  std::string GetExpirationDate() override { return FExpirationDate; }
  void SetExpirationDate(const std::string& value) override { FExpirationDate = value; }

 private:
  std::string FCheckDigitSchemeCode;
  std::string FDegree;
  std::string FEffectiveDate;
  std::string FExpirationDate;
  std::string FGivenName;
  std::string FIdentifierCheckDigit;
  std::string FIdentifierTypeCode;
  std::string FIDNumber;
  std::string FMiddleName;
  std::string FNameAssemblyOrder;
  std::string FNameRepresentationCode;
  std::string FNameTypeCode;
  std::string FPrefix;
  std::string FSourceTable;
  std::string FSuffix;
  TRef<IHL7FN> FFNFN;
  TRef<IHL7HD> FHDAA;
  TRef<IHL7HD> FHDAF;
  TRef<IHL7CE> FNCCE;
  TRef<IHL7DR> FNVDR;
};

// The STF segment. It also serves the registrar's narrow view of a staff record (its office and
// home addresses).
class THL7STF : public THL7STFGen, public virtual ISTFAddresses {
 public:
  explicit THL7STF(const TRef<IHL7Message>& message);
  ~THL7STF() override;

  // The staff member as an XCN: the first repeat of STF-2 whose ID number IsProviderIdentifier
  // accepts with the assigning authority "AUSHICPR", else the last one accepted; failing that the
  // same over IsValidQuandrelID (full form only, no dates); failing that "0000000Y" with
  // authority "L". Identifier type "UPIN"; the name from STF-3. The result is the segment's one
  // staff XCN: what an earlier call wrote and this one does not overwrite stays.
  TRef<IHL7XCN> GetAsXCN() override;
  // The staff member as an XCN for the repeat of STF-2 whose ID number equals `originalID`
  // trimmed (case-sensitive): its identifier and authority, type "UPIN" for a provider
  // identifier, "VDI" for a Quandrel ID, else left; none matching gives "0000000Y"/"L".
  TRef<IHL7XCN> CompleteXCNSameIDNumber(const std::string& originalID) override;

  TRef<IHL7XADList> GetOffice_Home_Address_List() override {
    return THL7STFGen::GetOffice_Home_Address_List();
  }

  // The staff XCN belongs to the record it was made from: a move to another line or message
  // empties it, so nothing of one record shows in the next.
  void FlyweightMoved() override;

 private:
  void CopyStaffName(THL7XCNSTF& xcn);
  // Made on first use: most copies of a record are never asked for it.
  THL7XCNSTF& StaffXCN();
  TLazyMember<THL7XCNSTF> FasXCN;
};

}  // namespace halyard
