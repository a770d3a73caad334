// Identifier kinds: the classifier that decides the kind (TCXType) of a CX from its authority,
// facility, type code and number, and the values pre-filled for a kind of identifier, address,
// person name and telecom entry, with the tests whether a value is of a kind.
#pragma once

#include <string>

#include "core/ebInterface.h"
#include "hl7/types/HL7Contrns.h"

namespace halyard {

// ---------------------------------------------------------------------------------------------
// Authorities that mark identifier kinds (compared as written here)

inline constexpr const char* kAuthorityAUSHIC = "AUSHIC";
inline constexpr const char* kAuthorityAUSHICPR = "AUSHICPR";
inline constexpr const char* kAuthorityAUSDVA = "AUSDVA";
inline constexpr const char* kAuthorityAUSLINK = "AUSLINK";
inline constexpr const char* kAuthorityAUSNATA = "AUSNATA";
inline constexpr const char* kAuthorityNATA = "NATA";
inline constexpr const char* kAuthorityAUSPKIKEY = "AUSPKIKEY";
inline constexpr const char* kAuthorityAUSPKIFACILITYKEY = "AUSPKIFACILITYKEY";
inline constexpr const char* kAuthorityNZLMOH = "NZLMOH";
inline constexpr const char* kAuthorityAHPRA = "AHPRA";

// ---------------------------------------------------------------------------------------------
// Classification
//
// The tests read the CX's assigning authority (its namespace ID unless a test says otherwise),
// identifier type code, ID number and assigning facility; an absent HD reads as an empty one.
// Texts compare exactly unless a test says otherwise. The tests that need the home identity ask
// the HL7 registrar on every call and pass its failures on.

// The kind of the first test below that holds, in this order; cxNone when none does.
TCXType CXTypeCheck(const TRef<IHL7CX>& cx);
// The entry through which other units ask for the kind of an identifier (CXTypeCheck).
TCXType GetCXType(const TRef<IHL7CX>& cx);
// True for every member of TCXType; any other value raises EHL7FailedMethod ("... needs to be
// Update").
bool CXTypeHandled(TCXType cxType);
// "cxMedicare" and so on; "TCXType(<ordinal>)" outside the enumeration.
std::string CXTypeName(TCXType cxType);

bool IsAUNationalUniqueIndividualIdentifier(const TRef<IHL7CX>& cx);  // type "NI"
bool IsAUNationalProviderIdentifier(const TRef<IHL7CX>& cx);          // "NPI" under "AUSHIC"
bool IsAUContractedServiceProvider(const TRef<IHL7CX>& cx);           // "NOI", ID "800363..."
bool IsAUGeneralSupportingOrganisations(const TRef<IHL7CX>& cx);      // "NOI", ID "800364..."
bool IsAUNationalOrganisationIdentifier(const TRef<IHL7CX>& cx);      // "NOI" under "AUSHIC"
bool IsAUNationalProviderOrganisationIdentifier(const TRef<IHL7CX>& cx);  // "NPOI", "AUSHIC"
bool IsNewZealandHPIForCommonPersonNumber(const TRef<IHL7CX>& cx);    // "NPI" under "NZLMOH"
bool IsNewZealandHPIForOrganisation(const TRef<IHL7CX>& cx);          // "NOI" under "NZLMOH"
bool IsNewZealandHPIForFacility(const TRef<IHL7CX>& cx);              // "FI" under "NZLMOH"
bool IsNewZealandHPIForRoutingIndividualAtOrgOrFacility(const TRef<IHL7CX>& cx);  // "UPIN"
// Home authority (the whole HD equal to the registrar's) and type "UPIN" or "L".
bool IsQuandrel(const TRef<IHL7CX>& cx);
// Home authority, a facility of the server's HD group, type "SR".
bool IsHomeQDPatientID(const TRef<IHL7CX>& cx);
// Home authority, a facility other than the home facility, type "SR".
bool IsOtherQDPatientID(const TRef<IHL7CX>& cx);
// Home authority, a facility of the server's HD group, type "MR".
bool IsHomeMedicalRecordNumber(const TRef<IHL7CX>& cx);
// Type "MR" and not IsHomeMedicalRecordNumber.
bool IsOtherMedicalRecordNumber(const TRef<IHL7CX>& cx);
// "AUSHIC" and a valid Medicare number.
bool IsMedicare(const TRef<IHL7CX>& cx);
bool IsProviderNumber(const TRef<IHL7CX>& cx);  // "AUSHICPR", any type and ID
// The coloured DVA cards: "AUSDVA" and "DVG", "DVO" or "DVW", both in any case.
bool IsDVAGold(const TRef<IHL7CX>& cx);
bool IsDVAOrange(const TRef<IHL7CX>& cx);
bool IsDVAWhite(const TRef<IHL7CX>& cx);
// Exactly "AUSDVA"; type "DV", "MSN" or "DVA" in any case, or empty.
bool IsDVA(const TRef<IHL7CX>& cx);
bool IsPension(const TRef<IHL7CX>& cx);    // "AUSLINK", "PEN" or "PN"
bool IsHCCard(const TRef<IHL7CX>& cx);     // "AUSLINK", "HC"
bool IsSafetyNet(const TRef<IHL7CX>& cx);  // "AUSLINK", "SN"
bool IsUnitRecord(const TRef<IHL7CX>& cx);     // "UR"
bool IsExternal(const TRef<IHL7CX>& cx);       // "XR"
bool IsWorkersComp(const TRef<IHL7CX>& cx);    // "WC" or "WCN"
bool IsOtherSurgeryReference(const TRef<IHL7CX>& cx);  // "SR", not the home authority
bool IsNATA(const TRef<IHL7CX>& cx);           // "AUSNATA" or "NATA"
bool IsPKIKeyName(const TRef<IHL7CX>& cx);     // "AUSPKIKEY"
bool IsPKIFacilityKey(const TRef<IHL7CX>& cx); // "AUSPKIFACILITYKEY"
bool IsMyPracticeID(const TRef<IHL7CX>& cx);   // "FI"
bool IsHealthFund(const TRef<IHL7CX>& cx);     // "MB"
bool IsPrescriber(const TRef<IHL7CX>& cx);     // "PRES"
bool IsPharmacist(const TRef<IHL7CX>& cx);     // "PHARM"
bool IsAHPRARegistrationNumber(const TRef<IHL7CX>& cx);  // "MD" under "AHPRA"

// ---------------------------------------------------------------------------------------------
// Identifier values

// An identifier whose assigning authority and facility are the installation's home HDs, read
// from the HL7 registrar at every call (they cannot be written). Check digit and its scheme
// read empty and writes of them are dropped.
class THomeCX : public TebInterfacedObject, public virtual IHL7CX {
 public:
  THomeCX() = default;
  // Logs "ebcdsCX" "TCXObj has died" at level 5 while the framework runs; never raises.
  ~THomeCX() override;

