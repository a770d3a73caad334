// The key ring in memory: the certificates (with their private keys) that belong to the key ring
// file, and the name index over them and over certificates owned elsewhere (a token's).
// Certificates and keys are OpenSSL objects shared by reference count: an entry, the index and
// every certificate object handed out hold references to the same X509, never copies.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;
typedef struct X509_name_st X509_NAME;

namespace halyard {

// One certificate with its private key, when it has one. Holds one reference on each.
class TKeyRingCert {
 public:
  // Takes a reference to `certificate` and to `key` (which may be null).
  TKeyRingCert(X509* certificate, EVP_PKEY* key);
  ~TKeyRingCert();
  TKeyRingCert(const TKeyRingCert&) = delete;
  TKeyRingCert& operator=(const TKeyRingCert&) = delete;

  X509* Certificate() const { return FCertificate; }
  EVP_PKEY* PrivateKey() const { return FKey; }
  bool HasPrivateKey() const { return FKey != nullptr; }
  // Replaces the private key (a reference is taken; null removes it).
  void SetPrivateKey(EVP_PKEY* key);
  // The subject common name; empty when the subject has none.
  const std::string& CommonName() const { return FCommonName; }

 private:
  X509* FCertificate = nullptr;
  EVP_PKEY* FKey = nullptr;
  std::string FCommonName;
};

using TKeyRingCertRef = std::shared_ptr<TKeyRingCert>;

// The first common name of a distinguished name (UTF-8); empty when it has none.
std::string NameCommonName(const X509_NAME* name);
// The subject common name of a certificate; empty when it has none.
std::string CertificateCommonName(X509* certificate);

// The key ring's storage and its index. The primary storage holds the key ring file's
// certificates in storage order (the order they are saved in); the index is sorted by common
// name without regard to case, names that compare equal keeping the order they were added in.
// Index entries of certificates owned elsewhere (AddReference) are not in the primary storage.
class TIndexedCertStorage {
 public:
  struct TEntry {
    std::string Name;
    TKeyRingCertRef Cert;
    bool Reference = false;
  };

  // Puts `certificate` (with its key when `copyPrivateKey`) into the primary storage and indexes
  // it. Returns the stored entry.
  TKeyRingCertRef Add(X509* certificate, EVP_PKEY* key, bool copyPrivateKey);
  // Indexes a certificate owned elsewhere under its common name; not saved with the key ring.
  void AddReference(X509* certificate, EVP_PKEY* key = nullptr);
  // Removes the index entries whose certificate is `certificate` itself and that were added by
  // AddReference; nothing when there is none.
  void RemoveReference(X509* certificate);
  // Empties the index and the primary storage.
  void Clear();
  // Removes the entry's certificate from the primary storage (when it is there), then the entry.
  void Delete(int index);
  // The index of the primary-storage entry equal to `certificate` (same encoding); -1 when
  // absent. References are not found this way.
  int IndexOf(X509* certificate) const;
  // Clears the index and indexes every primary-storage certificate in storage order.
  void Rebuild();
  // Swaps the whole content (storage and index) with `other`.
  void Swap(TIndexedCertStorage& other) noexcept;
  // Indexes here, by reference, every certificate that `other` indexes by reference.
  void AdoptReferences(const TIndexedCertStorage& other);

  int Count() const { return static_cast<int>(FIndex.size()); }
  const TEntry& Entry(int index) const { return FIndex.at(static_cast<std::size_t>(index)); }
  const TKeyRingCertRef& Certificates(int index) const { return Entry(index).Cert; }
  // The first index entry whose name equals `name` without regard to case; -1 when none.
  int FindFirst(std::string_view name) const;

  const std::vector<TKeyRingCertRef>& PrimaryStorage() const { return FPrimary; }
  // Puts an entry into the primary storage without indexing it (loading; Rebuild follows).
  void AddToPrimaryStorage(TKeyRingCertRef cert) { FPrimary.push_back(std::move(cert)); }
  // The primary-storage entry equal to `certificate`; null when absent.
  TKeyRingCertRef FindStored(X509* certificate) const;

 private:
  void Index(TKeyRingCertRef cert, bool reference);

  std::vector<TKeyRingCertRef> FPrimary;
  std::vector<TEntry> FIndex;
};

// Case-insensitive ordering of common names (ASCII letters fold; other bytes compare as bytes).
int CompareNamesNoCase(std::string_view a, std::string_view b);

}  // namespace halyard
