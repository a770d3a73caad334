// The GELLO material of the local data repository: the library list of the "GELLO Library"
// table (GELLO source kept by name) and the files of the "Gello Files" table (whole files in
// base64), which can be listed, read and written out into a folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "core/ebInterface.h"
#include "hl7/model/HL7RDTIntf.h"

namespace halyard {

class IDataRepositoryRDT;
class THL7MsgTranslator;

inline constexpr const char* kGelloLibraryTable = "GELLO Library";
inline constexpr const char* kGelloFilesTable = "Gello Files";
inline constexpr const char* kGelloFilesListMustBeAssigned = "AList must be assigned.";
inline constexpr const char* kGelloFilesFolderNotMade = "Failed to create directory \"%s\": %s";
inline constexpr const char* kGelloFileNameSkipped = "Gello file skipped, not a plain file name";

// The rows of the "GELLO Library" table: value 0 the library name, 1 its GELLO source, 2 a
// comment, 3 an optional integer revision. A snapshot: later changes of the table are not seen.
class IDataRepositoryGELLOLibraryList : public virtual IInterface {
 public:
  virtual std::int32_t GetCount() = 0;
  // A valid row with a name and content, and 2 or 3 values, or 4 with an empty or integer revision.
  virtual bool GetValid(std::int32_t index) = 0;
  // Value 0, 1 or 2 of the row; empty when the row has no such value.
  virtual std::string GetName(std::int32_t index) = 0;
  virtual std::string GetContent(std::int32_t index) = 0;
  virtual std::string GetComment(std::int32_t index) = 0;
  // Value 3 as an integer; 0 when it is missing or no integer.
  virtual std::int32_t GetRevision(std::int32_t index) = 0;
  // Replaces the rows by the RDT segments of the translator's message.
  virtual void Load(THL7MsgTranslator& translator) = 0;
};

class TDataRepositoryGELLOLibraryList : public TebInterfacedObject,
                                        public virtual IDataRepositoryGELLOLibraryList {
 public:
  TDataRepositoryGELLOLibraryList() = default;
  explicit TDataRepositoryGELLOLibraryList(THL7MsgTranslator& translator);

  std::int32_t GetCount() override { return static_cast<std::int32_t>(FRDTList.size()); }
  bool GetValid(std::int32_t index) override;
  std::string GetName(std::int32_t index) override { return Value(index, 0); }
  std::string GetContent(std::int32_t index) override { return Value(index, 1); }
  std::string GetComment(std::int32_t index) override { return Value(index, 2); }
  std::int32_t GetRevision(std::int32_t index) override;
  void Load(THL7MsgTranslator& translator) override;
  // Replaces the rows by views of `rows` (as the repository answers a table).
  void LoadRows(const std::vector<TRef<IRDT>>& rows);

 private:
  std::string Value(std::int32_t index, std::int32_t valueIndex);
  TRef<IDataRepositoryRDT> Row(std::int32_t index);

  std::vector<TRef<IDataRepositoryRDT>> FRDTList;
};

// The "GELLO Library" table as a new list; empty when the repository has no such table.
TRef<IDataRepositoryGELLOLibraryList> LoadGELLOLibraryList();

bool GelloFilesTableExists();
// Fills `list` with the names of the valid rows of at least 3 values, in row order; answers their
// number. A null list raises the assertion "AList must be assigned.".
std::int32_t ListGelloFiles(TStringList* list);
// The first valid row of at least 3 values whose name equals `name` ignoring case: its content
// decoded from base64 and its revision (0 when not an integer). False, `bytes` empty, without one.
bool ReadGelloFile(const std::string& name, std::vector<std::uint8_t>& bytes, std::int32_t& revision);
bool ReadGelloFile(const std::string& name, std::vector<std::uint8_t>& bytes);
// Writes every listed file into `folder` (made with its parents; EQDException "Failed to create
// directory ..." when it cannot be), replacing files of the same names; answers the number
// written. Only the file-name part of a row's name is used, so nothing lands outside the folder;
// a name that leaves nothing ("", ".", "..") is skipped and logged. Files are written atomically:
// one that fails raises and leaves the file it would replace.
std::int32_t ExportGelloFiles(const std::string& folder);
// The part of a stored file name that may name a file inside a folder: what follows the last "/"
// or "\"; empty for "", "." and ".." and for a name holding a NUL.
std::string GelloFilePlainName(const std::string& storedName);

}  // namespace halyard
