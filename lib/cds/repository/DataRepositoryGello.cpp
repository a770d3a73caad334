// The "GELLO Library" and "Gello Files" tables of the local data repository, read through the
// repository's table seam.
#include "cds/repository/DataRepositoryGello.h"

#include <cerrno>
#include <cstring>

#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/ebLogIntf.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebException.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7client/datasets/DataRepositoryFiles.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "repository/DataRepositoryRDT.h"
#include "util/ebBase64.h"

namespace halyard {

namespace {

// Value `index` of a Gello file row.
constexpr std::int32_t kGelloFileName = 0;
constexpr std::int32_t kGelloFileContent = 1;
constexpr std::int32_t kGelloFileRevision = 2;
// The least number of values a row needs, so that indexes 0 to 2 can be read without a further
// check.
constexpr std::int32_t kGelloFileValues = 3;

// "12" gives 12, while "" and "v3" give 0, so a caller cannot tell an unreadable revision from a
// real 0.
std::int32_t GelloIntegerOrZero(const std::string& text) {
  int value = 0;
  return TryStrToInt(text, value) ? value : 0;
}

// Reads the table again on every call. Only null entries are dropped here; rows with too few
// values stay in, so users of the result test each with GelloFileRowUsable.
std::vector<TRef<IDataRepositoryRDT>> GelloFileRows() {
  std::vector<TRef<IDataRepositoryRDT>> rows;
  // Every row: the names are compared below, so the repository's own matching of a search text
  // (word tokens in an indexed table) cannot hide a file.
  for (const TRef<IRDT>& rdt : DataRepositoryRDTList(kGelloFilesTable, ""))
    if (rdt) rows.push_back(DataRepositoryRDTFromRDT(rdt));
  return rows;
}

bool GelloFileRowUsable(const TRef<IDataRepositoryRDT>& row) {
  return row && row->Valid(kGelloFileValues);
}

// The answer points into `rows`, so the vector must outlive it and stay unchanged meanwhile.
// Unusable rows are passed over, and of several rows with the same name, ignoring case, the first
// wins.
const TRef<IDataRepositoryRDT>* FindGelloFileRow(const std::vector<TRef<IDataRepositoryRDT>>& rows,
                                                 const std::string& name) {
  for (const TRef<IDataRepositoryRDT>& row : rows)
    if (GelloFileRowUsable(row) && SameText(row->GetValue(kGelloFileName), name)) return &row;
  return nullptr;
}

// Expects a row that passed GelloFileRowUsable, since the values are read without a check.
void ReadGelloFileRow(const TRef<IDataRepositoryRDT>& row, std::vector<std::uint8_t>& bytes,
                      std::int32_t& revision) {
  bytes = Base64DecodeToBytes(row->GetValue(kGelloFileContent));
  revision = GelloIntegerOrZero(row->GetValue(kGelloFileRevision));
}

// Nothing replaces the target until Commit, so an exception before it leaves the old file. Empty
// content skips the write but still commits, giving an empty file.
void WriteGelloFileAtomically(const std::string& fileName, const std::vector<std::uint8_t>& bytes) {
  TAtomicFileWriter writer(fileName);
  if (!bytes.empty()) writer.Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  writer.Commit();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The library list

TDataRepositoryGELLOLibraryList::TDataRepositoryGELLOLibraryList(THL7MsgTranslator& translator) {
  Load(translator);
}

void TDataRepositoryGELLOLibraryList::Load(THL7MsgTranslator& translator) {
  // Built before the old list is cleared, so an exception while building it leaves the former rows
  // in place.
  TDataRepositoryRDTList rows(translator);
  FRDTList.clear();
  for (std::int32_t i = 0; i < rows.Count(); ++i) FRDTList.push_back(rows.GetRDT(i));
}

// Null entries are skipped, so an index in this list can be lower than the row's place in `rows`.
void TDataRepositoryGELLOLibraryList::LoadRows(const std::vector<TRef<IRDT>>& rows) {
  FRDTList.clear();
  for (const TRef<IRDT>& rdt : rows)
    if (rdt) FRDTList.push_back(DataRepositoryRDTFromRDT(rdt));
}

// An index outside the list gives null instead of an error; through it GetValid answers false and
// the text getters answer empty.
TRef<IDataRepositoryRDT> TDataRepositoryGELLOLibraryList::Row(std::int32_t index) {
  if (index < 0 || index >= GetCount()) return nullptr;
  return FRDTList[static_cast<std::size_t>(index)];
}

// Covers short rows: the comment of a row with two values is empty. Only the upper bound of
// `valueIndex` is checked; the getters pass 0 to 3.
std::string TDataRepositoryGELLOLibraryList::Value(std::int32_t index, std::int32_t valueIndex) {
  TRef<IDataRepositoryRDT> row = Row(index);
  if (!row || valueIndex >= row->Count()) return std::string();
  return row->GetValue(valueIndex);
}

// With name and content filled, two or three values are enough. A fourth must be empty or an
// integer: "7" and "" pass, "7a" does not, and a row of five values is refused. GetRevision is
// more lenient and answers 0 for "7a".
bool TDataRepositoryGELLOLibraryList::GetValid(std::int32_t index) {
  TRef<IDataRepositoryRDT> row = Row(index);
  if (!row || !row->Valid(2)) return false;
  if (row->GetValue(0).empty() || row->GetValue(1).empty()) return false;
  const std::int32_t values = row->Count();
  if (values == 2 || values == 3) return true;
  if (values != 4) return false;
  const std::string revision = row->GetValue(3);
  int number = 0;
  return revision.empty() || TryStrToInt(revision, number);
}

std::int32_t TDataRepositoryGELLOLibraryList::GetRevision(std::int32_t index) {
  return GelloIntegerOrZero(Value(index, 3));
}

// A missing table gives an empty list, not null, so callers can use the result directly.
TRef<IDataRepositoryGELLOLibraryList> LoadGELLOLibraryList() {
  auto list = MakeRef<TDataRepositoryGELLOLibraryList>();
  if (DataRepositoryTableExists(kGelloLibraryTable))
    list->LoadRows(DataRepositoryRDTList(kGelloLibraryTable, ""));
  return list;
}

// ---------------------------------------------------------------------------------------------
// Gello files

bool GelloFilesTableExists() { return DataRepositoryTableExists(kGelloFilesTable); }

// Duplicate names are listed as often as they occur. The list is cleared before the table is read,
// so its former content is gone even if the read raises.
std::int32_t ListGelloFiles(TStringList* list) {
  if (!list) throw EAssertionFailed(kGelloFilesListMustBeAssigned);
  list->Clear();
  for (const TRef<IDataRepositoryRDT>& row : GelloFileRows())
    if (GelloFileRowUsable(row)) list->Add(row->GetValue(kGelloFileName));
  return list->Count();
}

bool ReadGelloFile(const std::string& name, std::vector<std::uint8_t>& bytes, std::int32_t& revision) {
  bytes.clear();
  // Kept in a local variable because the row found below is a pointer into this vector.
  const std::vector<TRef<IDataRepositoryRDT>> rows = GelloFileRows();
  const TRef<IDataRepositoryRDT>* row = FindGelloFileRow(rows, name);
  // `revision` is left as the caller had it when no row matches; only `bytes` has been emptied.
  if (!row) return false;
  ReadGelloFileRow(*row, bytes, revision);
  return true;
}

bool ReadGelloFile(const std::string& name, std::vector<std::uint8_t>& bytes) {
  std::int32_t revision = 0;
  return ReadGelloFile(name, bytes, revision);
}

// Both separators count on every platform: "lib\sub/a.gello" gives "a.gello", and "sub/" gives an
// empty name. A NUL is refused because C file functions would stop reading the name there.
std::string GelloFilePlainName(const std::string& storedName) {
  if (storedName.find('\0') != std::string::npos) return std::string();
  const std::size_t slash = storedName.find_last_of("/\\");
  std::string name = slash == std::string::npos ? storedName : storedName.substr(slash + 1);
  if (name == "." || name == "..") return std::string();
  return name;
}

std::int32_t ExportGelloFiles(const std::string& folder) {
  const std::string target = IncludeTrailingPathDelimiter(folder);
  if (!ForceDirectories(target)) {
    // Saved at once, because building the message could change errno.
    const int error = errno;
    throw EQDException(kGelloFilesFolderNotMade, {target, std::string(std::strerror(error))});
  }
  // The rows are read once: the listed names in order, each written from its first usable row
  // with that name, as reading each file by name would.
  const std::vector<TRef<IDataRepositoryRDT>> rows = GelloFileRows();
  std::int32_t written = 0;
  for (const TRef<IDataRepositoryRDT>& listed : rows) {
    if (!GelloFileRowUsable(listed)) continue;
    const std::string storedName = listed->GetValue(kGelloFileName);
    const std::string plainName = GelloFilePlainName(storedName);
    if (plainName.empty()) {
      if (TRef<IebLog> log = FrameworkLog()) log->SendString(2, kGelloFileNameSkipped, storedName);
      continue;
    }
    // Cannot be null: `listed` is usable and matches its own name, so the search finds it or an
    // earlier row. Rows named "A.g" and "a.g" therefore both write the content of the first, each
    // under its own spelling, and count as two.
    const TRef<IDataRepositoryRDT>* row = FindGelloFileRow(rows, storedName);
    std::vector<std::uint8_t> bytes;
    std::int32_t revision = 0;
    ReadGelloFileRow(*row, bytes, revision);
    // An exception here ends the export, and files already written stay in the folder.
    WriteGelloFileAtomically(target + plainName, bytes);
    ++written;
  }
  return written;
}

}  // namespace halyard
