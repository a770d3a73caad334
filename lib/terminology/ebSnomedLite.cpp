/*
 * Builds, fills, exports and searches one SQLite file of SNOMED concepts. The manager writes
 * through its own connection under the recursive FDBLock, after Checkdatabase has opened or
 * created the file, while searches borrow separate connections from a pool. A concept's rows in
 * CONCEPT_TEXT, CONCEPTS and CONCEPT_ORDER share one key, the row id given by the full-text
 * insert. A search picks rows in content order, turns their stored segment strings into ZSN
 * segments of an HL7 reply, moves matches of the searched text to the front, and renders the reply
 * as HL7, JSON, HTML or XML.
 */
#include "terminology/ebSnomedLite.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <unordered_set>
#include <vector>

#include "XML/XMLLite.h"
#include "config/ConfigObjects.h"
#include "config/PatientMatchingConfig.h"
#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStatusIntf.h"
#include "hl7/IMSHGen.h"
#include "hl7/IZSNGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7db/ConvertibleDatabase.h"
#include "html/xhtml/UCreateHTML.h"
#include "json/ebJSON.h"
#include "platform/FolderWalk.h"
#include "repository/DataRepositorySQLite.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

namespace fs = std::filesystem;

// A text search finds its matches once, by row id. Up to this many it sorts them by their
// content (read from CONCEPT_ORDER by key); past it, it walks CONCEPT_ORDER's content index and
// keeps the first 100 matches it meets, which are the first 100 by content. Either way the
// full-text match runs once and no more rows are read than the answer needs.
constexpr std::size_t kOrderedWalkThreshold = 4000;

// Run just once, when Checkdatabase creates the file: the table CONCEPT_TEXT and the indexes have
// no IF NOT EXISTS, so a second run on the same file would fail. CONCEPT_KEY is an INTEGER PRIMARY
// KEY because it has to equal the RowID of the concept's CONCEPT_TEXT row, on which the searches
// join.
const char* const kSchemaScripts[] = {
    "CREATE VIRTUAL TABLE \"CONCEPT_TEXT\" USING FTS3(Content, Tokenize simple)",
    "CREATE TABLE IF NOT EXISTS\r\n CONCEPTS (\r\nCONCEPT_KEY INTEGER PRIMARY KEY,\r\n"
    "CONCEPTID          BIGINT NOT NULL,\r\nTOP_LEVEL_CONCEPT  BIGINT,\r\nCTV3 TEXT,\r\n"
    "SNOMEDID TEXT,\r\nSEGMENT_STRING TEXT\r\n);\r\n"
    "CREATE INDEX CONCEPTS_IDX ON CONCEPTS (CONCEPTID); ",
    "CREATE TABLE IF NOT EXISTS\r\nSM_ANCESTORS (\r\nLEAF_CONCEPT BIGINT,\r\n"
    "PARENT_CONCEPT BIGINT\r\n);\r\nCREATE INDEX CHILDREN_IDX ON SM_ANCESTORS(LEAF_CONCEPT);\r\n"
    "CREATE INDEX PARENT_IDX ON SM_ANCESTORS(PARENT_CONCEPT);",
};

// Each concept's content once more, in an ordinary table whose index gives content order (the
// full-text table has none). Files made before it get it filled when next opened.
const char* const kOrderScript =
    "CREATE TABLE IF NOT EXISTS CONCEPT_ORDER (CONCEPT_KEY INTEGER PRIMARY KEY, CONTENT TEXT);"
    "CREATE INDEX IF NOT EXISTS CONCEPT_ORDER_IDX ON CONCEPT_ORDER (CONTENT);";
// OR IGNORE skips keys that are already there, so a partly filled table is completed without
// touching its rows.
const char* const kOrderFill =
    "INSERT OR IGNORE INTO CONCEPT_ORDER (CONCEPT_KEY, CONTENT) SELECT CONCEPTS.CONCEPT_KEY, "
    "CONCEPT_TEXT.Content FROM CONCEPTS, CONCEPT_TEXT WHERE CONCEPT_TEXT.RowID = "
    "CONCEPTS.CONCEPT_KEY";

// Ends inside the WHERE clause, so a caller goes on with "AND ...". SEGMENT_STRING has to stay the
// fourth column, since CollectRows reads column 3.
constexpr const char* kSearchColumns =
    "SELECT DISTINCT CONCEPTID, TOP_LEVEL_CONCEPT, Content, SEGMENT_STRING FROM CONCEPT_TEXT, "
    "CONCEPTS\r\nWHERE CONCEPT_TEXT.RowID = CONCEPTS.CONCEPT_KEY\r\n";

// Makes the folder ready for a file name to be appended: "data" becomes "data/", while "data/" and
// "data\" stay as they are. An empty folder becomes "/".
std::string WithSlash(std::string folder) {
  if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '/';
  return folder;
}

std::string ConfiguredFolder() {
  return WithSlash(FrameworkConfig()->SnomedConfig()->GetTablePath());
}

// Runs a script of several statements.
void RunScript(TSQLiteDatabase& db, const std::string& sql) {
  // The message sqlite3_exec allocates has to go back through sqlite3_free. That happens before
  // Check, which may raise, so the message is not leaked on a failure.
  char* error = nullptr;
  const int code = sqlite3_exec(db.Handle(), sql.c_str(), nullptr, nullptr, &error);
  if (error) sqlite3_free(error);
  db.Check(code);
}

// The full-text module every connection needs.
void CheckFTS3(TSQLiteDatabase& db) {
  TSQLiteStatement check = db.Prepare("SELECT sqlite_compileoption_used('ENABLE_FTS3');");
  if (!check.Step() || check.ColumnInt(0) != 1) throw ESQLite3(SQLITE_ERROR, kFTS3Unavailable);
}

// Opens an existing file: a file that is no database, or one locked or damaged, raises here.
void OpenExisting(TSQLiteDatabase& db, const std::string& file) {
  // SQLite opens a file without reading it, so the count over sqlite_master is what forces a first
  // read and brings a bad file to light. The busy timeout is set before that, so the read waits
  // for a lock held by another connection for that long before it fails.
  db.Open(file, false);
  try {
    db.SetBusyTimeout(kSnomedLitePoolTimeoutMs);
    CheckFTS3(db);
    TSQLiteStatement read = db.Prepare("SELECT count(*) FROM sqlite_master;");
    read.Step();
  } catch (...) {
    // The caller may go on using this object, so a failed open must not leave it connected to a
    // file that did not pass the checks.
    db.Close();
    throw;
  }
}

// For optional numbers: text that does not parse gives 0, which the searches take as "no top
// level".
std::int64_t Int64OrZero(const std::string& text) {
  std::int64_t value = 0;
  return TryStrToInt64(text, value) ? value : 0;
}

void RaiseFailedMethod(const std::string& text) {
  ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7FailedMethod>(), text);
  throw EHL7FailedMethod(text);  // not reached: the factory raises
}

// Does nothing when there is no framework or no status manager, so a build can run without either.
void ShowStatus(const std::string& format, const TArgs& args) {
  if (const TRef<IFramework> framework = Framework())
    if (const TRef<IStatusManager> status = framework->StatusManager())
      status->SetStatusText(format, args, 0);
}

// Gives "class:message" for the framework's own exceptions. Others have no class name to ask for,
// so a std::runtime_error("x") gives "std::exception:x".
std::string ExceptionText(const std::exception& e) {
  if (const auto* own = dynamic_cast<const Exception*>(&e))
    return Format("%s:%s", {own->ClassName(), own->Message()});
  return Format("%s:%s", {std::string("std::exception"), std::string(e.what())});
}

