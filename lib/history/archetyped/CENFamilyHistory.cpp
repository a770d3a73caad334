// Reading the family-history section of an archetyped clinical-history message, and the
// family-history model made from it.
#include "history/archetyped/CENFamilyHistory.h"

#include <utility>

#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "history/family/ClinicalGenomics.h"
#include "history/family/FamilyHistoryImpl.h"
#include "history/family/RelationshipCalculator.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/util/HL7UtilCompare.h"
#include "html/vmr/VMRLayout.h"

namespace halyard {
namespace {

const TVMRFamilyHistoryLayout& Family() {
  return kVMRFamilyHistory;
}

// Fills the target in place instead of replacing it, so the target must already exist. The model
// ends up with its own coded value, separate from the one that belongs to the message.
void CopyFamilyCE(const TRef<IHL7CE>& source, const TRef<IHL7CE>& target) {
  AssignCE(source, target, THL7Version::hl7v_unknown);
}

}  // namespace

// Returns false both for an absent value and for text that is no number, so a caller cannot tell
// the two apart. Only EConvertError is caught: a node of another data type still raises
// EInvalidCast through here.
bool TCENFamilyItem::TolerantDouble(const std::string& path, double& value) const {
  try {
    return GetDoubleValue(path, value);
  } catch (const EConvertError&) {
    // Callers may pass a variable that still holds an earlier reading. PopulateRelative reuses one
    // for both ages: after a deceased age of 71, an unreadable living age must come out as 0, not
    // as 71.
    value = 0;
    // Without a framework log the value is still read as absent, just silently.
    if (const TRef<IebLog> log = FrameworkLog())
      log->SendString(llInfo, Format(kFamilyNumberReadAsAbsent, {path}), "");
    return false;
  }
}

// ---------------------------------------------------------------------------------------------
// Conditions

TCENClinicalObservation::TCENClinicalObservation(IInterface* container,
                                                 TRef<IArchetypedMessageReader> reader,
                                                 std::int32_t relativeIndex,
                                                 std::int32_t observationIndex)
    : TCENFamilyItem(container, std::move(reader)),
      FRelativeIndex(relativeIndex),
      FObservationIndex(observationIndex) {}

// The stored indexes count from 0 and the message's repeats from 1: relative 0, observation 2 is
// read at {1, 3}.
std::string TCENClinicalObservation::Path(const TVMRNode& node) const {
  return VMRNodeSubID(node, {FRelativeIndex + 1, FObservationIndex + 1});
}

// Age, flags, observation and loci are all written whether or not the message has them, so nothing
// the condition held before survives the call.
void TCENClinicalObservation::PopulateCondition(const TRef<IClinicalGenomicChoice>& condition) {
  HALYARD_ASSERT(condition, "PopulateCondition: no condition");
  double age = 0;
  condition->SetDataEstimatedAge(0);
  if (TolerantDouble(Path(Family().DataEstimatedAge), age)) condition->SetDataEstimatedAge(age);
  TRef<IHL7CE> flag;
  // An absent flag ends up false, the same as a present one that IsSNOMEDTrueCE does not accept.
  // The model does not keep the difference.
  condition->SetCauseOfDeath(false);
  if (CauseOfDeath(flag)) condition->SetCauseOfDeath(IsSNOMEDTrueCE(flag));
  condition->SetNegationIndicator(false);
  if (NegationIndicator(flag)) condition->SetNegationIndicator(IsSNOMEDTrueCE(flag));
  // The empty coded value is attached before the read, so a condition without an observation gets
  // an empty value and not null. The copy below is made after the hand-over and reaches the
  // condition through this same object.
  TRef<IHL7CE> observation = MakeRef<TDefaultCE>();
  condition->SetClinicalObservation(observation);
  TRef<IHL7CE> read;
  if (ClinicalObservation(read)) CopyFamilyCE(read, observation);
  TStringList loci;
  const std::int32_t count = GeneticLocusCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const std::string locus = GetGeneticLocus(index);
    // Blank loci are dropped, so positions in the list need not match repeat numbers: with three
    // repeats and the second blank, the third lands at position 1. Trim serves only the test; the
    // text is stored untrimmed.
    if (!Trim(locus).empty()) loci.Add(locus);
  }
  condition->SetGeneticLoci(loci);
}

