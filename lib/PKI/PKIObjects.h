// The vocabulary through which the program uses public-key infrastructure: the enumerations that
// select certificate kinds and allowances, the interfaces of the PKI service and of the objects it
// hands out (stores, certificates, tokens, revocation lists, parsed names, verification results),
// and the small classes every PKI service shares: the name parser, the free certificate list, the
// CRL list, the verification result with its check codes and the decoded MIME part.
// Every object is reference-counted; callers hold interfaces and never free an object.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/StringList.h"
#include "core/ebInterfaceBase.h"
#include "hl7/HL7EnumsGen.h"
#include "wlt/wltPKISource.h"

namespace halyard {

// ---------------------------------------------------------------------------------------------
// Enumerations

// Which certificates a query asks for, as applied to one certificate: ctAll every one; ctSigning
// digital-signature key usage and not a CA; ctEncryption key-encipherment key usage and not a
// CA; ctCA the basic-constraints CA flag; ctIntermediate CA and not self-signed; ctSelfSigned not
// CA and self-signed; ctRoot CA and self-signed. The transport's certificate source asks with the
// same type.
using TCertificateType = TPKICertificateType;

// The OBX signing strategy.
enum class TSignatureType : std::uint8_t {
  sgNone,
  sgQDV1,
  sgETAV1,
  sgMD5Hash,
  sgSHA1Hash,
  sgETAV2
};

// Options of the PKI settings; TPKI_Options is the bit set over the ordinals.
enum class TPKI_OptionFlags : std::uint8_t {
  pkio_DisableChainChecking,
  pkio_AllowExpiredCerts,
  pkio_AllowExpiredCRL,
  pkio_AllowNoCRL,
  pkio_SecurityTokenEnabled,
};
using TPKI_Options = std::uint32_t;

// Allowances when a certificate is validated; TPKI_KeyringSecurity_Options is the bit set
// (pkiso_AllowRootCA = 1, pkiso_AllowUnknownCA = 2, pkiso_allowExpired = 4). AllowRootCA accepts a
// self-signed certificate and also suppresses the validation exception; AllowUnknownCA accepts a
// certificate whose only fault is an unknown issuer; allowExpired one whose only fault is expiry.
enum class TPKI_KeyringSecurity_Option : std::uint8_t {
  pkiso_AllowRootCA,
  pkiso_AllowUnknownCA,
  pkiso_allowExpired,
};
using TPKI_KeyringSecurity_Options = std::uint32_t;

constexpr TPKI_Options PKIOption(TPKI_OptionFlags flag) {
  return TPKI_Options{1} << static_cast<unsigned>(flag);
}
constexpr TPKI_KeyringSecurity_Options PKISecurityOption(TPKI_KeyringSecurity_Option option) {
  return TPKI_KeyringSecurity_Options{1} << static_cast<unsigned>(option);
}
constexpr bool HasPKIOption(TPKI_Options options, TPKI_OptionFlags flag) {
  return (options & PKIOption(flag)) != 0;
}
constexpr bool HasPKISecurityOption(TPKI_KeyringSecurity_Options options,
                                    TPKI_KeyringSecurity_Option option) {
  return (options & PKISecurityOption(option)) != 0;
}

// The numeric PKI codes carried by EPKIException.
inline constexpr std::int32_t kPKICodeFileHandling = -1;
inline constexpr std::int32_t kPKICodeUnknownKeyType = 0;
inline constexpr std::int32_t kPKICodeUnableToLoad = 4;
inline constexpr std::int32_t kPKICodeBadStorePassword = 5;
inline constexpr std::int32_t kPKICodeValidation = 22;
inline constexpr std::int32_t kPKICodeNoCertificate = 25;
inline constexpr std::int32_t kPKICodeBadStore = 26;
inline constexpr std::int32_t kPKICodeNotEnciphered = 100;
inline constexpr std::int32_t kPKICodeKeyUnusable = 101;
inline constexpr std::int32_t kPKICodeMandatorySignerNotFound = 102;
inline constexpr std::int32_t kPKICodeSigningKeyNotFound = 103;
inline constexpr std::int32_t kPKICodeEncryptionKeyNotFound = 104;

// ---------------------------------------------------------------------------------------------
// Object interfaces

// Base of the objects a PKI service hands out.
class IPKIObject : public virtual IInterface {
 public:
  // A native handle of the object; null for the program's own services.
  virtual void* PsiObject() = 0;
};

class IPKIStore : public virtual IPKIObject {
 public:
  // Full path of the opened key ring.
  virtual std::string Filename() = 0;
  // "File Name=<path>".
  virtual void ValueList(TStringList& list) = 0;
};

class IPKICertificate : public virtual IPKIObject {
 public:
  virtual std::string EMail_Address() = 0;
  virtual std::string Encryption_Algorithm() = 0;
  // "Yes" or "No".
  virtual std::string IsCACertificate() = 0;
  virtual std::string Issuer() = 0;
  virtual std::string Key_Usage() = 0;
  virtual std::string Key_Usage_Hex() = 0;
  // "Token" for a certificate on a smart card, else "Store".
  virtual std::string Cert_Location() = 0;
  virtual std::string MD5_Fingerprint() = 0;
  virtual std::string Not_After() = 0;
  virtual std::string Not_Before() = 0;
  virtual std::string Policy() = 0;
  virtual std::string SerialNumber() = 0;
  virtual std::string SHA1_Fingerprint() = 0;
  virtual std::string Signature_Algorithm() = 0;
  virtual std::string Subject() = 0;
  virtual void ValueList(TStringList& list) = 0;
  virtual std::string Version() = 0;
  virtual std::string CommonName() = 0;
  virtual std::vector<std::uint8_t> EncodedBytes() = 0;
  virtual std::string IssuerName() = 0;
  virtual double NotAfter() = 0;
  virtual double NotBefore() = 0;
  virtual bool IsPrivateKeyAvailable() = 0;
  virtual std::string PKIKeyID() = 0;
  virtual std::string PersonName() = 0;
  virtual std::string State() = 0;
  virtual std::string Organisation() = 0;
};

class IPKICertificates : public virtual IInterface {
 public:
  virtual TRef<IPKICertificate> GetCertificate(int index) = 0;
  virtual int Count() = 0;
};

class IPKICertificateList : public virtual IPKICertificates {
 public:
  virtual int AddCertificate(const TRef<IPKICertificate>& certificate) = 0;
};

// A parsed distinguished name.
class IPKIName : public virtual IInterface {
 public:
  virtual std::string CommonName() = 0;
  virtual std::string Organization() = 0;
  virtual std::string PersonName() = 0;
  virtual std::string PKI_Identifier() = 0;
  virtual void ReadPKIName(std::string_view pkiName) = 0;
  virtual std::string State() = 0;
  virtual std::string Subject() = 0;
};

// A smart card in a reader.
class IPKIToken : public virtual IPKIObject {
 public:
  virtual std::string SerialNumber() = 0;
  virtual std::string Model() = 0;
  // The display label.
  virtual std::string ALabel() = 0;
  virtual std::string Vendor() = 0;
  virtual std::string SlotID() = 0;
  virtual std::string IsLoggedIn() = 0;
  virtual std::string IsHardwareToken() = 0;
  virtual std::string IsRemoveableToken() = 0;
  virtual std::string IsWriteProtected() = 0;
  virtual std::string IsUserLoginRequired() = 0;
  virtual std::string IsUserPINSet() = 0;
  virtual std::string IsProtected() = 0;
  virtual std::string MaximumSessions() = 0;
  virtual std::string OpenSessions() = 0;
  virtual std::string MaximumPINLength() = 0;
  virtual std::string MinimumPINLength() = 0;
  virtual std::string TotalPublicMemory() = 0;
  virtual std::string FreePublicMemory() = 0;
  virtual std::string HardwareVersion() = 0;
  virtual std::string FirmwareVersion() = 0;
  // "Serial Number", "Label", "Slot ID".
  virtual void ValueList(TStringList& list) = 0;
  virtual std::string FreePrivateMemory() = 0;
  virtual std::string TotalPrivateMemory() = 0;
  // A PIN has been given.
  virtual bool Connected() = 0;
  virtual void Connect(std::string_view pin) = 0;
  virtual void Disconnect() = 0;
};

class IPKITokens : public virtual IInterface {
 public:
  virtual TRef<IPKIToken> GetToken(int index) = 0;
  virtual int Count() = 0;
};

class IPKICRL : public virtual IPKIObject {
 public:
  virtual std::string Issuer() = 0;
  virtual std::string LastUpdate() = 0;
  virtual std::string NextUpdate() = 0;
  virtual std::string FingerprintMD5() = 0;
  virtual std::string FingerprintSHA1() = 0;
  virtual std::string RevokedSerialNo() = 0;
  virtual std::string CommonName() = 0;
  virtual std::string EMail_Address() = 0;
  virtual void ValueList(TStringList& list) = 0;
};

class IPKICRLs : public virtual IInterface {
 public:
  virtual TRef<IPKICRL> GetCRL(int index) = 0;
  virtual int Count() = 0;
};

// Declared for the PKI service's signature; nothing in the program implements them.
class IPKISession : public virtual IPKIObject {};
class IPKIModule : public virtual IInterface {};

class IPKIModules : public virtual IInterface {
 public:
  virtual TRef<IPKIModule> GetModule(int index) = 0;
  virtual int Count() = 0;
};

// The outcome of verifying one certificate: the checks made, in order.
class IPKICertificateVerification : public virtual IInterface {
 public:
  virtual std::string GetCheckCertificateCRL(int index) = 0;
  virtual int GetCheckCode(int index) = 0;
  virtual std::string GetCheckDescription(int index) = 0;
  virtual std::string GetCheckMessage(int index) = 0;
  virtual std::string GetCheckName(int index) = 0;
  virtual bool GetCheckSuccess(int index) = 0;
  virtual bool Success() = 0;
  virtual int Count() = 0;
  virtual TRef<IPKICertificate> Certificate() = 0;
  virtual std::string GetExpiredCRL(int index) = 0;
  virtual int ExpiredCRLCount() = 0;
};

// Export and listing, offered by every source of certificates (the key ring, the system PKI).
class IPKICertificatesAccess : public virtual IInterface {
 public:
  virtual std::vector<std::uint8_t> ExportCertificate(const TRef<IPKICertificate>& certificate) = 0;
  virtual void ExportCertificate(const TRef<IPKICertificate>& certificate,
                                 const std::string& fileName) = 0;
  virtual std::vector<std::uint8_t> ExportP12(const TRef<IPKICertificate>& certificate,
                                              const std::string& password) = 0;
  virtual TRef<IPKICertificates> GetCertificates(TCertificateType certType) = 0;
};

// ---------------------------------------------------------------------------------------------
// Shared classes

// A part of a decoded MIME message; fixed at creation.
struct TMimePart {
  std::string Part;  // the content's bytes
  std::string FileName;
  std::string ContentType;  // type and subtype joined by "/"
};

// Parses a distinguished name in comma form ("CN=Jo Bloggs:12345,O=Clinic,ST=NSW").
class TPKINameManager : public TebInterfacedObject, public virtual IPKIName {
 public:
  TPKINameManager() = default;
  explicit TPKINameManager(std::string_view pkiName) { ReadPKIName(pkiName); }

