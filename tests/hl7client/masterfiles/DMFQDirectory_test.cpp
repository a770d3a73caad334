// The directory, HD, resource, observation, value-set, alert, reminder and postcode queries: the
// QRD each writes, where it goes, and how its reply is read.
#include <gtest/gtest.h>

#include <functional>

#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOM1Gen.h"
#include "hl7/IZDLGen.h"
#include "hl7/model/HL7AIXLists.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7client/HL7ClientFixture.h"
#include "hl7client/MFQTestSupport.h"
#include "hl7client/masterfiles/DMFQCreate.h"
#include "hl7client/masterfiles/ebAlerts.h"
#include "hl7client/masterfiles/ebValueSet.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

using namespace mfqtest;
using enum THL7MessageType;

// Keeps the items in argument order, which matters where two lists are paired by position or a
// query joins the items into one repeating field.
TStringList Lines(std::initializer_list<const char*> items) {
  TStringList list;
  for (const char* item : items) list.Add(item);
  return list;
}

// One row of the tables that RunQueries walks. A row with a null Server must return the message
// text from Call. A row that sends returns "", and RunQueries takes the text from the recorded
// request instead. Type is compared just for the rows that send, so the mtORU_R in a build-only
// row has no effect.
struct TQueryCase {
  const char* Name;
  std::function<std::string(TMFQCreate&)> Call;  // returns the text of a build-only query
  const char* Event;
  const char* QRD;          // the QRD line sent, without its carriage return
  const char* Server;       // null: built only
  THL7MessageType Type;
};

// Supports two kinds of test. RunQueries checks the text that goes out and answers it with an
// accepted reply holding no data; Reply followed by a direct call checks what a method makes of
// the data that comes in.
class TMFQCreateDirectoryTest : public THL7ClientTest {
 protected:
  // Runs each row on a new TMFQCreate, so nothing a former query left in the component can reach
  // the next one. The lambdas may capture locals of the test by reference because they are all
  // called before this returns.
  void RunQueries(const std::vector<TQueryCase>& cases) {
    for (const TQueryCase& c : cases) {
      SCOPED_TRACE(c.Name);
      // The fixture's manager lives through the whole table, so without this the names asked for
      // by earlier rows would break the exact comparison below.
      Manager->Asked.clear();
      std::string accepted = kReplyMSH;
      accepted += "MSA|AA\r";
      // The row decides which connection is used, so both get a reply. Build-only rows and the
      // connection not chosen leave theirs unused; as the text is the same for every row, a
      // leftover changes nothing.
      Main->QueueReply(accepted);
      Other->QueueReply(accepted);
      TMFQCreate query;
      std::string text = c.Call(query);
      if (c.Server) {
        // Compares the whole list, so asking for a second server fails as well. Being an ASSERT, a
        // mismatch also leaves RunQueries, and the later rows of the table are not run.
        ASSERT_EQ(Manager->Asked, std::vector<std::string>{c.Server});
        // Any name but "Other" is looked up on Main, so the rows that expect "DEFAULT" also rely
        // on that name leading to the Main connection. Requests pile up over the rows, hence
        // back() for the newest.
        const std::vector<TFakeHL7Request> sent =
            std::string(c.Server) == "Other" ? Other->Requests() : Main->Requests();
        text = sent.back().Body;
        EXPECT_EQ(sent.back().Type, c.Type);
      } else {
        // Building a query must not even ask for a connection.
        EXPECT_TRUE(Manager->Asked.empty());
      }
      EXPECT_EQ(MSH9(text), std::string("MFQ^") + c.Event);
      // Compares everything after the MSH, so an extra segment such as a QRF fails the row just as
      // a wrong field does.
      EXPECT_EQ(AfterMSH(text), std::string(c.QRD) + "\r");
    }
  }
  // Loads `segments` as the reply of the next exchange on both connections.
  void Reply(const std::string& segments) {
    // The MSH is segment 0 and the MSA segment 1, so the first of `segments` has index 2, the
    // value the tests expect from Segment_Index. An empty string gives an accepted reply without
    // data.
    Main->QueueReply(std::string(kReplyMSH) + "MSA|AA\r" + segments);
    Other->QueueReply(std::string(kReplyMSH) + "MSA|AA\r" + segments);
  }
  // The cast is to a reference, so a log of another type throws std::bad_cast here instead of
  // giving a null to trip over later.
  TLinesLog& Log() { return dynamic_cast<TLinesLog&>(*RunningTestFramework().FLog); }
};

