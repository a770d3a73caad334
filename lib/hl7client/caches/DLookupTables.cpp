// The HL7 look-up table service: stored tables, the disk cache, the server fetch, the built-in
// tables and the unit's life with the framework.
#include "hl7client/caches/DLookupTables.h"

#include <array>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "collections/ebPxaPool.h"
#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StoreNotices.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebPxaThread.h"
#include "ebobj/ebBusyIndicator.h"
#include "ebobj/ebTransportServices.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IRDFGen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/er7/HL7FTConverter.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7client/HL7ClientExceptions.h"
#include "hl7client/calls/DVQQGenerate.h"
#include "parsers/TcsFile.h"
#include "platform/FolderWalk.h"
#include "platform/Paths.h"
#include "platform/SetAsideFiles.h"
#include "util/ebCommon.h"

namespace halyard {

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------------------------
// The built-in tables

struct TBuiltInRow {
  const char* Code;
  const char* Text;
};

struct TBuiltInTable {
  const char* Name;
  std::vector<TBuiltInRow> Rows;
};

const std::vector<TBuiltInTable>& BuiltInTables() {
  static const std::vector<TBuiltInTable> tables = {
      {"411",
       {{"1ST", "First"}, {"2ND", "Second"}, {"3RD", "Third"}, {"4TH", "Fourth"},
        {"5TH", "Fifth"}, {"A/P", "Anterior/Posterior"}, {"ANT", "Anterior"},
        {"BLT", "Bilateral"}, {"DEC", "Decubitus"}, {"DST", "Distal"}, {"LAT", "Lateral"},
        {"LFT", "Left"}, {"LLQ", "Left Lower Quadrant"}, {"LOW", "Lower"},
        {"LUQ", "Left Upper Quadrant"}, {"MED", "Medial"}, {"OR", "Operating Room"},
        {"PED", "Pediatric"}, {"POS", "Posterior"}, {"PRT", "Portable"}, {"PRX", "Proximal"},
        {"REC", "Recumbent"}, {"RGH", "Right"}, {"RLQ", "Right Lower Quadrant"},
        {"RUQ", "Right Upper Quadrant"}, {"UPP", "Upper"}, {"UPR", "Upright"},
        {"WCT", "With Contrast"}, {"WOC", "Without Contrast"}, {"WSD", "With Sedation"}}},
      {"336",
       {{"S", "Second Opinion"}, {"P", "Patient Preference"}, {"O", "Provider ordered"},
        {"W", "Work Load"}, {"F", "Notification (FYI)"}, {"E", "Event Summary"}}},
      {"281",
       {{"HOM", "Home Care"}, {"LAB", "Laboratory"}, {"MED", "Medical"},
        {"PSY", "Psychiatric"}, {"RAD", "Radiology"}, {"SKN", "Skilled Nursing"},
        {"GRF", "General Referral"}, {"DRF", "Discharge Referral"},
        {"SCU", "Shared Care Update"}, {"NOT", "Notification"}, {"SEU", "Shared EHR Update"},
        {"DSU", "Decision Support System Update"}}},
      {"282",
       {{"AM", "Assume Management"}, {"RP", "Return Patient After Evaluation"},
        {"SO", "Second Opinion"}, {"WR", "Send Written Report"}, {"DS", "Discharge Summary"},
        {"UCP", "Update Care Plan"}, {"UHR", "Update Health Record"}, {"CC", "Case Conference"},
        {"FI", "Notification - No Further action"}}},
      {"127",
       {{"MIMS_SC", "Substance Class"}, {"MIMS_Prod", "Product"}, {"MIMS_Gen", "Generic"},
        {"FA", "Food allergy "}, {"MA", "Miscellaneous allergy"},
        {"MC", "Miscellaneous contraindication"}, {"EA", "Environmental Allergy"},
        {"AA", "Animal Allergy"}, {"PA", "Plant Allergy"}, {"LA", "Pollen Allergy"}}},
      {"128", {{"SV", "Severe"}, {"MO", "Moderate"}, {"MI", "Mild"}, {"U", "Unknown"}}},
  };
  return tables;
}

constexpr const char* kMedicareTable = "203";
constexpr const char* kMedicareCode = "MC";
constexpr const char* kMedicareText = "Medicare Number";
constexpr const char* kMedicareScheme = "HL70203";
// Longest table name that is also made a cache file name.
constexpr std::size_t kMaxCacheNameLength = 64;

// Hashing and equality that ignore ASCII case, so that a look-up by string_view builds no string.
struct TNameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept {
    std::size_t hash = 14695981039346656037ull;  // FNV-1a over the upper-cased bytes
    for (char c : text) {
      hash ^= static_cast<unsigned char>(AsciiToUpper(c));
      hash *= 1099511628211ull;
    }
    return hash;
  }
};
struct TNameEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept { return SameText(a, b); }
};

