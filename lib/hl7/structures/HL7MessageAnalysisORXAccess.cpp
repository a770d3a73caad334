// The installed result-message access.
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"

#include "core/ebRegistrar.h"
#include "util/UtilExceptions.h"

namespace halyard {

TRef<IORXAccess> CreateORXAccess(const std::string& hl7Message) {
  TRef<IORXAccess> access;
  if (Registrar().HaveObject(kORXAccessInterface, "ANY"))
    access = Supports<IORXAccess>(Registrar().CreateObject(kORXAccessInterface, "ANY", false));
  // Still null when nothing is registered under the name, so callers never receive a null access.
  if (!access) throw EHL7UnknownMethod(kNoORXAccessInstalled);
  // A load error passes on to the caller, who then gets no access.
  access->ProcessMessage(hl7Message);
  return access;
}

}  // namespace halyard
