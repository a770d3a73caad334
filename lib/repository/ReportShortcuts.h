// Report shortcuts: short typed sequences that an editor replaces by a stored text, kept as the
// ZSC segments of one HL7 message in "RPT-Shortcuts.hl7" in the base directory, each owned by
// the facility named in its ZSC-10.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/ebInterface.h"

namespace halyard {

class IZSC;
class THL7ComboBase;

inline constexpr const char* kReportShortcutsFile = "RPT-Shortcuts.hl7";
// The server table of shortcuts is used from this database version on.
inline constexpr int kReportShortcutsServerVersion = 52;

class IReportShortcuts : public virtual IInterface {
 public:
  virtual TRef<IZSC> GetZSC(std::int32_t index) = 0;
  // Runs the full load first.
  virtual std::int32_t ZSC_Count() = 0;
  // Copies every field of `value` into shortcut `index`; the index is not rebuilt.
  virtual void SetZSC(std::int32_t index, const TRef<IZSC>& value) = 0;
  // Orders the shortcuts by their sequence; invalid and repeated ones are dropped.
  virtual void Sort() = 0;
  virtual bool ReplaceShortcutText(const std::string& shortCut, std::string& replaceWith) = 0;
  virtual void Synchronise(bool saveLocal) = 0;
  // Raises EReportShortcutException for an invalid shortcut or one already present.
  virtual void Add(const TRef<IZSC>& zsc) = 0;
  virtual void Load(bool forceLoad) = 0;
  // Writes the own shortcuts into the file, keeping those of other facilities there.
  virtual void Save() = 0;
  virtual void Delete(std::int32_t index) = 0;
  virtual bool InheritParentFont(const std::string& shortCut) = 0;
};

// The process-wide instance, made on first use.
TRef<IReportShortcuts> ReportShortcuts();
// Drops the process-wide instance (shut-down; tests).
void FreeReportShortcuts();
// Registers the instance's release with the framework's shut-down; RegisterRepository() calls it.
void RegisterReportShortcuts();

// The server's database version from its sending application ("DBV", -2 when absent); raises
// EConvertError when it is not an integer.
int ReportShortcutsServerVersion();

class TReportShortcuts : public TebInterfacedObject, public virtual IReportShortcuts {
 public:
  TReportShortcuts();
  ~TReportShortcuts() override;

  TRef<IZSC> GetZSC(std::int32_t index) override;
  std::int32_t ZSC_Count() override;
  void SetZSC(std::int32_t index, const TRef<IZSC>& value) override;
  void Sort() override;
  bool ReplaceShortcutText(const std::string& shortCut, std::string& replaceWith) override;
  void Synchronise(bool saveLocal) override;
  void Add(const TRef<IZSC>& zsc) override;
  void Load(bool forceLoad) override;
  void Save() override;
  void Delete(std::int32_t index) override;
  bool InheritParentFont(const std::string& shortCut) override;

  const std::string& FilePath() const { return FFilePath; }

 private:
  // False when the file could not be read: the message is then empty and the file kept aside.
  bool LocalLoad();
  void PartialLoad();
  void RebuildIndex();
  void Normalise();
  void RemoveForeignAndInvalid();
  void RemoveDuplicates();
  void WriteFile(THL7ComboBase& message);
  void NewMessage(THL7ComboBase& message);
  std::int32_t SegmentCount();
  TRef<IZSC> Segment(std::int32_t number);
  // The shortcut found by its sequence in any case, or null.
  TRef<IZSC> Find(const std::string& shortCut);

  std::string FFilePath;
  bool FLocalCacheUpdated = false;
  std::unique_ptr<THL7ComboBase> FCombo;
  std::map<std::string, std::int32_t> FIndex;  // upper-cased sequence -> shortcut position
  bool FLoaded = false;
  bool FPartiallyLoaded = false;
  bool FAutoSynch = false;
};

}  // namespace halyard
