// The vocabulary every terminology unit shares: the SNOMED CT top-level hierarchies and attribute
// types with their codes and names, the coding schemes and concept enumerations, the attributes
// that may refine a concept of each hierarchy, and the Verhoeff check of SNOMED CT identifiers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/StringList.h"
#include "core/ebInterface.h"

namespace halyard {

enum class TsmTopLevelConcept : std::int32_t {
  tlNull,
#define HALYARD_SM_TOP_LEVEL(Member, Code, Name, RegisteredName, RegisteredCode) Member,
#include "terminology/ebSMTopLevelConcepts.def"
#undef HALYARD_SM_TOP_LEVEL
};

enum class TsmRelationShip : std::int32_t {
#define HALYARD_SM_RELATIONSHIP(Member, Name, Code) Member,
#include "terminology/ebSMRelationships.def"
#undef HALYARD_SM_RELATIONSHIP
};

enum class TsmCodingScheme : std::int32_t { SNOMEDCT, SNOMEDID, CTV3ID };
enum class TsmRelationShipType : std::int32_t {
  rtDefining,
  rtQualifier,
  rtHistorical,
  rtAdditional,
  rtUnknown
};
enum class TsmRefinability : std::int32_t { rfNotRefinable, rfOptional, rfMandatory, rfUnknown };
// The RF1 concept and description status codes, in code order (misspellings are the release's).
enum class TComponentStatus : std::int32_t {
  csCurrent,
  csRetired,
  csDuplicate,
  csOutdated,
  csAmbiguous,
  csErroneus,
  csLimited,
  csInappropraite,
  csConceptRetired,
  csImplied,
  csMoved,
  csPendingMove,
  csError
};
enum class TSexMatch : std::int32_t { smMale, smFemale, smEither };
// The kind of an ICD-10-AM search.
enum class TTermSearchType : std::int32_t { icdUnspecified, icdProcedure, icdDisease };

inline constexpr const char* kUnknownTopLevelConcept = "Unknown Top Level Concept";
inline constexpr const char* kUnknownRelationshipType = "Unknown relationship type";
// The procedure hierarchy's attributes of laboratory procedures apply below this concept.
inline constexpr const char* kLaboratoryProcedureConcept = "15220000";

class ISMConcept;
class IsmCanonicalList;

// One node of a concept tree: a concept, a concept list or a canonical item.
class ISMTreeData : public virtual IInterface {
 public:
  virtual std::int32_t ChildCount() = 0;
  virtual std::string ConceptID() = 0;
  virtual std::string DisplayString(bool nonTechnical) = 0;
  virtual TRef<ISMConcept> GetChildConcept(std::int32_t index) = 0;
  virtual bool isLeaf() = 0;
};

// A SNOMED CT concept over its reply row. Children, ancestors, synonyms and the short canonical
// form come from the concept cache on first use.
class ISMConcept : public virtual ISMTreeData {
 public:
  virtual std::string FullySpecifiedName() = 0;
  virtual std::int32_t AddChild(const TRef<ISMConcept>& child) = 0;
  virtual TComponentStatus ConceptStatus() = 0;
  virtual std::string CTV3ID() = 0;
  virtual std::string Description(std::int32_t descriptionType) = 0;
  // The identifiers of every ancestor, owned by the concept.
  virtual const TStringList& GetParents() = 0;
  virtual std::int32_t IndexofChild(const std::string& conceptID) = 0;
  // Whether `conceptID` is one of the concept's ancestors.
  virtual bool IsChildOf(const std::string& conceptID) = 0;
  virtual bool IsPrimitive() = 0;
  virtual std::string PreferredName() = 0;
  virtual TRef<IsmCanonicalList> ShortCanonicalForm() = 0;
  virtual std::string SnomedID() = 0;
  virtual std::string TopLevelConcept() = 0;
};

// What a concept row says of the relationship through which the concept was reached.
class ISMRelationShip : public virtual IInterface {
 public:
  virtual std::string GetRelationShipID() = 0;
  virtual TsmRefinability Refinability() = 0;
  virtual std::string RelationshipDisplayString() = 0;
  virtual std::string RelationShipGroup() = 0;
  virtual TsmRelationShipType RelationShipType() = 0;
};

// Concepts keyed by identifier (case ignored), in insertion order; a tree node.
class ISMConceptList : public virtual ISMTreeData {
 public:
  virtual std::int32_t AddConcept(const TRef<ISMConcept>& smConcept) = 0;
  virtual bool DeleteConcept(const std::string& conceptID) = 0;
  virtual std::int32_t Indexof(const std::string& conceptID) = 0;
  virtual std::string Hashvalue() = 0;
  virtual void SetHashvalue(const std::string& value) = 0;
};

class IRDT;
// The rows of a reply (named apart from the data repository's IRDTList).
class ISMRDTList : public virtual IInterface {
 public:
  virtual TRef<IRDT> GetRDT(std::int32_t index) = 0;
  virtual std::int32_t Count() = 0;
};

// One relationship of a concept's definition: relationship, target concept and group.
class IsmCanonicalItem : public virtual IInterface {
 public:
  virtual std::string GetRelationShipID() = 0;
  virtual std::string ConceptID() = 0;
  virtual std::string DisplayString(bool nonTechnical) = 0;
  virtual bool Equals(const TRef<IsmCanonicalItem>& item) = 0;
  // Whether this item is the other or a specialisation of it.
  virtual bool EqualsOrChildOf(const TRef<IsmCanonicalItem>& item) = 0;
  virtual TsmRelationShip GetRelationShip() = 0;
  virtual void SetConceptID(const std::string& value) = 0;
  virtual std::int32_t Group() = 0;
};

// A concept's definition as a list of canonical items.
class IsmCanonicalList : public virtual IInterface {
 public:
  virtual std::int32_t AddItem(const TRef<IsmCanonicalItem>& item, bool replaceWithChild) = 0;
  virtual std::int32_t GetCount() = 0;
  virtual void AddList(const TRef<IsmCanonicalList>& list, bool replaceWithChild) = 0;
  virtual bool ContainsItem(const TRef<IsmCanonicalItem>& item, bool inheritanceEvaluation) = 0;
  virtual void DisplayForm(TStringList& list) = 0;
  virtual bool Equals(const TRef<IsmCanonicalList>& list, bool inheritanceEvaluation) = 0;
  virtual std::string GetDescription() = 0;
  virtual TRef<IsmCanonicalItem> GetItems(std::int32_t index) = 0;
  // Whether the other list describes something at least as specific as this one.
  virtual bool IncludesConcept(const TRef<IsmCanonicalList>& list, bool inheritanceEvaluation) = 0;
  virtual void SetDescription(const std::string& value) = 0;
};

// The member names of the enumerations ("csCurrent", "rfOptional", "rtDefining").
std::string ComponentStatusName(TComponentStatus status);
std::string RefinabilityName(TsmRefinability refinability);
std::string RelationShipTypeName(TsmRelationShipType type);

// ---------------------------------------------------------------------------------------------
// Top-level hierarchies

// The hierarchy's code; "" for tlNull; an ordinal past tlInactive raises ESNOMEDException
// "Unknown Top Level Concept".
std::string TopLevelConceptCode(TsmTopLevelConcept topLevel);
// The hierarchy's display name; "" for tlNull or an ordinal past the table.
std::string TopLevelConceptName(TsmTopLevelConcept topLevel);
// The hierarchy registered under the name (case ignored) or code; tlNull when none is.
TsmTopLevelConcept TopLevelConceptFromName(std::string_view name);
TsmTopLevelConcept TopLevelConceptFromCode(std::string_view code);
std::string TopLevelConceptCodeFromName(std::string_view name);
// Clears the list and adds "<display name>=<code>" per hierarchy.
void GetTopLevelConcepts(TStringList& list);
// Clears the list and adds every registered code (257495001 for the organisms, not 410607006).
void GetTopLevelConceptCodes(TStringList& list);

// ---------------------------------------------------------------------------------------------
// Attribute types

// The attribute's code; "" for rlNull.
std::string RelationshipCode(TsmRelationShip relationship);
// The attribute of a code; rlNull for "" and for a code of none.
TsmRelationShip RelationshipFromCode(std::string_view code);
// The code of the attribute named so (case ignored); "" for "Unknown", "-1" for no attribute.
std::string RelationshipCodeFromName(std::string_view name);
// The name of the first attribute, in name order, whose code is `code`; "" when none has it
// ("Unknown" for "").
std::string RelationshipNameFromCode(std::string_view code);
// Clear the list and add every name, or every code, in name order (case ignored), "Unknown"
// and its empty code included.
void GetRelationshipNames(TStringList& list);
void GetAllRelationshipCodes(TStringList& list);
// Adds the codes of the attributes that may refine a concept of the hierarchy; tlNull first
// clears the list and adds every code. `smConcept` (may be null) matters only to the procedures:
// the laboratory attributes come when it is null or descends from 15220000. An ordinal outside
// the enumeration raises EHL7ParameterError "Unknown relationship type".
void GetAllowedRelationships(TsmTopLevelConcept topLevel, TStringList& list,
                             const TRef<ISMConcept>& smConcept);
void GetAllowedRelationshipsForCode(std::string_view code, TStringList& list);

// ---------------------------------------------------------------------------------------------
// Identifiers

// Whether the text passes the Verhoeff check: decimal digits only, whose check value, walked
// from the last digit, comes to 0. The empty text passes.
bool IsValidSCTID(std::string_view text);

}  // namespace halyard
