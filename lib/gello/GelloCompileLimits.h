// The bounds of one compilation of GELLO text, shared by the front end, the parser's actions and
// the code builder.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace halyard {

// A text past this size is refused before the parse, with kGelloTextTooLarge.
inline constexpr std::size_t kMaxGelloTextBytes = 2u * 1024u * 1024u;
inline constexpr const char* kGelloTextTooLarge =
    "The GELLO text is too large: %d bytes, at most %d are compiled";
// A rule's parse, its build and its first run share one clock of this much wall-clock time (a
// run's own limit may be shorter); the parse and the build read it every kGelloCompileStride
// reductions of the parser or expressions of the builder.
inline constexpr std::chrono::seconds kGelloRuleTimeBudget{10};
inline constexpr std::int32_t kGelloCompileStride = 1024;
inline constexpr const char* kGelloCompileTimeLimit = "compile time limit exceeded";

using TGelloDeadline = std::optional<std::chrono::steady_clock::time_point>;

// The deadline of the rule being compiled on this thread: set by the outermost parse, so that
// the packages a rule imports (compiled by nested front ends) spend the same clock.
inline TGelloDeadline& GelloRuleDeadlineSlot() {
  thread_local TGelloDeadline deadline;
  return deadline;
}

// The deadline of the compiles that run while it lives: the one already set on this thread, else
// a new one `budget` from now, which it clears again at its end. A caller with less time than
// kGelloRuleTimeBudget for a rule holds one around the rule's compile.
class TGelloRuleClockScope {
 public:
  explicit TGelloRuleClockScope(std::chrono::steady_clock::duration budget = kGelloRuleTimeBudget)
      : FOwn(!GelloRuleDeadlineSlot()) {
    if (FOwn) GelloRuleDeadlineSlot() = std::chrono::steady_clock::now() + budget;
  }
  ~TGelloRuleClockScope() {
    if (FOwn) GelloRuleDeadlineSlot().reset();
  }
  TGelloRuleClockScope(const TGelloRuleClockScope&) = delete;
  TGelloRuleClockScope& operator=(const TGelloRuleClockScope&) = delete;
  std::chrono::steady_clock::time_point Deadline() const { return *GelloRuleDeadlineSlot(); }

 private:
  bool FOwn;
};

}  // namespace halyard
