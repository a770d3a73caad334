// Desktop notifications of the process: each presented under a name through the desktop's
// notification service (org.freedesktop.Notifications on the session bus), with an optional
// procedure that a click on the notification runs once.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/ebCriticalSection.h"
#include "core/ebInterface.h"

class QDBusConnection;

namespace halyard {

inline constexpr const char* kNotificationsService = "org.freedesktop.Notifications";
inline constexpr const char* kNotificationsPath = "/org/freedesktop/Notifications";
inline constexpr const char* kNotificationsInterface = "org.freedesktop.Notifications";
inline constexpr const char* kNotificationsUnavailable =
    "Desktop notifications are not available: no session bus";

using TNotificationCallback = std::function<void()>;

class INotificationManager : public virtual IInterface {
 public:
  // Presents a notification named `name`; `onClick` (may be empty) runs when it is clicked.
  virtual void Add(const std::string& name, const std::string& title,
                   const std::string& message, TNotificationCallback onClick) = 0;
  // The same under a new GUID in its braced text form, which is answered.
  virtual std::string Add(const std::string& title, const std::string& message,
                          TNotificationCallback onClick) = 0;
  virtual void RemoveCallback(const std::string& name) = 0;
};

class TNotificationCentre;
struct TNotificationLink;

// The notifications are sent to the service with asynchronous calls only: a blocking call (or
// the introspection a proxy object makes) would hold the thread while the service is slow.
class TNotificationManager : public TebInterfacedObject, public virtual INotificationManager {
 public:
  // On `bus`; without a connected bus (or without an application object) every Add does
  // nothing and one line says so in the log.
  explicit TNotificationManager(const QDBusConnection& bus);
  ~TNotificationManager() override;

  void Add(const std::string& name, const std::string& title, const std::string& message,
           TNotificationCallback onClick) override;
  std::string Add(const std::string& title, const std::string& message,
                  TNotificationCallback onClick) override;
  void RemoveCallback(const std::string& name) override;

  bool NotificationEnabled() const { return FNotificationEnabled; }
  // A click on the notification named `name`: its procedure runs at most once.
  void NotificationClicked(const std::string& name);

 private:
  TCriticalSection FCriticalSection;
  std::map<std::string, TNotificationCallback> FCallbacks;
  std::unique_ptr<TNotificationCentre> FCentre;
  // The centre's way back to this manager, cut when the manager goes first.
  std::shared_ptr<TNotificationLink> FLink;
  bool FNotificationEnabled = false;
};

// The process-wide manager on the session bus, made on first use.
TRef<INotificationManager> GetNotificationManager();
// Releases it (the tests' and the program's shut-down).
void ReleaseNotificationManager();

}  // namespace halyard
