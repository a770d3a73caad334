// The messaging server's side of enciphered traffic for the fake servers, on OpenSSL's CMS
// functions directly: opens a request signed around an envelope (base64 of DER) with the server's
// own key, and seals a reply the same way for the practice.
#pragma once

#include <string>

#include "support/net/TestPKI.h"

namespace halyard::testnet {

// The plain content of `base64Der` (signed data around enveloped data) deciphered with
// `recipient`'s key; `signerName` gets the signer's common name. Empty when it does not open.
std::string CmsOpen(const std::string& base64Der, const TTestCert& recipient,
                    std::string& signerName);

// Base64 of DER: `plain` enveloped for `recipient` (AES-256-CBC), signed by `signer` (SHA-256,
// the signer's certificate included).
std::string CmsSeal(const std::string& plain, const TTestCert& recipient, const TTestCert& signer);

}  // namespace halyard::testnet
