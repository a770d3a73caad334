/*
 * Turns terminology reply rows into concept, list and canonical-form objects and keeps the
 * concepts in one process-wide cache. A cache method opens a short-lived TMFQSnomed, runs one
 * query on it and wraps the RDT rows it leaves behind. Concepts call back into SMCache() when
 * their children, parents, synonyms or canonical form are first needed, so objects and cache
 * depend on each other in both directions. Two kinds of lock are involved: each concept's own fill
 * lock, which is held while it fetches, and the cache's table lock, which is released before a
 * query goes out.
 */
#include "terminology/ebSMObjects.h"

#include <algorithm>
#include <map>

#include "collections/ebPxaPool.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "core/ebPxaThread.h"
#include "hl7/IQRDGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "terminology/HL7MFQSnomed.h"
#include "terminology/ebSMFileCache.h"
#include "terminology/ebSMQueries.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

constexpr const char* kDefaultServer = "DEFAULT";
// Columns 0 to 13 are copied from the row; 13, the relationship identifier, is the highest one the
// accessors read. An accessor for a later column needs this raised first, because Column() does no
// range check.
constexpr std::int32_t kConceptColumns = 14;

// Blank or non-numeric text gives the fallback, so callers choose what a missing cell means:
// csError for a status, 0 for a group.
std::int32_t IntOr(const std::string& text, std::int32_t fallback) {
  int value = 0;
  return TryStrToInt(text, value) ? value : fallback;
}

TRef<IRDT> NewRow() {
  return Supports<IRDT>(THL7ComboBase::SegmentHolder("RDT"));
}

[[noreturn]] void RaiseFailed(const std::string& text) {
  ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7FailedMethod>(), text);
  throw EHL7FailedMethod(text);  // not reached: the factory raises
}

}  // namespace

// "Finding site(363698007)" has "(" at 12 and ")" at 22, so nine characters from 13 on are
// returned: "363698007". A cell without "(" is returned whole, which is what lets SetConceptID
// store a bare identifier.
std::string CanonicalIdentifierPart(const std::string& cell) {
  const std::size_t open = cell.find('(');
  if (open == std::string::npos) return cell;
  const std::size_t close = cell.find(')');
  if (close == std::string::npos || close < open) return {};
  return cell.substr(open + 1, close - open - 1);
}

std::string CanonicalNamePart(const std::string& cell) {
  // Without a "(" find returns npos, and substr(0, npos) is the whole cell.
  return cell.substr(0, cell.find('('));
}

// ---------------------------------------------------------------------------------------------
// Concepts

TsmConcept::TsmConcept(const TRef<IRDT>& row, bool forceHasChildren)
    : FRDT(row), FSuppressChildRetrieve(forceHasChildren) {
  HALYARD_ASSERT(FRDT, kAssertionFailure);
  // The "Y" has to be written before the columns are copied below: isLeaf() and the creation of
  // the child list both look at the copy, not at the row. The write also changes the row itself,
  // which other holders of it will see.
  if (forceHasChildren || FRDT->GetField_Value(1) == kSnomedRootConcept)
    FRDT->SetField_Value(7, "Y");
  for (std::int32_t index = 0; index < kConceptColumns; ++index)
    FColumns.push_back(FRDT->GetField_Value(index));
  if (Column(7) == "Y") FChildren = MakeRef<TsmConceptList>();
}

TsmConcept::~TsmConcept() = default;

std::string TsmConcept::ConceptID() {
  return Column(1);
}
std::string TsmConcept::FullySpecifiedName() {
  return Column(3);
}
std::string TsmConcept::CTV3ID() {
  return Column(4);
}
std::string TsmConcept::SnomedID() {
  return Column(5);
}
std::string TsmConcept::TopLevelConcept() {
  return Column(8);
}
std::string TsmConcept::RelationShipGroup() {
  return Column(11);
}
std::string TsmConcept::GetRelationShipID() {
  return Column(13);
}
bool TsmConcept::IsPrimitive() {
  return Column(6) == "1";
}
bool TsmConcept::isLeaf() {
  return Column(7) != "Y";
}

// An unreadable status becomes csError, which differs from csCurrent, so DisplayString marks such
// a concept "(limited)".
TComponentStatus TsmConcept::ConceptStatus() {
  return static_cast<TComponentStatus>(
      IntOr(Column(2), static_cast<std::int32_t>(TComponentStatus::csError)));
}
TsmRefinability TsmConcept::Refinability() {
  return static_cast<TsmRefinability>(
      IntOr(Column(10), static_cast<std::int32_t>(TsmRefinability::rfUnknown)));
}
// Reads the same column 9 as PreferredName; which of the two is meaningful depends on whether the
// row came from a relationship query or a concept query.
TsmRelationShipType TsmConcept::RelationShipType() {
  return static_cast<TsmRelationShipType>(
      IntOr(Column(9), static_cast<std::int32_t>(TsmRelationShipType::rtUnknown)));
}