// One line of a text file: ends at CR, LF or CR LF; false at the end of the file.
bool ReadTextLine(std::istream& in, std::string& line) {
  line.clear();
  int c = in.get();
  // The end of the file counts as the end only before a first character is read. "a\r\nb"
  // therefore gives "a", then "b", then false, and a file that ends in a line break gives no extra
  // empty line.
  if (c == EOF) return false;
  while (c != EOF && c != '\n' && c != '\r') {
    line += static_cast<char>(c);
    c = in.get();
  }
  // Takes the LF of a CR LF pair with its CR; left in the stream, it would be read as an empty
  // line of its own.
  if (c == '\r' && in.peek() == '\n') in.get();
  return true;
}

// Keeps empty fields, so each value stays at its column's position: "a\t\tb" gives "a", "" and
// "b". An empty line gives one empty field, so the result has at least one element.
std::vector<std::string> SplitOn(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find(separator, start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return fields;
}

// Writes an export file in blocks through a buffer of about a megabyte.
class TExportFile {
 public:
  // Replaces an existing file of that name. Binary mode keeps the "\r\n" written by Line as it is
  // on platforms that would translate the "\n".
  explicit TExportFile(const std::string& fileName)
      : FOut(fileName, std::ios::binary | std::ios::trunc) {
    if (!FOut) throw EInOutError("Cannot create file \"" + fileName + "\"");
    // Line flushes once the buffer has passed one block, so it holds at most a block and one more
    // line; two blocks of room spare it from growing unless a line is very long.
    FBuffer.reserve(2 * kBlock);
  }
  void Line(const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i) FBuffer += '\t';
      FBuffer += fields[i];
    }
    FBuffer += "\r\n";
    if (FBuffer.size() > kBlock) Flush();
  }
  // Has to be called after the last Line: the rest of the data is in FBuffer until then, and the
  // destructor does not write it. A stream that failed stays failed, so an error in an earlier
  // block is raised here too.
  void Close() {
    Flush();
    FOut.close();
    if (!FOut) throw EInOutError("Error writing export file");
  }

 private:
  static constexpr std::size_t kBlock = 1048576;
  void Flush() {
    FOut.write(FBuffer.data(), static_cast<std::streamsize>(FBuffer.size()));
    FBuffer.clear();
  }
  std::ofstream FOut;
  std::string FBuffer;
};

// Used with SELECT *, where the number of columns depends on the imported file: a column the table
// does not have gives empty text.
std::string Column(TSQLiteStatement& statement, int column) {
  return column < statement.ColumnCount() ? Trim(statement.ColumnText(column)) : std::string();
}

// Returns the borrowed connection however the search ends.
class TBorrowedConnection {
 public:
  // When LockDB raises, this object was not constructed and its destructor does not run. LockDB
  // gives the pool item back itself in that case.
  explicit TBorrowedConnection(ISnomedLiteManager& manager) : FManager(manager) {
    FDB = FManager.LockDB(FToken);
  }
  ~TBorrowedConnection() { FManager.UnLockDB(FToken); }
  TBorrowedConnection(const TBorrowedConnection&) = delete;
  TBorrowedConnection& operator=(const TBorrowedConnection&) = delete;
  TSQLiteDatabase& DB() { return *FDB; }

 private:
  ISnomedLiteManager& FManager;
  TPooledItem* FToken = nullptr;
  TSQLiteDatabase* FDB = nullptr;
};

// One read transaction around a search's statements, so the file is locked and checked once,
// not once a row.
class TReadTransaction {
 public:
  // Opened after the connection is borrowed and declared after it, so it ends before the
  // connection goes back to the pool. The search only reads, hence the rollback in the destructor
  // has nothing to undo.
  explicit TReadTransaction(TSQLiteDatabase& db) : FDB(db) {
    FDB.BeginTransaction(TSQLiteTransactionKind::tkDeferred);
  }
  ~TReadTransaction() { FDB.Rollback(); }
  TReadTransaction(const TReadTransaction&) = delete;
  TReadTransaction& operator=(const TReadTransaction&) = delete;

 private:
  TSQLiteDatabase& FDB;
};

// The reply's MSH, message code "SNO".
void AddReplyHeader(THL7ComboBase& combo) {
  combo.AddMSH()->GetMessage_Type()->SetMessageType("SNO");
}

// Adds one ZSN per segment text (trimmed, the name and field separator left out), then lets the
// container read them.
std::int32_t AddConceptSegments(THL7ComboBase& combo, const std::vector<std::string>& segments) {
  TRef<IHL7Message> message = combo.HL7Decoder().GetHL7Message();
  for (const std::string& text : segments) {
    const std::int32_t index = message->AddSegment("ZSN");
    // "ZSN|123|x" becomes "123|x", because AddSegment has already given the segment its name. A
    // text of four characters or fewer has nothing after the separator and gives an empty segment.
    const std::string trimmed = Trim(text);
    message->SetHL7SegmentString(index, trimmed.size() > 4 ? trimmed.substr(4) : std::string());
  }
  // Called once after the loop, so the container reads the message a single time however many
  // segments were added.
  combo.HL7Decoder().ReadData(THL7ChangeType::hl7AddSegment);
  return static_cast<std::int32_t>(segments.size());
}

// The segment strings of the rows, DISTINCT over the four columns the search selects.
void CollectRows(TSQLiteStatement& statement, std::vector<std::string>& segments) {
  while (statement.Step()) segments.push_back(statement.ColumnText(3));
}

// Collects the rows of concepts offered in content order until the limit: the top level
// filtered, repeats of the four columns dropped (the sorting search's DISTINCT).
class TRowCollector {
 public:
  // Looks one concept up by key for each Offer. The segments vector is held by reference and has
  // to outlive the collector; it should be empty at the start, since Full counts what is in it.
  TRowCollector(TSQLiteDatabase& db, std::int64_t topLevel, std::vector<std::string>& segments)
      : FRow(db.Prepare(
            "SELECT CONCEPTID, TOP_LEVEL_CONCEPT, CONCEPT_TEXT.Content, SEGMENT_STRING FROM "
            "CONCEPT_TEXT, CONCEPTS WHERE CONCEPT_TEXT.RowID = CONCEPTS.CONCEPT_KEY AND "
            "CONCEPTS.CONCEPT_KEY = ?")),
        FTopLevel(topLevel),
        FSegments(segments) {}
  // Tests for equality, which works because one Offer adds at most one row and both callers ask
  // before each Offer.
  bool Full() const { return FSegments.size() == static_cast<std::size_t>(kSnomedLiteSearchLimit); }
  void Offer(std::int64_t key) {
    // Makes the statement ready for the next key on each of the ways out below.
    TSQLiteResetGuard reset(FRow);
    FRow.BindInt64(1, key);
    if (!FRow.Step()) return;
    // A top level of 0 means no filter. The row is dropped before it reaches FSeen, so filtered
    // rows do not count towards the limit.
    if (FTopLevel != 0 && FRow.ColumnInt64(1) != FTopLevel) return;
    // The \x01 between the columns keeps different rows apart: without it, "1" followed by "23"
    // and "12" followed by "3" would both read "123".
    std::string distinct = FRow.ColumnText(0) + '\x01' + FRow.ColumnText(1) + '\x01' +
                           FRow.ColumnText(2) + '\x01' + FRow.ColumnText(3);
    if (!FSeen.insert(std::move(distinct)).second) return;
    FSegments.push_back(FRow.ColumnText(3));
  }

