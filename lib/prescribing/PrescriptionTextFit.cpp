// The installed text measurement of the printed prescription, behind a lock.
#include "prescribing/PrescriptionTextFit.h"

#include <mutex>
#include <utility>

namespace halyard {

namespace {

std::mutex& PrescriptionTextFitLock() {
  static std::mutex lock;
  return lock;
}

TRef<IPrescriptionTextFit>& PrescriptionTextFitSlot() {
  static TRef<IPrescriptionTextFit> textFit;
  return textFit;
}

}  // namespace

void SetPrescriptionTextFit(TRef<IPrescriptionTextFit> textFit) {
  std::lock_guard<std::mutex> guard(PrescriptionTextFitLock());
  PrescriptionTextFitSlot() = std::move(textFit);
}

TRef<IPrescriptionTextFit> PrescriptionTextFit() {
  std::lock_guard<std::mutex> guard(PrescriptionTextFitLock());
  return PrescriptionTextFitSlot();
}

}  // namespace halyard
