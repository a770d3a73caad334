// The clinical-history section Vitals: blood-pressure readings, other numeric vital signs, and
// after them one row per date on which height, weight or body-mass index was measured.
#include <vector>

#include "XML/XMLLite.h"
#include "XML/XMLLiteWriter.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/IOBXGen.h"
#include "html/vmr/UVMRSection.h"
#include "html/vmr/VMRVitalsLayout.h"

namespace halyard {
namespace {

// The element name the writer gives a node.
constexpr std::string_view VitalsName(const TVMRNode& node) {
  // The result is a view of the text the node refers to, not a copy. For kVMRVitals that text is a
  // string literal, so the view stays valid.
  return node.Identifier.Text;
}

// RenderVitals holds back the measurements named here for the combined rows. AddHeightWeightRows
// relies on this, as it takes any name that is neither height nor weight for the BMI.
bool IsBodyMeasurement(std::string_view name) {
  return SameText(name, VitalsName(kVMRVitals.Height)) ||
         SameText(name, VitalsName(kVMRVitals.BMI)) ||
         SameText(name, VitalsName(kVMRVitals.Weight));
}

// Writes one row from the "Blood Pressure" cluster at the position and takes the readings that
// follow it; false when the Vitals group ended with it.
bool AddBloodPressureRow(TVMRSection& section) {
  section.MarkRow();
  TXMLNode* row = section.AddDataRow();
  AddVMRFirstCell(row, "Blood Pressure");
  std::string systolic, diastolic, position, date;
  bool groupGoesOn = true;
  section.Advance();
  // The first Advance steps off the cluster node itself. Readings may come in any order, and a
  // repeated one replaces the earlier value.
  for (;; section.Advance()) {
    if (section.AtEnd() || !section.AtMember()) {
      groupGoesOn = false;
      break;
    }
    TRef<IOBX> obx = section.Current();
    const std::string name = VMRElementName(obx);
    const bool isSystolic = SameText(name, VitalsName(kVMRVitals.Systolic));
    if (isSystolic || SameText(name, VitalsName(kVMRVitals.Diastolic))) {
      (isSystolic ? systolic : diastolic) = VMRSimpleValue(obx);
      const std::string observed = VMRObservationDate(obx);
      // The last non-blank date of a systolic or diastolic reading wins. The patient position's
      // own date is not used.
      if (!Trim(observed).empty()) date = observed;
    } else if (SameText(name, VitalsName(kVMRVitals.PatientPosition))) {
      position = VMRCodedValue(obx);
    } else {
      // Another member of the group ends this row without being consumed, so it is still the
      // current one when RenderVitals goes on.
      break;
    }
  }
  // Readings of 120 and 80 with the position "Sitting" give "120/80 (Sitting)"; a lone 80 gives
  // "Diastolic: 80".
  std::string reading;
  if (!systolic.empty() && !diastolic.empty())
    reading = systolic + "/" + diastolic;
  else if (!diastolic.empty())
    reading = "Diastolic: " + diastolic;
  else if (!systolic.empty())
    reading = "Systolic: " + systolic;
  if (!position.empty()) reading += " (" + position + ")";
  AddVMRTextCell(row, reading, false);
  AddVMRTextCell(row, VMRFormatDate(date, kVMRDateTimeFormat));
  return groupGoesOn;
}

// One row per observation date of the pending list, emptying it.
void AddHeightWeightRows(TVMRSection& section, std::vector<TRef<IOBX>>& pending) {
  // Each pass removes at least one entry, because the front entry matches its own date, so the
  // loop ends.
  while (!pending.empty()) {
    section.MarkRow();
    std::string height, weight, bmi;
    const std::string key = VMRObservationDate(pending.front());
    // Walking from the back lets the erase below leave the indexes still to be visited unchanged.
    for (std::size_t index = pending.size(); index-- > 0;) {
      // A full row stops the search, and what is left of that date gets a further row. With
      // height, weight, BMI and a second height on one date, the last three fill the first row and
      // the first height starts another.
      if (!height.empty() && !weight.empty() && !bmi.empty()) break;
      const TRef<IOBX> obx = pending[index];
      if (!SameText(VMRObservationDate(obx), key)) continue;
      const std::string name = VMRElementName(obx);
      if (SameText(name, VitalsName(kVMRVitals.Height)))
        height = VMRSimpleValue(obx) + VMRUnits(obx);
      else if (SameText(name, VitalsName(kVMRVitals.Weight)))
        weight = VMRSimpleValue(obx) + VMRUnits(obx);
      else
        bmi = VMRSimpleValue(obx);
      pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(index));
    }
    std::string measured;
    // The values are escaped one by one because the finished text already holds entities and goes
    // in through SetValueDirect; escaping it as a whole would show the entities as text.
    if (!height.empty()) measured += "Height: " + XMLEscape(height) + "&nbsp;&nbsp;";
    if (!weight.empty()) measured += "Weight: " + XMLEscape(weight) + "&nbsp;&nbsp;";
    if (!bmi.empty()) measured += "BMI: " + XMLEscape(bmi);
    TXMLNode* row = section.AddDataRow();
    AddVMRFirstCell(row, "Height/Weight");
    TXMLNode* cell = row->NodeNew("td");
    if (!measured.empty()) cell->SetValueDirect(measured);
    AddVMRTextCell(row, VMRFormatDate(key, kVMRDateFormat));
  }
}

}  // namespace

void RenderVitals(TXMLNode* container, IHTMLDisplayParams&, IOBXSequence& list,
                  std::int32_t& position) {
  TVMRSection section(container, list, position, {"Description", "Recorded Values", "Date"});
  std::vector<TRef<IOBX>> pending;
  while (section.AtMember()) {
    TRef<IOBX> obx = section.Current();
    if (VMRIsCluster(obx)) {
      // A cluster with another name ends the section and stays the current observation.
      if (!SameText(VMRClusterName(obx), VMRSectionName(kVMRVitals.BloodPressure))) break;
      if (!AddBloodPressureRow(section)) break;
      // No Advance here: AddBloodPressureRow has already moved past its readings, and another step
      // would skip a member.
      continue;
    }
    if (obx->GetValue_Type() == "NM") {
      const std::string name = VMRElementName(obx);
      if (IsBodyMeasurement(name)) {
        // Weight, BMI and height have separate places in the layout, so they are collected until
        // the whole section is read and only then joined by date.
        pending.push_back(obx);
      } else {
        TXMLNode* row = section.AddDataRow();
        AddVMRFirstCell(row, name);
        AddVMRTextCell(row, VMRSimpleValue(obx) + VMRUnits(obx));
        AddVMRTextCell(row, VMRFormatDate(VMRObservationDate(obx), kVMRDateTimeFormat));
        section.MarkRow();
      }
    }
    // Members that are not of type "NM" get no row but must still be stepped over, or the loop
    // would not end.
    section.Advance();
  }
  // Every way out of the loop leads here, so measurements collected before an early break still
  // get their rows.
  AddHeightWeightRows(section, pending);
  section.FinishWithNoDataRow();
}

}  // namespace halyard
