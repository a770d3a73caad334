#include "Halyard/HalyardSecondCopy.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QClipboard>
#include <QGuiApplication>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Halyard/HalyardDisplay.h"
#include "Halyard/HalyardSingleInstance.h"
#include "support/RawLocalSocket.h"
#include "support/TestHelpers.h"

namespace halyard {

namespace {

// A hard link where the build folder and the test folder share a file system; a copy elsewhere.
void PlaceProgramFile(const std::string& from, const std::string& to) {
  std::error_code error;
  std::filesystem::create_hard_link(from, to, error);
  if (error) std::filesystem::copy_file(from, to);
}

}  // namespace

THalyardSecondStart::THalyardSecondStart()
    : FProgramName("Halyard-second-" + std::to_string(::getpid())) {
  for (const char* folder : {"data", "config", "cache", "holder", "program"})
    std::filesystem::create_directories(FFolder.File(folder));
  const std::pair<const char*, std::string> settings[] = {
      {"XDG_DATA_HOME", FFolder.File("data")},
      {"XDG_CONFIG_HOME", FFolder.File("config")},
      {"XDG_CACHE_HOME", FFolder.File("cache")},
      {kHalyardTakeOverWaitVariable, "300"},
  };
  for (const auto& [name, value] : settings)
    FEnvironment.push_back(std::make_unique<ScopedEnv>(name, value));
}

THalyardSecondStart::~THalyardSecondStart() {
  for (auto* process : {FCommand.get(), FProgram.get(), FHolder.get()}) {
    if (process == nullptr) continue;
    ::kill(process->Id(), SIGKILL);
    process->Wait(10000);
  }
}

bool THalyardSecondStart::HoldTheName(const std::string& onShutdown) {
  const std::string holder = FFolder.File("holder/" + FProgramName);
  PlaceProgramFile(HALYARD_INSTANCE_PEER, holder);
  TSpawnRequest request;
  request.Arguments = {holder, HalyardInstanceName(::geteuid(), FProgramName),
                       FFolder.File("holder/asked.txt"), onShutdown, "2000"};
  FHolder = std::make_unique<TChildProcess>(request);
  const std::string name = HalyardInstanceName(::geteuid(), FProgramName);
  return WaitUntil(
      [&] {
        const int fd = ConnectLocalTestSocket(name);
        if (fd < 0) return false;
        ::close(fd);
        return true;
      },
      std::chrono::seconds(10));
}

TChildProcess& THalyardSecondStart::StartProgram(bool capture,
                                                 const std::vector<std::string>& arguments) {
  // The program reads the clipboard as it starts. A letter an earlier test of this process left
  // there is this process's to hand out, and a test that waits without serving its events never
  // answers: the program's start stalls on it.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    QGuiApplication::clipboard()->clear();
  const std::string program = FFolder.File("program/" + FProgramName);
  PlaceProgramFile(HALYARD_PROGRAM, program);
  TSpawnRequest request;
  request.Arguments = {program};
  request.Arguments.insert(request.Arguments.end(), arguments.begin(), arguments.end());
  request.WorkingDirectory = FFolder.Path();
  request.Capture = capture;
  FProgram = std::make_unique<TChildProcess>(request);
  return *FProgram;
}

std::string THalyardSecondStart::PlaceFile(const std::string& name, const std::string& text) {
  const std::string path = FFolder.File(name);
  std::ofstream(path, std::ios::binary) << text;
  return std::filesystem::canonical(path).string();
}

TChildProcess& THalyardSecondStart::RunCommand(const std::vector<std::string>& arguments,
                                               std::uint32_t timeoutMs) {
  FCommand = SpawnCommand(arguments);
  FCommand->Wait(timeoutMs);
  return *FCommand;
}

std::unique_ptr<TChildProcess> THalyardSecondStart::SpawnCommand(
    const std::vector<std::string>& arguments) {
  const std::string program = FFolder.File("program/" + FProgramName);
  if (!std::filesystem::exists(program)) PlaceProgramFile(HALYARD_PROGRAM, program);
  TSpawnRequest request;
  request.Arguments = {program};
  request.Arguments.insert(request.Arguments.end(), arguments.begin(), arguments.end());
  request.WorkingDirectory = FFolder.Path();
  request.Capture = true;
  return std::make_unique<TChildProcess>(request);
}

bool THalyardSecondStart::DataFolderHolds(const std::string& text) const {
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(FFolder.File("data"), error)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream file(entry.path(), std::ios::binary);
    std::stringstream whole;
    whole << file.rdbuf();
    if (whole.str().find(text) != std::string::npos) return true;
  }
  return false;
}

std::string THalyardSecondStart::DataFolder() const {
  return FFolder.File("data") + "/Quandrel/Halyard/";
}

std::string THalyardSecondStart::AskedOfTheHolder() const {
  std::ifstream file(FFolder.File("holder/asked.txt"));
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace halyard
