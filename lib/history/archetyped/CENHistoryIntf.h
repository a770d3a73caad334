// The interfaces of a patient's clinical history read from an archetyped message
// ("HL7V2-VMR.v1"): the sections, the repeated vital-sign and alert items, the family history with
// its relatives, conditions and genetic risks, and the whole history with its conversions into the
// editable history models. Part of the unit ebClinicalTypes.
#pragma once

#include <cstdint>
#include <string>

#include "core/DateUtils.h"
#include "core/ebInterfaceBase.h"
#include "hl7/HL7DataTypesGen.h"

namespace halyard {

class IAlerts;
class IClinicalGenomicChoice;
class ICENSnomedFamilyHistoryContextObject;
class IFamilyHistory;
class IGeneticRisk;
class IObstetricHistory;
class IRelative;
class ISnomedContextObject;
class ISocialHistory;
class IVitalsList;

// Every read returns whether the value is present (its node exists and has a segment of its own)
// and gives the value through its out parameters, which hold their defaults when it is absent: 0,
// "", null, or the null date-time -30000. Units are copies; coded values are the message's own.
// A value of another data type than the read needs raises EInvalidCast.

// ---------------------------------------------------------------------------------------------
// Sections

class ICENPresentingComplaintHistory : public virtual IInterface {
 public:
  virtual bool ChiefComplaint(TRef<IHL7CE>& value) = 0;
  virtual bool DateOfOnset(TDateTime& value) = 0;
  virtual bool Notes(std::string& value) = 0;
};

class ICENAlcoholHistory : public virtual IInterface {
 public:
  virtual bool AverageDailyAlcoholIntake(double& value, TRef<IHL7CE>& units) = 0;
  virtual bool MaximumDailyStandardDrinks(double& value, TRef<IHL7CE>& units) = 0;
  virtual bool StandardDrinksPerDay(std::int32_t& value) = 0;
  virtual bool NumDaysAlcoholConsumed(std::int32_t& value) = 0;
  virtual bool LastDrankAlcohol(TDateTime& value) = 0;
  virtual bool YearsAlcoholConsumed(double& value, TRef<IHL7CE>& units) = 0;
  virtual bool AlcoholAbuseOrDependence(TRef<IHL7CE>& value) = 0;
  virtual bool AlcoholIntakeType(TRef<IHL7CE>& value) = 0;
};

class ICENSmokingHistory : public virtual IInterface {
 public:
  virtual bool SmokerType(TRef<IHL7CE>& value) = 0;
  virtual bool TobaccoSmokingConsumption(double& value, TRef<IHL7CE>& units) = 0;
  virtual bool LifeTimeIntake(double& value, TRef<IHL7CE>& units) = 0;
  virtual bool DateCeased(TDateTime& value) = 0;
};

class ICENExerciseHistory : public virtual IInterface {
 public:
  virtual bool ExerciseType(TRef<IHL7CE>& value) = 0;
  virtual bool CurrentExercise(TRef<IHL7CE>& value) = 0;
  virtual bool TimeSpentExercising(double& value, TRef<IHL7CE>& units) = 0;
};

class ICENPregnancyHistory : public virtual IInterface {
 public:
  virtual bool Gravida(std::int32_t& value) = 0;
  virtual bool Parity(std::int32_t& value) = 0;
  virtual bool Miscarriages(std::int32_t& value) = 0;
  virtual bool Terminations(std::int32_t& value) = 0;
};

// ---------------------------------------------------------------------------------------------
// Vital signs: one object per repeat of a list

class ICENBloodPressure : public virtual IInterface {
 public:
  virtual bool Systolic(std::int32_t& value, TRef<IHL7CE>& units) = 0;
  virtual bool Diastolic(std::int32_t& value, TRef<IHL7CE>& units) = 0;
  virtual bool PatientPosition(TRef<IHL7CE>& value) = 0;
  // OBX-14 of the systolic reading, else of the diastolic one.
  virtual bool MeasurementDate(TDateTime& value) = 0;
};

class ICENPulseRate : public virtual IInterface {
 public:
  virtual bool PulseRate(std::int32_t& value, TRef<IHL7CE>& units, TDateTime& recordedDate) = 0;
};

class ICENWeight : public virtual IInterface {
 public:
  virtual bool Weight(double& value, TRef<IHL7CE>& units, TDateTime& recordedDate) = 0;
};

// A BMI has no units.
class ICENBMI : public virtual IInterface {
 public:
  virtual bool BMI(double& value, TDateTime& recordedDate) = 0;
};

class ICENOxygenSaturation : public virtual IInterface {
 public:
  virtual bool OxygenSaturation(double& value, TRef<IHL7CE>& units, TDateTime& recordedDate) = 0;
};

class ICENHeight : public virtual IInterface {
 public:
  virtual bool Height(double& value, TRef<IHL7CE>& units, TDateTime& recordedDate) = 0;
};

class ICENTemperature : public virtual IInterface {
 public:
  virtual bool Temperature(double& value, TRef<IHL7CE>& units, TDateTime& recordedDate) = 0;
};

class ICENRespiratoryRate : public virtual IInterface {
 public:
  virtual bool RespiratoryRate(std::int32_t& value, TRef<IHL7CE>& units,
                               TDateTime& recordedDate) = 0;
};

// The counts are the repeats of each list (0 without the list); an index without a repeat
// raises EListError ("Invalid Blood Pressure Index" and the like).
class ICENVitalsHistory : public virtual IInterface {
 public:
  virtual std::int32_t BloodPressureCount() = 0;
  virtual TRef<ICENBloodPressure> GetBloodPressure(std::int32_t index) = 0;
  // The name is the peers' own.
  virtual std::int32_t PuleRateCount() = 0;
  virtual TRef<ICENPulseRate> GetPulseRate(std::int32_t index) = 0;
  virtual std::int32_t WeightCount() = 0;
  virtual TRef<ICENWeight> GetWeight(std::int32_t index) = 0;
  virtual std::int32_t BMICount() = 0;
  virtual TRef<ICENBMI> GetBMI(std::int32_t index) = 0;
  virtual std::int32_t OxygenSaturationCount() = 0;
  virtual TRef<ICENOxygenSaturation> GetOxygenSaturation(std::int32_t index) = 0;
  virtual std::int32_t HeightCount() = 0;
  virtual TRef<ICENHeight> GetHeight(std::int32_t index) = 0;
  virtual std::int32_t TemperatureCount() = 0;
  virtual TRef<ICENTemperature> GetTemperature(std::int32_t index) = 0;
  virtual std::int32_t RespiratoryRateCount() = 0;
  virtual TRef<ICENRespiratoryRate> GetRespiratoryRate(std::int32_t index) = 0;
};

// ---------------------------------------------------------------------------------------------
// Alerts

class ICENAlert : public virtual IInterface {
 public:
  virtual bool AlertType(TRef<IHL7CE>& value) = 0;
  // True only for the SNOMED CT concept "31874001" in "SCT".
  virtual bool Active(bool& value) = 0;
  virtual bool SpecificAlert(TRef<IHL7CE>& value) = 0;
  virtual bool ReportedBy(TRef<IHL7CE>& value) = 0;
  virtual bool RecordedDate(TDateTime& value) = 0;
};

class ICENAlertsHistory : public virtual IInterface {
 public:
  virtual std::int32_t AlertCount() = 0;
  // EListError "Invalid Alert Index" without that repeat.
  virtual TRef<ICENAlert> GetAlert(std::int32_t index) = 0;
};

// ---------------------------------------------------------------------------------------------
// Family history

class ICENClinicalObservation : public virtual IInterface {
 public:
  // Fills a condition of the family-history model from this entry.
  virtual void PopulateCondition(const TRef<IClinicalGenomicChoice>& condition) = 0;
  virtual std::int32_t GeneticLocusCount() = 0;
  virtual bool ClinicalObservation(TRef<IHL7CE>& value) = 0;
  virtual bool NegationIndicator(TRef<IHL7CE>& value) = 0;
  virtual bool CauseOfDeath(TRef<IHL7CE>& value) = 0;
  // Strict: a text that is not a number raises EConvertError.
  virtual bool DataEstimatedAge(double& value) = 0;
  // The locus text; "" without the node or for a node without a segment.
  virtual std::string GetGeneticLocus(std::int32_t index) = 0;
};

class ICENRelative : public virtual IInterface {
 public:
  // Fills a relative of the family-history model (never null) from this entry.
  virtual void PopulateRelative(const TRef<IRelative>& relative) = 0;
  virtual std::int32_t ClinicalGenomicChoiceCount() = 0;
  virtual bool RelativeName(std::string& value) = 0;
  virtual bool Relationship(TRef<IHL7CE>& value) = 0;
  virtual bool RelativeID(std::string& value) = 0;
  virtual bool NaturalFatherID(std::string& value) = 0;
  virtual bool NaturalMotherID(std::string& value) = 0;
  // Strict, as DataEstimatedAge.
  virtual bool DeceasedEstimatedAge(double& value) = 0;
  virtual std::int32_t GetRelativeIndex() = 0;
  virtual bool LivingEstimatedAge(double& value) = 0;
  virtual void SetRelativeIndex(std::int32_t value) = 0;
  // EListError "Invalid Family History Relative Observation:- RelativeIndex: <r> Index: <k>"
  // (both 1-based) without that repeat.
  virtual TRef<ICENClinicalObservation> GetClinicalObservation(std::int32_t index) = 0;
};

class ICENGeneticRisk : public virtual IInterface {
 public:
  // Fills a genetic risk of the family-history model (never null) from this entry.
  virtual void PopulateGeneticRisk(const TRef<IGeneticRisk>& geneticRisk) = 0;
  virtual bool GeneticDiseaseAssessed(TRef<IHL7CE>& value) = 0;
  virtual bool GeneticAlgorithmUsed(TRef<IHL7CE>& value) = 0;
  // Strict, as DataEstimatedAge.
  virtual bool Sensitivity(double& value) = 0;
  virtual bool ProbabilityOfDisease(double& value, TRef<IHL7CE>& units) = 0;
};

class ICENFamilyHistory : public virtual IInterface {
 public:
  // A new family-history model: the proband with its identifiers, every relative with its
  // conditions, and the genetic risks. An age or a sensitivity that is present but no number
  // reads as absent, with one log line naming its path.
  virtual TRef<IFamilyHistory> FamilyHistoryViewModel() = 0;
  virtual std::int32_t RelativeCount() = 0;
  virtual bool PatientFamilyTreeID(std::string& value) = 0;
  virtual bool NaturalFatherID(std::string& value) = 0;
  virtual bool NaturalMotherID(std::string& value) = 0;
  // EListError "Invalid Family History Relative Index" without that repeat.
  virtual TRef<ICENRelative> GetRelative(std::int32_t index) = 0;
  virtual std::int32_t GeneticRiskCount() = 0;
  // EListError "Invalid Family History Genetic Risk Index" without that repeat.
  virtual TRef<ICENGeneticRisk> GetGeneticRisk(std::int32_t index) = 0;
};

// ---------------------------------------------------------------------------------------------
// The whole history

// The entry look-ups raise EListError ("Invalid Past History Index" and the like) for an index
// without a repeat. Every view model is a new object on each call.
class ICENPatientHistoryv2 : public virtual IInterface {
 public:
  virtual std::int32_t PastHistoryCount() = 0;
  virtual std::int32_t DrugMisuseCount() = 0;
  virtual std::int32_t FamilyHistoryCount() = 0;
  virtual TRef<ICENAlcoholHistory> GetAlcoholHistory() = 0;
  virtual TRef<ICENAlertsHistory> GetAlertsHistory() = 0;
  virtual TRef<ICENSnomedFamilyHistoryContextObject> GetFamilyHistory(std::int32_t index) = 0;
  virtual TRef<ISnomedContextObject> GetPastHistory(std::int32_t index) = 0;
  virtual TRef<ICENSmokingHistory> GetSmokingHistory() = 0;
  // The social situation text; "" without it.
  virtual std::string GetSocialHistory() = 0;
  // The message's own coded value; null for a repeat without a segment.
  virtual TRef<IHL7CE> GetDrugMisuse(std::int32_t index) = 0;
  virtual TRef<ICENFamilyHistory> GetFamilyHistoryV2() = 0;
  virtual TRef<ISnomedContextObject> GetSurgicalHistory(std::int32_t index) = 0;
  virtual std::int32_t SurgicalHistoryCount() = 0;
  virtual TRef<ISocialHistory> SocialHistoryViewModel() = 0;
  // Blood pressures, pulse rates, temperatures, respiratory rates and oxygen saturations as
  // read; heights, weights and BMIs gathered into baseline groups, one per moment measured.
  virtual TRef<IVitalsList> VitalsHistoryViewModel() = 0;
  virtual TRef<IAlerts> AlertsHistoryViewModel() = 0;
  virtual TRef<IObstetricHistory> PregnancyHistoryViewModel() = 0;
  virtual TRef<ICENPregnancyHistory> GetPregnancyHistory() = 0;
};

}  // namespace halyard
