// Acknowledgement subscribers.
#include "config/AckSubscribersConfig.h"

#include "core/SysUtils.h"
#include "hl7/HL7DataTypesGen.h"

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

namespace {

constexpr const char* kAckSubscribers = "ACK_SUBSCRIBERS";

}  // namespace

TRef<IHL7HDList> TAckSubscribersConfig::GetAckSubscribers() {
  TConfigBracket bracket(false);
  return ConfigTextToHDList(
      ConfigStorage(TConfigStore::csGlobal)->ReadString(kAckSubscribers, kAckSubscribers, ""));
}

void TAckSubscribersConfig::SetAckSubscribers(const TRef<IHL7HDList>& value) {
  std::string text;
  if (TRef<IHDEdit> editable = Supports<IHDEdit>(value))
    text = editable->GetasText();
  else
    text = ConfigHDListToText(value);
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteString(kAckSubscribers, kAckSubscribers, text);
}

TRef<IAckSubscriberConfig> TAckSubscribersConfig::GetAckSubscriberConfig(
    const TRef<IHL7HD>& subscriber) {
  return MakeRef<TAckSubscriberConfig>(GetFramework(), ConfigHDToText(subscriber));
}

}  // namespace halyard