// "HL7" and the table name padded on the left with "0" to four characters.
std::string HL7Scheme(const std::string& tableName) {
  std::string padded = tableName;
  if (padded.size() < 4) padded.insert(0, 4 - padded.size(), '0');
  return "HL7" + padded;
}

void LogLookupException(const Exception& e, const char* location) {
  if (TRef<IebLog> log = FrameworkLog()) log->SendException(e, location, true);
}

TLookupTablesClock& Clock() {
  static TLookupTablesClock clock;
  return clock;
}

fs::file_time_type CacheNow() {
  const TLookupTablesClock& clock = Clock();
  return clock ? clock() : fs::file_time_type::clock::now();
}

// ---------------------------------------------------------------------------------------------
// Stored tables

struct TLookupRow {
  std::string Code;
  std::string Text;
  std::string CodingSystem;
};

// A table as the service keeps it: the message it came in (written to the cache at the end) and
// its rows read out once when stored. The rows never change afterwards, so readers share them
// under the shared hold and never touch the message, which is not safe for concurrent readers.
struct TStoredLookupTable {
  std::unique_ptr<TdmVQQ> Message;
  std::vector<TLookupRow> Rows;
  // Line name (the "code=text" line up to its first "=", any case) -> the first line's text.
  std::unordered_map<std::string, std::string, TNameHash, TNameEqual> Texts;
  bool HasExactMC = false;
  std::int32_t RowCount = 0;
};

std::int32_t RowCount(const TdmVQQ& table) {
  return table.RDTStart() < 0 ? 0 : table.RDTEnd() - table.RDTStart() + 1;
}

std::unique_ptr<TStoredLookupTable> ReadStoredTable(std::unique_ptr<TdmVQQ> message) {
  HALYARD_ASSERT(message != nullptr, "WriteVQQToCEList dm must be assigned");
  auto table = std::make_unique<TStoredLookupTable>();
  table->RowCount = RowCount(*message);
  if (message->RDTStart() >= 0) {
    THL7MsgTranslator& translator = message->HL7Decoder();
    for (std::int32_t index = message->RDTStart(); index <= message->RDTEnd(); ++index) {
      // A server may put other segments between its rows; they are no rows.
      if (translator.GetSegmentName(index) != "RDT") continue;
      TRef<IRDT> rdt = message->GetRDT(index);
      TLookupRow row{rdt->GetField_Value(0), rdt->GetField_Value(1), rdt->GetField_Value(2)};
      if (row.Code == kMedicareCode) table->HasExactMC = true;
      // The list forms read "code=text" lines by name: the part before the first "=".
      const std::string line = row.Code + "=" + row.Text;
      const std::size_t equals = line.find('=');
      table->Texts.emplace(line.substr(0, equals), line.substr(equals + 1));
      table->Rows.push_back(std::move(row));
    }
  }
  table->Message = std::move(message);
  return table;
}

// The rows as the list forms see them: an empty coding system becomes the table's HL7 scheme,
// and table "203" always ends with the Medicare row.
std::vector<TLookupRow> ListRows(const TStoredLookupTable& table, const std::string& tableName) {
  std::vector<TLookupRow> rows = table.Rows;
  for (TLookupRow& row : rows)
    if (row.CodingSystem.empty()) row.CodingSystem = HL7Scheme(tableName);
  if (tableName == kMedicareTable && !table.HasExactMC)
    rows.push_back({kMedicareCode, kMedicareText, kMedicareScheme});
  return rows;
}

// The text of the first list line named `code` (any case); false when there is none.
bool FindText(const TStoredLookupTable& table, const std::string& tableName,
              const std::string& code, std::string& text) {
  auto found = table.Texts.find(std::string_view(code));
  if (found != table.Texts.end()) {
    text = found->second;
    return true;
  }
  if (tableName == kMedicareTable && SameText(code, kMedicareCode) && !table.HasExactMC) {
    text = kMedicareText;
    return true;
  }
  return false;
}

