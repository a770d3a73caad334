// The SNOMED Lite combo's searches as a person types, on a synthetic 300,000-concept database
// (1 to 3 terms a concept, words of a 20,000-word vocabulary drawn by Zipf frequency): every
// state from the second letter on, searched as the combo does ("*" after six letters or once
// there is a blank), through SimpleSearch's XML form; p50, p95 and the slowest state in ms.
// Beside it, on the same file and states: the full-text match alone (the work no answer can
// avoid: finding the matching rows) and the search as first written, whose ORDER BY sorts every
// match before its LIMIT 100.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchFailures.h"
#include "BenchFramework.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "support/FakeStorage.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "terminology/RegisterTerminology.h"
#include "terminology/ebSnomedLite.h"

namespace halyard {
namespace {

constexpr int kConcepts = 300000;
constexpr int kVocabulary = 20000;
constexpr int kPhrases = 150;

// Syllables make words whose prefixes are shared as a language's are.
std::vector<std::string> Vocabulary(std::mt19937& random) {
  static const char* const onsets[] = {"b", "c", "d", "f", "g", "h", "l", "m", "n", "p",
                                       "r", "s", "t", "v", "br", "cr", "pl", "st", "tr", "ch"};
  static const char* const vowels[] = {"a", "e", "i", "o", "u", "ae", "io", "ou"};
  static const char* const codas[] = {"", "", "", "n", "r", "s", "l", "x", "m", "t"};
  std::set<std::string> seen;
  std::vector<std::string> words;
  while (static_cast<int>(words.size()) < kVocabulary) {
    const int syllables = 1 + static_cast<int>(random() % 4);
    std::string word;
    for (int s = 0; s < syllables; ++s)
      word += std::string(onsets[random() % 20]) + vowels[random() % 8] + codas[random() % 10];
    if (word.size() >= 3 && seen.insert(word).second) words.push_back(word);
  }
  return words;
}

// Draws word ranks by Zipf frequency (weight 1/rank).
class TZipf {
 public:
  explicit TZipf(int count) {
    double total = 0;
    for (int rank = 1; rank <= count; ++rank) FCumulative.push_back(total += 1.0 / rank);
  }
  int operator()(std::mt19937& random) {
    std::uniform_real_distribution<double> draw(0, FCumulative.back());
    return static_cast<int>(std::lower_bound(FCumulative.begin(), FCumulative.end(),
                                             draw(random)) -
                            FCumulative.begin());
  }