  std::string GetIDNumber() override { return FIDNumber; }
  void SetIDNumber(const std::string& value) override { FIDNumber = value; }
  std::string GetCheckDigit() override { return {}; }
  void SetCheckDigit(const std::string&) override {}
  std::string GetCheckDigitSchemeCode() override { return {}; }
  void SetCheckDigitSchemeCode(const std::string&) override {}
  std::string GetIdentifierTypeCode() override { return FIdentifierTypeCode; }
  void SetIdentifierTypeCode(const std::string& value) override { FIdentifierTypeCode = value; }
  std::string GetEffectiveDate() override { return FEffectiveDate; }
  void SetEffectiveDate(const std::string& value) override { FEffectiveDate = value; }
  std::string GetExpirationDate() override { return FExpirationDate; }
  void SetExpirationDate(const std::string& value) override { FExpirationDate = value; }

  TRef<IHL7HD> GetAssigningFacility() override;
  TRef<IHL7HD> GetAssigningAuthority() override;
  // Raise Exception "This object is for default values - cannot be changed".
  void SetAssigningAuthority(const TRef<IHL7HD>& value) override;
  void SetAssigningFacility(const TRef<IHL7HD>& value) override;

 protected:
  std::string FEffectiveDate;
  std::string FExpirationDate;
  std::string FIdentifierTypeCode;
  std::string FIDNumber;
};

// An identifier pre-filled for one kind: the authority, facility and type code that mark the
// kind (home HDs copied from the registrar when it is made). Its HDs are its own and writable.
class TSpecificCX : public THomeCX {
 public:
  // Raises EHL7FailedMethod "Implementation of HL7Contrns.TSpecificCX needs updating" for a
  // value outside TCXType.
  explicit TSpecificCX(TCXType cxType);

