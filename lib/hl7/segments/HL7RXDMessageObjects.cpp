// The pharmacy dispense segment RXD: its copy routine.
#include "hl7/segments/HL7RXDMessageObjects.h"

#include "hl7/model/HL7SegmentCopy.h"
#include "hl7/types/HL7TypesAssign.h"

namespace halyard {

void CopyRXDFields(const TRef<IRXD>& source, const TRef<IRXD>& dest) {
  if (!source || !dest || HL7SameSegment(source.get(), dest.get())) return;
  dest->SetDispense_Sub_ID_Counter(source->GetDispense_Sub_ID_Counter());
  dest->SetDispense_Give_Code(source->GetDispense_Give_Code());
  dest->SetDate_Time_Dispensed(source->GetDate_Time_Dispensed());
  dest->SetActual_Dispense_Amount(source->GetActual_Dispense_Amount());
  dest->SetActual_Dispense_Units(source->GetActual_Dispense_Units());
  dest->SetActual_Dosage_Form(source->GetActual_Dosage_Form());
  dest->SetPrescription_Number(source->GetPrescription_Number());
  dest->SetNumber_of_Refills_Remaining(source->GetNumber_of_Refills_Remaining());
  AssignStringList(source->GetDispense_Notes_List(), dest->GetDispense_Notes_List());
  dest->SetDispensing_Provider(source->GetDispensing_Provider());
  dest->SetSubstitution_Status(source->GetSubstitution_Status());
  dest->SetTotal_Daily_Dose(source->GetTotal_Daily_Dose());
  dest->SetDispense_to_Location(source->GetDispense_to_Location());
  dest->SetNeeds_Human_Review(source->GetNeeds_Human_Review());
  AssignCEList(source->GetPharmacy_Treatment_Suppliers_Special_Dispensing_Instructions_List(),
               dest->GetPharmacy_Treatment_Suppliers_Special_Dispensing_Instructions_List());
  dest->SetActual_Strength(source->GetActual_Strength());
  dest->SetActual_Strength_Unit(source->GetActual_Strength_Unit());
  AssignStringList(source->GetSubstance_Lot_Number_List(), dest->GetSubstance_Lot_Number_List());
  AssignStringList(source->GetSubstance_Expiration_Date_List(),
                   dest->GetSubstance_Expiration_Date_List());
  AssignCEList(source->GetSubstance_Manufacturer_Name_List(),
               dest->GetSubstance_Manufacturer_Name_List());
  AssignCEList(source->GetIndication_List(), dest->GetIndication_List());
  dest->SetDispense_Package_Size(source->GetDispense_Package_Size());
  dest->SetDispense_Package_Size_Unit(source->GetDispense_Package_Size_Unit());
  dest->SetDispense_Package_Method(source->GetDispense_Package_Method());
  AssignCEList(source->GetSupplementaryCode_List(), dest->GetSupplementaryCode_List());
  dest->SetInitiating_Location(source->GetInitiating_Location());
  dest->SetPackaging_Assembly_Location(source->GetPackaging_Assembly_Location());
  dest->SetActual_Drug_Strength_Volume(source->GetActual_Drug_Strength_Volume());
  dest->SetActual_Drug_Strength_Volume_Units(source->GetActual_Drug_Strength_Volume_Units());
  dest->SetDispense_To_Pharmacy(source->GetDispense_To_Pharmacy());
  dest->SetDispense_To_Pharmacy_Address(source->GetDispense_To_Pharmacy_Address());
  dest->SetPharmacy_Order_Type(source->GetPharmacy_Order_Type());
  dest->SetDispense_Type(source->GetDispense_Type());
}

}  // namespace halyard
