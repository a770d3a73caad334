// The key ring's certificate storage and name index.
#include "PKI/PKIKeyRingStorage.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>

namespace halyard {

std::string NameCommonName(const X509_NAME* name) {
  // The search starts at -1, before the first entry, so the first of several common names wins. A
  // null name and a name without a common name both end as -1 and give an empty result.
  int index = name ? X509_NAME_get_index_by_NID(name, NID_commonName, -1) : -1;
  if (index < 0) return {};
  const ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index));
  unsigned char* utf8 = nullptr;
  int length = ASN1_STRING_to_UTF8(&utf8, data);
  if (length < 0) return {};
  // The string is built from the returned length, so a NUL inside the name does not cut it short.
  // OpenSSL allocated the buffer, so it is released with OPENSSL_free after the copy.
  std::string result(reinterpret_cast<char*>(utf8), static_cast<std::size_t>(length));
  OPENSSL_free(utf8);
  return result;
}

std::string CertificateCommonName(X509* certificate) {
  return certificate ? NameCommonName(X509_get_subject_name(certificate)) : std::string();
}

int CompareNamesNoCase(std::string_view a, std::string_view b) {
  std::size_t length = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < length; ++i) {
    int x = std::tolower(static_cast<unsigned char>(a[i]));
    int y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  // One name is a prefix of the other here: "Ann" and "anna" agree over 3 characters, so the
  // shorter "Ann" sorts first with -1.
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

TKeyRingCert::TKeyRingCert(X509* certificate, EVP_PKEY* key) {
  // FCertificate is set only once the reference is held, because the destructor releases whatever
  // it finds there. Otherwise it stays null and the common name is empty.
  if (certificate && X509_up_ref(certificate) == 1) FCertificate = certificate;
  SetPrivateKey(key);
  FCommonName = CertificateCommonName(FCertificate);
}

TKeyRingCert::~TKeyRingCert() {
  X509_free(FCertificate);
  EVP_PKEY_free(FKey);
}

void TKeyRingCert::SetPrivateKey(EVP_PKEY* key) {
  if (key == FKey) return;
  // The new reference is taken before the old key is released. If it cannot be taken, the entry
  // ends up without a key.
  if (key && EVP_PKEY_up_ref(key) != 1) key = nullptr;
  EVP_PKEY_free(FKey);
  FKey = key;
}

void TIndexedCertStorage::Index(TKeyRingCertRef cert, bool reference) {
  std::string name = cert->CommonName();
  // The upper bound places a new entry behind those with an equal name: with "Anna", "bob", "Carl"
  // indexed, "BOB" goes to position 2.
  auto at = std::upper_bound(FIndex.begin(), FIndex.end(), name,
                             [](const std::string& value, const TEntry& entry) {
                               return CompareNamesNoCase(value, entry.Name) < 0;
                             });
  FIndex.insert(at, TEntry{std::move(name), std::move(cert), reference});
}

TKeyRingCertRef TIndexedCertStorage::Add(X509* certificate, EVP_PKEY* key, bool copyPrivateKey) {
  auto stored = std::make_shared<TKeyRingCert>(certificate, copyPrivateKey ? key : nullptr);
  FPrimary.push_back(stored);
  Index(stored, false);
  return stored;
}

void TIndexedCertStorage::AddReference(X509* certificate, EVP_PKEY* key) {
  if (!certificate) return;
  Index(std::make_shared<TKeyRingCert>(certificate, key), true);
}

void TIndexedCertStorage::RemoveReference(X509* certificate) {
  std::erase_if(FIndex, [&](const TEntry& entry) {
    // This compares the pointer, not the encoding as FindStored does, so the caller must pass the
    // same X509 object it gave to AddReference.
    return entry.Reference && entry.Cert->Certificate() == certificate;
  });
}

void TIndexedCertStorage::Clear() {
  FIndex.clear();
  FPrimary.clear();
}

void TIndexedCertStorage::Delete(int index) {
  const TEntry& entry = Entry(index);
  // The entry lives inside FIndex, so it must be used before the erase below. A reference has a
  // TKeyRingCert of its own and normally matches nothing in FPrimary.
  std::erase(FPrimary, entry.Cert);
  FIndex.erase(FIndex.begin() + index);
}

TKeyRingCertRef TIndexedCertStorage::FindStored(X509* certificate) const {
  if (!certificate) return nullptr;
  for (const TKeyRingCertRef& cert : FPrimary)
    if (X509_cmp(cert->Certificate(), certificate) == 0) return cert;
  return nullptr;
}

int TIndexedCertStorage::IndexOf(X509* certificate) const {
  TKeyRingCertRef stored = FindStored(certificate);
  if (!stored) return -1;
  for (std::size_t i = 0; i < FIndex.size(); ++i)
    if (FIndex[i].Cert == stored) return static_cast<int>(i);
  return -1;
}

void TIndexedCertStorage::Rebuild() {
  // Entries added by reference exist nowhere but in the index, so they are set aside and survive
  // the rebuild.
  std::erase_if(FIndex, [](const TEntry& entry) { return !entry.Reference; });
  std::vector<TEntry> references;
  references.swap(FIndex);
  // Stored certificates go in first, so they precede references of an equal name afterwards.
  for (const TKeyRingCertRef& cert : FPrimary) Index(cert, false);
  for (TEntry& entry : references) Index(std::move(entry.Cert), true);
}

void TIndexedCertStorage::Swap(TIndexedCertStorage& other) noexcept {
  FPrimary.swap(other.FPrimary);
  FIndex.swap(other.FIndex);
}

void TIndexedCertStorage::AdoptReferences(const TIndexedCertStorage& other) {
  // Index inserts into this object's FIndex during the loop, so `other` must be a different
  // storage. The TKeyRingCert objects are shared, not duplicated.
  for (const TEntry& entry : other.FIndex)
    if (entry.Reference) Index(entry.Cert, true);
}

int TIndexedCertStorage::FindFirst(std::string_view name) const {
  // The binary search relies on the order Index maintains with the same comparison. When no name
  // is equal it stops at the next greater one, hence the check below.
  auto at = std::lower_bound(FIndex.begin(), FIndex.end(), name,
                             [](const TEntry& entry, std::string_view value) {
                               return CompareNamesNoCase(entry.Name, value) < 0;
                             });
  if (at == FIndex.end() || CompareNamesNoCase(at->Name, name) != 0) return -1;
  return static_cast<int>(at - FIndex.begin());
}

}  // namespace halyard
