// Rules drawn from the GELLO grammar as a sweep of the one rule for a value a limit made undefined:
// every expression form (literals and collection literals with ranges, tuples, operators, if,
// let, navigation and calls, the collection operations and iterators, the definedness tests) and
// every built-in of every class of the class registry, read from the registry itself, so a
// built-in or a class added later is drawn too (a class the generator knows no values of is drawn
// with the Factory's values, an absent one, and failed ones: a Factory call given a failed
// argument); nesting past the code builder's depth, where its refusal is the answer; over a
// patient whose values include the inputs at the budgets' edges (large collections of equal,
// adversarially ordered and ascending elements, texts of a megabyte) and rules whose lets place
// values a limit made undefined (a range past the range limit, a String past a bound, a point in
// time past the calendar, a quantity past the range of a Real). Iterator bodies and collection
// literals are drawn over those values often.
//
// Two oracles. (a) The generator knows what it placed and carries that up the tree it built, by
// the rule, never by asking the machine: a rule whose value depends on a placed failed value must
// answer a failed value (undefined, a Boolean unknown, with the limit's message, and marked as a
// limit's); a rule whose value is a collection that holds one must answer with it held (or
// failed); and a value the rule decides from values the generator knows must be that value (a
// Boolean's truth, a count, an Integer, that it is defined). Three-valued logic answers by its
// absorbing cases only where the operand that decides is known; where it is not, nothing is
// claimed. The definedness tests and the counts of elements stop the mark. (b) Every run ends
// within twice its budget in the thread's CPU time, on a thread with a 1 MB stack (the memory
// limit is the caller's: a child process under resource limits, or the fuzzer's). A run a limit
// ended answers that limit, and no other error ends a run. The fast forms, the machine's own code
// and the debugger's stepped run answer the same wherever they end within their limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ocl/OCLIntf.h"

namespace halyard::gellotest {

// Where a rule's choices come from. Each list of choices has its simplest entry first, so a
// source that has run dry (answering 0) ends the rule soon.
class TRuleChoices {
 public:
  virtual ~TRuleChoices() = default;
  // A choice among n (n >= 1): 0 .. n - 1.
  virtual unsigned Pick(unsigned n) = 0;
};

class TSeededChoices final : public TRuleChoices {
 public:
  explicit TSeededChoices(std::uint64_t seed) : FRandom(seed) {}
  unsigned Pick(unsigned n) override { return n <= 1 ? 0 : static_cast<unsigned>(FRandom() % n); }

 private:
  std::mt19937_64 FRandom;
};

// Choices read from bytes (a fuzzer's input): one byte a choice among up to 256, two bytes
// (the first the high one) among more; 0 once they are used up.
class TByteChoices final : public TRuleChoices {
 public:
  TByteChoices(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}
  unsigned Pick(unsigned n) override {
    if (n <= 1) return 0;
    unsigned value = Next();
    if (n > 256) value = value << 8 | Next();
    return value % n;
  }

 private:
  unsigned Next() { return FAt < FSize ? FData[FAt++] : 0u; }

  const std::uint8_t* FData;
  std::size_t FSize;
  std::size_t FAt = 0;
};

// Choices replayed from a list of the answers a source gave (each taken modulo the choice's
// count), 0 once the list is used up; and a source that keeps the answers another one gives.
class TListChoices final : public TRuleChoices {
 public:
  explicit TListChoices(std::vector<unsigned> answers) : FAnswers(std::move(answers)) {}
  unsigned Pick(unsigned n) override {
    const unsigned value = FAt < FAnswers.size() ? FAnswers[FAt++] : 0u;
    return n <= 1 ? 0 : value % n;
  }

 private:
  std::vector<unsigned> FAnswers;
  std::size_t FAt = 0;
};

class TRecordingChoices final : public TRuleChoices {
 public:
  explicit TRecordingChoices(TRuleChoices& source) : FSource(source) {}
  unsigned Pick(unsigned n) override {
    const unsigned value = FSource.Pick(n);
    FAnswers.push_back(value);
    return value;
  }
  const std::vector<unsigned>& Answers() const { return FAnswers; }

