// The message tunneller over containers, with an engine that marks what it enciphers and a key
// look-up that records what it is asked.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "collections/HDValue.h"
#include "convert/ConvertTestSupport.h"
#include "convert/HL7EncryptionInfo.h"
#include "convert/HL7MessageTunneller.h"
#include "encrypt/NullEncryptionEngine.h"
#include "encrypt/ebEncrypt.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

// "ENC(<recipient>,<signer>)" before the input; raises for the recipient "broken-key".
class TTunnellerEngine : public TNullEncryptionEngine {
 public:
  std::string EncryptString(const std::string& input, const std::string& recipient,
                            const std::string& signingKey) override {
    if (recipient == "broken-key") throw EHL7EncryptionError("engine failed");
    return "ENC(" + recipient + "," + signingKey + ")" + input;
  }
};

class TTunnellerKeys : public TebInterfacedObject, public virtual IProvideEncryptionInfo {
 public:
  std::vector<std::string> Asked;
  std::vector<std::string> Forgotten;
  TEncryptionType Type = etGNUPG;
  std::map<std::string, std::string> Broken;

  void EncryptionForProvider(const std::string& providerID, TEncryptionType& type,
                             std::string& keyname, std::string& signer) override {
    Asked.push_back("provider " + providerID);
    type = Type;
    keyname = Broken.count(providerID) ? "broken-key" : "key-" + providerID;
    signer = "me";
  }
  void EncryptionForPractice(const TRef<IHL7HD>& practice, TEncryptionType& type,
                             std::string& keyname, std::string& signer) override {
    Asked.push_back("practice " + TEncryptionInfoCache::PracticeKey(practice));
    type = Type;
    keyname = "key-practice";
    signer = "me";
  }
  void ForgetProvider(const std::string& providerID) override {
    Forgotten.push_back(providerID);
  }
};

std::string TunnellerORU(const std::string& id, const std::string& pv19 = "2540617F") {
  return "MSH|^~\\&|LAB|LABFAC|GP^RCV1|GPFAC^1.2^ISO|20240101||ORU^R01|" + id +
         "|P|2.3.1\rPID|1||123||SMITH^JOHN\rPV1|1||||||||" + pv19 + "\r"
         "OBR|1||FILL-" + id + "^LABFAC|||||||||||||||||||||||||||||7654321B\r"
         "OBX|1|ST|A||x\r";
}

std::vector<std::string> TunnellerNames(const std::string& text) {
  std::vector<std::string> names;
  for (const std::string& line : ConvertSegmentLines(text)) names.push_back(line.substr(0, 3));
  return names;
}

// Field `number` of each `name` line.
std::vector<std::string> TunnellerFields(const std::string& text, const std::string& name,
                                         int number) {
  std::vector<std::string> fields;
  for (const std::string& line : ConvertSegmentsNamed(ConvertSegmentLines(text), name)) {
    std::size_t start = 0;
    for (int k = name == "MSH" ? 1 : 0; k < number && start != std::string::npos; ++k) {
      start = line.find('|', start);
      if (start != std::string::npos) ++start;
    }
    fields.push_back(start == std::string::npos
                         ? ""
                         : line.substr(start, line.find('|', start) - start));
  }
  return fields;
}

// ED-5 of the first envelope's OBX.
std::string TunnellerCarried(const std::string& envelope) {
  THL7ComboBase combo;
  combo.LoadFromString(envelope);
  combo.HL7Decoder().SetIndividualMessages(true);
  combo.HL7Decoder().SetMessageIndex(0);
  TRef<IOBX> obx = Supports<IOBX>(combo.HL7Decoder().GetSegment(5));
  return obx ? Supports<IHL7ED>(obx->GetObservation_Value(0))->GetData() : "<no OBX>";
}

class MessageTunnellerTest : public ::testing::Test {
 protected:
  MessageTunnellerTest() {
    StartEncryptionManager();
    GetEncryptionManager()->RegisterEngine(etGNUPG, "GNUPG",
                                           EncryptionEngineClass<TTunnellerEngine>());
  }
  ~MessageTunnellerTest() override { ShutdownEncryptionManager(); }

  std::string Tunnel(const std::string& text, bool preserveIDs = false,
                     const std::string& nonORU = "") {
    return FTunneller->TunnellMessage(text, FKeys, nonORU, preserveIDs, false);
  }

