// The link to the desktop's notification service.
#include "shell_ui/NotificationCentre.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

#include <utility>

#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "shell_ui/UNotifications.h"

namespace halyard {
namespace {

// Present sends the notification over D-Bus without waiting. Its reply brings the service's id,
// which is stored against the notification's name. The two signal slots look that id up to tell
// the owner of a click or a close, and skip an id the map doesn't hold. The map has no lock, so
// sending, replies and signals must all stay on the application's thread.
constexpr const char* kNotificationAppName = "Halyard";
// A click on the notification's body is the "default" action; "Open" is the same as a button.
const QStringList& NotificationActions() {
  static const QStringList kActions{QStringLiteral("default"), QStringLiteral("Open")};
  return kActions;
}

}  // namespace

TNotificationCentre::TNotificationCentre(const QDBusConnection& bus, TNameEvent clicked,
                                         TNameEvent closed)
    : FBus(bus), FClicked(std::move(clicked)), FClosed(std::move(closed)) {
  // Slots and replies run on the thread the object belongs to, so one constructed on a worker
  // thread is moved before anything is subscribed.
  if (QCoreApplication* application = QCoreApplication::instance())
    moveToThread(application->thread());
  if (!FBus.isConnected()) return;
  const QString service = QString::fromLatin1(kNotificationsService);
  const QString path = QString::fromLatin1(kNotificationsPath);
  const QString interface = QString::fromLatin1(kNotificationsInterface);
  // The slot signatures are matched as text at run time: a renamed slot or a changed parameter
  // type still compiles, but leaves this false.
  FListening = FBus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                            SLOT(ActionInvoked(uint, QString))) &&
               FBus.connect(service, path, interface, QStringLiteral("NotificationClosed"),
                            this, SLOT(NotificationClosed(uint, uint)));
}

void TNotificationCentre::Present(const QString& name, const QString& title,
                                  const QString& body) {
  // The arguments follow Notify's fixed order and D-Bus types, hence the explicit uint and int.
  // The 0 asks for a new notification instead of replacing one, and -1 leaves the display time to
  // the service.
  QDBusMessage call = QDBusMessage::createMethodCall(
      QString::fromLatin1(kNotificationsService), QString::fromLatin1(kNotificationsPath),
      QString::fromLatin1(kNotificationsInterface), QStringLiteral("Notify"));
  // The body is markup to a service that supports it; the server's text is shown as written.
  call << QString::fromLatin1(kNotificationAppName) << uint{0} << QString() << title
       << body.toHtmlEscaped() << NotificationActions() << QVariantMap() << int{-1};
  // As a child of this object the watcher goes with it, so no late reply runs the lambda on a
  // destroyed centre.
  auto* watcher = new QDBusPendingCallWatcher(FBus.asyncCall(call), this);
  const std::string key = name.toStdString();
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, key](QDBusPendingCallWatcher* finished) {
            QDBusPendingReply<uint> reply = *finished;
            if (reply.isError()) {
              if (TRef<IebLog> log = Framework() ? Framework()->Log() : TRef<IebLog>())
                log->SendString(llError, "TNotificationManager.Add", "Notify: %s",
                                {reply.error().message().toStdString()});
              // A refused notification has no id and will get no closing signal, so the owner is
              // told here that it is over.
              if (FClosed) FClosed(key);
            } else {
              FNames[reply.value()] = key;
            }
            finished->deleteLater();
          });
}

void TNotificationCentre::ActionInvoked(uint id, const QString&) {
  auto found = FNames.find(id);
  if (found == FNames.end()) return;
  // Copied, so the name stays valid if the callback changes the map. The entry itself stays until
  // the service reports the close.
  const std::string name = found->second;
  if (FClicked) FClicked(name);
}

void TNotificationCentre::NotificationClosed(uint id, uint) {
  auto found = FNames.find(id);
  if (found == FNames.end()) return;
  const std::string name = found->second;
  // Removed before the callback, so a handler that presents again finds the map already up to
  // date.
  FNames.erase(found);
  if (FClosed) FClosed(name);
}

}  // namespace halyard
