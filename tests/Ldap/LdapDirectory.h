// The test directory of the LDAP tests: people with certificates from the test PKI and a CA entry
// with its revocation lists, loaded into a private slapd.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/Slapd.h"

namespace halyard {

// LDIF of the people and the CA (see LdapDirectory_support.cpp for who is in it).
std::string TestDirectoryLdif();
// A slapd with TestDirectoryLdif() loaded, or null after GTEST_SKIP when slapd is not installed.
std::unique_ptr<TSlapd> StartTestDirectory(const std::vector<std::string>& extraConfig = {});
// Every byte value, 0 to 255, once.
std::string AllBytes();

}  // namespace halyard
