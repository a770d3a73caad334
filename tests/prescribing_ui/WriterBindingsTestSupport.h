// The writer's presenter on a prescription of one item, without a window: a view that records
// what it is asked, made-up packs and a counter store for authority script numbers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PrescribingUITestSupport.h"
#include "hl7/model/MedicationsIntf.h"
#include "hl7client/calls/RxPackIntf.h"
#include "medication/URxLookups.h"
#include "medication/URxPack.h"
#include "prescribing/ebMedicationItem.h"
#include "prescribing_ui/writer/PrescriptionWriterPresenter.h"
#include "support/DiskCounterStore.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"

namespace halyard {

// Records the look-up frame's equivalent-pack choice.
class TBindingsRecordingView : public IPrescriptionWriterView {
 public:
  void LookupSetKeepAIP(bool value) override { KeepAIP = value; }
  void LookupEquivalentPacks() override { ++EquivalentPackChoices; }

  bool KeepAIP = false;
  int EquivalentPackChoices = 0;
};

// An indication of the drug database; an empty text gives none.
inline TRef<IRxIndication> BindingsIndication(const std::string& text, const std::string& note) {
  if (text.empty() && note.empty()) return nullptr;
  TRef<TRxIndication> indication = MakeRef<TRxIndication>();
  indication->SetIndication(text);
  indication->SetNote(note);
  return indication;
}

// A made-up pack with the given prescribing status ("PBS Restricted benefit", ...): within its
// quantity and repeats as the item starts.
inline TRef<TRxPack> BindingsPack(const std::string& status, const std::string& termType = "TPUU") {
  TRef<TRxPack> pack = MakeRef<TRxPack>();
  pack->SetDescription("Zorvatin 20 mg tablet, 30");
  pack->SetPrescribingStatus(status);
  pack->SetTermType(termType);
  pack->SetUnitsPerPack(30);
  pack->SetNumberOfPacks(1);
  pack->SetNumberRepeats(5);
  pack->SetMaximumRepeats(5);
  return pack;
}

class TWriterBindingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FCounters = MakeRef<TDiskCounterStore>(FFolder.File("Halyard.cnt.db3"));
    TTestServices services;
    services.Store = FCounters;
    services.GlobalStorage = FCounters->Global();
    StartTestFramework(services);
    Reset();
  }
  void TearDown() override {
    FPresenter.reset();
    FRx = nullptr;
    StopTestFramework();
  }

  // A new writer on a new prescription (the counter store stays).
  void Reset() {
    FPresenter.reset();
    FView = TBindingsRecordingView();
    FRx = UITestPrescription();
    FPresenter = std::make_unique<TPrescriptionWriterPresenter>(FView, nullptr, nullptr, FRx);
  }

  TPrescriptionWriterPresenter& P() { return *FPresenter; }
  TWriterControls& C() { return FPresenter->Controls(); }
  IQDMedicationItem& Item() { return *FPresenter->FPrescriptionMedication; }
  IQDPrescriptionData& Rx() { return *FRx; }

  // A selection the user makes in a drop-down list: the entry, then the list's change.
  static void Choose(TWriterControl& combo, int index) {
    combo.SetItemIndex(index);
    if (combo.OnChange) combo.OnChange();
  }

  TPrescribingUIParts FParts;
  ScopedFolder FFolder{"halyard-writer"};
  TRef<TDiskCounterStore> FCounters;
  TBindingsRecordingView FView;
  TRef<TQDPrescription> FRx;
  std::unique_ptr<TPrescriptionWriterPresenter> FPresenter;
};

}  // namespace halyard
