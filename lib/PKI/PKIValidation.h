// Validation of a certificate against the key ring: OpenSSL's chain verification, its results
// mapped to the five validities and the reason set in one table, the validation text, and the
// chain walk over the key ring's certificates.
#pragma once

#include <string>
#include <vector>

#include "PKI/PKIKeyRingStorage.h"
#include "core/DateUtils.h"
#include "wlt/ssl/wltTLSNames.h"

namespace halyard {

// The verification security level of every key-ring validation, set explicitly instead of taken
// from openssl.cnf: level 0 is the lowest at which certificates and CA certificates signed with
// SHA-1 (site certificates of the messaging network) still verify. RSA keys below 1024 bits and
// MD5 signatures, which level 0 lets through, are refused by the verify callback (vrWeakAlgorithm).
inline constexpr int kPKIVerifySecurityLevel = 0;

struct TPKIValidation {
  TSBCertificateValidity Validity = cvOk;
  TSBCertificateValidityReasons Reasons = 0;
};

// One row of the table from an OpenSSL verification error to validity and reasons.
struct TPKIVerifyErrorRow {
  int Error;
  TSBCertificateValidity Validity;
  TSBCertificateValidityReasons Reasons;
};

// The row for an OpenSSL verification error; an error without a row of its own gives cvInvalid
// with vrFailure.
TPKIVerifyErrorRow PKIVerifyErrorRow(int error);

// Validates `certificate` at `moment` (UTC; 0: now) against the key ring's primary storage: the
// self-signed certificates there are the trust anchors, the others the intermediates. A
// certificate without faults is cvOk, or cvSelfSigned when it is self-signed itself; faults give
// the table's validity (cvInvalid unless a row says otherwise) and the union of their reasons.
// Revocation is not checked here.
TPKIValidation ValidateAgainstStorage(const std::vector<TKeyRingCertRef>& storage,
                                      X509* certificate, TDateTime moment);

// "Cert: <common name>" with the validity's text and each reason's text in order (the date
// reasons with the Not_Before or Not_After text of the certificate).
std::string PKIValidationText(X509* certificate, const TPKIValidation& validation);

// The chain of `certificate` through `storage`: the certificate, its issuer, the issuer's issuer
// and so on, ending at a self-signed certificate, at one whose issuer is not in the storage, or
// before a certificate already in the chain.
std::vector<X509*> BuildCertificateChain(const std::vector<TKeyRingCertRef>& storage,
                                         X509* certificate);

}  // namespace halyard
