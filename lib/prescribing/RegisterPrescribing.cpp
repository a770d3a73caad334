// The prescribing library's one registration call.
#include "prescribing/RegisterPrescribing.h"

#include "core/LibraryRegistration.h"
#include "medication/RegisterMedication.h"

namespace halyard {

namespace {

TLibraryRegistration gPrescribingRegistration;

}  // namespace

void RegisterPrescribing() {
  // The item classes of the states are fixed at build time; nothing of this library is made by
  // name, so the layers below are all there is to install.
  gPrescribingRegistration.Register([] { RegisterMedication(); });
}

}  // namespace halyard
