// The page history: the trim that keeps one page over the maximum, newer pages dropped by an
// add, steps back and forward over pages that display no message, and look-up by result key.
#include "html/pages/UHTMLPageHistory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Exception.h"
#include "hl7/model/HL7SegmentViews.h"
#include "html/pages/UHTMLPage.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// A display of some kind, for the pages of the history.
class TKindDisplayData : public TebInterfacedObject, public virtual IDisplayData {
 public:
  explicit TKindDisplayData(THL7DisplayType kind) : FKind(kind) {}
  THL7DisplayType DisplayType() override { return FKind; }
  TRef<IInterface> GetData() override { return nullptr; }
  bool GetHavePID() override { return false; }
  TRef<IPID> GetPID() override { return nullptr; }
  bool HaveORXMessage() override { return FKind == THL7DisplayType::dtORX; }

 private:
  THL7DisplayType FKind;
};

// A page with a result key that shows a message of the given kind (dtOther: the base's).
class TKindPage : public THTMLPage {
 public:
  // Keys have to be 10 or more here, because SetORXKey stores smaller ones as -1 and the pages
  // could no longer be told apart.
  TKindPage(std::int32_t key, THL7DisplayType kind) : FKind(kind) { SetORXKey(key); }
  TRef<IDisplayData> GetDisplayData() override {
    // The base's own description is used for dtOther, so the history is also tested against what a
    // plain page really returns.
    if (FKind == THL7DisplayType::dtOther) return THTMLPage::GetDisplayData();
    return MakeRef<TKindDisplayData>(FKind);
  }

 private:
  THL7DisplayType FKind;
};

constexpr THL7DisplayType kResult = THL7DisplayType::dtORX;
constexpr THL7DisplayType kOther = THL7DisplayType::dtOther;

// Pages keyed 10, 11, ... of the given kinds, the newest current.
void AddPages(THTMLPageHistory& history, const std::vector<THL7DisplayType>& kinds) {
  // Numbering continues from the page count: with five pages present the next key is 15. This
  // gives fresh keys only as long as no page has been trimmed or dropped before.
  std::int32_t key = 10 + history.PageCount();
  for (THL7DisplayType kind : kinds) history.AddPage(MakeRef<TKindPage>(key++, kind));
}

// Lists the keys from the oldest page at index 0 to the newest, so one comparison checks both
// content and order.
std::vector<std::int32_t> Keys(const THTMLPageHistory& history) {
  std::vector<std::int32_t> keys;
  for (std::int32_t index = 0; index < history.PageCount(); ++index)
    keys.push_back(history.GetPage(index)->GetORXKey());
  return keys;
}

TEST(HTMLPageHistoryTest, AHistoryOfTenHoldsElevenPagesTheNewestCurrent) {
  THTMLPageHistory history(10);
  // Fifteen pages get the keys 10 to 24. Trimming to 10 + 1 pages removes the four oldest, which
  // leaves 14 to 24 with index 10 current.
  AddPages(history, std::vector<THL7DisplayType>(15, kResult));
  EXPECT_EQ(history.PageCount(), 11);
  EXPECT_EQ(history.CurrentPageIndex(), 10);
  EXPECT_EQ(history.CurrentPage()->GetORXKey(), 24);
  EXPECT_EQ(Keys(history).front(), 14);
  EXPECT_TRUE(history.CanGoBack());
  EXPECT_FALSE(history.CanGoForward());
}

TEST(HTMLPageHistoryTest, AddingAPageDropsEveryNewerPageFirst) {
  THTMLPageHistory history(10);
  AddPages(history, {kResult, kResult, kResult, kResult, kResult});
  // From index 4 two steps lead to index 2, the page with key 12; the pages 13 and 14 are now the
  // newer ones.
  history.GoBack(2);
  EXPECT_EQ(history.CurrentPage()->GetORXKey(), 12);
  EXPECT_TRUE(history.CanGoForward());
  // The add removes 13 and 14 before it appends 99, so there is nothing left to go forward to.
  history.AddPage(MakeRef<TKindPage>(99, kResult));
  EXPECT_EQ(Keys(history), (std::vector<std::int32_t>{10, 11, 12, 99}));
  EXPECT_EQ(history.CurrentPage()->GetORXKey(), 99);
  EXPECT_EQ(history.IndexofPage(13), -1);
  EXPECT_FALSE(history.CanGoForward());
}

