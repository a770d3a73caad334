// The message container: adders and their numbering, text and bytes, loads that fail, the reply
// checks with their log lines, identifiers of messages and batches, single segments that outlive
// their container, and the OBX sort with its dotted-number comparison.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "hl7/HL7RegistrarFake.h"
#include "core/Exception.h"
#include "core/Streams.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/IDSCGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IQRDGen.h"
#include "hl7/ISPRGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/segments/HL7STFMessageObjects.h"
#include "support/IoFaultLoop.h"
#include "support/LinesLog.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

std::string ReadFile(const std::string& path) {
  // Binary mode keeps carriage returns and encoded bytes exactly as saved; a file that cannot be
  // opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string SegmentText(const TRef<IInterface>& segment) {
  return Supports<IHL7Segment>(segment)->GetSegmentString();
}

// Segments joined as ER7 text, each followed by CR.
std::string ER7(const std::vector<std::string>& segments) {
  std::string text;
  for (const std::string& segment : segments) text += segment + "\r";
  return text;
}

// The expected log lines quote MSH-3, MSH-4 and MSH-10 of this header, so a change here must be
// carried into the names text of the reply checks.
const char* const kReplyHeader = "MSH|^~\\&|LAB^1.2.36.1^ISO|FAC||CLINIC|20240601||ACK|CTL1|P|2.3.1";

class HL7ComboBaseTest : public THL7RegistrarTest {
 protected:
  void SetUp() override {
    THL7RegistrarTest::SetUp();
    RegisterHL7();
  }
  // The cast to a reference throws std::bad_cast when the running framework's log is not a
  // TLinesLog, so a wrong set-up stops the test at once.
  TLinesLog& Log() { return dynamic_cast<TLinesLog&>(*RunningTestFramework().FLog); }
};

// ---------------------------------------------------------------------------------------------
// Adders

TEST_F(HL7ComboBaseTest, AddOBXNumbersAfterTheLastOBX) {
  struct Case {
    const char* Before;  // the OBX already there, or null for none
    const char* Expected;
  };
  // The new number is the last OBX's set ID plus one, with empty or unreadable IDs counting as 0,
  // so x gives 1. The last case passes the 32-bit limit: 2147483647 gives 2147483648, not a
  // negative number.
  const Case cases[] = {
      {nullptr, "1"},
      {"OBX|7|ST", "8"},
      {"OBX||ST", "1"},
      {"OBX|x|ST", "1"},
      // Only the last OBX counts, even when an earlier one is higher.
      {"OBX|9|ST\rOBX|2|ST", "3"},
      {"OBX|2147483647|ST", "2147483648"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Before ? c.Before : "none");
    THL7ComboBase combo;
    // The carriage return inside a Before text splits it into two segments when loaded. Without an
    // OBX, a PID stands in its place, so the search for one has something to skip.
    combo.LoadFromString(ER7({kReplyHeader, c.Before ? c.Before : "PID|1"}));
    TRef<IOBX> obx = combo.AddOBX(true);
    EXPECT_EQ(obx->GetSet_ID(), c.Expected);
    EXPECT_EQ(Supports<IHL7Segment>(obx)->GetSegmentIndex(), combo.HL7Decoder().Count() - 1);
  }
  THL7ComboBase combo;
  // False asks for no numbering, and the segment can be added although the container has no header
  // yet.
  EXPECT_EQ(SegmentText(combo.AddOBX(false)), "OBX|");
  // The explicit type selects the integer form rather than the bool one; the number is written as
  // given, even when negative.
  EXPECT_EQ(SegmentText(combo.AddOBX(std::int32_t{-4})), "OBX|-4");
}

TEST_F(HL7ComboBaseTest, AddersWriteTheirFields) {
  THL7ComboBase combo;
  TRef<IMSH> msh = combo.AddMSH("ORU", "R01");
  EXPECT_EQ(msh->GetMessage_Type()->GetMessageType(), "ORU");
  EXPECT_EQ(msh->GetMessage_Type()->GetTriggerEvent(), "R01");
  // The header defaults come from the registrar: control IDs CTRL1, CTRL2 ...
  EXPECT_EQ(msh->GetMessage_Control_ID(), "CTRL1");
  // The second header uses up the next control ID and puts SYNC before it: CTRL2 becomes
  // SYNCCTRL2.
  EXPECT_EQ(combo.AddMSHSync()->GetMessage_Control_ID(), "SYNCCTRL2");

  TRef<IQRD> qrd = combo.AddQRD("RES", "");
  // The first argument goes to QRD-10 and the second to QRD-1, which stays empty when the date is
  // empty.
  EXPECT_EQ(SegmentText(qrd), "QRD||||||||||RES");
  EXPECT_EQ(qrd->getWhat_Department_Data_Code(0)->GetIdentifier(), "RES");
  EXPECT_EQ(SegmentText(combo.AddQRD("DEM", "20240601")), "QRD|20240601|||||||||DEM");
  // The three arguments fill SPR-1, then the first and third components of SPR-3; the component
  // between them stays empty.
  EXPECT_EQ(SegmentText(combo.AddSPR("Q1", "GetPatient", "L")), "SPR|Q1||GetPatient^^L");
  EXPECT_EQ(SegmentText(combo.AddDSC(42)), "DSC|42");
}

