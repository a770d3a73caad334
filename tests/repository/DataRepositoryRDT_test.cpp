// Repository rows as RDT segments, lists of rows and the order-code view.
#include "repository/DataRepositoryRDT.h"

#include <gtest/gtest.h>

#include "RepositoryFixture.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/HL7RDTIntf.h"
#include "repository/RepositoryExceptions.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

using DataRepositoryRDTTest = RepositoryTest;

// Replaces the whole text of a new row. The text is not checked here, so tests can also build rows
// with a bad key or date and ask Valid() about them.
TRef<IDataRepositoryRDT> RowOf(const std::string& text) {
  TRef<IDataRepositoryRDT> row = NewDataRepositoryRDTForKey(0);
  row->SetAsString(text);
  return row;
}

TEST_F(DataRepositoryRDTTest, NewRowHoldsItsKeyAndAnEmptyDeleteDate) {
  TRef<IDataRepositoryRDT> row = NewDataRepositoryRDTForKey(0);
  // Field 0 is the key and field 1 the delete date. Values start at field 2 but are numbered from
  // 0, and Count() counts just the values, so a new row has none.
  EXPECT_EQ(row->RDT()->GetField_Value(0), "0");
  EXPECT_EQ(row->RDT()->GetField_Value(1), "");
  EXPECT_EQ(row->Count(), 0);
  EXPECT_EQ(row->Add("first"), 0);
  EXPECT_EQ(row->Add(42), 1);
  // Add calls return the index of the new value. The time is written down to the minute,
  // 202602030405, as its seconds are zero.
  EXPECT_EQ(row->AddDateTime(EncodeDateTime(2026, 2, 3, 4, 5, 0, 0)), 2);
  EXPECT_EQ(row->AsString(), "RDT|0||first|42|202602030405");
  row->SetValue(0, "changed");
  EXPECT_EQ(row->GetValue(0), "changed");
  row->SetDeleteDate(EncodeDate(2026, 1, 1));
  EXPECT_EQ(row->AsString(), "RDT|0|20260101|changed|42|202602030405");
  EXPECT_EQ(row->DeleteDate(), EncodeDate(2026, 1, 1));
  // Zero clears the field instead of writing a date for day zero, and an empty field reads back as
  // 0.
  row->SetDeleteDate(0);
  EXPECT_EQ(row->RDT()->GetField_Value(1), "");
  EXPECT_EQ(row->DeleteDate(), 0.0);
  // Keys are handed out in sequence, so the row made next without a key of its own gets the
  // following number.
  const std::int32_t key = row->NewKey();
  EXPECT_EQ(row->Key(), key);
  EXPECT_EQ(NewDataRepositoryRDT()->Key(), key + 1);
}

