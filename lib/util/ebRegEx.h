// Regular expressions on PCRE2: a pattern compiled once and matched many times, with backtracking
// bounded so that no subject text can make a match run long.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct pcre2_real_code_8;

namespace halyard {

enum TRegExOption : unsigned {
  roNone = 0,
  roCaseless = 1,
  // "^" and "$" also match at line breaks.
  roMultiLine = 2,
  // Patterns and subjects are UTF-8; a subject that is not valid UTF-8 still matches where it can.
  roUTF = 4,
  // CR, LF and CR LF all end a line.
  roNewlineAnyCRLF = 8,
  // "." also matches line breaks.
  roDotAll = 16,
  // Every quantifier is lazy unless followed by "?".
  roUngreedy = 32,
  // "$" without roMultiLine matches only at the very end, not before a final line break.
  roDollarEndOnly = 64,
  // Searches given a poll ask it at every start position they try (see TRegExPoll).
  roPolled = 128,
};

// Asked by a search of a pattern compiled with roPolled at every start position it tries: true
// stops the search, which then fails with kRegExStopped. The backtracking limits bound the work
// at one start position only; a search over a long subject may try millions of them.
using TRegExPoll = std::function<bool()>;
inline constexpr const char* kRegExStopped = "search stopped";

// The options of a modifier text in the classic Perl-like letters: i (caseless), m (multi-line),
// s (dot matches line breaks), g (greedy), r (Russian ranges, nothing to do here). A text starts
// from s, g and r on, i and m off; a letter switches its modifier on, "-" before letters
// switches the following ones off ("i-g"). Always adds roUTF and roDollarEndOnly, and
// roNewlineAnyCRLF with m. Unknown letters are ignored.
unsigned TRegExModifiers(std::string_view modifiers);

// One match of TRegEx::Search: group 0 is the whole match; a group that took no part is "" at
// position npos.
struct TRegExMatch {
  std::vector<std::string> Groups;
  std::vector<std::size_t> Starts;
  std::vector<std::size_t> Ends;
  const std::string& Group(std::size_t index) const;
  std::size_t Start(std::size_t index = 0) const;
  std::size_t End(std::size_t index = 0) const;
};

// A compiled pattern. Matching keeps no state in the object, so one pattern may be used by
// several threads at once (keep patterns in function-local statics). A match that reaches the
// backtracking or depth limit counts as no match.
class TRegEx {
 public:
  // Raises EArgumentException "Invalid regular expression at offset <n>: <reason>".
  explicit TRegEx(std::string_view pattern, unsigned options = roNone);
  // Null when the pattern does not compile.
  static std::unique_ptr<TRegEx> TryCompile(std::string_view pattern, unsigned options = roNone);
  ~TRegEx();
  TRegEx(const TRegEx&) = delete;
  TRegEx& operator=(const TRegEx&) = delete;

  // True when the pattern matches somewhere in `subject`.
  bool IsMatch(std::string_view subject) const;
  // The first match's capture groups up to the last one that took part (a group that took no part
  // is ""); false when there is no match. `notEmpty` refuses an empty match.
  bool Match(std::string_view subject, std::vector<std::string>& groups,
             bool notEmpty = false) const;
  // The first match at or after byte `offset`, with every group of the pattern (lookbehind and
  // "^" see the text before `offset`). False when there is none or a limit was reached.
  bool Search(std::string_view subject, std::size_t offset, TRegExMatch& match) const;
  // Every match from the start, each search continuing after the previous match's end (one
  // character further after an empty match).
  std::vector<TRegExMatch> SearchAll(std::string_view subject) const;
  // As IsMatch and Search, except that a search the engine gives up on (its backtracking or depth
  // limit, or another matching error) is told apart from no match: `failure` gets the engine's
  // message, and is emptied otherwise.
  bool IsMatch(std::string_view subject, std::string& failure) const;
  bool Search(std::string_view subject, std::size_t offset, TRegExMatch& match,
              std::string& failure) const;
  // As the two above, asking `stop` as TRegExPoll says (for a pattern compiled with roPolled).
  bool IsMatch(std::string_view subject, std::string& failure, const TRegExPoll& stop) const;
  bool Search(std::string_view subject, std::size_t offset, TRegExMatch& match,
              std::string& failure, const TRegExPoll& stop) const;

 private:
  explicit TRegEx(pcre2_real_code_8* code) : FCode(code) {}
  int Run(std::string_view subject, bool notEmpty, std::vector<std::string>* groups,
          std::string* failure = nullptr, const TRegExPoll* stop = nullptr) const;

  pcre2_real_code_8* FCode = nullptr;
};

}  // namespace halyard
