// The identifier classifier and the values pre-filled for a kind.
#include "hl7/types/HL7CXTypes.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/ebLogIntf.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/types/HL7Validators.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

// ---------------------------------------------------------------------------------------------
// The kinds table

enum TCXKindHD : std::uint8_t { cxhEmpty, cxhText, cxhHomeAA, cxhHomeAF };

// One row per kind, filled from the include below. TSpecificCX pre-fills an identifier from it and
// CXFillsSlot compares an identifier against it, so changing a row changes both what is created
// and what is found again.
struct TCXKindRow {
  TCXType Kind;
  const char* Name;
  TCXKindHD Authority;
  // Used only when Authority is cxhText; KindHD ignores it for the other sources.
  const char* AuthorityText;
  // There is no text column for the facility: KindHD gets "" for it, so cxhText here would give an
  // HD with an empty namespace ID. In effect a facility is either empty or one of the home HDs.
  TCXKindHD Facility;
  const char* TypeCode;
};

constexpr TCXKindRow kCXKinds[] = {
#define HALYARD_CX_KIND(kind, description, authority, authorityText, facility, typeCode) \
  {TCXType::kind, #kind, authority, authorityText, facility, typeCode},
#include "hl7/types/HL7CXKinds.def"
#undef HALYARD_CX_KIND
};

// Checks at compile time that the row at position n is the kind with ordinal n. KindRow relies on
// it, because it indexes the table by ordinal without searching.
constexpr bool RowsFollowEnumeration() {
  for (std::size_t index = 0; index < std::size(kCXKinds); ++index)
    if (static_cast<std::size_t>(kCXKinds[index].Kind) != index) return false;
  // The loop alone would accept a table that stops early, since the rows present are all in place;
  // the count catches kinds left off the end.
  return std::size(kCXKinds) == static_cast<std::size_t>(kEnumCount<TCXType>);
}
static_assert(RowsFollowEnumeration(), "hl7/types/HL7CXKinds.def must list every TCXType in order");

// The unsigned comparison covers both ends at once: a negative ordinal turns into a very large
// number and fails too.
bool IsCXTypeMember(TCXType cxType) {
  return static_cast<unsigned>(cxType) < static_cast<unsigned>(kEnumCount<TCXType>);
}

// Being noreturn, it lets CXTypeHandled end on a call to it without returning a value, and lets
// constructors go on to index tables after a failed check.
[[noreturn]] void RaiseFailedMethod(const std::string& message) {
  ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7FailedMethod>(), message);
}

// ---------------------------------------------------------------------------------------------
// Reading a CX

TRef<IHL7HD> HDOrEmpty(const TRef<IHL7HD>& hd) {
  // Lets SameHD and the server group test be given an object in every case, so a missing HD takes
  // the same path as an empty one.
  return hd ? hd : NullHD();
}

// One identifier as the tests read it: each value read once, when a test first asks for it (the
// classifier's tests ask for the same few values again and again, and every read of a segment's
// identifier goes through the message).
class TCXReading {
 public:
  // Keeps a reference to the caller's TRef, not a copy, so the reading must not outlive it. Values
  // are remembered, so a reading made before the identifier is changed goes on giving the old
  // ones; make a new one for each classification.
  explicit TCXReading(const TRef<IHL7CX>& cx) : FCX(cx) {}