 private:
  TSQLiteStatement FRow;
  std::int64_t FTopLevel;
  std::vector<std::string>& FSegments;
  std::set<std::string> FSeen;
};

// The matches sorted by content; false when one has no CONCEPT_ORDER row.
bool SortedMembers(TSQLiteDatabase& db, const std::vector<std::int64_t>& members,
                   std::int64_t topLevel, std::vector<std::string>& segments) {
  // Returns false before segments is touched, so the caller can fall back on the sorting query.
  // Reading the content by key costs one lookup per match, which is why this way is kept for the
  // smaller result sets.
  TSQLiteStatement content = db.Prepare("SELECT CONTENT FROM CONCEPT_ORDER WHERE CONCEPT_KEY = ?");
  std::vector<std::pair<std::string, std::int64_t>> ordered;
  ordered.reserve(members.size());
  for (std::int64_t key : members) {
    TSQLiteResetGuard reset(content);
    content.BindInt64(1, key);
    if (!content.Step()) return false;
    ordered.emplace_back(content.ColumnText(0), key);
  }
  // Pairs compare by content and then by key, in byte order. That is the order SQLite's default
  // collation gives for ORDER BY CONTENT, CONCEPT_KEY, so this way and OrderedWalk agree on which
  // rows come first.
  std::sort(ordered.begin(), ordered.end());
  TRowCollector rows(db, topLevel, segments);
  for (const auto& entry : ordered) {
    if (rows.Full()) break;
    rows.Offer(entry.second);
  }
  return true;
}

// The first 100 matching concepts by content, found without sorting every match; false when the
// ordered rows ran out first (the sorting search then answers).
bool OrderedWalk(TSQLiteDatabase& db, const std::vector<std::int64_t>& members,
                 std::int64_t topLevel, std::vector<std::string>& segments) {
  std::int64_t highest = 0;
  for (std::int64_t key : members) highest = std::max(highest, key);
  std::vector<bool> isMember;
  std::unordered_set<std::int64_t> memberSet;
  // With keys below 64 Mi the members are held as one bit per key, at most 8 MB; a highest key of
  // 400000 takes about 50 KB. Larger keys go into a hash set, so that one huge key cannot force a
  // huge bitmap.
  const bool dense = highest >= 0 && highest < 64 * 1024 * 1024;
  if (dense) {
    isMember.assign(static_cast<std::size_t>(highest) + 1, false);
    for (std::int64_t key : members)
      if (key >= 0) isMember[static_cast<std::size_t>(key)] = true;
  } else {
    memberSet.insert(members.begin(), members.end());
  }
  // CONCEPT_KEY is the table's row id, which SQLite stores in each index entry, so the index on
  // CONTENT alone delivers this order without a sort.
  TSQLiteStatement walk =
      db.Prepare("SELECT CONCEPT_KEY FROM CONCEPT_ORDER ORDER BY CONTENT, CONCEPT_KEY");
  TRowCollector rows(db, topLevel, segments);
  // Full is asked first, so no further row is read once the limit is reached.
  while (!rows.Full() && walk.Step()) {
    const std::int64_t key = walk.ColumnInt64(0);
    // The walk also meets keys above the highest match, so the range has to be tested before the
    // bitmap is indexed.
    const bool member = dense ? (key >= 0 && key <= highest && isMember[static_cast<std::size_t>(key)])
                              : memberSet.count(key) > 0;
    if (member) rows.Offer(key);
  }
  // Matches dropped by the top level can leave the walk short. With 5000 matches of which 40 have
  // the wanted top level, the whole table is walked, 40 rows are collected and the result is
  // false.
  return rows.Full();
}

// Leaves out the wildcards * and ?, which would keep the text from equalling or beginning a
// description: "Heart*" becomes "heart".
std::string LowerKey(const std::string& text) {
  std::string key;
  for (char c : text)
    if (c != '*' && c != '?') key += c;
  return LowerCase(key);
}

const char* const kStyleSheet[] = {
    "body { background-color: #FFFFF0; }",
    "p {font-family: sans-serif; font-size: 11px;}",
    "h1 {font-style: normal; font-size: 14px; font-weight: bold; font-family: sans-serif; "
    "font-variant: small-caps; color: #666;}",
    "h2 {font-style: normal; font-size: 12px; font-weight: bold; font-family: sans-serif; "
    "font-variant: small-caps; color: #666;}",
    "tr {border-width: 0px; font-family: sans-serif; font-size: 10px;}",
    ".abnormal { color: red; }",
    ".normal { color: #fff; }",
    ".odd {background-color: #BBB; color: #000; padding: 4px; text-align: left; border: 1px "
    "#fff solid; font-weight: bold;}",
    ".even {background-color: #CCC; color: #000; padding: 4px; text-align: left; border: 1px "
    "#fff solid; font-weight: bold;}",
    ".oddack {background-color: #BBB; color: #000; padding: 4px; text-align: left; border: 1px "
    "#fff solid; color: #666}",
    ".evenack {background-color: #CCC; color: #000; padding: 4px; text-align: left; border: "
    "1px #fff solid; color: #666}",
    ".header {background-color: #666; color: #fff; padding: 4px; text-align: left;border-bottom: "
    "2px #fff solid; font-size: 11px; font-weight: bold;}",
    ".table {text-align: center; font-family: Verdana, Geneva, Arial, Helvetica, sans-serif "
    ";font-weight: normal;font-size: 10px;color: #fff; background-color: #666; border: 0px; "
    "border-collapse: collapse; border-spacing: 0px;}",
};

struct TConceptRow {
  std::string ID;
  std::string Title;
};

// Reads the concepts back from the reply in its present order, so the other formats show the same
// ranking as the HL7 text. The title is the concept's first description; segments that are not
// ZSN, such as the MSH, are passed over.
std::vector<TConceptRow> ReplyConcepts(THL7ComboBase& combo) {
  std::vector<TConceptRow> rows;
  THL7MsgTranslator& decoder = combo.HL7Decoder();
  for (std::int32_t i = 0; i < decoder.Count(); ++i) {
    if (decoder.GetSegmentName(i) != "ZSN") continue;
    TRef<IZSN> zsn = Supports<IZSN>(decoder.GetSegment(i));
    if (!zsn) continue;
    rows.push_back({zsn->getConceptID(), zsn->getDescriptions(0)});
  }
  return rows;
}

// Lends each process one manager.
std::mutex gManagerCreationLock;
// Read and changed under gManagerCreationLock. This reference keeps the manager alive until
// ReleaseSnomedLiteManager, even when nobody else holds one.
TRef<ISnomedLiteManager> gManager;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Connections

TSQLiteDatabase& TSQLiteDBConnection::DB() {
  if (!FDB) {
    // The manager's file: a missing file fails here and the borrower is told.
    auto db = std::make_unique<TSQLiteDatabase>();
    // FDB is set after the open has succeeded, so a failure leaves it null and the next borrower
    // of this item tries again. Once open, the connection is kept for later borrowers.
    OpenExisting(*db, SnomedLiteFileName());
    FDB = std::move(db);
  }
  return *FDB;
}

// ---------------------------------------------------------------------------------------------
// The manager

class TSnomedLiteManager::TBuildingGuard {
 public:
  // exchange sets the flag and returns its earlier value in one step, so of two threads that
  // arrive together just one goes on. When it raises, the destructor does not run, and the flag
  // stays set for the build that owns it.
  TBuildingGuard(std::atomic<bool>& flag, const char* busyMessage) : FFlag(flag) {
    if (FFlag.exchange(true)) RaiseFailedMethod(busyMessage);
  }
  ~TBuildingGuard() { FFlag = false; }
  TBuildingGuard(const TBuildingGuard&) = delete;
  TBuildingGuard& operator=(const TBuildingGuard&) = delete;

