// The private slapd of a test: configuration, slapadd, start, readiness and stop, each bounded.
#include "support/Slapd.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace halyard {

namespace {

using namespace std::chrono_literals;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Starts `argv` with its output in `outFile`; raises when it cannot be started.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& outFile) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
  return pid;
}

// Waits up to `limit` for `pid`; its exit status, or -1 after killing it when it did not end.
int WaitFor(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (done < 0) return -1;
    std::this_thread::sleep_for(10ms);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (fd >= 0) close(fd);
    throw std::runtime_error("no free port on 127.0.0.1");
  }
  close(fd);
  return ntohs(address.sin_port);
}

bool Accepts(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

}  // namespace

bool TSlapd::Installed() { return access(kSlapd, X_OK) == 0; }

TSlapd::TSlapd(const std::string& ldif, const std::vector<std::string>& extraConfig) {
  const std::string dir = FFolder.Path();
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
    for (const std::string& line : extraConfig) conf << line << "\n";
  }
  {
    std::ofstream data(FFolder.File("data.ldif"), std::ios::binary);
    data << "dn: " << kSuffix << "\nobjectClass: organization\no: Test\n\n" << ldif;
  }
  const std::string log = FFolder.File("slapd.log");
  const int added = WaitFor(Spawn({"/usr/sbin/slapadd", "-f", FFolder.File("slapd.conf"), "-l",
                                   FFolder.File("data.ldif")},
                                  log),
                            30s);
  if (added != 0) throw std::runtime_error("slapadd failed: " + ReadFile(log));
  for (int attempt = 0; attempt < 3 && FPid < 0; ++attempt) {
    FPort = FreePort();
    const std::string url = "ldap://127.0.0.1:" + std::to_string(FPort) + "/";
    FPid = Spawn({kSlapd, "-d", "0", "-f", FFolder.File("slapd.conf"), "-h", url}, log);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!Accepts(FPort)) {
      int status = 0;
      if (waitpid(FPid, &status, WNOHANG) == FPid) {
        FPid = -1;  // it ended (a port taken meanwhile): try another
        break;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        Stop();
        throw std::runtime_error("slapd not ready within 10 s: " + ReadFile(log));
      }
      std::this_thread::sleep_for(10ms);
    }
  }
  if (FPid < 0) throw std::runtime_error("slapd did not start: " + ReadFile(log));
}

TSlapd::~TSlapd() { Stop(); }

std::string TSlapd::Address() const { return "127.0.0.1:" + std::to_string(FPort); }

void TSlapd::Stop() {
  if (FPid < 0) return;
  kill(FPid, SIGTERM);
  WaitFor(FPid, 5s);
  FPid = -1;
}

}  // namespace halyard
