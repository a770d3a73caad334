// The PKI service's validation, verification report and revocation lists.
#include <openssl/err.h>
#include <openssl/x509.h>

#include <algorithm>

#include "PKI/PKICRL.h"
#include "PKI/PKIExceptions.h"
#include "PKI/PKIService.h"
#include "PKI/PKIX509Certificate.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "util/ebTimeZone.h"

namespace halyard {

namespace {

// Decides whether an X509 certificate is acceptable to the key ring and keeps the revocation lists
// that take part in the decision. A certificate is first judged against the primary storage, then
// an allowance may excuse one shortcoming, and last the stored CRLs can still turn acceptance into
// refusal. The outcome leaves as a yes or no, with a log line on refusal, or as a report of check
// results. ImportCRL fills FCRLs, the list the revocation check reads. The methods call
// RequirePKILock first, so callers must already hold the PKI lock.
constexpr TPKI_KeyringSecurity_Options kAllowRootCA =
    PKISecurityOption(TPKI_KeyringSecurity_Option::pkiso_AllowRootCA);
constexpr TPKI_KeyringSecurity_Options kAllowUnknownCA =
    PKISecurityOption(TPKI_KeyringSecurity_Option::pkiso_AllowUnknownCA);
constexpr TPKI_KeyringSecurity_Options kAllowExpired =
    PKISecurityOption(TPKI_KeyringSecurity_Option::pkiso_allowExpired);

// Every attribute of `part` occurs, with the same type and value, in `whole`.
bool NameHoldsAll(const X509_NAME* whole, const X509_NAME* part) {
  // The test runs one way and ignores order: extra attributes in `whole` do no harm, one attribute
  // of `part` missing from `whole` fails it, and an empty `part` matches any name.
  for (int i = 0; i < X509_NAME_entry_count(part); ++i) {
    const X509_NAME_ENTRY* entry = X509_NAME_get_entry(part, i);
    const ASN1_OBJECT* type = X509_NAME_ENTRY_get_object(entry);
    const ASN1_STRING* value = X509_NAME_ENTRY_get_data(entry);
    bool found = false;
    for (int j = 0; j < X509_NAME_entry_count(whole) && !found; ++j) {
      const X509_NAME_ENTRY* other = X509_NAME_get_entry(whole, j);
      // ASN1_STRING_cmp compares the string type as well as the bytes, so the same letters held
      // once as PrintableString and once as UTF8String count as different.
      found = OBJ_cmp(X509_NAME_ENTRY_get_object(other), type) == 0 &&
              ASN1_STRING_cmp(X509_NAME_ENTRY_get_data(other), value) == 0;
    }
    if (!found) return false;
  }
  return true;
}

std::string SlashForm(const X509_NAME* name) {
  // Given a null buffer, OpenSSL allocates the text itself, so it has to go back through
  // OPENSSL_free after the copy. A failed call gives an empty string.
  char* text = X509_NAME_oneline(name, nullptr, 0);
  if (!text) return {};
  std::string result(text);
  OPENSSL_free(text);
  return result;
}

}  // namespace

TPKIValidation TPKIService::ValidateInKeyRing(X509* certificate, TDateTime moment) const {
  RequirePKILock();
  return ValidateAgainstStorage(FKeyIndex.PrimaryStorage(), certificate, moment);
}

// Starts from the storage's verdict, lets the allowances overrule it, and then asks the CRLs. A
// refusal is logged even when the caller does not want an exception, and the text is the same in
// both.
bool TPKIService::ValidateCertificate(X509* certificate, TPKI_KeyringSecurity_Options allowances,
                                      bool raiseOnFailure, TDateTime moment) {
  RequirePKILock();
  TPKIValidation validation = ValidateInKeyRing(certificate, moment);
  bool accepted = validation.Validity == cvOk;
  // Reasons is a set of bits and is compared as a whole: vrExpired alone can be excused, but
  // vrExpired together with vrInvalidSignature is not equal to vrExpired and stays refused. The
  // unknown CA test below works the same way.
  if (validation.Validity == cvInvalid && validation.Reasons == vrExpired &&
      (allowances & kAllowExpired))
    accepted = true;
  if (validation.Validity == cvSelfSigned && (allowances & kAllowRootCA)) accepted = true;
  if (validation.Validity == cvInvalid && validation.Reasons == vrUnknownCA &&
      (allowances & kAllowUnknownCA))
    accepted = true;
  // Runs after the allowances, so no allowance can excuse a revocation. The verdict is rewritten
  // here because the text below is built from it.
  if (accepted && !ValidateForCRLs(certificate)) {
    validation.Validity = cvInvalid;
    validation.Reasons |= vrRevoked;
    accepted = false;
  }
  if (accepted) return true;
  std::string text = PKIValidationText(certificate, validation);
  QDLogger().SendFmtMsg("X509 Cert Validation Failed. %s", {text});
  if (raiseOnFailure && !(allowances & kAllowRootCA)) {
    EPKISBBValidation failure("X509 Cert Validation Failed. " + text);
    failure.SetErrorcode(kPKICodeValidation);
    throw failure;
  }
  return false;
}

// Returns false only when a stored CRL of the certificate's issuer lists its serial number. A null
// certificate, an empty list or a list without that issuer gives true.
bool TPKIService::ValidateForCRLs(X509* certificate) const {
  RequirePKILock();
  if (!certificate) return true;
  const X509_NAME* issuer = X509_get_issuer_name(certificate);
  for (const TX509CRLRef& crl : FCRLs) {
    // The CRL's issuer may carry more attributes than the certificate names, but not fewer. Serial
    // numbers are unique only within one issuer, so lists of other issuers must be skipped.
    if (!NameHoldsAll(X509_CRL_get_issuer(crl.get()), issuer)) continue;
    X509_REVOKED* entry = nullptr;
    // OpenSSL returns 1 for a revoked serial, 0 for one not listed and 2 for an entry marked as
    // removed from the CRL; comparing with 1 keeps that last case from counting as revoked.
    if (X509_CRL_get0_by_serial(crl.get(), &entry,
                                const_cast<ASN1_INTEGER*>(X509_get0_serialNumber(certificate))) ==
        1)
      return false;
  }
  return true;
}

// Builds a report instead of a yes or no, without allowances. The result is null when the
// certificate is not a TPKIX509Certificate, since there is then no X509 handle to examine.
TRef<IPKICertificateVerification> TPKIService::VerifyCertificate(
    const TRef<IPKICertificate>& certificate) {
  RequirePKILock();
  auto* object = dynamic_cast<TPKIX509Certificate*>(certificate.get());
  if (!object) return nullptr;
  auto verification = MakeRef<TPKICertificateVerification>(certificate);
  X509* x509 = object->Handle();
  TPKIValidation validation = ValidateInKeyRing(x509, 0);
  bool accepted = validation.Validity == cvOk && ValidateForCRLs(x509);
  // A revocation is folded into the verdict as a reason, so that it reaches the report through the
  // reason table below like the other failures.
  if (validation.Validity == cvOk && !accepted) {
    validation.Validity = cvInvalid;
    validation.Reasons |= vrRevoked;
  }
  if (accepted) {
    verification->AddCheckResult(kCheckNotBefore, true, "", "");
    verification->AddCheckResult(kCheckNotAfter, true, "", "");
    verification->AddCheckResult(kCheckCertificateSignature, true, "", "");
    // An accepted certificate need not be stored itself. If it is not, the issuer and chain rows
    // are reported as failed although the date and signature rows pass.
    bool inKeyRing = FKeyIndex.FindStored(x509) != nullptr;
    verification->AddCheckResult(kCheckIssuer, inKeyRing, "", object->Issuer());
    verification->AddCheckResult(kCheckChain, inKeyRing, "", "");
    return verification;
  }
  const std::string issuer = object->Issuer();
  switch (validation.Validity) {
    case cvOk:
      verification->AddCheckResult(kCheckOtherValidationError, true, "Certificate is Valid", "");
      return verification;
    case cvSelfSigned:
      verification->AddCheckResult(kCheckIssuer, false, "Self Signed Certificate", "");
      return verification;
    case cvChainUnvalidated:
      verification->AddCheckResult(kCheckChain, false, "Chain Unvalidated", "");
      return verification;
    // The report stays empty here: a storage error says nothing about the certificate, so a reader
    // must not take an empty report for a pass.
    case cvStorageError:
      return verification;
    case cvInvalid:
      break;
  }
  // One row per reason, in the reasons' order: the check code, its message and whether the
  // issuer is the certificate the check concerns.
  static const struct {
    TSBCertificateValidityReason Reason;
    int Code;
    const char* Message;
    bool AboutIssuer;
  } kReasonChecks[] = {
      {vrBadData, kCheckOtherValidationError, "Bad Data in certificate", false},
      {vrRevoked, kCheckCRLRevocation, "", false},
      {vrNotYetValid, kCheckNotBefore, "", false},
      {vrExpired, kCheckNotAfter, "", false},
      {vrInvalidSignature, kCheckCertificateSignature, "", false},
      {vrUnknownCA, kCheckIssuer, "Unknown CA", true},
      {vrCAUnauthorized, kCheckIssuer, "CA Unauthorized", true},
      {vrCRLNotVerified, kCheckCRL, "CRL not verified", false},
      {vrOCSPNotVerified, kCheckOtherValidationError, "OCSP not verified", false},
      {vrIdentityMismatch, kCheckOtherValidationError, "Identity Mismatch", false},
      {vrNoKeyUsage, kCheckOtherValidationError, "No Key Usage", false},
      {vrBlocked, kCheckOtherValidationError, "Key Blocked", false},
      {vrFailure, kCheckOtherValidationError, "Key Failure", false},
      {vrChainLoop, kCheckChain, "Chain Loop", false},
      {vrWeakAlgorithm, kCheckOtherValidationError, "Weak Algorithm", false},
  };
  // Reasons are bits, so several rows can apply: vrExpired with vrUnknownCA adds a kCheckNotAfter
  // row and then a kCheckIssuer row that names the issuer.
  for (const auto& check : kReasonChecks)
    if (validation.Reasons & check.Reason)
      verification->AddCheckResult(check.Code, false, check.Message,
                                   check.AboutIssuer ? issuer : std::string());
  // Covers an invalid verdict whose reasons are empty or have no row in the table, so that it does
  // not end as an empty report.
  if (verification->Count() == 0)
    verification->AddCheckResult(kCheckUnknownValidationError, false,
                                 "Unknown Validation Failure - reason unspecified", "");
  return verification;
}

bool TPKIService::VerifyCertificateFast(const TRef<IPKICertificate>& certificate) {
  RequirePKILock();
  auto* object = dynamic_cast<TPKIX509Certificate*>(certificate.get());
  return object && ValidateCertificate(object->Handle(), 0, false);
}

bool TPKIService::VerifyCertificateFastAndIgnoreExpiredCRLandCert(
    const TRef<IPKICertificate>& certificate) {
  RequirePKILock();
  return VerifyCertificateFast(certificate);
}

// ---------------------------------------------------------------------------------------------
// Revocation lists

void TPKIService::ImportCRL(const TPKIBytes& bytes) {
  RequirePKILock();
  if (bytes.size() < 2) throw EPKIException("unable to load CRL - too small");
  TX509CRLRef crl =
      LoadCRL(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!crl) throw EPKIException("unable to load CRL");
  // Importing a CRL that is already held ends quietly, before anything is saved, audited or
  // notified.
  for (const TX509CRLRef& stored : FCRLs)
    if (X509_CRL_match(stored.get(), crl.get()) == 0) return;
  const X509_NAME* issuer = X509_CRL_get_issuer(crl.get());
  X509* ca = nullptr;
  // Takes the first CA certificate whose subject holds the CRL issuer's attributes; the signature
  // below is tested against that one alone.
  for (int i = 0; i < FKeyIndex.Count() && !ca; ++i) {
    X509* candidate = x509Cert(i);
    if (CertificateMatchesType(candidate, TCertificateType::ctCA) &&
        NameHoldsAll(X509_get_subject_name(candidate), issuer))
      ca = candidate;
  }
  if (!ca) throw EPKIException("keyring does not contain valid CA for CRL");
  {
    TPKILibraryScope scope;
    EVP_PKEY* key = X509_get0_pubkey(ca);
    if (!key || X509_CRL_verify(crl.get(), key) != 1) {
      // Empties OpenSSL's error queue for this thread, so a later call does not pick up the errors
      // of this failed check.
      ERR_clear_error();
      throw EPKIException("CRL has invalid signature for CA");
    }
  }
  // The change is made on a copy, which leaves FCRLs untouched until the new list is complete.
  std::vector<TX509CRLRef> crls = FCRLs;
  auto older = std::find_if(crls.begin(), crls.end(), [&](const TX509CRLRef& stored) {
    // Only a list of exactly the same issuer with an earlier issue date is replaced: a new April
    // list takes the place of the March one, while one dated the same day stays.
    return X509_NAME_cmp(X509_CRL_get_issuer(stored.get()), issuer) == 0 &&
           ASN1_TIME_compare(X509_CRL_get0_lastUpdate(stored.get()),
                             X509_CRL_get0_lastUpdate(crl.get())) < 0;
  });
  if (older != crls.end()) crls.erase(older);
  crls.push_back(crl);
  // Saved before it is taken over: a failed save leaves the CRLs in memory as on disk.
  crls.swap(FCRLs);
  // After the swap `crls` holds the previous list, so swapping again in the handler restores it
  // before the exception goes on.
  try {
    SaveCRLFile();
  } catch (...) {
    crls.swap(FCRLs);
    throw;
  }
  const ASN1_TIME* next = X509_CRL_get0_nextUpdate(crl.get());
  std::string nextText;
  // The next update is optional in a CRL; without it, or if it cannot be parsed, the audit line
  // shows an empty date. The parsed time is UTC, hence timegm before the change to local time.
  if (next) {
    struct tm parts {};
    if (ASN1_TIME_to_tm(next, &parts) == 1)
      nextText = DateTimeToStr(UTCToLocalTime(UnixToDateTime(timegm(&parts))));
  }
  // OpenSSL gives a null stack for a CRL without entries, and counting a null stack yields -1, so
  // null is turned into 0 here.
  STACK_OF(X509_REVOKED)* revoked = X509_CRL_get_REVOKED(crl.get());
  Audit("Import CRL", Format("Issuer RDN = \"%s\", Certs Revoked = %d, Next update = %s",
                             {SlashForm(issuer), revoked ? sk_X509_REVOKED_num(revoked) : 0,
                              nextText}));
  Notify();
}

TRef<IPKICRLs> TPKIService::CRLs() {
  RequirePKILock();
  // One object per stored CRL, in storage order; each holds its own reference, so later changes
  // of the key ring's lists do not show in it.
  TRef<TPKICRLs> list = MakeRef<TPKICRLs>();
  for (const TX509CRLRef& crl : FCRLs) list->AddCRL(MakeRef<TPKICRL>(crl.get()));
  return list;
}

bool TPKIService::FindCRL(const std::string& commonName) {
  RequirePKILock();
  // The common name must match exactly, including case.
  return std::any_of(FCRLs.begin(), FCRLs.end(), [&](const TX509CRLRef& crl) {
    return NameCommonName(X509_CRL_get_issuer(crl.get())) == commonName;
  });
}

}  // namespace halyard
