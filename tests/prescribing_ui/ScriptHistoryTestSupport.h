// A small script history for the frame's tests: prescriptions of one item each, as the history
// retrieval makes them, and services that record what the frame asked of the program.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "PrescribingUITestSupport.h"
#include "core/ebException.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "medication/URxPack.h"
#include "prescribing/UMedicationUtils.h"
#include "prescribing_ui/scripthistory/ScriptHistoryPresenter.h"

namespace halyard::script_history_test {

// 15 June 2024 at 9:05 in the morning.
inline TDateTime HistoryNow() { return EncodeDateTime(2024, 6, 15, 9, 5, 0, 0); }

struct TRowSpec {
  std::string Name = "Amoxil 500 mg capsule";
  TDateTime Date = HistoryNow();
  TPrescriptionStatusType Status = TPrescriptionStatusType::pstNew;
  TPrescriptionSelectionType Selection = TPrescriptionSelectionType::psltPaper;
  // Empty: a custom drug.
  std::string DrugID = "12345:678";
  // Without a pack the frame asks the catalogue for one.
  bool WithPack = true;
  std::string Token{};
};

// The prescriptions of one history and the items the frame shows.
class THistoryFixture {
 public:
  THistoryFixture() : Prescriptions(MakeRef<TQDPrescriptionDataList>()) {}

  TRef<IQDMedicationItem> Add(const TRowSpec& spec) {
    TRef<TQDPrescription> prescription = MakeRef<TQDPrescription>();
    TRef<TFakePrescriber> prescriber = FakePrescriberOf(prescription);
    prescriber->FGivenName = "Jane";
    prescriber->FFamilyName = "Citizen";
    prescription->SetDate(spec.Date);
    prescription->SetPrescriptionStatusType(spec.Status);
    prescription->SetPrescriptionSelection(spec.Selection);
    prescription->GetPrescriptionToken()->SetToken(spec.Token);
    TRef<IQDMedicationItem> item = MakeRef<TQDMedicationItem>();
    item->SetName(spec.Name);
    item->SetDrugID(spec.DrugID);
    item->SetDrugSourceID(2);
    if (spec.WithPack) {
      TRef<TRxPack> pack = MakeRef<TRxPack>();
      FillPackFromGiveCode(TextToCE(spec.DrugID + "^" + spec.Name + "^MIMS"), pack);
      item->SetPack(pack);
    }
    item->SetPrescriptionData(prescription.get());
    prescription->GetMedicationList()->Add(item);
    Prescriptions->Add(TRef<IQDPrescriptionData>(prescription));
    return item;
  }
  TRef<IQDMedicationItemList> Items() { return Prescriptions->GetMedications(); }

  TRef<TQDPrescriptionDataList> Prescriptions;
};

// What the presenter asked of the program, and its answers.
struct TRecordedServices {
  TDateTime Now = HistoryNow();
  bool CanPrescribe = true;
  bool CanViewMIMS = true;
  // Keys the catalogue knows; any other raises as the catalogue does.
  std::map<std::string, bool> KnownPacks;
  int Lookups = 0;
  int ExistsAsked = 0;
  // The state the refresh gives the prescription's first item; a text raises instead.
  TPrescribingItemState RefreshedState = TPrescribingItemState::psActive;
  std::string RefreshFailure;
  bool Answer = true;
  std::vector<std::string> Errors;
  std::vector<std::string> Informations;
  std::vector<std::string> Questions;
  std::vector<std::string> Logs;
  std::vector<std::string> CMIPacks;

  TScriptHistoryServices Services() {
    TScriptHistoryServices services;
    services.Now = [this] { return Now; };
    services.CanPrescribe = [this] { return CanPrescribe; };
    services.CanViewMIMS = [this] { return CanViewMIMS; };
    services.LookupPack = [this](const std::string& pk) -> TRef<TRxPack> {
      ++Lookups;
      if (!KnownPacks.count(pk)) throw EQDException(Format(kPackNotFound, {pk}));
      TRef<TRxPack> pack = MakeRef<TRxPack>();
      FillPackFromGiveCode(TextToCE(pk + "^Found^MIMS"), pack);
      return pack;
    };
    services.PackExists = [this](const std::string& pk, std::int32_t) {
      ++ExistsAsked;
      return KnownPacks.count(pk) ? KnownPacks[pk] : true;
    };
    services.RefreshPrescriptionState = [this](const TRef<IQDPrescriptionData>& data) {
      if (!RefreshFailure.empty()) throw EQDException(RefreshFailure);
      data->GetMedicationList()->GetMedication(0)->SetePrescriptionState(RefreshedState);
    };
    services.LogException = [this](const Exception&, const std::string& context) {
      Logs.push_back(context);
    };
    services.Log = [this](const std::string& line) { Logs.push_back(line); };
    services.Error = [this](const std::string& text) { Errors.push_back(text); };
    services.Information = [this](const std::string& text) { Informations.push_back(text); };
    services.AskYesNo = [this](const std::string& text) {
      Questions.push_back(text);
      return Answer;
    };
    services.ShowCMI = [this](const TRef<TRxPack>& pack) {
      CMIPacks.push_back(pack->SourcePrimaryKey());
    };
    return services;
  }
};

// The messaging server's answer to a history query for one patient: three prescriptions, the
// newest electronic (token ABC123) and the oldest a custom drug, each an ORC, RXO and RXR.
inline std::string HistoryReplyER7() {
  return "MSH|^~\\&|SRV|FAC||C|20240615||ORR^R0R|R1|P|2.3.1\r"
         "MSA|AA|Q1\r"
         "PID|1|77^^^HOMEAF||77^^^HOMEAF|Smith^John||19600101|M\r"
         "ORC|NW|P1||G1|||20^tds|ABC123&PRESCRIPTION_EPRESCRIBING||||1234567^Citizen^Jane|||"
         "20240610093000\r"
         "RXO|12345:678^Amoxil 500 mg capsule^MIMS^TPUU|500||^mg|^Capsule||"
         "^One capsule three times a day||G||||2\r"
         "RXR|PO^Oral^HL70162\r"
         "ORC|DC|P2||G2|||30^bd|||||1234567^Citizen^Jane|||20240301100000\r"
         "RXO|55555:1^Panadol 500 mg tablet^MIMS^TPUU|500||^mg|^Tablet||"
         "^Two tablets twice a day||||||0\r"
         "RXR|PO^Oral^HL70162\r"
         "ORC|NW|P3||G3|||100^prn|||||1234567^Citizen^Jane|||20231105083000\r"
         "RXO|^Sorbolene cream^CUSTOM-DRUG||||^Cream||^Apply as needed\r"
         "RXR|TOP^Topical^HL70162\r";
}

// The patient the history is asked for.
inline std::string HistoryPatientPID() { return "PID|1|77^^^HOMEAF||77^^^HOMEAF|Smith^John||19600101|M"; }

}  // namespace halyard::script_history_test
