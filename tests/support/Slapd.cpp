// The private slapd of a test: configuration, slapadd, start, readiness and stop, each bounded.
#include "support/Slapd.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "support/TestServerProcess.h"

namespace halyard {

using namespace std::chrono_literals;

// Builds a throwaway LDAP server: the constructor writes the configuration and entries into the
// scoped folder, loads them with slapadd, then starts slapd and polls its port until it accepts.
// FPid carries the state: it is -1 while no server runs, and Stop puts it back to -1, so a test
// may stop the server before the destructor does.
bool TSlapd::Installed() {
  return access(kSlapd, X_OK) == 0;
}

TSlapd::TSlapd(const std::string& ldif, const std::vector<std::string>& extraConfig) {
  const std::string dir = FFolder.Path();
  // The mdb backend does not create its own directory, so it must exist before slapadd runs.
  mkdir((dir + "/db").c_str(), 0700);
  {
    std::ofstream conf(FFolder.File("slapd.conf"));
    conf << "include /etc/ldap/schema/core.schema\n"
            "include /etc/ldap/schema/cosine.schema\n"
            "include /etc/ldap/schema/inetorgperson.schema\n"
            "modulepath /usr/lib/ldap\n"
            "moduleload back_mdb\n"
         << "pidfile " << dir << "/slapd.pid\n"
         << "database mdb\n"
            "maxsize 10485760\n"
         << "suffix \"" << kSuffix << "\"\n"
         << "rootdn \"" << kRootDN << "\"\n"
         << "rootpw " << kRootPassword << "\n"
         << "directory " << dir << "/db\n";
    // These follow the "database mdb" line, so slapd reads them as settings of that database
    // rather than global ones.
    for (const std::string& line : extraConfig) conf << line << "\n";
  }
  {
    std::ofstream data(FFolder.File("data.ldif"), std::ios::binary);
    data << "dn: " << kSuffix << "\nobjectClass: organization\no: Test\n\n" << ldif;
  }
  const std::string log = FFolder.File("slapd.log");
  const int added = WaitForTestProcess(
      SpawnTestProcess(
          {"/usr/sbin/slapadd", "-f", FFolder.File("slapd.conf"), "-l", FFolder.File("data.ldif")},
          log),
      30s);
  if (added != 0) throw std::runtime_error("slapadd failed: " + ReadTestFile(log));
  for (int attempt = 0; attempt < 3 && FPid < 0; ++attempt) {
    FPort = FreeLoopbackPort();
    const std::string url = "ldap://127.0.0.1:" + std::to_string(FPort) + "/";
    // With -d, even at level 0, slapd stays in the foreground instead of detaching, so FPid
    // remains the server's own pid for waitpid and kill.
    FPid = SpawnTestProcess({kSlapd, "-d", "0", "-f", FFolder.File("slapd.conf"), "-h", url}, log);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!LoopbackPortAccepts(FPort)) {
      int status = 0;
      if (waitpid(FPid, &status, WNOHANG) == FPid) {
        FPid = -1;  // it ended (a port taken meanwhile): try another
        break;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        // A constructor that throws gets no destructor call, so the child must be ended here.
        Stop();
        throw std::runtime_error("slapd not ready within 10 s: " + ReadTestFile(log));
      }
      std::this_thread::sleep_for(10ms);
    }
  }
  if (FPid < 0) throw std::runtime_error("slapd did not start: " + ReadTestFile(log));
}

TSlapd::~TSlapd() {
  Stop();
}

std::string TSlapd::Address() const {
  return "127.0.0.1:" + std::to_string(FPort);
}

void TSlapd::Stop() {
  if (FPid < 0) return;
  kill(FPid, SIGTERM);
  WaitForTestProcess(FPid, 5s);
  FPid = -1;
}

}  // namespace halyard
