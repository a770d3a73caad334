/*
 * Finds people, certificates and revocation lists in a directory through an anonymous session that
 * THicLdap opens when it is constructed. Search terms are escaped into LDAP filters, and searches
 * cover the whole subtree under FBaseDN. The criteria methods build up FSearchFilter, which
 * SearchWithFilter uses to append to FSearchResults. SearchWithStandardCriteria first lets the
 * server select roughly on cn and then has FilterList compare the parts that ExtractName takes out
 * of each cn. Certificates and revocation lists are read from the attributes of the found entries.
 */
#include "Ldap/hicLdapUtils.h"

#include <openssl/pem.h>

#include <cctype>

#include "Ldap/LdapFilter.h"
#include "config/ConfigObjects.h"
#include "config/DirectoryConfig.h"
#include "config/FrameworkConfigIntf.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "util/ebRegEx.h"
#include "wlt/wltCertStorage.h"
#include "wlt/wltX509.h"

namespace halyard {

namespace {

constexpr const char* kUserCertificate = "userCertificate";
constexpr const char* kBinary = ";binary";
constexpr const char* kAuthorityRevocationList = "authorityRevocationList";
constexpr const char* kCertificateRevocationList = "certificateRevocationList";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An attribute description: a name of letters, digits and hyphens beginning with a letter, or a
// numeric OID, with optional ";option" parts.
bool IsAttributeDescription(std::string_view name) {
  const auto semi = name.find(';');
  const std::string_view type = name.substr(0, semi);
  if (type.empty()) return false;
  if (std::isalpha(static_cast<unsigned char>(type[0]))) {
    for (char c : type) {
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
    }
  } else {
    bool lastDot = true;
    for (char c : type) {
      if (c == '.') {
        if (lastDot) return false;
        lastDot = true;
      } else if (IsDigit(c)) {
        lastDot = false;
      } else {
        return false;
      }
    }
    if (lastDot) return false;
  }
  if (semi == std::string_view::npos) return true;
  std::string_view options = name.substr(semi + 1);
  // The "<=" gives a trailing ";" one more round with an empty option, so "cn;" is refused.
  for (std::size_t start = 0; start <= options.size();) {
    const auto end = std::min(options.find(';', start), options.size());
    const std::string_view option = options.substr(start, end - start);
    if (option.empty()) return false;
    for (char c : option) {
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
    }
    start = end + 1;
  }
  return true;
}

std::string Equality(const std::string& attribute, const std::string& value) {
  return "(" + attribute + "=" + LdapEscapeFilterValue(value) + ")";
}

// The outer stars are wildcards and stay unescaped, while a star inside the value is escaped:
// "An*" on cn gives "(cn=*An\2a*)".
std::string Contains(const std::string& attribute, const std::string& value) {
  return "(" + attribute + "=*" + LdapEscapeFilterValue(value) + "*)";
}

// A pattern compared without regard to case (and by code points when it is UTF-8).
std::unique_ptr<TRegEx> Pattern(const std::string& pattern) {
  const unsigned options = roCaseless | (Utf8IsValid(pattern) ? roUTF : roNone);
  return std::make_unique<TRegEx>(pattern, options);
}

}  // namespace

// Makes a pattern that matches `text` itself, such as "A\.B" for "A.B". Letters and digits stay
// bare because a backslash would give some of them a special meaning, and bytes from 0x80 up stay
// as they are so that UTF-8 sequences are not broken.
std::string RegExLiteral(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\0') {
      out += "\\x00";
    } else if (byte < 0x80 && !std::isalnum(byte)) {
      out += '\\';
      out += c;
    } else {
      out += c;
    }
  }
  return out;
}

// ---- TCRLList ----

TCRLList::~TCRLList() = default;

// Accepts a list in DER or PEM form, trying DER first. The size limit is the largest 32-bit int,
// because the length is cast to long and int for OpenSSL.
void TCRLList::Add(std::string_view acrl) {
  if (acrl.empty() || acrl.size() > 0x7FFFFFFF) throw ELDAP("Invalid certificate revocation list");
  const auto* der = reinterpret_cast<const unsigned char*>(acrl.data());
  X509_CRL* crl = d2i_X509_CRL(nullptr, &der, static_cast<long>(acrl.size()));
  if (!crl) {
    // Starts again from acrl.data(), since the DER attempt works on its own pointer, `der`.
    BIO* bio = BIO_new_mem_buf(acrl.data(), static_cast<int>(acrl.size()));
    if (bio) {
      crl = PEM_read_bio_X509_CRL(bio, nullptr, nullptr, nullptr);
      BIO_free(bio);
    }
  }
  if (!crl) throw ELDAP("Invalid certificate revocation list");
  FCRLList.emplace_back(crl);
}

