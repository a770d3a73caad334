// The history sections of an archetyped clinical-history message ("HL7V2-VMR.v1"), each reading
// its nodes by the record's layout table: presenting complaint, alcohol, smoking, exercise,
// pregnancy, and the vitals and alerts lists with their items. Part of the unit ebPastHistory.
#pragma once

#include <cstdint>
#include <string>

#include "archetype/ebArchetypeIntfBase.h"
#include "history/archetyped/CENHistoryIntf.h"

namespace halyard {

// The messages are the text of the EListError that the list getters throw. There is one for each
// list, so the text tells which list was asked for a repeat it does not have.
inline constexpr const char* kInvalidBloodPressureIndex = "Invalid Blood Pressure Index";
inline constexpr const char* kInvalidPulseRateIndex = "Invalid Pulse Rate Index";
inline constexpr const char* kInvalidWeightIndex = "Invalid Weight Index";
inline constexpr const char* kInvalidBMIIndex = "Invalid BMI Index";
inline constexpr const char* kInvalidOxygenSaturationIndex = "Invalid Oxygen Saturation Index";
inline constexpr const char* kInvalidHeightIndex = "Invalid Height Index";
inline constexpr const char* kInvalidTemperatureIndex = "Invalid Temperature Index";
inline constexpr const char* kInvalidRespiratoryRateIndex = "Invalid Respiratory Rate Index";
inline constexpr const char* kInvalidAlertIndex = "Invalid Alert Index";

// Bound to the clinical-history archetype, instance 0. A section is made contained in the
// history object that owns it (`container`); a list item counts for itself (null container).
class TCENBaseHistory : public TebArchetypeIntfBase {
 public:
  // The reader is taken by value and moved on to the base class, so each section or item ends up
  // with a reference of its own.
  TCENBaseHistory(IInterface* container, TRef<IArchetypedMessageReader> reader);
  ~TCENBaseHistory() override;

 protected:
  // `listPath` + "." + (index + 1) when that node exists, structural or not; else EListError
  // with `message`.
  std::string RepeatPath(const std::string& listPath, std::int32_t index,
                         const char* message) const;
};

// One repeat of a list: the 0-based index of its repeat.
class TCENListItem : public TCENBaseHistory {
 public:
  // The index is stored without a check. The lists call RepeatPath first, and code that makes an
  // item in another way has to do the same or accept reads that find nothing.
  TCENListItem(IInterface* container, TRef<IArchetypedMessageReader> reader, std::int32_t index)
      : TCENBaseHistory(container, std::move(reader)), FIndex(index) {}

