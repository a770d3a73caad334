// The HL7 monitor: recording only while active, the trim rule, the expired-set stand-in, the
// response forms with and without an exception, the log lines and status events, and responses
// that race appends and trims on other threads.
#include "connection/UHL7Monitor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "core/Exception.h"
#include "core/Streams.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

// Keeps the status events it is given as (event type, value).
class TRecordedEvents : public TStatusTexts {
 public:
  using TStatusTexts::TriggerStatusEvent;
  // Checks on every event that no text or object comes with it, then keeps the pair. The lock is
  // needed because the monitor is also driven from several threads at once.
  void TriggerStatusEvent(int eventType, const std::string& text, int newValue,
                          TObject* object) override {
    std::lock_guard<std::mutex> guard(FLock);
    EXPECT_EQ(text, "");
    EXPECT_EQ(object, nullptr);
    FEvents.emplace_back(eventType, newValue);
  }
  std::vector<std::pair<int, int>> Events() {
    std::lock_guard<std::mutex> guard(FLock);
    return FEvents;
  }

 private:
  std::mutex FLock;
  std::vector<std::pair<int, int>> FEvents;
};

// Gives each test its own monitor, with the log and the status manager replaced by recorders. The
// recorders are handed to the framework before the monitor is made, and the monitor is switched on
// because a new one starts inactive.
class HL7MonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log = MakeRef<TLinesLog>();
    Events = MakeRef<TRecordedEvents>();
    TTestServices services;
    services.Log = Log;
    services.StatusManager = Events;
    StartTestFramework(services);
    Monitor = MakeRef<THL7Monitor>();
    Monitor->SetActive(true);
  }
  void TearDown() override { StopTestFramework(); }

  // Picks out the monitor's own lines by their beginning, so other log output cannot shift the
  // positions the tests index by.
  std::vector<TLoggedCall> TrafficCalls() {
    std::vector<TLoggedCall> traffic;
    for (const TLoggedCall& call : Log->Calls())
      if (call.Message.rfind("HL7 Message ", 0) == 0) traffic.push_back(call);
    return traffic;
  }

  TRef<TLinesLog> Log;
  TRef<TRecordedEvents> Events;
  TRef<IHL7Monitor> Monitor;
};

constexpr const char* kMonitoredMessage = "MSH|^~\\&|A|B|C|D|20260101||ORU^R01|1|P|2.4\rPID|1||123\r";

TEST_F(HL7MonitorTest, RecordsNothingWhileInactive) {
  Monitor->SetActive(false);
  // Zero is the token for a request that was not recorded, and every form of sending gives it
  // while the monitor is off.
  EXPECT_EQ(Monitor->SendingMessage("request"), 0);
  EXPECT_EQ(Monitor->SendingMessageEncoded(kMonitoredMessage), 0);
  EXPECT_EQ(Monitor->SendingMessage("%s", {"x"}), 0);
  Monitor->AddingResponse(0, "response", nullptr);
  EXPECT_EQ(Monitor->Count(), 0);
  EXPECT_TRUE(TrafficCalls().empty());
  EXPECT_TRUE(Events->Events().empty());

  // Sets kept before switching off stay.
  Monitor->SetActive(true);
  THL7MonitorToken token = Monitor->SendingMessage("kept");
  Monitor->SetActive(false);
  // The token is valid and its set is still there, but a response that arrives while the monitor
  // is off is dropped.
  Monitor->AddingResponse(token, "late", nullptr);
  EXPECT_EQ(Monitor->Count(), 1);
  EXPECT_EQ(Monitor->GetMessageSet(0)->Response(), "");
}

TEST_F(HL7MonitorTest, TrimsTheOldestSetsOnceTheMaximumIsPassed) {
  // The rows fit a trim of half the maximum plus one, at most 26, made when a request takes the
  // count past the maximum. With 10, the eleventh request removes 6 and leaves 5, from number 7
  // on; the twelfth is then simply added, giving 6. With 100, half plus one would be 51, so the
  // cap of 26 applies and 75 remain.
  struct Case {
    int Maximum;
    int Sent;
    int Kept;
    int OldestKept;  // 1-based number of the request
  } cases[] = {
      {50, 50, 50, 1},
      {50, 51, 25, 27},
      {10, 11, 5, 7},
      {10, 12, 6, 7},
      // Never more than 26 in one trim.
      {100, 101, 75, 27},
      {1, 2, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Maximum << " / " << c.Sent);
    // A new monitor for each case, so no sets carry over and the default maximum can be checked
    // before it is changed.
    TRef<IHL7Monitor> monitor = MakeRef<THL7Monitor>();
    EXPECT_EQ(monitor->MaximumMessageCount(), 50);
    monitor->SetActive(true);
    monitor->SetMaximumMessageCount(c.Maximum);
    for (int i = 1; i <= c.Sent; ++i) monitor->SendingMessage("request " + std::to_string(i));
    EXPECT_EQ(monitor->Count(), c.Kept);
    EXPECT_EQ(monitor->GetMessageSet(0)->Request(), "request " + std::to_string(c.OldestKept));
    EXPECT_EQ(monitor->GetMessageSet(c.Kept - 1)->Request(), "request " + std::to_string(c.Sent));
  }
}

