// The prescribing library's one registration call.
#include "prescribing/RegisterPrescribing.h"

#include <utility>

#include "XML/RegisterXML.h"
#include "core/LibraryRegistration.h"
#include "medication/RegisterMedication.h"
#include "prescribing/UPrescriber.h"
#include "prescribing/UPrescriptionInterpreter.h"
#include "prescribing/PrescribingExceptions.h"
#include "prescribing/ebPrescriptionData.h"
#include "util/ebCommon.h"

namespace halyard {

#define HALYARD_EXCEPTION_TABLE "prescribing/PrescribingExceptions.def"
#include "util/ExceptionTableRegistration.inc"

namespace {

TLibraryRegistration gPrescribingRegistration;

}  // namespace

void RegisterPrescribing() {
  // The item classes of the states are fixed at build time; nothing of this library is made by
  // name. A prescription takes the prescriber record and the PID and STF readers of this
  // library, each unless one is already installed.
  gPrescribingRegistration.Register([] {
    RegisterMedication();
    // The medication documents of the national record are read as light XML.
    RegisterXML();
    RegisterExceptionTable();
    TPrescriptionParts parts = PrescriptionParts();
    if (!parts.NewPrescriber)
      parts.NewPrescriber = [] { return TRef<IPrescriber>(MakeRef<TPrescriber>()); };
    if (!parts.LoadFromPID) {
      parts.LoadFromPID = [](const TRef<IPID>& pid, IQDPrescriptionData& data) {
        TPatientInterpreter::LoadFromPID(pid, data);
      };
    }
    if (!parts.LoadPrescriber) {
      parts.LoadPrescriber = [](const TRef<ISTF>& stf, IQDPrescriptionData& data) {
        TPrescriberInterpreter::LoadFromSTF(stf, data);
      };
    }
    SetPrescriptionParts(std::move(parts));
  });
}

}  // namespace halyard
