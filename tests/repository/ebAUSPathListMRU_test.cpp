// The most-used tests: loading from and saving to the global settings store, counting a choice,
// and the store's read and write brackets around failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "repository/ebAUSPathList.h"
#include "support/FakeStore.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Each test gets a fake settings store and a counter of open read and write brackets, whose depth
// must be back at 0 after every load or save. The fakes are members so that tests can fill them,
// make them fail and inspect them. Master supplies the heading lines that the lists under test
// copy.
class AusPathMRUTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings = MakeRef<TFakeGlobalStorage>();
    Sync = MakeRef<TCountingSync>();
    TTestServices services;
    services.GlobalStorage = Settings;
    services.StorageSync = Sync;
    StartTestFramework(services);
    Master.LoadasString(AusPathNamesLine() + "\n" + AusPathLabelsLine() +
                        "\n1,FBE,\"Full blood count\",path\n2,UEC,Electrolytes,path\n");
  }
  void TearDown() override { StopTestFramework(); }

  // The stored entries of the section in the store's order, as "key=value".
  std::vector<std::string> Stored() {
    // This reads through the store, so it fails as well while FailSection names the section.
    TStringList entries;
    Settings->ReadSectionValues(kAusPathMRUSection, entries);
    return std::vector<std::string>(entries.begin(), entries.end());
  }

  static std::vector<std::string> Lines(const TAusPathList& list) {
    std::vector<std::string> lines;
    for (std::int32_t line = 2; line < list.LineCount(); ++line) lines.push_back(list.Line(line));
    return lines;
  }

  TRef<TFakeGlobalStorage> Settings;
  TRef<TCountingSync> Sync;
  TAusPathList Master;
};

TEST_F(AusPathMRUTest, LoadsTheMastersHeadingsAndAtMostTheMaximumEntries) {
  // The use count is value 12, one past the twelve headed fields, and is read through apfDate.
  // Entry n gets the count 30 - n, so each loaded row can be told apart.
  for (int entry = 1; entry <= 25; ++entry)
    Settings->Set(kAusPathMRUSection, "k" + std::to_string(entry),
                  "k" + std::to_string(entry) + ",C" + std::to_string(entry) + ",D,,,,,,,,,," +
                      std::to_string(30 - entry));
  TAusPathMRUList list(&Master, 20);
  EXPECT_EQ(list.Count(), 20);
  EXPECT_EQ(list.Line(0), Master.Line(0));
  EXPECT_EQ(list.FieldList().Count(), 12);
  // Index 19 is the twentieth and last row loaded: entry 20, with code C20 and count 30 - 20 = 10.
  // The five entries after it are not loaded.
  list.SetItemIndex(19);
  EXPECT_EQ(list.GetFieldValue(apfCode), "C20") << "in the order the store lists them";
  EXPECT_EQ(list.GetFieldValue(apfDate), "10");
  EXPECT_EQ(Sync->Depth(), 0);

  TAusPathMRUList detached(nullptr, 20);
  EXPECT_EQ(detached.LineCount(), 0) << "without a master nothing is read";
}

TEST_F(AusPathMRUTest, AChoiceCountsOnTheRowOfItsCodeWhateverTheFilter) {
  Settings->Set(kAusPathMRUSection, "1", "1,FBE,\"Full blood count\",path,,,,,,,,,4");
  Settings->Set(kAusPathMRUSection, "2", "2,UEC,Electrolytes,path,,,,,,,,,x");
  TAusPathMRUList list(&Master, 20);
  // The filter hides the FBE row, yet the next call must still find it and not add a second one.
  list.SetFilter("Electrolytes");
  // For a known code the given line is ignored and only the count changes, here from 4 to 5.
  list.EntryChosen("FBE", "ignored");
  // The stored count x is not a number and is taken as 0, so the first choice makes it 1.
  list.EntryChosen("UEC", "ignored");
  // An unknown code adds the given line, padded with empty values up to the count, which starts at
  // 1.
  list.EntryChosen("ESR", "3,ESR,\"Sed rate\",path");
  // Codes are compared with their case, so fbe becomes a row of its own beside FBE.
  list.EntryChosen("fbe", "5,fbe,lower");
  EXPECT_EQ(Lines(list),
            (std::vector<std::string>{
                "1,FBE,\"Full blood count\",path,,,,,,,,,5", "2,UEC,Electrolytes,path,,,,,,,,,1",
                "3,ESR,\"Sed rate\",path,,,,,,,,,1", "5,fbe,lower,,,,,,,,,,1"}));
  ASSERT_EQ(list.Count(), 1) << "the view is the filter's";
  EXPECT_EQ(list.GetFieldValue(apfDate), "1") << "the current row reads its new count";
}

