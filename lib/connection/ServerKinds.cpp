#include "connection/ServerKinds.h"

#include "connection/HTTPServers.h"
#include "connection/LLPServers.h"

namespace halyard {

void RegisterServerKinds() {
  RegisterHTTPServerKinds();
  RegisterLLPServerKinds();
}

}  // namespace halyard
