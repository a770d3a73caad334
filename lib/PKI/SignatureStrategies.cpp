// The signature strategies and the default PKI services they sign and check with.
#include "PKI/SignatureStrategies.h"

#include <memory>
#include <mutex>

#include "PKI/IPKI.h"
#include "PKI/PKIComponent.h"
#include "PKI/PKIExceptions.h"
#include "PKI/PKIGlobal.h"
#include "PKI/PKIService.h"
#include "PKI/PassPhrasePrompt.h"
#include "PKI/RadixArmour.h"
#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/UserMessages.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStatusIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/er7/HL7DecoderIntf.h"
#include "util/ebBase64.h"
#include "util/ebMD5.h"

namespace halyard {

namespace {

// These two characters enclose the verdict text that replaces a signature value for display.
constexpr char kSTX = '\x02';
constexpr char kETX = '\x03';
constexpr const char* kPKIHeader = "PKI Signed Message\r\n";
constexpr const char* kStrategyNotImplemented = "Not Implemented";
constexpr const char* kEDSourceApplication = "AUSHICPKI";
constexpr int kLoginAttempts = 3;

// Copies the bytes as they stand and converts nothing, so a signature or digest covers exactly the
// bytes of the string it is given.
TPKISignatureBytes Utf8Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// ---------------------------------------------------------------------------------------------
// OBX access through the segment's message

struct TOBXPlace {
  // A segment is addressed by its message and its index at the time of PlaceOf. Take a new place
  // after segments are inserted or removed, as the index does not follow them.
  TRef<IHL7Message> Message;
  std::int32_t Index = -1;
};

TOBXPlace PlaceOf(const TRef<IOBX>& obx) {
  TRef<IHL7Segment> segment = Supports<IHL7Segment>(obx);
  HALYARD_ASSERT(segment, "A signature OBX must be a segment of a message");
  return {segment->HL7Message(), segment->GetSegmentIndex()};
}

std::string Read(const TOBXPlace& place, int field, int repeat = 1, int component = 0,
                 int subComponent = 0) {
  // Read and Write both move the message's current position and leave it there. Their arguments
  // differ in order: Read takes the repeat right after the field, Write takes it last. The fourth
  // component of field 5 is Read(place, 5, 1, 4) but Write(place, value, 5, 4).
  place.Message->RestorePosition({place.Index, field, repeat, component, subComponent});
  return place.Message->GetHL7FieldText();
}

void Write(const TOBXPlace& place, const std::string& value, int field, int component = 0,
           int subComponent = 0, int repeat = 1) {
  place.Message->RestorePosition({place.Index, field, repeat, component, subComponent});
  place.Message->SetHL7FieldText(value);
}

void WriteIdentity(const TOBXPlace& place, const char* valueType, const char* identifier,
                   const char* text) {
  // For version 1 this gives value type FT in OBX-2, QD_SIGNATURE_V1^PKI Signature^L in OBX-3 and
  // the final status F in OBX-11. The value in OBX-5 is left to the caller.
  Write(place, valueType, 2);
  Write(place, identifier, 3, 1);
  Write(place, text, 3, 2);
  Write(place, "L", 3, 3);
  Write(place, "F", 11);
}

// The decoded data bytes of an ED value by its encoding; empty when they cannot be read.
TPKISignatureBytes EDData(const TOBXPlace& place) {
  // Component 4 names the encoding, compared without regard to case, and component 5 holds the
  // data. Hex is read in pairs: "4A6f" gives the bytes 0x4A and 0x6F, while the odd-length "4A6"
  // gives none. Under any other encoding name the text itself is taken as the bytes.
  const std::string encoding = Read(place, 5, 1, 4);
  const std::string data = Read(place, 5, 1, 5);
  try {
    if (SameText(encoding, "Base64")) return Base64DecodeBytes(data);
    if (SameText(encoding, "Hex")) {
      TPKISignatureBytes bytes;
      if (data.size() % 2 != 0) return {};
      for (std::size_t i = 0; i < data.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(data.substr(i, 2), nullptr, 16)));
      return bytes;
    }
  } catch (const std::exception&) {
    PassOnOutOfMemory();
    return {};
  }
  return Utf8Bytes(data);
}

void Log(const std::string& text) {
  if (TRef<IebLog> log = FrameworkLog()) {
    LogWithoutRaising([&] { log->SendString(4, kSignatureString, text); });
  }
}

// ---------------------------------------------------------------------------------------------
// The default services over the PKI component

std::mutex gServicesLock;
// Guarded, like the prompt below, by gServicesLock. Null means that the default is made at the
// next request.
TRef<IPKISigningServices> gServices;
std::function<bool()> gTokenWaitPrompt;

class TPKIComponentSigningServices : public TebInterfacedObject,
                                     public virtual IPKISigningServices {
 public:
  // The token count as the component keeps it: polled at most once a second, shared with the
  // token wait dialog, which counts through these services too.
  int TokenCount() override { return Component().TokenCount(); }
  TRef<IPKIToken> Token(int index) override {
    // An index at or past the current count gives null, since a token may be removed after the
    // caller counted; callers must test the result.
    TRef<IPKITokens> tokens = Component().GetTokens();
    return tokens && index < tokens->Count() ? tokens->GetToken(index) : nullptr;
  }
  std::string DefaultKeyName() override { return Component().GetDefaultKeyName(); }
  std::string TokenKeyName(const TRef<IPKIToken>& token) override {
    return Component().TokenLabeltoCommonName(token->ALabel(), token->SerialNumber());
  }
  bool FindSigningCertificate(const std::string& keyName, TRef<IPKICertificate>& certificate) override {
    return Component().FindCertificate(keyName, TCertificateType::ctSigning, certificate);
  }
  void LogIn(const TRef<IPKIToken>& token, const std::string& passPhrase) override {
    // Log-in and key refresh go to the PKI directly instead of through the component, so they take
    // the PKI lock themselves.
    TPKILockBracket lock;
    LogInToToken(token, passPhrase);
  }
  void RefreshTokenKeys(const TRef<IPKIToken>&) override {
    TPKILockBracket lock;
    // Polls all tokens; the token passed in plays no part.
    GetPKI()->PollTokens();
  }
  TPKISignatureBytes SignDetached(const TPKISignatureBytes& message,
                                  const TRef<IPKICertificate>& certificate) override {
    return Component().SignDetached(message, certificate);
  }
  bool SignatureOK(const TPKISignatureBytes& message, const TPKISignatureBytes& signature,
                   std::string& signer, std::string& signingTime) override {
    {
      // The lock covers only this block. When the PKI is not a TPKIService, control leaves the
      // block, releasing the lock, and the component does the check, taking the lock on its own
      // account.
      TPKILockBracket lock;
      TRef<IPKI> pki = GetPKI();
      // The key ring service names the signer with the reason a signature fails.
      if (auto* service = dynamic_cast<TPKIService*>(pki.get()))
        return service->SignatureOK(message, signature, signer, signingTime);
    }
    TRef<IPKICertificate> certificate;
    double time = 0;
    bool ok = Component().SignatureOK(message, signature, certificate, time);
    signer = certificate ? certificate->CommonName() : std::string();
    // A time of 0 stands for no signing time and gives an empty text; "nn" in the format is
    // minutes, as "mm" is the month.
    signingTime = time != 0 ? FormatDateTime("dd/mm/yyyy hh:nn:ss", time) : std::string();
    return ok;
  }
  bool WaitForToken() override {
    std::function<bool()> prompt;
    {
      // The prompt is copied under the lock but run after its release. The wait dialog counts
      // tokens through these services, and PKISigningServices takes the same non-recursive mutex,
      // so running the prompt with the lock held could block for good.
      std::lock_guard<std::mutex> guard(gServicesLock);
      prompt = gTokenWaitPrompt;
    }
    return prompt ? prompt() : false;
  }

 private:
  // Made on first use: making it prepares the key ring and reads the token map.
  TPKI& Component() {
    // FLock protects the creation alone; it is released on return, before the caller uses the
    // component.
    std::lock_guard<std::mutex> guard(FLock);
    if (!FComponent) FComponent = std::make_unique<TPKI>();
    return *FComponent;
  }

  std::mutex FLock;
  std::unique_ptr<TPKI> FComponent;
};

}  // namespace

