// The server directory listing ZDL: its accessor names, the server configurations with both
// delete and swap names and no list, and the copies: text against field path, the version that
// trims single HDs, and the server configurations replaced whole.
#include <gtest/gtest.h>

#include <string>

#include "hl7/HL7SegmentFixtures.h"
#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/THL7ZDLGen.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// A ZDL with every field filled (52 fields) and a 53rd that the class does not read.
std::string FullZDL(const std::string& servers) {
  // The servers argument lands in field 13, between the two mail addresses and the e-mail
  // settings. Tests that build a ZDL by hand must count to the same place, as the one with 13 bars
  // before its servers does. Adding or dropping a bar here would shift each later field and the
  // 53rd with it.
  return "ZDL|Practice|PRAC^1.2.3^ISO|PKI|key1|7|AB:CD|1|2|-----KEY-----|P1^Smith~P2^Jones|"
         "EMAIL^Mail|a@x.org~b@x.org|" +
         servers +
         "|m@x.org^pk^Y^N^S/MIME|1 TEST ST^^SYDNEY~2 TEST ST^^PERTH|^WPN^PH^^^02^99990000|"
         "BLOGGS^JO|Y|Y|S1^Svc|C1^Co|PO BOX 1^^SYDNEY|5.1^Srv|HOST^Hosted|FK1~FK2|IK1|"
         "OLD1^1.1^ISO~OLD2^2.2^ISO|PIT^Pit|2.3.1|Y|S/MIME No Batch^Env|Y|N|ACC^NS^1.5^ISO|"
         "NET^9.9^ISO|MGR^8.8^ISO|D1^Default|Y|HPIO^7.7^ISO|ALT1^3.3^ISO~ALT2^4.4^ISO|Y|Y|N|Y|Y|"
         "Courier|CSS^A|^TEXT^PNG^A^logo|SITE^B|MAP^C|UTF-8|Arial|extra";
}

// Field `number` of an ER7 segment line.
std::string FieldOf(const std::string& line, std::size_t number) {
  // Each pass steps over one bar, so field 0 is the segment name. For "ZDL||OLD^9.9^DNS" and field
  // 2 the start moves from 0 to 4 to 5, and the result is "OLD^9.9^DNS". A line with too few bars
  // gives an empty string.
  std::size_t start = 0;
  for (std::size_t field = 0; field < number; ++field) {
    start = line.find('|', start);
    if (start == std::string::npos) return "";
    ++start;
  }
  // With no bar after the field, find gives npos, and the huge count that results is cut by substr
  // to the end of the line, so the last field needs no special case.
  return line.substr(start, line.find('|', start) - start);
}

// The third component is read back as the display name and the fourth as the host. The host names
// differ in each repeat, so a list of hosts is enough to show which configurations remain and in
// what order.
const std::string kFiveServers =
    "c1^L^One^h1^/a^1^1~c2^L^Two^h2^/b^2^2~c3^L^Three^h3^/c^3^3~c4^L^Four^h4^/d^4^4~"
    "c5^L^Five^h5^/e^5^5";
const std::string kThreeServers = "x1^M^Alpha^ha^/x^10^1~x2^M^Beta^hb^/y^20^2~x3^M^Gamma^hc^/z^30^3";

// A requires expression turns a missing member into false instead of a compile error, which lets a
// test state that the accessor does not exist.
template <class T>
concept HasServerConfigList = requires(T& zdl) { zdl.GetServer_Config_List(); };
template <class T>
concept HasDoctorsList = requires(T& zdl) { zdl.GetDoctors_List(); };

// Repeats are counted from 0, so GetServer_Config(3) is the fourth one, with host h4, while the
// segment position 1 passed to LibrarySegment means the first segment after the header.
TEST(HL7ZDLTest, AccessorsUseUpperCasePrefixesAndServerConfigHasNoList) {
  auto message = MessageWithSegments(FullZDL(kFiveServers));
  TRef<IZDL> zdl = LibrarySegment<IZDL>(message, "ZDL", 1);
  EXPECT_EQ(zdl->GetPractice_name(), "Practice");
  EXPECT_EQ(zdl->GetPractice_ID()->GetUniversalID(), "1.2.3");
  EXPECT_EQ(zdl->GetDoctors(1)->GetFamilyName(), "Jones");
  EXPECT_EQ(zdl->Doctors_count(), 2);
  EXPECT_EQ(zdl->Server_Config_count(), 5);
  EXPECT_EQ(zdl->GetServer_Config(3)->GetHost(), "h4");
  EXPECT_EQ(zdl->GetEmail_Config()->GetEmail_Address(), "m@x.org");
  EXPECT_EQ(zdl->GetHTML_Logo(0)->GetData(), "logo");
  EXPECT_EQ(zdl->GetPreferredProportionalFontOrder(), "Arial");
  EXPECT_EQ(zdl->GetAlternative_Practice_IDs_List()->GetCount(), 2);
  // These are settled when the file is compiled: adding a list accessor for the server
  // configurations to the interface or the class stops the build here. The doctors' list is the
  // counterpart that must exist.
  static_assert(!HasServerConfigList<IZDL> && !HasServerConfigList<THL7ZDL>);
  static_assert(HasDoctorsList<IZDL>);
}

