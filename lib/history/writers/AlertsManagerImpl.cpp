// Writing a patient's alerts: the section, then per alert its type, active flag, specific alert,
// reporter and recorded date.
#include "history/writers/AlertsManagerImpl.h"

#include "core/Exception.h"
#include "history/model/AlertsIntf.h"
#include "history/writers/HistoryOBXWriter.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/util/HL7UtilMessages.h"

namespace halyard {

// Turns a patient's alert list into a run of OBX segments. The static entry screens out an absent
// or empty list, then hands over to a manager made for the call, which writes one section and five
// segments per alert. The writer holds the caller's `setID` by reference, so numbering carries on
// from whatever was appended before.
void TAlertsManager::SaveAlertsToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                          const TRef<IAlerts>& alerts) {
  if (!alerts || alerts->GetCount() < 1) return;
  TRef<IAlertsManager> manager = MakeRef<TAlertsManager>();
  manager->WriteAlertsToHL7Model(hl7Model, setID, alerts);
}

void TAlertsManager::WriteAlertsToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                           const TRef<IAlerts>& alerts) {
  THistoryOBXWriter writer(hl7Model, setID);
  writer.Section(kVMRAlerts.Section);
  const int count = alerts->GetCount();
  for (int index = 0; index < count; ++index) {
    const TRef<IInterface> item = alerts->Get(index);
    if (!item) continue;
    TRef<IAlert> alert = Supports<IAlert>(item);
    // An item of another kind stops the write, and the section and earlier alerts stay in the
    // model.
    if (!alert) throw EInvalidCast("Interface not supported");
    const int position = index + 1;
    writer.Coded(kVMRAlerts.AlertType, alert->GetAlertType(), {position});
    // The active flag is a boolean, so its segment is added first and OBX-5 filled in place.
    TRef<IOBX> active = writer.Add(kVMRAlerts.Active, {position});
    SetSNOMEDBooleanCE(THistoryOBXWriter::CodedValue(active), alert->GetActive());
    writer.Coded(kVMRAlerts.SpecificAlert, alert->GetSpecificAlert(), {position});
    writer.Coded(kVMRAlerts.ReportedBy, alert->GetReportedBy(), {position});
    writer.Text(kVMRAlerts.RecordedDate, HistoryDateText(alert->GetRecordedDate()), {position});
  }
}

}  // namespace halyard
