// JSON throughput: parsing into a value tree and writing it back (compact, formatted, 7-bit
// stream), on generated documents of 1 MB and 50 MB, beside RapidJSON's DOM parser and writer and
// the grammar kit's lexer alone on the same bytes. Figures are bytes of the document per second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <random>
#include <string>

#ifdef HALYARD_HAVE_RAPIDJSON
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#endif

#include "JSONBenchDocument.h"
#include "core/Streams.h"
#include "json/JSONText.h"
#include "json/RegisterJSON.h"
#include "parsers/SSLex.h"
#include "parsers/SSLexConsumer.h"
#include "parsers/SSTables.h"
#include "parsers/SSYacc.h"
#include "platform/LargePages.h"

namespace halyard {
namespace {

const std::string& Document(std::int64_t megabytes) { return DocumentOfMegabytes(megabytes); }

void Report(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// The parse benchmarks measure the steady state, a program reading document after document:
// one parse before the timed ones takes the memory the allocator keeps from the system, where a
// first touch costs a page fault per 4 KB (10-60 us each on a VM), and would otherwise make a
// large document's single timed run.
void BM_JSONParse(benchmark::State& state) {
  RegisterJSON();
  const std::string& text = Document(state.range(0));
  benchmark::DoNotOptimize(TJSONText::CreateFromString(text));
  for (auto _ : state) benchmark::DoNotOptimize(TJSONText::CreateFromString(text));
  Report(state, text.size());
}

// The parse without the free of the document before: the two halves of BM_JSONParse.
void BM_JSONParseWithoutFree(benchmark::State& state) {
  RegisterJSON();
  const std::string& text = Document(state.range(0));
  TRef<IJSONText> document = TJSONText::CreateFromString(text);
  for (auto _ : state) {
    state.PauseTiming();
    document = nullptr;
    state.ResumeTiming();
    document = TJSONText::CreateFromString(text);
  }
  Report(state, text.size());
}

void BM_JSONFree(benchmark::State& state) {
  RegisterJSON();
  const std::string& text = Document(state.range(0));
  TRef<IJSONText> document = TJSONText::CreateFromString(text);
  for (auto _ : state) {
    state.PauseTiming();
    document = TJSONText::CreateFromString(text);
    state.ResumeTiming();
    document = nullptr;
  }
  Report(state, text.size());
}

void BM_JSONCompactText(benchmark::State& state) {
  if (SkipHugeUnlessAsked(state, state.range(0))) return;
  RegisterJSON();
  const std::string& text = Document(state.range(0));
  TRef<IJSONText> document = TJSONText::CreateFromString(text);
  TBenchUsage usage;
  for (auto _ : state) benchmark::DoNotOptimize(document->GetcompactText());
  usage.Report(state, text.size());
}

void BM_JSONAsText(benchmark::State& state) {
  RegisterJSON();
  const std::string& text = Document(state.range(0));
  TRef<IJSONText> document = TJSONText::CreateFromString(text);
  for (auto _ : state) benchmark::DoNotOptimize(document->GetasText());
  Report(state, text.size());
}

void BM_JSONSaveToStream(benchmark::State& state) {
  if (SkipHugeUnlessAsked(state, state.range(0))) return;
  RegisterJSON();
  const std::string& text = Document(state.range(0));
  TRef<IJSONText> document = TJSONText::CreateFromString(text);
  TBenchUsage usage;
  for (auto _ : state) {
    TMemoryStream stream;
    document->SaveToStream(stream);
    benchmark::DoNotOptimize(stream.Size());
  }
  usage.Report(state, text.size());
}

// What a text of the document's size costs in fresh memory, got as the in-memory encoder gets a
// large one (reserved and prefaulted, filled once, freed): the part of a large write's time per
// byte that a small text, whose memory the allocator hands back again, does not pay.
void BM_FreshTextFill(benchmark::State& state) {
  if (SkipHugeUnlessAsked(state, state.range(0))) return;
  const std::size_t bytes = Document(state.range(0)).size();
  TBenchUsage usage;
  for (auto _ : state) {
    std::string text;
    text.reserve(bytes);
    if (text.capacity() >= kLargeBufferSize) PrefaultPages(text.data(), text.capacity());
    text.resize(bytes, ' ');
    benchmark::DoNotOptimize(text.data());
  }
  usage.Report(state, bytes);
}

// The grammar kit's lexer alone over the same bytes: the floor under the parse.
void BM_KitLexerOnJSON(benchmark::State& state) {
  RegisterJSON();
  const std::string& text = Document(state.range(0));
  std::unique_ptr<SSLexTable> table = SSLexTable::CreateResource("JSONLEX");
  for (auto _ : state) {
    SSLexStringConsumer consumer(text, SSLexConsumer::Text);
    SSLex lex(&consumer, *table);
    std::int64_t tokens = 0;
    while (lex.Next()) ++tokens;
    benchmark::DoNotOptimize(tokens);
  }
  Report(state, text.size());
}

// The grammar kit's lexer and LALR parser over the same bytes, reductions building nothing: the
// floor under the parse that the value tree's reduce actions add to.
void BM_KitParserOnJSON(benchmark::State& state) {
  RegisterJSON();
  const std::string& text = Document(state.range(0));
  const SSGrammarTables& tables = RegisteredGrammarTables("JSONLEX", "JSONYACC");
  for (auto _ : state) {
    SSLexBorrowedConsumer consumer(text, SSLexConsumer::Text);
    SSLex lex(&consumer, *tables.LexTable);
    SSYacc yacc(&lex, *tables.ParseTable);
    yacc.SetLexemeViews(true);
    benchmark::DoNotOptimize(yacc.Parse());
  }
  Report(state, text.size());
}

#ifdef HALYARD_HAVE_RAPIDJSON
void BM_RapidJSONParse(benchmark::State& state) {
  const std::string& text = Document(state.range(0));
  auto parse = [&text] {
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    benchmark::DoNotOptimize(document.HasParseError());
  };
  parse();  // as BM_JSONParse
  for (auto _ : state) parse();
  Report(state, text.size());
}

// Both parsers in turn in every iteration, so that both see the same machine: on a shared host
// the load of the neighbours changes within seconds, and the two benchmarks above, run one after
// the other, can be measured in different weather. The time is ours; "rapidjson_ms" is
// RapidJSON's per parse and "speed_vs_rapidjson" the ratio of the two sums (1 = as fast).
void BM_JSONParseBesideRapidJSON(benchmark::State& state) {
  RegisterJSON();
  const std::string& text = Document(state.range(0));
  auto rapid = [&text] {
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    benchmark::DoNotOptimize(document.HasParseError());
  };
  rapid();
  benchmark::DoNotOptimize(TJSONText::CreateFromString(text));
  using TClock = std::chrono::steady_clock;
  double ours = 0;
  double theirs = 0;
  for (auto _ : state) {
    const auto start = TClock::now();
    benchmark::DoNotOptimize(TJSONText::CreateFromString(text));
    const auto middle = TClock::now();
    rapid();
    const auto end = TClock::now();
    const double oursNow = std::chrono::duration<double>(middle - start).count();
    ours += oursNow;
    theirs += std::chrono::duration<double>(end - middle).count();
    state.SetIterationTime(oursNow);
  }
  Report(state, text.size());
  state.counters["rapidjson_ms"] = 1e3 * theirs / static_cast<double>(state.iterations());
  state.counters["speed_vs_rapidjson"] = theirs / ours;
}

void BM_RapidJSONWriter(benchmark::State& state) {
  if (SkipHugeUnlessAsked(state, state.range(0))) return;
  const std::string& text = Document(state.range(0));
  rapidjson::Document document;
  document.Parse(text.c_str(), text.size());
  TBenchUsage usage;
  for (auto _ : state) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    benchmark::DoNotOptimize(buffer.GetSize());
  }
  usage.Report(state, text.size());
}
#endif  // HALYARD_HAVE_RAPIDJSON

#define JSON_SIZES ->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->MinTime(2.0)
// The writers also at 200 and 500 MB, to show the time per byte (ms_per_MB) does not grow with
// the size; 500 MB runs only when the filter names it (SkipHugeUnlessAsked). Sizes compared are
// best run interleaved (--benchmark_repetitions=N --benchmark_enable_random_interleaving=true).
// A text above glibc's mapping threshold is memory fresh from the system for every document
// (faults, sys_ms; BM_FreshTextFill is that part alone). The writing without it: the process run
// with the allocator keeping what is freed for the next text,
//   GLIBC_TUNABLES=glibc.malloc.mmap_threshold=4294967295:glibc.malloc.trim_threshold=4294967295
#define JSON_WRITE_SIZES JSON_SIZES->Arg(200)->Arg(500)
BENCHMARK(BM_JSONParse) JSON_SIZES;
BENCHMARK(BM_JSONParseWithoutFree) JSON_SIZES;
BENCHMARK(BM_JSONFree) JSON_SIZES;
BENCHMARK(BM_KitLexerOnJSON) JSON_SIZES;
BENCHMARK(BM_KitParserOnJSON) JSON_SIZES;
#ifdef HALYARD_HAVE_RAPIDJSON
BENCHMARK(BM_RapidJSONParse) JSON_SIZES;
BENCHMARK(BM_JSONParseBesideRapidJSON) JSON_SIZES->UseManualTime();
#endif
BENCHMARK(BM_JSONCompactText) JSON_WRITE_SIZES;
BENCHMARK(BM_JSONAsText) JSON_SIZES;
BENCHMARK(BM_JSONSaveToStream) JSON_WRITE_SIZES;
BENCHMARK(BM_FreshTextFill) JSON_WRITE_SIZES;
#ifdef HALYARD_HAVE_RAPIDJSON
BENCHMARK(BM_RapidJSONWriter) JSON_WRITE_SIZES;
#endif

}  // namespace
}  // namespace halyard
