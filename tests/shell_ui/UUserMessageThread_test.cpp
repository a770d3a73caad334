// The user-message task: reading the reply rows with their defaults, the request sent to the
// messaging server, the notifications added for the rows marked for them, and a failing call.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/ebPxaThread.h"
#include "hl7client/HL7LoopbackFixture.h"
#include "shell_ui/UNotifications.h"
#include "shell_ui/UUserMessageThread.h"
#include "support/FakeStoredProcedureClient.h"
#include "support/RecordingThreadManager.h"
#include "support/TestFramework.h"

namespace halyard {
namespace {

TEST(UserMessageRows, MissingOrUnreadableFieldsTakeTheirDefaults) {
  struct Case {
    std::vector<std::string> fields;
    TUserMessageType type;
    int expiry;
    bool shown;
  };
  // The fields are text, type, lifetime in seconds and the notification mark. Types match in any
  // of the spellings used here, so "ERROR" and "forediting" are recognised, while "warning"
  // becomes umtOther. "abc" and an empty lifetime both give 20. "TRUE", "true" and "True" set the
  // mark; "yes" does not. A bad field leaves its neighbours alone: "Bad lifetime" keeps its type
  // and its mark.
  const Case cases[] = {
      {{"Only a text"}, TUserMessageType::umtOther, 20, false},
      {{"Full", "ERROR", "45", "TRUE"}, TUserMessageType::umtError, 45, true},
      {{"Yes is no", "forediting", "30", "yes"}, TUserMessageType::umtForEditing, 30, false},
      {{"Bad lifetime", "newMessages", "abc", "true"}, TUserMessageType::umtNewMessages, 20,
       true},
      {{"Unknown type", "warning", "", "True"}, TUserMessageType::umtOther, 20, true},
      {{"Two fields", "Other"}, TUserMessageType::umtOther, 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields.front());
    TFakeRDT row(c.fields);
    TRef<IUserMessage> message = ReadUserMessage(row);
    EXPECT_EQ(message->GetText(), c.fields.front());
    EXPECT_EQ(message->GetMessageType(), c.type);
    EXPECT_EQ(message->GetExpirySeconds(), c.expiry);
    EXPECT_EQ(message->GetShowNotification(), c.shown);
  }
}

// Keeps the notifications it is asked for.
class TRecordingNotifications : public TebInterfacedObject, public virtual INotificationManager {
 public:
  // Records just whether a callback was given, as nothing here runs one.
  struct TNotice {
    std::string Title;
    std::string Message;
    bool HasCallback;
  };
  void Add(const std::string&, const std::string& title, const std::string& message,
           TNotificationCallback onClick) override {
    std::lock_guard<std::mutex> guard(FLock);
    FNotices.push_back({title, message, static_cast<bool>(onClick)});
  }
  std::string Add(const std::string& title, const std::string& message,
                  TNotificationCallback onClick) override {
    // Leaves the locking to the other Add. FLock is not recursive, so taking it here as well would
    // lock it twice on one thread.
    Add("name", title, message, std::move(onClick));
    return "name";
  }
  void RemoveCallback(const std::string&) override {}
  std::vector<TNotice> Notices() {
    // The copy is made under the lock, so the caller can read it without holding anything.
    std::lock_guard<std::mutex> guard(FLock);
    return FNotices;
  }

 private:
  std::mutex FLock;
  std::vector<TNotice> FNotices;
};

class UserMessageTaskTest : public THL7LoopbackTest {
 protected:
  void SetUp() override {
    THL7LoopbackTest::SetUp();
    RunningTestFramework().FThreadManager = FThreads;
    RunningTestFramework().FStatusManager = FStatus;
  }
  void TearDown() override {
    RunningTestFramework().FThreadManager = nullptr;
    RunningTestFramework().FStatusManager = nullptr;
    THL7LoopbackTest::TearDown();
  }
  // Runs the task on the calling thread, so its notifications, registration and outcome are all
  // recorded when this returns.
  void RunTask() {
    auto item = MakeRef<TUserMessageThread>(FNotifications);
    std::unique_ptr<TPxaThread> thread(TPxaThread::CreateThread(item, true));
    item->ExecuteInThread(*thread);
  }

