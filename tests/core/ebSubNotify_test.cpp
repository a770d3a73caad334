// The signal server: delivery by key and "*", skipping the sender, a raising subscriber,
// subscription changes during a delivery, the data board and the client components.
#include "core/ebSubNotify.h"

#include <gtest/gtest.h>

namespace halyard {
namespace {

// Records the keys it is called with, and can act during a delivery.
struct TRecorder {
  std::vector<std::string> keys;
  // Runs inside the callback, after the key has been recorded, so a test can change subscriptions
  // or trigger again in the middle of a delivery. Empty means do nothing.
  std::function<void()> during;

  TRef<ISubScribe> Subscriber() {
    // The lambda keeps a plain pointer to this recorder, so the recorder must stay alive and in
    // place for as long as a delivery can still reach the subscriber.
    return TSubscriber::CreateForEvent([this](const std::string& key, ISignalServer&) {
      keys.push_back(key);
      if (during) during();
    });
  }
};

class ebSubNotify : public testing::Test {
 protected:
  TRef<TSignalServer> server{new TSignalServer};
};

TEST_F(ebSubNotify, DeliversByKeyWithoutRegardToCaseOncePerSubscription) {
  TRecorder recorder;
  TRef<ISubScribe> subscriber = recorder.Subscriber();
  server->RegisterforKey("Name", subscriber);
  server->RegisterforKey("NAME", subscriber);  // the same subscription
  // A token is the upper-cased key, "=", and the subscriber's ID. One token after two
  // registrations shows that "Name" and "NAME" fell together.
  EXPECT_EQ(server->SubscriptionTokens(),
            std::vector<std::string>{"NAME=" + std::to_string(subscriber->SubscriberID())});
  server->TriggerEvent("NAME", nullptr);
  server->TriggerEvent("name", nullptr);
  server->TriggerEvent("Other", nullptr);
  // The subscriber receives the key as the trigger spelled it, not as it was registered, hence
  // "name" in lower case for the second delivery.
  EXPECT_EQ(recorder.keys, (std::vector<std::string>{"NAME", "name"}));
}

TEST_F(ebSubNotify, WildcardReceivesEveryKeyAndUnregisteringItDropsAllKeys) {
  TRecorder all, some;
  TRef<ISubScribe> allSubscriber = all.Subscriber(), someSubscriber = some.Subscriber();
  server->RegisterforKey("*", allSubscriber);
  server->RegisterforKey("A", someSubscriber);
  server->RegisterforKey("B", someSubscriber);
  server->TriggerEvent("A", nullptr);
  server->TriggerEvent("Z", nullptr);
  EXPECT_EQ(all.keys, (std::vector<std::string>{"A", "Z"}));
  EXPECT_EQ(some.keys, (std::vector<std::string>{"A"}));

  // With "*" as the key, unregistering removes both the "A" and the "B" subscription of this
  // subscriber, although it never registered for "*" itself.
  server->UnRegisterforKey("*", someSubscriber);
  server->UnRegisterforKey("a", allSubscriber);  // it has no "A" subscription: nothing changes
  server->TriggerEvent("B", nullptr);
  EXPECT_EQ(some.keys, (std::vector<std::string>{"A"}));
  EXPECT_EQ(all.keys.back(), "B");
  // What remains is the wildcard subscription of `allSubscriber`.
  EXPECT_EQ(server->SubscriptionTokens().size(), 1u);
}

TEST_F(ebSubNotify, SenderIsSkippedWhileNoSignalForSenderHolds) {
  TRecorder sender, other;
  TRef<ISubScribe> senderSubscriber = sender.Subscriber(), otherSubscriber = other.Subscriber();
  server->RegisterforKey("K", senderSubscriber);
  server->RegisterforKey("K", otherSubscriber);
  server->TriggerEvent("K", senderSubscriber);
  EXPECT_TRUE(sender.keys.empty());
  EXPECT_EQ(other.keys.size(), 1u);
  server->SetNoSignalForSender(false);
  server->TriggerEvent("K", senderSubscriber);
  // The count is 1 and not 2: the first trigger skipped the sender, the second reached it because
  // the setting was switched off in between.
  EXPECT_EQ(sender.keys.size(), 1u);
}

TEST_F(ebSubNotify, RaisingSubscriberEndsTheDeliveryAndIsLoggedNotRaised) {
  std::vector<std::string> logged;
  server->SetErrorLogger([&](const Exception& error, const std::string& location) {
    logged.push_back(error.ClassName() + ": " + error.Message() + " @ " + location);
  });
  TRecorder second, third;
  TRef<ISubScribe> raising = TSubscriber::CreateForEvent(
      [](const std::string&, ISignalServer&) { throw EQDException("subscriber failed"); });
  TRef<ISubScribe> secondSubscriber = second.Subscriber(), thirdSubscriber = third.Subscriber();
  // The raising subscriber is registered first, so it is called before the other one for "K". The
  // wildcard subscriber is there to show that the "*" part of the delivery is dropped as well.
  server->RegisterforKey("K", raising);
  server->RegisterforKey("K", secondSubscriber);
  server->RegisterforKey("*", thirdSubscriber);
  EXPECT_NO_THROW(server->TriggerEvent("K", nullptr));
  EXPECT_TRUE(second.keys.empty());
  EXPECT_TRUE(third.keys.empty());
  EXPECT_EQ(logged, std::vector<std::string>{
                        "EQDException: subscriber failed @ TSignalServer.TriggerEvent"});
}

TEST_F(ebSubNotify, SubscriptionChangesDuringADeliveryAreSafe) {
  TRecorder first, second, third, late;
  TRef<ISubScribe> firstSubscriber = first.Subscriber(), secondSubscriber = second.Subscriber(),
                   thirdSubscriber = third.Subscriber(), lateSubscriber = late.Subscriber();
  // The first unsubscribes itself and the second, and subscribes a newcomer.
  first.during = [&] {
    // An empty key removes the subscriber's own subscription here, which is why the second trigger
    // below leaves `first` at one call.
    server->UnRegisterforKey("", firstSubscriber);
    server->UnRegisterforKey("K", secondSubscriber);
    server->RegisterforKey("K", lateSubscriber);
  };
  server->RegisterforKey("K", firstSubscriber);
  server->RegisterforKey("K", secondSubscriber);
  server->RegisterforKey("K", thirdSubscriber);
  server->TriggerEvent("K", nullptr);
  EXPECT_EQ(first.keys.size(), 1u);
  EXPECT_TRUE(second.keys.empty());  // removed before its turn
  EXPECT_EQ(third.keys.size(), 1u);
  EXPECT_TRUE(late.keys.empty());  // joined after the delivery began
  first.during = nullptr;
  server->TriggerEvent("K", nullptr);
  EXPECT_EQ(first.keys.size(), 1u);
  EXPECT_EQ(third.keys.size(), 2u);
  // The newcomer takes part from the next trigger on. Over both triggers the third subscriber is
  // called twice, the newcomer once.
  EXPECT_EQ(late.keys.size(), 1u);
}

TEST_F(ebSubNotify, SubscriberMayTriggerFurtherKeysOnTheSameThread) {
  TRecorder outer, inner;
  TRef<ISubScribe> outerSubscriber = outer.Subscriber(), innerSubscriber = inner.Subscriber();
  // This trigger runs while the delivery of "OUTER" is still under way on the same thread. A
  // server that held a non-recursive lock during its callbacks would hang here.
  outer.during = [&] { server->TriggerEvent("INNER", outerSubscriber); };
  server->RegisterforKey("OUTER", outerSubscriber);
  server->RegisterforKey("INNER", innerSubscriber);
  server->TriggerEvent("OUTER", nullptr);
  EXPECT_EQ(inner.keys, std::vector<std::string>{"INNER"});
}

TEST_F(ebSubNotify, DataBoardGrowsOnWriteAndAnswersOutsideItself) {
  // Reading outside the board gives an empty string or -1 and raises nothing.
  EXPECT_EQ(server->GetString(5), "");
  EXPECT_EQ(server->GetObjectID(0), -1);
  // Writing index 2 of an empty board makes room for indexes 0 to 2, and the skipped entries read
  // as empty strings.
  server->SetString(2, "x");
  EXPECT_EQ(server->GetString(0), "");
  EXPECT_EQ(server->GetString(1), "");
  EXPECT_EQ(server->GetString(2), "x");
  server->SetObjectID(3, 1234567890123LL);
  EXPECT_EQ(server->GetObjectID(3), 1234567890123LL);
  // Index 2 was filled with 0 when the write to index 3 enlarged the board. Index 4 is still
  // outside and gives -1, so 0 and -1 tell an unset entry from a missing one.
  EXPECT_EQ(server->GetObjectID(2), 0);
  EXPECT_EQ(server->GetObjectID(4), -1);

  TStringList items;
  items.Add("one");
  server->SetItems(items);
  items.Add("two");
  EXPECT_EQ(server->GetItems().Count(), 1);  // a copy
  int value = 0;
  server->SetData(&value);
  server->ClearData();
  EXPECT_EQ(server->GetData(), nullptr);
  EXPECT_EQ(server->GetItems().Count(), 0);
  EXPECT_EQ(server->GetString(2), "");
}

TEST(ebSubNotifyClient, ClientSubscribesItsKeysOnTheComponentsServer) {
  TSigServer serverComponent;
  std::vector<std::string> fired;
  TSigClient client;
  client.RegisterKey("first");
  client.SetOnSignalFired([&](TObject* sender, const std::string& key, ISignalServer&) {
    EXPECT_EQ(sender, &client);
    fired.push_back(key);
  });
  // "first" was registered while the client had no server, so attaching must subscribe the keys
  // collected so far. "Second" takes the other path and is added while attached.
  client.SetServerComponent(&serverComponent);
  client.RegisterKey("Second");
  EXPECT_EQ(client.KeysofInterest().CommaText(), "FIRST,SECOND");

  // This client registers no keys. It serves as a different sender, since a client's own triggers
  // are not delivered back to it.
  TSigClient other;
  other.SetServerComponent(&serverComponent);
  other.TriggerEvent("FIRST");
  other.TriggerEvent("second");
  client.TriggerEvent("FIRST");  // its own trigger does not come back to it
  EXPECT_EQ(fired, (std::vector<std::string>{"FIRST", "second"}));

  client.UnRegisterKey("second");
  other.TriggerEvent("SECOND");
  EXPECT_EQ(fired.size(), 2u);
  EXPECT_EQ(client.KeysofInterest().CommaText(), "FIRST");
}

TEST(ebSubNotifyClient, DetachedClientHearsNothingAndIsNoLongerListed) {
  TSigServer serverComponent;
  // The test takes its own reference to the server, so it can go on triggering and inspecting
  // after the client has been detached.
  TRef<ISignalServer> server = serverComponent.Getsignalserver();
  int fired = 0;
  TSigClient client;
  client.SetOnSignalFired([&](TObject*, const std::string&, ISignalServer&) { ++fired; });
  client.RegisterKey("K");
  client.SetServerComponent(&serverComponent);
  server->TriggerEvent("K", nullptr);
  EXPECT_EQ(fired, 1);
  client.SetServerComponent(nullptr);
  EXPECT_EQ(client.Signalserver(), nullptr);
  server->TriggerEvent("K", nullptr);
  EXPECT_EQ(fired, 1);
  // The token list is read through the concrete class. An empty list shows that detaching removed
  // the subscription itself and did not just mute the client.
  EXPECT_TRUE(dynamic_cast<TSignalServer*>(server.get())->SubscriptionTokens().empty());
  EXPECT_THROW(client.TriggerEvent("K"), EAssertionFailed);
}

TEST(ebSubNotifyClient, ClientForgetsADestroyedServerComponentButKeepsItsServer) {
  auto* serverComponent = new TSigServer;
  TRef<ISignalServer> server = serverComponent->Getsignalserver();
  int fired = 0;
  {
    TSigClient client;
    client.SetOnSignalFired([&](TObject*, const std::string&, ISignalServer&) { ++fired; });
    client.RegisterKey("K");
    client.SetServerComponent(serverComponent);
    // The component goes away while the client still points to it. The client must clear that
    // pointer, but its reference to the server keeps deliveries working.
    delete serverComponent;
    EXPECT_EQ(client.ServerComponent(), nullptr);
    EXPECT_EQ(client.Signalserver(), server);
    server->TriggerEvent("K", nullptr);
    EXPECT_EQ(fired, 1);
  }
  // The destroyed client took its subscriptions with it.
  EXPECT_TRUE(dynamic_cast<TSignalServer*>(server.get())->SubscriptionTokens().empty());
  server->TriggerEvent("K", nullptr);
  EXPECT_EQ(fired, 1);
}

TEST(ebSubNotifyClient, SubscriberNeedsAnEvent) {
  try {
    TSubscriber::CreateForEvent(nullptr);
    FAIL() << "no exception";
  } catch (const EAssertionFailed& e) {
    // rfind with start position 0 can match only at the beginning, so this tests that the message
    // starts with the text and allows more to follow it.
    EXPECT_EQ(std::string(e.what()).rfind("Subscriber event cannot be nil", 0), 0u);
  }
}

}  // namespace
}  // namespace halyard