 private:
  std::atomic<bool>& FFlag;
};

// Creates the pool but opens no file: a pooled connection opens when it is first borrowed, the
// manager's own one in Checkdatabase.
TSnomedLiteManager::TSnomedLiteManager()
    : FPool(std::make_unique<TSemaphoreQueue>(PooledItemClass<TSQLiteDBConnection>(),
                                              kSnomedLitePoolSize, kSnomedLitePoolTimeoutMs)) {}

// The pool and its connections go first, then the manager's own connection is closed.
TSnomedLiteManager::~TSnomedLiteManager() {
  FPool.reset();
  std::lock_guard<std::recursive_mutex> guard(FDBLock);
  if (DB.Connected()) DB.Close();
}

std::string TSnomedLiteManager::DatabaseFileName() { return SnomedLiteFileName(); }

std::string SnomedLiteFileName() {
  std::string folder = ConfiguredFolder();
  std::error_code ignored;
  // A missing or unreadable configured folder is no error here: the file is then looked for under
  // the framework's base directory. Both the manager and the pooled connections take their path
  // from this function, so they work on the same file.
  if (!fs::is_directory(folder, ignored))
    folder = WithSlash(Framework()->Base_Directory()) + kSnomedLiteFallbackFolder;
  return folder + kSnomedLiteFile;
}

// Has to run before DB is used. Callers that already hold FDBLock may call it, as the mutex is
// recursive, and once the file is open it returns at once.
void TSnomedLiteManager::Checkdatabase() {
  std::lock_guard<std::recursive_mutex> guard(FDBLock);
  if (FDBOpen && DB.Connected()) return;
  const std::string file = DatabaseFileName();
  std::error_code ignored;
  // The result is ignored: if the folder could not be made, opening the file below fails and
  // reports it.
  fs::create_directories(fs::path(file).parent_path(), ignored);
  if (fs::exists(file, ignored)) {
    OpenExisting(DB, file);
  } else {
    DB.Open(file, true);
    try {
      DB.SetBusyTimeout(kSnomedLitePoolTimeoutMs);
      // Set while the file is still empty, since the file format is fixed once the first table is
      // written.
      DB.Execute("PRAGMA legacy_file_format=OFF;");
      CheckFTS3(DB);
      for (const char* script : kSchemaScripts) RunScript(DB, script);
    } catch (...) {
      DB.Close();
      // A file with half a schema would be taken as an existing database on the next call and the
      // scripts would not run again, so it is removed. It is closed first because some platforms
      // refuse to delete an open file.
      fs::remove(file, ignored);
      throw;
    }
  }
  try {
    RunScript(DB, kOrderScript);
    // Both tables hold one row per concept, so a difference other than 0 means that CONCEPT_ORDER
    // has to be filled. With 300 concepts and an empty order table this gives 300, and after the
    // fill it gives 0.
    TSQLiteStatement missing = DB.Prepare(
        "SELECT (SELECT count(*) FROM CONCEPTS) - (SELECT count(*) FROM CONCEPT_ORDER)");
    if (missing.Step() && missing.ColumnInt64(0) != 0) {
      // Ends the read before the fill writes through the same connection.
      missing.Finalize();
      RunScript(DB, kOrderFill);
    }
  } catch (...) {
    DB.Close();
    throw;
  }
  // Set last, so after a failure in any step above the next call starts again.
  FDBOpen = true;
}

void TSnomedLiteManager::BuildDatabase(const std::string& inputFolder) {
  // Refuses a second build at once instead of queueing it. FDBLock is taken for each file and not
  // for the whole build, so other users of the connection get their turn between files.
  TBuildingGuard building(FBuilding, kDatabaseBeingBuilt);
  const std::string folder = WithSlash(inputFolder);
  std::vector<std::string> files;
  std::error_code error;
  for (const std::filesystem::directory_entry& it : FolderEntries(folder, error))
    if (it.is_regular_file() && LowerCase(it.path().extension().string()) == ".rdt")
      files.push_back(it.path().string());
  // Gives a fixed order whatever the file system returns. It matters when a concept is in two
  // files: the later name wins, because ProcessZSNSegments replaces what is stored.
  std::sort(files.begin(), files.end());
  THL7ComboBase combo;
  for (std::size_t i = 0; i < files.size(); ++i) {
    ShowStatus(kSnomedFileStatus, {files[i], static_cast<int>(i), static_cast<int>(files.size())});
    combo.Clear();
    combo.LoadFromFile(files[i]);
    // Each file is a transaction of its own, so when one fails the files before it stay stored.
    ProcessZSNSegments(combo.HL7Decoder());
    QDLogger().SendString("File processed", files[i]);
  }
  ShowStatus(kSnomedBuildFinished, {});
}

