// The notification manager's link to the desktop's notification service: it presents a
// notification with a "Notify" call and maps the service's "ActionInvoked" and
// "NotificationClosed" signals back to the notification's name. Lives on the main thread.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <string>

namespace halyard {

class TNotificationCentre : public QObject {
  Q_OBJECT
 public:
  using TNameEvent = std::function<void(const std::string& name)>;

  // `clicked` and `closed` are called on the main thread with the notification's name.
  TNotificationCentre(const QDBusConnection& bus, TNameEvent clicked, TNameEvent closed);

  // Whether the service's signals are subscribed (false without a connected bus).
  bool Listening() const { return FListening; }
  // Sends the notification; main thread only. The service's answer (the notification's number)
  // comes back later and is kept until the notification closes.
  void Present(const QString& name, const QString& title, const QString& body);

 private slots:
  void ActionInvoked(uint id, const QString& actionKey);
  void NotificationClosed(uint id, uint reason);

 private:
  QDBusConnection FBus;
  TNameEvent FClicked;
  TNameEvent FClosed;
  bool FListening = false;
  std::map<uint, std::string> FNames;
};

}  // namespace halyard
