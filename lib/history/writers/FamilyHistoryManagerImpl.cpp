// Writing a patient's family history: the proband's identifiers, the relatives with their
// conditions and genetic loci, and the genetic risks.
#include "history/writers/FamilyHistoryManagerImpl.h"

#include <string>

#include "core/StringList.h"
#include "core/SysUtils.h"
#include "history/family/FamilyHistoryIntf.h"
#include "history/writers/HistoryOBXWriter.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/util/HL7UtilMessages.h"

namespace halyard {
namespace {

// Walks a family history from the top down and appends its facts as OBX segments: the proband's
// identifiers, then each relative followed at once by its own conditions and loci, then the
// genetic risks. Each save method makes its own THistoryOBXWriter, yet they all count on the
// caller's `setID` by reference, so the numbers run on across nested calls. List positions become
// the 1-based numbers in the sub-IDs, which tie a condition or locus back to its relative.
bool FamilyTextGiven(const std::string& text) {
  return !text.empty();
}

// The segment is added for false as well as true, so a "no" is stated and not merely absent.
void WriteFamilyYesNo(THistoryOBXWriter& writer, const TVMRNode& node, bool value,
                      std::initializer_list<int> positions) {
  SetSNOMEDBooleanCE(THistoryOBXWriter::CodedValue(writer.Add(node, positions)), value);
}

void WriteFamilyConditions(THistoryOBXWriter& writer, const TRef<IClinicalGenomicChoices>& choices,
                           int relative) {
  const TVMRFamilyHistoryLayout& family = kVMRFamilyHistory;
  const int count = choices->GetCount();
  for (int position = 0; position < count; ++position) {
    const int condition = position + 1;
    writer.Section(family.ConditionSection, {relative, condition});
    const TRef<IClinicalGenomicChoice> choice =
        Supports<IClinicalGenomicChoice>(choices->Get(position));
    if (!choice) continue;
    writer.Coded(family.ClinicalObservation, choice->GetClinicalObservation(),
                 {relative, condition});
    WriteFamilyYesNo(writer, family.NegationIndicator, choice->GetNegationIndicator(),
                     {relative, condition});
    WriteFamilyYesNo(writer, family.CauseOfDeath, choice->GetCauseOfDeath(), {relative, condition});
    // An estimated age of zero or less counts as not given and uses up no Set ID.
    if (choice->GetDataEstimatedAge() > 0)
      writer.Text(family.DataEstimatedAge, FloatToStr(choice->GetDataEstimatedAge()),
                  {relative, condition});
    const TStringList& loci = choice->GetGeneticLoci();
    // Three positions address a locus: the second locus of the first condition of relative 3 is
    // written with {3, 1, 2}.
    for (int line = 0; line < loci.Count(); ++line)
      writer.Text(family.GeneticLocus, loci[line], {relative, condition, line + 1});
  }
}

}  // namespace

void TFamilyHistoryManager::SaveEntireFamilyHistoryToHL7Model(
    THL7EditingModel& hl7Model, std::int32_t& setID, const TRef<IFamilyHistory>& familyHistory) {
  TRef<IFamilyHistoryManager> manager = MakeRef<TFamilyHistoryManager>();
  manager->SaveFamilyHistoryToHL7Model(hl7Model, setID, familyHistory);
}

void TFamilyHistoryManager::SaveFamilyHistoryToHL7Model(THL7EditingModel& hl7Model,
                                                        std::int32_t& setID,
                                                        const TRef<IFamilyHistory>& familyHistory) {
  if (!familyHistory) return;
  const TVMRFamilyHistoryLayout& family = kVMRFamilyHistory;
  THistoryOBXWriter writer(hl7Model, setID);
  writer.Section(family.Section);
  // Rows are written in this order. Node refers into the layout table, while Text keeps its own
  // string for the length of the loop.
  const struct {
    const TVMRNode& Node;
    std::string Text;
  } identifiers[] = {
      {family.FamilyTreeID, familyHistory->GetRelativeID()},
      {family.NaturalFatherID, familyHistory->GetNaturalFatherID()},
      {family.NaturalMotherID, familyHistory->GetNaturalMotherID()},
  };
  for (const auto& identifier : identifiers)
    if (FamilyTextGiven(identifier.Text)) writer.Text(identifier.Node, identifier.Text);
  const TRef<IRelatives> relatives = familyHistory->GetRelatives();
  // The nested call builds a second writer on the same `setID`. Starting at 10 with two
  // identifiers given, the section takes 10, the identifiers 11 and 12, and the relatives section
  // 13.
  if (relatives && relatives->GetCount() >= 1) SaveRelativesToHL7Model(hl7Model, setID, relatives);
  const TRef<IGeneticRisks> risks = familyHistory->GetGeneticRisks();
  if (risks && risks->GetCount() >= 1) SaveGeneticRisksToHL7Model(hl7Model, setID, risks);
}

// The list must be present. The section is written before the count is read, so it is the caller's
// count check that keeps an empty list from leaving a bare section.
void TFamilyHistoryManager::SaveRelativesToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                                    const TRef<IRelatives>& relatives) {
  const TVMRFamilyHistoryLayout& family = kVMRFamilyHistory;
  THistoryOBXWriter writer(hl7Model, setID);
  writer.Section(family.RelativesSection);
  const int count = relatives->GetCount();
  for (int position = 0; position < count; ++position) {
    const TRef<IRelative> relative = Supports<IRelative>(relatives->Get(position));
    if (!relative) continue;
    const int n = position + 1;
    // Name, relationship and ID are written even when empty; the parents' IDs below are left out
    // when empty.
    writer.Text(family.RelativeName, relative->GetRelativeName(), {n});
    writer.Coded(family.Relationship, relative->GetRelationship(), {n});
    writer.Text(family.RelativeID, relative->GetRelativeID(), {n});
    const std::string fatherID = relative->GetNaturalFatherID();
    if (FamilyTextGiven(fatherID)) writer.Text(family.RelativeFatherID, fatherID, {n});
    const std::string motherID = relative->GetNaturalMotherID();
    if (FamilyTextGiven(motherID)) writer.Text(family.RelativeMotherID, motherID, {n});
    // At most one age is written per relative. One flagged deceased at 72 gets the deceased node
    // with 72, whatever living age is also held.
    if (relative->GetDeceased() && relative->GetDeceasedEstimatedAge() > 0)
      writer.Text(family.DeceasedEstimatedAge, FloatToStr(relative->GetDeceasedEstimatedAge()),
                  {n});
    else if (relative->GetLivingEstimatedAge() > 0)
      writer.Text(family.LivingEstimatedAge, FloatToStr(relative->GetLivingEstimatedAge()), {n});
    const TRef<IClinicalGenomicChoices> choices = relative->GetClinicalGenomicChoices();
    if (choices && choices->GetCount() >= 1) WriteFamilyConditions(writer, choices, n);
  }
}