void* TableNumberObject(const std::string& tableName) {
  int number = 0;
  if (!TryStrToInt(tableName, number)) number = 0;
  return reinterpret_cast<void*>(static_cast<std::intptr_t>(number));
}

// ---------------------------------------------------------------------------------------------
// The service

class THL7LookupTablesBase : public TebInterfacedObject {
 public:
  THL7LookupTablesBase() = default;

 protected:
  // The stored table of that name (any case), or null; the caller holds FSynch.
  TStoredLookupTable* FindTable(const std::string& tableName) {
    auto found = FTableIndex.find(std::string_view(tableName));
    return found == FTableIndex.end() ? nullptr : FTableList[found->second].second.get();
  }
  // Stores the table unless another thread stored one of that name first, whose copy is kept;
  // the caller holds FSynch exclusively.
  TStoredLookupTable* StoreTable(const std::string& tableName, std::unique_ptr<TdmVQQ> message) {
    if (TStoredLookupTable* stored = FindTable(tableName)) return stored;
    std::unique_ptr<TStoredLookupTable> table = ReadStoredTable(std::move(message));
    const std::string name = UpperCase(tableName);
    FTableIndex.emplace(name, FTableList.size());
    FTableList.emplace_back(name, std::move(table));
    return FTableList.back().second.get();
  }
  void AddBuiltInTables() {
    std::unique_lock<std::shared_mutex> hold(FSynch);
    for (const TBuiltInTable& builtIn : BuiltInTables()) {
      auto table = std::make_unique<TdmVQQ>();
      table->AddMSH();
      const std::string scheme = HL7Scheme(builtIn.Name);
      for (const TBuiltInRow& row : builtIn.Rows) {
        TRef<IRDT> rdt = table->AddRDT();
        rdt->SetField_Value(0, row.Code);
        rdt->SetField_Value(1, row.Text);
        rdt->SetField_Value(2, scheme);
      }
      table->MarkRDTLocation();
      StoreTable(builtIn.Name, std::move(table));
    }
  }

  std::shared_mutex FSynch;
  // Appended only, never removed while the service lives, so a table once found stays valid.
  std::vector<std::pair<std::string, std::unique_ptr<TStoredLookupTable>>> FTableList;
  std::unordered_map<std::string, std::size_t, TNameHash, TNameEqual> FTableIndex;
};

class THL7LookupTables : public THL7LookupTablesBase, public virtual IHL7TableLookupService {
 public:
  THL7LookupTables()
      : FCacheFolder(IncludeTrailingPathDelimiter(Framework()->Base_Directory()) +
                     kTableCacheSubFolder) {}

  ~THL7LookupTables() override {
    try {
      std::unique_lock<std::shared_mutex> hold(FSynch);
      SaveTablesToCache();
      PurgeOldCacheFiles();
    } catch (const Exception& e) {
      LogLookupException(e, "THL7LookupTables.Destroy");
    } catch (...) {
    }
  }

  std::string LookupDescription(const std::string& tableName, const std::string& code) override {
    return CodeDescription(tableName, code);
  }
  bool TryLookupDescription(const std::string& tableName, const std::string& code,
                            std::string& description) override {
    return LookupCodeValue(tableName, code, description);
  }

  std::string CodeDescription(const std::string& tableName, const std::string& code) override {
    if (code.empty()) return {};
    std::string text;
    const TStoredLookupTable* table = Table(tableName, true);
    if (!table || !FindText(*table, tableName, code, text) || text.empty()) return code;
    return text;
  }

  bool GetCodingDetails(const std::string& tableName, const std::string& code,
                        std::string& description, std::string& codingScheme) override {
    description.clear();
    codingScheme.clear();
    if (code.empty()) return false;
    const TStoredLookupTable* table = Table(tableName, false);
    if (!table || !FindText(*table, tableName, code, description)) {
      description = code;
      codingScheme = "L";
      return false;
    }
    // The scheme comes from the table's name, not from the row.
    codingScheme = HL7Scheme(tableName);
    return true;
  }

  bool GetCodingDetails(const std::string& tableName, const std::string& code,
                        std::string& description) override {
    std::string codingScheme;
    return GetCodingDetails(tableName, code, description, codingScheme);
  }

