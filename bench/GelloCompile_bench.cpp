// Compiling GELLO, what an author and an archetype form wait for: a generated package of about
// 2,000 lines (lets, a lambda type, classes with attributes and operations whose bodies hold
// conditionals and collection expressions, and context definitions) compiled by CompileGello
// from text to tree, with a package manager in memory (nothing is saved; each compilation
// replaces the package the one before registered). The figure is the median compile time (the goal is under 50 ms in a Release build); the line count and the
// median are printed and given as counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "gello/Gello_rev2a_norwReduce.h"
#include "gello/ebGellov2Parser.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "ocl/ebOCLImpl.h"
#include "rtti/model/RttiPackageManagers.h"

namespace halyard {
namespace {

constexpr int kCompileBenchClasses = 110;
constexpr int kCompileBenchLets = 60;

// The package's text and its number of lines.
std::string CompileBenchPackage(int& lines) {
  std::string text = "package BenchRules\n";
  auto line = [&](const std::string& content) {
    text += content + "\n";
    ++lines;
  };
  lines = 1;
  for (int i = 0; i < kCompileBenchLets; ++i)
    line("let limit" + std::to_string(i) + " : Integer = " + std::to_string(i * 7 % 100));
  line("fun Check(Integer, String) : Boolean");
  for (int c = 0; c < kCompileBenchClasses; ++c) {
    const std::string name = "Rule" + std::to_string(c);
    // Families of ten: the first of each extends nothing, the others extend it, as a model's
    // classes share a few bases; the last family's base is defined after the class that names it.
    const int base = c / 10 * 10;
    const bool forward = c >= kCompileBenchClasses - 10;
    std::string ancestor = c == base ? "" : " extends Rule" + std::to_string(base);
    if (forward && c != kCompileBenchClasses - 1) ancestor = " extends Rule" + std::to_string(kCompileBenchClasses - 1);
    if (forward && c == kCompileBenchClasses - 1) ancestor = "";
    line("class " + name + ancestor);
    line("  score" + std::to_string(c) + " : Integer = " + std::to_string(c));
    line("  label" + std::to_string(c) + " : String = 'rule " + std::to_string(c) + "'");
    line("  values" + std::to_string(c) + " : Set(Integer)");
    line("  history" + std::to_string(c) + " : Sequence(Real)");
    line("  weight" + std::to_string(c) + "(x : Integer) : Integer =");
    line("    if x > limit" + std::to_string(c % kCompileBenchLets) + " then x * 2 - score" + std::to_string(c));
    line("    else x + score" + std::to_string(c) + " endif");
    line("  count" + std::to_string(c) + "(n : Integer) : Integer =");
    line("    Set{1, 2, 3, n}->select(e | e > 1)->collect(e | e * n)->size()");
    line("  ready" + std::to_string(c) + "(s : String, n : Integer) : Boolean =");
    line("    let total : Integer = n + score" + std::to_string(c) + " in total > 10 and s <> 'x'");
    line("  sum" + std::to_string(c) + "(n : Integer) : Integer =");
    line("    Sequence{1, 2, 3}->iterate(e; acc : Integer = n | acc + e)");
    line("  any" + std::to_string(c) + "() : Boolean = Set{1, 2, 3}->exists(e | e = score" + std::to_string(c) + ")");
    line("  all" + std::to_string(c) + "() : Boolean = Set{4, 5}->forAll(e | e > 3)");
    line("  text" + std::to_string(c) + "(s : String) : String = label" + std::to_string(c) + " + s");
  }
  line("context Rule0");
  for (int d = 0; d < 20; ++d) {
    line("def: extra" + std::to_string(d) + " : Integer = score0 + " + std::to_string(d));
    line("def: twice" + std::to_string(d) + "(x : Integer) : Integer = x * 2 + extra" + std::to_string(d));
  }
  line("endpackage");
  return text;
}

class TCompileBenchWorld {
 public:
  TCompileBenchWorld() {
    RegisterISO21090();
    CreateOCLRegistry();
    RegisterGello();
    Source = CompileBenchPackage(Lines);
    Manager = MakeRef<TBasePackageManager>();
    try {
      Compile();  // the first compilation, outside the timing, checks the text
    } catch (const Exception& error) {
      Failure = error.Message();
    }
  }
  ~TCompileBenchWorld() {
    Manager = nullptr;
    ReleaseOCLRegistry();
  }
  // A front end ready to compile; its compilation is what is timed, not its release.
  TRef<IGellov2Parser> NewParser() {
    TRef<IGellov2Parser> parser = CreateGelloParser();
    parser->GetGelloYacc()->SetPackageManager(Manager);
    return parser;
  }
  void Compile() { NewParser()->CompileGello(Source, nullptr); }

