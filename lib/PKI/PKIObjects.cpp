// The shared PKI classes: name parsing, the certificate and CRL lists, the check-code tables and
// the verification result.
#include "PKI/PKIObjects.h"

#include "PKI/PKIExceptions.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"

namespace halyard {

namespace {

// Holds the plain data side of the PKI classes: splitting a distinguished name into its fields,
// index-checked lists, and the record of one certificate's verification. A verification collects
// results through AddCheckResult, which fills empty texts from the check-code table or the
// certificate, and the getters then read them back by position. Success and the expired CRL list
// are worked out from those results on first asking and kept, so the results have to be complete
// before either is read. Every read by position goes through ItemAt, which raises EListError
// outside the list.
struct TCheckCodeText {
  int code;
  const char* name;
  const char* description;
};

// The codes run from 0 to 10 and then jump to 100, so an entry is found by comparing its code and
// not by its position. The codes have to agree with the kCheck constants in the header.
constexpr TCheckCodeText kCheckCodes[] = {
    {0, "Not Before", "'Not Before' the Certificate's Start Date."},
    {1, "Not After", "'Not After' the Certificate's End Date."},
    {2, "CRL Current", "Is the Current CRL loaded within the Store"},
    {3, "Issuer Check",
     "The Check ensures that there is an Issuer for the Certificate or CRL. Similar to the Chain "
     "Check."},
    {4, "CRL Signature Check", "The Check ensures the CRL Signature is Correct."},
    {5, "Chain Check", "The Check verifies the Certificate Chain is complete."},
    {6, "Certificate Signature", "This Check ensures the Certificate Signature is Correct."},
    {7, "CRL Chain Check", "This check ensures that the CRL's certificate chain is correct."},
    {8, "CRL Revocation", "This check indicates that the Certificate was a member of the CRL."},
    {9, "CRL Check", "This indicates the Certificate is not in the CRL check."},
    {10, "Other SBB Validation Error", "This indicates there was a SBB Validation Error"},
    {100, "Unknown Validation Error", "This indicates there was an unknown Validation Error"},
};

// Returns a reference into the static table, which stays valid for the whole run. Both public text
// functions and AddCheckResult depend on the exception for a code without an entry.
const TCheckCodeText& CheckCodeText(int checkCode) {
  for (const TCheckCodeText& entry : kCheckCodes)
    if (entry.code == checkCode) return entry;
  throw EPKIInvalidVerifyCheckCode("Invalid Certificate Verification Check Code");
}

std::string ListIndexText(int index) {
  return "List index out of bounds (" + std::to_string(index) + ")";
}

// With three items, 0 to 2 are accepted while -1 and 3 raise. The sign is tested before the cast
// to an unsigned type. The reference points into the vector, so it lasts only until the vector
// next changes.
template <class T>
const T& ItemAt(const std::vector<T>& items, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= items.size())
    throw EListError(ListIndexText(index));
  return items[static_cast<std::size_t>(index)];
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void TPKINameManager::ReadPKIName(std::string_view pkiName) {
  FSubject = std::string(pkiName);
  // The optionals tell a field not yet seen from one seen empty, and the first occurrence wins:
  // "CN=,CN=Jo" leaves the common name empty.
  std::optional<std::string> cn, o, st;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = pkiName.find(',', start);
    std::string_view piece = pkiName.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    // Only the first "=" divides a piece, so a value may hold further ones. A piece without "=" is
    // dropped: "CN=Smith, Jo,O=Clinic" gives the common name "Smith" and the organisation
    // "Clinic".
    std::size_t equals = piece.find('=');
    if (equals != std::string_view::npos) {
      std::string name = Trim(piece.substr(0, equals));
      std::string value(piece.substr(equals + 1));
      if (SameText(name, "CN") && !cn)
        cn = Trim(value);
      else if (SameText(name, "O") && !o)
        o = Trim(value);
      else if (SameText(name, "ST") && !st)
        st = value;
    }
    // The test comes after the piece is handled, because the last piece has no comma behind it.
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  FCommonName = cn.value_or("");
  // For "Jo Bloggs:12345" the person name becomes "Jo Bloggs" and the identifier "12345".
  std::size_t colon = FCommonName.find(':');
  if (colon != std::string::npos) {
    FPersonName = Trim(std::string_view(FCommonName).substr(0, colon));
    FPKI_Identifier = Trim(std::string_view(FCommonName).substr(colon + 1));
  } else {
    FPersonName = FCommonName;
    // The object can be read into again, so an identifier from an earlier name must not survive.
    FPKI_Identifier.clear();
  }
  FOrganisation = o.value_or("");
  FState = st.value_or("");
}

// ---------------------------------------------------------------------------------------------

TRef<IPKICertificate> TPKIFreeCertificates::GetCertificate(int index) {
  return ItemAt(FItems, index);
}

int TPKIFreeCertificates::AddCertificate(const TRef<IPKICertificate>& certificate) {
  FItems.push_back(certificate);
  return static_cast<int>(FItems.size()) - 1;
}

void TPKIFreeCertificates::SetCertificate(int index, const TRef<IPKICertificate>& certificate) {
  // Called only for its range check; the element it returns is not used.
  ItemAt(FItems, index);
  FItems[static_cast<std::size_t>(index)] = certificate;
}

TRef<IPKICRL> TPKICRLs::GetCRL(int index) {
  return ItemAt(FItems, index);
}

int TPKICRLs::AddCRL(const TRef<IPKICRL>& crl) {
  FItems.push_back(crl);
  return static_cast<int>(FItems.size()) - 1;
}

// ---------------------------------------------------------------------------------------------

std::string VerifyCheckName(int checkCode) {
  return CheckCodeText(checkCode).name;
}

std::string VerifyCheckDescription(int checkCode) {
  return CheckCodeText(checkCode).description;
}

void TPKICertificateVerification::AddCheckResult(int checkCode, bool checkResult,
                                                 std::string_view message,
                                                 std::string_view certificateOrCRL) {
  // Looked up before anything is stored, so an unknown code raises and leaves the results as they
  // were.
  const TCheckCodeText& text = CheckCodeText(checkCode);
  TPKIVerifyCheckResult result;
  result.CheckCode = checkCode;
  result.CheckResult = checkResult;
  result.CheckName = text.name;
  result.CheckMessage = message.empty() ? std::string(text.description) : std::string(message);
  // With neither a text nor a certificate the field stays empty.
  if (!certificateOrCRL.empty())
    result.CertificateCRL = std::string(certificateOrCRL);
  else if (FCertificate)
    result.CertificateCRL = FCertificate->Subject();
  FResults.push_back(std::move(result));
}

const TPKIVerifyCheckResult& TPKICertificateVerification::Result(int index) const {
  return ItemAt(FResults, index);
}

std::string TPKICertificateVerification::GetCheckCertificateCRL(int index) {
  return Result(index).CertificateCRL;
}

int TPKICertificateVerification::GetCheckCode(int index) {
  return Result(index).CheckCode;
}

std::string TPKICertificateVerification::GetCheckDescription(int index) {
  // Takes the standard text of the code from the table, whereas GetCheckMessage gives the message
  // stored with the result.
  return VerifyCheckDescription(Result(index).CheckCode);
}

std::string TPKICertificateVerification::GetCheckMessage(int index) {
  return Result(index).CheckMessage;
}

std::string TPKICertificateVerification::GetCheckName(int index) {
  return Result(index).CheckName;
}

bool TPKICertificateVerification::GetCheckSuccess(int index) {
  return Result(index).CheckResult;
}

bool TPKICertificateVerification::Success() {
  // The optional separates "not asked yet" from a stored false. A result added after the first
  // call does not change the answer.
  if (!FSuccess) {
    bool all = !FResults.empty();
    for (const TPKIVerifyCheckResult& result : FResults) all = all && result.CheckResult;
    FSuccess = all;
  }
  return *FSuccess;
}

const std::vector<std::string>& TPKICertificateVerification::ExpiredCRLs() {
  // An empty list is a valid answer too, hence the optional around the vector. GetExpiredCRL and
  // ExpiredCRLCount share this one list, so their indexes and count agree.
  if (!FExpiredCRLs) {
    FExpiredCRLs.emplace();
    for (const TPKIVerifyCheckResult& result : FResults)
      if (!result.CheckResult &&
          (result.CheckCode == kCheckCRLCurrent || result.CheckCode == kCheckCRLChain))
        FExpiredCRLs->push_back(result.CertificateCRL);
  }
  return *FExpiredCRLs;
}

std::string TPKICertificateVerification::GetExpiredCRL(int index) {
  return ItemAt(ExpiredCRLs(), index);
}

int TPKICertificateVerification::ExpiredCRLCount() {
  return static_cast<int>(ExpiredCRLs().size());
}

}  // namespace halyard
