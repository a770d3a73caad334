/*
 * Calls four registration functions in turn, HTTP first and the group connection last, keeping no
 * state itself.
 */
#include "connection/ServerKinds.h"

#include "connection/AS2Server.h"
#include "connection/HL7Connect.h"
#include "connection/HTTPServers.h"
#include "connection/LLPServers.h"

namespace halyard {

void RegisterServerKinds() {
  RegisterHTTPServerKinds();
  RegisterLLPServerKinds();
  RegisterAS2ServerKind();
  RegisterGroupConnection();
}

}  // namespace halyard