TEST_F(HL7MonitorTest, PositionsPastTheEndGiveTheExpiredSet) {
  Monitor->SendingMessage("one");
  // With one set held, position 1 is the first past the end and 7 lies well beyond. Both give a
  // filler set instead of raising, so a reader whose count is out of date need not handle an
  // exception.
  for (int index : {1, 7}) {
    TRef<IHL7MessageSet> expired = Monitor->GetMessageSet(index);
    EXPECT_EQ(expired->MessageID(), -1);
    EXPECT_EQ(expired->Request(), "Message Expired from cache");
    EXPECT_EQ(expired->Response(), "Response expired from Cache");
  }
  // Only positions past the end are forgiven; a negative one raises the list's own error.
  ExpectRaises<EListError>([&] { Monitor->GetMessageSet(-1); }, "List index out of bounds (-1)");
  Monitor->Clear();
  EXPECT_EQ(Monitor->Count(), 0);
  EXPECT_EQ(Monitor->GetMessageSet(0)->MessageID(), -1);
}

// Sets trimmed away are freed and their memory is used again at once; their tokens must not be,
// or a late response would land in a newer request's set.
TEST_F(HL7MonitorTest, TokensAreNeverGivenTwiceSoALateResponseFindsNothing) {
  // With a maximum of 1 each new request pushes out the one before it, so sets are freed 200 times
  // and a token based on an address would soon repeat.
  Monitor->SetMaximumMessageCount(1);
  THL7MonitorToken first = Monitor->SendingMessage("first");
  std::set<THL7MonitorToken> tokens{first};
  THL7MonitorToken last = 0;
  for (int i = 0; i < 200; ++i) {
    last = Monitor->SendingMessage("request " + std::to_string(i));
    EXPECT_TRUE(tokens.insert(last).second) << i;
  }
  // Zero must stay free, as it means that nothing was recorded.
  EXPECT_EQ(tokens.count(0), 0u);
  ASSERT_EQ(Monitor->Count(), 1);
  Monitor->AddingResponse(first, "late answer", nullptr);
  TRef<IHL7MessageSet> set = Monitor->GetMessageSet(0);
  EXPECT_EQ(set->Response(), "");
  // The set shows its token narrowed to 32 bits as its message number.
  EXPECT_EQ(set->MessageID(), static_cast<std::int32_t>(last));
}

