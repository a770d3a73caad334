// The patient model of one PID.
#include "vmr/ebGelloHL7Impl.h"

#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7CXTypes.h"
#include "vmr/VMRHL7V2.h"
#include "vmr/VmrHL7ToISO.h"
#include "vmr/ebGelloArchetype.h"

namespace halyard::HL7_v2_VMR_V1::ebGelloHL7Impl {

TRef<TOCLModel> TOCLModel::CreateForPID(const TRef<IPID>& APID) {
  TRef<TOCLModel> made = Create();
  // The PID has to be stored before GetPID is called below; otherwise GetPID would make a new
  // segment and the demographics would be read from that one.
  made->FPID = APID;
  auto patient = MakeRef<TPatient>();
  made->Setpatient(TRef<IPatient>(patient.get()));
  // The empty id is set first, so patientID is present even when the PID gives no usable number.
  patient->SetpatientID(TRef<III>(MakeRef<TII>().get()));
  TRef<IPID> pid = made->GetPID();
  if (pid->GetInternal_ID_Count() > 0) {
    TRef<IHL7CX> first = pid->GetInternal_ID(0);
    if (first && !first->GetIDNumber().empty())
      patient->SetpatientID(TRef<III>(HL7_CX_To_ISO_II(first).get()));
  }
  if (TRef<IHL7XPNList> names = pid->GetPatient_Name_List())
    patient->SetpatientName(TRef<IEN>(HL7_XPN_To_ISO_EN(names->GetSpecificItem(TXPNType::xpnLegal)).get()));
  patient->Setdob(TRef<ITS>(HL7_TS_To_ISO_TS(pid->GetDate_Of_Birth()).get()));
  patient->Setgender(TRef<ICD>(MakeCD(pid->GetSex(), kSexCodeSystem).get()));
  TRef<IHL7CXList> identifiers = pid->GetInternal_ID_List();
  // Asking first leaves medicare unset for a PID without such an identifier, and makes the item
  // used below one that exists.
  if (identifiers && identifiers->ItemExists(TCXType::cxMedicare)) {
    auto medicare = MakeRef<TST>();
    medicare->Setvalue(OCLNewString(identifiers->GetSpecificItem(TCXType::cxMedicare)->GetIDNumber()));
    patient->Setmedicare(TRef<IST>(medicare.get()));
  }
  return made;
}

// Unlike CreateForPID, this copies no demographics from the PID; filling the record is left to
// ALoadVMR.
TRef<TOCLModel> TOCLModel::CreateDeferredLoadForPID(const TRef<IPID>& APID, TLoadVMREvent ALoadVMR,
                                                    const TRef<IInterface>& AContext) {
  TRef<TOCLModel> made = TSinglePatient::CreateDeferredLoad<TOCLModel>(std::move(ALoadVMR), AContext);
  made->FPID = APID;
  return made;
}

TRef<IPID> TOCLModel::GetPID() {
  // A PID given at creation is answered as it is. The function given to MakeOnce runs only when
  // none is kept yet, and the segment it makes is then the one later calls see.
  return FPID.MakeOnce([] { return Supports<IPID>(THL7ComboBase::SegmentHolder("PID")); });
}

TRef<IObservation> TOCLModel::GetArchetypeObservation(const std::string& ArchetypeID) {
  return archetypeByID(OCLNewString(ArchetypeID));
}

TRef<IObservation> TOCLModel::FindObservation(const std::string& ArchetypeID,
                                              const std::string& ArchetypePath) {
  TRef<IObservation> root = GetArchetypeObservation(ArchetypeID);
  if (!root) return nullptr;
  // An undefined root is answered as it is, with its own messages, before the path is looked at.
  // Walking on would replace it with a general "Null Observation", and a bad path would raise.
  if (root->unDefined()) return root;
  // An observation that knows the HL7 side does its own walk.
  if (TRef<IHL7Observation> hl7 = Supports<IHL7Observation>(root)) return hl7->FindObservationByPath(ArchetypePath);
  // A root read from an OBX tree is a plain observation: the same walk over its components.
  return FindObservationByPath(root, ArchetypePath);
}

TRef<IObservation> TOCLModel::FindObservation(const TRef<IOCLString>& ArchetypeID,
                                              const TRef<IOCLString>& ArchetypePath) {
  // A null string counts as "". A null path therefore answers the archetype's root itself.
  return FindObservation(ArchetypeID ? ArchetypeID->GetasString() : std::string(),
                         ArchetypePath ? ArchetypePath->GetasString() : std::string());
}

}  // namespace halyard::HL7_v2_VMR_V1::ebGelloHL7Impl
