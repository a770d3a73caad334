// Small settings: the order server, the prescribable medicine database, fax options, the splash
// image and the wrap width of formatted HL7 text.
#pragma once

#include "config/CommonHL7SettingsConfigGen.h"
#include "config/FaxConfigGen.h"
#include "config/OrderServerConfigGen.h"
#include "config/PrescribableConfigGen.h"
#include "config/SplashScreenGen.h"

namespace halyard {

class IOrderServerConfig : public virtual IOrderServerConfigGen {};

class TOrderServerConfig : public TOrderServerConfigGen, public virtual IOrderServerConfig {
 public:
  using TOrderServerConfigGen::TOrderServerConfigGen;

  // The first HD of the stored text; null (not an empty HD) when it holds none.
  TRef<IHL7HD> GetOrderServerHD() override;
  void SetOrderServerHD(const TRef<IHL7HD>& value) override;
};

class IPrescribableConfig : public virtual IPrescribableConfigGen {};

class TPrescribableConfig : public TPrescribableConfigGen, public virtual IPrescribableConfig {
 public:
  using TPrescribableConfigGen::TPrescribableConfigGen;
};

class IFaxConfig : public virtual IFaxConfigGen {};

class TFaxConfig : public TFaxConfigGen, public virtual IFaxConfig {
 public:
  using TFaxConfigGen::TFaxConfigGen;
};

class ISplashScreen : public virtual ISplashScreenGen {};

class TSplashScreen : public TSplashScreenGen, public virtual ISplashScreen {
 public:
  using TSplashScreenGen::TSplashScreenGen;
};

class ICommonHL7SettingsConfig : public virtual ICommonHL7SettingsConfigGen {};

class TCommonHL7SettingsConfig : public TCommonHL7SettingsConfigGen,
                                 public virtual ICommonHL7SettingsConfig {
 public:
  using TCommonHL7SettingsConfigGen::TCommonHL7SettingsConfigGen;
};

}  // namespace halyard