void SetPKISigningServices(const TRef<IPKISigningServices>& services) {
  std::lock_guard<std::mutex> guard(gServicesLock);
  gServices = services;
}

TRef<IPKISigningServices> PKISigningServices() {
  std::lock_guard<std::mutex> guard(gServicesLock);
  // Creating the default while holding the lock is cheap, because its component is made only when
  // first needed.
  if (!gServices) gServices = MakeRef<TPKIComponentSigningServices>();
  return gServices;
}

void SetTokenWaitPrompt(std::function<bool()> prompt) {
  std::lock_guard<std::mutex> guard(gServicesLock);
  gTokenWaitPrompt = std::move(prompt);
}

void LogInToToken(const TRef<IPKIToken>& token, const std::string& passPhrase) {
  try {
    // An EPKIQDException passes through unchanged and other EPKIExceptions are converted to it, so
    // the retry loop in InitializeForSignature has a single type to catch.
    token->Connect(passPhrase);
  } catch (const EPKIQDException&) {
    throw;
  } catch (const EPKIException& e) {
    throw EPKIQDException(e.Message());
  }
}

// ---------------------------------------------------------------------------------------------
// No signature

void TSignatureStrategy::AddSignature(const TRef<IOBX>&, const std::string&) {
  // The base has nothing to write. Its InitializeForSignature returns false, so a caller that
  // heeds that result does not get here.
  throw Exception(kStrategyNotImplemented);
}

