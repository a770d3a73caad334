// A notification manager that keeps what it was asked to show and the click procedure of the
// last notification, for the tests of the windows that notify.
#pragma once

#include <string>
#include <vector>

#include "shell_ui/UNotifications.h"

namespace halyard {

class TRecordingNotifications : public TebInterfacedObject, public virtual INotificationManager {
 public:
  // "<name>: <message>" for each notification, in order.
  std::vector<std::string> Shown;
  TNotificationCallback Click;

  void Add(const std::string& name, const std::string&, const std::string& message,
           TNotificationCallback onClick) override {
    Shown.push_back(name + ": " + message);
    Click = std::move(onClick);
  }
  std::string Add(const std::string& title, const std::string& message,
                  TNotificationCallback onClick) override {
    Add("{guid}", title, message, std::move(onClick));
    return "{guid}";
  }
  void RemoveCallback(const std::string&) override {}
};

}  // namespace halyard
