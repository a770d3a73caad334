// Certificate objects over OpenSSL's X509, the certificate-type test and the display texts.
#include "PKI/PKIX509Certificate.h"

#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "wlt/wltX509.h"

namespace halyard {

namespace {

std::string Fingerprint(X509* certificate, const EVP_MD* digest) {
  unsigned char bytes[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!X509_digest(certificate, digest, bytes, &length)) return {};
  return PKIHexPairs({reinterpret_cast<const char*>(bytes), length}, ":");
}

std::string AsnText(const ASN1_STRING* text) {
  if (!text) return {};
  unsigned char* utf8 = nullptr;
  int length = ASN1_STRING_to_UTF8(&utf8, text);
  if (length < 0) return {};
  std::string result(reinterpret_cast<char*>(utf8), static_cast<std::size_t>(length));
  OPENSSL_free(utf8);
  return result;
}

std::string ObjectText(const ASN1_OBJECT* object) {
  char text[128];
  int length = OBJ_obj2txt(text, sizeof text, object, 1);
  if (length <= 0) return {};
  return std::string(text, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof text - 1));
}

// The text of one subject alternative name as OpenSSL writes it (addresses in dotted or colon
// form, directory names in slash form); empty for kinds it has no text for.
std::string GeneralNameText(GENERAL_NAME* name) {
  STACK_OF(CONF_VALUE)* values = i2v_GENERAL_NAME(nullptr, name, nullptr);
  if (!values) return {};
  std::string result;
  if (sk_CONF_VALUE_num(values) > 0 && sk_CONF_VALUE_value(values, 0)->value)
    result = sk_CONF_VALUE_value(values, 0)->value;
  sk_CONF_VALUE_pop_free(values, X509V3_conf_free);
  return result;
}

struct TPolicyFree {
  void operator()(CERTIFICATEPOLICIES* policies) const { CERTIFICATEPOLICIES_free(policies); }
};
using TPoliciesPtr = std::unique_ptr<CERTIFICATEPOLICIES, TPolicyFree>;

TPoliciesPtr Policies(X509* certificate) {
  return TPoliciesPtr(static_cast<CERTIFICATEPOLICIES*>(
      X509_get_ext_d2i(certificate, NID_certificate_policies, nullptr, nullptr)));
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

std::string PKISlashName(const X509_NAME* name) {
  if (!name) return {};
  char* text = X509_NAME_oneline(name, nullptr, 0);
  if (!text) return {};
  std::string result(text);
  OPENSSL_free(text);
  return result;
}

std::string PKINameEntry(const X509_NAME* name, int nid) {
  int index = name ? X509_NAME_get_index_by_NID(name, nid, -1) : -1;
  if (index < 0) return {};
  return AsnText(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index)));
}

std::string PKIDateText(const ASN1_TIME* time) {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm parts{};
  if (!time || !ASN1_TIME_to_tm(time, &parts) || parts.tm_mon < 0 || parts.tm_mon > 11) return {};
  char text[64];
  std::snprintf(text, sizeof text, "%s %02d %02d:%02d:%02d %04d GMT", kMonths[parts.tm_mon],
                parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, parts.tm_year + 1900);
  return text;
}

std::string PKIHexPairs(std::string_view bytes, std::string_view separator) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string result;
  result.reserve(bytes.size() * (2 + separator.size()));
  for (std::size_t index = 0; index < bytes.size(); ++index) {
    if (index) result += separator;
    const auto byte = static_cast<unsigned char>(bytes[index]);
    result += kHex[byte >> 4];
    result += kHex[byte & 0x0F];
  }
  return result;
}

std::string PKISerialText(const ASN1_INTEGER* serial) {
  if (!serial) return {};
  return PKIHexPairs({reinterpret_cast<const char*>(ASN1_STRING_get0_data(serial)),
                      static_cast<std::size_t>(ASN1_STRING_length(serial))},
                     "");
}

TPKIX509Certificate::TPKIX509Certificate(X509* certificate, bool hasPrivateKey, bool isToken)
    : FCert(std::make_unique<TX509Cert>(certificate, nullptr)),
      FHasPrivateKey(hasPrivateKey),
      FIsToken(isToken) {}

