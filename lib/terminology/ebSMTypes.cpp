// The SNOMED CT vocabulary tables and their look-ups, and the Verhoeff check.
#include "terminology/ebSMTypes.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <map>
#include <vector>

#include "core/CharClass.h"
#include "core/StrCase.h"
#include "terminology/TerminologyExceptions.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

// One hierarchy with two pairs of columns. Code and Name are what the look-ups answer for a
// member, while RegisteredName and RegisteredCode are the keys by which a member is found from
// text. The pairs can differ, so a code given out by TopLevelConceptCode need not be one that
// TopLevelConceptFromCode finds.
struct TTopLevelRow {
  TsmTopLevelConcept Member;
  const char* Code;
  const char* Name;
  const char* RegisteredName;
  const char* RegisteredCode;
};

// The enumeration is expanded from the same .def, so the rows stand in member order. The
// enumeration has tlNull in front and the table has no row for it, so the member with ordinal n is
// row n - 1.
constexpr TTopLevelRow kTopLevelRows[] = {
#define HALYARD_SM_TOP_LEVEL(Member, Code, Name, RegisteredName, RegisteredCode) \
  {TsmTopLevelConcept::Member, Code, Name, RegisteredName, RegisteredCode},
#include "terminology/ebSMTopLevelConcepts.def"
#undef HALYARD_SM_TOP_LEVEL
};

struct TRelationshipRow {
  TsmRelationShip Member;
  const char* Name;
  const char* Code;
};

constexpr TRelationshipRow kRelationshipRows[] = {
#define HALYARD_SM_RELATIONSHIP(Member, Name, Code) {TsmRelationShip::Member, Name, Code},
#include "terminology/ebSMRelationships.def"
#undef HALYARD_SM_RELATIONSHIP
};

// Serves as the upper bound of the valid ordinals, which holds as long as tlInactive is the last
// entry of the .def. A hierarchy added after it would be treated as out of range by TopLevelRow
// and refused by TopLevelConceptCode.
constexpr std::int32_t kLastTopLevel = static_cast<std::int32_t>(TsmTopLevelConcept::tlInactive);

// The look-ups, built once; never changed afterwards, so every thread reads them unlocked.
struct TSMTables {
  std::map<std::string, TsmTopLevelConcept, std::less<>> ByName;  // upper-cased names
  std::map<std::string, TsmTopLevelConcept, std::less<>> ByCode;
  // Keys are kept as written, so this look-up is exact, whereas the two maps above need their
  // argument upper-cased first. The transparent std::less<> lets find take a string_view without
  // building a string.
  std::map<std::string, TsmRelationShip, std::less<>> RelationshipByCode;
  // Rows in name order, case ignored.
  std::vector<const TRelationshipRow*> Pairs;

  // emplace leaves an existing key alone, so where two rows share a key the one that comes first
  // in the .def wins.
  TSMTables() {
    for (const TTopLevelRow& row : kTopLevelRows) {
      ByName.emplace(UpperCase(row.RegisteredName), row.Member);
      ByCode.emplace(UpperCase(row.RegisteredCode), row.Member);
    }
    for (const TRelationshipRow& row : kRelationshipRows) {
      RelationshipByCode.emplace(row.Code, row.Member);
      // The pointers stay valid because the rows are a constant array with static lifetime.
      Pairs.push_back(&row);
    }
    // The sort is stable so that names differing only in case keep their .def order, which fixes
    // the row that a first-match search through Pairs finds.
    std::stable_sort(Pairs.begin(), Pairs.end(), [](const auto* a, const auto* b) {
      return CompareText(a->Name, b->Name) < 0;
    });
  }
};

// The tables are built on the first call. The language guarantees that a local static is
// initialised once even when several threads arrive together, so no lock is needed here either.
const TSMTables& Tables() {
  static const TSMTables tables;
  return tables;
}