  std::string Source;
  int Lines = 0;
  TRef<IRTTIPackageManager> Manager;
  std::string Failure;
};

void BM_GelloCompilePackage(benchmark::State& state) {
  TCompileBenchWorld world;
  if (!world.Failure.empty()) {
    state.SkipWithError(("the package does not compile: " + world.Failure).c_str());
    return;
  }
  std::vector<double> millis;
  for (auto _ : state) {
    TRef<IGellov2Parser> parser = world.NewParser();
    const auto start = std::chrono::steady_clock::now();
    parser->CompileGello(world.Source, nullptr);
    millis.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    state.PauseTiming();
    parser = nullptr;
    state.ResumeTiming();
  }
  std::sort(millis.begin(), millis.end());
  const double median = millis.empty() ? 0 : millis[millis.size() / 2];
  state.counters["lines"] = world.Lines;
  state.counters["median_ms"] = median;
  std::fprintf(stderr,
               "GELLO package of %d lines: median CompileGello %.2f ms over %zu compilations\n",
               world.Lines, median, millis.size());
}
BENCHMARK(BM_GelloCompilePackage)->Unit(benchmark::kMillisecond);

// Texts whose compile time should grow with their length only: `depth` call arguments nested in
// one another, and `count` let lines each naming the one before.
std::string NestedCallArguments(int depth) {
  std::string text = "let x : String = 'a'\n";
  for (int i = 0; i < depth; ++i) text += "x.replace(x.concat(";
  text += "x";
  for (int i = 0; i < depth; ++i) text += "), x)";
  return text + "\n";
}
std::string LetLines(int count) {
  std::string text = "let v0 : Integer = 1\n";
  for (int i = 1; i < count; ++i)
    text += "let v" + std::to_string(i) + " : Integer = v" + std::to_string(i - 1) + " + 1\n";
  return text + "v" + std::to_string(count - 1) + "\n";
}

// The median time of CompileGello and of the build over `size` and twice `size`; the counter
// "per_doubling" is their ratio (about 2 where the compile is linear).
void CompileGrowth(benchmark::State& state, std::string (*make)(int)) {
  TCompileBenchWorld world;
  const int size = static_cast<int>(state.range(0));
  auto median = [&](const std::string& source) {
    std::vector<double> millis;
    for (int i = 0; i < 5; ++i) {
      TRef<IGellov2Parser> parser = world.NewParser();
      const auto start = std::chrono::steady_clock::now();
      parser->CompileGello(source, nullptr);
      parser->Build(true);
      millis.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(millis.begin(), millis.end());
    return millis[millis.size() / 2];
  };
  const std::string once = make(size);
  const std::string twice = make(2 * size);
  double single = 0;
  double doubled = 0;
  for (auto _ : state) {
    try {
      single = median(once);
      doubled = median(twice);
    } catch (const Exception& error) {
      state.SkipWithError(error.Message().c_str());
      return;
    }
  }
  state.counters["ms"] = single;
  state.counters["ms_doubled"] = doubled;
  state.counters["per_doubling"] = single > 0 ? doubled / single : 0;
}
void BM_GelloCompileNestedArguments(benchmark::State& state) { CompileGrowth(state, NestedCallArguments); }
void BM_GelloCompileLetLines(benchmark::State& state) { CompileGrowth(state, LetLines); }
BENCHMARK(BM_GelloCompileNestedArguments)->Arg(30)->Arg(60)->Iterations(1)->Unit(benchmark::kMillisecond);

// The time per unit of work of a text `small` and of one `large` units long in the same run (the
// median of `runs` timings `millisOf` gives of each), as counters "ms_per_<unit>_<size>" beside
// their ratio "per_<unit>_ratio", about 1 where the work is linear in its units.
void PerUnitGrowth(benchmark::State& state, const std::string& unit, int small, int large, int runs,
                   const std::function<double(int)>& millisOf) {
  auto perUnit = [&](int units) {
    std::vector<double> millis;
    for (int i = 0; i < runs; ++i) millis.push_back(millisOf(units));
    std::sort(millis.begin(), millis.end());
    return millis[millis.size() / 2] / units;
  };
  double few = 0;
  double many = 0;
  for (auto _ : state) {
    try {
      few = perUnit(small);
      many = perUnit(large);
    } catch (const Exception& error) {
      state.SkipWithError(error.Message().c_str());
      return;
    }
  }
  state.counters["ms_per_" + unit + "_" + std::to_string(small)] = few;
  state.counters["ms_per_" + unit + "_" + std::to_string(large)] = many;
  state.counters["per_" + unit + "_ratio"] = few > 0 ? many / few : 0;
}

double MillisSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The compile of collection arguments nested 2,000 deep, per level, beside the same compile 250
// deep in the same run (the reference: the work each level cannot avoid). Past the builder's
// depth, so CompileGello alone.
void BM_GelloCompileNestedCollectionArguments(benchmark::State& state) {
  TCompileBenchWorld world;
  auto nested = [](int depth) {
    std::string text = "let s : Sequence(Integer) = Sequence{1}\n";
    for (int i = 0; i < depth; ++i) text += "s->including(";
    text += "s";
    for (int i = 0; i < depth; ++i) text += ")";
    return text + "\n";
  };
  PerUnitGrowth(state, "level", 250, 2000, 5, [&](int depth) {
    const std::string source = nested(depth);
    TRef<IGellov2Parser> parser = world.NewParser();
    const auto start = std::chrono::steady_clock::now();
    parser->CompileGello(source, nullptr);
    return MillisSince(start);
  });
}
BENCHMARK(BM_GelloCompileNestedCollectionArguments)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GelloCompileLetLines)->Arg(4000)->Arg(8000)->Arg(16000)->Iterations(1)->Unit(benchmark::kMillisecond);

// `count` let statements, each a call on the one before, so that none folds away: every
// statement builds a call (whose receiver a call without one would be Self) and a read of a
// local by name.
std::string CalledLetLines(int count) {
  std::string text = "let v0 : String = 'a'\n";
  for (int i = 1; i < count; ++i)
    text += "let v" + std::to_string(i) + " : String = v" + std::to_string(i - 1) + ".concat('b')\n";
  return text + "v" + std::to_string(count - 1) + ".size()\n";
}

// The build (Build, after CompileGello) of 2,000 and of 16,000 let statements, per statement, in
// the same run: about the same where the build is linear in a rule's statements.
void BM_GelloBuildLetStatements(benchmark::State& state) {
  TCompileBenchWorld world;
  PerUnitGrowth(state, "statement", 2000, 16000, 3, [&](int count) {
    TRef<IGellov2Parser> parser = world.NewParser();
    parser->CompileGello(CalledLetLines(count), nullptr);
    const auto start = std::chrono::steady_clock::now();
    parser->Build(true);
    return MillisSince(start);
  });
}
BENCHMARK(BM_GelloBuildLetStatements)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard
