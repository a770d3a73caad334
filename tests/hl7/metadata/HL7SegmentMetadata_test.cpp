// The common shape of the segment metadata: the tag vocabulary, the text carrier, the look-up of
// a field name for a set of tags, the filtered path lists and the set of catalogues.
#include <gtest/gtest.h>

#include <string>

#include "core/Exception.h"
#include "hl7/HL7Asserts.h"
#include "hl7/metadata/HL7MSHMessageObjects_MD.h"
#include "hl7/metadata/HL7MetadataModelFake.h"
#include "hl7/metadata/HL7SegmentMetadataSet.h"
#include "hl7/metadata/HL7ZDLMessageObjects_MD.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

using DT = THL7DataType;

// The ordinals are pinned as well as the names, because the look-up tries a set's tags in
// enumeration order. Inserting a tag in the middle shifts all later ordinals: one added before
// dtXCNList would move it from 40 to 41 and break its row here. The rows run from 0 to 58, the
// first and last of the 59 tags.
TEST(HL7SegmentMetadata, TagsKeepTheirOrderNamesAndSixtyFourBitSet) {
  EXPECT_EQ(kEnumCount<THL7DataType>, 59);
  struct Case {
    int ordinal;
    const char* name;
  } cases[] = {{0, "dtHL7Null"},
               {1, "dtHL7All"},
               {2, "dtHL7ST"},
               {30, "dtHL7CM_TQ2"},
               {32, "dtHL7OrderSequence"},
               {40, "dtXCNList"},
               {49, "dtDisplay"},
               {55, "dtHL7ListFilter"},
               {58, "dtHL7SAD"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DataTypeName(static_cast<DT>(c.ordinal)), c.name);
    EXPECT_EQ(static_cast<int>(StrToDataType(c.name)), c.ordinal);
  }
  // Names are matched without regard to case on the way in, and an unknown name raises an
  // assertion that quotes it instead of returning dtHL7Null.
  EXPECT_EQ(StrToDataType("DTHL7xcn"), DT::dtHL7XCN);
  ExpectAssertion([] { StrToDataType("dtHL7Nothing"); }, "Did not find datatype: dtHL7Nothing");
  // The last tag has ordinal 58, which does not fit a 32-bit mask. The set is given just that tag,
  // and ordinal 0 must stay out of it.
  THL7DataTypes high{DT::dtHL7SAD};
  EXPECT_TRUE(high.Contains(DT::dtHL7SAD));
  EXPECT_FALSE(high.Contains(DT::dtHL7Null));
  EXPECT_EQ(kEnumCount<THL7SegmentType>, 16);
}

