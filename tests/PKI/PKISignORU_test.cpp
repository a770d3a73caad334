// Signing result and order messages in OBX segments and checking them: every kind signs and
// verifies, changes that matter break the signature and others do not, the header and signature
// OBX stand where they should, and the display verdicts.
#include "PKI/PKISignORU.h"
#include "TestKeySignature.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <atomic>
#include <functional>
#include <thread>

#include "PKI/PKIExceptions.h"
#include "PKI/PKITokens.h"
#include "PKI/PassPhrasePrompt.h"
#include "PKI/RadixArmour.h"
#include "PKI/RegisterPKI.h"
#include "PKI/SignatureStrategies.h"
#include "core/UserMessages.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IRXCGen.h"
#include "hl7/IRXOGen.h"
#include "hl7/IRXRGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/er7/HL7DecoderIntf.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7client/handlers/ORMHandler.h"
#include "support/ComboMessageAccess.h"
#include "support/TestHelpers.h"
#include "ScriptedCardReaders.h"
#include "support/net/TestPKI.h"
#include "support/net/TestPKICertFields.h"
#include "util/ebBase64.h"

namespace halyard {
namespace {

// ---------------------------------------------------------------------------------------------
// Fakes

// A token of the fake PKI: its label, serial and whether it is logged in; a log-in succeeds with
// the pass phrase "right" and raises EPKIQDException otherwise.
class TFakeToken : public TebInterfacedObject, public virtual IPKIToken {
 public:
  TFakeToken(std::string label, std::string serial) : FLabel(std::move(label)), FSerial(std::move(serial)) {}
  void* PsiObject() override { return nullptr; }
  std::string SerialNumber() override { return FSerial; }
  std::string ALabel() override { return FLabel; }
// Generates an override that returns an empty string for each getter the tests do not read. A pure
// virtual getter added to the interface needs an entry in the list, or the class stays abstract
// and MakeRef cannot create it.
#define HALYARD_EMPTY(name) \
  std::string name() override { return {}; }
  HALYARD_EMPTY(Model) HALYARD_EMPTY(Vendor) HALYARD_EMPTY(SlotID) HALYARD_EMPTY(IsLoggedIn)
  HALYARD_EMPTY(IsHardwareToken) HALYARD_EMPTY(IsRemoveableToken) HALYARD_EMPTY(IsWriteProtected)
  HALYARD_EMPTY(IsUserLoginRequired) HALYARD_EMPTY(IsUserPINSet) HALYARD_EMPTY(IsProtected)
  HALYARD_EMPTY(MaximumSessions) HALYARD_EMPTY(OpenSessions) HALYARD_EMPTY(MaximumPINLength)
  HALYARD_EMPTY(MinimumPINLength) HALYARD_EMPTY(TotalPublicMemory) HALYARD_EMPTY(FreePublicMemory)
  HALYARD_EMPTY(HardwareVersion) HALYARD_EMPTY(FirmwareVersion) HALYARD_EMPTY(FreePrivateMemory)
  HALYARD_EMPTY(TotalPrivateMemory)
#undef HALYARD_EMPTY
  void ValueList(TStringList&) override {}
  bool Connected() override { return FConnected; }
  // The refusal starts as an EPKIException. The key selection tests expect an EPKIQDException with
  // the same text, so they also cover the translation on the way out through LogInToToken and the
  // signer.
  void Connect(std::string_view pin) override {
    // Counted before the pass phrase is compared, so refused tries count too: "wrong", "wrong",
    // "right" gives 3.
    ++Attempts;
    // As a card reader refuses a PIN.
    if (pin != "right") throw EPKIException("The card refused the PIN");
    FConnected = true;
  }
  void Disconnect() override { FConnected = false; }
  int Attempts = 0;

 private:
  std::string FLabel;
  std::string FSerial;
  bool FConnected = false;
};

// Signs with one RSA key (SHA-256) and checks with it; the tokens and dialog as scripted.
class TFakeSigning : public TebInterfacedObject, public virtual IPKISigningServices {
 public:
  // CardTokens takes precedence: once it is set, both the count and the lookup come from it and
  // the scripted Tokens are ignored. The two methods must agree on the source, or an index would
  // be applied to the wrong list.
  int TokenCount() override {
    return CardTokens ? CardTokens->Count() : static_cast<int>(Tokens.size());
  }
  TRef<IPKIToken> Token(int index) override {
    if (CardTokens) return CardTokens->GetToken(index);
    // An index past the end answers null instead of reading outside the vector.
    return index < TokenCount() ? TRef<IPKIToken>(Tokens[static_cast<std::size_t>(index)]) : nullptr;
  }
  std::string DefaultKeyName() override { return DefaultName; }
  // As the PKI component names a card without a token map: the label without its reader.
  std::string TokenKeyName(const TRef<IPKIToken>& token) override {
    const std::string label = token->ALabel();
    // "ALICE (Reader=R1)" gives "ALICE". Without the reader part, find answers npos and substr
    // returns the whole label.
    return label.substr(0, label.find(" (Reader="));
  }
  bool FindSigningCertificate(const std::string& keyName, TRef<IPKICertificate>& certificate) override {
    // Recorded before the answer is known, so a failed lookup shows up in LookedUp as well.
    LookedUp.push_back(keyName);
    // The certificate stays null even when the key counts as found. SignDetached below ignores its
    // certificate and uses the one test key, so LookedUp is what shows which key was chosen.
    certificate = nullptr;
    return FindsKey;
  }
  void LogIn(const TRef<IPKIToken>& token, const std::string& passPhrase) override {
    // Goes through the real log-in function rather than calling Connect directly, so its handling
    // of a refused PIN is part of what the tests exercise.
    LogInToToken(token, passPhrase);
  }
  void RefreshTokenKeys(const TRef<IPKIToken>&) override {}
  TPKISignatureBytes SignDetached(const TPKISignatureBytes& message,
                                  const TRef<IPKICertificate>&) override {
    // Runs on the signing thread before the signature is made, which lets a test hold a signing
    // halfway.
    if (OnSign) OnSign();
    return SignWithTestKey(Key(), message);
  }
  bool SignatureOK(const TPKISignatureBytes& message, const TPKISignatureBytes& signature,
                   std::string& signer, std::string& signingTime) override {
    // Raised rather than answered as false. The check is expected to turn this exception into a
    // failed result with the message in the signer's place, as ArmourFaultsOfVersion1 shows.
    if (signature.empty()) throw EPKIException("The signature is empty");
    const bool ok = VerifyWithTestKey(Key(), message, signature);
    // Name and time are filled in whether or not the signature verifies, because the verdict on a
    // bad signature names the signer too.
    signer = "Dr Test Signer";
    signingTime = "19/12/2026 08:00:00";
    return ok;
  }
  // With no token in the list, the answer decides how signing ends: false raises "PKI Token
  // request refused.", true lets the message go out unsigned.
  bool WaitForToken() override {
    ++Waits;
    if (TokenArrives) Tokens.push_back(MakeRef<TFakeToken>("Arrived (Reader=R1)", "9"));
    return WaitAnswer;
  }