std::string TsmConcept::PreferredName() {
  const std::string preferred = Column(9);
  return Trim(preferred).empty() ? FullySpecifiedName() : preferred;
}

// Callers must hold FFillLock and have created FChildren. An empty list counts as not yet fetched,
// so a concept marked "Y" for which the server returns no children is asked about again on the
// next call.
void TsmConcept::FetchChildrenIfEmpty() {
  if (FChildren->ChildCount() == 0 && !FSuppressChildRetrieve)
    SMCache()->RetrieveChildNodes(TRef<ISMConcept>(this));
}

// The leaf test needs no lock because the columns don't change after construction. It also wins
// over the list: children added to a concept whose column 7 isn't "Y" are stored but counted as 0.
std::int32_t TsmConcept::ChildCount() {
  if (isLeaf()) return 0;
  std::lock_guard<std::recursive_mutex> guard(FFillLock);
  if (!FChildren) FChildren = MakeRef<TsmConceptList>();
  FetchChildrenIfEmpty();
  return FChildren->ChildCount();
}

std::int32_t TsmConcept::IndexofChild(const std::string& conceptID) {
  if (isLeaf()) return -1;
  std::lock_guard<std::recursive_mutex> guard(FFillLock);
  if (!FChildren) FChildren = MakeRef<TsmConceptList>();
  FetchChildrenIfEmpty();
  return FChildren->Indexof(conceptID);
}

// The child list is null for a leaf that was never given a child. For other concepts it may still
// be empty, so call ChildCount or IndexofChild first to have it filled.
TRef<ISMConcept> TsmConcept::GetChildConcept(std::int32_t index) {
  std::lock_guard<std::recursive_mutex> guard(FFillLock);
  HALYARD_ASSERT(FChildren, kAssertionFailure);
  return FChildren->GetChildConcept(index);
}

std::int32_t TsmConcept::AddChild(const TRef<ISMConcept>& child) {
  std::lock_guard<std::recursive_mutex> guard(FFillLock);
  if (!FChildren) FChildren = MakeRef<TsmConceptList>();
  return FChildren->AddConcept(child);
}

const TStringList& TsmConcept::GetParents() {
  std::lock_guard<std::recursive_mutex> guard(FFillLock);
  if (!FParents) {
    auto parents = std::make_unique<TStringList>();
    // Order, duplicate handling and case rule are set while the list is empty, so they apply to
    // each parent as it is added and to the IndexOf lookup in IsChildOf.
    parents->SetSorted(true);
    parents->SetDuplicates(dupIgnore);
    parents->SetCaseSensitive(false);
    SMCache()->RetrieveParents(TRef<ISMConcept>(this), *parents);
    // Stored only after the fetch has succeeded; if the fetch throws, FParents stays null and the
    // next call tries again. Once set it is not replaced, so the returned reference is valid as
    // long as the concept lives.
    FParents = std::move(parents);
  }
  return *FParents;
}

bool TsmConcept::IsChildOf(const std::string& conceptID) {
  return GetParents().IndexOf(conceptID) >= 0;
}

// Negative types also take the preferred-name branch. Type 2 and the types above 3 ask the cache
// for synonyms on each call, as the terms aren't kept in the concept.
std::string TsmConcept::Description(std::int32_t descriptionType) {
  if (descriptionType < 2) return PreferredName();
  if (descriptionType == 3) return FullySpecifiedName();
  TStringList terms;
  if (descriptionType == 2) {
    SMCache()->SynonymOf(ConceptID(), terms);
    std::string text;
    for (const std::string& term : terms) text += term + "\r\n";
    return text;
  }
  TStringList wanted;
  wanted.Add(IntToStr(descriptionType));
  SMCache()->SynonymOfSpecific(ConceptID(), wanted, terms);
  return terms.Count() > 0 ? terms[0] : std::string();
}

std::string TsmConcept::DisplayString(bool nonTechnical) {
  // The placeholder is recognised by its identifier "-1" and shows the same message in both modes.
  if (ConceptID() == kNotFoundConceptID) return kNoMatchingItems;
  if (nonTechnical) {
    std::string text = PreferredName();
    if (ConceptStatus() != TComponentStatus::csCurrent) text += " (limited)";
    return text;
  }
  std::string text = FullySpecifiedName() + " (" + ConceptID() +
                     ") Status: " + ComponentStatusName(ConceptStatus());
  const std::string relationship = GetRelationShipID();
  if (!relationship.empty())
    text += " Relationship: " + SMCache()->RetrieveConcept(relationship)->DisplayString(true);
  return text;
}

