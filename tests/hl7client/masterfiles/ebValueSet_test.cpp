// Value-set values over their rows: the own columns, the data-type views, the constructors from
// data types, the copy rules and the clone.
#include <gtest/gtest.h>

#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7client/HL7ClientFixture.h"
#include "hl7client/masterfiles/ebValueSet.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

using TebValueSetTest = THL7ClientTest;

// A value over a free-standing row whose columns are `columns` in order.
TRef<TebValueSet> ValueWith(const std::vector<std::string>& columns) {
  // A null row makes the value create a row of its own. Columns beyond the end of `columns` stay
  // empty.
  TRef<TebValueSet> value = TebValueSet::CreateForRDT(nullptr);
  for (std::size_t column = 0; column < columns.size(); ++column)
    value->SetFieldValue(static_cast<std::int32_t>(column), columns[column]);
  return value;
}

// Key and update number convert differently: a key that is not a number throws, while an update
// number that is not a number reads as 0.
TEST_F(TebValueSetTest, OwnColumnsAndTheirConversions) {
  TRef<TebValueSet> value = ValueWith({"", "", "x"});
  value->SetValueSetName("Procedures");
  // The setter stores the name in capitals.
  EXPECT_EQ(value->asRDT()->GetField_Value(0), "PROCEDURES");
  value->SetFieldValue(0, "locations");
  // The getter also returns capitals, but the row keeps "locations" as it was written through
  // SetFieldValue. The list of raw fields below relies on that.
  EXPECT_EQ(value->GetValueSetName(), "LOCATIONS");
  EXPECT_THROW(value->GetPrimaryKey(), EConvertError) << "an empty key";
  // Digits followed by a letter are refused as a whole, not read as 7.
  value->SetFieldValue(1, "7a");
  EXPECT_THROW(value->GetPrimaryKey(), EConvertError);
  EXPECT_EQ(value->GetUpdateNumber(), 0);
  value->SetPrimaryKey(-12);
  value->SetUpdateNumber(3);
  EXPECT_EQ(value->asRDT()->GetField_Value(1), "-12");
  EXPECT_EQ(value->GetPrimaryKey(), -12);
  EXPECT_EQ(value->GetUpdateNumber(), 3);
  value->SetDescription("Dressing");
  value->SetDataType("CE");
  value->SetID("12345");
  value->SetValue1("30");
  value->SetValue2("clRed");
  const std::string fields[] = {"locations", "-12", "3", "Dressing", "CE", "12345", "30", "clRed"};
  for (std::int32_t column = 0; column < 8; ++column)
    EXPECT_EQ(value->asRDT()->GetField_Value(column), fields[column]) << column;
}

// The views are interfaces of one object over one row. What is written through one view can be
// read through another wherever their columns coincide.
TEST_F(TebValueSetTest, TheDataTypeViewsAreTheValueItself) {
  TRef<TebValueSet> value = TebValueSet::CreateForRDT(nullptr);
  EXPECT_EQ(value->asCE().get(), Supports<IHL7CE>(TRef<IebValueSet>(value)).get());
  value->SetIdentifier("PROC1");
  EXPECT_EQ(value->asPL()->GetPointOfCare(), "PROC1") << "CE and PL share column 20";
  EXPECT_EQ(value->asXCN()->GetIDNumber(), "PROC1");
  value->asHD()->SetUniversalID("1.2.3");
  EXPECT_EQ(value->GetFieldValue(41), "1.2.3");
  // A composite read is a copy of the columns.
  value->asPL()->SetFacility(MakeRef<TDefaultHD>("F", "2.3", "ISO"));
  EXPECT_EQ(value->GetFieldValue(43), "F");
  EXPECT_EQ(value->GetFieldValue(45), "ISO");
  // GetFacility builds a new object from the columns, so changing it leaves the row alone. To
  // change the facility, pass a whole HD to SetFacility.
  value->asPL()->GetFacility()->SetNameSpaceID("CHANGED");
  EXPECT_EQ(value->GetFieldValue(43), "F");
  // Members without a column read empty, also after a write.
  value->asCE()->SetOriginalText("text");
  value->asCE()->SetCodingSystemVersionID("1");
  value->asCE()->SetAlternateCodingSystemVersionID("2");
  EXPECT_EQ(value->asCE()->GetOriginalText(), "");
  EXPECT_EQ(value->asCE()->GetCodingSystemVersionID(), "");
  EXPECT_EQ(value->asCE()->GetAlternateCodingSystemVersionID(), "");
}

