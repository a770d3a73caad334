// The observer list: order of calls, duplicates, removal, and changes during a notification.
#include "core/ebObserverPattern.h"

#include <gtest/gtest.h>

namespace halyard {
namespace {

// Plain procedures have no object to carry state, so they reach the running test's list through
// this pointer. The fixture sets it before each test and resets it to null afterwards; calling
// them outside a test would dereference null.
std::vector<std::string>* gObserverCalls = nullptr;

void FirstProc() {
  gObserverCalls->push_back("proc1");
}
void SecondProc() {
  gObserverCalls->push_back("proc2");
}

// An observer object whose event method records its name and the sender.
class TWatcher : public TObject {
 public:
  // The list is held by reference and must outlive the watcher. In these tests it is a fixture
  // member, while the watchers are locals of the test body.
  TWatcher(std::string name, std::vector<std::string>& calls)
      : FName(std::move(name)), FCalls(calls) {}
  void Changed(TObject* sender) {
    LastSender = sender;
    FCalls.push_back(FName);
    // The hook runs after the name is recorded, so a test can change the observer list in the
    // middle of a notification. An empty hook is skipped.
    if (During) During();
  }
  // Each call builds a new event from the same method and object, and these compare equal, which
  // lets Remove find an entry added earlier.
  TObserverEvent Event() { return MakeObserverEvent<&TWatcher::Changed>(this); }

  TObject* LastSender = nullptr;
  std::function<void()> During;

 private:
  std::string FName;
  std::vector<std::string>& FCalls;
};

class ebObserverPattern : public testing::Test {
 protected:
  void SetUp() override { gObserverCalls = &calls; }
  void TearDown() override { gObserverCalls = nullptr; }

  std::vector<std::string> calls;
  TRef<TebObservers> observers{new TebObservers};
};

TEST_F(ebObserverPattern, EventsThenProceduresInOrderOfAdditionWithDuplicates) {
  TWatcher a("a", calls), b("b", calls);
  observers->Add(SecondProc);
  observers->Add(a.Event());
  observers->Add(FirstProc);
  observers->Add(b.Event());
  observers->Add(a.Event());
  observers->Notify();
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "a", "proc2", "proc1"}));
  EXPECT_EQ(a.LastSender, observers.get());

  calls.clear();
  // Takes out one entry, the earliest match: a, b, a becomes b, a.
  observers->Remove(a.Event());
  observers->Remove(FirstProc);
  observers->Remove(FirstProc);  // no longer there: nothing happens
  observers->Notify();
  EXPECT_EQ(calls, (std::vector<std::string>{"b", "a", "proc2"}));
}

TEST_F(ebObserverPattern, EventsOfDifferentObjectsOrMethodsDiffer) {
  TWatcher a("a", calls), b("b", calls);
  EXPECT_EQ(a.Event(), a.Event());
  EXPECT_FALSE(a.Event() == b.Event());
  observers->Add(a.Event());
  // The event of b was never added, so this must leave the entry of a alone although both use the
  // same method.
  observers->Remove(b.Event());
  observers->Notify();
  EXPECT_EQ(calls, std::vector<std::string>{"a"});
}

TEST_F(ebObserverPattern, ObserverRemovedDuringNotificationIsNotCalledAfterwards) {
  TWatcher a("a", calls), b("b", calls), c("c", calls);
  // Removal counts at once, so b is skipped in the running pass, while the added c is first called
  // in the next one.
  a.During = [&] {
    observers->Remove(b.Event());
    observers->Add(c.Event());
  };
  observers->Add(a.Event());
  observers->Add(b.Event());
  observers->Notify();
  EXPECT_EQ(calls, std::vector<std::string>{"a"});
  calls.clear();
  a.During = nullptr;
  observers->Notify();
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"}));
}

}  // namespace
}  // namespace halyard