// Null stands for tlNull and for any ordinal outside the table, and callers must test for it.
// Ordinal 1 gives row 0.
const TTopLevelRow* TopLevelRow(TsmTopLevelConcept topLevel) {
  const std::int32_t ordinal = static_cast<std::int32_t>(topLevel);
  if (ordinal < 1 || ordinal > kLastTopLevel) return nullptr;
  return &kTopLevelRows[ordinal - 1];
}

// Appends without clearing, so GetAllowedRelationships can call it twice for one hierarchy.
void AddCodes(TStringList& list, std::initializer_list<TsmRelationShip> relationships) {
  for (TsmRelationShip relationship : relationships) list.Add(RelationshipCode(relationship));
}

// The standard Verhoeff tables: multiplication in the dihedral group D5, and the permutation
// applied once more for each place further from the end.
constexpr std::uint8_t kVerhoeffD[10][10] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 0, 6, 7, 8, 9, 5}, {2, 3, 4, 0, 1, 7, 8, 9, 5, 6},
    {3, 4, 0, 1, 2, 8, 9, 5, 6, 7}, {4, 0, 1, 2, 3, 9, 5, 6, 7, 8}, {5, 9, 8, 7, 6, 0, 4, 3, 2, 1},
    {6, 5, 9, 8, 7, 1, 0, 4, 3, 2}, {7, 6, 5, 9, 8, 2, 1, 0, 4, 3}, {8, 7, 6, 5, 9, 3, 2, 1, 0, 4},
    {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}};
// Eight rows are enough because the permutation repeats after eight steps: 0 goes to 1, 5, 8, 9,
// 4, 2, 7 and then back to 0. That is why the place is taken modulo 8.
constexpr std::uint8_t kVerhoeffP[8][10] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 5, 7, 6, 2, 8, 3, 0, 9, 4}, {5, 8, 0, 3, 7, 9, 6, 1, 4, 2},
    {8, 9, 1, 6, 0, 4, 3, 5, 2, 7}, {9, 4, 5, 3, 1, 2, 6, 8, 7, 0}, {4, 2, 8, 6, 5, 7, 3, 9, 0, 1},
    {2, 7, 9, 3, 8, 0, 6, 4, 1, 5}, {7, 0, 4, 6, 9, 1, 3, 2, 5, 8}};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Top-level hierarchies

std::string TopLevelConceptCode(TsmTopLevelConcept topLevel) {
  // Only ordinals above the last raise. tlNull and negative ordinals pass this test and come out
  // as an empty string through the null row.
  if (static_cast<std::int32_t>(topLevel) > kLastTopLevel)
    throw ESNOMEDException(kUnknownTopLevelConcept);
  const TTopLevelRow* row = TopLevelRow(topLevel);
  return row ? row->Code : "";
}

std::string TopLevelConceptName(TsmTopLevelConcept topLevel) {
  const TTopLevelRow* row = TopLevelRow(topLevel);
  return row ? row->Name : "";
}

// Searches the registered names, not the display names that TopLevelConceptName answers. The
// argument must go through the same UpperCase as the keys did, or the look-up would miss.
TsmTopLevelConcept TopLevelConceptFromName(std::string_view name) {
  const auto& byName = Tables().ByName;
  const auto found = byName.find(UpperCase(name));
  return found == byName.end() ? TsmTopLevelConcept::tlNull : found->second;
}

TsmTopLevelConcept TopLevelConceptFromCode(std::string_view code) {
  const auto& byCode = Tables().ByCode;
  const auto found = byCode.find(UpperCase(code));
  return found == byCode.end() ? TsmTopLevelConcept::tlNull : found->second;
}

// A name that is not registered becomes tlNull and so yields an empty string, not an exception.
// The result is the Code column, not the registered code.
std::string TopLevelConceptCodeFromName(std::string_view name) {
  return TopLevelConceptCode(TopLevelConceptFromName(name));
}

void GetTopLevelConcepts(TStringList& list) {
  list.Clear();
  for (const TTopLevelRow& row : kTopLevelRows) list.AddPair(row.Name, row.Code);
}