// substr(2) drops the first two characters of the enumerator names, as in the prefixes of
// rfUnknown and rtUnknown. A name shorter than two characters would make substr throw
// std::out_of_range.
std::string TsmConcept::RelationshipDisplayString() {
  return "Relationship: " + RelationshipNameFromCode(ConceptID()) +
         "  Refinability:" + RefinabilityName(Refinability()).substr(2) +
         " Type:" + RelationShipTypeName(RelationShipType()).substr(2);
}

// Fetched once and then shared: callers receive the same list object, so a change made to it is
// seen by each later caller.
TRef<IsmCanonicalList> TsmConcept::ShortCanonicalForm() {
  std::lock_guard<std::recursive_mutex> guard(FFillLock);
  if (!FShortCanonicalForm) FShortCanonicalForm = SMCache()->ShortCanonicalForm(ConceptID(), true);
  return FShortCanonicalForm;
}

// True when each item of this concept's form is also in the other's, so the receiver is the more
// general side. With {A} here and {A, B} there it is true, the other way round false; an empty
// form here gives true. Each ShortCanonicalForm call releases its concept's lock on return, so the
// two locks aren't held together.
bool TsmConcept::IncludesConcept(const TRef<ISMConcept>& other) {
  return ShortCanonicalForm()->IncludesConcept(other->ShortCanonicalForm(), false);
}

// ---------------------------------------------------------------------------------------------
// Concept lists and reply rows

TsmConceptList::TsmConceptList(std::string hashValue) : FHashvalue(std::move(hashValue)) {}

// The identifier set decides whether the concept is new, ignoring case. For a duplicate the member
// already present stays and the object passed in is dropped, so callers can't assume that the
// index leads to their own object.
std::int32_t TsmConceptList::AddConcept(const TRef<ISMConcept>& smConcept) {
  const std::string id = smConcept->ConceptID();
  if (FMemberIDs.insert(UpperCase(id)).second) return FMembers.Put(id, smConcept);
  return FMembers.MapIndex(id);
}

bool TsmConceptList::DeleteConcept(const std::string& conceptID) {
  const int index = FMembers.MapIndex(conceptID);
  if (index < 0) return false;
  FMembers.Delete(index);
  // The set entry goes only when the map no longer finds the identifier. Set and map must agree: a
  // leftover entry would make AddConcept refuse a concept that is gone, and a missing one would
  // let in a duplicate.
  if (FMembers.MapIndex(conceptID) < 0) FMemberIDs.erase(UpperCase(conceptID));
  return true;
}

std::int32_t TsmConceptList::Indexof(const std::string& conceptID) {
  return FMembers.MapIndex(conceptID);
}

TRef<ISMConcept> TsmConceptList::GetChildConcept(std::int32_t index) {
  return Supports<ISMConcept>(FMembers.Item(index));
}

std::string TsmConceptList::DisplayString(bool) {
  return FHashvalue.empty() ? std::string("Root") : FHashvalue;
}

// Takes its own references to the rows, so the list can outlive the query object; SnomedToICD10
// returns it after its local combo has been destroyed.
TSMRDTList::TSMRDTList(TMFQSnomed& combo) {
  for (std::int32_t index = 0; index < combo.RDTCount(); ++index)
    FList.push_back(combo.GetRDT(index));
}

TRef<IRDT> TSMRDTList::GetRDT(std::int32_t index) {
  if (index < 0 || index >= Count())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FList[static_cast<std::size_t>(index)];
}

// ---------------------------------------------------------------------------------------------
// Canonical forms

TsmCanonicalItem::TsmCanonicalItem(const TRef<IRDT>& row) : FRDT(row) {
  HALYARD_ASSERT(FRDT, kAssertionFailure);
}

TRef<TsmCanonicalItem> TsmCanonicalItem::CreateValued(TsmRelationShip relationShip,
                                                      const std::string& conceptID) {
  TRef<IRDT> row = NewRow();
  const std::string code = RelationshipCode(relationShip);
  row->SetField_Value(0, RelationshipNameFromCode(code) + "(" + code + ")");
  std::string name = SMCache()->RetrieveConcept(conceptID)->PreferredName();
  // Parentheses inside the name would be mistaken for the identifier's, since
  // CanonicalIdentifierPart stops at the first pair. "Asthma (disorder)" with 195967001 is stored
  // as "Asthma disorder(195967001)"; unstripped, it would read back as "disorder".
  name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == '(' || c == ')'; }),
             name.end());
  row->SetField_Value(1, name + "(" + conceptID + ")");
  return MakeRef<TsmCanonicalItem>(row);
}