  const std::string& Type() {
    return Once(FType, [&] { return FCX->GetIdentifierTypeCode(); });
  }
  const std::string& ID() {
    return Once(FID, [&] { return FCX->GetIDNumber(); });
  }
  // CX-4.1, empty without an authority.
  const std::string& Authority() {
    // Only the namespace ID is kept here. HomeAuthority compares the HD as a whole, so the two can
    // disagree: a matching namespace ID alone does not make an authority the home one.
    return Once(FAuthority, [&] {
      const TRef<IHL7HD> hd = FCX->GetAssigningAuthority();
      return hd ? hd->GetNameSpaceID() : std::string();
    });
  }
  bool HomeAuthority() {
    return Once(FHomeAuthority, [&] {
      return SameHD(HDOrEmpty(FCX->GetAssigningAuthority()),
                    HDOrEmpty(HL7RegistrarServices()->MyAssigningAuthority()));
    });
  }
  bool HomeFacility() {
    return Once(FHomeFacility, [&] {
      return SameHD(HDOrEmpty(FCX->GetAssigningFacility()),
                    HDOrEmpty(HL7RegistrarServices()->MyAssigningFacility()));
    });
  }
  bool FacilityInServerGroup() {
    // Membership of a group, not equality with the home facility, so this and HomeFacility are
    // cached apart and may give different answers for one identifier.
    return Once(FInServerGroup, [&] {
      return HL7RegistrarServices()->IsInMyServerHDGroup(HDOrEmpty(FCX->GetAssigningFacility()));
    });
  }

 private:
  // The optional tells "not read yet" from a value that is empty or false, so an empty type code
  // or a negative answer is also read just once. The returned reference points into the reading
  // and lives as long as it does.
  template <class TValue, class TRead>
  static const TValue& Once(std::optional<TValue>& slot, TRead read) {
    // The read finishes before the slot is filled. If it throws, the slot stays empty and the next
    // request tries again.
    if (!slot) slot.emplace(read());
    return *slot;
  }

  const TRef<IHL7CX>& FCX;
  std::optional<std::string> FType, FID, FAuthority;
  std::optional<bool> FHomeAuthority, FHomeFacility, FInServerGroup;
};

bool TypeIs(TCXReading& cx, std::string_view type) {
  return cx.Type() == type;
}

bool AuthorityIs(TCXReading& cx, std::string_view authority) {
  return cx.Authority() == authority;
}

bool TypeAndAuthority(TCXReading& cx, std::string_view type, std::string_view authority) {
  return TypeIs(cx, type) && AuthorityIs(cx, authority);
}

bool IDStartsWith(TCXReading& cx, std::string_view prefix) {
  // An empty ID, or one shorter than the prefix, does not match, so a kind told apart by its
  // number cannot be recognised before the number is entered.
  return cx.ID().starts_with(prefix);
}

bool DVACard(TCXReading& cx, std::string_view type) {
  // Both texts ignore case here, while IsDVA wants the authority exactly. "ausdva" with "dvg" is
  // therefore a gold card, but "ausdva" with "dva" is not cxDVA.
  return SameText(cx.Authority(), kAuthorityAUSDVA) && SameText(cx.Type(), type);
}

// ---------------------------------------------------------------------------------------------
// The tests

