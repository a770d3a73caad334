// The user-message task and the reading of its reply rows.
#include "shell_ui/UUserMessageThread.h"

#include <cstdint>

#include "collections/ebPxaPool.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStatusIntf.h"
#include "core/ebThreadManagerIntf.h"
#include "hl7/IMSHGen.h"
#include "hl7/model/HL7RDTIntf.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7client/calls/HL7SPRProcess.h"
#include "shell_ui/UNotifications.h"

namespace halyard {
namespace {

constexpr std::int32_t kDefaultUserMessageExpiry = 20;

TUserMessageType UserMessageTypeOf(const std::string& text) {
  struct TNamedType {
    const char* Name;
    TUserMessageType Type;
  };
  static constexpr TNamedType kUserMessageTypeNames[] = {
      {"error", TUserMessageType::umtError},
      {"forEditing", TUserMessageType::umtForEditing},
      {"newMessages", TUserMessageType::umtNewMessages},
      {"other", TUserMessageType::umtOther},
  };
  for (const TNamedType& entry : kUserMessageTypeNames)
    if (SameText(text, entry.Name)) return entry.Type;
  return TUserMessageType::umtOther;
}

// The stored-procedure reply checked as every server reply is (an ERR, or an acknowledgement
// other than "AA" or "CA", raises) before its rows are noted.
class TUserMessageQuery : public THL7SPRProcess {
 public:
  void CheckForErrors() override {
    THL7ComboBase::CheckForErrors();
    THL7SPRProcess::CheckForErrors();
  }
};

}  // namespace

TRef<IUserMessage> ReadUserMessage(IRDT& row) {
  TRef<IUserMessage> message = NewUserMessage();
  const std::int32_t fields = row.GetField_Count();
  if (fields < 1) return message;
  message->SetText(row.GetField_Value(0));
  if (fields < 2) return message;
  message->SetMessageType(UserMessageTypeOf(row.GetField_Value(1)));
  if (fields < 3) return message;
  int expiry = kDefaultUserMessageExpiry;
  if (!TryStrToInt(row.GetField_Value(2), expiry)) expiry = kDefaultUserMessageExpiry;
  message->SetExpirySeconds(expiry);
  if (fields < 4) return message;
  message->SetShowNotification(SameText(row.GetField_Value(3), "true"));
  return message;
}

void RetrieveUserMessages(INotificationManager& notifications) {
  TUserMessageQuery request;
  request.AddMSH("SPQ", "Z25")->SetDate_of_Message(NowAsHL7TS(5, true));
  request.AddSPR(kUserMessagesQueryTag, kUserMessagesProcedure, "");
  request.Execute(THL7MessageType::mtORU_R, kDefaultServerName);
  for (std::int32_t index = 0; index < request.RDT_Count(); ++index) {
    TRef<IRDT> row = request.GetRDT(index);
    if (!row || row->GetField_Count() < 1) continue;
    TRef<IUserMessage> message = ReadUserMessage(*row);
    if (message->GetShowNotification())
      notifications.Add(kUserNotificationTitle, message->GetText(), {});
  }
}

TUserMessageThread::TUserMessageThread(TRef<INotificationManager> notifications)
    : FNotifications(std::move(notifications)) {}

void TUserMessageThread::ExecuteInThread(TPxaThread& thread) {
  std::string status = kRetrieveUserMessagesTask;
  bool success = true;
  TRef<IThreadManager> threads = Framework()->ThreadManager();
  if (threads) threads->RegisterThread(&thread, status);
  try {
    TRef<INotificationManager> notifications =
        FNotifications ? FNotifications : GetNotificationManager();
    RetrieveUserMessages(*notifications);
    status += " Completed";
  } catch (const Exception& e) {
    success = false;
    status += Format(" error: %s: %s", {e.ClassName(), std::string(e.what())});
    if (TRef<IebLog> log = Framework()->Log())
      log->SendException(e, "TUserMessageThread.ExecuteInThread", true);
    if (TRef<IStatusManager> statusManager = Framework()->StatusManager())
      statusManager->SetStatusText(status, 0);
  }
  if (threads) threads->UnRegisterThread(&thread, success, status);
}

bool StartUserMessageTask() {
  return DispatchToGlobalThreadPool(MakeRef<TUserMessageThread>());
}

}  // namespace halyard
