// The registrar's calls as the framework's HL7 registrar serves them.
#include "core/Exception.h"
#include "core/ebFrame.h"
#include "core/ebHL7RegistrarIntf.h"
#include "hl7/util/HL7RegistrarCallsIntf.h"

namespace halyard {

TRef<IHL7RegistrarCalls> HL7RegistrarCalls() {
  TRef<IHL7RegistrarCalls> calls = Supports<IHL7RegistrarCalls>(HL7Registrar());
  if (!calls) throw Exception("Nothing to implement HL7RegistrarCalls with");
  return calls;
}

}  // namespace halyard
