#include "connection/ServerKinds.h"

#include "connection/HL7Connect.h"
#include "connection/HTTPServers.h"
#include "connection/LLPServers.h"

namespace halyard {

void RegisterServerKinds() {
  RegisterHTTPServerKinds();
  RegisterLLPServerKinds();
  RegisterGroupConnection();
}

}  // namespace halyard