// ---------------------------------------------------------------------------------------------
// Version 1

TQDV1Strategy::TQDV1Strategy() { FSignatureType = TSignatureType::sgQDV1; }

std::string TQDV1Strategy::Headertext() { return kPKIHeader; }

void TQDV1Strategy::Clear() {
  TSignatureStrategy::Clear();
  // The verdict and signature go, but FSigningCertificate stays, so clearing between messages does
  // not call for another log-in.
  FSignatureOK = false;
  FSignature.clear();
}

void TQDV1Strategy::Refuse(const std::string& reason) {
  TSignatureStrategy::Refuse(reason);
  FSignatureOK = false;
}

void TQDV1Strategy::ExtractSignature(const TRef<IOBX>& obx) {
  // A CRC-24 mismatch raises "Invalid RADIX encoded Message"; other faults give no signature.
  const std::string bytes = RadixDecode(Read(PlaceOf(obx), 5));
  FSignature.assign(bytes.begin(), bytes.end());
}

bool TQDV1Strategy::CheckSignatureIntegrity(const std::string& signatureData) {
  Log(signatureData);
  try {
    std::string signer;
    std::string signingTime;
    // On failure the signer text may hold the reason instead of a name, and an exception leaves
    // its message in FSignerName. Either way the method returns false rather than raising, and
    // AlterSignatureOBXForDisplay can show the cause.
    FSignatureOK = PKISigningServices()->SignatureOK(Utf8Bytes(signatureData), FSignature, signer,
                                                     signingTime);
    FSignerName = signer + " @ " + signingTime;
  } catch (const Exception& e) {
    FSignerName = e.Message();
    FSignatureOK = false;
  }
  return FSignatureOK;
}

