// Shared pieces of the user-interface tests.
#include "UiTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>

#include "core/StrCase.h"
#include "core/ebObserverPattern.h"
#include "ebobj/ebClientFramework.h"
#include "store/ebIniStore.h"
#include "ui/ebUiServices.h"
#include "util/ebCmdLine.h"

namespace halyard {

namespace fs = std::filesystem;

void EnsureApplication() {
  if (QApplication::instance()) return;
  static int argc = 1;
  static char name[] = "ui_tests";
  static char* argv[] = {name, nullptr};
  // Kept for the life of the process: tests share it and Qt expects one per process.
  new QApplication(argc, argv);
}

void TUiTestLog::SendString(int level, const std::string& msg, const std::string& value) {
  FCalls.push_back({level, msg, value});
}

void TUiTestLog::SendException(const Exception& e, const std::string& location, bool) {
  FCalls.push_back({llError, location, e.ClassName() + ": " + e.Message()});
}

fs::path MakeTestFolder(const std::string& tag) {
  fs::path folder = fs::path(::testing::TempDir()) /
                    ("ui-" + tag + "-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

std::string TFakeStorage::KeyOf(const std::string& section, const std::string& ident) const {
  if (!FailSection.empty() && SameText(section, FailSection))
    throw Exception("settings store failed");
  return UpperCase(section) + "/" + UpperCase(ident);
}

bool TFakeStorage::SectionExists(const std::string& section) {
  const std::string prefix = UpperCase(section) + "/";
  for (const auto& [key, value] : Values)
    if (key.rfind(prefix, 0) == 0) return true;
  return false;
}

std::string TFakeStorage::ReadString(const std::string& section, const std::string& ident,
                                     const std::string& defaultValue) {
  auto found = Values.find(KeyOf(section, ident));
  return found == Values.end() ? defaultValue : found->second;
}

void TFakeStorage::WriteString(const std::string& section, const std::string& ident,
                               const std::string& value) {
  Values[KeyOf(section, ident)] = value;
}

int TFakeStorage::ReadInteger(const std::string& section, const std::string& ident,
                              int defaultValue) {
  auto found = Values.find(KeyOf(section, ident));
  return found == Values.end() ? defaultValue : std::stoi(found->second);
}

void TFakeStorage::WriteInteger(const std::string& section, const std::string& ident, int value) {
  WriteString(section, ident, std::to_string(value));
}

bool TFakeStorage::ReadBool(const std::string& section, const std::string& ident,
                            bool defaultValue) {
  auto found = Values.find(KeyOf(section, ident));
  return found == Values.end() ? defaultValue : found->second == "1";
}

void TFakeStorage::WriteBool(const std::string& section, const std::string& ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

TRef<IebObservers> TFakeStorage::GetObservers() {
  return nullptr;
}

TRef<IebStorageProtection> TFakeStorage::GetProtection() {
  return nullptr;
}

bool TFakeStorage::ValueExists(const std::string& section, const std::string& ident) {
  return Values.count(KeyOf(section, ident)) != 0;
}

TUiFramework::TUiFramework() : FRoot(MakeTestFolder("fw")), FLog(new TUiTestLog) {
  EnsureApplication();
  setenv("XDG_DATA_HOME", (FRoot / "data").c_str(), 1);
  SetCmdLineParams(std::vector<std::string>{});
  RegisterStoreClasses();
  TUiTestLog* log = FLog.get();
  RegisterCreatableClass("TUiTestLog",
                         [log] { return TRef<IInterface>(static_cast<IInterface*>(log)); });
  Registrar().RegisterObject("IebLog", "TUiTestLog", "ANY", TBaseClass::bcebObject);
  RegisterClientFramework();
  RegisterUiServices();
  StartFramework();
  FLog->Clear();
}

TUiFramework::~TUiFramework() {
  if (!IsFrameworkStopped()) StopFramework();
  FinalizeFramework();
  std::error_code ignored;
  fs::remove_all(FRoot, ignored);
}

TMessageBoxCapture::TMessageBoxCapture() {
  SetMessageBoxHook(
      [this](TMsgDlgType kind, const std::string& text) { FShown.emplace_back(kind, text); });
}

TMessageBoxCapture::~TMessageBoxCapture() {
  SetMessageBoxHook(nullptr);
}

void AnswerNextModal(std::function<void(QWidget& dialog)> answer) {
  auto* timer = new QTimer;
  auto rounds = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, rounds, answer = std::move(answer)] {
    if (QWidget* dialog = QApplication::activeModalWidget()) {
      timer->stop();
      timer->deleteLater();
      answer(*dialog);
    } else if (++*rounds > 500) {
      timer->stop();
      timer->deleteLater();
      ADD_FAILURE() << "no modal dialog opened";
    }
  });
  timer->start(10);
}

}  // namespace halyard
