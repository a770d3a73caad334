// The common order segment (ORC) and its copy routine.
#include "hl7/HL7ORCMessageObjects.h"

#include "hl7/HL7SegmentCopy.h"
#include "hl7/HL7TypesAssign.h"
#include "hl7/HL7UtilValues.h"

namespace halyard {

namespace {
constexpr std::int32_t kPKIProcessedField = 50;
}  // namespace

bool THL7ORC::GetPKIProcessed() {
  SetFieldNumber(kPKIProcessedField);
  return HL7BooleanValue(GetHL7Value(0, 0));
}

void THL7ORC::SetPKIProcessed(bool value) {
  SetFieldNumber(kPKIProcessedField);
  SetHL7Value(HL7BooleanText(value), 0, 0);
}

void AssignORC(const TRef<IORC>& source, const TRef<IORC>& dest, bool customWrite, THL7Version) {
  if (HL7SegmentCopyDone(source.get(), dest.get(), customWrite)) return;
  IORC& from = *source;
  IORC& to = *dest;
  to.setOrder_Control(from.getOrder_Control());
  to.setPlacer_Order_Number(from.getPlacer_Order_Number());
  to.setFiller_Order_Number(from.getFiller_Order_Number());
  to.setPlacer_Group_Number(from.getPlacer_Group_Number());
  to.setOrder_Status(from.getOrder_Status());
  to.setResponse_Flag(from.getResponse_Flag());
  to.setQuantity(from.getQuantity());
  to.setParent_Result(from.getParent_Result());
  to.setDate_Of_Transaction(from.getDate_Of_Transaction());
  to.setEntered_By(from.getEntered_By());
  to.setVerified_By(from.getVerified_By());
  to.setOrdering_Provider(from.getOrdering_Provider());
  to.setEnterers_Location(from.getEnterers_Location());
  AssignXTNList(from.GetCall_Back_Phone_Number_List(), to.GetCall_Back_Phone_Number_List());
  to.setOrder_Effective_Date(from.getOrder_Effective_Date());
  to.setOrder_Control_Code_Reason(from.getOrder_Control_Code_Reason());
  to.setEntering_Organization(from.getEntering_Organization());
  to.setEntering_Device(from.getEntering_Device());
  to.setAction_By(from.getAction_By());
  to.setAdvanced_Benificiary_Notice_Code(from.getAdvanced_Benificiary_Notice_Code());
  to.setOrdering_Facility_Name(from.getOrdering_Facility_Name());
  AssignXADList(from.GetOrdering_Facility_Address_List(), to.GetOrdering_Facility_Address_List());
  AssignXTNList(from.GetOrdering_Facility_Phone_Number_List(),
                to.GetOrdering_Facility_Phone_Number_List());
  AssignXADList(from.GetOrdering_Provider_Address_List(), to.GetOrdering_Provider_Address_List());
}

}  // namespace halyard
