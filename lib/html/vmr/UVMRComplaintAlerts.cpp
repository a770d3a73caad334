// The clinical-history sections History of Presenting Complaint and Alerts.
#include "XML/XMLLite.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/IOBXGen.h"
#include "html/vmr/UVMRSection.h"

namespace halyard {
namespace {

// Both sections run the same loop: a TVMRSection moves over the member OBX while a row structure
// gathers values by element name, and Write turns them into table cells. They differ in when they
// write. The complaint section writes once, after its loop, while the alerts section writes each
// time a recorded date arrives.
constexpr const char* kComplaintStyle = "color:red; font-weight: bold";

struct TComplaintRow {
  std::string Complaint;
  std::string Notes;
  std::string Onset;

  void Write(TVMRSection& section) {
    TXMLNode* row = section.AddDataRow();
    TXMLNode* cell = AddVMRFirstCell(row, Complaint);
    // Without a complaint the row is still written, just without the red style.
    if (!Complaint.empty()) cell->AttributeAdd("style", kComplaintStyle);
    AddVMRTextCell(row, VMRFormatDate(Onset, kVMRDateFormat));
    if (!Trim(Notes).empty()) {
      TXMLNode* notesCell = AddVMRFirstCell(section.AddDataRow(), Notes);
      // Notes get a row of their own, spanning the complaint and onset columns.
      notesCell->AttributeAdd("colspan", 2);
    }
    *this = {};
  }
};

struct TAlertRow {
  std::string AlertType;
  std::string Active;
  std::string Alert;
  std::string ReportedBy;
  std::string Recorded;

  // Nothing is reset here, unlike in the complaint row; RenderAlerts clears the values when the
  // next alert type arrives.
  void Write(TVMRSection& section) {
    TXMLNode* row = section.AddDataRow();
    AddVMRTextCells(row, {&AlertType, &Active, &Alert, &ReportedBy});
    AddVMRTextCell(row, VMRFormatDate(Recorded, kVMRDateTimeFormat));
    section.MarkRow();
  }
};

}  // namespace

void RenderPresentingComplaint(TXMLNode* container, IHTMLDisplayParams&, IOBXSequence& list,
                               std::int32_t& position) {
  TVMRSection section(container, list, position, {"Chief Complaint", "Date of Onset"});
  TComplaintRow row;
  for (; section.AtMember(); section.Advance()) {
    TRef<IOBX> obx = section.Current();
    const std::string name = VMRElementName(obx);
    if (SameText(name, "Chief Complaint")) {
      // A further complaint discards the onset gathered before it, so only the last one read
      // reaches the table.
      row = {};
      row.Complaint = VMRCodedValue(obx);
    } else if (SameText(name, "Date of Onset")) {
      row.Onset = VMRSimpleValue(obx);
    } else if (SameText(name, "Notes")) {
      row.Notes = VMRSimpleValue(obx);
      // Notes end the reading, so an onset that came after them would not be shown.
      break;
    }
  }
  row.Write(section);
}

void RenderAlerts(TXMLNode* container, IHTMLDisplayParams&, IOBXSequence& list,
                  std::int32_t& position) {
  TVMRSection section(container, list, position,
                      {"Alert Type", "Active", "Alert", "Reported By", "Date"});
  TAlertRow row;
  for (; section.AtMember(); section.Advance()) {
    TRef<IOBX> obx = section.Current();
    if (VMRIsElement(obx, kVMRAlerts.AlertType)) {
      // Without this reset, an element missing from this alert would show the previous alert's
      // value.
      row = {};
      row.AlertType = VMRCodedValue(obx);
    } else if (VMRIsElement(obx, kVMRAlerts.Active)) {
      row.Active = VMRCodedValue(obx);
    } else if (VMRIsElement(obx, kVMRAlerts.SpecificAlert)) {
      row.Alert = VMRCodedValue(obx);
    } else if (VMRIsElement(obx, kVMRAlerts.ReportedBy)) {
      row.ReportedBy = VMRCodedValue(obx);
    } else if (VMRIsElement(obx, kVMRAlerts.RecordedDate)) {
      row.Recorded = VMRSimpleValue(obx);
      // The recorded date completes an alert: values that arrive after it are not part of the row
      // just written.
      row.Write(section);
    }
  }
  section.FinishWithNoDataRow();
}

}  // namespace halyard
