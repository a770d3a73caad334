// Desktop notifications over the session bus, and the click procedures kept by name.
#include "shell_ui/UNotifications.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <mutex>
#include <utility>

#include "core/Guid.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "shell_ui/NotificationCentre.h"

namespace halyard {
namespace {

void LogNotificationsUnavailable() {
  if (TRef<IebLog> log = Framework() ? Framework()->Log() : TRef<IebLog>())
    log->SendString(llInfo, "TNotificationManager", kNotificationsUnavailable);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TNotificationManager

// Recursive: a click procedure run under it may drop the manager's last reference.
struct TNotificationLink {
  std::recursive_mutex Lock;
  TNotificationManager* Manager = nullptr;
};

TNotificationManager::TNotificationManager(const QDBusConnection& bus)
    : FLink(std::make_shared<TNotificationLink>()) {
  FLink->Manager = this;
  std::weak_ptr<TNotificationLink> link = FLink;
  auto clicked = [link](const std::string& name) {
    if (auto alive = link.lock()) {
      std::lock_guard<std::recursive_mutex> guard(alive->Lock);
      if (alive->Manager) alive->Manager->NotificationClicked(name);
    }
  };
  auto closed = [link](const std::string& name) {
    if (auto alive = link.lock()) {
      std::lock_guard<std::recursive_mutex> guard(alive->Lock);
      if (alive->Manager) alive->Manager->RemoveCallback(name);
    }
  };
  FCentre = std::make_unique<TNotificationCentre>(bus, clicked, closed);
  FNotificationEnabled = QCoreApplication::instance() != nullptr && FCentre->Listening();
  if (!FNotificationEnabled) LogNotificationsUnavailable();
}

TNotificationManager::~TNotificationManager() {
  {
    std::lock_guard<std::recursive_mutex> guard(FLink->Lock);
    FLink->Manager = nullptr;
  }
  // The centre goes on the main thread once what it is doing has ended (the manager may go from
  // within one of its own signals, or on a worker).
  if (QCoreApplication::instance()) FCentre.release()->deleteLater();
}

void TNotificationManager::Add(const std::string& name, const std::string& title,
                               const std::string& message, TNotificationCallback onClick) {
  if (!FNotificationEnabled) return;
  if (onClick) {
    std::lock_guard<TCriticalSection> guard(FCriticalSection);
    FCallbacks[name] = std::move(onClick);
  }
  // Never waits for the main thread: a worker posts the notification and goes on.
  TNotificationCentre* centre = FCentre.get();
  QMetaObject::invokeMethod(
      centre,
      [centre, qName = QString::fromStdString(name), qTitle = QString::fromStdString(title),
       qBody = QString::fromStdString(message)] { centre->Present(qName, qTitle, qBody); },
      Qt::AutoConnection);
}

std::string TNotificationManager::Add(const std::string& title, const std::string& message,
                                      TNotificationCallback onClick) {
  std::string name = GUIDToString(NewGUID());
  Add(name, title, message, std::move(onClick));
  return name;
}

void TNotificationManager::RemoveCallback(const std::string& name) {
  std::lock_guard<TCriticalSection> guard(FCriticalSection);
  FCallbacks.erase(name);
}

void TNotificationManager::NotificationClicked(const std::string& name) {
  TNotificationCallback callback;
  {
    std::lock_guard<TCriticalSection> guard(FCriticalSection);
    auto found = FCallbacks.find(name);
    if (found == FCallbacks.end()) return;
    callback = std::move(found->second);
    FCallbacks.erase(found);
  }
  // Outside the lock: the procedure may add notifications of its own.
  callback();
}

// ---------------------------------------------------------------------------------------------
// The process-wide manager

namespace {

std::mutex& NotificationManagerLock() {
  static std::mutex lock;
  return lock;
}

TRef<INotificationManager>& NotificationManagerInstance() {
  static TRef<INotificationManager> instance;
  return instance;
}

}  // namespace

TRef<INotificationManager> GetNotificationManager() {
  std::lock_guard<std::mutex> guard(NotificationManagerLock());
  TRef<INotificationManager>& instance = NotificationManagerInstance();
  if (!instance) instance = MakeRef<TNotificationManager>(QDBusConnection::sessionBus());
  return instance;
}

void ReleaseNotificationManager() {
  TRef<INotificationManager> released;
  std::lock_guard<std::mutex> guard(NotificationManagerLock());
  released = std::move(NotificationManagerInstance());
}

}  // namespace halyard
