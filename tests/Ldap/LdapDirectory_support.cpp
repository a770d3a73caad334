// The test directory of the LDAP tests.
#include "LdapDirectory.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "support/net/TestPKI.h"

namespace halyard {

std::string AllBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

std::string LdifBase64(const std::string& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                     reinterpret_cast<const unsigned char*>(bytes.data()),
                                     static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(length));
  return out;
}

namespace {

std::string Person(const std::string& uid, const std::string& cn, const std::string& sn,
                   const std::string& certificateDer) {
  std::string ldif = "dn: uid=" + uid + ",o=Test\nobjectClass: inetOrgPerson\n";
  if (!certificateDer.empty()) ldif += "objectClass: pkiUser\n";
  ldif += "uid: " + uid + "\ncn: " + cn + "\nsn: " + sn + "\n";
  if (!certificateDer.empty()) ldif += "userCertificate;binary:: " + LdifBase64(certificateDer) + "\n";
  return ldif + "\n";
}

}  // namespace

// Jane Smith : 4711 and Jane Smith : 47110 share the beginning of their cn; Bob Jones's number
// holds 4711 inside, Al Ng's ends with it; the CA entry carries both revocation lists.
std::string TestDirectoryLdif() {
  const testnet::TTestPKI& pki = testnet::TTestPKI::Shared();
  std::string ldif;
  ldif += Person("p1", "Jane Smith : 4711", "Smith", pki.Client().Der());
  ldif += Person("p2", "Jane Smith : 47110", "Smith", pki.Server().Der());
  ldif += Person("p3", "Bob Jones : 123471199", "Jones", "");
  ldif += Person("p4", "Al Ng : 994711", "Ng", "");
  ldif += Person("p5", "Odd (Name) *x : 5", "Odd", pki.Revoked().Der());
  ldif += Person("p6", "Kim Smithers : 555", "Smithers", "");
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
