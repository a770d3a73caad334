// The measurement classes, the baseline group and the vitals list.
#include "history/model/VitalsHistoryImpl.h"

#include <array>
#include <cmath>
#include <utility>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7Validators.h"

namespace halyard {
namespace {

// Stores dated measurements, turns them into plain and HTML text, checks typed input against fixed
// ranges, and collects them in a searchable list. Input checks are static and separate from the
// setters, so a caller runs them before storing a value. Text checks go from emptiness to number
// conversion to the shared range check, which adds its messages to the caller's list. Missing
// units and parts are made when a getter first needs them, so a read can change an object. The
// list keeps references and tolerates null entries, except when sorting.
constexpr const char* kVitalsUnitsSystem = "ISO+";
constexpr const char* kVitalsDateFormat = "dd-mmm-yy";
// In this notation "nn" is the minutes, since "m" stands for the month, and the "am/pm" part makes
// the hour a 12-hour one.
constexpr const char* kVitalsDateTimeFormat = "dd-mmm-yy h:nn:ss am/pm";
// A value at or below this shows as an empty text.
constexpr double kVitalsShownAbove = 0.001;
// A baseline part at or below this is not worth writing.
constexpr double kBaselinePartValidAbove = 0.0001;
// A time of day below this is midnight: the measurement was dated without a time.
constexpr double kVitalsMidnight = 0.000001;
// 24 * 60 * 60 * 1000: a date-time counts days, so this factor turns it into milliseconds.
constexpr double kMillisecondsPerDay = 86400000.0;

// Indexed by the numeric value of TVitalsType, so the order must follow that enumeration. Entry 0
// also serves as the fallback for values beyond the table.
constexpr std::array<const char*, 10> kVitalsTypeNames = {
    "Unknown vital",    "Blood Pressure", "Pulse Rate",    "Oxygen Saturation", "Temperature",
    "Respiratory Rate", "Height/Weight",  "Unknown vital", "Unknown vital",     "Unknown vital",
};

// ---------------------------------------------------------------------------------------------
// Input checks

// The messages and the upper bound of one check; the lower bound is always 0.
struct TVitalsCheck {
  const char* UnitsMessage;
  // The number of %d places must match the arguments passed to CheckVitalsValue: one for most
  // kinds, two for the temperature, which also names the Fahrenheit bound.
  const char* LessMessage;
  const char* GreaterMessage;
  const char* EmptyMessage;  // null: an empty text is allowed
  // Inclusive. Keep it a whole number, because the message shows it cast to int.
  double Maximum;
};

// The null empty message lets a blank systolic text pass, and the diastolic check does the same.
// This fits AsHTML, which can show a pressure with just one of the two numbers.
constexpr TVitalsCheck kSystolicCheck = {"Systolic units are undefined.",
                                         "Systolic cannot be less than %d.",
                                         "Systolic cannot be greater than %d.", nullptr, 400};
constexpr TVitalsCheck kDiastolicCheck = {"Diastolic units are undefined.",
                                          "Diastolic cannot be less than %d.",
                                          "Diastolic cannot be greater than %d.", nullptr, 200};
constexpr TVitalsCheck kPulseRateCheck = {
    "Pulse rate units are undefined.", "Pulse rate cannot be less than %d.",
    "Pulse rate cannot be greater than %d.", "Pulse rate cannot be empty.", 300};
constexpr TVitalsCheck kOxygenSaturationCheck = {
    "Oxygen saturation units are undefined.", "Oxygen saturation cannot be less than %d.",
    "Oxygen saturation cannot be greater than %d.", "Oxygen saturation cannot be empty.", 100};
constexpr TVitalsCheck kRespiratoryRateCheck = {
    "Respiratory rate units are undefined.", "Respiratory rate cannot be less than %d.",
    "Respiratory rate cannot be greater than %d.", "Respiratory rate cannot be empty.", 80};
// The temperature's bounds name their Fahrenheit equivalents as well.
constexpr TVitalsCheck kTemperatureCheck = {
    "Temperature units are undefined.",
    "Temperature cannot be less than %d degrees C. (%d degrees F)",
    "Temperature cannot be greater than %d degrees C. (%d degrees F)",
    "Temperature cannot be empty.", 50};
// These two bounds appear in the messages alone, and the comparison is done in Celsius. They must
// be kept equal to the Celsius limits: 0 * 9 / 5 + 32 = 32 and 50 * 9 / 5 + 32 = 122.
constexpr int kTemperatureLowerF = 32;
constexpr int kTemperatureUpperF = 122;

// Runs all three tests instead of stopping at the first failure, so the user sees every problem at
// once. A pulse rate of 350 with blank units adds two lines: undefined units and too great.
bool CheckVitalsValue(const TVitalsCheck& check, double value, const TRef<IHL7CE>& units,
                      TStringList& errors, TArgs lowerArgs, TArgs upperArgs) {
  bool valid = true;
  if (IsCEBlank(units)) {
    errors.Add(check.UnitsMessage);
    valid = false;
  }
  // Strictly below, so 0 itself passes, just as the maximum itself passes the next test.
  if (value < 0) {
    errors.Add(Format(check.LessMessage, lowerArgs));
    valid = false;
  }
  if (value > check.Maximum) {
    errors.Add(Format(check.GreaterMessage, upperArgs));
    valid = false;
  }
  return valid;
}

// The form for messages with a single bound: it supplies 0 and the maximum as their arguments, so
// 350 against the pulse limit reads "Pulse rate cannot be greater than 300."
bool CheckVitalsValue(const TVitalsCheck& check, double value, const TRef<IHL7CE>& units,
                      TStringList& errors) {
  return CheckVitalsValue(check, value, units, errors, {0}, {static_cast<int>(check.Maximum)});
}

// Step 1 of a text check: false with the empty message when nothing is left after trimming, true
// with `done` for the kinds that allow an empty text.
bool VitalsTextPresent(const TVitalsCheck& check, const std::string& text, TStringList& errors,
                       bool& emptyAllowed) {
  // Set on every call, so the caller's flag is meaningful whenever the result is false: true means
  // accept the blank text, false means the error was already added.
  emptyAllowed = false;
  if (!Trim(text).empty()) return true;
  if (check.EmptyMessage) {
    errors.Add(check.EmptyMessage);
  } else {
    emptyAllowed = true;
  }
  return false;
}

// The text check of the integer kinds; `trimFirst` tells whether blanks around the digits are
// allowed.
bool CheckVitalsIntegerText(const TVitalsCheck& check, const std::string& text, bool trimFirst,
                            const TRef<IHL7CE>& units, TStringList& errors) {
  bool emptyAllowed = false;
  // A permitted blank text ends here as valid, before the units are looked at. Blank systolic text
  // with blank units is therefore accepted without a message.
  if (!VitalsTextPresent(check, text, errors, emptyAllowed)) return emptyAllowed;
  int value = 0;
  if (!TryStrToInt(trimFirst ? Trim(text) : text, value)) return false;
  return CheckVitalsValue(check, value, units, errors);
}

// ---------------------------------------------------------------------------------------------
// Display

std::string ShownDouble(double value, const char* format) {
  // Values too small to show, 0 and negative ones included, give an empty text, so an unset
  // measurement does not appear as "0.0".
  return value > kVitalsShownAbove ? Format(format, {value}) : std::string();
}

// Date-times are floating-point day counts, so equal moments reached by different arithmetic can
// differ in the last bits and == would miss them. Both are rounded to whole milliseconds first:
// 0.5 becomes 43200000, and so does 0.5000000001.
bool SameMillisecond(TDateTime first, TDateTime second) {
  return std::llround(first * kMillisecondsPerDay) == std::llround(second * kMillisecondsPerDay);
}

// The three empty arguments are the alternate identifier, text and coding system of the HL7 coded
// element.
TRef<IHL7CE> MakeVitalsCE(const char* identifier, const char* text, const char* codingSystem) {
  return MakeRef<TDefaultCE>(identifier, text, codingSystem, "", "", "");
}

// `field`, made by `make` when it is null.
template <class I, class Make>
TRef<I> LazyPart(TRef<I>& field, Make make) {
  // The new part is stored before it is returned, so later calls answer the same object and
  // changes made through the reference are kept.
  if (!field) field = make();
  return field;
}

}  // namespace

// The conversion to an unsigned index sends a negative value far beyond the table, so one
// comparison covers both ends.
std::string VitalsTypeName(TVitalsType vitalsType) {
  const auto index = static_cast<std::size_t>(vitalsType);
  return index < kVitalsTypeNames.size() ? kVitalsTypeNames[index] : kVitalsTypeNames[0];
}

// ---------------------------------------------------------------------------------------------
// TMeasuredValue

TMeasuredValue::TMeasuredValue(TVitalsType vitalsType)
    : FMeasurementDate(Now()), FVitalsType(vitalsType) {}

// Looks at the fraction of the day, with fabs because dates before day zero have a negative one.
// For 45000.0 the fraction is 0 and the date stands alone; for 45000.5 it is 0.5 and the time is
// added.
std::string TMeasuredValue::MeasurementDateString() {
  const double timeOfDay = std::fabs(FMeasurementDate - std::trunc(FMeasurementDate));
  return FormatDateTime(timeOfDay < kVitalsMidnight ? kVitalsDateFormat : kVitalsDateTimeFormat,
                        FMeasurementDate);
}

std::string TMeasuredValue::HTMLHeader() {
  return "<B><font-color=clBlack>" + VitalsTypeName(FVitalsType) + ": " + "</font-color></B>";
}

// ---------------------------------------------------------------------------------------------
// Single metrics

TBaseSingleMetric::TBaseSingleMetric(TVitalsType vitalsType, const char* unitsCode)
    : TMeasuredValue(vitalsType), FUnits(MakeVitalsCE(unitsCode, "", kVitalsUnitsSystem)) {}

// The constructor fills the units, so this makes a new element only after SetUnits was given null.
// That element is blank and does not bring back the kind's own code, such as "bpm".
TRef<IHL7CE> TBaseSingleMetric::GetUnits() {
  return LazyPart(FUnits, [] { return TRef<IHL7CE>(MakeRef<TDefaultCE>()); });
}

bool TBaseSingleMetric::HasUnits() {
  return IsCEBlank(FUnits);
}

// Goes through GetUnits instead of the field, so null units give an empty identifier instead of a
// null access. The separating blank is written even when the value's text is empty.
std::string TBaseSingleMetric::AsHTML() {
  return HTMLHeader() + AsString() + " " + GetUnits()->GetIdentifier();
}

// A null source leaves everything as it was. The vitals type is not copied. The units are written
// into this object's own element, so the two measurements do not end up sharing one; an element
// shared through SetUnits, however, changes for its other holders too.
void TIntegerMeasurement::Copy(const TRef<IIntegerMeasurement>& source) {
  if (!source) return;
  FMeasurementDate = source->GetMeasurementDate();
  FMeasurement = source->GetMeasurement();
  AssignCE(source->GetUnits(), GetUnits(), THL7Version::hl7v_unknown);
}

void TDoubleMeasurement::Copy(const TRef<IDoubleMeasurement>& source) {
  if (!source) return;
  FMeasurementDate = source->GetMeasurementDate();
  FMeasurement = source->GetMeasurement();
  AssignCE(source->GetUnits(), GetUnits(), THL7Version::hl7v_unknown);
}

TPulseRate::TPulseRate() : TIntegerMeasurement(vtPulseRate, "bpm") {}

// 0 and negative rates give an empty text, while the respiratory rate below hides 0 alone.
std::string TPulseRate::AsString() {
  return FMeasurement > 0 ? IntToStr(FMeasurement) : std::string();
}

bool TPulseRate::IsValid(std::int32_t pulseRate, const TRef<IHL7CE>& units, TStringList& errors) {
  return CheckVitalsValue(kPulseRateCheck, pulseRate, units, errors);
}

// " 72 " is trimmed to 72 and passes with units present, and a blank text fails with "Pulse rate
// cannot be empty."
bool TPulseRate::IsValid(const std::string& pulseRate, const TRef<IHL7CE>& units,
                         TStringList& errors) {
  return CheckVitalsIntegerText(kPulseRateCheck, pulseRate, true, units, errors);
}

TRespiratoryRate::TRespiratoryRate() : TIntegerMeasurement(vtRespiratoryRate, "/min") {}

std::string TRespiratoryRate::AsString() {
  return FMeasurement != 0 ? IntToStr(FMeasurement) : std::string();
}

bool TRespiratoryRate::IsValid(std::int32_t respiratoryRate, const TRef<IHL7CE>& units,
                               TStringList& errors) {
  return CheckVitalsValue(kRespiratoryRateCheck, respiratoryRate, units, errors);
}

bool TRespiratoryRate::IsValid(const std::string& respiratoryRate, const TRef<IHL7CE>& units,
                               TStringList& errors) {
  return CheckVitalsIntegerText(kRespiratoryRateCheck, respiratoryRate, false, units, errors);
}

TOxygenSaturation::TOxygenSaturation() : TDoubleMeasurement(vtOxygenSaturation, "%") {}

// Two decimals, so 97.5 shows as "97.50".
std::string TOxygenSaturation::AsString() {
  return ShownDouble(FMeasurement, "%.2f");
}

bool TOxygenSaturation::IsValid(double oxygenSaturation, const TRef<IHL7CE>& units,
                                TStringList& errors) {
  return CheckVitalsValue(kOxygenSaturationCheck, oxygenSaturation, units, errors);
}

bool TOxygenSaturation::IsValid(const std::string& oxygenSaturation, const TRef<IHL7CE>& units,
                                TStringList& errors) {
  bool emptyAllowed = false;
  if (!VitalsTextPresent(kOxygenSaturationCheck, oxygenSaturation, errors, emptyAllowed))
    return emptyAllowed;
  // The conversion gets the text untrimmed; the trimming in the step before serves the emptiness
  // test alone.
  double value = 0;
  if (!TryStrToFloat(oxygenSaturation, value)) return false;
  return IsValid(value, units, errors);
}

TTemperature::TTemperature() : TDoubleMeasurement(vtTemperature, "DegC") {}

std::string TTemperature::AsString() {
  return ShownDouble(FMeasurement, "%.1f");
}

bool TTemperature::IsValid(double temperature, const TRef<IHL7CE>& units, TStringList& errors) {
  double celsius = temperature;
  // Converts a local copy for the comparison, so the caller's value keeps its unit: 98.6 DegF is
  // checked as (98.6 - 32) * 5 / 9 = 37. Units with another identifier are taken as Celsius.
  if (units && SameText(units->GetIdentifier(), "DegF")) celsius = (temperature - 32) * 5 / 9;
  return CheckVitalsValue(kTemperatureCheck, celsius, units, errors, {0, kTemperatureLowerF},
                          {static_cast<int>(kTemperatureCheck.Maximum), kTemperatureUpperF});
}

bool TTemperature::IsValid(const std::string& temperature, const TRef<IHL7CE>& units,
                           TStringList& errors) {
  bool emptyAllowed = false;
  if (!VitalsTextPresent(kTemperatureCheck, temperature, errors, emptyAllowed)) return emptyAllowed;
  double value = 0;
  if (!TryStrToFloat(temperature, value)) return false;
  // Passes the number on unconverted. Converting here as well would apply the Fahrenheit formula
  // twice.
  return IsValid(value, units, errors);
}

TWeight::TWeight() : TDoubleMeasurement(vtWeight, "kg") {}

std::string TWeight::AsString() {
  return ShownDouble(FMeasurement, "%.1f");
}

THeight::THeight() : TDoubleMeasurement(vtHeight, "cm") {}

// The fraction is cut, not rounded: 172.9 shows as "172". The full value stays in the measurement.
std::string THeight::AsString() {
  return FMeasurement > kVitalsShownAbove
             ? IntToStr(static_cast<std::int64_t>(std::trunc(FMeasurement)))
             : std::string();
}

// ---------------------------------------------------------------------------------------------
// TBloodPressure

TBloodPressure::TBloodPressure() : TMeasuredValue(vtBloodPressure) {}

// The units stay null until first read and then become mmHg. After SetDiastolicUnits(null) the
// next read restores mmHg, unlike the single metrics, whose units come back blank.
TRef<IHL7CE> TBloodPressure::GetDiastolicUnits() {
  return LazyPart(FDiastolicUnits, [] { return MakeVitalsCE("mmHg", "", kVitalsUnitsSystem); });
}

// An unrecorded position turns into "Sitting" on the first read, display and copying included.
// Callers cannot tell this default from a position the user chose.
TRef<IHL7CE> TBloodPressure::GetPatientPosition() {
  return LazyPart(FPatientPosition, [] { return MakeVitalsCE("33586001", "Sitting", "SCT"); });
}

TRef<IHL7CE> TBloodPressure::GetSystolicUnits() {
  return LazyPart(FSystolicUnits, [] { return MakeVitalsCE("mmHg", "", kVitalsUnitsSystem); });
}

// Reads the source through its getters, so a source of this class with missing units or position
// first gets its defaults, which are then copied here.
void TBloodPressure::Copy(const TRef<IBloodPressure>& source) {
  if (!source) return;
  FMeasurementDate = source->GetMeasurementDate();
  FDiastolic = source->GetDiastolic();
  FSystolic = source->GetSystolic();
  AssignCE(source->GetDiastolicUnits(), GetDiastolicUnits(), THL7Version::hl7v_unknown);
  AssignCE(source->GetSystolicUnits(), GetSystolicUnits(), THL7Version::hl7v_unknown);
  AssignCE(source->GetPatientPosition(), GetPatientPosition(), THL7Version::hl7v_unknown);
}

std::string TBloodPressure::AsString() {
  return "Blood pressure here";
}

std::string TBloodPressure::AsHTML() {
  std::string html = HTMLHeader();
  // Both numbers must be at least 1 for the pair form; otherwise the one above 0 is named. With 0
  // and 0 no number is written.
  if (FDiastolic >= 1 && FSystolic >= 1)
    html += IntToStr(FSystolic) + "/" + IntToStr(FDiastolic);
  else if (FDiastolic > 0)
    html += "Diastolic " + IntToStr(FDiastolic);
  else if (FSystolic > 0)
    html += "Systolic " + IntToStr(FSystolic);
  // The position follows in every case, even when no number was written.
  return html + " " + "<font-color=clBlue> (" + GetPatientPosition()->GetText() + ")</font-color>";
}

bool TBloodPressure::IsValidSystolic(std::int32_t systolic, const TRef<IHL7CE>& units,
                                     TStringList& errors) {
  return CheckVitalsValue(kSystolicCheck, systolic, units, errors);
}

bool TBloodPressure::IsValidSystolic(const std::string& systolic, const TRef<IHL7CE>& units,
                                     TStringList& errors) {
  return CheckVitalsIntegerText(kSystolicCheck, systolic, true, units, errors);
}

bool TBloodPressure::IsValidDiastolic(std::int32_t diastolic, const TRef<IHL7CE>& units,
                                      TStringList& errors) {
  return CheckVitalsValue(kDiastolicCheck, diastolic, units, errors);
}

bool TBloodPressure::IsValidDiastolic(const std::string& diastolic, const TRef<IHL7CE>& units,
                                      TStringList& errors) {
  return CheckVitalsIntegerText(kDiastolicCheck, diastolic, true, units, errors);
}

// ---------------------------------------------------------------------------------------------
// TBMI

TBMI::TBMI() : TMeasuredValue(vtBMI) {}

// Takes over the date and the index only, since a BMI has no units element to copy.
void TBMI::Copy(const TRef<IBMI>& source) {
  if (!source) return;
  FMeasurementDate = source->GetMeasurementDate();
  FBodyMassIndex = source->GetBodyMassIndex();
}

// 24.456 shows as "24.46", and an index that was never set shows as an empty text.
std::string TBMI::AsString() {
  return ShownDouble(FBodyMassIndex, "%.2f");
}

// The name is written even when no index is held, so the line may consist of the header alone.
std::string TBMI::AsHTML() {
  return HTMLHeader() + AsString();
}

// ---------------------------------------------------------------------------------------------
// TBaselineVitals

TBaselineVitals::TBaselineVitals() : TMeasuredValue(vtBaseLine) {}

// A part made here is dated with the moment of its creation, not with the group's date. Code that
// needs the dates to agree must set the part's date itself.
TRef<IBMI> TBaselineVitals::GetBMI() {
  return LazyPart(FBMI, [] { return TRef<IBMI>(MakeRef<TBMI>()); });
}

TRef<IHeight> TBaselineVitals::GetHeight() {
  return LazyPart(FHeight, [] { return TRef<IHeight>(MakeRef<THeight>()); });
}

TRef<IWeight> TBaselineVitals::GetWeight() {
  return LazyPart(FWeight, [] { return TRef<IWeight>(MakeRef<TWeight>()); });
}

// Both sides go through the getters, so all three parts exist here afterwards, and missing parts
// of a source of this class are made there too. Values go into the parts this group already holds,
// so a part shared through a setter changes for its other holders as well.
void TBaselineVitals::Copy(const TRef<IBaselineVitals>& source) {
  if (!source) return;
  FMeasurementDate = source->GetMeasurementDate();
  GetBMI()->Copy(source->GetBMI());
  GetWeight()->Copy(source->GetWeight());
  GetHeight()->Copy(source->GetHeight());
}

// Reads the field, not the getter, so asking does not create an empty part. The same goes for the
// weight and height tests.
bool TBaselineVitals::HasValidBMI() {
  return FBMI && FBMI->GetBodyMassIndex() > kBaselinePartValidAbove;
}

bool TBaselineVitals::HasValidWeight() {
  return FWeight && FWeight->GetMeasurement() > kBaselinePartValidAbove;
}

bool TBaselineVitals::HasValidHeight() {
  return FHeight && FHeight->GetMeasurement() > kBaselinePartValidAbove;
}

// Uses the fields directly, so missing parts stay missing. A height of 172.9 and a weight of 70
// without a BMI give "Baseline Vitals: 172 70.0". A part that exists but holds 0 still adds its
// blank.
std::string TBaselineVitals::AsString() {
  std::string text = "Baseline Vitals:";
  if (FHeight) text += " " + FHeight->AsString();
  if (FWeight) text += " " + FWeight->AsString();
  if (FBMI) text += " " + FBMI->AsString();
  return text;
}

std::string TBaselineVitals::AsHTML() {
  std::string html = HTMLHeader();
  // The getters guarantee three non-null parts, so the tests below can read the values directly.
  const TRef<IHeight> height = GetHeight();
  const TRef<IWeight> weight = GetWeight();
  const TRef<IBMI> bmi = GetBMI();
  if (height->GetMeasurement() > 0)
    html += "  Height: " + height->AsString() + " " + height->GetUnits()->GetIdentifier();
  if (weight->GetMeasurement() > 0)
    html += "  Weight: " + weight->AsString() + " " + weight->GetUnits()->GetIdentifier();
  if (bmi->GetBodyMassIndex() > 0) html += "  BMI: " + bmi->AsString();
  return html;
}

std::string TBaselineVitals::MeasurementDateString() {
  return FormatDateTime(kVitalsDateFormat, FMeasurementDate);
}

// ---------------------------------------------------------------------------------------------
// TVitalsList

void TVitalsList::CheckIndex(std::int32_t index) const {
  // The size is cast to a signed type so that both comparisons work on signed numbers. An index
  // equal to the count is already out of bounds.
  if (index < 0 || index >= static_cast<std::int32_t>(FItems.size()))
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

// Answers the position of the new entry. A null item is accepted and counted, and the look-ups
// skip it.
std::int32_t TVitalsList::Add(const TRef<IMeasuredValue>& item) {
  FItems.push_back(item);
  return static_cast<std::int32_t>(FItems.size()) - 1;
}

// The result is a new list with references to the same items, in the same order. Adding to or
// removing from it leaves this list alone, but editing an item through it changes the item here as
// well. No match gives an empty list, not null.
TRef<IVitalsList> TVitalsList::ByVitalsType(TVitalsType vitalsType) {
  TRef<TVitalsList> found = MakeRef<TVitalsList>();
  for (const TRef<IMeasuredValue>& item : FItems)
    if (item && item->GetVitalsType() == vitalsType) found->Add(item);
  return found;
}

// Compares the full moment, not the calendar day: a measurement at 9:00 is not found with the bare
// date.
TRef<IVitalsList> TVitalsList::ByMeasurementDate(TDateTime dateTime) {
  TRef<TVitalsList> found = MakeRef<TVitalsList>();
  for (const TRef<IMeasuredValue>& item : FItems)
    if (item && SameMillisecond(item->GetMeasurementDate(), dateTime)) found->Add(item);
  return found;
}

// With several matches the first in list order wins, so the answer can change after SortByDate.
TRef<IMeasuredValue> TVitalsList::FindFirstByVitalsTypeAndDate(TVitalsType vitalsType,
                                                               TDateTime dateTime) {
  for (const TRef<IMeasuredValue>& item : FItems)
    if (item && item->GetVitalsType() == vitalsType &&
        SameMillisecond(item->GetMeasurementDate(), dateTime))
      return item;
  return nullptr;
}

TDateTime TVitalsList::EarliestDate() {
  // Starts from the no-date value, so an empty list, or one with null entries only, answers
  // kVitalsListNoDate. Callers should compare with it before showing the date.
  TDateTime earliest = kVitalsListNoDate;
  for (const TRef<IMeasuredValue>& item : FItems)
    if (item && item->GetMeasurementDate() < earliest) earliest = item->GetMeasurementDate();
  return earliest;
}

TRef<IMeasuredValue> TVitalsList::FirstValue() {
  for (const TRef<IMeasuredValue>& item : FItems)
    if (item) return item;
  return nullptr;
}

// May answer null for a valid index, because entries can be null, for instance after SetCount has
// enlarged the list.
TRef<IMeasuredValue> TVitalsList::Get(std::int32_t index) {
  CheckIndex(index);
  return FItems[static_cast<std::size_t>(index)];
}

// Replaces an existing entry and never extends the list. Use Add, or SetCount beforehand, to make
// room.
void TVitalsList::Put(std::int32_t index, const TRef<IMeasuredValue>& item) {
  CheckIndex(index);
  FItems[static_cast<std::size_t>(index)] = item;
}

// All entries are checked before the first exchange, so a failed assertion leaves the order
// untouched. A list of fewer than two entries returns before that check, even when its single
// entry is null.
void TVitalsList::SortByDate() {
  if (FItems.size() < 2) return;
  for (const TRef<IMeasuredValue>& item : FItems)
    HALYARD_ASSERT(item, "SortByDate needs a vitals list without empty entries");
  // Exchange passes from the back: each carries the earliest remaining item to the front of the
  // unsorted part and only exchanges strictly later dates, so equal dates keep their order.
  std::size_t sortedFront = 0;
  // For the dates 3, 1, 2 the first pass gives 1, 3, 2 with its last exchange at 1. The second
  // starts behind that position and gives 1, 2, 3. The third finds nothing to exchange and ends
  // the loop.
  for (;;) {
    std::size_t lastExchange = 0;
    for (std::size_t index = FItems.size() - 1; index > sortedFront; --index) {
      if (FItems[index - 1]->GetMeasurementDate() > FItems[index]->GetMeasurementDate()) {
        std::swap(FItems[index - 1], FItems[index]);
        lastExchange = index;
      }
    }
    if (lastExchange == 0) break;
    // No exchange happened in front of this position during the pass, so the entries before it are
    // in their final places and later passes can skip them. Sorted input therefore needs one pass
    // only.
    sortedFront = lastExchange;
  }
}

void TVitalsList::Remove(const TRef<IMeasuredValue>& item) {
  // Compares object identity instead of interface pointers, since pointers to different interfaces
  // of one object can hold different addresses. Two measurements with equal values remain
  // distinct.
  const void* identity = item ? item->GetObjectPointer() : nullptr;
  for (auto entry = FItems.begin(); identity && entry != FItems.end(); ++entry) {
    if (*entry && (*entry)->GetObjectPointer() == identity) {
      // Erasing invalidates the iterator, so the method must return at once. An item that was
      // added twice loses just its first entry.
      FItems.erase(entry);
      return;
    }
  }
  // Reached for a null item as well as for one not in the list, so null entries cannot be removed
  // this way.
  throw Exception("MeasuredValue Item not found in list");
}

void TVitalsList::SetCount(std::int32_t newCount) {
  if (newCount < 0) throw EListError("List count out of bounds (" + std::to_string(newCount) + ")");
  // Growing appends null entries, to be filled with Put. Shrinking drops entries from the end and
  // releases the list's references to them.
  FItems.resize(static_cast<std::size_t>(newCount));
}

}  // namespace halyard
