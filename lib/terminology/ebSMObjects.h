// SNOMED CT concepts over the rows of terminology replies, the concept lists that serve as tree
// nodes, the canonical forms with their equality and subsumption tests, and the process-wide
// concept cache (`SMCache()`) that turns the terminology server's queries into those objects and
// keeps them.
//
// A concept row is an RDT whose columns (from 0) are: row kind ("CONCEPT", "PATH"), concept
// identifier, status (RF1 code), fully specified name, CTV3 identifier, legacy SNOMED identifier,
// "1" when primitive, "Y" when it has children, top-level concept, preferred term (or the
// relationship type in relationship rows), refinability, relationship group, -, and the
// attribute through which the concept was reached. A canonical-form row holds the relationship
// and the target concept as "name(identifier)" and the group.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <unordered_map>
#include <vector>

#include "collections/InterfaceMap.h"
#include "core/StringList.h"
#include "core/Exception.h"
#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/model/HL7RDTIntf.h"
#include "hl7/model/HL7SegmentViews.h"
#include "terminology/ReadOnlyCE.h"
#include "terminology/ebSMTypes.h"

namespace halyard {

class TMFQSnomed;

inline constexpr const char* kSnomedRootConcept = "138875005";
inline constexpr const char* kNotFoundConceptID = "-1";
inline constexpr const char* kNoMatchingItems = "No matching items found!";
inline constexpr const char* kSnomedIDNotFound = "SNomed ID %s not found";
inline constexpr const char* kInvalidSnomedID = "Invalid snomed ID";
inline constexpr const char* kDidNotFindRDT = "did not find RDT for %s";
inline constexpr const char* kRootNotTheSame = "Root concept not the same";
inline constexpr const char* kTopLevelConceptsKey = "TOP_LEVEL_CONCEPTS";
inline constexpr const char* kNoRelationship = "No Relationship";
// The shut-down procedure that releases the concept cache.
inline constexpr const char* kSMCacheUnit = "ebSMObjects";
inline constexpr int kSMCacheShutdownPriority = 100;

// The identifier part of a canonical cell: the text between its first "(" and its first ")",
// the whole cell when it has no "(", "" when the ")" is missing or comes first.
std::string CanonicalIdentifierPart(const std::string& cell);
// The text before the first "(", or the whole cell.
std::string CanonicalNamePart(const std::string& cell);

// A read-only concept over its row. Its coded-element view (identifier, preferred term, the
// legacy identifier as coding system) ignores every write. The columns are read once, when the
// concept is made; the lazily fetched parts are filled under the concept's own lock, so threads
// that share a cached concept fetch them once.
class TsmConcept : public TebInterfacedObject,
                   public virtual ISMConcept,
                   public virtual ISMRelationShip,
                   public TReadOnlyCE {
 public:
  // A row for the root concept, or any row with `forceHasChildren`, is written as having
  // children ("Y" in column 7); `forceHasChildren` also stops the concept asking for them.
  TsmConcept(const TRef<IRDT>& row, bool forceHasChildren);
  ~TsmConcept() override;

  // ISMTreeData / ISMConcept
  std::int32_t ChildCount() override;
  std::string ConceptID() override;
  std::string DisplayString(bool nonTechnical) override;
  // No fetch; a concept without a child list fails "Assertion failure".
  TRef<ISMConcept> GetChildConcept(std::int32_t index) override;
  bool isLeaf() override;
  std::string FullySpecifiedName() override;
  std::int32_t AddChild(const TRef<ISMConcept>& child) override;
  TComponentStatus ConceptStatus() override;
  std::string CTV3ID() override;
  // 0 and 1: the preferred name; 2: every synonym, each line ended by CR LF; 3: the fully
  // specified name; others: the first term of that description type, or "".
  std::string Description(std::int32_t descriptionType) override;
  const TStringList& GetParents() override;
  std::int32_t IndexofChild(const std::string& conceptID) override;
  bool IsChildOf(const std::string& conceptID) override;
  bool IsPrimitive() override;
  std::string PreferredName() override;
  TRef<IsmCanonicalList> ShortCanonicalForm() override;
  std::string SnomedID() override;
  std::string TopLevelConcept() override;
  // This concept's short canonical form includes the other's, without inheritance.
  bool IncludesConcept(const TRef<ISMConcept>& other);

  // ISMRelationShip
  std::string GetRelationShipID() override;
  TsmRefinability Refinability() override;
  std::string RelationshipDisplayString() override;
  std::string RelationShipGroup() override;
  TsmRelationShipType RelationShipType() override;

  // IHL7CE
  std::string GetIdentifier() override { return ConceptID(); }
  std::string GetText() override { return PreferredName(); }
  std::string GetNameOfCodingSystem() override { return SnomedID(); }

  const TRef<IRDT>& Row() const { return FRDT; }

 private:
  std::string Column(std::int32_t index) const { return FColumns[static_cast<std::size_t>(index)]; }
  // Asks the cache for the children when the list is empty and retrieval is not suppressed.
  void FetchChildrenIfEmpty();

  TRef<IRDT> FRDT;
  // The columns as read at construction: a row's segment object may not be read from two
  // threads at once, and several concepts of one reply share its message.
  std::vector<std::string> FColumns;
  bool FSuppressChildRetrieve = false;
  // Guards the lazily filled parts; re-entrant because the cache adds the fetched children
  // through AddChild while the fetch holds it.
  std::recursive_mutex FFillLock;
  TRef<class TsmConceptList> FChildren;
  std::unique_ptr<TStringList> FParents;
  TRef<IsmCanonicalList> FShortCanonicalForm;
};

class TsmConceptList : public TebInterfacedObject, public virtual ISMConceptList {
 public:
  explicit TsmConceptList(std::string hashValue = {});

