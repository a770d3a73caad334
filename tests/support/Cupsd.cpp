// The private cupsd of a test: folders, configuration, start, readiness, tools and stop.
#include "support/Cupsd.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "support/TestServerProcess.h"

namespace halyard {

namespace {

// Builds a private cupsd in a folder of its own, runs it as a child process and talks to it over a
// local socket. The constructor lays out the folder, links the programs, writes both configuration
// files and returns only once the socket accepts a connection. From then on FPid holds the child's
// id; -1 means there is no child to signal or reap. RunTool points a client at the same socket,
// WaitForJobsDone polls through RunTool, and Stop, which the destructor also calls, ends the
// child.
constexpr const char* kSystemServerBin = "/usr/lib/cups";

// A socket file not yet there or a refused connection gives false, so the constructor can poll
// this from the moment cupsd is spawned.
bool SocketAccepts(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The zeroed struct and the length less one keep the path NUL-terminated.
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);
  return ok;
}

void WriteTextFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

bool TCupsd::Installed() {
  return ::access(kCupsd, X_OK) == 0;
}

TCupsd::TCupsd(const std::vector<std::pair<std::string, std::string>>& backends,
               const std::vector<std::string>& jobEnvironment)
    : TCupsd(backends, TOptions{jobEnvironment, {}, false}) {}

// When this body throws, ~TCupsd does not run, so a child still alive has to be stopped before the
// throw; FFolder is already built and is destroyed either way.
TCupsd::TCupsd(const std::vector<std::pair<std::string, std::string>>& backends,
               const TOptions& options) {
  const std::vector<std::string>& jobEnvironment = options.JobEnvironment;
  namespace fs = std::filesystem;
  const std::string root = FFolder.Path();
  // Filters and backends of another user ("lp") must reach the folder.
  ::chmod(root.c_str(), 0755);
  for (const char* folder :
       {"conf", "spool", "spool/tmp", "cache", "state", "log", "bin", "bin/backend"})
    fs::create_directories(FFolder.File(folder));
  ::chmod(FFolder.File("spool/tmp").c_str(), 01777);
  // The server's own program folder: the system's filters and helpers, and the test's backends
  // beside the system's.
  for (const fs::directory_entry& entry : fs::directory_iterator(kSystemServerBin)) {
    const std::string name = entry.path().filename().string();
    // "backend" stays a real folder: a link here would put the test's backends into the system's
    // own folder.
    if (name != "backend") fs::create_directory_symlink(entry.path(), FFolder.File("bin/" + name));
  }
  for (const fs::directory_entry& entry :
       fs::directory_iterator(std::string(kSystemServerBin) + "/backend"))
    fs::create_symlink(entry.path(),
                       FFolder.File("bin/backend/" + entry.path().filename().string()));
  const bool asRoot = ::geteuid() == 0;
  // A scheme must differ from the system's backend names and from the other schemes, since both
  // the copy and the link throw when the name is taken.
  for (const auto& [scheme, program] : backends) {
    const std::string installed = FFolder.File("bin/backend/" + scheme);
    // Copied because chmod follows links: on a link, the 0700 would land on the test's own
    // program.
    if (options.BackendsAsRoot && asRoot) {
      fs::copy_file(program, installed);
      ::chmod(installed.c_str(), 0700);
    } else {
      fs::create_symlink(program, installed);
    }
  }

  std::string files =
      "FileDevice Yes\n"
      "ServerBin " +
      FFolder.File("bin") +
      "\n"
      "DataDir /usr/share/cups\n"
      "CacheDir " +
      FFolder.File("cache") +
      "\n"
      "StateDir " +
      FFolder.File("state") +
      "\n"
      "RequestRoot " +
      FFolder.File("spool") +
      "\n"
      "TempDir " +
      FFolder.File("spool/tmp") +
      "\n"
      "ErrorLog " +
      FFolder.File("log/error_log") +
      "\n"
      "AccessLog " +
      FFolder.File("log/access_log") +
      "\n"
      "PageLog " +
      FFolder.File("log/page_log") +
      "\n"
      "Printcap " +
      FFolder.File("printcap") +
      "\n"
      "ServerKeychain " +
      FFolder.File("state/ssl") + "\n";
  // Only a root server can switch to another user, so without root these lines are left out.
  files += asRoot ? "User lp\nGroup lp\nSystemGroup root\n" : "";
  for (const std::string& entry : jobEnvironment) {
    // Split at the first '=', so "A=b=c" becomes "SetEnv A b=c"; an entry needs its '='.
    const std::size_t equals = entry.find('=');
    files += "SetEnv " + entry.substr(0, equals) + " " + entry.substr(equals + 1) + "\n";
  }
  WriteTextFile(FFolder.File("conf/cups-files.conf"), files);

  const std::string log = FFolder.File("log/start.log");
  // Another process can take the free port before cupsd binds it, so each of up to three attempts
  // picks a new port, rewrites cupsd.conf and gets its own 10 s.
  for (int attempt = 0; attempt < 3 && FPid < 0; ++attempt) {
    FPort = FreeLoopbackPort();
    std::string conf =
        "LogLevel debug\n"
        "Listen " +
        Socket() +
        "\n"
        "Listen 127.0.0.1:" +
        std::to_string(FPort) +
        "\n"
        "Browsing No\nBrowseLocalProtocols none\nWebInterface No\n"
        "DefaultAuthType None\nDefaultShared No\nJobRetryInterval 1\n"
        "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
        "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n" +
        options.Configuration;
    WriteTextFile(FFolder.File("conf/cupsd.conf"), conf);
    // "-f" keeps cupsd in the foreground, so the spawned pid is the server's own and Stop signals
    // the right process.
    FPid = SpawnTestProcess({kCupsd, "-f", "-c", FFolder.File("conf/cupsd.conf"), "-s",
                             FFolder.File("conf/cups-files.conf")},
                            log);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!SocketAccepts(Socket())) {
      int status = 0;
      // WNOHANG gives 0 while cupsd runs and its pid once it has ended. That call also reaps it,
      // so FPid must be cleared at once: the id may be reused.
      if (::waitpid(FPid, &status, WNOHANG) == FPid) {
        FPid = -1;  // it ended (a port taken meanwhile): try another
        break;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        Stop();
        throw std::runtime_error("cupsd not ready within 10 s: " + ReadTestFile(log) + ErrorLog());
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  if (FPid < 0) throw std::runtime_error("cupsd did not start: " + ReadTestFile(log) + ErrorLog());
}

TCupsd::~TCupsd() {
  Stop();
}

std::string TCupsd::ErrorLog() const {
  return ReadTestFile(FFolder.File("log/error_log"));
}

int TCupsd::RunTool(const std::vector<std::string>& argv, std::string& output,
                    std::chrono::milliseconds limit) const {
  // Every run on this server shares this one log, removed first so that old output cannot be read
  // as new. Calls on one object must not overlap, WaitForJobsDone included.
  const std::string log = FFolder.File("log/tool.log");
  ::unlink(log.c_str());
  const pid_t pid = SpawnTestProcess(argv, log, {"CUPS_SERVER=" + Socket()});
  const int status = WaitForTestProcess(pid, limit);
  output = ReadTestFile(log);
  return status;
}

bool TCupsd::WaitForJobsDone(std::chrono::milliseconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    std::string output;
    // lpstat prints nothing when no job is left. The status is tested too, so that a failed run
    // with no output does not count as done.
    if (RunTool({"/usr/bin/lpstat", "-o"}, output) == 0 && output.empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

void TCupsd::Stop() {
  // Makes a second call harmless, as when a test stops the server and the destructor follows.
  if (FPid < 0) return;
  ::kill(FPid, SIGTERM);
  WaitForTestProcess(FPid, std::chrono::seconds(5));
  FPid = -1;
}

}  // namespace halyard