// Each test on a reading, so that the classifier reads each value once for all of them.
bool IsAUNationalUniqueIndividualIdentifier(TCXReading& cx) {
  // The authority is not looked at, and this is the first row of kCXTests, so type "NI" settles
  // the kind whatever the other values are. An "NI" under "AUSHIC" with a valid Medicare number is
  // still this kind.
  return TypeIs(cx, "NI");
}
bool IsAUNationalProviderIdentifier(TCXReading& cx) {
  return TypeAndAuthority(cx, "NPI", kAuthorityAUSHIC);
}
bool IsAUContractedServiceProvider(TCXReading& cx) {
  // Must stay ahead of the general "NOI" test in kCXTests: an "AUSHIC" identifier whose ID starts
  // with "800363" satisfies both, and only the order picks the narrower kind.
  return TypeIs(cx, "NOI") && IDStartsWith(cx, "800363");
}
bool IsAUGeneralSupportingOrganisations(TCXReading& cx) {
  return TypeIs(cx, "NOI") && IDStartsWith(cx, "800364");
}
bool IsAUNationalOrganisationIdentifier(TCXReading& cx) {
  return TypeAndAuthority(cx, "NOI", kAuthorityAUSHIC);
}
bool IsAUNationalProviderOrganisationIdentifier(TCXReading& cx) {
  return TypeAndAuthority(cx, "NPOI", kAuthorityAUSHIC);
}
bool IsNewZealandHPIForCommonPersonNumber(TCXReading& cx) {
  return TypeAndAuthority(cx, "NPI", kAuthorityNZLMOH);
}
bool IsNewZealandHPIForOrganisation(TCXReading& cx) {
  return TypeAndAuthority(cx, "NOI", kAuthorityNZLMOH);
}
bool IsNewZealandHPIForFacility(TCXReading& cx) {
  // IsMyPracticeID accepts "FI" under any authority, so this row has to come first for the New
  // Zealand kind to be reached.
  return TypeAndAuthority(cx, "FI", kAuthorityNZLMOH);
}
bool IsNewZealandHPIForRoutingIndividualAtOrgOrFacility(TCXReading& cx) {
  return TypeAndAuthority(cx, "UPIN", kAuthorityNZLMOH);
}
bool IsQuandrel(TCXReading& cx) {
  // The authority is tested before the type, so any identifier that gets as far as this row makes
  // the classifier ask the registrar. A registrar failure then ends the classification even for a
  // type such as "UR" that has no need of the home identity.
  return cx.HomeAuthority() && (TypeIs(cx, "UPIN") || TypeIs(cx, "L"));
}
bool IsHomeQDPatientID(TCXReading& cx) {
  return cx.HomeAuthority() && cx.FacilityInServerGroup() && TypeIs(cx, "SR");
}
bool IsOtherQDPatientID(TCXReading& cx) {
  // A facility in the server group that is not the home facility passes both this test and
  // IsHomeQDPatientID. The classifier gives it the home kind because that row is earlier; called
  // on its own, this test still answers true.
  return cx.HomeAuthority() && !cx.HomeFacility() && TypeIs(cx, "SR");
}
bool IsHomeMedicalRecordNumber(TCXReading& cx) {
  return cx.HomeAuthority() && cx.FacilityInServerGroup() && TypeIs(cx, "MR");
}
bool IsOtherMedicalRecordNumber(TCXReading& cx) {
  // Together with the home test this takes every "MR", so no later row sees that type. Checking
  // the type first also spares a direct call the registrar lookup for other types.
  return TypeIs(cx, "MR") && !IsHomeMedicalRecordNumber(cx);
}
bool IsMedicare(TCXReading& cx) {
  // The type code plays no part, so the "AUSHIC" rows that do look at the type must come before
  // this one. An "AUSHIC" identifier whose number is not valid falls through to the later rows and
  // may end as cxNone.
  return AuthorityIs(cx, kAuthorityAUSHIC) && IsValidMedicareNumber(cx.ID());
}
bool IsProviderNumber(TCXReading& cx) {
  return AuthorityIs(cx, kAuthorityAUSHICPR);
}
bool IsDVAGold(TCXReading& cx) {
  return DVACard(cx, "DVG");
}
bool IsDVAOrange(TCXReading& cx) {
  return DVACard(cx, "DVO");
}
bool IsDVAWhite(TCXReading& cx) {
  return DVACard(cx, "DVW");
}
bool IsDVA(TCXReading& cx) {
  // The card types "DVG", "DVO" and "DVW" are not in the list below, so this test and the card
  // tests never both hold. An empty type code counts as a match, but only under this authority.
  if (!AuthorityIs(cx, kAuthorityAUSDVA)) return false;
  const std::string& type = cx.Type();
  return type.empty() || SameText(type, "DV") || SameText(type, "MSN") || SameText(type, "DVA");
}
bool IsPension(TCXReading& cx) {
  return AuthorityIs(cx, kAuthorityAUSLINK) && (TypeIs(cx, "PEN") || TypeIs(cx, "PN"));
}
bool IsHCCard(TCXReading& cx) {
  return TypeAndAuthority(cx, "HC", kAuthorityAUSLINK);
}
bool IsSafetyNet(TCXReading& cx) {
  return TypeAndAuthority(cx, "SN", kAuthorityAUSLINK);
}
bool IsUnitRecord(TCXReading& cx) {
  return TypeIs(cx, "UR");
}
bool IsExternal(TCXReading& cx) {
  return TypeIs(cx, "XR");
}
bool IsWorkersComp(TCXReading& cx) {
  return TypeIs(cx, "WC") || TypeIs(cx, "WCN");
}
bool IsOtherSurgeryReference(TCXReading& cx) {
  // The remaining "SR" case: with the home authority, "SR" is left to the two patient ID tests
  // above.
  return TypeIs(cx, "SR") && !cx.HomeAuthority();
}
bool IsNATA(TCXReading& cx) {
  // The type is ignored, but rows that test only the type come earlier and win: an identifier
  // under "NATA" with type "XR" is classified as cxExternal.
  return AuthorityIs(cx, kAuthorityAUSNATA) || AuthorityIs(cx, kAuthorityNATA);
}
bool IsPKIKeyName(TCXReading& cx) {
  return AuthorityIs(cx, kAuthorityAUSPKIKEY);
}
bool IsPKIFacilityKey(TCXReading& cx) {
  return AuthorityIs(cx, kAuthorityAUSPKIFACILITYKEY);
}
bool IsMyPracticeID(TCXReading& cx) {
  // In the classifier this means "FI" outside "NZLMOH", since that pair is taken earlier. Called
  // directly, the test is true for "FI" under any authority.
  return TypeIs(cx, "FI");
}
bool IsHealthFund(TCXReading& cx) {
  return TypeIs(cx, "MB");
}
bool IsPrescriber(TCXReading& cx) {
  return TypeIs(cx, "PRES");
}
bool IsPharmacist(TCXReading& cx) {
  return TypeIs(cx, "PHARM");
}
bool IsAHPRARegistrationNumber(TCXReading& cx) {
  return TypeAndAuthority(cx, "MD", kAuthorityAHPRA);
}

