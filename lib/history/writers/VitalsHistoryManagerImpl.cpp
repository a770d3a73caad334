// The vitals writer: one OBX per node of the record's Vitals section, laid out by the section's
// table that the renderer and the reader share.
#include "history/writers/VitalsHistoryManagerImpl.h"

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "editing/HL7EditingModel.h"
#include "history/model/VitalsHistoryIntf.h"
#include "history/writers/HistoryOBXWriter.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/types/HL7DateTime.h"
#include "html/vmr/VMRVitalsLayout.h"

namespace halyard {
namespace {

// OBX-14 of a measurement: to the minute, with the local offset.
constexpr int kVitalsObservationPrecision = 4;

// A null date leaves OBX-14 alone, so a reading without a time does not go out stamped with the
// null date's value.
void SetVitalsObservationDate(const TRef<IOBX>& obx, TDateTime measured) {
  if (measured != kHL7NullDate)
    obx->SetDate_Of_Observation(DateTimeToHL7TS(measured, kVitalsObservationPrecision, true));
}

// A numeric measurement: the value text, OBX-6 a copy of `units` unless they are null (the
// nodes without units), and the date.
void AddVitalsMeasurement(THistoryOBXWriter& writer, const TVMRNode& node, int repeat,
                          const std::string& value, const TRef<IHL7CE>& units, TDateTime measured) {
  // `Text` has already added the segment to the model when it returns; units and date are then
  // filled in on that same segment. `repeat` numbers it among the segments of its node, from 1.
  TRef<IOBX> obx = writer.Text(node, value, {repeat});
  // The BMI writer is the caller that passes null here, and its OBX-6 then stays as `Text` made
  // it.
  if (units) AssignCE(units, obx->GetUnits(), THL7Version::hl7v_unknown);
  SetVitalsObservationDate(obx, measured);
}

// The item at `index` as its kind's interface; an assertion failure when it is not of it.
template <class I>
TRef<I> VitalsItemAs(const TRef<IVitalsList>& items, std::int32_t index) {
  // `Supports` gives null for an item of another kind, and the assertion stops it here, before a
  // caller can call through the null reference.
  TRef<I> item = Supports<I>(items->Get(index));
  HALYARD_ASSERT(item, "A vitals item is not of the kind its list holds");
  return item;
}

// Every item of `items`, numbered in list order, whatever its value.
template <class I>
void SaveSingleMetrics(THL7EditingModel& hl7Model, std::int32_t& setID,
                       const TRef<IVitalsList>& items, const TVMRNode& node) {
  if (!items) return;
  THistoryOBXWriter writer(hl7Model, setID);
  // Nothing is skipped, so the repeat is the list position plus one: three pulse rates become
  // repeats 1, 2 and 3. A filter added here would leave gaps unless the count were kept apart from
  // the index, as `SaveBaselineParts` does.
  for (std::int32_t index = 0; index < items->GetCount(); ++index) {
    TRef<I> item = VitalsItemAs<I>(items, index);
    AddVitalsMeasurement(writer, node, index + 1, item->AsString(), item->GetUnits(),
                         item->GetMeasurementDate());
  }
}

// One segment per baseline group whose part is worth writing; the repeats count only those, so
// the reading side finds them numbered 1 to n without gaps.
template <class Write>
void SaveBaselineParts(THL7EditingModel& hl7Model, std::int32_t& setID,
                       const TRef<IVitalsList>& baselineVitals, Write write) {
  if (!baselineVitals) return;
  THistoryOBXWriter writer(hl7Model, setID);
  // `write` gets this counter by reference and must raise it only when it adds a segment. With
  // three groups of which the first and third have a valid weight, it goes from 0 to 1, stays at 1
  // for the second group, then goes to 2.
  int repeat = 0;
  for (std::int32_t index = 0; index < baselineVitals->GetCount(); ++index)
    write(writer, VitalsItemAs<IBaselineVitals>(baselineVitals, index), repeat);
}

}  // namespace

void TVitalsHistoryManager::SaveVitalsToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                                 const TRef<IVitalsList>& vitalsList) {
  // Each step below builds its own writer over the same model and the same `setID` reference,
  // which is how the numbering runs on from one step to the next. An exception in one step ends
  // the save, and the later steps do not run.
  TRef<TVitalsHistoryManager> manager = MakeRef<TVitalsHistoryManager>();
  manager->SaveVitalsSectionToHL7Model(hl7Model, setID);
  if (!vitalsList) return;
  // Weights, BMIs and heights come from this one list of groups but in separate passes, because
  // segments are ordered by node and the oxygen saturations fall between BMIs and heights. Moving
  // a call moves its segments in the message.
  const TRef<IVitalsList> baselineVitals = vitalsList->GetBaselineVitals();
  manager->SaveBloodPressuresToHL7Model(hl7Model, setID, vitalsList->GetBloodPressures());
  manager->SavePulseRatesToHL7Model(hl7Model, setID, vitalsList->GetPulseRates());
  manager->SaveWeightsToHL7Model(hl7Model, setID, baselineVitals);
  manager->SaveBMIsToHL7Model(hl7Model, setID, baselineVitals);
  manager->SaveOxygenSaturationsToHL7Model(hl7Model, setID, vitalsList->GetOxygenSaturations());
  manager->SaveHeightsToHL7Model(hl7Model, setID, baselineVitals);
  manager->SaveTemperaturesToHL7Model(hl7Model, setID, vitalsList->GetTemperatures());
  manager->SaveRespiratoryRatesToHL7Model(hl7Model, setID, vitalsList->GetRespiratoryRates());
}