TEST_F(TebValueSetTest, FamilyNameExWritesTheSurnameTwice) {
  TRef<TebValueSet> value = TebValueSet::CreateForRDT(nullptr);
  TRef<IHL7FN> name = MakeRef<TDefaultFN>();
  name->SetSurname("van Dyke");
  name->SetOwnSurnamePrefix("van");
  name->SetOwnSurname("Dyke");
  name->SetSurnamePrefixFromPartner("de");
  name->SetSurnameFromPartner("Vries");
  // The surname goes to column 29, where GetFamilyName reads it, and again to column 43 at the
  // head of the detailed name parts. PL keeps its facility in column 43 too, so the two uses
  // overwrite each other within one value.
  value->SetFamilyNameEx(name);
  EXPECT_EQ(value->GetFieldValue(29), "van Dyke");
  EXPECT_EQ(value->GetFieldValue(43), "van Dyke");
  EXPECT_EQ(value->GetFieldValue(44), "van");
  EXPECT_EQ(value->GetFieldValue(47), "Vries");
  EXPECT_EQ(value->GetFamilyName(), "van Dyke");
  EXPECT_EQ(value->GetFamilyNameEx()->GetSurnameFromPartner(), "Vries");
  // The six CE parts fill neighbouring columns, from the identifier in 51 to the name of the
  // alternate coding system in 56.
  value->SetNameContext(MakeRef<TDefaultCE>("A", "B", "C", "D", "E", "F"));
  EXPECT_EQ(value->GetFieldValue(51), "A");
  EXPECT_EQ(value->GetFieldValue(56), "F");
  EXPECT_EQ(value->GetNameContext()->GetNameOfAlternateCodingSystem(), "F");
}

TEST_F(TebValueSetTest, ConstructorsFromDataTypesFillTheirColumnsOnly) {
  TRef<TebValueSet> ce =
      TebValueSet::CreateForCE(MakeRef<TDefaultCE>("ID", "Text", "SYS", "AID", "ATX", "ASYS"));
  // Pairs of column and expected text. Column 4, the data type, stays empty: the constructor does
  // not set it, so the caller has to.
  const std::pair<int, const char*> ceColumns[] = {{20, "ID"}, {21, "Text"}, {22, "SYS"},
                                                   {23, "AID"}, {24, "ATX"}, {25, ""}, {4, ""}};
  for (const auto& [column, text] : ceColumns) EXPECT_EQ(ce->GetFieldValue(column), text) << column;

  TRef<TDefaultXCN> person = MakeRef<TDefaultXCN>();
  person->SetIDNumber("0123456A");
  person->SetFamilyName("Able");
  person->SetGivenName("Ann");
  person->SetPrefix("Dr");
  TRef<TebValueSet> xcn = TebValueSet::CreateForXCN(person);
  EXPECT_EQ(xcn->GetFieldValue(20), "0123456A");
  EXPECT_EQ(xcn->GetFieldValue(29), "Able");
  EXPECT_EQ(xcn->GetFieldValue(30), "Ann");
  EXPECT_EQ(xcn->GetFieldValue(35), "");

  // The view is the value itself, so this reference keeps the value alive after the temporary
  // returned by CreateForRDT is gone.
  TRef<IHL7PL> location = TebValueSet::CreateForRDT(nullptr)->asPL();
  location->SetPointOfCare("Room 1");
  location->SetRoom("R");
  location->SetFacility(MakeRef<TDefaultHD>("F", "2.3", "ISO"));
  TRef<TebValueSet> pl = TebValueSet::CreateForPL(location);
  EXPECT_EQ(pl->GetFieldValue(20), "Room 1");
  EXPECT_EQ(pl->GetFieldValue(21), "");
  // The facility takes three columns from 43 on, which puts its universal ID in 44.
  EXPECT_EQ(pl->GetFieldValue(44), "2.3");
}

