// The in-memory client table: the change log's statuses, original values and order, logging
// switched off, merging, search, typed values from text, and the packet that carries the content.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collections/CollectionsExceptions.h"
#include "collections/ebClientTable.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Runs a client table of one integer and one text field through editing, its change log, closing
// and copying, and checks how text becomes typed values. The fixture fills three rows with logging
// off, so each test begins with data but an empty log. A change goes through Append or Edit, then
// the field values, then Post, and acts on the current record, which SetRecNo selects by a number
// counted from zero. Delta then reports the logged rows with their status and their original and
// current values.
class ClientTableTest : public ::testing::Test {
 protected:
  // The fields must be defined before CreateDataSet, and logging goes back on just after the rows
  // are in. Otherwise the three rows would be logged as inserts and the counts in the tests would
  // be off.
  void SetUp() override {
    FTable.AddFieldDef("ID", TFieldType::ftInteger);
    FTable.AddFieldDef("Name", TFieldType::ftWideString, 40);
    FTable.CreateDataSet();
    FTable.SetLogChanges(false);
    for (const char* name : {"one", "two", "three"}) AddRow(name);
    FTable.SetLogChanges(true);
  }
  void AddRow(const std::string& name) {
    FTable.Append();
    // Relies on RecordCount leaving out the appended row until it is posted: with three rows
    // present the new ID is 4.
    FTable.SetAsString(0, std::to_string(FTable.RecordCount() + 1));
    FTable.SetAsString(1, name);
    FTable.Post();
  }
  // Flattens an ID and name pair for comparison and shows a null ID as "null". With fewer than two
  // values, at() throws instead of reading past the end.
  std::vector<std::string> Names(const std::vector<TVariant>& values) {
    return {values.at(0).VType == varNull ? "null" : std::to_string(values.at(0).Int),
            values.at(1).Text};
  }

  TClientTable FTable;
};

TEST_F(ClientTableTest, RowsFilledWithLoggingOffAreNoChanges) {
  EXPECT_EQ(FTable.RecordCount(), 3);
  EXPECT_EQ(FTable.ChangeCount(), 0);
  EXPECT_EQ(FTable.Locate(1, "two"), 1);
  // The searched text is given as a string even for the integer field. Text fields are matched
  // with their case, so "TWO" is not found.
  EXPECT_EQ(FTable.Locate(0, "3"), 2);
  EXPECT_EQ(FTable.Locate(1, "TWO"), -1);
}

TEST_F(ClientTableTest, TheLogKeepsStatusesOriginalValuesAndTheOrderOfFirstChange) {
  FTable.SetRecNo(2);
  FTable.Edit();
  FTable.SetAsString(1, "THREE");
  FTable.Post();
  AddRow("four");
  // Deleting row 0 moves the others up, so the row called THREE goes from record 2 to record 1.
  // That is why it is looked up by name for its second edit.
  FTable.SetRecNo(0);
  FTable.Delete();
  // A second edit of the modified row keeps its first original values and its place.
  FTable.SetRecNo(FTable.Locate(1, "THREE"));
  FTable.Edit();
  FTable.SetAsString(0, "33");
  FTable.Post();

  EXPECT_EQ(FTable.ChangeCount(), 3);
  // The log follows first changes, not row positions: THREE, then four, then the deletion of one.
  // The second edit adds no entry of its own; it turns the current ID into 33 while the original
  // stays 3.
  const std::vector<TDeltaRecord> delta = FTable.Delta();
  ASSERT_EQ(delta.size(), 3u);
  EXPECT_EQ(delta[0].Status, TUpdateStatus::usModified);
  EXPECT_EQ(Names(delta[0].Original), (std::vector<std::string>{"3", "three"}));
  EXPECT_EQ(Names(delta[0].Current), (std::vector<std::string>{"33", "THREE"}));
  EXPECT_EQ(delta[0].Changed, (std::vector<bool>{true, true}));
  EXPECT_EQ(delta[1].Status, TUpdateStatus::usInserted);
  EXPECT_EQ(Names(delta[1].Current), (std::vector<std::string>{"4", "four"}));
  EXPECT_EQ(delta[2].Status, TUpdateStatus::usDeleted);
  EXPECT_EQ(Names(delta[2].Original), (std::vector<std::string>{"1", "one"}));

  // Merging empties the log and keeps the rows as they stand: three, plus one inserted, less one
  // deleted.
  FTable.MergeChangeLog();
  EXPECT_EQ(FTable.ChangeCount(), 0);
  EXPECT_TRUE(FTable.Delta().empty());
  EXPECT_EQ(FTable.RecordCount(), 3);
}