void TVitalsHistoryManager::SaveVitalsSectionToHL7Model(THL7EditingModel& hl7Model,
                                                        std::int32_t& setID) {
  THistoryOBXWriter(hl7Model, setID).Section(kVMRVitals.Section);
}

void TVitalsHistoryManager::SaveBloodPressuresToHL7Model(THL7EditingModel& hl7Model,
                                                         std::int32_t& setID,
                                                         const TRef<IVitalsList>& bloodPressures) {
  if (!bloodPressures) return;
  THistoryOBXWriter writer(hl7Model, setID);
  for (std::int32_t index = 0; index < bloodPressures->GetCount(); ++index) {
    TRef<IBloodPressure> pressure = VitalsItemAs<IBloodPressure>(bloodPressures, index);
    // One number serves the whole reading: its cluster, systolic, diastolic and position segments
    // share it, which ties the values together. The second pressure in the list writes all its
    // segments with repeat 2.
    const int repeat = index + 1;
    const TDateTime measured = pressure->GetMeasurementDate();
    // The cluster goes in first, for every pressure in the list, even one with neither value. It
    // carries the node's own code as its value and gets no date here; the segments after it are
    // dated.
    TRef<IOBX> cluster = writer.Add(kVMRVitals.BloodPressure, {repeat});
    SetVMRCode(THistoryOBXWriter::CodedValue(cluster), kVMRVitals.BloodPressure.SectionValue);
    // Zero or less counts as not measured. A reading of 120 over 0 yields the cluster, the
    // systolic "120" and the position, but no diastolic segment.
    if (pressure->GetSystolic() > 0)
      AddVitalsMeasurement(writer, kVMRVitals.Systolic, repeat, IntToStr(pressure->GetSystolic()),
                           pressure->GetSystolicUnits(), measured);
    if (pressure->GetDiastolic() > 0)
      AddVitalsMeasurement(writer, kVMRVitals.Diastolic, repeat, IntToStr(pressure->GetDiastolic()),
                           pressure->GetDiastolicUnits(), measured);
    // The position is not tested as the pressures are: it is written for each reading, with the
    // same date.
    SetVitalsObservationDate(
        writer.Coded(kVMRVitals.PatientPosition, pressure->GetPatientPosition(), {repeat}),
        measured);
  }
}

