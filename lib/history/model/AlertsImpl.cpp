// The alerts model: coded elements made on first read, the copy and the stable sort by date.
#include "history/model/AlertsImpl.h"

#include "core/Exception.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/types/HL7Contrns.h"

namespace halyard {
namespace {

TRef<IHL7CE> AlertCodedElement(TRef<IHL7CE>& field) {
  if (!field) field = MakeRef<TDefaultCE>();
  return field;
}

TRef<IAlert> AlertAt(IInterfaceList& list, int index) {
  TRef<IAlert> alert = Supports<IAlert>(list.Get(index));
  if (!alert) throw EInvalidCast("Interface not supported");
  return alert;
}

}  // namespace

TAlert::TAlert() : FRecordedDate(Now()) {}

TRef<IHL7CE> TAlert::GetAlertType() {
  return AlertCodedElement(FAlertType);
}

TRef<IHL7CE> TAlert::GetReportedBy() {
  return AlertCodedElement(FReportedBy);
}

TRef<IHL7CE> TAlert::GetSpecificAlert() {
  return AlertCodedElement(FSpecificAlert);
}

void TAlert::Copy(const TRef<IAlert>& source) {
  FRecordedDate = source->GetRecordedDate();
  FActive = source->GetActive();
  AssignCE(source->GetAlertType(), GetAlertType(), THL7Version::hl7v_unknown);
  AssignCE(source->GetReportedBy(), GetReportedBy(), THL7Version::hl7v_unknown);
  AssignCE(source->GetSpecificAlert(), GetSpecificAlert(), THL7Version::hl7v_unknown);
}

// A bubble sort that stops each pass at the last exchange of the one before, and so keeps alerts
// of equal dates in their order.
void TAlerts::SortByDate() {
  const int count = GetCount();
  if (count < 2) return;
  int lower = 1;
  do {
    int last = count - 1;
    for (int index = count - 1; index >= lower; --index) {
      TRef<IAlert> earlier = AlertAt(*this, index - 1);
      TRef<IAlert> later = AlertAt(*this, index);
      if (earlier->GetRecordedDate() > later->GetRecordedDate()) {
        Put(index - 1, later);
        Put(index, earlier);
        last = index;
      }
    }
    lower = last + 1;
  } while (lower <= count - 1);
}

}  // namespace halyard
