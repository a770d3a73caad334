// BJSON and the event reader: the reader over a 1 GB NDJSON stream made on the fly (constant
// memory) beside RapidJSON's SAX Reader on the same bytes; writing the 50 MB document of the JSON
// benchmark to a BJSON file through LoadFromStream beside RapidJSON's DOM parse of it; a full
// cursor walk and 1,000 queries over the mapped result beside the same walk and queries over the
// in-memory value tree.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#ifdef HALYARD_HAVE_RAPIDJSON
#include <rapidjson/document.h>
#include <rapidjson/reader.h>
#endif

#include "JSONBenchDocument.h"
#include "core/Streams.h"
#include "json/BJSONCursor.h"
#include "json/BJSONWriter.h"
#include "json/JSONText.h"
#include "json/RegisterJSON.h"
#include "json/ebJSONReader.h"
#include "platform/MappedFile.h"

namespace halyard {
namespace {

constexpr std::int64_t kNDJSONBytes = std::int64_t{1} << 30;

// Resident memory of the process in kB.
long ResidentKB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// NDJSON lines made as they are read, `total` bytes in all; nothing is stored. Each line is
// written into one fixed buffer, so that making the input costs little beside reading it.
class TNDJSONSource {
 public:
  explicit TNDJSONSource(std::int64_t total) : FTotal(total) {}

  // Up to `count` bytes; 0 at the end.
  std::size_t Fill(char* out, std::size_t count) {
    std::size_t written = 0;
    // Lines are made whole: the stream ends on the line end at or after `total` bytes.
    while (written < count && (FProduced < FTotal || FLinePos < FLineSize)) {
      if (FLinePos == FLineSize) NextLine();
      const std::size_t take = std::min(count - written, FLineSize - FLinePos);
      std::memcpy(out + written, FLine + FLinePos, take);
      FLinePos += take;
      written += take;
      FProduced += static_cast<std::int64_t>(take);
    }
    return written;
  }
  bool AtLineEnd() const { return FLinePos == FLineSize; }

 private:
  // {"id":N,"name":"record N%977","score":N%100000.25,"active":true|false,"tags":["a","b",null],
  //  "nested":{"a":N%1000,"b":[1,2,3]}} and a line feed.
  void NextLine() {
    ++FRecord;
    char* p = FLine;
    char* const end = FLine + sizeof FLine;
    auto text = [&p](std::string_view part) {
      std::memcpy(p, part.data(), part.size());
      p += part.size();
    };
    auto number = [&p, end](std::int64_t value) { p = std::to_chars(p, end, value).ptr; };
    text("{\"id\":");
    number(FRecord);
    text(",\"name\":\"record ");
    number(FRecord % 977);
    text("\",\"score\":");
    number(FRecord % 100000);
    text(".25,\"active\":");
    text(FRecord % 2 ? "true" : "false");
    text(",\"tags\":[\"a\",\"b\",null],\"nested\":{\"a\":");
    number(FRecord % 1000);
    text(",\"b\":[1,2,3]}}\n");
    FLineSize = static_cast<std::size_t>(p - FLine);
    FLinePos = 0;
  }