bool TQDV1Strategy::InitializeForSignature(const TRef<IPKICertificate>& pkiCertificate) {
  // A certificate from the caller is used as it is, with no token search or log-in. Otherwise true
  // means that FSigningCertificate is set for AddSignature, and false that no signing is possible.
  // A refused wait, a cancelled prompt and a last failed log-in leave by exception instead.
  if (pkiCertificate) {
    FSigningCertificate = pkiCertificate;
    return true;
  }
  TRef<IPKISigningServices> pki = PKISigningServices();
  int tokenCount = pki->TokenCount();
  if (tokenCount == 0) {
    if (!pki->WaitForToken()) throw EPKIException(kTokenRequestRefused);
    tokenCount = pki->TokenCount();
    if (tokenCount == 0) return false;  // sent without a signature
  }
  const std::string defaultName = pki->DefaultKeyName();
  TRef<IPKIToken> token;
  // The first token whose key name equals the default, ignoring case, wins; empty slots are
  // skipped. With key names "B" and "a" and the default "A", index 1 is taken; with no match, the
  // token at index 0.
  for (int index = 0; index < tokenCount && !token; ++index) {
    TRef<IPKIToken> candidate = pki->Token(index);
    if (candidate &&
        SameText(pki->TokenKeyName(candidate), defaultName))
      token = candidate;
  }
  if (!token) token = pki->Token(0);
  if (!token) return false;
  const std::string keyName = pki->TokenKeyName(token);
  if (!token->Connected()) {
    // Only EPKIQDException leads to another prompt: the first two are swallowed and the third goes
    // to the caller. Other exceptions end the loop at once. The pass phrase is wiped at the end of
    // each round, however it ends.
    for (int attempt = 1; attempt <= kLoginAttempts; ++attempt) {
      std::string passPhrase = PromptForPassPhrase(keyName);  // a cancel raises EAbort
      TWipeOnExit wipe(passPhrase);
      try {
        pki->LogIn(token, passPhrase);
        pki->RefreshTokenKeys(token);
        break;
      } catch (const EPKIQDException&) {
        if (attempt == kLoginAttempts) throw;
      }
    }
  }
  if (!token->Connected()) return false;
  if (!IsFrameworkStopped()) {
    if (TRef<IStatusManager> status = Framework()->StatusManager())
      status->SetStatusText("Loading private key for \"" + keyName + "\"", 0);
  }
  // Dropped before the search, so that a certificate from an earlier message cannot remain when
  // none is found.
  FSigningCertificate = nullptr;
  if (pki->FindSigningCertificate(keyName, FSigningCertificate)) return true;
  // The key may not have been read yet, so the keys are polled once more and the search repeated
  // before the user is told.
  pki->RefreshTokenKeys(token);
  if (pki->FindSigningCertificate(keyName, FSigningCertificate)) return true;
  ShowMessageBox(TMsgDlgType::mtInformation, "Unable to load private key for \"" + keyName + "\"");
  return false;
}

void TQDV1Strategy::AddSignature(const TRef<IOBX>& obx, const std::string& signatureData) {
  // Relies on InitializeForSignature having set the certificate. The signature is made before the
  // segment is touched, so if signing raises, the OBX is unchanged.
  FSignature = PKISigningServices()->SignDetached(Utf8Bytes(signatureData), FSigningCertificate);
  const TOBXPlace place = PlaceOf(obx);
  WriteIdentity(place, "FT", "QD_SIGNATURE_V1", "PKI Signature");
  const std::string armour =
      RadixEncode(std::string(FSignature.begin(), FSignature.end()),
                  "PKI Signature: " + (FSigningCertificate ? FSigningCertificate->CommonName() : ""));
  Write(place, armour, 5);
}

void TQDV1Strategy::AlterSignatureOBXForDisplay(const TRef<IOBX>& obx) {
  const TOBXPlace place = PlaceOf(obx);
  // The verdict overwrites OBX-5, where the signature was, so ExtractSignature and
  // CheckSignatureIntegrity must come first. Only a failure also sets the abnormal flag, OBX-8, to
  // "+++".
  if (FSignatureOK) {
    Write(place, std::string(1, kSTX) + "Valid Signature by: " + FSignerName + kETX, 5);
  } else {
    Write(place, std::string(1, kSTX) + "Invalid Signature! (" + FSignerName + ")" + kETX, 5);
    Write(place, "+++", 8);
  }
}

// ---------------------------------------------------------------------------------------------
// ETAV1 and ETAV2

TQDV2Strategy::TQDV2Strategy() { FSignatureType = TSignatureType::sgETAV1; }
TQDV3Strategy::TQDV3Strategy() { FSignatureType = TSignatureType::sgETAV2; }

// Raw mode is set on the whole message, not just this segment, and is not switched back here.
void TQDV2Strategy::PrepareSegment(const TRef<IOBX>& obx) { PlaceOf(obx).Message->SetRaw(true); }
void TQDV2Strategy::PrepareMessage(const TRef<IHL7Message>& message) { message->SetRaw(true); }

void TQDV2Strategy::ExtractSignature(const TRef<IOBX>& obx) { FSignature = EDData(PlaceOf(obx)); }

