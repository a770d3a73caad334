// The user messages and their HTML window.
#include "html/UUserMessages.h"

#include <mutex>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/ebFrame.h"
#include "core/ebStatusIntf.h"
#include "html/xhtml/UHTMLText.h"

namespace halyard {

namespace {

// The floor applies on reading only: a stored 150 is kept as 150 but reported as 200, while the
// initial 450 is reported unchanged.
constexpr std::int32_t kMinimumViewerSize = 200;

// A function-local static is built on first use, so the lock is ready even when another unit's
// static initialiser creates a message.
std::mutex& UserMessageClockLock() {
  static std::mutex lock;
  return lock;
}

TUserMessageClock& UserMessageClockSlot() {
  static TUserMessageClock clock;
  return clock;
}

// The clock is copied under the lock and called after the lock is released, so a clock function
// that itself calls SetUserMessageClock does not deadlock.
TDateTime UserMessageNow() {
  TUserMessageClock clock;
  {
    std::lock_guard<std::mutex> guard(UserMessageClockLock());
    clock = UserMessageClockSlot();
  }
  return clock ? clock() : Now();
}

}  // namespace

// Messages already made keep the date they were given, so after a switch their age is the new
// clock's time measured against the old clock's date.
void SetUserMessageClock(TUserMessageClock clock) {
  std::lock_guard<std::mutex> guard(UserMessageClockLock());
  UserMessageClockSlot() = std::move(clock);
}

// ---------------------------------------------------------------------------------------------
// Messages and their list

TUserMessage::TUserMessage() : TUserMessage("", TUserMessageType::umtOther, 20, false) {}

// The lifetime runs from construction, not from AddMessage: a message held back before being added
// has already used up part of it.
TUserMessage::TUserMessage(std::string text, TUserMessageType messageType,
                           std::int32_t expirySeconds, bool showNotification)
    : FText(std::move(text)),
      FMessageType(messageType),
      FExpirySeconds(expirySeconds),
      FShowNotification(showNotification),
      FCreationDate(UserMessageNow()) {}

void TUserMessage::SetExpirable(bool value) {
  if (!value) FExpirySeconds = 0;
}

TRef<IUserMessage> TUserMessageList::GetItem(std::int32_t index) {
  if (index < 0 || index >= GetCount()) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  }
  return FItems[index];
}

TRef<IUserMessageList> TUserMessageList::Clear() {
  FItems.clear();
  return TRef<IUserMessageList>(this);
}

TRef<IUserMessageList> TUserMessageList::Delete(std::int32_t index) {
  // Called for its range check alone: it raises EListError before erase can be given an invalid
  // iterator, which would be undefined behaviour.
  GetItem(index);
  FItems.erase(FItems.begin() + index);
  return TRef<IUserMessageList>(this);
}

std::int32_t TUserMessageList::Add(const TRef<IUserMessage>& item) {
  FItems.push_back(item);
  return GetCount() - 1;
}

// ---------------------------------------------------------------------------------------------
// The process-wide set

TUserMessages::TUserMessages() : FMessages(NewUserMessageList()) {}

std::int32_t TUserMessages::GetViewerHeight() {
  // One read into a local keeps the comparison and the returned value consistent when another
  // thread sets the height in between.
  const std::int32_t height = FViewerHeight;
  return height < kMinimumViewerSize ? kMinimumViewerSize : height;
}

std::int32_t TUserMessages::GetViewerWidth() {
  const std::int32_t width = FViewerWidth;
  return width < kMinimumViewerSize ? kMinimumViewerSize : width;
}

// The caller must hold FLock. Removal here raises no status event, so listeners learn of an expiry
// only through the count sent with a later change.
void TUserMessages::DropExpired() {
  const TDateTime now = UserMessageNow();
  // Walking from the end keeps the remaining indexes valid after a Delete.
  for (std::int32_t index = FMessages->GetCount() - 1; index >= 0; --index) {
    TRef<IUserMessage> message = FMessages->GetItem(index);
    // The comparison is strict: with a lifetime of 20, a message 20 seconds old stays and one 21
    // seconds old goes.
    if (message->GetExpirable() &&
        SecondsBetween(now, message->GetCreationDate()) > message->GetExpirySeconds()) {
      FMessages->Delete(index);
    }
  }
}

// Raised while the lock is held, as the set changes.
void TUserMessages::TriggerChanged(const std::string& text, std::int32_t count) {
  // The set has already changed by now; once the framework has stopped, only the event is left
  // out.
  if (IsFrameworkStopped()) return;
  TRef<IStatusManager> manager = Framework()->StatusManager();
  if (manager) manager->TriggerStatusEvent(kUserMessagesStatusEvent, text, count, nullptr);
}

// The message must not be null, as its type is read at once. Earlier entries are removed before
// the new one is appended, so it cannot match and delete itself.
void TUserMessages::AddMessage(const TRef<IUserMessage>& message, bool deleteExistingOfSameType) {
  std::lock_guard<TCriticalSection> guard(FLock);
  DropExpired();
  const TUserMessageType type = message->GetMessageType();
  const bool other = type == TUserMessageType::umtOther;
  if (deleteExistingOfSameType || other) {
    for (std::int32_t index = FMessages->GetCount() - 1; index >= 0; --index) {
      TRef<IUserMessage> existing = FMessages->GetItem(index);
      if (existing->GetMessageType() != type) continue;
      // For umtOther the text decides even when deletion was asked for: adding "Saved" removes
      // "SAVED" but keeps "Sent".
      if (other && !SameText(existing->GetText(), message->GetText())) continue;
      FMessages->Delete(index);
    }
  }
  FMessages->Add(message);
  TriggerChanged(message->GetText(), FMessages->GetCount());
}

void TUserMessages::ClearAll() {
  std::lock_guard<TCriticalSection> guard(FLock);
  FMessages->Clear();
  // Raised even when the set was already empty.
  TriggerChanged("", 0);
}

bool TUserMessages::HaveContent() {
  std::lock_guard<TCriticalSection> guard(FLock);
  DropExpired();
  return FMessages->GetCount() > 0;
}

// The window and content divisions stay open: the page that places the fragment closes them.
std::string TUserMessages::OutputHTML() {
  std::lock_guard<TCriticalSection> guard(FLock);
  DropExpired();
  if (FMessages->GetCount() == 0) return {};
  std::string html =
      "<div class=\"window\"><div class=titlebar><a href=\"action=CLEARMESSAGES\" class=action>"
      "<img src=\"close.png\" align=\"right\" border=\"0\"></a></div>"
      "<div class=messagecontent><br/>";
  for (std::int32_t index = 0; index < FMessages->GetCount(); ++index) {
    html += TextToHTML(FMessages->GetItem(index)->GetText(), true, false, nullptr);
    html += "<br/>";
  }
  return html;
}

TRef<IUserMessage> NewUserMessage() {
  return MakeRef<TUserMessage>();
}

TRef<IUserMessageList> NewUserMessageList() {
  return MakeRef<TUserMessageList>();
}

// The static reference keeps the set alive until the process ends, and its initialisation runs
// once even if several threads make the first call together.
TRef<IUserMessages> UserMessages() {
  static TRef<IUserMessages> messages = MakeRef<TUserMessages>();
  return messages;
}

}  // namespace halyard