// The argument of GetSimpleTypeValue asks for the header. It is put before the value with one
// space, so "Smith" with "Name:" reads "Name: Smith", while an empty value yields an empty text
// and no bare "Name:". After SetSimpleTypeValue the read without header gives just the new value.
TEST(HL7SegmentMetadata, TextCarrierJoinsHeaderOnlyToAValue) {
  struct Case {
    const char* value;
    const char* header;
    const char* text;
  } cases[] = {
      {"Smith", "", "Smith"}, {"Smith", "Name:", "Name: Smith"}, {"", "Name:", ""}, {"", "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + "|" + c.header);
    TRef<IHL7SimpleTypes> carrier = TSimpleHL7DataType::CreateValued(c.value, c.header);
    EXPECT_EQ(carrier->GetSimpleTypeValue(true), c.text);
    carrier->SetSimpleTypeValue("new");
    EXPECT_EQ(carrier->GetSimpleTypeValue(false), "new");
  }
}

// The whole input has to equal one of the accepted words. " M" fails because nothing is trimmed,
// "MA" because a prefix is not enough, and "M,F" because the input is not split at the comma.
// Whatever does not match gives an empty word, with no default gender. SexToText has to agree with
// GenderWord on every row.
TEST(HL7SegmentMetadata, GenderWordMatchesWholeItemsWithoutCase) {
  struct Case {
    const char* sex;
    const char* word;
  } cases[] = {{"M", "he"},       {"male", "he"},   {"Boy", "he"},   {"MAN", "he"}, {"f", "she"},
               {"FEMALE", "she"}, {"woman", "she"}, {"GIRL", "she"}, {"", ""},      {"U", ""},
               {" M", ""},        {"MA", ""},       {"M,F", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sex);
    EXPECT_EQ(GenderWord(c.sex, "he", "she"), c.word);
    EXPECT_EQ(SexToText(c.sex, "he", "she"), c.word);
  }
}

TEST(HL7SegmentMetadata, BaseNeedsAModel) {
  ExpectAssertion([] { TZDLMetaData metadata(nullptr); }, "Assertion failure");
}

// Model is declared before the two catalogues because members are initialised in declaration order
// and both constructors take its pointer. The message holds an MSH and no ZDL. That is enough for
// the ZDL tests, since they ask for names and indexes and never read a field.
class MetadataLookUp : public ::testing::Test {
 protected:
  TRef<TFakeMetadataModel> Model = MakeRef<TFakeMetadataModel>("MSH|^~\\&|APP\r");
  TMSHMetaData MSH{Model.get()};
  TZDLMetaData ZDL{Model.get()};
};

// A name is tried under each tag of the set and then as a text path. "Practice_name" with
// {dtHL7CE} therefore still reaches 123, its text entry. "Current_Billing_Account_Number" is
// registered under dtHL7EI without a text entry, so {dtHL7ST} fails while {dtHL7EI} and {dtHL7All}
// both give 5.
TEST_F(MetadataLookUp, TagsAndTheTextFallback) {
  struct Case {
    TSegmentMetadataBase* metadata;
    THL7DataTypes set;
    const char* name;
    int index;  // -1: "Invalid datatype for Field: "
  } cases[] = {
      // "dtHL7ST" paths are found with any set, even an empty one.
      {&ZDL, {DT::dtHL7CE}, "Practice_name", 123},
      {&ZDL, {}, "Key_name", 97},
      // Case is ignored, in the name and in the set's tag.
      {&ZDL, {DT::dtHL7ST}, "KEY_NAME", 97},
      {&ZDL, {DT::dtHL7EI}, "current_billing_account_number", 5},
      {&ZDL, {DT::dtHL7ST}, "Current_Billing_Account_Number", -1},
      {&ZDL, {DT::dtHL7All}, "Current_Billing_Account_Number", 5},
      {&ZDL, {DT::dtHL7ST}, "Default_Tunnel_XCN", 400},
      // A composite needs its tag; its components are text.
      {&MSH, {DT::dtHL7HD}, "Sending_Application", 2},
      {&MSH, {DT::dtHL7ST}, "Sending_Application", -1},
      {&MSH, {DT::dtHL7ST}, "Sending_Application.NameSpaceID", 3},
      // The ID, TS and NM fields of MSH have no "dtHL7ST:" twin.
      {&MSH, {DT::dtHL7ST}, "Accept_Acknowledgement_Type", -1},
      {&MSH, {DT::dtHL7ID}, "Accept_Acknowledgement_Type", 52},
      {&MSH, {DT::dtHL7ST}, "Date_of_Message", -1},
      {&MSH, {DT::dtHL7TS, DT::dtHL7ST}, "Date_of_Message", 18},
      {&MSH, {DT::dtHL7ST}, "Sequence_Number", -1},
      {&MSH, {DT::dtHL7NM}, "Sequence_Number", 50},
      {&MSH, {DT::dtHL7All}, "Country_Code", 54},
      {&MSH, {DT::dtHL7All}, "No_Such_Field", -1},
      {&MSH, {DT::dtHL7ST}, "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.index >= 0) {
      EXPECT_EQ(c.metadata->FieldMetadataIndex(c.set, c.name), c.index);
    } else {
      // The assertion quotes the name as the caller passed it, and for the empty name the message
      // ends right after the colon and space.
      ExpectAssertion([&] { c.metadata->FieldMetadataIndex(c.set, c.name); },
                      std::string("Invalid datatype for Field: ") + c.name);
    }
  }
}

// A path's position in the sorted list is not its index. The index is stored with the entry and
// fetched by MetadataIndexOf, so the two sides reach the same number by different ways. A path
// registered twice with different indexes would fail here.
TEST_F(MetadataLookUp, EveryRegisteredPathFindsItsOwnIndex) {
  for (TSegmentMetadataBase* metadata :
       {static_cast<TSegmentMetadataBase*>(&MSH), static_cast<TSegmentMetadataBase*>(&ZDL)}) {
    const TStringList& paths = metadata->Metadata();
    for (int position = 0; position < paths.Count(); ++position) {
      const std::string& path = paths[position];
      SCOPED_TRACE(path);
      const std::size_t colon = path.find(':');
      // StrToDataType asserts on an unknown tag, so this line also checks the spelling of the tag
      // in front of every registered path.
      THL7DataTypes set{StrToDataType(path.substr(0, colon))};
      EXPECT_EQ(metadata->FieldMetadataIndex(set, path.substr(colon + 1)),
                TSegmentMetadataBase::MetadataIndexOf(paths, position));
    }
  }
}

// Matches are appended to the caller's list, which is not cleared: "kept" stays at 0, followed by
// one dtHL7FT name and three dtHL7NM names, five in all. The names come without their tag.
TEST_F(MetadataLookUp, FilteredMetadataAddsFieldNamesOfTheSetInListOrder) {
  TStringList names;
  names.Add("kept");
  ZDL.FilteredMetadata({DT::dtHL7NM, DT::dtHL7FT}, names);
  // This has to be ASSERT, because the lines below index the list up to 4.
  ASSERT_EQ(names.Count(), 5);
  EXPECT_EQ(names[0], "kept");
  // Sorted by the whole path: "dtHL7FT:" before "dtHL7NM:".
  EXPECT_EQ(names[1], "PGP_Public_Key");
  EXPECT_EQ(names[2], "KeyIDA");
  EXPECT_EQ(names[3], "KeyIDB");
  EXPECT_EQ(names[4], "Version_Number");

  TStringList all;
  ZDL.FilteredMetadata({DT::dtHL7All}, all);
  EXPECT_EQ(all.Count(), 165);

  // Without a colon an entry cannot be split into tag and name, and the filter asserts even when
  // the set is dtHL7All. SetMetadata replaces the paths of this fixture's ZDL, which is built anew
  // for each test.
  TStringList bad;
  bad.AddObject("NoColon", nullptr);
  ZDL.SetMetadata(bad);
  ExpectAssertion([&] { ZDL.FilteredMetadata({DT::dtHL7All}, names); }, "Assertion failure");
}

// The index travels in the object pointer of each list entry, as a plain integer cast to a pointer
// and never dereferenced. With "Alpha" under two tags, {CE, ST} gives 8 because dtHL7ST is ordinal
// 2 and comes before dtHL7CE, whatever order the set is written in. {XCN} matches no entry and
// falls back to the text path, also 8.
TEST_F(MetadataLookUp, WrittenMetadataReplacesThePaths) {
  TStringList paths;
  paths.AddObject("dtHL7CE:Alpha", reinterpret_cast<void*>(std::intptr_t{7}));
  paths.AddObject("dtHL7ST:Alpha", reinterpret_cast<void*>(std::intptr_t{8}));
  ZDL.SetMetadata(paths);
  EXPECT_EQ(ZDL.Metadata().Count(), 2);
  // The first tag of the set in the enumeration's order wins, then the text fallback.
  EXPECT_EQ(ZDL.FieldMetadataIndex({DT::dtHL7CE, DT::dtHL7ST}, "alpha"), 8);
  EXPECT_EQ(ZDL.FieldMetadataIndex({DT::dtHL7CE}, "alpha"), 7);
  EXPECT_EQ(ZDL.FieldMetadataIndex({DT::dtHL7XCN}, "alpha"), 8);
  ExpectAssertion([&] { ZDL.FieldMetadataIndex({DT::dtHL7All}, "Practice_name"); },
                  "Invalid datatype for Field: Practice_name");
}

TEST(HL7SegmentMetadataSet, PicksCataloguesByKindAndName) {
  TRef<TFakeMetadataModel> model = MakeRef<TFakeMetadataModel>("MSH|^~\\&|APP\r");
  THL7SegmentMetadataSet set(model.get());
  struct Case {
    THL7SegmentType kind;
    const char* name;
    bool built;
  } cases[] = {{THL7SegmentType::sMSH, "msh", true}, {THL7SegmentType::sZDL, "Zdl", true},
               {THL7SegmentType::sORC, "ORC", true}, {THL7SegmentType::sOBR, "obr", true},
               {THL7SegmentType::sPV1, "PV1", true}, {THL7SegmentType::sZPP, "ZPP", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(set.ForKind(c.kind) != nullptr, c.built);
    // Both look-ups must return the same catalogue object, not merely an equal one, and the name
    // is matched without case.
    EXPECT_EQ(set.ForName(c.name), set.ForKind(c.kind));
  }
  for (THL7SegmentType none :
       {THL7SegmentType::sNone, THL7SegmentType::sPIDEx, THL7SegmentType::sZUA})
    EXPECT_EQ(set.ForKind(none), nullptr);
  EXPECT_NE(set.ForName("RF1"), nullptr);
  EXPECT_EQ(set.ForName("XYZ"), nullptr);
  // A kind without a catalogue reads nil and writes nothing.
  EXPECT_EQ(set.GetFieldValue(THL7SegmentType::sZUA, {DT::dtHL7All}, "Anything"), nullptr);
  // The nil signal list is accepted here, as the kind has no catalogue to carry out the write.
  set.SetFieldValue(THL7SegmentType::sNone, {DT::dtHL7All}, "Anything", MetadataText("x"), nullptr);
  TStringList names;
  set.FilteredMetadata(THL7SegmentType::sZUA, {DT::dtHL7All}, names);
  EXPECT_EQ(names.Count(), 0);
  set.FilteredMetadata(THL7SegmentType::sMSH, {DT::dtHL7ID}, names);
  // The list is still empty after the sZUA call above, so the count of 4 comes from MSH alone.
  EXPECT_EQ(names.Count(), 4);
  // Through the set the model's segment is read.
  TRef<IHL7SimpleTypes> text = Supports<IHL7SimpleTypes>(
      set.GetFieldValue(THL7SegmentType::sMSH, {DT::dtHL7ST}, "Sending_Application.NameSpaceID"));
  ASSERT_TRUE(text);
  EXPECT_EQ(text->GetSimpleTypeValue(false), "APP");
}

}  // namespace
}  // namespace halyard