TEST_F(HL7ComboBaseTest, EachAdderAppendsItsSegment) {
  struct Case {
    const char* Name;
    std::function<TRef<IInterface>(THL7ComboBase&)> Add;
  };
  // Wraps a member function pointer as a call with one common result type, since the adders return
  // different interfaces. The pointer is captured by value because the parameter is gone when the
  // wrapper runs.
  auto plain = [](auto add) {
    return [add](THL7ComboBase& combo) -> TRef<IInterface> {
      return TRef<IInterface>(Supports<IHL7Segment>((combo.*add)()));
    };
  };
  // DSC, SPR and QRD are called through lambdas because their adders also take arguments, which a
  // plain member pointer call cannot leave out. The zqx entry shows that AddSegment puts the name
  // in upper case.
  const Case cases[] = {
      {"OBR", plain(&THL7ComboBase::AddOBR)}, {"ORC", plain(&THL7ComboBase::AddORC)},
      {"PID", plain(&THL7ComboBase::AddPID)}, {"PV1", plain(&THL7ComboBase::AddPV1)},
      {"PV2", plain(&THL7ComboBase::AddPV2)}, {"QRF", plain(&THL7ComboBase::AddQRF)},
      {"RDT", plain(&THL7ComboBase::AddRDT)}, {"PRD", plain(&THL7ComboBase::AddPRD)},
      {"RF1", plain(&THL7ComboBase::AddRF1)}, {"RXO", plain(&THL7ComboBase::AddRXO)},
      {"RXR", plain(&THL7ComboBase::AddRXR)}, {"RXC", plain(&THL7ComboBase::AddRXC)},
      {"EVN", plain(&THL7ComboBase::AddEVN)}, {"MRG", plain(&THL7ComboBase::AddMRG)},
      {"DSC", [](THL7ComboBase& combo) -> TRef<IInterface> { return combo.AddDSC(); }},
      {"SPR", [](THL7ComboBase& combo) -> TRef<IInterface> { return combo.AddSPR(); }},
      {"QRD", [](THL7ComboBase& combo) -> TRef<IInterface> { return combo.AddQRD(); }},
      {"ZQX", [](THL7ComboBase& combo) { return combo.AddSegment("zqx"); }},
      {"ZQY",
       [](THL7ComboBase& combo) {
         return combo.AddSegmentForVersion("ZQY", THL7Version::hl7v2_2);
       }},
  };
  THL7ComboBase combo;
  combo.AddMSH();
  // The MSH added above sits at index 0, so the first adder in the table must land at 1 and each
  // later one directly after it.
  std::int32_t expectedIndex = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRef<IInterface> segment = c.Add(combo);
    ASSERT_TRUE(segment);
    EXPECT_EQ(Supports<IHL7Segment>(segment)->GetSegmentIndex(), expectedIndex++);
    EXPECT_EQ(combo.HL7Decoder().GetSegmentName(combo.HL7Decoder().Count() - 1), c.Name);
  }
}

TEST_F(HL7ComboBaseTest, AddOrReplacePIDWritesTheFirstPIDOnly) {
  THL7ComboBase source;
  source.LoadFromString(ER7({kReplyHeader, "PID|1||NEW123^^^AUSHIC^MC||NEW^PATIENT"}));
  // Index 1 is the PID behind the header. It belongs to source, so what the other containers end
  // up with is a copy of its contents.
  TRef<IPID> newPID = Supports<IPID>(source.HL7Decoder().GetSegment(1));

  THL7ComboBase without;
  without.LoadFromString(ER7({kReplyHeader, "PV1|1|O"}));
  // Replacing never adds: without a PID the answer is false and the count stays 2. Only the
  // combined call below appends, and it returns the new index.
  EXPECT_FALSE(without.ReplacePID(newPID));
  EXPECT_EQ(without.HL7Decoder().Count(), 2);
  EXPECT_EQ(without.AddOrReplacePID(newPID), 2);
  EXPECT_EQ(without.AsString(),
            ER7({kReplyHeader, "PV1|1|O", "PID|1||NEW123^^^AUSHIC^MC||NEW^PATIENT"}));

  THL7ComboBase with;
  with.LoadFromString(ER7({kReplyHeader, "PID|1||OLD", "PID|2||SECOND"}));
  EXPECT_TRUE(with.ReplacePID(newPID));
  // Doing it again is harmless: the PID at index 1 is overwritten with the same text, its index is
  // returned and the second PID stays as it was.
  EXPECT_EQ(with.AddOrReplacePID(newPID), 1);
  EXPECT_EQ(with.AsString(),
            ER7({kReplyHeader, "PID|1||NEW123^^^AUSHIC^MC||NEW^PATIENT", "PID|2||SECOND"}));
}

// ---------------------------------------------------------------------------------------------
// Text, bytes and files

TEST_F(HL7ComboBaseTest, TextEndsEverySegmentWithOneCarriageReturn) {
  THL7ComboBase combo;
  // Input lines may end in CR LF or a lone LF; both are read as one segment end.
  combo.LoadFromString("MSH|^~\\&|A\r\nPID|1\n");
  const std::string text = combo.AsString();
  EXPECT_EQ(text, "MSH|^~\\&|A\rPID|1\r");
  // Counted separately so that a CR LF turned into two ends would be noticed.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 2);
  const std::string line = THL7ComboBase::SegmentString("PID", combo.HL7Decoder().GetSegment(1));
  // A single segment comes back without the closing carriage return that the whole text has.
  EXPECT_EQ(line, "PID|1");
}

TEST_F(HL7ComboBaseTest, SavesInTheEncodingMSH18NamesWithoutByteOrderMark) {
  struct Case {
    const char* Charset;
    const char* Value;     // OBX-5 as text
    std::string Expected;  // OBX-5 as saved bytes
  };
  // The same text gives different bytes: the two UTF-8 bytes of the accented letter become the
  // single byte E9 in the two Latin sets, and the euro sign becomes 80 in Windows-1252. With ISO
  // IR87 the UTF-8 bytes are written unchanged.
  const Case cases[] = {
      {"UNICODE UTF-8", "caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
      {"8859/1", "caf\xC3\xA9", "caf\xE9"},
      {"Windows-1252", "caf\xC3\xA9 \xE2\x82\xAC", "caf\xE9 \x80"},
      {"ASCII", "cafe", "cafe"},
      {"", "cafe", "cafe"},
      {"ISO IR87", "caf\xC3\xA9", "caf\xC3\xA9"},
  };
  ScopedFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Charset);
    // The six separators after the version put the character set into MSH-18.
    const std::string header = std::string("MSH|^~\\&|A||||||ORU^R01|1|P|2.3.1||||||") + c.Charset;
    THL7ComboBase combo;
    combo.LoadFromString(ER7({header, std::string("OBX|1|ST|X||") + c.Value}));
    const std::string expected = ER7({header, "OBX|1|ST|X||" + c.Expected});
    TStringStream stream("");
    // No encoding is passed, so the header decides; the file saved below must hold the same bytes.
    combo.SaveToStream(stream);
    EXPECT_EQ(stream.DataString(), expected);
    const std::string file = folder.File("out.hl7");
    combo.SaveToFile(file);
    EXPECT_EQ(ReadFile(file), expected);
    THL7ComboBase back;
    // Loading has to decode by the same header field, otherwise the text read back would differ
    // for the Latin cases.
    back.LoadFromFile(file);
    EXPECT_EQ(back.AsString(), combo.AsString());
  }
}

