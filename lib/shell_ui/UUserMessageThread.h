// The user messages the messaging server keeps for the practice's users: fetched once after each
// connection by a work item of the global thread pool, and those marked for it shown as desktop
// notifications.
#pragma once

#include <string>

#include "core/ebPxaThread.h"
#include "html/UUserMessages.h"

namespace halyard {

class IRDT;
class INotificationManager;

inline constexpr const char* kRetrieveUserMessagesTask = "Retrieve User Messages";
inline constexpr const char* kUserNotificationTitle = "Quandrel Notifications";
inline constexpr const char* kUserMessagesQueryTag = "UserMessages";
inline constexpr const char* kUserMessagesProcedure = "Retrieve";

// One reply row: text, type ("error", "forEditing", "newMessages", "other", any case; other
// when unknown), expiry in seconds (20 when absent or not a number) and "true" (any case) to show
// it as a notification. A row's missing fields keep their defaults.
TRef<IUserMessage> ReadUserMessage(IRDT& row);

// Asks the server "DEFAULT" for the user messages ("SPQ"/"Z25", procedure "Retrieve") and adds a
// notification for each one marked for it. Failures raise.
void RetrieveUserMessages(INotificationManager& notifications);

// The task: never raises; a failure is logged, shown as status text and reported to the thread
// manager with " error: <class>: <message>".
class TUserMessageThread : public TPxaThreadHandler {
 public:
  // Null: the process-wide notification manager.
  explicit TUserMessageThread(TRef<INotificationManager> notifications = {});
  void ExecuteInThread(TPxaThread& thread) override;

 private:
  TRef<INotificationManager> FNotifications;
};

// Queues one task on the global thread pool (after each connection to a server).
bool StartUserMessageTask();

}  // namespace halyard