TPKIX509Certificate::~TPKIX509Certificate() = default;

X509* TPKIX509Certificate::Handle() const {
  return FCert->Handle();
}

TPKINameManager& TPKIX509Certificate::Name() {
  if (!FName) FName = MakeRef<TPKINameManager>(Subject());
  return *FName;
}

std::string TPKIX509Certificate::EMail_Address() {
  return PKINameEntry(X509_get_subject_name(Handle()), NID_pkcs9_emailAddress);
}

std::string TPKIX509Certificate::Encryption_Algorithm() {
  // Named by the key's algorithm identifier, so keys OpenSSL cannot use (RSA-OAEP) still name.
  ASN1_OBJECT* algorithm = nullptr;
  X509_PUBKEY* key = X509_get_X509_PUBKEY(Handle());
  int nid = NID_undef;
  if (key && X509_PUBKEY_get0_param(&algorithm, nullptr, nullptr, nullptr, key))
    nid = OBJ_obj2nid(algorithm);
  switch (nid) {
    case NID_rsaEncryption:
      return "rsaEncryption";
    case NID_dsa:
    case NID_dsa_2:
      return "dsaEncryption";
    case NID_dhKeyAgreement:
    case NID_dhpublicnumber:
      return "dhEncryption";
    case NID_rsassaPss:
      return "rsa_pssEncryption";
    case NID_rsaesOaep:
      return "rsa_oaepEncryption";
    default:
      return "unknown_publickey_algorithm" + std::to_string(nid);
  }
}

std::string TPKIX509Certificate::IsCACertificate() {
  return IsCA(Handle()) ? "Yes" : "No";
}

std::string TPKIX509Certificate::Issuer() {
  return PKISlashName(X509_get_issuer_name(Handle()));
}