  std::int64_t FTotal;
  std::int64_t FProduced = 0;
  std::int64_t FRecord = 0;
  char FLine[256];
  std::size_t FLineSize = 0;
  std::size_t FLinePos = 0;
};

// Reference: the source alone, read through a 32 KB buffer (what making the input costs the
// readers' figures).
void BM_NDJSONSourceAlone64MB(benchmark::State& state) {
  constexpr std::int64_t kBytes = std::int64_t{64} << 20;
  std::vector<char> buffer(32768);
  for (auto _ : state) {
    TNDJSONSource source(kBytes);
    std::size_t total = 0;
    while (const std::size_t read = source.Fill(buffer.data(), buffer.size())) total += read;
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_NDJSONSourceAlone64MB)->Unit(benchmark::kMillisecond);

// The source as a read-only TStream that cannot seek back; ends on a line end.
class TNDJSONStream : public TStream {
 public:
  explicit TNDJSONStream(std::int64_t total) : FSource(total) {}
  std::int64_t Read(void* buffer, std::int64_t count) override {
    const std::size_t read = FSource.Fill(static_cast<char*>(buffer), static_cast<std::size_t>(count));
    FPosition += static_cast<std::int64_t>(read);
    return static_cast<std::int64_t>(read);
  }
  std::int64_t Write(const void*, std::int64_t) override { return 0; }
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
    if (origin == soCurrent && offset == 0) return FPosition;
    return FPosition;
  }

 private:
  TNDJSONSource FSource;
  std::int64_t FPosition = 0;
};

// The event reader over `bytes` of generated NDJSON; the number of events.
std::int64_t ReadNDJSON(std::int64_t bytes) {
  TNDJSONStream stream(bytes);
  std::int64_t events = 0;
  TJSONReader reader(true);
  reader.SetOnReduce([&](TJSON_ReduceOp, std::string_view) { ++events; });
  reader.LoadFromStream(stream);
  return events;
}

void BM_JSONReaderNDJSON1GB(benchmark::State& state) {
  RegisterJSON();
  for (auto _ : state) {
    const long before = ResidentKB();
    const std::int64_t events = ReadNDJSON(kNDJSONBytes);
    benchmark::DoNotOptimize(events);
    state.counters["events"] = static_cast<double>(events);
    state.counters["rss_growth_MB"] = static_cast<double>(ResidentKB() - before) / 1024.0;
  }
  state.SetBytesProcessed(state.iterations() * kNDJSONBytes);
}

// The same reader over a 64 MB stream: a shorter run for comparing changes, and for profilers.
void BM_JSONReaderNDJSON64MB(benchmark::State& state) {
  RegisterJSON();
  constexpr std::int64_t kBytes = std::int64_t{64} << 20;
  for (auto _ : state) benchmark::DoNotOptimize(ReadNDJSON(kBytes));
  state.SetBytesProcessed(state.iterations() * kBytes);
}

#ifdef HALYARD_HAVE_RAPIDJSON
// A RapidJSON input stream over the generated lines.
class TRapidSource {
 public:
  using Ch = char;
  explicit TRapidSource(std::int64_t total) : FSource(total) { Refill(); }
  Ch Peek() const { return FPos < FEnd ? FBuffer[FPos] : '\0'; }
  Ch Take() {
    const Ch ch = Peek();
    if (FPos < FEnd && ++FPos == FEnd) Refill();
    ++FCount;
    return ch;
  }
  std::size_t Tell() const { return FCount; }
  Ch* PutBegin() { return nullptr; }
  void Put(Ch) {}
  void Flush() {}
  std::size_t PutEnd(Ch*) { return 0; }
  bool AtEnd() const { return FPos >= FEnd; }

