// Shared pieces of the user-interface tests: the application object, a recording log, a running
// framework with the user-interface services, message-box capture and answering modal dialogs.
#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <map>

#include "core/ebLogBase.h"
#include "core/ebStorageIntf.h"
#include "ui/ebDialogs.h"

namespace halyard {

// Makes the process's QApplication once (the tests run on the offscreen platform).
void EnsureApplication();

// One call the recording log received.
struct TLoggedCall {
  int Level = 0;
  std::string Message;
  std::string Value;
};

// Keeps every SendString and SendException it receives, whatever the threshold; writes nothing.
class TUiTestLog : public TebConsoleLog {
 public:
  using TebConsoleLog::SendException;
  using TebConsoleLog::SendString;

  void SendString(int level, const std::string& msg, const std::string& value) override;
  void SendException(const Exception& e, const std::string& location,
                     bool includeBackTrace) override;
  std::vector<TLoggedCall> Calls() const { return FCalls; }
  void Clear() { FCalls.clear(); }

 protected:
  void WriteLine(int, const std::string&) override {}

 private:
  std::vector<TLoggedCall> FCalls;
};

// A running client framework with an in-memory store, the recording log and the user-interface
// services; stopped again on destruction. The log holds only what was sent after the start.
class TUiFramework {
 public:
  TUiFramework();
  ~TUiFramework();
  TUiFramework(const TUiFramework&) = delete;
  TUiFramework& operator=(const TUiFramework&) = delete;

  TUiTestLog& Log() { return *FLog; }
  const std::filesystem::path& Root() const { return FRoot; }

 private:
  std::filesystem::path FRoot;
  TRef<TUiTestLog> FLog;
};

// Collects the message boxes shown while it lives.
class TMessageBoxCapture {
 public:
  TMessageBoxCapture();
  ~TMessageBoxCapture();
  const std::vector<std::pair<TMsgDlgType, std::string>>& Shown() const { return FShown; }

 private:
  std::vector<std::pair<TMsgDlgType, std::string>> FShown;
};

// Once a modal dialog runs, hands it to `answer` (which should close it). Gives up after about
// five seconds, so a dialog that never opens cannot hold the test.
void AnswerNextModal(std::function<void(QWidget& dialog)> answer);

// A settings store in memory: sections and keys compare without regard to case. Reads and writes
// of the section named by FailSection raise, and UpdateFile calls are counted.
class TFakeStorage : public TebInterfacedObject, public virtual IebStorage {
 public:
  std::string FailSection;
  int UpdateCount = 0;
  std::map<std::string, std::string> Values;  // "SECTION/KEY" upper-cased -> value

  void CheckSectionKey(const std::string&, const std::string&) override {}
  bool IsSectionKeyProtected(const std::string&, const std::string&) override { return false; }
  void CheckSection(const std::string&) override {}
  bool IsSectionProtected(const std::string&) override { return false; }
  void CheckSections(const TStringList&) override {}
  bool SectionExists(const std::string& section) override;
  std::string ReadString(const std::string& section, const std::string& ident,
                         const std::string& defaultValue) override;
  void WriteString(const std::string& section, const std::string& ident,
                   const std::string& value) override;
  int ReadInteger(const std::string& section, const std::string& ident, int defaultValue) override;
  void WriteInteger(const std::string& section, const std::string& ident, int value) override;
  bool ReadBool(const std::string& section, const std::string& ident, bool defaultValue) override;
  void WriteBool(const std::string& section, const std::string& ident, bool value) override;
  TDateTime ReadDate(const std::string&, const std::string&, TDateTime d) override { return d; }
  TDateTime ReadDateTime(const std::string&, const std::string&, TDateTime d) override { return d; }
  double ReadFloat(const std::string&, const std::string&, double d) override { return d; }
  TDateTime ReadTime(const std::string&, const std::string&, TDateTime d) override { return d; }
  void WriteDate(const std::string&, const std::string&, TDateTime) override {}
  void WriteDateTime(const std::string&, const std::string&, TDateTime) override {}
  void WriteFloat(const std::string&, const std::string&, double) override {}
  void WriteTime(const std::string&, const std::string&, TDateTime) override {}
  void ReadSection(const std::string&, TStringList&) override {}
  void ReadSections(TStringList&) override {}
  void ReadSectionValues(const std::string&, TStringList&) override {}
  void EraseSection(const std::string&) override {}
  void DeleteKey(const std::string&, const std::string&) override {}
  std::string GetFileName() override { return std::string(); }
  TRef<IebObservers> GetObservers() override;
  TRef<IebStorageProtection> GetProtection() override;
  void SetProtection(const TRef<IebStorageProtection>&) override {}
  void UpdateFile() override { ++UpdateCount; }
  bool ValueExists(const std::string& section, const std::string& ident) override;

 private:
  std::string KeyOf(const std::string& section, const std::string& ident) const;
};

// A fresh empty folder for one test, removed by the caller.
std::filesystem::path MakeTestFolder(const std::string& tag);

}  // namespace halyard
