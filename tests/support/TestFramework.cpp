// The framework double and its service doubles.
#include "support/TestFramework.h"

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "support/LinesLog.h"
#include "support/ScopedFolder.h"

namespace halyard {

// Doubles that record what code under test reports, and a framework that hands out the services a
// test supplies. UseTestFramework registers a factory, StartFramework runs it, and
// RunningTestFramework then gives the test access to the live object. The recorded lists are
// guarded by mutexes and returned as copies, so a test can read them while other threads still
// report.
std::vector<std::string> TStatusTexts::Texts() {
  std::lock_guard<std::mutex> guard(FLock);
  return FTexts;
}

void TStatusTexts::SetStatusText(const std::string& newMessage, int panel) {
  std::lock_guard<std::mutex> guard(FLock);
  FTexts.push_back(std::to_string(panel) + ": " + newMessage);
}

void TStatusTexts::SetStatusText(const std::string& newMessageFmt, const TArgs& newMessageArgs,
                                 int panel) {
  // The lock is left to the plain overload: std::mutex is not recursive, so taking FLock here as
  // well would deadlock.
  SetStatusText(Format(newMessageFmt, newMessageArgs), panel);
}

std::vector<std::string> TStatusTexts::Glyphs() {
  std::lock_guard<std::mutex> guard(FLock);
  return FGlyphs;
}

void TStatusTexts::SetStatusGylph(const std::string& newMessage, int target, int) {
  std::lock_guard<std::mutex> guard(FLock);
  FGlyphs.push_back(std::to_string(target) + ": " + newMessage);
}

void TStatusTexts::SetStatusGylph(const std::string& newMessageFmt, const TArgs& newMessageArgs,
                                  int target, int glyphNumber) {
  SetStatusGylph(Format(newMessageFmt, newMessageArgs), target, glyphNumber);
}

// FOwnFolder is declared before FBaseDirectory and so is initialised first, which the last
// initialiser relies on. Exactly one source is used: a named base directory leaves FOwnFolder
// empty, an empty one makes a new folder.
TTestFramework::TTestFramework(const TFrameworkReg& reg, const TTestServices& services)
    : TFrameworkBase(reg),
      FLog(services.Log ? services.Log : TRef<IebLog>(MakeRef<TLinesLog>())),
      FGlobalStorage(services.GlobalStorage),
      FUserStorage(services.UserStorage),
      FStatusManager(services.StatusManager),
      FThreadManager(services.ThreadManager),
      FStorageSync(services.StorageSync ? services.StorageSync
                                        : TRef<ISync>(MakeRef<TCountingSync>())),
      FStore(services.Store),
      FSharedStorage(services.SharedStorage),
      FHL7Registrar(services.HL7Registrar),
      FFriendlyName(services.FriendlyName),
      FOwnFolder(services.BaseDirectory.empty() ? MakeProcessFolder("halyard-base") : ""),
      FBaseDirectory(FOwnFolder.empty() ? TestBaseDirectory(services.BaseDirectory) : FOwnFolder) {
  SetID(services.ID);
}

TTestFramework::~TTestFramework() {
  // Only a folder made by this object is removed; one named by the services stays with the test.
  if (!FOwnFolder.empty()) RemoveProcessFolder(FOwnFolder);
}

std::string TestBaseDirectory(const std::string& folder) {
  // The empty check must come first, since back() on an empty string is undefined. "/tmp/a"
  // becomes "/tmp/a/", while "/tmp/a/" is unchanged.
  if (folder.empty() || folder.back() == '/') return folder;
  return folder + "/";
}

TRef<TTestFramework> MakeTestFramework(const TTestServices& services) {
  return MakeRef<TTestFramework>(FrameworkReg(), services);
}

void TTestFramework::SendSecurityMessage(const std::string& message) {
  std::lock_guard<std::mutex> guard(FSecurityLock);
  FSecurityMessages.push_back(message);
}

void TTestFramework::SendSecurityMessage(const std::string& fmt, const TArgs& args) {
  SendSecurityMessage(Format(fmt, args));
}

std::vector<std::string> TTestFramework::SecurityMessages() {
  std::lock_guard<std::mutex> guard(FSecurityLock);
  return FSecurityMessages;
}

void TTestFramework::ClearSecurityMessages() {
  std::lock_guard<std::mutex> guard(FSecurityLock);
  FSecurityMessages.clear();
}

void TTestFramework::RegisterSecurityStrings(const TStringList& strings) {
  FSecurityStrings.Assign(strings);
}

void UseTestFramework(const TTestServices& services) {
  // The lambda holds its own copy of the services, so the caller's struct may go before the
  // framework is made.
  SetFrameworkClass(
      [services](const TFrameworkReg& reg) { return MakeRef<TTestFramework>(reg, services); });
}

void StartTestFramework(const TTestServices& services) {
  UseTestFramework(services);
  StartFramework();
}

void StopTestFramework() {
  StopFramework();
  FinalizeFramework();
}

TTestFramework& RunningTestFramework() {
  // The result refers to the framework without owning it, so it must not be used after
  // StopTestFramework.
  auto* framework = dynamic_cast<TTestFramework*>(Framework().get());
  if (!framework) throw Exception("the running framework is not the test framework");
  return *framework;
}

TScopedLogFramework::TScopedLogFramework() : FLog(MakeRef<TLinesLog>()) {
  TTestServices services;
  // The same log object is shared with the framework, so Log() still works on it whatever the
  // framework does with its own reference.
  services.Log = FLog;
  StartTestFramework(services);
}

TScopedLogFramework::~TScopedLogFramework() {
  StopTestFramework();
}

}  // namespace halyard
