// The conditions recorded for a person of a family history (clinical genomic choices) and the
// assessed genetic risks of the family, with their texts and validation.
#pragma once

#include <memory>
#include <string>

#include "collections/LockedInterfaceList.h"
#include "core/StringList.h"
#include "history/family/FamilyHistoryIntf.h"
#include "history/family/WeakReference.h"

namespace halyard {

class IJSONObject;

class TClinicalGenomicChoice : public TebInterfacedObject, public virtual IClinicalGenomicChoice {
 public:
  TClinicalGenomicChoice() = default;
  explicit TClinicalGenomicChoice(int key) : FKey(key) {}
  ~TClinicalGenomicChoice() override;

  static TRef<TClinicalGenomicChoice> CreateWithKey(int key);
  // Reads one choice of the document; the key stays 0. A null object gives an empty choice.
  static TRef<TClinicalGenomicChoice> CreateFromJSON(const TRef<IJSONObject>& choice);

  // "Clinical Observation not defined." while no observation is held; otherwise the text, with
  // "NOT " in front when negated, else with the cause of death, the age and the loci.
  std::string GetAsString() override;
  // The same as markup for a label that understands bold and font-colour tags.
  std::string GetAsHTML() override;
  bool GetCauseOfDeath() override { return FCauseOfDeath; }
  TRef<IHL7CE> GetClinicalObservation() override;
  double GetDataEstimatedAge() override { return FDataEstimatedAge; }
  TStringList& GetGeneticLoci() override;
  int GetKey() override { return FKey; }
  bool GetNegationIndicator() override { return FNegationIndicator; }
  void SetCauseOfDeath(bool value) override { FCauseOfDeath = value; }
  void SetClinicalObservation(const TRef<IHL7CE>& value) override { FClinicalObservation = value; }
  void SetDataEstimatedAge(double value) override { FDataEstimatedAge = value; }
  void SetGeneticLoci(const TStringList& value) override;
  void SetKey(int value) override { FKey = value; }
  void SetNegationIndicator(bool value) override { FNegationIndicator = value; }
  void Copy(const TRef<IClinicalGenomicChoice>& source) override;

 private:
  bool HasLoci() const { return FGeneticLoci && FGeneticLoci->Count() > 0; }

  bool FCauseOfDeath = false;
  TRef<IHL7CE> FClinicalObservation;
  double FDataEstimatedAge = 0;
  std::unique_ptr<TStringList> FGeneticLoci;
  int FKey = 0;
  bool FNegationIndicator = false;
};

class TClinicalGenomicChoices : public TLockedInterfaceList,
                                public virtual IClinicalGenomicChoices {
 public:
  int NextKey() override;
  TRef<IClinicalGenomicChoice> ByKey(int key) override;
  TRef<IClinicalGenomicChoice> NewClinicalGenomicChoice() override;
  TRef<IClinicalGenomicChoice> CauseOfDeath() override;
  bool HasCauseOfDeath() override { return static_cast<bool>(CauseOfDeath()); }
  // A choice that is not negated, coded in a SNOMED CT coding system with that identifier
  // (compared without regard to case).
  bool HasCondition(const std::string& snomedCode) override {
    return static_cast<bool>(ByCondition(snomedCode));
  }
  TRef<IClinicalGenomicChoice> ByCondition(const std::string& snomedCode) override;
  // Appends every object of the array as a new choice keyed by NextKey; other elements are
  // skipped.
  void CreateFromJSON(const TRef<IJSONArray>& choices) override;
  TRef<IClinicalGenomicChoice> GetChoice(int index) override;
};

// ---------------------------------------------------------------------------------------------
// Genetic risks

class TInputParameter : public TebInterfacedObject, public virtual IInputParameter {
 public:
  TRef<IHL7CE> GetAlgorithmUsed() override;
  double GetSensitivity() override { return FSensitivity; }
  void SetAlgorithmUsed(const TRef<IHL7CE>& value) override { FAlgorithmUsed = value; }
  void SetSensitivity(double value) override { FSensitivity = value; }
  // An algorithm text that is not blank, or a sensitivity of 0 or more.
  bool Validate() override;

