// A certificate object over an OpenSSL X509, shared by reference count (never copied per
// look-up), the certificate-type test that GetCertificates and the look-ups apply, and the
// display texts that certificate and CRL objects share.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "PKI/PKIObjects.h"

typedef struct x509_st X509;
typedef struct X509_name_st X509_NAME;
typedef struct asn1_string_st ASN1_TIME;
typedef struct asn1_string_st ASN1_INTEGER;

namespace halyard {

class TX509Cert;

// Whether `certificate` is of `certType` (see TCertificateType).
bool CertificateMatchesType(X509* certificate, TCertificateType certType);

// The distinguished name in the program's comma form: OpenSSL's slash form without its leading
// slash and with every further slash turned into a comma ("C=AU,O=Clinic,CN=Jo").
std::string PKICommaName(const std::string& slashName);

// ---------------------------------------------------------------------------------------------
// Display texts shared by certificates and revocation lists

// The slash form of a name ("/C=AU/O=Clinic/CN=Jo").
std::string PKISlashName(const X509_NAME* name);
// The first value of the attribute `nid` in `name` as UTF-8; empty when absent.
std::string PKINameEntry(const X509_NAME* name, int nid);
// A time as it is stored, "mmm dd hh:nn:ss yyyy GMT" ("Jan 05 03:04:05 2024 GMT"); empty for a
// time that does not decode.
std::string PKIDateText(const ASN1_TIME* time);
// The bytes as two lower-case hexadecimal digits each, joined by `separator`.
std::string PKIHexPairs(std::string_view bytes, std::string_view separator);
// The magnitude bytes of a serial number as lower-case hexadecimal pairs, no separator.
std::string PKISerialText(const ASN1_INTEGER* serial);

// ---------------------------------------------------------------------------------------------

class TPKIX509Certificate : public TebInterfacedObject, public virtual IPKICertificate {
 public:
  // Takes a reference to `certificate`; `hasPrivateKey` says whether a key belongs to it,
  // `isToken` whether it was read from a smart card.
  TPKIX509Certificate(X509* certificate, bool hasPrivateKey, bool isToken = false);
  ~TPKIX509Certificate() override;

  X509* Handle() const;

  void* PsiObject() override { return nullptr; }
  std::string EMail_Address() override;
  // "rsaEncryption", "dsaEncryption", "dhEncryption", "rsa_pssEncryption",
  // "rsa_oaepEncryption", else "unknown_publickey_algorithm" and OpenSSL's number.
  std::string Encryption_Algorithm() override;
  std::string IsCACertificate() override;
  // The issuer in slash form.
  std::string Issuer() override;
  // The names of the key usages present, in bit-string order, joined by ", ".
  std::string Key_Usage() override;
  // The key-usage bits in upper-case hexadecimal: two digits, four above 255.
  std::string Key_Usage_Hex() override;
  std::string Cert_Location() override { return FIsToken ? "Token" : "Store"; }
  std::string MD5_Fingerprint() override;
  std::string Not_After() override;
  std::string Not_Before() override;
  std::string Policy() override;
  std::string SerialNumber() override;
  std::string SHA1_Fingerprint() override;
  std::string Signature_Algorithm() override;
  // The subject in comma form.
  std::string Subject() override;
  // The display lines, built once by BuildValueList.
  void ValueList(TStringList& list) override;
  // "3 (0x3)".
  std::string Version() override;
  std::string CommonName() override;
  std::vector<std::uint8_t> EncodedBytes() override;
  std::string IssuerName() override;
  double NotAfter() override;
  double NotBefore() override;
  bool IsPrivateKeyAvailable() override { return FHasPrivateKey; }
  std::string PKIKeyID() override;
  std::string PersonName() override;
  std::string State() override;
  std::string Organisation() override;

  // Sets the display lines by name, so a later line of the same name replaces an earlier one
  // and an empty value leaves its name out.
  virtual void BuildValueList(TStringList& list);

 private:
  TPKINameManager& Name();

  std::unique_ptr<TX509Cert> FCert;
  bool FHasPrivateKey;
  bool FIsToken;
  TRef<TPKINameManager> FName;
  std::unique_ptr<TStringList> FValueList;
};

}  // namespace halyard
