// What the CDA package and rendering tests share: zip archives written entry by entry with
// libzip (for layouts the package itself never writes), a small CDA document, signing
// certificates made at test time and a signer check against the test root alone.
#pragma once

#include <openssl/x509_vfy.h>
#include <zip.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Streams.h"
#include "support/TestHelpers.h"
#include "support/net/TestPKIKeyring.h"
#include "wlt/wltCertStorage.h"
#include "wlt/wltX509.h"

namespace halyard {

struct TZipEntryBytes {
  std::string Name;
  std::string Bytes;
};

// A zip holding the entries in order (a name ending in "/" is a folder), deflated.
inline std::string ZipOf(const std::vector<TZipEntryBytes>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* archive = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_source_keep(archive);
  zip_t* zip = zip_open_from_source(archive, ZIP_TRUNCATE, &error);
  for (const TZipEntryBytes& entry : entries) {
    if (!entry.Name.empty() && entry.Name.back() == '/') {
      zip_dir_add(zip, entry.Name.c_str(), ZIP_FL_ENC_UTF_8);
      continue;
    }
    zip_source_t* source = zip_source_buffer(zip, entry.Bytes.data(), entry.Bytes.size(), 0);
    zip_file_add(zip, entry.Name.c_str(), source, ZIP_FL_ENC_UTF_8);
  }
  zip_close(zip);
  std::string bytes;
  zip_source_open(archive);
  char buffer[65536];
  for (zip_int64_t count; (count = zip_source_read(archive, buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(count));
  zip_source_close(archive);
  zip_source_free(archive);
  zip_error_fini(&error);
  return bytes;
}

// A CDA document whose author carries an HPI-I.
inline std::string SmallCDADocument(
    const std::string& hpiiRoot = "1.2.36.1.2001.1003.0.8003619900015717",
    const std::string& body = "<text>Report</text>") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<ClinicalDocument xmlns=\"urn:hl7-org:v3\" "
         "xmlns:ext=\"http://ns.electronichealth.net.au/Ci/Cda/Extensions/3.0\">"
         "<title>Discharge summary</title><author><assignedAuthor><assignedPerson>"
         "<ext:asEntityIdentifier><ext:id assigningAuthorityName=\"HPI-I\" root=\"" +
         hpiiRoot +
         "\"/></ext:asEntityIdentifier></assignedPerson></assignedAuthor></author>"
         "<component><structuredBody><component><section><title>Findings</title>" +
         body + "</section></component></structuredBody></component></ClinicalDocument>";
}

// The signers of the signature tests: RSA keys (the signature method is RSA-SHA1), made once.
struct TCDASigners {
  std::unique_ptr<testnet::TTestCert> Root;
  std::unique_ptr<testnet::TTestCert> Trusted;
  std::unique_ptr<testnet::TTestCert> Expired;
  std::unique_ptr<testnet::TTestCert> OtherRoot;
  std::unique_ptr<testnet::TTestCert> Stranger;

  static const TCDASigners& Shared() {
    static const TCDASigners signers = [] {
      TCDASigners made;
      made.Root = testnet::IssueKeyringCert(
          {.CommonName = "CDA Test Root", .IsCA = true, .KeyUsage = "keyCertSign,cRLSign"},
          nullptr);
      made.Trusted = testnet::IssueKeyringCert(
          {.CommonName = "Dr Ann Approver", .RsaBits = 2048}, made.Root.get());
      made.Expired = testnet::IssueKeyringCert(
          {.CommonName = "Dr Old", .NotBeforeDays = -60, .NotAfterDays = -1, .RsaBits = 2048},
          made.Root.get());
      made.OtherRoot = testnet::IssueKeyringCert(
          {.CommonName = "Other Root", .IsCA = true, .KeyUsage = "keyCertSign,cRLSign"},
          nullptr);
      made.Stranger = testnet::IssueKeyringCert(
          {.CommonName = "Dr Stranger", .RsaBits = 2048}, made.OtherRoot.get());
      return made;
    }();
    return signers;
  }
};

inline TRef<IwltX509Certificate> SigningCertificate(const testnet::TTestCert& cert) {
  TX509Cert plain(cert.Cert.get(), cert.Key.get());
  return MakeRef<TwltInternalX509Certificate>(&plain);
}

// Trusts only the test root: "" for a good chain, else the reason the page shows.
inline std::string CheckSignerAgainstTestRoot(X509* signer) {
  X509_STORE* store = X509_STORE_new();
  X509_STORE_add_cert(store, TCDASigners::Shared().Root->Cert.get());
  X509_STORE_CTX* context = X509_STORE_CTX_new();
  X509_STORE_CTX_init(context, store, signer, nullptr);
  const bool good = X509_verify_cert(context) == 1;
  const int error = X509_STORE_CTX_get_error(context);
  X509_STORE_CTX_free(context);
  X509_STORE_free(store);
  if (good) return std::string();
  if (error == X509_V_ERR_CERT_HAS_EXPIRED) return "certificate expired";
  return "certificate not trusted";
}

}  // namespace halyard