TEST_F(TMFQCreateDirectoryTest, DirectoryAndHDQueryForms) {
  // The parts are given as namespace, universal ID and type, but QRD-9 is expected with the
  // universal ID first: UID^NS^ISO.
  auto hd = MakeRef<TDefaultHD>("NS", "UID", "ISO");
  // Needed as an output argument by the rows that read an entry. Their replies hold no ZDL, and
  // what comes back is checked in DirectoryReplies instead.
  TRef<IZDL> zdl;
  RunQueries({
      {"ZDL by HD", [&](TMFQCreate& q) { q.GetZDLByHD(hd, "Other"); return ""; }, "M01",
       "QRD||||SPECIFIC_SERVER|||||UID^NS^ISO|SPECIFIC_SERVER", "Other", mtORU_W},
      {"ZDL by HD, the same query read",
       [&](TMFQCreate& q) { q.GetZDLByHDEx(hd, zdl, "Other"); return ""; }, "M01",
       "QRD||||SPECIFIC_SERVER|||||UID^NS^ISO|SPECIFIC_SERVER", "Other", mtORU_R},
      {"ZDL by HD, built", [&](TMFQCreate& q) { return q.GetZDLByHDHL7(hd); }, "M01",
       "QRD||||SPECIFIC_SERVER|||||UID^NS^ISO|SPECIFIC_SERVER", nullptr, mtORU_R},
      {"ZDL for a provider",
       [&](TMFQCreate& q) { q.GetZDLByXCNID("0123456A", zdl, ""); return ""; }, "M02",
       "QRD||||||||0123456A||ZDL_FOR_XCN_ID", "DEFAULT", mtORU_R},
      {"ZDL for a provider, built",
       [&](TMFQCreate& q) { return q.GetZDLForXCNIDHL7("0123456A"); }, "M02",
       "QRD||||||||0123456A||ZDL_FOR_XCN_ID", nullptr, mtORU_R},
      {"ZDL by SMD URI",
       [&](TMFQCreate& q) { q.GetZDLBySMDTargetURI("smd:x", mtSTF, "Other"); return ""; },
       "M01", "QRD||||ZDL_FOR_SMD_URI|||||smd:x|ZDL_FOR_SMD_URI", "Other", mtSTF},
      {"HD key by SMD URI",
       [&](TMFQCreate& q) { q.GetHDKeyBySMDTargetURI("smd:x", mtMASTER, "Other"); return ""; },
       "M01", "QRD||||HDKEY_FOR_SMD_URI|||||smd:x|HDKEY_FOR_SMD_URI", "Other", mtMASTER},
      {"HD values, routable and active",
       [&](TMFQCreate& q) {
         // The enumerator's own name travels as the first component of QRD-9, so renaming a
         // THL7HDLookupField value would change the message. The limit of 20 goes to QRD-7, and
         // the two flags become the repeats of QRD-11.
         q.GetHDValues(THL7HDLookupField::fldUniversalID, "abc", 20, true, "Other", true);
         return "";
       },
       "M01", "QRD|||||||20||fldUniversalID^abc|HD_LOOKUP|ROUTABLE~ACTIVE_ONLY", "Other", mtORU_R},
      {"HD values, routable only",
       [&](TMFQCreate& q) {
         q.GetHDValues(THL7HDLookupField::fldIDType, "ISO", 5, true, "Other", false);
         return "";
       },
       "M01", "QRD|||||||5||fldIDType^ISO|HD_LOOKUP|ROUTABLE", "Other", mtORU_R},
      {"HD values, active without routable writes no QRD-11",
       [&](TMFQCreate& q) {
         // The last argument asks for active entries, but with the routable flag false the whole
         // of QRD-11 is left out, ACTIVE_ONLY included.
         q.GetHDValues(THL7HDLookupField::fldNamespaceID, "abc", 20, false, "Other", true);
         return "";
       },
       "M01", "QRD|||||||20||fldNamespaceID^abc|HD_LOOKUP", "Other", mtORU_R},
      {"HDs of active entries",
       [&](TMFQCreate& q) { q.GetActiveZDLHDList(NewHDList(), "Other"); return ""; }, "M01",
       "QRD|||||||||status^active|ZDL_HD_LIST", "Other", mtORU_R},
      {"HDs of inactive entries",
       [&](TMFQCreate& q) { q.GetInactiveZDLHDList(NewHDList(), "Other"); return ""; }, "M01",
       "QRD|||||||||status^inactive|ZDL_HD_LIST", "Other", mtORU_R},
      {"inactive entries", [&](TMFQCreate& q) { q.InactiveZDLs("Other"); return ""; }, "M01",
       "QRD||||INACTIVE_ZDLS|||||MFQ|INACTIVE_ZDLS", "Other", mtORU_W},
  });
}