  static EVP_PKEY* Key() {
    // Generating an RSA key is slow, so one certificate is made on first use and shared by the
    // tests in the process. It owns the key; callers get a borrowed pointer and must not free it.
    static auto cert = testnet::TTestPKI::Shared().IssueRsaServer("orusigner", 2048);
    return cert->Key.get();
  }

  std::vector<TRef<TFakeToken>> Tokens;
  TRef<IPKITokens> CardTokens;  // real tokens over a scripted reader layer, when set
  std::string DefaultName;
  // Set to false to play a token whose private key cannot be loaded, which ends in an unsigned
  // message and an information box.
  bool FindsKey = true;
  bool WaitAnswer = false;
  bool TokenArrives = false;
  int Waits = 0;
  std::vector<std::string> LookedUp;
  std::function<void()> OnSign;  // runs at the start of each signature
};

// A certificate object for "given certificate" signing; only its name is read.
class TFakeCertificate : public TebInterfacedObject, public virtual IPKICertificate {
 public:
  void* PsiObject() override { return nullptr; }
// The same macro name as in TFakeToken, which can be defined again only because that class
// undefines it after its list.
#define HALYARD_EMPTY(name) \
  std::string name() override { return {}; }
  HALYARD_EMPTY(EMail_Address) HALYARD_EMPTY(Encryption_Algorithm) HALYARD_EMPTY(IsCACertificate)
  HALYARD_EMPTY(Issuer) HALYARD_EMPTY(Key_Usage) HALYARD_EMPTY(Key_Usage_Hex)
  HALYARD_EMPTY(Cert_Location) HALYARD_EMPTY(MD5_Fingerprint) HALYARD_EMPTY(Not_After)
  HALYARD_EMPTY(Not_Before) HALYARD_EMPTY(Policy) HALYARD_EMPTY(SerialNumber)
  HALYARD_EMPTY(SHA1_Fingerprint) HALYARD_EMPTY(Signature_Algorithm) HALYARD_EMPTY(Subject)
  HALYARD_EMPTY(Version) HALYARD_EMPTY(IssuerName) HALYARD_EMPTY(PKIKeyID) HALYARD_EMPTY(PersonName)
  HALYARD_EMPTY(State) HALYARD_EMPTY(Organisation)
  bool IsPrivateKeyAvailable() override { return true; }
#undef HALYARD_EMPTY
  void ValueList(TStringList&) override {}
  std::string CommonName() override { return "Dr Test Signer"; }
  std::vector<std::uint8_t> EncodedBytes() override { return {}; }
  double NotAfter() override { return 0; }
  double NotBefore() override { return 0; }
};

// ---------------------------------------------------------------------------------------------
// Fixture

const std::string kMSH = "MSH|^~\\&|LAB|North Lab||HALYARD|20261219083000||ORU^R01|M1|P|2.3.1";
const std::string kPID = "PID|1||12345^^^AUSHIC^MC||Citizen^Jo||19800101|F";
const std::string kOBR = "OBR|1||LAB1|GLU^Glucose^L|||20261218093000";
// The tests address this message by line index: 0 MSH, 1 PID, 2 OBR, 3 to 5 the OBX. Signing adds
// the header at 6 and the signature at 7, so another segment here shifts those indexes. The second
// OBX carries escape sequences so that they pass through signing and checking as well.
const std::string kORU = kMSH + "\r" + kPID + "\r" + kOBR +
                         "\rOBX|1|NM|2345-7^Glucose^LN||5.4|mmol/L|3.0-7.7|H||||F"
                         "\rOBX|2|FT|COMMENT^Comment^L||Fasting\\.br\\sample \\T\\ fresh||||||F"
                         "\rOBX|3|ST|NOTE^Note^L||Taken 08:00||||||F\r";

constexpr TSignatureType kKinds[] = {TSignatureType::sgQDV1, TSignatureType::sgETAV1,
                                     TSignatureType::sgMD5Hash, TSignatureType::sgSHA1Hash,
                                     TSignatureType::sgETAV2};

class PKISignORUTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterHL7();
    RegisterPKI();
    Signing = MakeRef<TFakeSigning>();
    SetPKISigningServices(Signing);
    // Collects the texts instead of showing boxes. The hook captures this fixture, so TearDown
    // must remove it before the fixture is destroyed.
    SetMessageBoxHook([this](TMsgDlgType, const std::string& text) { Boxes.push_back(text); });
    Signer = NewPKISigner();
  }
  void TearDown() override {
    SetPKISigningServices(nullptr);
    SetMessageBoxHook(nullptr);
  }