 private:
  TRuleChoices& FSource;
  std::vector<unsigned> FAnswers;
};

// The sizes of the inputs at the budgets' edges.
struct TLimitsInputs {
  int equalIntegers = 20000;     // one Integer held that many times
  int adversaryIntegers = 2000;  // distinct Integers in the sort's worst order
  // distinct Integers in ascending order: a sort's scans compare far without an exchange
  int ascendingIntegers = 100000;
  int largeTexts = 16;           // one text of 1 MB held that many times
};

// What a generated rule's value must be, by oracle (a).
enum class TRuleMark {
  None,         // nothing is claimed
  Failed,       // a failed value (OCLValueFailed): undefined, with the limit's message
  HoldsFailed,  // a collection holding a failed element (or failed itself)
};

// With the mark, the values the rule decides that the generator knows: a Boolean's truth, an
// Integer (a count, or arithmetic of known Integers), a collection's count, that the value is
// defined.
struct TGeneratedRule {
  std::string source;      // the whole text
  std::string expression;  // its final expression
  TRuleMark mark = TRuleMark::None;
  int truth = -1;          // a Boolean known false (0) or true (1)
  bool knownInteger = false;
  std::int64_t integer = 0;
  int size = -1;           // a collection of known count
  bool defined = false;    // neither null nor undefined
  int depth = 0;           // how deep its expression nests
};

// A rule as a tree of the forms the generator draws, for the tests of its oracle: a name (a
// placed value, a property or an iterator), a literal, a collection literal (text: its kind), a
// definedness test (of its one part), or a call of a built-in (text: its name; parts: the
// receiver, then the arguments or, with a variable, the body).
struct TRuleSketch {
  std::string kind;  // "name", "literal", "collection", "defined", "call"
  std::string text;
  std::vector<TRuleSketch> parts;
  std::string variable;  // an iterator's variable
};

// The world the rules run in: the OCL registry with the ISO 21090 package, a model package
// "Limits" whose class Patient holds the inputs, one patient, and what the generator reads of
// the registry (the built-ins of each type it draws).
class TLimitsWorld {
 public:
  explicit TLimitsWorld(const TLimitsInputs& inputs);
  ~TLimitsWorld();
  TLimitsWorld(const TLimitsWorld&) = delete;
  TLimitsWorld& operator=(const TLimitsWorld&) = delete;

  TRef<IOCLAny> Patient() const;
  // Draws one rule.
  TGeneratedRule Generate(TRuleChoices& choices) const;
  // A rule written as a sketch of the generator's tree, with what the generator knows of it.
  TGeneratedRule Sketched(const struct TRuleSketch& sketch) const;
  // A rule given by its expression as the generator prints it, read back into the generator's
  // tree, with what the generator knows of it.
  TGeneratedRule Read(const std::string& expression) const;
  // A rule given by its expression over the placed values and the patient, of which nothing is
  // claimed.
  TGeneratedRule Written(const std::string& expression) const;
  // How many built-ins of the registry the generator draws from.
  int BuiltInCount() const;

  struct TData;

 private:
  std::unique_ptr<TData> FData;
};

// The run's budget.
struct TRuleBudget {
  std::int64_t milliseconds = 100;
  std::int64_t elements = 2000000;
  std::int64_t stringBytes = 16 << 20;
};

struct TRuleOutcome {
  bool compiled = false;
  bool refused = false;   // nested past the code builder's depth, refused with its message
  bool stepped = false;   // run stepped under the debugger too
  std::string violation;  // empty when every oracle holds
  std::string answer;     // the answer with fast forms (a digest)
  std::int64_t milliseconds = 0;  // the longer of the two runs, in the thread's CPU time
};

// Compiles the rule and runs it with fast forms on and off, each on a thread with a 1 MB stack,
// and (when those end within their limits in few steps) stepped under the debugger, and checks
// the oracles: the mark and the decided values on every run that ends within its limits, the
// limit's answer on every run a limit ended (no other error may end one), the builder's refusal
// past its depth, every run within twice its budget, and every route answering the same.
TRuleOutcome CheckGeneratedRule(const TLimitsWorld& world, const TGeneratedRule& rule,
                                const TRuleBudget& budget);

// The smallest rule found that breaks an oracle as the rule drawn from `answers` does (its
// violation's text up to the first parenthesis the same): runs of answers are set to 0 (the
// simplest choice) and single answers lowered while the break stays; at most `attempts` rules.
TGeneratedRule ShrinkViolation(const TLimitsWorld& world, std::vector<unsigned> answers, const TRuleBudget& budget,
                               int attempts = 1500);

// The order of 0 .. n-1 that is worst for the collection's quicksort partition; the sort
// recurses into the smaller part (as the collection's does) or always into the first part.
// `depth`, when given, gets how deep that sort's calls nest on it.
std::vector<int> QuicksortAdversaryOrder(int n, bool smallerPartByCall, int* depth = nullptr);

}  // namespace halyard::gellotest
