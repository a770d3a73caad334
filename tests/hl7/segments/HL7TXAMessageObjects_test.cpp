// The document header TXA: composite fields at their numbers, CopyTXAFields (lists end with
// exactly the source's repeats, placer numbers and authentication stamps go repeat by repeat),
// null composites, and the source check.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "hl7/HL7OwnCopyCases.h"
#include "core/Exception.h"
#include "hl7/segments/HL7RXDMessageObjects.h"
#include "hl7/segments/HL7TXAMessageObjects.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// "TXA|1", then empty fields up to `field`, which holds `value`.
std::string TXAWith(std::int32_t field, const std::string& value) {
  // Field 1 already holds the 1, so `field - 1` separators follow it: for field 9 that is eight,
  // which puts nine bars in front of the value. `field` must be 2 or more, since 1 would glue the
  // value onto the 1, and 0 would turn into a huge length and make std::string throw.
  return "TXA|1" + std::string(field - 1, '|') + value;
}

// A TXA with every one of its 23 fields filled.
const char* const kFullTXA =
    "TXA|1|CN|TEXT|20240301|P1^Prov^One~P2^Prov^Two|20240302|20240303|E1~E2|O9^Orig|"
    "A1^Auth~A2^Auth|T11^Typist|U12^NS|PA13^NS|PL1^APP~PL2^APP|F15^LAB|doc.rtf|AU|V|AV|AC|"
    "Typo|S1^Signer^20240304~S2^Signer|C1^Copy~C2^Copy~C3^Copy";

TEST(HL7TXASegmentTest, CompositeFieldsSitAtTheirNumbers) {
  auto message = MessageWithSegments(kFullTXA);
  auto txa = Segment<ITXA>(message, "TXA");
  // Name gives the field number, with the zero-based repeat in brackets: "5[1]" is the second
  // repeat of field 5, P2^Prov^Two. The lambdas hold `txa` by reference and run only in the loop
  // below, so they must not outlive this test.
  struct Case {
    const char* Name;
    std::function<std::string()> Read;
    const char* Expected;
  };
  const Case cases[] = {
      {"5[1]", [&] { return txa->getPrimary_Activity_Provider_Code_Name(1)->GetIDNumber(); }, "P2"},
      {"8[1]", [&] { return txa->getEdit_Date_Time(1); }, "E2"},
      {"9", [&] { return txa->GetOriginator_Code_Name()->GetFamilyName(); }, "Orig"},
      {"10 list",
       [&] { return txa->GetAssigned_Document_Authenticator_List()->GetItem(1)->GetIDNumber(); },
       "A2"},
      {"11", [&] { return txa->GetTranscriptionist_Code_Name()->GetIDNumber(); }, "T11"},
      {"12", [&] { return txa->GetUnique_Document_Number()->GetNameSpaceID(); }, "NS"},
      {"13", [&] { return txa->GetParent_Document_Number()->GetEntityIdentifier(); }, "PA13"},
      {"14[1]", [&] { return txa->getPlacer_Order_Number(1)->GetEntityIdentifier(); }, "PL2"},
      {"15", [&] { return txa->GetFiller_Order_Number()->GetNameSpaceID(); }, "LAB"},
      {"22[0]", [&] { return txa->getAuthentication_Person_Time_Stamp(0)->getcomponent(2); },
       "20240304"},
      {"23[2]",
       [&] { return txa->getDistributed_Copies_Code_and_Name_of_Recipients(2)->GetIDNumber(); },
       "C3"},
      {"counts",
       [&] {
         // The repeat counts of fields 5, 8, 10, 14, 22 and 23 are joined as digits in that order,
         // so "222223" means three copies in field 23 and two repeats in the others. The string
         // stays unambiguous only while each count is below ten.
         return std::to_string(txa->Primary_Activity_Provider_Code_Name_count()) +
                std::to_string(txa->Edit_Date_Time_count()) +
                std::to_string(txa->Assigned_Document_Authenticator_count()) +
                std::to_string(txa->Placer_Order_Number_count()) +
                std::to_string(txa->Authentication_Person_Time_Stamp_count()) +
                std::to_string(txa->Distributed_Copies_Code_and_Name_of_Recipients_count());
       },
       "222223"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Read(), c.Expected);
  }
}

