// The medication list's severity choice and row order, and the cease dialog's rules.
#include "medication_ui/MedicationListPresenter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/DateUtils.h"
#include "medication/UMIMSSeverity.h"
#include "medication_ui/FDeleteCurrentMedication.h"
#include "support/FakeStorage.h"

namespace halyard {
namespace {

// Each entry has an ID, a rank and a name. The IDs 11 to 13, the ranks 1 to 3 and the list
// positions 0 to 2 don't overlap in meaning or line up, so a mix-up between them shows in the
// results.
TRef<IMIMSSeverityList> ThreeSeverities() {
  const TRef<TMIMSSeverityList> list = MakeRef<TMIMSSeverityList>();
  list->Add(MakeRef<TMIMSSeverity>(11, 1, "Minor"));
  list->Add(MakeRef<TMIMSSeverity>(12, 2, "Moderate"));
  list->Add(MakeRef<TMIMSSeverity>(13, 3, "Severe"));
  return list;
}

struct TSeverityWorld {
  TRef<TFakeStorage> Storage = MakeRef<TFakeStorage>();
  TRef<IMIMSSeverityList> Served = ThreeSeverities();
  int Fetches = 0;
  // The callbacks hold this object's address, so it must outlive the choice it makes. A test can
  // also swap Served later, and the next fetch sees the new list.
  TMedicationSeverityChoice Make() {
    return TMedicationSeverityChoice([this] { ++Fetches; return Served; },
                                     [this] { return TRef<IebStorage>(Storage); },
                                     [] { return std::string("DR42"); });
  }
};

// The stored value is an ID, not a position: 13 selects position 2. With nothing stored, or with
// 99, which no entry has, position 0 is chosen.
TEST(MedicationSeverityChoice, SelectsTheStoredLevelTheSafestByDefaultAndTheFirstForAStaleID) {
  struct Case {
    std::optional<int> Stored;
    int Selected;
  };
  for (const Case& c : {Case{std::nullopt, 0}, Case{13, 2}, Case{99, 0}}) {
    SCOPED_TRACE(c.Stored.value_or(-1));
    TSeverityWorld world;
    if (c.Stored) world.Storage->WriteInteger("MIMS", "SEVERITY_DR42", *c.Stored);
    TMedicationSeverityChoice choice = world.Make();
    std::vector<std::string> items;
    // A start value that no case expects, so the check proves that Populate has set the index.
    int index = -5;
    choice.Populate(items, index);
    EXPECT_EQ(items, (std::vector<std::string>{"1: Minor", "2: Moderate", "3: Severe"}));
    EXPECT_EQ(index, c.Selected);
    // The second call is answered from the list already fetched.
    choice.Populate(items, index);
    EXPECT_EQ(world.Fetches, 1) << "fetched once per frame";
  }
}

TEST(MedicationSeverityChoice, StoresTheChosenIDAndGivesTheSafestWithoutASelection) {
  TSeverityWorld world;
  TMedicationSeverityChoice choice = world.Make();
  std::vector<std::string> items;
  int index = 0;
  choice.Populate(items, index);
  choice.Store(1);
  // Store takes a position and saves the ID found there: position 1 is the entry with ID 12.
  EXPECT_EQ(world.Storage->ReadInteger("MIMS", "SEVERITY_DR42", 0), 12);
  EXPECT_EQ(choice.SelectedRank(2), 3);
  // Without a selection the rank is the lowest in the list, 1, so no interaction is filtered out
  // by mistake.
  EXPECT_EQ(choice.SelectedRank(-1), 1);
}

TEST(MedicationSeverityChoice, WithoutAListEveryPairIsKeptAndTheNextCallAsksAgain) {
  TSeverityWorld world;
  world.Served = nullptr;
  TMedicationSeverityChoice choice = world.Make();
  std::vector<std::string> items;
  int index = 0;
  choice.Populate(items, index);
  EXPECT_EQ(items, std::vector<std::string>{"Severity list unavailable"});
  EXPECT_EQ(index, -1);
  EXPECT_FALSE(choice.Selected(-1));
  // Rank 0 lies below every real rank, so a filter by this rank drops nothing.
  EXPECT_EQ(choice.SelectedRank(-1), 0);
  choice.Store(0);
  // The read returns its default of -7, which shows that nothing was written while there was no
  // list to take an ID from.
  EXPECT_EQ(world.Storage->ReadInteger("MIMS", "SEVERITY_DR42", -7), -7);
  world.Served = ThreeSeverities();
  choice.Populate(items, index);
  // A failed fetch is not remembered, so Populate asks again. The count of 2 also shows that
  // Selected, SelectedRank and Store made no fetch of their own in between.
  EXPECT_EQ(world.Fetches, 2);
  EXPECT_EQ(items.size(), 3u);
}

// Sorts names with the row sorter, recording the order of the swaps.
template <class Key, class Less>
std::vector<Key> SortRows(std::vector<Key> rows, Less outOfOrder) {
  // The sorter sees only a row count and two callbacks that take row numbers, so it can order any
  // kind of rows. The vector is a copy, and the caller's rows stay as they were.
  SortMedicationRows(
      static_cast<int>(rows.size()),
      [&](int left, int right) { return outOfOrder(rows[left], rows[right]); },
      [&](int left, int right) { std::swap(rows[left], rows[right]); });
  return rows;
}

TEST(MedicationRowOrder, GenericAscendingKeepsKeylessRowsAndDateLatestFirstEmptyLast) {
  using TKey = std::optional<std::string>;
  EXPECT_EQ(SortRows(std::vector<TKey>{"warfarin", "aspirin", "metformin"}, GenericOutOfOrder),
            (std::vector<TKey>{"aspirin", "metformin", "warfarin"}));
  // The custom drug between the two stops them passing each other.
  EXPECT_EQ(SortRows(std::vector<TKey>{"warfarin", std::nullopt, "aspirin"}, GenericOutOfOrder),
            (std::vector<TKey>{"warfarin", std::nullopt, "aspirin"}));
  // The row without a key at position 2 splits the list: b and A are sorted before it, c and a
  // after it, so "a" stays behind "b".
  EXPECT_EQ(SortRows(std::vector<TKey>{"b", "A", std::nullopt, "c", "a"}, GenericOutOfOrder),
            (std::vector<TKey>{"A", "b", std::nullopt, "a", "c"}))
      << "ordinal: capitals first";
  // Dates written as year, month and day compare as text in the same order as in time.
  EXPECT_EQ(SortRows(std::vector<std::string>{"", "20240101", "20250301", "", "20231231"},
                     DateOutOfOrder),
            (std::vector<std::string>{"20250301", "20240101", "20231231", "", ""}));
  EXPECT_EQ(SortRows(std::vector<std::string>{"20240101"}, DateOutOfOrder),
            std::vector<std::string>{"20240101"});
}

TEST(DeleteCurrentMedication, ProposesYesterdayOrTodayAndRefusesAFutureDate) {
  const TDateTime now = EncodeDateTime(2026, 12, 31, 10, 30, 0, 0);
  // The clock is passed in and stands still at 10:30 on 31 December 2026, so the proposals don't
  // depend on the day the test runs.
  TDeleteCurrentMedicationPresenter presenter([now] { return now; });
  struct Case {
    const char* Name;
    TDateTime Start;
    TDateTime Proposed;
  };
  // A TDateTime counts days, so now - 1.0 is yesterday at 10:30. That is proposed unless it lies
  // before the start: for a start yesterday at 12:00 it would be too early by an hour and a half,
  // so today is proposed instead.
  for (const Case& c : {Case{"started today", EncodeDate(2026, 12, 31), EncodeDate(2026, 12, 31)},
                        Case{"started a week ago", EncodeDate(2026, 12, 24), now - 1.0},
                        Case{"started yesterday noon", EncodeDateTime(2026, 12, 30, 12, 0, 0, 0),
                             EncodeDate(2026, 12, 31)}}) {
    SCOPED_TRACE(c.Name);
    presenter.CreateWithDetails("Amoxil", c.Start);
    EXPECT_DOUBLE_EQ(presenter.DateCeased(), c.Proposed);
    EXPECT_TRUE(presenter.Ceased());
    EXPECT_TRUE(presenter.CeaseEnabled());
  }

  presenter.CreateWithDetails("Amoxil", EncodeDate(2026, 12, 24));
  presenter.SetDateCeased(EncodeDate(2026, 12, 20));
  EXPECT_FALSE(presenter.CeaseEnabled()) << "before the start";
  presenter.SetCeased(false);
  EXPECT_TRUE(presenter.CeaseEnabled()) << "never taken: any date";
  std::string message;
  EXPECT_TRUE(presenter.CanClose(message));

  // Ceased was switched off above, and setting a date switches it on again, which brings the date
  // rules back into force. One day after the fixed clock is enough to be refused.
  presenter.SetDateCeased(EncodeDate(2027, 1, 1));
  EXPECT_TRUE(presenter.Ceased()) << "a changed date means ceased";
  EXPECT_FALSE(presenter.CanClose(message));
  EXPECT_EQ(message, "Date ceased may not be set in the future");
  presenter.SetDateCeased(EncodeDate(2026, 12, 31));
  EXPECT_TRUE(presenter.CanClose(message)) << "today is allowed";
}

}  // namespace
}  // namespace halyard
