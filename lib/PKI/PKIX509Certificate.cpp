// Certificate objects over OpenSSL's X509 and the certificate-type test.
#include "PKI/PKIX509Certificate.h"

#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cctype>
#include <cstdio>

#include "wlt/wltX509.h"

namespace halyard {

namespace {

std::string OneLine(const X509_NAME* name) {
  char* text = X509_NAME_oneline(name, nullptr, 0);
  if (!text) return {};
  std::string result(text);
  OPENSSL_free(text);
  return result;
}

std::string NameEntry(const X509_NAME* name, int nid) {
  int index = X509_NAME_get_index_by_NID(name, nid, -1);
  if (index < 0) return {};
  const ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index));
  unsigned char* utf8 = nullptr;
  int length = ASN1_STRING_to_UTF8(&utf8, data);
  if (length < 0) return {};
  std::string result(reinterpret_cast<char*>(utf8), static_cast<std::size_t>(length));
  OPENSSL_free(utf8);
  return result;
}

std::string Fingerprint(X509* certificate, const EVP_MD* digest) {
  unsigned char bytes[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!X509_digest(certificate, digest, bytes, &length)) return {};
  std::string result;
  char hex[4];
  for (unsigned int index = 0; index < length; ++index) {
    std::snprintf(hex, sizeof hex, index ? ":%02x" : "%02x", bytes[index]);
    result += hex;
  }
  return result;
}

std::string TimeText(const ASN1_TIME* time) {
  BIO* bio = BIO_new(BIO_s_mem());
  if (!bio) return {};
  std::string result;
  if (ASN1_TIME_print(bio, time)) {
    char* data = nullptr;
    long length = BIO_get_mem_data(bio, &data);
    result.assign(data, static_cast<std::size_t>(length));
  }
  BIO_free(bio);
  return result;
}

bool IsCA(X509* certificate) {
  return X509_check_ca(certificate) != 0 && (X509_get_extension_flags(certificate) & EXFLAG_CA);
}

bool SelfSigned(X509* certificate) {
  return (X509_get_extension_flags(certificate) & EXFLAG_SS) != 0;
}

bool HasKeyUsage(X509* certificate, std::uint32_t usage) {
  return (X509_get_extension_flags(certificate) & EXFLAG_KUSAGE) &&
         (X509_get_key_usage(certificate) & usage);
}

}  // namespace

bool CertificateMatchesType(X509* certificate, TCertificateType certType) {
  if (!certificate) return false;
  switch (certType) {
    case TCertificateType::ctAll:
      return true;
    case TCertificateType::ctSigning:
      return HasKeyUsage(certificate, KU_DIGITAL_SIGNATURE) && !IsCA(certificate);
    case TCertificateType::ctEncryption:
      return HasKeyUsage(certificate, KU_KEY_ENCIPHERMENT) && !IsCA(certificate);
    case TCertificateType::ctCA:
      return IsCA(certificate);
    case TCertificateType::ctIntermediate:
      return IsCA(certificate) && !SelfSigned(certificate);
    case TCertificateType::ctSelfSigned:
      return !IsCA(certificate) && SelfSigned(certificate);
    case TCertificateType::ctRoot:
      return IsCA(certificate) && SelfSigned(certificate);
  }
  return false;
}

std::string PKICommaName(const std::string& slashName) {
  std::string result = slashName.starts_with('/') ? slashName.substr(1) : slashName;
  for (char& c : result)
    if (c == '/') c = ',';
  return result;
}

TPKIX509Certificate::TPKIX509Certificate(X509* certificate, bool hasPrivateKey)
    : FCert(std::make_unique<TX509Cert>(certificate, nullptr)), FHasPrivateKey(hasPrivateKey) {}

TPKIX509Certificate::~TPKIX509Certificate() = default;

X509* TPKIX509Certificate::Handle() const {
  return FCert->Handle();
}

TPKINameManager& TPKIX509Certificate::Name() {
  if (!FName) FName = MakeRef<TPKINameManager>(Subject());
  return *FName;
}

std::string TPKIX509Certificate::EMail_Address() {
  return NameEntry(X509_get_subject_name(Handle()), NID_pkcs9_emailAddress);
}

std::string TPKIX509Certificate::Encryption_Algorithm() {
  EVP_PKEY* key = X509_get0_pubkey(Handle());
  int nid = key ? EVP_PKEY_get_base_id(key) : NID_undef;
  switch (nid) {
    case EVP_PKEY_RSA:
      return "rsaEncryption";
    case EVP_PKEY_DSA:
      return "dsaEncryption";
    case EVP_PKEY_DH:
      return "dhEncryption";
    case EVP_PKEY_RSA_PSS:
      return "rsa_pssEncryption";
    default:
      return "unknown_publickey_algorithm" + std::to_string(nid);
  }
}