TEST_F(TMFQCreateDirectoryTest, ResourceObservationAndTableQueryForms) {
  TRef<IHL7CEList> codes = MakeRef<TCEDecoder>();
  codes->GetItem(0)->SetIdentifier("A");
  codes->GetItem(0)->SetText("Alpha");
  // These outputs are shared by several rows and not checked here, since this table is about the
  // text sent.
  TStringList names;
  TStringList out;
  std::int32_t scheduleCount = 0;
  RunQueries({
      {"resources", [&](TMFQCreate& q) { return q.BuildAIXQuery("AIL"); }, "M05",
       "QRD||||||||||AIL", nullptr, mtORU_R},
      {"resources sent", [&](TMFQCreate& q) { q.AISList(); return ""; }, "M05",
       "QRD||||||||||AIS", "DEFAULT", mtORU_R},
      {"batteries", [&](TMFQCreate& q) { q.OMX_AllBatteries("Other"); return ""; }, "Z03",
       "QRD||||||||||BATTERY", "Other", mtORU_W},
      {"all OM1", [&](TMFQCreate& q) { q.OMX_AllOM1("Other"); return ""; }, "Z03",
       "QRD||||||||||ALL_OM1_CODES", "Other", mtORU_W},
      {"batteries for codes",
       [&](TMFQCreate& q) { q.OMX_BatteriesForCodes(codes, "Other"); return ""; }, "Z03",
       "QRD|||||||||A^Alpha|BATTERIES_FOR_CODES|ADDOM5", "Other", mtORU_W},
      {"OM1 for an archetype",
       [&](TMFQCreate& q) { q.OMX_OMX_ForArchetype("ARC", "Other"); return ""; }, "Z03",
       "QRD|||||||||ARC^^EN 13606|OM1_FOR_ARCHETYPE", "Other", mtORU_W},
      {"archetype IDs", [&](TMFQCreate& q) { q.OMX_ArchetypeIDs(names, "Other"); return ""; },
       "Z03", "QRD||||||||||ALL_ACTIVE_ARCHETYPES", "Other", mtORU_W},
      {"observations of an archetype",
       [&](TMFQCreate& q) {
         // The two lists are joined by position, S1 with C1 and S2 with C2, each pair being one
         // repeat of QRD-9. The dates are passed on as the text given, and the flag is written as
         // the word TRUE.
         q.RetrieveOBXAsRDTForArchetype("ARC", "20240101", "20240201", Lines({"S1", "S2"}),
                                        Lines({"C1", "C2"}), true);
         return "";
       },
       "Z05",
       "QRD||||RetrieveOBXAsRDTForArchetype|||||S1^C1~S2^C2|RetrieveOBXAsRDTForArchetype|"
       "ARC~20240101~20240201~TRUE",
       "DEFAULT", mtORU_R},
      {"observations of an archetype without sub-IDs",
       [&](TMFQCreate& q) {
         // With no pairs QRD-9 holds the filler MFQ. The empty dates keep their places in
         // ARC~~~FALSE, so the flag stays the fourth repeat of QRD-11.
         q.RetrieveOBXAsRDTForArchetype("ARC", "", "", TStringList(), TStringList(), false);
         return "";
       },
       "Z05",
       "QRD||||RetrieveOBXAsRDTForArchetype|||||MFQ|RetrieveOBXAsRDTForArchetype|ARC~~~FALSE",
       "DEFAULT", mtORU_R},
      {"active schedules",
       [&](TMFQCreate& q) { q.SchedulesQuery(true, scheduleCount); return ""; }, "M05",
       "QRD|||||||||True|SCHEDULES", "DEFAULT", mtORU_R},
      {"all schedules",
       [&](TMFQCreate& q) { q.SchedulesQuery(false, scheduleCount); return ""; }, "M05",
       "QRD|||||||||False|SCHEDULES", "DEFAULT", mtORU_R},
      {"value-set names", [&](TMFQCreate& q) { q.ValueSetNames("", names); return ""; }, "M05",
       "QRD||||||||||VALUESET_NAMES", "DEFAULT", mtORU_R},
      {"value set", [&](TMFQCreate& q) { q.ValueSet("PROCEDURES", "12345"); return ""; },
       "M05", "QRD||||||||12345||VALUESET|PROCEDURES", "DEFAULT", mtORU_R},
      {"alerts", [&](TMFQCreate& q) { q.AdminAlerts(5, 6); return ""; }, "M05",
       "QRD||||||||||ADMIN_ALERTS|5~6", "DEFAULT", mtORU_R},
      {"reminder texts", [&](TMFQCreate& q) { q.SMSReminderTexts(names); return ""; }, "M05",
       "QRD||||||||||SMS_REMINDER_TEXTS", "DEFAULT", mtORU_R},
      {"postcodes in range",
       [&](TMFQCreate& q) { q.GetPostcodesInRange(Lines({"3000", "3001"}), 25, out, "Other"); return ""; },
       "M02",
       "QRD||||POSTCODE_PROXIMITY_LIST|||||3000~3001|POSTCODE_PROXIMITY_LIST|~MASTER~~~~~~~~~25",
       "Other", mtORU_R},
  });
}

