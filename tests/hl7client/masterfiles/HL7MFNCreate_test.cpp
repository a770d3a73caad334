// The master-file update builder: every row of the operations table against the message its
// operation builds and where it goes, the reply check, the argument checks and the edge cases of
// single operations.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "core/StringList.h"
#include "ebobj/ebUserLevel.h"
#include "hl7/IAIPGen.h"
#include "hl7/IMFEGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/ISTFGen.h"
#include "hl7/IZDLGen.h"
#include "hl7/IZDSGen.h"
#include "hl7/IZRTGen.h"
#include "hl7/IZSUGen.h"
#include "hl7/IZUAGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7ContrnsLists.h"
#include "hl7client/HL7ClientFixture.h"
#include "hl7client/MFNTestSupport.h"
#include "hl7client/masterfiles/HL7MFNCreate.h"
#include "hl7client/masterfiles/HL7MFNOperations.h"
#include "hl7client/masterfiles/ebAlerts.h"
#include "hl7client/masterfiles/ebValueSet.h"
#include "support/FakeStorage.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// The identifier set here is the record's key: the update messages repeat it in MFE-4, and it
// reads back from STF-1, as the two-record list test shows with "1" and "2".
TRef<ISTF> NewSTF(const std::string& key) {
  TRef<ISTF> stf = Supports<ISTF>(THL7ComboBase::SegmentHolder("STF"));
  stf->GetPrimary_Key_Value_STF()->SetIdentifier(key);
  return stf;
}

// The practice ID is given as namespace, universal ID and type. ZDL-2 keeps that order as
// PRAC^1.2.3^ISO, while the MFE-4 key of a routing update puts the universal ID first, as
// 1.2.3^PRAC^ISO.
TRef<IZDL> NewZDL() {
  TRef<IZDL> zdl = Supports<IZDL>(THL7ComboBase::SegmentHolder("ZDL"));
  zdl->SetPractice_ID(MakeRef<TDefaultHD>("PRAC", "1.2.3", "ISO"));
  return zdl;
}

// Item 0 is asked of a list that was just made, with no add before it, so this relies on GetItem
// supplying the item.
TRef<IHL7XCNList> OneDoctor() {
  TRef<TDefaultXCNList> list = MakeRef<TDefaultXCNList>();
  list->GetItem(0)->SetIDNumber("0123456A");
  return list;
}

TRef<IHL7CE> Schedule(const std::string& id) {
  return MakeRef<TDefaultCE>(id, "Schedule " + id, "L", "", "", "");
}

// The name is in mixed case on purpose for the checks: the saved row carries it as PROCEDURES. A
// primary key of 5 becomes the MFE-4 text 5^^L.
TRef<IebValueSet> NewValue(std::int32_t key) {
  TRef<TebValueSet> value = TebValueSet::CreateForRDT(nullptr);
  value->SetValueSetName("Procedures");
  value->SetPrimaryKey(key);
  value->SetDescription("Dressing");
  return value;
}

// The GUID ends up in the first column of the alert's row. It is not the source of MFE-4, which
// for an add or update comes from the separate number passed to the operation.
TRef<IebAdminAlert> NewAlert(std::int32_t guid) {
  TRef<IebAdminAlert> alert = TebAdminAlert::CreateForRDT(nullptr);
  alert->SetGUID(guid);
  alert->SetText("Call first");
  return alert;
}

// Both connections answer with a passing reply unless a test queues another one first, so a test
// scripts a reply just where the reply matters. The storage holds a section with two settings and
// one with none, which are the two shapes UpdateConfigSection is run on.
class TMFNCreateTest : public THL7ClientTest {
 protected:
  void SetUp() override {
    THL7ClientTest::SetUp();
    FGlobal->Set("CFGTEST", "A", "1");
    FGlobal->Set("CFGTEST", "B", "2");
    FGlobal->AddSection("EMPTY");
    // The storage must be in place before an operation runs, because UpdateConfigSection is given
    // just a section name and has to look the settings up.
    RunningTestFramework().FGlobalStorage = FGlobal;
    Main->DefaultReply = MFAReply();
    Other->DefaultReply = MFAReply();
  }
  // The cast is to a reference, so a log of another type throws std::bad_cast here instead of
  // giving a null pointer to the checks.
  TLinesLog& Log() { return dynamic_cast<TLinesLog&>(*RunningTestFramework().FLog); }

  // Made anew for each test, since GoogleTest constructs a fixture object per test; settings
  // written by one test do not reach the next.
  TRef<TFakeStorage> FGlobal = MakeRef<TFakeStorage>();
};

// ---------------------------------------------------------------------------------------------
// The operations table