void TFamilyHistoryManager::SaveGeneticRisksToHL7Model(THL7EditingModel& hl7Model,
                                                       std::int32_t& setID,
                                                       const TRef<IGeneticRisks>& geneticRisks) {
  const TVMRFamilyHistoryLayout& family = kVMRFamilyHistory;
  THistoryOBXWriter writer(hl7Model, setID);
  writer.Section(family.GeneticRisksSection);
  const int count = geneticRisks->GetCount();
  for (int position = 0; position < count; ++position) {
    const TRef<IGeneticRisk> risk = Supports<IGeneticRisk>(geneticRisks->Get(position));
    if (!risk) continue;
    const int r = position + 1;
    writer.Coded(family.DiseaseAssessed, risk->GetGeneticDiseaseAssessed(), {r});
    const TRef<IInputParameters> parameters = risk->GetInputParameters();
    // Exactly one parameter is expected: its nodes are numbered by the risk alone, so a second
    // would share the sub-IDs of the first. With none, or with several, the risk goes out without
    // this section.
    if (parameters && parameters->GetCount() == 1) {
      const TRef<IInputParameter> parameter = Supports<IInputParameter>(parameters->Get(0));
      if (parameter && parameter->Validate()) {
        writer.Section(family.InputParameters, {r});
        const TRef<IHL7CE> algorithm = parameter->GetAlgorithmUsed();
        if (!Trim(algorithm->GetText()).empty()) writer.Coded(family.AlgorithmUsed, algorithm, {r});
        // Zero is a real sensitivity and is written; a negative one counts as not given. The ages
        // above differ, as zero is left out there.
        if (parameter->GetSensitivity() >= 0)
          writer.Text(family.Sensitivity, FloatToStr(parameter->GetSensitivity()), {r});
      }
    }
    const TRef<IDiseaseProbabilities> probabilities = risk->GetProbabilityOfDisease();
    // An absent list counts as no probabilities, so the loop is skipped without a separate null
    // test.
    const int probabilityCount = probabilities ? probabilities->GetCount() : 0;
    for (int entry = 0; entry < probabilityCount; ++entry) {
      const TRef<IDiseaseProbability> probability =
          Supports<IDiseaseProbability>(probabilities->Get(entry));
      if (!probability) continue;
      // Quantity takes no positions and copies units unconditionally, so the text is written here
      // with its {risk, entry} pair, such as {2, 3} for the third probability of risk 2. Units
      // then go into OBX-6 of that same segment, provided their identifier is more than blanks.
      TRef<IOBX> obx = writer.Text(family.ProbabilityOfDisease, FloatToStr(probability->GetRisk()),
                                   {r, entry + 1});
      const TRef<IHL7CE> units = probability->GetProbabilityUnits();
      if (!Trim(units->GetIdentifier()).empty())
        AssignCE(units, obx->GetUnits(), THL7Version::hl7v_unknown);
    }
  }
}

}  // namespace halyard
