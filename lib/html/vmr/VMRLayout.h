// The node layout of the clinical-history record ("HL7V2-VMR.v1"): per node its OBX-4 sub-ID,
// value type, observation identifier (OBX-3) and, for a section, the concept it carries as its
// value. The history writers lay the record out by these tables, and its readers and the renderer
// find the nodes by them, so each code and text is spelled here once.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "hl7/util/HL7UtilMessages.h"

namespace halyard {

// The archetype identifier of the record's root.
inline constexpr const char* kHL7V2VMRArchetypeID = "HL7V2-VMR.v1";

// A coded element as the layout writes it; the components not listed stay empty.
struct TVMRCode {
  constexpr TVMRCode(std::string_view identifier = {}, std::string_view text = {},
                     std::string_view codingSystem = {}, std::string_view altIdentifier = {},
                     std::string_view altCodingSystem = {})
      : Identifier(identifier),
        Text(text),
        CodingSystem(codingSystem),
        AltIdentifier(altIdentifier),
        AltCodingSystem(altCodingSystem) {}

  std::string_view Identifier;
  std::string_view Text;
  std::string_view CodingSystem;
  std::string_view AltIdentifier;
  std::string_view AltCodingSystem;
};

struct TVMRNode {
  constexpr TVMRNode(std::string_view subID, std::string_view valueType, TVMRCode identifier,
                     TVMRCode sectionValue = {})
      : SubID(subID), ValueType(valueType), Identifier(identifier), SectionValue(sectionValue) {}