std::string TPKIX509Certificate::Key_Usage() {
  static const struct {
    std::uint32_t bit;
    const char* name;
  } kUsages[] = {
      {KU_DIGITAL_SIGNATURE, "Digital signature"},
      {KU_NON_REPUDIATION, "Non-repudation"},
      {KU_KEY_ENCIPHERMENT, "Key encipherment"},
      {KU_DATA_ENCIPHERMENT, "Data encipherment"},
      {KU_KEY_AGREEMENT, "Key agreement"},
      {KU_KEY_CERT_SIGN, "Certificate signing"},
      {KU_CRL_SIGN, "CRL signing"},
      {KU_ENCIPHER_ONLY, "Encipher only"},
      {KU_DECIPHER_ONLY, "Decipher only"},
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
  // OpenSSL keeps the bits as the bit string reads: 80 digital signature ... 01 encipher only,
  // 8000 decipher only.
  std::uint32_t usage =
      (X509_get_extension_flags(Handle()) & EXFLAG_KUSAGE) ? X509_get_key_usage(Handle()) : 0;
  char hex[16];
  std::snprintf(hex, sizeof hex, usage > 0xFF ? "%04X" : "%02X", usage);
  return hex;
}

std::string TPKIX509Certificate::MD5_Fingerprint() {
  return Fingerprint(Handle(), EVP_md5());
}

std::string TPKIX509Certificate::SHA1_Fingerprint() {
  return Fingerprint(Handle(), EVP_sha1());
}

std::string TPKIX509Certificate::Not_After() {
  return PKIDateText(X509_get0_notAfter(Handle()));
}

std::string TPKIX509Certificate::Not_Before() {
  return PKIDateText(X509_get0_notBefore(Handle()));
}

std::string TPKIX509Certificate::Policy() {
  TPoliciesPtr policies = Policies(Handle());
  if (!policies || sk_POLICYINFO_num(policies.get()) == 0) return {};
  return ObjectText(sk_POLICYINFO_value(policies.get(), 0)->policyid);
}

std::string TPKIX509Certificate::SerialNumber() {
  return PKISerialText(X509_get0_serialNumber(Handle()));
}

std::string TPKIX509Certificate::Signature_Algorithm() {
  int nid = X509_get_signature_nid(Handle());
  switch (nid) {
    case NID_md2WithRSAEncryption:
      return "md2WithRSAEncryption";
    case NID_md5WithRSAEncryption:
      return "md5WithRSAEncryption";
    case NID_sha1WithRSAEncryption:
      return "sha1WithRSAEncryption";
    case NID_dsaWithSHA1:
    case NID_dsaWithSHA1_2:
      return "sha1WithDSAEncryption";
    case NID_sha224WithRSAEncryption:
      return "sha224WithRSAEncryption";
    case NID_sha256WithRSAEncryption:
      return "sha256WithRSAEncryption";
    case NID_sha384WithRSAEncryption:
      return "sha384WithRSAEncryption";
    case NID_sha512WithRSAEncryption:
      return "sha512WithRSAEncryption";
    case NID_ripemd160WithRSA:
      return "ripemd160WithRSAEncryption";
    default:
      return "unknown_signature_algorithm_" + std::to_string(nid);
  }
}

std::string TPKIX509Certificate::Subject() {
  return PKICommaName(PKISlashName(X509_get_subject_name(Handle())));
}

void TPKIX509Certificate::ValueList(TStringList& list) {
  if (!FValueList) {
    auto built = std::make_unique<TStringList>();
    BuildValueList(*built);
    FValueList = std::move(built);
  }
  list.Assign(*FValueList);
}

void TPKIX509Certificate::BuildValueList(TStringList& list) {
  list.SetValue("Issuer", Issuer());
  list.SetValue("Subject", Subject());
  list.SetValue("Common Name", CommonName());
  list.SetValue("Serial Number (HEX)", SerialNumber());
  list.SetValue("Not Before", Not_Before());
  list.SetValue("Not After", Not_After());
  list.SetValue("Encryption Algorithm", Encryption_Algorithm());
  list.SetValue("Signature Algorithm", Signature_Algorithm());
  list.SetValue("Version (HEX)", Version());
  list.SetValue("MD5 Fingerprint", MD5_Fingerprint());
  list.SetValue("SHA-1 Fingerprint", SHA1_Fingerprint());
  list.SetValue("Is CA Cert", IsCACertificate());
  list.SetValue("Key Usage", Key_Usage());
  if (auto* names = static_cast<GENERAL_NAMES*>(
          X509_get_ext_d2i(Handle(), NID_subject_alt_name, nullptr, nullptr))) {
    for (int index = 0; index < sk_GENERAL_NAME_num(names); ++index) {
      // The misspelt name is the one the key manager's displays and saved lists carry.
      list.SetValue("Subject Altenative Name:" + std::to_string(index + 1),
                    GeneralNameText(sk_GENERAL_NAME_value(names, index)));
    }
    GENERAL_NAMES_free(names);
  }
  if (TPoliciesPtr policies = Policies(Handle())) {
    for (int index = 0; index < sk_POLICYINFO_num(policies.get()); ++index) {
      const POLICYINFO* policy = sk_POLICYINFO_value(policies.get(), index);
      std::string notice, cps;
      if (policy->qualifiers && sk_POLICYQUALINFO_num(policy->qualifiers) > 0) {
        const POLICYQUALINFO* qualifier = sk_POLICYQUALINFO_value(policy->qualifiers, 0);
        switch (OBJ_obj2nid(qualifier->pqualid)) {
          case NID_id_qt_unotice:
            if (qualifier->d.usernotice) notice = AsnText(qualifier->d.usernotice->exptext);
            break;
          case NID_id_qt_cps:
            cps = AsnText(qualifier->d.cpsuri);
            break;
          default:
            break;
        }
      }
      list.SetValue("Policy", ObjectText(policy->policyid));
      list.SetValue("User Notice", notice);
      list.SetValue("CPS", cps);
    }
  }
  list.SetValue("Location", Cert_Location());
  list.SetValue("Is Private Key Available", IsPrivateKeyAvailable() ? "True" : "False");
}

std::string TPKIX509Certificate::Version() {
  long version = X509_get_version(Handle()) + 1;
  char text[48];
  std::snprintf(text, sizeof text, "%ld (0x%lx)", version, version);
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
  return PKINameEntry(X509_get_issuer_name(Handle()), NID_commonName);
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
