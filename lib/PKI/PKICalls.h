// PKI calls with one recovery step each: deciphering and enciphering that log in to a security
// token after a PIN prompt, or import a recipient's certificates from the HIC directory, and try
// once more; the directory import itself; and the copy of the key ring's CA certificates into a
// TLS certificate storage.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PKI/IPKI.h"
#include "wlt/wltCertStorage.h"

namespace halyard {

// Deciphers `input` with the PKI of GetPKI under the PKI lock (held through the prompt and the
// second attempt), with the options of the PKI settings; `signer` is emptied first and then names
// the signer (its common name). When the default key's token is not logged in, asks for the PIN
// naming the token's label, logs in and tries once more; with no token of the default key the
// first EPKITokenNotLoggedin is raised again. Every other failure reaches the caller unchanged.
// `signerCertificate` (when given) receives the signer's certificate as DER (empty when the PKI
// names the signer without one).
TPKIBytes PKIDecryptBytes(const TPKIBytes& input, std::string& signer, bool requireSignature,
                          std::vector<std::uint8_t>* signerCertificate = nullptr);
// The same for text.
std::string PKIDecryptString(const std::string& input, std::string& signer,
                             bool requireSignature,
                             std::vector<std::uint8_t>* signerCertificate = nullptr);
// Enciphers `input` for `recipient`, signed with `signingKey`, under the PKI lock. When the
// signing key's token is not logged in, asks for the PIN naming the signing key and logs in; when
// the recipient's encryption certificate is missing, imports it with LoadCertificateFromLdap;
// either way tries once more, and that outcome is the answer.
TPKIBytes PKIEncryptBytes(const TPKIBytes& input, const std::string& recipient,
                          const std::string& signingKey);
// Imports the certificates of `cn` from the HIC directory into the key ring: exactly two must be
// found. Any failure is logged ("Error Obtaining Certificates for", then the exception) and
// raised as EHL7FailedMethod "Error obtaining certificate (<cn>) from HIC LDAP server". Holds the
// PKI lock only around the imports (unless the caller holds it). Answers true.
bool LoadCertificateFromLdap(const std::string& cn);

// Adds every CA certificate of `source` (null: the PKI of GetPKI) to `storage`: those listed as
// CA whose IsCACertificate is exactly "Yes", in list order. One that cannot be exported or loaded
// is logged at level 2 ("Failed to load X.509 cert subject = %s") and skipped; a failure to list
// the certificates reaches the caller. Takes no lock of its own.
void AddPKICACertificatesToStorage(const TRef<IwltCertStorage>& storage,
                                   const TRef<IPKICertificatesAccess>& source = nullptr);
// Adds the one certificate of `der` to `storage` (no private key). Raises Exception "The
// certificate's data cannot be read" for bytes that are no certificate.
void AddDERCertificateToStorage(const std::vector<std::uint8_t>& der,
                                const TRef<IwltCertStorage>& storage);

}  // namespace halyard