void TVitalsHistoryManager::SavePulseRatesToHL7Model(THL7EditingModel& hl7Model,
                                                     std::int32_t& setID,
                                                     const TRef<IVitalsList>& pulseRates) {
  // The template argument names the interface that each item must offer; the text, units and date
  // are read through it.
  SaveSingleMetrics<IPulseRate>(hl7Model, setID, pulseRates, kVMRVitals.PulseRate);
}

void TVitalsHistoryManager::SaveWeightsToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                                  const TRef<IVitalsList>& baselineVitals) {
  SaveBaselineParts(hl7Model, setID, baselineVitals,
                    [](THistoryOBXWriter& writer, const TRef<IBaselineVitals>& group, int& repeat) {
                      // Leaving before `++repeat` keeps a group without a valid weight from using
                      // up a number.
                      if (!group->HasValidWeight()) return;
                      TRef<IWeight> weight = group->GetWeight();
                      AddVitalsMeasurement(writer, kVMRVitals.Weight, ++repeat, weight->AsString(),
                                           weight->GetUnits(), weight->GetMeasurementDate());
                    });
}

void TVitalsHistoryManager::SaveBMIsToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                               const TRef<IVitalsList>& baselineVitals) {
  SaveBaselineParts(hl7Model, setID, baselineVitals,
                    [](THistoryOBXWriter& writer, const TRef<IBaselineVitals>& group, int& repeat) {
                      // The counter starts afresh for the BMIs, so a repeat does not identify a
                      // group across nodes. If the first group has only a weight and the second
                      // has both, the second group's weight is repeat 2 and its BMI is repeat 1.
                      if (!group->HasValidBMI()) return;
                      TRef<IBMI> bmi = group->GetBMI();
                      AddVitalsMeasurement(writer, kVMRVitals.BMI, ++repeat, bmi->AsString(),
                                           nullptr, bmi->GetMeasurementDate());
                    });
}

void TVitalsHistoryManager::SaveOxygenSaturationsToHL7Model(
    THL7EditingModel& hl7Model, std::int32_t& setID, const TRef<IVitalsList>& oxygenSaturations) {
  SaveSingleMetrics<IOxygenSaturation>(hl7Model, setID, oxygenSaturations,
                                       kVMRVitals.OxygenSaturation);
}

void TVitalsHistoryManager::SaveHeightsToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                                  const TRef<IVitalsList>& baselineVitals) {
  SaveBaselineParts(hl7Model, setID, baselineVitals,
                    [](THistoryOBXWriter& writer, const TRef<IBaselineVitals>& group, int& repeat) {
                      // Validity is asked before `GetHeight`, so a height is fetched only from a
                      // group that reports a valid one.
                      if (!group->HasValidHeight()) return;
                      TRef<IHeight> height = group->GetHeight();
                      AddVitalsMeasurement(writer, kVMRVitals.Height, ++repeat, height->AsString(),
                                           height->GetUnits(), height->GetMeasurementDate());
                    });
}

void TVitalsHistoryManager::SaveTemperaturesToHL7Model(THL7EditingModel& hl7Model,
                                                       std::int32_t& setID,
                                                       const TRef<IVitalsList>& temperatures) {
  // Temperatures have a list of their own rather than a place in the baseline groups, and no
  // validity test: each item is written.
  SaveSingleMetrics<ITemperature>(hl7Model, setID, temperatures, kVMRVitals.Temperature);
}

void TVitalsHistoryManager::SaveRespiratoryRatesToHL7Model(
    THL7EditingModel& hl7Model, std::int32_t& setID, const TRef<IVitalsList>& respiratoryRates) {
  // A null or empty list adds no segment for this node, and the section simply ends without it.
  SaveSingleMetrics<IRespiratoryRate>(hl7Model, setID, respiratoryRates,
                                      kVMRVitals.RespiratoryRate);
}

}  // namespace halyard
