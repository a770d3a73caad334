// The PKI service interface: key ring, imports and exports, look-ups, tokens, CRLs, verification
// and the S/MIME operations, as every PKI service offers them (the key ring service, the system
// PKI). A service that cannot do an operation raises ENotSupportedException "Not supported".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PKI/PKIObjects.h"

typedef struct x509_st X509;

namespace halyard {

class IebObservers;
class TKeyRingCert;

using TPKIBytes = std::vector<std::uint8_t>;

// An S/MIME mail being composed: attachments, the recipients' certificates (it is enciphered for
// them when there are any), the signing key (it is signed when there is one) and the headers.
// Contents are 8-bit strings, one character a byte.
class IPKIMimeMessage : public virtual IInterface {
 public:
  // Text content is converted to the system's ANSI code page; an empty content type is
  // "text/plain".
  virtual void AddAttachment(const std::string& text, const std::string& fileName,
                             const std::string& contentType) = 0;
  virtual void AddAttachmentBytes(const std::string& data, const std::string& fileName,
                                  const std::string& contentType) = 0;
  virtual std::string Parts(int index) = 0;
  virtual void SetParts(int index, const std::string& data) = 0;
  virtual int PartCount() = 0;
  virtual void AddRecipient(const TRef<IPKICertificate>& certificate) = 0;
  virtual TRef<IPKICertificate> Recipient(int index) = 0;
  virtual int RecipientCount() = 0;
  // Null when none was given.
  virtual TRef<IPKICertificate> SigningKey() = 0;
  virtual void SetSigningKey(const TRef<IPKICertificate>& certificate) = 0;
  virtual std::string AddressedTo() = 0;
  virtual void SetAddressedTo(const std::string& address) = 0;
  virtual std::string From() = 0;
  virtual void SetFrom(const std::string& value) = 0;
  virtual std::string Subject() = 0;
  virtual void SetSubject(const std::string& value) = 0;
};

// What decoding an S/MIME mail gave: its parts, the certificates it carried and its trusted
// signers (names with the signer's DER in derCertificateBytes).
class IPKIMimeResult : public virtual IInterface {
 public:
  virtual void AddPart(const std::string& part, const std::string& fileName,
                       const std::string& encoding) = 0;
  virtual void AddCertificate(X509* certificate) = 0;
  virtual void AddSignature(const std::string& signerName, const TPKIBytes& certificate) = 0;
  virtual const TMimePart& GetPart(int index) = 0;
  virtual TRef<IPKICertificate> GetCertificate(int index) = 0;
  virtual TRef<IPKIName> GetSignature(int index) = 0;
  virtual int PartCount() = 0;
  virtual int CertificateCount() = 0;
  virtual int SignatureCount() = 0;
};

class IPKI : public virtual IPKICertificatesAccess {
 public:
  using IPKICertificatesAccess::ExportCertificate;