  // The index of a member with the same identifier when there is one (nothing added).
  std::int32_t AddConcept(const TRef<ISMConcept>& smConcept) override;
  bool DeleteConcept(const std::string& conceptID) override;
  std::int32_t Indexof(const std::string& conceptID) override;
  std::int32_t ChildCount() override { return FMembers.Count(); }
  TRef<ISMConcept> GetChildConcept(std::int32_t index) override;
  std::string ConceptID() override { return kNotFoundConceptID; }
  // The hash value, or "Root" without one.
  std::string DisplayString(bool nonTechnical) override;
  bool isLeaf() override { return FMembers.Count() == 0; }
  std::string Hashvalue() override { return FHashvalue; }
  void SetHashvalue(const std::string& value) override { FHashvalue = value; }

 private:
  std::string FHashvalue;
  TInterfaceMap FMembers;
  // The members' identifiers, upper-cased, so adding a list of concepts compares each once
  // rather than with every member before it.
  std::unordered_set<std::string> FMemberIDs;
};

// Every row of a finished terminology query, in reply order.
class TSMRDTList : public TebInterfacedObject, public virtual ISMRDTList {
 public:
  explicit TSMRDTList(TMFQSnomed& combo);
  TRef<IRDT> GetRDT(std::int32_t index) override;
  std::int32_t Count() override { return static_cast<std::int32_t>(FList.size()); }

 private:
  std::vector<TRef<IRDT>> FList;
};

class TsmCanonicalItem : public TebInterfacedObject,
                         public virtual IsmCanonicalItem,
                         public virtual ISMTreeData {
 public:
  explicit TsmCanonicalItem(const TRef<IRDT>& row);
  // A new row naming the relationship and the target concept, fetched through the cache
  // (which raises for an unknown identifier); no group.
  static TRef<TsmCanonicalItem> CreateValued(TsmRelationShip relationShip,
                                             const std::string& conceptID);

  std::string GetRelationShipID() override;
  std::string ConceptID() override;
  // "relationship : concept group(relationship id-concept id)"; the flag is ignored.
  std::string DisplayString(bool nonTechnical) override;
  bool Equals(const TRef<IsmCanonicalItem>& item) override;
  bool EqualsOrChildOf(const TRef<IsmCanonicalItem>& item) override;
  TsmRelationShip GetRelationShip() override;
  void SetConceptID(const std::string& value) override;
  std::int32_t Group() override;
  std::int32_t ChildCount() override { return 0; }
  TRef<ISMConcept> GetChildConcept(std::int32_t) override { return nullptr; }
  bool isLeaf() override { return true; }

 private:
  TRef<IRDT> FRDT;
};

class TsmCanonicalList : public TebInterfacedObject, public virtual IsmCanonicalList {
 public:
  explicit TsmCanonicalList(std::string description = {});

