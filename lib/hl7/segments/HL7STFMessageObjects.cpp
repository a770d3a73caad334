// The staff identification segment STF.
#include "hl7/segments/HL7STFMessageObjects.h"

#include "core/SysUtils.h"
#include "hl7/types/HL7CXTypes.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/types/HL7Validators.h"

namespace halyard {

namespace {

// Keeps one staff XCN per STF segment and fills it on request from the repeats of STF-2 and the
// name in STF-3. GetAsXCN picks the identifier by rule and CompleteXCNSameIDNumber by a given
// number; both then copy the name and return a reference to that same object. A later call to
// either one therefore rewrites what an earlier caller still holds. FlyweightMoved empties the
// object when the segment moves to another record, which is the one point where leftovers are
// removed.
inline constexpr const char* kVDI = "VDI";

}  // namespace

// ---------------------------------------------------------------------------------------------
// THL7XCNSTF

THL7XCNSTF::THL7XCNSTF(THL7MessageBase* segment) : THL7MessageBase(segment) { Clear(); }

THL7XCNSTF::~THL7XCNSTF() = default;

void THL7XCNSTF::Clear() {
  for (std::string* text :
       {&FCheckDigitSchemeCode, &FDegree, &FEffectiveDate, &FExpirationDate, &FGivenName,
        &FIdentifierCheckDigit, &FIdentifierTypeCode, &FIDNumber, &FMiddleName,
        &FNameAssemblyOrder, &FNameRepresentationCode, &FNameTypeCode, &FPrefix, &FSourceTable,
        &FSuffix})
    text->clear();
  // Fresh values: a caller still holding one of the old ones keeps what it read.
  FFNFN = MakeRef<TDefaultFN>();
  FHDAA = MakeRef<TDefaultHD>();
  FHDAF = MakeRef<TDefaultHD>();
  FNCCE = MakeRef<TDefaultCE>();
  FNVDR = MakeRef<TDefaultDR>();
}

std::string THL7XCNSTF::GetFamilyName() { return FFNFN->GetSurname(); }

// Touches the surname alone; whatever else the held family name object carries stays as it was.
void THL7XCNSTF::SetFamilyName(const std::string& value) { FFNFN->SetSurname(value); }

void THL7XCNSTF::SetFamilyNameEx(const TRef<IHL7FN>& value) { AssignFN(value, FFNFN); }

void THL7XCNSTF::SetNameContext(const TRef<IHL7CE>& value) {
  AssignCE(value, FNCCE, THL7Version::hl7v_unknown);
}

void THL7XCNSTF::SetNameValidityRange(const TRef<IHL7DR>& value) { AssignDR(value, FNVDR); }

// Writes into the HD already held instead of swapping the reference, so anyone who took it from
// GetAssigningAuthority sees the new values. GetAsXCN and CompleteXCNSameIDNumber rely on this.
void THL7XCNSTF::SetAssigningAuthority(const TRef<IHL7HD>& value) {
  AssignHD(value, FHDAA, THL7Version::hl7v_unknown);
}

void THL7XCNSTF::SetAssigningFacility(const TRef<IHL7HD>& value) {
  AssignHD(value, FHDAF, THL7Version::hl7v_unknown);
}

// ---------------------------------------------------------------------------------------------
// THL7STF

THL7STF::THL7STF(const TRef<IHL7Message>& message) : THL7STFGen(message) {
  SetObjectType(THL7ObjectType::otSegment);
}

THL7STF::~THL7STF() = default;

void THL7STF::FlyweightMoved() {
  // Looks without creating: a segment never asked for its staff member has nothing to empty.
  if (THL7XCNSTF* xcn = FasXCN.Made()) xcn->Clear();
}

THL7XCNSTF& THL7STF::StaffXCN() {
  return FasXCN.Get([this] { return std::make_unique<THL7XCNSTF>(this); });
}

void THL7STF::CopyStaffName(THL7XCNSTF& xcn) {
  // Seven name parts are overwritten, even with empty values. Name context, validity range,
  // assembly order and representation code are not touched here.
  TRef<IHL7XPN> name = GetStaff_Name();
  xcn.SetNameTypeCode(name->GetNameTypeCode());
  xcn.SetFamilyName(name->GetFamilyName());
  xcn.SetGivenName(name->GetGivenName());
  xcn.SetMiddleName(name->GetMiddleName());
  xcn.SetSuffix(name->GetSuffix());
  xcn.SetPrefix(name->GetPrefix());
  xcn.SetDegree(name->GetDegree());
}

TRef<IHL7XCN> THL7STF::GetAsXCN() {
  THL7XCNSTF& result = StaffXCN();
  // The same HD object that the result holds, so writing through this reference changes the result
  // itself. Clear puts a new HD in place, so the reference must not be kept across one.
  const TRef<IHL7HD> authority = result.GetAssigningAuthority();
  const std::int32_t count = Staff_ID_Code_count();
  // First pass over provider identifiers (with their dates), then over Quandrel IDs; within a
  // pass a later accepted repeat replaces an earlier one until one from "AUSHICPR" is taken.
  bool found = false;
  // Example: pass 0 accepts repeats 0, 1 and 2 with authorities "X", "AUSHICPR" and "Y". Repeat 0
  // is written, repeat 1 replaces it and ends the loop, repeat 2 is not read. Were repeat 1 under
  // "Z", repeat 2 would win. Pass 1 runs only when pass 0 accepted nothing.
  for (int pass = 0; pass < 2 && !found; ++pass) {
    for (std::int32_t index = 0; index < count; ++index) {
      TRef<IHL7CX> id = getStaff_ID_Code(index);
      const std::string number = id->GetIDNumber();
      const bool accepted = pass == 0 ? IsProviderIdentifier(number)
                                      : IsValidQuandrelID(number, false);
      if (!accepted) continue;
      // Must precede the namespace test below, which reads the authority just copied and not the
      // repeat.
      AssignHD(id->GetAssigningAuthority(), authority, THL7Version::hl7v_unknown);
      result.SetIDNumber(number);
      result.SetIdentifierTypeCode(kProviderIdentifierTypeCode);
      if (pass == 0) {
        result.SetEffectiveDate(id->GetEffectiveDate());
        result.SetExpirationDate(id->GetExpirationDate());
      }
      found = true;
      if (authority->GetNameSpaceID() == kAuthorityAUSHICPR) break;
    }
  }
  // Also reached when STF-2 has no repeats. The name is still copied afterwards, so the caller
  // gets a named person under the placeholder number.
  if (!found) {
    result.SetIDNumber(kNoStaffIDNumber);
    authority->SetNameSpaceID(kNoStaffAssigningAuthority);
  }
  CopyStaffName(result);
  return TRef<IHL7XCN>(&result);
}

TRef<IHL7XCN> THL7STF::CompleteXCNSameIDNumber(const std::string& originalID) {
  THL7XCNSTF& result = StaffXCN();
  const TRef<IHL7HD> authority = result.GetAssigningAuthority();
  const std::string wanted = Trim(originalID);
  const std::int32_t count = Staff_ID_Code_count();
  bool found = false;
  // The first match ends the search, so of duplicate numbers the earliest repeat supplies the
  // authority, unlike GetAsXCN, where a later one can replace it.
  for (std::int32_t index = 0; index < count && !found; ++index) {
    TRef<IHL7CX> id = getStaff_ID_Code(index);
    const std::string number = id->GetIDNumber();
    if (number != wanted) continue;
    AssignHD(id->GetAssigningAuthority(), authority, THL7Version::hl7v_unknown);
    result.SetIDNumber(number);
    // Order decides: a number that both checks accept is typed as a provider identifier.
    if (IsProviderIdentifier(number))
      result.SetIdentifierTypeCode(kProviderIdentifierTypeCode);
    else if (IsValidQuandrelID(number, false))
      result.SetIdentifierTypeCode(kVDI);
    found = true;
  }
  if (!found) {
    result.SetIDNumber(kNoStaffIDNumber);
    authority->SetNameSpaceID(kNoStaffAssigningAuthority);
  }
  CopyStaffName(result);
  return TRef<IHL7XCN>(&result);
}

}  // namespace halyard
