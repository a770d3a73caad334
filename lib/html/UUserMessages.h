// Short messages for the user, each with a type, a lifetime and a choice of desktop
// notification; one process-wide set of them behind a lock, shown as an HTML window whose close
// link is "action=CLEARMESSAGES", and the size of the HTML viewer area.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/DateUtils.h"
#include "core/ebCriticalSection.h"
#include "core/ebInterface.h"

namespace halyard {

enum class TUserMessageType { umtError, umtForEditing, umtNewMessages, umtOther };

// The status event raised whenever the set of user messages changes.
inline constexpr int kUserMessagesStatusEvent = 27;
inline constexpr const char* kClearMessagesAction = "action=CLEARMESSAGES";

class IUserMessage : public virtual IInterface {
 public:
  virtual std::string GetText() = 0;
  virtual void SetText(const std::string& value) = 0;
  virtual TUserMessageType GetMessageType() = 0;
  virtual void SetMessageType(TUserMessageType value) = 0;
  // Lifetime after creation; 0 or less: the message does not expire.
  virtual std::int32_t GetExpirySeconds() = 0;
  virtual void SetExpirySeconds(std::int32_t value) = 0;
  // ExpirySeconds above 0; writing false sets it to 0, writing true changes nothing.
  virtual bool GetExpirable() = 0;
  virtual void SetExpirable(bool value) = 0;
  virtual TDateTime GetCreationDate() = 0;
  virtual bool GetShowNotification() = 0;
  virtual void SetShowNotification(bool value) = 0;
};

class TUserMessage : public TebInterfacedObject, public virtual IUserMessage {
 public:
  // Empty text, umtOther, 20 seconds, no notification.
  TUserMessage();
  TUserMessage(std::string text, TUserMessageType messageType, std::int32_t expirySeconds,
               bool showNotification);

  std::string GetText() override { return FText; }
  void SetText(const std::string& value) override { FText = value; }
  TUserMessageType GetMessageType() override { return FMessageType; }
  void SetMessageType(TUserMessageType value) override { FMessageType = value; }
  std::int32_t GetExpirySeconds() override { return FExpirySeconds; }
  void SetExpirySeconds(std::int32_t value) override { FExpirySeconds = value; }
  bool GetExpirable() override { return FExpirySeconds > 0; }
  void SetExpirable(bool value) override;
  TDateTime GetCreationDate() override { return FCreationDate; }
  bool GetShowNotification() override { return FShowNotification; }
  void SetShowNotification(bool value) override { FShowNotification = value; }

 private:
  std::string FText;
  TUserMessageType FMessageType;
  std::int32_t FExpirySeconds;
  bool FShowNotification;
  TDateTime FCreationDate;
};

class IUserMessageList : public virtual IInterface {
 public:
  virtual std::int32_t GetCount() = 0;
  virtual TRef<IUserMessage> GetItem(std::int32_t index) = 0;
  virtual TRef<IUserMessageList> Clear() = 0;
  virtual TRef<IUserMessageList> Delete(std::int32_t index) = 0;
  // The new position.
  virtual std::int32_t Add(const TRef<IUserMessage>& item) = 0;
};

class TUserMessageList : public TebInterfacedObject, public virtual IUserMessageList {
 public:
  std::int32_t GetCount() override { return static_cast<std::int32_t>(FItems.size()); }
  // Outside the list raises EListError.
  TRef<IUserMessage> GetItem(std::int32_t index) override;
  TRef<IUserMessageList> Clear() override;
  TRef<IUserMessageList> Delete(std::int32_t index) override;
  std::int32_t Add(const TRef<IUserMessage>& item) override;

 private:
  std::vector<TRef<IUserMessage>> FItems;
};

class IUserMessages : public virtual IInterface {
 public:
  // The stored size, or 200 when it is below 200.
  virtual std::int32_t GetViewerHeight() = 0;
  virtual void SetViewerHeight(std::int32_t value) = 0;
  virtual std::int32_t GetViewerWidth() = 0;
  virtual void SetViewerWidth(std::int32_t value) = 0;
  // The message window; empty text when no message is left.
  virtual std::string OutputHTML() = 0;
  // Replaces the earlier messages of the same type when asked (umtOther: those with the same
  // text, ignoring case, always), appends, and raises status event 27.
  virtual void AddMessage(const TRef<IUserMessage>& message, bool deleteExistingOfSameType) = 0;
  // Empties the set and raises status event 27.
  virtual void ClearAll() = 0;
  virtual bool HaveContent() = 0;
};

class TUserMessages : public TebInterfacedObject, public virtual IUserMessages {
 public:
  TUserMessages();
  std::int32_t GetViewerHeight() override;
  void SetViewerHeight(std::int32_t value) override { FViewerHeight = value; }
  std::int32_t GetViewerWidth() override;
  void SetViewerWidth(std::int32_t value) override { FViewerWidth = value; }
  std::string OutputHTML() override;
  void AddMessage(const TRef<IUserMessage>& message, bool deleteExistingOfSameType) override;
  void ClearAll() override;
  bool HaveContent() override;

 private:
  void DropExpired();
  void TriggerChanged(const std::string& text, std::int32_t count);

  TCriticalSection FLock;
  TRef<IUserMessageList> FMessages;
  std::atomic<std::int32_t> FViewerHeight{450};
  std::atomic<std::int32_t> FViewerWidth{450};
};

TRef<IUserMessage> NewUserMessage();
TRef<IUserMessageList> NewUserMessageList();
// The process-wide user messages, made on first use.
TRef<IUserMessages> UserMessages();

using TUserMessageClock = std::function<TDateTime()>;
// The clock messages are dated and aged by (an empty function restores the local time).
void SetUserMessageClock(TUserMessageClock clock);

}  // namespace halyard
