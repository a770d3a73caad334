#include "connection/ServerKinds.h"

#include "connection/HTTPServers.h"

namespace halyard {

void RegisterServerKinds() {
  RegisterHTTPServerKinds();
}

}  // namespace halyard