 private:
  std::vector<double> FCumulative;
};

struct TWorld {
  ScopedFolder Folder{"snomedlite-bench"};
  TRef<TSnomedLiteManager> Manager;
  std::vector<std::string> States;  // the search texts, as the combo sends them
  std::string File;
};

TWorld& World() {
  static TWorld* world = [] {
    EndEarlierBenchFramework();
    auto* made = new TWorld;  // lives for the process; its folder goes at the process's end
    RemoveAtProcessEnd(made->Folder.Path());
    TRef<TFakeStorage> storage = MakeRef<TFakeStorage>();
    storage->Set("SNOMED", "TablePath", made->Folder.Path() + "/");
    TTestServices services;
    services.GlobalStorage = storage;
    services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
    services.BaseDirectory = made->Folder.Path() + "/";
    StartTestFramework(services);
    RegisterHL7();
    RegisterTerminology();
    made->Manager = MakeRef<TSnomedLiteManager>();
    made->File = made->Manager->DatabaseFileName();

    std::mt19937 random(20240601);
    const std::vector<std::string> words = Vocabulary(random);
    TZipf zipf(kVocabulary);
    const auto term = [&] {
      std::string text;
      const int count = 1 + static_cast<int>(random() % 3);
      for (int w = 0; w < count; ++w) text += (w ? " " : "") + words[static_cast<std::size_t>(zipf(random))];
      return text;
    };
    constexpr int kBatch = 10000;
    for (int first = 0; first < kConcepts; first += kBatch) {
      std::string message = "MSH|^~\\&|BENCH|SITE||CLIENT|20240601||SNO|1|P|2.3.1\r";
      for (int i = first; i < first + kBatch; ++i) {
        std::string descriptions = term();
        const int terms = 1 + static_cast<int>(random() % 3);
        for (int t = 1; t < terms; ++t) descriptions += "~" + term();
        message += "ZSN|" + std::to_string(100000000 + i) + "||404684003||" + descriptions +
                   "|||||||||404684003\r";
      }
      THL7ComboBase combo;
      combo.LoadFromString(message);
      made->Manager->ProcessZSNSegments(combo.HL7Decoder());
    }
    // What a person passes through typing one to three words: from two letters on, "*" once
    // there is a blank or after six letters.
    for (int p = 0; p < kPhrases; ++p) {
      const std::string phrase = term();
      for (std::size_t length = 2; length <= phrase.size(); ++length) {
        const std::string filter = phrase.substr(0, length);
        made->States.push_back(filter.find(' ') != std::string::npos || filter.size() > 5
                                   ? filter + "*"
                                   : filter);
      }
    }
    return made;
  }();
  return *world;
}

void Report(benchmark::State& state, std::vector<double>& ms, int failures) {
  std::sort(ms.begin(), ms.end());
  const auto at = [&](double q) { return ms[static_cast<std::size_t>(q * (ms.size() - 1))]; };
  state.counters["p50_ms"] = at(0.50);
  state.counters["p95_ms"] = at(0.95);
  state.counters["max_ms"] = ms.back();
  state.counters["states"] = static_cast<double>(ms.size());
  ReportFailures(state, failures, "searches", "failed");
}

template <class F>
void Typing(benchmark::State& state, F&& search) {
  TWorld& world = World();
  std::vector<double> ms;
  int failures = 0;
  for (auto _ : state) {
    ms.clear();
    failures = 0;
    for (const std::string& text : world.States) {
      const auto started = std::chrono::steady_clock::now();
      try {
        search(text);
      } catch (const std::exception&) {
        ++failures;  // a state FTS3 refuses, such as a lone "-"
      }
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                             started)
                       .count());
    }
  }
  Report(state, ms, failures);
}

// The same statement on a plain sqlite3 connection, every row stepped and its columns read.
class TPlainQuery {
 public:
  TPlainQuery(const std::string& file, const char* sql) {
    sqlite3_open_v2(file.c_str(), &FDb, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_prepare_v2(FDb, sql, -1, &FStatement, nullptr);
  }
  ~TPlainQuery() {
    sqlite3_finalize(FStatement);
    sqlite3_close(FDb);
  }
  void Run(const std::string& text) {
    sqlite3_reset(FStatement);
    sqlite3_bind_text(FStatement, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(FStatement)) == SQLITE_ROW)
      for (int c = 0; c < sqlite3_column_count(FStatement); ++c)
        benchmark::DoNotOptimize(sqlite3_column_text(FStatement, c));
    if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(FDb));
  }

 private:
  sqlite3* FDb = nullptr;
  sqlite3_stmt* FStatement = nullptr;
};

void BM_SnomedLite_TypingSimpleSearchXml(benchmark::State& state) {
  TRef<ISnomedLiteProcessor> processor = World().Manager->Processor();
  Typing(state, [&](const std::string& text) {
    benchmark::DoNotOptimize(processor->SimpleSearch(text, 0, "xml"));
  });
}

void BM_SnomedLite_Reference_MatchOnly(benchmark::State& state) {
  TPlainQuery match(World().File, "SELECT docid FROM CONCEPT_TEXT WHERE CONCEPT_TEXT MATCH ?");
  Typing(state, [&](const std::string& text) { match.Run(text); });
}

void BM_SnomedLite_Reference_SortEveryMatch(benchmark::State& state) {
  TPlainQuery sorted(World().File,
                     "SELECT DISTINCT CONCEPTID, TOP_LEVEL_CONCEPT, Content, SEGMENT_STRING FROM "
                     "CONCEPT_TEXT, CONCEPTS WHERE CONCEPT_TEXT.RowID = CONCEPTS.CONCEPT_KEY AND "
                     "CONCEPT_TEXT MATCH ? ORDER BY Content ASC LIMIT 100");
  Typing(state, [&](const std::string& text) { sorted.Run(text); });
}

BENCHMARK(BM_SnomedLite_TypingSimpleSearchXml)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnomedLite_Reference_MatchOnly)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnomedLite_Reference_SortEveryMatch)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard
