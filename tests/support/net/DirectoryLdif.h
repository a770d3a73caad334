// LDIF for the private test directory (support/Slapd.h): base64 values and the entry of a person
// who publishes certificates, for the tests that load one.
#pragma once

#include <string>
#include <vector>

namespace halyard::testnet {

// Base64 of `bytes`, for an LDIF value written after "::".
std::string LdifBase64(const std::string& bytes);

// The entry "uid=<uid>,o=Test" of an inetOrgPerson with `cn` and `sn`; with certificates (DER) it
// is also a pkiUser with one "userCertificate;binary" value each, in order.
std::string LdifPerson(const std::string& uid, const std::string& cn, const std::string& sn,
                       const std::vector<std::string>& certificateDers = {});

}  // namespace halyard::testnet
