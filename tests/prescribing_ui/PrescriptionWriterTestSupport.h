// The prescription writer's presenter without a window: a view that records what the presenter
// asked of the real widgets, and a fixture with the fake drug server on "DEFAULT" (synthetic
// packs, made-up codes), the prescription model's stand-ins and a prescription of one item.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include <memory>
#include <string>
#include <vector>

// The catalogue's headers before the prescription model's (the model undefines their macro).
#include "PrescribingUITestSupport.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/MedicationsIntf.h"
#include "hl7/types/HL7ContrnsLists.h"
#include "json/RegisterJSON.h"
#include "medication/MedicationTestSupport.h"
#include "medication/UPrescribableItem.h"
#include "medication/URxPack.h"
#include "prescribing_ui/writer/PrescriptionWriterPresenter.h"
#include "util/ebBase64.h"

namespace halyard {

class TRecordingWriterView : public IPrescriptionWriterView {
 public:
  void ShowWarning(const std::string& text) override { Warnings.push_back(text); }
  void CloseWithResult(TWriterModalResult result) override { Closed = result; }
  void LookupSelectMedication(const TRef<TRxPack>& pack) override { SelectedPacks.push_back(pack); }
  void LookupSelectCustomDrug(const TRef<TRxPack>& pack) override { CustomDrugs.push_back(pack); }
  std::string LookupText() override { return EnteredText; }
  void LookupSetTextUnfiltered(const std::string& text) override { UnfilteredText = text; }
  TRef<TRxPack> LookupCustomPack() override { return CustomPack; }
  void LookupSetKeepAIP(bool value) override { KeepAIP = value; }
  void LookupEquivalentPacks() override { ++EquivalentPacksRuns; }
  void FocusLookup() override { LookupFocused = true; }

  std::vector<std::string> Warnings;
  TWriterModalResult Closed = TWriterModalResult::mrNone;
  std::vector<TRef<TRxPack>> SelectedPacks;
  std::vector<TRef<TRxPack>> CustomDrugs;
  std::string EnteredText;
  std::string UnfilteredText;
  TRef<TRxPack> CustomPack;
  bool KeepAIP = false;
  int EquivalentPacksRuns = 0;
  bool LookupFocused = false;
};

// Prescriber "1234567" (Jane Citizen) and another user.
inline TRef<IHL7XCNList> WriterTestUsers() {
  return MakeRef<TDefaultXCNList>("7654321^Other^Olive~1234567^Citizen^Jane");
}

inline TRef<IPID> WriterTestPID(const std::string& text) {
  return Supports<IPID>(THL7ComboBase::SegmentFromString("PID", text));
}

// The writer's patient, born 5 March 1970, as the documents' banners show the birth: the date
// and the age today, counted from the calendar.
inline std::string WriterTestBirthText() {
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  const std::chrono::year_month_day born{std::chrono::year(1970), std::chrono::March,
                                         std::chrono::day(5)};
  const int month = today.tm_mon + 1;
  const int years = today.tm_year + 1900 - static_cast<int>(born.year()) -
                    (month < 3 || (month == 3 && today.tm_mday < 5) ? 1 : 0);
  return "05-Mar-1970 (" + std::to_string(years) + "y)";
}

class TPrescriptionWriterTest : public TDrugServerTest {
 protected:
  void SetUp() override {
    TDrugServerTest::SetUp();
    RegisterJSON();
    Parts = std::make_unique<TPrescribingUIParts>();
    Rx = UITestPrescription();
    Rx->SetProviderNumber("1234567");
    Item = Rx->GetMedicationList()->GetMedication(0);
  }
  void TearDown() override {
    Presenter.reset();
    Item = nullptr;
    Rx = nullptr;
    Parts.reset();
    TDrugServerTest::TearDown();
  }

  // The catalogue's answer to the look-up of pack `pk`.
  void ReplyPack(const std::string& pk, const std::string& json,
                 const std::string& status = "200") {
    Server.SetRestRows("prescribable/lookup/pack?PK=" + pk,
                       {{Base64EncodeString(json), "application/json", status}});
  }

  // A presenter over the prescription, the valid users replaced by WriterTestUsers.
  TPrescriptionWriterPresenter& Make(bool withLists = true) {
    TRef<IRxPackList> meds = withLists ? TRef<IRxPackList>(MakeRef<TRxPackList>()) : nullptr;
    Presenter = std::make_unique<TPrescriptionWriterPresenter>(View, meds, nullptr, Rx);
    Presenter->ValidUsers = [] { return WriterTestUsers(); };
    return *Presenter;
  }
  TWriterControls& C() { return Presenter->Controls(); }

  std::unique_ptr<TPrescribingUIParts> Parts;
  TRef<TQDPrescription> Rx;
  TRef<IQDMedicationItem> Item;
  TRecordingWriterView View;
  std::unique_ptr<TPrescriptionWriterPresenter> Presenter;
};

}  // namespace halyard
