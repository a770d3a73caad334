// The message operations of the key ring service: enciphering for recipients and signing around
// the envelope, deciphering and checking the signer, detached signatures, and their text forms.
// Text forms carry their text as Windows-1252 bytes; enciphered or signed output in a text form is
// binary data with one character per byte.
#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <algorithm>

#include "PKI/PKICms.h"
#include "PKI/PKIExceptions.h"
#include "PKI/PKIMime.h"
#include "PKI/PKIService.h"
#include "PKI/PKITokens.h"
#include "PKI/PKITrustedCerts.h"
#include "PKI/PKIX509Certificate.h"
#include "PKI/SystemPKI.h"
#include "core/DateUtils.h"
#include "core/Encoding.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"

namespace halyard {

namespace {

// These markers are the contract between DecodeLayer, which writes them, and DecryptLayers, which
// reads them back by position and prefix. Entry 0 holds the encoding. For signed data it is
// followed by pairs: a SUBJECT line, then directly after it the CERTIFICATE line of the same
// certificate.
constexpr const char* kEncodingSigned = "Encoding:Signed";
constexpr const char* kEncodingEnveloped = "Encoding:Enveloped";
constexpr const char* kSubjectLine = "SUBJECT:";
constexpr const char* kCertificateLine = "CERTIFICATE:";

[[noreturn]] void RaiseSMimePKI(std::int32_t code, const std::string& message) {
  throw EPKIException::CreateForPKI(code, message);
}

// Copies byte for byte with no character conversion, so binary data, zero bytes included,
// survives. The byte overloads use this pair; the text overloads use TextToAnsi and AnsiToText
// instead.
std::string AsText(const TPKIBytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}
TPKIBytes AsBytes(const std::string& data) {
  return TPKIBytes(data.begin(), data.end());
}
// Text of a text form to the bytes it stands for, and back.
std::string TextToAnsi(const std::string& text) {
  return EncodeText(text, teANSI);
}
std::string AnsiToText(const std::string& bytes) {
  return DecodeBufferText(bytes, teANSI);
}

struct TX509Deleter {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
using TX509Ref = std::unique_ptr<X509, TX509Deleter>;

// The OpenSSL certificate behind a certificate object (a reference of its own); a foreign object
// is read from its DER.
TX509Ref HandleOf(const TRef<IPKICertificate>& certificate) {
  if (!certificate) return nullptr;
  if (auto* object = dynamic_cast<TPKIX509Certificate*>(certificate.get())) {
    X509* handle = object->Handle();
    // TX509Ref frees its certificate when it goes out of scope, so it needs a reference of its
    // own. Without this line the certificate object would be left holding a freed handle.
    if (handle) X509_up_ref(handle);
    return TX509Ref(handle);
  }
  std::vector<std::uint8_t> der = certificate->EncodedBytes();
  // d2i_X509 advances the pointer it is given, so it gets a separate cursor. It returns null when
  // the bytes do not decode, and callers have to test for that.
  const unsigned char* cursor = der.data();
  return TX509Ref(d2i_X509(nullptr, &cursor, static_cast<long>(der.size())));
}

// With a null output pointer i2d_X509 allocates the buffer itself, which is why it is released
// with OPENSSL_free after copying. A certificate that can't be encoded gives an empty string
// rather than an exception.
std::string CertificateDer(X509* certificate) {
  unsigned char* der = nullptr;
  int length = i2d_X509(certificate, &der);
  if (length <= 0) return {};
  std::string result(reinterpret_cast<char*>(der), static_cast<std::size_t>(length));
  OPENSSL_free(der);
  return result;
}

std::string SubjectComma(X509* certificate) {
  return PKICommaName(PKISlashName(X509_get_subject_name(certificate)));
}

// Keep the two lines adjacent and in this order: DecryptLayers looks for the certificate only at
// the entry right after the subject.
void AddSignerLines(TStringList& attributes, X509* certificate) {
  attributes.Add(std::string(kSubjectLine) + SubjectComma(certificate));
  attributes.Add(std::string(kCertificateLine) + CertificateDer(certificate));
}

std::string ReasonSuffix(const TCmsResult& result) {
  return result.Reason.empty() ? std::string() : ": " + result.Reason;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Keys and certificates of the key ring

EVP_PKEY* TPKIService::PrivateKeyOf(X509* certificate) const {
  // The key is borrowed from the key ring entry and must not be freed by the caller. Null means
  // that the certificate is null, is not in the index, or has no private key there.
  int index = certificate ? FKeyIndex.IndexOf(certificate) : -1;
  if (index < 0) return nullptr;
  const TKeyRingCertRef& entry = FKeyIndex.Certificates(index);
  return entry ? entry->PrivateKey() : nullptr;
}

EVP_PKEY* TPKIService::TokenKeyOf(X509* certificate) {
  // Unlike PrivateKeyOf, the key returned here is handed over: SignWith puts it into a TEvpKeyRef,
  // which releases it. Null when there are no tokens or none holds the certificate.
  TPKIToken* token = FTokens && certificate ? FTokens->TokenOf(certificate) : nullptr;
  return token ? token->PrivateKey(certificate) : nullptr;
}

std::vector<X509*> TPKIService::SignerChain(X509* signer) {
  std::vector<X509*> chain = BuildChain(signer);
  // The first chain entry is treated as the signer itself. It is dropped because CmsSign receives
  // the signer separately, so what remains is just the issuers to embed. The pointers are not
  // owned by the returned vector.
  if (!chain.empty()) chain.erase(chain.begin());
  QDLogger().SendFmtMsg("adding CAs for %s %s", {CertificateCommonName(signer),
                                                 PKISlashName(X509_get_issuer_name(signer))});
  for (X509* issuer : chain) {
    QDLogger().SendFmtMsg("issuer %s %s", {CertificateCommonName(issuer),
                                           PKISlashName(X509_get_issuer_name(issuer))});
    Audit("Add Trusted CA", PKICertificateSummary(issuer, false));
  }
  return chain;
}

// Turns the caller's option into a key ring allowance and checks the certificate at the signing
// time, not at the current time. The result is not returned, so a refusal has to come as an
// exception; the audit step is reached only when validation lets the signer pass.
void TPKIService::ValidateSigner(X509* signer, TDateTime signingTime, TPKI_Options options) {
  const bool allowExpired = HasPKIOption(options, TPKI_OptionFlags::pkio_AllowExpiredCerts);
  TPKI_KeyringSecurity_Options allowances =
      allowExpired ? PKISecurityOption(TPKI_KeyringSecurity_Option::pkiso_allowExpired) : 0;
  ValidateCertificate(signer, allowances, true, signingTime);
  if (allowExpired) AuditExpiredAcceptance(signer, signingTime);
}

// Validates once more without allowances, to learn whether expiry was what had to be overlooked.
// The comparison is for equality, so an entry is written only when expiry is the sole reason; a
// certificate that is valid at the given moment writes nothing.
void TPKIService::AuditExpiredAcceptance(X509* certificate, TDateTime moment) {
  TPKIValidation validation = ValidateInKeyRing(certificate, moment);
  if (validation.Validity == cvInvalid && validation.Reasons == vrExpired)
    Audit("Expired signer accepted",
          Format("%s, valid until %s",
                 {SubjectComma(certificate), PKIDateText(X509_get0_notAfter(certificate))}));
}

// Being of the root type is not enough, since a message can carry any self-made root. The same
// certificate must also be in the key ring's primary storage. Callers skip ValidateCertificate for
// a match, so loosening this test loosens the whole signature check.
bool TPKIService::TrustedRoot(X509* certificate) const {
  if (!CertificateMatchesType(certificate, TCertificateType::ctRoot)) return false;
  for (const TKeyRingCertRef& entry : FKeyIndex.PrimaryStorage())
    if (X509_cmp(entry->Certificate(), certificate) == 0) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// Enciphering and signing

namespace {

// The recipients' certificates, each checked for encipherment; `held` keeps their references.
std::vector<X509*> RecipientHandles(const std::vector<TRef<IPKICertificate>>& recipients,
                                    std::vector<TX509Ref>& held, bool traceKeySize) {
  // The returned pointers stay valid only as long as the references in `held`, so the caller must
  // keep that vector alive until enciphering is done. One null or unsuitable recipient raises and
  // stops the whole message, rather than being left out silently.
  std::vector<X509*> handles;
  for (const TRef<IPKICertificate>& recipient : recipients) {
    TX509Ref handle = HandleOf(recipient);
    if (!handle) RaiseSMimePKI(kPKICodeKeyUnusable, "null recipient certificate");
    if (!CertificateMatchesType(handle.get(), TCertificateType::ctEncryption))
      RaiseSMimePKI(kPKICodeKeyUnusable, "key can't be used for encryption");
    if (traceKeySize) {
      EVP_PKEY* publicKey = X509_get0_pubkey(handle.get());
      QDLogger().SendString("key size", IntToStr(publicKey ? EVP_PKEY_get_bits(publicKey) : 0));
    }
    // The raw pointer has to be taken before the move on the next line, which leaves `handle`
    // empty.
    handles.push_back(handle.get());
    held.push_back(std::move(handle));
  }
  return handles;
}

}  // namespace

std::string TPKIService::EncipheredFor(const std::string& content,
                                       const std::vector<TRef<IPKICertificate>>& recipients,
                                       bool textForm) {
  // Declared outside the CmsEncrypt call so that the recipients' certificates outlive it.
  std::vector<TX509Ref> held;
  TCmsResult enveloped = CmsEncrypt(content, RecipientHandles(recipients, held, textForm));
  if (enveloped.Code != 0)
    RaiseSMimePKI(kPKICodeNotEnciphered, "Failed to encrypt message" + ReasonSuffix(enveloped));
  return enveloped.Data;
}

// The envelope is made first and the signature goes around it, so the signature covers the
// enciphered bytes and can be checked without deciphering. DecryptLayers takes the layers off in
// the reverse order. With no signing certificate the bare envelope is returned.
std::string TPKIService::EncipherAndSign(const std::string& content,
                                         const std::vector<TRef<IPKICertificate>>& recipients,
                                         const TRef<IPKICertificate>& signingCert, bool textForm) {
  std::string enveloped = EncipheredFor(content, recipients, textForm);
  if (!signingCert) return enveloped;
  return SignWith(enveloped, signingCert, false, true);
}

TRef<IPKICertificate> TPKIService::SigningKeyByName(const std::string& name,
                                                    std::int32_t notFoundCode) {
  // The name \"Default\" is a placeholder that is replaced before the lookup. The error text
  // quotes the replaced name only for the mandatory signer code; otherwise it repeats what the
  // caller passed.
  std::string resolved = name == "Default" ? DefaultKeyName() : name;
  TRef<IPKICertificate> certificate;
  if (!FindCertificate(resolved, TCertificateType::ctSigning, certificate))
    RaiseSMimePKI(notFoundCode, "Signing key not found:" +
                               (notFoundCode == kPKICodeMandatorySignerNotFound ? resolved : name));
  return certificate;
}

// One name can match several certificates, and each of them becomes a recipient; duplicates are
// not removed here. The first name without a match raises, so a message is never enciphered for
// just part of the list.
std::vector<TRef<IPKICertificate>> TPKIService::RecipientsByName(const TStringList& names) {
  std::vector<TRef<IPKICertificate>> recipients;
  for (int index = 0; index < names.Count(); ++index) {
    auto found = MakeRef<TPKIFreeCertificates>();
    if (!FindCertificates(names[index], TCertificateType::ctEncryption, found)) {
      // The class lets the PKI calls and the component recognise a missing recipient and fetch
      // the certificates from the directory.
      EPKIEncryptionCertificateNotFound missing("Encryption key not found:" + names[index]);
      // The code is set on the object before the throw, so a handler can go by either the
      // exception class or the code.
      missing.SetErrorcode(kPKICodeEncryptionKeyNotFound);
      throw missing;
    }
    for (int i = 0; i < found->Count(); ++i) recipients.push_back(found->GetCertificate(i));
  }
  return recipients;
}

namespace {

std::vector<TRef<IPKICertificate>> ListOf(const TRef<IPKICertificates>& certificates) {
  std::vector<TRef<IPKICertificate>> list;
  // A null list is treated like an empty one, so the callers can pass the parameter on without
  // testing it.
  if (!certificates) return list;
  for (int index = 0; index < certificates->Count(); ++index)
    list.push_back(certificates->GetCertificate(index));
  return list;
}

TStringList OneName(const std::string& name) {
  TStringList names;
  names.Add(name);
  return names;
}

}  // namespace

std::string TPKIService::EncryptMessage(const std::string& message,
                                        const TRef<IPKICertificate>& recipient,
                                        const TRef<IPKICertificate>& signingCert) {
  // The entry points call RequirePKILock before touching the key ring, while helpers such as
  // EncipherAndSign, SignWith and DecodeLayer do not. A new entry point therefore has to make this
  // call itself.
  RequirePKILock();
  return AnsiToText(EncipherAndSign(TextToAnsi(message), {recipient}, signingCert, true));
}
std::string TPKIService::EncryptMessage(const std::string& message,
                                        const TRef<IPKICertificates>& recipients,
                                        const TRef<IPKICertificate>& signingCert) {
  RequirePKILock();
  return AnsiToText(EncipherAndSign(TextToAnsi(message), ListOf(recipients), signingCert, true));
}
TPKIBytes TPKIService::EncryptMessage(const TPKIBytes& message,
                                      const TRef<IPKICertificates>& recipients,
                                      const TRef<IPKICertificate>& signingCert) {
  RequirePKILock();
  return AsBytes(EncipherAndSign(AsText(message), ListOf(recipients), signingCert, false));
}
TPKIBytes TPKIService::EncryptMessage(const TPKIBytes& message,
                                      const TRef<IPKICertificate>& recipient,
                                      const TRef<IPKICertificate>& signingCert) {
  RequirePKILock();
  return AsBytes(EncipherAndSign(AsText(message), {recipient}, signingCert, false));
}

std::string TPKIService::EncryptString(const std::string& input, const std::string& recipient,
                                       const std::string& signingKey) {
  RequirePKILock();
  return EncryptString(input, OneName(recipient), signingKey);
}
std::string TPKIService::EncryptString(const std::string& input, const TStringList& recipients,
                                       const std::string& signingKey) {
  RequirePKILock();
  TRef<IPKICertificate> signer;
  // An empty name means that no signature is wanted, and the null signer makes EncipherAndSign
  // return the envelope alone. The overload for bytes with a recipient list handles this
  // differently.
  if (!signingKey.empty()) signer = SigningKeyByName(signingKey, kPKICodeSigningKeyNotFound);
  return AnsiToText(EncipherAndSign(TextToAnsi(input), RecipientsByName(recipients), signer, true));
}
TPKIBytes TPKIService::EncryptString(const TPKIBytes& input, const std::string& recipient,
                                     const std::string& signingKey) {
  RequirePKILock();
  TRef<IPKICertificate> signer;
  if (!signingKey.empty()) signer = SigningKeyByName(signingKey, kPKICodeSigningKeyNotFound);
  return AsBytes(
      EncipherAndSign(AsText(input), RecipientsByName(OneName(recipient)), signer, false));
}
TPKIBytes TPKIService::EncryptString(const TPKIBytes& input, const TStringList& recipients,
                                     const std::string& signingKey) {
  RequirePKILock();
  // In this overload the signer is not optional: an empty name is looked up like any other, and a
  // failure carries its own error code. Recipients are resolved first, so when both are missing it
  // is the recipient that gets reported.
  std::vector<TRef<IPKICertificate>> found = RecipientsByName(recipients);
  TRef<IPKICertificate> signer = SigningKeyByName(signingKey, kPKICodeMandatorySignerNotFound);
  return AsBytes(EncipherAndSign(AsText(input), found, signer, false));
}

// Common path of the signing operations. It checks that the certificate may sign, finds its
// private key in the key ring or else on a token, gathers the CA certificates to embed and calls
// CmsSign. With `detached` set the content is signed but not included in the output.
std::string TPKIService::SignWith(const std::string& content,
                                  const TRef<IPKICertificate>& certificate, bool detached,
                                  bool signerChain) {
  TX509Ref signer = HandleOf(certificate);
  if (!signer || !CertificateMatchesType(signer.get(), TCertificateType::ctSigning))
    RaiseSMimePKI(kPKICodeKeyUnusable, "key can't be used for signing");
  EVP_PKEY* key = PrivateKeyOf(signer.get());
  // Holds a token key until the function ends. It must be declared outside the condition below, or
  // `key` would dangle by the time CmsSign uses it. It stays empty when the key ring supplies the
  // key, which must not be freed here.
  TEvpKeyRef cardKey;
  if (!key) key = (cardKey = TEvpKeyRef(TokenKeyOf(signer.get()))).get();
  if (!key) RaiseSMimePKI(kPKICodeNotEnciphered, "Failed to sign message: no private key");
  std::vector<X509*> authorities;
  // With `signerChain` just the signer's own issuers are embedded, and each is audited. Without it
  // every CA certificate of the key ring list goes along, whether or not it belongs to this
  // signer.
  if (signerChain) {
    authorities = SignerChain(signer.get());
  } else {
    for (int index = 0; index < x509CertCount(); ++index)
      if (CertificateMatchesType(x509Cert(index), TCertificateType::ctCA))
        authorities.push_back(x509Cert(index));
  }
  TCmsResult result = CmsSign(content, signer.get(), key, authorities, detached);
  if (result.Code != 0)
    RaiseSMimePKI(kPKICodeNotEnciphered, "Failed to sign message" + ReasonSuffix(result));
  return result.Data;
}

std::string TPKIService::SignMessage(const std::string& message,
                                     const TRef<IPKICertificate>& certificate) {
  RequirePKILock();
  return AnsiToText(SignWith(TextToAnsi(message), certificate, false));
}
TPKIBytes TPKIService::SignMessage(const TPKIBytes& message,
                                   const TRef<IPKICertificate>& certificate) {
  RequirePKILock();
  return AsBytes(SignWith(AsText(message), certificate, false));
}
std::string TPKIService::SignDetachedString(const std::string& message,
                                            const TRef<IPKICertificate>& certificate) {
  RequirePKILock();
  return AnsiToText(SignWith(TextToAnsi(message), certificate, true));
}
TPKIBytes TPKIService::SignDetached(const TPKIBytes& message,
                                    const TRef<IPKICertificate>& certificate) {
  RequirePKILock();
  return AsBytes(SignWith(AsText(message), certificate, true));
}

// ---------------------------------------------------------------------------------------------
// Deciphering and verifying

std::vector<X509*> TPKIService::KeyRingCertificates(bool withTokens) const {
  // The pointers are borrowed from the key ring entries, so the list must not be kept beyond a
  // change to the ring. The flag chooses between the whole index and primary storage alone.
  std::vector<X509*> certificates;
  if (withTokens) {
    for (int index = 0; index < FKeyIndex.Count(); ++index)
      certificates.push_back(FKeyIndex.Certificates(index)->Certificate());
  } else {
    for (const TKeyRingCertRef& entry : FKeyIndex.PrimaryStorage())
      certificates.push_back(entry->Certificate());
  }
  return certificates;
}

// Collects certificate and key pairs for CmsDecrypt. Ring keys are borrowed, whereas token keys
// are owned by `cardKeys`; the caller must therefore declare that vector before the decrypt call
// and keep it until the call has returned.
std::vector<TCmsKey> TPKIService::DecipheringKeys(CMS_ContentInfo* cms, bool withTokens,
                                                  std::vector<TEvpKeyRef>& cardKeys) {
  std::vector<TCmsKey> keys;
  auto add = [&keys](const TKeyRingCertRef& entry) {
    if (entry && entry->PrivateKey()) keys.push_back({entry->Certificate(), entry->PrivateKey()});
  };
  if (withTokens) {
    for (int index = 0; index < FKeyIndex.Count(); ++index) add(FKeyIndex.Certificates(index));
  } else {
    for (const TKeyRingCertRef& entry : FKeyIndex.PrimaryStorage()) add(entry);
  }
  // As soon as one ring key matches a recipient of the message, no token is touched. When nothing
  // matches, the ring keys are still returned and CmsDecrypt settles the error code.
  const bool ringKeyFits = std::any_of(keys.begin(), keys.end(), [cms](const TCmsKey& key) {
    return CmsNamesRecipient(cms, key.Certificate);
  });
  if (ringKeyFits || !FTokens) return keys;
  // A card is asked only for a message addressed to it: a card that is not logged in then
  // raises, so the caller can ask for its PIN.
  for (const TRef<TPKIToken>& token : FTokens->Items()) {
    for (const TRef<TPKIX509Certificate>& certificate : token->Certificates()) {
      if (!CmsNamesRecipient(cms, certificate->Handle())) continue;
      cardKeys.emplace_back(token->PrivateKey(certificate->Handle()));
      // The plain key pointer is stored, not a reference into `cardKeys`, so the pair stays valid
      // when that vector grows and moves its elements.
      keys.push_back({certificate->Handle(), cardKeys.back().get()});
    }
  }
  return keys;
}

std::string TPKIService::DecodeLayer(const std::string& message, TStringList& attributes,
                                     TPKI_Options options, bool textForm) {
  // Takes off exactly one layer. Verification is tried first, and any failure there leads to an
  // attempt to decipher. The caller learns which one succeeded from entry 0 of `attributes`. The
  // list is cleared at the start, so an old marker can't be mistaken for the result of this call.
  attributes.Clear();
  TCmsRef cms = CmsParse(message);
  const std::vector<X509*> ringCertificates = KeyRingCertificates(textForm);
  TCmsResult verified = CmsVerify(cms.get(), textForm ? std::vector<X509*>() : ringCertificates);
  if (verified.Code != 0) {
    std::vector<TEvpKeyRef> cardKeys;
    TCmsResult deciphered = CmsDecrypt(cms.get(), DecipheringKeys(cms.get(), textForm, cardKeys));
    if (deciphered.Code == 0) {
      attributes.Add(kEncodingEnveloped);
      return deciphered.Data;
    }
    // The two forms report failure differently. The text form raises with both result codes. The
    // byte form raises only when no certificate fits, and otherwise returns an empty string with
    // empty attributes, which DecryptLayers then turns into its own error.
    if (textForm) {
      EPKISBBException failure(
          Format("Unable to verify or decrypt message, Verification result code: \"$%x\", Decrypt "
                 "Result Code: \"$%x\"",
                 {verified.Code, deciphered.Code}));
      throw failure;
    }
    if (deciphered.Code == kMsgErrNoCertificate) {
      std::string text = "Decryption certificate found. Receipients: ";
      for (const TCmsRecipient& recipient : CmsRecipients(cms.get()))
        text += Format("(SN: %s Issuer: \"%s\")", {recipient.SerialNumber, recipient.Issuer});
      RaiseSMimePKI(kPKICodeNoCertificate, text);
    }
    return {};
  }

  // Signed: the signer is named by the first signer identifier found among the carried
  // certificates, and it is validated at the signing time before anything names it.
  STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms.get());
  TRef<TPKIX509Certificate> signer;
  // The loop ends at the first signer whose certificate is found; further signers are neither
  // validated nor listed by this function.
  for (int index = 0; !signer && index < sk_CMS_SignerInfo_num(signers); ++index)
    signer = FindMessageCertificate(cms.get(), sk_CMS_SignerInfo_value(signers, index));
  if (!signer) throw EPKIException("Unable to determine signer of message");
  ValidateSigner(signer->Handle(), CmsSigningTime(cms.get()), options);
  attributes.Add(kEncodingSigned);
  AddSignerLines(attributes, signer->Handle());
  // The signer is skipped here because its lines are already in the list. They must stay in front,
  // since DecryptLayers takes the first SUBJECT line as the signer.
  if (textForm) {
    // The other end-entity certificates the message carries follow the signer's.
    TCmsCertificates carried(cms.get());
    for (X509* certificate : carried.Items())
      if (X509_cmp(certificate, signer->Handle()) != 0 &&
          !CertificateMatchesType(certificate, TCertificateType::ctCA))
        AddSignerLines(attributes, certificate);
  }
  return verified.Data;
}

std::string TPKIService::DecryptMessage(const std::string& message, TStringList& attributes,
                                        TPKI_Options options) {
  RequirePKILock();
  return AnsiToText(DecodeLayer(TextToAnsi(message), attributes, options, true));
}

// Undoes EncipherAndSign. For a signed message the first DecodeLayer call gives the envelope along
// with the signer's lines, and the second gives the plain content. For an unsigned message the
// first call already gives the content. `signer` is assigned only on the signed path, once the
// inner layer has been deciphered.
std::string TPKIService::DecryptLayers(const std::string& input, TRef<IPKIName>& signer,
                                       bool requireSignature, TPKI_Options options, bool textForm) {
  TStringList attributes;
  std::string content = DecodeLayer(input, attributes, options, textForm);
  if (content.empty()) RaiseSMimePKI(kPKICodeNotEnciphered, "Message is not encrypted");
  if (attributes.Count() == 0) RaiseSMimePKI(kPKICodeNotEnciphered, "No Message Attributes found.");
  if (attributes[0] != kEncodingSigned) {
    if (requireSignature)
      RaiseSMimePKI(kPKICodeNotEnciphered, "Message is unsigned and signature is required");
    return content;
  }
  TRef<TPKINameManager> name;
  for (int index = 1; index < attributes.Count(); ++index) {
    const std::string& line = attributes[index];
    // rfind with position 0 is a prefix test: it matches only at the start of the line.
    if (line.rfind(kSubjectLine, 0) != 0) continue;
    // Cuts after the first colon, which is the one in the marker. For \"SUBJECT:CN=A\" find
    // returns 7, so the name starts at 8 and is \"CN=A\"; later colons in the name are kept.
    name = MakeRef<TPKINameManager>(line.substr(line.find(':') + 1));
    if (index + 1 < attributes.Count() && attributes[index + 1].rfind(kCertificateLine, 0) == 0) {
      const std::string& der = attributes[index + 1];
      // The DER follows the marker as raw bytes in the same string. It is cut at the marker's
      // length, 12, and runs to the end, so bytes of any value are carried over.
      name->derCertificateBytes.assign(der.begin() + std::string(kCertificateLine).size(),
                                       der.end());
    }
    break;
  }
  TStringList inner;
  std::string result = DecodeLayer(content, inner, options, textForm);
  // This test has to come before the next one: it raises when there is content but no marker, and
  // the empty-content test below short-circuits. Together they ensure that inner[0] is never read
  // from an empty list. A signature inside a signature is refused as not enciphered.
  if (inner.Count() == 0 && !result.empty())
    RaiseSMimePKI(kPKICodeNotEnciphered, "No Message Attributes found.");
  if (result.empty() || inner[0] != kEncodingEnveloped)
    RaiseSMimePKI(kPKICodeNotEnciphered, "Message is not encrypted");
  signer = name;
  return result;
}

std::string TPKIService::DecryptString(const std::string& input, TRef<IPKIName>& signer,
                                       bool requireSignature, TPKI_Options options) {
  RequirePKILock();
  return AnsiToText(DecryptLayers(TextToAnsi(input), signer, requireSignature, options, true));
}
TPKIBytes TPKIService::DecryptString(const TPKIBytes& input, TRef<IPKIName>& signer,
                                     bool requireSignature, TPKI_Options options) {
  RequirePKILock();
  return AsBytes(DecryptLayers(AsText(input), signer, requireSignature, options, false));
}

// ---------------------------------------------------------------------------------------------
// Detached signatures

void TPKIService::SignatureCheck(const TPKIBytes& message, const TPKIBytes& signature,
                                 TStringList& attributes) {
  // The strict check: any failure raises, and expired certificates get no allowance. Certificates
  // are judged at the signing time, except key ring roots, which are accepted as they are. The
  // attributes are filled only after the whole set has passed, and then list every carried
  // certificate, CAs included.
  RequirePKILock();
  attributes.Clear();
  TCmsRef cms = CmsParse(AsText(signature));
  const std::string content = AsText(message);
  TCmsResult verified = CmsVerify(cms.get(), {}, &content);
  if (verified.Code != 0) RaiseSMimePKI(kPKICodeValidation, "Verification Failed.");
  const TDateTime signingTime = CmsSigningTime(cms.get());
  TCmsCertificates carried(cms.get());
  for (X509* certificate : carried.Items())
    if (!TrustedRoot(certificate)) ValidateCertificate(certificate, 0, true, signingTime);
  attributes.Add(kEncodingSigned);
  for (X509* certificate : carried.Items()) AddSignerLines(attributes, certificate);
}

bool TPKIService::SignatureOK(const TPKIBytes& message, const TPKIBytes& signature,
                              std::string& signer, std::string& signingTime) {
  RequirePKILock();
  TRef<IPKICertificate> certificate;
  TDateTime moment = 0;
  bool result = CheckDetachedSignature(message, signature, certificate, moment, &signer);
  signingTime.clear();
  // A moment of 0 stands for no signing time and gives an empty string. Otherwise the text is
  // fourteen digits, year down to seconds, followed by Z.
  if (moment != 0) signingTime = FormatDateTime("yyyymmddhhnnss", moment) + "Z";
  return result;
}

bool TPKIService::SignatureOK(const TPKIBytes& message, const TPKIBytes& signature,
                              TRef<IPKICertificate>& signer, double& signingTime) {
  RequirePKILock();
  return CheckDetachedSignature(message, signature, signer, signingTime, nullptr);
}

bool TPKIService::CheckDetachedSignature(const TPKIBytes& message, const TPKIBytes& signature,
                                         TRef<IPKICertificate>& signer, TDateTime& signingTime,
                                         std::string* signerName) {
  // The outputs are reset before anything can raise, so a caller that catches an exception does
  // not see the signer or time of an earlier check.
  signer = nullptr;
  signingTime = 0;
  if (signerName) signerName->clear();
  TCmsRef cms = CmsParse(AsText(signature));
  const std::string content = AsText(message);
  TCmsResult verified = CmsVerify(cms.get(), KeyRingCertificates(false), &content);
  // A missing signer certificate raises, while other verification errors are held back until the
  // end. That way the signer and time are still filled in when the function returns false.
  if (verified.Code == kMsgErrNoCertificate)
    RaiseSMimePKI(kPKICodeNoCertificate, "No signing certificate found.");
  const TDateTime moment = CmsSigningTime(cms.get());
  TCmsCertificates carried(cms.get());
  const auto allowExpired = PKISecurityOption(TPKI_KeyringSecurity_Option::pkiso_allowExpired);
  for (X509* certificate : carried.Items()) {
    if (TrustedRoot(certificate)) continue;
    // Expired certificates are accepted here, unlike in SignatureCheck, and each such case is
    // audited on the next line. This runs even if the signature itself failed, so a certificate
    // that is refused raises before false can be returned.
    ValidateCertificate(certificate, allowExpired, true, moment);
    AuditExpiredAcceptance(certificate, moment);
  }
  // The signer: the carried certificate the first signer identifier names, else the key ring's.
  STACK_OF(CMS_SignerInfo)* signers = cms ? CMS_get0_SignerInfos(cms.get()) : nullptr;
  // sk_CMS_SignerInfo_num gives -1 for a null stack, so an unparsed signature skips this block and
  // `signer` stays null.
  if (sk_CMS_SignerInfo_num(signers) > 0) {
    CMS_SignerInfo* first = sk_CMS_SignerInfo_value(signers, 0);
    TRef<TPKIX509Certificate> found = FindMessageCertificate(cms.get(), first);
    if (!found) {
      // A signature may leave out the signer's certificate. The key ring is then searched for one
      // that matches the signer identifier, and its private key, if there is one, is attached to
      // the returned object.
      for (int index = 0; index < x509CertCount(); ++index)
        if (CMS_SignerInfo_cert_cmp(first, x509Cert(index)) == 0) {
          found = MakeRef<TPKIX509Certificate>(x509Cert(index), PrivateKeyOf(x509Cert(index)));
          break;
        }
    }
    if (found) {
      signer = found;
      if (signerName) *signerName = found->CommonName();
    }
  }
  signingTime = moment;
  if (verified.Code == 0) return true;
  // The error name is appended to whatever is already there, giving \"name (error)\", or just \"
  // (error)\" when no signer was identified.
  if (signerName) *signerName += " (" + MessageErrorName(verified.Code) + ")";
  return false;
}

// ---------------------------------------------------------------------------------------------
// Not provided

void TPKIService::DecodeSignedString() {
  RequirePKILock();
  throw EPKIException("TODO: DecodeSignedString not implemented.");
}
void TPKIService::DecryptOutLookMessage(const std::string&, TRef<IPKIMimeResult>& result) {
  RequirePKILock();
  // Cleared before the raise so that the caller is not left with an earlier result.
  result = nullptr;
  throw EPKIException("TODO: DecryptOutLookMessage not implemented.");
}

// ---------------------------------------------------------------------------------------------
// S/MIME mail

namespace {

struct TBioDeleter {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
using TBioRef = std::unique_ptr<BIO, TBioDeleter>;

std::string BioText(BIO* bio) {
  std::string text;
  char buffer[4096];
  int read = 0;
  // BIO_read returns 0 or a negative value once a memory BIO is drained, and both end the loop.
  // Appending by length keeps zero bytes in binary content.
  while ((read = BIO_read(bio, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(read));
  return text;
}

// The S/MIME form of DER `cms`: multipart/signed around `detached` when given, otherwise
// application/pkcs7-mime. CRLF line ends.
std::string SMimeText(const std::string& cms, const std::string* detached) {
  TCmsRef parsed = CmsParse(cms);
  TBioRef out(BIO_new(BIO_s_mem()));
  TBioRef data;
  // CMS_BINARY stops OpenSSL from translating line ends in the content; a change there would no
  // longer match the digest that was signed.
  int flags = SMIME_CRLFEOL | CMS_BINARY;
  if (detached) {
    // The BIO reads the caller's string in place without copying it, so `detached` must stay
    // unchanged until SMIME_write_CMS has finished.
    data.reset(BIO_new_mem_buf(detached->data(), static_cast<int>(detached->size())));
    flags |= CMS_DETACHED | CMS_REUSE_DIGEST;  // write the signature made, do not sign again
  }
  if (!parsed || !out || (detached && !data) ||
      SMIME_write_CMS(out.get(), parsed.get(), data.get(), flags) != 1)
    RaiseSMimePKI(kPKICodeNotEnciphered, "Failed to write S/MIME message: " + TakeOpenSSLReasons());
  return BioText(out.get());
}

// Whether each certificate of `chain` carries a signature made with the next one's key. Names
// and key identifiers alone are what anyone can copy into a certificate.
bool ChainLinksSigned(const std::vector<X509*>& chain) {
  // For a chain of three, certificate 0 is checked with the key of 1 and 1 with the key of 2. The
  // last one's own signature is not examined, so the caller must establish trust in it separately.
  // A chain of one or none has no links and gives true.
  bool signedLinks = true;
  for (std::size_t index = 0; signedLinks && index + 1 < chain.size(); ++index) {
    EVP_PKEY* issuerKey = X509_get0_pubkey(chain[index + 1]);
    signedLinks = issuerKey && X509_verify(chain[index], issuerKey) == 1;
  }
  // A failed verification leaves entries in OpenSSL's error queue. They are dropped here so that a
  // later TakeOpenSSLReasons does not report them for an unrelated failure.
  ERR_clear_error();
  return signedLinks;
}

}  // namespace

TRef<IPKIMimeMessage> TPKIService::NewMimeMessage() {
  RequirePKILock();
  return MakeRef<TPKIMimeMessage>();
}

std::string TPKIService::MimeEncode(const TRef<IPKIMimeMessage>& message) {
  RequirePKILock();
  // Entity, MailHeaders and the recipient list belong to the concrete class, so a null message or
  // another implementation of the interface is refused.
  auto* mail = dynamic_cast<TPKIMimeMessage*>(message.get());
  if (!mail) throw EPKIException("The message was not made by NewMimeMessage");
  std::string entity = mail->Entity();
  // The mail headers are kept apart and put in front at the very end. They are neither signed nor
  // enciphered, since transport has to read them.
  const std::string headers = mail->MailHeaders();
  bool layered = false;
  if (TRef<IPKICertificate> signingKey = mail->SigningKey()) {
    // Mail is signed first and enciphered afterwards, the opposite of EncipherAndSign. The
    // signature and its certificates thus end up inside the envelope, and DecodeSMime meets the
    // envelope first.
    const std::string signature = SignWith(entity, signingKey, true, true);
    // The function is given a pointer to `entity` itself. This works because the text is read
    // completely before the assignment replaces it.
    entity = SMimeText(signature, &entity);
    layered = true;
  }
  if (mail->RecipientCount() > 0) {
    std::vector<TRef<IPKICertificate>> recipients;
    for (int index = 0; index < mail->RecipientCount(); ++index)
      recipients.push_back(mail->Recipient(index));
    entity = SMimeText(EncipheredFor(entity, recipients, false), nullptr);
    layered = true;
  }
  // SMIME_write_CMS writes its own MIME-Version header, so the line is added only when neither
  // layer was made; otherwise it would appear twice.
  if (!layered) entity = "MIME-Version: 1.0\r\n" + entity;
  return AnsiToText(headers + entity);
}

bool TPKIService::InKeyRing(X509* certificate) const {
  // Compares whole certificates, so one that merely carries the same subject name does not match.
  // Unlike TrustedRoot it accepts any type of certificate.
  for (const TKeyRingCertRef& entry : FKeyIndex.PrimaryStorage())
    if (X509_cmp(entry->Certificate(), certificate) == 0) return true;
  return false;
}

int TPKIService::DecodeSMime(const std::string& mail, TPKIMimeResult& result,
                             std::string& error) {
  // Mail that is not S/MIME is not a failure: the status is 0 and `result` stays empty. MimeDecode
  // raises only for a status other than 0.
  if (!IsSMimeEntity(ReadMimeEntity(mail))) {
    error = kMimeNotEncoded;
    return 0;
  }
  // Each layer is enveloped or signed data; what it holds is again an S/MIME entity or the mail's
  // content. Four layers at most.
  std::string current = mail;
  // Lives outside the loop because the signature and the content may belong to different layers.
  // For mail made by MimeEncode with both steps, layer 0 is deciphered, layer 1 sets this flag,
  // and the parts are then read from what layer 1 held.
  bool signerAdded = false;
  for (int layer = 0; layer < 4; ++layer) {
    TBioRef in(BIO_new_mem_buf(current.data(), static_cast<int>(current.size())));
    BIO* rawContent = nullptr;
    TCmsRef cms(in ? SMIME_read_CMS(in.get(), &rawContent) : nullptr);
    // SMIME_read_CMS sets the raw pointer only for multipart/signed, where the content stands
    // beside the signature. Taking ownership at once frees it on every return path; a null here
    // means that the content is inside the CMS data.
    TBioRef content(rawContent);
    if (!cms) {
      error = "Unable to read the S/MIME message: " + TakeOpenSSLReasons();
      return kMimeStatusFailed;
    }
    std::string inner;
    const int type = OBJ_obj2nid(CMS_get0_type(cms.get()));
    if (type == NID_pkcs7_enveloped) {
      std::vector<TEvpKeyRef> cardKeys;
      TCmsResult deciphered = CmsDecrypt(cms.get(), DecipheringKeys(cms.get(), false, cardKeys));
      if (deciphered.Code != 0) {
        error = MessageErrorName(deciphered.Code) + ReasonSuffix(deciphered);
        return kMimeStatusFailed;
      }
      inner = std::move(deciphered.Data);
    } else if (type == NID_pkcs7_signed) {
      std::string detached;
      if (content) detached = BioText(content.get());
      TCmsResult verified =
          CmsVerify(cms.get(), KeyRingCertificates(false), content ? &detached : nullptr);
      if (verified.Code != 0) {
        error = MessageErrorName(verified.Code) + ReasonSuffix(verified);
        return kMimeStatusFailed;
      }
      // The bytes handed on are the ones just verified: the separate part for multipart/signed,
      // otherwise the content embedded in the signature.
      inner = content ? std::move(detached) : std::move(verified.Data);
      TCmsCertificates carried(cms.get());
      // These are collected before any trust decision, so a certificate in the result says nothing
      // about trust. That is expressed by AddSignature alone.
      for (X509* certificate : carried.Items())
        if (!CertificateMatchesType(certificate, TCertificateType::ctCA))
          result.AddCertificate(certificate);
      STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms.get());
      for (int index = 0; index < sk_CMS_SignerInfo_num(signers); ++index) {
        TRef<TPKIX509Certificate> signer =
            FindMessageCertificate(cms.get(), sk_CMS_SignerInfo_value(signers, index));
        if (!signer) continue;
        // Trusted when the top of its chain through the key ring is a key-ring certificate and
        // every certificate of the chain was signed by the next one's key.
        const std::vector<X509*> chain = BuildChain(signer->Handle());
        // An empty chain falls back to the signer itself, which then has to be in the key ring. A
        // chain that ends outside the ring does not fail the mail at once; the signer is just not
        // counted, and another one may still qualify.
        if (!InKeyRing(chain.empty() ? signer->Handle() : chain.back())) continue;
        if (!ChainLinksSigned(chain)) continue;
        result.AddSignature(SubjectComma(signer->Handle()), AsBytes(CertificateDer(signer->Handle())));
        signerAdded = true;
      }
    } else {
      error = "Unknown message handler.";
      return kMimeStatusFailed;
    }
    // Another S/MIME entity inside starts the next round. If the fourth layer still holds one, the
    // loop runs out and the mail is refused with kMimeNoValidData, as it also is when a layer
    // holds no content.
    if (IsSMimeEntity(ReadMimeEntity(inner))) {
      current = std::move(inner);
      continue;
    }
    if (inner.empty()) break;
    QDLogger().SendString("decoded part file name", "");
    for (const TMimePart& part : MimeLeafParts(inner)) {
      QDLogger().SendString("attachment file name", part.FileName);
      QDLogger().SendString("attachment data size", IntToStr(static_cast<int>(part.Part.size())));
      QDLogger().SendString("attachment content type", part.ContentType);
      result.AddPart(part.Part, part.FileName, part.ContentType);
    }
    // Parts have already been added to `result` at this point, yet the mail fails without a
    // trusted signer in some layer. Mail that is only enciphered therefore fails too. MimeDecode
    // discards the partial result.
    if (!signerAdded) {
      error = kMimeNoTrustedSigner;
      return kMimeStatusFailed;
    }
    return 0;
  }
  error = kMimeNoValidData;
  return kMimeStatusFailed;
}

void TPKIService::MimeDecode(const std::string& message, TRef<IPKIMimeResult>& result) {
  RequirePKILock();
  auto decoded = MakeRef<TPKIMimeResult>();
  // `result` is null from here until the last line, so a caller never receives a half-filled
  // object when decoding fails.
  result = nullptr;
  std::string error;
  int status = 0;
  try {
    status = DecodeSMime(TextToAnsi(message), *decoded, error);
  } catch (const std::exception& e) {
    // Comes first in the handler so that running out of memory is not turned into an ordinary
    // decoding error. Other exceptions become a failed status, and the caller sees a single
    // exception type carrying the status and the text.
    PassOnOutOfMemory(e);
    status = kMimeStatusFailed;
    error = e.what();
  }
  if (status != 0) throw EQDException(Format(kMimeDecodeFailed, {status, error}));
  result = decoded;
}

}  // namespace halyard
