// Tunnel envelopes in a received batch: opened plain, by an engine or as S/MIME through the PKI,
// their inner messages saved and answered through envelopes back to the sender; envelopes that
// cannot be opened returned to it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BrannockBatchTest.h"
#include "PKI/IPKI.h"
#include "PKI/PKIEncryptionEngine.h"
#include "PKI/PKIGlobal.h"
#include "PKI/RegisterPKI.h"
#include "convert/HL7EncryptionInfo.h"
#include "convert/HL7MessageTunneller.h"
#include "config/GeneralConfig.h"
#include "core/Streams.h"
#include "encrypt/EncryptionEngineIntf.h"
#include "encrypt/NullEncryptionEngine.h"
#include "hl7/util/HL7LOINC.h"
#include "platform/KeyStore.h"
#include "platform/MachineSecretKey.h"
#include "support/PKISendWorld.h"
#include "util/UtilExceptions.h"
#include "util/ebMD5.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

// Builds tunnel envelopes around ER7 text, runs them through the batch process and reads the
// answers back out of the acknowledgement. BrannockTunnelEnvelope makes the input, and
// BrannockAnswerEnvelopes turns the returned envelopes into plain records that the tests compare.
// Small engines stand in for real ciphers: they are registered with the encryption manager under a
// type, and the envelope's type then selects one. The S/MIME fixture uses a test key ring instead,
// installed as the PKI factory before the PKI engines are registered. Runs share the fixture's
// config, mailer and log, so loops clear or replace these between cases.
constexpr const char* kBrannockTunnelSender = "7654321B";

// An envelope carrying `carried` (an ER7 text, or what stands for its cipher text).
std::string BrannockTunnelEnvelope(const std::string& carried, TEncryptionType type,
                                   bool smime = false) {
  THL7ComboBase combo;
  TunnellEnvelopeEncryptedMessage(combo.HL7Decoder(), carried, "2540617F", kBrannockTunnelSender,
                                  type, smime, "ORU", "Encrypted", kTunnelledTitle);
  return combo.AsString();
}

// Field `number` of the first `name` segment of `text`.
std::string BrannockTunnelField(const std::string& text, const std::string& name, int number) {
  for (const std::string& line : ER7SegmentLines(text)) {
    // The bar is part of the prefix, so a segment whose name merely begins with `name` does not
    // match.
    if (line.rfind(name + "|", 0) != 0) continue;
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
      const std::size_t bar = line.find('|', start);
      // The last field has no closing bar: `bar` is then npos, and substr takes the rest of the
      // line.
      fields.push_back(line.substr(start, bar == std::string::npos ? bar : bar - start));
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
    // MSH-1 is the bar itself.
    const int index = name == "MSH" ? number - 1 : number;
    // After the split, fields[0] is the segment name. For PV1, field 9 is fields[9]. For MSH the
    // first separator counts as field 1, so fields[1] is MSH-2 and the control ID, MSH-10, is
    // fields[9]. A line too short for the field gives an empty text.
    return index < static_cast<int>(fields.size()) ? fields[index] : std::string();
  }
  // A missing segment gives a visible marker such as "<no MSH>", so a failed comparison tells it
  // from a field that is there but empty.
  return "<no " + name + ">";
}

// One envelope among the answers: its encryption type, what it carries, the error it reports.
struct TBrannockAnswerEnvelope {
  std::string Type, Destination, Carried, Error;
};

