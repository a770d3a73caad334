// The pharmacy order segments RXO, RXR and RXC: their copy routines.
#include "hl7/HL7RXMessageObjects.h"

#include "hl7/HL7SegmentCopy.h"
#include "hl7/HL7TypesAssign.h"

namespace halyard {

void AssignRXO(const TRef<IRXO>& source, const TRef<IRXO>& dest, bool customWrite, THL7Version) {
  if (HL7SegmentCopyDone(source.get(), dest.get(), customWrite)) return;
  IRXO& from = *source;
  IRXO& to = *dest;
  to.SetRequested_Give_Code(from.GetRequested_Give_Code());
  to.SetRequested_Give_Amount_Minimum(from.GetRequested_Give_Amount_Minimum());
  to.SetRequested_Give_Amount_Maximum(from.GetRequested_Give_Amount_Maximum());
  to.SetRequested_Give_Units(from.GetRequested_Give_Units());
  to.SetRequested_Dosage_Form(from.GetRequested_Dosage_Form());
  AssignCEList(from.GetProviders_Pharmacy_Instructions_List(),
               to.GetProviders_Pharmacy_Instructions_List());
  AssignCEList(from.GetProviders_Administration_Instructions_List(),
               to.GetProviders_Administration_Instructions_List());
  to.SetDeliver_to_Location(from.GetDeliver_to_Location());
  to.SetAllow_Substitutions(from.GetAllow_Substitutions());
  to.SetRequested_Dispense_Code(from.GetRequested_Dispense_Code());
  to.SetRequested_Dispense_Amount(from.GetRequested_Dispense_Amount());
  to.SetRequested_Dispense_Units(from.GetRequested_Dispense_Units());
  to.SetNumber_of_Refills(from.GetNumber_of_Refills());
  to.SetNeeds_Human_Review(from.GetNeeds_Human_Review());
  to.SetRequested_Give_Per_Time_Unit(from.GetRequested_Give_Per_Time_Unit());
  to.SetRequested_Give_Strength(from.GetRequested_Give_Strength());
  to.SetRequested_Give_Strength_Units(from.GetRequested_Give_Strength_Units());
  AssignCEList(from.GetIndication_List(), to.GetIndication_List());
  to.SetRequested_Give_Rate_Amount(from.GetRequested_Give_Rate_Amount());
  to.SetRequested_Give_Rate_Units(from.GetRequested_Give_Rate_Units());
  to.SetTotal_Daily_Dose(from.GetTotal_Daily_Dose());
  AssignXCNList(from.GetOrdering_Providers_DEA_Number_List(),
                to.GetOrdering_Providers_DEA_Number_List());
  AssignXCNList(from.GetPharmacist_Treatment_Suppliers_Verifier_ID_List(),
                to.GetPharmacist_Treatment_Suppliers_Verifier_ID_List());
}

void AssignRXR(const TRef<IRXR>& source, const TRef<IRXR>& dest, bool customWrite, THL7Version) {
  if (HL7SegmentCopyDone(source.get(), dest.get(), customWrite)) return;
  IRXR& from = *source;
  IRXR& to = *dest;
  to.setRoute(from.getRoute());
  to.setSite(from.getSite());
  to.setAdministration_Device(from.getAdministration_Device());
  to.setAdministration_Method(from.getAdministration_Method());
  to.setRouting_Instruction(from.getRouting_Instruction());
}

void AssignRXC(const TRef<IRXC>& source, const TRef<IRXC>& dest, bool customWrite, THL7Version) {
  if (HL7SegmentCopyDone(source.get(), dest.get(), customWrite)) return;
  IRXC& from = *source;
  IRXC& to = *dest;
  to.setRX_Component_Type(from.getRX_Component_Type());
  to.setComponent_Code(from.getComponent_Code());
  to.setComponent_Amount(from.getComponent_Amount());
  to.setComponent_Units(from.getComponent_Units());
  to.setComponent_Strength(from.getComponent_Strength());
  to.setComponent_Strength_Units(from.getComponent_Strength_Units());
}

}  // namespace halyard