X509_CRL* TCRLList::Items(int index) const {
  if (index < 0 || index >= Count()) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  }
  return FCRLList[static_cast<std::size_t>(index)].get();
}

std::string TCRLList::AsBytes(int index) const {
  X509_CRL* crl = Items(index);
  // With a null pointer OpenSSL allocates the buffer itself, which is why it is released with
  // OPENSSL_free below. The bytes are DER even when the list was added as PEM.
  unsigned char* out = nullptr;
  const int length = i2d_X509_CRL(crl, &out);
  if (length <= 0) return {};
  std::string bytes(reinterpret_cast<const char*>(out), static_cast<std::size_t>(length));
  OPENSSL_free(out);
  return bytes;
}

// ---- addresses ----

TDirectoryAddress ParseDirectoryAddress(std::string_view text) {
  // Takes a host, "host:636", or an IPv6 literal, which needs brackets when a port follows.
  // Without a port address.Port keeps its initial value, but a colon with nothing after it is
  // refused.
  TDirectoryAddress address;
  const std::string trimmed = Trim(text);
  std::string_view rest = trimmed;
  std::string_view port;
  if (!rest.empty() && rest.front() == '[') {
    const auto close = rest.find(']');
    if (close == std::string_view::npos) throw ELDAP("Invalid directory address: " + trimmed);
    address.Host = std::string(rest.substr(1, close - 1));
    rest = rest.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') throw ELDAP("Invalid directory address: " + trimmed);
      port = rest.substr(1);
      if (port.empty()) throw ELDAP("Invalid directory address: " + trimmed);
    }
  } else if (rest.find(':') != rest.rfind(':')) {
    address.Host = std::string(rest);  // an IPv6 literal without a port
  } else {
    const auto colon = rest.find(':');
    address.Host = std::string(rest.substr(0, colon));
    if (colon != std::string_view::npos) {
      port = rest.substr(colon + 1);
      if (port.empty()) throw ELDAP("Invalid directory address: " + trimmed);
    }
  }
  if (!port.empty()) {
    int value = 0;
    for (char c : port) {
      // Testing `value` before it is multiplied keeps a long run of digits from overflowing: it
      // never gets beyond 65535 * 10 + 9 = 655359.
      if (!IsDigit(c) || value > 65535) throw ELDAP("Invalid directory address: " + trimmed);
      value = value * 10 + (c - '0');
    }
    // Refuses port 0 and a last digit that took the number over the limit, such as 65536.
    if (value < 1 || value > 65535) throw ELDAP("Invalid directory address: " + trimmed);
    address.Port = value;
  }
  // Catches inputs such as ":389" and "[]", which get this far with no host.
  if (address.Host.empty()) throw ELDAP("Invalid directory address: " + trimmed);
  return address;
}

// ---- THicLdap ----

namespace {

struct TConfiguredDirectory {
  std::string Address;
  std::string BaseDN;
};

// Only the address is required; an empty base DN is passed on as it is.
TConfiguredDirectory ConfiguredDirectory() {
  TRef<IDirectoryConfig> config = FrameworkConfig()->DirectoryConfig();
  TConfiguredDirectory directory{Trim(config->GetAddress()), config->GetBaseDN()};
  if (directory.Address.empty()) throw ELDAP(kLdapNoDirectory);
  return directory;
}

}  // namespace

THicLdap::THicLdap() {
  const TConfiguredDirectory directory = ConfiguredDirectory();
  const TDirectoryAddress address = ParseDirectoryAddress(directory.Address);
  FBaseDN = directory.BaseDN;
  FConnection.BaseDN = FBaseDN;
  // The empty name and password make this an anonymous bind. A failure raises from the
  // constructor, so an existing THicLdap has had a successful open.
  FConnection.Open(address.Host, "", "", address.Port);
}

THicLdap::THicLdap(const std::string& address, const std::string& baseDN, int timeoutMs)
    : FBaseDN(baseDN) {
  if (Trim(address).empty()) throw ELDAP(kLdapNoDirectory);
  const TDirectoryAddress parsed = ParseDirectoryAddress(address);
  FConnection.BaseDN = baseDN;
  // Must be set before Open, which passes the time-out to the session.
  FConnection.TimeoutMs = timeoutMs;
  FConnection.Open(parsed.Host, "", "", parsed.Port);
}

THicLdap::~THicLdap() = default;

void THicLdap::Search(ldapentryList& results, const std::string& filter) {
  FConnection.Search(results, FBaseDN, filter, "sub");
}