  // With `replaceWithChild`, the first item of the same relationship takes the new concept when
  // that is more specific, and stays when it is more general.
  std::int32_t AddItem(const TRef<IsmCanonicalItem>& item, bool replaceWithChild) override;
  std::int32_t GetCount() override { return static_cast<std::int32_t>(FItems.size()); }
  void AddList(const TRef<IsmCanonicalList>& list, bool replaceWithChild) override;
  bool ContainsItem(const TRef<IsmCanonicalItem>& item, bool inheritanceEvaluation) override;
  void DisplayForm(TStringList& list) override;
  bool Equals(const TRef<IsmCanonicalList>& list, bool inheritanceEvaluation) override;
  std::string GetDescription() override { return FDescription; }
  TRef<IsmCanonicalItem> GetItems(std::int32_t index) override;
  bool IncludesConcept(const TRef<IsmCanonicalList>& list, bool inheritanceEvaluation) override;
  void SetDescription(const std::string& value) override { FDescription = value; }

 private:
  // Every item of this list is in `other` (exactly, or with inheritance).
  bool AllContainedIn(const TRef<IsmCanonicalList>& other, bool inheritanceEvaluation);

  std::string FDescription;
  std::vector<TRef<IsmCanonicalItem>> FItems;
};

// Told, on the pool thread, how many concepts a counted search found. The cache holds it weakly:
// a receiver gone before the count arrives is not told.
class ISMSearchCountReceiver {
 public:
  virtual ~ISMSearchCountReceiver() = default;
  virtual void SearchCounted(std::int32_t count) = 0;
};

// The process-wide concept cache. Concepts enter the concept table by identifier and stay until
// Clear; answered searches keep their identifiers in the query table. One re-entrant lock guards
// both tables and is never held during a server call. Every query goes to "DEFAULT".
class ISMCache : public virtual IInterface {
 public:
  // Unknown identifiers raise EHL7FailedMethod "SNomed ID %s not found"; nothing is cached.
  virtual TRef<ISMConcept> RetrieveConcept(const std::string& conceptID) = 0;
  virtual TRef<ISMAttributeQuery> AttributesQueryObject(const std::string& conceptID) = 0;
  // The root of the tree of paths to the concept, from one reply; the tree is not cached.
  virtual TRef<ISMConceptList> BuildTreeForConcept(const std::string& forConceptID,
                                                   bool conceptAtRoot) = 0;
  // Empties both tables and the reply file cache.
  virtual void Clear() = 0;
  virtual std::int32_t ConceptsCached() = 0;
  // Not found: the placeholder concept.
  virtual TRef<ISMConceptList> LOINCtoSnomed(const std::string& loinc) = 0;
  // Always null.
  virtual TRef<IsmCanonicalList> LongCanonicalForm(const std::string& conceptID) = 0;
  virtual TRef<ISMQuery> QueryObject() = 0;
  // Adds the concept's children to it (nothing for a leaf).
  virtual void RetrieveChildNodes(const TRef<ISMConcept>& smConcept) = 0;
  // Always asks the server: the concept enters the table under its SNOMED CT identifier.
  virtual TRef<ISMConcept> RetrieveConceptByCT_ID(const std::string& ctv3ID) = 0;
  // EHL7ParameterError "Invalid snomed ID" for an identifier failing the check digit.
  virtual TRef<ISMConcept> RetrieveConceptBySnomedID(const std::string& snomedID) = 0;
  virtual TRef<ISMConceptList> RetrieveImmediateParents(const std::string& forConceptID) = 0;
  virtual void RetrieveParents(const TRef<ISMConcept>& smConcept, TStringList& list) = 0;
  virtual TRef<IsmCanonicalList> ShortCanonicalForm(const std::string& conceptID, bool verbose) = 0;
  virtual TRef<ISMConceptList> SnomedAttributeQuery(const TRef<ISMAttributeQuery>& query) = 0;
  // Answered from the query table when the same search (all of it) was answered before; an
  // empty answer is never kept, and gives the placeholder when `useNotFoundOnNullResult`.
  virtual TRef<ISMConceptList> SnomedQuery(const TRef<ISMQuery>& query,
                                           bool useNotFoundOnNullResult) = 0;
  virtual std::string SnomedRelationShipType(const std::string& conceptID,
                                             const std::string& qualifier) = 0;
  // Runs the search on the global thread pool and tells the receiver, held weakly, the count;
  // false, without running it, once the pool has shut down.
  virtual bool SnomedThreadedQuery(const TRef<ISMQuery>& query,
                                   std::weak_ptr<ISMSearchCountReceiver> receiver) = 0;
  virtual TRef<ISMRDTList> SnomedToICD10(const std::string& conceptID) = 0;
  virtual void SynonymOf(const std::string& conceptID, TStringList& list) = 0;
  virtual void SynonymOfSpecific(const std::string& conceptID,
                                 const TStringList& wantedDescriptionTypes, TStringList& list) = 0;
  virtual TRef<ISMConceptList> TopLevelConcepts() = 0;
  virtual std::int32_t WordEquivalents(const std::string& word, TStringList& list) = 0;
};

class TSMCache : public TebInterfacedObject, public virtual ISMCache {
 public:
  TSMCache();
  ~TSMCache() override;