// How one row's operation is run, and what its message carries beyond the row's literals.
struct TOperationRun {
  std::function<std::string(TMFNCreate&)> Run;  // returns the text of a "text" row
  std::string Key;                              // MFE-4 as ER7 text
  std::string MFE1;                             // where the row takes the caller's code
  std::string MFI1;                             // where the row leaves it to the operation
  std::string Caller;                           // the segment a "$" record names
  std::string ControlID;                        // MFE-2 where it is not MSH-10
  std::string Server = "Main";                  // the connection a sent message reaches
  // Compared just where the table row gives no message type of its own. The runs that send
  // something other than this default overwrite it after Op has returned.
  THL7MessageType Type = THL7MessageType::mtORU_W;
};

// The texts are positional, so an empty string skips one: a run that needs just the caller's
// segment passes three empty strings before it. ControlID, Server and Type are not parameters and
// are set on the map entry afterwards.
TOperationRun Op(std::function<std::string(TMFNCreate&)> run, std::string key = {},
                 std::string mfe1 = {}, std::string mfi1 = {}, std::string caller = {}) {
  TOperationRun made;
  made.Run = std::move(run);
  made.Key = std::move(key);
  made.MFE1 = std::move(mfe1);
  made.MFI1 = std::move(mfi1);
  made.Caller = std::move(caller);
  return made;
}

