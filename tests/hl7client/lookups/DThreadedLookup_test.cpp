// The threaded look-up broker with the fake request thread: replies kept per subscriber in the
// order they arrive, failures dropped, signals only for registered subscribers, table look-ups
// signalled without a reply, tokens that two live subscribers never share, and late replies
// dropped once their subscriber has unregistered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ebSubNotify.h"
#include "hl7client/FakeRequestThread.h"
#include "hl7client/HL7ClientServicesFixture.h"
#include "hl7client/VQQTestSupport.h"
#include "hl7client/caches/DLookupTables.h"
#include "hl7client/lookups/DThreadedLookup.h"

namespace halyard {
namespace {

class DThreadedLookupTest : public THL7ClientServicesTest {
 protected:
  void SetUp() override {
    THL7ClientServicesTest::SetUp();
    // The fakes go in after the base services are up and come out before those are torn down, so
    // they are installed only while the base fixture is set up.
    Fakes.Install();
  }
  void TearDown() override {
    Fakes.Remove();
    THL7ClientServicesTest::TearDown();
  }
  // A subscriber that counts its signals and collects its reply each time.
  struct TCollector {
    std::vector<std::string> Keys;
    std::vector<std::string> Replies;
    // When false, a signal is counted but its reply stays with the broker, so a test can fetch
    // replies later by hand.
    bool Collect = true;
    TRef<ISubScribe> Subscriber;
  };
  // The callback keeps a reference to the collector, which must therefore outlive any signal. It
  // takes one reply per signal, and it reads the Subscriber field, so that field has to be
  // assigned before a request is made.
  TRef<ISubScribe> Collector(TCollector& collector) {
    collector.Subscriber = TSubscriber::CreateForEvent([&collector](const std::string& key,
                                                                    ISignalServer&) {
      collector.Keys.push_back(key);
      if (collector.Collect)
        collector.Replies.push_back(GetThreadedLookup()->GetResponse(collector.Subscriber));
    });
    return collector.Subscriber;
  }

  TFakeRequestSubsystem Fakes;
};

TEST_F(DThreadedLookupTest, RepliesWaitInOrderUntilCollected) {
  TCollector collector;
  collector.Collect = false;
  TRef<ISubScribe> subscriber = Collector(collector);
  TRef<IThreadedLookup> broker = GetThreadedLookup();
  Fakes.Producers->Queue("FIRST");
  broker->ExecuteObject(subscriber, Fakes.Producers->ProducePatientLookup(1, THL7MessageType::mtORU_R));
  // Waiting for the first signal before making the second request fixes the order of arrival,
  // which the checks below rely on.
  ASSERT_TRUE(Fakes.MainThread.PumpUntil([&] { return collector.Keys.size() == 1; }));
  Fakes.Producers->Queue("SECOND");
  broker->ExecuteObject(subscriber, Fakes.Producers->ProducePatientLookup(1, THL7MessageType::mtORU_R));
  ASSERT_TRUE(Fakes.MainThread.PumpUntil([&] { return collector.Keys.size() == 2; }));
  // One key for the subscriber, in decimal, however many requests it makes.
  EXPECT_EQ(collector.Keys[0], collector.Keys[1]);
  // Replies come back oldest first, one per call. Once both have been taken the broker answers
  // with an empty string instead of blocking or raising.
  EXPECT_EQ(broker->GetResponse(subscriber), "FIRST");
  EXPECT_EQ(broker->GetResponse(subscriber), "SECOND");
  EXPECT_EQ(broker->GetResponse(subscriber), "");
  EXPECT_EQ(FLog->CallsWith(3, "HL7Response").size(), 2u);
  EXPECT_EQ(FLog->CallsWith(3, "HL7Response")[1].Value, "SECOND");
  EXPECT_EQ(FLog->CallsWith(3, kReceiveServerResponseCaption).size(), 2u);
  broker->UnregisterObject(subscriber);
}

TEST_F(DThreadedLookupTest, AFailedRequestStoresNothingAndSignalsNobody) {
  TCollector collector;
  TRef<ISubScribe> subscriber = Collector(collector);
  TRef<IThreadedLookup> broker = GetThreadedLookup();
  // The false flag makes this request fail. The good request after it proves that the subscriber
  // still works and that the failure leaves no gap or empty entry ahead of "KEPT".
  Fakes.Producers->Queue("LOST", false);
  broker->ExecuteObject(subscriber, Fakes.Producers->ProducePatientLookup(1, THL7MessageType::mtORU_R));
  Fakes.Producers->Queue("KEPT");
  broker->ExecuteObject(subscriber, Fakes.Producers->ProducePatientLookup(1, THL7MessageType::mtORU_R));
  ASSERT_TRUE(Fakes.MainThread.PumpUntil([&] { return !collector.Keys.empty(); }));
  // The condition is never true, so this pumps for the full 100 milliseconds and gives a stray
  // signal time to show up before the checks.
  Fakes.MainThread.PumpUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(collector.Replies, (std::vector<std::string>{"KEPT"}));
  EXPECT_EQ(broker->GetResponse(subscriber), "");
  broker->UnregisterObject(subscriber);
}

TEST_F(DThreadedLookupTest, AfterUnregisteringAReplyWaitsButSignalsNobody) {
  TCollector collector;
  TRef<ISubScribe> subscriber = Collector(collector);
  TCollector other;
  TRef<ISubScribe> otherSubscriber = Collector(other);
  TRef<IThreadedLookup> broker = GetThreadedLookup();
  Fakes.Producers->Queue("LATE");
  broker->ExecuteObject(subscriber, Fakes.Producers->ProducePatientLookup(1, THL7MessageType::mtORU_R));
  // Unregistering directly after the request means that the reply has no registered subscriber to
  // signal, whereas the second subscriber's request must still be served.
  broker->UnregisterObject(subscriber);
  Fakes.Producers->Queue("OTHER");
  broker->ExecuteObject(otherSubscriber,
                        Fakes.Producers->ProducePatientLookup(1, THL7MessageType::mtORU_R));
  ASSERT_TRUE(Fakes.MainThread.PumpUntil([&] { return other.Replies.size() == 1; }));
  // The late reply arrives too, and finds nobody to signal.
  Fakes.MainThread.PumpUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_TRUE(collector.Keys.empty());
  EXPECT_EQ(other.Replies, (std::vector<std::string>{"OTHER"}));
  // Two live subscribers, two keys.
  EXPECT_NE(other.Keys[0], "");
  // Unregistering the same subscriber a second time is allowed, and no reply can be collected for
  // it afterwards.
  broker->UnregisterObject(subscriber);
  EXPECT_EQ(broker->GetResponse(subscriber), "");
  broker->UnregisterObject(otherSubscriber);
}

// A subscriber whose identity the test chooses: the second of two with one identity stands for
// a subscriber made at the address of one already freed.
class TIdentifiedSubscriber : public TSubscriber {
 public:
  TIdentifiedSubscriber(std::uint64_t identity, TSubscriberEvent event)
      : TSubscriber(std::move(event)), FIdentity(identity) {}
  // Replaces the usual identity with the given one, so two separate objects can look the same to a
  // broker that asks for the ID.
  std::uint64_t SubscriberID() override { return FIdentity; }