  void FillTableList(const std::string& tableName, TStringList& list) override {
    HL7Table(tableName, false, list);
  }

  void HL7Table(const std::string& tableName, bool inThread, TStringList& list) override {
    const TStoredLookupTable* table = Table(tableName, inThread);
    if (!table) return;
    void* number = TableNumberObject(tableName);
    for (const TLookupRow& row : ListRows(*table, tableName))
      list.AddObject(row.Code + "=" + row.Text, number);
  }

  TRef<IHL7CEList> HL7Table(const std::string& tableName, bool inThread) override {
    auto result = MakeRef<TCEDecoder>();
    const TStoredLookupTable* table = Table(tableName, inThread);
    if (!table) return result;
    for (const TLookupRow& row : ListRows(*table, tableName)) {
      TRef<IHL7CE> ce = result->GetItem(result->GetCount());
      ce->SetIdentifier(row.Code);
      ce->SetText(row.Text);
      ce->SetNameOfCodingSystem(row.CodingSystem);
    }
    return result;
  }

  void Init() override {
    try {
      if (!ForceDirectories(FCacheFolder))
        throw EQDException("Cache folder could not be made \"%s\"", {FCacheFolder});
      // The cached tables are the installation's own: no other account reads them.
      fs::permissions(FCacheFolder, fs::perms::owner_all, fs::perm_options::replace);
      AddBuiltInTables();
    } catch (const Exception& e) {
      LogLookupException(e, kLookupTablesInitLocation);
    } catch (const std::exception& e) {
      PassOnOutOfMemory(e);
      LogLookupException(Exception(e.what()), kLookupTablesInitLocation);
    }
  }

  bool LookupCodeValue(const std::string& tableName, const std::string& code,
                       std::string& value) override {
    value.clear();
    const TStoredLookupTable* table = Table(tableName, false);
    if (table) FindText(*table, tableName, code, value);
    return code.empty() || !value.empty();
  }

  bool CodeExists(const std::string& tableName, const std::string& code) override {
    std::string value;
    return LookupCodeValue(tableName, code, value);
  }

  void FetchTableInBackground(const std::string& tableName) override;
  bool TableAtHand(const std::string& tableName) override {
    {
      std::shared_lock<std::shared_mutex> hold(FSynch);
      if (FindTable(tableName)) return true;
    }
    return !CacheFile(tableName, kVQQExtension).empty() ||
           !CacheFile(tableName, kCSVExtension).empty();
  }

 private:
  TStoredLookupTable* Table(const std::string& tableName, bool inThread);
  std::unique_ptr<TdmVQQ> LoadTableFromCache(const std::string& tableName);
  std::unique_ptr<TdmVQQ> LoadCSVFile(const std::string& fileName);
  std::string CacheFile(const std::string& tableName, const char* extension);
  bool CacheableName(const std::string& tableName);
  void SaveTablesToCache();
  void PurgeOldCacheFiles();

  std::string FCacheFolder;
  std::mutex FNameLogLock;
  std::set<std::string> FLoggedNames;
};

TStoredLookupTable* THL7LookupTables::Table(const std::string& tableName, bool inThread) {
  {
    std::shared_lock<std::shared_mutex> hold(FSynch);
    if (TStoredLookupTable* table = FindTable(tableName)) return table;
  }
  TRef<IInterface> busy;
  if (!inThread) busy = ShowBusyIndicator();
  std::unique_ptr<TdmVQQ> loaded = LoadTableFromCache(tableName);
  if (!loaded) {
    try {
      auto query = std::make_unique<TdmVQQ>();
      const int tableNumber = StrToInt(tableName);
      query->BuildMasterTableQuery(tableNumber);
      query->RetrieveLookup(THL7MessageType::mtORU_R);
      if (query->RDTStart() < 0) throw Exception(kFailedToRetrieveLookupValues);
      loaded = std::move(query);
    } catch (const Exception& e) {
      // Nothing is remembered: the next request asks again.
      LogLookupException(e, kHL7TableFetchLocation);
      return nullptr;
    }
  }
  try {
    std::unique_lock<std::shared_mutex> hold(FSynch);
    return StoreTable(tableName, std::move(loaded));
  } catch (const Exception& e) {
    LogLookupException(e, kHL7TableStoreLocation);
    try {
      if (TRef<IEMailSender> mailer = EMailSender())
        mailer->SendAdminMessage(
            std::string(kTableErrorBody) + "\r\n" + e.ClassName() + ":" + e.Message(), "",
            Format(kTableErrorSubject, {tableName}), nullptr, false, "");
    } catch (const Exception& mailError) {
      LogLookupException(mailError, kHL7TableStoreLocation);
    }
    return nullptr;
  }
}

