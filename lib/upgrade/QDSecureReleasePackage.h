// Signed release packages: a zip archive of payload files, a manifest "META" and detached CMS
// signatures "SIG\..." over it. A package is believed only when one signature verifies and its
// signer chains to the package root with the package-signing key purpose.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/Exception.h"
#include "wlt/ssl/wltTLSNames.h"

namespace halyard {

class IwltCertStorage;
class TStream;

inline constexpr const char* kNoSignaturesVerified = "No signatures verified";
inline constexpr const char* kVerifySignatureFailed = "Verify signature failed $%x";
inline constexpr const char* kNoValidSigner = "No valid signer";
inline constexpr const char* kNoValidSignerWith = "No valid signer - %s";
inline constexpr const char* kNoValidTimestamp = "No valid timestamp signature found";
inline constexpr const char* kUnableToVerifySignature =
    "Unable to verify signature \"%s\" in secure package";
inline constexpr const char* kErrorDecodingHash = "Error decoding %s hash to hex";
inline constexpr const char* kHashMismatch = "%s has for file %s does mismatch. Expecting %s got %s.";
inline constexpr const char* kPayloadWrongLength = "File \"%s\" payload wrong length";

// The largest manifest, signature or CRL entry read into memory, and the most signature entries
// a package may carry; payloads are hashed in blocks whatever their size.
inline constexpr std::size_t kMaxPackageEntryBytes = 1u << 20;
inline constexpr int kMaxPackageSignatures = 64;
// The most entries, and folder levels of an entry's name, a package may have: far past any
// release, and what keeps a package (which only a signer can make, but which is read before its
// signature is trusted) from holding the archive reader for long. Refused before anything else.
inline constexpr std::int64_t kMaxPackageEntries = 100000;
inline constexpr int kMaxPackageFolderLevels = 64;
inline constexpr const char* kPackageTooManyEntries =
    "The secure package holds %d entries, more than the %d allowed";
inline constexpr const char* kPackageTooDeep =
    "The secure package entry \"%s\" lies %d folder levels deep, more than the %d allowed";

// A new stream with a listed file's content, at its start; the verification frees it.
using TPackageFileProvider = std::function<std::unique_ptr<TStream>(const std::string& fileName)>;
// Told of every signature entry that fails; whatever it raises is swallowed.
using TPackageVerifyError = std::function<void(const std::string& message, const Exception& error)>;

// Verifies the package read from its start. `trusted` holds the trust anchors (the package root).
// With `checkFiles` every file the manifest lists must match its "SHA256" digest; `metaOut`
// (optional) receives the manifest at position 0; `checkTimestamp` requires a timestamp from a
// trusted authority on the accepted signature. Raises on any failure; writes nothing.
void VerifyPackage(TStream& stream, IwltCertStorage& trusted, const TPackageFileProvider& provider,
                   bool checkFiles, TStream* metaOut, const TPackageVerifyError& onError,
                   bool checkTimestamp);
void VerifyPackage(TStream& stream, IwltCertStorage& trusted, bool checkFiles, TStream* metaOut,
                   const TPackageVerifyError& onError, bool checkTimestamp);

// "bad data, revoked, …" of the flags set, in bit order, without the last ", "; "NIL" for none.
std::string ValidityReasonsToText(TSBCertificateValidityReasons reasons);

}  // namespace halyard
