/*
 * Keeps the process-wide installation points for the medication frames and the prescribing object,
 * all behind one mutex. Setters replace an entry, and a null value uninstalls it; the Create
 * functions copy the factory under the lock and then run it.
 */
#include "history_ui/editor/EHRMedicationsIntf.h"

#include <mutex>

namespace halyard {

namespace {

struct TEHRMedicationSeams {
  std::mutex Lock;
  TEHRMedicationListFrameFactory ListFactory;
  TEHRScriptHistoryFrameFactory HistoryFactory;
  TRef<IEHRPrescribing> Prescribing;
};

TEHRMedicationSeams& EHRMedicationSeams() {
  static TEHRMedicationSeams seams;
  return seams;
}

}  // namespace

void SetEHRMedicationListFrameFactory(TEHRMedicationListFrameFactory factory) {
  std::lock_guard<std::mutex> guard(EHRMedicationSeams().Lock);
  EHRMedicationSeams().ListFactory = std::move(factory);
}

TRef<IEHRMedicationListFrame> CreateEHRMedicationListFrame(QWidget* parent) {
  TEHRMedicationListFrameFactory factory;
  {
    std::lock_guard<std::mutex> guard(EHRMedicationSeams().Lock);
    // The copy lets the factory run unlocked. The mutex is not recursive, so a factory that called
    // EHRPrescribing with the lock held would block itself.
    factory = EHRMedicationSeams().ListFactory;
  }
  return factory ? factory(parent) : nullptr;
}

void SetEHRScriptHistoryFrameFactory(TEHRScriptHistoryFrameFactory factory) {
  std::lock_guard<std::mutex> guard(EHRMedicationSeams().Lock);
  EHRMedicationSeams().HistoryFactory = std::move(factory);
}

TRef<IEHRScriptHistoryFrame> CreateEHRScriptHistoryFrame(QWidget* parent) {
  TEHRScriptHistoryFrameFactory factory;
  {
    std::lock_guard<std::mutex> guard(EHRMedicationSeams().Lock);
    factory = EHRMedicationSeams().HistoryFactory;
  }
  // Null means either that no factory is installed or that the factory returned null.
  return factory ? factory(parent) : nullptr;
}

void SetEHRPrescribing(const TRef<IEHRPrescribing>& prescribing) {
  std::lock_guard<std::mutex> guard(EHRMedicationSeams().Lock);
  EHRMedicationSeams().Prescribing = prescribing;
}

TRef<IEHRPrescribing> EHRPrescribing() {
  std::lock_guard<std::mutex> guard(EHRMedicationSeams().Lock);
  return EHRMedicationSeams().Prescribing;
}

bool EHRMedicationsInstalled() {
  std::lock_guard<std::mutex> guard(EHRMedicationSeams().Lock);
  const TEHRMedicationSeams& seams = EHRMedicationSeams();
  // The three are tested under one lock and so belong to the same moment, but a setter may run
  // afterwards; callers still have to expect null later.
  return seams.ListFactory && seams.HistoryFactory && seams.Prescribing;
}

}  // namespace halyard
