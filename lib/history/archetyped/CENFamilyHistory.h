// The family-history section of an archetyped clinical-history message (".4"): the proband's
// identifiers, the relatives with their conditions and genetic loci, the genetic risks, and the
// family-history model built from them. Part of the unit ebPastHistory.
#pragma once

#include <cstdint>
#include <string>

#include "history/archetyped/CENHistorySections.h"
#include "html/vmr/VMRLayout.h"

namespace halyard {

inline constexpr const char* kInvalidRelativeIndex = "Invalid Family History Relative Index";
inline constexpr const char* kInvalidGeneticRiskIndex = "Invalid Family History Genetic Risk Index";
inline constexpr const char* kInvalidRelativeObservation =
    "Invalid Family History Relative Observation:- RelativeIndex: %d Index: %d";
// The log line of a number the family-history model reads as absent: the path, never the value.
inline constexpr const char* kFamilyNumberReadAsAbsent =
    "Family history: the value at %s is not a number and is read as absent";

// The readers of one relative, condition or risk keep the reads strict (EConvertError for a text
// that is no number); the Populate operations read such a number as absent and log its path once.
class TCENFamilyItem : public TCENBaseHistory {
 public:
  using TCENBaseHistory::TCENBaseHistory;

 protected:
  // GetDoubleValue, with a present text that is no number read as absent (0) and logged at
  // level 3 by its path.
  bool TolerantDouble(const std::string& path, double& value) const;
};

class TCENClinicalObservation : public TCENFamilyItem, public virtual ICENClinicalObservation {
 public:
  TCENClinicalObservation(IInterface* container, TRef<IArchetypedMessageReader> reader,
                          std::int32_t relativeIndex, std::int32_t observationIndex);

  void PopulateCondition(const TRef<IClinicalGenomicChoice>& condition) override;
  std::int32_t GeneticLocusCount() override;
  bool ClinicalObservation(TRef<IHL7CE>& value) override;
  bool NegationIndicator(TRef<IHL7CE>& value) override;
  bool CauseOfDeath(TRef<IHL7CE>& value) override;
  bool DataEstimatedAge(double& value) override;
  std::string GetGeneticLocus(std::int32_t index) override;

 private:
  std::string Path(const TVMRNode& node) const;

  std::int32_t FRelativeIndex;
  std::int32_t FObservationIndex;
};

class TCENRelative : public TCENFamilyItem, public virtual ICENRelative {
 public:
  TCENRelative(IInterface* container, TRef<IArchetypedMessageReader> reader,
               std::int32_t relativeIndex);

  void PopulateRelative(const TRef<IRelative>& relative) override;
  std::int32_t ClinicalGenomicChoiceCount() override;
  bool RelativeName(std::string& value) override;
  bool Relationship(TRef<IHL7CE>& value) override;
  bool RelativeID(std::string& value) override;
  bool NaturalFatherID(std::string& value) override;
  bool NaturalMotherID(std::string& value) override;
  bool DeceasedEstimatedAge(double& value) override;
  std::int32_t GetRelativeIndex() override { return FRelativeIndex; }
  bool LivingEstimatedAge(double& value) override;
  void SetRelativeIndex(std::int32_t value) override { FRelativeIndex = value; }
  TRef<ICENClinicalObservation> GetClinicalObservation(std::int32_t index) override;

 private:
  std::string Path(const TVMRNode& node) const;

  std::int32_t FRelativeIndex;
};

class TCENGeneticRisk : public TCENFamilyItem, public virtual ICENGeneticRisk {
 public:
  TCENGeneticRisk(IInterface* container, TRef<IArchetypedMessageReader> reader,
                  std::int32_t geneticRiskIndex);

  void PopulateGeneticRisk(const TRef<IGeneticRisk>& geneticRisk) override;
  bool GeneticDiseaseAssessed(TRef<IHL7CE>& value) override;
  bool GeneticAlgorithmUsed(TRef<IHL7CE>& value) override;
  bool Sensitivity(double& value) override;
  bool ProbabilityOfDisease(double& value, TRef<IHL7CE>& units) override;

  std::int32_t GeneticRiskIndex() const { return FGeneticRiskIndex; }
  void SetGeneticRiskIndex(std::int32_t value) { FGeneticRiskIndex = value; }

 private:
  std::string Path(const TVMRNode& node) const;

  std::int32_t FGeneticRiskIndex;
};

class TCENFamilyHistory : public TCENBaseHistory, public virtual ICENFamilyHistory {
 public:
  using TCENBaseHistory::TCENBaseHistory;

  TRef<IFamilyHistory> FamilyHistoryViewModel() override;
  std::int32_t RelativeCount() override;
  bool PatientFamilyTreeID(std::string& value) override;
  bool NaturalFatherID(std::string& value) override;
  bool NaturalMotherID(std::string& value) override;
  TRef<ICENRelative> GetRelative(std::int32_t index) override;
  std::int32_t GeneticRiskCount() override;
  TRef<ICENGeneticRisk> GetGeneticRisk(std::int32_t index) override;
};

}  // namespace halyard