TEST(HL7TXASegmentTest, HL7AssignCopiesWithTheUnitsRoutineWhateverTheCallerAsks) {
  // Two rules meet in this table. Fields 5, 8, 10 and 23 take the source's length, so an empty
  // source field 5 wipes three old providers. Field 14 is only written over: no source repeats
  // write nothing, and one repeat replaces just the first of two. In the second row nine bars
  // after field 5 and ten bars after field 4 both lead to field 14, so the placer numbers have not
  // moved although the providers are gone. Field 9 holds a single value, so the second repeat of
  // its source is dropped.
  const TOwnCopyCase cases[] = {
      {"every field", kFullTXA,
       "TXA|9|DS|FT|20230101|Q1~Q2~Q3|||O1~O2~O3|OLD||T0|U0|PA0|PL0~PL1~PL9|F0|old.rtf|IP|R|UN|"
       "AR|Old|X^Y^Z^W~V~U|D1~D2~D3~D4",
       // TXA-14 and TXA-22 keep their third repeats, and the fourth component of the first stamp.
       "TXA|1|CN|TEXT|20240301|P1^Prov^One~P2^Prov^Two|20240302|20240303|E1~E2|O9^Orig|"
       "A1^Auth~A2^Auth|T11^Typist|U12^NS|PA13^NS|PL1^APP~PL2^APP~PL9|F15^LAB|doc.rtf|AU|V|AV|"
       "AC|Typo|S1^Signer^20240304^W~S2^Signer~U|C1^Copy~C2^Copy~C3^Copy"},
      {"no primary providers over three leave none; no placer numbers over two leave the two",
       "TXA|1|CN|TEXT|20240101",
       "TXA|2|DS|TEXT|20230101|P1^A~P2^B~P3^C" + std::string(9, '|') + "PL1~PL2",
       "TXA|1|CN|TEXT|20240101" + std::string(10, '|') + "PL1~PL2"},
      {"one placer number over two replaces the first and keeps the second", TXAWith(14, "NEW^APP"),
       TXAWith(14, "OLD1^APP~OLD2^APP"), TXAWith(14, "NEW^APP~OLD2^APP")},
      {"a repeating originator gives one", TXAWith(9, "0471234A^Smith~0471235B^Jones"),
       TXAWith(9, "OLD^Old"), TXAWith(9, "0471234A^Smith")},
      {"an authentication stamp writes only the components it has", TXAWith(22, "A^B"),
       TXAWith(22, "X^Y^Z~Q^R"), TXAWith(22, "A^B^Z~Q^R")},
      {"edit dates, authenticators and copies end with the source's repeats; TXA-24 stays behind",
       "TXA|1|||||||E1||A1^X" + std::string(13, '|') + "C1^Copy|X24",
       "TXA|1|||||||O1~O2~O3||Q1~Q2" + std::string(13, '|') + "D1~D2~D3",
       "TXA|1|||||||E1||A1^X" + std::string(13, '|') + "C1^Copy"},
  };
  for (const TOwnCopyCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ExpectOwnRoutineCopy<ITXA>("TXA", c.Source, c.Dest, c.Expected, CopyTXAFields);
  }
}

TEST(HL7TXASegmentTest, NullCompositesClearOrKeepAsTheirCopyRoutineSays) {
  auto message = MessageWithSegments("TXA|1||||||||0471234A^Smith^Ann|||U12^NS" +
                                     std::string(10, '|') + "S1^Signer|X");
  auto txa = Segment<ITXA>(message, "TXA");
  txa->SetOriginator_Code_Name(nullptr);                 // XCN: emptied
  txa->SetUnique_Document_Number(nullptr);               // EI: emptied
  txa->setAuthentication_Person_Time_Stamp(0, nullptr);  // CM: left
  // Fields 9 and 12 lose their content but keep their separators, so the stamp still stands in
  // field 22. The bar inside the value passed to TXAWith carries X on into field 23.
  EXPECT_EQ(message->GetHL7SegmentString(1), TXAWith(22, "S1^Signer|X"));
}

TEST(HL7TXASegmentTest, SourcesOfAnotherKindOrNoneAreRefused) {
  auto message = MessageWithSegments("TXA|1|CN\rRXD|1|GIVE^Give");
  auto txa = Segment<IHL7Assign>(message, "TXA", 1);
  // The RXD object is a real segment, yet it does not offer ITXA, and that alone gets it refused.
  // The copy flag is false here and true in the null case below, so the check has to hold for both
  // values.
  ExpectRaisesClass(
      [&] {
        txa->HL7Assign(Segment<IInterface>(message, "RXD", 2), false, THL7Version::hl7v2_3_1);
      },
      "Exception", "Source should support ITXA");
  ExpectRaisesClass([&] { txa->HL7Assign(nullptr, true, THL7Version::hl7v2_3_1); }, "Exception",
                    "Source should support ITXA");
  // The routine itself lets a null source through.
  CopyTXAFields(nullptr, Segment<ITXA>(message, "TXA", 1));
  // One comparison covers all three attempts: neither the two refused copies nor the null source
  // given to the routine may have changed the segment.
  EXPECT_EQ(message->GetHL7SegmentString(1), "TXA|1|CN");
}

}  // namespace
}  // namespace halyard
