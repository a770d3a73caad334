// LDIF for the private test directory.
#include "support/net/DirectoryLdif.h"

#include <openssl/evp.h>

namespace halyard::testnet {

std::string LdifBase64(const std::string& bytes) {
  // EVP_EncodeBlock writes 4 characters for each started group of 3 bytes and then a NUL, hence
  // the extra byte: 4 input bytes need 8 + 1 = 9.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                     reinterpret_cast<const unsigned char*>(bytes.data()),
                                     static_cast<int>(bytes.size()));
  // The returned length leaves out the NUL, so this cuts it off.
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::string LdifPerson(const std::string& uid, const std::string& cn, const std::string& sn,
                       const std::vector<std::string>& certificateDers) {
  std::string ldif = "dn: uid=" + uid + ",o=Test\nobjectClass: inetOrgPerson\n";
  if (!certificateDers.empty()) ldif += "objectClass: pkiUser\n";
  ldif += "uid: " + uid + "\ncn: " + cn + "\nsn: " + sn + "\n";
  for (const std::string& der : certificateDers)
    ldif += "userCertificate;binary:: " + LdifBase64(der) + "\n";
  // The blank line ends the entry, so entries can be joined into one LDIF text.
  return ldif + "\n";
}

}  // namespace halyard::testnet