TEST_F(TMFQCreateDirectoryTest, DirectoryReplies) {
  TMFQCreate query;
  // Two entries match, and the first one is returned. In the reply the universal ID is the second
  // component of ZDL-2, unlike in the query, where it comes first.
  Reply("ZDL||^FIRST\rZDL||^SECOND\r");
  TRef<IZDL> zdl = query.GetZDLByHD(MakeRef<TDefaultHD>("NS", "", ""), "");
  ASSERT_TRUE(zdl);
  EXPECT_EQ(zdl->GetPractice_ID()->GetUniversalID(), "FIRST");
  EXPECT_EQ(query.Segment_Index(), 2);
  // zdl still holds the FIRST entry at this point, so the null expected below shows that the call
  // clears its output when the reply has no ZDL.
  Reply("");
  EXPECT_FALSE(query.GetZDLByHDEx(MakeRef<TDefaultHD>("NS", "", ""), zdl, ""));
  EXPECT_FALSE(zdl);
  Main->QueueFailure([] { throw EHL7ConnectException("down"); });
  // Filled on purpose before the failing call; with a null here the check after it would prove
  // nothing.
  zdl = Supports<IZDL>(THL7ComboBase::SegmentHolder("ZDL"));
  EXPECT_THROW(query.GetZDLForXCNID("X", zdl, ""), EHL7ConnectException);
  EXPECT_FALSE(zdl) << "the entry is null after a failure too";
  // A null HD is refused as a broken precondition, not turned into a query with an empty QRD-9.
  EXPECT_THROW(query.GetZDLByHD(nullptr, ""), EAssertionFailed);

  Reply("RDT|NS1|1.2|ISO\rRDT|NS2\r");
  EXPECT_EQ(query.GetHDValues(THL7HDLookupField::fldNamespaceID, "NS", 5, false, "", false), 2);
  TRef<IHL7HDList> hds = NewHDList();
  // An entry put in beforehand shows that the method appends to the caller's list and does not
  // clear it.
  hds->Add(MakeRef<TDefaultHD>("KEEP", "", ""));
  // The NTE between the rows is passed over, and the second RDT is still read although its later
  // columns are missing.
  Reply("RDT|NS1|1.2|ISO\rNTE|x\rRDT|NS2\r");
  EXPECT_EQ(query.GetActiveZDLHDList(hds, ""), 2);
  ASSERT_EQ(hds->GetCount(), 3);
  EXPECT_EQ(hds->GetItem(0)->GetNameSpaceID(), "KEEP");
  EXPECT_EQ(hds->GetItem(1)->GetUniversalIDType(), "ISO");
  EXPECT_EQ(hds->GetItem(2)->GetNameSpaceID(), "NS2");
  Reply("NTE|x\r");
  // A reply without RDT rows gives -1, not 0, so a caller must test for a negative result.
  EXPECT_EQ(query.GetHDValues(THL7HDLookupField::fldNamespaceID, "NS", 5, false, "", false), -1);
}