// Walks the acknowledgement message by message and keeps those whose OBR identifier is
// kTunnelledID. The size of the result therefore counts returned envelopes, not the other messages
// of the acknowledgement, and their order is that of the acknowledgement.
std::vector<TBrannockAnswerEnvelope> BrannockAnswerEnvelopes(const std::string& ack) {
  std::vector<TBrannockAnswerEnvelope> envelopes;
  THL7ComboBase combo;
  combo.LoadFromString(ack);
  THL7MsgTranslator& translator = combo.HL7Decoder();
  translator.SetIndividualMessages(true);
  for (std::int32_t message = 0; message < translator.MessageCount(); ++message) {
    translator.SetMessageIndex(message);
    TRef<IOBR> obr;
    // A message without an OBR, as a bare acknowledgement is, cannot be an envelope and is passed
    // over.
    if (!translator.FirstOfSegmentType<IOBR>("OBR", obr)) continue;
    if (obr->GetUniversal_Service_ID()->GetIdentifier() != kTunnelledID) continue;
    TBrannockAnswerEnvelope envelope;
    envelope.Type = obr->GetUniversal_Service_ID()->GetNameOfCodingSystem();
    // The address an envelope goes to is read from PV1-9, first component; the tests compare it
    // with the sender or the signer.
    envelope.Destination = translator.FieldText(translator.IndexOfFirst("PV1"), 9, 1, 1);
    for (std::int32_t index = 0; index < translator.GetCount(); ++index) {
      TRef<IOBX> obx = Supports<IOBX>(translator.GetSegment(index));
      if (!obx) continue;
      // An ED observation holds the payload; an OBX of another type is taken as the error text.
      // Each field keeps the last value found, and Error stays empty when the envelope has ED
      // observations alone.
      if (obx->GetValue_Type() == "ED")
        envelope.Carried = Supports<IHL7ED>(obx->GetObservation_Value(0))->GetData();
      else
        envelope.Error = translator.FieldText(index, 5, 1, 1);
    }
    envelopes.push_back(envelope);
  }
  return envelopes;
}

// An engine that holds no key for what it is given, and names its keys.
class TBrannockTunnelNoKeyEngine : public TNullEncryptionEngine {
 public:
  std::string DecryptString(const std::string&, std::string&, std::string&, bool) override {
    // This text comes back in the returned envelope after the exception's class name and a colon,
    // so the test that expects it must change with it.
    throw EHL7EncryptionError("No key to decipher the message");
  }
  void KeyList(TKeyType, TStringList& list, const std::string&) override {
    list.Clear();
    list.Add("Practice Key");
  }
};

// "GPG(<key>)" before what it enciphers.
class TBrannockTunnelMarkEngine : public TNullEncryptionEngine {
 public:
  // Leaves the input readable behind the mark, so a test can see both that the engine ran and
  // which recipient key it was given.
  std::string EncryptString(const std::string& input, const std::string& recipient,
                            const std::string&) override {
    return "GPG(" + recipient + ")" + input;
  }
};

// Opens "SIGNED(<signer>)<message>" as signed by that signer, "PLAIN()<message>" as unsigned,
// and refuses "UNKNOWN(<key>)" as signed by a key it cannot verify.
class TBrannockTunnelSignerEngine : public TNullEncryptionEngine {
 public:
  // The process is to see this engine as a PKI one, the type under which the test also registers
  // it.
  TEncryptionType EncryptionType() override { return etPKI; }
  std::string DecryptString(const std::string& input, std::string& signer, std::string&,
                            bool) override {
    // In "SIGNED(Lab Key)MSH..." the opening bracket is at 6 and the closing one at 14. The signer
    // is the 14 - 7 = 7 characters from position 7, "Lab Key", and the message starts at 15. The
    // first closing bracket ends the name, so a signer's name must not contain one.
    const std::size_t close = input.find(')');
    const std::string kind = input.substr(0, input.find('('));
    if (kind == "UNKNOWN") throw EHL7EncryptionError("The signer's certificate is not trusted");
    // An empty signer is how the engine reports an unsigned message; it is no error here, and the
    // caller decides whether to accept it.
    signer = kind == "SIGNED" ? input.substr(7, close - 7) : std::string();
    return input.substr(close + 1);
  }
};

// Keeps each original message source a run sets, by its namespace.
class TBrannockTunnelSourcesConfig : public TFakeBrannockConfig {
 public:
  void SetOriginalMessageSourceHD(const TRef<IHL7HD>& value) override {
    // A source is cleared before it is set.
    if (value && !value->GetNameSpaceID().empty()) Sources.push_back(value->GetNameSpaceID());
    // The base still gets each value, the clearing ones too, so the run goes on as with the
    // ordinary fake.
    TFakeBrannockConfig::SetOriginalMessageSourceHD(value);
  }
  std::vector<std::string> Sources;
};

class BrannockTunnelTest : public BrannockBatchTest {
 protected:
  // Names in the order the config recorded the saves, repeats included. A message saved twice
  // under one name would show here, where a folder listing shows a single file.
  std::vector<std::string> SavedNames() const {
    std::vector<std::string> names;
    for (int index = 0; index < Config->SavedFiles.Count(); ++index)
      names.push_back(fs::path(Config->SavedFiles[index]).filename().string());
    return names;
  }
};