bool THL7LookupTables::CacheableName(const std::string& tableName) {
  bool cacheable = !tableName.empty() && tableName.size() <= kMaxCacheNameLength;
  for (char c : tableName)
    if (!IsAsciiAlnum(c) && c != '_' && c != '-' && c != '.') cacheable = false;
  if (!cacheable) {
    std::lock_guard<std::mutex> guard(FNameLogLock);
    if (FLoggedNames.insert(tableName).second)
      if (TRef<IebLog> log = FrameworkLog())
        log->SendString(llError, kLookupCacheNameLocation,
                        "Table name kept out of the cache folder: \"" + tableName + "\"");
  }
  return cacheable;
}

std::string THL7LookupTables::CacheFile(const std::string& tableName, const char* extension) {
  if (!CacheableName(tableName)) return {};
  // The names were made on a file system that ignores case: "<NAME>.vqq" is written, and any
  // spelling of the name finds it.
  const std::string wanted = tableName + extension;
  const std::string exact = FCacheFolder + "/" + UpperCase(tableName) + extension;
  if (FileExists(exact)) return exact;
  std::error_code error;
  for (const fs::directory_entry& entry : FolderEntries(FCacheFolder, error)) {
    const std::string name = entry.path().filename().string();
    if (SameText(name, wanted) && entry.is_regular_file(error)) return entry.path().string();
  }
  return {};
}

std::unique_ptr<TdmVQQ> THL7LookupTables::LoadTableFromCache(const std::string& tableName) {
  // A file that does not read, or holds fewer than two rows (the service writes none such), was
  // damaged outside the program: it is kept beside itself and the server asked, rather than
  // failing every request for the table. The CSV file is then not consulted.
  const std::string vqqFile = CacheFile(tableName, kVQQExtension);
  if (!vqqFile.empty()) {
    auto table = std::make_unique<TdmVQQ>();
    std::string problem;
    try {
      // Held shared so that the writing of cache files at the end waits for the read.
      std::shared_lock<std::shared_mutex> hold(FSynch);
      table->LoadFromFile(vqqFile);
      table->MarkRDTLocation();
      // Every row must read: one that does not would fail the copy of the table at every
      // request, and the server would never be asked.
      THL7MsgTranslator& decoder = table->HL7Decoder();
      for (std::int32_t index = 0; index < decoder.GetCount() && problem.empty(); ++index)
        SegmentReadsWhole(table->HL7Message().GetHL7SegmentString(index), "", problem);
      if (problem.empty() && table->RDTEnd() - table->RDTStart() >= 1) return table;
      if (problem.empty()) problem = "fewer than two rows";
    } catch (const Exception& e) {
      problem = e.Message();
    }
    SetAsideUnreadableFile(vqqFile, problem, kLookupCacheLoadLocation);
    return nullptr;
  }
  const std::string csvFile = CacheFile(tableName, kCSVExtension);
  if (csvFile.empty()) return nullptr;
  try {
    return LoadCSVFile(csvFile);
  } catch (const Exception& e) {
    SetAsideUnreadableFile(csvFile, e.Message(), kLookupCacheLoadLocation);
    return nullptr;
  }
}

std::unique_ptr<TdmVQQ> THL7LookupTables::LoadCSVFile(const std::string& fileName) {
  TcsFile csv = TcsFile::CreateWithHeaderRow();
  csv.LoadFromFile(fileName);
  auto table = std::make_unique<TdmVQQ>();
  table->AddMSH();
  TRef<IRDF> rdf = Supports<IRDF>(table->AddSegment("RDF"));
  if (!rdf) throw EInvalidCast("Interface not supported");
  const char* columns[] = {"CODEFIELD", "DESCFIELD", "CODING_SCHEME"};
  for (std::int32_t column = 0; column < 3; ++column) {
    TRef<IHL7RCD> description = rdf->GetColumn_Desc(column);
    description->SetHL7ItemNumber(columns[column]);
    description->SetHL7DataType("ST");
  }
  for (int line = 0; line < csv.Count(); ++line) {
    csv.SetItemIndex(line);
    TRef<IRDT> rdt = table->AddRDT();
    rdt->SetField_Value(0, csv.GetFieldValue(1));
    rdt->SetField_Value(1, csv.GetFieldValue(2));
    rdt->SetField_Value(2, csv.GetFieldValue(3));
  }
  table->MarkRDTLocation();
  return table;
}

