// The PKI service over the key ring: one PKCS#12 file of the user's certificates and private keys
// (protected by the key-ring password) with a file of revocation lists beside it, and a name index
// over both the file's certificates and those of smart-card tokens. It creates, opens, saves and
// backs up the key ring; imports, finds, lists, exports and deletes certificates; validates them
// against the key ring and its revocation lists; imports revocation lists; and writes the audit
// records of every change. One instance serves the process, reached under the PKI lock; it holds
// no lock of its own, and once shared its public operations assert (debug builds) that the
// calling thread holds the PKI lock.
//
// Files of a key ring "<base>.pfx": "<base>.pem_crls" (the PEM CRLs one after another),
// "<base>.BAK" (the previous key ring, kept by every save) and "<base>.pem_crls.BAK" (the previous
// CRL file). Every file is created with mode 0600; a file is replaced in one atomic rename after
// the previous content was copied to its ".BAK", so a key ring file exists at every moment.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "PKI/IPKI.h"
#include "PKI/PKIKeyRingFile.h"
#include "PKI/PKIKeyRingStorage.h"
#include "PKI/PKIValidation.h"
#include "core/ebLogIntf.h"
#include "core/ebObserverPattern.h"

typedef struct CMS_ContentInfo_st CMS_ContentInfo;