TEST_F(ClientTableTest, ChangesToNewRowsStayInsertsAndDeletingThemLeavesNoTrace) {
  AddRow("four");
  // Works on the row just added, because posting leaves it the current record. Since it is still
  // an insert, editing it must not turn it into a modification, and deleting it cancels the entry.
  FTable.Edit();
  FTable.SetAsString(1, "FOUR");
  FTable.Post();
  ASSERT_EQ(FTable.Delta().size(), 1u);
  EXPECT_EQ(FTable.Delta()[0].Status, TUpdateStatus::usInserted);
  FTable.Delete();
  EXPECT_EQ(FTable.ChangeCount(), 0);
  // A modified row that is deleted is logged with its original values.
  FTable.SetRecNo(0);
  FTable.Edit();
  FTable.SetAsString(1, "ONE");
  FTable.Post();
  FTable.Delete();
  ASSERT_EQ(FTable.Delta().size(), 1u);
  EXPECT_EQ(FTable.Delta()[0].Status, TUpdateStatus::usDeleted);
  EXPECT_EQ(Names(FTable.Delta()[0].Original), (std::vector<std::string>{"1", "one"}));
  // Only fields whose value moved count as changed.
  FTable.SetRecNo(0);
  FTable.Edit();
  // With "one" deleted, record 0 is now "two", whose ID is already 2. Writing the same value again
  // leaves the first flag false. The earlier deletion keeps its place in the log, so this change
  // is entry 1.
  FTable.SetAsString(0, "2");
  FTable.SetAsString(1, "new");
  FTable.Post();
  ASSERT_EQ(FTable.Delta().size(), 2u);
  EXPECT_EQ(FTable.Delta()[1].Status, TUpdateStatus::usModified);
  EXPECT_EQ(FTable.Delta()[1].Changed, (std::vector<bool>{false, true}));
}

// Closing and dropping are separate steps: Close leaves the rows for the next Open, whereas
// SetDataNull discards them and closes the table as well. The field definitions outlast both.
TEST_F(ClientTableTest, AClosedTableKeepsItsRowsUntilItsDataIsDropped) {
  FTable.Close();
  EXPECT_FALSE(FTable.Active());
  EXPECT_TRUE(FTable.HasData());
  FTable.Open();
  EXPECT_EQ(FTable.RecordCount(), 3);
  FTable.SetDataNull();
  EXPECT_FALSE(FTable.Active());
  FTable.Open();  // nothing to fetch from: an empty table of the same fields
  EXPECT_EQ(FTable.RecordCount(), 0);
  EXPECT_EQ(FTable.FieldCount(), 2);
}

TEST_F(ClientTableTest, ThePacketCarriesRowsAndLogIntoAnotherTable) {
  AddRow("four");
  TClientTable copy;
  // The receiving table has no fields of its own, so the definitions must arrive with the packet,
  // down to the text size of 40. The unmerged insert travels too, which gives one logged change.
  copy.SetData(FTable.Data());
  EXPECT_EQ(copy.RecordCount(), 4);
  EXPECT_EQ(copy.ChangeCount(), 1);
  EXPECT_EQ(copy.FieldDefs()[1].Size, 40);
  copy.SetRecNo(3);
  EXPECT_EQ(copy.AsString(1), "four");
}

// Text is parsed on writing and formatted on reading, so it may come back in another form: "true"
// returns as "True". The blob text contains a zero byte, and its length is passed explicitly
// because a plain literal would end there.
TEST(ClientTableValues, TextIsReadByTheFieldsType) {
  TClientTable table;
  table.AddFieldDef("I", TFieldType::ftInteger);
  table.AddFieldDef("F", TFieldType::ftFloat);
  table.AddFieldDef("B", TFieldType::ftBoolean);
  table.AddFieldDef("D", TFieldType::ftDateTime);
  table.AddFieldDef("S", TFieldType::ftWideString);
  table.AddFieldDef("M", TFieldType::ftBlob);
  table.CreateDataSet();
  table.Append();
  struct Case {
    int Field;
    std::string Text;
    std::string Back;
  } cases[] = {
      {0, "-42", "-42"},
      {1, "2.5", "2.5"},
      {2, "true", "True"},
      {3, "01/02/2024 13:14:15", "01/02/2024 13:14:15"},
      {4, "", ""},
      {5, std::string("\0\1x", 3), std::string("\0\1x", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Field);
    table.SetAsString(c.Field, c.Text);
    EXPECT_EQ(table.AsString(c.Field), c.Back);
  }
  EXPECT_FALSE(table.IsNull(4));  // empty text is a value for text fields
  // For a number, empty text means null. The text field just above treats the same input as a
  // value. Text that cannot be converted raises instead of becoming null.
  table.SetAsString(0, "");
  EXPECT_TRUE(table.IsNull(0));
  EXPECT_THROW(table.SetAsString(0, "x"), EConvertError);
  EXPECT_THROW(table.SetAsString(2, "maybe"), EConvertError);
  ExpectRaises<EClientTableError>([&] { table.FieldIndex("Nope"); }, "Field 'Nope' not found");
  EXPECT_EQ(table.FieldIndex("i"), 0);
}

// The numeric values are pinned as well as the names, so adding or moving an enumerator in between
// shows up here. Type names must match in case, unlike the field names in the test above.
TEST(ClientTableValues, FieldTypesAreNamedInTheClassLibrarysOrder) {
  EXPECT_STREQ(FieldTypeName(TFieldType::ftUnknown), "ftUnknown");
  EXPECT_EQ(static_cast<int>(TFieldType::ftWideString), 24);
  EXPECT_EQ(static_cast<int>(TFieldType::ftSingle), 51);
  TFieldType type = TFieldType::ftUnknown;
  EXPECT_TRUE(TryFieldTypeFromName("ftTimeStamp", type));
  EXPECT_EQ(type, TFieldType::ftTimeStamp);
  EXPECT_FALSE(TryFieldTypeFromName("fttimestamp", type));
  EXPECT_FALSE(TryFieldTypeFromName("ST", type));
  TClientTable table;
  ExpectRaises<EClientTableError>([&] { table.AddFieldDef("C", TFieldType::ftCursor); },
                                  "Field type ftCursor is not supported");
}

}  // namespace
}  // namespace halyard