std::string TsmCanonicalItem::GetRelationShipID() {
  return CanonicalIdentifierPart(FRDT->GetField_Value(0));
}
std::string TsmCanonicalItem::ConceptID() {
  return CanonicalIdentifierPart(FRDT->GetField_Value(1));
}
TsmRelationShip TsmCanonicalItem::GetRelationShip() {
  return RelationshipFromCode(GetRelationShipID());
}
std::int32_t TsmCanonicalItem::Group() {
  return IntOr(FRDT->GetField_Value(2), 0);
}
// The value replaces the whole cell, name included. A bare identifier still reads back through
// ConceptID because a cell without "(" is returned whole, but DisplayString then shows the
// identifier where the name was.
void TsmCanonicalItem::SetConceptID(const std::string& value) {
  FRDT->SetField_Value(1, value);
}

std::string TsmCanonicalItem::DisplayString(bool) {
  return CanonicalNamePart(FRDT->GetField_Value(0)) + " : " +
         CanonicalNamePart(FRDT->GetField_Value(1)) + " " + FRDT->GetField_Value(2) + "(" +
         GetRelationShipID() + "-" + ConceptID() + ")";
}

// Compares identifiers exactly; names and the group number play no part.
bool TsmCanonicalItem::Equals(const TRef<IsmCanonicalItem>& item) {
  return GetRelationShipID() == item->GetRelationShipID() && ConceptID() == item->ConceptID();
}

// This item is the more specific side: its concept may be the given one or have it among its
// parents. For an is-a relationship only the identical concept counts. The cheap comparisons come
// first because the last step may need the server, and it raises if this item's concept is
// unknown.
bool TsmCanonicalItem::EqualsOrChildOf(const TRef<IsmCanonicalItem>& item) {
  if (GetRelationShipID() != item->GetRelationShipID()) return false;
  if (ConceptID() == item->ConceptID()) return true;
  if (GetRelationShip() == TsmRelationShip::rlIsA) return false;
  return SMCache()->RetrieveConcept(ConceptID())->IsChildOf(item->ConceptID());
}

TsmCanonicalList::TsmCanonicalList(std::string description)
    : FDescription(std::move(description)) {}

TRef<IsmCanonicalItem> TsmCanonicalList::GetItems(std::int32_t index) {
  if (index < 0 || index >= GetCount())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FItems[static_cast<std::size_t>(index)];
}

// Without replaceWithChild the item is appended with no duplicate check. With it, only the first
// item of the same relationship is examined: if that holds "lung" and "lobe of lung" arrives, its
// concept becomes "lobe of lung"; if the order is reversed it stays. When neither concept is a
// parent of the other, the new item is appended. The result is the index of the item that now
// stands for the argument.
std::int32_t TsmCanonicalList::AddItem(const TRef<IsmCanonicalItem>& item, bool replaceWithChild) {
  if (replaceWithChild) {
    const std::string relationship = item->GetRelationShipID();
    for (std::size_t index = 0; index < FItems.size(); ++index) {
      const TRef<IsmCanonicalItem>& existing = FItems[index];
      if (existing->GetRelationShipID() != relationship) continue;
      TRef<ISMConcept> existingConcept = SMCache()->RetrieveConcept(existing->ConceptID());
      TRef<ISMConcept> newConcept = SMCache()->RetrieveConcept(item->ConceptID());
      if (newConcept->IsChildOf(existingConcept->ConceptID())) {
        existing->SetConceptID(item->ConceptID());
        return static_cast<std::int32_t>(index);
      }
      if (existingConcept->IsChildOf(newConcept->ConceptID()))
        return static_cast<std::int32_t>(index);
      break;
    }
  }
  FItems.push_back(item);
  return GetCount() - 1;
}

// Exact duplicates are skipped here because AddItem doesn't look for them. The items are shared
// with the source list, not copied.
void TsmCanonicalList::AddList(const TRef<IsmCanonicalList>& list, bool replaceWithChild) {
  for (std::int32_t index = 0; index < list->GetCount(); ++index) {
    TRef<IsmCanonicalItem> item = list->GetItems(index);
    if (!ContainsItem(item, false)) AddItem(item, replaceWithChild);
  }
}

// With inheritance, an own item matches when it equals the given item or is more specific. Equals
// is tried first, which spares the concept lookups for exact matches.
bool TsmCanonicalList::ContainsItem(const TRef<IsmCanonicalItem>& item,
                                    bool inheritanceEvaluation) {
  return std::any_of(FItems.begin(), FItems.end(), [&](const TRef<IsmCanonicalItem>& own) {
    return own->Equals(item) || (inheritanceEvaluation && own->EqualsOrChildOf(item));
  });
}

