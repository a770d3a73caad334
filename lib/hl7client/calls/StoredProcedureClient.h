// The stored-procedure client that code below this library calls servers through: each call a
// stored-procedure request of its own, its reply's columns and rows copied out of it.
#pragma once

#include "connection/RemoteProcedure.h"

namespace halyard {

class TStoredProcedureClient : public TebInterfacedObject, public virtual IStoredProcedureClient {
 public:
  TStoredProcedureResult Execute(THL7MessageType messageType, const std::string& serverName,
                                 const std::string& triggerEvent, const std::string& queryTag,
                                 const std::string& procedureName,
                                 const std::vector<TStoredProcedureParam>& parameters) override;
};

// Registers the HL7 registrar ("IHL7Registrar" under "FULL"), the post-code service
// ("IPostCode" under "ANY"), the application and feature list ("IRESTEnablerCache" under
// "ANY") and the provider cache's start-up and shut-down, installs the client behind
// StoredProcedureClient() and the configuration-section calls of the remoteable string lists;
// the second undoes them, drops the virtual-file registry and closes the provider cache.
void RegisterHL7Client();
void UnregisterHL7Client();

}  // namespace halyard
