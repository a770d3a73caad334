// The clinical history of an archetyped message: counts and entries of its lists, and the social,
// vitals, alerts and pregnancy models built from its sections.
#include "history/archetyped/CENPastHistory.h"

#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "history/model/AlertsImpl.h"
#include "history/model/ObstetricsImpl.h"
#include "history/model/SocialHistoryImpl.h"
#include "history/model/VitalsHistoryImpl.h"
#include "history/model/ebPastHistory.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/types/HL7DateTime.h"
#include "html/vmr/VMRLayout.h"

namespace halyard {
namespace {

// The family-history findings of the older layout: entries below the family-tree identifier.
constexpr const char* kFamilyFindingsListPath = "1.4.1.1";

// Copies into an object the model already holds, so target is one got from the model's own getter
// and nothing has to be set back afterwards.
void CopyHistoryCE(const TRef<IHL7CE>& source, const TRef<IHL7CE>& target) {
  AssignCE(source, target, THL7Version::hl7v_unknown);
}

// Shared by the vitals that have a number, units and a date. TValue and TItem must be named in the
// call, because nothing in the parameters lets the compiler deduce them; TValue fixes the type
// that the read lambda passes to the section.
template <class TValue, class TItem, class TRead>
void AddRealMeasurement(const TRef<IVitalsList>& list, TRead read) {
  TValue value = 0;
  TRef<IHL7CE> units;
  // The null date is what the item gets if the read succeeds without supplying a date.
  TDateTime recorded = kHL7NullDate;
  // Nothing is added for a repeat without a value, so the list may end up shorter than the
  // section's count.
  if (!read(value, units, recorded)) return;
  TRef<TItem> item = MakeRef<TItem>();
  item->SetMeasurement(value);
  CopyHistoryCE(units, item->GetUnits());
  item->SetMeasurementDate(recorded);
  list->Add(item);
}

// Puts `measurement` into the group by its kind.
void SetBaselinePart(const TRef<IBaselineVitals>& group, const TRef<IMeasuredValue>& measurement) {
  switch (measurement->GetVitalsType()) {
    case vtBMI:
      group->SetBMI(Supports<IBMI>(measurement));
      break;
    case vtHeight:
      group->SetHeight(Supports<IHeight>(measurement));
      break;
    case vtWeight:
      group->SetWeight(Supports<IWeight>(measurement));
      break;
    // Other kinds have no slot in a group and are passed over. The working list is filled with
    // heights, weights and BMIs alone, so this is not reached from there.
    default:
      break;
  }
}

// Heights, weights and BMIs measured at one moment form one group, earliest first.
void GatherBaselineGroups(const TRef<IVitalsList>& working, const TRef<IVitalsList>& result) {
  // Sorting first puts the earliest measurement at the front, which the fallback below relies on
  // when it takes entry 0.
  working->SortByDate();
  while (working->GetCount() >= 1) {
    TDateTime measured = working->EarliestDate();
    TRef<TBaselineVitals> group = MakeRef<TBaselineVitals>();
    // Compared with the count after the search to tell whether this pass took anything out of the
    // list.
    const std::int32_t before = working->GetCount();
    // One measurement of each kind at most goes into a group. With a height and two weights at the
    // same moment, the first pass groups the height with the first weight, and the next pass finds
    // the same date again and makes a second group of the remaining weight.
    for (TVitalsType kind : {vtBMI, vtHeight, vtWeight}) {
      const TRef<IMeasuredValue> found = working->FindFirstByVitalsTypeAndDate(kind, measured);
      if (!found) continue;
      SetBaselinePart(group, found);
      // Removing what was used is what moves the loop forward and keeps a measurement out of a
      // second group.
      working->Remove(found);
    }
    // A date the list cannot name as its earliest (beyond its last representable day) matches
    // nothing: the first measurement then forms a group of its own, so every pass ends one.
    if (working->GetCount() == before) {
      const TRef<IMeasuredValue> first = working->Get(0);
      // The group takes the measurement's own date in place of the one that matched nothing.
      measured = first->GetMeasurementDate();
      SetBaselinePart(group, first);
      working->Remove(first);
    }
    // Set after the fallback, since that may have replaced the date.
    group->SetMeasurementDate(measured);
    result->Add(group);
  }
}

}  // namespace

TRef<ICENPatientHistoryv2> TCENPastHistory::CreateFoReader(TRef<IArchetypedMessageReader> reader) {
  return MakeRef<TCENPastHistory>(std::move(reader));
}

// Keeps the reader and hands it to eight sections, made once here and kept for the life of the
// object. FReader is set in the initializer list, so it is ready when the sections are built.
TCENPastHistory::TCENPastHistory(TRef<IArchetypedMessageReader> reader)
    : FReader(std::move(reader)) {
  // DebugString is built only when there is a log, a reader and a level that lets debug messages
  // through, so the text of the whole message costs nothing otherwise.
  if (const TRef<IebLog> log = FrameworkLog();
      log && FReader && LevelPasses(llDebug, log->LogLevel()))
    log->SendString(llDebug, kMessageStructureCaption, FReader->DebugString());
  // The container that all the sections get is this object, reached through its
  // ICENPatientHistoryv2 base.
  IInterface* self = static_cast<ICENPatientHistoryv2*>(this);
  FCENPresentingComplaintHistory.reset(new TCENPresentingComplaintHistory(self, FReader));
  FCENAlcoholHistory.reset(new TCENAlcoholHistory(self, FReader));
  FCENSmokingHistory.reset(new TCENSmokingHistory(self, FReader));
  FCENExerciseHistory.reset(new TCENExerciseHistory(self, FReader));
  FCENFamilyHistoryV2.reset(new TCENFamilyHistory(self, FReader));
  FCENVitalsHistory.reset(new TCENVitalsHistory(self, FReader));
  FCENAlertsHistory.reset(new TCENAlertsHistory(self, FReader));
  FCENPregnancyHistory.reset(new TCENPregnancyHistory(self, FReader));
}

// Lets go of the reader and then of each section explicitly, while this object's other members
// still exist. Sections built on TCENBaseHistory give up their own reader reference in that
// class's destructor.
TCENPastHistory::~TCENPastHistory() {
  FReader = nullptr;
  FCENAlcoholHistory.reset();
  FCENSmokingHistory.reset();
  FCENExerciseHistory.reset();
  FCENFamilyHistoryV2.reset();
  FCENVitalsHistory.reset();
  FCENAlertsHistory.reset();
  FCENPregnancyHistory.reset();
  FCENPresentingComplaintHistory.reset();
}

TArchetypeNode* TCENPastHistory::EntryNode(const std::string& listPath, std::int32_t index,
                                           const char* message) const {
  TArchetypeNode* node = nullptr;
  const std::string path = listPath + "." + std::to_string(static_cast<std::int64_t>(index) + 1);
  // A negative index, a missing reader and a node that is not there all end in the same
  // EListError. The tests run from left to right, so the reader is used only once it is known to
  // exist.
  if (index < 0 || !FReader ||
      !FReader->FindArchetypedDataNode(kHL7V2VMRArchetypeID, path, node, 0))
    throw EListError(message);
  return node;
}

// A list that is not in the message counts as empty, so loops over the count simply do nothing;
// EntryNode throws in the same situation.
std::int32_t TCENPastHistory::ListCount(const std::string& listPath) const {
  TArchetypeNode* node = nullptr;
  if (!FReader || !FReader->FindArchetypedDataNode(kHL7V2VMRArchetypeID, listPath, node, 0))
    return 0;
  return node->Count();
}

std::int32_t TCENPastHistory::PastHistoryCount() {
  return ListCount(VMRListSubID(kVMRPastIllness.Illness));
}
std::int32_t TCENPastHistory::DrugMisuseCount() {
  return ListCount(VMRListSubID(kVMROtherSubstance.DrugMisuse));
}
// Counts the findings of the older layout, which GetFamilyHistory returns. The section from
// GetFamilyHistoryV2 is separate and is not counted here.
std::int32_t TCENPastHistory::FamilyHistoryCount() {
  return ListCount(kFamilyFindingsListPath);
}
std::int32_t TCENPastHistory::SurgicalHistoryCount() {
  return ListCount(VMRListSubID(kVMRProcedures.Procedure));
}

// Gives out the section made in the constructor, the same object at each call, and the same holds
// for the getters below. Whether the message has any alcohol data shows only when the section is
// read.
TRef<ICENAlcoholHistory> TCENPastHistory::GetAlcoholHistory() {
  return TRef<ICENAlcoholHistory>(FCENAlcoholHistory.get());
}
TRef<ICENAlertsHistory> TCENPastHistory::GetAlertsHistory() {
  return TRef<ICENAlertsHistory>(FCENAlertsHistory.get());
}
TRef<ICENSmokingHistory> TCENPastHistory::GetSmokingHistory() {
  return TRef<ICENSmokingHistory>(FCENSmokingHistory.get());
}
TRef<ICENFamilyHistory> TCENPastHistory::GetFamilyHistoryV2() {
  return TRef<ICENFamilyHistory>(FCENFamilyHistoryV2.get());
}
TRef<ICENPregnancyHistory> TCENPastHistory::GetPregnancyHistory() {
  return TRef<ICENPregnancyHistory>(FCENPregnancyHistory.get());
}
TRef<ICENExerciseHistory> TCENPastHistory::ExerciseHistory() {
  return TRef<ICENExerciseHistory>(FCENExerciseHistory.get());
}
TRef<ICENPresentingComplaintHistory> TCENPastHistory::PresentingComplaintHistory() {
  return TRef<ICENPresentingComplaintHistory>(FCENPresentingComplaintHistory.get());
}

// EntryNode throws for a bad index before an entry is made. The entry is then filled from the node
// by ReadFromNode; surgical and family history work the same way.
TRef<ISnomedContextObject> TCENPastHistory::GetPastHistory(std::int32_t index) {
  TArchetypeNode* node =
      EntryNode(VMRListSubID(kVMRPastIllness.Illness), index, kInvalidPastHistoryIndex);
  TRef<TCENSnomedPastHistoryContextObject> entry = MakeRef<TCENSnomedPastHistoryContextObject>();
  entry->ReadFromNode(node);
  return entry;
}

TRef<ISnomedContextObject> TCENPastHistory::GetSurgicalHistory(std::int32_t index) {
  TArchetypeNode* node =
      EntryNode(VMRListSubID(kVMRProcedures.Procedure), index, kInvalidSurgicalHistoryIndex);
  TRef<TCENSnomedSurgicalHistoryContextObject> entry =
      MakeRef<TCENSnomedSurgicalHistoryContextObject>();
  entry->ReadFromNode(node);
  return entry;
}

TRef<ICENSnomedFamilyHistoryContextObject> TCENPastHistory::GetFamilyHistory(std::int32_t index) {
  TArchetypeNode* node = EntryNode(kFamilyFindingsListPath, index, kInvalidFamilyHistoryIndex);
  TRef<TCENSnomedFamilyHistoryContextObject> entry =
      MakeRef<TCENSnomedFamilyHistoryContextObject>();
  entry->ReadFromNode(node);
  return entry;
}

// Three outcomes besides a value: EListError for a bad index, null for a structural node, and
// EInvalidCast when the first observation value is not a coded element.
TRef<IHL7CE> TCENPastHistory::GetDrugMisuse(std::int32_t index) {
  TArchetypeNode* node =
      EntryNode(VMRListSubID(kVMROtherSubstance.DrugMisuse), index, kInvalidDrugMisuseIndex);
  // Tested before asOBX, because a structural node holds no observation to read a value from.
  if (node->isStructural()) return nullptr;
  TRef<IHL7CE> value = Supports<IHL7CE>(node->asOBX()->GetObservation_Value(0));
  if (!value) throw EInvalidCast("Interface not supported");
  return value;
}

// Missing text is an empty string, while a node whose value is not a simple type throws
// EInvalidCast. SocialHistoryViewModel calls this too, so that exception ends the building of its
// model.
std::string TCENPastHistory::GetSocialHistory() {
  TArchetypeNode* node = nullptr;
  // The order matters: node is set by the lookup, so isStructural may be asked only after the
  // lookup has succeeded.
  if (!FReader ||
      !FReader->FindArchetypedDataNode(kHL7V2VMRArchetypeID,
                                       std::string(kVMRSocial.Situation.SubID), node, 0) ||
      node->isStructural())
    return {};
  TRef<IHL7SimpleTypes> text = Supports<IHL7SimpleTypes>(node->asOBX()->GetObservation_Value(0));
  if (!text) throw EInvalidCast("Interface not supported");
  return text->GetSimpleTypeValue(false);
}

// Each field is first set to its empty value and then overwritten if the section returns true. The
// local variables are shared by many reads, which works because each is used only directly after a
// successful read into it.
TRef<ISocialHistory> TCENPastHistory::SocialHistoryViewModel() {
  TRef<ISocialHistory> social = MakeRef<TSocialHistory>();
  double number = 0;
  std::int32_t count = 0;
  TDateTime date = kHL7NullDate;
  TRef<IHL7CE> units;
  TRef<IHL7CE> coded;

  const TRef<IAlcoholIntake> alcohol = social->GetAlcoholIntake();
  ICENAlcoholHistory& alcoholSection = *FCENAlcoholHistory;
  // Amounts are kept as text, so a missing one is "" and a recorded zero is "0". Number and units
  // are cleared together and set together.
  alcohol->SetMaximumDailyStandardDrinks("");
  alcohol->SetMaximumDailyStandardDrinksUnits(nullptr);
  if (alcoholSection.MaximumDailyStandardDrinks(number, units)) {
    alcohol->SetMaximumDailyStandardDrinks(FloatToStr(number));
    alcohol->SetMaximumDailyStandardDrinksUnits(units);
  }
  alcohol->SetLastDrank(kHL7NullDate);
  if (alcoholSection.LastDrankAlcohol(date)) alcohol->SetLastDrank(date);
  alcohol->SetYearsAlcoholConsumed("");
  alcohol->SetYearsAlcoholConsumedUnits(nullptr);
  if (alcoholSection.YearsAlcoholConsumed(number, units)) {
    alcohol->SetYearsAlcoholConsumed(FloatToStr(number));
    alcohol->SetYearsAlcoholConsumedUnits(units);
  }
  alcohol->SetAvgDailyAlcoholIntake("");
  alcohol->SetAvgDailyAlcoholIntakeUnits(nullptr);
  if (alcoholSection.AverageDailyAlcoholIntake(number, units)) {
    alcohol->SetAvgDailyAlcoholIntake(FloatToStr(number));
    alcohol->SetAvgDailyAlcoholIntakeUnits(units);
  }
  // This count and the next are kept as numbers, so in the model a missing count and a recorded 0
  // look the same.
  alcohol->SetStandardDrinksPerDay(0);
  if (alcoholSection.StandardDrinksPerDay(count)) alcohol->SetStandardDrinksPerDay(count);
  alcohol->SetNumDaysAlcoholConsumed(0);
  if (alcoholSection.NumDaysAlcoholConsumed(count)) alcohol->SetNumDaysAlcoholConsumed(count);
  // Coded values use null for missing, and the model is given the very object that was read; the
  // alerts and vitals models copy theirs instead.
  alcohol->SetAlcoholAbuseOrDependence(nullptr);
  if (alcoholSection.AlcoholAbuseOrDependence(coded)) alcohol->SetAlcoholAbuseOrDependence(coded);
  alcohol->SetAlcoholIntakeType(nullptr);
  if (alcoholSection.AlcoholIntakeType(coded)) alcohol->SetAlcoholIntakeType(coded);

  // The exercise part is got from the social model and filled in place, as the alcohol and smoking
  // parts are; there is no call to put it back.
  const TRef<IExerciseHistory> exercise = social->GetExerciseHistory();
  ICENExerciseHistory& exerciseSection = *FCENExerciseHistory;
  exercise->SetExerciseType(nullptr);
  if (exerciseSection.ExerciseType(coded)) exercise->SetExerciseType(coded);
  exercise->SetCurrentExercise(nullptr);
  if (exerciseSection.CurrentExercise(coded)) exercise->SetCurrentExercise(coded);
  exercise->SetTimeSpentExercising("");
  exercise->SetTimeSpentExercisingUnits(nullptr);
  if (exerciseSection.TimeSpentExercising(number, units)) {
    exercise->SetTimeSpentExercising(FloatToStr(number));
    exercise->SetTimeSpentExercisingUnits(units);
  }

  const TRef<ISmokingHistory> smoking = social->GetSmokingHistory();
  ICENSmokingHistory& smokingSection = *FCENSmokingHistory;
  smoking->SetSmokerType(nullptr);
  if (smokingSection.SmokerType(coded)) smoking->SetSmokerType(coded);
  smoking->SetTobaccoSmokingConsumption("");
  smoking->SetTobaccoSmokingConsumptionUnits(nullptr);
  if (smokingSection.TobaccoSmokingConsumption(number, units)) {
    smoking->SetTobaccoSmokingConsumption(FloatToStr(number));
    smoking->SetTobaccoSmokingConsumptionUnits(units);
  }
  // The null date stands for a date of ceasing that was not recorded.
  smoking->SetDateCeased(kHL7NullDate);
  if (smokingSection.DateCeased(date)) smoking->SetDateCeased(date);
  smoking->SetLifeTimeIntake("");
  smoking->SetLifeTimeIntakeUnits(nullptr);
  if (smokingSection.LifeTimeIntake(number, units)) {
    smoking->SetLifeTimeIntake(FloatToStr(number));
    smoking->SetLifeTimeIntakeUnits(units);
  }

  // Emptied from the end, so that the index passed to Delete is that of the last entry, and then
  // filled from the message alone.
  const TRef<IHL7CEList> drugMisuse = social->GetDrugMisuselist();
  while (drugMisuse->GetCount() >= 1) drugMisuse->Delete(drugMisuse->GetCount() - 1);
  const std::int32_t misuseCount = DrugMisuseCount();
  // An entry whose value is not a coded element throws out of the whole method, so the caller gets
  // no half-filled model.
  for (std::int32_t index = 0; index < misuseCount; ++index) drugMisuse->Add(GetDrugMisuse(index));

  social->SetSocialSituation(GetSocialHistory());
  return social;
}

// Sets no empty values first, unlike the social model: a count missing from the message leaves
// whatever a new TObstetricHistory starts with.
TRef<IObstetricHistory> TCENPastHistory::PregnancyHistoryViewModel() {
  TRef<IObstetricHistory> obstetrics = MakeRef<TObstetricHistory>();
  ICENPregnancyHistory& section = *FCENPregnancyHistory;
  std::int32_t count = 0;
  if (section.Gravida(count)) obstetrics->SetGravida(count);
  if (section.Parity(count)) obstetrics->SetParity(count);
  if (section.Miscarriages(count)) obstetrics->SetMiscarriages(count);
  if (section.Terminations(count)) obstetrics->SetTerminations(count);
  return obstetrics;
}

// Makes one alert for each repeat, including a repeat in which none of the values could be read;
// the measurements added by AddRealMeasurement are left out in that case.
TRef<IAlerts> TCENPastHistory::AlertsHistoryViewModel() {
  TRef<IAlerts> alerts = MakeRef<TAlerts>();
  ICENAlertsHistory& section = *FCENAlertsHistory;
  const std::int32_t count = section.AlertCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const TRef<ICENAlert> entry = section.GetAlert(index);
    TRef<IAlert> alert = MakeRef<TAlert>();
    // Declared inside the loop so that nothing carries over from one alert to the next. Within an
    // alert, coded serves three reads, each followed by its own copy.
    TRef<IHL7CE> coded;
    bool active = false;
    TDateTime recorded = kHL7NullDate;
    if (entry->AlertType(coded)) CopyHistoryCE(coded, alert->GetAlertType());
    // Sets the flag only when the message has one; otherwise the new alert keeps its initial
    // state.
    if (entry->Active(active)) alert->SetActive(active);
    if (entry->SpecificAlert(coded)) CopyHistoryCE(coded, alert->GetSpecificAlert());
    if (entry->ReportedBy(coded)) CopyHistoryCE(coded, alert->GetReportedBy());
    if (entry->RecordedDate(recorded)) alert->SetRecordedDate(recorded);
    alerts->Add(alert);
  }
  return alerts;
}