void TQDV2Strategy::AddSignature(const TRef<IOBX>& obx, const std::string& signatureData) {
  Log(signatureData);
  FSignature = PKISigningServices()->SignDetached(Utf8Bytes(signatureData), FSigningCertificate);
  const TOBXPlace place = PlaceOf(obx);
  // Identifier() is virtual: TQDV3Strategy inherits this method and writes AUSETAV2 in place of
  // AUSETAV1.
  WriteIdentity(place, "ED", Identifier(), "PKI Signature");
  Write(place, kEDSourceApplication, 5, 1);
  Write(place, "AP", 5, 2);
  Write(place, "Octet-stream", 5, 3);
  Write(place, "Base64", 5, 4);
  Write(place, Base64EncodeBytes(FSignature), 5, 5);
}

void TQDV2Strategy::AlterSignatureOBXForDisplay(const TRef<IOBX>& obx) {
  const TOBXPlace place = PlaceOf(obx);
  const std::string verdict =
      FSignatureOK ? std::string(1, kSTX) + "Valid PKI Signature for: " + FSignerName + kETX
                   : std::string(1, kSTX) + "Invalid Signature! (" + FSignerName + ")" + kETX;
  // The value stays an ED, so the verdict goes in as Base64 data with the type changed from AP to
  // FT and the subtype emptied. The source application in component 1 is left as received.
  Write(place, "FT", 5, 2);
  Write(place, "", 5, 3);
  Write(place, "Base64", 5, 4);
  Write(place, Base64EncodeString(verdict), 5, 5);
  if (!FSignatureOK) Write(place, "+++", 8);
}

// ---------------------------------------------------------------------------------------------
// Digests

void THashStrategy::PrepareSegment(const TRef<IOBX>& obx) { PlaceOf(obx).Message->SetRaw(true); }
void THashStrategy::PrepareMessage(const TRef<IHL7Message>& message) { message->SetRaw(true); }

void THashStrategy::ExtractSignature(const TRef<IOBX>& obx) { FSignature = Read(PlaceOf(obx), 5); }

bool THashStrategy::CheckSignatureIntegrity(const std::string& signatureData) {
  // The digest is computed afresh and compared by the subclass's own rule. The signer name becomes
  // the verdict, such as "MD5 Hash Passed Validation".
  FHashOK = SameDigest(Digest(signatureData), FSignature);
  FSignerName = std::string(Name()) + (FHashOK ? " Hash Passed Validation" : " Hash Failed Validation");
  return FHashOK;
}

void THashStrategy::AddSignature(const TRef<IOBX>& obx, const std::string& signatureData) {
  FSignature = Digest(signatureData);
  const TOBXPlace place = PlaceOf(obx);
  WriteIdentity(place, "ST", Identifier(), "Message Digest");
  Write(place, FSignature, 5);
}

void THashStrategy::AlterSignatureOBXForDisplay(const TRef<IOBX>& obx) {
  const TOBXPlace place = PlaceOf(obx);
  // The text depends on FHashOK alone; a reason given to Refuse appears in SignerName(), not here.
  Write(place,
        std::string(1, kSTX) +
            (FHashOK ? "Message integrity check passed" : "Invalid message digest - Message is corrupt!") +
            kETX,
        5);
  if (!FHashOK) Write(place, "+++", 8);
}

void THashStrategy::Refuse(const std::string& reason) {
  TSignatureStrategy::Refuse(reason);
  FHashOK = false;
}

void THashStrategy::Clear() {
  TSignatureStrategy::Clear();
  FSignature.clear();
  FHashOK = false;
}

TMD5Strategy::TMD5Strategy() {
  FSignatureType = TSignatureType::sgMD5Hash;
  FSignerName = "MD5 Hash";
}

std::string TMD5Strategy::Digest(const std::string& signatureData) const {
  return MD5HexOfString(signatureData);
}

bool TMD5Strategy::SameDigest(const std::string& a, const std::string& b) const {
  // Hexadecimal digits mean the same in either case, so a received "AB" matches a computed "ab".
  return SameText(a, b);
}

TSHA1Strategy::TSHA1Strategy() {
  FSignatureType = TSignatureType::sgSHA1Hash;
  FSignerName = "SHA1 Hash";
}

std::string TSHA1Strategy::Digest(const std::string& signatureData) const {
  // The 20 bytes of a SHA-1 digest become 28 Base64 characters, the last of them "=".
  return SHA1Base64(Utf8Bytes(signatureData));
}

}  // namespace halyard
