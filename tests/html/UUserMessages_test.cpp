/*
 * Exercises the list of user messages: expiry, replacement, the window markup, the status events
 * and the viewer size. The fixture installs a status log in the framework and a clock that reads
 * its own Clock member, so a test moves time by assigning to that member. Messages are added
 * through the list and read back as HTML, which leaves out those that have expired by then.
 */
#include "html/UUserMessages.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "support/TestFramework.h"

namespace halyard {
namespace {

// Keeps each status event as "<type>|<text>|<value>".
class TStatusEventLog : public TStatusTexts {
 public:
  void TriggerStatusEvent(int eventType, const std::string& text, int newValue, TObject*) override {
    std::lock_guard<std::mutex> guard(FEventLock);
    FEvents.push_back(std::to_string(eventType) + "|" + text + "|" + std::to_string(newValue));
  }
  std::vector<std::string> Events() {
    std::lock_guard<std::mutex> guard(FEventLock);
    // Returns a copy, so the caller compares the events after the lock is released.
    return FEvents;
  }

 private:
  std::mutex FEventLock;
  std::vector<std::string> FEvents;
};

class UserMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TTestServices services;
    services.StatusManager = Status;
    StartTestFramework(services);
    SetUserMessageClock([this] { return Clock; });
  }
  void TearDown() override {
    // The installed clock captured this fixture, so it is removed before the fixture is destroyed;
    // otherwise a later message would read a dead object.
    SetUserMessageClock({});
    StopTestFramework();
  }
  TRef<IUserMessage> Message(const std::string& text, TUserMessageType type,
                             std::int32_t expiry = 0) {
    return MakeRef<TUserMessage>(text, type, expiry, false);
  }
  std::string Texts() {
    // Cuts off the window's opening markup, leaving the texts with a break after each. Without
    // that markup the whole output comes back, so an empty list still reads as "".
    std::string html = Messages->OutputHTML();
    const std::string start = "<div class=messagecontent><br/>";
    const std::size_t at = html.find(start);
    return at == std::string::npos ? html : html.substr(at + start.size());
  }

  TRef<TStatusEventLog> Status = MakeRef<TStatusEventLog>();
  TRef<IUserMessages> Messages = MakeRef<TUserMessages>();
  TDateTime Clock = EncodeDateTime(2026, 3, 1, 9, 0, 0, 0);
};

TEST_F(UserMessagesTest, DefaultsOfAMessage) {
  TRef<IUserMessage> message = NewUserMessage();
  EXPECT_EQ(message->GetText(), "");
  EXPECT_EQ(message->GetMessageType(), TUserMessageType::umtOther);
  EXPECT_EQ(message->GetExpirySeconds(), 20);
  EXPECT_TRUE(message->GetExpirable());
  EXPECT_FALSE(message->GetShowNotification());
  EXPECT_EQ(message->GetCreationDate(), Clock);
  // Setting the flag to the value it already has keeps the 20 seconds. Clearing it is the same as
  // an expiry of 0.
  message->SetExpirable(true);
  EXPECT_EQ(message->GetExpirySeconds(), 20);
  message->SetExpirable(false);
  EXPECT_EQ(message->GetExpirySeconds(), 0);
}

TEST_F(UserMessagesTest, MessagesExpireAfterTheirWholeSeconds) {
  // An expiry of 0 means the message stays, as the jump of 100000 seconds at the end confirms.
  Messages->AddMessage(Message("lasting", TUserMessageType::umtError, 0), false);
  Messages->AddMessage(Message("brief", TUserMessageType::umtForEditing, 20), false);
  Clock = IncSecond(Clock, 20);
  EXPECT_EQ(Texts(), "lasting<br/>brief<br/>");  // 20 whole seconds is not more than 20
  Clock = IncSecond(Clock, 1);
  EXPECT_TRUE(Messages->HaveContent());
  EXPECT_EQ(Texts(), "lasting<br/>");
  Clock = IncSecond(Clock, 100000);
  EXPECT_EQ(Texts(), "lasting<br/>");
}