// Stores the ZSN segments of one message, all or none. Prepared once per call, the statements are
// reused for each concept, with a reset guard around every use.
void TSnomedLiteManager::ProcessZSNSegments(THL7Translator& translator) {
  std::lock_guard<std::recursive_mutex> guard(FDBLock);
  Checkdatabase();
  TSQLiteStatement insertText = DB.Prepare("INSERT INTO \"CONCEPT_TEXT\" (\"Content\") VALUES (?);");
  TSQLiteStatement insertConcept = DB.Prepare(
      "INSERT INTO \"CONCEPTS\" (\"CONCEPT_KEY\", \"CONCEPTID\", \"TOP_LEVEL_CONCEPT\", \"CTV3\", "
      "\"SNOMEDID\", \"SEGMENT_STRING\") VALUES (?,?,?,?,?,?);");
  TSQLiteStatement insertAncestor =
      DB.Prepare("INSERT INTO SM_ANCESTORS (LEAF_CONCEPT, PARENT_CONCEPT) VALUES(?,?)");
  TSQLiteStatement insertOrder =
      DB.Prepare("INSERT INTO CONCEPT_ORDER (CONCEPT_KEY, CONTENT) VALUES (?,?)");
  TSQLiteStatement storedKeys = DB.Prepare("SELECT CONCEPT_KEY FROM CONCEPTS WHERE CONCEPTID = ?");
  TSQLiteStatement deleteText = DB.Prepare("DELETE FROM CONCEPT_TEXT WHERE RowID = ?");
  TSQLiteStatement deleteOrder = DB.Prepare("DELETE FROM CONCEPT_ORDER WHERE CONCEPT_KEY = ?");
  TSQLiteStatement deleteConcepts = DB.Prepare("DELETE FROM CONCEPTS WHERE CONCEPTID = ?");
  TSQLiteStatement deleteAncestors = DB.Prepare("DELETE FROM SM_ANCESTORS WHERE LEAF_CONCEPT = ?");

  struct TZSNRow {
    std::int32_t Index;
    std::int64_t ID;
    std::string Content;
    std::int64_t TopLevel;
    std::string CTV3;
    std::string SnomedID;
    std::vector<std::string> Parents;
  };
  DB.BeginTransaction();
  try {
    translator.GetHL7Message()->SetRewritable(true);
    // First every concept is read and its parents emptied, then the texts are taken at once.
    std::vector<TZSNRow> rows;
    const std::int32_t count = translator.Count();
    for (std::int32_t i = 0; i < count; ++i) {
      if (translator.GetSegmentName(i) != "ZSN") continue;
      TRef<IZSN> zsn = Supports<IZSN>(translator.GetSegment(i));
      if (!zsn) continue;
      // The concept's own ID goes through the strict conversion, as the rows are found again by
      // it, while a top level that is no number is stored as 0.
      TZSNRow row{i, StrToInt64(zsn->getConceptID()), {}, Int64OrZero(zsn->getTop_Level_ID()),
                  {}, {}, {}};
      // Joins the descriptions into one searchable text: "Fever" and "Pyrexia" become "Fever,
      // Pyrexia".
      for (std::int32_t d = 0; d < zsn->Descriptions_count(); ++d) {
        if (d) row.Content += ", ";
        row.Content += zsn->getDescriptions(d);
      }
      const std::int32_t codes = zsn->Alternate_Codes_count();
      // The codes are taken by position as well as by system: CTV3 from the first alternate code,
      // SNOMED from the second. Any other arrangement leaves the field empty, and it is stored as
      // NULL.
      if (codes > 0) {
        TRef<IHL7CE> first = zsn->getAlternate_Codes(0);
        if (first->GetNameOfCodingSystem() == "CTV3") row.CTV3 = first->GetIdentifier();
      }
      if (codes > 1) {
        TRef<IHL7CE> second = zsn->getAlternate_Codes(1);
        if (second->GetNameOfCodingSystem() == "SNOMED") row.SnomedID = second->GetIdentifier();
      }
      const std::int32_t parents = zsn->Parent_Count();
      // The parents are copied before they are emptied in the segment. They are stored in
      // SM_ANCESTORS, and the segment text taken afterwards does not carry them.
      for (std::int32_t p = 0; p < parents; ++p) row.Parents.push_back(zsn->GetParents(p));
      for (std::int32_t p = 0; p < parents; ++p) zsn->SetParents(p, "");
      rows.push_back(std::move(row));
    }
    // The views own no characters, so neither the message nor assemblies may change until each
    // text has been copied in the loop below. A deque fits because adding at its end does not move
    // the strings already in it.
    std::vector<std::string_view> texts;
    std::deque<std::string> assemblies;
    auto* messageTranslator = dynamic_cast<THL7MsgTranslator*>(&translator);
    if (messageTranslator) messageTranslator->CurrentMessageTexts(texts, assemblies);
    for (const TZSNRow& row : rows) {
      // A translator of another class, or an index past the texts, falls back on asking the
      // message for this one segment.
      const std::string segment =
          messageTranslator && row.Index < static_cast<std::int32_t>(texts.size())
              ? std::string(texts[static_cast<std::size_t>(row.Index)])
              : translator.GetHL7Message()->GetHL7SegmentString(row.Index);
      // A concept stored before is replaced, so building again stores it once.
      {
        TSQLiteResetGuard reset(storedKeys);
        storedKeys.BindInt64(1, row.ID);
        // All keys are read before anything is deleted, so the query does not run over rows that
        // are being removed. Its result also covers a concept that comes twice in one file: the
        // second one replaces the first.
        std::vector<std::int64_t> keys;
        while (storedKeys.Step()) keys.push_back(storedKeys.ColumnInt64(0));
        // The full-text and order rows know just the key, so they have to be deleted while the
        // keys from CONCEPTS are at hand. CONCEPTS and SM_ANCESTORS are then cleared by concept
        // ID.
        for (std::int64_t key : keys) {
          TSQLiteResetGuard resetText(deleteText);
          deleteText.BindInt64(1, key);
          deleteText.Step();
          TSQLiteResetGuard resetOrder(deleteOrder);
          deleteOrder.BindInt64(1, key);
          deleteOrder.Step();
        }
        if (!keys.empty()) {
          TSQLiteResetGuard resetConcepts(deleteConcepts);
          deleteConcepts.BindInt64(1, row.ID);
          deleteConcepts.Step();
          TSQLiteResetGuard resetAncestors(deleteAncestors);
          deleteAncestors.BindInt64(1, row.ID);
          deleteAncestors.Step();
        }
      }
      {
        TSQLiteResetGuard reset(insertText);
        insertText.BindText(1, row.Content);
        insertText.Step();
      }
      // Has to be read straight after the insert into CONCEPT_TEXT, because the next insert on
      // this connection changes it. The same key then goes into CONCEPTS and CONCEPT_ORDER.
      const std::int64_t key = DB.LastInsertRowId();
      {
        TSQLiteResetGuard reset(insertConcept);
        insertConcept.BindInt64(1, key);
        insertConcept.BindInt64(2, row.ID);
        insertConcept.BindInt64(3, row.TopLevel);
        if (row.CTV3.empty()) insertConcept.BindNull(4);
        else insertConcept.BindText(4, row.CTV3);
        if (row.SnomedID.empty()) insertConcept.BindNull(5);
        else insertConcept.BindText(5, row.SnomedID);
        insertConcept.BindText(6, segment);
        insertConcept.Step();
      }
      {
        TSQLiteResetGuard reset(insertOrder);
        insertOrder.BindInt64(1, key);
        insertOrder.BindText(2, row.Content);
        insertOrder.Step();
      }
      // Bound as text, but both columns are BIGINT, so SQLite stores text that is a whole number
      // as an integer and it compares equal to the integers bound elsewhere.
      const std::string leaf = std::to_string(row.ID);
      for (const std::string& parent : row.Parents) {
        TSQLiteResetGuard reset(insertAncestor);
        insertAncestor.BindText(1, leaf);
        insertAncestor.BindText(2, parent);
        insertAncestor.Step();
      }
    }
    DB.Commit();
  } catch (...) {
    DB.Rollback();
    throw;
  }
}

// Answers from the stored result while it is recent enough, otherwise runs a real search for a
// term expected in the data. That search goes through a pooled connection, so a yes also shows
// that the pool can open the file.
bool TSnomedLiteManager::HaveData(TSnomedDBType dataType) {
  {
    // The lock covers just the cached values and is released before the search, so a slow probe
    // does not hold up callers. Two threads may then probe at once, and the later result stays.
    std::lock_guard<std::mutex> guard(FHaveDataLock);
    if (FHaveDataCheck != 0 && MinutesBetween(Now(), FHaveDataCheck) <= kHaveDataMinutes)
      return FHaveData;
  }
  try {
    Checkdatabase();
    TRef<ISnomedLiteProcessor> processor = Processor();
    processor->SimpleSearch(dataType == TSnomedDBType::sdbMain ? "IHD" : "Australian Concept", 0,
                            "HL7");
    const bool result = processor->GetCount() > 0;
    std::lock_guard<std::mutex> guard(FHaveDataLock);
    FHaveDataCheck = Now();
    FHaveData = result;
    return result;
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    LogWithoutRaising([&] {
      if (TRef<IebLog> log = FrameworkLog())
        log->SendString(2, kErrorOpeningSnomedDatabase, ExceptionText(e));
    });
    // A failure is not cached: the next call probes again instead of answering no for the whole
    // interval.
    return false;
  }
}

