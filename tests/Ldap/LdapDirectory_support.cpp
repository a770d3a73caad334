// The test directory of the LDAP tests.
#include "LdapDirectory.h"

#include <gtest/gtest.h>

#include "support/net/DirectoryLdif.h"
#include "support/net/TestPKI.h"

namespace halyard {

std::string AllBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

// Jane Smith : 4711 and Jane Smith : 47110 share the beginning of their cn; Bob Jones's number
// holds 4711 inside, Al Ng's ends with it; the CA entry carries both revocation lists.
std::string TestDirectoryLdif() {
  using testnet::LdifBase64;
  using testnet::LdifPerson;
  const testnet::TTestPKI& pki = testnet::TTestPKI::Shared();
  std::string ldif;
  ldif += LdifPerson("p1", "Jane Smith : 4711", "Smith", {pki.Client().Der()});
  ldif += LdifPerson("p2", "Jane Smith : 47110", "Smith", {pki.Server().Der()});
  ldif += LdifPerson("p3", "Bob Jones : 123471199", "Jones");
  ldif += LdifPerson("p4", "Al Ng : 994711", "Ng");
  ldif += LdifPerson("p5", "Odd (Name) *x : 5", "Odd", {pki.Revoked().Der()});
  ldif += LdifPerson("p6", "Kim Smithers : 555", "Smithers");
  ldif += "dn: uid=ca,o=Test\nobjectClass: inetOrgPerson\nobjectClass: pkiCA\nuid: ca\n"
          "cn: Test CA : 1\nsn: CA\n"
          "certificateRevocationList;binary:: " + LdifBase64(pki.IntermediateCrlDer()) + "\n"
          "authorityRevocationList;binary:: " + LdifBase64(pki.RootCrlDer()) + "\n\n";
  return ldif;
}

std::unique_ptr<TSlapd> StartTestDirectory(const std::vector<std::string>& extraConfig) {
  if (!TSlapd::Installed()) return nullptr;
  return std::make_unique<TSlapd>(TestDirectoryLdif(), extraConfig);
}

}  // namespace halyard
