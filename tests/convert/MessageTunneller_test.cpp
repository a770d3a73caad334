// The message tunneller over containers, with an engine that marks what it enciphers and a key
// look-up that records what it is asked.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "collections/HDValue.h"
#include "convert/ConvertTestSupport.h"
#include "convert/dmMDM.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "convert/HL7EncryptionInfo.h"
#include "convert/HL7MessageTunneller.h"
#include "encrypt/NullEncryptionEngine.h"
#include "encrypt/ebEncrypt.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "support/LinesLog.h"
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
  for (const std::string& line : ER7SegmentLines(text)) names.push_back(line.substr(0, 3));
  return names;
}

// Field `number` of each `name` line.
std::vector<std::string> TunnellerFields(const std::string& text, const std::string& name,
                                         int number) {
  std::vector<std::string> fields;
  for (const std::string& line : ConvertSegmentsNamed(ER7SegmentLines(text), name))
    fields.push_back(ConvertLineField(line, name, number));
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
  EXPECT_EQ(ER7SegmentLines(Tunnel(once)), ER7SegmentLines(once));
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

TEST_F(MessageTunnellerTest, MessageWithoutLeadingMSHIsRefused) {
  // The model reads no such text: the segments are added one by one.
  THL7ComboBase in;
  in.HL7Decoder().AddSegment("PID", false);
  in.HL7Decoder().AddSegment("OBX", false);
  THL7ComboBase out;
  ExpectRaisesPrefix<EAssertionFailed>(
      [&] { FTunneller->EncryptCurrentMessage(in, out, FKeys, "2540617F", false); },
      kTunnelNeedsMSH);
  ExpectRaisesPrefix<EAssertionFailed>(
      [&] {
        FTunneller->ExtractCurrentMessageEncrypted(in, FKeys, "a@b", "2540617F", "S", false);
      },
      kTunnelNeedsMSH);
  EXPECT_TRUE(FKeys->Asked.empty());
  EXPECT_EQ(out.AsString(), "");
}

TEST_F(MessageTunnellerTest, ExtractedMessageIsEncipheredWithoutEnvelope) {
  struct Case {
    const char* name;
    std::string message;
    bool practice;
    const char* asked;
  };
  const std::string adt = "MSH|^~\\&|A|B|C|GPFAC^1.2^ISO|20240101||ADT^A08|A1|P|2.3.1\r"
                          "PID|1||123\rPV1|1||||||||1234567Z\r";
  const Case cases[] = {
      {"result to its own provider", TunnellerORU("M1"), false, "provider 2540617F"},
      {"result without PV1-9", TunnellerORU("M2", ""), false, "provider RCV1"},
      {"other message to the given provider", adt, false, "provider 0001234W"},
      {"practice", adt, true, "practice GPFAC^1.2^ISO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THL7ComboBase in;
    in.LoadFromString(c.message);
    in.HL7Decoder().SetIndividualMessages(true);
    in.HL7Decoder().SetMessageIndex(0);
    const std::string text =
        FTunneller->ExtractCurrentMessageEncrypted(in, FKeys, "x@y", "0001234W", "S", c.practice);
    EXPECT_EQ(FKeys->Asked.back(), c.asked);
    EXPECT_EQ(text.find("ENC("), 0u) << text;
    EXPECT_NE(text.find(")MSH|^~\\&|"), std::string::npos) << text;
    EXPECT_EQ(text.find("QD_TUNNELLED"), std::string::npos) << text;
  }
}

TEST_F(MessageTunnellerTest, LostCharactersAndPlainWrappingAreLogged) {
  TLinesLog* log = dynamic_cast<TLinesLog*>(FrameworkLog().get());
  ASSERT_NE(log, nullptr);
  struct Case {
    TEncryptionType type;
    std::string extra;
    bool lost;
    bool plain;
  };
  const Case cases[] = {
      // A "?" already in the message is no loss.
      {etGNUPG, "NTE|1||\xe4\xb8\xad \xe6\x96\x87 ? caf\xc3\xa9\r", true, false},
      {etNone, "NTE|1||\xe4\xb8\xad\xe6\x96\x87?\r", true, true},
      {etNone, "NTE|1||caf\xc3\xa9 \xe2\x82\xac?\r", false, true},
      {etGNUPG, "NTE|1||plain\r", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + c.extra);
    log->Clear();
    FKeys->Type = c.type;
    Tunnel(TunnellerORU("M1") + c.extra);
    EXPECT_EQ(log->LinesWith("not representable").size(), c.lost ? 1u : 0u);
    EXPECT_EQ(log->LinesWith("2 characters not representable in tunnelled message M1").size(),
              c.lost ? 1u : 0u);
    EXPECT_EQ(log->LinesWith("Tunnelled without encryption").size(), c.plain ? 1u : 0u);
    EXPECT_EQ(log->LinesWith("Tunnelled without encryption for 2540617F").size(),
              c.plain ? 1u : 0u);
  }
}

TEST_F(MessageTunnellerTest, UnregisteredEngineFailsAndDropsTheAnswer) {
  FKeys->Type = etUnknown;
  THL7ComboBase out;
  THL7ComboBase in;
  in.LoadFromString(TunnellerORU("M1"));
  try {
    FTunneller->TunnellMessage(in, out, FKeys, "", false, false);
    ADD_FAILURE() << "no engine, yet enciphered";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find(" Encryption not available"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(FKeys->Forgotten, std::vector<std::string>{"2540617F"});
  EXPECT_EQ(out.AsString(), "");
}

TEST(MessageTunnellerMDMAccess, DetailsFromHeaderAndVisit) {
  struct Case {
    const char* name;
    std::string message;
    const char* provider;
    const char* sender;
  };
  const std::string tail = "EVN|T02\rPID|1||123\r";
  const std::string txa = "TXA|1|CN|TX|||||||||DOC1\rOBX|1|ED|DOC||^TX^^^x\r";
  const Case cases[] = {
      {"visit names the provider",
       "MSH|^~\\&|APP|SENDFAC^2.3^ISO|GP|GPFAC^1.2^ISO|20240101||MDM^T02|D1|P|2.3.1\r" + tail +
           "PV1|1||||||||1234567Z\r" + txa,
       "1234567Z", "SENDFAC^2.3^ISO"},
      {"visit without a provider",
       "MSH|^~\\&|APP|SENDFAC|GP|GPFAC^1.2^ISO|20240101||MDM^T02|D1|P|2.3.1\r" + tail +
           "PV1|1\r" + txa,
       "GPFAC^1.2^ISO", "SENDFAC"},
      {"no sender",
       "MSH|^~\\&|APP||GP|GPFAC|20240101||MDM^T02|D1|P|2.3.1\r" + tail + "PV1|1\r" + txa,
       "GPFAC", kTunnelDefaultSender},
  };
  TConvertTestFramework framework;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRef<IMDMAccess> access = CreateMDMAccess(c.message);
    std::string provider = "stale";
    std::string sender = "stale";
    std::string controlID = "stale";
    CreateMessageTunneller()->GetMDMAccessTunnelDetails(access->MDM(), provider, sender,
                                                         controlID);
    EXPECT_EQ(provider, c.provider);
    EXPECT_EQ(sender, c.sender);
    EXPECT_EQ(controlID, "D1");
  }
}

}  // namespace
}  // namespace halyard