// Adds blood pressures, pulse rates, temperatures, respiratory rates and oxygen saturations in
// that order, each in message order, and then the groups of height, weight and BMI by date. The
// list as a whole is therefore not sorted by date.
TRef<IVitalsList> TCENPastHistory::VitalsHistoryViewModel() {
  TRef<IVitalsList> vitals = MakeRef<TVitalsList>();
  ICENVitalsHistory& section = *FCENVitalsHistory;

  for (std::int32_t index = 0; index < section.BloodPressureCount(); ++index) {
    const TRef<ICENBloodPressure> entry = section.GetBloodPressure(index);
    std::int32_t systolic = 0;
    std::int32_t diastolic = 0;
    TRef<IHL7CE> systolicUnits;
    TRef<IHL7CE> diastolicUnits;
    TRef<IHL7CE> position;
    TDateTime measured = kHL7NullDate;
    // The results of these four reads are not tested, so each repeat gives an entry, even one with
    // a systolic reading and no diastolic.
    entry->Systolic(systolic, systolicUnits);
    entry->Diastolic(diastolic, diastolicUnits);
    entry->PatientPosition(position);
    entry->MeasurementDate(measured);
    TRef<TBloodPressure> pressure = MakeRef<TBloodPressure>();
    pressure->SetSystolic(systolic);
    CopyHistoryCE(systolicUnits, pressure->GetSystolicUnits());
    pressure->SetDiastolic(diastolic);
    CopyHistoryCE(diastolicUnits, pressure->GetDiastolicUnits());
    CopyHistoryCE(position, pressure->GetPatientPosition());
    pressure->SetMeasurementDate(measured);
    vitals->Add(pressure);
  }
  // The lambda captures index by reference and is called before AddRealMeasurement returns, so it
  // sees the index of the current pass.
  for (std::int32_t index = 0; index < section.PuleRateCount(); ++index)
    AddRealMeasurement<std::int32_t, TPulseRate>(vitals, [&](auto& v, auto& u, auto& d) {
      return section.GetPulseRate(index)->PulseRate(v, u, d);
    });
  for (std::int32_t index = 0; index < section.TemperatureCount(); ++index)
    AddRealMeasurement<double, TTemperature>(vitals, [&](auto& v, auto& u, auto& d) {
      return section.GetTemperature(index)->Temperature(v, u, d);
    });
  for (std::int32_t index = 0; index < section.RespiratoryRateCount(); ++index)
    AddRealMeasurement<std::int32_t, TRespiratoryRate>(vitals, [&](auto& v, auto& u, auto& d) {
      return section.GetRespiratoryRate(index)->RespiratoryRate(v, u, d);
    });
  for (std::int32_t index = 0; index < section.OxygenSaturationCount(); ++index)
    AddRealMeasurement<double, TOxygenSaturation>(vitals, [&](auto& v, auto& u, auto& d) {
      return section.GetOxygenSaturation(index)->OxygenSaturation(v, u, d);
    });

  // Heights, weights and BMIs are collected here first, because a group can be formed only when
  // all three lists have been read.
  TRef<IVitalsList> working = MakeRef<TVitalsList>();
  for (std::int32_t index = 0; index < section.HeightCount(); ++index)
    AddRealMeasurement<double, THeight>(working, [&](auto& v, auto& u, auto& d) {
      return section.GetHeight(index)->Height(v, u, d);
    });
  for (std::int32_t index = 0; index < section.WeightCount(); ++index)
    AddRealMeasurement<double, TWeight>(working, [&](auto& v, auto& u, auto& d) {
      return section.GetWeight(index)->Weight(v, u, d);
    });
  // Has its own loop because a BMI comes without units and is stored by SetBodyMassIndex, which
  // does not fit AddRealMeasurement.
  for (std::int32_t index = 0; index < section.BMICount(); ++index) {
    double value = 0;
    // Needed as a start value on each pass, since TCENBMI::BMI does not write the date when it
    // finds no observation.
    TDateTime recorded = kHL7NullDate;
    if (!section.GetBMI(index)->BMI(value, recorded)) continue;
    TRef<TBMI> bmi = MakeRef<TBMI>();
    bmi->SetBodyMassIndex(value);
    bmi->SetMeasurementDate(recorded);
    working->Add(bmi);
  }
  // Empties working and appends its groups to vitals. A height and a weight of one moment become
  // one entry, and a weight from a later day becomes a second entry holding that weight alone.
  GatherBaselineGroups(working, vitals);
  return vitals;
}

}  // namespace halyard