TEST_F(BrannockTunnelTest, APlainEnvelopeOfTwoMessagesIsSavedAndAnsweredThroughEnvelopes) {
  // Two complete messages, one after the other, form a single payload; the process has to split
  // them after opening the envelope.
  const std::string envelope =
      BrannockTunnelEnvelope(BrannockBatchResult("T1") + BrannockBatchResult("T2"), etNone);
  // The envelope's own control ID, which its acknowledgement must name; the inner messages have
  // theirs, T1 and T2.
  const std::string envelopeID = BrannockTunnelField(envelope, "MSH", 10);
  ASSERT_TRUE(Run(envelope));
  EXPECT_EQ(Files(Save), (std::vector<std::string>{"T1.ORU", "T2.ORU"}));
  // Each inner message once, and the envelope accepted once.
  EXPECT_EQ(SavedNames(), (std::vector<std::string>{"T1.ORU", "T2.ORU"}));
  // The outer acknowledgement speaks for the envelope alone. The answers to T1 and T2 travel
  // inside the returned envelopes and do not appear as further lines here.
  EXPECT_EQ(Answers(), (std::vector<std::string>{"MSA|AA|" + envelopeID}));
  const std::vector<TBrannockAnswerEnvelope> back = BrannockAnswerEnvelopes(Config->ACK);
  ASSERT_EQ(back.size(), 2u) << Config->ACK;
  for (int index = 0; index < 2; ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(back[index].Type, "etNone");
    EXPECT_EQ(back[index].Destination, kBrannockTunnelSender);
    EXPECT_NE(back[index].Carried.find("MSA|AA|T" + std::to_string(index + 1)),
              std::string::npos)
        << back[index].Carried;
  }
  EXPECT_TRUE(Mailer->Sent.empty());

  // Each inner message is taken as from its own sender.
  std::string second = BrannockBatchResult("T4");
  // "|LABFAC|" is 8 characters long. The bars keep the replacement to a whole field, the one
  // naming the sender's facility.
  second.replace(second.find("|LABFAC|"), 8, "|OTHERLAB|");
  TRef<TBrannockTunnelSourcesConfig> sources = MakeRef<TBrannockTunnelSourcesConfig>();
  sources->Folder = Save.Path();
  // Execute is given this config directly, so the recording one takes the calls in place of the
  // fixture's Config.
  ASSERT_TRUE(Process->Execute(BrannockTunnelEnvelope(BrannockBatchResult("T3") + second, etNone),
                               TRef<IBrannockProcessConfig>(sources), nullptr));
  EXPECT_EQ(sources->Sources, (std::vector<std::string>{"LABFAC", "OTHERLAB"}));
}

TEST_F(BrannockTunnelTest, AnInnerMessageNamingNoCharacterSetKeepsItsLettersInUTF8) {
  // UTF-8 bytes written as escapes: C3 98, C3 AB and C3 AF are one letter each. A hex escape takes
  // in every hex digit after it, so each must be followed by a character that is not one, as "s"
  // or the space is here.
  const std::string name = "Ng-Brennan-\xC3\x98stergaard^Zo\xC3\xAB Ana\xC3\xAFs";
  std::string inner = BrannockBatchResult("T5");
  inner.replace(inner.find("Smith^John"), 10, name);
  ASSERT_TRUE(Run(BrannockTunnelEnvelope(inner, etNone)));
  // Compared as raw bytes, so a conversion on reading cannot hide a changed letter. The expected
  // text also shows that the saved message names its character set in MSH-18, which the incoming
  // one left empty.
  const std::vector<std::uint8_t> saved = LoadFileToBytes(Save.File("T5.ORU"));
  const std::string bytes(saved.begin(), saved.end());
  EXPECT_NE(bytes.find("|T5|P|2.3.1||||||UNICODE UTF-8\rPID|1||123||" + name + "\r"),
            std::string::npos)
      << bytes;
}

