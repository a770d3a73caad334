// The client copy of the server's application and feature list, fetched with the remote
// procedure "AppAndFeatureList" of "IRESTEnablerCache" and merged: applications and features the
// reply does not name stay as they were.
#pragma once

#include <string>

#include "core/ebInterface.h"
#include "hl7client/caches/ebRESTEnablerCacheIntf.h"
#include "hl7client/caches/ebRESTEnablerObjects.h"

namespace halyard {

inline constexpr const char* kRESTEnablerCacheInterface = "IRESTEnablerCache";
inline constexpr const char* kRESTEnablerCacheClientClass = "TRESTEnablerCacheClient";
inline constexpr const char* kRemoteServerNotSet = "Remote servername not set";

// Not made for use from several threads at once.
class TRESTEnablerCacheClient : public TebInterfacedObject, public virtual IRESTEnablerCacheRemote {
 public:
  TAppList& GetAppList() override { return FAppList; }
  std::string GetServerName() override;
  // A server error comes back as the exception the server reported; a row whose column 1 is not
  // an integer, or whose column 3 has fewer Booleans than column 2 has features, ends the merge
  // with that error, the rows before it merged.
  void LoadAppAndFeatureList() override;
  void SetServerName(const std::string& value) override { FServerName = value; }

 private:
  TAppList FAppList;
  std::string FServerName;
};

// "IRESTEnablerCache" in mode "ANY" as "TRESTEnablerCacheClient"; the second removes it.
void RegisterRESTEnablerCacheClient();
void UnregisterRESTEnablerCacheClient();

}  // namespace halyard