// The map keys must equal the operation names of the table, because the table test looks its run
// up by that name and fails on a row without one. Adding a row to the table therefore means adding
// a run here.
std::map<std::string, TOperationRun> OperationRuns() {
  using M = TMFNCreate&;
  std::map<std::string, TOperationRun> runs;
  // The doctor runs take a different event code each, which together pin the translation: ecAdd
  // gives MAD, ecUpdate MUP, ecActivate MAC and ecDeactivate MDC. This one passes no staff record,
  // so its key is expected empty.
  runs["BuildDoctorUpdateMessage"] = Op([](M m) { TRef<IMFE> mfe; m.BuildDoctorUpdateMessage(mfe, TRecordLevelEventCode::ecAdd); return ""; }, "", "MAD");
  runs["ExecuteDoctorUpdateMessage"] = Op([](M m) { m.ExecuteDoctorUpdateMessage(NewSTF("42"), nullptr, TRecordLevelEventCode::ecUpdate, THL7MessageType::mtSTF); return ""; }, "42", "MUP");
  runs["ExecuteDoctorUpdateMessage"].Type = THL7MessageType::mtSTF;
  runs["ExecuteDoctorUpdateMessageList"] = Op([](M m) { m.ExecuteDoctorUpdateMessageList({NewSTF("42")}, nullptr, TRecordLevelEventCode::ecActivate, THL7MessageType::mtPKISTF); return ""; }, "42", "MAC");
  runs["ExecuteDoctorUpdateMessageList"].Type = THL7MessageType::mtPKISTF;
  runs["ExecuteDoctorUpdateMessageHL7"] = Op([](M m) { return m.ExecuteDoctorUpdateMessageHL7(NewSTF("42"), nullptr, TRecordLevelEventCode::ecDeactivate); }, "42", "MDC");
  // The flag picks the event: true sends MDL here, and a later test shows that false sends MDC for
  // the same key.
  runs["Delete_or_Inactivate_STF"] = Op([](M m) { m.Delete_or_Inactivate_STF(17, true); return ""; }, "17", "MDL");
  runs["Reactivate_STF"] = Op([](M m) { m.Reactivate_STF(8); return ""; }, "8");
  // The key is the section name, then its settings as one component. Each setting is closed by the
  // escaped line break \.br\, the last one too, so A=1 and B=2 give two breaks.
  runs["UpdateConfigSection"] = Op([](M m) { m.UpdateConfigSection("CFGTEST", false); return ""; }, "CFGTEST^A=1\\.br\\B=2\\.br\\");
  runs["UpdateConfigSection"].Type = THL7MessageType::mtMASTER;
  runs["UpdateRoutingConfig"] = Op([](M m) { m.UpdateRoutingConfig(NewZDL(), false, "Other"); return ""; }, "1.2.3^PRAC^ISO");
  runs["UpdateZDLRoutingRecords"] = Op([](M m) { m.UpdateZDLRoutingRecords(NewZDL(), "Other"); return ""; });
  // Called on the class, so the component passed in is left unnamed and untouched. The table test
  // has to except this row when it compares the returned text with the component.
  runs["BuildUpdateZDLRoutingRecords"] = Op([](M) { return TMFNCreate::BuildUpdateZDLRoutingRecords(NewZDL()); });
  runs["BuildUpdateX509CertificatesForZDL"] = Op([](M m) { return m.BuildUpdateX509CertificatesForZDL(NewZDL()); });
  runs["Add_User_to_Server"] = Op([](M m) { m.Add_User_to_Server(EmptyUserLevel(), "PGPKEY", OneDoctor(), "Other"); return ""; });
  runs["Add_Default_User_to_Server"] = Op([](M m) { m.Add_Default_User_to_Server("Key 1", OneDoctor(), "Other", etPKI); return ""; });
  runs["Build_Add_Default_User_to_Server"] = Op([](M m) { m.Build_Add_Default_User_to_Server("Key 1", OneDoctor(), etGNUPG); return ""; });
  runs["Add_User_Setup_Token_to_Server"] = Op([](M m) {
    TRef<IZUA> zua = Supports<IZUA>(THL7ComboBase::SegmentHolder("ZUA"));
    zua->SetSecurity_Token("TOK");
    m.Add_User_Setup_Token_to_Server(zua, "Other");
    return ""; }, "TOK");
  runs["BuildUserAddMessage"] = Op([](M m) { m.BuildUserAddMessage("TOK"); return ""; }, "TOK");
  // The token travels in MFI-2 for this operation and not in MFE-4, so no key is given; the test
  // of user records checks the field.
  runs["Add_User_from_Token"] = Op([](M m) { m.Add_User_from_Token("TOK", "Other"); return ""; });
  runs["BuildSNOMEDPopulateMessage"] = Op([](M m) { m.BuildSNOMEDPopulateMessage(smCrossMapSets); return ""; }, "", "", "SNOMED-CROSSMAP-SETS");
  // AddRDTData appends to the message the component already holds, so a populate message is built
  // first. AddServerUpdateSegment below needs its own build call for the same reason.
  runs["AddRDTData"] = Op([](M m) {
    m.BuildSNOMEDPopulateMessage(smConcepts);
    TStringList lines;
    lines.Add("a");
    lines.Add("b");
    m.AddRDTData(lines);
    return ""; });
  // The continuation text is passed by reference and is both sent and updated, so it needs a named
  // variable. It takes the place of the message's control ID in MFE-2, which is why ControlID is
  // set for the two extension pulls.
  runs["BuildSNOMEDExtensions"] = Op([](M m) { std::string dsc = "PAGE1"; m.BuildSNOMEDExtensions(dsc, "Other"); return ""; });
  runs["BuildSNOMEDExtensions"].ControlID = "PAGE1";
  runs["BuildSNOMEDIndexExtensions"] = Op([](M m) { std::string dsc = "PAGE2"; m.BuildSNOMEDIndexExtensions(dsc, "Other"); return ""; });
  runs["BuildSNOMEDIndexExtensions"].ControlID = "PAGE2";
  // The runs copy this maker into themselves because they are called after this function has
  // returned; captured by reference it would dangle. Each call hands out a newly requested
  // segment.
  const auto aip = [] { return THL7ComboBase::SegmentHolder("AIP"); };
  // The generic form takes the event code from its caller, here MAC, so the run supplies the
  // expected MFE-1. The add, delete, activate and inactivate forms have theirs in the table.
  runs["Schedule_Generic"] = Op([aip](M m) { m.Schedule_Generic(Schedule("S1"), aip(), "AIP", "MAC"); return ""; }, "", "MAC", "", "AIP");
  runs["Schedule_Add"] = Op([aip](M m) { m.Schedule_Add(Schedule("S1"), aip(), "AIP"); return ""; }, "", "", "", "AIP");
  runs["Schedule_Delete"] = Op([aip](M m) { m.Schedule_Delete(Schedule("S1"), aip(), "AIP"); return ""; }, "", "", "", "AIP");
  runs["Schedule_Activate"] = Op([aip](M m) { m.Schedule_Activate(Schedule("S1"), aip(), "AIP"); return ""; }, "", "", "", "AIP");
  runs["Schedule_InActivate"] = Op([aip](M m) { m.Schedule_InActivate(Schedule("S1"), aip(), "AIP"); return ""; }, "", "", "", "AIP");
  runs["Schedule_UpdateProviderID"] = Op([](M m) {
    m.Schedule_UpdateProviderID(Schedule("OLD"), Schedule("NEW"), Supports<IAIP>(THL7ComboBase::SegmentHolder("AIP")), Supports<IAIP>(THL7ComboBase::SegmentHolder("AIP")));
    return ""; });
  runs["BuildAIXAdd"] = Op([](M m) { m.BuildAIXAdd("AIL", THL7ComboBase::SegmentHolder("AIL")); return ""; }, "", "", "", "AIL");
  runs["BuildServiceRuleAdd"] = Op([](M m) { m.BuildServiceRuleAdd("ZSP", THL7ComboBase::SegmentHolder("ZSP")); return ""; }, "", "", "", "ZSP");
  runs["ValueSetSave"] = Op([](M m) { m.ValueSetSave(NewValue(5)); return ""; }, "5^^L");
  runs["ValueSetDelete"] = Op([](M m) { m.ValueSetDelete(NewValue(5)); return ""; }, "5^^L");
  // The key is the first argument, 77, and not the alert's own GUID of 9. The update run uses -3
  // to show that a negative number is written with its sign, and the delete run expects no key.
  runs["AdminAlertAdd"] = Op([](M m) { m.AdminAlertAdd(77, NewAlert(9)); return ""; }, "77");
  runs["AdminAlertUpdate"] = Op([](M m) { m.AdminAlertUpdate(-3, NewAlert(9)); return ""; }, "-3");
  runs["AdminAlertDelete"] = Op([](M m) { m.AdminAlertDelete(NewAlert(9)); return ""; });
  runs["UpdateSMSReminder"] = Op([](M m) { m.UpdateSMSReminder("SVC", "See you"); return ""; });
  runs["BuildServerUpdateMessage"] = Op([](M m) { m.BuildServerUpdateMessage(); return ""; });
  runs["AddServerUpdateSegment"] = Op([](M m) { m.BuildServerUpdateMessage(); m.AddServerUpdateSegment(); return ""; });
  runs["BuildBlockDatabaseAccessMessage"] = Op([](M m) { m.BuildBlockDatabaseAccessMessage(); return ""; });
  runs["BuildUnblockDatabaseAccessMessage"] = Op([](M m) { m.BuildUnblockDatabaseAccessMessage(); return ""; });
  runs["MasterPatientIndexRequest"] = Op([](M m) { m.MasterPatientIndexRequest(Supports<IPID>(THL7ComboBase::SegmentHolder("PID")), "Other"); return ""; });
  runs["MasterPatientIndexRequest"].Type = THL7MessageType::mtMASTER;
  runs["DSContentAdd"] = Op([](M m) { m.DSContentAdd(); return ""; });
  runs["DSContentRemove"] = Op([](M m) { m.DSContentRemove("31"); return ""; }, "31");
  runs["ReportTemplateAdd"] = Op([](M m) { m.ReportTemplateAdd(Supports<IZRT>(THL7ComboBase::SegmentHolder("ZRT")), "Other"); return ""; });
  runs["ReportTemplateRemove"] = Op([](M m) { m.ReportTemplateRemove("openEHR-EHR-OBSERVATION.bp.v1", "Other"); return ""; }, "openEHR-EHR-OBSERVATION.bp.v1");
  // The expected connection is derived from the table: a sending row whose destination is left to
  // the caller must arrive at "Other", the server name those runs pass. The remaining runs keep
  // "Main".
  for (auto& [name, run] : runs) {
    const TMFNOperation& row = MFNOperation(name);
    if (row.Sends == TMFNSendKind::Execute && row.Destination == kFromCaller) run.Server = "Other";
  }
  return runs;
}

