// PKI calls with one recovery step each: deciphering and enciphering that log in to a security
// token after a PIN prompt, or import a recipient's certificates from the HIC directory, and try
// once more; the directory import itself; and the copy of the key ring's CA certificates into a
// TLS certificate storage.
#pragma once

#include <string>

#include "PKI/IPKI.h"
#include "wlt/wltCertStorage.h"

namespace halyard {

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
