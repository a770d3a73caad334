// Remote procedure calls: the request's wire form, parameters escaped and joined, the reply
// check (one message, ERR before a rejecting QAK, "OK" exactly), rows read by column name, the
// fall-backs of the framework calls, the health-identifier calls and the stored-procedure client.
#include <gtest/gtest.h>

#include <functional>

#include "core/StringList.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IRDFGen.h"
#include "hl7/ISPRGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/HL7ClientFixture.h"
#include "hl7client/calls/HL7SPRProcess.h"
#include "hl7client/calls/StoredProcedureClient.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

constexpr const char* kHeader = "MSH|^~\\&|SRV^1.2^ISO|FAC||C|20240601||SPR^Z01|R1|P|2.3.1\rMSA|AA\r";

// A reply of the header, `middle` and rows of two columns NAME and VALUE.
std::string Reply(const std::string& middle, const std::vector<std::string>& rows = {}) {
  std::string text = std::string(kHeader) + middle;
  text += "RDF|2|NAME^ST~VALUE^ST\r";
  for (const std::string& row : rows) text += "RDT|" + row + "\r";
  return text;
}

std::string SegmentLine(const std::string& text, const std::string& name) {
  const std::size_t start = text.find("\r" + name + "|");
  if (start == std::string::npos) return {};
  const std::size_t end = text.find('\r', start + 1);
  return text.substr(start + 1, end - start - 1);
}

class THL7SPRTest : public THL7ClientTest {};

TEST_F(THL7SPRTest, RequestCarriesTypeTagAndProcedure) {
  Main->QueueReply(Reply("QAK||OK\r", {"C:\\E\\base|x"}));
  THL7SPRCreate call;
  EXPECT_EQ(call.BaseDirectory(""), "C:\\base");
  const std::string sent = Main->Requests().back().Body;
  EXPECT_NE(sent.find("||SPQ^Z01|"), std::string::npos) << sent;
  EXPECT_EQ(SegmentLine(sent, "SPR"), "SPR|IFRAMEWORK||GetBase_Directory^^L");
  EXPECT_EQ(Main->Requests().back().Type, THL7MessageType::mtORU_W);
}

TEST_F(THL7SPRTest, ParametersKeepOrderSeparatorsAndLists) {
  THL7SPRCreate call;
  call.BuildSPRMessage("Z01", "IFRAMEWORK", "Test");
  call.AddInputParam("Path", "a^b&c|d~e\\f");
  call.AddInputParams("List", std::vector<std::string>{"A", "B", "C"});
  call.AddInputParam("Empty", "");
  call.AddInputParamDate("When", 45444.5);  // 2024-06-01 12:00
  call.AddInputParamDate("Day", 45444.0);
  call.AddInputParamDate("None", 0);
  const std::string text = call.AsString();
  EXPECT_EQ(SegmentLine(text, "SPR"),
            "SPR|IFRAMEWORK||Test^^L|Path^a\\S\\b\\T\\c\\F\\d\\R\\e\\E\\f~List^A&B&C~Empty~"
            "When^202406011200~Day^20240601~None");
  TRef<ISPR> spr = Supports<ISPR>(call.HL7Decoder().GetSegment(1));
  EXPECT_EQ(spr->GetInput_Param_List(0)->GetAValue(0), "a^b&c|d~e\\f");
  EXPECT_EQ(spr->GetInput_Param_List(1)->GetValueList().Count(), 3);
}

TEST_F(THL7SPRTest, ReplyChecks) {
  struct Case {
    std::string Reply;
    const char* Raised;  // the message, or null for none
  };
  const Case cases[] = {
      {Reply("QAK||OK\r", {"a|1"}), nullptr},
      {Reply("QAK||AE\rERR|^^^207&Remote failure&HL70357\r"), "Remote failure"},
      {Reply("ERR|^^^207&Remote failure&HL70357\rQAK||AE\r"), "Remote failure"},
      {Reply("QAK||AE\r"), kServerRejectedCall},
      {Reply("QAK||ok\r"), kServerRejectedCall},
      {Reply("QAK||OK\r") + kHeader, kOneRPCResponse},
      // The acknowledgement code is not looked at.
      {"MSH|^~\\&|S|F||C|20240601||SPR|R1|P|2.3.1\rMSA|AE\rQAK||OK\r", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Reply);
    THL7SPRCreate call;
    call.LoadFromString(c.Reply);
    if (!c.Raised) {
      EXPECT_NO_THROW(call.CheckForErrors());
      continue;
    }
    try {
      call.CheckForErrors();
      ADD_FAILURE() << "nothing raised";
    } catch (const Exception& e) {
      EXPECT_NE(e.Message().find(c.Raised), std::string::npos) << e.Message();
    }
  }
}