// The other list is the one searched, so with inheritance its items may be more specific than this
// list's. An empty list is contained in any other.
bool TsmCanonicalList::AllContainedIn(const TRef<IsmCanonicalList>& other,
                                      bool inheritanceEvaluation) {
  return std::all_of(FItems.begin(), FItems.end(), [&](const TRef<IsmCanonicalItem>& own) {
    return other->ContainsItem(own, inheritanceEvaluation);
  });
}

bool TsmCanonicalList::IncludesConcept(const TRef<IsmCanonicalList>& list,
                                       bool inheritanceEvaluation) {
  // The exact pass needs no concept lookups, so it runs before the pass with inheritance, which
  // may go to the server.
  if (AllContainedIn(list, false)) return true;
  return inheritanceEvaluation && AllContainedIn(list, true);
}

// After the counts match, containment is tried exactly, then with inheritance in one direction and
// finally in the other. "Site: lung" here against "Site: lobe of lung" there passes the second
// test; with the lists swapped, the loop at the end finds the match.
bool TsmCanonicalList::Equals(const TRef<IsmCanonicalList>& list, bool inheritanceEvaluation) {
  if (GetCount() != list->GetCount()) return false;
  if (AllContainedIn(list, false)) return true;
  if (!inheritanceEvaluation) return false;
  if (AllContainedIn(list, true)) return true;
  for (std::int32_t index = 0; index < list->GetCount(); ++index)
    if (!ContainsItem(list->GetItems(index), true)) return false;
  return true;
}

void TsmCanonicalList::DisplayForm(TStringList& list) {
  list.Add("    Short Canonical Form for: " + FDescription);
  for (const TRef<IsmCanonicalItem>& item : FItems) list.Add("    " + item->DisplayString(false));
  list.Add("");
}

// ---------------------------------------------------------------------------------------------
// The concept cache

namespace {

std::mutex gCacheCreationLock;
TRef<ISMCache> gSMCache;

// Runs a counted search on a pool thread and tells the receiver, when it still exists.
class TThreadedQueryObject : public TPxaThreadHandler {
 public:
  TThreadedQueryObject(std::weak_ptr<ISMSearchCountReceiver> receiver, TRef<ISMQuery> query)
      : FReceiver(std::move(receiver)), FQuery(std::move(query)) {}
  void ExecuteInThread(TPxaThread&) override {
    // The placeholder is switched off so that an empty result counts as 0; with it, the
    // placeholder concept would be counted as 1. The receiver is locked only after the search, so
    // a slow query doesn't keep it alive.
    const std::int32_t count = SMCache()->SnomedQuery(FQuery, false)->ChildCount();
    if (std::shared_ptr<ISMSearchCountReceiver> receiver = FReceiver.lock())
      receiver->SearchCounted(count);
    QDLogger().SendInteger("Result count", count);
  }

 private:
  std::weak_ptr<ISMSearchCountReceiver> FReceiver;
  TRef<ISMQuery> FQuery;
};

}  // namespace

// Returns a counted reference, so a caller in the middle of a query keeps its cache alive even if
// ReleaseSMCache runs meanwhile.
TRef<ISMCache> SMCache() {
  std::lock_guard<std::mutex> guard(gCacheCreationLock);
  if (!gSMCache) gSMCache = MakeRef<TSMCache>();
  return gSMCache;
}

void ReleaseSMCache() {
  // Declared outside the locked block so that the last reference is dropped after the lock is
  // released. gCacheCreationLock isn't re-entrant, and destroying the cache under it would
  // deadlock if any destructor called SMCache().
  TRef<ISMCache> released;
  {
    std::lock_guard<std::mutex> guard(gCacheCreationLock);
    released = std::move(gSMCache);
    gSMCache = nullptr;
  }
}

std::string SMQueryKey(const TRef<ISMQuery>& query) {
  TRef<IQRD> qrd = Supports<IQRD>(THL7ComboBase::SegmentHolder("QRD"));
  query->WriteToQRD(qrd);
  return SMFileCacheKey(qrd);
}

TSMCache::TSMCache() = default;
TSMCache::~TSMCache() = default;

