// The particular fields of the system's own Z segments: ZSN's unused field 13 and its parents,
// ZPP's Public_Info and secrets, ZRT's status in field 40, ZDS content and keywords, ZCB's query,
// the OCC ranges of ZDG, ZDE's units, ZFD's older form, ZTV rows, ZSC's facility, ZGD's codes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "hl7/HL7SegmentFixtures.h"
#include "hl7/HL7SegmentLine.h"
#include "collections/HDValue.h"
#include "hl7/HL7ClassesGen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/segments/HL7ZADMessageObjects.h"
#include "hl7/segments/HL7ZCBMessageObjects.h"
#include "hl7/segments/HL7ZDEMessageObjects.h"
#include "hl7/segments/HL7ZDGMessageObjects.h"
#include "hl7/segments/HL7ZDSMessageObjects.h"
#include "hl7/segments/HL7ZFDMessageObjects.h"
#include "hl7/segments/HL7ZGDMessageObjects.h"
#include "hl7/segments/HL7ZHFMessageObjects.h"
#include "hl7/segments/HL7ZPPMessageObjects.h"
#include "hl7/segments/HL7ZRTMessageObjects.h"
#include "hl7/segments/HL7ZSCMessageObjects.h"
#include "hl7/segments/HL7ZSNMessageObjects.h"
#include "hl7/segments/HL7ZTVMessageObjects.h"