TEST_F(UserMessagesTest, ReplacingMessagesOfTheSameType) {
  Messages->AddMessage(Message("Saved", TUserMessageType::umtOther), false);
  Messages->AddMessage(Message("firstError", TUserMessageType::umtError), false);
  Messages->AddMessage(Message("OtherText", TUserMessageType::umtOther), false);
  Messages->AddMessage(Message("secondError", TUserMessageType::umtError), false);
  // Equal text of the same type, compared without case, replaces the earlier message and goes to
  // the end. The two errors differ in text, so both stay until the call with true removes every
  // umtError before adding its own.
  Messages->AddMessage(Message("SAVED", TUserMessageType::umtOther), false);
  EXPECT_EQ(Texts(), "firstError<br/>OtherText<br/>secondError<br/>SAVED<br/>");
  Messages->AddMessage(Message("onlyError", TUserMessageType::umtError), true);
  EXPECT_EQ(Texts(), "OtherText<br/>SAVED<br/>onlyError<br/>");
}

TEST_F(UserMessagesTest, WindowMarkupAndStatusEvents) {
  EXPECT_EQ(Messages->OutputHTML(), "");
  EXPECT_FALSE(Messages->HaveContent());
  Messages->ClearAll();
  Messages->AddMessage(Message("a <b> & \"c\"", TUserMessageType::umtError, 5), false);
  EXPECT_EQ(Messages->OutputHTML(),
            "<div class=\"window\"><div class=titlebar>"
            "<a href=\"action=CLEARMESSAGES\" class=action>"
            "<img src=\"close.png\" align=\"right\" border=\"0\"></a></div>"
            "<div class=messagecontent><br/>a&nbsp;&lt;b&gt;&nbsp;&amp;&nbsp;&quot;c&quot;<br/>");
  Messages->AddMessage(Message("next", TUserMessageType::umtNewMessages), false);
  Messages->ClearAll();
  // Clearing reports an empty text and 0 even when the list was already empty. Adding reports the
  // new count with the raw text; escaping happens in the HTML alone.
  EXPECT_EQ(Status->Events(),
            (std::vector<std::string>{"27||0", "27|a <b> & \"c\"|1", "27|next|2", "27||0"}));
  Clock = IncSecond(Clock, 6);
  Messages->AddMessage(Message("short", TUserMessageType::umtError, 1), false);
  // Two seconds exceed the expiry of 1, and with its last message gone the window disappears too,
  // not just the text.
  Clock = IncSecond(Clock, 2);
  EXPECT_EQ(Messages->OutputHTML(), "");
  EXPECT_FALSE(Messages->HaveContent());
}

TEST_F(UserMessagesTest, ViewerSizeReadsAtLeast200) {
  EXPECT_EQ(Messages->GetViewerHeight(), 450);
  EXPECT_EQ(Messages->GetViewerWidth(), 450);
  // The minimum shows on reading: 120 and 199 both come back as 200, while 800 is returned
  // unchanged.
  Messages->SetViewerHeight(120);
  Messages->SetViewerWidth(199);
  EXPECT_EQ(Messages->GetViewerHeight(), 200);
  EXPECT_EQ(Messages->GetViewerWidth(), 200);
  Messages->SetViewerHeight(800);
  EXPECT_EQ(Messages->GetViewerHeight(), 800);
  // Repeated calls give one shared object.
  EXPECT_EQ(UserMessages().get(), UserMessages().get());
}

TEST_F(UserMessagesTest, ListReturnsItselfAndNewPositions) {
  TRef<IUserMessageList> list = NewUserMessageList();
  EXPECT_EQ(list->Add(NewUserMessage()), 0);
  EXPECT_EQ(list->Add(NewUserMessage()), 1);
  EXPECT_EQ(list->Delete(0).get(), list.get());
  EXPECT_EQ(list->GetCount(), 1);
  EXPECT_EQ(list->Clear().get(), list.get());
  EXPECT_EQ(list->GetCount(), 0);
}

}  // namespace
}  // namespace halyard