TEST_F(HL7ComboBaseTest, EncodedDataKeepsTheLoadedEncodingAndMark) {
  THL7ComboBase combo;
  const std::string bom = "\xEF\xBB\xBF";
  // The byte order mark is remembered apart from the text: AsString does not show it, while
  // AsHL7EncodedData puts it back in front.
  combo.SetAsHL7EncodedData(bom + ER7({"MSH|^~\\&|A", "NTE|1||caf\xC3\xA9"}));
  EXPECT_EQ(combo.AsString(), ER7({"MSH|^~\\&|A", "NTE|1||caf\xC3\xA9"}));
  EXPECT_EQ(combo.AsHL7EncodedData(), bom + ER7({"MSH|^~\\&|A", "NTE|1||caf\xC3\xA9"}));
  TStringStream stream("");
  combo.SaveToStream(stream, teUTF8);
  // Saving to a stream leaves the mark out even for data that was loaded with one, so the output
  // starts directly with the header.
  EXPECT_EQ(stream.DataString().substr(0, 3), "MSH");
}

TEST_F(HL7ComboBaseTest, FailedSaveKeepsTheOldFile) {
  ScopedFolder folder;
  // A file must exist beforehand, since the point is what remains of it when a write fails
  // halfway.
  const std::string file = folder.Write("out.hl7", "old content");
  THL7ComboBase combo;
  combo.LoadFromString(ER7({kReplyHeader, "MSA|AA|1"}));
  const int fired = ForEachIoFault([&] { combo.SaveToFile(file); },
                                   [&](int callNumber) {
                                     const std::string now = ReadFile(file);
                                     // Either complete content is acceptable, depending on whether
                                     // the failing call came before or after the new file took the
                                     // old one's place; a mixture or a truncated file is not.
                                     EXPECT_TRUE(now == "old content" || now == combo.AsString())
                                         << "after failing call " << callNumber << ": " << now;
                                   });
  // Guards against a run in which no fault was raised and nothing was therefore checked.
  EXPECT_GT(fired, 0);
  EXPECT_EQ(ReadFile(file), combo.AsString());
}

