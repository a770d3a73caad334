// The one registration of every server kind (and of the group connection) with the connection
// manager.
#pragma once

namespace halyard {

// Registers the HTTP, HTTPS, MLLP and AS2 kinds by class name, the kinds kept for stored
// definitions, and the factory of server groups; safe to call more than once.
void RegisterServerKinds();

}  // namespace halyard