 private:
  TRef<IHL7CE> FAlgorithmUsed;
  double FSensitivity = -1.0;
};

class TDiseaseProbability : public TebInterfacedObject, public virtual IDiseaseProbability {
 public:
  TRef<IHL7CE> GetAgeRange() override;
  TProbabilityType GetProbabilityType() override { return FProbabilityType; }
  // Made on the first read with the coding system "ISO+".
  TRef<IHL7CE> GetProbabilityUnits() override;
  double GetRisk() override { return FRisk; }
  double MinimumRisk() override { return 0.0; }
  // 100 for a percentage risk, else 1.
  double MaximumRisk() override;
  void SetAgeRange(const TRef<IHL7CE>& value) override { FAgeRange = value; }
  // Also sets the units' identifier: "%" for a percentage risk, else empty.
  void SetProbabilityType(TProbabilityType value) override;
  // Also sets the type: a percentage risk for the units "%", else a probability.
  void SetProbabilityUnits(const TRef<IHL7CE>& value) override;
  void SetRisk(double value) override { FRisk = value; }
  // A negative risk (not given), or one between MinimumRisk and MaximumRisk.
  bool Validate() override;

 private:
  TRef<IHL7CE> FAgeRange;
  TProbabilityType FProbabilityType = ptProbability;
  TRef<IHL7CE> FProbabilityUnits;
  double FRisk = 0;
};

class TInputParameters : public TLockedInterfaceList, public virtual IInputParameters {
 public:
  TRef<IInputParameter> NewInputParameter() override;
  bool Validate() override;
  TRef<IInputParameter> GetInputParameter(int index) override;
};

class TDiseaseProbabilities : public TLockedInterfaceList, public virtual IDiseaseProbabilities {
 public:
  TRef<IDiseaseProbability> NewDiseaseProbability() override;
  bool Validate() override;
  TRef<IDiseaseProbability> GetDiseaseProbability(int index) override;
};

class TGeneticRisk : public TebInterfacedObject, public virtual IGeneticRisk {
 public:
  TRef<IHL7CE> GetGeneticDiseaseAssessed() override;
  TRef<IGeneticRisks> GetGeneticRisks() override { return FGeneticRisks.Get(); }
  TRef<IInputParameters> GetInputParameters() override;
  TRef<IDiseaseProbabilities> GetProbabilityOfDisease() override;
  void SetGeneticDiseaseAssessed(const TRef<IHL7CE>& value) override {
    FGeneticDiseaseAssessed = value;
  }
  void SetGeneticRisks(const TRef<IGeneticRisks>& value) override { FGeneticRisks.Set(value); }
  void SetInputParameters(const TRef<IInputParameters>& value) override {
    FInputParameters = value;
  }
  void SetProbabilityOfDisease(const TRef<IDiseaseProbabilities>& value) override {
    FProbabilityOfDisease = value;
  }
  void RemoveFromGeneticRisksList() override;
  // A disease text that is not blank, and the lists valid where they were made.
  bool Validate() override;
  TRef<IInputParameter> FirstInputParameter() override;
  TRef<IDiseaseProbability> FirstProbabilityOfDisease() override;

 private:
  TRef<IHL7CE> FGeneticDiseaseAssessed;
  TWeakRef<IGeneticRisks> FGeneticRisks;
  TRef<IInputParameters> FInputParameters;
  TRef<IDiseaseProbabilities> FProbabilityOfDisease;
};

class TGeneticRisks : public TLockedInterfaceList, public TLifeAnchored, public virtual IGeneticRisks {
 public:
  TGeneticRisks() { AnchorTo(this); }
  ~TGeneticRisks() override;
  // Cuts the weak references to it once its count is 0.
  std::int32_t _Release() override { return ReleaseCuttingLinks(Anchor()); }
  TRef<IGeneticRisk> AddNewGeneticRisk() override;
  int DeleteExistingGenericRisk(const TRef<IGeneticRisk>& geneticRisk) override;
  TRef<IGeneticRisk> GetGeneticRisk(int index) override;
  void SetGeneticRisk(int index, const TRef<IGeneticRisk>& value) override;
};

}  // namespace halyard