TEST_F(TMFQCreateDirectoryTest, ResourceListsAndAServerThatIsDown) {
  TMFQCreate query;
  // The AIG between the two AIP segments is left out of the list, and the position stays on the
  // first AIP, index 2, rather than on the last one read.
  Reply("AIP|1||^Able\rAIG|1\rAIP|2||^Baker\r");
  TRef<IAIPList> people = query.AIPList();
  ASSERT_EQ(people->Count(), 2);
  EXPECT_EQ(query.Segment_Index(), 2);
  // Unlike GetZDLForXCNID, which lets the connection error through, the resource lists catch it
  // and return an empty list. A caller then sees the same as for a reply without resources, and
  // the error log is what tells the two apart.
  Main->QueueFailure([] { throw EHL7ConnectException("Server down"); });
  TRef<IAIPList> none;
  ASSERT_NO_THROW(none = query.AIPList());
  EXPECT_EQ(none->Count(), 0);
  // The entry is expected under AIXList although AIPList was called, and exactly once.
  EXPECT_EQ(Log().CallsWith(llError, "TMFQCreate.AIXList").size(), 1u);
  Reply("");
  EXPECT_EQ(query.AILList()->Count(), 0);
}

TEST_F(TMFQCreateDirectoryTest, ObservationReplies) {
  TMFQCreate query;
  // An OM5 belongs to the OM1 before it: X and Y are added to battery A as its other observation
  // IDs and the OM5 gets no entry of its own. B has no OM5 and so ends with a count of 0; the NTE
  // is ignored.
  Reply("OM1|1|A\rOM5|1|X~Y\rNTE|1\rOM1|2|B\r");
  std::vector<TRef<IInterface>> batteries = query.OMX_BatteriesForCodes(MakeRef<TCEDecoder>(), "");
  ASSERT_EQ(batteries.size(), 2u);
  TRef<IOM1> first = Supports<IOM1>(batteries[0]);
  ASSERT_EQ(first->Other_Test_Observation_IDs_for_the_Observation_count(), 2);
  EXPECT_EQ(first->getOther_Test_Observation_IDs_for_the_Observation(0)->GetIdentifier(), "X");
  EXPECT_EQ(first->getOther_Test_Observation_IDs_for_the_Observation(1)->GetIdentifier(), "Y");
  EXPECT_EQ(Supports<IOM1>(batteries[1])->Other_Test_Observation_IDs_for_the_Observation_count(),
            0);
  // An OM5 ahead of the first OM1 has no battery to be added to, which is an assertion failure and
  // not a skipped segment.
  Reply("OM5|1|X\rOM1|1|A\r");
  EXPECT_THROW(query.OMX_BatteriesForCodes(MakeRef<TCEDecoder>(), ""), EAssertionFailed);

  // Here nothing is folded together: OM1, OM5 and OM1 come back as three entries, so the caller
  // has to relate an OM5 to its OM1 itself.
  Reply("OM1|1|A\rOM5|1|X\rOM1|2|B\r");
  EXPECT_EQ(query.OMX_OMX_ForArchetype("ARC", "").size(), 3u);
  Reply("RDT|ARC1\rRDT|ARC2\r");
  TStringList ids = Lines({"KEEP"});
  EXPECT_EQ(query.OMX_ArchetypeIDs(ids, ""), 2);
  EXPECT_EQ(ids.CommaText(), "KEEP,ARC1,ARC2");

  // Earlier calls in this test have already sent requests, so the count is taken just before the
  // failing call. The lengths, two against one, must be compared before anything goes out.
  const std::size_t sent = Main->Requests().size();
  ExpectRaisesPrefix<EAssertionFailed>(
      [&] {
        query.RetrieveOBXAsRDTForArchetype("ARC", "", "", Lines({"S1", "S2"}), Lines({"C1"}), false);
      },
      kArchetypeListsDiffer);
  EXPECT_EQ(Main->Requests().size(), sent) << "nothing is sent";
}

