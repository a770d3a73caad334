// The application and feature list service: the list itself, and the client that fetches it
// from a named server.
#pragma once

#include <string>

#include "core/ebInterfaceBase.h"

namespace halyard {

class TAppList;

class IRESTEnablerCache : public virtual IInterface {
 public:
  // Owned by the service; valid while it lives.
  virtual TAppList& GetAppList() = 0;
};

class IRESTEnablerCacheRemote : public virtual IRESTEnablerCache {
 public:
  // Raises EHL7RemoteServerNotSet "Remote servername not set" while none is set.
  virtual std::string GetServerName() = 0;
  // Fetches the server's list and merges it into the client's.
  virtual void LoadAppAndFeatureList() = 0;
  virtual void SetServerName(const std::string& value) = 0;
};

}  // namespace halyard
