/*
 * Wraps the terminology server's reply rows as ICD-10-AM codes and answers searches and browsing
 * with lists of them. Each code keeps its row as plain strings, which its accessors decode at
 * every call. A code marked as having children starts with an empty list; its first ChildCount
 * goes through ICDCache to TMFQSnomed, and the reply comes back through AddChild. GetChildConcept
 * does not fetch, so ChildCount has to be called first. The cache object holds no codes itself:
 * searches and top-level lists query again at each call, while a code remembers its own children.
 */
#include "terminology/ebICDObjects.h"

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "hl7/types/HL7DateTime.h"
#include "terminology/HL7MFQSnomed.h"
#include "terminology/ebSMQueries.h"

namespace halyard {

namespace {

// The age edit codes: a range of codes, the code's offset to its count, the unit and its days.
struct TAgeCodeRange {
  std::int32_t First;
  std::int32_t Last;
  std::int32_t Offset;
  const char* Unit;
  std::int32_t DaysPerUnit;
};

// The ranges leave gaps, and a code in a gap, such as 0 or 7, matches no entry. Subtracting the
// offset gives the count: 103 is 103 - 100 = 3 months, taken as 3 * 30 = 90 days, and 324 is 124
// years, or 45260 days.
constexpr TAgeCodeRange kAgeCodes[] = {
    {1, 6, 0, "Day", 1},
    {11, 13, 10, "Week", 7},
    {101, 111, 100, "Month", 30},
    {201, 324, 200, "Year", 365},
};

const TAgeCodeRange* AgeRange(std::int32_t code) {
  for (const TAgeCodeRange& range : kAgeCodes)
    if (code >= range.First && code <= range.Last) return &range;
  return nullptr;
}

// Empty or non-numeric text becomes 0, which lies outside every age range and so reads as no
// limit.
std::int32_t IntOrZero(const std::string& text) {
  std::int32_t value = 0;
  return TryStrToInt(text, value) ? value : 0;
}

// Field returns a reference, so an index past the end of a short row needs a string that outlives
// the call.
const std::string kEmpty;

std::mutex gICDCacheCreationLock;
TRef<IICDCache> gICDCache;

}  // namespace

std::string ICDAgeText(std::int32_t code) {
  const TAgeCodeRange* range = AgeRange(code);
  if (!range) return {};
  const std::int32_t count = code - range->Offset;
  return std::to_string(count) + " " + range->Unit + (count == 1 ? "" : "s");
}

std::int32_t ICDAgeDays(std::int32_t code) {
  const TAgeCodeRange* range = AgeRange(code);
  return range ? (code - range->Offset) * range->DaysPerUnit : 0;
}

// ---------------------------------------------------------------------------------------------
// Concepts

namespace {

std::vector<std::string> RowFields(const TRef<IRDT>& rdt) {
  std::vector<std::string> fields;
  // A null row gives an empty vector, which Field then reads as empty strings.
  if (!rdt) return fields;
  const std::int32_t count = rdt->GetField_Count();
  for (std::int32_t i = 0; i < count; ++i) fields.push_back(rdt->GetField_Value(i));
  return fields;
}

}  // namespace

TICDConcept::TICDConcept(const TRef<IRDT>& rdt, bool forceHasChildren)
    : TICDConcept(RowFields(rdt), forceHasChildren) {}

TICDConcept::TICDConcept(std::vector<std::string> fields, bool forceHasChildren)
    : FFields(std::move(fields)) {
  // Forcing writes the flag into the row itself because isLeaf reads field 18 too; creating only
  // the list would leave the two disagreeing. A short row is first padded to 19 fields so that
  // index 18 exists.
  if (forceHasChildren) {
    if (FFields.size() < 19) FFields.resize(19);
    FFields[18] = "Y";
  }
  if (Field(18) == "Y") FChildren = MakeRef<TICDConceptList>();
}

TICDConcept::~TICDConcept() = default;

const std::string& TICDConcept::Field(std::size_t index) const {
  return index < FFields.size() ? FFields[index] : kEmpty;
}

std::int32_t TICDConcept::ChildCount() {
  if (!FChildren) return 0;
  // A search may already have placed children here, and then nothing is fetched. The flag keeps an
  // empty reply from being asked for again at every count.
  if (FChildren->ChildCount() == 0 && !FChildrenFetched) {
    FChildrenFetched = true;
    ICDCache()->RetrieveChildNodes(TRef<IICDConcept>(this));
  }
  return FChildren->ChildCount();
}

TRef<IICDConcept> TICDConcept::GetChildConcept(std::int32_t index) {
  HALYARD_ASSERT(FChildren, "ICD code without a children list");
  return FChildren->GetChildConcept(index);
}

std::int32_t TICDConcept::AddChild(const TRef<IICDConcept>& child) {
  HALYARD_ASSERT(FChildren, kChildOfLeaf);
  return FChildren->AddConcept(child);
}

std::int32_t TICDConcept::AgeLow() { return ICDAgeDays(IntOrZero(Field(7))); }
std::int32_t TICDConcept::AgeHigh() { return ICDAgeDays(IntOrZero(Field(8))); }

// A code of 0 means no limit on that side. Low 103 with high 205 gives "Ages: 3 Months..5 Years",
// high 201 alone gives "Ages: Under 1 Year", and no limits give an empty string.
std::string TICDConcept::AgeDisplayString() {
  const std::int32_t low = IntOrZero(Field(7));
  const std::int32_t high = IntOrZero(Field(8));
  std::string text;
  if (low != 0 && high != 0)
    text = ICDAgeText(low) + ".." + ICDAgeText(high);
  else if (high != 0)
    text = "Under " + ICDAgeText(high);
  else if (low != 0)
    text = "Over " + ICDAgeText(low);
  return text.empty() ? text : "Ages: " + text;
}

TTermSearchType TICDConcept::ConceptType() {
  if (Field(20) == "DISEASE") return TTermSearchType::icdDisease;
  if (Field(20) == "PROCEDURE") return TTermSearchType::icdProcedure;
  return TTermSearchType::icdUnspecified;
}

std::int32_t TICDConcept::Level() {
  std::int32_t value = 0;
  // Missing or non-numeric text gives -1, so it cannot be mistaken for level 0.
  return TryStrToInt(Field(19), value) ? value : -1;
}

TSexMatch TICDConcept::SexMatch() {
  if (Field(5) == "1") return TSexMatch::smMale;
  if (Field(5) == "2") return TSexMatch::smFemale;
  return TSexMatch::smEither;
}

TDateTime TICDConcept::EffectiveFrom() {
  TDateTime value = 0;
  if (!Field(3).empty() && TryHL7TSToDateTime(Field(3), value)) return value;
  return EncodeDate(1900, 1, 1);
}

std::string TICDConcept::DisplayString(bool nonTechnical) {
  // The code "-1" belongs to the placeholder that ICDQuery adds for an empty reply.
  if (ConceptID() == "-1") return kNoMatchingItems;
  if (nonTechnical) return FullySpecifiedName();
  std::string sex;
  if (SexMatch() == TSexMatch::smMale) sex = " Males only";
  if (SexMatch() == TSexMatch::smFemale) sex = " Females only";
  return FullySpecifiedName() + " (" + ConceptID() + ") " + AgeDisplayString() + sex;
}

// ---------------------------------------------------------------------------------------------
// Lists

TRef<IICDConcept> TICDConceptList::GetChildConcept(std::int32_t index) {
  HALYARD_ASSERT(index >= 0 && index < ChildCount(), "ICD list index out of bounds");
  return FMembers[static_cast<std::size_t>(index)];
}

std::int32_t TICDConceptList::AddConcept(const TRef<IICDConcept>& member) {
  const std::string code = member->ConceptID();
  const auto found = FIndex.find(code);
  // A repeated code keeps the first member and drops the new object. Members are only ever
  // appended, so the positions held in FIndex stay valid.
  if (found != FIndex.end()) return found->second;
  const std::int32_t index = ChildCount();
  FMembers.push_back(member);
  FIndex.emplace(code, index);
  return index;
}

std::int32_t TICDConceptList::Indexof(const std::string& conceptID) const {
  const auto found = FIndex.find(conceptID);
  return found == FIndex.end() ? -1 : found->second;
}

// ---------------------------------------------------------------------------------------------
// The cache

void TICDCache::RetrieveChildNodes(const TRef<IICDConcept>& code) {
  // AddChild asserts on a code without a children list, so the code passed in must have one;
  // ChildCount checks that before calling.
  TMFQSnomed query;
  if (code->ConceptType() == TTermSearchType::icdProcedure)
    query.DoICD10ProcedureChildren(code->ConceptID());
  else
    query.DoICD10Children(code->ConceptID());
  for (std::int32_t i = 0; i < query.RDTCount(); ++i)
    code->AddChild(MakeRef<TICDConcept>(query.GetRDT(i), false));
}

TRef<IICDConceptList> TICDCache::ICDQuery(const TRef<ISMQuery>& queryObject) {
  TRef<TICDConceptList> result = MakeRef<TICDConceptList>(queryObject->HashValue());
  TMFQSnomed query;
  query.DoICD10Search(kICDSearchMaxMatches, queryObject);
  if (query.RDTCount() == 0) {
    result->AddConcept(MakeRef<TICDConcept>(std::vector<std::string>{"-1", "Not Found"}, false));
    return result;
  }
  // Codes already placed at the top level, by code, so that a later row can find its parent. A row
  // that comes before its parent stays at the top level.
  std::map<std::string, TRef<IICDConcept>> top;
  for (std::int32_t i = 0; i < query.RDTCount(); ++i) {
    TRef<IICDConcept> code = MakeRef<TICDConcept>(query.GetRDT(i), false);
    const std::string parent = code->ParentConcept();
    const auto found = parent.empty() ? top.end() : top.find(parent);
    if (found != top.end()) {
      if (found->second->HasChildList()) {
        found->second->AddChild(code);
        continue;
      }
      // A parent the reply marks without children keeps the code beside it, not the search lost.
      QDLogger().SendString("ICD code under a parent without children", code->ConceptID());
    }
    // Both calls keep the first object for a repeated code, so a parent found through the map is
    // the same object the list shows.
    result->AddConcept(code);
    top.emplace(code->ConceptID(), code);
  }
  return result;
}

TRef<ISMQuery> TICDCache::QueryObject() { return MakeRef<TsmQuery>(); }

// Loads one level only; each code fetches its own children when its ChildCount is first called.
TRef<IICDConceptList> TICDCache::TopLevelConcepts() {
  TRef<TICDConceptList> result = MakeRef<TICDConceptList>();
  TMFQSnomed query;
  query.DoICDTopLevelConcepts();
  for (std::int32_t i = 0; i < query.RDTCount(); ++i)
    result->AddConcept(MakeRef<TICDConcept>(query.GetRDT(i), false));
  return result;
}

TRef<IICDConceptList> TICDCache::TopLevelProcedures() {
  TRef<TICDConceptList> result = MakeRef<TICDConceptList>();
  TMFQSnomed query;
  query.DoICDTopLevelProcedures();
  for (std::int32_t i = 0; i < query.RDTCount(); ++i)
    result->AddConcept(MakeRef<TICDConcept>(query.GetRDT(i), false));
  return result;
}

TRef<IICDCache> ICDCache() {
  // The lock makes simultaneous first callers share one cache. Each caller gets its own reference,
  // which stays usable after ReleaseICDCache.
  std::lock_guard<std::mutex> lock(gICDCacheCreationLock);
  if (!gICDCache) gICDCache = MakeRef<TICDCache>();
  return gICDCache;
}

void ReleaseICDCache() {
  // Declared before the lock, so it is destroyed after the mutex is released and the cache's
  // destructor never runs under it.
  TRef<IICDCache> released;
  std::lock_guard<std::mutex> lock(gICDCacheCreationLock);
  released = std::move(gICDCache);
  gICDCache = nullptr;
}

}  // namespace halyard