  std::string CommonName() override { return FCommonName; }
  std::string Organization() override { return FOrganisation; }
  std::string PersonName() override { return FPersonName; }
  std::string PKI_Identifier() override { return FPKI_Identifier; }
  // Subject := the name unchanged; the name is split at every "," (a comma inside a value
  // splits it too) into trimmed name=value pieces, names compared without regard to case.
  // CommonName := the trimmed CN; when it holds ":", PersonName is the trimmed text before the
  // first ":" and PKI_Identifier the trimmed rest, else PersonName is the CommonName.
  // Organisation := the trimmed O; State := the ST value as it stands, blanks kept.
  void ReadPKIName(std::string_view pkiName) override;
  std::string State() override { return FState; }
  std::string Subject() override { return FSubject; }

  // The signer's certificate as DER, when the name describes the signer of a decoded message.
  std::vector<std::uint8_t> derCertificateBytes;

 private:
  std::string FSubject;
  std::string FCommonName;
  std::string FPersonName;
  std::string FOrganisation;
  std::string FPKI_Identifier;
  std::string FState;
};

// A free-standing list of certificates.
class TPKIFreeCertificates : public TebInterfacedObject, public virtual IPKICertificateList {
 public:
  TRef<IPKICertificate> GetCertificate(int index) override;
  int Count() override { return static_cast<int>(FItems.size()); }
  int AddCertificate(const TRef<IPKICertificate>& certificate) override;
  void SetCertificate(int index, const TRef<IPKICertificate>& certificate);