// Loads a tab-separated file whose first line names the columns. The caller has to hold FDBLock
// and have the database open. An existing table is kept and the rows are added to it.
std::int32_t TSnomedLiteManager::ImportFile(const std::string& fileName,
                                            const std::string& table) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw EInOutError("Cannot open file \"" + fileName + "\"");
  std::string header;
  ReadTextLine(in, header);
  // Without this the UTF-8 byte order mark would become part of the first column's name, and
  // statements that use the plain name would not find it.
  if (header.size() >= 3 && header.compare(0, 3, "\xEF\xBB\xBF") == 0) header.erase(0, 3);
  const std::vector<std::string> columns = SplitOn(header, '\t');
  std::string create = "CREATE TABLE IF NOT EXISTS " + QuoteSQLIdentifier(table) + " (";
  std::string insert = "INSERT INTO " + QuoteSQLIdentifier(table) + " (";
  std::string values;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const std::string& name = columns[i];
    // The comparison is case-sensitive: "conceptId" and "typeId" become BIGINT, while "id" and
    // "active" become TEXT.
    const bool isId = name.size() >= 2 && name.compare(name.size() - 2, 2, "Id") == 0;
    if (i) {
      create += ", ";
      insert += ", ";
      values += ",";
    }
    create += QuoteSQLIdentifier(name) + (isId ? " BIGINT" : " TEXT");
    insert += QuoteSQLIdentifier(name);
    values += "?";
  }
  DB.Execute(create + ")");
  TSQLiteStatement statement = DB.Prepare(insert + ") VALUES (" + values + ")");
  const int slots = statement.ParameterCount();
  std::int32_t count = 0;
  DB.BeginTransaction();
  try {
    std::string line;
    while (ReadTextLine(in, line)) {
      if (line.empty()) continue;  // a blank line is no row, and the rows after it still count
      const std::vector<std::string> fields = SplitOn(line, '\t');
      TSQLiteResetGuard reset(statement);
      statement.ClearBindings();
      // Lines need not match the header: with four columns, "1\tx" fills slots 1 and 2 and sets 3
      // and 4 to NULL, and fields beyond the fourth are left out.
      for (int slot = 1; slot <= slots; ++slot) {
        if (static_cast<std::size_t>(slot) <= fields.size())
          statement.BindText(slot, fields[static_cast<std::size_t>(slot - 1)]);
        else
          statement.BindNull(slot);
      }
      statement.Step();
      ++count;
    }
    // One transaction per file, which also spares SQLite a disk sync per row. A failure undoes
    // this file's rows but not those of files imported before it.
    DB.Commit();
  } catch (...) {
    DB.Rollback();
    throw;
  }
  return count;
}

std::int32_t TSnomedLiteManager::ImportRF2(const std::string& conceptsFilename,
                                           const std::string& descriptionsFilename,
                                           const std::string& relationshipFilename,
                                           const std::string& languageFile) {
  // Taken before FDBLock, so a second import is refused at once instead of waiting for the first
  // to finish. Returns the rows imported from all the files together.
  TBuildingGuard building(FBuilding, kDatabaseBeingBuilt);
  std::lock_guard<std::recursive_mutex> guard(FDBLock);
  Checkdatabase();
  std::int32_t count = ImportFile(conceptsFilename, "RF2CONCEPTS");
  count += ImportFile(descriptionsFilename, "RF2DESCRIPTIONS");
  count += ImportFile(relationshipFilename, "RF2RELATIONSHIPS");
  std::error_code ignored;
  const bool withLanguage = !languageFile.empty() && fs::exists(languageFile, ignored);
  if (withLanguage) count += ImportFile(languageFile, "RF2LANGUAGE");
  // Made after the rows are in, so a first import does not have to keep the indexes up to date row
  // by row. ExportRF1 looks descriptions up by conceptId and language rows by
  // referencedComponentId.
  std::string indexes =
      "CREATE INDEX IF NOT EXISTS RF2CONCEPTS_IDX ON RF2CONCEPTS (id); "
      "CREATE INDEX IF NOT EXISTS RF2DESC_IDX ON RF2DESCRIPTIONS (conceptId);"
      "CREATE INDEX IF NOT EXISTS RF2RELSRC_IDX ON RF2RELATIONSHIPS (sourceId);"
      "CREATE INDEX IF NOT EXISTS RF2RELDES_IDX ON RF2RELATIONSHIPS (destinationId);";
  // The language file is optional, and without it the table may not exist, so its index is asked
  // for just when the file was imported.
  if (withLanguage)
    indexes += "CREATE INDEX IF NOT EXISTS RF2LANG_IDX ON RF2LANGUAGE (referencedComponentId);";
  RunScript(DB, indexes);
  return count;
}

