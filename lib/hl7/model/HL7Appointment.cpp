// One appointment of a schedule query response.
#include "hl7/model/HL7Appointment.h"

#include "hl7/model/HL7ComboBase.h"
#include "hl7/er7/HL7DecoderIntf.h"
#include "hl7/segments/HL7SchedulingMessageObjects.h"
#include "hl7/THL7NTEGen.h"
#include "hl7/THL7PIDGen.h"

namespace halyard {

TAppointment::TAppointment() = default;

TAppointment::~TAppointment() = default;

// This and the two accessors below create their part on first use, so code in this class goes
// through them and not through the fields, which may still be null.
TPIDList& TAppointment::PIDList() {
  if (!FPID_List) FPID_List = MakeRef<TPIDList>();
  return *FPID_List;
}

TNTEList& TAppointment::NTEList() {
  if (!FNTE_List) FNTE_List = MakeRef<TNTEList>();
  return *FNTE_List;
}

TResourceManager& TAppointment::Manager() {
  if (!FResourceManager) FResourceManager = MakeRef<TResourceManager>();
  return *FResourceManager;
}

TRef<IPIDList> TAppointment::GetPID_List() { return TRef<IPIDList>(&PIDList()); }

TRef<INTEList> TAppointment::GetNTE_List() { return TRef<INTEList>(&NTEList()); }

TRef<IResourceManager> TAppointment::GetResourceManager() {
  return TRef<IResourceManager>(&Manager());
}

// The parts are emptied, not replaced, so a caller that holds one of the lists or the manager sees
// it become empty.
void TAppointment::Clear() {
  Manager().Clear();
  PIDList().Clear();
  NTEList().Clear();
  FSCH = nullptr;
  FPIDChangeType = TPIDChangeType::pcUnchanged;
  FStartOrEndDateChanged = false;
}

TRef<ISCH> TAppointment::GetSCH() {
  // The first read without an SCH makes an empty one and keeps it, so later reads return the same
  // object and changes to it stay.
  if (!FSCH) SetSCH(nullptr);
  return FSCH;
}

void TAppointment::SetSCH(const TRef<ISCH>& value) {
  // A copy in a message of its own: later changes on either side stay on that side.
  TRef<IInterface> copy = THL7ComboBase::SegmentHolder("SCH");
  // A null value skips the copying and leaves an empty SCH; this is how GetSCH makes its first
  // one.
  if (value) Supports<IHL7Assign>(copy)->HL7Assign(TRef<IInterface>(value), false,
                                                   THL7Version::hl7v2_3_1);
  Supports<IHL7Segment>(copy)->HL7Message()->SetRewritable(true);
  FSCH = Supports<ISCH>(copy);
}

void TAppointment::ReadAppointment(const TRef<IMESSAGE_SQR>& appointment) {
  // Clearing comes before the null test, so reading a null response leaves an empty appointment
  // and not the previous one's data.
  Clear();
  if (!appointment) return;
  Manager().ReadAppointment(*appointment);
  for (std::int32_t index = 0; index < appointment->PID_Count(); ++index) {
    // PID() takes no index and depends on the one set here, so this must come first in each round.
    // The response is left at its last PID.
    appointment->SetPID_Index(index);
    PIDList().AddPID(TRef<IInterface>(appointment->PID()));
  }
  for (std::int32_t index = 0; index < appointment->SCH_NTE_Count(); ++index)
    NTEList().AddNTE(TRef<IInterface>(appointment->SCH_NTE(index)));
  SetSCH(appointment->SCH());
}

// The list and the caller share one segment, so what the caller fills in afterwards shows in the
// list.
TRef<IPID> TAppointment::AddNewPID() {
  TRef<IInterface> pid = THL7ComboBase::SegmentHolder("PID");
  PIDList().AddPID(pid);
  return Supports<IPID>(pid);
}

TRef<INTE> TAppointment::AddNewNTE() {
  TRef<IInterface> nte = THL7ComboBase::SegmentHolder("NTE");
  // Going through AddNTE also makes the new note's message rewritable; AddNewPID has no such step.
  NTEList().AddNTE(nte);
  return Supports<INTE>(nte);
}

}  // namespace halyard