void THicLdap::GetCertificatesForCN(const std::string& cn, IwltCertStorage* certificates) {
  // Checked before the search, so a missing storage costs no request to the server.
  HALYARD_ASSERT(certificates != nullptr, "Certificate storage not assigned");
  ldapentryList scratch;
  Search(scratch, Equality("cn", cn));
  GetCertificatesForEntries(scratch, certificates);
}

void THicLdap::GetCertificatesForEntries(const ldapentryList& entries,
                                         IwltCertStorage* certificates) {
  for (int i = 0; i < entries.Count(); ++i) GetCertificatesForEntry(*entries.GetEntry(i), certificates);
}

void THicLdap::GetCertificatesForEntry(const ldapEntry& entry, IwltCertStorage* certificates) {
  HALYARD_ASSERT(certificates != nullptr, "Certificate storage not assigned");
  // The ";binary" form is preferred and the plain name is only a fallback, so an entry with both
  // is read once. An entry with neither adds nothing and is no error.
  const ldapAttribute* attribute = entry.GetAttribute(std::string(kUserCertificate) + kBinary);
  if (!attribute) attribute = entry.GetAttribute(kUserCertificate);
  if (!attribute) return;
  for (const std::string& value : attribute->ValueList()) {
    TX509Cert certificate;
    if (!certificate.LoadFromBuffer(value)) {
      // The first unreadable value ends the reading; certificates added before it stay in the
      // storage.
      throw ELDAP("Invalid certificate in entry " + entry.DN());
    }
    certificates->Add(certificate, true);
  }
}

void THicLdap::GetCRLsForCN(const std::string& cn, TCRLList& crls) {
  ldapentryList scratch;
  Search(scratch, Equality("cn", cn));
  GetCRLsForEntries(scratch, crls);
}

void THicLdap::GetCRLsForEntries(const ldapentryList& entries, TCRLList& crls) {
  for (int i = 0; i < entries.Count(); ++i) GetCRLsForEntry(*entries.GetEntry(i), crls);
}

void THicLdap::GetCRLsForEntry(const ldapEntry& entry, TCRLList& crls) {
  // The results are ignored, because an entry may have either attribute, both or none.
  GetCRLsForEntryAttribute(entry, kAuthorityRevocationList, crls);
  GetCRLsForEntryAttribute(entry, kCertificateRevocationList, crls);
}

bool THicLdap::GetCRLsForEntryAttribute(const ldapEntry& entry, const std::string& attribute,
                                        TCRLList& crls) {
  // Here the plain name comes first and ";binary" is the fallback.
  const ldapAttribute* found = entry.GetAttribute(attribute);
  if (!found) found = entry.GetAttribute(attribute + kBinary);
  if (!found) return false;
  for (const std::string& value : found->ValueList()) {
    try {
      crls.Add(value);
    } catch (const ELDAP&) {
      // Raised anew because TCRLList does not know the entry, and the DN tells which one holds the
      // bad value.
      throw ELDAP("Invalid certificate revocation list in entry " + entry.DN());
    }
  }
  return found->Count() > 0;
}

void THicLdap::AddCriteria(const std::string& attribute, const std::string& value) {
  // The name goes into the filter unescaped, so characters such as parentheses must be kept out
  // here.
  if (!IsAttributeDescription(attribute)) throw ELDAP("Invalid attribute name: " + attribute);
  FSearchCriteria.push_back(Contains(attribute, value));
  // Rebuilt from all criteria each time: "Ann" on cn and then "Lee" on sn give
  // "(&(cn=*Ann*)(sn=*Lee*))", so an entry must meet every one.
  FSearchFilter = "(&";
  for (const std::string& term : FSearchCriteria) FSearchFilter += term;
  FSearchFilter += ")";
}

// FSearchResults is left alone, so results of earlier searches remain.
void THicLdap::ClearCriteria() {
  FSearchCriteria.clear();
  FSearchFilter.clear();
}

void THicLdap::SearchWithFilter() {
  // "(&)" is an AND of no terms, which is true for every entry, so without criteria the whole
  // subtree is asked for.
  Search(FSearchResults, FSearchFilter.empty() ? "(&)" : FSearchFilter);
}

