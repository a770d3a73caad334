// A private LDAP directory for a test: OpenLDAP's slapd, started unprivileged from a scoped folder
// with a generated slapd.conf (core, cosine and inetorgperson schemas, an mdb database with the
// suffix "o=Test"), loaded first with slapadd, listening on 127.0.0.1 at a free port, and stopped
// by its pid when the object goes. No system directory is touched.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/ScopedFolder.h"

namespace halyard {

class TSlapd {
 public:
  static constexpr const char* kSlapd = "/usr/sbin/slapd";
  static constexpr const char* kSuffix = "o=Test";
  static constexpr const char* kRootDN = "cn=admin,o=Test";
  // The test directory's own administrator password; nothing outside the test uses it.
  static constexpr const char* kRootPassword = "test-directory-admin";

  // Whether the slapd program is there; the tests that need it skip with "slapd not installed"
  // only when it is not.
  static bool Installed();

  // Loads `ldif` (entries below "o=Test"; the suffix entry itself is added first) and starts the
  // server; `extraConfig` lines go into the database section (for example "limits * size=2").
  // Raises std::runtime_error, with the tool's output, when any step fails or the server is not
  // ready within a bounded wait.
  explicit TSlapd(const std::string& ldif, const std::vector<std::string>& extraConfig = {});
  ~TSlapd();
  TSlapd(const TSlapd&) = delete;
  TSlapd& operator=(const TSlapd&) = delete;

  int Port() const { return FPort; }
  // "127.0.0.1:<port>".
  std::string Address() const;
  // Stops the server now (also done by the destructor).
  void Stop();

 private:
  ScopedFolder FFolder{"slapd"};
  int FPort = 0;
  pid_t FPid = -1;
};

}  // namespace halyard
