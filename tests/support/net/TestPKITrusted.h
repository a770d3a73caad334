// A stand-in for the trusted CA certificates the administrator installs: a hierarchy made at test
// time with the shape of the real one (three roots and the CAs under them, with the real rows'
// validity dates, so the retired and the old ones are expired; the fourteenth file holds a second,
// self-signed certificate after the first), written as DER files into a scoped folder. The file
// names come from the caller (the PKI's table), so this helper stays below the PKI library.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/ScopedFolder.h"
#include "support/net/TestPKI.h"

namespace halyard::testnet {

// One row's file: the certificate it starts with and, for the fourteenth, the one after it.
struct TTrustedStandIn {
  std::string FileName;
  std::unique_ptr<TTestCert> Cert;
  std::unique_ptr<TTestCert> Extra;
  // The file's bytes: the certificate's DER, followed by the extra certificate's DER if any.
  std::string FileBytes() const;
};

class TTrustedStandIns {
 public:
  inline static constexpr std::size_t kRows = 15;

  // Makes every row's certificates and writes the files (mode 0644) into a new folder (mode
  // 0755). `fileNames`: the table's file names in table order, kRows of them.
  explicit TTrustedStandIns(const std::vector<std::string>& fileNames);

  const std::string& Folder() const { return FFolder.Path(); }
  // Row `number`, counted from 1 as the table counts.
  const TTrustedStandIn& Row(std::size_t number) const;
  std::string Path(std::size_t number) const;
  // Deletes or replaces a row's file (tests of missing and damaged files).
  void RemoveFile(std::size_t number) const;
  void WriteFile(std::size_t number, std::string_view bytes) const;

 private:
  ScopedFolder FFolder;
  std::vector<TTrustedStandIn> FRows;
};

}  // namespace halyard::testnet