TEST_F(BrannockTunnelTest, AnswersAreEncipheredOnlyWhenTheConfigurationSaysSo) {
  GetEncryptionManager()->RegisterEngine(etGNUPG, "GNUPG",
                                         EncryptionEngineClass<TBrannockTunnelMarkEngine>());
  // "LAB KEY" is the recipient the marking engine will be handed, hence the "GPG(LAB KEY)" looked
  // for below.
  Process->SetEncryptionInfo(MakeRef<TSingleDestinationEncryption>(etGNUPG, "LAB KEY", "me"));
  // The incoming envelope is in clear both times, so the difference in the answers comes from
  // EncryptACKs and not from how the message arrived.
  for (const bool encrypt : {false, true}) {
    SCOPED_TRACE(encrypt);
    ScopedFolder folder{"brannock-tunnel-enc"};
    Config->Folder = folder.Path();
    Config->EncryptACKs = encrypt;
    ASSERT_TRUE(Run(BrannockTunnelEnvelope(BrannockBatchResult("E1"), etNone)));
    const std::vector<TBrannockAnswerEnvelope> back = BrannockAnswerEnvelopes(Config->ACK);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].Type, encrypt ? "etGNUPG" : "etNone");
    // Both sides are truth values: the mark must be there when enciphering is on and must be
    // absent when it is off.
    EXPECT_EQ(back[0].Carried.rfind("GPG(LAB KEY)", 0) == 0, encrypt) << back[0].Carried;
  }
}