// The concept returned is the one just built, even when the table already holds another for that
// identifier; emplace then leaves the first in place. Two replies naming the same concept
// therefore give one table entry but raise ConceptsCached by 2.
TRef<ISMConcept> TSMCache::CacheConceptFromRDT(const TRef<IRDT>& row) {
  HALYARD_ASSERT(row, kAssertionFailure);
  TRef<ISMConcept> smConcept = MakeRef<TsmConcept>(row, false);
  const std::string key = UpperCase(smConcept->ConceptID());
  std::lock_guard<std::recursive_mutex> guard(FLock);
  FConceptCache.emplace(key, smConcept);
  ++FConceptEntries;
  return smConcept;
}

// Column 7 stays blank, so the placeholder is a leaf and doesn't ask for children. It bypasses
// CacheConceptFromRDT and so doesn't enter the concept table.
TRef<ISMConcept> TSMCache::NotFoundConcept() {
  TRef<IRDT> row = NewRow();
  row->SetField_Value(0, "CONCEPT");
  row->SetField_Value(1, kNotFoundConceptID);
  row->SetField_Value(3, "Not Found");
  return MakeRef<TsmConcept>(row, false);
}

// The lock covers only the lookup. Two threads that miss together both query the server, and the
// table keeps whichever concept was entered first. The entry is made under the identifier in the
// reply row, not under the text that was asked for.
TRef<ISMConcept> TSMCache::InternalRetrieveConcept(const std::string& conceptID,
                                                   TsmCodingScheme scheme) {
  const std::string key = UpperCase(conceptID);
  {
    std::lock_guard<std::recursive_mutex> guard(FLock);
    const auto found = FConceptCache.find(key);
    if (found != FConceptCache.end()) return found->second;
  }
  TRef<IRDT> row;
  {
    TMFQSnomed combo;
    row = combo.RetrieveConcept(conceptID, scheme, kDefaultServer);
  }
  if (!row) RaiseFailed(Format(kSnomedIDNotFound, {conceptID}));
  return CacheConceptFromRDT(row);
}

TRef<ISMConcept> TSMCache::RetrieveConcept(const std::string& conceptID) {
  return InternalRetrieveConcept(conceptID, TsmCodingScheme::SNOMEDCT);
}

TRef<ISMConcept> TSMCache::RetrieveConceptByCT_ID(const std::string& ctv3ID) {
  return InternalRetrieveConcept(ctv3ID, TsmCodingScheme::CTV3ID);
}

TRef<ISMConcept> TSMCache::RetrieveConceptBySnomedID(const std::string& snomedID) {
  // The check comes before the table lookup, so a malformed identifier costs neither a lookup nor
  // a server call.
  if (!IsValidSCTID(snomedID))
    ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7ParameterError>(),
                                      kInvalidSnomedID);
  return InternalRetrieveConcept(snomedID, TsmCodingScheme::SNOMEDCT);
}

TRef<ISMAttributeQuery> TSMCache::AttributesQueryObject(const std::string& conceptID) {
  TRef<TsmAttributeQuery> query = MakeRef<TsmAttributeQuery>();
  query->SetConcept(conceptID);
  return query;
}

TRef<ISMQuery> TSMCache::QueryObject() {
  return MakeRef<TsmQuery>();
}

std::int32_t TSMCache::ConceptsCached() {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  return FConceptEntries;
}

// Concepts that callers still hold survive, since only the tables' references are dropped. The
// file cache is cleared after the table lock has been released.
void TSMCache::Clear() {
  {
    std::lock_guard<std::recursive_mutex> guard(FLock);
    FQueryCache.clear();
    FConceptCache.clear();
    FConceptEntries = 0;
  }
  SMFileCache()->ClearCache();
}

std::int32_t TSMCache::ExecuteConceptSearch(TMFQSnomed& combo, const TRef<ISMQuery>& query) {
  return combo.DoConceptSearch(query, kDefaultServer);
}

void TSMCache::AddCachedConcepts(TMFQSnomed& combo, const TRef<ISMConceptList>& list) {
  for (std::int32_t index = 0; index < combo.RDTCount(); ++index)
    list->AddConcept(CacheConceptFromRDT(combo.GetRDT(index)));
}

