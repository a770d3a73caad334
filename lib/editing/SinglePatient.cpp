/*
 * Makes the patient model of a message through an installable factory that is looked up on each
 * call. Without a factory, or when it answers null, the caller gets the undefined model, so the
 * result can be used without a test.
 */
#include "editing/EditingHook.h"
#include "editing/SinglePatientIntf.h"

namespace halyard {

namespace {

TEditingHook<TSinglePatientFactory>& SinglePatientFactory() {
  static TEditingHook<TSinglePatientFactory> hook;
  return hook;
}

}  // namespace

void SetSinglePatientFactory(TSinglePatientFactory factory) {
  SinglePatientFactory().Set(std::move(factory));
}

TRef<ISinglePatient> CreateSinglePatientFromHL7Data(const std::string& hl7Data) {
  if (TSinglePatientFactory factory = SinglePatientFactory().Get())
    if (TRef<ISinglePatient> model = factory(hl7Data)) return model;
  return MakeRef<TUndefinedSinglePatient>();
}

}  // namespace halyard