using TCXTest = bool (*)(TCXReading&);

// Pairs a kind with the test that recognises it; the tests take the shared reading rather than the
// identifier itself.
struct TCXTestRow {
  TCXType Kind;
  TCXTest Test;
};

// The classifier's order: earlier rows win.
constexpr TCXTestRow kCXTests[] = {
    {TCXType::cxAUNationalUniqueIndividualIdentifier, IsAUNationalUniqueIndividualIdentifier},
    {TCXType::cxAUNationalProviderIdentifier, IsAUNationalProviderIdentifier},
    {TCXType::cxAUContractedServiceProvider, IsAUContractedServiceProvider},
    {TCXType::cxAUGeneralSupportingOrganisations, IsAUGeneralSupportingOrganisations},
    {TCXType::cxAUNationalOrganisationIdentifier, IsAUNationalOrganisationIdentifier},
    {TCXType::cxAUNationalProviderOrganisationIdentifier,
     IsAUNationalProviderOrganisationIdentifier},
    {TCXType::cxNewZealandHPIForCommonPersonNumber, IsNewZealandHPIForCommonPersonNumber},
    {TCXType::cxNewZealandHPIForOrganisation, IsNewZealandHPIForOrganisation},
    {TCXType::cxNewZealandHPIForFacility, IsNewZealandHPIForFacility},
    {TCXType::cxNewZealandHPIForRoutingIndividualAtOrgOrFacility,
     IsNewZealandHPIForRoutingIndividualAtOrgOrFacility},
    {TCXType::cxQuandrel, IsQuandrel},
    {TCXType::cxHomeQDPatientID, IsHomeQDPatientID},
    {TCXType::cxOtherQDPatientID, IsOtherQDPatientID},
    {TCXType::cxHomeMedicalRecordNumber, IsHomeMedicalRecordNumber},
    {TCXType::cxOtherMedicalRecordNumber, IsOtherMedicalRecordNumber},
    {TCXType::cxMedicare, IsMedicare},
    {TCXType::cxProviderNumber, IsProviderNumber},
    {TCXType::cxDVAGold, IsDVAGold},
    {TCXType::cxDVAOrange, IsDVAOrange},
    {TCXType::cxDVAWhite, IsDVAWhite},
    {TCXType::cxDVA, IsDVA},
    {TCXType::cxPension, IsPension},
    {TCXType::cxHCCard, IsHCCard},
    {TCXType::cxSafetyNet, IsSafetyNet},
    {TCXType::cxUnitRecord, IsUnitRecord},
    {TCXType::cxExternal, IsExternal},
    {TCXType::cxWorkersComp, IsWorkersComp},
    {TCXType::cxOtherSurgeryReference, IsOtherSurgeryReference},
    {TCXType::cxNATA, IsNATA},
    {TCXType::cxPKIKeyName, IsPKIKeyName},
    {TCXType::cxPKIFacilityKey, IsPKIFacilityKey},
    {TCXType::cxMyPracticeID, IsMyPracticeID},
    {TCXType::cxHealthFund, IsHealthFund},
    {TCXType::cxPrescriber, IsPrescriber},
    {TCXType::cxPharmacist, IsPharmacist},
    {TCXType::cxAHPRARegistrationNumber, IsAHPRARegistrationNumber},
};
// This counts rows and does not compare kinds, so a new kind needs a row naming it, placed before
// any wider test that would also accept its identifiers.
static_assert(std::size(kCXTests) + 1 == static_cast<std::size_t>(kEnumCount<TCXType>),
              "every kind but cxNone has one test");