TEST_F(AusPathMRUTest, SavingWritesMostUsedFirstAndLoadsBackInThatOrder) {
  TAusPathMRUList list(&Master, 20);
  list.AddItem("1,FBE,Full,path,,,,,,,,,9");
  list.AddItem("2,UEC,Elec,path,,,,,,,,,10");
  list.AddItem("3,ESR,Sed,path,,,,,,,,,");
  // Padded to eight digits, 9 becomes 00000009, 10 becomes 00000010 and the empty count sorts
  // last. Without the padding, 9 would sort above 10 as text. The nine-digit count starts with a
  // digit other than zero and so comes first.
  list.AddItem("4,TSH,Thy,path,,,,,,,,,123456789");
  list.SetFilter("Sed");
  list.SaveToFramework();
  EXPECT_EQ(Stored(), (std::vector<std::string>{
                          "4=4,TSH,Thy,path,,,,,,,,,123456789", "2=2,UEC,Elec,path,,,,,,,,,10",
                          "1=1,FBE,Full,path,,,,,,,,,9", "3=3,ESR,Sed,path,,,,,,,,,"}))
      << "counts compare as eight-digit texts; a filter hides no row";
  EXPECT_EQ(Settings->UpdateCount, 1);
  EXPECT_EQ(Sync->Depth(), 0);
  TAusPathMRUList loaded(&Master, 20);
  loaded.SetItemIndex(0);
  EXPECT_EQ(loaded.GetFieldValue(apfCode), "TSH");
  EXPECT_EQ(loaded.Count(), 4);
}

// Each row is stored under its first value, and a store key names one entry, so rows that share a
// key need different ones. A number is added after a hash sign: the two empty keys become #1 and
// #2, and the second 7 becomes 7#1. The row with the higher count is written first and keeps the
// plain key.
TEST_F(AusPathMRUTest, RowsWithEqualOrEmptyKeysAreAllKept) {
  TAusPathMRUList list(&Master, 20);
  list.AddItem("\"\",A,first,,,,,,,,,,3");
  list.AddItem("\"\",B,second,,,,,,,,,,2");
  list.AddItem("7,C,third,,,,,,,,,,5");
  list.AddItem("7,D,fourth,,,,,,,,,,1");
  // An equals sign would end the key too early in the key=value form, so the store key drops it
  // and becomes ab.
  list.AddItem("a=b,E,fifth,,,,,,,,,,4");
  list.SaveToFramework();
  EXPECT_EQ(Stored(),
            (std::vector<std::string>{"7=7,C,third,,,,,,,,,,5", "ab=a=b,E,fifth,,,,,,,,,,4",
                                      "#1=\"\",A,first,,,,,,,,,,3", "#2=\"\",B,second,,,,,,,,,,2",
                                      "7#1=7,D,fourth,,,,,,,,,,1"}));
  TAusPathMRUList loaded(&Master, 20);
  // Rows are rebuilt from the stored values, not from the store keys, so a=b and the empty keys
  // return unchanged.
  EXPECT_EQ(Lines(loaded),
            (std::vector<std::string>{"7,C,third,,,,,,,,,,5", "a=b,E,fifth,,,,,,,,,,4",
                                      "\"\",A,first,,,,,,,,,,3", "\"\",B,second,,,,,,,,,,2",
                                      "7,D,fourth,,,,,,,,,,1"}));
}

TEST_F(AusPathMRUTest, SavingNoRowsEmptiesTheSection) {
  // An entry that is already stored shows that saving removes what the list no longer holds.
  Settings->Set(kAusPathMRUSection, "1", "1,FBE,x");
  TAusPathMRUList list(&Master, 20);
  list.Delete(0);
  list.SaveToFramework();
  EXPECT_TRUE(Stored().empty());
  EXPECT_EQ(Settings->UpdateCount, 1) << "the emptied section is written out";
  EXPECT_EQ(list.ItemIndex(), -1);
  EXPECT_EQ(Sync->Depth(), 0);
}

TEST_F(AusPathMRUTest, StoreFailuresCloseTheBracketAndLeaveTheListAsItWas) {
  Settings->Set(kAusPathMRUSection, "1", "1,FBE,x,,,,,,,,,,2");
  TAusPathMRUList list(&Master, 20);
  // The failure is switched on after the list has loaded, so it hits the save and, further down, a
  // second load.
  Settings->FailSection = kAusPathMRUSection;
  // This raises the count from 2 to 3 in memory only. The failed save must neither lose that
  // change nor leave a bracket open.
  list.EntryChosen("FBE", "");
  ExpectRaises<Exception>([&] { list.SaveToFramework(); }, "settings store failed");
  EXPECT_EQ(Sync->Depth(), 0);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"1,FBE,x,,,,,,,,,,3"}));
  // A constructor that fails part way must close its read bracket too, although no list object
  // results.
  ExpectRaises<Exception>([&] { TAusPathMRUList failing(&Master, 20); }, "settings store failed");
  EXPECT_EQ(Sync->Depth(), 0);
  // The failure has to be lifted before the section can be read back. The stored count is still 2,
  // so the failed save did not empty the section.
  Settings->FailSection.clear();
  EXPECT_EQ(Stored(), (std::vector<std::string>{"1=1,FBE,x,,,,,,,,,,2"}));
}

}  // namespace
}  // namespace halyard