TEST_F(HL7ComboBaseTest, FailedLoadsLeaveAnEmptyConsistentContainer) {
  const std::string batch = ER7({"FHS|^~\\&|LAB||||20240601||F1||B1", kReplyHeader, "MSA|AA|1",
                                 kReplyHeader, "MSA|AA|2"});
  struct Case {
    const char* Name;
    std::function<void(THL7ComboBase&)> Load;
  };
  // Three different reasons to fail: text that is no segment, line ends only, and a first segment
  // that is not a header.
  const Case cases[] = {
      {"string", [](THL7ComboBase& c) { c.LoadFromString("not a message"); }},
      {"bytes", [](THL7ComboBase& c) { c.LoadFromHL7EncodedData("\r\n\r\n"); }},
      {"stream",
       [](THL7ComboBase& c) {
         TStringStream stream("PID|1\r");
         c.LoadFromStream(stream);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    THL7ComboBase combo;
    combo.LoadFromString(batch);
    combo.HL7Decoder().SetIndividualMessages(true);
    // Selecting the second message first matters: an index of 1 left over from the batch would
    // point past the end once the failed load has emptied the container.
    combo.HL7Decoder().SetMessageIndex(1);
    EXPECT_THROW(c.Load(combo), EHL7Exception);
    // The map was re-read: no message is selected that is no longer there.
    EXPECT_EQ(combo.HL7Decoder().MessageIndex(), -1);
    EXPECT_EQ(combo.HL7Decoder().MessageCount(), 0);
    EXPECT_EQ(combo.AsString(), "");
    combo.LoadFromString(batch);
    // The container stays usable after a failure, and a good load selects the first message, not
    // the one chosen earlier.
    EXPECT_EQ(combo.HL7Decoder().MessageIndex(), 0);
  }
}

TEST_F(HL7ComboBaseTest, TryLoadReportsWhyBytesAreNoMessage) {
  struct Case {
    const char* Bytes;
    bool Loaded;
    THL7ParseFailureReason Reason;
  };
  // Blank lines do not count as segments, and a header that is not first does not help: PID before
  // MSH is refused. The reason in the last row is not compared, since that load succeeds.
  const Case cases[] = {
      {"", false, THL7ParseFailureReason::HL7ParseReason_TooFewSegments},
      {"\r\n \r", false, THL7ParseFailureReason::HL7ParseReason_TooFewSegments},
      {"PID|1\rMSH|^~\\&\r", false, THL7ParseFailureReason::HL7ParseReason_NoMSHFHS},
      {"MSH|^~\\&|A\rPID|1\r", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Bytes);
    THL7ComboBase combo;
    // Loaded first so that a refused text is seen to empty the container instead of leaving the
    // previous message in it.
    combo.LoadFromString(ER7({kReplyHeader, "MSA|AA|1"}));
    THL7ParseFailureReason reason{};
    EXPECT_EQ(combo.TryLoadFromHL7EncodedData(reason, c.Bytes), c.Loaded);
    if (c.Loaded) {
      EXPECT_EQ(combo.HL7Decoder().Count(), 2);
    } else {
      EXPECT_EQ(reason, c.Reason);
      EXPECT_EQ(combo.HL7Decoder().Count(), 0);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Reply checks

TEST_F(HL7ComboBaseTest, RepliesRaiseWithTheirLogLine) {
  // Differs from kReplyHeader in sending facility and control ID, so the log line shows which
  // message of the batch was reported.
  const std::string header2 = "MSH|^~\\&|LAB|FAC2||CLINIC|20240601||ACK|CTL2|P|2.3.1";
  // Starts with by and a space; the MFA rows cut off those three characters with substr(3),
  // because their message has the names without that word.
  const std::string names = "by MSH.SendingFacility=\"FAC\", MSH.SendingApplication=\"LAB^1.2.36.1^ISO\", "
                            "MSH.ControlID=\"CTL1\"";
  struct Case {
    const char* Name;
    std::string Reply;
    const char* ClassName;  // empty: passes
    std::string Message;
    std::string LogMessage;  // empty: nothing logged
    std::string LogValue;
  };
  // An ERR segment fails the reply even with MSA AA; its text is the second subcomponent of the
  // fourth component of ERR-1. An acknowledgement code passes only as AA or CA in capitals, so aa
  // fails, and its text comes from MSA-6. MFA-4 with U raises the access exception and logs
  // nothing. In a batch the first failing message is reported, so Third never appears, and an ERR
  // outside any message is ignored.
  const Case cases[] = {
      {"AA with ERR", ER7({kReplyHeader, "MSA|AA|X1", "ERR|PID^1^3^E101&Unknown patient&L"}),
       "EHL7ResponseException", "Unknown patient",
       "ERR Segment returned in \"THL7ComboBase\" " + names, "Unknown patient"},
      {"ERR without ERR-1", ER7({kReplyHeader, "MSA|AA|X1", "ERR"}), "EHL7ResponseException",
       "Unknown HL7 Error", "ERR Segment returned in \"THL7ComboBase\" " + names, ""},
      {"AE with MSA-6", ER7({kReplyHeader, "MSA|AE|X1||||E01^Patient not found"}),
       "EHL7ResponseException", "Patient not found",
       "Bad ACK returned ClassName=\"THL7ComboBase\", ErrorCondition=\"Patient not found\" " +
           names,
       "Patient not found"},
      {"aa", ER7({kReplyHeader, "MSA|aa|X1"}), "EHL7ResponseException", "",
       "Bad ACK returned ClassName=\"THL7ComboBase\", ErrorCondition=\"\" " + names, ""},
      {"lower-case segment names", ER7({kReplyHeader, "msa|AR|X1||||^Rejected"}),
       "EHL7ResponseException", "Rejected",
       "Bad ACK returned ClassName=\"THL7ComboBase\", ErrorCondition=\"Rejected\" " + names,
       "Rejected"},
      {"CA", ER7({kReplyHeader, "MSA|CA|X1"}), "", "", "", ""},
      {"AA", ER7({kReplyHeader, "MSA|AA|X1"}), "", "", "", ""},
      {"MFA U", ER7({kReplyHeader, "MSA|AA|X1", "MFA|MUP|C1||U^No such record"}),
       "EHL7AccessException", "MFA.Error_Return_Code.Text=\"No such record\", " + names.substr(3),
       "", ""},
      {"MFA U without text", ER7({kReplyHeader, "MFA|MUP|C1||U"}), "EHL7AccessException",
       "MFA.Error_Return_Code.Text=\"\", " + names.substr(3), "", ""},
      {"MFA other", ER7({kReplyHeader, "MFA|MUP|C1||S^Success"}), "", "", "", ""},
      {"ERR before MSA AE", ER7({kReplyHeader, "ERR|^^^&First", "MSA|AE|X1||||^Second"}),
       "EHL7ResponseException", "First", "ERR Segment returned in \"THL7ComboBase\" " + names,
       "First"},
      {"second message of a batch",
       ER7({"FHS|^~\\&|LAB||||20240601||F1||B1", "BHS|^~\\&|LAB||||20240601", kReplyHeader, "MSA|AA|X1", header2,
            "MSA|AE|X2||||^Second failed", "MSH|^~\\&|LAB|FAC3||||||CTL3", "MSA|AE|X3||||^Third",
            "BTS|3", "FTS|1"}),
       "EHL7ResponseException", "Second failed",
       "Bad ACK returned ClassName=\"THL7ComboBase\", ErrorCondition=\"Second failed\" by "
       "MSH.SendingFacility=\"FAC2\", MSH.SendingApplication=\"LAB\", MSH.ControlID=\"CTL2\"",
       "Second failed"},
      {"batch without messages", ER7({"FHS|^~\\&|LAB||||20240601||F1||B1", "BHS|^~\\&|LAB||||20240601", "ERR|^^^&x",
            "BTS|0", "FTS|1"}),
       "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The log is shared by the whole table, so lines from the previous row must go before this row
    // is counted.
    Log().Clear();
    if (c.ClassName[0] == '\0') {
      EXPECT_NO_THROW(THL7ComboBase::CheckHL7MessageForErrors(c.Reply));
      EXPECT_TRUE(THL7ComboBase::CheckAck(c.Reply));
    } else {
      // The class is compared by its name because the rows expect two different exception types.
      ExpectRaisesClass([&] { THL7ComboBase::CheckHL7MessageForErrors(c.Reply); }, c.ClassName,
                        c.Message);
    }
    std::vector<TLoggedCall> calls = Log().Calls();
    if (c.LogMessage.empty()) {
      EXPECT_TRUE(calls.empty());
    } else {
      // An assertion rather than an expectation, since the lines below read the first call and
      // need it to exist.
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].Level, 2);
      EXPECT_EQ(calls[0].Message, c.LogMessage);
      EXPECT_EQ(calls[0].Value, c.LogValue);
    }
  }
}

TEST_F(HL7ComboBaseTest, CheckForErrorsRestoresOneMessageAtATime) {
  THL7ComboBase combo;
  combo.CheckForErrors();  // empty: nothing happens
  combo.LoadFromString(ER7({kReplyHeader, "MSA|AE|X1"}));
  EXPECT_THROW(combo.CheckForErrors(), EHL7ResponseException);
  // The check works through the messages one at a time and must put that mode back even when it
  // leaves by an exception, as it does here.
  EXPECT_FALSE(combo.HL7Decoder().IndividualMessages());
  EXPECT_EQ(combo.HL7Decoder().Count(), 2);
}

TEST_F(HL7ComboBaseTest, CheckAckAnswersFalseAndLogsForAnyFailure) {
  struct Case {
    const char* Name;
    std::string Text;
    std::string Value;  // the exception's message, logged after "Bad ACK"
  };
  // The first two texts fail while loading and the third in the reply check; CheckAck turns both
  // kinds of failure into false.
  const Case cases[] = {
      {"garbage", "\x01\x02garbage", "No MSH/FHS at start of message"},
      {"empty", "", "Invalid Message, too few segments"},
      {"ERR", ER7({kReplyHeader, "MSA|AA|1", "ERR|^^^&Refused"}), "Refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Log().Clear();
    EXPECT_FALSE(THL7ComboBase::CheckAck(c.Text));
    std::vector<TLoggedCall> calls = Log().Calls();
    // Counted from the end because an ERR segment writes its own log line before these two.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2].Message, "Bad ACK");
    EXPECT_EQ(calls[calls.size() - 2].Value, c.Value);
    EXPECT_EQ(calls.back().Message, "THL7ComboBase.CheckAck");
  }
}

TEST_F(HL7ComboBaseTest, CheckAckRunsOnSeveralThreads) {
  const std::string good = ER7({kReplyHeader, "MSA|AA|1"});
  const std::string bad = ER7({kReplyHeader, "MSA|AE|1||||^No"});
  std::vector<std::thread> threads;
  // One counter per thread, so no two threads write to the same element and no lock is needed.
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t) {
    // The thread number is captured by value because the loop goes on changing it; the rest is
    // captured by reference and must live until the joins below.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        if (!THL7ComboBase::CheckAck(good)) ++wrong[t];
        if (THL7ComboBase::CheckAck(bad)) ++wrong[t];
      }
    });
  }
  // The counters may be read only after these joins, which also end the use of the captured
  // references.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

// The executable container's seam: a loaded reply is checked through the virtual CheckForErrors
// only when Exception_on_Error asks for it.
class TCannedReplyCombo : public THL7ComboBase {
 public:
  explicit TCannedReplyCombo(std::string reply) : FReply(std::move(reply)) {}
  void Execute() {
    LoadFromString(FReply);
    // The reply is loaded before the setting is looked at, so it is available in the container
    // whether or not it is checked.
    if (Exception_on_Error()) CheckForErrors();
  }
  void CheckForErrors() override {
    // Counted before the base call, because that call throws for a bad reply and the count would
    // otherwise be lost.
    ++Checks;
    THL7ComboBase::CheckForErrors();
  }
  int Checks = 0;

 private:
  std::string FReply;
};

TEST_F(HL7ComboBaseTest, DerivedContainerChecksRepliesWhenAsked) {
  TCannedReplyCombo combo(ER7({kReplyHeader, "MSA|AE|1||||^Refused"}));
  // Checking is on unless it is switched off.
  EXPECT_TRUE(combo.Exception_on_Error());
  ExpectRaises<EHL7ResponseException>([&] { combo.Execute(); }, "Refused");
  EXPECT_EQ(combo.Checks, 1);
  std::vector<TLoggedCall> calls = Log().Calls();
  ASSERT_FALSE(calls.empty());
  // rfind from position 0 tests only the beginning of the text. The logged name is that of the
  // derived class, not of THL7ComboBase.
  EXPECT_EQ(calls.back().Message.rfind("Bad ACK returned ClassName=\"TCannedReplyCombo\"", 0), 0u)
      << calls.back().Message;
  combo.SetException_on_Error(false);
  // The same refused reply loads quietly now, and the count stays at 1 because the check is not
  // called at all.
  combo.Execute();
  EXPECT_EQ(combo.Checks, 1);
}

// ---------------------------------------------------------------------------------------------
// Identifiers

TEST_F(HL7ComboBaseTest, FileNamesAndParametersOfMessagesAndBatches) {
  const std::string single = ER7({"MSH|^~\\&|LAB||||20240601123000||ORU^R01|MSG42|P|2.3.1"});
  const std::string batch =
      ER7({"FHS|^~\\&|LAB||||20240601||FILE7.HL7||BATCH9", "BHS|^~\\&|LAB||||20240601",
           "MSH|^~\\&|LAB||||20240602||ORM^O01|M1|P|2.3.1", "MSH|^~\\&|LAB||||20240603||ADT^A08|M2",
           "BTS|2", "FTS|1"});
  struct Case {
    const char* Name;
    std::string Text;
    std::vector<std::string> Expected;  // file name, date, type, event, batch number
  };
  // For a single message the file name is its MSH-10. For a batch, FHS-9 gives the file name and
  // FHS-11 the batch number, while date, type and event come from the first MSH: 20240602, ORM and
  // O01, not the second message's values.
  const Case cases[] = {
      {"single", single, {"MSG42", "20240601123000", "ORU", "R01", ""}},
      {"batch", batch, {"FILE7.HL7", "20240602", "ORM", "O01", "BATCH9"}},
      {"batch without messages", ER7({"FHS|^~\\&|||||||F.HL7||B1", "FTS|0"}),
       {"F.HL7", "", "", "", "B1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Filled with a marker so that an output left untouched is noticed, above all where the
    // expected value is empty.
    std::vector<std::string> got(5, "stale");
    THL7ComboBase::GetParamsFromHL7Message(c.Text, got[0], got[1], got[2], got[3], got[4]);
    EXPECT_EQ(got, c.Expected);
    EXPECT_EQ(THL7ComboBase::GetFilenameFromHL7Message(c.Text), c.Expected[0]);
  }
  THL7ComboBase combo;
  // An empty container answers with empty strings instead of raising.
  EXPECT_EQ(combo.MessageFileName(), "");
  EXPECT_EQ(combo.MessageControlID(), "");
  combo.LoadFromString(batch);
  combo.HL7Decoder().SetIndividualMessages(true);
  // A batch has no control ID of its own, and asking for one does not change the message mode.
  EXPECT_EQ(combo.MessageControlID(), "");
  EXPECT_TRUE(combo.HL7Decoder().IndividualMessages());
  // Unlike the call above, this one switches the container back to showing the whole batch, so a
  // caller working message by message has to set the mode again.
  EXPECT_EQ(combo.MessageFileName(), "FILE7.HL7");
  EXPECT_FALSE(combo.HL7Decoder().IndividualMessages());
  combo.LoadFromString(single);
  EXPECT_EQ(combo.MessageControlID(), "MSG42");
  // A path in MSH-10 comes back as received; callers make it a safe file name.
  combo.LoadFromString(ER7({"MSH|^~\\&|LAB||||||ORU|../../etc/passwd"}));
  EXPECT_EQ(combo.MessageFileName(), "../../etc/passwd");
}

TEST_F(HL7ComboBaseTest, FirstSegmentNotExactlyMSHOrFHSFailsAnAssertion) {
  // Loading accepts these lower-case headers, but the file name look-up needs the exact capitals
  // and stops with an assertion.
  for (const char* text : {"fhs|^~\\&|||||||F\r", "msh|^~\\&|A||||||ORU|C1\r"}) {
    SCOPED_TRACE(text);
    ExpectRaisesPrefix<EAssertionFailed>([&] { THL7ComboBase::GetFilenameFromHL7Message(text); },
                                         "Assertion failure");
  }
  std::string fileName, date, type, event, batchNumber;
  ExpectRaisesPrefix<EAssertionFailed>(
      [&] {
        // For the parameters only a lower-case FHS is refused; the lower-case MSH further down is
        // read normally.
        THL7ComboBase::GetParamsFromHL7Message("fhs|^~\\&|||||||F\r", fileName, date, type, event,
                                               batchNumber);
      },
      "Assertion failure");
  // A header in lower case is still a header here.
  THL7ComboBase::GetParamsFromHL7Message("msh|^~\\&|A||||||ORU^R01|C1\r", fileName, date, type,
                                         event, batchNumber);
  EXPECT_EQ(fileName, "C1");
  EXPECT_EQ(type, "ORU");
}

TEST_F(HL7ComboBaseTest, GetIDsFromORUReadsUpToTheFirstOBX) {
  struct Case {
    const char* Name;
    std::vector<std::string> Segments;
    const char* MessageID;
    const char* ProviderID;
    const char* SenderXCNID;
  };
  const std::string header = "MSH|^~\\&|LAB|FAC|APP^1.2.36.9^ISO|CLINIC|20240601||ORU^R01|C1";
  // The message ID comes from OBR-3 and the provider from PV1-9. An OBR without an interpreter
  // gives the sender 0000000Y, while no OBR at all leaves the sender empty and the message ID
  // null. Reading stops at the first OBX, so F400 and 9999999X are not seen.
  const Case cases[] = {
      {"interpreter and consultant",
       {header, "PV1|1|O|||||||0471234A^DOCTOR^JOHN", "OBR|1||F100^LAB|||||||||||||||||||||||||||||"
                                                      "2041976B&SMITH&ANNE"},
       "F100",
       "0471234A",
       "2041976B"},
      {"no interpreter, empty consultant",
       {header, "PV1|1|O|||||||^DOCTOR", "OBR|1||F200^LAB"},
       "F200",
       "1.2.36.9",
       "0000000Y"},
      {"OBR after the first OBX is not read",
       {header, "OBR|1||F300", "OBX|1|ST|X||v", "OBR|2||F400|||||||||||||||||||||||||||||9999999X"},
       "F300",
       "1.2.36.9",
       "0000000Y"},
      {"no OBR", {header, "PID|1"}, nullptr, "1.2.36.9", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRef<IHL7EI> messageID;
    // Both strings must be overwritten even when nothing is found, which the marker makes visible.
    std::string providerID = "stale", senderXCNID = "stale";
    THL7ComboBase::GetIDsFromORU(ER7(c.Segments), messageID, providerID, senderXCNID);
    if (c.MessageID) {
      ASSERT_TRUE(messageID);
      // Read after the temporary container is gone.
      EXPECT_EQ(messageID->GetEntityIdentifier(), c.MessageID);
    } else {
      EXPECT_FALSE(messageID);
    }
    EXPECT_EQ(providerID, c.ProviderID);
    EXPECT_EQ(senderXCNID, c.SenderXCNID);
  }
}

// ---------------------------------------------------------------------------------------------
// Single segments

TEST_F(HL7ComboBaseTest, HeldSegmentsOutliveTheirContainer) {
  TRef<IInterface> source;
  {
    THL7ComboBase combo;
    combo.LoadFromString(ER7({kReplyHeader, "PID|1||ABC123||CITIZEN^JANE"}));
    // This reference is all that remains after the block, so the text read below cannot come from
    // the container.
    source = combo.HL7Decoder().GetSegment(1);
  }
  EXPECT_EQ(SegmentText(source), "PID|1||ABC123||CITIZEN^JANE");

  TRef<IPID> clone;
  ASSERT_TRUE(THL7ComboBase::CloneSegment("PID", source, clone));
  // Both sides are asked for the same interface, because pointers to different interfaces of one
  // object need not be equal.
  EXPECT_NE(Supports<IHL7Segment>(clone).get(), Supports<IHL7Segment>(source).get());
  EXPECT_EQ(SegmentText(clone), "PID|1||ABC123||CITIZEN^JANE");
  // The copy is independent of its source.
  Supports<IHL7Segment>(clone)->SetSegmentString("PID|2");
  EXPECT_EQ(SegmentText(source), "PID|1||ABC123||CITIZEN^JANE");
  EXPECT_EQ(SegmentText(THL7ComboBase::SegmentHolder("PID", source)),
            "PID|1||ABC123||CITIZEN^JANE");

  TRef<IOBX> wrongKind;
  // The name and the requested interface have to fit the source. A PID asked for as an OBX gives
  // false and leaves the reference empty instead of raising.
  EXPECT_FALSE(THL7ComboBase::CloneSegment("OBX", source, wrongKind));
  EXPECT_FALSE(wrongKind);

  TRef<IOBX> fresh;
  ASSERT_TRUE(THL7ComboBase::NewSegment("OBX", fresh));
  fresh->SetSet_ID("3");
  EXPECT_EQ(SegmentText(fresh), "OBX|3");
  // A failed call is reported by its result alone: the PID name cannot yield an IOBX, even though
  // the same variable was filled successfully before.
  EXPECT_FALSE(THL7ComboBase::NewSegment("PID", fresh));

  TRef<IOBR> parsed;
  ASSERT_TRUE(THL7ComboBase::SegmentFromString("OBR", "OBR|1||F1^LAB", parsed));
  EXPECT_EQ(parsed->GetFiller_Order_No()->GetEntityIdentifier(), "F1");
  // Turning the parsed segment into text gives back the line it was made from.
  EXPECT_EQ(THL7ComboBase::SegmentToString("OBR", parsed), "OBR|1||F1^LAB");
}

TEST_F(HL7ComboBaseTest, ASegmentFromItsLineIsACopyOfItsOwnThatReadsAsTheParsedOne) {
  // Has two staff IDs, subcomponents and gaps between fields, so a copy that lost a repetition, a
  // level or a position would differ from the parsed segment.
  const std::string line =
      "STF|PK1|AB4^^^NS&1.2&ISO^UPIN~0001234W^^^AUSHICPR^UPIN|Family^Given^^^Dr||||||1^^QD|"
      "^WPN^PH^^^^555|1 Main St^^Town^VIC^3000";
  TRef<ISTF> kept = Supports<ISTF>(THL7ComboBase::SegmentFromLine(line));
  TRef<ISTF> parsed;
  ASSERT_TRUE(kept);
  ASSERT_TRUE(THL7ComboBase::SegmentFromString("STF", line, parsed));
  // The class the translator chooses, every text property and the computed staff XCN alike.
  auto* keptClass = dynamic_cast<THL7STF*>(kept.get());
  // An assertion, because the next line reads through the pointer, which is null if the line was
  // not turned into the STF class.
  ASSERT_NE(keptClass, nullptr);
  EXPECT_EQ(keptClass->DebugText(), dynamic_cast<THL7STF&>(*parsed).DebugText());
  EXPECT_EQ(kept->GetAsXCN()->GetIDNumber(), parsed->GetAsXCN()->GetIDNumber());
  // The computed XCN follows the second staff ID, whose authority is AUSHICPR, and not simply the
  // first one, AB4.
  EXPECT_EQ(kept->GetAsXCN()->GetAssigningAuthority()->GetNameSpaceID(), "AUSHICPR");
  EXPECT_EQ(kept->getStaff_ID_Code(1)->GetIDNumber(), "0001234W");
  EXPECT_EQ(SegmentText(kept), line);
  // A field object is made once and writes into its own segment's message only.
  EXPECT_EQ(kept->GetStaff_Name().get(), kept->GetStaff_Name().get());
  kept->GetStaff_Name()->SetGivenName("Other");
  kept->getStaff_ID_Code(0)->SetIDNumber("AB5");
  // Made from the same line after the first segment was changed: if anything parsed were shared
  // between the two, AB5 or Other would turn up in this one.
  TRef<ISTF> second = Supports<ISTF>(THL7ComboBase::SegmentFromLine(line));
  EXPECT_EQ(SegmentText(kept),
            "STF|PK1|AB5^^^NS&1.2&ISO^UPIN~0001234W^^^AUSHICPR^UPIN|Family^Other^^^Dr||||||1^^QD|"
            "^WPN^PH^^^^555|1 Main St^^Town^VIC^3000");
  EXPECT_EQ(SegmentText(second), line);
  // The texts alone would not show a shared message, so the owning messages are compared too.
  EXPECT_NE(Supports<IHL7Segment>(kept)->HL7Message().get(),
            Supports<IHL7Segment>(second)->HL7Message().get());
  // A name without a class of its own is a plain segment; a header's line or no line is not taken.
  TRef<IHL7Segment> plain = Supports<IHL7Segment>(THL7ComboBase::SegmentFromLine("ZQQ|a^b"));
  ASSERT_TRUE(plain);
  // Field 1 holds a^b, and the 2 picks its second component.
  EXPECT_EQ(plain->ReadValue(1, 1, 2, 0), "b");
  EXPECT_FALSE(THL7ComboBase::SegmentFromLine("MSH|^~\\&|A"));
  EXPECT_FALSE(THL7ComboBase::SegmentFromLine("STF"));
}

// ---------------------------------------------------------------------------------------------
// Sorting

TEST(HL7ComboBaseSortTest, ComparesDottedNumbersPartByPart) {
  struct Case {
    const char* A;
    const char* B;
    int Sign;
  };
  // Parts compare as numbers, so 1.10 is above 1.9 and 2 is below 10. A missing, empty or
  // unreadable part counts as 0, which makes 1 equal to 1.0, x equal to 0 and 1..2 equal to 1.0.2.
  const Case cases[] = {
      {"1.10", "1.9", 1},   {"1", "1.0", 0},     {"", "", 0},          {"2", "10", -1},
      {"x", "0", 0},        {"1.x", "1", 0},     {"1..2", "1.0.2", 0}, {"3", "", 1},
      {"", "0.0.1", -1},    {"-1", "1", -1},     {"1.2.3", "1.2.4", -1},
      {"-2147483648", "1", -1}, {"1", "-2147483648", 1}, {"2147483647", "-2147483648", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.A) + " against " + c.B);
    const std::int32_t result = CompareDottedNumbers(c.A, c.B);
    // Reduces the result to -1, 0 or 1, as the table is about the order and not the size of the
    // difference.
    EXPECT_EQ((result > 0) - (result < 0), c.Sign);
  }
  // The result is the difference of the first parts that differ, here 5 minus 2.
  EXPECT_EQ(CompareDottedNumbers("5", "2"), 3);
  // The true difference is 4294967295, which would wrap to -1 in 32 bits and turn the order round;
  // it is held at the largest value instead.
  EXPECT_EQ(CompareDottedNumbers("2147483647", "-2147483648"), 2147483647);
  // The lowest 32-bit value is written as a subtraction because 2147483648 on its own does not fit
  // an int.
  EXPECT_EQ(CompareDottedNumbers("-2147483648", "2147483647"), -2147483647 - 1);
}

TEST_F(HL7ComboBaseTest, SortsEachOBXRunOnItsOwn) {
  struct Case {
    const char* Name;
    std::vector<std::string> Before;
    std::vector<std::string> After;
    std::int32_t StartIndex = 0;
  };
  // OBX-4 is the sort key, and equal keys are ordered by set ID as a number, so 9 comes before 10.
  // The NTE separates two runs that never mix. Starting at index 3 sorts only the third and fourth
  // OBX; the earlier part of the same run is left alone.
  const Case cases[] = {
      {"one run",
       {kReplyHeader, "OBX|1|||2", "OBX|2|||1.1", "OBX|3|||1", "OBX|4|||10"},
       {kReplyHeader, "OBX|3|||1", "OBX|2|||1.1", "OBX|1|||2", "OBX|4|||10"}},
      {"equal sub-IDs by set ID",
       {kReplyHeader, "OBX|10|||1", "OBX|9|||1", "OBX|1|||0.5"},
       {kReplyHeader, "OBX|1|||0.5", "OBX|9|||1", "OBX|10|||1"}},
      {"two runs",
       {kReplyHeader, "OBX|1|||3", "OBX|2|||1", "NTE|1", "OBX|3|||2", "OBX|4|||1", "OBX|5|||0"},
       {kReplyHeader, "OBX|2|||1", "OBX|1|||3", "NTE|1", "OBX|5|||0", "OBX|4|||1", "OBX|3|||2"}},
      {"from an index",
       {kReplyHeader, "OBX|1|||3", "OBX|2|||1", "OBX|3|||2", "OBX|4|||1"},
       {kReplyHeader, "OBX|1|||3", "OBX|2|||1", "OBX|4|||1", "OBX|3|||2"},
       3},
      {"single OBX and none",
       {kReplyHeader, "OBX|1|||9", "NTE|1", "PID|1"},
       {kReplyHeader, "OBX|1|||9", "NTE|1", "PID|1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    THL7ComboBase combo;
    combo.LoadFromString(ER7(c.Before));
    combo.SortCurrentlyVisibleOBXSegmentsOnSubID(c.StartIndex);
    EXPECT_EQ(combo.AsString(), ER7(c.After));
  }
}

TEST_F(HL7ComboBaseTest, SortsTheSelectedMessageOfABatch) {
  THL7ComboBase combo;
  combo.LoadFromString(ER7({kReplyHeader, "OBX|1|||2", "OBX|2|||1", kReplyHeader, "OBX|1|||2",
                            "OBX|2|||1"}));
  combo.HL7Decoder().SetIndividualMessages(true);
  // Only the selected message is sorted; the first one has the same two OBX segments in the same
  // order and must keep them.
  combo.HL7Decoder().SetMessageIndex(1);
  combo.SortCurrentlyVisibleOBXSegmentsOnSubID(0);
  // AsString returns the whole batch although one message is selected, which is how the untouched
  // first message can be checked.
  EXPECT_EQ(combo.AsString(), ER7({kReplyHeader, "OBX|1|||2", "OBX|2|||1", kReplyHeader,
                                   "OBX|2|||1", "OBX|1|||2"}));
}

// An ordering that decides its answers while the sort runs (McIlroy's adversary), always putting
// the pivot above the undecided items: a quicksort that recursed into the left part would go as
// deep as the run is long. The depth of the stack is read in the comparison.
struct TAdversary {
  explicit TAdversary(int count) : Values(count, kGas) {}
  // Marks an item without a value yet. It lies below every settled value, since those run from the
  // item count minus 1 down to 0.
  static constexpr int kGas = -1;
  int Compare(int x, int y) {
    // Two undecided items cannot be compared, so one gets a value now. The current candidate is
    // preferred, as it is the likely pivot; it then ranks above the items still undecided.
    if (Values[x] == kGas && Values[y] == kGas) Freeze(x == Candidate ? x : y);
    // Remembers the undecided item that was just compared with a settled one; if it meets another
    // undecided item next, it is the one to be fixed.
    if (Values[x] == kGas)
      Candidate = x;
    else if (Values[y] == kGas)
      Candidate = y;
    // The values lie between -1 and the item count, so the subtraction cannot overflow.
    return Values[x] - Values[y];
  }
  // Values are handed out downwards: with 40 items the first gets 39 and the next 38. An item is
  // settled once and never changes, so earlier answers stay true.
  void Freeze(int item) { Values[item] = static_cast<int>(Values.size()) - ++Frozen; }
  std::vector<int> Values;
  int Frozen = 0;
  int Candidate = 0;
};

std::uintptr_t StackSpanOfAdversarialSort(int count) {
  THL7ComboBase combo;
  std::vector<std::string> segments = {kReplyHeader};
  // The number is stored in the segment itself, so an item can still be recognised after the sort
  // has moved it.
  for (int i = 0; i < count; ++i) segments.push_back("ZQX|" + std::to_string(i));
  combo.LoadFromString(ER7(segments));
  TAdversary adversary(count);
  // Starting values that the first comparison replaces on both sides.
  std::uintptr_t lowest = UINTPTR_MAX, highest = 0;
  auto id = [](const TRef<IInterface>& segment) {
    // Skips the four characters of the name and its separator to reach the number.
    return std::stoi(SegmentText(segment).substr(4));
  };
  // The range begins at 1 so that the header keeps its place at index 0.
  SortSegments(combo.HL7Decoder(), 1, count,
               [&](const TRef<IInterface>& a, const TRef<IInterface>& b) {
                 // The frame address of the comparison moves with the depth of the calls above it,
                 // so the distance between the two extremes measures how deep the sort went.
                 const auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
                 lowest = std::min(lowest, frame);
                 highest = std::max(highest, frame);
                 return adversary.Compare(id(a), id(b));
               });
  // Sorted by the values the adversary settled on.
  for (int i = 2; i <= count; ++i) {
    const int previous = adversary.Values[id(combo.HL7Decoder().GetSegment(i - 1))];
    // Items that never got a value all hold -1 and may stand in any order, hence less or equal.
    EXPECT_LE(previous, adversary.Values[id(combo.HL7Decoder().GetSegment(i))]);
  }
  return highest - lowest;
}

TEST_F(HL7ComboBaseTest, SortDepthDoesNotGrowWithAHostileRun) {
  // Both runs include the same fixed overhead, so comparing them leaves only the growth caused by
  // the longer run.
  const std::uintptr_t shortRun = StackSpanOfAdversarialSort(40);
  const std::uintptr_t longRun = StackSpanOfAdversarialSort(240);
  // Six times the items may add a few levels of recursion, not a hundred.
  EXPECT_LT(longRun, shortRun + 4096) << shortRun << " against " << longRun;
}

}  // namespace
}  // namespace halyard