// Does no range check of its own: callers first make sure of the value with IsCXTypeMember or
// CXTypeHandled.
const TCXKindRow& KindRow(TCXType cxType) {
  return kCXKinds[static_cast<std::size_t>(cxType)];
}

// A new HD as a kind's template holds it: empty, a namespace ID alone, or a copy of a home HD.
TRef<IHL7HD> KindHD(TCXKindHD source, const char* text) {
  // A fresh object on each call. The home HDs are copied into it, so writing to a template's
  // authority leaves the registrar's HD as it was.
  TRef<IHL7HD> hd = MakeRef<TDefaultHD>();
  switch (source) {
    case cxhEmpty:
      break;
    case cxhText:
      hd->SetNameSpaceID(text);
      break;
    case cxhHomeAA:
      AssignHD(HL7RegistrarServices()->MyAssigningAuthority(), hd, THL7Version::hl7v_unknown);
      break;
    case cxhHomeAF:
      AssignHD(HL7RegistrarServices()->MyAssigningFacility(), hd, THL7Version::hl7v_unknown);
      break;
  }
  return hd;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The published tests, each on a reading of its own

#define HALYARD_CX_TEST(name)         \
  bool name(const TRef<IHL7CX>& cx) { \
    TCXReading reading(cx);           \
    return name(reading);             \
  }
// The argument is a TCXReading, so the call inside each wrapper picks the overload above and not
// the wrapper itself. The name given must therefore exist both there and in the header.
HALYARD_CX_TEST(IsAUNationalUniqueIndividualIdentifier)
HALYARD_CX_TEST(IsAUNationalProviderIdentifier)
HALYARD_CX_TEST(IsAUContractedServiceProvider)
HALYARD_CX_TEST(IsAUGeneralSupportingOrganisations)
HALYARD_CX_TEST(IsAUNationalOrganisationIdentifier)
HALYARD_CX_TEST(IsAUNationalProviderOrganisationIdentifier)
HALYARD_CX_TEST(IsNewZealandHPIForCommonPersonNumber)
HALYARD_CX_TEST(IsNewZealandHPIForOrganisation)
HALYARD_CX_TEST(IsNewZealandHPIForFacility)
HALYARD_CX_TEST(IsNewZealandHPIForRoutingIndividualAtOrgOrFacility)
HALYARD_CX_TEST(IsQuandrel)
HALYARD_CX_TEST(IsHomeQDPatientID)
HALYARD_CX_TEST(IsOtherQDPatientID)
HALYARD_CX_TEST(IsHomeMedicalRecordNumber)
HALYARD_CX_TEST(IsOtherMedicalRecordNumber)
HALYARD_CX_TEST(IsMedicare)
HALYARD_CX_TEST(IsProviderNumber)
HALYARD_CX_TEST(IsDVAGold)
HALYARD_CX_TEST(IsDVAOrange)
HALYARD_CX_TEST(IsDVAWhite)
HALYARD_CX_TEST(IsDVA)
HALYARD_CX_TEST(IsPension)
HALYARD_CX_TEST(IsHCCard)
HALYARD_CX_TEST(IsSafetyNet)
HALYARD_CX_TEST(IsUnitRecord)
HALYARD_CX_TEST(IsExternal)
HALYARD_CX_TEST(IsWorkersComp)
HALYARD_CX_TEST(IsOtherSurgeryReference)
HALYARD_CX_TEST(IsNATA)
HALYARD_CX_TEST(IsPKIKeyName)
HALYARD_CX_TEST(IsPKIFacilityKey)
HALYARD_CX_TEST(IsMyPracticeID)
HALYARD_CX_TEST(IsHealthFund)
HALYARD_CX_TEST(IsPrescriber)
HALYARD_CX_TEST(IsPharmacist)
HALYARD_CX_TEST(IsAHPRARegistrationNumber)
#undef HALYARD_CX_TEST

// ---------------------------------------------------------------------------------------------
// Classification

TCXType CXTypeCheck(const TRef<IHL7CX>& cx) {
  // The tests dereference the identifier without checking it, so null has to be stopped here.
  HALYARD_ASSERT(cx, "Assertion failure");
  TCXReading reading(cx);
  // For type "NOI", authority "AUSHIC" and ID "8003640000000000", the first two rows fail on the
  // type, the third on the prefix, and the fourth returns cxAUGeneralSupportingOrganisations. The
  // fifth would hold as well but is not reached.
  for (const TCXTestRow& row : kCXTests)
    if (row.Test(reading)) return row.Kind;
  return TCXType::cxNone;
}

TCXType GetCXType(const TRef<IHL7CX>& cx) {
  return CXTypeCheck(cx);
}

std::string CXTypeName(TCXType cxType) {
  // Must come before KindRow, which would index past the table. CXTypeHandled depends on this
  // branch too, as it asks for names only of values outside the enumeration.
  if (!IsCXTypeMember(cxType))
    return "TCXType(" + std::to_string(static_cast<unsigned>(cxType)) + ")";
  return KindRow(cxType).Name;
}

bool CXTypeHandled(TCXType cxType) {
  // The result is never false: the function returns true or raises, so callers use it as a guard
  // and ignore the value.
  if (IsCXTypeMember(cxType)) return true;
  RaiseFailedMethod("CXTypeHandled Handled failed " + CXTypeName(cxType) +
                    "\rimplementation of CXTypeCheck needs to be Update");
}

// ---------------------------------------------------------------------------------------------
// THomeCX

THomeCX::~THomeCX() {
  // An exception leaving a destructor would end the program, so a failure in logging is swallowed
  // and only the log line is lost.
  try {
    if (TRef<IebLog> log = FrameworkLog()) log->SendString(5, "ebcdsCX", "TCXObj has died");
  } catch (...) {
  }
}

TRef<IHL7HD> THomeCX::GetAssigningFacility() {
  return HL7RegistrarServices()->MyAssigningFacility();
}

TRef<IHL7HD> THomeCX::GetAssigningAuthority() {
  return HL7RegistrarServices()->MyAssigningAuthority();
}

namespace {
constexpr const char* kHomeCXReadOnly = "This object is for default values - cannot be changed";
}  // namespace

// TSpecificCX holds HDs of its own and overrides both getters and both setters. A derived class
// that overrode only the getters would still raise here on writing.
void THomeCX::SetAssigningAuthority(const TRef<IHL7HD>&) {
  throw Exception(kHomeCXReadOnly);
}

void THomeCX::SetAssigningFacility(const TRef<IHL7HD>&) {
  throw Exception(kHomeCXReadOnly);
}

// ---------------------------------------------------------------------------------------------
// TSpecificCX

TSpecificCX::TSpecificCX(TCXType cxType) : FCXType(cxType) {
  // Has to precede KindRow, which trusts its argument.
  if (!IsCXTypeMember(cxType))
    RaiseFailedMethod("Implementation of HL7Contrns.TSpecificCX needs updating");
  const TCXKindRow& row = KindRow(cxType);
  FAF = KindHD(row.Facility, "");
  FAA = KindHD(row.Authority, row.AuthorityText);
  // The ID number stays empty, so a template whose kind depends on the number does not classify as
  // that kind until one is set; CXFillsSlot exists for this state.
  FIdentifierTypeCode = row.TypeCode;
}

void TSpecificCX::SetAssigningAuthority(const TRef<IHL7HD>& value) {
  // Copies into the HD already held instead of replacing it, so a caller that fetched the
  // authority earlier sees the new values, and later changes to the passed HD have no effect here.
  AssignHD(value, FAA, THL7Version::hl7v_unknown);
}

void TSpecificCX::SetAssigningFacility(const TRef<IHL7HD>& value) {
  AssignHD(value, FAF, THL7Version::hl7v_unknown);
}

bool TSpecificCX::isCompatibleCX(const TRef<IHL7CX>& cx, TCXType cxType) {
  CXTypeHandled(cxType);
  // Here cxNone means "no restriction": a Medicare identifier is compatible with it, although
  // GetCXType does not return cxNone for one. The identifier is not even read.
  if (cxType == TCXType::cxNone) return true;
  return GetCXType(cx) == cxType;
}

bool CXFillsSlot(const TRef<IHL7CX>& cx, TCXType cxType) {
  CXTypeHandled(cxType);
  if (cxType == TCXType::cxNone) return true;
  const TCXType kind = GetCXType(cx);
  if (kind == cxType) return true;
  // With a number and a recognised kind, the identifier belongs to that other kind. Without a
  // number the kind found may just be a wider one: "NOI" under "AUSHIC" with no ID classifies as
  // cxAUNationalOrganisationIdentifier even if it was begun for an "800363" number, so the
  // qualifiers below decide.
  if (kind != TCXType::cxNone && !cx->GetIDNumber().empty()) return false;
  // The qualifiers TSpecificCX(cxType) is made with.
  const TCXKindRow& row = KindRow(cxType);
  // The authority is always compared, so a kind without one needs an empty authority. The facility
  // counts only where the row names one; otherwise any facility is accepted. Home HDs are fetched
  // from the registrar again for the comparison.
  return cx->GetIdentifierTypeCode() == row.TypeCode &&
         SameHD(HDOrEmpty(cx->GetAssigningAuthority()), KindHD(row.Authority, row.AuthorityText)) &&
         (row.Facility == cxhEmpty ||
          SameHD(HDOrEmpty(cx->GetAssigningFacility()), KindHD(row.Facility, "")));
}

// ---------------------------------------------------------------------------------------------
// Addresses and names of a kind

namespace {

// Indexed by TXADType ordinal. Add a code here together with a new member: std::array accepts too
// few initialisers and fills the rest with null pointers, which must not be turned into a
// std::string.
constexpr std::array<const char*, kEnumCount<TXADType>> kXADTypeCodes = {
    "", "C", "P", "M", "B", "O", "H", "N", "BDL", "BR", "F", "L", "RH", "BA"};

// Indexed by TXPNType ordinal, under the same rule as the address codes.
constexpr std::array<const char*, kEnumCount<TXPNType>> kXPNTypeCodes = {
    "", "A", "L", "D", "M", "C", "B", "P", "S", "T", "U"};

template <class E>
bool IsMember(E value) {
  return static_cast<unsigned>(value) < static_cast<unsigned>(kEnumCount<E>);
}

}  // namespace

std::string XADTypeCode(TXADType xadType) {
  // A value outside the enumeration gives "", the same as xadNone, so callers that must tell them
  // apart check IsMember first.
  return IsMember(xadType) ? kXADTypeCodes[static_cast<std::size_t>(xadType)] : "";
}

std::string XPNTypeCode(TXPNType xpnType) {
  return IsMember(xpnType) ? kXPNTypeCodes[static_cast<std::size_t>(xpnType)] : "";
}

TSpecificXAD::TSpecificXAD(TXADType xadType) : FXADType(xadType) {
  if (!IsMember(xadType)) RaiseFailedMethod("Implementation of TSpecificXAD.Create needs updating");
  if (xadType != TXADType::xadNone) SetAddressType(XADTypeCode(xadType));
}

bool TSpecificXAD::IsCompatibleXAD(const TRef<IHL7XAD>& xad, TXADType xadType) {
  if (!IsMember(xadType))
    RaiseFailedMethod("Implementation of TSpecificXAD.IsCompatibleXAD needs updating");
  if (xadType == TXADType::xadNone) return false;
  const std::string type = xad->GetAddressType();
  // "P" and "H" also have entries of their own in kXADTypeCodes, so one address can fit two kinds.
  // Unlike identifiers, addresses are not sorted into a single kind.
  if (xadType == TXADType::xadCurrent)
    return SameText(type, "C") || SameText(type, "P") || type.empty() || type == "H";
  return SameText(type, XADTypeCode(xadType));
}

TSpecificXPN::TSpecificXPN(TXPNType xpnType) : FXPNType(xpnType) {
  if (!IsMember(xpnType)) RaiseFailedMethod("Implementation of TSpecificXPN.Create needs updating");
  if (xpnType != TXPNType::xpnNone) SetNameTypeCode(XPNTypeCode(xpnType));
}

bool TSpecificXPN::IsCompatibleXPN(const TRef<IHL7XPN>& xpn, TXPNType xpnType) {
  if (!IsMember(xpnType))
    RaiseFailedMethod("Implementation of TSpecificXPN.IsCompatibleXPN needs updating");
  if (xpnType == TXPNType::xpnNone) return false;
  // No empty or alternative codes are accepted for a name, so a name without a type code fits no
  // kind here.
  return SameText(xpn->GetNameTypeCode(), XPNTypeCode(xpnType));
}

bool XADFillsSlot(const TRef<IHL7XAD>& xad, TXADType xadType) {
  // The second comparison matters for xadNone, which IsCompatibleXAD always refuses: an address
  // with an empty type then equals the code "" and fills the slot. Values outside the enumeration
  // have already raised in the first call.
  return TSpecificXAD::IsCompatibleXAD(xad, xadType) ||
         xad->GetAddressType() == XADTypeCode(xadType);
}

bool XPNFillsSlot(const TRef<IHL7XPN>& xpn, TXPNType xpnType) {
  // A name with an empty type code fills only the xpnNone slot, since every other kind has a code
  // that is not empty.
  return TSpecificXPN::IsCompatibleXPN(xpn, xpnType) ||
         xpn->GetNameTypeCode() == XPNTypeCode(xpnType);
}

bool XTNFillsSlot(const TRef<IHL7XTN>& xtn, TXTNType xtnType) {
  // Any entry fills the xtOther slot, and xtNone raises instead of answering false.
  return TDefaultXTN::isCompatibleXTN(xtn, xtnType);
}

}  // namespace halyard