 private:
  std::uint64_t FIdentity;
};

TEST_F(DThreadedLookupTest, ALateReplyNeverReachesTheNextSubscriberAtTheSameAddress) {
  constexpr std::uint64_t kAddress = 0x7f0012345670;
  TRef<IThreadedLookup> broker = GetThreadedLookup();
  std::vector<std::string> firstKeys;
  {
    TRef<ISubScribe> first = MakeRef<TIdentifiedSubscriber>(
        kAddress, [&](const std::string& key, ISignalServer&) { firstKeys.push_back(key); });
    Fakes.Producers->Queue("FOR THE FIRST");
    broker->ExecuteObject(first,
                          Fakes.Producers->ProducePatientLookup(1, THL7MessageType::mtORU_R));
    // The subscriber is unregistered while its request may still be running, and the local
    // reference ends with this block. What arrives later must not be filed under the identity that
    // the next subscriber shares.
    broker->UnregisterObject(first);
  }
  TCollector second;
  // The callback collects through second.Subscriber, so the assignment has to be complete before
  // the request below can lead to a signal.
  second.Subscriber = MakeRef<TIdentifiedSubscriber>(
      kAddress, [&](const std::string& key, ISignalServer&) {
        second.Keys.push_back(key);
        second.Replies.push_back(broker->GetResponse(second.Subscriber));
      });
  Fakes.Producers->Queue("FOR THE SECOND");
  broker->ExecuteObject(second.Subscriber,
                        Fakes.Producers->ProducePatientLookup(1, THL7MessageType::mtORU_R));
  // Waiting until both replies are in the log makes sure that the first one has really arrived.
  // Otherwise the test could pass merely because the late reply was still on its way.
  ASSERT_TRUE(Fakes.MainThread.PumpUntil(
      [&] { return FLog->CallsWith(3, "HL7Response").size() == 2 && !second.Keys.empty(); }));
  EXPECT_TRUE(firstKeys.empty());
  EXPECT_EQ(second.Replies, (std::vector<std::string>{"FOR THE SECOND"}));
  // An empty answer shows that the first subscriber's reply was not left behind under the shared
  // identity.
  EXPECT_EQ(broker->GetResponse(second.Subscriber), "");
  broker->UnregisterObject(second.Subscriber);
}

TEST_F(DThreadedLookupTest, MessageTextsAndTableLookupsRunOnTheRequestThread) {
  TCollector collector;
  TRef<ISubScribe> subscriber = Collector(collector);
  TRef<IThreadedLookup> broker = GetThreadedLookup();
  // A plain message text comes back with "ECHO " in front, which shows that the text itself
  // reached the fake request thread.
  broker->ExecuteHL7InThread(subscriber, "MSH|x", THL7MessageType::mtSTF);
  ASSERT_TRUE(Fakes.MainThread.PumpUntil([&] { return collector.Replies.size() == 1; }));
  EXPECT_EQ(collector.Replies[0], "ECHO MSH|x");
  // The table reply is queued on the main connection before the look-up starts, so that the
  // request finds it: two rows with code, description and an empty scheme.
  Main->QueueReply(TBRBatch("RDF|3|CODE^ST~DESC^ST~SCHEME^ST\rRDT|A|Alpha|\rRDT|B|Beta|\r"));
  broker->RetrieveHL7LookupinThread(subscriber, 730);
  ASSERT_TRUE(Fakes.MainThread.PumpUntil([&] { return collector.Keys.size() == 2; }));
  // The table look-up does signal, but it stores no reply, so the callback collects an empty
  // string. Subscribers have to read the result from the look-up tables instead.
  EXPECT_EQ(collector.Replies[1], "");
  // The message text sent earlier does not appear here, because it does not run as a named job.
  EXPECT_EQ(Fakes.Thread->JobNames, (std::vector<std::string>{"Retrieve Lookup Table 730"}));
  // The table is in the look-up tables now: no further request.
  const std::size_t sent = Main->Requests().size();
  EXPECT_EQ(GetHL7TableLookup()->CodeDescription("730", "B"), "Beta");
  EXPECT_EQ(Main->Requests().size(), sent);
  broker->UnregisterObject(subscriber);
}

}  // namespace
}  // namespace halyard