TEST(HL7ZDLTest, BothNamesDeleteAndSwapTheSameServerConfiguration) {
  // The lambdas capture nothing, so they convert to plain function pointers and each row can name
  // the exact method it calls.
  struct Case {
    const char* Name;
    void (*Change)(THL7ZDL&);
    const char* Hosts;  // the hosts left, in order
  };
  const Case cases[] = {
      {"DeleteServerConfig 0", [](THL7ZDL& z) { z.DeleteServerConfig(0); }, "h2 h3 h4 h5"},
      {"Delete_Server_Config 0", [](THL7ZDL& z) { z.Delete_Server_Config(0); }, "h2 h3 h4 h5"},
      {"DeleteServerConfig 4", [](THL7ZDL& z) { z.DeleteServerConfig(4); }, "h1 h2 h3 h4"},
      {"SwapServerConfig 0 2", [](THL7ZDL& z) { z.SwapServerConfig(0, 2); }, "h3 h2 h1 h4 h5"},
      {"Swap_Server_Config 0 2", [](THL7ZDL& z) { z.Swap_Server_Config(0, 2); }, "h3 h2 h1 h4 h5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Every row starts from a new message, because the change is made in the segment itself and
    // would otherwise carry over into the next row.
    auto message = MessageWithSegments(FullZDL(kFiveServers));
    auto zdl = LibrarySegment<THL7ZDL>(message, "ZDL", 1);
    c.Change(*zdl);
    std::string hosts;
    // Joins the hosts with single blanks, none before the first. After a swap of 0 and 2 this
    // gives "h3 h2 h1 h4 h5": the two ends change places and the one between them stays.
    for (std::int32_t index = 0; index < zdl->Server_Config_count(); ++index)
      hosts += (index ? " " : "") + zdl->GetServer_Config(index)->GetHost();
    EXPECT_EQ(hosts, c.Hosts);
  }
}

TEST(HL7ZDLTest, WithoutCustomWriteTheSegmentTextIsCopied) {
  const std::string source = FullZDL(kFiveServers);
  auto from = MessageWithSegments(source);
  auto message = MessageWithSegments("ZDL|old");
  LibrarySegment<IHL7Assign>(message, "ZDL", 1)
      ->HL7Assign(LibrarySegment<IInterface>(from, "ZDL", 1), false, THL7Version::hl7v2_2);
  // The whole line is expected, with "extra" in field 53 and all three parts of ZDL-2, although
  // the version passed is 2.2. Trimming belongs to the field path alone.
  EXPECT_EQ(message->GetHL7SegmentString(1), source);
}

TEST(HL7ZDLTest, WithCustomWriteTheFiftyTwoFieldsAreCopiedOneByOne) {
  const std::string source = FullZDL(kThreeServers);
  auto from = MessageWithSegments(source);
  // Five server configurations and a 53rd field of its own; nothing else.
  auto message = MessageWithSegments("ZDL" + std::string(13, '|') + kFiveServers +
                                     std::string(40, '|') + "own");
  LibrarySegment<IHL7Assign>(message, "ZDL", 1)
      ->HL7Assign(LibrarySegment<IInterface>(from, "ZDL", 1), true, THL7Version::hl7v2_3_1);
  TRef<IZDL> zdl = LibrarySegment<IZDL>(message, "ZDL", 1);
  // An assertion and not an expectation, since the lines below index up to 2 and mean nothing if
  // the count is wrong.
  ASSERT_EQ(zdl->Server_Config_count(), 3) << "three over five leaves exactly three";
  EXPECT_EQ(zdl->GetServer_Config(0)->GetHost(), "ha");
  EXPECT_EQ(zdl->GetServer_Config(2)->GetDisplayName(), "Gamma");
  EXPECT_EQ(zdl->GetPractice_ID()->GetUniversalID(), "1.2.3");
  // The last bar is the one before field 53, so cutting both lines there compares fields 1 to 52
  // and leaves out "own" and "extra", which must differ.
  const std::string text = message->GetHL7SegmentString(1);
  EXPECT_EQ(text.substr(text.rfind('|')), "|own") << "field 53 is not the class's";
  // Every field the class reads came across.
  EXPECT_EQ(text.substr(0, text.rfind('|')), source.substr(0, source.rfind('|')));
}

TEST(HL7ZDLTest, BeforeVersionTwoThreeSingleHDsKeepOnlyTheirNamespace) {
  auto from = MessageWithSegments(FullZDL(kThreeServers));
  struct Case {
    THL7Version Version;
    const char* PracticeID;  // ZDL-2 after the copy
  };
  const Case cases[] = {{THL7Version::hl7v2_1, "PRAC"},
                        {THL7Version::hl7v2_2, "PRAC"},
                        {THL7Version::hl7v2_3, "PRAC^1.2.3^ISO"},
                        {THL7Version::hl7v_unknown, "PRAC^1.2.3^ISO"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.PracticeID);
    auto message = MessageWithSegments("ZDL||OLD^9.9^DNS");
    TRef<IZDL> zdl = LibrarySegment<IZDL>(message, "ZDL", 1);
    // Gives the destination an old universal ID, so that for 2.1 and 2.2 the copy has to clear it
    // and not merely skip writing it.
    zdl->GetNetwork_Operator_ID()->SetUniversalID("stale");
    LibrarySegment<IHL7Assign>(message, "ZDL", 1)
        ->HL7Assign(LibrarySegment<IInterface>(from, "ZDL", 1), true, c.Version);
    EXPECT_EQ(FieldOf(message->GetHL7SegmentString(1), 2), c.PracticeID);
    // Matches the table above: only 2.1 and 2.2 trim, while an unknown version is treated like 2.3
    // and keeps all parts.
    const bool trimmed = c.Version == THL7Version::hl7v2_1 || c.Version == THL7Version::hl7v2_2;
    for (TRef<IHL7HD> hd : {zdl->GetNetwork_Operator_ID(), zdl->GetZDL_Managed_By_Practice_ID(),
                            zdl->GetSMD_HPI_O()})
      EXPECT_EQ(hd->GetUniversalID().empty(), trimmed) << hd->GetNameSpaceID();
    // The HD lists always keep all three components.
    EXPECT_EQ(zdl->GetOld_Practice_IDs(1)->GetUniversalID(), "2.2");
    EXPECT_EQ(zdl->GetAlternative_Practice_IDs(0)->GetUniversalIDType(), "ISO");
  }
}

TEST(HL7ZDLTest, ACopyOntoItselfChangesNothing) {
  const std::string source = FullZDL(kFiveServers);
  auto message = MessageWithSegments(source);
  // One message serves both passes, as each must leave it untouched. The last call passes version
  // 2.1, which would cut ZDL-2 to "PRAC" in a copy between two segments, so the unchanged text
  // also shows that no trimming takes place here.
  for (bool customWrite : {false, true}) {
    SCOPED_TRACE(customWrite);
    auto zdl = LibrarySegment<IZDL>(message, "ZDL", 1);
    AssignZDL(zdl, zdl, customWrite, THL7Version::hl7v2_3_1);
    AssignZDL(zdl, LibrarySegment<IZDL>(message, "ZDL", 1), customWrite, THL7Version::hl7v2_3_1);
    LibrarySegment<IHL7Assign>(message, "ZDL", 1)->HL7Assign(zdl, customWrite, THL7Version::hl7v2_1);
    EXPECT_EQ(message->GetHL7SegmentString(1), source);
  }
}

TEST(HL7ZDLTest, HL7AssignRefusesAnotherKindOfSourceAndNull) {
  auto message = MessageWithSegments("ZDL|Practice\rSTF|K");
  TRef<IHL7Assign> dest = LibrarySegment<IHL7Assign>(message, "ZDL", 1);
  // The first source is a real segment that is not a ZDL, the second an empty reference. Both must
  // raise the same message, and the text is compared after both to show that neither wrote
  // anything.
  const TRef<IInterface> sources[] = {LibrarySegment<IInterface>(message, "STF", 2),
                                        TRef<IInterface>()};
  for (const TRef<IInterface>& source : sources) {
    ExpectRaises<Exception>([&] { dest->HL7Assign(source, true, THL7Version::hl7v2_3_1); },
                            "Source should support IZDL");
  }
  EXPECT_EQ(message->GetHL7SegmentString(1), "ZDL|Practice");
}

}  // namespace
}  // namespace halyard
