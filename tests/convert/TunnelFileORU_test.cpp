// File-transfer ORUs: a file carried in base64, and an HL7 message handed on locally with its
// own header facility, patient and document number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/ConvertTestSupport.h"
#include "convert/HL7MessageTunneller.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "support/TestHelpers.h"
#include "util/ebBase64.h"

namespace halyard {
namespace {

// Field `number` of the first `name` line ("<no X>" when absent).
std::string TunnelFileField(const std::string& text, const std::string& name, int number) {
  for (const std::string& line : ER7SegmentLines(text))
    if (line.rfind(name + "|", 0) == 0) return ConvertLineField(line, name, number);
  // WithoutTargetOrContent expects "" for fields of segments that are present, so a missing
  // segment must not answer with an empty string too.
  return "<no " + name + ">";
}

// The ED of the file ORU's OBX.
TRef<IHL7ED> TunnelFileED(const std::string& text) {
  THL7ComboBase combo;
  combo.LoadFromString(text);
  combo.HL7Decoder().SetIndividualMessages(true);
  combo.HL7Decoder().SetMessageIndex(0);
  TRef<IOBX> obx = Supports<IOBX>(combo.HL7Decoder().GetSegment(5));
  // Answers null when the sixth segment is not an OBX, so callers assert the result before they
  // read from it.
  return obx ? Supports<IHL7ED>(obx->GetObservation_Value(0)) : nullptr;
}

// Asks the envelope reader for its verdict alone. The parameters it fills are dropped, because for
// a file transfer the yes or no is what matters.
bool TunnelFileIsEnvelope(const std::string& text) {
  THL7ComboBase combo;
  combo.LoadFromString(text);
  combo.HL7Decoder().SetIndividualMessages(true);
  combo.HL7Decoder().SetMessageIndex(0);
  TRef<ITunnellParams> params;
  return IsMessageAlreadyTunneled(combo, params);
}

// Each value that a local transfer takes over is distinct: a facility of three components in
// MSH-4, the patient in PID-3 and PID-5, the document number DOC1 in TXA-12 and the title
// "Discharge letter" in OBX-3.
constexpr const char* kTunnelFileMDM =
    "MSH|^~\\&|APP|SENDFAC^2.3^ISO|GP|GPFAC|20240101||MDM^T02|D1|P|2.3.1\r"
    "EVN|T02\rPID|1||123||SMITH^JOHN\rPV1|1\rTXA|1|CN|TX|||||||||DOC1\r"
    "OBX|1|ED|DOC^Discharge letter||^TX^^^x\r";

class TunnelFileORUTest : public ::testing::Test {
 protected:
  TunnelFileORUTest() {
    // Differs from SENDFAC in the carried message, so a filler shows which of the two facilities
    // it was built with.
    FFramework.Registrar->FAF = MakeRef<TDefaultHD>("HOMEAF", "1.2.3", "ISO");
    FFramework.Registrar->FProviderNames["2540617F"] = {"DEST", "DORA"};
    FFramework.Registrar->FProviderNames["7654321B"] = {"SEND", "SAM"};
  }
  // Holds the number alone, so that any name in the result must come from the registrar. Each call
  // makes a new object, because creating the ORU fills in the one it is given.
  static TRef<IHL7XCN> Target() {
    TRef<IHL7XCN> xcn = MakeRef<TDefaultXCN>();
    xcn->SetIDNumber("2540617F");
    return xcn;
  }

