// Acknowledgement subscribers: the organisations (HDs) that receive the acknowledgements of
// routed messages, and the settings of each.
#pragma once

#include <string>

#include "config/AckSubscriberConfigGen.h"
#include "config/AckSubscribersConfigGen.h"

namespace halyard {

// The section of a subscriber is this prefix and its HD as HL7 text.
inline constexpr const char* kAckSubscriberSectionPrefix = "ACK_SUBSCRIBER_HD_";

class IAckSubscriberConfig : public virtual IAckSubscriberConfigGen {};

class TAckSubscriberConfig : public TAckSubscriberConfigGen, public virtual IAckSubscriberConfig {
 public:
  TAckSubscriberConfig(const TRef<IFramework>& framework, const std::string& subscriberHDText);

  // Blanks around the stored text are dropped on reading.
  std::string GetOriginalMSHUsernameFilter() override;
  void SetOriginalMSHUsernameFilter(const std::string& value) override;
};

// AckSubscribers reads a new list on every call. An editable list (IHDEdit) is stored as the
// text it gives; any other list as its field text; null as "".
class IAckSubscribersConfig : public virtual IAckSubscribersConfigGen {
 public:
  // A new object over the subscriber's section; equal HDs share one section.
  virtual TRef<IAckSubscriberConfig> GetAckSubscriberConfig(const TRef<IHL7HD>& subscriber) = 0;
};

class TAckSubscribersConfig : public TAckSubscribersConfigGen,
                              public virtual IAckSubscribersConfig {
 public:
  using TAckSubscribersConfigGen::TAckSubscribersConfigGen;

  TRef<IHL7HDList> GetAckSubscribers() override;
  void SetAckSubscribers(const TRef<IHL7HDList>& value) override;
  TRef<IAckSubscriberConfig> GetAckSubscriberConfig(const TRef<IHL7HD>& subscriber) override;
};

}  // namespace halyard
