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

// A SNOMED CT concept, as far as the shared vocabulary needs one: its subsumption test.
class ISMConcept : public virtual IInterface {
 public:
  // Whether `conceptID` is one of the concept's ancestors.
  virtual bool IsChildOf(const std::string& conceptID) = 0;
};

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