// On a hit the list is rebuilt from the stored identifiers, and a concept that has since left the
// table is fetched again. On a miss the search runs unlocked; zero or negative row counts store
// nothing, so the same search goes out again next time. Repeated rows are kept in the stored
// identifiers but merged in the list: a reply of A, B, A stores three identifiers and gives two
// members both times.
template <class Search>
TRef<ISMConceptList> TSMCache::CachedSearch(const std::string& key, const std::string& hashValue,
                                            bool useNotFound, Search&& search) {
  TRef<ISMConceptList> result = MakeRef<TsmConceptList>(hashValue);
  const std::string tableKey = UpperCase(key);
  std::vector<std::string> ids;
  bool hit = false;
  {
    std::lock_guard<std::recursive_mutex> guard(FLock);
    const auto found = FQueryCache.find(tableKey);
    if (found != FQueryCache.end()) {
      // Copied so that the lock can be released before the concepts are retrieved, which may need
      // the server.
      ids = found->second;
      hit = true;
    }
  }
  if (hit) {
    for (const std::string& id : ids)
      result->AddConcept(InternalRetrieveConcept(id, TsmCodingScheme::SNOMEDCT));
    return result;
  }
  TMFQSnomed combo;
  const std::int32_t rows = search(combo);
  if (rows <= 0) {
    if (useNotFound) result->AddConcept(NotFoundConcept());
    return result;
  }
  for (std::int32_t index = 0; index < combo.RDTCount(); ++index) {
    TRef<ISMConcept> smConcept = CacheConceptFromRDT(combo.GetRDT(index));
    result->AddConcept(smConcept);
    ids.push_back(smConcept->ConceptID());
  }
  std::lock_guard<std::recursive_mutex> guard(FLock);
  FQueryCache.emplace(tableKey, std::move(ids));
  return result;
}

TRef<ISMConceptList> TSMCache::SnomedQuery(const TRef<ISMQuery>& query,
                                           bool useNotFoundOnNullResult) {
  // Capturing the query by reference is enough because CachedSearch runs the search before it
  // returns.
  return CachedSearch(SMQueryKey(query), query->HashValue(), useNotFoundOnNullResult,
                      [&](TMFQSnomed& combo) { return ExecuteConceptSearch(combo, query); });
}

TRef<ISMConceptList> TSMCache::TopLevelConcepts() {
  return CachedSearch(kTopLevelConceptsKey, kTopLevelConceptsKey, true,
                      [](TMFQSnomed& combo) { return combo.AllTopLevelConcepts(kDefaultServer); });
}

TRef<ISMConceptList> TSMCache::RetrieveImmediateParents(const std::string& forConceptID) {
  TRef<ISMConceptList> result = MakeRef<TsmConceptList>();
  TMFQSnomed combo;
  combo.ImmediateParents(forConceptID, kDefaultServer);
  AddCachedConcepts(combo, result);
  return result;
}

// Only the concepts are kept, not the answer: each call asks again, and an empty reply gives an
// empty list without a placeholder.
TRef<ISMConceptList> TSMCache::SnomedAttributeQuery(const TRef<ISMAttributeQuery>& query) {
  TRef<ISMConceptList> result = MakeRef<TsmConceptList>(query->HashValue());
  TMFQSnomed combo;
  combo.GetAttributes(query, kDefaultServer);
  AddCachedConcepts(combo, result);
  return result;
}

TRef<ISMConceptList> TSMCache::LOINCtoSnomed(const std::string& loinc) {
  TRef<ISMConceptList> result = MakeRef<TsmConceptList>();
  TMFQSnomed combo;
  combo.LOINCtoSNOMED(loinc, kDefaultServer);
  AddCachedConcepts(combo, result);
  if (result->ChildCount() == 0) result->AddConcept(NotFoundConcept());
  return result;
}

void TSMCache::RetrieveChildNodes(const TRef<ISMConcept>& smConcept) {
  if (smConcept->isLeaf()) return;
  TMFQSnomed combo;
  combo.GetSMChildren(smConcept->ConceptID(), kDefaultServer);
  // When ChildCount or IndexofChild started the fetch, this thread already holds the concept's
  // fill lock, and AddChild takes it a second time. That is why the lock is recursive.
  for (std::int32_t index = 0; index < combo.RDTCount(); ++index)
    smConcept->AddChild(CacheConceptFromRDT(combo.GetRDT(index)));
}

void TSMCache::RetrieveParents(const TRef<ISMConcept>& smConcept, TStringList& list) {
  TMFQSnomed combo;
  combo.RetrieveParents(smConcept->ConceptID(), &list, kDefaultServer);
}

void TSMCache::SynonymOf(const std::string& conceptID, TStringList& list) {
  TMFQSnomed combo;
  combo.SynonymOf(conceptID, kDefaultServer);
  for (std::int32_t index = 0; index < combo.RDTCount(); ++index)
    list.Add(combo.GetRDT(index)->GetField_Value(0));
}

void TSMCache::SynonymOfSpecific(const std::string& conceptID,
                                 const TStringList& wantedDescriptionTypes, TStringList& list) {
  TMFQSnomed combo;
  combo.SynonymOf(conceptID, wantedDescriptionTypes, kDefaultServer);
  for (std::int32_t index = 0; index < combo.RDTCount(); ++index)
    list.Add(combo.GetRDT(index)->GetField_Value(0));
}