  virtual TRef<IPKISession> Session() = 0;
  virtual void OpenKeyRing(const std::string& fileName, const std::string& password) = 0;
  virtual TRef<IPKIStore> Store() = 0;
  virtual TRef<IPKIModules> Modules() = 0;
  virtual TRef<IPKITokens> Tokens() = 0;
  virtual std::string DecryptMessage(const std::string& message, TStringList& attributes,
                                     TPKI_Options options) = 0;
  virtual std::string EncryptMessage(const std::string& message,
                                     const TRef<IPKICertificate>& recipient,
                                     const TRef<IPKICertificate>& signingCert) = 0;
  virtual std::string MimeEncode(const TRef<IPKIMimeMessage>& message) = 0;
  virtual TRef<IPKIMimeMessage> NewMimeMessage() = 0;
  virtual void CreateKeyRing(const std::string& fileName, const std::string& password) = 0;
  virtual bool FindCertificate(const std::string& commonName, TCertificateType certType,
                               TRef<IPKICertificate>& certificate) = 0;
  virtual TPKIBytes EncryptMessage(const TPKIBytes& message,
                                   const TRef<IPKICertificates>& recipients,
                                   const TRef<IPKICertificate>& signingCert) = 0;
  virtual std::string EncryptMessage(const std::string& message,
                                     const TRef<IPKICertificates>& recipients,
                                     const TRef<IPKICertificate>& signingCert) = 0;
  virtual std::string EncryptString(const std::string& input, const std::string& recipient,
                                    const std::string& signingKey) = 0;
  virtual std::string EncryptString(const std::string& input, const TStringList& recipients,
                                    const std::string& signingKey) = 0;
  virtual void KeyList(TKeyType keyType, TStringList& list) = 0;
  virtual void AddAvailableModules() = 0;
  virtual void ChangeTokenPassword(int tokenIndex) = 0;
  virtual void DecodeSignedString() = 0;
  virtual void MimeDecode(const std::string& message, TRef<IPKIMimeResult>& result) = 0;
  virtual std::string SignDetachedString(const std::string& message,
                                         const TRef<IPKICertificate>& certificate) = 0;
  virtual TPKIBytes SignDetached(const TPKIBytes& message,
                                 const TRef<IPKICertificate>& certificate) = 0;
  virtual std::string SignMessage(const std::string& message,
                                  const TRef<IPKICertificate>& certificate) = 0;
  virtual TPKIBytes SignMessage(const TPKIBytes& message,
                                const TRef<IPKICertificate>& certificate) = 0;
  virtual void SignatureCheck(const TPKIBytes& message, const TPKIBytes& signature,
                              TStringList& attributes) = 0;
  virtual bool SignatureOK(const TPKIBytes& message, const TPKIBytes& signature,
                           TRef<IPKICertificate>& signer, double& signingTime) = 0;
  virtual int PollTokens() = 0;
  virtual void DeleteCertificate(const TRef<IPKICertificate>& certificate) = 0;
  // DER or PEM text.
  virtual void ImportCertificateintoStore(const std::string& certificate,
                                          TPKI_KeyringSecurity_Options options) = 0;
  virtual void ImportCRL(const TPKIBytes& crl) = 0;
  virtual void ImportP12IntoStore(const TPKIBytes& derP12, const std::string& password,
                                  TPKI_KeyringSecurity_Options options) = 0;
  virtual TRef<IPKIToken> TokenByName(const std::string& commonName) = 0;
  virtual std::string DefaultKeyName() = 0;
  virtual void SetDefaultKeyName(const std::string& value) = 0;
  virtual TRef<IPKICRLs> CRLs() = 0;
  virtual bool FindCRL(const std::string& commonName) = 0;
  virtual void InitializeKeyRing() = 0;
  virtual TRef<IPKICertificateVerification> VerifyCertificate(
      const TRef<IPKICertificate>& certificate) = 0;
  virtual bool VerifyCertificateFast(const TRef<IPKICertificate>& certificate) = 0;
  virtual void DecryptOutLookMessage(const std::string& message, TRef<IPKIMimeResult>& result) = 0;
  virtual std::string DecryptString(const std::string& input, TRef<IPKIName>& signer,
                                    bool requireSignature, TPKI_Options options) = 0;
  virtual TPKIBytes DecryptString(const TPKIBytes& input, TRef<IPKIName>& signer,
                                  bool requireSignature, TPKI_Options options) = 0;
  virtual TPKIBytes EncryptString(const TPKIBytes& input, const std::string& recipient,
                                  const std::string& signingKey) = 0;
  virtual TPKIBytes EncryptString(const TPKIBytes& input, const TStringList& recipients,
                                  const std::string& signingKey) = 0;
  virtual TPKIBytes EncryptMessage(const TPKIBytes& message, const TRef<IPKICertificate>& recipient,
                                   const TRef<IPKICertificate>& signingCert) = 0;
  virtual std::string ExportPrivateKeyAsPEM(const TRef<IPKICertificate>& certificate,
                                            const std::string& passPhrase) = 0;
  virtual bool FindCertificates(const std::string& commonName, TCertificateType certType,
                                const TRef<IPKICertificateList>& certificates) = 0;
  virtual TRef<IebObservers> Observers() = 0;
  virtual void SetObservers(const TRef<IebObservers>& value) = 0;
  virtual void ImportCertificateintoStore(const TPKIBytes& der,
                                          TPKI_KeyringSecurity_Options options) = 0;
  virtual void ImportCertificateintoStore(X509* certificate,
                                          TPKI_KeyringSecurity_Options options) = 0;
  virtual void ImportFromPKI(const TRef<IPKI>& source) = 0;
  virtual void BackupKeyRing(const std::string& backupFolder) = 0;
  virtual bool IsAvailable() = 0;
  virtual TRef<IPKIToken> TokenBySerialNumber(const std::string& serialNumber) = 0;
  virtual bool VerifyCertificateFastAndIgnoreExpiredCRLandCert(
      const TRef<IPKICertificate>& certificate) = 0;
};

// The key ring service's own export: a PKCS#12 without the audit line, for internal copies, and
// the stored entry (certificate and private key, shared by reference count) behind a certificate
// object of this service, null for any other: what the transport's client certificate takes its
// key from without an export.
class IPKI_Internal : public virtual IPKI {
 public:
  virtual TPKIBytes ExportP12Unlogged(const TRef<IPKICertificate>& certificate,
                                      const std::string& password) = 0;
  virtual std::shared_ptr<TKeyRingCert> KeyRingEntry(const TRef<IPKICertificate>& certificate) = 0;
};

// The chain of a certificate through the key ring's own certificates: the certificate first,
// then its issuers; the walk stops at a self-signed certificate, at a missing issuer, or before a
// certificate already in the chain. The pointers stay valid while the key ring is unchanged.
class IPKICertChainBuilder : public virtual IInterface {
 public:
  virtual std::vector<X509*> BuildChain(X509* certificate) = 0;
};

}  // namespace halyard
