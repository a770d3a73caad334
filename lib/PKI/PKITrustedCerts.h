// The certificate authorities the program trusts out of the box, and the look-up of a signed
// message's signer among the certificates the message carries.
//
// The trusted CAs are a fixed table: which certificates, in which order, added to or removed from
// the key ring, with which allowances. The certificates themselves belong to the deployment: each
// row names a DER file that the administrator installs into the machine-wide folder
// <install prefix>/share/halyard/pki/trusted/ (writable by root only). Every start of the PKI
// service runs the table against its key ring, so new CAs arrive and retired ones go.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "PKI/PKIObjects.h"

typedef struct CMS_ContentInfo_st CMS_ContentInfo;
typedef struct CMS_SignerInfo_st CMS_SignerInfo;

namespace halyard {

class TPKIX509Certificate;

enum class TTrustedCertAction : std::uint8_t { Add, Remove };

// One row of the table: the DER file in the trusted folder, what it holds, whether the key ring
// gains or loses it, and the allowances the key ring validates it with.
struct TTrustedCertEntry {
  const char* FileName;
  const char* Description;
  TTrustedCertAction Action;
  TPKI_KeyringSecurity_Options Options;
};

inline constexpr std::size_t kTrustedCertCount = 15;

// The table in the order its rows are applied.
const std::array<TTrustedCertEntry, kTrustedCertCount>& TrustedCertificateTable();
// The rows' file names in table order.
std::vector<std::string> TrustedCertificateFileNames();

// The folder the DER files are read from: the installed folder, unless a test put another in
// place. An empty folder restores the installed one.
std::string TrustedCertificatesFolder();
void SetTrustedCertificatesFolder(const std::string& folder);

// Level-2 log messages for a row that is skipped; the value is the file's path.
inline constexpr const char* kTrustedCertMissing = "Trusted CA certificate file not found";
inline constexpr const char* kTrustedCertNotDER =
    "Trusted CA certificate file holds no DER certificate";
inline constexpr const char* kTrustedCertWritable =
    "Trusted CA certificate file or folder is writable by group or others";

// A callback of the PKI service: the certificate's bytes (valid for the call only), the index of
// its last byte (length minus one) and the allowances.
using TTrustedCertCallback = std::function<void(const std::uint8_t* data, std::size_t lastByteIndex,
                                                TPKI_KeyringSecurity_Options options)>;

// Calls `addCallback` or `removeCallback` for every row in table order with the row's first DER
// certificate (a file may hold more; the rest is not read). A row whose file is missing,
// unreadable, holds no DER certificate, or that group or others may write, is logged at level 2
// and skipped. An exception from a callback stops the sequence and reaches the caller.
void AddTrustedCertificates(const TTrustedCertCallback& addCallback,
                            const TTrustedCertCallback& removeCallback);

// The certificate named by the identifier of `signerId` (its subject key identifier, otherwise
// its issuer and serial number) among the certificates the verified message `verifier` carries:
// the first match, or null. The key ring is not searched.
TRef<TPKIX509Certificate> FindMessageCertificate(CMS_ContentInfo* verifier,
                                                 CMS_SignerInfo* signerId);

}  // namespace halyard
