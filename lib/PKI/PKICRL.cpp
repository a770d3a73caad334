// Revocation list objects over OpenSSL's X509_CRL.
#include "PKI/PKICRL.h"

#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/x509.h>

#include "PKI/PKIX509Certificate.h"

namespace halyard {

// The added reference is what the destructor releases, so the caller keeps and must free its own.
// A null `crl` is accepted: the text methods then return empty strings.
TPKICRL::TPKICRL(X509_CRL* crl) : FCRL(crl) {
  if (FCRL) X509_CRL_up_ref(FCRL);
}

TPKICRL::~TPKICRL() {
  X509_CRL_free(FCRL);
}

std::string TPKICRL::Issuer() {
  return FCRL ? PKISlashName(X509_CRL_get_issuer(FCRL)) : std::string();
}

std::string TPKICRL::LastUpdate() {
  return FCRL ? PKIDateText(X509_CRL_get0_lastUpdate(FCRL)) : std::string();
}

std::string TPKICRL::NextUpdate() {
  return FCRL ? PKIDateText(X509_CRL_get0_nextUpdate(FCRL)) : std::string();
}

// An unknown digest name gives a null `method` and ends in an empty string, as does a null list.
// MD5 yields 16 bytes, so the text has 32 hex digits and 15 colons, 47 characters.
std::string TPKICRL::Fingerprint(const char* digest) {
  unsigned char bytes[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  const EVP_MD* method = EVP_get_digestbyname(digest);
  if (!FCRL || !method || !X509_CRL_digest(FCRL, method, bytes, &length)) return {};
  return PKIHexPairs({reinterpret_cast<const char*>(bytes), length}, ":");
}

std::string TPKICRL::FingerprintMD5() {
  return Fingerprint("MD5");
}

std::string TPKICRL::FingerprintSHA1() {
  return Fingerprint("SHA1");
}

// The first call caches its result even when it is empty. The list is encoded and parsed into a
// private copy, so the order does not depend on look-ups made through FCRL.
const std::vector<std::string>& TPKICRL::RevokedEntries() {
  if (FRevoked) return *FRevoked;
  auto entries = std::make_unique<std::vector<std::string>>();
  unsigned char* der = nullptr;
  const int length = FCRL ? i2d_X509_CRL(FCRL, &der) : 0;
  // d2i_X509_CRL advances the pointer it is given, so `der` keeps the start address for
  // OPENSSL_free.
  const unsigned char* cursor = der;
  X509_CRL* copy = length > 0 ? d2i_X509_CRL(nullptr, &cursor, length) : nullptr;
  OPENSSL_free(der);
  if (copy) {
    STACK_OF(X509_REVOKED)* revoked = X509_CRL_get_REVOKED(copy);
    // A list without revoked entries may give a null stack, whose count is -1, so the loop does
    // not run.
    for (int index = 0; index < sk_X509_REVOKED_num(revoked); ++index) {
      const X509_REVOKED* entry = sk_X509_REVOKED_value(revoked, index);
      entries->push_back(PKISerialText(X509_REVOKED_get0_serialNumber(entry)) + " (" +
                         PKIDateText(X509_REVOKED_get0_revocationDate(entry)) + ")");
    }
    X509_CRL_free(copy);
  }
  FRevoked = std::move(entries);
  return *FRevoked;
}

std::string TPKICRL::RevokedSerialNo() {
  std::string result;
  for (const std::string& entry : RevokedEntries()) {
    if (!result.empty()) result += "\r\n";
    result += entry;
  }
  return result;
}

std::string TPKICRL::CommonName() {
  if (!FName) FName = MakeRef<TPKINameManager>(PKICommaName(Issuer()));
  return FName->CommonName();
}

std::string TPKICRL::EMail_Address() {
  return FCRL ? PKINameEntry(X509_CRL_get_issuer(FCRL), NID_pkcs9_emailAddress) : std::string();
}

void TPKICRL::ValueList(TStringList& list) {
  if (!FValueList) {
    auto built = std::make_unique<TStringList>();
    BuildValueList(*built);
    // Stored after BuildValueList has returned: if that raises, nothing half-built is cached and
    // the next call builds again.
    FValueList = std::move(built);
  }
  list.Assign(*FValueList);
}

void TPKICRL::BuildValueList(TStringList& list) {
  list.SetValue("Issuer", Issuer());
  list.SetValue("Last Update", LastUpdate());
  list.SetValue("Next Update", NextUpdate());
  list.SetValue("Fingerprint (MD5)", FingerprintMD5());
  list.SetValue("Fingerprint (SHA1)", FingerprintSHA1());
  const std::vector<std::string>& entries = RevokedEntries();
  // Entries A, B, C are listed as C, B, A here, while RevokedSerialNo keeps A, B, C.
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
    list.Add("Revoked Serial#=" + *entry);
}

}  // namespace halyard