  TRef<TRecordingNotifications> FNotifications = MakeRef<TRecordingNotifications>();
  // Shared by all runs within a test, so the lists grow with each RunTask.
  TRef<TRecordingThreadManager> FThreads = MakeRef<TRecordingThreadManager>();
  TRef<TStatusTexts> FStatus = MakeRef<TStatusTexts>();
};

TEST_F(UserMessageTaskTest, AsksTheServerOnceAndNotifiesTheMarkedRows) {
  // Two of the five rows notify. The first is marked TRUE, and "Link down" is marked true, its
  // unreadable lifetime not holding it back. "Quiet notice" is marked false, the bare RDT has no
  // fields, and "Plain text only" lacks the mark, which defaults to false.
  Script("Retrieve", std::string(kLoopbackReplyHeader) +
                         "QAK|UserMessages|OK\r"
                         "RDT|Two documents wait for editing|forEditing|60|TRUE\r"
                         "RDT|Quiet notice|other|20|false\r"
                         "RDT\r"
                         "RDT|Link down|Error|abc|true\r"
                         "RDT|Plain text only\r");
  RunTask();
  ASSERT_EQ(Bodies().size(), 1u);
  const std::string request = Bodies().front();
  EXPECT_NE(request.find("|SPQ^Z25|"), std::string::npos) << request;
  // The leading carriage return ties the match to the start of a segment.
  EXPECT_NE(request.find("\rSPR|UserMessages||Retrieve"), std::string::npos) << request;
  // MSH-7 carries the time with its zone offset.
  const std::string sent = LoopbackFieldOf(request, "MSH", 7);
  // Fourteen digits of date and time, a sign and four digits of offset make 19, as in
  // 20240601120000+0200; counted from 0, the sign is at position 14.
  EXPECT_EQ(sent.size(), 19u) << sent;
  EXPECT_TRUE(sent.find('+') == 14 || sent.find('-') == 14) << sent;

  const auto notices = FNotifications->Notices();
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].Title, "Quandrel Notifications");
  EXPECT_EQ(notices[0].Message, "Two documents wait for editing");
  EXPECT_FALSE(notices[0].HasCallback);
  EXPECT_EQ(notices[1].Message, "Link down");
  EXPECT_EQ(FThreads->Registered(), std::vector<std::string>{"Retrieve User Messages"});
  EXPECT_EQ(FThreads->Unregistered(),
            std::vector<std::string>{"Retrieve User Messages Completed"});
  EXPECT_EQ(FThreads->Outcomes(), std::vector<bool>{true});
  // A successful run leaves the status texts empty; the failing runs in the tests below each add
  // one.
  EXPECT_TRUE(FStatus->Texts().empty());
}

TEST_F(UserMessageTaskTest, AnErrorReplyEndsTheTaskWithItsErrorAndNoNotification) {
  struct Case {
    const char* name;
    std::string reply;
  };
  // Each reply also holds a row marked for notification. An error must therefore stop the task
  // before rows are shown, whether it comes as an ERR segment or as AE in the MSA.
  const Case cases[] = {
      {"ERR segment", std::string(kLoopbackReplyHeader) +
                          "ERR|^^^207&Application internal error&HL70357\r"
                          "RDT|Never shown|other|20|true\r"},
      {"error acknowledgement",
       "MSH|^~\\&|SRV|FAC||C|20240601||SPR^Z01|R1|P|2.3.1\rMSA|AE|1|Not today\r"
       "RDT|Never shown|other|20|true\r"},
  };
  // The recorders are not emptied between cases, so the expected sizes grow with this count: one
  // outcome after the first case, two after the second.
  std::size_t runs = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script("Retrieve", c.reply);
    RunTask();
    ++runs;
    EXPECT_TRUE(FNotifications->Notices().empty());
    // Fatal, because the lines below take the last element and need it to belong to this run.
    ASSERT_EQ(FThreads->Outcomes().size(), runs);
    EXPECT_FALSE(FThreads->Outcomes().back());
    const std::string info = FThreads->Unregistered().back();
    EXPECT_EQ(info.rfind("Retrieve User Messages error: ", 0), 0u) << info;
    // The status text repeats the reason given when the thread was unregistered, so both places
    // tell the user the same.
    EXPECT_EQ(FStatus->Texts().back(), "0: " + info);
  }
  EXPECT_EQ(FLog->LinesWith("TUserMessageThread.ExecuteInThread").size(), runs);
}

TEST_F(UserMessageTaskTest, AnUnreachableServerIsAFailureToo) {
  GoSilent();
  RunTask();
  EXPECT_EQ(FThreads->Outcomes(), std::vector<bool>{false});
  EXPECT_TRUE(FNotifications->Notices().empty());
  // Exactly one text, so the failure is reported once and not again for a retry or a later step.
  EXPECT_EQ(FStatus->Texts().size(), 1u);
}

}  // namespace
}  // namespace halyard