  TConvertTestFramework FFramework;
  TRef<IMessageTunneller> FTunneller = CreateMessageTunneller();
  TRef<TTunnellerKeys> FKeys = MakeRef<TTunnellerKeys>();
};

TEST_F(MessageTunnellerTest, BatchFrameOpenedOnlyWhereTheOutputHasNone) {
  const std::string batch = "FHS|^~\\&|LAB\rBHS|^~\\&|LAB\r" + TunnellerORU("M1") +
                            TunnellerORU("M2") + TunnellerORU("M3") + "BTS|3\rFTS|1|end\r";
  const std::string out = Tunnel(batch);
  const std::vector<std::string> envelope = {"MSH", "PID", "PV1", "ORC", "OBR", "OBX"};
  std::vector<std::string> expected = {"FHS", "BHS"};
  for (int k = 0; k < 3; ++k) expected.insert(expected.end(), envelope.begin(), envelope.end());
  expected.push_back("BTS");
  expected.push_back("FTS");
  EXPECT_EQ(TunnellerNames(out), expected);
  EXPECT_EQ(TunnellerFields(out, "FTS", 2), std::vector<std::string>{"end"});
  EXPECT_EQ(FKeys->Asked.size(), 3u);

  THL7ComboBase in;
  in.LoadFromString(batch);
  THL7ComboBase framed;
  framed.LoadFromString("FHS|^~\\&|OUT\rBHS|^~\\&|OUT\r");
  FTunneller->TunnellMessage(in, framed, FKeys, "", false, false);
  std::vector<std::string> added = {"FHS", "BHS"};
  for (int k = 0; k < 3; ++k) added.insert(added.end(), envelope.begin(), envelope.end());
  EXPECT_EQ(TunnellerNames(framed.AsString()), added);

  // Without a batch frame in, none comes out, and the FTS is made when the input lacks one.
  EXPECT_EQ(TunnellerNames(Tunnel(TunnellerORU("M4"))), envelope);
  const std::string noTrailer = "FHS|^~\\&|LAB\r" + TunnellerORU("M5");
  const std::vector<std::string> names = TunnellerNames(Tunnel(noTrailer));
  EXPECT_EQ(names.front(), "FHS");
  EXPECT_EQ(names.back(), "FTS");
}

TEST_F(MessageTunnellerTest, EnvelopeCarriesTheEncipheredMessageForItsDestination) {
  const std::string out = Tunnel(TunnellerORU("M1"));
  EXPECT_EQ(FKeys->Asked, std::vector<std::string>{"provider 2540617F"});
  EXPECT_EQ(TunnellerFields(out, "PV1", 9), std::vector<std::string>{"2540617F"});
  EXPECT_EQ(TunnellerFields(out, "OBR", 4),
            std::vector<std::string>{"QD_TUNNELLED^Encrypted Tunnelled Message^etGNUPG"});
  EXPECT_EQ(TunnellerFields(out, "OBR", 32), std::vector<std::string>{"7654321B"});
  EXPECT_EQ(TunnellerFields(out, "OBX", 3), std::vector<std::string>{"STANDARD^^L"});
  EXPECT_EQ(TunnellerFields(out, "PID", 5), std::vector<std::string>{"ORU^Encrypted"});

  const std::string carried = TunnellerCarried(out);
  EXPECT_EQ(carried.rfind("ENC(key-2540617F,me)MSH|", 0), 0u) << carried;
  EXPECT_NE(carried.find("OBX|1|ST|A||x"), std::string::npos) << carried;

  // An ORU without PV1-9 goes to MSH-5.2; the practice look-up takes MSH-6.
  Tunnel(TunnellerORU("M2", ""));
  EXPECT_EQ(FKeys->Asked.back(), "provider RCV1");
  FTunneller->TunnellMessage(TunnellerORU("M3"), FKeys, "", false, true);
  EXPECT_EQ(FKeys->Asked.back(), "practice GPFAC^1.2^ISO");
}