TEST_F(HL7MonitorTest, StoresResponsesWithOrWithoutAnException) {
  EHL7Exception failure("Server not reachable");
  // Each row gives the exact text stored. Without an exception the response is kept as it is; with
  // one, a block naming class and message goes in front, and its "Response:" heading stays even
  // when no response text follows.
  struct Case {
    const char* Name;
    const Exception* E;
    const char* Response;
    std::string Expected;
  } cases[] = {
      {"plain", nullptr, "MSA|AA|1", "MSA|AA|1"},
      {"exception", &failure, "MSA|AE|1",
       "Exception Raised\r\nException Classname:   EHL7Exception\r\nException Message:   "
       "Server not reachable\r\n\r\nResponse: \r\n\r\nMSA|AE|1"},
      {"exception without response", &failure, "",
       "Exception Raised\r\nException Classname:   EHL7Exception\r\nException Message:   "
       "Server not reachable\r\n\r\nResponse: \r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    THL7MonitorToken token = Monitor->SendingMessage(c.Name);
    Monitor->AddingResponse(token, c.Response, c.E);
    // The set just sent is the last one, since requests are appended and three of them stay far
    // below the maximum.
    EXPECT_EQ(Monitor->GetMessageSet(Monitor->Count() - 1)->Response(), c.Expected);
  }
}

TEST_F(HL7MonitorTest, LogsTrafficAndRaisesStatusEvent43WithThePosition) {
  Monitor->SendingMessage("zero");
  THL7MonitorToken token = Monitor->SendingMessage("one");
  Monitor->SendingMessage("two");
  Monitor->AddingResponse(token, "answer", nullptr);

  std::string id = std::to_string(token);
  std::vector<TLoggedCall> traffic = TrafficCalls();
  // Three requests and one response. The response was logged last, so it is at index 3 although it
  // belongs to the second request.
  ASSERT_EQ(traffic.size(), 4u);
  EXPECT_EQ(traffic[1].Level, 4);
  EXPECT_EQ(traffic[1].Message, "HL7 Message Request (Token:" + id + ")");
  EXPECT_EQ(traffic[1].Value, "one");
  EXPECT_EQ(traffic[3].Message, "HL7 Message Response (Token:" + id + ")");
  EXPECT_EQ(traffic[3].Value, "answer");
  // The value sent with the event is the position of the set that changed, so the answer to "one"
  // reports position 1 a second time.
  EXPECT_EQ(Events->Events(),
            (std::vector<std::pair<int, int>>{{43, 0}, {43, 1}, {43, 2}, {43, 1}}));
}

TEST_F(HL7MonitorTest, AResponseForATrimmedRequestIsLoggedButNotStored) {
  Monitor->SetMaximumMessageCount(2);
  THL7MonitorToken oldest = Monitor->SendingMessage("one");
  Monitor->SendingMessage("two");
  Monitor->SendingMessage("three");  // trims "one" and "two"
  ASSERT_EQ(Monitor->Count(), 1);
  // Taken after the three requests, so that any event raised by the two unmatched responses would
  // show as a difference.
  std::size_t eventsBefore = Events->Events().size();

  Monitor->AddingResponse(oldest, "late answer", nullptr);
  Monitor->AddingResponse(12345, "never asked", nullptr);
  EXPECT_EQ(Monitor->GetMessageSet(0)->Request(), "three");
  EXPECT_EQ(Monitor->GetMessageSet(0)->Response(), "");
  EXPECT_EQ(Events->Events().size(), eventsBefore);
  // The traffic log takes the response before or regardless of any match, so an answer nobody can
  // place still leaves a trace.
  EXPECT_EQ(TrafficCalls().back().Value, "never asked");
}

TEST_F(HL7MonitorTest, StreamFormatAndEncodedForms) {
  TStringStream stream("from a stream");
  Monitor->SendingMessage(stream);
  Monitor->SendingMessage("%s #%d", {"formatted", 7});
  THL7MonitorToken encoded = Monitor->SendingMessageEncoded(kMonitoredMessage);
  // The encoded forms keep the raw bytes and also fill the readable text, so both sides of the set
  // are checked below.
  Monitor->AddingResponseEncoded(encoded, "MSA|AA|1\r", nullptr);
  THL7MonitorToken failed = Monitor->SendingMessageEncoded(kMonitoredMessage);
  EHL7Exception failure("boom");
  Monitor->AddingResponseEncoded(failed, kMonitoredMessage, &failure);
  TStringStream answer("streamed answer");
  // The inner call must finish first to supply the token, so the request is logged ahead of its
  // streamed answer.
  Monitor->AddingResponse(Monitor->SendingMessage("last"), answer, nullptr);

  // The expected text comes from the converter itself, so the test follows its layout. An empty
  // result is ruled out first, or the comparisons below could hold without showing anything.
  std::string converted = THL7Message::ConvertFromTHL7EncodedDataToString(kMonitoredMessage, std::nullopt, false);
  ASSERT_FALSE(converted.empty());
  EXPECT_EQ(Monitor->GetMessageSet(0)->Request(), "from a stream");
  EXPECT_EQ(Monitor->GetMessageSet(1)->Request(), "formatted #7");
  TRef<IHL7MessageSet> set = Monitor->GetMessageSet(2);
  EXPECT_EQ(set->RequestEncoded(), kMonitoredMessage);
  EXPECT_EQ(set->Request(), converted);
  EXPECT_EQ(set->ResponseEncoded(), "MSA|AA|1\r");
  // The exception block is put before the converted text, not before the raw bytes.
  EXPECT_EQ(Monitor->GetMessageSet(3)->Response(),
            "Exception Raised\r\nException Classname:   EHL7Exception\r\nException Message:   "
            "boom\r\n\r\nResponse: \r\n\r\n" + converted);
  EXPECT_EQ(Monitor->GetMessageSet(4)->Response(), "streamed answer");

  // The encoded forms log nothing; the format form logs its own format and arguments.
  std::vector<TLoggedCall> traffic = TrafficCalls();
  // The two encoded exchanges add nothing, which leaves the stream request, the formatted request,
  // "last" and its answer.
  ASSERT_EQ(traffic.size(), 4u);
  EXPECT_EQ(traffic[0].Value, "from a stream");
  EXPECT_EQ(traffic[1].Value, "formatted #7");
  EXPECT_EQ(traffic[3].Value, "streamed answer");
}

// A server that answers with something other than HL7 (an error page) still gets its reply
// recorded and shown; recording it never raises into the sender.
TEST_F(HL7MonitorTest, EncodedBytesThatAreNotHL7AreShownAsText) {
  struct Case {
    const char* Name;
    THL7EncodedData Bytes;
    // The text shown is UTF-8. Bytes that are valid UTF-8 pass unchanged, while the lone byte E9
    // is not and is read in the system code page, coming out as C3 A9.
    std::string Shown;
  } cases[] = {
      {"ASCII error page", "<html>502 Bad Gateway</html>\r\n", "<html>502 Bad Gateway</html>\r\n"},
      {"UTF-8", "caf\xC3\xA9", "caf\xC3\xA9"},
      {"system code page", "caf\xE9", "caf\xC3\xA9"},
      {"cut-off header", "MSH", "MSH"},
  };
  EHL7Exception failure("Bad reply");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    THL7MonitorToken token = Monitor->SendingMessageEncoded(c.Bytes);
    // The bytes are given as request and as response with an exception, so the fallback to text is
    // tested on both paths.
    Monitor->AddingResponseEncoded(token, c.Bytes, &failure);
    TRef<IHL7MessageSet> set = Monitor->GetMessageSet(Monitor->Count() - 1);
    EXPECT_EQ(set->Request(), c.Shown);
    EXPECT_EQ(set->Response(),
              "Exception Raised\r\nException Classname:   EHL7Exception\r\nException Message:   "
              "Bad reply\r\n\r\nResponse: \r\n\r\n" + c.Shown);
  }
}