  TConvertTestFramework FFramework;
  // Declared after the framework, so it is created once the framework stands and destroyed before
  // it.
  TRef<IMessageTunneller> FTunneller = CreateMessageTunneller();
};

TEST_F(TunnelFileORUTest, FileCarriedInBase64ForItsTarget) {
  // The explicit length of 14 is needed because the text contains a zero byte, at which a plain
  // literal would end after "%PDF". The other bytes include line ends, ER7 delimiters and a value
  // above 127.
  const std::string bytes("%PDF\x00\xff\r\n|^~\\&\x01", 14);
  TRef<IHL7XCN> target = Target();
  const std::string text =
      FTunneller->CreateTunnelledFileORU(bytes, "/home/u/out/report.pdf", target, "7654321B");
  std::vector<std::string> names;
  for (const std::string& line : ER7SegmentLines(text)) names.push_back(line.substr(0, 3));
  EXPECT_EQ(names, (std::vector<std::string>{"MSH", "PID", "PV1", "ORC", "OBR", "OBX"}));
  EXPECT_EQ(TunnelFileField(text, "MSH", 9), "ORU^R01");
  EXPECT_EQ(TunnelFileField(text, "PID", 1), "1");
  EXPECT_EQ(TunnelFileField(text, "PID", 5), "TRANSFER^FILE");
  EXPECT_EQ(TunnelFileField(text, "PID", 7).size(), 13u);  // yyyymmdd and the zone
  EXPECT_EQ(TunnelFileField(text, "PV1", 9), "2540617F^DEST^DORA");
  const std::string filler = TunnelFileField(text, "OBR", 3);
  EXPECT_NE(filler.find("^HOMEAF^1.2.3^ISO"), std::string::npos) << filler;
  EXPECT_GT(filler.find('^'), 30u);  // a GUID
  EXPECT_EQ(TunnelFileField(text, "ORC", 3), filler);
  // OBR-4 is what sets this apart from an envelope: an unencrypted envelope has the same
  // "WRAPPED_MESSAGE" identifier in OBX-3 but "QD_TUNNELLED" here.
  EXPECT_EQ(TunnelFileField(text, "OBR", 4), "QD_FILE^File transfer^L");
  EXPECT_EQ(TunnelFileField(text, "OBR", 7).size(), 19u);  // seconds and the zone
  EXPECT_EQ(TunnelFileField(text, "OBR", 16), "2540617F^DEST^DORA");
  EXPECT_EQ(TunnelFileField(text, "ORC", 12), "2540617F^DEST^DORA");
  // The sender's number and names are joined by "&" as subcomponents, whereas the target's in
  // PV1-9 are components joined by "^".
  EXPECT_EQ(TunnelFileField(text, "OBR", 32), "7654321B&SEND&SAM");
  // The title part is the bare file name; the folders of the path passed in are cut off.
  EXPECT_EQ(TunnelFileField(text, "OBX", 3), "WRAPPED_MESSAGE^report.pdf^L");
  EXPECT_EQ(TunnelFileField(text, "OBX", 11), "F");
  // The caller's XCN is completed in place.
  EXPECT_EQ(target->GetFamilyName(), "DEST");

  TRef<IHL7ED> ed = TunnelFileED(text);
  ASSERT_TRUE(ed);
  EXPECT_EQ(ed->GetMainTypeData(), "TX");
  EXPECT_EQ(ed->GetDataSubType(), "Octet-stream");
  EXPECT_EQ(ed->GetEncoding(), "Base64");
  // The Base64 text must be one unbroken line, since a carriage return inside it would end the OBX
  // segment.
  EXPECT_EQ(ed->GetData().find_first_of("\r\n"), std::string::npos);
  EXPECT_EQ(Base64DecodeAnsi(ed->GetData()), bytes);
  // A file ORU is never taken for an envelope.
  EXPECT_FALSE(TunnelFileIsEnvelope(text));
}

TEST_F(TunnelFileORUTest, WithoutTargetOrContent) {
  // A null target and an empty sender are accepted. The provider fields then stay empty while
  // their segments are still written.
  const std::string text = CreateTunnelledFileORU("", "empty.txt", nullptr, "");
  EXPECT_EQ(TunnelFileField(text, "PV1", 9), "");
  EXPECT_EQ(TunnelFileField(text, "OBR", 16), "");
  EXPECT_EQ(TunnelFileField(text, "ORC", 12), "");
  TRef<IHL7ED> ed = TunnelFileED(text);
  ASSERT_TRUE(ed);
  // An empty file still yields a complete ED that names its encoding, so a reader need not treat
  // it as a special case.
  EXPECT_EQ(ed->GetEncoding(), "Base64");
  EXPECT_EQ(ed->GetData(), "");
}

TEST_F(TunnelFileORUTest, LocalTransferTakesOverTheCarriedMessage) {
  const std::string text =
      FTunneller->CreateLocallyTunnelledFileORU(kTunnelFileMDM, "C:\\out\\d1.hl7", Target(),
                                                "7654321B");
  EXPECT_EQ(TunnelFileField(text, "MSH", 4), "SENDFAC^2.3^ISO");
  EXPECT_EQ(TunnelFileField(text, "PID", 3), "123");
  EXPECT_EQ(TunnelFileField(text, "PID", 5), "SMITH^JOHN");
  // The document number from TXA-12 replaces the GUID, and the carried message's facility replaces
  // the home facility.
  EXPECT_EQ(TunnelFileField(text, "OBR", 3), "DOC1^SENDFAC^2.3^ISO");
  EXPECT_EQ(TunnelFileField(text, "ORC", 3), "DOC1^SENDFAC^2.3^ISO");
  // The title is the second component of the carried OBX-3.
  EXPECT_EQ(TunnelFileField(text, "OBR", 4), "QD_FILE^Discharge letter^L");
  // "INTERNAL_WRAPPED_MESSAGE" has 24 characters, so 25 take in the caret as well. The name after
  // it is left out of the comparison.
  EXPECT_EQ(TunnelFileField(text, "OBX", 3).substr(0, 25), "INTERNAL_WRAPPED_MESSAGE^");
  TRef<IHL7ED> ed = TunnelFileED(text);
  ASSERT_TRUE(ed);
  // Header, patient and number are copied out of the message, but the message itself must travel
  // unchanged.
  EXPECT_EQ(Base64DecodeAnsi(ed->GetData()), kTunnelFileMDM);
}

TEST_F(TunnelFileORUTest, LocalTransferFallsBackWhereTheMessageIsSilent) {
  struct Case {
    const char* name;
    std::string carried;
    const char* pid5;
    const char* title;
  };
  // Each value falls back on its own. The second case still gets its title from the OBX while its
  // patient falls back to "TRANSFER^FILE".
  const Case cases[] = {
      {"no PID, TXA or OBX", "MSH|^~\\&|APP|SENDFAC|GP|GPFAC|20240101||ADT^A08|A1|P|2.3.1\r",
       "TRANSFER^FILE", "File transfer"},
      // A PID after the first OBX is not the message's patient.
      {"PID after OBX",
       "MSH|^~\\&|APP|SENDFAC|GP|GPFAC|20240101||ORU^R01|A2|P|2.3.1\rOBR|1\r"
       "OBX|1|ST|CODE^Title||x\rPID|1||999||LATE^PAT\r",
       "TRANSFER^FILE", "Title"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = CreateLocallyTunnelledFileORU(c.carried, "m.hl7", nullptr, "");
    EXPECT_EQ(TunnelFileField(text, "PID", 5), c.pid5);
    EXPECT_EQ(TunnelFileField(text, "OBR", 4), std::string("QD_FILE^") + c.title + "^L");
    const std::string filler = TunnelFileField(text, "OBR", 3);
    EXPECT_GT(filler.find('^'), 30u) << filler;  // a GUID
    // The GUID stands in for the missing document number alone; the facility beside it still comes
    // from the carried MSH.
    EXPECT_NE(filler.find("^SENDFAC"), std::string::npos) << filler;
  }
  // A file that is no HL7 message fails while it is read.
  EXPECT_ANY_THROW(CreateLocallyTunnelledFileORU("%PDF-1.4 binary", "x.pdf", nullptr, ""));
}

}  // namespace
}  // namespace halyard
