// The requests of an order: their order numbers, default date, the unspecified test, removal
// and cancellation.
#include "repository/ebAUSPathListRequests.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "core/UserMessages.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// The description is the code followed by the word test, which later tests compare with. The
// numbers are empty by default, which is the state in which a list assigns its own.
TRef<TRequestItem> RequestListItem(const std::string& code, const std::string& placer = "",
                                   const std::string& filler = "") {
  TRef<TRequestItem> item = TRequestItem::CreateValued(code, code + " test", "AUSPATH", "");
  item->SetPlacerOrderID(placer);
  item->SetFillerOrderID(filler);
  return item;
}

// Count cannot be called on a const list, hence the cast; the list is only read here.
std::vector<std::string> RequestListPlacers(const TRequestList& list) {
  std::vector<std::string> numbers;
  for (std::int32_t index = 0; index < const_cast<TRequestList&>(list).Count(); ++index)
    numbers.push_back(list.Item(index)->PlacerOrderID());
  return numbers;
}

// Answers the question box and collects the message boxes for one test.
class RequestListTest : public ::testing::Test {
 protected:
  // Both hooks capture the fixture, so they must not outlive it, and TearDown removes them.
  void SetUp() override {
    SetInputQueryHook(
        [this](const std::string& title, const std::string& prompt, std::string& text) {
          // The question is recorded before the answer is decided, together with the text first
          // proposed, so a refused question is counted as well.
          Questions.push_back(title + "|" + prompt + "|" + text);
          // Refusing leaves the caller's text untouched, as closing the box would.
          if (!Accept) return false;
          text = Answer;
          return true;
        });
    SetMessageBoxHook([this](TMsgDlgType kind, const std::string& text) {
      // The prefix lets a test check the kind of box along with its text.
      Messages.push_back((kind == TMsgDlgType::mtError ? "error: " : "other: ") + text);
    });
  }
  void TearDown() override {
    SetInputQueryHook(nullptr);
    SetMessageBoxHook(nullptr);
  }

  // Tests change these two before the call that asks; by default the user accepts with an empty
  // answer.
  bool Accept = true;
  std::string Answer;
  std::vector<std::string> Questions;
  std::vector<std::string> Messages;
};

TEST(RequestItemTest, ConstructorsSetTheirFieldsAndLeaveTheRestEmpty) {
  TRef<TRequestItem> valued = TRequestItem::CreateValued("FBE", "Full blood", "AUSPATH", "line");
  // Code and description are joined by a tab.
  EXPECT_EQ(valued->DisplayString(), "FBE\tFull blood");
  EXPECT_EQ(valued->CodingScheme(), "AUSPATH");
  EXPECT_EQ(valued->FullText(), "line");
  EXPECT_FALSE(valued->Composite());
  EXPECT_EQ(valued->HL7OrderRequestType(), THL7OrderRequestType::rtLaboratory);
  EXPECT_EQ(valued->PlacerOrderHD().get(), nullptr);
  EXPECT_EQ(valued->SpecimenNoContainers(), 0);
  TRef<TRequestItem> composite = TRequestItem::CreateComposite("LFT", "Liver", "ALT;AST");
  EXPECT_TRUE(composite->Composite());
  EXPECT_EQ(composite->CompositeCodes(), "ALT;AST");
  EXPECT_EQ(composite->CodingScheme(), "");
  EXPECT_EQ(composite->FullText(), "");

  struct Case {
    const char* status;
    bool completed;
  };
  // Only the exact text CM counts as completed: lower case or a trailing blank does not.
  for (const Case& c : {Case{"CM", true}, Case{"cm", false}, Case{"CM ", false}, Case{"", false}}) {
    SCOPED_TRACE(c.status);
    valued->SetOrder_Status(c.status);
    EXPECT_EQ(valued->Completed(), c.completed);
  }
}

