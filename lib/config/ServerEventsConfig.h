// Server-side settings: what the server does with incoming results, gynaecological register
// reporting, the default messaging server, satellite operation and the network console's servers.
#pragma once

#include "config/DefaultTolvaneConfigGen.h"
#include "config/GynaeRegisterReportingGen.h"
#include "config/NetworkConsoleGen.h"
#include "config/SatelliteConfigGen.h"
#include "config/ServerEventsConfigGen.h"

namespace halyard {

class IServerEventsConfig : public virtual IServerEventsConfigGen {};
class TServerEventsConfig : public TServerEventsConfigGen, public virtual IServerEventsConfig {
 public:
  using TServerEventsConfigGen::TServerEventsConfigGen;
};

class IGynaeRegisterReporting : public virtual IGynaeRegisterReportingGen {};
class TGynaeRegisterReporting : public TGynaeRegisterReportingGen,
                                public virtual IGynaeRegisterReporting {
 public:
  using TGynaeRegisterReportingGen::TGynaeRegisterReportingGen;
};

class IDefaultTolvaneConfig : public virtual IDefaultTolvaneConfigGen {};
class TDefaultTolvaneConfig : public TDefaultTolvaneConfigGen,
                              public virtual IDefaultTolvaneConfig {
 public:
  using TDefaultTolvaneConfigGen::TDefaultTolvaneConfigGen;
};

class ISatelliteConfig : public virtual ISatelliteConfigGen {};
class TSatelliteConfig : public TSatelliteConfigGen, public virtual ISatelliteConfig {
 public:
  using TSatelliteConfigGen::TSatelliteConfigGen;
};

class INetworkConsoleConfig : public virtual INetworkConsoleConfigGen {};
class TNetworkConsole : public TNetworkConsoleGen, public virtual INetworkConsoleConfig {
 public:
  using TNetworkConsoleGen::TNetworkConsoleGen;
};

}  // namespace halyard
