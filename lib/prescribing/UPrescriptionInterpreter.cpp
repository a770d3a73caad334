// Filling a prescription from the patient's PID and the prescriber's staff record.
#include "prescribing/UPrescriptionInterpreter.h"

#include <string>

#include "hl7/HL7DataTypesGen.h"
#include "hl7/types/HL7DateTime.h"
#include "prescribing/HL7PIDWrapper.h"

namespace halyard {

void TPatientInterpreter::LoadFromPID(const TRef<IPID>& pid,
                                      const TRef<IQDPrescriptionData>& data) {
  // Both pointers are checked here because the overload below takes the prescription by reference
  // and can test only the PID.
  if (pid && data) LoadFromPID(pid, *data);
}

void TPatientInterpreter::LoadFromPID(const TRef<IPID>& pid, IQDPrescriptionData& data) {
  if (!pid) return;
  // Reading through the wrapper can add empty repetitions to the PID it is given, so a caller that
  // needs its PID unchanged must pass a copy.
  const TRef<IHL7PIDWrapper> patient = THL7PIDWrapper::New(pid);
  data.SetPatientMedicareNumber(patient->GetMedicareNo());
  data.SetPatientDVANumber(patient->GetDeptVeteransAffairsNum());
  // These three are overwritten even though the PID supplies none of them, so a prescription
  // filled before for another patient does not keep that patient's entitlements.
  data.SetPBENumber({});
  data.SetSafetyNet(false);
  data.SetConcessional(false);
  std::string first;
  std::string surname;
  patient->FirstNameSurname(false, first, surname);
  data.SetPatientFirstName(first);
  data.SetPatientSurname(surname);
  data.SetPatientAddress(patient->GetStreetAddress());
  data.SetPatientSuburb(patient->GetCity());
  data.SetPatientState(patient->GetState());
  data.SetPatientPostcode(patient->GetPostCode());
  // The conversion can raise, and it runs last: by then the fields above already hold the new
  // patient's values.
  data.SetPatientDOB(HL7TSToDateTime(patient->GetDOB(), 0));
}

void TPrescriberInterpreter::LoadFromSTF(const TRef<ISTF>& stf,
                                         const TRef<IQDPrescriptionData>& data) {
  if (stf && data) LoadFromSTF(stf, *data);
}

void TPrescriberInterpreter::LoadFromSTF(const TRef<ISTF>& stf, IQDPrescriptionData& data) {
  if (!stf) return;
  // The setters below change the prescription's own prescriber in place; nothing is assigned back
  // at the end.
  const TRef<IPrescriber> prescriber = data.GetPrescriber();
  const TRef<IHL7XPN> name = stf->GetStaff_Name();
  prescriber->SetFamilyName(name->GetFamilyName());
  prescriber->SetGivenName(name->GetGivenName());
  // Without an office address the previous five values stay, which is why ReplacePrescriber
  // empties them before it loads.
  if (stf->Office_Home_Address_count() > 0) {
    const TRef<IHL7XAD> office = stf->getOffice_Home_Address(0);
    prescriber->SetAddress(office->GetStreetAddress());
    prescriber->SetSuburb(office->GetCity());
    prescriber->SetState(office->GetState());
    prescriber->SetPostcode(office->GetPostCode());
    prescriber->SetPracticeName(office->GetOtherDesignation());
  }
  prescriber->SetPhoneNumber(
      stf->GetPhone_List()->GetSpecificItem(TXTNType::xtWorkPhone)->GetPhoneNumber());
  const TRef<IHL7CXList> ids = stf->GetStaff_ID_Code_List();
  std::string provider = ids->GetSpecificItem(TCXType::cxProviderNumber)->GetIDNumber();
  // With an empty UPIN number and a cxQuandrel number of "77", the prescription gets "77"; with
  // both empty, its earlier provider number is overwritten with an empty one.
  if (provider.empty()) provider = ids->GetSpecificItem(TCXType::cxQuandrel)->GetIDNumber();
  data.SetProviderNumber(provider);
  prescriber->SetPrescriberNumber(ids->GetSpecificItem(TCXType::cxPrescriber)->GetIDNumber());
  prescriber->SetDegree(name->GetDegree());
}

bool TPrescriberInterpreter::ReplacePrescriber(const TRef<ISTF>& stf,
                                               const TRef<IQDPrescriptionData>& data) {
  if (!data) return false;
  if (const TRef<IPrescriber> prescriber = data->GetPrescriber()) {
    prescriber->Clear();
    // Clear keeps the practice, which belongs to the prescriber's office as much as the address.
    prescriber->SetPracticeName("");
  }
  // The provider number is held by the prescription, not the prescriber, so Clear does not reach
  // it.
  data->SetProviderNumber("");
  // This test comes after the clearing, so a null record still removes the old prescriber, whereas
  // a null prescription returns false with nothing touched.
  if (!stf) return false;
  LoadFromSTF(stf, *data);
  return true;
}

void TPrescriberInterpreter::LoadPrescriber(const TRef<ISTF>& stf,
                                            const TRef<IQDPrescriptionData>& data) {
  if (!stf) return;
  const TRef<IPrescriberInterpreter> interpreter = MakeRef<TPrescriberInterpreter>();
  // A null prescription is not tested here; the called overload ignores it.
  interpreter->LoadFromSTF(stf, data);
}

}  // namespace halyard