// Senders on several threads with a small maximum, so that trims run all the time: every
// response lands in the set of its own request, and nothing is lost or torn.
TEST_F(HL7MonitorTest, ResponsesRacingAppendsAndTrimsUpdateTheirOwnSet) {
  // A small maximum means that the ninth set triggers a trim of five, so the 2400 requests keep
  // the list shifting under the threads that read it.
  Monitor->SetMaximumMessageCount(8);
  constexpr int kThreads = 6;
  constexpr int kRounds = 400;
  std::atomic<int> stored{0};
  std::vector<std::thread> senders;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is copied into the closure because the loop variable moves on while the
    // thread runs; the rest is shared by reference and outlives the joins.
    senders.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        std::string request = std::to_string(t) + ":" + std::to_string(round);
        THL7MonitorToken token = Monitor->SendingMessage(request);
        Monitor->AddingResponse(token, "answer " + request, nullptr);
        // The count may be out of date by the next line, as another thread can trim in between. A
        // position that has vanished gives the expired set, which is skipped by its number -1.
        int count = Monitor->Count();
        for (int i = 0; i < count; ++i) {
          TRef<IHL7MessageSet> set = Monitor->GetMessageSet(i);
          std::string response = set->Response();
          // An empty response belongs to a request whose sender has not answered it yet, so there
          // is nothing to compare.
          if (set->MessageID() == -1 || response.empty()) continue;
          // The reference keeps the set alive even if it is trimmed at this moment, so its request
          // and response can still be compared as a pair.
          EXPECT_EQ(response, "answer " + set->Request());
          stored.fetch_add(1);
        }
      }
    });
  }
  for (std::thread& sender : senders) sender.join();
  // Guards against a run in which every set was skipped and the comparison above never took place.
  EXPECT_GT(stored.load(), 0);
  EXPECT_LE(Monitor->Count(), 8);
  for (int i = 0; i < Monitor->Count(); ++i) {
    TRef<IHL7MessageSet> set = Monitor->GetMessageSet(i);
    // With the senders joined, no request is still waiting. A set that survived to the end was
    // also in the list when its own response arrived, so each one must hold its answer.
    EXPECT_EQ(set->Response(), "answer " + set->Request());
  }
}

TEST_F(HL7MonitorTest, TheProcessMonitorIsMadeOnceAndStartsInactive) {
  // Sized in advance so that every thread writes only its own element and the vector never moves
  // while they run.
  std::vector<TRef<IHL7Monitor>> seen(8);
  std::vector<std::thread> callers;
  for (std::size_t i = 0; i < seen.size(); ++i)
    callers.emplace_back([&seen, i] { seen[i] = GetHL7Monitor(); });
  for (std::thread& caller : callers) caller.join();
  for (const TRef<IHL7Monitor>& monitor : seen) EXPECT_EQ(monitor.get(), seen[0].get());
  // The other tests work on monitors of their own, so the shared one is still in its first state
  // here: inactive, with the default maximum, and giving token zero.
  EXPECT_FALSE(seen[0]->Active());
  EXPECT_EQ(seen[0]->MaximumMessageCount(), 50);
  EXPECT_EQ(seen[0]->SendingMessage("not recorded"), 0);
  EXPECT_EQ(NilHL7Monitor().get(), nullptr);
}

}  // namespace
}  // namespace halyard
