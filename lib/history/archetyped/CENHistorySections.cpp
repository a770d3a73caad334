// The history sections and the vital-sign and alert items of an archetyped clinical-history
// message, read by the paths of the record's layout table.
#include "history/archetyped/CENHistorySections.h"

#include <utility>

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7UtilCompare.h"
#include "html/vmr/VMRLayout.h"
#include "html/vmr/VMRVitalsLayout.h"

namespace halyard {
namespace {

// The presenting complaint has no writer and so no layout table of its own.
constexpr const char* kChiefComplaintPath = "1.1.1";
constexpr const char* kDateOfOnsetPath = "1.1.2";
constexpr const char* kComplaintNotesPath = "1.1.3";

// For nodes that occur once in a section, so the table's path is used as it stands, with no repeat
// number put in. Nodes inside a list go through CENItemPath instead.
std::string CENPath(const TVMRNode& node) {
  return std::string(node.SubID);
}

// Callers count repeats from 0 and the message paths count from 1, so the repeat number handed on
// is index + 1: FIndex 0 reads repeat 1, FIndex 2 reads repeat 3. Adding the one here keeps the
// item methods free of that shift.
std::string CENItemPath(const TVMRNode& node, std::int32_t index) {
  return VMRNodeSubID(node, {index + 1});
}

}  // namespace

// Sections and list items alike come through this constructor, so the archetype their paths are
// looked up in is fixed in one place.
TCENBaseHistory::TCENBaseHistory(IInterface* container, TRef<IArchetypedMessageReader> reader)
    : TebArchetypeIntfBase(container, std::move(reader), kHL7V2VMRArchetypeID) {}

// Gives up this object's hold on the reader before the base class destructor runs. Other sections
// and items were handed the reader separately and keep their own references.
TCENBaseHistory::~TCENBaseHistory() {
  FReader = nullptr;
}

std::string TCENBaseHistory::RepeatPath(const std::string& listPath, std::int32_t index,
                                        const char* message) const {
  // The index is widened to 64 bits before the one is added, so the largest 32-bit index gives
  // 2147483648 and not a signed overflow.
  std::string path = listPath + "." + std::to_string(static_cast<std::int64_t>(index) + 1);
  // The sign is tested first, so the path built from a negative index (".0" for -1) is not looked
  // up.
  if (index < 0 || !FindNode(path)) throw EListError(message);
  return path;
}

// ---------------------------------------------------------------------------------------------
// Sections

bool TCENPresentingComplaintHistory::ChiefComplaint(TRef<IHL7CE>& value) {
  return GetCEValue(kChiefComplaintPath, value);
}
// Like its two neighbours, it reads a path constant of this file, so a change of the message
// layout has to be made here and not in the layout table.
bool TCENPresentingComplaintHistory::DateOfOnset(TDateTime& value) {
  return GetDateTimeValue(kDateOfOnsetPath, value);
}
bool TCENPresentingComplaintHistory::Notes(std::string& value) {
  return GetStringValue(kComplaintNotesPath, value);
}

// The amount and its units come from the same node in one lookup, so they belong to one another;
// the result must be checked before either is used.
bool TCENAlcoholHistory::AverageDailyAlcoholIntake(double& value, TRef<IHL7CE>& units) {
  return GetDoubleValueWithUnits(CENPath(kVMRAlcohol.AverageDailyIntake), value, units);
}
bool TCENAlcoholHistory::MaximumDailyStandardDrinks(double& value, TRef<IHL7CE>& units) {
  return GetDoubleValueWithUnits(CENPath(kVMRAlcohol.MaximumDailyDrinks), value, units);
}
// A plain count: the interface has no place for units here, unlike the intake amounts above.
bool TCENAlcoholHistory::StandardDrinksPerDay(std::int32_t& value) {
  return GetIntegerValue(CENPath(kVMRAlcohol.DrinksPerDrinkingDay), value);
}
bool TCENAlcoholHistory::NumDaysAlcoholConsumed(std::int32_t& value) {
  return GetIntegerValue(CENPath(kVMRAlcohol.DaysConsumed), value);
}
bool TCENAlcoholHistory::LastDrankAlcohol(TDateTime& value) {
  return GetDateTimeValue(CENPath(kVMRAlcohol.LastDrank), value);
}
bool TCENAlcoholHistory::YearsAlcoholConsumed(double& value, TRef<IHL7CE>& units) {
  return GetDoubleValueWithUnits(CENPath(kVMRAlcohol.YearsConsumed), value, units);
}
bool TCENAlcoholHistory::AlcoholAbuseOrDependence(TRef<IHL7CE>& value) {
  return GetCEValue(CENPath(kVMRAlcohol.AbuseOrDependence), value);
}
bool TCENAlcoholHistory::AlcoholIntakeType(TRef<IHL7CE>& value) {
  return GetCEValue(CENPath(kVMRAlcohol.IntakeType), value);
}

bool TCENSmokingHistory::SmokerType(TRef<IHL7CE>& value) {
  return GetCEValue(CENPath(kVMRSmoking.SmokerType), value);
}
bool TCENSmokingHistory::TobaccoSmokingConsumption(double& value, TRef<IHL7CE>& units) {
  return GetDoubleValueWithUnits(CENPath(kVMRSmoking.Consumption), value, units);
}
bool TCENSmokingHistory::LifeTimeIntake(double& value, TRef<IHL7CE>& units) {
  return GetDoubleValueWithUnits(CENPath(kVMRSmoking.LifetimeIntake), value, units);
}
// The date is read on its own and is not compared with SmokerType; a caller that needs the two to
// agree has to check that itself.
bool TCENSmokingHistory::DateCeased(TDateTime& value) {
  return GetDateTimeValue(CENPath(kVMRSmoking.DateCeased), value);
}

bool TCENExerciseHistory::ExerciseType(TRef<IHL7CE>& value) {
  return GetCEValue(CENPath(kVMRExercise.ExerciseType), value);
}
bool TCENExerciseHistory::CurrentExercise(TRef<IHL7CE>& value) {
  return GetCEValue(CENPath(kVMRExercise.CurrentlyExercising), value);
}
bool TCENExerciseHistory::TimeSpentExercising(double& value, TRef<IHL7CE>& units) {
  return GetDoubleValueWithUnits(CENPath(kVMRExercise.TimeSpent), value, units);
}

// The four pregnancy counts are read independently of one another. A message may carry some and
// lack others, and no check is made that they add up.
bool TCENPregnancyHistory::Gravida(std::int32_t& value) {
  return GetIntegerValue(CENPath(kVMRPregnancy.Gravida), value);
}
bool TCENPregnancyHistory::Parity(std::int32_t& value) {
  return GetIntegerValue(CENPath(kVMRPregnancy.Parity), value);
}
bool TCENPregnancyHistory::Miscarriages(std::int32_t& value) {
  return GetIntegerValue(CENPath(kVMRPregnancy.Miscarriages), value);
}
bool TCENPregnancyHistory::Terminations(std::int32_t& value) {
  return GetIntegerValue(CENPath(kVMRPregnancy.Terminations), value);
}

// ---------------------------------------------------------------------------------------------
// Vital signs

bool TCENBloodPressure::Systolic(std::int32_t& value, TRef<IHL7CE>& units) {
  // Systolic, diastolic and position each have their own node, but all three paths take the same
  // FIndex, which is what keeps them to one measurement.
  return GetIntegerValueWithUnits(CENItemPath(kVMRVitals.Systolic, FIndex), value, units);
}
bool TCENBloodPressure::Diastolic(std::int32_t& value, TRef<IHL7CE>& units) {
  return GetIntegerValueWithUnits(CENItemPath(kVMRVitals.Diastolic, FIndex), value, units);
}
bool TCENBloodPressure::PatientPosition(TRef<IHL7CE>& value) {
  return GetCEValue(CENItemPath(kVMRVitals.PatientPosition, FIndex), value);
}
// A blood pressure has no date node of its own here, so the date is taken from the OBX of one of
// its readings.
bool TCENBloodPressure::MeasurementDate(TDateTime& value) {
  // Set before the search, so that a false result leaves the null date and not whatever the caller
  // passed in.
  value = kHL7NullDate;
  TRef<IOBX> reading;
  // The diastolic reading is searched for only when the systolic one is missing. If both exist the
  // systolic date stands, even where the diastolic reading carries another. With neither, there is
  // no OBX to take a date from.
  if (!FindOBX(CENItemPath(kVMRVitals.Systolic, FIndex), reading, 0) &&
      !FindOBX(CENItemPath(kVMRVitals.Diastolic, FIndex), reading, 0))
    return false;
  value = ObservationDate(reading);
  return true;
}

// Number, units and date are asked for with one path, so they describe the same observation. The
// other vitals with units, apart from blood pressure, follow this pattern.
bool TCENPulseRate::PulseRate(std::int32_t& value, TRef<IHL7CE>& units, TDateTime& recordedDate) {
  return GetIntegerValueWithUnitsAndDate(CENItemPath(kVMRVitals.PulseRate, FIndex), value, units,
                                         recordedDate);
}
bool TCENWeight::Weight(double& value, TRef<IHL7CE>& units, TDateTime& recordedDate) {
  return GetDoubleValueWithUnitsAndDate(CENItemPath(kVMRVitals.Weight, FIndex), value, units,
                                        recordedDate);
}
// Reads the OBX itself because the interface returns no units. The value is cleared first, but
// recordedDate is not written when the OBX is missing, so the caller must give it a starting
// value.
bool TCENBMI::BMI(double& value, TDateTime& recordedDate) {
  value = 0;
  TRef<IOBX> obx;
  if (!FindOBX(CENItemPath(kVMRVitals.BMI, FIndex), obx, 0)) return false;
  // Text such as "n/a" gives 0 and the method still returns true: the result says that the
  // observation exists, not that its text was a number.
  value = StrToFloatDef(SimpleText(obx), 0);
  recordedDate = ObservationDate(obx);
  return true;
}
bool TCENOxygenSaturation::OxygenSaturation(double& value, TRef<IHL7CE>& units,
                                            TDateTime& recordedDate) {
  return GetDoubleValueWithUnitsAndDate(CENItemPath(kVMRVitals.OxygenSaturation, FIndex), value,
                                        units, recordedDate);
}
bool TCENHeight::Height(double& value, TRef<IHL7CE>& units, TDateTime& recordedDate) {
  return GetDoubleValueWithUnitsAndDate(CENItemPath(kVMRVitals.Height, FIndex), value, units,
                                        recordedDate);
}
bool TCENTemperature::Temperature(double& value, TRef<IHL7CE>& units, TDateTime& recordedDate) {
  return GetDoubleValueWithUnitsAndDate(CENItemPath(kVMRVitals.Temperature, FIndex), value, units,
                                        recordedDate);
}
bool TCENRespiratoryRate::RespiratoryRate(std::int32_t& value, TRef<IHL7CE>& units,
                                          TDateTime& recordedDate) {
  return GetIntegerValueWithUnitsAndDate(CENItemPath(kVMRVitals.RespiratoryRate, FIndex), value,
                                         units, recordedDate);
}

// Checks the repeat, then makes an item that holds the reader and the index but no path, so the
// item builds its paths anew at each read. The template can be defined in this source file because
// its uses are all below.
template <class TItem>
TRef<TItem> TCENVitalsHistory::Item(const std::string& listPath, std::int32_t index,
                                    const char* message) {
  // The returned path is dropped; the call is made for the EListError it throws before an item is
  // created.
  RepeatPath(listPath, index, message);
  return MakeRef<TItem>(nullptr, FReader, index);
}

std::int32_t TCENVitalsHistory::BloodPressureCount() {
  return ChildCount(VMRListSubID(kVMRVitals.BloodPressure));
}
// The check is made against the blood pressure list, not against the readings. A repeat with
// neither reading still yields an item, whose methods then report what is missing.
TRef<ICENBloodPressure> TCENVitalsHistory::GetBloodPressure(std::int32_t index) {
  return Item<TCENBloodPressure>(VMRListSubID(kVMRVitals.BloodPressure), index,
                                 kInvalidBloodPressureIndex);
}
// The name has to match the one declared by ICENVitalsHistory, and the vitals model in
// TCENPastHistory calls it by that name.
std::int32_t TCENVitalsHistory::PuleRateCount() {
  return ChildCount(VMRListSubID(kVMRVitals.PulseRate));
}
TRef<ICENPulseRate> TCENVitalsHistory::GetPulseRate(std::int32_t index) {
  return Item<TCENPulseRate>(VMRListSubID(kVMRVitals.PulseRate), index, kInvalidPulseRateIndex);
}
// The count and GetWeight must use the same list node; the same goes for each pair here, or a loop
// over the count would ask for repeats of another list.
std::int32_t TCENVitalsHistory::WeightCount() {
  return ChildCount(VMRListSubID(kVMRVitals.Weight));
}
TRef<ICENWeight> TCENVitalsHistory::GetWeight(std::int32_t index) {
  return Item<TCENWeight>(VMRListSubID(kVMRVitals.Weight), index, kInvalidWeightIndex);
}
std::int32_t TCENVitalsHistory::BMICount() {
  return ChildCount(VMRListSubID(kVMRVitals.BMI));
}
TRef<ICENBMI> TCENVitalsHistory::GetBMI(std::int32_t index) {
  return Item<TCENBMI>(VMRListSubID(kVMRVitals.BMI), index, kInvalidBMIIndex);
}
std::int32_t TCENVitalsHistory::OxygenSaturationCount() {
  return ChildCount(VMRListSubID(kVMRVitals.OxygenSaturation));
}
TRef<ICENOxygenSaturation> TCENVitalsHistory::GetOxygenSaturation(std::int32_t index) {
  return Item<TCENOxygenSaturation>(VMRListSubID(kVMRVitals.OxygenSaturation), index,
                                    kInvalidOxygenSaturationIndex);
}
std::int32_t TCENVitalsHistory::HeightCount() {
  return ChildCount(VMRListSubID(kVMRVitals.Height));
}
TRef<ICENHeight> TCENVitalsHistory::GetHeight(std::int32_t index) {
  return Item<TCENHeight>(VMRListSubID(kVMRVitals.Height), index, kInvalidHeightIndex);
}
std::int32_t TCENVitalsHistory::TemperatureCount() {
  return ChildCount(VMRListSubID(kVMRVitals.Temperature));
}
TRef<ICENTemperature> TCENVitalsHistory::GetTemperature(std::int32_t index) {
  return Item<TCENTemperature>(VMRListSubID(kVMRVitals.Temperature), index,
                               kInvalidTemperatureIndex);
}
std::int32_t TCENVitalsHistory::RespiratoryRateCount() {
  return ChildCount(VMRListSubID(kVMRVitals.RespiratoryRate));
}
TRef<ICENRespiratoryRate> TCENVitalsHistory::GetRespiratoryRate(std::int32_t index) {
  return Item<TCENRespiratoryRate>(VMRListSubID(kVMRVitals.RespiratoryRate), index,
                                   kInvalidRespiratoryRateIndex);
}

// ---------------------------------------------------------------------------------------------
// Alerts

bool TCENAlert::AlertType(TRef<IHL7CE>& value) {
  return GetCEValue(CENItemPath(kVMRAlerts.AlertType, FIndex), value);
}
// Two answers in one call: the result tells whether a flag was found, and value what it says. A
// flag that IsSNOMEDTrueCE does not accept gives value false with result true, while a missing
// flag gives false for both.
bool TCENAlert::Active(bool& value) {
  value = false;
  TRef<IHL7CE> flag;
  if (!GetCEValue(CENItemPath(kVMRAlerts.Active, FIndex), flag)) return false;
  value = IsSNOMEDTrueCE(flag);
  return true;
}
bool TCENAlert::SpecificAlert(TRef<IHL7CE>& value) {
  return GetCEValue(CENItemPath(kVMRAlerts.SpecificAlert, FIndex), value);
}
bool TCENAlert::ReportedBy(TRef<IHL7CE>& value) {
  return GetCEValue(CENItemPath(kVMRAlerts.ReportedBy, FIndex), value);
}
bool TCENAlert::RecordedDate(TDateTime& value) {
  return GetDateTimeValue(CENItemPath(kVMRAlerts.RecordedDate, FIndex), value);
}

// The alerts are counted by the list that the alert type node belongs to, which GetAlert also
// checks against.
std::int32_t TCENAlertsHistory::AlertCount() {
  return ChildCount(VMRListSubID(kVMRAlerts.AlertType));
}
TRef<ICENAlert> TCENAlertsHistory::GetAlert(std::int32_t index) {
  // As in TCENVitalsHistory::Item, the call is there for its exception. It must come before the
  // item is made, since TCENListItem takes an index unchecked.
  RepeatPath(VMRListSubID(kVMRAlerts.AlertType), index, kInvalidAlertIndex);
  return MakeRef<TCENAlert>(nullptr, FReader, index);
}

}  // namespace halyard