  // A certificate is always passed, so these signatures skip the key selection and need no token.
  // The message is loaded into a new combo each time, so nothing carries over between calls.
  std::string Sign(const std::string& message, TSignatureType kind, bool orders = false) {
    THL7ComboBase combo;
    combo.LoadFromString(message);
    bool wasSigned = false;
    std::string text = orders ? Signer->SignORMMessage(combo, wasSigned, kind, MakeRef<TFakeCertificate>())
                              : Signer->SignORUMessage(combo, wasSigned, kind, MakeRef<TFakeCertificate>());
    EXPECT_TRUE(wasSigned);
    return text;
  }
  // Parses the text afresh, as a receiver would. Exceptions from the check pass through to the
  // caller; some tests rely on that.
  bool Check(const std::string& message, std::string& signer, TPKISignatureCheck* found = nullptr) {
    THL7ComboBase combo;
    combo.LoadFromString(message);
    TPKISignatureCheck result;
    bool valid = Signer->CheckPKISignature(combo.HL7Decoder(), result);
    signer = result.SignersName;
    if (found) *found = result;
    return valid;
  }
  // Splits at each carriage return and drops whatever follows the last one: "A\rB\r" gives A and
  // B, while "A\rB" gives only A. Signed texts therefore have to end in a carriage return for the
  // counts to hold.
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\r', start)) != std::string::npos; start = end + 1)
      lines.push_back(text.substr(start, end - start));
    return lines;
  }
  // The inverse of Lines: it ends every line with a carriage return, the last one included.
  static std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r";
    return text;
  }

  TRef<TFakeSigning> Signing;
  TRef<IPKISignature> Signer;
  std::vector<std::string> Boxes;
};

std::string KindName(TSignatureType kind) { return std::to_string(static_cast<int>(kind)); }

TEST_F(PKISignORUTest, EveryKindSignsAndVerifies) {
  for (TSignatureType kind : kKinds) {
    SCOPED_TRACE(KindName(kind));
    const std::string signedText = Sign(kORU, kind);
    std::vector<std::string> lines = Lines(signedText);
    // Six lines of kORU plus the header OBX and the signature OBX.
    ASSERT_EQ(lines.size(), 8u) << signedText;
    // The first 30 characters are the fixed start of the segment, the next 5 the start of its
    // text. The kinds that sign with a key open with the title "PKI Signed Message"; the two
    // digest kinds have no title and begin at once with "Patient".
    EXPECT_EQ(lines[6].substr(0, 35), "OBX|4|FT|SIGNATURE_HEADER^^L||" + std::string(kind == TSignatureType::sgQDV1 || kind == TSignatureType::sgETAV1 || kind == TSignatureType::sgETAV2 ? "PKI S" : "Patie"));
    EXPECT_EQ(lines[7].substr(0, 6), "OBX|5|");
    std::string signer;
    EXPECT_TRUE(Check(signedText, signer)) << signer << "\n" << signedText;
    if (kind == TSignatureType::sgMD5Hash) {
      EXPECT_EQ(signer, "MD5 Hash Passed Validation");
    }
    if (kind == TSignatureType::sgSHA1Hash) {
      EXPECT_EQ(signer, "SHA1 Hash Passed Validation");
    }
    if (kind == TSignatureType::sgETAV1) {
      // The name and time come from SignatureOK of the fake, joined by " @ ".
      EXPECT_EQ(signer, "Dr Test Signer @ 19/12/2026 08:00:00");
    }
  }
}

// The signer's strategy is one object: a second thread's check waits until the first thread's
// signing is done, and neither sees the other's kind.
TEST_F(PKISignORUTest, ASecondThreadWaitsForTheSigningUnderWay) {
  // Made before OnSign is set, so this preparation does not run into the hook that holds a
  // signing.
  const std::string signedBySHA1 = Sign(kORU, TSignatureType::sgSHA1Hash);
  std::atomic<bool> signing{false};
  std::atomic<bool> release{false};
  // Reports that the signing has begun, then holds it until the test releases it. The time limit
  // keeps the thread from waiting forever.
  Signing->OnSign = [&] {
    signing = true;
    WaitUntil([&] { return release.load(); }, TestTimeouts::Long());
  };
  std::string signedByETA;
  std::thread first([&] { signedByETA = Sign(kORU, TSignatureType::sgETAV1); });
  // The second thread may start only once the first is inside the signing. Otherwise its check
  // could finish first and the test would prove nothing about waiting.
  ASSERT_TRUE(WaitUntil([&] { return signing.load(); }));
  std::atomic<bool> checked{false};
  // These are plain variables: the second thread writes them and this one reads them only after
  // join, which orders the accesses. Only the flag polled meanwhile has to be atomic.
  bool valid = false;
  std::string signer;
  std::thread second([&] {
    valid = Check(signedBySHA1, signer);
    checked = true;
  });
  // Here the timeout is the expected outcome: a check that did not wait for the signer would set
  // the flag well within the 200 ms.
  EXPECT_FALSE(WaitUntil([&] { return checked.load(); }, std::chrono::milliseconds(200)))
      << "the check ran while the signing was under way";
  release = true;
  first.join();
  second.join();
  // The hook refers to local variables of this test by reference, so it must not outlive them.
  Signing->OnSign = nullptr;
  EXPECT_TRUE(valid);
  // The SHA-1 wording shows that the waiting check used its own kind and not the ETA kind of the
  // signing it waited for.
  EXPECT_EQ(signer, "SHA1 Hash Passed Validation");
  EXPECT_TRUE(Check(signedByETA, signer)) << signedByETA;
  EXPECT_EQ(signer, "Dr Test Signer @ 19/12/2026 08:00:00");
}

