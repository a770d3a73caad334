// A private D-Bus session bus for one test (a dbus-daemon of its own on a socket in a scoped
// folder, the session address pointed at it while it lives) and a fake desktop notification
// service owning org.freedesktop.Notifications on it: it records each "Notify" call, answers its
// number, and sends "ActionInvoked" and "NotificationClosed" when the test says. Header only: it
// needs Qt's D-Bus module, which only the tests of the shell's windows link.
#pragma once

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStringList>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/ScopedEnv.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"

namespace halyard::testnet {

// A dbus-daemon of the test's own; DBUS_SESSION_BUS_ADDRESS names it while it lives.
class TPrivateSessionBus {
 public:
  TPrivateSessionBus() {
    const std::string socket = "unix:path=" + FFolder.File("bus");
    FDaemon.setProgram(QStringLiteral("dbus-daemon"));
    FDaemon.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                          QStringLiteral("--print-address"),
                          QStringLiteral("--address=") + QString::fromStdString(socket)});
    FDaemon.start();
    if (FDaemon.waitForStarted(5000) && FDaemon.waitForReadyRead(5000))
      FAddress = FDaemon.readLine().trimmed().toStdString();
    FEnv.emplace("DBUS_SESSION_BUS_ADDRESS", FAddress);
  }
  ~TPrivateSessionBus() {
    FDaemon.terminate();
    if (!FDaemon.waitForFinished(2000)) FDaemon.kill();
    FDaemon.waitForFinished(2000);
  }
  TPrivateSessionBus(const TPrivateSessionBus&) = delete;
  TPrivateSessionBus& operator=(const TPrivateSessionBus&) = delete;

  bool Running() const { return !FAddress.empty(); }
  const std::string& Address() const { return FAddress; }

 private:
  ScopedFolder FFolder{"halyard-dbus"};
  QProcess FDaemon;
  std::string FAddress;
  std::optional<ScopedEnv> FEnv;
};

// The notification service on `address`, on a connection of its own.
class TFakeNotificationDaemon : public QDBusVirtualObject {
 public:
  struct TNotice {
    uint Id = 0;
    std::string AppName;
    std::string Summary;
    std::string Body;
    std::vector<std::string> Actions;
  };

  explicit TFakeNotificationDaemon(const std::string& address)
      : FBus(QDBusConnection::connectToBus(QString::fromStdString(address),
                                           QStringLiteral("fake-notification-daemon"))) {
    FOwned = FBus.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), this) &&
             FBus.registerService(QStringLiteral("org.freedesktop.Notifications"));
  }
  ~TFakeNotificationDaemon() override {
    FBus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    FBus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-notification-daemon"));
  }

  bool Owned() const { return FOwned; }
  std::vector<TNotice> Notices() const {
    std::lock_guard<std::mutex> guard(FLock);
    return FNotices;
  }
  // Runs the event loop until `count` notifications have been asked for.
  bool WaitForNotices(std::size_t count) {
    return WaitUntil([&] {
      QCoreApplication::processEvents();
      return Notices().size() >= count;
    });
  }
  // The user clicks notification `id` (`actionKey` "default": its body).
  void Click(uint id, const std::string& actionKey = "default") {
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
    signal << id << QString::fromStdString(actionKey);
    FBus.send(signal);
  }
  // Notification `id` closes (reason 1: expired, 2: dismissed by the user).
  void Close(uint id, uint reason = 2) {
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("NotificationClosed"));
    signal << id << reason;
    FBus.send(signal);
  }

  QString introspect(const QString&) const override {
    return QStringLiteral(
        "<interface name=\"org.freedesktop.Notifications\">"
        "<method name=\"Notify\"><arg type=\"s\" direction=\"in\"/>"
        "<arg type=\"u\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
        "<arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
        "<arg type=\"as\" direction=\"in\"/><arg type=\"a{sv}\" direction=\"in\"/>"
        "<arg type=\"i\" direction=\"in\"/><arg type=\"u\" direction=\"out\"/></method>"
        "<signal name=\"ActionInvoked\"><arg type=\"u\"/><arg type=\"s\"/></signal>"
        "<signal name=\"NotificationClosed\"><arg type=\"u\"/><arg type=\"u\"/></signal>"
        "</interface>");
  }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() != QStringLiteral("Notify") || message.arguments().size() != 8)
      return false;
    const QList<QVariant> arguments = message.arguments();
    TNotice notice;
    notice.AppName = arguments[0].toString().toStdString();
    notice.Summary = arguments[3].toString().toStdString();
    notice.Body = arguments[4].toString().toStdString();
    for (const QString& action : arguments[5].toStringList())
      notice.Actions.push_back(action.toStdString());
    {
      std::lock_guard<std::mutex> guard(FLock);
      notice.Id = ++FLastId;
      FNotices.push_back(notice);
    }
    connection.send(message.createReply(QVariant::fromValue(notice.Id)));
    return true;
  }

 private:
  QDBusConnection FBus;
  bool FOwned = false;
  mutable std::mutex FLock;
  std::vector<TNotice> FNotices;
  uint FLastId = 0;
};

}  // namespace halyard::testnet