TEST_F(TMFQCreateDirectoryTest, ScheduleValueSetAlertReminderAndPostcodeReplies) {
  TMFQCreate query;
  // Starts at -1 so that the 2 must have been written by the call. The SCH segments are counted
  // and the AIP between them is not.
  std::int32_t schedules = -1;
  Reply("SCH|1\rAIP|1\rSCH|2\r");
  query.SchedulesQuery(true, schedules);
  EXPECT_EQ(schedules, 2);

  // Each row becomes one name=value line, and a repeated name is kept as a second line, so looking
  // up LOCATIONS by name alone would miss one of them.
  Reply("RDT|LOCATIONS|default\rRDT|LOCATIONS|12345\r");
  TStringList names;
  query.ValueSetNames("", names);
  EXPECT_EQ(names.Text(), "LOCATIONS=default\r\nLOCATIONS=12345\r\n");

  Reply("RDT|PROCEDURES|3|1|Dressing|CE\rRDT|PROCEDURES|4|1|Suture|CE\r");
  TebValueSetItems values = query.ValueSet("PROCEDURES", "");
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[1]->GetDescription(), "Suture");
  // The items are views of the reply held by the query, not copies: a changed description shows up
  // in the query's own text.
  values[1]->SetDescription("Sutures");
  EXPECT_NE(query.AsString().find("Sutures"), std::string::npos) << "over the reply's own rows";

  Reply("RDT|1|05/03/2024 10:00:00|2|Reception|Note\r");
  TebAdminAlertItems alerts = query.AdminAlerts(5, 6);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->GetEnteredBy(), "Reception");
  // The second row has no date. One row that cannot be converted ends the call with an exception,
  // so no partial list is returned.
  Reply("RDT|1|05/03/2024|2\rRDT|2||2\r");
  EXPECT_THROW(query.AdminAlerts(5, 6), EConvertError);

  // The old line shows that earlier content is dropped. The rows are then set by name: A=x is
  // replaced by A=y, and B=z is removed again by the later B with an empty text, which leaves the
  // single line A=y.
  TStringList texts = Lines({"OLD=gone"});
  Reply("RDT|A|x\rRDT|A|y\rRDT|B|z\rRDT|B|\r");
  query.SMSReminderTexts(texts);
  EXPECT_EQ(texts.Text(), "A=y\r\n");

  const std::string before = query.AsString();
  TStringList out;
  // An empty postcode list returns 0 before a message is built, so the component still holds the
  // reply of the previous query.
  EXPECT_EQ(query.GetPostcodesInRange(TStringList(), 10, out, ""), 0);
  EXPECT_EQ(query.AsString(), before) << "nothing is built";
  Reply("RDT|3000\rRDT|3002\r");
  EXPECT_EQ(query.GetPostcodesInRange(Lines({"3000"}), 10, out, ""), 2);
  EXPECT_EQ(out.CommaText(), "3000,3002");
}

}  // namespace
}  // namespace halyard