  TRef<IHL7HD> GetAssigningFacility() override { return FAF; }
  TRef<IHL7HD> GetAssigningAuthority() override { return FAA; }
  // Copy all three components in (AssignHD); null empties them.
  void SetAssigningAuthority(const TRef<IHL7HD>& value) override;
  void SetAssigningFacility(const TRef<IHL7HD>& value) override;

  // The kind it was made for; it does not follow later changes.
  TCXType CXType() const { return FCXType; }

  // True when `cx` is of kind `cxType` (GetCXType); any identifier for cxNone. A value outside
  // TCXType raises as CXTypeHandled does.
  static bool isCompatibleCX(const TRef<IHL7CX>& cx, TCXType cxType);

 private:
  TRef<IHL7HD> FAF;
  TRef<IHL7HD> FAA;
  TCXType FCXType;
};

// True when `cx` is the identifier a list keeps for kind `cxType`: one compatible with the kind,
// or one still carrying no ID number (or an ID that matches no kind) whose authority and type
// code, and home facility where the kind has one, are those of TSpecificCX(cxType). Templates of
// some kinds do not classify as their kind (a Medicare template has no number), so a list that
// looked only at compatibility would append a new template on every request.
bool CXFillsSlot(const TRef<IHL7CX>& cx, TCXType cxType);

// ---------------------------------------------------------------------------------------------
// Addresses, person names and telecom entries of a kind

// An address whose AddressType marks its kind.
class TSpecificXAD : public TDefaultXAD {
 public:
  // Raises EHL7FailedMethod "Implementation of TSpecificXAD.Create needs updating" outside
  // TXADType.
  explicit TSpecificXAD(TXADType xadType);
  TXADType XADType() const { return FXADType; }

  // xadNone: never. xadCurrent: type "C" or "P" in any case, empty, or exactly "H". Others: the
  // kind's code in any case.
  static bool IsCompatibleXAD(const TRef<IHL7XAD>& xad, TXADType xadType);

 private:
  TXADType FXADType;
};

// A person name whose NameTypeCode marks its kind.
class TSpecificXPN : public TDefaultXPN {
 public:
  // Raises EHL7FailedMethod "Implementation of TSpecificXPN.Create needs updating" outside
  // TXPNType.
  explicit TSpecificXPN(TXPNType xpnType);
  TXPNType XPNType() const { return FXPNType; }

  // xpnNone: never. Others: the kind's code in any case.
  static bool IsCompatibleXPN(const TRef<IHL7XPN>& xpn, TXPNType xpnType);

 private:
  TXPNType FXPNType;
};

// The address type and name type code that mark each kind ("" for xadNone and xpnNone).
std::string XADTypeCode(TXADType xadType);
std::string XPNTypeCode(TXPNType xpnType);

// The list slot tests of addresses, names and telecom entries: compatible with the kind, or
// carrying exactly the kind's code (so the xadNone and xpnNone templates find themselves).
bool XADFillsSlot(const TRef<IHL7XAD>& xad, TXADType xadType);
bool XPNFillsSlot(const TRef<IHL7XPN>& xpn, TXPNType xpnType);
// TDefaultXTN::isCompatibleXTN: every telecom template classifies as its own kind.
bool XTNFillsSlot(const TRef<IHL7XTN>& xtn, TXTNType xtnType);

}  // namespace halyard