  // Each "#" stands for the 1-based position of an entry in its list (VMRNodeSubID).
  std::string_view SubID;
  std::string_view ValueType;
  TVMRCode Identifier;
  // The concept a section node carries as its coded value; empty for the other nodes.
  TVMRCode SectionValue;
};

inline constexpr char kVMRPositionMark = '#';
inline constexpr std::string_view kVMRClusterCode = "CLUSTER";

// The observation identifier of every section node.
inline constexpr TVMRCode kVMRClusterIdentifier = {"70949-3", "", kLOINCCodingSystem,
                                                   kVMRClusterCode, kArchetypeEntryAltCodingSystem};

constexpr TVMRNode VMRSectionNode(std::string_view subID, TVMRCode sectionConcept) {
  return {subID, "CE", kVMRClusterIdentifier, sectionConcept};
}

// The sub-ID with each "#" replaced, in order, by the next of `positions` in decimal digits; a
// "#" beyond the positions given stays as it is.
std::string VMRNodeSubID(const TVMRNode& node, std::initializer_list<int> positions = {});
// The sub-ID of the list that holds a repeated node: its sub-ID up to the last "#", without the
// "." before it, with the earlier "#" replaced as VMRNodeSubID does ("1.10.1.#.2" gives
// "1.10.1"). A node without "#" gives its own sub-ID.
std::string VMRListSubID(const TVMRNode& node, std::initializer_list<int> positions = {});

// ---- Past illnesses (".2") and procedures (".3") --------------------------------------------

struct TVMRPastIllnessLayout {
  TVMRNode Section, Illness, TemporalContext, Dates, Notes;
};

inline constexpr TVMRPastIllnessLayout kVMRPastIllness = {
    VMRSectionNode("1.2", {"417662000", "History of Past Illness", "SCT"}),
    {"1.2.1.#.1", "CE", {"11349-8", "Past Illness", "LN", "404684003", "SCT"}},
    {"1.2.1.#.2", "CE", {"408731000", "Temporal Context", "SCT"}},
    {"1.2.1.#.3", "DR", {"11368-8", "Illness Dates", "LN"}},
    {"1.2.1.#.4", "FT", {"8251-1", "Notes on Illness", "LN"}},
};

struct TVMRProceduresLayout {
  TVMRNode Section, Procedure, Notes;
};

inline constexpr TVMRProceduresLayout kVMRProcedures = {
    VMRSectionNode("1.3", {"416940007", "Procedures", "SCT"}),
    {"1.3.1.#.1", "CE", {"29300-1", "Procedure Performed", "LN", "71388002", "SCT"}},
    {"1.3.1.#.2", "FT", {"8251-1", "Notes on Procedure", "LN"}},
};

// ---- Family history (".4") ------------------------------------------------------------------

// The proband's identifiers, the relatives (each with its conditions and their genetic loci) and
// the family's genetic risks. The list nodes "1.4.4.1", "1.4.4.1.#", "1.4.5.1" and "1.4.5.1.#"
// have no segment of their own. The first "#" is the relative or the risk, the next the
// condition or the probability, the last the locus.
struct TVMRFamilyHistoryLayout {
  TVMRNode Section, FamilyTreeID, NaturalFatherID, NaturalMotherID;
  TVMRNode RelativesSection, RelativeName, Relationship, RelativeID, RelativeFatherID,
      RelativeMotherID, DeceasedEstimatedAge, LivingEstimatedAge;
  TVMRNode ConditionSection, ClinicalObservation, NegationIndicator, CauseOfDeath,
      DataEstimatedAge, GeneticLocus;
  TVMRNode GeneticRisksSection, DiseaseAssessed, InputParameters, AlgorithmUsed, Sensitivity,
      ProbabilityOfDisease;
};

inline constexpr TVMRFamilyHistoryLayout kVMRFamilyHistory = {
    VMRSectionNode("1.4", {"57177007", "Family History", "SCT"}),
    {"1.4.1", "ST", {"74027-4", "Patients Family Tree ID", "LN", "422549004", "SCT"}},
    {"1.4.2", "ST", {"74026-6", "Natural Father ID", "LN", "396278008", "SCT"}},
    {"1.4.3", "ST", {"74025-8", "Natural Mother ID", "LN", "396278008", "SCT"}},
    VMRSectionNode("1.4.4", {"224086007", "Relatives", "SCT"}),
    {"1.4.4.1.#.1", "ST", {"54138-3", "Relative Name", "LN"}},
    {"1.4.4.1.#.2", "CE", {"44767-2", "Relationship", "LN", "408732007", "SCT"}},
    {"1.4.4.1.#.3", "ST", {"74024-1", "Relative ID", "LN"}},
    {"1.4.4.1.#.4", "ST", {"74026-6", "Natural Father ID", "LN", "396278008", "SCT"}},
    {"1.4.4.1.#.5", "ST", {"74025-8", "Natural Mother ID", "LN", "396278008", "SCT"}},
    {"1.4.4.1.#.6", "NM", {"39016-1", "Deceased Estimated Age", "LN", "420259009", "SCT"}},
    {"1.4.4.1.#.7", "NM", {"21612-7", "Living Estimated Age", "LN"}},
    VMRSectionNode("1.4.4.1.#.8.#", {"74042-3", "Clinical Genomic Choice", "LN"}),
    {"1.4.4.1.#.8.#.1", "CE", {"74023-3", "Clinical Observation", "LN"}},
    {"1.4.4.1.#.8.#.2", "CE", {"74022-5", "Negation Indicator", "LN"}},
    {"1.4.4.1.#.8.#.3", "CE", {"54112-8", "Cause of Death", "LN", "184305005", "SCT"}},
    {"1.4.4.1.#.8.#.4", "ST", {"54115-1", "Data Estimated Age", "LN"}},
    {"1.4.4.1.#.8.#.5.#", "ST", {"48018-6", "Genetic Loci", "LN"}},
    VMRSectionNode("1.4.5", {"106221001", "Genetic Risks", "SCT"}),
    {"1.4.5.1.#.1", "CE", {"51967-8", "Genetic Disease Assessed", "LN"}},
    VMRSectionNode("1.4.5.1.#.2", {"73983-9", "Input Parameters", "LN"}),
    {"1.4.5.1.#.2.1", "CE", {"74021-7", "Genetic Algorithm Used", "LN"}},
    {"1.4.5.1.#.2.2", "NM", {"74020-9", "Sensitivity", "LN"}},
    {"1.4.5.1.#.3.#", "NM", {"74019-1", "Probability of Disease", "LN"}},
};

// ---- Pregnancy history (".5") ---------------------------------------------------------------

struct TVMRPregnancyLayout {
  TVMRNode Section, Gravida, Parity, Miscarriages, Terminations;
};

inline constexpr TVMRPregnancyLayout kVMRPregnancy = {
    VMRSectionNode("1.5", {"118185001", "Pregnancy History", "SCT"}),
    {"1.5.1", "NM", {"11996-6", "Gravida", "LN", "161732006", "SCT"}},
    {"1.5.2", "NM", {"11977-6", "Parity", "LN", "364325004", "SCT"}},
    {"1.5.3", "NM", {"11614-5", "Miscarriages", "LN", "248989003", "SCT"}},
    {"1.5.4", "NM", {"11613-7", "Terminations", "LN", "252114001", "SCT"}},
};

// ---- Social history (".6"), substance use (".7") and exercise (".8") ------------------------

struct TVMRSocialLayout {
  TVMRNode Section, Situation;
};

inline constexpr TVMRSocialLayout kVMRSocial = {
    VMRSectionNode("1.6", {"160476009", "Social History", "SCT"}),
    {"1.6.1", "FT", {"10166-7", "Social Situation", "LN", "365448001", "SCT"}},
};

inline constexpr TVMRNode kVMRSubstanceUseSection =
    VMRSectionNode("1.7", {"409069009", "Substance Use", "SCT"});

struct TVMRSmokingLayout {
  TVMRNode Section, SmokerType, Consumption, LifetimeIntake, DateCeased;
};

inline constexpr TVMRSmokingLayout kVMRSmoking = {
    VMRSectionNode("1.7.1", {"365981007", "Smoking History", "SCT"}),
    {"1.7.1.1", "CE", {"11367-0", "Tobacco use and exposure", "LN", "229819007", "SCT"}},
    {"1.7.1.2", "NM", {"63858-5", "Tobacco smoking consumption", "LN", "266918002", "SCT"}},
    {"1.7.1.3", "NM", {"74011-8", "Lifetime Intake", "LN", "401201003", "SCT"}},
    {"1.7.1.4", "DT", {"74010-0", "Date Ceased", "LN", "160625004", "SCT"}},
};

struct TVMRAlcoholLayout {
  TVMRNode Section, IntakeType, LastDrank, ThirtyDaySection, DaysConsumed, DrinksPerDrinkingDay,
      AverageDailyIntake, MaximumDailyDrinks, YearsConsumed, AbuseOrDependence;
};

inline constexpr TVMRAlcoholLayout kVMRAlcohol = {
    VMRSectionNode("1.7.2", {"228273003", "Alcohol Intake", "SCT"}),
    {"1.7.2.1", "CE", {"11331-6", "Alcohol Intake", "LN", "160573003", "SCT"}},
    {"1.7.2.2", "DT", {"74014-2", "Last Drank Alcohol", "LN", "228329000", "SCT"}},
    // A LOINC code under the coding system "SCT", as peers read it.
    VMRSectionNode("1.7.2.3", {"73983-9", "30 day quantity and frequency", "SCT"}),
    {"1.7.2.3.1", "NM", {"63597-9", "Number of days alcohol consumed", "LN"}},
    {"1.7.2.3.2", "NM",
     {"63598-7", "Standard drinks per day on a drinking day in last 30 days", "LN"}},
    {"1.7.2.4", "NM", {"74013-4", "Average Daily Alcohol Intake", "LN", "443315005", "SCT"}},
    {"1.7.2.5", "NM", {"63591-2", "Maximum Daily Standard Drinks", "LN", "442547005", "SCT"}},
    {"1.7.2.6", "NM", {"74012-6", "Years Alcohol Consumed", "LN", "228330005", "SCT"}},
    {"1.7.2.7", "CE",
     {"74043-1", "Alcohol abuse or dependence (eg DSM IV)", "LN", "15167005", "SCT"}},
};

struct TVMROtherSubstanceLayout {
  TVMRNode Section, DrugMisuse;
};

inline constexpr TVMROtherSubstanceLayout kVMROtherSubstance = {
    VMRSectionNode("1.7.3", {"363908000", "Other substance Use", "SCT"}),
    {"1.7.3.1.#", "CE", {"228366006", "Drug misuse details", "SCT"}},
};

struct TVMRExerciseLayout {
  TVMRNode Section, CurrentlyExercising, ExerciseType, TimeSpent;
};

inline constexpr TVMRExerciseLayout kVMRExercise = {
    VMRSectionNode("1.8", {"266930008", "Exercise History", "SCT"}),
    {"1.8.1", "CE", {"74008-4", "Currently Exercising", "LN", "365993003", "SCT"}},
    {"1.8.2", "CE", {"55410-5", "Exercise Type", "LN", "61686008", "SCT"}},
    {"1.8.3", "NM", {"74009-2", "Time Spent Exercising", "LN", "228450008", "SCT"}},
};

// ---- Alerts (".10") -------------------------------------------------------------------------

struct TVMRAlertsLayout {
  TVMRNode Section, AlertType, Active, SpecificAlert, ReportedBy, RecordedDate;
};

// The section's concept and the specific alert share the LOINC code "44944-7".
inline constexpr TVMRAlertsLayout kVMRAlerts = {
    VMRSectionNode("1.10", {"44944-7", "Alerts", "LN", "103764000", "SCT"}),
    {"1.10.1.#.1", "CE", {"74018-3", "Alert Type", "LN"}},
    {"1.10.1.#.2", "CE", {"74017-5", "Active", "LN"}},
    {"1.10.1.#.3", "CE", {"44944-7", "Specific Alert", "LN"}},
    {"1.10.1.#.4", "CE", {"48766-0", "Reported by", "LN"}},
    {"1.10.1.#.5", "DT", {"74015-9", "Recorded date", "LN"}},
};

}  // namespace halyard
