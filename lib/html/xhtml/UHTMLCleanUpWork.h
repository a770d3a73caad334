// The clean-up of one received page as the helper program does it (projects/HalyardHTMLCleanUp):
// Tidy, the sanitiser and the strict form's fix-ups, run in the calling process, and the reply in
// which the helper hands its result back to the program (UHTMLToXHTML.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "html/xhtml/UHTMLToXHTML.h"

namespace halyard {

enum class THTMLCleanUpForm : std::uint8_t { Lenient, Strict };

// All that the two forms make their answers of.
struct THTMLCleanUpResult {
  int Status = 0;           // Tidy's last status
  bool TooDeep = false;     // refused: nested past the limits
  bool OverBudget = false;  // stopped: over its memory, work or time
  std::string Errors;       // Tidy's report
  std::optional<std::string> Output;  // absent when a step before saving failed
  THTMLCleanUpCost Cost;
};

// The page cleaned here, bounded only by the work count, the arena's budget and a clock (a loop of
// Tidy's that charges no work is not stopped): the helper's own work, and the in-process
// measurement's. The caller has refused pages over kMaxHTMLDocumentBytes. Raises EXMLParseError
// when the strict form's fix-up cannot read Tidy's output.
THTMLCleanUpResult CleanUpHTMLHere(std::string_view html, THTMLCleanUpForm form);
// The most any clean-up here may take (HTMLCleanUpCeiling).
THTMLCleanUpCost HTMLCleanUpWorkCeiling();

// The helper's answer: the result, or the failure that ended the clean-up instead.
struct THTMLCleanUpReply {
  enum class TEnd : std::uint8_t { Result, XMLParseError, Failed };
  TEnd End = TEnd::Result;
  THTMLCleanUpResult Result;  // End == Result only
  std::string Message;        // what the failure said
};

std::string EncodeHTMLCleanUpReply(const THTMLCleanUpReply& reply);
// Null unless `bytes` is exactly one reply of this program's version.
std::optional<THTMLCleanUpReply> DecodeHTMLCleanUpReply(std::string_view bytes);

// How the helper ends when its reply cannot say it: its arguments or input were not a request
// (kHTMLCleanUpHelperUsage), it ran out of memory outside Tidy's arena (kHTMLCleanUpHelperNoMemory,
// one of the limits), or anything else went wrong.
inline constexpr int kHTMLCleanUpHelperUsage = 2;
inline constexpr int kHTMLCleanUpHelperNoMemory = 3;
inline constexpr int kHTMLCleanUpHelperFailed = 4;

// The helper program's whole work: `arguments` after the program's name ("strict" or "lenient"),
// the page read from `inputFd` to its end, the reply written to `outputFd`. Returns the exit code.
int RunHTMLCleanUpHelper(const std::vector<std::string>& arguments, int inputFd, int outputFd);

}  // namespace halyard
