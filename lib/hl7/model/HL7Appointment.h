// One appointment of a schedule query response: a free-standing copy of its SCH, its patients and
// notes, and a resource manager for its groups.
#pragma once

#include "core/ebInterface.h"
#include "hl7/model/HL7AIXLists.h"
#include "hl7/model/HL7AppointmentIntf.h"
#include "hl7/model/HL7ResourceManager.h"

namespace halyard {

class ISCH;

// An ordinary reference-counted object. Its PID list, NTE list and manager are made on first use
// and count their own references: the appointment holds one, and a caller's reference keeps the
// part alive after the appointment is gone.
class TAppointment : public TebInterfacedObject, public virtual IAppointment {
 public:
  TAppointment();
  ~TAppointment() override;

  TRef<IPIDList> GetPID_List() override;
  TRef<INTEList> GetNTE_List() override;
  TPIDChangeType GetPIDChangeType() override { return FPIDChangeType; }
  void SetPIDChangeType(TPIDChangeType value) override { FPIDChangeType = value; }
  bool GetStartOrEndDateChanged() override { return FStartOrEndDateChanged; }
  void SetStartOrEndDateChanged(bool value) override { FStartOrEndDateChanged = value; }
  void Clear() override;
  TRef<IResourceManager> GetResourceManager() override;
  TRef<ISCH> GetSCH() override;
  void SetSCH(const TRef<ISCH>& value) override;
  // The response's current appointment: its date and groups into the manager, its PIDs and notes
  // (the response's own segments) into the lists, and a copy of its SCH.
  void ReadAppointment(const TRef<IMESSAGE_SQR>& appointment) override;
  TRef<IPID> AddNewPID() override;
  TRef<INTE> AddNewNTE() override;

 private:
  TPIDList& PIDList();
  TNTEList& NTEList();
  TResourceManager& Manager();

  TRef<TPIDList> FPID_List;
  TRef<TNTEList> FNTE_List;
  TRef<TResourceManager> FResourceManager;
  TRef<ISCH> FSCH;
  TPIDChangeType FPIDChangeType = TPIDChangeType::pcUnchanged;
  bool FStartOrEndDateChanged = false;
};

}  // namespace halyard