TEST_F(TMFNCreateTest, EveryOperationBuildsAndSendsItsRow) {
  std::map<std::string, TOperationRun> runs = OperationRuns();
  // The checks sit inside a loop over the table, so an empty table would otherwise pass without
  // testing anything.
  ASSERT_FALSE(MFNOperations().empty());
  for (const TMFNOperation& row : MFNOperations()) {
    SCOPED_TRACE(row.Operation);
    const auto found = runs.find(row.Operation);
    ASSERT_NE(found, runs.end()) << "the test does not run this row";
    const TOperationRun& run = found->second;
    TFakeHL7Connection& connection = run.Server == "Main" ? *Main : *Other;
    // The requests of both connections are added up, so a message sent to the wrong server or sent
    // twice is noticed, whichever connection it reaches.
    const std::size_t before = Main->Requests().size() + Other->Requests().size();
    // A new component per row keeps state such as an error prefix or an earlier message from
    // reaching the next operation.
    TMFNCreate mfn;
    const std::string text = run.Run(mfn);
    std::string message;
    if (row.Sends == TMFNSendKind::Execute) {
      ASSERT_EQ(Main->Requests().size() + Other->Requests().size(), before + 1);
      // The total can be right while the message went to the other connection. Stopping here keeps
      // back() from being called on an empty list.
      ASSERT_FALSE(connection.Requests().empty());
      message = connection.Requests().back().Body;
      EXPECT_EQ(connection.Requests().back().Type, row.MessageType.value_or(run.Type));
      EXPECT_EQ(mfn.AsString(), MFAReply()) << "the reply replaces the request";
    } else {
      EXPECT_EQ(Main->Requests().size() + Other->Requests().size(), before) << "nothing is sent";
      // A text row is judged by what it returned and a build row by what the component holds. A
      // sent request can be read just from the connection, since the component has the reply by
      // then.
      message = row.Sends == TMFNSendKind::Text ? text : mfn.AsString();
      if (row.Sends == TMFNSendKind::Text && row.Operation != "BuildUpdateZDLRoutingRecords") {
        EXPECT_EQ(text, mfn.AsString());
      }
    }
    // Segments count from 0 and fields follow HL7 numbering. In a full message 0 is MSH, 1 is MFI,
    // 2 is MFE and the records start at 3, so Field(0, 10) is the control ID in MSH-10.
    const TER7Fields fields(message);
    // The header of an appended-to message belongs to the operation that built it, so the row's
    // trigger and MFI values do not apply. The check covers the last segment and that the message
    // is still an MFN.
    if (row.Sends == TMFNSendKind::Append) {
      EXPECT_EQ(fields.Name(fields.Count() - 1), row.Records.at(0));
      EXPECT_EQ(fields.Field(0, 9).substr(0, 4), "MFN^");
      continue;
    }
    ASSERT_GE(fields.Count(), 3u) << message;
    EXPECT_EQ(fields.Field(0, 9), "MFN^" + row.Trigger);
    EXPECT_EQ(fields.Name(1), "MFI");
    EXPECT_EQ(fields.Field(1, 1), row.MFI1 == kFromCaller ? run.MFI1 : row.MFI1);
    EXPECT_EQ(fields.Field(1, 3), row.MFI3);
    // Fourteen digits of date and time and five characters of zone make 19, as in
    // 20240601120000+1000. The length is compared because the time itself changes from run to run.
    EXPECT_EQ(fields.Field(1, 4).size(), 19u) << "the current time with its zone";
    EXPECT_EQ(fields.Field(1, 6), "AL");
    EXPECT_EQ(fields.Name(2), "MFE");
    EXPECT_EQ(fields.Field(2, 1), row.MFE1 == kFromCaller ? run.MFE1 : row.MFE1);
    // MFE-2 normally repeats MSH-10 of the same message, so the expected value is read from the
    // message itself; the extension pulls name theirs in the run.
    EXPECT_EQ(fields.Field(2, 2), run.ControlID.empty() ? fields.Field(0, 10) : run.ControlID);
    EXPECT_EQ(fields.Field(2, 4), run.Key);
    std::vector<std::string> records;
    for (std::string record : row.Records) {
      // A trailing star is not part of the segment name, so "AIP*" is compared as "AIP". It goes
      // before the comparison with kFromCaller, and the test for an empty text keeps back() valid.
      // The loop variable is a copy, so the table stays as it is.
      if (!record.empty() && record.back() == '*') record.pop_back();
      records.push_back(record == kFromCaller ? run.Caller : record);
    }
    // The whole tail of the message is compared, so an extra, missing or misplaced segment after
    // the MFE fails.
    EXPECT_EQ(fields.Names(3), records) << message;
  }
}