TEST(HTMLPageHistoryTest, StepsPassOverPagesThatDisplayNoMessage) {
  struct Case {
    const char* name;
    std::vector<THL7DisplayType> kinds;
    // Both start and landsOn are indexes in the history, while pages is the number of steps asked
    // for.
    std::int32_t start;
    bool back;
    std::int32_t pages;
    std::int32_t landsOn;
  };
  // Pages without a message are passed over and not counted. In "two back over one of no message"
  // the walk starts at 3, skips 2, counts 1 as the first step and 0 as the second. At either end
  // the walk stops on the last page there is, even if that page displays no message, as in "only
  // pages of no message before".
  const Case cases[] = {
      {"predecessor of no message", {kResult, kOther, kResult}, 2, true, 1, 0},
      {"first page", {kResult, kResult}, 0, true, 1, 0},
      {"only pages of no message before", {kOther, kOther, kResult}, 2, true, 1, 0},
      {"two back over one of no message", {kResult, kResult, kOther, kResult}, 3, true, 2, 0},
      {"more than there are", {kResult, kResult, kResult}, 2, true, 5, 0},
      {"nothing asked", {kResult, kResult, kResult}, 2, true, 0, 2},
      {"forward over no message", {kResult, kOther, kResult}, 0, false, 1, 2},
      {"forward from the newest", {kResult, kResult}, 1, false, 1, 1},
      {"forward onto no message at the end", {kResult, kOther}, 0, false, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THTMLPageHistory history(10);
    AddPages(history, c.kinds);
    while (history.CurrentPageIndex() > c.start) history.GoBack(1);
    // A single step back can pass over several pages and overshoot the start, so the position is
    // checked before the step under test.
    ASSERT_EQ(history.CurrentPageIndex(), c.start);
    if (c.back)
      history.GoBack(c.pages);
    else
      history.GoForward(c.pages);
    EXPECT_EQ(history.CurrentPageIndex(), c.landsOn);
  }
}

TEST(HTMLPageHistoryTest, IndexofPageFindsTheNewestPageWithTheAbsoluteKey) {
  THTMLPageHistory history(10);
  for (std::int32_t key : {42, 50, 42, 60}) history.AddPage(MakeRef<TKindPage>(key, kResult));
  struct Case {
    std::int32_t key;
    std::int32_t index;
  };
  // The sign is ignored, so -42 finds the same page as 42, and of the two pages with that key
  // index 2 wins over index 0. INT32_MIN has no positive counterpart in 32 bits and has to come
  // back as not found.
  const Case cases[] = {{-42, 2}, {42, 2}, {50, 1}, {-60, 3}, {7, -1}, {-1, -1}, {INT32_MIN, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(history.IndexofPage(c.key), c.index);
  }
}

TEST(HTMLPageHistoryTest, AnEmptyHistoryHasNoPageToHandOut) {
  THTMLPageHistory history(10);
  EXPECT_TRUE(history.IsEmpty());
  EXPECT_FALSE(history.CanGoBack());
  EXPECT_FALSE(history.CanGoForward());
  // Steps in an empty history do nothing and raise nothing; the index stays at -1, which the
  // message below then reports.
  history.GoBack(1);
  history.GoForward(1);
  ExpectRaises<EListError>([&] { history.CurrentPage(); }, "List index out of bounds (-1)");

  AddPages(history, {kResult, kResult});
  // Two pages have the indexes 0 and 1, so 2 is the first one out of range.
  ExpectRaises<EListError>([&] { history.GetPage(2); }, "List index out of bounds (2)");
  EXPECT_TRUE(history.CanGoBack());
  history.Clear();
  EXPECT_TRUE(history.IsEmpty());
  EXPECT_EQ(history.CurrentPageIndex(), -1);
  ExpectRaises<EListError>([&] { history.CurrentPage(); }, "List index out of bounds (-1)");
}

TEST(HTMLPageHistoryTest, LoweringTheMaximumTrimsTheOldestAtTheNextAdd) {
  THTMLPageHistory history(10);
  AddPages(history, {kResult, kResult, kResult, kResult, kResult});
  history.SetMaximumPages(2);
  // The sixth page gets key 15. A maximum of 2 keeps three pages, so 10, 11 and 12 go in a single
  // add.
  AddPages(history, {kOther});
  EXPECT_EQ(Keys(history), (std::vector<std::int32_t>{13, 14, 15}));
  // Even a maximum of 0 leaves one page, because the page just added is the one kept over the
  // maximum.
  history.SetMaximumPages(0);
  history.AddPage(MakeRef<TKindPage>(70, kResult));
  EXPECT_EQ(Keys(history), (std::vector<std::int32_t>{70}));
}

}  // namespace
}  // namespace halyard