void THicLdap::SearchWithStandardCriteria(const std::string& surname, const std::string& firstname,
                                          const std::string& initials,
                                          const std::string& pkiNumber) {
  ClearCriteria();
  // Stands when all four criteria are empty; otherwise AddCriteria replaces it. The filter is kept
  // afterwards, so a following SearchWithFilter uses it too.
  FSearchFilter = "(&)";
  for (const std::string* criterion : {&surname, &firstname, &initials, &pkiNumber}) {
    if (!criterion->empty()) AddCriteria("cn", *criterion);
  }
  ldapentryList scratch;
  Search(scratch, FSearchFilter);
  // Filtered apart first, so that a search that fails part-way adds nothing.
  ldapentryList matches;
  // The server matched each term anywhere in cn, so a first name could have been found in a
  // surname. This pass compares each term with its own part.
  FilterList(scratch, matches, surname, firstname, initials, pkiNumber);
  while (matches.Count() > 0) {
    // The DN is copied before Extract removes the pair that holds it. Each round takes the first
    // match, which keeps the order and ends when `matches` is empty.
    const std::string dn = matches.GetDN(0);
    FSearchResults.Append(dn, matches.Extract(matches.GetEntry(0)));
  }
}

// An empty criterion makes no pattern and so restricts nothing. The others must match the
// beginning of their part, and matching entries are copied, leaving `src` unchanged.
void THicLdap::FilterList(const ldapentryList& src, ldapentryList& filtered,
                          const std::string& surname, const std::string& firstname,
                          const std::string& initial, const std::string& pkiNo) {
  std::unique_ptr<TRegEx> surnameRe, firstnameRe, initialRe, pkiBeginRe, pkiEndRe;
  if (!surname.empty()) surnameRe = Pattern("^" + RegExLiteral(surname));
  if (!firstname.empty()) firstnameRe = Pattern("^" + RegExLiteral(firstname));
  if (!initial.empty()) initialRe = Pattern("^" + RegExLiteral(initial));
  if (!pkiNo.empty()) {
    pkiBeginRe = Pattern("^" + RegExLiteral(pkiNo));
    // The number may match at either end: "12" finds "1234" and "3412" but not "3124".
    pkiEndRe = Pattern(RegExLiteral(pkiNo) + "$");
  }
  for (int i = 0; i < src.Count(); ++i) {
    const ldapEntry& entry = *src.GetEntry(i);
    std::string s, f, in, pki;
    // Raises for an entry without a cn, or for one that ExtractName cannot split, and that ends
    // the whole filtering.
    ExtractName(entry.GetAttributeValue("cn", 0), s, f, in, pki);
    if (surnameRe && !surnameRe->IsMatch(s)) continue;
    if (firstnameRe && !firstnameRe->IsMatch(f)) continue;
    if (initialRe && !initialRe->IsMatch(in)) continue;
    if (pkiBeginRe && !pkiBeginRe->IsMatch(pki) && !pkiEndRe->IsMatch(pki)) continue;
    filtered.Append(src.GetDN(i), std::make_unique<ldapEntry>(entry));
  }
}

// Splits "Ann B Lee: 1234" into first name "Ann", initial "B", surname "Lee" and number "1234".
// The outputs are cleared first, so none keeps an old value.
void THicLdap::ExtractName(const std::string& cn, std::string& surname, std::string& firstname,
                           std::string& initial, std::string& pkiNumber) {
  surname.clear();
  firstname.clear();
  initial.clear();
  pkiNumber.clear();
  // A cn that ends in neither a digit nor a blank has no number part and is taken whole as the
  // surname.
  if (!cn.empty() && !IsDigit(cn.back()) && cn.back() != ' ') {
    surname = cn;
    return;
  }
  // The tail: blanks, digits, blanks, after the last colon.
  std::size_t pos = cn.size();
  while (pos > 0 && cn[pos - 1] == ' ') --pos;
  const std::size_t digitsEnd = pos;
  while (pos > 0 && IsDigit(cn[pos - 1])) --pos;
  pkiNumber = cn.substr(pos, digitsEnd - pos);
  while (pos > 0 && cn[pos - 1] == ' ') --pos;
  // The number must follow a colon, so "Ann Lee 12" raises, with all four outputs empty. The
  // digits themselves may be missing, as in "Lee: ".
  if (pos == 0 || cn[pos - 1] != ':') {
    pkiNumber.clear();
    throw Exception(kInvalidCNString);
  }
  // Takes the text before the colon, which is at pos - 1.
  const std::string name = Trim(std::string_view(cn).substr(0, pos - 1));
  const auto blank = name.find(' ');
  std::string rest = name;
  // The first word is the first name only when another word follows; a single word is the surname.
  if (blank != std::string::npos) {
    firstname = name.substr(0, blank);
    rest = name.substr(blank + 1);
  }
  // The last word is the surname and whatever lies between is the initial. Trim covers doubled
  // blanks: "Ann  Lee" leaves " Lee" here, giving surname "Lee" and an empty initial.
  const auto last = rest.rfind(' ');
  if (last != std::string::npos) {
    surname = Trim(std::string_view(rest).substr(last + 1));
    initial = Trim(std::string_view(rest).substr(0, last));
  } else {
    surname = rest;
  }
}

}  // namespace halyard