// The result is 0 for anything but plain digits, so an unreadable number never raises the next
// one. A number without a dash is read whole.
TEST(RequestItemTest, OrderNumberSuffixIsTheDecimalAfterTheLastDash) {
  struct Case {
    const char* number;
    std::int64_t suffix;
  };
  // A sign or a trailing blank spoils the number, leading zeros do not, and 99999999999 is beyond
  // the range of a 32-bit integer and gives 0.
  const Case cases[] = {
      {"P1-3", 3}, {"12", 12},   {"A-B-7", 7}, {"P1-x", 0},           {"P1-", 0},
      {"", 0},     {"P1-+4", 0}, {"P1-4 ", 0}, {"P1-99999999999", 0}, {"P1-007", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(OrderNumberSuffix(c.number), c.suffix);
  }
}

TEST_F(RequestListTest, AddRequestContinuesAfterTheHighestPlacerSuffix) {
  TRequestList list;
  list.SetPlacerOrderID("P1");
  list.AddRequest(RequestListItem("A", "P1-1"));
  list.AddRequest(RequestListItem("B", "P1-3"));
  // AddRequest returns the index of the new item, here 2. Its number follows the highest suffix, 3
  // + 1 = 4; counting the items would give 3 and repeat P1-3.
  EXPECT_EQ(list.AddRequest(RequestListItem("C")), 2);
  EXPECT_EQ(RequestListPlacers(list), (std::vector<std::string>{"P1-1", "P1-3", "P1-4"}));

  TRequestList other;
  other.SetPlacerOrderID("Q");
  other.AddRequest(RequestListItem("D", "12"));
  other.AddRequest(RequestListItem("E", "Q-zz"));
  // The suffixes so far are 12 from the whole number and 0 from zz, so the next is 13. The prefix
  // comes from the list, not from the item with the highest number.
  other.AddRequest(RequestListItem("F"));
  EXPECT_EQ(other.Item(2)->PlacerOrderID(), "Q-13") << "a number without a dash counts whole";
}

// Filler numbers are worked out differently from placer numbers. The second item gets 2 from its
// position, although the first already has suffix 7, and a number that an item brings along is
// kept.
TEST_F(RequestListTest, FillerNumbersFollowTheItemsPosition) {
  TRequestList list;
  list.SetFillerOrderID("F9");
  list.AddRequest(RequestListItem("A", "", "F9-7"));
  list.AddRequest(RequestListItem("B"));
  EXPECT_EQ(list.Item(1)->FillerOrderID(), "F9-2") << "whatever the first item's number";
  EXPECT_EQ(list.Item(0)->FillerOrderID(), "F9-7");
}

TEST_F(RequestListTest, SettingTheOrderNumberNumbersOpenItemsInListOrder) {
  TRequestList list;
  // The list has no order number yet, so the items added here stay without one.
  list.AddRequest(RequestListItem("A"));
  // The reference is kept so that the item can be reopened while it is in the list.
  TRef<TRequestItem> cancelled = RequestListItem("B");
  cancelled->SetCancelled(true);
  list.AddRequest(cancelled);
  list.AddRequest(RequestListItem("C"));
  EXPECT_EQ(RequestListPlacers(list), (std::vector<std::string>{"", "", ""}));
  // The cancelled item is passed over without using up a number, so C gets 2 and not 3.
  list.SetPlacerOrderID("P7");
  EXPECT_EQ(RequestListPlacers(list), (std::vector<std::string>{"P7-1", "", "P7-2"}));
  // B is now open and has no number. Setting P7 again still does nothing, because numbering runs
  // only when the order number changes.
  cancelled->SetCancelled(false);
  list.SetPlacerOrderID("P7");
  EXPECT_EQ(RequestListPlacers(list), (std::vector<std::string>{"P7-1", "", "P7-2"}))
      << "the same number again renumbers nothing";
  // The change numbers only items that have no number. A and C keep their P7 numbers, and B
  // continues after the highest suffix: 2 + 1 = 3.
  list.SetPlacerOrderID("P8");
  EXPECT_EQ(RequestListPlacers(list), (std::vector<std::string>{"P7-1", "P8-3", "P7-2"}));
  list.AddRequest(RequestListItem("D"));
  // D was numbered on being added and no other item lacks a number, so clearing the order number
  // changes none of them.
  list.SetPlacerOrderID("");
  EXPECT_EQ(list.Item(3)->PlacerOrderID(), "P8-4") << "numbered when it was added";

  // The fillers were all empty until now, so every item is numbered by its position, 1 to 4.
  list.SetFillerOrderID("F1");
  EXPECT_EQ(list.Item(0)->FillerOrderID(), "F1-1");
  EXPECT_EQ(list.Item(3)->FillerOrderID(), "F1-4");
}

TEST_F(RequestListTest, AnEmptyNumberStillNumbersWithADash) {
  TRequestList list;
  list.SetPlacerOrderID("P1");
  TRef<TRequestItem> late = RequestListItem("A");
  // Adding an item numbers it even if it is cancelled, whereas setting the order number skips
  // cancelled items.
  late->SetCancelled(true);
  list.AddRequest(late);
  EXPECT_EQ(late->PlacerOrderID(), "P1-1") << "adding numbers cancelled items too";
  // The item is made open and unnumbered again, so the next change of the order number has
  // something to number.
  late->SetPlacerOrderID("");
  late->SetCancelled(false);
  // Going from P1 to empty is a change, so numbering runs with an empty prefix: nothing, a dash
  // and 1.
  list.SetPlacerOrderID("");
  EXPECT_EQ(late->PlacerOrderID(), "-1");
}

TEST_F(RequestListTest, RequestsWithoutADateTakeTheDefaultDate) {
  TRequestList list;
  // The initial default date comes from the clock, so only its form is checked: twelve digits down
  // to the minute, then the offset from UTC.
  EXPECT_TRUE(std::regex_match(list.DefaultDate(), std::regex(R"(\d{12}[+-]\d{4})")))
      << list.DefaultDate();
  // The default has to be set before the items are added, because an item without a date takes it
  // at that moment. A date the item already has is kept.
  list.SetDefaultDate("202406151030+1000");
  TRef<TRequestItem> dated = RequestListItem("A");
  dated->SetRequestDate("20240101");
  list.AddRequest(dated);
  list.AddRequest(RequestListItem("B"));
  EXPECT_EQ(list.Item(0)->RequestDate(), "20240101");
  EXPECT_EQ(list.Item(1)->RequestDate(), "202406151030+1000");
}

// An item with the code NOS makes the list ask the user for a description before it is added. An
// empty answer and a refusal end the same way, with an error box and a silent abort.
TEST_F(RequestListTest, AnUnspecifiedTestIsNamedByTheUser) {
  struct Case {
    const char* name;
    bool accept;
    const char* answer;
    bool added;
  };
  const Case cases[] = {
      {"named", true, "Vitamin D", true},
      {"empty answer", true, "", false},
      {"cancelled", false, "ignored", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Questions.clear();
    Messages.clear();
    // These steer the question hook, so they are set before the second AddRequest of the case.
    Accept = c.accept;
    Answer = c.answer;
    TRequestList list;
    list.SetPlacerOrderID("P1");
    list.AddRequest(RequestListItem("FBE"));
    TRef<TRequestItem> unspecified = RequestListItem("NOS");
    if (c.added) {
      // The answer replaces the description, and the item is then numbered like any other.
      EXPECT_EQ(list.AddRequest(unspecified), 1);
      EXPECT_EQ(unspecified->Description(), "Vitamin D");
      EXPECT_EQ(unspecified->PlacerOrderID(), "P1-2");
      EXPECT_TRUE(Messages.empty());
    } else {
      // The abort is caught by hand because only its type matters; the user has already seen the
      // message.
      try {
        list.AddRequest(unspecified);
        ADD_FAILURE() << "expected the silent abort";
      } catch (const EAbort&) {
      }
      // The abort comes before any change: the list keeps its one item, and the refused item keeps
      // its description and has no number.
      EXPECT_EQ(list.Count(), 1);
      EXPECT_EQ(unspecified->Description(), "NOS test");
      EXPECT_EQ(unspecified->PlacerOrderID(), "");
      EXPECT_EQ(Messages, (std::vector<std::string>{"error: You must specify the request!"}));
    }
    // In all three cases there is exactly one question, and it proposes an empty text.
    EXPECT_EQ(Questions, (std::vector<std::string>{"Specify Request|Specify Test:|"}));
  }
  Questions.clear();
  TRequestList list;
  list.AddRequest(RequestListItem("nos"));
  EXPECT_TRUE(Questions.empty()) << "only the exact code asks";
}

TEST_F(RequestListTest, AddRequestsTakesEveryItemOfAnotherList) {
  TRequestList source;
  source.AddRequest(RequestListItem("A"));
  source.AddRequest(RequestListItem("B"));
  TRequestList target;
  target.SetPlacerOrderID("P2");
  target.AddRequest(RequestListItem("Z"));
  // The result is the number of items taken over, not an index. The source had no order number, so
  // its items arrive unnumbered and continue the target's sequence after P2-1.
  EXPECT_EQ(target.AddRequests(source), 2);
  EXPECT_EQ(RequestListPlacers(target), (std::vector<std::string>{"P2-1", "P2-2", "P2-3"}));
  // The list grows while it is being read, so the end must be fixed beforehand; otherwise the loop
  // would chase the items it adds.
  EXPECT_EQ(target.AddRequests(target), 3) << "a list added to itself takes its items once";
  EXPECT_EQ(target.Count(), 6);
}

// Delete answers true only if the item left the list. An existing item stays and has its cancelled
// mark switched on or off, so a second call takes the first one back.
TEST_F(RequestListTest, DeleteRemovesNewItemsAndCancelsExistingOnes) {
  struct Case {
    const char* name;
    bool existing;
    bool cancelledInitially;
    bool cancelled;
    bool removed;
    std::vector<bool> afterEachCall;
  };
  // The last column holds the cancelled mark after each successive call. An open item goes on,
  // off, on, and one the user cancelled goes off, on. An item that was cancelled from the start
  // stays cancelled however often Delete is called.
  const Case cases[] = {
      {"new item", false, false, false, true, {}},
      {"existing, open", true, false, false, false, {true, false, true}},
      {"existing, cancelled by the user", true, false, true, false, {false, true}},
      {"existing, cancelled initially", true, true, true, false, {true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRequestList list;
    list.AddRequest(RequestListItem("A"));
    TRef<TRequestItem> item = RequestListItem("B");
    item->SetExisting(c.existing);
    item->SetCancelledInitially(c.cancelledInitially);
    item->SetCancelled(c.cancelled);
    list.AddRequest(item);
    if (c.removed) {
      EXPECT_TRUE(list.Delete(1));
      EXPECT_EQ(list.Count(), 1);
      // A removed item has no later states to check.
      continue;
    }
    for (bool cancelled : c.afterEachCall) {
      EXPECT_FALSE(list.Delete(1));
      EXPECT_EQ(item->Cancelled(), cancelled);
    }
    EXPECT_EQ(list.Count(), 2);
  }
  TRequestList list;
  // The list is empty, so 0 is already out of range. The message carries the index that was
  // passed.
  ExpectRaises<EListError>([&] { list.Delete(0); }, "List index out of bounds (0)");
  ExpectRaises<EListError>([&] { list.GetRequest(-1); }, "List index out of bounds (-1)");
}

TEST_F(RequestListTest, NonCancelledItemsAreThoseNeitherCancelledNorCancelledInitially) {
  TRequestList list;
  EXPECT_FALSE(list.HasAtLeastOneNonCancelledItem());
  TRef<TRequestItem> item = RequestListItem("A");
  // Only the initial mark is set here and Cancelled stays false, yet the item does not count as
  // open.
  item->SetCancelledInitially(true);
  list.AddRequest(item);
  EXPECT_FALSE(list.HasAtLeastOneNonCancelledItem());
  TRef<TRequestItem> cancelled = RequestListItem("B");
  cancelled->SetCancelled(true);
  list.AddRequest(cancelled);
  EXPECT_FALSE(list.HasAtLeastOneNonCancelledItem());
  // One open item is enough, whatever the state of the two before it.
  list.AddRequest(RequestListItem("C"));
  EXPECT_TRUE(list.HasAtLeastOneNonCancelledItem());
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(RequestListTest, TheOrderSetUpReadsTheListThroughItsInterface) {
  // The list is created as a counted object, since an interface reference to it is taken below.
  TRef<TRequestList> list = MakeRef<TRequestList>();
  TRef<TRequestItem> item = RequestListItem("FBE");
  item->SetSpecimenSource("BLD");
  item->SetSiteModifier("L");
  list->AddRequest(item);
  // Both references name the same list, so what is set through the interface shows in the item
  // added through the class.
  TRef<IRequestList> requests = list;
  // The item was added without a number, so setting the order number through the interface numbers
  // it G1-1.
  requests->SetPlacerOrderID("G1");
  ASSERT_EQ(requests->Count(), 1);
  TRef<IRequestItem> request = requests->GetRequest(0);
  EXPECT_EQ(request->PlacerOrderID(), "G1-1");
  EXPECT_EQ(request->Code(), "FBE");
  EXPECT_EQ(request->Description(), "FBE test");
  EXPECT_EQ(request->CodingScheme(), "AUSPATH");
  EXPECT_EQ(request->SpecimenSource(), "BLD");
  EXPECT_EQ(request->SiteModifier(), "L");
  // The item had no date when it was added, so it took the list's default.
  EXPECT_EQ(request->RequestDate(), list->DefaultDate());
}

}  // namespace
}  // namespace halyard