std::int32_t TCENClinicalObservation::GeneticLocusCount() {
  return ChildCount(
      VMRListSubID(Family().GeneticLocus, {FRelativeIndex + 1, FObservationIndex + 1}));
}
bool TCENClinicalObservation::ClinicalObservation(TRef<IHL7CE>& value) {
  return GetCEValue(Path(Family().ClinicalObservation), value);
}
bool TCENClinicalObservation::NegationIndicator(TRef<IHL7CE>& value) {
  return GetCEValue(Path(Family().NegationIndicator), value);
}
bool TCENClinicalObservation::CauseOfDeath(TRef<IHL7CE>& value) {
  return GetCEValue(Path(Family().CauseOfDeath), value);
}
// PopulateCondition does not come through here but reads the same node with TolerantDouble, so a
// change of node has to be made in both places.
bool TCENClinicalObservation::DataEstimatedAge(double& value) {
  return GetDoubleValue(Path(Family().DataEstimatedAge), value);
}
// The index is not checked against the repeats, unlike in GetClinicalObservation; one past the end
// gives "". For relative 0, observation 1, locus 2 the path indexes are {1, 2, 3}.
std::string TCENClinicalObservation::GetGeneticLocus(std::int32_t index) {
  std::string locus;
  GetStringValue(
      VMRNodeSubID(Family().GeneticLocus, {FRelativeIndex + 1, FObservationIndex + 1, index + 1}),
      locus);
  return locus;
}

// ---------------------------------------------------------------------------------------------
// Relatives

TCENRelative::TCENRelative(IInterface* container, TRef<IArchetypedMessageReader> reader,
                           std::int32_t relativeIndex)
    : TCENFamilyItem(container, std::move(reader)), FRelativeIndex(relativeIndex) {}

// Worked out on each call, so SetRelativeIndex redirects the next read. Condition readers already
// handed out keep the index they were made with.
std::string TCENRelative::Path(const TVMRNode& node) const {
  return VMRNodeSubID(node, {FRelativeIndex + 1});
}

// The results of the text and age reads are ignored on purpose: an absent read resets its out
// parameter to "" or 0, and that default is stored. This is also what lets text and age be reused
// without carrying a value over.
void TCENRelative::PopulateRelative(const TRef<IRelative>& relative) {
  HALYARD_ASSERT(relative, "PopulateRelative: no relative");
  std::string text;
  RelativeName(text);
  relative->SetRelativeName(text);
  double age = 0;
  TolerantDouble(Path(Family().DeceasedEstimatedAge), age);
  relative->SetDeceasedEstimatedAge(age);
  TolerantDouble(Path(Family().LivingEstimatedAge), age);
  relative->SetLivingEstimatedAge(age);
  RelativeID(text);
  relative->SetRelativeID(text);
  NaturalFatherID(text);
  relative->SetNaturalFatherID(text);
  NaturalMotherID(text);
  relative->SetNaturalMotherID(text);
  TRef<IHL7CE> relationship;
  // The gender is not read from the message but derived from the relationship code. Without a
  // relationship, both keep what the relative already had.
  if (Relationship(relationship)) {
    CopyFamilyCE(relationship, relative->GetRelationship());
    relative->SetGender(
        TRelationshipCalculator::GenderFromSnomedCode(relationship->GetIdentifier()));
  }
  const TRef<IClinicalGenomicChoices> conditions = relative->GetClinicalGenomicChoices();
  const std::int32_t count = ClinicalGenomicChoiceCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const TRef<ICENClinicalObservation> entry = GetClinicalObservation(index);
    // The key is taken from the same list the condition then joins, and each condition is added
    // before the next key is asked for.
    TRef<TClinicalGenomicChoice> condition =
        TClinicalGenomicChoice::CreateWithKey(conditions->NextKey());
    conditions->Add(condition);
    entry->PopulateCondition(condition);
  }
}

