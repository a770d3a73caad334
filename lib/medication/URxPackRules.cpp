// The pack's rules: PBS, RPBS, private and authority kind from the status words, its codes,
// supplementary flags, Schedule 8 and repeat intervals by state, equivalence, likely dose and
// route, and the members of its JSON form made from them. Nothing here stores anything except
// AddControlDrugPoisonSchedule.
#include <cmath>
#include <utility>
#include <vector>

#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "medication/URxPack.h"
#include "medication/URxPackList.h"

namespace halyard {

namespace {

// Case-sensitive substring search, so the rules below upper-case their text first and pass
// upper-case words. A short word is also found inside a longer one: "PBS" matches "RPBS", which
// the rules for RPBS and private packs have to allow for.
bool Holds(const std::string& text, const char* word) {
  return text.find(word) != std::string::npos;
}

// The code of the only mapping of that code type; "" for none or several.
std::string OnlyCode(const TRef<IRxCodeMappings>& mappings, const char* codeType) {
  // An ambiguous mapping counts as no code: two PBS mappings give "" just as none do, and a caller
  // can't tell the two apart.
  TRef<IRxCodeMappings> matching = mappings->WithCodeType(codeType);
  if (matching->GetCount() != 1) return {};
  TRef<IRxCodeMappingItem> mapping = matching->FirstMapping();
  return mapping ? mapping->GetCodeValue() : std::string();
}

// Unlike OnlyCode, this accepts several mappings of the same subtype and takes the first. A null
// first mapping gives "".
std::string SCTCode(const TRef<IRxCodeMappings>& mappings, const char* subType) {
  TRef<IRxCodeMappingItem> mapping =
      mappings->WithCodeType("SNOMED-CT")->WithCodeSubType(subType)->FirstMapping();
  return mapping ? mapping->GetCodeValue() : std::string();
}

// Null means either that the list is not a TRxSupplementaryFlags or that no flag has the id. With
// duplicate ids the earliest flag wins, so its string value is the one reported.
TRef<IRxSupplementaryFlag> FirstFlag(const TRef<IRxSupplementaryFlags>& flags,
                                     std::uint8_t FlagId) {
  TRef<TRxSupplementaryFlags> list = Supports<TRxSupplementaryFlags>(flags);
  if (!list) return nullptr;
  for (const TRef<IRxSupplementaryFlag>& flag : list->Items())
    if (flag->GetId() == FlagId) return flag;
  return nullptr;
}

}  // namespace

// ---- Classification

bool TRxPack::IsSection100() {
  return Holds(UpperCase(GetPrescribingStatus()), "SECTION 100");
}

// The order of the tests matters because one status can hold several of the words. "Authority
// Required (Streamlined)" holds two and must give authStreamlined; with the AUTHORITY test first
// it would come out as authTelephone.
TAuthorityType TRxPack::AuthorityType() {
  const std::string status = UpperCase(GetPrescribingStatus());
  if (Holds(status, "STREAMLINED")) return TAuthorityType::authStreamlined;
  if (Holds(status, "SECTION 100")) return TAuthorityType::authSec100;
  if (Holds(status, "AUTHORITY")) return TAuthorityType::authTelephone;
  if (Holds(status, "RESTRICTED")) return TAuthorityType::authRestricted;
  return TAuthorityType::authNone;
}

bool TRxPack::IsRPBSOnly() {
  const std::string status = UpperCase(GetPrescribingStatus());
  // "RPBS" is also part of "PBS/RPBS", so the combined form has to be ruled out: "PBS/RPBS
  // Restricted" gives false, "RPBS Restricted" gives true.
  return !IsSection100() && !Holds(status, "PBS/RPBS") && Holds(status, "RPBS");
}

bool TRxPack::IsNonPBS() {
  // The search for "PBS" also finds "RPBS", so an RPBS-only pack is not private. A status without
  // the word still counts as PBS when PBSCode finds a code.
  return !IsSection100() && !Holds(UpperCase(GetPrescribingStatus()), "PBS") && PBSCode().empty();
}

bool TRxPack::IsExtemporaneous() {
  return Holds(UpperCase(GetPrescribingStatus()), "EXTEMPORANEOUS") ||
         Holds(UpperCase(FDescription), "EXTEMPORANEOUS");
}

std::string TRxPack::PBSRepeats() {
  // Zero and negative counts both give "Nil". PrescriptionTypeJSON relies on this word not being a
  // number, since it reads the text back with a default of 0.
  return GetNumberRepeats() > 0 ? IntToStr(GetNumberRepeats()) : std::string("Nil");
}

bool TRxPack::IsMPUU() {
  return SameText(FTermType, "MPUU");
}

bool TRxPack::IsTPUU() {
  return SameText(FTermType, "TPUU");
}

bool TRxPack::HasCMI() {
  return FCMIList && FCMIList->GetCount() > 0;
}

// ---- Codes

std::string TRxPack::PBSCode() {
  return OnlyCode(GetMappings(), "PBS");
}

std::string TRxPack::SourcePrimaryKey() {
  return OnlyCode(GetMappings(), "PK");
}

std::string TRxPack::SCTProductCode() {
  return SCTCode(GetMappings(), "Product");
}

std::string TRxPack::SCTSubstanceCode() {
  return SCTCode(GetMappings(), "Substance");
}

// A TPUU pack gives "" whatever its generics. After that, a missing list or one without exactly
// one entry gives "0", and only an MPUU pack with a single generic gives that generic's id. Other
// term types with one generic give "".
std::string TRxPack::GenericCode() {
  if (IsTPUU()) return {};
  TRef<TRxGenericList> generics = Supports<TRxGenericList>(GetGenerics());
  if (!generics || generics->GetCount() != 1) return "0";
  if (!IsMPUU()) return {};
  TRef<IInterface> entry = generics->Get(0);
  TRef<IRxGeneric> generic = Supports<IRxGeneric>(entry);
  return generic ? IntToStr(generic->GetGeneric_Id()) : std::string();
}

// ---- Supplementary flags

TRef<IRxSupplementaryFlag> TRxPack::FindSupplementaryFlag(std::uint8_t FlagId) {
  // A TPUU pack reads its own flags. Other packs use the flags of the equivalent pack found by
  // their PK code, so with no equivalents, or no match for that key, the flag reads as absent.
  if (FTermType == "TPUU") return FirstFlag(GetSupplementaryFlags(), FlagId);
  TRef<IRxEquivalentPacks> equivalents = GetEquivalentPacks();
  if (equivalents->GetCount() == 0) return nullptr;
  TRef<TRxPack> equivalent = equivalents->FindPKPack(SourcePrimaryKey());
  if (!equivalent) return nullptr;
  return FirstFlag(equivalent->GetSupplementaryFlags(), FlagId);
}

bool TRxPack::RetrievePackSuppFlag(std::uint8_t FlagId) {
  return static_cast<bool>(FindSupplementaryFlag(FlagId));
}

bool TRxPack::RetrievePackSuppFlag(std::uint8_t FlagId, std::string& Value) {
  // Cleared first so that a missing flag leaves "" and not the caller's old text. A flag may carry
  // an empty string itself, so presence is told by the return value.
  Value.clear();
  TRef<IRxSupplementaryFlag> flag = FindSupplementaryFlag(FlagId);
  if (flag) Value = flag->GetStringValue();
  return static_cast<bool>(flag);
}

void TRxPack::AddControlDrugPoisonSchedule() {
  // Flag 5 goes in together with the S8 entry because IsMinIntervalRequired accepts it for each
  // state it lists. No earlier call is checked for, so a second call passes both to Add again.
  GetPoisonSchedule()->Add(MakeRef<TRxPoisonScheduleItem>(-1, -1, TRxRegion::ANYWHERE, "S8"));
  TRef<IRxSupplementaryFlag> flag = MakeRef<TRxSupplementaryFlag>();
  flag->SetId(5);
  GetSupplementaryFlags()->Add(flag);
}

// ---- Controlled substances and repeat intervals

bool TRxPack::IsControlledSubstance(const std::string& location) {
  return GetPoisonSchedule()->IsSchedule8(location);
}

bool TRxPack::IsControlledSubstance(TRxRegion location) {
  return GetPoisonSchedule()->IsSchedule8(location);
}

// The whole state code must match, in upper or lower case: "nsw" works, "New South Wales" gives
// false. Flag 5 is enough in each listed state; NSW also accepts flag 14 and TAS flag 11.
// Locations not listed need no interval.
bool TRxPack::IsMinIntervalRequired(const std::string& location) {
  const std::string state = UpperCase(location);
  if (state == "NSW") return RetrievePackSuppFlag(14) || RetrievePackSuppFlag(5);
  if (state == "ACT" || state == "WA" || state == "QLD" || state == "NT")
    return RetrievePackSuppFlag(5);
  if (state == "TAS") return RetrievePackSuppFlag(11) || RetrievePackSuppFlag(5);
  return false;
}

// ---- Equivalence

bool TRxPack::IsGenericEquivalent(const TRef<TRxPack>& Source) {
  // Values are compared as stored, without trimming or case folding, so the forms "Tablet" and
  // "tablet" make two packs differ. The description is not compared.
  HALYARD_ASSERT(Source, "TRxPack.IsGenericEquivalent: source pack not assigned.");
  const TRxPack& s = *Source;
  return FActiveAmount == s.FActiveAmount && FActiveUnits == s.FActiveUnits &&
         FPerVolume == s.FPerVolume && FPerVolUnits == s.FPerVolUnits &&
         FPackUnitVolume == s.FPackUnitVolume && FPackUnitVolUnits == s.FPackUnitVolUnits &&
         FUnitsPerPack == s.FUnitsPerPack && FNumberOfPacks == s.FNumberOfPacks &&
         FMaximumRepeats == s.FMaximumRepeats && FPrescribingStatus == s.FPrescribingStatus &&
         FSolvent == s.FSolvent && FUnitOfMeasure == s.FUnitOfMeasure &&
         FAllowBrandSubstitution == s.FAllowBrandSubstitution && FAmount == s.FAmount &&
         FCausesDrowsiness == s.FCausesDrowsiness && FDrugTypeCode == s.FDrugTypeCode &&
         FForm == s.FForm && FMaximumQuantity == s.FMaximumQuantity &&
         FNumberRepeats == s.FNumberRepeats && FPBSMedicinalProduct == s.FPBSMedicinalProduct &&
         FRestrictionFlag == s.FRestrictionFlag && FMaximumQuantityPack == s.FMaximumQuantityPack;
}

bool TRxPack::IsIndicatorIDEquivalent(const TRef<TRxPack>& Source) {
  HALYARD_ASSERT(Source, "TRxPack.IsIndicatorIDEquivalent: source pack not assigned.");
  bool result = false;
  // A pair missing on either side is passed over, so two packs that share no kind of indication
  // come out as not equivalent.
  auto compare = [&result](const TRef<IRxIndication>& a, const TRef<IRxIndication>& b) {
    if (a && b) result = a->GetIndications_ID() == b->GetIndications_ID();
  };
  compare(FRestrictedBenefitsIndication, Source->FRestrictedBenefitsIndication);
  compare(FAuthorityIndication, Source->FAuthorityIndication);
  compare(FS100Indication, Source->FS100Indication);
  return result;
}

// ---- Likely dose and route

std::string TRxPack::LikelyDose() {
  const std::string form = UpperCase(FForm);
  const bool solid = Holds(form, "TABLET") || Holds(form, "TABSULE") || Holds(form, "CAPSULE") ||
                     Holds(form, "CAPLET");
  // A dose is offered only for a solid form with exactly one ingredient; a syrup, or a tablet with
  // two ingredients, gives "".
  if (!solid || GetAllIngredients()->GetCount() != 1) return {};
  std::string dose;
  if (!RxIsBlank(GetPerVolume()) && !RxIsBlank(GetPerVolUnits()))
    dose = Trim(GetPerVolume()) + " " + Trim(GetPerVolUnits());
  else if (!RxIsBlank(GetActiveAmount()) && !RxIsBlank(GetActiveUnits()))
    dose = Trim(GetActiveAmount()) + " " + Trim(GetActiveUnits());
  // The dose is still empty here when neither amount has its unit: "500" without units is not
  // used, while " 500 " with "mg" has already become "500 mg".
  if (RxIsBlank(dose)) dose = RxCarriedText(GetAdditionalInformation());
  return ReplaceSubSupTags(dose);
}

std::string TRxPack::LikelyRoute() {
  // A vector keeps the routes in the order first seen, which settles ties and the spelling
  // returned. Routes Oral, Topical, oral give Oral 2 and Topical 1, so "Oral".
  std::vector<std::pair<std::string, int>> counts;
  TRef<TRxCompoundContents> contents = Supports<TRxCompoundContents>(GetCompoundContents());
  for (const TRef<IRxCompoundContentItem>& content : contents->Items()) {
    TRef<TRxRouteList> routes = Supports<TRxRouteList>(content->GetRoutes());
    if (!routes) continue;
    for (const TRef<IRxRouteItem>& route : routes->Items()) {
      const std::string description = route->GetRouteDescription();
      bool counted = false;
      for (auto& [known, count] : counts)
        if (SameText(known, description)) {
          ++count;
          counted = true;
          break;
        }
      if (!counted) counts.emplace_back(description, 1);
    }
  }
  std::string best;
  int bestCount = 0;
  // The strict comparison keeps the earlier route on a tie. With no routes at all the result is
  // "".
  for (const auto& [known, count] : counts)
    if (count > bestCount) {
      best = known;
      bestCount = count;
    }
  return best;
}

// ---- Members of the JSON form

TRef<IJSONObject> TRxPack::PrescriptionTypeJSON() {
  bool pbs = false, rpbs = false, privateItem = false, authority = false;
  const TAuthorityType kind = AuthorityType();
  const bool rpbsOnly = IsRPBSOnly();
  const bool plain = kind == TAuthorityType::authRestricted || kind == TAuthorityType::authNone;
  // Tested first because a private pack can also have the kind authNone, which the plain branch
  // would mark as RPBS.
  if (IsNonPBS()) {
    privateItem = true;
  } else if (plain) {
    pbs = !rpbsOnly;
    rpbs = privateItem = true;
  } else if (kind == TAuthorityType::authStreamlined) {
    pbs = rpbs = privateItem = authority = true;
  } else if (kind == TAuthorityType::authTelephone) {
    // A status of "RPBS Authority" ends here with PBS false and the other three true.
    pbs = !rpbsOnly;
    rpbs = privateItem = authority = true;
  }
  // Section 100 is not an authority kind: "Authority" stays false unless streamlined.
  const bool section100 = IsSection100();
  // Applied after the chain so that it overrides it. The kind authSec100 matches no branch above
  // and gets its values here, while a streamlined Section 100 pack keeps Authority true and loses
  // Private.
  if (section100) {
    pbs = rpbs = true;
    privateItem = false;
  }
  TRef<IJSONObject> object = RxNewObject();
  object->Add("PBS", pbs);
  object->Add("RPBS", rpbs);
  object->Add("Private", privateItem);
  object->Add("Authority", authority);
  object->Add("Reg24", StrToIntDef(PBSRepeats(), 0) >= 1 && !section100);
  return object;
}

TRef<IJSONObject> TRxPack::PrintBrandNameOnScriptJSON() {
  bool checked = false, enabled = true, visible = false;
  std::string label;
  // Flag 8 is tested before flag 9, so a pack with both gets the box ticked and locked. Flag 9
  // alone leaves it ticked but open to change.
  if (RetrievePackSuppFlag(8, label)) {
    checked = true;
    enabled = false;
    visible = true;
  } else if (RetrievePackSuppFlag(9, label)) {
    checked = enabled = visible = true;
  } else {
    // With neither flag the box starts clear for an MPUU pack and ticked for others. The label
    // text is still sent, though its visible member stays false.
    checked = !IsMPUU();
    label = "This product is neither flagged as a LEMI or LMBC item";
  }
  TRef<IJSONObject> object = RxNewObject();
  object->Add("PrintBrandNameChecked", checked);
  object->Add("PrintBrandNameEnabled", enabled);
  object->Add("LabelPrescribingInfo", label);
  object->Add("LabelPrescribingInfoVisible", visible);
  return object;
}

TRef<IJSONArray> TRxPack::ControlledSubstanceJSON() {
  TRef<IJSONArray> array = RxNewArray();
  // The cast needs the region values to run from 0 without gaps. Nameless regions are left out, so
  // the array can be shorter than kRxRegionCount.
  for (int ordinal = 0; ordinal < kRxRegionCount; ++ordinal) {
    const TRxRegion region = static_cast<TRxRegion>(ordinal);
    const std::string& name = RxRegionNames(region);
    if (name.empty()) continue;
    TRef<IJSONObject> entry = array->AddObject();
    entry->Add("RegionName", name);
    entry->Add("Schedule8", IsControlledSubstance(region));
    entry->Add("RepeatIntervalRequired", IsMinIntervalRequired(name));
  }
  return array;
}

}  // namespace halyard