  TRef<ISMConcept> RetrieveConcept(const std::string& conceptID) override;
  TRef<ISMAttributeQuery> AttributesQueryObject(const std::string& conceptID) override;
  TRef<ISMConceptList> BuildTreeForConcept(const std::string& forConceptID,
                                           bool conceptAtRoot) override;
  void Clear() override;
  std::int32_t ConceptsCached() override;
  TRef<ISMConceptList> LOINCtoSnomed(const std::string& loinc) override;
  TRef<IsmCanonicalList> LongCanonicalForm(const std::string&) override { return nullptr; }
  TRef<ISMQuery> QueryObject() override;
  void RetrieveChildNodes(const TRef<ISMConcept>& smConcept) override;
  TRef<ISMConcept> RetrieveConceptByCT_ID(const std::string& ctv3ID) override;
  TRef<ISMConcept> RetrieveConceptBySnomedID(const std::string& snomedID) override;
  TRef<ISMConceptList> RetrieveImmediateParents(const std::string& forConceptID) override;
  void RetrieveParents(const TRef<ISMConcept>& smConcept, TStringList& list) override;
  TRef<IsmCanonicalList> ShortCanonicalForm(const std::string& conceptID, bool verbose) override;
  TRef<ISMConceptList> SnomedAttributeQuery(const TRef<ISMAttributeQuery>& query) override;
  TRef<ISMConceptList> SnomedQuery(const TRef<ISMQuery>& query,
                                   bool useNotFoundOnNullResult) override;
  std::string SnomedRelationShipType(const std::string& conceptID,
                                     const std::string& qualifier) override;
  bool SnomedThreadedQuery(const TRef<ISMQuery>& query,
                           std::weak_ptr<ISMSearchCountReceiver> receiver) override;
  TRef<ISMRDTList> SnomedToICD10(const std::string& conceptID) override;
  void SynonymOf(const std::string& conceptID, TStringList& list) override;
  void SynonymOfSpecific(const std::string& conceptID, const TStringList& wantedDescriptionTypes,
                         TStringList& list) override;
  TRef<ISMConceptList> TopLevelConcepts() override;
  std::int32_t WordEquivalents(const std::string& word, TStringList& list) override;

  TRef<ISMConcept> InternalRetrieveConcept(const std::string& conceptID, TsmCodingScheme scheme);
  // The search a query-table miss runs; its row count.
  virtual std::int32_t ExecuteConceptSearch(TMFQSnomed& combo, const TRef<ISMQuery>& query);

 private:
  TRef<ISMConcept> CacheConceptFromRDT(const TRef<IRDT>& row);
  static TRef<ISMConcept> NotFoundConcept();
  // Every row of the reply, in order, enters the concept table and the list.
  void AddCachedConcepts(TMFQSnomed& combo, const TRef<ISMConceptList>& list);
  // Answers from the query table under `key`, else runs `search` and keeps a non-empty answer.
  template <class Search>
  TRef<ISMConceptList> CachedSearch(const std::string& key, const std::string& hashValue,
                                    bool useNotFound, Search&& search);

  std::recursive_mutex FLock;
  // Upper-cased query key to the identifiers of the reply, in reply order.
  std::unordered_map<std::string, std::vector<std::string>> FQueryCache;
  // Upper-cased concept identifier to the first concept built for it; FConceptEntries counts
  // every concept entered, a second one for an identifier included.
  std::unordered_map<std::string, TRef<ISMConcept>> FConceptCache;
  std::int32_t FConceptEntries = 0;
};

// The process's concept cache, made on first use.
TRef<ISMCache> SMCache();
// Drops the process's concept cache; the next SMCache() makes a new one.
void ReleaseSMCache();
// The key of a search in the query table: the reply file cache's key of its QRD, so searches
// differing in anything the server reads are told apart.
std::string SMQueryKey(const TRef<ISMQuery>& query);

}  // namespace halyard
