// The order server.
#include "config/OrderServerConfig.h"

namespace halyard {

namespace {

constexpr const char* kOrderServerSection = "HOPESERVER";
constexpr const char* kOrderServerHD = "ORDERSERVER_HD";

}  // namespace

TRef<IHL7HD> TOrderServerConfig::GetOrderServerHD() {
  TConfigBracket bracket(false);
  return ConfigTextToFirstHD(
      ConfigStorage(TConfigStore::csGlobal)->ReadString(kOrderServerSection, kOrderServerHD, ""));
}

void TOrderServerConfig::SetOrderServerHD(const TRef<IHL7HD>& value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)
      ->WriteString(kOrderServerSection, kOrderServerHD, ConfigHDToText(value));
}

}  // namespace halyard