std::string TPKIX509Certificate::IsCACertificate() {
  return IsCA(Handle()) ? "Yes" : "No";
}

std::string TPKIX509Certificate::Issuer() {
  return PKICommaName(OneLine(X509_get_issuer_name(Handle())));
}

std::string TPKIX509Certificate::Key_Usage() {
  static const struct {
    std::uint32_t bit;
    const char* name;
  } kUsages[] = {
      {KU_DIGITAL_SIGNATURE, "Digital Signature"},
      {KU_NON_REPUDIATION, "Non Repudiation"},
      {KU_KEY_ENCIPHERMENT, "Key Encipherment"},
      {KU_DATA_ENCIPHERMENT, "Data Encipherment"},
      {KU_KEY_AGREEMENT, "Key Agreement"},
      {KU_KEY_CERT_SIGN, "Certificate Signing"},
      {KU_CRL_SIGN, "CRL Signing"},
      {KU_ENCIPHER_ONLY, "Encipher Only"},
      {KU_DECIPHER_ONLY, "Decipher Only"},
  };
  std::string result;
  for (const auto& usage : kUsages) {
    if (!HasKeyUsage(Handle(), usage.bit)) continue;
    if (!result.empty()) result += ", ";
    result += usage.name;
  }
  return result;
}

std::string TPKIX509Certificate::Key_Usage_Hex() {
  std::uint32_t usage =
      (X509_get_extension_flags(Handle()) & EXFLAG_KUSAGE) ? X509_get_key_usage(Handle()) : 0;
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", usage);
  return hex;
}

std::string TPKIX509Certificate::MD5_Fingerprint() {
  return Fingerprint(Handle(), EVP_md5());
}

std::string TPKIX509Certificate::SHA1_Fingerprint() {
  return Fingerprint(Handle(), EVP_sha1());
}

std::string TPKIX509Certificate::Not_After() {
  return TimeText(X509_get0_notAfter(Handle()));
}

std::string TPKIX509Certificate::Not_Before() {
  return TimeText(X509_get0_notBefore(Handle()));
}

std::string TPKIX509Certificate::Policy() {
  auto* policies = static_cast<CERTIFICATEPOLICIES*>(
      X509_get_ext_d2i(Handle(), NID_certificate_policies, nullptr, nullptr));
  if (!policies) return {};
  std::string result;
  if (sk_POLICYINFO_num(policies) > 0) {
    char text[128];
    if (OBJ_obj2txt(text, sizeof text, sk_POLICYINFO_value(policies, 0)->policyid, 1) > 0)
      result = text;
  }
  CERTIFICATEPOLICIES_free(policies);
  return result;
}

std::string TPKIX509Certificate::SerialNumber() {
  BIGNUM* number = ASN1_INTEGER_to_BN(X509_get0_serialNumber(Handle()), nullptr);
  if (!number) return {};
  char* hex = BN_bn2hex(number);
  std::string result = hex ? hex : "";
  OPENSSL_free(hex);
  BN_free(number);
  for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

std::string TPKIX509Certificate::Signature_Algorithm() {
  return OBJ_nid2ln(X509_get_signature_nid(Handle()));
}

std::string TPKIX509Certificate::Subject() {
  return PKICommaName(OneLine(X509_get_subject_name(Handle())));
}

void TPKIX509Certificate::ValueList(TStringList& list) {
  list.Add("Subject=" + Subject());
  list.Add("Issuer=" + Issuer());
  list.Add("Serial Number=" + SerialNumber());
  list.Add("Not Before=" + Not_Before());
  list.Add("Not After=" + Not_After());
}

std::string TPKIX509Certificate::Version() {
  long version = X509_get_version(Handle()) + 1;
  char text[32];
  std::snprintf(text, sizeof text, "%ld (0x%lx)", version, version - 1);
  return text;
}

std::string TPKIX509Certificate::CommonName() {
  return Name().CommonName();
}

std::vector<std::uint8_t> TPKIX509Certificate::EncodedBytes() {
  std::string der = FCert->DER();
  return {der.begin(), der.end()};
}

std::string TPKIX509Certificate::IssuerName() {
  return NameEntry(X509_get_issuer_name(Handle()), NID_commonName);
}

double TPKIX509Certificate::NotAfter() {
  return FCert->ValidTo();
}

double TPKIX509Certificate::NotBefore() {
  return FCert->ValidFrom();
}

std::string TPKIX509Certificate::PKIKeyID() {
  return Name().PKI_Identifier();
}

std::string TPKIX509Certificate::PersonName() {
  return Name().PersonName();
}

std::string TPKIX509Certificate::State() {
  return Name().State();
}

std::string TPKIX509Certificate::Organisation() {
  return Name().Organization();
}

}  // namespace halyard