// Lists the codes that TopLevelConceptFromCode accepts, unlike GetTopLevelConcepts, which pairs
// the names with the Code column.
void GetTopLevelConceptCodes(TStringList& list) {
  list.Clear();
  for (const TTopLevelRow& row : kTopLevelRows) list.Add(row.RegisteredCode);
}

// ---------------------------------------------------------------------------------------------
// Attribute types

std::string RelationshipCode(TsmRelationShip relationship) {
  // Compares members instead of indexing by ordinal, so a value outside the enumeration simply
  // finds no row.
  for (const TRelationshipRow& row : kRelationshipRows)
    if (row.Member == relationship) return row.Code;
  return {};
}

TsmRelationShip RelationshipFromCode(std::string_view code) {
  const auto& byCode = Tables().RelationshipByCode;
  const auto found = byCode.find(code);
  return found == byCode.end() ? TsmRelationShip::rlNull : found->second;
}

// A caller must compare with "-1" to detect an unknown name, since an empty result belongs to an
// attribute that was found.
std::string RelationshipCodeFromName(std::string_view name) {
  for (const TRelationshipRow* row : Tables().Pairs)
    if (SameText(row->Name, name)) return row->Code;
  return "-1";
}

// Walks the rows in name order, while RelationshipFromCode uses the map filled in .def order. If
// two attributes shared a code, the two functions could settle on different ones.
std::string RelationshipNameFromCode(std::string_view code) {
  for (const TRelationshipRow* row : Tables().Pairs)
    if (code == row->Code) return row->Name;
  return {};
}

void GetRelationshipNames(TStringList& list) {
  list.Clear();
  for (const TRelationshipRow* row : Tables().Pairs) list.Add(row->Name);
}

// Adds in the same order as GetRelationshipNames, since both walk Pairs, so the nth code added
// belongs to the nth name added.
void GetAllRelationshipCodes(TStringList& list) {
  list.Clear();
  for (const TRelationshipRow* row : Tables().Pairs) list.Add(row->Code);
}

// Except for tlNull, the codes are appended to whatever the list already holds, so a caller
// reusing a list must clear it first.
void GetAllowedRelationships(TsmTopLevelConcept topLevel, TStringList& list,
                             const TRef<ISMConcept>& smConcept) {
  using enum TsmRelationShip;
  switch (topLevel) {
    case TsmTopLevelConcept::tlNull:
      GetAllRelationshipCodes(list);
      return;
    case TsmTopLevelConcept::tlBodyStructure:
      AddCodes(list, {rlLaterality, rlPartOf});
      return;
    case TsmTopLevelConcept::tlContextDependant:
      AddCodes(list, {rlAssociatedEtiologicFinding, rlFindingContext, rlTemporalContext,
                      rlSubjectOfInformation, rlAssociatedProcedure, rlProcedureContext,
                      rlSubjectRelationship});
      return;
    case TsmTopLevelConcept::tlClinicalFinding:
      AddCodes(list,
               {rlFindingSite, rlAfter, rlDueTo, rlAssociatedWith, rlCausativeAgent,
                rlAssociatedMorphology, rlSeverity, rlOnset, rlCourse, rlEpisodicity, rlInterprets,
                rlHasInterpretation, rlPathologicalProcess, rlHasDefinitionalManifestation,
                rlOccurrence, rlStage, rlSubjectOfInformation});
      return;
    case TsmTopLevelConcept::tlPharmProduct:
    case TsmTopLevelConcept::tlPhysicalObject:
      AddCodes(list, {rlHasActiveIngredient});
      return;
    case TsmTopLevelConcept::tlProcedure:
      AddCodes(list, {rlProcedureSite,
                      rlProcedureSiteDirect,
                      rlProcedureSiteIndirect,
                      rlProcedureDevice,
                      rlDirectDevice,
                      rlIndirectDevice,
                      rlProcedureMorphology,
                      rlDirectMorphology,
                      rlIndirectMorphology,
                      rlMethod,
                      rlDirectSubstance,
                      rlUsing,
                      rlAccess,
                      rlApproach,
                      rlPriority,
                      rlHasFocus,
                      rlHasIntent,
                      rlRecipientCategory,
                      rlAccessInstrument,
                      rlRevisionStatus,
                      rlHasSpecimen});
      // The null test comes first so that IsChildOf is never called without a concept. A null
      // concept therefore gets the wider answer, 25 codes instead of 21.
      if (!smConcept || smConcept->IsChildOf(kLaboratoryProcedureConcept))
        AddCodes(list, {rlComponent, rlProperty, rlScaleType, rlTimeAspect});
      return;
    case TsmTopLevelConcept::tlSpecimen:
      AddCodes(list, {rlSpecimenProcedure, rlSpecimenSourceTopography, rlSpecimenSourceMorphology,
                      rlSpecimenSubstance, rlSpecimenSourceIdentity});
      return;
    // Hierarchies without a case of their own leave the switch here and add nothing. The check
    // below then separates them from ordinals that are no member at all.
    default:
      break;
  }
  const std::int32_t ordinal = static_cast<std::int32_t>(topLevel);
  if (ordinal < 0 || ordinal > kLastTopLevel)
    ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7ParameterError>(),
                                      kUnknownRelationshipType);
}