void THL7LookupTables::SaveTablesToCache() {
  for (auto& [name, table] : FTableList) {
    if (table->RowCount < 2 || !CacheFile(name, kVQQExtension).empty() || !CacheableName(name))
      continue;
    try {
      table->Message->SaveToFile(FCacheFolder + "/" + name + kVQQExtension);
    } catch (const Exception& e) {
      // The tables stay in memory for this run; a full or read-only disk fails every table, so
      // it is told once.
      TellStoreTrouble(FCacheFolder, "store failed", kLookupCacheStoreFailedTitle,
                       Format(kLookupCacheStoreFailed, {FCacheFolder, e.Message()}),
                       "THL7LookupTables.SaveTablesToCache");
    }
  }
}

void THL7LookupTables::PurgeOldCacheFiles() {
  const fs::file_time_type cutOff = CacheNow() - kTableCacheLifetime;
  for (auto& [name, table] : FTableList) {
    const std::string file = CacheFile(name, kVQQExtension);
    if (file.empty()) continue;
    std::error_code error;
    const fs::file_time_type written = fs::last_write_time(file, error);
    if (!error && written < cutOff) fs::remove(file, error);
  }
}

// ---------------------------------------------------------------------------------------------
// The unit's state

struct TLookupTablesState {
  std::mutex Lock;
  TRef<IHL7TableLookupService> Service;
  bool ShutDown = true;
};

TLookupTablesState& State() {
  static TLookupTablesState state;
  return state;
}

}  // namespace

class THL7TableFetcher : public TPxaThreadHandler {
 public:
  explicit THL7TableFetcher(std::string tableName) : FTableName(std::move(tableName)) {}
  void ExecuteInThread(TPxaThread&) override {
    try {
      GetHL7TableLookup()->HL7Table(FTableName, true);
    } catch (const Exception& e) {
      LogLookupException(e, "THL7TableFetcher.ExecuteInThread");
    }
  }

 private:
  std::string FTableName;
};

void THL7LookupTables::FetchTableInBackground(const std::string& tableName) {
  DispatchToGlobalThreadPool(MakeRef<THL7TableFetcher>(tableName));
}

void SetLookupTablesClock(TLookupTablesClock clock) {
  Clock() = std::move(clock);
}

TRef<IHL7TableLookupService> GetHL7TableLookup() {
  TLookupTablesState& state = State();
  std::lock_guard<std::mutex> guard(state.Lock);
  if (state.ShutDown)
    throw EHL7TableLookupShutdown(kHL7TableLookupShutdown);
  if (!state.Service) {
    TRef<THL7LookupTables> service = MakeRef<THL7LookupTables>();
    service->Init();
    state.Service = service;
  }
  return state.Service;
}

void HL7TableLookupStart() {
  TLookupTablesState& state = State();
  std::lock_guard<std::mutex> guard(state.Lock);
  state.ShutDown = false;
}

void HL7TableLookupStop() {
  TRef<IHL7TableLookupService> service;
  {
    TLookupTablesState& state = State();
    std::lock_guard<std::mutex> guard(state.Lock);
    state.ShutDown = true;
    service = std::move(state.Service);
  }
  // Dropped outside the lock: the service's end writes the cache files.
}

void RegisterLookupTables() {
  for (const TFrameworkStartShutProc& proc : FrameworkReg().Procedures())
    if (proc.UnitName == kLookupTablesUnit) return;
  try {
    FrameworkReg().RegisterStartupShutDownProcedure(kLookupTablesPriority, kLookupTablesUnit,
                                                    HL7TableLookupStart, HL7TableLookupStop);
  } catch (const EFrameworkAlreadyRunning&) {
    // Registered too late for this run: the running framework may use the service, which the
    // end of the process then releases.
    HL7TableLookupStart();
  }
}

}  // namespace halyard