TEST_F(MessageTunnellerTest, AlreadyTunnelledIsCopiedAndIDsMayBePreserved) {
  const std::string once = Tunnel(TunnellerORU("M1"));
  FKeys->Asked.clear();
  EXPECT_EQ(ConvertSegmentLines(Tunnel(once)), ConvertSegmentLines(once));
  EXPECT_TRUE(FKeys->Asked.empty());

  const std::string preserved = Tunnel(TunnellerORU("M7"), true);
  EXPECT_EQ(TunnellerFields(preserved, "MSH", 10), std::vector<std::string>{"M7"});
  EXPECT_EQ(TunnellerFields(preserved, "OBR", 3), std::vector<std::string>{"FILL-M7^LABFAC"});
  EXPECT_NE(TunnellerFields(preserved, "ORC", 3).front().substr(0, 5), "FILL-");

  const std::string adt = "MSH|^~\\&|A|B|C|D|20240101||ADT^A08|A1|P|2.3.1\rPID|1||123\r";
  const std::string bare = Tunnel(adt, true, "2540617F");
  EXPECT_EQ(TunnellerFields(bare, "MSH", 10), std::vector<std::string>{"A1"});
  EXPECT_EQ(TunnellerFields(bare, "OBR", 3), std::vector<std::string>{""});
  EXPECT_EQ(TunnellerFields(bare, "PID", 5), std::vector<std::string>{"ADT^Encrypted"});
  EXPECT_EQ(FKeys->Asked.back(), "provider 2540617F");
}

TEST_F(MessageTunnellerTest, DocumentKeyedByItsProviderSentToTheOther) {
  const std::string mdm = "MSH|^~\\&|APP|SENDFAC|GP|GPFAC|20240101||MDM^T02|D1|P|2.3.1\r"
                          "EVN|T02\rPID|1||123\rPV1|1||||||||1234567Z\r"
                          "TXA|1|CN|TX||||||||DOC1\rOBX|1|ED|DOC||^TX^^^x\r";
  const std::string out = Tunnel(mdm, false, "2540617F");
  EXPECT_EQ(FKeys->Asked, std::vector<std::string>{"provider 1234567Z"});
  EXPECT_EQ(TunnellerFields(out, "PV1", 9), std::vector<std::string>{"2540617F"});
  THL7ComboBase combo;
  combo.LoadFromString(out);
  combo.HL7Decoder().SetIndividualMessages(true);
  combo.HL7Decoder().SetMessageIndex(0);
  TRef<ITunnellParams> params;
  ASSERT_TRUE(IsMessageAlreadyTunneled(combo, params));
  EXPECT_EQ(params->GetSenderID(), kTunnelDefaultSender);
  EXPECT_EQ(params->GetMessageType(), "MDM");
}

TEST_F(MessageTunnellerTest, NoEncryptionWrapsThePlainMessage) {
  FKeys->Type = etNone;
  const std::string inner = TunnellerORU("M1") + "NTE|1||caf\xc3\xa9 \xe2\x82\xac \xe4\xb8\xad?\r";
  const std::string out = Tunnel(inner);
  EXPECT_EQ(TunnellerFields(out, "OBX", 3), std::vector<std::string>{"WRAPPED_MESSAGE^^L"});
  EXPECT_EQ(TunnellerFields(out, "OBR", 4),
            std::vector<std::string>{"QD_TUNNELLED^Encrypted Tunnelled Message^etNone"});
  // The 8-bit code page keeps é and € (the envelope's text shows them as UTF-8 again), and has
  // "?" for the character it lacks.
  const std::string carried = TunnellerCarried(out);
  EXPECT_NE(carried.find("NTE|1||caf\xc3\xa9 \xe2\x82\xac ??"), std::string::npos) << carried;
  EXPECT_EQ(carried.find("\xe4\xb8\xad"), std::string::npos);
}

TEST_F(MessageTunnellerTest, AFailureKeepsWhatWasWrittenAndStops) {
  FKeys->Broken["1234567Z"] = "yes";
  THL7ComboBase in;
  in.LoadFromString(TunnellerORU("M1") + TunnellerORU("M2", "1234567Z") + TunnellerORU("M3"));
  THL7ComboBase out;
  ExpectRaisesPrefix<EHL7EncryptionError>(
      [&] { FTunneller->TunnellMessage(in, out, FKeys, "", false, false); }, "engine failed");
  EXPECT_EQ(TunnellerNames(out.AsString()),
            (std::vector<std::string>{"MSH", "PID", "PV1", "ORC", "OBR", "OBX"}));
  EXPECT_EQ(FKeys->Asked.size(), 2u);
  EXPECT_EQ(FKeys->Forgotten, std::vector<std::string>{"1234567Z"});
}

}  // namespace
}  // namespace halyard
