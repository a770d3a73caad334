// The terminology query objects, their QRD forms and their hashes.
#include "terminology/ebSMQueries.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IQRDGen.h"
#include "util/ebMD5.h"

namespace halyard {

namespace {

// Concept searches and attribute queries are turned into QRD segments, rebuilt from them, and
// reduced to an MD5 key. Criteria sit in string lists whose item objects serve as flags, so the
// adding methods, the getters, the hash and the QRD code all depend on the same flag convention. A
// concept search takes one of two QRD layouts, and reading tells them apart by which fields are
// filled, so writer and reader must change together. Both hashes are the MD5 of a plain text built
// from the fields, so a change to that text changes the keys.
constexpr const char* kRootText = "ROOT";
constexpr const char* kChildOfSystem = "CHILDOF";
constexpr const char* kParentOfSystem = "PARENTOF";
constexpr const char* kWantPrimitive = "WANT_PRIMITIVE=";
constexpr const char* kWantOutdated = "WANT_OUTDATED=";
constexpr const char* kMinimalSetLevel = "R";
constexpr const char* kFullSetLevel = "T";
constexpr const char* kDefiningRelationships = "DEFINING";
constexpr const char* kRecursiveLevel = "RECURSIVE";

// The text after `prefix` (compared without case), or the whole text when it does not start so.
bool StartsText(std::string_view prefix, const std::string& text) {
  return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}
// The prefix matches in any case, but the remainder keeps its own: "want_primitive=False" gives
// "False", and a bare "False" comes back unchanged.
std::string WithoutPrefix(const std::string& text, std::string_view prefix) {
  return StartsText(prefix, text) ? text.substr(prefix.size()) : text;
}

// A criterion's flag is its item's object: 1 for set, null for clear.
void* FlagObject(bool flag) {
  // The pointer is only a marker and must never be dereferenced or freed; Flag tests it against
  // null.
  return flag ? reinterpret_cast<void*>(std::intptr_t{1}) : nullptr;
}
bool Flag(const TStringList& list, std::int32_t index) {
  return list.Objects(index) != nullptr;
}

// The text as a Boolean ("True", "False" or a number), `fallback` when it is none.
bool BooleanOr(const std::string& text, bool fallback) {
  bool value = fallback;
  return TryStrToBool(text, value) ? value : fallback;
}

// `repeat` is a reference and advances with each item, so a second call continues where the first
// stopped. With two child-of criteria starting at 1, they take repeats 1 and 2, and the first
// parent-of criterion takes 3.
void WriteRelations(const TRef<IQRD>& qrd, const TStringList& relations, const char* system,
                    std::int32_t& repeat) {
  for (std::int32_t index = 0; index < relations.Count(); ++index, ++repeat) {
    TRef<IHL7CE> code = qrd->getWhat_Department_Data_Code(repeat);
    code->SetIdentifier(relations[index]);
    code->SetText(Flag(relations, index) ? "TRUE" : "FALSE");
    code->SetNameOfCodingSystem(system);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Criteria

std::string TsmRelationOf::HashString() {
  return FConceptID + "-" + BoolToStr(FNegate, true);
}

// ---------------------------------------------------------------------------------------------
// TsmQuery

TsmQuery::TsmQuery(const TRef<IQRD>& qrd) {
  // A null QRD leaves the field defaults in place, which is what Clone starts from.
  if (qrd) ReadFromQRD(qrd);
}

void TsmQuery::AddChildof(const std::string& conceptID, bool negate) {
  FChildOf.AddObject(conceptID, FlagObject(negate));
}

void TsmQuery::AddParentof(const std::string& conceptID, bool negate) {
  FParentof.AddObject(conceptID, FlagObject(negate));
}

void TsmQuery::AddQualifierCriteria(bool wanted, const std::string& relationShipID,
                                    const std::string& relationShipToID) {
  // The flag is stored inverted: wanted "A" to "B" is kept as "A=B" with a null object, unwanted
  // with object 1. GetQualifier inverts it back.
  FQualifierList.AddObject(relationShipID + "=" + relationShipToID, FlagObject(!wanted));
}

TRef<ISMQuery> TsmQuery::Clone() {
  // Each field is copied by hand, so a field added to the class has to be added here too, or
  // clones keep its default.
  TRef<TsmQuery> clone = MakeRef<TsmQuery>();
  clone->FChildOf.Assign(FChildOf);
  clone->FDescriptionTypes.Assign(FDescriptionTypes);
  clone->FParentof.Assign(FParentof);
  clone->FIncludeOutDatedConcepts = FIncludeOutDatedConcepts;
  clone->FMaxMatches = FMaxMatches;
  clone->FParentTopLevelConcept = FParentTopLevelConcept;
  clone->FQualifierList.Assign(FQualifierList);
  clone->FRetrieveMinimalSet = FRetrieveMinimalSet;
  clone->FWantPrimitive = FWantPrimitive;
  clone->FSearchString = FSearchString;
  clone->FQueryID = FQueryID;
  return clone;
}

TRef<IsmRelationOf> TsmQuery::GetChildOf(std::int32_t index) {
  const bool negate = Flag(FChildOf, index);
  return MakeRef<TsmRelationOf>(FChildOf[index], negate);
}

TRef<IsmRelationOf> TsmQuery::GetParentOf(std::int32_t index) {
  const bool negate = Flag(FParentof, index);
  return MakeRef<TsmRelationOf>(FParentof[index], negate);
}

TRef<ISMQualifier> TsmQuery::GetQualifier(std::int32_t index) {
  const bool notWanted = Flag(FQualifierList, index);
  const std::string& entry = FQualifierList[index];
  // The split is at the first '=', so a target may itself contain one but a relationship may not:
  // "A=B=C" gives "A" and "B=C". An entry read from a QRD may have none; it then becomes a
  // relationship with an empty target.
  const std::size_t equals = entry.find('=');
  if (equals == std::string::npos) return MakeRef<TsmQualifier>(entry, "", !notWanted);
  return MakeRef<TsmQualifier>(entry.substr(0, equals), entry.substr(equals + 1), !notWanted);
}

bool TsmQuery::HaveNonStringSearchParameters() {
  return FChildOf.Count() > 0 || FQualifierList.Count() > 0;
}

bool TsmQuery::HaveWhereClause() {
  // A newly built query already yields true, because outdated concepts are excluded by default and
  // that alone needs a condition.
  return !(FParentTopLevelConcept.empty() && !HaveNonStringSearchParameters() &&
           FIncludeOutDatedConcepts);
}

bool TsmQuery::SQLiteAble() {
  return FParentof.Count() == 0 && FQualifierList.Count() == 0;
}

std::string TsmQuery::Rawhash() {
  // Search text "asthma", child-of "C1" not negated and hierarchy "H", with the other fields at
  // their defaults, begin "asthma:C1-False:H:" and end ":FALSE:-1:0:CONCEPT_SEARCH". Child-of
  // criteria are added in list order, so the same ones in another order give another hash.
  std::string hash = FSearchString + ":";
  for (std::int32_t index = 0; index < FChildOf.Count(); ++index)
    hash += GetChildOf(index)->HashString();
  hash += ":" + FParentTopLevelConcept + ":";
  // The qualifiers' comma text carries no wanted flags: the flag is the item's object.
  hash += FQualifierList.CommaText() + FDescriptionTypes.CommaText() + ":";
  hash += FIncludeOutDatedConcepts ? "TRUE" : "FALSE";
  hash += ":";
  hash += FWantPrimitive ? "-1" : "0";
  hash += ":";
  hash += FRetrieveMinimalSet ? "-1" : "0";
  hash += ":" + FQueryID;
  return hash;
}

std::string TsmQuery::HashValue() {
  return MD5HexOfString(Rawhash());
}

std::string TsmQuery::HashFromQRD(const TRef<IQRD>& qrd) {
  // The hash comes from a temporary query, so it reflects the values as ReadFromQRD interprets
  // them, fallbacks included.
  return MakeRef<TsmQuery>(qrd)->HashValue();
}

void TsmQuery::WriteToQRD(const TRef<IQRD>& qrd) {
  // The search text goes out in lower case, so a query read back does not regain its original
  // capitals, and its hash can differ from that of the query written.
  qrd->getWhat_Subject_Filter(0)->SetIdentifier(LowerCase(FSearchString));
  // Any description type selects the short form, which leaves the hierarchy, relations,
  // qualifiers, flags, match limit and result level unwritten.
  if (FDescriptionTypes.Count() > 0) {
    for (std::int32_t index = 0; index < FDescriptionTypes.Count(); ++index)
      qrd->setWhat_Data_Code_Value_Qual(index, FDescriptionTypes[index]);
  } else {
    // Repeat 0 is written even when the hierarchy is empty. This keeps relations starting at
    // repeat 1 and gives the reader a concept code by which to recognise the full form.
    TRef<IHL7CE> root = qrd->getWhat_Department_Data_Code(0);
    root->SetIdentifier(FParentTopLevelConcept);
    root->SetText(kRootText);
    // Positions carry the meaning here: repeat 0 is the primitive flag, repeat 1 the outdated
    // flag, and qualifiers follow from 2. ReadFromQRD relies on the same order.
    qrd->setWhat_Data_Code_Value_Qual(
        0, std::string(kWantPrimitive) + BoolToStr(FWantPrimitive, true));
    qrd->setWhat_Data_Code_Value_Qual(
        1, std::string(kWantOutdated) + BoolToStr(FIncludeOutDatedConcepts, true));
    for (std::int32_t index = 0; index < FQualifierList.Count(); ++index)
      qrd->setWhat_Data_Code_Value_Qual(
          2 + index, FQualifierList[index] + ":" + (Flag(FQualifierList, index) ? "1" : "0"));
    std::int32_t repeat = 1;
    WriteRelations(qrd, FChildOf, kChildOfSystem, repeat);
    WriteRelations(qrd, FParentof, kParentOfSystem, repeat);
    qrd->GetQuantity_Limited_Request()->SetQuantity(std::to_string(FMaxMatches));
    qrd->SetQuery_Results_Level(FRetrieveMinimalSet ? kMinimalSetLevel : kFullSetLevel);
  }
  qrd->SetQuery_ID(kConceptSearchQueryID);
}

void TsmQuery::ReadFromQRD(const TRef<IQRD>& qrd) {
  // Both counts are taken before any repeat is fetched, and they decide which repeats may be read
  // below.
  const std::int32_t qualifiers = qrd->What_Data_Code_Value_Qual_count();
  const std::int32_t codes = qrd->What_Department_Data_Code_count();
  const std::string first = qualifiers > 0 ? qrd->getWhat_Data_Code_Value_Qual(0) : "";
  FSearchString = qrd->getWhat_Subject_Filter(0)->GetIdentifier();
  FParentTopLevelConcept = codes > 0 ? qrd->getWhat_Department_Data_Code(0)->GetIdentifier() : "";
  // Like every other criterion, the lists read replace those held.
  FQualifierList.Clear();
  FDescriptionTypes.Clear();
  FChildOf.Clear();
  FParentof.Clear();
  // The short form (description types) carries only QRD-9, QRD-11 and QRD-4: no concept codes,
  // no result level, and no want-primitive flag in the first QRD-11 repeat.
  const bool shortForm = codes == 0 &&
                         qrd->GetQuery_Results_Level().empty() && qualifiers > 0 &&
                         !StartsText(kWantPrimitive, first);
  // Qualifier repeats "A" and "B" with no codes and no result level are taken as two description
  // types. A QRD with no qualifier repeats goes to the other branch and gets the fallback flags.
  if (shortForm) {
    // The short form has no place for these two flags, so they return to the class defaults,
    // replacing whatever the object held.
    FWantPrimitive = true;
    FIncludeOutDatedConcepts = false;
    for (std::int32_t index = 0; index < qualifiers; ++index)
      FDescriptionTypes.Add(qrd->getWhat_Data_Code_Value_Qual(index));
  } else {
    // The flags come as written ("WANT_PRIMITIVE=True") or as bare Booleans.
    FWantPrimitive = BooleanOr(WithoutPrefix(first, kWantPrimitive), true);
    FIncludeOutDatedConcepts = BooleanOr(
        WithoutPrefix(qualifiers > 1 ? qrd->getWhat_Data_Code_Value_Qual(1) : "", kWantOutdated),
        false);
    // For "A=B:0" the entry is "A=B" and the flag 0, held as null and so wanted; "A=B:1" is held
    // as not wanted.
    for (std::int32_t index = 2; index < qualifiers; ++index) {
      const std::string text = qrd->getWhat_Data_Code_Value_Qual(index);
      // The flag follows the last ':', after the entry (which may hold one itself).
      const std::size_t colon = text.rfind(':');
      int flag = 1;
      if (colon != std::string::npos && !TryStrToInt(text.substr(colon + 1), flag)) flag = 1;
      FQualifierList.AddObject(text.substr(0, colon), FlagObject(flag != 0));
    }
  }
  int maxMatches = kDefaultMaxMatches;
  // The default is assigned again on failure, so the result does not depend on what a failed
  // conversion leaves in the variable. A number that does parse is taken as it stands, with no
  // range check.
  if (!TryStrToInt(qrd->GetQuantity_Limited_Request()->GetQuantity(), maxMatches))
    maxMatches = kDefaultMaxMatches;
  FMaxMatches = maxMatches;
  // Repeat 0 is the hierarchy read above. In the short form there are no codes, so the loop does
  // not run.
  for (std::int32_t repeat = 1; repeat < codes; ++repeat) {
    TRef<IHL7CE> code = qrd->getWhat_Department_Data_Code(repeat);
    // Only an exact PARENTOF selects the parent-of list; every other coding system, an empty one
    // included, counts as child-of. Text that is no Boolean leaves the criterion not negated.
    TStringList& relations =
        code->GetNameOfCodingSystem() == kParentOfSystem ? FParentof : FChildOf;
    relations.AddObject(code->GetIdentifier(), FlagObject(BooleanOr(code->GetText(), false)));
  }
  if (qrd->GetQuery_Results_Level() == kMinimalSetLevel) FRetrieveMinimalSet = true;
  FQueryID = qrd->GetQuery_ID();
}

// ---------------------------------------------------------------------------------------------
// TsmAttributeQuery

TsmAttributeQuery::TsmAttributeQuery(const TRef<IQRD>& qrd) {
  if (qrd) ReadFromQRD(qrd);
}

std::string TsmAttributeQuery::Rawhash() {
  // Concept "C1" with codes "A" and "B", not defining but recursive, gives "ATTRIB:C1:", then "A"
  // and "B" each followed by CR LF, then ":False:True". The line ends keep the codes "A" and "B"
  // distinct from a single code "AB".
  std::string hash = "ATTRIB:" + FConcept + ":";
  for (const std::string& code : FRelationShips) hash += code + "\r\n";
  hash +=
      std::string(":") + BoolToStr(FDefiningRelationShip, true) + ":" + BoolToStr(FRecursive, true);
  return hash;
}

std::string TsmAttributeQuery::HashValue() {
  return MD5HexOfString(Rawhash());
}

void TsmAttributeQuery::WriteToQRD(const TRef<IQRD>& qrd) {
  // Nothing already in the QRD is cleared, so it should arrive without qualifiers or a result
  // level of its own; leftovers would be read back as part of this query.
  qrd->getWhat_Subject_Filter(0)->SetIdentifier(FConcept);
  for (std::int32_t index = 0; index < FRelationShips.Count(); ++index)
    qrd->setWhat_Data_Code_Value_Qual(index, FRelationShips[index]);
  if (FDefiningRelationShip) qrd->setWhat_Data_Code_Value_Qual(0, kDefiningRelationships);
  qrd->SetQuery_ID(kFindAttributesQueryID);
  if (FRecursive) qrd->SetQuery_Results_Level(kRecursiveLevel);
}

void TsmAttributeQuery::ReadFromQRD(const TRef<IQRD>& qrd) {
  FConcept = qrd->getWhat_Subject_Filter(0)->GetIdentifier();
  // Clearing first lets the same object be read into again without gathering the codes of both
  // QRDs.
  FRelationShips.Clear();
  const std::int32_t count = qrd->What_Data_Code_Value_Qual_count();
  for (std::int32_t index = 0; index < count; ++index)
    FRelationShips.Add(qrd->getWhat_Data_Code_Value_Qual(index));
  if (count > 0 && qrd->getWhat_Data_Code_Value_Qual(0) == kDefiningRelationships)
    FDefiningRelationShip = true;
  // The comparison is exact, so an empty level or one in another case means not recursive.
  FRecursive = qrd->GetQuery_Results_Level() == kRecursiveLevel;
}

}  // namespace halyard
