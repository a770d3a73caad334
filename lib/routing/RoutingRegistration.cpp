// The registrations of lib/routing.
#include "hl7client/calls/HL7SPQConnection.h"
#include "routing/ConnectionMonitor.h"
#include "routing/HTTPConnections.h"
#include "routing/RemoteConnectionFactory.h"
#include "routing/RoutingExceptions.h"

namespace halyard {

// Connects lib/routing to the rest of the program: the exception table, the connection monitors,
// the routing switches, and two hooks through which other code gets the remote connection factory
// or a direct HTTP connection without naming the classes behind them.
#define HALYARD_EXCEPTION_TABLE "routing/RoutingExceptions.def"
#include "util/ExceptionTableRegistration.inc"

void RegisterRouting() {
  RegisterExceptionTable();
  RegisterConnectionMonitors();
  ReadRoutingSwitches();
  // The shared factory is looked up at each call of the accessor, not fetched once here.
  SetRemoteConnectionFactoryAccessor(
      [] { return TRef<IConnectionFactory>(SharedRemoteConnectionFactory()); });
  // The server's proxy calls go straight to the server over plain HTTP.
  SetDirectHTTPConnectionMaker([](const TDirectHTTPServer& server) {
    TTCPConnectionArgs args;
    args.IPAddress = server.Host;
    args.Port = server.Port;
    args.Path = server.Path;
    args.EncryptionType = server.EncryptionType;
    args.ServerKeyName = server.ServerEncryptionKey;
    args.TimeoutSeconds = server.TimeoutSeconds;
    return TRef<IServerConnection>(MakeRef<THTTPConnection>(args));
  });
}

}  // namespace halyard
