// A framework for the pool tests: settings in memory, a log that keeps its lines, and the calls
// that start and stop it around a test.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/ebFrame.h"
#include "core/ebLogBase.h"
#include "core/ebObserverPattern.h"

namespace halyard {

// Keeps every line the framework logs, from any thread.
class TLinesLog : public TebConsoleLog {
 public:
  TLinesLog() : TebConsoleLog(llDetails) {}
  std::vector<std::string> Lines();
  // Lines that contain `part`.
  std::vector<std::string> LinesWith(const std::string& part);

 protected:
  void WriteLine(int level, const std::string& line) override;

 private:
  std::mutex FLock;
  std::vector<std::string> FLines;
};

// A global settings store of sections and keys in memory; only the operations the pools use do
// anything.
class TMapStorage : public TebInterfacedObject, public virtual IebStorage {
 public:
  // Key "SECTION/KEY".
  std::map<std::string, std::string> Values();
  void Set(const std::string& section, const std::string& key, const std::string& value);
  void Clear();

  int ReadInteger(const std::string& section, const std::string& ident, int defaultValue) override;
  void WriteInteger(const std::string& section, const std::string& ident, int value) override;
  bool ValueExists(const std::string& section, const std::string& ident) override;
  void UpdateFile() override {}

  void CheckSectionKey(const std::string&, const std::string&) override {}
  bool IsSectionKeyProtected(const std::string&, const std::string&) override { return false; }
  void CheckSection(const std::string&) override {}
  bool IsSectionProtected(const std::string&) override { return false; }
  void CheckSections(const TStringList&) override {}
  bool SectionExists(const std::string&) override { return false; }
  std::string ReadString(const std::string&, const std::string&, const std::string& d) override {
    return d;
  }
  void WriteString(const std::string&, const std::string&, const std::string&) override {}
  bool ReadBool(const std::string&, const std::string&, bool d) override { return d; }
  void WriteBool(const std::string&, const std::string&, bool) override {}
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
  std::string GetFileName() override { return ""; }
  TRef<IebObservers> GetObservers() override { return nullptr; }
  TRef<IebStorageProtection> GetProtection() override { return nullptr; }
  void SetProtection(const TRef<IebStorageProtection>&) override {}

 private:
  std::mutex FLock;
  std::map<std::string, std::string> FValues;
};

// Keeps the status texts it is given as "<panel>: <text>".
class TStatusTexts : public TebInterfacedObject, public virtual IStatusManager {
 public:
  std::vector<std::string> Texts();

  void SetStatusText(const std::string& newMessage, int panel) override;
  void SetStatusText(const std::string& newMessageFmt, const TArgs& newMessageArgs,
                     int panel) override;
  void SetText(const std::string&) override {}
  void SetStatusGylph(const std::string&, int, int) override {}
  void SetStatusGylph(const std::string&, const TArgs&, int, int) override {}
  void RegisterStatusClient(const TRef<IStatusClient>&) override {}
  void UnregisterStatusClient(const TRef<IStatusClient>&) override {}
  void TriggerStatusEvent(int, const std::string&, int, TObject*) override {}
  void TriggerStatusEvent(int, const std::string&, const TArgs&, int, TObject*) override {}

 private:
  std::mutex FLock;
  std::vector<std::string> FTexts;
};

// Starts a framework whose log, global store and status manager are the ones given, and stops
// it again.
void StartPoolTestFramework(const TRef<TLinesLog>& log, const TRef<TMapStorage>& storage,
                            const TRef<TStatusTexts>& status = nullptr);
void StopPoolTestFramework();

}  // namespace halyard