// Columns 0, 1, 2, 4 and 5 (set name, key, update number, data type and owner) identify the
// destination. They are neither copied nor counted as a difference, so a source that differs only
// there leaves the destination untouched.
TEST_F(TebValueSetTest, CopyToCopiesContentButKeepsTheDestinationsIdentity) {
  const std::vector<std::string> base = {"EQUIPMENT", "4", "2", "Trolley", "CE", "", "v1"};
  struct Case {
    std::int32_t Column;  // the column in which the source differs
    bool Copies;
  };
  const Case cases[] = {{0, false}, {1, false}, {2, false}, {4, false}, {5, false},
                        {3, true},  {6, true},  {20, true}};
  for (const Case& c : cases) {
    // Both marks are tried because a copy treats them differently: an unchanged value becomes
    // edited, while an added one has to stay added, as it has not been saved yet.
    for (TebValueSetStatus status : {vsUnchanged, vsAdded}) {
      SCOPED_TRACE(std::to_string(c.Column) + " status " + std::to_string(status));
      TRef<TebValueSet> source = ValueWith(base);
      TRef<TebValueSet> dest = ValueWith(base);
      dest->SetStatus(status);
      // Key and update number are read back as numbers, so these two columns get a digit instead
      // of a word.
      source->SetFieldValue(c.Column, c.Column == 1 || c.Column == 2 ? "9" : "other");
      // Comparing the whole segment text catches a change in whichever column it happens.
      const std::string before = Supports<IHL7Segment>(dest->asRDT())->GetSegmentString();
      // The result tells whether anything was copied, which is false when the content is already
      // equal.
      EXPECT_EQ(source->CopyTo(dest), c.Copies);
      if (!c.Copies) {
        EXPECT_EQ(Supports<IHL7Segment>(dest->asRDT())->GetSegmentString(), before);
        EXPECT_EQ(dest->GetStatus(), status);
        continue;
      }
      EXPECT_EQ(dest->GetFieldValue(c.Column), "other");
      EXPECT_EQ(dest->GetValueSetName(), "EQUIPMENT");
      EXPECT_EQ(dest->GetPrimaryKey(), 4);
      EXPECT_EQ(dest->GetStatus(), status == vsUnchanged ? vsEdited : vsAdded);
    }
  }
  // Name, key, update number, owner and data type stay the destination's.
  TRef<TebValueSet> source = ValueWith({"A", "1", "1", "Gloves", "XCN", "p1", "x"});
  TRef<TebValueSet> dest = ValueWith({"B", "2", "5", "Mask", "CE", "p2"});
  EXPECT_TRUE(source->CopyTo(dest));
  const std::string expected[] = {"B", "2", "5", "Gloves", "CE", "p2", "x"};
  for (std::int32_t column = 0; column < 7; ++column)
    EXPECT_EQ(dest->GetFieldValue(column), expected[column]) << column;
  EXPECT_EQ(ValueSetContentDigest(ValueWith({"A", "1", "2"})->asRDT()),
            "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(TebValueSetTest, AClonesRowIsItsOwn) {
  TRef<TebValueSet> value = ValueWith({"EQUIPMENT", "4", "2", "Trolley", "CE"});
  value->SetSavedDesc("{GUID}");
  value->SetStatus(vsEdited);
  value->SetDeleted(true);
  // The clone takes over the columns and the saved description but starts unchanged and not
  // deleted, whatever marks the original carries.
  TRef<IebValueSet> clone = value->Clone();
  EXPECT_EQ(clone->GetDescription(), "Trolley");
  EXPECT_EQ(clone->GetSavedDesc(), "{GUID}");
  EXPECT_EQ(clone->GetStatus(), vsUnchanged);
  EXPECT_FALSE(clone->GetDeleted());
  // Writing to the clone and reading the original shows that the row was copied and is not shared.
  clone->SetDescription("Cart");
  EXPECT_EQ(value->GetDescription(), "Trolley");
}

// A value made over an existing row works on that row directly, so its setters change the message
// the row belongs to.
TEST_F(TebValueSetTest, AValueOverAReplyRowWritesIntoTheReply) {
  THL7ComboBase reply;
  reply.LoadFromString("MSH|^~\\&|SRV|FAC||C|20240601||MFR^M05|R1|P|2.3.1\r"
                       "RDT|LOCATIONS|3|1|Room 1|PL\r");
  // Segment 0 is the MSH line, so the RDT row is segment 1.
  TRef<TebValueSet> value = TebValueSet::CreateForRDT(Supports<IRDT>(reply.HL7Decoder().GetSegment(1)));
  value->SetDescription("Room 2");
  EXPECT_NE(reply.AsString().find("RDT|LOCATIONS|3|1|Room 2|PL"), std::string::npos)
      << reply.AsString();
}

}  // namespace
}  // namespace halyard