// Counts the same list that GetClinicalObservation checks, so indexes from 0 to count - 1 are
// accepted there.
std::int32_t TCENRelative::ClinicalGenomicChoiceCount() {
  return ChildCount(VMRListSubID(Family().ConditionSection, {FRelativeIndex + 1}));
}
bool TCENRelative::RelativeName(std::string& value) {
  return GetStringValue(Path(Family().RelativeName), value);
}
bool TCENRelative::Relationship(TRef<IHL7CE>& value) {
  return GetCEValue(Path(Family().Relationship), value);
}
bool TCENRelative::RelativeID(std::string& value) {
  return GetStringValue(Path(Family().RelativeID), value);
}
bool TCENRelative::NaturalFatherID(std::string& value) {
  return GetStringValue(Path(Family().RelativeFatherID), value);
}
bool TCENRelative::NaturalMotherID(std::string& value) {
  return GetStringValue(Path(Family().RelativeMotherID), value);
}
bool TCENRelative::DeceasedEstimatedAge(double& value) {
  return GetDoubleValue(Path(Family().DeceasedEstimatedAge), value);
}
bool TCENRelative::LivingEstimatedAge(double& value) {
  return GetDoubleValue(Path(Family().LivingEstimatedAge), value);
}

TRef<ICENClinicalObservation> TCENRelative::GetClinicalObservation(std::int32_t index) {
  const std::string listPath = VMRListSubID(Family().ConditionSection, {FRelativeIndex + 1});
  // Built before the check because the text carries both positions, 1-based: relative 0 with index
  // 2 reports "RelativeIndex: 1 Index: 3".
  const std::string message = Format(kInvalidRelativeObservation, {FRelativeIndex + 1, index + 1});
  // Called only for its check, which raises when the repeat does not exist.
  RepeatPath(listPath, index, message.c_str());
  return MakeRef<TCENClinicalObservation>(nullptr, FReader, FRelativeIndex, index);
}

// ---------------------------------------------------------------------------------------------
// Genetic risks

TCENGeneticRisk::TCENGeneticRisk(IInterface* container, TRef<IArchetypedMessageReader> reader,
                                 std::int32_t geneticRiskIndex)
    : TCENFamilyItem(container, std::move(reader)), FGeneticRiskIndex(geneticRiskIndex) {}

// The second index is fixed at 1, so each value of a risk comes from the first repeat at that
// level. Risk index 2 is read at {3, 1}.
std::string TCENGeneticRisk::Path(const TVMRNode& node) const {
  return VMRNodeSubID(node, {FGeneticRiskIndex + 1, 1});
}

// Unlike PopulateCondition, this writes no defaults: an absent value leaves the risk's field as it
// was. FamilyHistoryViewModel passes a newly added risk each time.
void TCENGeneticRisk::PopulateGeneticRisk(const TRef<IGeneticRisk>& geneticRisk) {
  HALYARD_ASSERT(geneticRisk, "PopulateGeneticRisk: no genetic risk");
  TRef<IHL7CE> coded;
  if (GeneticDiseaseAssessed(coded)) CopyFamilyCE(coded, geneticRisk->GetGeneticDiseaseAssessed());
  if (GeneticAlgorithmUsed(coded))
    CopyFamilyCE(coded, geneticRisk->FirstInputParameter()->GetAlgorithmUsed());
  double sensitivity = 0;
  // Sensitivity is set only when a number was read, so unreadable text leaves the field untouched
  // instead of storing 0.
  if (TolerantDouble(Path(Family().Sensitivity), sensitivity))
    geneticRisk->FirstInputParameter()->SetSensitivity(sensitivity);
  double risk = 0;
  TRef<IHL7CE> units;
  // This read does not go through TolerantDouble, so an exception from it reaches the caller and
  // ends the building of the model. The early return skips everything below, so any value read
  // independently of the probability belongs above it.
  if (!ProbabilityOfDisease(risk, units)) return;
  const TRef<IDiseaseProbability> probability = geneticRisk->FirstProbabilityOfDisease();
  probability->SetRisk(risk);
  CopyFamilyCE(units, probability->GetProbabilityUnits());
}