// Needs the tables made by ImportRF2. Columns are read by their position in SELECT *, so the order
// of columns in the imported files matters here. Each block closes its file before the next one is
// started.
void TSnomedLiteManager::ExportRF1(const std::string& outputFolder) {
  TBuildingGuard building(FBuilding, kDatabaseBeingBuiltOrExported);
  std::lock_guard<std::recursive_mutex> guard(FDBLock);
  Checkdatabase();
  const std::string folder = WithSlash(outputFolder);
  {
    TExportFile file(folder + kRF1ConceptsFile);
    file.Line({"CONCEPTID", "CONCEPTSTATUS", "FULLYSPECIFIEDNAME", "CTV3ID", "SNOMEDID",
               "ISPRIMITIVE"});
    TSQLiteStatement concepts = DB.Prepare("SELECT * FROM RF2CONCEPTS");
    TSQLiteStatement name = DB.Prepare(
        "SELECT TERM FROM RF2DESCRIPTIONS WHERE conceptId = :CONCEPTID\r\nAND active = 1\r\n"
        "AND typeId = 900000000000003001");
    while (concepts.Step()) {
      const std::string id = Column(concepts, 0);
      std::string fullName;
      {
        // Made ready again for each concept. The first row found is used, and a concept without
        // one gets an empty name.
        TSQLiteResetGuard reset(name);
        name.BindText(1, id);
        if (name.Step()) fullName = Trim(name.ColumnText(0));
      }
      // An active value of "1" is written as status "0", anything else as "10". The two empty
      // fields keep the CTV3ID and SNOMEDID columns in place.
      file.Line({id, SameText(Column(concepts, 2), "1") ? "0" : "10", fullName, "", "",
                 Column(concepts, 4) == "900000000000074008" ? "1" : "0"});
    }
    file.Close();
  }
  {
    TExportFile file(folder + kRF1DescriptionsFile);
    file.Line({"DESCRIPTIONID", "DESCRIPTIONSTATUS", "CONCEPTID", "TERM", "INITIALCAPITALSTATUS",
               "DESCRIPTIONTYPE", "LANGUAGECODE"});
    TSQLiteStatement descriptions = DB.Prepare("SELECT * FROM RF2DESCRIPTIONS");
    // Without a language file every synonym has no language row.
    TSQLiteStatement language;
    TSQLiteStatement hasLanguage = DB.Prepare(
        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'RF2LANGUAGE'");
    // Preparing a query on a table that does not exist fails, so sqlite_master is asked first.
    // Without the table the statement stays unprepared, which the loop below tests.
    if (hasLanguage.Step() && hasLanguage.ColumnInt(0) > 0)
      language = DB.Prepare(
          "SELECT RF2LANGUAGE.acceptabilityId\r\nFROM RF2LANGUAGE\r\n"
          "WHERE RF2LANGUAGE.referencedComponentId = :DESCID\r\nAND active = 1");
    hasLanguage.Finalize();
    while (descriptions.Step()) {
      const std::string id = Column(descriptions, 0);
      std::string type;
      // Column 6 with this value gives type "3". For the rest, the first active language row
      // decides between "1" and "2", and a description without such a row gets "2".
      if (Column(descriptions, 6) == "900000000000003001") {
        type = "3";
      } else {
        type = "2";
        if (language.Prepared()) {
          TSQLiteResetGuard reset(language);
          language.BindText(1, id);
          if (language.Step() && Trim(language.ColumnText(0)) == "900000000000548007") type = "1";
        }
      }
      file.Line({id, Column(descriptions, 2), Column(descriptions, 4), Column(descriptions, 7),
                 Column(descriptions, 8) == "900000000000448009" ? "0" : "1", type,
                 Column(descriptions, 5)});
    }
    file.Close();
  }
  {
    TExportFile file(folder + kRF1RelationshipsFile);
    file.Line({"RELATIONSHIPID", "CONCEPTID1", "RELATIONSHIPTYPE", "CONCEPTID2",
               "CHARACTERISTICTYPE", "REFINABILITY", "RELATIONSHIPGROUP"});
    TSQLiteStatement relationships = DB.Prepare("SELECT * FROM RF2RELATIONSHIPS");
    while (relationships.Step()) {
      // Two values are mapped to "0" and "3"; whatever else column 8 holds, an empty field
      // included, is written as "1".
      const std::string characteristic = Column(relationships, 8);
      file.Line({Column(relationships, 0), Column(relationships, 4), Column(relationships, 7),
                 Column(relationships, 5),
                 characteristic == "900000000000006009"   ? "0"
                 : characteristic == "900000000000227009" ? "3"
                                                          : "1",
                 "1", Column(relationships, 6)});
    }
    file.Close();
  }
}

TSQLiteDatabase* TSnomedLiteManager::LockDB(TPooledItem*& token) {
  TPooledItem* item = FPool->LockItem();
  try {
    // The connection may have to be opened here and can fail. The item then goes back to the pool,
    // or each failed open would use up one of its places, and token is left as it was.
    TSQLiteDatabase& db = static_cast<TSQLiteDBConnection*>(item)->DB();
    token = item;
    return &db;
  } catch (...) {
    FPool->UnLockItem(item);
    throw;
  }
}

void TSnomedLiteManager::UnLockDB(TPooledItem* token) {
  // A null token means that nothing was borrowed, and the call does nothing.
  if (token) FPool->UnLockItem(token);
}

TRef<ISnomedLiteProcessor> TSnomedLiteManager::Processor() {
  // Creates the file if need be before a search runs, since the pooled connections open existing
  // files only.
  Checkdatabase();
  return MakeRef<TSnomedLiteProcessor>(TRef<ISnomedLiteManager>(this));
}

// Closes the manager's own connection and leaves the pool alone. A later Checkdatabase opens the
// file again.
void TSnomedLiteManager::Shutdown() {
  std::lock_guard<std::recursive_mutex> guard(FDBLock);
  if (FDBOpen) {
    DB.Close();
    FDBOpen = false;
  }
}

TRef<ISnomedLiteManager> SnomedLiteManager() {
  std::lock_guard<std::mutex> guard(gManagerCreationLock);
  if (!gManager) gManager = MakeRef<TSnomedLiteManager>();
  return gManager;
}

void ReleaseSnomedLiteManager() {
  // Declared before the guard and so destroyed after it: if this was the last reference, the
  // manager is destroyed when the creation lock has already been released.
  TRef<ISnomedLiteManager> released;
  std::lock_guard<std::mutex> guard(gManagerCreationLock);
  released = std::move(gManager);
  gManager = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Searches

std::int32_t TSnomedLiteProcessor::PerformDatabaseSearch(THL7ComboBase& combo,
                                                         const std::string& searchString,
                                                         std::int32_t topLevelConceptID) {
  TBorrowedConnection connection(*FManager);
  TSQLiteDatabase& db = connection.DB();
  // Added before the empty-query return, so a search that finds nothing still replies with a valid
  // header.
  AddReplyHeader(combo);
  // The user's text is words to look for, never the index's query syntax; no words, no rows.
  const std::string query = DataRepositoryFullTextQuery(searchString);
  if (query.empty()) return 0;
  std::vector<std::string> segments;
  TReadTransaction read(db);
  // How many concepts match decides how the first 100 by content are found.
  std::vector<std::int64_t> members;
  {
    TSQLiteStatement match =
        db.Prepare("SELECT docid FROM CONCEPT_TEXT WHERE CONCEPT_TEXT MATCH ?");
    match.BindText(1, query);
    while (match.Step()) members.push_back(match.ColumnInt64(0));
  }
  const bool answered = members.size() > kOrderedWalkThreshold
                            ? OrderedWalk(db, members, topLevelConceptID, segments)
                            : SortedMembers(db, members, topLevelConceptID, segments);
  // The walk may have collected some rows before it ran out, so they are cleared; otherwise they
  // would appear twice next to those of the full query.
  if (!answered) {
    segments.clear();
    std::string sql = std::string(kSearchColumns) + "AND CONCEPT_TEXT MATCH ?\r\n";
    if (topLevelConceptID != 0) sql += "AND CONCEPTS.TOP_LEVEL_CONCEPT = ?\r\n";
    sql += "ORDER BY Content ASC\r\nLIMIT 100";
    TSQLiteStatement statement = db.Prepare(sql);
    statement.BindText(1, query);
    if (topLevelConceptID != 0) statement.BindInt64(2, topLevelConceptID);
    CollectRows(statement, segments);
  }
  const std::int32_t count = AddConceptSegments(combo, segments);
  // Reorders just the rows already chosen: the limit was applied by content, so a better match
  // beyond it is not brought in.
  SnomedLiteRelevanceOrder(combo, searchString);
  return count;
}

std::int32_t TSnomedLiteProcessor::PerformDatabaseSearchByID(THL7ComboBase& combo,
                                                             const std::string& contentID,
                                                             std::int32_t topLevelConceptID) {
  TBorrowedConnection connection(*FManager);
  TSQLiteDatabase& db = connection.DB();
  AddReplyHeader(combo);
  std::string sql = std::string(kSearchColumns) + "AND CONCEPTID = ?\r\n";
  if (topLevelConceptID != 0) sql += "AND CONCEPTS.TOP_LEVEL_CONCEPT = ?\r\n";
  sql += "ORDER BY Content ASC\r\nLIMIT 100";
  TSQLiteStatement statement = db.Prepare(sql);
  // Bound as text; the BIGINT column makes SQLite convert it for the comparison, so an ID that is
  // no number finds no rows instead of raising.
  statement.BindText(1, contentID);
  if (topLevelConceptID != 0) statement.BindInt64(2, topLevelConceptID);
  std::vector<std::string> segments;
  CollectRows(statement, segments);
  const std::int32_t count = AddConceptSegments(combo, segments);
  SnomedLiteRelevanceOrder(combo, contentID);
  return count;
}

std::string TSnomedLiteProcessor::SimpleSearch(const std::string& searchString,
                                               std::int64_t topLevelConceptID,
                                               const std::string& outputFormat) {
  THL7ComboBase combo;
  // FCount is what GetCount reports, the number of segments in the reply after the limit and not
  // the number of matches in the file.
  FCount = PerformDatabaseSearch(combo, searchString, static_cast<std::int32_t>(topLevelConceptID));
  return SnomedLiteOutput(combo, outputFormat);
}

std::string TSnomedLiteProcessor::ChildofSearch(const std::string& searchString,
                                                const std::string& parentKeys,
                                                const std::string& outputFormat) {
  // Cleared first, so a search that raises does not leave the count of the one before it.
  FCount = 0;
  THL7ComboBase combo;
  std::vector<std::string> segments;
  {
    // The block gives the connection back to the pool before the reply is parsed, ordered and
    // rendered, none of which needs the database.
    TBorrowedConnection connection(*FManager);
    TSQLiteDatabase& db = connection.DB();
    AddReplyHeader(combo);
    std::vector<std::string> keys;
    for (const std::string& key : SplitOn(parentKeys, ','))
      if (!Trim(key).empty()) keys.push_back(Trim(key));
    // A text without a word to look for finds nothing (an empty one filters nothing).
    const std::string query = DataRepositoryFullTextQuery(searchString);
    // Without keys the list below becomes "IN ()", which SQLite accepts as an empty set, so the
    // query runs and returns no rows.
    if (!searchString.empty() && query.empty()) keys.clear();
    std::string sql =
        "SELECT DISTINCT CONCEPTID, TOP_LEVEL_CONCEPT, Content, SEGMENT_STRING FROM CONCEPT_TEXT, "
        "CONCEPTS\r\nWHERE CONCEPT_TEXT.RowID = CONCEPTS.CONCEPT_KEY\r\nAND CONCEPTS.CONCEPTID IN "
        "(SELECT LEAF_CONCEPT FROM SM_ANCESTORS WHERE PARENT_CONCEPT IN (";
    // One placeholder per key: " 10, 20," leaves the keys "10" and "20" and gives "?,?". The keys
    // are bound and not written into the SQL, so their text cannot change the statement.
    for (std::size_t i = 0; i < keys.size(); ++i) sql += i ? ",?" : "?";
    sql += "))\r\n";
    if (!searchString.empty()) sql += "AND CONCEPT_TEXT MATCH ?\r\n";
    sql += "ORDER BY Content ASC";
    QDLogger().SendString("Snomed Childof", sql);
    TSQLiteStatement statement = db.Prepare(sql);
    int slot = 1;
    for (const std::string& key : keys) {
      std::int64_t number = 0;
      if (TryStrToInt64(key, number))
        statement.BindInt64(slot++, number);
      else
        statement.BindText(slot++, key);
    }
    // slot has moved past the keys by now: with two keys bound to 1 and 2, the text goes to 3, the
    // place of the MATCH placeholder.
    if (!searchString.empty()) statement.BindText(slot, query);
    CollectRows(statement, segments);
  }
  FCount = AddConceptSegments(combo, segments);
  SnomedLiteRelevanceOrder(combo, searchString);
  return SnomedLiteOutput(combo, outputFormat);
}

// Moves concepts with a description that equals the text, or begins with it, towards the front,
// ignoring case. The others keep their order behind them.
void SnomedLiteRelevanceOrder(THL7ComboBase& combo, const std::string& searchText) {
  const auto started = std::chrono::steady_clock::now();
  THL7MsgTranslator& decoder = combo.HL7Decoder();
  const std::int32_t count = decoder.Count();
  // Counts the MSH too, so a reply of one or two concepts stays in content order.
  if (count <= 3) return;
  const std::string key = LowerKey(searchText);
  struct TEntry {
    std::int32_t Index;
    bool Exact;
  };
  std::vector<TEntry> entries;
  for (std::int32_t i = 1; i < count; ++i) {
    if (decoder.GetSegmentName(i) != "ZSN") continue;
    TRef<IZSN> zsn = Supports<IZSN>(decoder.GetSegment(i));
    if (!zsn) continue;
    bool hasPrefix = false;
    for (std::int32_t d = 0; d < zsn->Descriptions_count(); ++d) {
      const std::string text = LowerCase(zsn->getDescriptions(d));
      if (text == key) {
        // A concept gets one entry at most: when an exact description follows one that just had
        // the prefix, the exact entry replaces the earlier one. The moves below depend on this, as
        // they shift each index once.
        if (hasPrefix) entries.pop_back();
        entries.push_back({i, true});
        break;
      }
      if (!hasPrefix && text.compare(0, key.size(), key) == 0) {
        entries.push_back({i, false});
        hasPrefix = true;
      }
    }
  }
  if (entries.empty()) return;
  // The moves are worked out on the segment texts and written back once.
  TRef<IHL7Message> message = decoder.GetHL7Message();
  std::vector<std::string> texts;
  texts.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) texts.push_back(message->GetHL7SegmentString(i));
  std::int32_t c = 1;
  bool exactMet = false;
  // Going from the last entry to the first keeps equal kinds in their earlier order, because each
  // one is put in front of those moved before it.
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    std::int32_t target = 1;
    if (entry->Exact)
      exactMet = true;
    else
      target = exactMet ? 2 : 1;
    // Each move has shifted the segments before it by one, and the insert below adds one more,
    // which c makes up for. With MSH,A,P,B,E and entries P at 2 and E at 4: E is read at 4+1 and
    // gives MSH,E,A,P,B; then P is read at 2+2 and gives MSH,E,P,A,B.
    const std::size_t from = static_cast<std::size_t>(entry->Index + c);
    // Checked before the insert, which makes the list one longer, so an index equal to the present
    // size is still valid.
    HALYARD_ASSERT(from < texts.size() + 1, "Relevance ordering outside the reply");
    texts.insert(texts.begin() + target, std::string());
    texts[static_cast<std::size_t>(target)] = texts[from];
    texts.erase(texts.begin() + static_cast<std::ptrdiff_t>(from));
    ++c;
  }
  for (std::int32_t i = 1; i < count; ++i)
    message->SetHL7SegmentString(i, texts[static_cast<std::size_t>(i)]);
  // The texts were changed in the message itself, so the decoder has to read it anew before its
  // segments are used for output.
  decoder.ReadData(THL7ChangeType::hl7NewMessage);
  QDLogger().SendInteger(
      "Sort time", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - started)
                                        .count()));
}