TEST_F(BrannockTunnelTest, EnvelopesThatCannotBeOpenedGoBackToTheirSender) {
  GetEncryptionManager()->RegisterEngine(etPKI, "PKI",
                                         EncryptionEngineClass<TBrannockTunnelNoKeyEngine>());
  struct Case {
    std::string name, envelope, payload, error;
    bool mailed;
  };
  // This test registers an engine for etPKI but none for etPKICA, so the envelope fails before
  // anything tries to decipher it.
  const std::string unknown = BrannockTunnelEnvelope("cipher", etPKICA);
  std::string notED = BrannockTunnelEnvelope("cipher", etNone);
  // Changes the value type and leaves the data in place. The process then finds no ED to take the
  // payload from, so the returned envelope carries nothing.
  notED.replace(notED.find("|ED|"), 4, "|ST|");
  std::string commentOnly = BrannockTunnelEnvelope("cipher", etNone);
  // Cuts the envelope before its first OBX and adds a comment observation, leaving a well-formed
  // envelope with nothing tunnelled in it.
  commentOnly = commentOnly.substr(0, commentOnly.find("OBX|")) +
                "OBX|1|ST|" + LOINCCodeByIndex(0) + "^Comment^LN||just a note||||||F\r";
  // Errors are compared as beginnings: "EAssertionFailed:" fixes the class and leaves its text
  // open, and the empty one of the last case matches whatever is reported.
  const std::vector<Case> cases = {
      {"an unknown key", BrannockTunnelEnvelope("cipher", etPKI), "cipher",
       "EHL7EncryptionError:No key to decipher the message", true},
      {"an unsupported type", unknown, "cipher", "EHL7EncryptionError:Unknown encryption type",
       true},
      {"a payload that is not ED", notED, "", "EAssertionFailed:", true},
      {"no payload", commentOnly, "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Mailer and Config serve all the cases, so mails and saved names of the case before must go
    // or the counts below would add up.
    Mailer->Sent.clear();
    Config->SavedFiles.Clear();
    ASSERT_TRUE(Run(c.envelope));
    // The envelope itself is accepted with AA even though it could not be opened; the failure is
    // told in the returned envelope, not in this acknowledgement.
    EXPECT_EQ(Answers(),
              (std::vector<std::string>{"MSA|AA|" + BrannockTunnelField(c.envelope, "MSH", 10)}));
    const std::vector<TBrannockAnswerEnvelope> back = BrannockAnswerEnvelopes(Config->ACK);
    ASSERT_EQ(back.size(), 1u) << Config->ACK;
    EXPECT_EQ(back[0].Destination, kBrannockTunnelSender);
    EXPECT_EQ(back[0].Carried, c.payload);
    EXPECT_EQ(back[0].Error.rfind(c.error, 0), 0u) << back[0].Error;
    EXPECT_EQ(Config->SavedFiles.Count(), 0);
    ASSERT_EQ(Mailer->Sent.size(), c.mailed ? 1u : 0u);
    if (!c.mailed) continue;
    // The administrator gets the error and the names of the keys that could have opened it.
    EXPECT_NE(Mailer->Sent[0].find("|Tunnel Decryption error|"), std::string::npos);
    EXPECT_NE(Mailer->Sent[0].find("Error is: " + c.error), std::string::npos);
  }
  // Counted after the loop, so the four cases together log this line once.
  EXPECT_EQ(Log->LinesWith("Bad tunnelled message").size(), 1u);
}

TEST_F(BrannockTunnelTest, InnerFailuresReturnThePayloadAndTheOthersGoOn) {
  const std::string command =
      "MSH|^~\\&|LAB|LABFAC|APP|HOME|||ORU^R01|CMD|P\rOBR|1||C1|CLANG_CLANG_VUDU^Do^L\r"
      "OBX|1|ST|A||rm -rf\r";
  // The failing message stands between two good ones, which shows both that G1 is kept and that
  // the run goes on to G2.
  const std::string carried = BrannockBatchResult("G1") + command + BrannockBatchResult("G2");
  ASSERT_TRUE(Run(BrannockTunnelEnvelope(carried, etNone)));
  EXPECT_EQ(Files(Save), (std::vector<std::string>{"G1.ORU", "G2.ORU"}));
  const std::vector<TBrannockAnswerEnvelope> back = BrannockAnswerEnvelopes(Config->ACK);
  ASSERT_EQ(back.size(), 3u) << Config->ACK;
  // Answers keep the order of the inner messages, so the failed one is at index 1. It is answered
  // with AE under its own control ID.
  EXPECT_NE(back[1].Carried.find("MSA|AE|CMD"), std::string::npos) << back[1].Carried;
  EXPECT_NE(back[2].Carried.find("MSA|AA|G2"), std::string::npos);
}

// Peers tunnel without signing keys, so an unsigned envelope is opened (and logged with the
// sender it claims) unless "REQUIRE_SIGNED_TUNNELS" asks for a signer; a signed one shows its
// signer's evaluation in each message and is answered at the signer's address.
TEST_F(BrannockTunnelTest, SignersAreKeptAndUnsignedEnvelopesRefusedWhenTheSettingAsks) {
  GetEncryptionManager()->RegisterEngine(etPKI, "PKI",
                                         EncryptionEngineClass<TBrannockTunnelSignerEngine>());
  const std::string unsignedLine = std::string("Unsigned tunnel envelope from ") +
                                   kBrannockTunnelSender;
  struct Case {
    const char* Name;
    std::string Carried;
    TEncryptionType Type;
    bool Required;
    const char* Error;        // of the returned envelope; empty when the message is saved
    const char* Destination;  // of the answers
    bool Unsigned;
  };
  const std::string message = BrannockBatchResult("S1");
  // The unsigned line is expected whether the envelope is then opened or refused. With the unknown
  // key the engine throws before it reports a signer, so that envelope is not counted as unsigned.
  const Case cases[] = {
      {"signed", "SIGNED(Lab Key)" + message, etPKI, false, "", "Lab Key", false},
      {"signed, signers required", "SIGNED(Lab Key)" + message, etPKI, true, "", "Lab Key", false},
      {"unsigned", "PLAIN()" + message, etPKI, false, "", kBrannockTunnelSender, true},
      {"unsigned, signers required", "PLAIN()" + message, etPKI, true,
       "EHL7EncryptionError:Unsigned tunnel envelope refused", kBrannockTunnelSender, true},
      {"in clear", message, etNone, false, "", kBrannockTunnelSender, true},
      {"in clear, signers required", message, etNone, true,
       "EHL7EncryptionError:Unsigned tunnel envelope refused", kBrannockTunnelSender, true},
      {"signed by an unknown key", "UNKNOWN(Other)" + message, etPKI, false,
       "EHL7EncryptionError:The signer's certificate is not trusted", kBrannockTunnelSender,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case saves under the same name, S1.ORU; a new folder keeps a file of an earlier case
    // from passing for this one's.
    ScopedFolder folder{"brannock-signer"};
    Config->Folder = folder.Path();
    Log->Clear();
    FrameworkConfig()->GeneralConfig()->SetRequireSignedTunnelEnvelopes(c.Required);
    ASSERT_TRUE(Run(BrannockTunnelEnvelope(c.Carried, c.Type)));
    const std::vector<TBrannockAnswerEnvelope> back = BrannockAnswerEnvelopes(Config->ACK);
    ASSERT_EQ(back.size(), 1u) << Config->ACK;
    EXPECT_EQ(back[0].Destination, c.Destination);
    EXPECT_EQ(back[0].Error.rfind(c.Error, 0), 0u) << back[0].Error;
    EXPECT_EQ(Log->LinesWith(unsignedLine).size(), c.Unsigned ? 1u : 0u);
    // An empty Error means the message is expected on disk, so the one column drives both the
    // error check and the file check.
    const bool saved = !*c.Error;
    ASSERT_EQ(fs::exists(folder.File("S1.ORU")), saved);
    if (!saved) continue;
    const std::string file = ReadFileToString(folder.File("S1.ORU"));
    const bool signedByLab = std::string(c.Destination) == "Lab Key";
    // The evaluation must appear for the signed cases and must not appear in a message that came
    // unsigned or in clear.
    EXPECT_EQ(file.find("|QD_INTEGRITY_EVALUATION^Quandrel Integrity Evaluation^L||Lab Key - "
                        "Passed|") != std::string::npos,
              signedByLab)
        << file;
  }

  // An inner message that fails in a signed envelope goes back to the signer too.
  FrameworkConfig()->GeneralConfig()->SetRequireSignedTunnelEnvelopes(false);
  const std::string command =
      "MSH|^~\\&|LAB|LABFAC|APP|HOME|||ORU^R01|CMD|P\rOBR|1||C1|CLANG_CLANG_VUDU^Do^L\r"
      "OBX|1|ST|A||rm -rf\r";
  // The envelope opens and its signer is known before the inner message fails, so the return
  // address is already the signer's.
  ASSERT_TRUE(Run(BrannockTunnelEnvelope("SIGNED(Lab Key)" + command, etPKI)));
  const std::vector<TBrannockAnswerEnvelope> back = BrannockAnswerEnvelopes(Config->ACK);
  ASSERT_EQ(back.size(), 1u) << Config->ACK;
  EXPECT_EQ(back[0].Destination, "Lab Key");
}

// A key ring of the test PKI for the process, with the practice's key.
class BrannockTunnelSMIMETest : public BrannockTunnelTest {
 protected:
  // The mail's sender as the key that signs it names itself.
  static constexpr const char* kSignerAddress = "Practice Key@lab.example";

  void SetUp() override {
    BrannockTunnelTest::SetUp();
    RegisterPKI();
    // Both key store files lie in the scratch folder and are set before the ring is loaded, which
    // keeps the test's keys apart from the user's.
    SetKeyStoreFiles(Keys.File("user-registry"), Keys.File("machine-registry"));
    SendKeys.Load(*Ring, Keys.File("ring.pfx"));
    // Only the stranger's certificate goes into the ring. That is enough to encipher for "Stranger
    // Key", but not to open what was enciphered for it.
    Ring->ImportCertificateintoStore(
        PKISendBytes(SendKeys.Stranger->Der()),
        PKISecurityOption(TPKI_KeyringSecurity_Option::pkiso_allowExpired));
    // The factory hands out the fixture's own ring, so the process works with the same keys that
    // SMIME signs and enciphers with. It is set before the engines are registered.
    SetPKIFactory([ring = Ring]() -> TRef<IPKI> { return ring; });
    RegisterPKIEnginesWithManager();
  }
  void TearDown() override {
    ReleasePKIGlobals();
    // The factory holds a reference to the ring; null drops it before the base fixture stops the
    // framework.
    SetPKIFactory(nullptr);
    SetKeyStoreFiles("", "");
    ForgetMachineSecretKeys();
    BrannockTunnelTest::TearDown();
  }
  // `message` enciphered for `recipient` and signed by the practice's key, from `from`.
  std::string SMIME(const std::string& message, const std::string& recipient,
                    bool secondPart = false, const std::string& from = kSignerAddress) {
    // Held until the function returns, so the certificate lookups and the encoding happen under
    // one PKI lock.
    TPKILockBracket lock;
    TRef<IPKICertificate> to;
    TRef<IPKICertificate> signing;
    EXPECT_TRUE(Ring->FindCertificate(recipient, TCertificateType::ctEncryption, to));
    EXPECT_TRUE(Ring->FindCertificate("Practice Key", TCertificateType::ctSigning, signing));
    TRef<IPKIMimeMessage> mail = Ring->NewMimeMessage();
    mail->AddRecipient(to);
    mail->SetSigningKey(signing);
    mail->SetAddressedTo("practice@clinic.example");
    // The signing key is the practice's in each mail, so `from` alone decides whether signer and
    // claimed sender agree.
    mail->SetFrom(from);
    mail->SetSubject("Tunnelled");
    mail->AddAttachment(message, "", "text/plain");
    if (secondPart) mail->AddAttachment("a note", "note.txt", "text/plain");
    return Ring->MimeEncode(mail);
  }

  ScopedFolder Keys{"brannock-keys"};
  TPKISendKeys SendKeys;
  TRef<TPKISendRing> Ring = MakeRef<TPKISendRing>();
};

TEST_F(BrannockTunnelSMIMETest, AnSMIMEEnvelopeOpensWithThePracticesKeyOrGoesBack) {
  const std::string mail = SMIME(BrannockBatchResult("M1") + BrannockBatchResult("M2"),
                                 "Practice Key");
  ASSERT_TRUE(Run(BrannockTunnelEnvelope(mail, etPKI, true)));
  EXPECT_EQ(Files(Save), (std::vector<std::string>{"M1.ORU", "M2.ORU"}));
  std::vector<TBrannockAnswerEnvelope> back = BrannockAnswerEnvelopes(Config->ACK);
  ASSERT_EQ(back.size(), 2u) << Config->ACK;
  EXPECT_EQ(back[0].Destination, "Practice Key") << "from the mail's verified sender";
  EXPECT_NE(back[1].Carried.find("MSA|AA|M2"), std::string::npos);
  EXPECT_TRUE(Mailer->Sent.empty());

  // For a key this practice does not hold: returned, and the administrator told which keys
  // there are, by name only.
  const std::string stranger = SMIME(BrannockBatchResult("M3"), "Stranger Key");
  // The mail is well formed and signed as before; it differs in the key it is enciphered for,
  // which the practice cannot use.
  ASSERT_TRUE(Run(BrannockTunnelEnvelope(stranger, etPKI, true)));
  EXPECT_FALSE(fs::exists(Save.File("M3.ORU")));
  back = BrannockAnswerEnvelopes(Config->ACK);
  ASSERT_EQ(back.size(), 1u);
  // The envelope carries text lines with CR LF ends.
  EXPECT_EQ(ReplaceAll(back[0].Carried, "\r\n", "\n"),
            ReplaceAll(stranger, "\r\n", "\n"));
  // Although the mail stayed closed, its return goes to the name in its From address, not to the
  // sender named in the envelope.
  EXPECT_EQ(back[0].Destination, "Practice Key");
  ASSERT_EQ(Mailer->Sent.size(), 1u);
  const std::string& admin = Mailer->Sent[0];
  EXPECT_NE(admin.find("Practice Key"), std::string::npos) << admin;
  EXPECT_EQ(admin.find("PRIVATE KEY"), std::string::npos) << admin;
  EXPECT_EQ(admin.find("send-ring-pass"), std::string::npos);

  // A mail of two parts is not one message.
  Mailer->Sent.clear();
  // The third argument adds a note as a second attachment. Signature and key are in order, so the
  // refusal is due to the number of parts.
  ASSERT_TRUE(Run(BrannockTunnelEnvelope(SMIME(BrannockBatchResult("M4"), "Practice Key", true),
                                         etPKI, true)));
  EXPECT_FALSE(fs::exists(Save.File("M4.ORU")));
  back = BrannockAnswerEnvelopes(Config->ACK);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].Error,
            "EHL7EncryptionError:Failed to extract single message from MIME Message");
  EXPECT_EQ(Mailer->Sent.size(), 1u);
}


