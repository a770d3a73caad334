// Report shortcuts: short typed sequences that an editor replaces by a stored text, kept as the
// ZSC segments of one HL7 message in "RPT-Shortcuts.hl7" in the base directory, each owned by
// the facility named in its ZSC-10, and, once the server's database is recent enough, in step
// with the server table "HL7ZSC" in both directions.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/ebInterface.h"

namespace halyard {

class IZSC;
class THL7ClientDataSet;
class THL7ComboBase;

inline constexpr const char* kReportShortcutsFile = "RPT-Shortcuts.hl7";
// The server table of shortcuts is used from this database version on.
inline constexpr int kReportShortcutsServerVersion = 52;
inline constexpr const char* kReportShortcutsTable = "HL7ZSC";
// Global setting: keep the server table ready from the start and synchronise on look-ups.
inline constexpr const char* kReportShortcutsSection = "GENERAL";
inline constexpr const char* kReportShortcutsAutoSynch = "REPORT_SHORTCUTS_AUTO_SYNCH";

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
  // Merges the server's newer and unknown shortcuts in, drops those the server deleted after
  // their last local change and stages the local own ones that the server lacks or holds older;
  // the staged changes reach the server at the end of a full load and in Save.
  virtual void Synchronise(bool saveLocal) = 0;
  // Raises EReportShortcutException for an invalid shortcut or one already present.
  virtual void Add(const TRef<IZSC>& zsc) = 0;
  virtual void Load(bool forceLoad) = 0;
  // Writes the own shortcuts into the file, keeping those of other facilities there; with the
  // server table, synchronises first and sends the staged changes after the file is written.
  virtual void Save() = 0;
  // Also stages the deletion of the server's row of that shortcut.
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
  // The server table once prepared (null below database version 52).
  THL7ClientDataSet* ServerDataSet() const { return FClientDataSet.get(); }

 private:
  // False when the file could not be read: the message is then empty and the file kept aside.
  // A file taken but not as it stands (a shortcut that does not read, bytes a save would change,
  // and, with `keepWhatLoadsDrop`, own shortcuts the full load leaves out) is kept aside too.
  bool LocalLoad(bool keepWhatLoadsDrop);
  // Why the full load would leave out own shortcuts of the message (not valid, repeated); empty
  // when it leaves out none.
  std::string DroppedByTheLoad();
  // The bytes WriteFile writes for `message`.
  static std::string FileBytes(THL7ComboBase& message);
  void PartialLoad();
  void RebuildIndex();
  void Normalise();
  void RemoveForeignAndInvalid();
  void RemoveDuplicates();
  void WriteFile(THL7ComboBase& message);
  // The file as Save writes it: its other facilities' shortcuts beside the in-memory ones.
  void WriteMergedFile();
  void NewMessage(THL7ComboBase& message);
  // Makes the server table when none exists and the server's database is recent enough; raises
  // EConvertError for a database version that is no integer.
  void PrepareServerDataSet();
  // The server's rows into the message: unknown shortcuts appended, newer ones replacing the
  // local text. True when anything changed.
  bool MergeServer();
  void FetchNeededSegmentStrings();
  bool DropServerDeleted();
  void Upload();
  void ApplyServerChanges();
  // Parses the message's text again and rebuilds the index.
  void Reparse();
  std::int32_t ServerRow(const std::string& shortCut) const;
  std::int32_t SegmentCount();
  TRef<IZSC> Segment(std::int32_t number);
  // The shortcut found by its sequence in any case, or null.
  TRef<IZSC> Find(const std::string& shortCut);

  std::string FFilePath;
  std::unique_ptr<THL7ClientDataSet> FClientDataSet;
  bool FLocalCacheUpdated = false;
  std::unique_ptr<THL7ComboBase> FCombo;
  std::map<std::string, std::int32_t> FIndex;  // upper-cased sequence -> shortcut position
  bool FLoaded = false;
  bool FPartiallyLoaded = false;
  bool FAutoSynch = false;
};

}  // namespace halyard
