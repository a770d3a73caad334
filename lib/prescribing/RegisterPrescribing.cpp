// The prescribing library's one registration call.
#include "prescribing/RegisterPrescribing.h"

#include <utility>

#include "core/LibraryRegistration.h"
#include "medication/RegisterMedication.h"
#include "prescribing/UPrescriber.h"
#include "prescribing/ebPrescriptionData.h"

namespace halyard {

namespace {

TLibraryRegistration gPrescribingRegistration;

}  // namespace

void RegisterPrescribing() {
  // The item classes of the states are fixed at build time; nothing of this library is made by
  // name. A prescription takes the prescriber record of this library, unless a maker is already
  // installed.
  gPrescribingRegistration.Register([] {
    RegisterMedication();
    TPrescriptionParts parts = PrescriptionParts();
    if (!parts.NewPrescriber)
      parts.NewPrescriber = [] { return TRef<IPrescriber>(MakeRef<TPrescriber>()); };
    SetPrescriptionParts(std::move(parts));
  });
}

}  // namespace halyard