// The mail's signer must be the sender it claims; another is refused and told to the security
// log, and the envelope goes back.
TEST_F(BrannockTunnelSMIMETest, AnSMIMEEnvelopeSignedByAnotherThanItsSenderIsRefused) {
  // Messages the framework noted earlier would otherwise mix with the single refusal expected at
  // the end.
  RunningTestFramework().ClearSecurityMessages();
  // The From address names the envelope's sender while the practice's key signs, so the two names
  // disagree.
  const std::string mail = SMIME(BrannockBatchResult("M5"), "Practice Key", false,
                                 std::string(kBrannockTunnelSender) + "@lab.example");
  ASSERT_TRUE(Run(BrannockTunnelEnvelope(mail, etPKI, true)));
  EXPECT_FALSE(fs::exists(Save.File("M5.ORU")));
  const std::vector<TBrannockAnswerEnvelope> back = BrannockAnswerEnvelopes(Config->ACK);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].Destination, kBrannockTunnelSender);
  const std::string refusal = std::string("Tunnel envelope signed by Practice Key claims to come "
                                          "from ") + kBrannockTunnelSender;
  EXPECT_EQ(back[0].Error, "EHL7EncryptionError:" + refusal);
  std::vector<std::string> security;
  for (const std::string& line : RunningTestFramework().SecurityMessages())
    if (line.find("Tunnel envelope") != std::string::npos) security.push_back(line);
  // Comparing with a list of one also proves that the refusal is written once, with the same words
  // the sender gets back.
  EXPECT_EQ(security, std::vector<std::string>{refusal});

  // Its own sender's signature opens it, and each message shows it.
  ASSERT_TRUE(Run(BrannockTunnelEnvelope(SMIME(BrannockBatchResult("M6"), "Practice Key"),
                                         etPKI, true)));
  EXPECT_NE(ReadFileToString(Save.File("M6.ORU")).find("||Practice Key - Passed|"),
            std::string::npos);
}