// ---------------------------------------------------------------------------------------------
// The reply check

TEST_F(TMFNCreateTest, TheFirstFailingSegmentOfTheReplyDecides) {
  // The message text is the second subcomponent of the fourth component of ERR-1. The exception is
  // expected to carry just that text, without the operation's prefix.
  constexpr const char* kRemote = "ERR|^^^207&Remote failure&HL70357\r";
  struct Case {
    std::string Reply;
    const char* Raised;  // null: passes
    // Selects the expected exception type: EHL7ResponseException for an ERR segment,
    // EHL7FailedMethod for an MFA. It has no effect where Raised is null.
    bool FromERR;
  };
  // MFA-4 holds status and text, and just an exact S passes: a lower-case s fails, and so does a
  // missing field, with nothing after the prefix. An AE in the MSA does not fail the reply by
  // itself. The last two cases hold both an MFA and an ERR: with S the ERR raises, with E the
  // earlier MFA does.
  const Case cases[] = {
      {MFAReply("MSA|AA\r"), nullptr, false},
      {MFAReply("MSA|AE\rMFA|MAD|1||S\r"), nullptr, false},
      {MFAReply("MSA|AA\rMFA|MAD|1||S\rMFA|MAD|2||S\r"), nullptr, false},
      {MFAReply("MFA|MAD|1||s^Lower case\r"), "Routing Update failed : Lower case", false},
      {MFAReply("MFA|MAD|1\r"), "Routing Update failed : ", false},
      {MFAReply("MFA|MAD|1||S\rMFA|MAD|2||U^Duplicate\r"), "Routing Update failed : Duplicate", false},
      {MFAReply(std::string("MFA|MAD|1||S\r") + kRemote), "Remote failure", true},
      {MFAReply(std::string("MFA|MAD|1||E^Refused\r") + kRemote), "Routing Update failed : Refused",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Reply);
    Other->QueueReply(c.Reply);
    TMFNCreate mfn;
    const auto call = [&] { mfn.UpdateRoutingConfig(NewZDL(), false, "Other"); };
    if (!c.Raised) {
      EXPECT_NO_THROW(call());
    } else if (c.FromERR) {
      ExpectRaises<EHL7ResponseException>(call, c.Raised);
    } else {
      ExpectRaises<EHL7FailedMethod>(call, c.Raised);
    }
    EXPECT_EQ(mfn.AsString(), c.Reply) << "the component keeps the reply";
  }
}

TEST_F(TMFNCreateTest, AnERRIsShownAndLoggedBeforeItRaises) {
  auto status = MakeRef<TStatusTexts>();
  RunningTestFramework().FStatusManager = status;
  Main->QueueReply(MFAReply("MSA|AE\rERR|^^^207&Remote failure&HL70357\r"));
  TMFNCreate mfn;
  EXPECT_THROW(mfn.Reactivate_STF(3), EHL7ResponseException);
  // The status text says TMFNCreate while the log entry says MFNCreate without the T. They are two
  // literals, and changing one leaves the other check as it was.
  EXPECT_EQ(status->Texts(), std::vector<std::string>{"0: Error in TMFNCreate"});
  EXPECT_EQ(Log().CallsWith(2, "Error in MFNCreate").size(), 1u);
  // The framework outlives this test's status object, so the pointer is cleared for whatever runs
  // next. The checks above are EXPECT ones, which let the test go on to this line after a
  // mismatch.
  RunningTestFramework().FStatusManager = nullptr;
}

// One component is used throughout because the prefix lives in it. Reactivate_STF sets none, so
// its first failure reads " : Locked"; after a routing update, even one that succeeded, the same
// failure reads "Routing Update failed : Locked".
TEST_F(TMFNCreateTest, APrefixStaysForOperationsThatNameNone) {
  TMFNCreate mfn;
  Main->QueueReply(MFAReply("MFA|MAD|1||U^Locked\r"));
  ExpectRaises<EHL7FailedMethod>([&] { mfn.Reactivate_STF(3); }, " : Locked");
  Other->QueueReply(MFAReply("MFA|MAD|1||S\r"));
  mfn.UpdateRoutingConfig(NewZDL(), false, "Other");
  Main->QueueReply(MFAReply("MFA|MAD|1||U^Locked\r"));
  ExpectRaises<EHL7FailedMethod>([&] { mfn.Reactivate_STF(3); }, "Routing Update failed : Locked");
  EXPECT_EQ(mfn.ErrorText(), "Routing Update failed");
}

TEST_F(TMFNCreateTest, WithoutExceptionOnErrorTheCallerReadsTheReply) {
  // Holds a refused MFA as well as an ERR, so both of the reasons to raise are shown to be
  // switched off.
  const std::string refused = MFAReply("MFA|MAD|1||U^Locked\rERR|^^^207&Remote failure&HL70357\r");
  Main->QueueReply(refused);
  TMFNCreate mfn;
  mfn.SetException_on_Error(false);
  EXPECT_NO_THROW(mfn.Reactivate_STF(3));
  EXPECT_EQ(mfn.AsString(), refused);
}

// MFE-2 is copied from the control ID while the message is built, and the prefix is added later.
// With an ID of 123 the request carries SYNC_123 in MSH-10 and 123 in MFE-2.
TEST_F(TMFNCreateTest, ForceSyncPrefixesTheHeaderOnlyWhenSent) {
  TMFNCreate mfn;
  mfn.SetForceSync(true);
  mfn.Reactivate_STF(3);
  const TER7Fields sent(Main->Requests().back().Body);
  // A search for the last match that may start no later than position 0 amounts to asking whether
  // the text begins with the prefix.
  ASSERT_EQ(sent.Field(0, 10).rfind("SYNC_", 0), 0u);
  EXPECT_EQ("SYNC_" + sent.Field(2, 2), sent.Field(0, 10)) << "MFE-2 keeps the ID it copied";
}

// ---------------------------------------------------------------------------------------------
// Argument checks

TEST_F(TMFNCreateTest, BadArgumentsRaiseBeforeAnythingIsSent) {
  TMFNCreate mfn;
  // The text stops after the file name, before the closing bracket, and is compared as a prefix.
  // What the assertion adds behind the file name is thus left open.
  const std::string location = " (lib/hl7client/masterfiles/HL7MFNCreate.cpp";
  ExpectRaisesPrefix<EAssertionFailed>(
      [&] { mfn.Add_User_to_Server(EmptyUserLevel(), "KEY", OneDoctor(), ""); },
      "Must specify the server" + location);
  ExpectRaisesPrefix<EAssertionFailed>(
      [&] { mfn.Add_User_to_Server(EmptyUserLevel(), "", OneDoctor(), "Other"); },
      "Assertion failure" + location);
  ExpectRaisesPrefix<EAssertionFailed>(
      [&] { mfn.Add_Default_User_to_Server("Key", OneDoctor(), "", etPKI); },
      "Must specify the server" + location);
  ExpectRaisesPrefix<EAssertionFailed>(
      [&] {
        mfn.Add_User_Setup_Token_to_Server(Supports<IZUA>(THL7ComboBase::SegmentHolder("ZUA")), "");
      },
      "Must specify the server" + location);
  ExpectRaisesPrefix<EAssertionFailed>([&] { mfn.Add_User_from_Token("TOK", ""); },
                                       "Must specify the server" + location);
  ExpectRaisesPrefix<EAssertionFailed>([&] { mfn.Add_User_from_Token("", "Other"); },
                                       "Must specify a token" + location);
  // A name of blanks and a tab counts as missing. It raises a validation error, where an empty
  // server or token raises an assertion with its source location.
  ExpectRaises<EHL7ValidationError>(
      [&] { mfn.Add_Default_User_to_Server(" \t ", OneDoctor(), "Other", etPKI); },
      "Key Name must be specified");
  for (TEncryptionType kind : {etNone, etUnknown, etPKICA})
    ExpectRaises<ENotSupportedException>(
        [&] { mfn.Add_Default_User_to_Server("Key", OneDoctor(), "Other", kind); },
        "Unsupported Encryption Type");
  // A number cast to the enumeration stands for an unknown event. The list form is called with no
  // records and still raises, so the code is checked even when there is nothing to build.
  const auto bad = static_cast<TRecordLevelEventCode>(9);
  ExpectRaises<EHL7ParameterError>(
      [&] { mfn.ExecuteDoctorUpdateMessage(NewSTF("1"), nullptr, bad, THL7MessageType::mtSTF); },
      "Unknown event code");
  ExpectRaises<EHL7ParameterError>(
      [&] { mfn.ExecuteDoctorUpdateMessageList({}, nullptr, bad, THL7MessageType::mtSTF); },
      "Unknown event code");
  // These cover all the calls above at once, since nothing in this test is meant to reach a
  // connection.
  EXPECT_TRUE(Main->Requests().empty());
  EXPECT_TRUE(Other->Requests().empty());
}

TEST_F(TMFNCreateTest, TablesWithoutAMasterFileRaiseAfterTheHeader) {
  TMFNCreate mfn;
  // The table type is judged after MSH and MFI are in place, so the component is left with those
  // two segments and no MFE. A caller that catches the error must not send what it holds.
  for (TSnomedTableType table : {smNone, smIndexExtensions, static_cast<TSnomedTableType>(40)}) {
    ExpectRaises<EHL7ParameterError>([&] { mfn.BuildSNOMEDPopulateMessage(table); },
                                     "Unknown snomed table type");
    EXPECT_EQ(TER7Fields(mfn.AsString()).Names(), (std::vector<std::string>{"MSH", "MFI"}));
  }
}

// ---------------------------------------------------------------------------------------------
// Single operations

TEST_F(TMFNCreateTest, RecordsOfTheDirectoryAndTheStaffList) {
  TMFNCreate mfn;
  // No records is not an error: the message is still sent, with its header and MFI alone.
  mfn.ExecuteDoctorUpdateMessageList({}, nullptr, TRecordLevelEventCode::ecAdd, THL7MessageType::mtSTF);
  EXPECT_EQ(TER7Fields(Main->Requests().back().Body).Names(),
            (std::vector<std::string>{"MSH", "MFI"}));

  mfn.ExecuteDoctorUpdateMessageList({NewSTF("1"), NewSTF("2")},
                                     MakeRef<TDefaultHD>("SITE", "9.9", "ISO"), TRecordLevelEventCode::ecAdd,
                                     THL7MessageType::mtSTF);
  const TER7Fields list(Main->Requests().back().Body);
  // Each staff record has an MFE of its own directly before it, so segments 2 and 3 belong to key
  // 1 and segments 4 and 5 to key 2. The given site appears in MSH-4.
  EXPECT_EQ(list.Names(), (std::vector<std::string>{"MSH", "MFI", "MFE", "STF", "MFE", "STF"}));
  EXPECT_EQ(list.Field(0, 4), "SITE^9.9^ISO");
  EXPECT_EQ(list.Field(2, 4), "1");
  EXPECT_EQ(list.Field(4, 4), "2");
  EXPECT_EQ(list.Field(5, 1), "2");

  THL7ComboBase noZDL;
  noZDL.LoadFromString("MSH|^~\\&|A|B\rPID|1\r");
  // The result is the number of ZDL segments taken from the source message. With none the request
  // still goes out, ending at its MFE; in the next message both are found although a PID stands
  // between them.
  EXPECT_EQ(mfn.UpdateZDLRoutingRecords(noZDL.HL7Decoder(), "Other"), 0);
  EXPECT_EQ(TER7Fields(Other->Requests().back().Body).Names(),
            (std::vector<std::string>{"MSH", "MFI", "MFE"}));
  THL7ComboBase twoZDL;
  twoZDL.LoadFromString("MSH|^~\\&|A|B\rZDL|^A\rPID|1\rZDL|^B\r");
  EXPECT_EQ(mfn.UpdateZDLRoutingRecords(twoZDL.HL7Decoder(), "Other"), 2);

  mfn.Delete_or_Inactivate_STF(17, false);
  EXPECT_EQ(TER7Fields(Main->Requests().back().Body).Field(2, 1), "MDC");
  EXPECT_EQ(TER7Fields(Main->Requests().back().Body).Field(2, 4), "17");

  // A section without settings gives just its name as the key, with no second component behind it.
  mfn.UpdateConfigSection("EMPTY", true);
  EXPECT_EQ(TER7Fields(Main->Requests().back().Body).Field(2, 4), "EMPTY");

  // The class operation builds in a component of its own.
  TMFNCreate caller;
  caller.LoadFromString("MSH|^~\\&|KEEP\r");
  const std::string built = TMFNCreate::BuildUpdateZDLRoutingRecords(NewZDL());
  EXPECT_EQ(built.rfind("MSH", 0), 0u);
  EXPECT_EQ(TER7Fields(built).Field(1, 1), "ZDL_UPDATE");
  EXPECT_EQ(TER7Fields(built).Field(3, 2), "PRAC^1.2.3^ISO");
  EXPECT_EQ(caller.AsString(), "MSH|^~\\&|KEEP\r");
}

TEST_F(TMFNCreateTest, RecordsOfUsersAndRows) {
  TMFNCreate mfn;
  mfn.Add_User_to_Server(EmptyUserLevel(), "PGPKEY", OneDoctor(), "Other");
  const TER7Fields user(Other->Requests().back().Body);
  EXPECT_EQ(user.Field(3, 1), "0");
  EXPECT_EQ(user.Field(3, 2), "0123456A");
  EXPECT_EQ(user.Field(3, 3), "PGPKEY");
  EXPECT_EQ(user.Field(3, 21), UserLevelToText(EmptyUserLevel()));

  // The encryption kind decides the field for the key name: 11 for etPKI and 10 for etGNUPG. The
  // second build finds field 11 empty, so it starts a new message and keeps nothing of Key 1.
  mfn.Build_Add_Default_User_to_Server("Key 1", OneDoctor(), etPKI);
  EXPECT_EQ(TER7Fields(mfn.AsString()).Field(3, 11), "Key 1");
  mfn.Build_Add_Default_User_to_Server("Key 2", OneDoctor(), etGNUPG);
  EXPECT_EQ(TER7Fields(mfn.AsString()).Field(3, 10), "Key 2");
  EXPECT_EQ(TER7Fields(mfn.AsString()).Field(3, 11), "");

  mfn.Add_User_from_Token("TOK", "Other");
  const TER7Fields token(Other->Requests().back().Body);
  EXPECT_EQ(token.Field(1, 2), "TOK");
  EXPECT_EQ(token.Field(1, 3), "");

  mfn.AdminAlertDelete(NewAlert(9));
  const TER7Fields alert(Main->Requests().back().Body);
  EXPECT_EQ(alert.Field(2, 4), "");
  EXPECT_EQ(alert.Field(3, 1), "9") << "the row still names the alert";
  EXPECT_EQ(alert.Field(3, 5), "Call first");

  mfn.ValueSetSave(NewValue(5));
  EXPECT_EQ(TER7Fields(Main->Requests().back().Body).Field(3, 1), "PROCEDURES");
  mfn.UpdateSMSReminder("SVC", "See you");
  EXPECT_EQ(TER7Fields(Main->Requests().back().Body).Field(3, 2), "See you");
}

TEST_F(TMFNCreateTest, ExtensionPullsCarryTheContinuationBothWays) {
  struct Case {
    std::string Reply;
    std::string After;
  };
  // The continuation comes from MFI-6 of the first MFI, so LATER is ignored. An MFI without that
  // field empties the variable, while a reply with no MFI leaves START in place.
  const Case cases[] = {
      {MFAReply("MSA|AA\rMFI|X|||||NEXT\rMFI|X|||||LATER\r"), "NEXT"},
      {MFAReply("MSA|AA\rMFI|X\r"), ""},
      {MFAReply("MSA|AA\r"), "START"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Reply);
    Other->QueueReply(c.Reply);
    TMFNCreate mfn;
    std::string dsc = "START";
    mfn.BuildSNOMEDExtensions(dsc, "Other");
    EXPECT_EQ(dsc, c.After);
    EXPECT_EQ(TER7Fields(Other->Requests().back().Body).Field(2, 2), "START");
  }
  Other->QueueReply(MFAReply("MFI|X|||||NEXT\rMFA|MAD|1||U^No\r"));
  TMFNCreate mfn;
  std::string dsc = "START";
  EXPECT_THROW(mfn.BuildSNOMEDIndexExtensions(dsc, "Other"), EHL7FailedMethod);
  // The reply did offer NEXT, but the refused MFA raised before the variable was written, so the
  // caller still holds the position it asked for.
  EXPECT_EQ(dsc, "START");
}

TEST_F(TMFNCreateTest, ThePatientIndexRequestReadsNothingOfTheReply) {
  TMFNCreate mfn;
  EXPECT_EQ(mfn.MasterPatientIndexRequest(Supports<IPID>(THL7ComboBase::SegmentHolder("PID")),
                                          "Other"),
            NullCE());
  mfn.MasterPatientIndexRequest(Supports<IPID>(THL7ComboBase::SegmentHolder("PID")), "Other");
  // At most one, not exactly one: the table test also runs this request, and if it came first in
  // the process the notice has already been given and none appears here.
  EXPECT_LE(Log().CallsWith(2, kMPIReplyNotRead).size(), 1u) << "said once per process";
}

}  // namespace
}  // namespace halyard
