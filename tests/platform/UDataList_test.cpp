// Lists of records with named columns: the column map, cell reads and writes, and row look-up.
#include "platform/UDataList.h"

#include <gtest/gtest.h>

#include "core/DateUtils.h"

namespace halyard {
namespace {

std::vector<std::string> RecLines(const TRef<IData>& record) {
  const TStringList& lines = record->GetPropertyList();
  return std::vector<std::string>(lines.begin(), lines.end());
}

// Two trusted devices, written as the user configuration writes them: row by row, column by
// column in the same order.
TRef<IDataList> TrustedDevices() {
  TRef<IDataList> list = NewDataList();
  const char* devices[][3] = {{"id-1", "Laptop", "Linux"}, {"id-2", "Phone", "Android"}};
  for (int row = 0; row < 2; ++row) {
    list->Add(row, "trustedDeviceIdentifier", devices[row][0])
        ->Add(row, "device", devices[row][1])
        ->Add(row, "operatingSystem", devices[row][2])
        ->AddDateTime(row, "addedDateTime", EncodeDateTime(2024, 5, 1 + row, 9, 0, 0, 0))
        ->AddDate(row, "expiryDateTime", EncodeDate(2025, 5, 1 + row));
  }
  return list;
}

TEST(TDataList, RowsWrittenColumnByColumnReadBackByName) {
  TRef<IDataList> list = TrustedDevices();
  ASSERT_EQ(list->GetCount(), 2);
  EXPECT_EQ(
      RecLines(list->GetItem(1)),
      (std::vector<std::string>{"id-2", "Phone", "Android", "02/05/2024 09:00:00", "02/05/2025"}));
  // Any order and any case finds the column.
  EXPECT_EQ(list->GetValue(1, "OPERATINGSYSTEM"), "Android");
  EXPECT_EQ(list->GetValue(0, "trustedDeviceIdentifier"), "id-1");
  EXPECT_TRUE(SameDateTime(list->GetValueDateTime(0, "addedDateTime"),
                           EncodeDateTime(2024, 5, 1, 9, 0, 0, 0)));
  EXPECT_TRUE(SameDateTime(list->GetValueDate(1, "expiryDateTime"), EncodeDate(2025, 5, 2)));
}

TEST(TDataList, TypedCellsRoundTrip) {
  TRef<IDataList> list = NewDataList();
  list->SetValueInteger(0, "count", INT64_MIN);
  list->SetValueBoolean(0, "active", false);
  list->SetValueExtended(0, "ratio", -2.25);
  list->SetValueTime(0, "at", EncodeTime(6, 5, 4, 0));
  list->SetValue(0, "note", "x=y");
  EXPECT_EQ(list->GetValueInteger(0, "count"), INT64_MIN);
  EXPECT_FALSE(list->GetValueBoolean(0, "active"));
  EXPECT_EQ(list->GetValueExtended(0, "ratio"), -2.25);
  EXPECT_TRUE(SameTime(list->GetValueTime(0, "at"), EncodeTime(6, 5, 4, 0)));
  EXPECT_EQ(list->GetValue(0, "note"), "x=y");
  EXPECT_EQ(list->Retrieve(0, "note", "default"), "x=y");
  EXPECT_EQ(list->Retrieve(0, "ratio", std::int64_t{5}), 5);
  EXPECT_EQ(list->Retrieve(0, "missing", "%s%d", {"d", 1}), "d1");
}

TEST(TDataList, GettersNameTheRowAndColumnWhenTheyFail) {
  TRef<IDataList> list = TrustedDevices();
  struct Case {
    std::function<void()> get;
    const char* message;
  };
  const Case cases[] = {
      {[&] { list->GetValue(1, "colour"); },
       "Failed to retrieve string on index 1 for name \"colour\"."},
      {[&] { list->GetValueInteger(0, "device"); },
       "Failed to retrieve integer on index 0 for name \"device\"."},
      {[&] { list->GetValueBoolean(1, "device"); },
       "Failed to retrieve boolean on index 1 for name \"device\"."},
      {[&] { list->GetValueExtended(0, "device"); },
       "Failed to retrieve extended on index 0 for name \"device\"."},
      {[&] { list->GetValueDate(0, "device"); },
       "Failed to retrieve date on index 0 for name \"device\"."},
      {[&] { list->GetValueDateTime(0, "device"); },
       "Failed to retrieve datetime on index 0 for name \"device\"."},
      {[&] { list->GetValueTime(0, "device"); },
       "Failed to retrieve time on index 0 for name \"device\"."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      c.get();
      ADD_FAILURE() << "no exception";
    } catch (const EData& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

TEST(TDataList, ReadingAnUnknownColumnTouchesNoRowsButAKnownOneMakesThem) {
  TRef<IDataList> list = NewDataList();
  std::string value = "unchanged";
  EXPECT_FALSE(list->Exists(5, "device", value));
  EXPECT_EQ(list->GetCount(), 0);
  EXPECT_EQ(value, "unchanged");

  list->AddIndex("device");
  EXPECT_TRUE(list->Exists(5, "device", value));
  EXPECT_EQ(value, "");
  EXPECT_EQ(list->GetCount(), 6);
}

TEST(TDataList, AColumnFirstWrittenOnAShortRowGetsItsOwnPosition) {
  TRef<IDataList> list = NewDataList();
  list->Add(0, "a", "a0")->Add(0, "b", "b0");
  // Row 1 holds no values yet: the new column must not take position 0, which is "a".
  list->Add(1, "c", "c1");
  EXPECT_EQ(list->GetValue(1, "c"), "c1");
  EXPECT_EQ(list->GetValue(1, "a"), "");
  EXPECT_EQ(list->GetValue(0, "a"), "a0");
  EXPECT_EQ(list->GetValue(0, "c"), "");
  EXPECT_EQ(RecLines(list->GetItem(1)), (std::vector<std::string>{"", "", "c1"}));

  // A row that already holds extra values keeps them: the new column goes after them.
  list->GetItem(2)->Add(std::vector<std::string>{"x", "y", "z", "extra"});
  list->Add(2, "d", "d2");
  EXPECT_EQ(RecLines(list->GetItem(2)), (std::vector<std::string>{"x", "y", "z", "extra", "d2"}));
  EXPECT_EQ(list->GetValue(2, "c"), "z");
}

TEST(TDataList, TheColumnMapCanBeDeclaredUpFront) {
  TRef<IDataList> list = NewDataList();
  EXPECT_EQ(list->AddIndex("name"), 0);
  EXPECT_EQ(list->AddIndex("value"), 1);
  EXPECT_EQ(list->AddIndex("NAME"), 0);
  list->AddIndex(std::vector<std::string>{"value", "kind"});
  EXPECT_EQ(list->AddIndex("kind"), 2);

  list->New()->Add(std::vector<std::string>{"n0", "v0", "k0"});
  EXPECT_EQ(list->GetValue(0, "kind"), "k0");
  // Moving a column changes where every row's value is read.
  list->AddIndex("kind", 0);
  EXPECT_EQ(list->GetValue(0, "kind"), "n0");
  list->AddIndex("extra", 4);
  list->Add(0, "extra", "e0");
  EXPECT_EQ(RecLines(list->GetItem(0)), (std::vector<std::string>{"n0", "v0", "k0", "", "e0"}));
}

TEST(TDataList, ClearForgetsRowsAndColumns) {
  TRef<IDataList> list = TrustedDevices();
  list->Clear();
  EXPECT_EQ(list->GetCount(), 0);
  std::string value;
  EXPECT_FALSE(list->Exists(0, "device", value));
  list->Add(0, "device", "Tablet");
  EXPECT_EQ(RecLines(list->GetItem(0)), (std::vector<std::string>{"Tablet"}));
}

TEST(TDataList, FindsRowsByNameAndIdentifier) {
  auto* rows = new TDataList;
  TRef<IDataList> list(static_cast<IDataList*>(rows));
  list->New("first");
  TRef<IData> second = list->New(std::int64_t{42});
  list->New("Twin");
  list->New("twin");
  rows->New("row%d", {5});

  EXPECT_EQ(list->IndexOf("TWIN"), 2);
  EXPECT_TRUE(list->Exists("row5"));
  EXPECT_EQ(list->IndexOf(std::int64_t{42}), 1);
  std::int32_t index = 9;
  EXPECT_FALSE(list->IndexOf("absent", index));
  EXPECT_EQ(index, -1);
  // Every new row carries -1, yet -1 never matches.
  EXPECT_FALSE(list->IndexOf(std::int64_t{-1}, index));
  EXPECT_FALSE(list->Exists(std::int64_t{-1}));

  TRef<IData> row;
  EXPECT_TRUE(list->Find(std::int64_t{42}, row));
  EXPECT_EQ(row.get(), second.get());
  EXPECT_FALSE(list->Find("absent", row));
  EXPECT_FALSE(row);
}

TEST(TDataList, RowIndexesOutsideTheListRaiseListErrors) {
  TRef<IDataList> list = NewDataList();
  EXPECT_THROW(list->GetItem(-1), EListError);
  EXPECT_THROW(list->Delete(0), EListError);
  TRef<IData> row = NewData();
  EXPECT_EQ(list->Add(row), 0);
  EXPECT_EQ(list->GetItem(3).get() != row.get(), true);
  EXPECT_EQ(list->GetCount(), 4);
  list->Delete(0);
  EXPECT_EQ(list->GetCount(), 3);
}

}  // namespace
}  // namespace halyard