TEST_F(THL7SPRTest, RowsAreReadByColumnName) {
  THL7SPRCreate call;
  call.LoadFromString(Reply("QAK||OK\r", {"first|1", "second|2", "third|3"}));
  call.CheckForErrors();
  EXPECT_EQ(call.RDT_Count(), 3);
  EXPECT_EQ(call.GetFieldValue(2, "value"), "3");
  EXPECT_EQ(call.GetFieldValue(0, "Name"), "first");
  EXPECT_EQ(call.GetFieldValue(3, "NAME"), "");
  EXPECT_EQ(call.GetFieldValue(1, "MISSING"), "");
  EXPECT_EQ(call.GetRDT(1)->GetField_Value(0), "second");

  // A segment between the rows does not make a row unreadable.
  call.LoadFromString(std::string(kHeader) + "QAK||OK\rRDF|2|NAME^ST~VALUE^ST\rRDT|a|1\rNTE|1\rRDT|b|2\r");
  call.CheckForErrors();
  ASSERT_EQ(call.RDT_Count(), 2);
  EXPECT_EQ(call.GetFieldValue(1, "VALUE"), "2");
}

TEST_F(THL7SPRTest, FrameworkCallsFallBack) {
  struct Case {
    std::string Reply;
    char Delim;
    char Sep;
    std::string Drive;
  };
  const Case cases[] = {
      {Reply("QAK||OK\r", {"/|x"}), '/', '/', "/"},
      {Reply("QAK||OK\r", {"//|x"}), '\\', ';', ""},
      {Reply("QAK||AE\r"), '\\', ';', ":"},
      {Reply("QAK||OK\r"), '\\', ';', ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Reply);
    for (int i = 0; i < 3; ++i) Main->QueueReply(c.Reply);
    THL7SPRCreate call;
    EXPECT_EQ(call.PathDelim(""), c.Delim);
    EXPECT_EQ(call.PathSep(""), c.Sep);
    EXPECT_EQ(call.DriveDelim(""), c.Drive);
  }
  Main->QueueReply(Reply("QAK||AE\r"));
  THL7SPRCreate call;
  EXPECT_EQ(call.BaseDirectory(""), "");
  Main->QueueReply(Reply("QAK||AE\r"));
  EXPECT_TRUE(call.DirectoryExists("", "/x"));
  Main->QueueReply(Reply("QAK||OK\r", {"no|x"}));
  EXPECT_FALSE(call.DirectoryExists("", "/x"));
  Main->QueueReply(Reply("QAK||AE\rERR|^^^207&Remote failure&HL70357\r"));
  EXPECT_THROW(call.PathDelim(""), EHL7Exception) << "only a rejection falls back";
}

TEST_F(THL7SPRTest, HealthIdentifierCalls) {
  THL7SPRCreate call;
  Main->QueueReply(Reply("QAK||OK\r", {"OK|ACTIVE|found"}));
  std::string status, message;
  EXPECT_TRUE(call.ValidateHPII("Q1", "800361", "Smith", "", "", status, message));
  EXPECT_EQ(status, "ACTIVE");
  EXPECT_EQ(message, "found");
  const std::string sent = Main->Requests().back().Body;
  EXPECT_EQ(SegmentLine(sent, "SPR"),
            "SPR|IHI_SERVICE||LOOKUP_HPII_BY_ID^^L|LOCAL_ID^Q1~HPII^800361~FAMILY_NAME^Smith");
  EXPECT_NE(sent.find("|SYNC_"), std::string::npos);

  Main->QueueReply(Reply("QAK||OK\r", {"validated|x|8003601234|T|N|Checked today"}));
  TValidateIHIResponse valid = call.ValidateIHI("42");
  EXPECT_TRUE(valid.Success);
  EXPECT_EQ(valid.ValidIHI, "8003601234");
  EXPECT_EQ(valid.DisplayMessage, std::string(kIHIValidated) + "\r\nChecked today");
  EXPECT_TRUE(valid.RecordStatusVerified);
  EXPECT_FALSE(valid.NumberStatusActive);
  // No row: not valid, nothing absent read.
  Main->QueueReply(Reply("QAK||OK\r"));
  TValidateIHIResponse none = call.ValidateIHI("42");
  EXPECT_FALSE(none.Success);
  EXPECT_EQ(none.DisplayMessage, kIHINotValidated);

  TStringList messages;
  Main->QueueReply(Reply("QAK||AE\rERR|^^^207&Service down&HL70357\r", {"x|hello|<a/>"}));
  EXPECT_FALSE(call.TestIHILookup(messages));
  ASSERT_EQ(messages.Count(), 3);
  EXPECT_EQ(messages[0], "Error during HI lookup - Service down (Class: 207)");
  EXPECT_EQ(messages[1], "Message: hello");
  EXPECT_EQ(messages[2], "XML: <a/>");
  messages.Clear();
  Main->QueueReply(std::string(kHeader));
  EXPECT_FALSE(call.TestIHILookup(messages)) << "no QAK is no success";
  EXPECT_EQ(messages.Count(), 0);
}

TEST_F(THL7SPRTest, ReportsAndLookUpsSendTheirParameters) {
  struct Case {
    std::function<void(THL7SPRCreate&)> Call;
    const char* SPR;
  };
  const TRef<IHL7HD> hd = MakeRef<TDefaultHD>("PRAC", "1.2", "ISO");
  const Case cases[] = {
      {[](THL7SPRCreate& c) { c.ServerReport_ConfigProblemsForServer(7, "30", "Other"); },
       "SPR|RESULTS||ConfigProblemsForServer^^L|ServerIDID^7~MaxRunTime^30"},
      {[](THL7SPRCreate& c) { c.ServerReport_GetAlertDetails(9, "Other"); },
       "SPR|RESULTS||GetAlertDetails^^L|AlertsID^9"},
      {[](THL7SPRCreate& c) { c.ServerReport_NonConnectingClients(45444.75, "Other"); },
       "SPR|RESULTS||NonConnectingClients^^L|AtDate^20240601"},
      {[&](THL7SPRCreate& c) {
         c.ServerReport_GetMessageVolumeForPractice(45444.0, 45474.0, hd, "Other");
       },
       "SPR|RESULTS||MONTHLYMESSAGEVOLUMEFORPRACTICE^^L|AtDate^20240601~Enddate^20240701~"
       "NamespaceID^PRAC~UniversalID^1.2~UniversalIDType^ISO"},
      {[](THL7SPRCreate& c) { c.ServerReport_CurrentAlerts("Other"); },
       "SPR|RESULTS||CurrentAlerts^^L"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.SPR);
    Other->QueueReply(Reply("QAK||OK\r", {"a|1"}));
    THL7SPRCreate call;
    c.Call(call);
    EXPECT_EQ(SegmentLine(Other->Requests().back().Body, "SPR"), c.SPR);
    EXPECT_NE(Other->Requests().back().Body.find("||SPQ^Z05|"), std::string::npos);
    EXPECT_EQ(call.RDT_Count(), 1) << "rows are left for the caller";
  }

  THL7SPRCreate call;
  Main->QueueReply(Reply("QAK||OK\r", {"OK|base64data"}));
  std::string image;
  call.RetrieveBase64EncodedRPImage(hd, "F1", "pw", true, image);
  EXPECT_EQ(image, "base64data");
  EXPECT_EQ(SegmentLine(Main->Requests().back().Body, "SPR"),
            "SPR|IMAGE||RP_Image_Retrieval^^L|HD.NamespaceID^PRAC~HD.UniversalID^1.2~"
            "HD.UniversalIDType^ISO~File_Pointer^F1~Password^pw~Dicom Format^DICOM_FORMAT");
  Main->QueueReply(Reply("QAK||OK\r", {"NO|x"}));
  ExpectRaises<EHL7FailedMethod>([&] { call.RetrieveBase64EncodedRPImage(hd, "F1", "", false, image); },
                                 kFailedToRetrieveImage);

  Main->QueueReply(Reply("QAK||OK\r", {"OK|CE1"}));
  std::string ces;
  EXPECT_TRUE(call.RetrieveUsersSendOutReportCEs(ces));
  EXPECT_EQ(ces, "CE1");
  Main->QueueReply(Reply("QAK||OK\r", {"ok|CE2"}));
  EXPECT_FALSE(call.RetrieveUsersSendOutReportCEs(ces));
  EXPECT_EQ(ces, "CE1");

  Other->QueueReply(Reply("QAK||OK\r", {"global|x", "shared|x", "/base|x"}));
  std::string global, shared, base;
  TRef<IHL7HD> application;
  ASSERT_TRUE(call.LoadRemoteConfigData("Other", global, shared, base, application));
  EXPECT_EQ(global + "," + shared + "," + base, "global,shared,/base");
  EXPECT_EQ(application->GetNameSpaceID(), "SRV");
  EXPECT_EQ(call.HL7Decoder().GetCount(), 0) << "cleared after reading";
  Other->QueueReply(Reply("QAK||OK\r", {"global|x"}));
  EXPECT_FALSE(call.LoadRemoteConfigData("Other", global, shared, base, application));
}

TEST_F(THL7SPRTest, ProxyConnectionCalls) {
  THL7SPRCreate call;
  const std::string wait = call.WaitForMessageBuild("S1", 30);
  EXPECT_EQ(SegmentLine(wait, "SPR"),
            "SPR|WAIT_FOR_CONNECTION||WAIT_FOR_CONNECTION^^L|~TIMEOUT^30~SESSION^S1");
  EXPECT_EQ(call.HL7Decoder().GetCount(), 0);

  std::string type;
  std::int32_t id = 0;
  EXPECT_EQ(call.WaitForMessageDecodeReturn(Reply("QAK||OK\r", {"ORU|17|the message"}), type, id),
            "the message");
  EXPECT_EQ(type, "ORU");
  EXPECT_EQ(id, 17);
  ExpectRaises<EHL7ConnectException>(
      [&] { call.WaitForMessageDecodeReturn(Reply("QAK||OK\r"), type, id); }, kProxyNoRDT);

  // An "EXCEPTION" row carries the far end's memento.
  THL7ComboBase reply;
  reply.LoadFromString(Reply("QAK||OK\r"));
  TRef<IRDT> row = reply.AddRDT();
  row->SetField_Value(0, "EXCEPTION");
  row->SetField_Value(1, "3");
  row->SetField_Value(2, ExceptionFactory().Create_Memento(EHL7FailedMethod("far failure")));
  Other->QueueReply(reply.AsString());
  std::string message;
  try {
    call.WaitForMessageViaProxy("Other", id, type, message);
    ADD_FAILURE() << "nothing raised";
  } catch (const EHL7FailedMethod& e) {
    EXPECT_NE(e.Message().find("far failure"), std::string::npos) << e.Message();
  }

  EXPECT_EQ(SegmentLine(call.ReturnResponseToProxyBuild(17, "ack"), "SPR"),
            "SPR|RETURN_RESPONSE||RETURN_RESPONSE^^L|^17&ack");
  Other->QueueReply(Reply("QAK||OK\r", {"OK"}));
  EXPECT_NO_THROW(call.ReturnResponseToProxy("Other", 17, "ack"));
  ExpectRaises<EHL7ConnectException>(
      [&] { call.ReturnResponseToProxyDecodeResponse(Reply("QAK||OK\r", {"FAIL"})); },
      kProxyResponseNotOK);
}

TEST_F(THL7SPRTest, StoredProcedureClientCopiesColumnsAndRows) {
  RegisterHL7Client();
  Other->QueueReply(Reply("QAK||OK\r", {"a|1", "b|2"}));
  TStoredProcedureResult result = StoredProcedureClient()->Execute(
      THL7MessageType::mtSTF, "Other", "Z01", "IUserSubsystem", "GetUsers",
      {TStoredProcedureParam::Text("Name", "x"), TStoredProcedureParam::List("Roles", {"r", "s"})});
  UnregisterHL7Client();
  ASSERT_EQ(result.Columns.size(), 2u);
  EXPECT_EQ(result.Columns[1].Name, "VALUE");
  EXPECT_EQ(result.Columns[1].DataType, "ST");
  ASSERT_EQ(result.Rows.size(), 2u);
  EXPECT_EQ(result.Rows[1]->GetField_Value(0), "b");
  EXPECT_EQ(SegmentLine(Other->Requests().back().Body, "SPR"),
            "SPR|IUserSubsystem||GetUsers^^L|Name^x~Roles^r&s");
  EXPECT_EQ(Other->Requests().back().Type, THL7MessageType::mtSTF);
}

}  // namespace
}  // namespace halyard