bool TCENGeneticRisk::GeneticDiseaseAssessed(TRef<IHL7CE>& value) {
  return GetCEValue(Path(Family().DiseaseAssessed), value);
}
bool TCENGeneticRisk::GeneticAlgorithmUsed(TRef<IHL7CE>& value) {
  return GetCEValue(Path(Family().AlgorithmUsed), value);
}
bool TCENGeneticRisk::Sensitivity(double& value) {
  return GetDoubleValue(Path(Family().Sensitivity), value);
}
bool TCENGeneticRisk::ProbabilityOfDisease(double& value, TRef<IHL7CE>& units) {
  return GetDoubleValueWithUnits(Path(Family().ProbabilityOfDisease), value, units);
}

// ---------------------------------------------------------------------------------------------
// The section

TRef<IFamilyHistory> TCENFamilyHistory::FamilyHistoryViewModel() {
  // Built from scratch on each call; an exception from any entry leaves the caller without a
  // model, not with a partial one.
  TRef<TFamilyHistory> proband = MakeRef<TFamilyHistory>();
  std::string text;
  PatientFamilyTreeID(text);
  proband->SetRelativeID(text);
  NaturalFatherID(text);
  proband->SetNaturalFatherID(text);
  NaturalMotherID(text);
  proband->SetNaturalMotherID(text);
  const TRef<IRelatives> relatives = proband->GetRelatives();
  const std::int32_t relativeCount = RelativeCount();
  for (std::int32_t index = 0; index < relativeCount; ++index) {
    const TRef<ICENRelative> entry = GetRelative(index);
    // One relative is added per repeat, with no matching by ID: two repeats with the same ID give
    // two relatives.
    entry->PopulateRelative(relatives->AddNewRelative());
  }
  const TRef<IGeneticRisks> risks = proband->GetGeneticRisks();
  const std::int32_t riskCount = GeneticRiskCount();
  for (std::int32_t index = 0; index < riskCount; ++index) {
    const TRef<ICENGeneticRisk> entry = GetGeneticRisk(index);
    entry->PopulateGeneticRisk(risks->AddNewGeneticRisk());
  }
  return proband;
}

// The relatives are counted by the list of the name node. GetRelative checks its index against
// that same list, so the two must change together.
std::int32_t TCENFamilyHistory::RelativeCount() {
  return ChildCount(VMRListSubID(Family().RelativeName));
}
// The proband occurs once, so its nodes are read by their plain SubID, with no repeat index to
// fill in.
bool TCENFamilyHistory::PatientFamilyTreeID(std::string& value) {
  return GetStringValue(std::string(Family().FamilyTreeID.SubID), value);
}
bool TCENFamilyHistory::NaturalFatherID(std::string& value) {
  return GetStringValue(std::string(Family().NaturalFatherID.SubID), value);
}
bool TCENFamilyHistory::NaturalMotherID(std::string& value) {
  return GetStringValue(std::string(Family().NaturalMotherID.SubID), value);
}
// Takes a 0-based index: with three relatives, 0 to 2 are accepted and 3 raises. The new reader
// shares this section's message reader and adds the 1 itself when it forms a path.
TRef<ICENRelative> TCENFamilyHistory::GetRelative(std::int32_t index) {
  RepeatPath(VMRListSubID(Family().RelativeName), index, kInvalidRelativeIndex);
  return MakeRef<TCENRelative>(nullptr, FReader, index);
}
// Risks are counted by the list of the assessed disease, which GetGeneticRisk also checks against.
std::int32_t TCENFamilyHistory::GeneticRiskCount() {
  return ChildCount(VMRListSubID(Family().DiseaseAssessed));
}
TRef<ICENGeneticRisk> TCENFamilyHistory::GetGeneticRisk(std::int32_t index) {
  RepeatPath(VMRListSubID(Family().DiseaseAssessed), index, kInvalidGeneticRiskIndex);
  return MakeRef<TCENGeneticRisk>(nullptr, FReader, index);
}

}  // namespace halyard