std::int32_t TSMCache::WordEquivalents(const std::string& word, TStringList& list) {
  TMFQSnomed combo;
  return combo.DoWordEqivalents(word, list);
}

TRef<ISMRDTList> TSMCache::SnomedToICD10(const std::string& conceptID) {
  TMFQSnomed combo;
  combo.DoSnomedToICD10(conceptID);
  return MakeRef<TSMRDTList>(combo);
}

TRef<IsmCanonicalList> TSMCache::ShortCanonicalForm(const std::string& conceptID, bool verbose) {
  TRef<IsmCanonicalList> result = MakeRef<TsmCanonicalList>(conceptID);
  TMFQSnomed combo;
  combo.DoSnomedCanonicalForm(conceptID, verbose, kDefaultServer);
  // Rows are added without replacement, so repeated relationships, for instance in different
  // groups, each stay as their own item and no concept lookups are made.
  for (std::int32_t index = 0; index < combo.RDTCount(); ++index)
    result->AddItem(MakeRef<TsmCanonicalItem>(combo.GetRDT(index)), false);
  return result;
}

std::string TSMCache::SnomedRelationShipType(const std::string& conceptID,
                                             const std::string& qualifier) {
  TMFQSnomed combo;
  combo.DoRealtionshipTypeSearch(conceptID, qualifier, nullptr, kDefaultServer);
  if (combo.RDTCount() == 0) return kNoRelationship;
  // Only the first row is used. The concept is built directly rather than through
  // CacheConceptFromRDT, because column 9 of a relationship row is the relationship type and a
  // cached copy would later offer it as the preferred name.
  return MakeRef<TsmConcept>(combo.GetRDT(0), false)->RelationshipDisplayString();
}

// CONCEPT rows are collected by identifier, then each PATH row is walked from the root down,
// reusing nodes already there. Paths R, A, B and R, A, C give R with the child A, and A with the
// children B and C. A CONCEPT row must come before the first path that names it, and all paths
// must start at the same root. Without a PATH row the list is empty.
TRef<ISMConceptList> TSMCache::BuildTreeForConcept(const std::string& forConceptID,
                                                   bool conceptAtRoot) {
  TMFQSnomed combo;
  combo.BuildTreeForConcept(forConceptID, conceptAtRoot, kDefaultServer);
  QDLogger().SendString("Return", combo.AsString());
  TRef<ISMConceptList> result = MakeRef<TsmConceptList>();
  std::map<std::string, TRef<IRDT>> rows;
  TRef<ISMConcept> root;
  const auto conceptFor = [&](const std::string& id) {
    const auto found = rows.find(UpperCase(id));
    if (found == rows.end()) HALYARD_ASSERT(false, Format(kDidNotFindRDT, {id}).c_str());
    // Each call makes a new node, so a concept reached through two parents appears as two objects
    // with separate children. Forcing children lets nodes accept and count them without a server
    // fetch; the deepest nodes therefore report isLeaf() false with a ChildCount of 0.
    return TRef<ISMConcept>(MakeRef<TsmConcept>(found->second, true));
  };
  for (std::int32_t index = 0; index < combo.RDTCount(); ++index) {
    TRef<IRDT> row = combo.GetRDT(index);
    const std::string kind = row->GetField_Value(0);
    if (kind == "CONCEPT") {
      rows.emplace(UpperCase(row->GetField_Value(1)), row);
      continue;
    }
    if (kind != "PATH") continue;
    const std::string rootID = row->GetField_Value(1);
    if (!root) {
      root = conceptFor(rootID);
      result->AddConcept(root);
    }
    HALYARD_ASSERT(rootID == root->ConceptID(), kRootNotTheSame);
    TRef<ISMConcept> node = root;
    for (std::int32_t column = 2; column < row->GetField_Count(); ++column) {
      const std::string id = row->GetField_Value(column);
      // The first empty cell ends the path.
      if (id.empty()) break;
      const std::int32_t existing = node->IndexofChild(id);
      if (existing >= 0) {
        node = node->GetChildConcept(existing);
      } else {
        TRef<ISMConcept> child = conceptFor(id);
        node->AddChild(child);
        node = child;
      }
    }
  }
  return result;
}

bool TSMCache::SnomedThreadedQuery(const TRef<ISMQuery>& query,
                                   std::weak_ptr<ISMSearchCountReceiver> receiver) {
  // The query object is shared with the pool thread, not copied, so it should be left unchanged
  // until the search has run.
  return DispatchToGlobalThreadPool(MakeRef<TThreadedQueryObject>(std::move(receiver), query));
}

}  // namespace halyard
