// The HTML clean-up's two forms. Each page is cleaned by the helper program in a child process of
// its own, started by exec, under hard CPU and address-space limits and a wall-clock kill: a
// loop inside Tidy that neither allocates nor reports is stopped by the kernel, and no page waits
// for another. The child hands back Tidy's status, its report and the output, from which the two
// forms make their answers here as they would in this process.
#include "html/xhtml/UHTMLToXHTML.h"

#include <signal.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/SanitizedBuild.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "XML/XMLExceptions.h"
#include "html/HTMLExceptions.h"
#include "html/xhtml/UHTMLCleanUpWork.h"
#include "platform/ChildProcess.h"
#include "platform/Paths.h"

namespace halyard {

namespace {

constexpr const char* kHTMLToXHTMLSevereError =
    "A severe error (%d) has occurred during HTML to XHTML conversion: %s";
constexpr const char* kHTMLDocumentTooLarge = "HTML document too large (%d bytes)";
constexpr const char* kHTMLNestedTooDeeply = "HTML nested too deeply";
constexpr const char* kHTMLOverBudget = "HTML document too costly to convert";
constexpr const char* kHTMLOverBudgetLog = "HTML clean-up stopped: over its budget";
constexpr const char* kHTMLCleanUpNotStarted =
    "The HTML clean-up program %s could not be started: %s";
constexpr const char* kHTMLCleanUpEndedBadly = "the HTML clean-up program ended with code %d";
constexpr const char* kHTMLCleanUpNoReply = "the HTML clean-up program gave no readable answer";
constexpr const char* kHTMLCleanUpLost = "the wait for the HTML clean-up program failed";
constexpr const char* kHTMLCleanUpFailedLog = "HTML clean-up failed: %s";

constexpr const char* kHTMLCleanUpProgramName = "HalyardHTMLCleanUp";

// Address-space limits cannot be put on a sanitized build's child: the sanitizer's shadow memory
// is reserved up front, far past any such limit. The arena's budget still bounds Tidy there.
constexpr bool kAddressSpaceLimitable = !kSanitizedBuild;

struct TCleanUpSettings {
  std::mutex Lock;
  THTMLCleanUpLimits Limits;
  std::string Program;  // empty: the helper in HelperProgramFolder()
  std::atomic<bool> InThisProcess{false};
};

TCleanUpSettings& Settings() {
  static TCleanUpSettings settings;
  return settings;
}

// How a child's clean-up ended, before the forms make answers of it.
struct TChildOutcome {
  enum class TEnd { Reply, OverLimits, NotStarted, Broken };
  TEnd End = TEnd::Broken;
  THTMLCleanUpReply Reply;  // End == Reply
  std::string Problem;      // NotStarted, Broken: what went wrong, for the message
};

TChildOutcome CleanUpInChild(std::string_view html, THTMLCleanUpForm form) {
  const std::string program = HTMLCleanUpProgram();
  const THTMLCleanUpLimits limits = HTMLCleanUpLimits();
  TSpawnRequest request;
  request.Arguments = {program, form == THTMLCleanUpForm::Strict ? "strict" : "lenient"};
  request.Capture = true;
  request.Input = std::string(html);
  request.Limits.CpuSeconds = limits.CpuSeconds;
  if (kAddressSpaceLimitable) request.Limits.AddressSpaceBytes = limits.AddressSpaceBytes;
  TChildOutcome outcome;
  std::optional<TChildProcess> child;
  try {
    child.emplace(request);
  } catch (const ESpawnError& error) {
    outcome.End = TChildOutcome::TEnd::NotStarted;
    outcome.Problem = Format(kHTMLCleanUpNotStarted, TArgs{program, error.Message()});
    return outcome;
  }
  const auto wallMs = static_cast<std::uint32_t>(limits.WallClock.count());
  const TWaitOutcome waited = child->Wait(wallMs);
  if (waited != TWaitOutcome::Ended) {
    child->Kill();
    if (waited == TWaitOutcome::TimedOut) {
      outcome.End = TChildOutcome::TEnd::OverLimits;
    } else {
      outcome.Problem = kHTMLCleanUpLost;
    }
    return outcome;
  }
  const int code = child->ExitCode();
  // Past its CPU seconds the kernel kills the child (its soft and hard limits are the same).
  if (code == 128 + SIGKILL || code == 128 + SIGXCPU || code == kHTMLCleanUpHelperNoMemory) {
    outcome.End = TChildOutcome::TEnd::OverLimits;
    return outcome;
  }
  if (code != 0) {
    outcome.Problem = Format(kHTMLCleanUpEndedBadly, TArgs{code});
    return outcome;
  }
  std::optional<THTMLCleanUpReply> reply = DecodeHTMLCleanUpReply(child->Output());
  if (!reply) {
    outcome.Problem = kHTMLCleanUpNoReply;
    return outcome;
  }
  outcome.End = TChildOutcome::TEnd::Reply;
  outcome.Reply = std::move(*reply);
  return outcome;
}

TChildOutcome CleanUp(std::string_view html, THTMLCleanUpForm form) {
  if (!Settings().InThisProcess.load()) return CleanUpInChild(html, form);
  TChildOutcome outcome;
  outcome.End = TChildOutcome::TEnd::Reply;
  outcome.Reply.Result = CleanUpHTMLHere(html, form);  // raises as the child's reply would say
  return outcome;
}

}  // namespace

std::string TidyHTMLToXHTML(std::string_view html) {
  if (html.size() > kMaxHTMLDocumentBytes) return {};
  const TChildOutcome outcome = CleanUp(html, THTMLCleanUpForm::Lenient);
  switch (outcome.End) {
    case TChildOutcome::TEnd::Reply:
      break;
    case TChildOutcome::TEnd::OverLimits:
      QDLogger().SendMsg(kHTMLOverBudgetLog);
      return {};
    case TChildOutcome::TEnd::NotStarted:
    case TChildOutcome::TEnd::Broken:
      QDLogger().SendMsg(Format(kHTMLCleanUpFailedLog, TArgs{outcome.Problem}));
      return {};
  }
  const THTMLCleanUpReply& reply = outcome.Reply;
  if (reply.End != THTMLCleanUpReply::TEnd::Result) {
    QDLogger().SendMsg(Format(kHTMLCleanUpFailedLog, TArgs{reply.Message}));
    return {};
  }
  if (reply.Result.OverBudget) QDLogger().SendMsg(kHTMLOverBudgetLog);
  return reply.Result.Output ? *reply.Result.Output : std::string();
}

std::string HTMLToXHTML(std::string_view html) {
  if (html.size() > kMaxHTMLDocumentBytes)
    throw EHTMLToXHTMLException(
        Format(kHTMLDocumentTooLarge, TArgs{static_cast<long long>(html.size())}));
  TChildOutcome outcome = CleanUp(html, THTMLCleanUpForm::Strict);
  switch (outcome.End) {
    case TChildOutcome::TEnd::Reply:
      break;
    case TChildOutcome::TEnd::OverLimits:
      throw EHTMLToXHTMLException(kHTMLOverBudget);
    case TChildOutcome::TEnd::NotStarted:
      throw EHTMLToXHTMLException(outcome.Problem);
    case TChildOutcome::TEnd::Broken:
      throw EHTMLToXHTMLException(Format(kHTMLToXHTMLSevereError, TArgs{-1, outcome.Problem}));
  }
  THTMLCleanUpReply& reply = outcome.Reply;
  if (reply.End == THTMLCleanUpReply::TEnd::XMLParseError) throw EXMLParseError(reply.Message);
  if (reply.End == THTMLCleanUpReply::TEnd::Failed)
    throw EHTMLToXHTMLException(Format(kHTMLToXHTMLSevereError, TArgs{-1, reply.Message}));
  THTMLCleanUpResult& result = reply.Result;
  if (result.Status >= 1 && !result.Errors.empty()) QDLogger().SendMsg(result.Errors);
  if (result.TooDeep) throw EHTMLToXHTMLException(kHTMLNestedTooDeeply);
  if (result.OverBudget) throw EHTMLToXHTMLException(kHTMLOverBudget);
  if (!result.Output || result.Output->empty())
    throw EHTMLToXHTMLException(
        Format(kHTMLToXHTMLSevereError, TArgs{result.Status, result.Errors}));
  return std::move(*result.Output);
}

THTMLCleanUpCost MeasureHTMLToXHTML(std::string_view html) {
  if (html.size() > kMaxHTMLDocumentBytes) return {};
  return CleanUpHTMLHere(html, THTMLCleanUpForm::Strict).Cost;
}

THTMLCleanUpCost HTMLCleanUpCeiling() { return HTMLCleanUpWorkCeiling(); }

std::string HTMLCleanUpProgram() {
  TCleanUpSettings& settings = Settings();
  {
    std::lock_guard guard(settings.Lock);
    if (!settings.Program.empty()) return settings.Program;
  }
  return IncludeTrailingPathDelimiter(HelperProgramFolder()) + kHTMLCleanUpProgramName;
}

THTMLCleanUpLimits HTMLCleanUpLimits() {
  TCleanUpSettings& settings = Settings();
  std::lock_guard guard(settings.Lock);
  return settings.Limits;
}

void SetHTMLCleanUpLimits(const THTMLCleanUpLimits& limits) {
  TCleanUpSettings& settings = Settings();
  std::lock_guard guard(settings.Lock);
  settings.Limits = limits;
}

void SetHTMLCleanUpProgram(std::string program) {
  TCleanUpSettings& settings = Settings();
  std::lock_guard guard(settings.Lock);
  settings.Program = std::move(program);
}

void SetHTMLCleanUpInThisProcess(bool inThisProcess) {
  Settings().InThisProcess.store(inThisProcess);
}

}  // namespace halyard