TEST_F(DataRepositoryRDTTest, RowsOutsideTheLayoutRaiseOrReadInvalid) {
  struct Case {
    const char* text;
    bool valid;
    const char* keyError;         // null: the key reads
    const char* deleteDateError;  // null: the delete date reads
  };
  // A delete date may be empty, an HL7 time with zone or a day-first date. Key and date are read
  // independently, so a bad date still leaves the key readable, and the reverse.
  const Case cases[] = {
      {"RDT|5||a", true, nullptr, nullptr},
      {"RDT|5|20260101120000+1000|a", true, nullptr, nullptr},
      {"RDT|5|15/06/2026 10:00|a", true, nullptr, nullptr},
      {"RDT|abc||a", false, kRDTUnableToGetKey, nullptr},
      {"RDT|5|yesterday|a", false, nullptr, kRDTUnableToGetDeleteDate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TRef<IDataRepositoryRDT> row = RowOf(c.text);
    EXPECT_EQ(row->Valid(), c.valid);
    if (c.keyError)
      ExpectRaises<EDataRepositoryRDT>([&] { row->Key(); }, c.keyError);
    else
      EXPECT_EQ(row->Key(), 5);
    if (c.deleteDateError)
      ExpectRaises<EDataRepositoryRDT>([&] { row->DeleteDate(); }, c.deleteDateError);
    // Filled beforehand to show that Retrieve clears the output when it returns false, both for an
    // invalid row and for an index past the end.
    std::string value = "stale";
    EXPECT_EQ(row->Retrieve(0, value), c.valid);
    EXPECT_EQ(value, c.valid ? "a" : "");
    EXPECT_FALSE(row->Retrieve(1, value));
    EXPECT_EQ(value, "");
  }
  TRef<IDataRepositoryRDT> row = RowOf("RDT|5||a");
  ExpectRaises<EDataRepositoryRDT>([&] { row->GetValue(1); }, kRDTFieldCountIncorrect);
  // Values start at field 2, so index -1 would reach the delete date if it were not refused.
  // SetValue refuses negative indexes in the same way.
  ExpectRaises<EDataRepositoryRDT>([&] { row->GetValue(-1); }, kRDTFieldCountIncorrect);
  ExpectRaises<EDataRepositoryRDT>([&] { row->SetValue(-3, "x"); }, kRDTFieldCountIncorrect);
  // The argument is the number of values the row must have. This row has one, so 1 passes and 2
  // does not.
  EXPECT_TRUE(row->Valid(1));
  EXPECT_FALSE(row->Valid(2));
}

TEST_F(DataRepositoryRDTTest, ListsFindTheirRowsAgainWhenTheMessageChanges) {
  THL7ComboBase source;
  // The segments are MSH 0, RDF 1, the three RDT rows 2 to 4 and DSC 5. Only the RDT segments
  // count as rows, hence 3.
  source.LoadFromString("MSH|^~\\&|A\rRDF|1|Code^ST\rRDT|1||a\rRDT|2||b\rRDT|3||c\rDSC|9\r");
  TRef<IRDTList> list = NewRDTList();
  EXPECT_EQ(list->Count(), 0);
  EXPECT_FALSE(list->GetRDT(0));
  EXPECT_EQ(list->Load(source.HL7Decoder()), 3);
  EXPECT_EQ(list->GetRDT(2)->GetField_Value(2), "c");
  EXPECT_FALSE(list->GetRDT(3));
  TRef<IRDTListAccess> access = Supports<IRDTListAccess>(list);
  // Changes the message behind the list's back. Segment 5 is the DSC, so once it is gone the new
  // RDT follows directly on the other rows.
  access->GetHL7Combo().HL7Decoder().DeleteSegment(5);
  access->GetHL7Combo().HL7Decoder().AddNewSegmentFromString("RDT", "RDT|4||d");
  EXPECT_EQ(list->Count(), 4) << "the changed message is indexed again";
  EXPECT_EQ(list->GetRDT(3)->GetField_Value(2), "d");

  TRef<IDataRepositoryRDTList> rows = NewDataRepositoryRDTList();
  EXPECT_EQ(rows->Load(list), 4);
  // Row 1 is the second one, "b". Changing the row handed out must not reach the stored one.
  TRef<IDataRepositoryRDT> copy = rows->GetRDT(1);
  copy->SetValue(0, "changed");
  EXPECT_EQ(rows->GetRDT(1)->GetValue(0), "b") << "rows handed out are copies";
  list->Clear();
  EXPECT_EQ(list->Count(), 0);
}

TEST_F(DataRepositoryRDTTest, OrderCodesTakeTheCodeOfTheRowsCodingSystem) {
  // Values: 0 text, 1 second text, 3 preparation, 5 primary, 6 alternate, 7.. codes.
  const std::string codes = "S1|S2|S3|L1|A1|SP|I1|I2|IO|M1|SO|Q1|MA|ME|DO";
  struct Case {
    const char* name;
    std::string row;
    bool found;
    const char* identifier;
    const char* system;
    const char* alternate;
    const char* alternateSystem;
  };
  // Each system name picks one fixed value: LOINC takes value 10 (L1), SCT value 7 (S1), Docle
  // value 21 (DO). Names match without regard to case but are returned as spelled in the row. A
  // primary without a code fails the row; an alternate without one is merely left blank.
  const Case cases[] = {
      {"lower-case LOINC", "RDT|1||Glucose|G2||Fast||loinc|SCT|" + codes, true, "L1", "loinc",
       "S1", "SCT"},
      {"empty alternate code", "RDT|1||Glucose|G2||Fast||AUSPATH|Docle|" +
                                   codes.substr(0, codes.rfind('|') + 1),
       true, "A1", "AUSPATH", "", ""},
      {"unknown alternate", "RDT|1||Glucose|G2||Fast||Sonic|Other|" + codes, true, "SO", "Sonic",
       "", ""},
      {"unknown primary", "RDT|1||Glucose|G2||Fast||Other|SCT|" + codes, false, "", "", "", ""},
      {"too few values", "RDT|1||Glucose|G2||Fast|", false, "", "", "", ""},
      {"primary code beyond the row", "RDT|1||Glucose|G2||Fast||Docle", false, "", "", "", ""},
      {"not a valid row", "RDT|x||Glucose|G2||Fast||SCT|SCT|" + codes, false, "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRef<IOrderCodeCE> orderCode;
    ASSERT_EQ(OrderCodeCEFromRow(RowOf(c.row), orderCode), c.found);
    if (!c.found) continue;
    TRef<IHL7CE> ce = orderCode->CE();
    EXPECT_EQ(orderCode->Preparation(), "Fast");
    EXPECT_EQ(ce->GetIdentifier(), c.identifier);
    EXPECT_EQ(ce->GetText(), "Glucose");
    EXPECT_EQ(ce->GetNameOfCodingSystem(), c.system);
    EXPECT_EQ(ce->GetAlternateIdentifier(), c.alternate);
    EXPECT_EQ(ce->GetNameOfAlternateCodingSystem(), c.alternateSystem);
    // The text is repeated for the alternate only if there is an alternate code. Dereferencing the
    // expected string tests its first character, which is the terminator when it is empty.
    EXPECT_EQ(ce->GetAlternateText(), *c.alternate ? "Glucose" : "");
  }
  // Reads value 1, the second text. A row too short for it and a null row both give an empty
  // string.
  EXPECT_EQ(OrderCodeSecondValue(RowOf("RDT|1||Glucose|G2")), "G2");
  EXPECT_EQ(OrderCodeSecondValue(RowOf("RDT|1||Glucose")), "");
  EXPECT_EQ(OrderCodeSecondValue(nullptr), "");
  TRef<IRDT> rdt;
  // Value 5 is "LN" here, which picks value 10 just as "loinc" does, and the name is again kept as
  // written.
  THL7ComboBase::SegmentFromString("RDT", "RDT|1||T|||P||LN||" + codes, rdt);
  TRef<IOrderCodeCE> fromRDT = RDTToOrderCodeCE(rdt);
  ASSERT_TRUE(fromRDT);
  EXPECT_EQ(fromRDT->CE()->GetIdentifier(), "L1");
  TRef<IHL7CE> ce;
  EXPECT_TRUE(OrderCodeRowToCE(DataRepositoryRDTFromRDT(rdt), ce));
  EXPECT_EQ(ce->GetNameOfCodingSystem(), "LN");
}

}  // namespace
}  // namespace halyard