TEST_F(BrannockTunnelTest, AnEnvelopeIsMonitoredWhenItsInnerAnswerAccepts) {
  const std::string pit = "100 Smith John\r\n";
  struct Case {
    const char* code;
    bool monitored;
  };
  // The lower-case "ca" shows that the code is matched without regard to case, and that a commit
  // accept counts as well as "AA".
  const Case cases[] = {{"ca", true}, {"AA", true}, {"AE", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Drops the files noted for the case before, so `monitored` speaks of this envelope.
    ReleaseACKManager();
    const std::string answers = std::string("MSH|^~\\&|APP|HOME|LAB|LABFAC|||ACK^R01|A1|P|2.3.1\r"
                                            "MSA|") + c.code + "|X1\r";
    // The PIT text travels with its own MD5 sum and the inner answers, so the answer code is what
    // varies between cases.
    const std::string envelope = BrannockTunnelEnvelope(
        BrannockEncapsulatedPIT("P1", pit, MD5HexOfString(pit), answers), etNone);
    ASSERT_TRUE(Run(envelope));
    const std::string monitored = GetACKManager()->CurrentMonitoredFiles();
    // The bars make the search match a whole field, so a longer ID that contains this one is not
    // taken for it.
    const std::string envelopeID = "|" + BrannockTunnelField(envelope, "MSH", 10) + "|";
    EXPECT_EQ(monitored.find(envelopeID) != std::string::npos, c.monitored) << monitored;
  }
}

TEST_F(BrannockTunnelTest, AnInnerFailureWithoutAnswersIsLoggedOnceAndAnsweredForTheEnvelope) {
  Config->Modifier = "TIncomingFixups";
  // The named modifier fails for each message it is given, after the envelope was opened; the
  // failure is thus an inner one.
  Factory->TextReply = [](const std::string&, const std::string&, bool) -> std::string {
    throw EQDException("Modifier failed");
  };
  const std::string envelope = BrannockTunnelEnvelope(BrannockBatchResult("W1"), etNone);
  // With answers the payload goes back to its sender with the error.
  ASSERT_TRUE(Run(envelope));
  const std::vector<TBrannockAnswerEnvelope> back = BrannockAnswerEnvelopes(Config->ACK);
  ASSERT_EQ(back.size(), 1u) << Config->ACK;
  EXPECT_EQ(back[0].Error, "EQDException:Modifier failed");
  // Without answers the payload is not returned; the envelope gets one error answer instead,
  // so the failure is neither lost nor answered twice, and it is logged once.
  Log->Clear();
  THL7ComboBase combo;
  THL7ComboBase ack;
  // The process is called below Execute here, so the test itself loads the envelope, makes its
  // first message current and sets the config.
  Load(combo, envelope);
  Process->SetBrannockConfig(TRef<IBrannockProcessConfig>(Config));
  // The last argument, false, asks for no answers, the case in which the payload is not sent back.
  EXPECT_NO_THROW(Process->ProcessTunnelledMessage(combo, ack,
                                                   TRef<IBrannockProcessConfig>(Config), false));
  std::vector<std::string> answers;
  for (const std::string& line : ER7SegmentLines(ack.AsString()))
    if (line.rfind("MSA", 0) == 0) answers.push_back(line);
  // The one MSA names the envelope's control ID, not W1, and gives the error in its third field.
  EXPECT_EQ(answers, std::vector<std::string>{"MSA|AE|" + BrannockTunnelField(envelope, "MSH", 10) +
                                              "|EQDException:Modifier failed"});
  EXPECT_TRUE(BrannockAnswerEnvelopes(ack.AsString()).empty());
  // The log entry names the step that caught the error; one entry shows that the outer levels do
  // not log it again.
  EXPECT_EQ(Log->CallsWith(llError, "EQDException.DecryptOneTunneledMessage").size(), 1u);
  EXPECT_TRUE(Files(Save).empty());
}

}  // namespace
}  // namespace halyard
