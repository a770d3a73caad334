// Service-ID lists: one named set of composite codes (a local code standing for a group of
// member codes), its text form "CODE|Description=m1,m2", its copy in a global settings section
// of the same name, a reverse index from member to composite code and the expansion of a code
// into its members without cycles.
#pragma once

#include <cstdint>
#include <string>

#include "core/StringList.h"
#include "core/ebCommon.h"

namespace halyard {

class TStream;

inline constexpr const char* kNoEntriesFor = "No Entries for: %s";
inline constexpr const char* kMustSpecifyCodeName = "You must Specify Code Name";
inline constexpr const char* kDuplicateCode = "Duplicate Code";
inline constexpr const char* kNameAlreadyExists = "Name Already Exists";
inline constexpr const char* kFrameworkMustBeAssigned = "Framework must be assigned";
inline constexpr const char* kMustSpecifySection = "You must specify a section to load/save to";

// One composite code: its member codes in stored order, its description and the code itself.
class TServiceIDItemList : public TStringList {
 public:
  const std::string& Description() const { return FDescription; }
  void SetDescription(std::string value) { FDescription = std::move(value); }
  const std::string& Mastercode() const { return FMastercode; }
  void SetMastercode(std::string value) { FMastercode = std::move(value); }

 private:
  std::string FDescription;
  std::string FMastercode;
};

// Loads add to the codes held (a reload clears first). Not thread-safe: its user locks.
class TServiceIDList {
 public:
  explicit TServiceIDList(std::string section);
  virtual ~TServiceIDList();
  TServiceIDList(const TServiceIDList&) = delete;
  TServiceIDList& operator=(const TServiceIDList&) = delete;

  const TRef<IFramework>& Framework() const { return FFramework; }
  void SetFramework(TRef<IFramework> framework) { FFramework = std::move(framework); }
  const std::string& Section() const { return FSection; }

  // ---- Loading and saving
  // The local copy here; the server's list in a client bound to the server.
  virtual void LoadFromFramework();
  // The text form into the settings section here; to the server in a client.
  virtual void SaveToFramework();
  void LoadLocallyCachedData();
  // The settings section as text lines "key=value".
  std::string LoadDataFromFramework();
  // Replaces the settings section with the lines of `data`, then flushes the store.
  void SaveDataToFramework(const std::string& data);
  void LoadFromStream(TStream& stream);
  void SaveToStream(TStream& stream);
  // Parses text lines as a load does (used by the loads and by tests).
  void LoadFromText(const std::string& text);
  // The text form of every code, in sorted order.
  std::string AsText();

  // ---- The codes
  std::int32_t Count() const { return FCompositeCodes.Count(); }
  const TStringList& Codes() const { return FCompositeCodes; }
  std::string CodeName(std::int32_t index) const { return FCompositeCodes[index]; }
  std::string Description(std::int32_t index) const;
  void SetDescription(std::int32_t index, const std::string& value);
  const TStringList& DisplayServiceCodes(std::int32_t index) const;
  // Copies `codes` into the entry; the reverse index is not rebuilt.
  void SetDisplayServiceCodes(std::int32_t index, const TStringList& codes);
  // The description of composite code `masterCode` (any case), empty when unknown.
  std::string CodeDescription(const std::string& masterCode) const;

  // ---- Editing
  std::int32_t AddCode(const std::string& codeName, const std::string& description,
                       const TStringList* serviceCodes);
  void DeleteCode(std::int32_t index);
  std::int32_t RenameCode(const std::string& oldName, const std::string& newName);
  void Clear();
  void RefreshIndex() { RebuildIndex(); }

  // ---- Expansion and look-ups
  // Appends what `code` stands for; a composite code met again within one expansion is appended
  // as it stands. Raises EHL7ConfigError "No Entries for: %s" when nothing was expanded and
  // `exceptionOnNotFound`.
  void AllServiceCodes(const std::string& code, TStringList& list, bool exceptionOnNotFound);
  void AllServiceCodes(std::int32_t index, TStringList& list);
  // Through the reverse index (the code upper-cased): the group that lists `labCode`.
  void MastercodesFromLabCode(const std::string& labCode, TStringList& list);
  std::string GetSiblingsForCode(const std::string& code, TStringList& list);
  std::string LabCodetoAllLabCodes(const std::string& labCode, TStringList& list);
  void LocaliseLabCode(const std::string& labCode, const std::string& labDescription,
                       std::string& localCode, std::string& description);
  void MasterCodeFromCode(const std::string& code, const std::string& currentText,
                          std::string& masterCode, std::string& text);
  // With `reload`, clears and loads again; then appends "code=description" per code.
  void GetCodeSelectionList(TStringList* list, bool reload);

 protected:
  TServiceIDItemList* Entry(std::int32_t index) const;

 private:
  void ParseRawCodes();
  void BuildRawCodes();
  void RebuildIndex();
  bool ExpandCode(const std::string& code, TStringList& list);
  // The entry whose members list `code` (upper-cased first), or null.
  TServiceIDItemList* IndexedEntry(const std::string& code) const;

  TStringList FCircularCheck;
  TStringList FCompositeCodes;
  TRef<IFramework> FFramework;
  TStringList FRaw;
  std::string FSection;
  TStringList FIndexList;
};

}  // namespace halyard
