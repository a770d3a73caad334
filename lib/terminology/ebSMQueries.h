// The search criteria terminology look-ups pass around: a concept search with its child-of,
// parent-of and qualifier criteria, and an attribute query on one concept. Each is written into
// and read back from the QRD of a terminology query and yields the hash that keys the caches.
#pragma once

#include <cstdint>
#include <string>

#include "core/StringList.h"
#include "core/ebInterface.h"
#include "hl7/model/HL7SegmentViews.h"

namespace halyard {

inline constexpr const char* kConceptSearchQueryID = "CONCEPT_SEARCH";
inline constexpr const char* kFindAttributesQueryID = "FIND_ATTRIBUTES";
inline constexpr std::int32_t kDefaultMaxMatches = 500;

// One child-of or parent-of criterion.
class TsmRelationOf : public TebInterfacedObject, public virtual IsmRelationOf {
 public:
  TsmRelationOf(std::string conceptID, bool negate)
      : FConceptID(std::move(conceptID)), FNegate(negate) {}
  std::string GetConceptID() override { return FConceptID; }
  void SetConceptID(const std::string& value) override { FConceptID = value; }
  bool GetNegate() override { return FNegate; }
  void SetNegate(bool value) override { FNegate = value; }
  // The concept, "-", "True" or "False".
  std::string HashString() override;

 private:
  std::string FConceptID;
  bool FNegate = false;
};

// One qualifier criterion: the results have (wanted) or lack the attribute with that target.
class TsmQualifier : public TebInterfacedObject, public virtual ISMQualifier {
 public:
  TsmQualifier(std::string relationship, std::string relationshipTo, bool wanted)
      : FRelationship(std::move(relationship)),
        FRelationshipTo(std::move(relationshipTo)),
        FWanted(wanted) {}
  std::string GetRelationshipTo() override { return FRelationshipTo; }
  void SetRelationshipTo(const std::string& value) override { FRelationshipTo = value; }
  std::string GetRelationShip() override { return FRelationship; }
  void SetRelationShip(const std::string& value) override { FRelationship = value; }
  bool GetWanted() override { return FWanted; }
  void SetWanted(bool value) override { FWanted = value; }

 private:
  std::string FRelationship;
  std::string FRelationshipTo;
  bool FWanted = true;
};

// A concept search. Criteria handed out (GetChildOf, GetParentOf, GetQualifier) are copies; an
// index outside the list raises the list's index error.
class TsmQuery : public TebInterfacedObject, public virtual ISMQuery {
 public:
  // With a QRD (may be null), read from it.
  explicit TsmQuery(const TRef<IQRD>& qrd = nullptr);

  std::string GetParentTopLevelConcept() override { return FParentTopLevelConcept; }
  void SetParentTopLevelConcept(const std::string& value) override {
    FParentTopLevelConcept = value;
  }
  void AddChildof(const std::string& conceptID, bool negate) override;
  void AddParentof(const std::string& conceptID, bool negate) override;
  // Kept as "<relationship>=<target>" with its wanted flag.
  void AddQualifierCriteria(bool wanted, const std::string& relationShipID,
                            const std::string& relationShipToID) override;
  std::int32_t ChildOfCount() override { return FChildOf.Count(); }
  void ClearQualifiers() override { FQualifierList.Clear(); }
  TRef<ISMQuery> Clone() override;
  TRef<IsmRelationOf> GetChildOf(std::int32_t index) override;
  TStringList GetDescriptionTypes() override { return FDescriptionTypes; }
  // The description types wanted, for the caller to fill; with any, the query is written in its
  // short form.
  TStringList& DescriptionTypes() { return FDescriptionTypes; }
  bool GetIncludeOutDatedConcepts() override { return FIncludeOutDatedConcepts; }
  void SetIncludeOutDatedConcepts(bool value) override { FIncludeOutDatedConcepts = value; }
  std::int32_t GetMaxMatches() override { return FMaxMatches; }
  void SetMaxMatches(std::int32_t value) override { FMaxMatches = value; }
  TRef<IsmRelationOf> GetParentOf(std::int32_t index) override;
  TRef<ISMQualifier> GetQualifier(std::int32_t index) override;
  bool GetRetrieveMinimalSet() override { return FRetrieveMinimalSet; }
  void SetRetrieveMinimalSet(bool value) override { FRetrieveMinimalSet = value; }
  std::string GetSearchString() override { return FSearchString; }
  void SetSearchString(const std::string& value) override { FSearchString = value; }
  bool GetWantPrimitive() override { return FWantPrimitive; }
  void SetWantPrimitive(bool value) override { FWantPrimitive = value; }
  // The MD5 of Rawhash as 32 lower-case digits.
  std::string HashValue() override;
  // A child-of or a qualifier criterion (parent-of criteria do not count).
  bool HaveNonStringSearchParameters() override;
  // False only with no hierarchy, no child-of or qualifier criterion and outdated concepts
  // included.
  bool HaveWhereClause() override;
  std::int32_t ParentofCount() override { return FParentof.Count(); }
  std::int32_t QualifierCount() override { return FQualifierList.Count(); }
  // The search text, child-of criteria, hierarchy, qualifiers (without their wanted flags),
  // description types, flags and query ID; not the parent-of criteria or the maximum.
  std::string Rawhash() override;
  // No parent-of and no qualifier criteria: the local database can answer it.
  bool SQLiteAble() override;
  void WriteToQRD(const TRef<IQRD>& qrd) override;
  void ReadFromQRD(const TRef<IQRD>& qrd);
  const std::string& QueryID() const { return FQueryID; }

  // HashValue of a query read from the QRD.
  static std::string HashFromQRD(const TRef<IQRD>& qrd);

 private:
  // Criteria are the lists' items; an item's object is 1 when it is negated (for a qualifier:
  // not wanted), else null.
  TStringList FChildOf;
  TStringList FDescriptionTypes;
  TStringList FParentof;
  bool FIncludeOutDatedConcepts = false;
  std::int32_t FMaxMatches = kDefaultMaxMatches;
  std::string FParentTopLevelConcept;
  TStringList FQualifierList;
  bool FRetrieveMinimalSet = false;
  bool FWantPrimitive = true;
  std::string FSearchString;
  std::string FQueryID = kConceptSearchQueryID;
};

// The attributes of one concept: all of them, the given relationship codes, or the defining
// ones, optionally down the concept's whole definition.
class TsmAttributeQuery : public TebInterfacedObject, public virtual ISMAttributeQuery {
 public:
  explicit TsmAttributeQuery(const TRef<IQRD>& qrd = nullptr);

  std::string GetConcept() override { return FConcept; }
  void SetConcept(const std::string& value) override { FConcept = value; }
  bool GetDefiningRelationShip() override { return FDefiningRelationShip; }
  void SetDefiningRelationShip(bool value) override { FDefiningRelationShip = value; }
  bool GetRecursive() override { return FRecursive; }
  void SetRecursive(bool value) override { FRecursive = value; }
  TStringList GetRelationShips() override { return FRelationShips; }
  // Copies the list.
  void SetRelationShips(const TStringList& value) { FRelationShips.Assign(value); }
  std::string HashValue() override;
  std::string Rawhash() override;
  void ReadFromQRD(const TRef<IQRD>& qrd) override;
  void WriteToQRD(const TRef<IQRD>& qrd) override;

 private:
  std::string FConcept;
  bool FDefiningRelationShip = false;
  bool FRecursive = false;
  TStringList FRelationShips;
};

}  // namespace halyard