TEST_F(PKISignORUTest, HeaderNamesPatientReportAndSigner) {
  const std::vector<std::string> lines = Lines(Sign(kORU, TSignatureType::sgETAV1));
  // The comparison stops before "Signed: " because the time after it changes. The fields are
  // reformatted for reading: Citizen^Jo becomes "Citizen, Jo", 19800101 becomes 01.01.1980, and
  // 20261218093000 from OBR-7 becomes 18.12.2026 09:30.
  EXPECT_EQ(lines[6].substr(0, lines[6].find("Signed: ")),
            "OBX|4|FT|SIGNATURE_HEADER^^L||PKI Signed Message\\.br\\Patient: Citizen, Jo "
            "DOB:01.01.1980\\.br\\Report: Glucose Dated: 18.12.2026 09:30\\.br\\");
  EXPECT_EQ(lines[7].substr(0, 47), "OBX|5|ED|AUSETAV1^PKI Signature^L||AUSHICPKI^AP");
  // Without a PID the header text runs on into the report line.
  const std::string noPID = kMSH + "\r" + kOBR + "\rOBX|1|ST|A^B^L||x\r";
  const std::vector<std::string> bare = Lines(Sign(noPID, TSignatureType::sgMD5Hash));
  EXPECT_EQ(bare[3].substr(0, 50), "OBX|2|FT|SIGNATURE_HEADER^^L||\\.br\\Report: Glucose");
}