// A code that is not registered maps to tlNull, so the list is cleared and receives every
// attribute. As no concept is passed, a procedure code brings the laboratory attributes too.
void GetAllowedRelationshipsForCode(std::string_view code, TStringList& list) {
  GetAllowedRelationships(TopLevelConceptFromCode(code), list, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Identifiers

bool IsValidSCTID(std::string_view text) {
  // Example: 15220000 is read from its last digit, and the check value runs through 0, 1, 6, 3, 8,
  // 0, 0, 0, so the text passes. Only the digits and this value are tested, not the length.
  std::uint8_t check = 0;
  std::size_t place = 0;
  for (auto at = text.rbegin(); at != text.rend(); ++at, ++place) {
    // Must come before the table access, because it keeps the column index within 0 to 9.
    if (!IsAsciiDigit(*at)) return false;
    // The running value has to be the row and the permuted digit the column, since the
    // multiplication is not commutative: row 1, column 5 holds 6, but row 5, column 1 holds 9.
    check = kVerhoeffD[check][kVerhoeffP[place % 8][*at - '0']];
  }
  return check == 0;
}

}  // namespace halyard

namespace halyard {

namespace {

// N is deduced from the array, so the accepted range follows the number of names. An ordinal
// outside it gives an empty string.
template <std::size_t N>
std::string NameAt(const char* const (&names)[N], std::int32_t ordinal) {
  // The sign is tested before the cast, which would turn a negative ordinal into a huge index.
  return ordinal >= 0 && static_cast<std::size_t>(ordinal) < N ? names[ordinal] : "";
}

}  // namespace

std::string ComponentStatusName(TComponentStatus status) {
  // Indexed by ordinal, so the names must stay in the order of TComponentStatus: csDuplicate is 2
  // and picks the third entry. A member inserted in the enumeration needs its name at the same
  // position here.
  static const char* const kNames[] = {
      "csCurrent",  "csRetired",     "csDuplicate",     "csOutdated",       "csAmbiguous",
      "csErroneus", "csLimited",     "csInappropraite", "csConceptRetired", "csImplied",
      "csMoved",    "csPendingMove", "csError"};
  return NameAt(kNames, static_cast<std::int32_t>(status));
}

std::string RefinabilityName(TsmRefinability refinability) {
  static const char* const kNames[] = {"rfNotRefinable", "rfOptional", "rfMandatory", "rfUnknown"};
  return NameAt(kNames, static_cast<std::int32_t>(refinability));
}

std::string RelationShipTypeName(TsmRelationShipType type) {
  // Follows the order of TsmRelationShipType, and the two must be changed together.
  static const char* const kNames[] = {"rtDefining", "rtQualifier", "rtHistorical", "rtAdditional",
                                       "rtUnknown"};
  return NameAt(kNames, static_cast<std::int32_t>(type));
}

}  // namespace halyard
