/*
 * Holds the conditions recorded for a person and the assessed genetic risks, turns a condition
 * into display text or markup, reads it from JSON and checks the risks. Coded values, loci and
 * parameter lists are made on the first read through their getter, while the text and Validate
 * methods look at the fields directly, so that asking creates nothing. The choices list hands out
 * keys one above the highest in use. A risk list owns its risks and a risk refers back to it
 * weakly, so the two do not keep each other alive.
 */
#include "history/family/ClinicalGenomics.h"

#include <algorithm>

#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "history/family/FamilyHistoryJSON.h"
#include "hl7/HL7EnumsGen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7TypesAssign.h"
#include "json/JSONValueIntf.h"
#include "util/ebConst.h"

namespace halyard {

namespace {

constexpr const char* kNoObservation = "Clinical Observation not defined.";

// The age as the shortest decimal text, with the process's decimal separator.
std::string AgeText(double age) { return FloatToStr(age); }

// The loci joined by commas; a locus that is empty or holds a blank, a control character, a
// comma or a double quote is put in double quotes, its double quotes doubled.
std::string LociCommaText(const TStringList& loci) {
  std::string result;
  for (int index = 0; index < loci.Count(); ++index) {
    const std::string& locus = loci[index];
    if (index > 0) result += ',';
    // The cast matters for text beyond ASCII: where char is signed, a UTF-8 byte such as 0xC3 is
    // negative, would compare as below a blank and would force quotes.
    const bool quote = locus.empty() || std::any_of(locus.begin(), locus.end(), [](char c) {
                         return static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '"';
                       });
    if (!quote) {
      result += locus;
      continue;
    }
    result += '"';
    for (char c : locus) {
      if (c == '"') result += '"';
      result += c;
    }
    result += '"';
  }
  return result;
}

// The elements of a list that serve I, in order.
template <class I>
std::vector<TRef<I>> ElementsOf(TLockedInterfaceList& list) {
  std::vector<TRef<I>> result;
  for (const TRef<IInterface>& item : list.Snapshot())
    if (TRef<I> element = Supports<I>(item)) result.push_back(element);
  return result;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TClinicalGenomicChoice

TClinicalGenomicChoice::~TClinicalGenomicChoice() = default;

TRef<TClinicalGenomicChoice> TClinicalGenomicChoice::CreateWithKey(int key) {
  return MakeRef<TClinicalGenomicChoice>(key);
}

// Members that are absent leave their defaults: not negated, not the cause of death, age 0, no
// loci. Both flags compare the text with "true" without regard to case, so other text, such as "1"
// or "yes", reads as false. The caller sets the key afterwards, since NextKey starts at 1 and
// never hands out 0.
TRef<TClinicalGenomicChoice> TClinicalGenomicChoice::CreateFromJSON(
    const TRef<IJSONObject>& choice) {
  TRef<TClinicalGenomicChoice> result = MakeRef<TClinicalGenomicChoice>(0);
  result->SetClinicalObservation(JSONCodedValue(choice, "clinicalObservation"));
  if (const TRef<IJSONValue> value = JSONValueOf(choice, "negationIndicator"))
    result->SetNegationIndicator(SameText(JSONText(value), "true"));
  if (const TRef<IJSONValue> value = JSONValueOf(choice, "causeOfDeath"))
    result->SetCauseOfDeath(SameText(JSONText(value), "true"));
  double age = 0;
  if (JSONNumber(JSONValueOf(choice, "dataEstimatedAge"), age)) result->SetDataEstimatedAge(age);
  if (const TRef<IJSONArray> loci = JSONArrayMember(choice, "geneticLoci")) {
    for (int index = 0; index < loci->GetCount(); ++index) {
      const TRef<IJSONObject> locus = JSONAsObject(loci->GetElements(index));
      if (const TRef<IJSONValue> value = JSONMember(locus, "value"))
        result->GetGeneticLoci().Add(JSONText(value));
    }
  }
  return result;
}

// Not null even when no observation was set: an empty one is made and kept. After that GetAsString
// and GetAsHTML print the observation's text instead of kNoObservation. ByCondition calls this
// getter too.
TRef<IHL7CE> TClinicalGenomicChoice::GetClinicalObservation() {
  if (!FClinicalObservation) FClinicalObservation = MakeRef<TDefaultCE>();
  return FClinicalObservation;
}

TStringList& TClinicalGenomicChoice::GetGeneticLoci() {
  if (!FGeneticLoci) {
    FGeneticLoci = std::make_unique<TStringList>();
    FGeneticLoci->SetQuoteChar(' ');
  }
  return *FGeneticLoci;
}

// Copies the strings into the list this choice owns. The argument may be that same list, as
// GetGeneticLoci returns it by reference, and Clear would then empty the source before it is read.
void TClinicalGenomicChoice::SetGeneticLoci(const TStringList& value) {
  TStringList& loci = GetGeneticLoci();
  if (&loci == &value) return;
  loci.Clear();
  for (int index = 0; index < value.Count(); ++index) loci.Add(value[index]);
}

// A negated condition stops at its text, so cause of death, age and loci show only for a condition
// that is present. With all of them set the result reads "Cause of Death: Breast cancer (Age:52)
// [Genetic Loci: BRCA1,BRCA2]"; an age of 0 counts as not given.
std::string TClinicalGenomicChoice::GetAsString() {
  if (!FClinicalObservation) return kNoObservation;
  const std::string text = FClinicalObservation->GetText();
  if (FNegationIndicator) return "NOT " + text;
  std::string result = text;
  if (FCauseOfDeath) result = "Cause of Death: " + result;
  if (FDataEstimatedAge > 0) result += " (Age:" + AgeText(FDataEstimatedAge) + ")";
  if (HasLoci()) result += " [Genetic Loci: " + LociCommaText(*FGeneticLoci) + "]";
  return result;
}

std::string TClinicalGenomicChoice::GetAsHTML() {
  if (!FClinicalObservation)
    return std::string("<B><font-color=clRed>") + kNoObservation + "</font-color></B>";
  std::string result =
      "<B><font-color=clBlack>" + FClinicalObservation->GetText() + "</font-color></B>";
  if (FNegationIndicator) return result + "<font-color=clBlue> (Not Present)</font-color>";
  if (FCauseOfDeath) result = "<B><font-color=clRed>Cause of Death: </font-color></B>" + result;
  if (FDataEstimatedAge > 0)
    result += "  <font-color=clBlack>Age: " + AgeText(FDataEstimatedAge) + "</font-color>";
  if (HasLoci())
    result += "  <font-color=clBlack>Genetic Loci: " + LociCommaText(*FGeneticLoci) + "</font-color>";
  return result;
}

void TClinicalGenomicChoice::Copy(const TRef<IClinicalGenomicChoice>& source) {
  if (!source || source.get() == static_cast<IClinicalGenomicChoice*>(this)) return;
  FCauseOfDeath = source->GetCauseOfDeath();
  // The codes are written into this choice's own observation object, so the two choices do not
  // share one.
  AssignCE(source->GetClinicalObservation(), GetClinicalObservation(), THL7Version::hl7v_unknown);
  FDataEstimatedAge = source->GetDataEstimatedAge();
  SetGeneticLoci(source->GetGeneticLoci());
  // The key comes along too: with both choices in one list, ByKey finds just the first.
  FKey = source->GetKey();
  FNegationIndicator = source->GetNegationIndicator();
}

// ---------------------------------------------------------------------------------------------
// TClinicalGenomicChoices

TRef<IClinicalGenomicChoice> TClinicalGenomicChoices::GetChoice(int index) {
  return Supports<IClinicalGenomicChoice>(Get(index));
}

// One above the highest key in the list, and 1 for an empty list: keys 1, 4 and 2 give 5. Gaps are
// not filled, but the highest key is given out again once its choice has been removed.
int TClinicalGenomicChoices::NextKey() {
  int largest = 0;
  for (const auto& choice : ElementsOf<IClinicalGenomicChoice>(*this))
    if (choice->GetKey() > largest) largest = choice->GetKey();
  return largest + 1;
}

TRef<IClinicalGenomicChoice> TClinicalGenomicChoices::ByKey(int key) {
  for (const auto& choice : ElementsOf<IClinicalGenomicChoice>(*this))
    if (choice->GetKey() == key) return choice;
  return nullptr;
}

TRef<IClinicalGenomicChoice> TClinicalGenomicChoices::NewClinicalGenomicChoice() {
  TRef<IClinicalGenomicChoice> choice = TClinicalGenomicChoice::CreateWithKey(NextKey());
  Add(choice);
  return choice;
}

TRef<IClinicalGenomicChoice> TClinicalGenomicChoices::CauseOfDeath() {
  for (const auto& choice : ElementsOf<IClinicalGenomicChoice>(*this))
    if (choice->GetCauseOfDeath()) return choice;
  return nullptr;
}

TRef<IClinicalGenomicChoice> TClinicalGenomicChoices::ByCondition(const std::string& snomedCode) {
  for (const auto& choice : ElementsOf<IClinicalGenomicChoice>(*this)) {
    // A negated choice says that the condition is absent, so it must not answer a search for those
    // who have it.
    if (choice->GetNegationIndicator()) continue;
    const TRef<IHL7CE> observation = choice->GetClinicalObservation();
    if (IsSnomedCodingSystem(observation->GetNameOfCodingSystem()) &&
        SameText(observation->GetIdentifier(), snomedCode))
      return choice;
  }
  return nullptr;
}

void TClinicalGenomicChoices::CreateFromJSON(const TRef<IJSONArray>& choices) {
  if (!choices) return;
  for (int index = 0; index < choices->GetCount(); ++index) {
    const TRef<IJSONObject> object = JSONAsObject(choices->GetElements(index));
    if (!object) continue;
    TRef<TClinicalGenomicChoice> choice = TClinicalGenomicChoice::CreateFromJSON(object);
    // The key is set before the choice joins the list, and NextKey runs again for each object, so
    // entries read into a list whose highest key is 3 get 4, 5 and so on.
    choice->SetKey(NextKey());
    Add(TRef<IClinicalGenomicChoice>(choice));
  }
}

// ---------------------------------------------------------------------------------------------
// Genetic risks

TRef<IHL7CE> TInputParameter::GetAlgorithmUsed() {
  if (!FAlgorithmUsed) FAlgorithmUsed = MakeRef<TDefaultCE>();
  return FAlgorithmUsed;
}

// A new parameter fails, as its sensitivity starts at -1 and no algorithm is held; a sensitivity
// of 0 is already enough.
bool TInputParameter::Validate() {
  return (FAlgorithmUsed && !Trim(FAlgorithmUsed->GetText()).empty()) || FSensitivity >= 0;
}

TRef<IHL7CE> TDiseaseProbability::GetAgeRange() {
  if (!FAgeRange) FAgeRange = MakeRef<TDefaultCE>();
  return FAgeRange;
}

TRef<IHL7CE> TDiseaseProbability::GetProbabilityUnits() {
  if (!FProbabilityUnits) {
    FProbabilityUnits = MakeRef<TDefaultCE>();
    FProbabilityUnits->SetNameOfCodingSystem("ISO+");
  }
  return FProbabilityUnits;
}

double TDiseaseProbability::MaximumRisk() {
  return FProbabilityType == ptPercentageRisk ? 100.0 : 1.0;
}

// Type and units state the same thing twice, so each setter updates the other's field. The risk
// itself is not rescaled: 45 is valid as a percentage but fails Validate after a change to
// probability, whose maximum is 1.
void TDiseaseProbability::SetProbabilityType(TProbabilityType value) {
  FProbabilityType = value;
  GetProbabilityUnits()->SetIdentifier(value == ptPercentageRisk ? "%" : "");
}

void TDiseaseProbability::SetProbabilityUnits(const TRef<IHL7CE>& value) {
  FProbabilityUnits = value;
  if (value) FProbabilityType = value->GetIdentifier() == "%" ? ptPercentageRisk : ptProbability;
}

bool TDiseaseProbability::Validate() {
  return FRisk < 0 || (MinimumRisk() <= FRisk && FRisk <= MaximumRisk());
}

TRef<IInputParameter> TInputParameters::NewInputParameter() {
  TRef<IInputParameter> parameter = MakeRef<TInputParameter>();
  Add(parameter);
  return parameter;
}

bool TInputParameters::Validate() {
  for (const auto& parameter : ElementsOf<IInputParameter>(*this))
    if (!parameter->Validate()) return false;
  return true;
}

TRef<IInputParameter> TInputParameters::GetInputParameter(int index) {
  return Supports<IInputParameter>(Get(index));
}

TRef<IDiseaseProbability> TDiseaseProbabilities::NewDiseaseProbability() {
  TRef<IDiseaseProbability> probability = MakeRef<TDiseaseProbability>();
  Add(probability);
  return probability;
}

bool TDiseaseProbabilities::Validate() {
  for (const auto& probability : ElementsOf<IDiseaseProbability>(*this))
    if (!probability->Validate()) return false;
  return true;
}

TRef<IDiseaseProbability> TDiseaseProbabilities::GetDiseaseProbability(int index) {
  return Supports<IDiseaseProbability>(Get(index));
}

TRef<IHL7CE> TGeneticRisk::GetGeneticDiseaseAssessed() {
  if (!FGeneticDiseaseAssessed) FGeneticDiseaseAssessed = MakeRef<TDefaultCE>();
  return FGeneticDiseaseAssessed;
}

TRef<IInputParameters> TGeneticRisk::GetInputParameters() {
  if (!FInputParameters) FInputParameters = MakeRef<TInputParameters>();
  return FInputParameters;
}

TRef<IDiseaseProbabilities> TGeneticRisk::GetProbabilityOfDisease() {
  if (!FProbabilityOfDisease) FProbabilityOfDisease = MakeRef<TDiseaseProbabilities>();
  return FProbabilityOfDisease;
}

// Does nothing for a risk that has no list. The two references made here keep the list and this
// risk alive until the call returns, even if the list held the last other reference to the risk.
void TGeneticRisk::RemoveFromGeneticRisksList() {
  if (const TRef<IGeneticRisks> list = FGeneticRisks.Get())
    list->DeleteExistingGenericRisk(TRef<IGeneticRisk>(this));
}

// A risk needs its disease, while the two lists are optional: one that was never made counts as
// valid.
bool TGeneticRisk::Validate() {
  if (!FGeneticDiseaseAssessed || Trim(FGeneticDiseaseAssessed->GetText()).empty()) return false;
  if (FInputParameters && !FInputParameters->Validate()) return false;
  if (FProbabilityOfDisease && !FProbabilityOfDisease->Validate()) return false;
  return true;
}

// The parameter added to an empty list is blank and fails its own check, so Validate on the risk
// is false until an algorithm or a sensitivity is filled in.
TRef<IInputParameter> TGeneticRisk::FirstInputParameter() {
  const TRef<IInputParameters> parameters = GetInputParameters();
  if (parameters->GetCount() > 0) return parameters->GetInputParameter(0);
  return parameters->NewInputParameter();
}

TRef<IDiseaseProbability> TGeneticRisk::FirstProbabilityOfDisease() {
  const TRef<IDiseaseProbabilities> probabilities = GetProbabilityOfDisease();
  if (probabilities->GetCount() > 0) return probabilities->GetDiseaseProbability(0);
  return probabilities->NewDiseaseProbability();
}

TGeneticRisks::~TGeneticRisks() { EndLife(); }

TRef<IGeneticRisk> TGeneticRisks::AddNewGeneticRisk() {
  TRef<IGeneticRisk> risk = MakeRef<TGeneticRisk>();
  risk->SetGeneticRisks(TRef<IGeneticRisks>(this));
  Add(risk);
  return risk;
}

int TGeneticRisks::DeleteExistingGenericRisk(const TRef<IGeneticRisk>& geneticRisk) {
  if (!geneticRisk) return -1;
  geneticRisk->SetGeneticRisks(nullptr);
  const int index = IndexOf(geneticRisk);
  if (index >= 0) Delete(index);
  return index;
}

TRef<IGeneticRisk> TGeneticRisks::GetGeneticRisk(int index) {
  return Supports<IGeneticRisk>(Get(index));
}

void TGeneticRisks::SetGeneticRisk(int index, const TRef<IGeneticRisk>& value) {
  Insert(index, value);
}

}  // namespace halyard