namespace halyard {
namespace {

// SegmentLine builds a line from pairs of field number and text and leaves the fields between them
// empty, so the expected text can be given by number instead of by counted bars.
TEST(HL7ZSegmentFieldsTest, ZSNLeavesFieldThirteenAndReachesParentsByIndexOnly) {
  auto message = MessageWithSegments(
      SegmentLine("ZSN", {{1, "C1"}, {12, "use"}, {13, "kept^13"}, {14, "P1"}}));
  auto zsn = LibrarySegment<IZSN>(message, "ZSN", 1);
  EXPECT_EQ(zsn->getUsage_Notes(), "use");
  EXPECT_EQ(zsn->Parent_Count(), 1);
  EXPECT_EQ(zsn->GetParents(0), "P1");
  // Reading and writing past the end differ. The read at index 2 returns an empty string and the
  // count stays 1, while the write at index 2 below extends the field.
  EXPECT_EQ(zsn->GetParents(2), "");
  EXPECT_EQ(zsn->Parent_Count(), 1) << "reading past the last parent adds none";
  // Only P1 exists, so the write has to create index 1 as an empty repeat to reach index 2. The
  // field becomes "P1~~P3" and the count 3.
  zsn->SetParents(2, "P3");
  zsn->setUsage_Notes("new");
  EXPECT_EQ(zsn->Parent_Count(), 3);
  EXPECT_EQ(LibrarySegmentText(message, 1),
            SegmentLine("ZSN", {{1, "C1"}, {12, "new"}, {13, "kept^13"}, {14, "P1~~P3"}}));
}

// The body depends on T, so a class without the accessor makes the concept false and the file
// still compiles. The concepts below work the same way, each for one accessor name.
template <class T>
concept HasPublicInfoList = requires(T& zpp) {
  zpp.GetPublic_Info_List();
};
template <class T>
concept HasEmbeddedFontsList = requires(T& segment) {
  segment.GetEmbedded_Fonts_List();
};
template <class T>
concept HasLogosList = requires(T& zhf) {
  zhf.GetLogos_List();
};
template <class T>
concept HasUnitsList = requires(T& zde) {
  zde.GetUnits_List();
};
template <class T>
concept HasParentsList = requires(T& zsn) {
  zsn.GetParents_List();
};
// Tests for a method that takes an index, so the call needs an argument of the right kind: with a
// wrong one the concept would be false even if the method existed.
template <class T>
concept DeletesParents = requires(T& zsn) {
  zsn.Delete_Parents(0);
};

TEST(HL7ZSegmentFieldsTest, RepeatsWithoutListAreReachedByCountAndIndex) {
  // Checked at compile time, against the classes and not their interfaces. The rest of the test
  // shows what callers use instead of a list: the count, the indexed getter, and the swap and
  // delete methods.
  static_assert(!HasPublicInfoList<THL7ZPP> && !HasEmbeddedFontsList<THL7ZRT> &&
                !HasEmbeddedFontsList<THL7ZHF> && !HasLogosList<THL7ZHF> &&
                !HasUnitsList<THL7ZDE> && !HasParentsList<THL7ZSN> && !DeletesParents<THL7ZSN>);
  auto message = MessageWithSegments(SegmentLine("ZHF", {{13, "^IM^^A^l1~^IM^^A^l2~^IM^^A^l3"}}) +
                                     "\r" + SegmentLine("ZPP", {{27, "p1~p2"}}));
  auto zhf = LibrarySegment<THL7ZHF>(message, "ZHF", 1);
  ASSERT_EQ(zhf->Logos_count(), 3);
  EXPECT_EQ(zhf->getLogos(2)->GetData(), "l3");
  // The order of these two calls decides the result. The swap turns l1, l2, l3 into l3, l2, l1,
  // and deleting index 1 then removes l2, which leaves l3 and l1.
  zhf->Swap_Logos(0, 2);
  zhf->Delete_Logos(1);
  auto zpp = LibrarySegment<THL7ZPP>(message, "ZPP", 2);
  EXPECT_EQ(zpp->Public_Info_count(), 2);
  EXPECT_EQ(zpp->getPublic_Info(1)->GetPointer(), "p2");
  zpp->Delete_Public_Info(0);
  EXPECT_EQ(LibrarySegmentText(message, 1), SegmentLine("ZHF", {{13, "^IM^^A^l3~^IM^^A^l1"}}));
  EXPECT_EQ(LibrarySegmentText(message, 2), SegmentLine("ZPP", {{27, "p2"}}));
}

TEST(HL7ZSegmentFieldsTest, ZPPTemplatesCountAndDeleteTheFirst) {
  auto message = MessageWithSegments(SegmentLine("ZPP", {{24, "A^Letter~B^Referral"}}));
  auto zpp = LibrarySegment<THL7ZPP>(message, "ZPP", 1);
  EXPECT_EQ(zpp->Templates_count(), 2);
  // The later repeats move down by one, so index 0 now reads "Referral", and no empty repeat stays
  // behind in the text.
  zpp->Delete_Templates(0);
  EXPECT_EQ(zpp->Templates_count(), 1);
  EXPECT_EQ(zpp->getTemplates(0)->GetText(), "Referral");
  EXPECT_EQ(LibrarySegmentText(message, 1), SegmentLine("ZPP", {{24, "B^Referral"}}));
}

// Masking applies to the debug text only. The getters must still return the real values, since the
// segment carries them to the receiver.
TEST(HL7ZSegmentFieldsTest, ZPPDebugTextMasksThePasswordHashAndTheEncryptionKeys) {
  auto message = MessageWithSegments(SegmentLine(
      "ZPP", {{3, "Practice"}, {16, "Clinic"}, {20, "made-up-hash"}, {48, "key-one~key-two"}}));
  auto zpp = LibrarySegment<THL7ZPP>(message, "ZPP", 1);
  EXPECT_EQ(zpp->getPassword_Hash(), "made-up-hash") << "carried as it is";
  EXPECT_EQ(zpp->getEncryption_Keys(1), "key-two");
  const std::string text = zpp->DebugText();
  EXPECT_NE(text.find("ZPP.Password_Hash=<<masked>>\n"), std::string::npos) << text;
  // The repeating field gives one masked line for all its keys, so the text does not show how many
  // there are.
  EXPECT_NE(text.find("ZPP.Encryption_Keys=<<masked>>\n"), std::string::npos) << text;
  EXPECT_NE(text.find("ZPP.Record_Type=Practice\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("made-up-hash"), std::string::npos) << text;
  EXPECT_EQ(text.find("key-one"), std::string::npos) << text;
  std::int32_t secrets = 0;
  // Goes through the table of properties and counts the ZPP entries marked secret. The names must
  // be among the two known ones and the count must be 2, so a lost mark fails as well as a new
  // one. Whoever marks another ZPP property has to extend this check.
  for (const THL7PropertyPlace& place : HL7ClassesPropertyPlaces()) {
    if (std::string(place.Segment) != "ZPP" || !place.Secret) continue;
    ++secrets;
    const std::string property = place.Property;
    EXPECT_TRUE(property == "Password_Hash" || property == "Encryption_Keys") << property;
  }
  EXPECT_EQ(secrets, 2);
}

TEST(HL7ZSegmentFieldsTest, ZRTStatusIsFieldForty) {
  auto message = MessageWithSegments("ZRT");
  auto zrt = LibrarySegment<IZRT>(message, "ZRT", 1);
  zrt->Set_Status("ACTIVE");
  // Writing to a bare segment adds the missing bars: 40 of them put the value in field 40. The
  // fields in between exist but are empty, which is why the notes read as an empty string.
  EXPECT_EQ(LibrarySegmentText(message, 1), "ZRT" + std::string(40, '|') + "ACTIVE");
  EXPECT_EQ(zrt->Get_Status(), "ACTIVE");
  EXPECT_EQ(zrt->getNotes(), "");
}

TEST(HL7ZSegmentFieldsTest, ZRTTemplateTypesListFollowsLaterWrites) {
  auto message = MessageWithSegments("ZRT|T1||A^a");
  auto zrt = LibrarySegment<IZRT>(message, "ZRT", 1);
  // The list is fetched while the field holds one entry and is not fetched again. Its count must
  // then go from 1 to 3 after a write through the segment, so it has to read the field and not a
  // snapshot.
  auto types = zrt->GetTemplate_Types_List();
  EXPECT_EQ(types->GetCount(), 1);
  zrt->setTemplate_Types(2, MakeRef<TDefaultCE>("C", "c", "L", "", "", ""));
  EXPECT_EQ(types->GetCount(), 3);
  EXPECT_EQ(types->GetItem(2)->GetIdentifier(), "C");
  // Index 1 was never written and shows as the empty repeat between the two tildes. The three
  // empty arguments at the end of the new value leave no trailing carets.
  EXPECT_EQ(LibrarySegmentText(message, 1), "ZRT|T1||A^a~~C^c^L");
}

TEST(HL7ZSegmentFieldsTest, ZDSContentInBase64AndKeywordsInTheTextComponent) {
  auto message = MessageWithSegments("ZDS|ID1");
  auto zds = LibrarySegment<IZDS>(message, "ZDS", 1);
  // Holds a carriage return, which would end the segment, and each of the delimiters, so it
  // survives only if it is encoded.
  const std::string content = "line 1\r\nfields | ^ ~ \\ & line 2";
  zds->getCONTENT()->AddString(content, THL7ED_Type::edApplication, THL7ED_SubType::stNone,
                               THL7ED_Encoding::enBase64);
  const char* const keywords[] = {"blood", "pressure", "adult"};
  // Each index equals the number of keywords so far, and setting the text of the object returned
  // creates that repeat.
  for (std::int32_t index = 0; index < 3; ++index)
    zds->getKEYWORDS(index)->SetText(keywords[index]);
  EXPECT_EQ(zds->KEYWORDS_count(), 3);
  const std::string line = LibrarySegmentText(message, 1);
  // Field 9 is one repeat of plain components: Base64 needs no escape of a delimiter.
  const std::string prefix = "ZDS|ID1||||||||^AP^^Base64^";
  // Has to stop the test on failure, because the lines below cut the text at the length of the
  // prefix.
  ASSERT_EQ(line.substr(0, prefix.size()), prefix) << line;
  // Takes what lies between the prefix and the next bar, which is the encoded data alone. It is
  // then searched for delimiters and line ends.
  const std::string data =
      line.substr(prefix.size(), line.find('|', prefix.size()) - prefix.size());
  EXPECT_EQ(data.find_first_of("^~\\&\r\n"), std::string::npos) << data;
  // Four bars lead from field 9 to field 13. Each keyword starts with a caret because its text is
  // the second component and the first is empty.
  EXPECT_EQ(line.substr(line.find('|', prefix.size())), "||||^blood~^pressure~^adult");
  EXPECT_EQ(zds->getCONTENT()->LoadDataString(), content);
  EXPECT_EQ(zds->GetKEYWORDS_List()->GetItem(1)->GetText(), "pressure");
}

TEST(HL7ZSegmentFieldsTest, TextFieldsHoldingSeparatorsReadBackWhole) {
  auto message = MessageWithSegments("ZCB|ac0001|SCT\rZSC");
  auto zcb = LibrarySegment<IZCB>(message, "ZCB", 1);
  const std::string query = "<< 404684003^finding & ~child|x";
  zcb->setTerminology_Query(query);
  EXPECT_EQ(LibrarySegmentText(message, 1),
            "ZCB|ac0001|SCT|<< 404684003\\S\\finding \\T\\ \\R\\child\\F\\x");
  // Parses the written message again, so the query is read from its text and not from anything the
  // first object might still hold.
  auto reread = ParsedMessage(message->GetHL7MessageString());
  EXPECT_EQ(LibrarySegment<IZCB>(reread, "ZCB", 1)->getTerminology_Query(), query);
  auto zsc = LibrarySegment<IZSC>(reread, "ZSC", 2);
  EXPECT_EQ(zsc->getInherit_Parent_Font(), "") << "an absent field 11 reads empty";
}

TEST(HL7ZSegmentFieldsTest, ZDGOccurrenceRangesCopyIntoOccurences) {
  auto message = MessageWithSegments("ZDG|s|1|||||0^1");
  auto zdg = LibrarySegment<IZDG>(message, "ZDG", 1);
  EXPECT_EQ(zdg->getCardinality()->GetLowValue(), "0");
  EXPECT_EQ(zdg->getCardinality()->GetHighValue(), "1");
  // The value passed is itself a view of field 7 of the same segment. The write to field 8 must
  // leave that field as it was, so the range appears twice.
  zdg->setOccurences(zdg->getCardinality());
  EXPECT_EQ(LibrarySegmentText(message, 1), "ZDG|s|1|||||0^1|0^1");
}

TEST(HL7ZSegmentFieldsTest, ZDEUnitAtTheCountAppends) {
  auto message = MessageWithSegments("ZDE|s||||||kg^^UCUM");
  auto zde = LibrarySegment<IZDE>(message, "ZDE", 1);
  ASSERT_EQ(zde->Units_count(), 1);
  // Asking for the repeat at the count is allowed and gives an object for the next one. Its
  // setters then write to the segment, which raises the count from 1 to 2.
  auto unit = zde->getUnits(zde->Units_count());
  unit->SetIdentifier("g");
  unit->SetNameOfCodingSystem("UCUM");
  unit->SetMagnitude("1000");
  EXPECT_EQ(zde->Units_count(), 2);
  // The coding system is component 3, and 17 more carets lead to component 20, where the magnitude
  // is written. The components between them stay empty.
  EXPECT_EQ(LibrarySegmentText(message, 1),
            "ZDE|s||||||kg^^UCUM~g^^UCUM" + std::string(17, '^') + "1000");
}

TEST(HL7ZSegmentFieldsTest, ZFDInTheOlderFormReadsExactly) {
  // The line ends at field 6 and leaves fields 4 and 5 empty. Getters must give an empty string
  // for both kinds of gap, the empty field and the one beyond the end of the line.
  auto message = MessageWithSegments("ZFD|SIMPLE^^L|sPID|dtHL7XPN|||NM~ST~CE");
  auto zfd = LibrarySegment<IZFD>(message, "ZFD", 1);
  EXPECT_EQ(zfd->getFieldType()->GetIdentifier(), "SIMPLE");
  EXPECT_EQ(zfd->getFieldType()->GetNameOfCodingSystem(), "L");
  EXPECT_EQ(zfd->getSegment(), "sPID");
  EXPECT_EQ(zfd->getDataType(), "dtHL7XPN");
  EXPECT_EQ(zfd->getFieldname(), "");
  EXPECT_EQ(zfd->getPath(), "");
  EXPECT_EQ(zfd->getObservation_ID()->GetIdentifier(), "");
  EXPECT_EQ(zfd->HL7_OBX_Type_count(), 3);
  EXPECT_EQ(zfd->getHL7_OBX_Type(1), "ST");
}

TEST(HL7ZSegmentFieldsTest, ZTVRowsKeepTheirTextAndOrder) {
  // The child (level 2) comes before its parent: the message keeps both rows as they are.
  const std::string rows =
      "ZTV|1||0|1^Occupation^L\rZTV|12|11|2|12^Nurse^L\rZTV|11|1|1|11^Health^L\r";
  auto message = ParsedMessage(std::string(kTestHeader) + rows);
  // Compares the whole message before anything is written, so parsing alone must neither sort the
  // rows nor add or drop bars.
  EXPECT_EQ(message->GetHL7MessageString(), std::string(kTestHeader) + rows);
  auto root = LibrarySegment<IZTV>(message, "ZTV", 1);
  EXPECT_EQ(root->getParent_ID(), "");
  EXPECT_EQ(root->getCode()->GetText(), "Occupation");
  auto child = LibrarySegment<IZTV>(message, "ZTV", 2);
  // Field 3 goes from 2 to 12. The value is handled as text, so a level of two digits is kept as
  // given, and the other fields of the row do not move.
  child->setLevel("12");
  EXPECT_EQ(child->getLevel(), "12");
  EXPECT_EQ(LibrarySegmentText(message, 2), "ZTV|12|11|12|12^Nurse^L");
}

TEST(HL7ZSegmentFieldsTest, ZSCFacilityKeepsAllThreePartsInAnyVersion) {
  // The header states version 2.1, the one for which a field copy of a ZDL cuts single HDs to
  // their namespace. Setting this field must not do so.
  auto message = ParsedWithSeparators("MSH|^~\\&|A||||||||P|2.1\rZSC|1^Ann\r");
  auto zsc = LibrarySegment<IZSC>(message, "ZSC", 1);
  zsc->setAssigning_Facility(MakeRef<TDefaultHD>("FAC", "1.2.36.1", "ISO"));
  EXPECT_EQ(LibrarySegmentText(message, 1), "ZSC|1^Ann|||||||||FAC^1.2.36.1^ISO");
}

TEST(HL7ZSegmentFieldsTest, ZGDAbsentCodesGiveAnEmptyListThatWritesTheField) {
  auto message = MessageWithSegments("ZGD|G1|2|1^Ann");
  auto zgd = LibrarySegment<IZGD>(message, "ZGD", 1);
  EXPECT_EQ(zgd->Codes_To_Include_count(), 0);
  // The list is taken while field 6 does not exist. It starts empty, and Add returns the index of
  // the new entry, 0, and writes it to the segment, adding the bars needed to reach the field.
  auto codes = zgd->GetCodes_To_Include_List();
  EXPECT_EQ(codes->GetCount(), 0);
  EXPECT_EQ(codes->Add(MakeRef<TDefaultCE>("29463-7", "Weight", "LN", "", "", "")), 0);
  EXPECT_EQ(zgd->Codes_To_Include_count(), 1);
  EXPECT_EQ(LibrarySegmentText(message, 1), "ZGD|G1|2|1^Ann|||29463-7^Weight^LN");
}

TEST(HL7ZSegmentFieldsTest, ZADAuthorAtTheCountAppendsAndUpdateDatesDelete) {
  auto message =
      MessageWithSegments(SegmentLine("ZAD", {{13, "1^Ann"}, {16, "20240101~20240201"}}));
  auto zad = LibrarySegment<THL7ZAD>(message, "ZAD", 1);
  auto author = MakeRef<TDefaultXCN>();
  author->SetIDNumber("2");
  author->SetFamilyName("Bo");
  // An index equal to the count appends, here index 1 after the single author. Only the parts that
  // were set are written, as "2^Bo".
  zad->setAuthor(zad->Author_count(), author);
  zad->Delete_Update_Date(0);
  EXPECT_EQ(zad->Author_count(), 2);
  EXPECT_EQ(LibrarySegmentText(message, 1),
            SegmentLine("ZAD", {{13, "1^Ann~2^Bo"}, {16, "20240201"}}));
}

}  // namespace
}  // namespace halyard