TEST_F(PKISignORUTest, ChangesThatMatterBreakTheSignatureAndOthersDoNot) {
  for (TSignatureType kind : kKinds) {
    SCOPED_TRACE(KindName(kind));
    const std::vector<std::string> signedLines = Lines(Sign(kORU, kind));
    // Each case edits the signed lines and states whether the check should still pass. The results
    // mark what a signature covers: the content, number and order of the OBX and the patient, but
    // not the Set ID of an OBX or the LAB1 field of the OBR.
    struct Case {
      const char* name;
      std::function<void(std::vector<std::string>&)> change;
      bool stillValid;
    } cases[] = {
        {"a value changed", [](auto& l) { l[3].replace(l[3].find("5.4"), 3, "9.4"); }, false},
        {"two OBX swapped", [](auto& l) { std::swap(l[3], l[5]); }, false},
        {"an OBX deleted", [](auto& l) { l.erase(l.begin() + 4); }, false},
        {"OBX renumbered", [](auto& l) { l[3].replace(0, 5, "OBX|7"); }, true},
        {"another segment changed", [](auto& l) { l[2].replace(l[2].find("LAB1"), 4, "LAB9"); }, true},
        {"another patient", [](auto& l) { l[1] = "PID|1||999^^^AUSHIC^MC||Other^Al||19700101|M"; }, false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // A new copy for each case, so that one change does not add to the next.
      std::vector<std::string> lines = signedLines;
      c.change(lines);
      std::string signer;
      EXPECT_EQ(Check(Join(lines), signer), c.stillValid) << signer;
      if (std::string(c.name) == "another patient") {
        // The mismatch is reported in the signer text, which tells a replaced patient apart from
        // changed results.
        EXPECT_NE(signer.find(" (patient mismatch)"), std::string::npos) << signer;
      }
    }
  }
}

TEST_F(PKISignORUTest, WhatIsSentIsWhatIsSigned) {
  // The store drops trailing NULs of a segment it copies; the signature covers what is sent.
  const std::string nul(1, '\0');
  // One value ends in a NUL directly; the other has two of them after a repetition separator in a
  // later field. If the signature were computed over the bytes as loaded, the check of the
  // shortened text that is sent would fail.
  for (const std::string& obx : {"OBX|1|NM|A^B^L||234" + nul, "OBX|1|NM|A^B^L||5|||TCT~" + nul + nul}) {
    const std::string message = kMSH + "\r" + kPID + "\r" + kOBR + "\r" + obx + "\r";
    for (TSignatureType kind : kKinds) {
      SCOPED_TRACE(KindName(kind));
      std::string signer;
      EXPECT_TRUE(Check(Sign(message, kind), signer)) << signer;
    }
  }
}

TEST_F(PKISignORUTest, OBXAfterTheSignatureAreReportedUnsigned) {
  std::vector<std::string> lines = Lines(Sign(kORU, TSignatureType::sgSHA1Hash));
  lines.push_back("OBX|6|ST|ADDED^Added^L||slipped in||||||F");
  std::string signer;
  TPKISignatureCheck found;
  // An OBX behind the signature does not make the check fail. A caller that looks only at the
  // result would miss it and has to read UnsignedOBX as well.
  EXPECT_TRUE(Check(Join(lines), signer, &found));
  // The number is the zero-based position of the segment in the message, not its Set ID: the
  // signature is at 7, so the added OBX with Set ID 6 is at 8.
  EXPECT_EQ(found.UnsignedOBX, std::vector<int>{8});
}

TEST_F(PKISignORUTest, PlacementFollowsTheRegularOBX) {
  // New Set IDs continue from the OBX that stay in front. After 1, 2, A the header still gets 4.
  // In the last case the OBX with Set ID 2 moves behind the signature and becomes 6, while the
  // other display OBX keeps its 3, so the IDs read 1, 3, 4, 5, 6.
  struct Case {
    const char* name;
    std::string obx;
    std::vector<std::string> expectedStarts;  // of the lines after OBR
  } cases[] = {
      {"Set IDs 1, 2, 3", "OBX|1|ST|A^a^L||x\rOBX|2|ST|B^b^L||y\rOBX|3|ST|C^c^L||z",
       {"OBX|1|", "OBX|2|", "OBX|3|", "OBX|4|FT|SIGNATURE_HEADER", "OBX|5|ST|AUSSHA1HASH"}},
      {"a last Set ID that is no number", "OBX|1|ST|A^a^L||x\rOBX|2|ST|B^b^L||y\rOBX|A|ST|C^c^L||z",
       {"OBX|1|", "OBX|2|", "OBX|A|", "OBX|4|FT|SIGNATURE_HEADER", "OBX|5|ST|AUSSHA1HASH"}},
      {"one display OBX at the end alone is signed", "OBX|1|ED|PDF^Report^AUSPDI||x",
       {"OBX|1|ED|PDF", "OBX|2|FT|SIGNATURE_HEADER", "OBX|3|ST|AUSSHA1HASH"}},
      {"the first display OBX goes behind the signature",
       "OBX|1|ST|A^a^L||x\rOBX|2|ED|PDF^Report^AUSPDI||p\rOBX|3|ED|PDF2^Other^AUSPDI||q",
       {"OBX|1|ST|A", "OBX|3|ED|PDF2", "OBX|4|FT|SIGNATURE_HEADER", "OBX|5|ST|AUSSHA1HASH",
        "OBX|6|ED|PDF^Report"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string signedText = Sign(kMSH + "\r" + kPID + "\r" + kOBR + "\r" + c.obx + "\r",
                                        TSignatureType::sgSHA1Hash);
    std::vector<std::string> lines = Lines(signedText);
    // MSH, PID and OBR come before the listed starts, hence the 3 here and in the index below.
    ASSERT_EQ(lines.size(), 3 + c.expectedStarts.size()) << signedText;
    for (std::size_t i = 0; i < c.expectedStarts.size(); ++i)
      EXPECT_EQ(lines[3 + i].substr(0, c.expectedStarts[i].size()), c.expectedStarts[i]);
    std::string signer;
    // Moving a display OBX must not break the signature, so each arrangement is also checked as
    // sent.
    EXPECT_TRUE(Check(signedText, signer)) << signer;
  }
}

TEST_F(PKISignORUTest, BatchesKeepTheirEnvelopeAndSignEachMessage) {
  const std::string batch = "FHS|^~\\&|LAB\rBHS|^~\\&|LAB\r" + kORU + kORU + "BTS|2\rFTS|1\r";
  const std::string signedText = Sign(batch, TSignatureType::sgMD5Hash);
  std::vector<std::string> lines = Lines(signedText);
  ASSERT_EQ(lines.size(), 20u) << signedText;
  EXPECT_EQ(lines[0], "FHS|^~\\&|LAB");
  EXPECT_EQ(lines[1], "BHS|^~\\&|LAB");
  EXPECT_EQ(lines[9].substr(0, 6), "OBX|5|");
  EXPECT_EQ(lines[17].substr(0, 6), "OBX|5|");
  EXPECT_EQ(lines[18], "BTS|2");
  EXPECT_EQ(lines[19], "FTS|1");
}

TEST_F(PKISignORUTest, DigestsCompareAsTheirKindRequires) {
  // MD5 hexadecimal in upper case from a foreign sender still verifies.
  std::vector<std::string> md5 = Lines(Sign(kORU, TSignatureType::sgMD5Hash));
  // Finds the start of OBX-5: the kind's name is in OBX-3, and the next "||" closes it and the
  // empty OBX-4. An MD5 digest is 16 bytes, so 32 hexadecimal digits follow.
  const std::size_t at = md5[7].find("||", md5[7].find("AUSMD5HASH")) + 2;
  for (std::size_t i = at; i < at + 32; ++i) md5[7][i] = static_cast<char>(std::toupper(md5[7][i]));
  std::string signer;
  EXPECT_TRUE(Check(Join(md5), signer)) << Join(md5);
  // A SHA-1 digest whose letters changed case is another digest.
  std::vector<std::string> sha1 = Lines(Sign(kORU, TSignatureType::sgSHA1Hash));
  const std::size_t sat = sha1[7].find("||", sha1[7].find("AUSSHA1HASH")) + 2;
  // A SHA-1 digest has 20 bytes, which take 28 characters in Base64 with the padding. Upper and
  // lower case are different values there, unlike in hexadecimal.
  std::string digest = sha1[7].substr(sat, 28);
  std::string flipped = digest;
  for (char& c : flipped)
    if (std::isalpha(static_cast<unsigned char>(c))) c = std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c);
  // Only letters are flipped, so this makes sure the digest had at least one; without it the text
  // would be unchanged and the check would rightly pass.
  ASSERT_NE(flipped, digest);
  sha1[7].replace(sat, 28, flipped);
  EXPECT_FALSE(Check(Join(sha1), signer));
  EXPECT_EQ(signer, "SHA1 Hash Failed Validation");
}

TEST_F(PKISignORUTest, ArmourFaultsOfVersion1) {
  std::vector<std::string> lines = Lines(Sign(kORU, TSignatureType::sgQDV1));
  // The armoured block is the OBX-5 of line 7; its CRC line starts with "=".
  std::vector<std::string> badCRC = lines;
  // The search text is six characters long, so this is the first character of the CRC itself, just
  // behind the "=".
  std::size_t crc = badCRC[7].find("\\.br\\=") + 6;
  // Picks a letter that differs from the present one, so the CRC is changed whatever it was.
  badCRC[7][crc] = badCRC[7][crc] == 'A' ? 'B' : 'A';
  std::string signer;
  // A block that is recognised but damaged raises out of the check. Text with no armour at all,
  // below, counts as an empty signature and gives a false result with the reason as the signer.
  ExpectRaises<Exception>([&] { Check(Join(badCRC), signer); }, "Invalid RADIX encoded Message");
  std::vector<std::string> unreadable = lines;
  unreadable[7] = "OBX|5|FT|QD_SIGNATURE_V1^PKI Signature^L||no armour here||||||F";
  EXPECT_FALSE(Check(Join(unreadable), signer));
  EXPECT_EQ(signer, "The signature is empty");
}

TEST_F(PKISignORUTest, CheckingWithoutASignatureIsFalseWithNoSigner) {
  // Check overwrites this from a new result, so the empty text afterwards means that the signer
  // set no name.
  std::string signer = "x";
  EXPECT_FALSE(Check(kORU, signer));
  EXPECT_EQ(signer, "");
}

TEST_F(PKISignORUTest, DisplayVerdictsOfEveryKind) {
  // The expected texts are enclosed in the control characters 2 and 3. A hexadecimal escape takes
  // in every hexadecimal digit after it, so a verdict that began with a letter from A to F would
  // need its literal split after the escape.
  struct Case {
    TSignatureType kind;
    bool tamper;
    std::string expected;  // OBX-5 of the signature OBX as the renderer reads it
    std::string flag;
  } cases[] = {
      {TSignatureType::sgQDV1, false, "\x02Valid Signature by: Dr Test Signer @ 19/12/2026 08:00:00\x03", ""},
      {TSignatureType::sgQDV1, true, "\x02Invalid Signature! (Dr Test Signer @ 19/12/2026 08:00:00)\x03", "+++"},
      {TSignatureType::sgETAV1, false, "\x02Valid PKI Signature for: Dr Test Signer @ 19/12/2026 08:00:00\x03", ""},
      {TSignatureType::sgETAV2, true, "\x02Invalid Signature! (Dr Test Signer @ 19/12/2026 08:00:00)\x03", "+++"},
      {TSignatureType::sgMD5Hash, false, "\x02Message integrity check passed\x03", ""},
      {TSignatureType::sgSHA1Hash, true, "\x02Invalid message digest - Message is corrupt!\x03", "+++"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(KindName(c.kind) + (c.tamper ? " tampered" : ""));
    std::vector<std::string> lines = Lines(Sign(kORU, c.kind));
    // Changed after signing and before loading, so ProcessORX meets it as a received message.
    if (c.tamper) lines[3].replace(lines[3].find("5.4"), 3, "9.4");
    THL7ComboBase combo;
    combo.LoadFromString(Join(lines));
    auto orx = MakeRef<TComboORX>(combo);
    Signer->ProcessORX(orx);
    IHL7Message& message = *combo.HL7Decoder().GetHL7Message();
    std::string shown;
    // These two kinds keep structured data in OBX-5. Processing leaves the first component, turns
    // the second from AP into FT, and puts the verdict in Base64 into the fifth.
    if (c.kind == TSignatureType::sgETAV1 || c.kind == TSignatureType::sgETAV2) {
      message.RestorePosition({7, 5, 1, 2, 0});
      EXPECT_EQ(message.GetHL7FieldText(), "FT");
      message.RestorePosition({7, 5, 1, 1, 0});
      EXPECT_EQ(message.GetHL7FieldText(), "AUSHICPKI");
      message.RestorePosition({7, 5, 1, 5, 0});
      std::string data = message.GetHL7FieldText();
      shown = std::string(Base64DecodeAnsi(data));
    } else {
      // For the other kinds the verdict is the plain text of the whole field, read with component
      // 0.
      message.RestorePosition({7, 5, 1, 0, 0});
      shown = message.GetHL7FieldText();
    }
    EXPECT_EQ(shown, c.expected);
    // Field 8 holds the abnormal flag: "+++" draws attention to a failed check, and a passed one
    // leaves it empty.
    message.RestorePosition({7, 8, 1, 0, 0});
    EXPECT_EQ(message.GetHL7FieldText(), c.flag);
    // The OBR is marked: a second pass changes nothing more.
    EXPECT_TRUE(orx->GetOBR()->GetPKIProcessed());
    const std::string after = combo.AsString();
    // OBX-5 now holds the verdict in place of the signature, so checking it again would give a
    // wrong result; the mark on the OBR prevents that.
    Signer->ProcessORX(orx);
    EXPECT_EQ(combo.AsString(), after);
  }
}

// ---------------------------------------------------------------------------------------------
// Key selection

TEST_F(PKISignORUTest, KeySelectionOverTokens) {
  THL7ComboBase combo;
  combo.LoadFromString(kORU);
  bool wasSigned = false;
  // A given certificate: no token is looked at, no dialog shown.
  Signer->SignORUMessage(combo, wasSigned, TSignatureType::sgETAV1, MakeRef<TFakeCertificate>());
  EXPECT_TRUE(wasSigned);
  EXPECT_EQ(Signing->Waits, 0);
  EXPECT_TRUE(Signing->LookedUp.empty());

  // The default key name picks the second token, whatever the case.
  Signing->Tokens = {MakeRef<TFakeToken>("ALICE (Reader=R1)", "1"), MakeRef<TFakeToken>("Bob (Reader=R2)", "2")};
  // Logged in beforehand, because no prompt is installed yet and a token that is logged out would
  // need one.
  Signing->Tokens[1]->Connect("right");
  Signing->DefaultName = "bob";
  Signer->SignORUMessage(combo, wasSigned, TSignatureType::sgETAV1, nullptr);
  EXPECT_TRUE(wasSigned);
  // The lookup uses the name as the token spells it, "Bob", not the "bob" of the setting.
  EXPECT_EQ(Signing->LookedUp, std::vector<std::string>{"Bob"});

  // No match: the first token, logged in with the third pass phrase.
  Signing->LookedUp.clear();
  Signing->DefaultName = "Carol";
  std::vector<std::string> phrases = {"wrong", "wrong", "right"};
  struct TPrompt : TebInterfacedObject, IPassPhrasePrompt {
    // A local struct cannot capture variables, so it points to the test's list. Refilling the list
    // later feeds the same prompt. Each call takes the front entry, so the list needs one for
    // every expected prompt.
    std::vector<std::string>* Phrases;
    bool Prompt(const std::string&, std::string& passPhrase) override {
      passPhrase = Phrases->front();
      Phrases->erase(Phrases->begin());
      return true;
    }
  };
  auto prompt = MakeRef<TPrompt>();
  prompt->Phrases = &phrases;
  SetPassPhrasePrompt(prompt);
  Signer->SignORUMessage(combo, wasSigned, TSignatureType::sgETAV1, nullptr);
  EXPECT_TRUE(wasSigned);
  EXPECT_EQ(Signing->Tokens[0]->Attempts, 3);
  EXPECT_EQ(Signing->LookedUp, std::vector<std::string>{"ALICE"});

  // Three wrong pass phrases raise the log-in error.
  Signing->Tokens = {MakeRef<TFakeToken>("Dave (Reader=R1)", "3")};
  phrases = {"a", "b", "c"};
  ExpectRaises<EPKIQDException>(
      [&] { Signer->SignORUMessage(combo, wasSigned, TSignatureType::sgETAV1, nullptr); },
      "The card refused the PIN");
  // The prompt points to a local vector and is registered process-wide, so it has to be removed
  // before the test ends.
  SetPassPhrasePrompt(nullptr);

  // A key not found after a refresh: the message goes unsigned after the information box.
  Signing->Tokens = {MakeRef<TFakeToken>("Erin (Reader=R1)", "4")};
  Signing->Tokens[0]->Connect("right");
  Signing->FindsKey = false;
  // The returned text is the message as it stands in the combo, with neither header nor signature
  // added.
  EXPECT_EQ(Signer->SignORUMessage(combo, wasSigned, TSignatureType::sgQDV1, nullptr), combo.AsString());
  EXPECT_FALSE(wasSigned);
  EXPECT_EQ(Boxes, std::vector<std::string>{"Unable to load private key for \"Erin\""});

  // No token and the wait dialog closed: refused; sent without a signature: unsigned.
  Signing->Tokens.clear();
  ExpectRaises<EPKIException>(
      [&] { Signer->SignORUMessage(combo, wasSigned, TSignatureType::sgETAV2, nullptr); },
      "PKI Token request refused.");
  Signing->WaitAnswer = true;
  // The same empty list as before; only the answer of the wait dialog differs, and it turns the
  // refusal into an unsigned message.
  EXPECT_EQ(Signer->SignORUMessage(combo, wasSigned, TSignatureType::sgETAV2, nullptr), combo.AsString());
  EXPECT_FALSE(wasSigned);
}

TEST_F(PKISignORUTest, KeySelectionOverCardTokens) {
  // Two cards in readers; the token labels name the readers, the key names do not.
  auto card = [](const char* name, const char* serial) {
    testnet::TFieldsCertRequest request;
    request.Subject = {{"CN", name}};
    request.SerialHex = serial;
    return testnet::MakeFieldsCert(request);
  };
  // The scripted readers get raw pointers into these certificates, so both are declared before the
  // readers and outlive them.
  testnet::TTestCert alice = card("ALICE", "1A");
  testnet::TTestCert bob = card("Bob", "1B");
  auto readers = MakeRef<TScriptedReaders>();
  readers->readers = {{"Reader 1", true, "CARD-1"}, {"Reader 2", true, "CARD-2"}};
  readers->cards["CARD-1"] = {alice.Cert.get()};
  readers->cards["CARD-2"] = {bob.Cert.get()};
  // Only the second card has a PIN in the script, the one the default key name should select.
  readers->pins["CARD-2"] = "right";
  // Token polling reports certificates to a sink. This test needs no index of them, so the reports
  // are dropped.
  struct TNoSink : IPKITokenCertificateSink {
    void AddReference(X509*) override {}
    void RemoveReference(X509*) override {}
  } sink;
  // The last argument decides which card certificates are accepted; here it accepts all of them.
  auto tokens = MakeRef<TPKITokens>(readers, sink, [](X509*) { return true; });
  // The token list is read from the cards by this poll, so it has to come before the signing.
  tokens->PollTokens();
  Signing->CardTokens = tokens;
  Signing->DefaultName = "bob";
  std::vector<std::string> phrases = {"wrong", "wrong", "right"};
  struct TPrompt : TebInterfacedObject, IPassPhrasePrompt {
    std::vector<std::string>* Phrases;
    std::vector<std::string> Keys;
    bool Prompt(const std::string& keyName, std::string& passPhrase) override {
      Keys.push_back(keyName);
      passPhrase = Phrases->front();
      Phrases->erase(Phrases->begin());
      return true;
    }
  };
  auto prompt = MakeRef<TPrompt>();
  prompt->Phrases = &phrases;
  SetPassPhrasePrompt(prompt);
  THL7ComboBase combo;
  combo.LoadFromString(kORU);
  bool wasSigned = false;
  Signer->SignORUMessage(combo, wasSigned, TSignatureType::sgETAV1, nullptr);
  SetPassPhrasePrompt(nullptr);
  EXPECT_TRUE(wasSigned);
  // The user is asked for "Bob" and not for "Bob (Reader=Reader 2)", once for each of the three
  // tries.
  EXPECT_EQ(prompt->Keys, (std::vector<std::string>{"Bob", "Bob", "Bob"}));
  // The card in the first reader was never logged in, so the default key name was applied before
  // any PIN was tried.
  EXPECT_EQ(readers->loggedIn, std::vector<std::string>{"CARD-2"});
  EXPECT_EQ(Signing->LookedUp, std::vector<std::string>{"Bob"});
  // The fixture's signing object outlives this test body, but the sink and the certificates do
  // not, so the tokens that use them are released here.
  Signing->CardTokens = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Orders

const std::string kORMMSH = "MSH|^~\\&|HALYARD|Clinic||LAB|20261219||ORM^O01|O1|P|2.3.1";

TEST_F(PKISignORUTest, OrdersAreSignedOneByOne) {
  // Three orders of different shape: an observation with two OBX of its own, an observation with
  // none, and a medication with a route and two components.
  const std::string orm = kORMMSH + "\r" + kPID +
                          "\rORC|NW|P1^HALYARD||G1" "\rOBR|1|P1||FBC^Blood count^L|R"
                          "\rOBX|1|ST|Q1^Fasting^L||yes" "\rOBX|2|ST|Q2^Time^L||08\\T\\00"
                          "\rORC|NW|P2^HALYARD" "\rOBR|2|P2||UEC^Electrolytes^L"
                          "\rORC|NW|P3^HALYARD" "\rRXO|AMOX^Amoxicillin^L|250|500|mg"
                          "\rRXR|PO^Oral^L" "\rRXC|B|AMOX^Amox^L|250|mg" "\rRXC|A|CLAV^Clav^L|125|mg\r";
  for (TSignatureType kind : kKinds) {
    SCOPED_TRACE(KindName(kind));
    const std::string signedText = Sign(orm, kind, true);
    std::vector<std::string> lines = Lines(signedText);
    // The 13 segments of the message plus a header and a signature for each of the three orders.
    ASSERT_EQ(lines.size(), 19u) << signedText;
    // Unlike in a result message, the signature pair comes first among the OBX of an order. The
    // order's own OBX follow it and are renumbered from 1 and 2 to 3 and 4. Without any OBX, the
    // pair closes the order.
    const char* starts[] = {"MSH", "PID", "ORC|NW|P1", "OBR|1", "OBX|1|FT|SIGNATURE_HEADER", "OBX|2|",
                            "OBX|3|ST|Q1", "OBX|4|ST|Q2", "ORC|NW|P2", "OBR|2", "OBX|1|FT|SIGNATURE_HEADER",
                            "OBX|2|", "ORC|NW|P3", "RXO", "RXR", "RXC|B", "RXC|A", "OBX|1|FT|SIGNATURE_HEADER",
                            "OBX|2|"};
    for (std::size_t i = 0; i < std::size(starts); ++i)
      EXPECT_EQ(lines[i].substr(0, std::string(starts[i]).size()), starts[i]) << i;
    TRef<IMESSAGE_ORM> access = CreateORMHandlerAccess(signedText)->ORM();
    for (int order = 0; order < 3; ++order) {
      std::string signer;
      EXPECT_TRUE(Signer->CheckORMPKISignature(access, order, signer)) << order << " " << signer;
    }
    // A changed order fails alone; ProcessORM marks each order once.
    std::vector<std::string> changed = lines;
    changed[16].replace(changed[16].find("125"), 3, "875");
    TRef<IORMAccess> tampered = CreateORMHandlerAccess(Join(changed));
    TRef<IMESSAGE_ORM> tamperedAccess = tampered->ORM();
    Signer->ProcessORM(tamperedAccess);
    const char* statuses[] = {"OK", "OK", "BAD"};
    for (int order = 0; order < 3; ++order) {
      // ORC() answers for the order selected here, so the index has to be set before the mark and
      // the status are read.
      tamperedAccess->SetORCIndex(order);
      EXPECT_TRUE(tamperedAccess->ORC()->GetPKIProcessed());
      EXPECT_EQ(tamperedAccess->ORC()->GetDigitalSignatureStatus(), statuses[order]) << order;
    }
    // Taken after the first pass. The second pass must find the marks and leave the statuses and
    // the text alone.
    const std::string after = tampered->HL7Decoder().ExtractCurrentMessage();
    Signer->ProcessORM(tamperedAccess);
    EXPECT_EQ(tampered->HL7Decoder().ExtractCurrentMessage(), after);
  }
}

TEST_F(PKISignORUTest, AnOrderOfAnotherKindIsRefused) {
  // One group with both a medication and an observation order.
  const std::string orm = kORMMSH + "\rORC|NW|P1\rRXO|AMOX^Amoxicillin^L\rOBR|1|P1"
                          "\rOBX|1|FT|SIGNATURE_HEADER^^L||x\rOBX|2|ST|AUSMD5HASH^^L||y\r";
  TRef<IMESSAGE_ORM> access = CreateORMHandlerAccess(orm)->ORM();
  std::string signer;
  // An order that is both kinds at once raises instead of failing the check, and each of the two
  // entry points has its own message.
  ExpectRaises<Exception>([&] { Signer->CheckORMPKISignature(access, 0, signer); }, "Unhandled ORM Type");
  ExpectRaises<Exception>([&] { Signer->ProcessORM(access); }, "New ORM type - unhandled");
}

}  // namespace
}  // namespace halyard
