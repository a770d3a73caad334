// The data repository beside plain sqlite3 calls on an equal copy of its file: a full-text search
// returning 50 of 100,000 rows as RDT texts, a whole-table read of 10,000 rows, a batch insert of
// 10,000 rows through the full-text triggers, and a reader's latency while a writer commits.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "BenchFramework.h"
#include "BenchLatencies.h"
#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "json/RegisterJSON.h"
#include "core/StrCase.h"
#include "repository/DataRepositoryHL7Producer.h"
#include "repository/DataRepositoryPool.h"
#include "repository/DataRepositorySQLite.h"
#include "repository/DataRepositoryTypes.h"
#include "repository/RegisterRepository.h"
#include "repository/ReportShortcuts.h"
#include "support/FakeStore.h"
#include "support/TestFramework.h"

namespace halyard {
namespace {

// Times repository operations against a reference that does comparable work more directly, mostly
// through sqlite3 on a copied file. One fixture, built on the first call of World(), fills the
// tables and makes the copy; the benchmarks that touch the repository call it before their loop so
// that the set-up is not timed. The repository side takes a fresh reader or writer in each round,
// so getting the handle counts. Tables are shared between benchmarks, so those that insert in
// timed batches empty their table between rounds with the clock paused.
constexpr int kSearchRows = 100000;
constexpr int kMarkerEvery = 2000;  // 50 rows carry the searched word
constexpr int kReadRows = 10000;
constexpr int kInsertRows = 10000;
// The four columns match the fields BenchRow writes, in this order; a change to one needs the same
// change to the other.
constexpr const char* kColumns = "RDF||Key^ST~DeleteDate^TS~Name^ST~Word^ST";

std::string BenchRow(int key) {
  // The second field, the delete date, stays empty. Key 2000 ends in "marker", while key 2001 ends
  // in "word61", since 2001 % 97 is 61; the filler words therefore never match the search.
  return "RDT|" + std::to_string(key) + "||Test number " + std::to_string(key) + " glucose|" +
         (key % kMarkerEvery == 0 ? "marker" : "word" + std::to_string(key % 97));
}

// The search statement the repository runs, written out for the reference.
std::string ReferenceSearchSQL() {
  // Matches in the search table are joined back to the data rows by ID. The reference reads its
  // result by column position, so the order of the selected columns matters.
  return "SELECT \"Big\".ID, \"Big\".DATA_KEY, \"Big\".SEGMENT_STRING, \"Big\".DELETE_DATE "
         "FROM \"Big\", \"Big_SEARCH\" WHERE \"Big_SEARCH\".ID = \"Big\".ID AND CONTENT MATCH ? "
         "AND DELETE_DATE IS NULL";
}

// A plain connection on the copy of the repository file.
class TPlainDatabase {
 public:
  // WAL mode is stored in the database file, but the synchronous setting belongs to the
  // connection, so it is set on each open.
  explicit TPlainDatabase(const std::string& fileName) {
    sqlite3_open(fileName.c_str(), &FDb);
    sqlite3_exec(FDb, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
                 nullptr);
  }
  // sqlite3_close refuses to close while a prepared statement is still open, so each benchmark
  // finalizes its statement before this object leaves scope.
  ~TPlainDatabase() { sqlite3_close(FDb); }
  sqlite3* Handle() const { return FDb; }

 private:
  sqlite3* FDb = nullptr;
};

// The framework, the repository file with its tables, and the plain copy; made once.
struct TRepositoryBenchWorld {
  std::filesystem::path Root;
  std::string PlainFile;

