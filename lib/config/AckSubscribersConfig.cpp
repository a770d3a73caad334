// Acknowledgement subscribers.
#include "config/AckSubscribersConfig.h"

#include "core/SysUtils.h"

namespace halyard {

TAckSubscriberConfig::TAckSubscriberConfig(const TRef<IFramework>& framework,
                                           const std::string& subscriberHDText)
    : TAckSubscriberConfigGen(framework) {
  FSubscriberHDText = subscriberHDText;
}

std::string TAckSubscriberConfig::GetOriginalMSHUsernameFilter() {
  TConfigBracket bracket(false);
  return Trim(ConfigStorage(TConfigStore::csGlobal)
                  ->ReadString(kAckSubscriberSectionPrefix + FSubscriberHDText,
                               "OriginalMSHUsernameFilter", ""));
}

void TAckSubscriberConfig::SetOriginalMSHUsernameFilter(const std::string& value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)
      ->WriteString(kAckSubscriberSectionPrefix + FSubscriberHDText, "OriginalMSHUsernameFilter",
                    value);
}

TRef<IAckSubscriberConfig> TAckSubscribersConfig::GetAckSubscriberConfig(
    const TRef<IHL7HD>& subscriber) {
  return MakeRef<TAckSubscriberConfig>(GetFramework(), ConfigHDToText(subscriber));
}

}  // namespace halyard
