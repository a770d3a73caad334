// The certificate directory: certificates and certificate revocation lists (CRLs) published for a
// common name (CN) or an entry, the name search of the look-up form with its client-side filter,
// and the split of a directory CN into surname, first name, initials and PKI number.
#pragma once

#include <openssl/x509.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Ldap/LdapObjects.h"
#include "core/ebInterface.h"

namespace halyard {

class IwltCertStorage;

inline constexpr const char* kLdapNoDirectory = "No directory server configured";
inline constexpr const char* kInvalidCNString = "Invalid CN string";
inline constexpr int kDirectoryPort = 389;

// The CRLs found, in the order added; owns them.
class TCRLList {
 public:
  TCRLList() = default;
  ~TCRLList();
  TCRLList(const TCRLList&) = delete;
  TCRLList& operator=(const TCRLList&) = delete;

  // Reads a DER (or PEM) CRL and appends it; raises ELDAP "Invalid certificate revocation list"
  // for bytes that are none, and adds nothing then.
  void Add(std::string_view acrl);
  int Count() const { return static_cast<int>(FCRLList.size()); }
  // Raise EListError "List index out of bounds (<n>)" for an index out of range.
  X509_CRL* Items(int index) const;
  std::string AsBytes(int index) const;

 private:
  struct TFree {
    void operator()(X509_CRL* crl) const { X509_CRL_free(crl); }
  };
  std::vector<std::unique_ptr<X509_CRL, TFree>> FCRLList;
};

// A directory server's address: "host", "host:port" or "[v6 literal]:port"; port 389 when none is
// given. Raises ELDAP "Invalid directory address: <text>" for a port that is not 1 to 65535.
struct TDirectoryAddress {
  std::string Host;
  int Port = kDirectoryPort;
};
TDirectoryAddress ParseDirectoryAddress(std::string_view text);

// One anonymous session with the certificate directory for the life of the object.
class THicLdap {
 public:
  // To the server of the configuration (section "LDAP": "HIC_DIRECTORY_ADDRESS",
  // "HIC_DIRECTORY_BASE_DN"); an empty address raises ELDAP "No directory server configured".
  THicLdap();
  // To `address` (see ParseDirectoryAddress), searching under `baseDN` (empty: the root).
  THicLdap(const std::string& address, const std::string& baseDN, int timeoutMs = 30000);
  ~THicLdap();
  THicLdap(const THicLdap&) = delete;
  THicLdap& operator=(const THicLdap&) = delete;

  // Adds the certificates of every entry whose cn equals `cn` (case ignored) to `certificates`.
  void GetCertificatesForCN(const std::string& cn, IwltCertStorage* certificates);
  void GetCertificatesForEntries(const ldapentryList& entries, IwltCertStorage* certificates);
  // "userCertificate;binary", or "userCertificate" when the entry has no ";binary" values. A value
  // that is no certificate raises ELDAP "Invalid certificate in entry <DN>"; those added before
  // it stay.
  static void GetCertificatesForEntry(const ldapEntry& entry, IwltCertStorage* certificates);

  // Adds the CRLs of every entry whose cn equals `cn` (case ignored).
  void GetCRLsForCN(const std::string& cn, TCRLList& crls);
  void GetCRLsForEntries(const ldapentryList& entries, TCRLList& crls);
  // Authority revocation lists, then certificate revocation lists.
  static void GetCRLsForEntry(const ldapEntry& entry, TCRLList& crls);
  // The plain attribute, or the ";binary" one when the plain one is absent; true when a CRL was
  // added. A value that is no CRL raises ELDAP "Invalid certificate revocation list in entry
  // <DN>"; those added before it stay.
  static bool GetCRLsForEntryAttribute(const ldapEntry& entry, const std::string& attribute,
                                       TCRLList& crls);

  // The name search: one cn substring term per criterion given, searched on the server, then
  // filtered by FilterList into SearchResults (appended to; ClearResults empties it). A search
  // that fails appends nothing.
  void SearchWithStandardCriteria(const std::string& surname, const std::string& firstname,
                                  const std::string& initials, const std::string& pkiNumber);
  // Appends deep copies of the entries of `src` whose split first cn matches every criterion
  // given: surname, first name and initials begin with theirs, the PKI number begins or ends with
  // its; case ignored, criteria taken literally. A cn that ExtractName refuses ends the filter.
  static void FilterList(const ldapentryList& src, ldapentryList& filtered,
                         const std::string& surname, const std::string& firstname,
                         const std::string& initial, const std::string& pkiNo);
  // Splits "Given Middle Family : 4711" into Family, Given, Middle and 4711. A cn that is not
  // empty and ends in neither a digit nor a blank is all surname. Otherwise it must end in ":"
  // with an optional number, else Exception "Invalid CN string".
  static void ExtractName(const std::string& cn, std::string& surname, std::string& firstname,
                          std::string& initial, std::string& pkiNumber);

  // A term matching entries whose `attribute` contains `value`; raises ELDAP "Invalid attribute
  // name: <name>" for a name that is not an attribute description.
  void AddCriteria(const std::string& attribute, const std::string& value);
  void ClearCriteria();
  // Runs SearchFilter and appends the entries found, unfiltered, to SearchResults.
  void SearchWithFilter();
  void ClearResults() { FSearchResults.ClearAll(); }

  ldapentryList& SearchResults() { return FSearchResults; }
  const std::string& SearchFilter() const { return FSearchFilter; }
  const std::vector<std::string>& SearchCriteria() const { return FSearchCriteria; }
  ldapConnection& Connection() { return FConnection; }

 private:
  void Search(ldapentryList& results, const std::string& filter);

  ldapConnection FConnection;
  std::string FBaseDN;
  std::vector<std::string> FSearchCriteria;
  std::string FSearchFilter;
  ldapentryList FSearchResults;
};

// `text` as a regular expression that matches it literally.
std::string RegExLiteral(std::string_view text);

}  // namespace halyard
