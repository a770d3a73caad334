// Client certificates for TLS connections, found by the common name of their subject among the
// certificates of a PKI certificate source (wlt/wltPKISource.h).
#pragma once

#include <string>

#include "wlt/wltCertStorage.h"
#include "wlt/wltPKISource.h"

namespace halyard {

// The issuer common names of the messaging service's own certification authorities contain this.
inline constexpr const char* kServiceCAIssuerMark = "Quandrel";

// The certificate, with its private key, whose subject common name equals `subject` (ASCII letters
// compared without case) among the signing certificates of `source` (null: the installed source);
// CA certificates and certificates without a private key are never chosen. Of several, those
// issued by the service's own CAs come first, then the later notBefore, then the later notAfter.
// Null when none qualifies. A failure is logged ("Failed to load X.509 cert subject = %s") and
// raised again.
TRef<IwltX509Certificate> LoadTLSCertificateBySubject(
    const std::string& subject, const TRef<IPKICertificateSource>& source = nullptr);

// The search behind it: fills `target` (with the key) and answers true when a certificate
// qualifies. An entry that cannot be read is logged and passed over.
bool FindCertificateBySubject(const std::string& subject, TX509Cert& target,
                              bool privateKeyRequired, const TRef<IPKICertificateSource>& source);

}  // namespace halyard