 private:
  std::vector<TRef<IPKICertificate>> FItems;
};

class TPKICRLs : public TebInterfacedObject, public virtual IPKICRLs {
 public:
  TRef<IPKICRL> GetCRL(int index) override;
  int Count() override { return static_cast<int>(FItems.size()); }
  int AddCRL(const TRef<IPKICRL>& crl);

 private:
  std::vector<TRef<IPKICRL>> FItems;
};

// Verification check codes.
inline constexpr int kCheckNotBefore = 0;
inline constexpr int kCheckNotAfter = 1;
inline constexpr int kCheckCRLCurrent = 2;
inline constexpr int kCheckIssuer = 3;
inline constexpr int kCheckCRLSignature = 4;
inline constexpr int kCheckChain = 5;
inline constexpr int kCheckCertificateSignature = 6;
inline constexpr int kCheckCRLChain = 7;
inline constexpr int kCheckCRLRevocation = 8;
inline constexpr int kCheckCRL = 9;
inline constexpr int kCheckOtherValidationError = 10;
inline constexpr int kCheckUnknownValidationError = 100;

// The name and default description of a check code; any other code raises
// EPKIInvalidVerifyCheckCode "Invalid Certificate Verification Check Code".
std::string VerifyCheckName(int checkCode);
std::string VerifyCheckDescription(int checkCode);

struct TPKIVerifyCheckResult {
  int CheckCode = 0;
  bool CheckResult = false;  // true = passed
  std::string CheckName;
  std::string CheckMessage;
  std::string CertificateCRL;  // the certificate or CRL the check concerns
};

class TPKICertificateVerification : public TebInterfacedObject,
                                    public virtual IPKICertificateVerification {
 public:
  explicit TPKICertificateVerification(TRef<IPKICertificate> certificate)
      : FCertificate(std::move(certificate)) {}

  // Appends a result. An empty message becomes the code's default description, an empty
  // certificateOrCRL the Subject of the verified certificate.
  void AddCheckResult(int checkCode, bool checkResult, std::string_view message,
                      std::string_view certificateOrCRL);

  // Reading by an index outside the list raises EListError.
  std::string GetCheckCertificateCRL(int index) override;
  int GetCheckCode(int index) override;
  std::string GetCheckDescription(int index) override;
  std::string GetCheckMessage(int index) override;
  std::string GetCheckName(int index) override;
  bool GetCheckSuccess(int index) override;
  // False without results, else whether every result passed; worked out once, on first asking.
  bool Success() override;
  int Count() override { return static_cast<int>(FResults.size()); }
  TRef<IPKICertificate> Certificate() override { return FCertificate; }
  // The certificate-or-CRL texts of the failed "CRL Current" and "CRL Chain Check" results, in
  // order; gathered on first asking.
  std::string GetExpiredCRL(int index) override;
  int ExpiredCRLCount() override;

 private:
  const TPKIVerifyCheckResult& Result(int index) const;
  const std::vector<std::string>& ExpiredCRLs();

  TRef<IPKICertificate> FCertificate;
  std::vector<TPKIVerifyCheckResult> FResults;
  std::optional<bool> FSuccess;
  std::optional<std::vector<std::string>> FExpiredCRLs;
};

}  // namespace halyard