 private:
  void Refill() {
    FEnd = FSource.Fill(FBuffer, sizeof FBuffer);
    FPos = 0;
  }
  TNDJSONSource FSource;
  char FBuffer[262144];
  std::size_t FPos = 0;
  std::size_t FEnd = 0;
  std::size_t FCount = 0;
};

struct TCountingHandler : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TCountingHandler> {
  bool Default() {
    ++events;
    return true;
  }
  std::int64_t events = 0;
};

// RapidJSON's SAX Reader over `bytes` of generated NDJSON, a value per line; the number of events.
std::int64_t RapidSAXNDJSON(std::int64_t bytes) {
  auto source = std::make_unique<TRapidSource>(bytes);
  TCountingHandler handler;
  rapidjson::Reader reader;
  while (!source->AtEnd()) {
    if (reader.Parse<rapidjson::kParseStopWhenDoneFlag>(*source, handler).IsError()) break;
    while (!source->AtEnd() && (source->Peek() == '\n' || source->Peek() == '\r')) source->Take();
  }
  return handler.events;
}

void BM_RapidJSONSAXNDJSON1GB(benchmark::State& state) {
  for (auto _ : state) {
    const long before = ResidentKB();
    const std::int64_t events = RapidSAXNDJSON(kNDJSONBytes);
    benchmark::DoNotOptimize(events);
    state.counters["events"] = static_cast<double>(events);
    state.counters["rss_growth_MB"] = static_cast<double>(ResidentKB() - before) / 1024.0;
  }
  state.SetBytesProcessed(state.iterations() * kNDJSONBytes);
}

// RapidJSON's SAX Reader over the same 64 MB: the reference for the shorter reader run.
void BM_RapidJSONSAXNDJSON64MB(benchmark::State& state) {
  constexpr std::int64_t kBytes = std::int64_t{64} << 20;
  for (auto _ : state) benchmark::DoNotOptimize(RapidSAXNDJSON(kBytes));
  state.SetBytesProcessed(state.iterations() * kBytes);
}
#endif  // HALYARD_HAVE_RAPIDJSON

// ---------------------------------------------------------------------------------------------
// The 50 MB document as BJSON

const std::string& LargeDocument() {
  static const std::string text = MakeDocument(50u << 20);
  return text;
}

const std::string& BJSONFile() {
  static const std::string file = [] {
    RegisterJSON();
    const std::string name = (std::filesystem::temp_directory_path() / "halyard_bench.bjson").string();
    auto writer = TJSONBinary::Create<TJSONBinaryDictionary>(name);
    TStringStream in(LargeDocument());
    writer->LoadFromStream(in);
    return name;
  }();
  return file;
}

void BM_BJSONLoadFromStream50MB(benchmark::State& state) {
  RegisterJSON();
  const std::string& text = LargeDocument();
  const std::string name = (std::filesystem::temp_directory_path() / "halyard_bench_write.bjson").string();
  std::int64_t size = 0;
  for (auto _ : state) {
    auto writer = TJSONBinary::Create<TJSONBinaryDictionary>(name);
    TStringStream in(text);
    writer->LoadFromStream(in);
    size = std::filesystem::file_size(name);
  }
  state.counters["bjson_MB"] = static_cast<double>(size) / (1 << 20);
  std::filesystem::remove(name);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

#ifdef HALYARD_HAVE_RAPIDJSON
void BM_RapidJSONParse50MB(benchmark::State& state) {
  const std::string& text = LargeDocument();
  for (auto _ : state) {
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    benchmark::DoNotOptimize(document.HasParseError());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
#endif

// Visits every member and element, reading each scalar's text; returns the scalars seen.
std::int64_t Walk(IJSONCursor& cursor) {
  const TJSONType type = cursor.GetJSONType();
  if (type != jt_array && type != jt_object) {
    benchmark::DoNotOptimize(cursor.GetasString());
    return 1;
  }
  std::int64_t scalars = 0;
  const int count = cursor.GetCount();
  for (int index = 0; index < count; ++index) scalars += Walk(*cursor.GetV(index));
  return scalars;
}

void BM_BJSONCursorWalk50MB(benchmark::State& state) {
  TRef<TBJSONCursor> root = TBJSONCursor::CreateFileMapping(BJSONFile());
  std::int64_t scalars = 0;
  for (auto _ : state) scalars = Walk(*root);
  state.counters["scalars"] = static_cast<double>(scalars);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(LargeDocument().size()));
}

void BM_ValueTreeCursorWalk50MB(benchmark::State& state) {
  RegisterJSON();
  TRef<IJSONCursor> root = TJSONText::CreateFromString(LargeDocument())->GetRoot()->GetasCursor();
  std::int64_t scalars = 0;
  for (auto _ : state) scalars = Walk(*root);
  state.counters["scalars"] = static_cast<double>(scalars);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(LargeDocument().size()));
}

// 1,000 queries: a path through a random record, and a key match inside its tags.
template <class TQuery>
void ThousandQueries(IJSONCursor& root, TQuery&& query, benchmark::State& state) {
  std::mt19937 random(7);
  const int records = root.GetCount();
  std::int64_t results = 0;
  for (auto _ : state) {
    for (int round = 0; round < 500; ++round) {
      TRef<IJSONCursor> record = root.GetV(static_cast<int>(random() % static_cast<unsigned>(records)));
      results += query(*record, std::vector<std::string>{"nested", "b"}, true)->GetCount();
      results += query(*record, std::vector<std::string>{"tags"}, true)->GetCount();
    }
  }
  state.counters["results"] = static_cast<double>(results);
}

void BM_BJSONQueries1000(benchmark::State& state) {
  TRef<TBJSONCursor> root = TBJSONCursor::CreateFileMapping(BJSONFile());
  ThousandQueries(*root, [](IJSONCursor& cursor, const std::vector<std::string>& keys, bool expand) {
    return cursor.Query(keys, expand);
  }, state);
}

void BM_ValueTreeQueries1000(benchmark::State& state) {
  RegisterJSON();
  TRef<IJSONCursor> root = TJSONText::CreateFromString(LargeDocument())->GetRoot()->GetasCursor();
  ThousandQueries(*root, [](IJSONCursor& cursor, const std::vector<std::string>& keys, bool expand) {
    return GenericQuery(cursor, keys, expand);
  }, state);
}

// A whole-document query: every record's nested.b elements.
void BM_BJSONQueryWholeDocument(benchmark::State& state) {
  TRef<TBJSONCursor> root = TBJSONCursor::CreateFileMapping(BJSONFile());
  for (auto _ : state) benchmark::DoNotOptimize(root->Query({"nested", "b"}, true)->GetCount());
}

void BM_ValueTreeQueryWholeDocument(benchmark::State& state) {
  RegisterJSON();
  TRef<IJSONCursor> root = TJSONText::CreateFromString(LargeDocument())->GetRoot()->GetasCursor();
  for (auto _ : state) benchmark::DoNotOptimize(GenericQuery(*root, {"nested", "b"}, true)->GetCount());
}

// Writing and reading BJSON of documents of 1, 50, 200 and 500 MB: the time per byte of the
// JSON document (ms_per_MB) should not grow with the size. Beside the reads, what the memory
// itself allows: one pass summing the same mapped bytes.
const std::string& DocumentOfSize(std::int64_t megabytes) { return DocumentOfMegabytes(megabytes); }

std::string SizedBJSONName(std::int64_t megabytes) {
  return (std::filesystem::temp_directory_path() /
          ("halyard_bench_" + std::to_string(megabytes) + "MB.bjson"))
      .string();
}

// The BJSON file of the document of `megabytes` MB, written once and shared by the reads of
// that size; removed when the program ends.
const std::string& SizedBJSONFile(std::int64_t megabytes) {
  struct TFiles {
    std::map<std::int64_t, std::string> names;
    ~TFiles() {
      for (const auto& [size, name] : names) std::filesystem::remove(name);
    }
  };
  static TFiles files;
  std::string& name = files.names[megabytes];
  if (name.empty()) {
    RegisterJSON();
    name = SizedBJSONName(megabytes);
    auto writer = TJSONBinary::Create<TJSONBinaryDictionary>(name);
    TStringStream in(DocumentOfSize(megabytes));
    writer->LoadFromStream(in);
  }
  return name;
}

// The document of the case's size written as BJSON to `name` (empty: into memory).
void WriteBySize(benchmark::State& state, const std::string& name) {
  if (SkipHugeUnlessAsked(state, state.range(0))) return;
  RegisterJSON();
  const std::string& text = DocumentOfSize(state.range(0));
  TBenchUsage usage;
  for (auto _ : state) {
    auto writer = TJSONBinary::Create<TJSONBinaryDictionary>(name);
    // Read where it lies: a copy of a large document per pass would be fresh memory the writer
    // does not use.
    TMemStream in(text.data(), static_cast<std::int64_t>(text.size()));
    writer->LoadFromStream(in);
  }
  usage.Report(state, text.size());
}

void BM_BJSONWriteBySize(benchmark::State& state) {
  const std::string name = SizedBJSONName(state.range(0)) + ".write";
  WriteBySize(state, name);
  std::filesystem::remove(name);
}

// The same written into memory: the writer's own work, without the file's durable commit (a
// flush to the disk that costs the same for a small document as for a large one).
void BM_BJSONWriteToMemoryBySize(benchmark::State& state) { WriteBySize(state, ""); }

// A walk over a mapping held open: the bytes stay mapped from one walk to the next.
void BM_BJSONWalkBySize(benchmark::State& state) {
  if (SkipHugeUnlessAsked(state, state.range(0))) return;
  const std::string& text = DocumentOfSize(state.range(0));
  TRef<TBJSONCursor> root = TBJSONCursor::CreateFileMapping(SizedBJSONFile(state.range(0)));
  TBenchUsage usage;
  for (auto _ : state) benchmark::DoNotOptimize(Walk(*root));
  usage.Report(state, text.size());
}

// What a program reading a document does: map the file, walk it once, unmap it.
void BM_BJSONOpenWalkBySize(benchmark::State& state) {
  if (SkipHugeUnlessAsked(state, state.range(0))) return;
  const std::string& text = DocumentOfSize(state.range(0));
  const std::string& name = SizedBJSONFile(state.range(0));
  TBenchUsage usage;
  for (auto _ : state) benchmark::DoNotOptimize(Walk(*TBJSONCursor::CreateFileMapping(name)));
  usage.Report(state, text.size());
}

// The reference: the same file mapped, every 64-bit word of it summed, unmapped.
void BM_BJSONMappedSumBySize(benchmark::State& state) {
  if (SkipHugeUnlessAsked(state, state.range(0))) return;
  const std::string& text = DocumentOfSize(state.range(0));
  const std::string& name = SizedBJSONFile(state.range(0));
  std::int64_t fileBytes = 0;
  TBenchUsage usage;
  for (auto _ : state) {
    TMappedFile file;
    if (!file.Open(name)) {
      state.SkipWithError("cannot map the file");
      return;
    }
    std::uint64_t sum = 0;
    const std::size_t words = static_cast<std::size_t>(file.Size()) / 8;
    for (std::size_t i = 0; i < words; ++i) {
      std::uint64_t word;
      std::memcpy(&word, file.Data() + i * 8, 8);
      sum += word;
    }
    benchmark::DoNotOptimize(sum);
    fileBytes = file.Size();
  }
  usage.Report(state, text.size());
  state.SetLabel("bjson " + std::to_string(fileBytes >> 20) + " MB");
}

BENCHMARK(BM_JSONReaderNDJSON1GB)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_JSONReaderNDJSON64MB)->Unit(benchmark::kMillisecond);
#ifdef HALYARD_HAVE_RAPIDJSON
BENCHMARK(BM_RapidJSONSAXNDJSON1GB)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RapidJSONSAXNDJSON64MB)->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_BJSONLoadFromStream50MB)->Unit(benchmark::kMillisecond)->Iterations(3);
#ifdef HALYARD_HAVE_RAPIDJSON
BENCHMARK(BM_RapidJSONParse50MB)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif
BENCHMARK(BM_BJSONCursorWalk50MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ValueTreeCursorWalk50MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BJSONQueries1000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ValueTreeQueries1000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BJSONQueryWholeDocument)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ValueTreeQueryWholeDocument)->Unit(benchmark::kMillisecond)->Iterations(3);
// 500 MB only when the filter names it (SkipHugeUnlessAsked); sizes compared are best run
// interleaved (--benchmark_repetitions=N --benchmark_enable_random_interleaving=true). A large
// write takes its output and tables fresh from the system for every document (faults, sys_ms);
// the writing without that: see JSON_WRITE_SIZES in JSON_bench.cpp (GLIBC_TUNABLES).
#define BJSON_SIZES ->Arg(1)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_BJSONWriteBySize) BJSON_SIZES;
BENCHMARK(BM_BJSONWriteToMemoryBySize) BJSON_SIZES;
BENCHMARK(BM_BJSONWalkBySize) BJSON_SIZES;
BENCHMARK(BM_BJSONOpenWalkBySize) BJSON_SIZES;
BENCHMARK(BM_BJSONMappedSumBySize) BJSON_SIZES;

}  // namespace
}  // namespace halyard