 protected:
  // Stays 0-based here; the one is added when a path is built, so index 0 stands for the repeat
  // numbered 1 in the message. Adding it here as well would shift the item to the next repeat.
  std::int32_t FIndex;
};

// Takes its three paths from constants in the source file, where the other sections use the layout
// table.
class TCENPresentingComplaintHistory : public TCENBaseHistory,
                                       public virtual ICENPresentingComplaintHistory {
 public:
  using TCENBaseHistory::TCENBaseHistory;
  bool ChiefComplaint(TRef<IHL7CE>& value) override;
  bool DateOfOnset(TDateTime& value) override;
  bool Notes(std::string& value) override;
};

// Holds no fields of its own: each method looks its node up when called, and the result tells
// whether there was something to read.
class TCENAlcoholHistory : public TCENBaseHistory, public virtual ICENAlcoholHistory {
 public:
  using TCENBaseHistory::TCENBaseHistory;
  // The units are a separate output because the message carries them with the number; the number
  // alone does not say what was measured.
  bool AverageDailyAlcoholIntake(double& value, TRef<IHL7CE>& units) override;
  bool MaximumDailyStandardDrinks(double& value, TRef<IHL7CE>& units) override;
  // A whole number without units, which TCENPastHistory::SocialHistoryViewModel keeps as a number,
  // while amounts with units become text there.
  bool StandardDrinksPerDay(std::int32_t& value) override;
  bool NumDaysAlcoholConsumed(std::int32_t& value) override;
  bool LastDrankAlcohol(TDateTime& value) override;
  bool YearsAlcoholConsumed(double& value, TRef<IHL7CE>& units) override;
  bool AlcoholAbuseOrDependence(TRef<IHL7CE>& value) override;
  bool AlcoholIntakeType(TRef<IHL7CE>& value) override;
};

// The four values are independent, so a message with a smoker type and no amounts is read without
// error.
class TCENSmokingHistory : public TCENBaseHistory, public virtual ICENSmokingHistory {
 public:
  using TCENBaseHistory::TCENBaseHistory;
  bool SmokerType(TRef<IHL7CE>& value) override;
  bool TobaccoSmokingConsumption(double& value, TRef<IHL7CE>& units) override;
  bool LifeTimeIntake(double& value, TRef<IHL7CE>& units) override;
  bool DateCeased(TDateTime& value) override;
};

class TCENExerciseHistory : public TCENBaseHistory, public virtual ICENExerciseHistory {
 public:
  using TCENBaseHistory::TCENBaseHistory;
  bool ExerciseType(TRef<IHL7CE>& value) override;
  // Returned as the coded value found in the message and not turned into a bool, unlike
  // TCENAlert::Active.
  bool CurrentExercise(TRef<IHL7CE>& value) override;
  bool TimeSpentExercising(double& value, TRef<IHL7CE>& units) override;
};

// The result of each method matters: TCENPastHistory::PregnancyHistoryViewModel sets a count in
// its model only when the method returned true.
class TCENPregnancyHistory : public TCENBaseHistory, public virtual ICENPregnancyHistory {
 public:
  using TCENBaseHistory::TCENBaseHistory;
  bool Gravida(std::int32_t& value) override;
  bool Parity(std::int32_t& value) override;
  bool Miscarriages(std::int32_t& value) override;
  bool Terminations(std::int32_t& value) override;
};

// ---------------------------------------------------------------------------------------------
// Vital signs

class TCENBloodPressure : public TCENListItem, public virtual ICENBloodPressure {
 public:
  using TCENListItem::TCENListItem;
  bool Systolic(std::int32_t& value, TRef<IHL7CE>& units) override;
  bool Diastolic(std::int32_t& value, TRef<IHL7CE>& units) override;
  bool PatientPosition(TRef<IHL7CE>& value) override;
  // One date for the whole measurement, from the systolic reading or, without that, from the
  // diastolic; the null date with false when neither exists.
  bool MeasurementDate(TDateTime& value) override;
};

// Read as a whole number, as the respiratory rate is; weight, height, temperature and oxygen
// saturation are read as doubles.
class TCENPulseRate : public TCENListItem, public virtual ICENPulseRate {
 public:
  using TCENListItem::TCENListItem;
  bool PulseRate(std::int32_t& value, TRef<IHL7CE>& units, TDateTime& recordedDate) override;
};

class TCENWeight : public TCENListItem, public virtual ICENWeight {
 public:
  using TCENListItem::TCENListItem;
  bool Weight(double& value, TRef<IHL7CE>& units, TDateTime& recordedDate) override;
};

// The one vital sign here read without units, which is why TCENPastHistory handles it in a loop of
// its own.
class TCENBMI : public TCENListItem, public virtual ICENBMI {
 public:
  using TCENListItem::TCENListItem;
  // The number (0 when the text is no number) and OBX-14; the date is untouched when absent.
  bool BMI(double& value, TDateTime& recordedDate) override;
};

class TCENOxygenSaturation : public TCENListItem, public virtual ICENOxygenSaturation {
 public:
  using TCENListItem::TCENListItem;
  bool OxygenSaturation(double& value, TRef<IHL7CE>& units, TDateTime& recordedDate) override;
};

class TCENHeight : public TCENListItem, public virtual ICENHeight {
 public:
  using TCENListItem::TCENListItem;
  bool Height(double& value, TRef<IHL7CE>& units, TDateTime& recordedDate) override;
};

class TCENTemperature : public TCENListItem, public virtual ICENTemperature {
 public:
  using TCENListItem::TCENListItem;
  bool Temperature(double& value, TRef<IHL7CE>& units, TDateTime& recordedDate) override;
};

class TCENRespiratoryRate : public TCENListItem, public virtual ICENRespiratoryRate {
 public:
  using TCENListItem::TCENListItem;
  bool RespiratoryRate(std::int32_t& value, TRef<IHL7CE>& units, TDateTime& recordedDate) override;
};

// Eight lists, each with a count and a getter. An index runs from 0, and the getter throws
// EListError for a negative one or for a repeat that has no node.
class TCENVitalsHistory : public TCENBaseHistory, public virtual ICENVitalsHistory {
 public:
  using TCENBaseHistory::TCENBaseHistory;
  std::int32_t BloodPressureCount() override;
  // Makes a new item at each call, so two calls with one index give two objects that read the same
  // repeat. A caller reading several values should keep the item.
  TRef<ICENBloodPressure> GetBloodPressure(std::int32_t index) override;
  std::int32_t PuleRateCount() override;
  TRef<ICENPulseRate> GetPulseRate(std::int32_t index) override;
  std::int32_t WeightCount() override;
  TRef<ICENWeight> GetWeight(std::int32_t index) override;
  std::int32_t BMICount() override;
  TRef<ICENBMI> GetBMI(std::int32_t index) override;
  std::int32_t OxygenSaturationCount() override;
  TRef<ICENOxygenSaturation> GetOxygenSaturation(std::int32_t index) override;
  std::int32_t HeightCount() override;
  TRef<ICENHeight> GetHeight(std::int32_t index) override;
  std::int32_t TemperatureCount() override;
  TRef<ICENTemperature> GetTemperature(std::int32_t index) override;
  std::int32_t RespiratoryRateCount() override;
  TRef<ICENRespiratoryRate> GetRespiratoryRate(std::int32_t index) override;

 private:
  // A new item of the list's repeat; EListError with `message` without it.
  template <class TItem>
  TRef<TItem> Item(const std::string& listPath, std::int32_t index, const char* message);
};

// ---------------------------------------------------------------------------------------------
// Alerts

class TCENAlert : public TCENListItem, public virtual ICENAlert {
 public:
  using TCENListItem::TCENListItem;
  bool AlertType(TRef<IHL7CE>& value) override;
  // The result and value answer different questions: result false means that no flag was found,
  // value false with result true that the flag does not say true.
  bool Active(bool& value) override;
  bool SpecificAlert(TRef<IHL7CE>& value) override;
  bool ReportedBy(TRef<IHL7CE>& value) override;
  bool RecordedDate(TDateTime& value) override;
};

// Built like one list of TCENVitalsHistory, with the alert type's list standing for the alerts as
// a whole.
class TCENAlertsHistory : public TCENBaseHistory, public virtual ICENAlertsHistory {
 public:
  using TCENBaseHistory::TCENBaseHistory;
  std::int32_t AlertCount() override;
  // An alert is accepted when its repeat exists in that list; its other values may be missing, and
  // each is reported by its own method.
  TRef<ICENAlert> GetAlert(std::int32_t index) override;
};

}  // namespace halyard
