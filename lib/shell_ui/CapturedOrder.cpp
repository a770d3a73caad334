// The facilities of a captured order.
#include "shell_ui/CapturedOrder.h"

#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7UtilDisplay.h"

namespace halyard {
namespace {

void AssignOrderFacilityWhenInvalid(const TRef<IHL7HD>& facility, const TRef<IHL7EI>& target) {
  if (target && !IsValidHD(target))
    AssignHDToInterface(facility, target, THL7Version::hl7v_unknown);
}

}  // namespace

void FixOrderFacilities(THL7ComboBase& order, const TRef<IHL7HD>& facility) {
  THL7MsgTranslator& decoder = order.HL7Decoder();
  for (std::int32_t index = 0; index < decoder.GetCount(); ++index) {
    const std::string name = decoder.GetSegmentName(index);
    if (SameText(name, "MSH")) {
      if (TRef<IMSH> msh = Supports<IMSH>(decoder.GetSegment(index)))
        AssignHDToInterface(facility, msh->GetSending_Facility(), THL7Version::hl7v_unknown);
    } else if (SameText(name, "ORC")) {
      if (TRef<IORC> orc = Supports<IORC>(decoder.GetSegment(index))) {
        AssignOrderFacilityWhenInvalid(facility, orc->getPlacer_Group_Number());
        AssignOrderFacilityWhenInvalid(facility, orc->getPlacer_Order_Number());
        if (TRef<IHL7XON> orderingFacility = orc->getOrdering_Facility_Name())
          orderingFacility->SetOrganisationName(facility ? facility->GetNameSpaceID() : "");
      }
    } else if (SameText(name, "OBR")) {
      if (TRef<IOBR> obr = Supports<IOBR>(decoder.GetSegment(index)))
        AssignOrderFacilityWhenInvalid(facility, obr->GetPlacer_Order_No());
    }
  }
}

TCapturedOrderSummary SummariseCapturedOrder(THL7ComboBase& order) {
  TCapturedOrderSummary summary;
  std::string tests;
  bool patientSeen = false;
  THL7MsgTranslator& decoder = order.HL7Decoder();
  for (std::int32_t index = 0; index < decoder.GetCount(); ++index) {
    const std::string name = decoder.GetSegmentName(index);
    if (SameText(name, "PID") && !patientSeen) {
      TRef<IPID> pid = Supports<IPID>(decoder.GetSegment(index));
      if (!pid) continue;
      patientSeen = true;
      std::string patient;
      if (pid->GetPatient_Name_Count() > 0) patient = XPNToDisplayText(pid->GetPatient_Name(0));
      for (std::int32_t id = 0; patient.empty() && id < pid->GetInternal_ID_Count(); ++id)
        patient = Trim(pid->GetInternal_ID(id)->GetIDNumber());
      if (!patient.empty()) summary.Patient = patient;
    } else if (SameText(name, "OBR")) {
      TRef<IOBR> obr = Supports<IOBR>(decoder.GetSegment(index));
      const std::string test = obr ? Trim(CEToDisplayText(obr->GetUniversal_Service_ID(), false,
                                                          false))
                                   : std::string();
      if (test.empty()) continue;
      if (!tests.empty()) tests += ", ";
      tests += test;
    }
  }
  if (!tests.empty()) summary.Tests = tests;
  return summary;
}

}  // namespace halyard
