// Certificate validation against the key ring.
#include "PKI/PKIValidation.h"

#include <openssl/err.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <array>
#include <memory>

#include "PKI/PKIKeyRingFile.h"
#include "PKI/PKIX509Certificate.h"
#include "wlt/wltX509.h"

namespace halyard {

namespace {

// OpenSSL's verification errors as validity and reasons. Every error the callback sees passes
// through this table.
constexpr std::array kVerifyErrors = {
    TPKIVerifyErrorRow{X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT, cvSelfSigned, 0},
    TPKIVerifyErrorRow{X509_V_ERR_CERT_HAS_EXPIRED, cvInvalid, vrExpired},
    TPKIVerifyErrorRow{X509_V_ERR_CERT_NOT_YET_VALID, cvInvalid, vrNotYetValid},
    TPKIVerifyErrorRow{X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD, cvInvalid, vrBadData},
    TPKIVerifyErrorRow{X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD, cvInvalid, vrBadData},
    TPKIVerifyErrorRow{X509_V_ERR_INVALID_EXTENSION, cvInvalid, vrBadData},
    TPKIVerifyErrorRow{X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT, cvInvalid, vrUnknownCA},
    TPKIVerifyErrorRow{X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY, cvInvalid, vrUnknownCA},
    TPKIVerifyErrorRow{X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE, cvInvalid, vrUnknownCA},
    TPKIVerifyErrorRow{X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN, cvInvalid, vrUnknownCA},
    TPKIVerifyErrorRow{X509_V_ERR_CERT_UNTRUSTED, cvInvalid, vrUnknownCA},
    TPKIVerifyErrorRow{X509_V_ERR_CERT_SIGNATURE_FAILURE, cvInvalid, vrInvalidSignature},
    TPKIVerifyErrorRow{X509_V_ERR_UNABLE_TO_DECRYPT_CERT_SIGNATURE, cvInvalid, vrInvalidSignature},
    TPKIVerifyErrorRow{X509_V_ERR_UNABLE_TO_DECODE_ISSUER_PUBLIC_KEY, cvInvalid,
                       vrInvalidSignature},
    TPKIVerifyErrorRow{X509_V_ERR_INVALID_CA, cvInvalid, vrCAUnauthorized},
    TPKIVerifyErrorRow{X509_V_ERR_PATH_LENGTH_EXCEEDED, cvInvalid, vrCAUnauthorized},
    TPKIVerifyErrorRow{X509_V_ERR_KEYUSAGE_NO_CERTSIGN, cvInvalid, vrCAUnauthorized},
    TPKIVerifyErrorRow{X509_V_ERR_INVALID_PURPOSE, cvInvalid, vrNoKeyUsage},
    TPKIVerifyErrorRow{X509_V_ERR_CERT_REVOKED, cvInvalid, vrRevoked},
    TPKIVerifyErrorRow{X509_V_ERR_UNABLE_TO_GET_CRL, cvInvalid, vrCRLNotVerified},
    TPKIVerifyErrorRow{X509_V_ERR_CRL_SIGNATURE_FAILURE, cvInvalid, vrCRLNotVerified},
    TPKIVerifyErrorRow{X509_V_ERR_CERT_REJECTED, cvInvalid, vrBlocked},
    TPKIVerifyErrorRow{X509_V_ERR_CA_MD_TOO_WEAK, cvInvalid, vrWeakAlgorithm},
    TPKIVerifyErrorRow{X509_V_ERR_CA_KEY_TOO_SMALL, cvInvalid, vrWeakAlgorithm},
    TPKIVerifyErrorRow{X509_V_ERR_EE_KEY_TOO_SMALL, cvInvalid, vrWeakAlgorithm},
    TPKIVerifyErrorRow{X509_V_ERR_CERT_CHAIN_TOO_LONG, cvChainUnvalidated, vrChainLoop},
    TPKIVerifyErrorRow{X509_V_ERR_STORE_LOOKUP, cvStorageError, vrFailure},
    TPKIVerifyErrorRow{X509_V_ERR_OUT_OF_MEM, cvStorageError, vrFailure},
};

// Which validity wins when several errors are met: the storage and chain faults over plain
// invalidity, invalidity over the self-signed notice.
int Rank(TSBCertificateValidity validity) {
  switch (validity) {
    case cvOk:
      return 0;
    case cvSelfSigned:
      return 1;
    case cvInvalid:
      return 2;
    case cvChainUnvalidated:
      return 3;
    case cvStorageError:
      return 4;
  }
  return 2;
}

struct TCollect {
  TSBCertificateValidity Validity = cvOk;
  TSBCertificateValidityReasons Reasons = 0;
  void Add(int error) {
    TPKIVerifyErrorRow row = PKIVerifyErrorRow(error);
    Reasons |= row.Reasons;
    TSBCertificateValidity validity = row.Validity;
    // An invalid certificate stays invalid though it is also self-signed.
    if (validity == cvSelfSigned && Reasons != 0) validity = cvInvalid;
    if (Validity == cvSelfSigned && Reasons != 0) Validity = cvInvalid;
    if (Rank(validity) > Rank(Validity)) Validity = validity;
  }
};

int CollectIndex() {
  static const int index = X509_STORE_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

int CollectErrors(int ok, X509_STORE_CTX* context) {
  auto* collect = static_cast<TCollect*>(X509_STORE_CTX_get_ex_data(context, CollectIndex()));
  if (!collect) return 1;
  // Weak keys and MD5 signatures pass the security level kept for the SHA-1 chains.
  if (const int weakness = X509WeaknessError(context); weakness != X509_V_OK)
    collect->Add(weakness);
  if (!ok) collect->Add(X509_STORE_CTX_get_error(context));
  return 1;  // go on: every fault of the chain is wanted
}

bool IsSelfSigned(X509* certificate) {
  return (X509_get_extension_flags(certificate) & EXFLAG_SS) != 0;
}

}  // namespace

TPKIVerifyErrorRow PKIVerifyErrorRow(int error) {
  for (const TPKIVerifyErrorRow& row : kVerifyErrors)
    if (row.Error == error) return row;
  return {error, cvInvalid, vrFailure};
}

TPKIValidation ValidateAgainstStorage(const std::vector<TKeyRingCertRef>& storage,
                                      X509* certificate, TDateTime moment) {
  if (!certificate) return {cvInvalid, vrBadData};
  TPKILibraryScope scope;
  std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> trusted(X509_STORE_new(),
                                                                   &X509_STORE_free);
  struct TStackFree {
    void operator()(STACK_OF(X509) * stack) const { sk_X509_free(stack); }
  };
  std::unique_ptr<STACK_OF(X509), TStackFree> untrusted(sk_X509_new_null());
  std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> context(X509_STORE_CTX_new(),
                                                                          &X509_STORE_CTX_free);
  if (!trusted || !untrusted || !context) return {cvStorageError, vrFailure};
  for (const TKeyRingCertRef& cert : storage) {
    if (IsSelfSigned(cert->Certificate()))
      X509_STORE_add_cert(trusted.get(), cert->Certificate());
    else
      sk_X509_push(untrusted.get(), cert->Certificate());
  }
  ERR_clear_error();
  if (X509_STORE_CTX_init(context.get(), trusted.get(), certificate, untrusted.get()) != 1)
    return {cvStorageError, vrFailure};
  X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(context.get());
  X509_VERIFY_PARAM_set_auth_level(param, kPKIVerifySecurityLevel);
  X509_VERIFY_PARAM_set_flags(param, X509_V_FLAG_CHECK_SS_SIGNATURE);
  if (moment != 0) X509_VERIFY_PARAM_set_time(param, static_cast<time_t>(DateTimeToUnix(moment)));
  TCollect collect;
  X509_STORE_CTX_set_ex_data(context.get(), CollectIndex(), &collect);
  X509_STORE_CTX_set_verify_cb(context.get(), CollectErrors);
  const int verified = X509_verify_cert(context.get());
  if (verified != 1 && collect.Validity == cvOk && collect.Reasons == 0)
    collect.Add(X509_STORE_CTX_get_error(context.get()));
  ERR_clear_error();
  TPKIValidation result{collect.Validity, collect.Reasons};
  if (result.Validity == cvOk && result.Reasons == 0 && IsSelfSigned(certificate))
    result.Validity = cvSelfSigned;
  if (result.Validity == cvOk && result.Reasons != 0) result.Validity = cvInvalid;
  return result;
}

std::string PKIValidationText(X509* certificate, const TPKIValidation& validation) {
  TPKIX509Certificate cert(certificate, false);
  std::string text = "Cert: " + cert.CommonName();
  switch (validation.Validity) {
    case cvOk:
      text += " (Ok)";
      break;
    case cvSelfSigned:
      text += " SelfSigned)";
      break;
    case cvInvalid:
      text += " (Invalid)";
      break;
    case cvStorageError:
      text += " (StorageError)";
      break;
    case cvChainUnvalidated:
      text += " (ChainUnvalidated)";
      break;
  }
  const TSBCertificateValidityReasons reasons = validation.Reasons;
  if (reasons & vrBadData) text += " bad data.";
  if (reasons & vrRevoked) text += " revoked.";
  if (reasons & vrNotYetValid) text += " not yet valid. (" + cert.Not_Before() + ")";
  if (reasons & vrExpired) text += " expired. (" + cert.Not_After() + ")";
  if (reasons & vrInvalidSignature) text += " invalid signature.";
  if (reasons & vrUnknownCA) text += " unknown CA.";
  if (reasons & vrCAUnauthorized) text += " CA unauthorized.";
  if (reasons & vrCRLNotVerified) text += " CRL not verified.";
  if (reasons & vrOCSPNotVerified) text += " OCSP not verified.";
  if (reasons & vrIdentityMismatch) text += " identity mismatch.";
  if (reasons & vrNoKeyUsage) text += " no key usage.";
  if (reasons & vrBlocked) text += " blocked.";
  if (reasons & vrFailure) text += " failure.";
  if (reasons & vrChainLoop) text += " chain loop.";
  return text;
}

std::vector<X509*> BuildCertificateChain(const std::vector<TKeyRingCertRef>& storage,
                                         X509* certificate) {
  std::vector<X509*> chain;
  X509* current = certificate;
  while (current) {
    chain.push_back(current);
    if (IsSelfSigned(current)) break;
    X509* issuer = nullptr;
    for (const TKeyRingCertRef& cert : storage) {
      X509* candidate = cert->Certificate();
      bool seen = std::any_of(chain.begin(), chain.end(),
                              [&](X509* link) { return X509_cmp(link, candidate) == 0; });
      if (!seen && X509_check_issued(candidate, current) == X509_V_OK) {
        issuer = candidate;
        break;
      }
    }
    current = issuer;
  }
  ERR_clear_error();
  return chain;
}

}  // namespace halyard