  TRepositoryBenchWorld() {
    EndEarlierBenchFramework();
    // The process id keeps parallel runs apart. Clearing the directory first removes what an
    // earlier process with the same id may have left, which would otherwise mix with the new
    // tables.
    Root = std::filesystem::temp_directory_path() / ("halyard-repository-bench-" +
                                                     std::to_string(::getpid()));
    std::filesystem::remove_all(Root);
    std::filesystem::create_directories(Root);
    TRef<TFakeStore> store = MakeRef<TFakeStore>();
    TTestServices services;
    services.GlobalStorage = store->Global();
    services.Store = store;
    services.BaseDirectory = Root.string() + "/";
    services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
    RegisterJSON();
    RegisterHL7();
    RegisterConfig();
    RegisterRepository();
    StartTestFramework(services);
    {
      // The inner block lets go of the writer before the file is copied.
      TRef<IDataRepositoryWriter> writer = DataRepositoryWriter();
      TDataRepositorySQLiteTable& database = writer->Database();
      // Big serves the searches, Small the whole-table read, and Insert starts empty for the
      // writing benchmarks. Big and Insert pass true where Small passes false, as only those two
      // are used with full-text search.
      database.AddTable("Big", kColumns, true, "");
      database.AddTable("Small", kColumns, false, "");
      database.AddTable("Insert", kColumns, true, "");
      TRef<IDataRepositoryDataList> big = NewDataRepositoryDataList();
      for (int key = 1; key <= kSearchRows; ++key)
        big->Add(TDataRepositoryRowData::CreateValued(key, BenchRow(key)));
      database.AddData("Big", big);
      TRef<IDataRepositoryDataList> small = NewDataRepositoryDataList();
      for (int key = 1; key <= kReadRows; ++key)
        small->Add(TDataRepositoryRowData::CreateValued(key, BenchRow(key)));
      database.AddData("Small", small);
      // In WAL mode, fresh commits may still sit in the side file. The checkpoint moves them into
      // the main file, the only one copied below; without it the copy could lack rows.
      database.Database().Execute("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    PlainFile = Root.string() + "/plain.db3";
    std::filesystem::copy_file(DataRepositoryFilename({}), PlainFile);
  }
};

TRepositoryBenchWorld& World() {
  // Built on the first call and kept until the process ends, so the 110,000 rows are written once
  // for all benchmarks.
  static TRepositoryBenchWorld world;
  return world;
}

// ---------------------------------------------------------------------------------------------
// Full-text search: 50 of 100,000 rows

void BM_RepositorySearch(benchmark::State& state) {
  World();
  for (auto _ : state) {
    THL7ComboBase rows;
    TRef<IDataRepositoryReader> reader = DataRepositoryReader();
    const std::int32_t found = reader->Database().Search("Big", "marker", rows.HL7Decoder());
    // The expected count is 100000 / 2000 = 50. A wrong count marks the run as failed, so a search
    // that finds too little can't pass as a fast one.
    if (found != kSearchRows / kMarkerEvery) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(rows.HL7Decoder().GetCount());
  }
}

void BM_RepositorySearchReference(benchmark::State& state) {
  // Calling World() in the argument makes sure the copy exists before it is opened.
  TPlainDatabase plain(World().PlainFile);
  sqlite3_stmt* statement = nullptr;
  // Prepared once before the loop, so compiling the SQL is not part of the reference time.
  sqlite3_prepare_v2(plain.Handle(), ReferenceSearchSQL().c_str(), -1, &statement, nullptr);
  for (auto _ : state) {
    std::vector<std::string> rows;
    sqlite3_bind_text(statement, 1, "marker", -1, SQLITE_TRANSIENT);
    // Column 2 is SEGMENT_STRING, counted from 0. SQLite's text pointer is valid only until the
    // next step or reset, so each row is copied into a string at once.
    while (sqlite3_step(statement) == SQLITE_ROW)
      rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 2)));
    // The statement has to be reset before the next round, as SQLite rejects a bind on a statement
    // that is still running.
    sqlite3_reset(statement);
    if (rows.size() != kSearchRows / kMarkerEvery) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(rows.data());
  }
  sqlite3_finalize(statement);
}

// ---------------------------------------------------------------------------------------------
// Whole-table read: 10,000 rows

void BM_RepositoryReadTable(benchmark::State& state) {
  World();
  for (auto _ : state) {
    TRef<IDataRepositoryReader> reader = DataRepositoryReader();
    TRef<IDataRepositoryDataList> rows = reader->Database().RetrieveData("Small");
    if (rows->Count() != kReadRows) state.SkipWithError("wrong row count");
  }
}

void BM_RepositoryReadTableReference(benchmark::State& state) {
  TPlainDatabase plain(World().PlainFile);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(plain.Handle(),
                     "SELECT data_key, segment_string, id FROM \"Small\" WHERE DELETE_DATE IS "
                     "NULL ORDER BY id ASC",
                     -1, &statement, nullptr);
  for (auto _ : state) {
    std::vector<std::pair<int, std::string>> rows;
    // Reads the key and the text into owned strings; the id column is selected but not fetched.
    while (sqlite3_step(statement) == SQLITE_ROW)
      rows.emplace_back(sqlite3_column_int(statement, 0),
                        reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
    sqlite3_reset(statement);
    if (rows.size() != kReadRows) state.SkipWithError("wrong row count");
  }
  sqlite3_finalize(statement);
}

// ---------------------------------------------------------------------------------------------
// Batch insert: 10,000 rows through the full-text triggers, the table emptied between rounds

void BM_RepositoryBatchInsert(benchmark::State& state) {
  World();
  // The batch is built once and inserted again in each round, so making the rows is not timed.
  TRef<IDataRepositoryDataList> batch = NewDataRepositoryDataList();
  for (int key = 1; key <= kInsertRows; ++key)
    batch->Add(TDataRepositoryRowData::CreateValued(key, BenchRow(key)));
  for (auto _ : state) {
    TRef<IDataRepositoryWriter> writer = DataRepositoryWriter();
    writer->Database().AddData("Insert", batch);
    state.PauseTiming();
    // Without this the table would grow by 10,000 rows per round and later rounds would measure a
    // different job.
    writer->Database().Database().Execute("DELETE FROM \"Insert\"");
    state.ResumeTiming();
  }
}

void BM_RepositoryBatchInsertReference(benchmark::State& state) {
  TPlainDatabase plain(World().PlainFile);
  std::vector<std::string> rows;
  for (int key = 1; key <= kInsertRows; ++key) rows.push_back(BenchRow(key));
  sqlite3_stmt* statement = nullptr;
  // The triggers are part of the copied file, so these plain inserts run through them as well.
  sqlite3_prepare_v2(plain.Handle(),
                     "INSERT INTO \"Insert\"(data_key, segment_string) VALUES (:data_key, "
                     ":segment_string);",
                     -1, &statement, nullptr);
  for (auto _ : state) {
    // One transaction spans all 10,000 inserts; without it SQLite would commit each row on its
    // own. IMMEDIATE takes the write lock at the start, and the commit below is timed too.
    sqlite3_exec(plain.Handle(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (int key = 1; key <= kInsertRows; ++key) {
      sqlite3_bind_int(statement, 1, key);
      // Keys start at 1 and the vector at 0, so key 1 reads rows[0] and key 10000 reads
      // rows[9999].
      const std::string& text = rows[static_cast<std::size_t>(key - 1)];
      sqlite3_bind_text(statement, 2, text.data(), static_cast<int>(text.size()),
                        SQLITE_TRANSIENT);
      sqlite3_step(statement);
      sqlite3_reset(statement);
    }
    sqlite3_exec(plain.Handle(), "COMMIT", nullptr, nullptr, nullptr);
    state.PauseTiming();
    sqlite3_exec(plain.Handle(), "DELETE FROM \"Insert\"", nullptr, nullptr, nullptr);
    state.ResumeTiming();
  }
  sqlite3_finalize(statement);
}

// ---------------------------------------------------------------------------------------------
// A server batch of 5,000 rows stored from a canned reply (the walk, a look-up per key, the
// batch insert and the pointer, in one batch) beside the batch insert of the same rows.

constexpr int kSyncRows = 5000;

void SyncBenchTable(const char* table) {
  TRef<IDataRepositoryWriter> writer = DataRepositoryWriter();
  // The benchmark library may call a benchmark function several times, so the table is created
  // only when absent and then emptied for an equal start.
  if (!writer->Database().TableExists(table))
    writer->Database().AddTable(table, kColumns, true, "");
  writer->Database().Database().Execute("DELETE FROM \"" + std::string(table) + "\"");
}

void BM_RepositorySyncBatch(benchmark::State& state) {
  World();
  SyncBenchTable("Sync");
  std::string reply = "MSH|^~\\&|SRV|FAC||C|20260101||SPR^Z22|R1|P|2.3.1\rMSA|AA\r"
                      "QAK|R1$true$|OK\r";
  for (int key = 1; key <= kSyncRows; ++key) reply += BenchRow(key) + "\r";
  // The 5000 is the last key written as a literal; it does not follow kSyncRows by itself.
  reply += "DSC|5000\r";
  for (auto _ : state) {
    TRef<IDataRepositoryWriter> writer = DataRepositoryWriter();
    StoreDataRepositoryUpdateReply(*writer, "Sync", reply);
    state.PauseTiming();
    writer->Database().Database().Execute("DELETE FROM \"Sync\"");
    state.ResumeTiming();
  }
}

void BM_RepositorySyncBatchReference(benchmark::State& state) {
  World();
  // A table of its own keeps these rows apart from those of the reply benchmark. This reference
  // goes through the repository's own AddData, not through plain sqlite3.
  SyncBenchTable("SyncPlain");
  TRef<IDataRepositoryDataList> batch = NewDataRepositoryDataList();
  for (int key = 1; key <= kSyncRows; ++key)
    batch->Add(TDataRepositoryRowData::CreateValued(key, BenchRow(key)));
  for (auto _ : state) {
    TRef<IDataRepositoryWriter> writer = DataRepositoryWriter();
    writer->Database().AddData("SyncPlain", batch);
    state.PauseTiming();
    writer->Database().Database().Execute("DELETE FROM \"SyncPlain\"");
    state.ResumeTiming();
  }
}

// ---------------------------------------------------------------------------------------------
// A shortcut look-up among 2,000 shortcuts (typed in lower case) beside a plain map look-up of
// the upper-cased word.

constexpr int kShortcutCount = 2000;

void BM_ReportShortcutLookup(benchmark::State& state) {
  World();
  std::string file = "MSH|^~\\&|A|B\r";
  for (int i = 0; i < kShortcutCount; ++i)
    file += "ZSC|||SC" + std::to_string(i) + "||Text " + std::to_string(i) + "||20260101\r";
  {
    // The block closes the stream, and so flushes the file, before Load is called.
    std::ofstream out(World().Root.string() + "/" + kReportShortcutsFile, std::ios::binary);
    out << file;
  }
  TRef<TReportShortcuts> shortcuts = MakeRef<TReportShortcuts>();
  shortcuts->Load(false);
  std::string text;
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        shortcuts->ReplaceShortcutText("sc" + std::to_string(i++ % kShortcutCount), text));
  }
}

void BM_ReportShortcutLookupReference(benchmark::State& state) {
  std::map<std::string, std::string> plain;
  for (int i = 0; i < kShortcutCount; ++i)
    plain["SC" + std::to_string(i)] = "Text " + std::to_string(i);
  int i = 0;
  for (auto _ : state) {
    // Building the word and upper-casing it are timed here too, as the other side also builds its
    // word in the loop.
    auto found = plain.find(UpperCase("sc" + std::to_string(i++ % kShortcutCount)));
    benchmark::DoNotOptimize(found);
  }
}

// ---------------------------------------------------------------------------------------------
// A reader's latency (search of 50 rows through a fresh handle) while a writer commits batches
// of 200 rows, beside the same reads with no writer.

void ReadLatencies(benchmark::State& state, bool withWriter) {
  World();
  std::atomic<bool> stop{false};
  std::atomic<int> commits{0};
  std::thread writerThread;
  if (withWriter) {
    writerThread = std::thread([&] {
      // The writer fills Insert while the reader searches Big, so the 50 matches stay the same
      // even though key 1000000 also carries the marker word.
      int key = 1000000;
      while (!stop) {
        TRef<IDataRepositoryWriter> writer = DataRepositoryWriter();
        TDataRepositorySQLiteTable& database = writer->Database();
        database.BeginBatch();
        for (int row = 0; row < 200; ++row, ++key) database.AddData("Insert", key, BenchRow(key));
        // The key has already moved past the last row here: the first batch writes 1000000 to
        // 1000199 and stores "1000200". Rows and pointer go into the same batch.
        database.UpdateContinuationPointerMetadata("Insert", std::to_string(key));
        database.CommitBatch();
        ++commits;
      }
    });
  }
  TLatencies latencies;
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    THL7ComboBase rows;
    TRef<IDataRepositoryReader> reader = DataRepositoryReader();
    reader->Database().Search("Big", "marker", rows.HL7Decoder());
    // Taken before rows and reader go out of scope, so their release is in the benchmark's own
    // time but not in these latencies.
    latencies.Add(std::chrono::steady_clock::now() - started);
  }
  // The flag has to be set before the join, because the writer loop ends only on it; the batch in
  // progress is still finished. The thread uses locals of this function by reference, so it must
  // end before they do.
  stop = true;
  if (writerThread.joinable()) writerThread.join();
  latencies.Report(state);
  // Read after the join, so the count is final; it is 0 in the run without a writer.
  state.counters["writer_commits"] = commits.load();
}

void BM_RepositoryReadWhileWriting(benchmark::State& state) { ReadLatencies(state, true); }

void BM_RepositoryReadWhileWritingReference(benchmark::State& state) {
  ReadLatencies(state, false);
}

}  // namespace

BENCHMARK(BM_RepositorySearch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepositorySearchReference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepositoryReadTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepositoryReadTableReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepositoryBatchInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepositoryBatchInsertReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepositorySyncBatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepositorySyncBatchReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportShortcutLookup)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReportShortcutLookupReference)->Unit(benchmark::kMicrosecond);
// A fixed 3000 rounds gives both sides the same number of latency samples. The writer's rows stay
// in Insert afterwards, so this is registered after the batch insert, which expects an empty table
// in its first round.
BENCHMARK(BM_RepositoryReadWhileWriting)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_RepositoryReadWhileWritingReference)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3000);

}  // namespace halyard
