#include "core/Exception.h"
#include "editing/EHRObjectIntf.h"
#include "editing/EditingHook.h"
#include "util/UtilExceptions.h"

namespace halyard {

namespace {

TEditingHook<TEHRObjectFactory>& EHRObjectFactory() {
  static TEditingHook<TEHRObjectFactory> hook;
  return hook;
}

}  // namespace

void TEHRDataNullObject::SaveEditedMessage(const std::string&) {
  throw EHL7Exception("No patient history to save");
}

void SetEHRObjectFactory(TEHRObjectFactory factory) {
  EHRObjectFactory().Set(std::move(factory));
}

TRef<IEHRObject> CreateEHRObjectForPID(const TRef<IPID>& pid) {
  if (TEHRObjectFactory factory = EHRObjectFactory().Get())
    if (TRef<IEHRObject> object = factory(pid)) return object;
  return MakeRef<TEHRDataNullObject>();
}

}  // namespace halyard
