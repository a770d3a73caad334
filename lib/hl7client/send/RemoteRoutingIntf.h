// The seam into message routing: finding a server's directory entry (ZDL) by its HD, making a
// connection to it and registering with it. The routing subsystem installs the factory; until
// then the HD route of an exchange raises "No remote routing available".
#pragma once

#include <functional>
#include <string>

#include "core/ebInterfaceBase.h"

namespace halyard {

class IHL7HD;
class IZDL;

inline constexpr const char* kNoRemoteRouting = "No remote routing available";

// One connection to a server found through its directory entry.
class IServerConnection : public virtual IInterface {
 public:
  // The reply text; transport and key failures raise.
  virtual std::string SendHL7Message(const std::string& message) = 0;
};

class IConnectionFactory : public virtual IInterface {
 public:
  // The directory entry of the server `hd` names; false when there is none. `params` may be null.
  virtual bool ZDLForHD(const TRef<IHL7HD>& hd, const TRef<IInterface>& params, bool checkMaster,
                        TRef<IZDL>& zdl) = 0;
  virtual TRef<IServerConnection> CreateConnectionFromZDL(const TRef<IZDL>& zdl) = 0;
  virtual void RegisterWithServer(const TRef<IZDL>& zdl, bool forced) = 0;
};

using TConnectionFactoryAccessor = std::function<TRef<IConnectionFactory>()>;

// The routing subsystem installs its accessor; an empty accessor removes it.
void SetRemoteConnectionFactoryAccessor(TConnectionFactoryAccessor accessor);
// The installed factory; raises EHL7ConnectException "No remote routing available" when none is.
TRef<IConnectionFactory> RemoteConnectionFactory();

}  // namespace halyard