namespace halyard {

class TStoreFile;

class IPKICardReaders;
class TKeyIndexTokenSink;
class TPKIMimeResult;
class TPKITokens;
struct TCmsKey;
struct TEvpKeyDeleter;

class TPKIService : public TebInterfacedObject,
                    public virtual IPKI_Internal,
                    public virtual IPKICertChainBuilder {
 public:
  TPKIService();
  ~TPKIService() override;

  // ---- key ring
  void CreateKeyRing(const std::string& fileName, const std::string& password) override;
  void OpenKeyRing(const std::string& fileName, const std::string& password) override;
  void BackupKeyRing(const std::string& backupFolder) override;
  void InitializeKeyRing() override;
  bool Initialized() const { return FInitialized; }
  // Full path of the key ring file; empty until one was created or opened.
  const std::string& KeyStoreName() const { return FKeyStoreName; }
  const std::string& CRLsName() const { return FCRLsName; }

  // ---- imports, deletion
  void ImportCertificateintoStore(const std::string& certificate,
                                  TPKI_KeyringSecurity_Options options) override;
  void ImportCertificateintoStore(const TPKIBytes& der,
                                  TPKI_KeyringSecurity_Options options) override;
  void ImportCertificateintoStore(X509* certificate, TPKI_KeyringSecurity_Options options) override;
  void ImportP12IntoStore(const TPKIBytes& derP12, const std::string& password,
                          TPKI_KeyringSecurity_Options options) override;
  void ImportFromPKI(const TRef<IPKI>& source) override;
  void DeleteCertificate(const TRef<IPKICertificate>& certificate) override;
  // The two steps of the trusted CAs carried by the program: the DER import with the entry's
  // options, and the removal of a certificate given as DER (nothing when it is not held).
  void ImportTrustedCertificate(const TPKIBytes& der, TPKI_KeyringSecurity_Options options);
  void RetireTrustedCertificate(const TPKIBytes& der);

  // ---- look-ups, lists
  bool FindCertificate(const std::string& commonName, TCertificateType certType,
                       TRef<IPKICertificate>& certificate) override;
  bool FindCertificates(const std::string& commonName, TCertificateType certType,
                        const TRef<IPKICertificateList>& certificates) override;
  void KeyList(TKeyType keyType, TStringList& list) override;
  TRef<IPKICertificates> GetCertificates(TCertificateType certType) override;
  X509* x509Cert(int index) const { return FKeyIndex.Certificates(index)->Certificate(); }
  int x509CertCount() const { return FKeyIndex.Count(); }
  std::vector<X509*> BuildChain(X509* certificate) override;
  // The index itself, for the token unit: its AddReference/RemoveReference put a card's
  // certificates into the name index and take them out.
  TIndexedCertStorage& KeyIndex() { return FKeyIndex; }
  // The card readers the tokens come from (default: the PKCS#11 module of the settings, made at
  // the first token request). Tests give their own before the first request.
  void SetCardReaders(TRef<IPKICardReaders> readers);

  // ---- exports
  std::vector<std::uint8_t> ExportCertificate(const TRef<IPKICertificate>& certificate) override;
  void ExportCertificate(const TRef<IPKICertificate>& certificate,
                         const std::string& fileName) override;
  std::vector<std::uint8_t> ExportP12(const TRef<IPKICertificate>& certificate,
                                      const std::string& password) override;
  TPKIBytes ExportP12Unlogged(const TRef<IPKICertificate>& certificate,
                              const std::string& password) override;
  TKeyRingCertRef KeyRingEntry(const TRef<IPKICertificate>& certificate) override;
  std::string ExportPrivateKeyAsPEM(const TRef<IPKICertificate>& certificate,
                                    const std::string& passPhrase) override;

  // ---- validation
  // Validates against the key ring at `moment` (0: now) with the allowances; a certificate that
  // is accepted is then checked against the revocation lists. Not accepted: the trace line
  // "X509 Cert Validation Failed. <text>", and with `raiseOnFailure` (unless AllowRootCA is given)
  // EPKISBBValidation code 22 with the same text. Answers whether it was accepted.
  bool ValidateCertificate(X509* certificate, TPKI_KeyringSecurity_Options allowances,
                           bool raiseOnFailure, TDateTime moment = 0);
  // The validity and reasons before allowances and revocation.
  TPKIValidation ValidateInKeyRing(X509* certificate, TDateTime moment = 0) const;
  // False when a stored CRL that applies to the certificate's issuer lists it.
  bool ValidateForCRLs(X509* certificate) const;
  TRef<IPKICertificateVerification> VerifyCertificate(
      const TRef<IPKICertificate>& certificate) override;
  bool VerifyCertificateFast(const TRef<IPKICertificate>& certificate) override;
  bool VerifyCertificateFastAndIgnoreExpiredCRLandCert(
      const TRef<IPKICertificate>& certificate) override;
  // Whether the certificate is one of a smart card's, indexed by reference while the card is in.
  bool IsTokenCert(X509* certificate) const;

  // ---- revocation lists
  void ImportCRL(const TPKIBytes& crl) override;
  TRef<IPKICRLs> CRLs() override;
  bool FindCRL(const std::string& commonName) override;
  // The stored CRLs in storage order.
  const std::vector<TX509CRLRef>& StoredCRLs() const { return FCRLs; }

  // ---- tokens
  TRef<IPKITokens> Tokens() override;
  int PollTokens() override;
  TRef<IPKIToken> TokenByName(const std::string& commonName) override;
  TRef<IPKIToken> TokenBySerialNumber(const std::string& serialNumber) override;
  void ChangeTokenPassword(int tokenIndex) override;

  // ---- properties
  std::string DefaultKeyName() override;
  void SetDefaultKeyName(const std::string& value) override;
  TRef<IebObservers> Observers() override;
  void SetObservers(const TRef<IebObservers>& value) override;
  TRef<IebLog> Log() const { return FLog; }
  void SetLog(const TRef<IebLog>& value) { FLog = value; }
  TRef<IPKISession> Session() override { return nullptr; }
  TRef<IPKIStore> Store() override;
  // Shared: the process-wide instance (GetPKI), reached by every thread under the PKI lock. An
  // instance of one owner (a test, the temporary one that creates a key ring) is not.
  void SetShared(bool value) { FShared = value; }
  TRef<IPKIModules> Modules() override;
  void AddAvailableModules() override {}
  bool IsAvailable() override { return true; }

  // ---- messages: enciphering for recipients and signing around the envelope (AES-256-CBC,
  // SHA-1, signer chain carried), deciphering and checking the signer, detached signatures.
  // Every failure to encipher or sign raises EPKIException code 100; nothing partly deciphered
  // is returned.
  std::string DecryptMessage(const std::string& message, TStringList& attributes,
                             TPKI_Options options) override;
  std::string EncryptMessage(const std::string& message, const TRef<IPKICertificate>& recipient,
                             const TRef<IPKICertificate>& signingCert) override;
  std::string MimeEncode(const TRef<IPKIMimeMessage>& message) override;
  TRef<IPKIMimeMessage> NewMimeMessage() override;
  TPKIBytes EncryptMessage(const TPKIBytes& message, const TRef<IPKICertificates>& recipients,
                           const TRef<IPKICertificate>& signingCert) override;
  std::string EncryptMessage(const std::string& message, const TRef<IPKICertificates>& recipients,
                             const TRef<IPKICertificate>& signingCert) override;
  std::string EncryptString(const std::string& input, const std::string& recipient,
                            const std::string& signingKey) override;
  std::string EncryptString(const std::string& input, const TStringList& recipients,
                            const std::string& signingKey) override;
  void DecodeSignedString() override;
  void MimeDecode(const std::string& message, TRef<IPKIMimeResult>& result) override;
  std::string SignDetachedString(const std::string& message,
                                 const TRef<IPKICertificate>& certificate) override;
  TPKIBytes SignDetached(const TPKIBytes& message,
                         const TRef<IPKICertificate>& certificate) override;
  std::string SignMessage(const std::string& message,
                          const TRef<IPKICertificate>& certificate) override;
  TPKIBytes SignMessage(const TPKIBytes& message,
                        const TRef<IPKICertificate>& certificate) override;
  void SignatureCheck(const TPKIBytes& message, const TPKIBytes& signature,
                      TStringList& attributes) override;
  bool SignatureOK(const TPKIBytes& message, const TPKIBytes& signature,
                   TRef<IPKICertificate>& signer, double& signingTime) override;
  // The text form: `signer` the signer's common name (with " (<error name>)" appended when the
  // signature does not verify), `signingTime` as "yyyymmddhhnnssZ".
  bool SignatureOK(const TPKIBytes& message, const TPKIBytes& signature, std::string& signer,
                   std::string& signingTime);
  void DecryptOutLookMessage(const std::string& message, TRef<IPKIMimeResult>& result) override;
  std::string DecryptString(const std::string& input, TRef<IPKIName>& signer, bool requireSignature,
                            TPKI_Options options) override;
  TPKIBytes DecryptString(const TPKIBytes& input, TRef<IPKIName>& signer, bool requireSignature,
                          TPKI_Options options) override;
  TPKIBytes EncryptString(const TPKIBytes& input, const std::string& recipient,
                          const std::string& signingKey) override;
  TPKIBytes EncryptString(const TPKIBytes& input, const TStringList& recipients,
                          const std::string& signingKey) override;
  TPKIBytes EncryptMessage(const TPKIBytes& message, const TRef<IPKICertificate>& recipient,
                           const TRef<IPKICertificate>& signingCert) override;

 private:
  // Debug builds: an assertion failure when the instance is shared and the calling thread does
  // not hold the PKI lock.
  void RequirePKILock() const;
  // Adds one certificate (the caller's; the key ring keeps its own reference) with `key` when it
  // has one. True when it was added as new.
  bool AddCertificateToKeyRing(X509* certificate, EVP_PKEY* key,
                               TPKI_KeyringSecurity_Options options);
  void ImportLoaded(X509* certificate, TPKI_KeyringSecurity_Options options);
  void SaveKeyRingFile();
  void SaveCRLFile();
  void Audit(const std::string& action, const std::string& value) const;
  void Notify();
  // The stored entry behind a certificate object of this service; null for any other.
  TKeyRingCertRef StoredEntry(const TRef<IPKICertificate>& certificate) const;
  TRef<IPKICertificate> MakeCertificate(const TKeyRingCertRef& cert) const;
  std::string ExportP12Bytes(const TRef<IPKICertificate>& certificate,
                             const std::string& password) const;
  TPKITokens& TokenList();

  // Messages (PKIServiceSMime.cpp).
  EVP_PKEY* PrivateKeyOf(X509* certificate) const;
  // A new reference to the card key of a certificate a token holds; null when no token holds it.
  // Raises EPKITokenNotLoggedin when that token is not logged in.
  EVP_PKEY* TokenKeyOf(X509* certificate);
  // The issuers of `signer` through the key ring, each written to the audit as "Add Trusted CA".
  std::vector<X509*> SignerChain(X509* signer);
  // Validates a message signer at its signing time; expiry is accepted only with
  // pkio_AllowExpiredCerts, and each such acceptance is written to the audit.
  void ValidateSigner(X509* signer, TDateTime signingTime, TPKI_Options options);
  // A self-signed CA certificate the key ring holds: the anchor that validations end at, taken
  // as it stands when a signature carries it.
  bool TrustedRoot(X509* certificate) const;
  // Writes "Expired signer accepted" (subject, end date) when expiry is the certificate's only
  // fault at `moment`.
  void AuditExpiredAcceptance(X509* certificate, TDateTime moment);
  // Enveloped data of `content` for `recipients` (each checked for encipherment).
  std::string EncipheredFor(const std::string& content,
                            const std::vector<TRef<IPKICertificate>>& recipients, bool textForm);
  // S/MIME decoding: the parser status (0, or 8 with `error`).
  int DecodeSMime(const std::string& mail, TPKIMimeResult& result, std::string& error);
  bool InKeyRing(X509* certificate) const;
  std::string EncipherAndSign(const std::string& content,
                              const std::vector<TRef<IPKICertificate>>& recipients,
                              const TRef<IPKICertificate>& signingCert, bool textForm);
  TRef<IPKICertificate> SigningKeyByName(const std::string& name, std::int32_t notFoundCode);
  std::vector<TRef<IPKICertificate>> RecipientsByName(const TStringList& names);
  // Signed data by `certificate` (checked for signing, with its private key), carrying the
  // signer chain through the key ring or else every CA certificate of the key ring.
  std::string SignWith(const std::string& content, const TRef<IPKICertificate>& certificate,
                       bool detached, bool signerChain = false);
  // The key ring's certificates (with the tokens' ones when asked) and those of them with keys.
  std::vector<X509*> KeyRingCertificates(bool withTokens) const;
  // The keys that may decipher `cms`: those of the key ring (with the tokens' certificates in the
  // index when asked), and, when none of them is a recipient, the card keys of token
  // certificates that are, held in `cardKeys` for the operation.
  std::vector<TCmsKey> DecipheringKeys(
      CMS_ContentInfo* cms, bool withTokens,
      std::vector<std::unique_ptr<EVP_PKEY, TEvpKeyDeleter>>& cardKeys);
  // Removes one layer (signed or enveloped) and writes the attribute lines.
  std::string DecodeLayer(const std::string& message, TStringList& attributes, TPKI_Options options,
                          bool textForm);
  std::string DecryptLayers(const std::string& input, TRef<IPKIName>& signer, bool requireSignature,
                            TPKI_Options options, bool textForm);
  bool CheckDetachedSignature(const TPKIBytes& message, const TPKIBytes& signature,
                              TRef<IPKICertificate>& signer, TDateTime& signingTime,
                              std::string* signerName);

  bool DoRefreshTokens = false;
  std::atomic<bool> FShared{false};
  TIndexedCertStorage FKeyIndex;
  std::vector<TX509CRLRef> FCRLs;
  std::string FCRLsName;
  // The CRL file as the open key ring read it (none for a key ring made here).
  std::unique_ptr<TStoreFile> FCRLsFile;
  std::string FDefaultKeyName;
  std::string FKeyStoreName;
  bool FInitialized = false;
  int FLastTokenCount = 0;
  TRef<IPKIModules> FModules;
  TRef<IebObservers> FObservers;
  std::string FPassword;
  TRef<IPKIStore> FStore;
  TRef<IebLog> FLog;
  // After the key index: the tokens take their card certificates out of it when they go.
  TRef<IPKICardReaders> FCardReaders;
  std::unique_ptr<TKeyIndexTokenSink> FTokenSink;
  TRef<TPKITokens> FTokens;
};

// The audit summary of a certificate: "Certificate = {CN = "...", Serial = "...", SKID = "...",
// Validity = {<from> to <to>} (local time), Usage = {...}, CA = ..., Private key = ...,
// Self signed = ...}, Issuer = {CN = "..."}". Carries no key material.
std::string PKICertificateSummary(X509* certificate, bool hasPrivateKey);

}  // namespace halyard