// An empty format means HL7, and a format that is not recognised gets the XML form at the end.
// Names are compared without regard to case.
std::string SnomedLiteOutput(THL7ComboBase& combo, const std::string& outputFormat) {
  if (outputFormat.empty() || SameText(outputFormat, "hl7")) return combo.AsString();
  const std::vector<TConceptRow> rows = ReplyConcepts(combo);
  if (SameText(outputFormat, "json")) {
    ebJSON::TJSONEncoder json;
    json.beginstruct();
    // Counts the concepts in this reply, so for a limited search it does not tell how many the
    // file holds.
    json.put("totalResultsAvailable", static_cast<std::int64_t>(rows.size()));
    json.putArrayName("results");
    json.beginarray();
    for (const TConceptRow& row : rows) {
      json.beginstruct();
      json.put("title", row.Title);
      json.put("conceptID", row.ID);
      json.put("mimeType", "text/plain");
      json.endstruct();
    }
    json.endarray();
    json.endstruct();
    return json.asString();
  }
  if (SameText(outputFormat, "html")) {
    TNativeHTML page;
    std::string style;
    for (const char* line : kStyleSheet) {
      style += line;
      style += "\r\n";
    }
    page.SetStyleSheet(style);
    TXMLNode* table = page.Body()->NodeNew("table");
    TXMLNode* header = table->NodeNew("tr");
    header->NodeNew("th")->SetValueAsString("Concept ID");
    header->NodeNew("th")->SetValueAsString("Preferred term");
    for (const TConceptRow& row : rows) {
      TXMLNode* line = table->NodeNew("tr");
      line->NodeNew("td")->SetValueAsString(row.ID);
      line->NodeNew("td")->SetValueAsString(row.Title);
    }
    return page.HTML();
  }
  TXMLDoc doc("ResultSet");
  doc.SetXMLFormat(xfReadable);
  TXMLNode* root = doc.Root();
  root->AttributeAdd("totalResultsAvailable", static_cast<int>(rows.size()));
  for (const TConceptRow& row : rows) {
    TXMLNode* result = root->NodeNew("Result");
    result->NodeNew("Title")->SetValueAsString(row.Title);
    result->NodeNew("ConceptID")->SetValueAsString(row.ID);
    result->NodeNew("MimeType")->SetValueAsString("text/html");
  }
  return doc.WriteToString();
}

}  // namespace halyard
