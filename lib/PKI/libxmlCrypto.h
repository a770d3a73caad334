// W3C XML Signature and XML Encryption of elements held in libxml2: exclusive canonicalisation,
// SHA-1 digests, RSA PKCS#1 v1.5 signatures and key transport, AES-256 in CBC mode.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/ebInterface.h"

typedef struct evp_pkey_st EVP_PKEY;

namespace halyard {

class ILibxmlNode;
class IwltX509Certificate;

// The fixed algorithm suite's identifiers.
inline constexpr const char* kXmlEncElementType = "http://www.w3.org/2001/04/xmlenc#Element";
inline constexpr const char* kXmlEncAES256CBC = "http://www.w3.org/2001/04/xmlenc#aes256-cbc";
inline constexpr const char* kXmlEncRSA15 = "http://www.w3.org/2001/04/xmlenc#rsa-1_5";
inline constexpr const char* kXmlDSigNamespace = "http://www.w3.org/2000/09/xmldsig#";
inline constexpr const char* kXmlExcC14N = "http://www.w3.org/2001/10/xml-exc-c14n#";
inline constexpr const char* kXmlDSigRSASHA1 = "http://www.w3.org/2000/09/xmldsig#rsa-sha1";
inline constexpr const char* kXmlDSigSHA1 = "http://www.w3.org/2000/09/xmldsig#sha1";

// Class-level operations; no state. Every check raises EEncryptionError with its fixed text;
// malformed base64 raises the base64 error; nothing is written to the caller's elements by a
// failed Decrypt or Verify. The certificate handed back by Verify is not judged against any trust
// store: the caller judges it.
class TlibxmlCrypto {
 public:
  // Fills the caller's EncryptedKey element `key` and EncryptedData element `data` with
  // `cleartext` (its UTF-8 bytes) enciphered for the certificate's public key.
  static void Encrypt(const TRef<IwltX509Certificate>& x509Cert, const std::string& cleartext,
                      const TRef<ILibxmlNode>& key, const TRef<ILibxmlNode>& data);
  // The clear text of `data`, its key in `key` deciphered with the certificate's private key.
  static std::string Decrypt(const TRef<IwltX509Certificate>& x509Cert,
                             const TRef<ILibxmlNode>& key, const TRef<ILibxmlNode>& data);
  // Fills the caller's Signature element with a signature over the data elements, in order,
  // with the certificate's private key.
  static void Sign(const TRef<IwltX509Certificate>& x509Cert,
                   const std::vector<TRef<ILibxmlNode>>& data, const TRef<ILibxmlNode>& signature);
  // Raises when the signature does not hold over the data elements in this order; `x509Cert`
  // becomes a new certificate object holding the signer's certificate from the signature.
  static void Verify(TRef<IwltX509Certificate>& x509Cert,
                     const std::vector<TRef<ILibxmlNode>>& data, const TRef<ILibxmlNode>& signature);

  // RSA PKCS#1 v1.5 over the digest of method 1 MD5, 2 SHA-1, 3 SHA-256, 4 SHA-384, 5 SHA-512,
  // 6 RIPEMD-160; any other raises "unsupported signing method".
  static std::string SignBuffer(std::string_view buffer, int signingMethod, EVP_PKEY* key);
  // 0 when `signature` holds over `buffer` for the key; the same numbers, others meaning SHA-1.
  static int VerifyBuffer(std::string_view buffer, std::string_view signature, int signingMethod,
                          EVP_PKEY* key);
};

}  // namespace halyard
