// The HTML clean-up: one Tidy document per call, fed and read as UTF-8, its report kept in its
// own buffer (Tidy never prints), then the sanitiser over Tidy's tree before it is written. Tidy
// allocates from a budgeted arena of its own, so no page can take the process's memory or time.
#include "html/xhtml/UHTMLToXHTML.h"

#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>

#include <array>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <type_traits>
#include <optional>
#include <utility>
#include <vector>

#include "core/CharClass.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "util/ebString.h"
#include "html/HTMLExceptions.h"
#include "html/xhtml/UHTMLSanitiserRules.h"
#include "html/xhtml/UXHTMLParser.h"

namespace halyard {

namespace {

constexpr const char* kHTMLToXHTMLSevereError =
    "A severe error (%d) has occurred during HTML to XHTML conversion: %s";
constexpr const char* kHTMLDocumentTooLarge = "HTML document too large (%d bytes)";
constexpr const char* kHTMLNestedTooDeeply = "HTML nested too deeply";

// Tidy's parser recurses once per open element, so markup nested past this many levels is
// refused before Tidy sees it (the walk after Tidy applies the tighter kMaxHTMLNestingDepth).
constexpr std::size_t kMaxHTMLOpenElementsBeforeTidy = 4 * kMaxHTMLNestingDepth;

constexpr const char* kHTMLOverBudget = "HTML document too costly to convert";
constexpr const char* kHTMLOverBudgetLog = "HTML clean-up stopped: over its budget";

// What one clean-up may take, counted in work so that a page gets the same answer on a busy
// machine as on an idle one, whatever runs beside it: memory as the allocator lays it out (its
// overhead included), and work units (every allocation, every report, every node the sanitiser
// walks, and every kTidyBytesPerWorkUnit bytes the title fix-up reads); each a base plus a share
// per byte of the page, up to a ceiling. At the 32 MiB bound a page of plain paragraphs takes 3 M
// units and 208 MiB, a page dense with tables, cells and images 15.4 M units and 694 MiB
// (bench/HTMLText_bench.cpp); the ceilings stand above the second, the shares per byte above
// pages of nothing but short elements, whose repairs Tidy reports one by one. The clock is the
// outer bound only: work within the ceilings ends well before it (the dense page takes 21 s in a
// debug build, most of it the title fix-up's parse).
constexpr std::size_t kTidyBaseBudgetBytes = 48u * 1024u * 1024u;
constexpr std::size_t kTidyBudgetPerInputByte = 96;
constexpr std::size_t kTidyCeilingBytes = 1024u * 1024u * 1024u;
constexpr std::size_t kTidyBaseWork = 200000;
constexpr std::size_t kTidyWorkPerInputByte = 4;
constexpr std::size_t kTidyCeilingWork = 20u * 1000u * 1000u;
constexpr std::size_t kTidyBytesPerWorkUnit = 64;
constexpr std::chrono::seconds kTidyOuterTimeLimit{45};
constexpr unsigned kTidyClockStride = 1024;

std::size_t WithinCeiling(std::size_t base, std::size_t perByte, std::size_t bytes,
                          std::size_t ceiling) {
  return bytes > (ceiling - base) / perByte ? ceiling : base + perByte * bytes;
}

// libtidy keeps one table of elements for the whole process and rewrites it for each document:
// every parse starts it in HTML5 mode, and a doctype other than HTML5 (or, without one, the
// strict form's transitional doctype) turns it to HTML4 mode, where a link, a caption or a map
// holds no blocks. A document read while another thread turns the table is parsed, repaired and
// written by the other's mode, so one document at a time is inside Tidy, from its creation until
// its text is taken. Documents have their turns in the order they asked, so a thread cleaning
// page after page keeps no other waiting past its own turn.
class TTidyTurns {
 public:
  void Take() {
    std::unique_lock lock(FLock);
    const std::uint64_t ticket = FNextTicket++;
    FTurnChanged.wait(lock, [&] { return FServing == ticket; });
  }
  void Give() {
    {
      std::lock_guard lock(FLock);
      ++FServing;
    }
    FTurnChanged.notify_all();
  }

 private:
  std::mutex FLock;
  std::condition_variable FTurnChanged;
  std::uint64_t FNextTicket = 0;
  std::uint64_t FServing = 0;
};

TTidyTurns& TidyTurns() {
  static TTidyTurns turns;
  return turns;
}

// One document's turn in Tidy, from its start until Leave or its end.
class TTidyTurn {
 public:
  TTidyTurn() { TidyTurns().Take(); }
  ~TTidyTurn() { Leave(); }
  TTidyTurn(const TTidyTurn&) = delete;
  TTidyTurn& operator=(const TTidyTurn&) = delete;
  void Leave() {
    if (FHeld) TidyTurns().Give();
    FHeld = false;
  }

 private:
  bool FHeld = true;
};

// Tidy's allocator for one document. Every block is linked into the arena, so when the budget
// runs out the arena long-jumps back to the guarded call (only Tidy's C frames lie between) and
// frees every block itself: the document is abandoned, never walked again. Tidy does not check
// for a null allocation, so an allocator that fails must not return.
struct TTidyArena {
  struct TBlock {
    TBlock* prev;
    TBlock* next;
    std::size_t size;
    std::max_align_t align[1];
  };
  static constexpr std::size_t kHeader = offsetof(TBlock, align);

  TidyAllocator base;  // first: Tidy hands this address back to the callbacks
  TBlock* blocks = nullptr;
  std::size_t used = 0;
  std::size_t peak = 0;
  std::size_t budget = 0;
  std::size_t work = 0;
  std::size_t workBudget = 0;
  unsigned clockCountdown = kTidyClockStride;
  std::chrono::steady_clock::time_point deadline;
  std::jmp_buf* escape = nullptr;  // set while a guarded call runs

  [[noreturn]] void Fail() {
    if (!escape) std::abort();  // a system allocation failing outside a guarded call
    std::longjmp(*escape, 1);
  }
  // Counts `units` of work; false once the work budget or the outer clock is spent.
  bool Spend(std::size_t units) {
    work += units;
    if (work > workBudget) return false;
    if (clockCountdown > units) {
      clockCountdown -= static_cast<unsigned>(units);
      return true;
    }
    clockCountdown = kTidyClockStride;
    return std::chrono::steady_clock::now() < deadline;
  }
  // Inside a guarded call, one unit of work and `bytes` more memory, or the long jump out.
  // Outside one (releasing the document) nothing is refused.
  void Charge(std::size_t bytes) {
    if (escape && (bytes > budget - std::min(used, budget) || !Spend(1))) Fail();
    used += bytes;
    peak = std::max(peak, used);
  }
  // What a block of `bytes` takes from the allocator as it lays out a new one: its size word,
  // rounded up to its alignment and at least its smallest block, or whole pages for a block large
  // enough to be mapped on its own. Worked out from the request, not asked of the allocator: for
  // the same request it may hand over a larger free block it happens to hold, so its answer
  // depends on what ran before on the thread.
  static constexpr std::size_t Footprint(std::size_t bytes) {
    constexpr std::size_t kWord = sizeof(std::size_t);
    constexpr std::size_t kAlignment = 2 * kWord;
    constexpr std::size_t kSmallest = 4 * kWord;
    constexpr std::size_t kMappedFrom = 128u * 1024u;
    constexpr std::size_t kPage = 4096;
    if (bytes >= kMappedFrom) return (bytes + 2 * kWord + kPage - 1) / kPage * kPage;
    return std::max(kSmallest, (bytes + kWord + kAlignment - 1) / kAlignment * kAlignment);
  }
  void Link(TBlock* block) {
    block->prev = nullptr;
    block->next = blocks;
    if (blocks) blocks->prev = block;
    blocks = block;
  }
  void Unlink(TBlock* block) {
    if (block->prev) block->prev->next = block->next;
    else blocks = block->next;
    if (block->next) block->next->prev = block->prev;
  }
  static TBlock* BlockOf(void* data) {
    return reinterpret_cast<TBlock*>(static_cast<char*>(data) - kHeader);
  }
  void* Allocate(std::size_t bytes) {
    // Refused before asking the system when even the bare request is over the budget.
    if (escape && kHeader + bytes > budget - std::min(used, budget)) Fail();
    auto* block = static_cast<TBlock*>(std::malloc(kHeader + bytes));
    if (!block) Fail();
    block->size = Footprint(kHeader + bytes);
    Link(block);
    Charge(block->size);
    return reinterpret_cast<char*>(block) + kHeader;
  }
  void* Reallocate(void* data, std::size_t bytes) {
    if (!data) return Allocate(bytes);
    TBlock* block = BlockOf(data);
    const std::size_t old = block->size;
    if (escape && kHeader + bytes > old && kHeader + bytes - old > budget - std::min(used, budget))
      Fail();
    Unlink(block);
    auto* moved = static_cast<TBlock*>(std::realloc(block, kHeader + bytes));
    if (!moved) {
      Link(block);
      Fail();
    }
    Link(moved);
    moved->size = Footprint(kHeader + bytes);
    used -= old;
    Charge(moved->size);
    return reinterpret_cast<char*>(moved) + kHeader;
  }
  void Free(void* data) {
    if (!data) return;
    TBlock* block = BlockOf(data);
    used -= block->size;
    Unlink(block);
    std::free(block);
  }
  void FreeAll() {
    while (blocks) {
      TBlock* next = blocks->next;
      std::free(blocks);
      blocks = next;
    }
    used = 0;
  }

  static TTidyArena& Of(TidyAllocator* allocator) {
    return *reinterpret_cast<TTidyArena*>(allocator);
  }
  static void* TIDY_CALL AllocCall(TidyAllocator* self, size_t bytes) {
    return Of(self).Allocate(bytes);
  }
  static void* TIDY_CALL ReallocCall(TidyAllocator* self, void* block, size_t bytes) {
    return Of(self).Reallocate(block, bytes);
  }
  static void TIDY_CALL FreeCall(TidyAllocator* self, void* block) { Of(self).Free(block); }
  // Tidy's own integrity check failing: the document is as lost as when the budget runs out.
  static void TIDY_CALL PanicCall(TidyAllocator* self, ctmbstr) { Of(self).Fail(); }
  // Every report is kept in the error buffer, up to the budget's count.
  static Bool TIDY_CALL ReportCall(TidyDoc doc, TidyReportLevel, uint, uint, ctmbstr) {
    TTidyArena& arena = *static_cast<TTidyArena*>(tidyGetAppData(doc));
    if (arena.escape && !arena.Spend(1)) arena.Fail();
    return yes;
  }
};
static_assert(std::is_standard_layout_v<TTidyArena>);

constexpr TidyAllocatorVtbl kTidyArenaVtbl = {TTidyArena::AllocCall, TTidyArena::ReallocCall,
                                              TTidyArena::FreeCall, TTidyArena::PanicCall};

// Owns the Tidy document, its two buffers and their arena for one call, and Tidy itself from its
// start until Leave (or its end). After a guarded call has failed the document is not released
// through Tidy: its blocks all go with the arena. Its clock starts once Tidy is its own, so time
// spent waiting for another document counts against no page.
class TTidySession {
 public:
  explicit TTidySession(std::size_t inputBytes) {
    FArena.base.vtbl = &kTidyArenaVtbl;
    FArena.budget =
        WithinCeiling(kTidyBaseBudgetBytes, kTidyBudgetPerInputByte, inputBytes, kTidyCeilingBytes);
    FArena.workBudget =
        WithinCeiling(kTidyBaseWork, kTidyWorkPerInputByte, inputBytes, kTidyCeilingWork);
    FArena.deadline = std::chrono::steady_clock::now() + kTidyOuterTimeLimit;
    std::jmp_buf escape;
    FArena.escape = &escape;
    if (setjmp(escape) == 0) {
      FDoc = tidyCreateWithAllocator(&FArena.base);
      tidySetAppData(FDoc, &FArena);
      tidySetReportFilter(FDoc, TTidyArena::ReportCall);
      tidyBufInitWithAllocator(&FErrors, &FArena.base);
      tidyBufInitWithAllocator(&FOutput, &FArena.base);
    } else {
      FFailed = true;
    }
    FArena.escape = nullptr;
  }
  ~TTidySession() {
    Release();
    FArena.FreeAll();
  }
  TTidySession(const TTidySession&) = delete;
  TTidySession& operator=(const TTidySession&) = delete;

  // Runs one Tidy step; false (and the session spent) when the arena's budget ran out in it.
  // Only Tidy's C frames and the arena's callbacks lie between the setjmp and its longjmp.
  template <typename TArgument>
  bool Guarded(int (*step)(TTidySession&, TArgument&), TArgument& argument, int& status) {
    if (FFailed) return false;
    std::jmp_buf escape;
    FArena.escape = &escape;
    if (setjmp(escape) == 0) {
      status = step(*this, argument);
    } else {
      FFailed = true;
    }
    FArena.escape = nullptr;
    return !FFailed;
  }

  // Work done outside Tidy (the walk after it, the fix-ups), on the same budget and clock; false
  // once they are spent.
  bool Spend(std::size_t units) { return FArena.Spend(units); }
  bool InTime() const { return std::chrono::steady_clock::now() < FArena.deadline; }
  THTMLCleanUpCost Cost() const { return {FArena.work, FArena.peak}; }

  // The document released and Tidy left to the next one; its buffers are read before.
  void Leave() {
    Release();
    FTurn.Leave();
  }

  TidyDoc Doc() const { return FDoc; }
  TidyBuffer& Errors() { return FErrors; }
  TidyBuffer& Output() { return FOutput; }
  static std::string Text(const TidyBuffer& buffer) {
    if (!buffer.bp || buffer.size == 0) return {};
    return std::string(reinterpret_cast<const char*>(buffer.bp), buffer.size);
  }

 private:
  void Release() {
    if (FFailed || !FDoc) return;
    tidyBufFree(&FErrors);
    tidyBufFree(&FOutput);
    tidyRelease(FDoc);
    FDoc = nullptr;
  }

  TTidyTurn FTurn;  // first: held until every other member is gone
  TTidyArena FArena{};
  bool FFailed = false;
  TidyDoc FDoc = nullptr;
  TidyBuffer FErrors{};
  TidyBuffer FOutput{};
};

bool SanitiserElementIsDropped(TidyNode node) {
  const char* rawName = tidyNodeGetName(node);
  std::string httpEquiv;
  for (TidyAttr attr = tidyAttrFirst(node); attr; attr = tidyAttrNext(attr)) {
    const char* attrName = tidyAttrName(attr);
    const char* attrValue = tidyAttrValue(attr);
    if (attrName && attrValue && SameText(attrName, "http-equiv")) httpEquiv = attrValue;
  }
  return SanitiserDropsElement(rawName ? rawName : "", httpEquiv);
}

void SanitiseTidyAttributes(TidyDoc doc, TidyNode node) {
  for (TidyAttr attr = tidyAttrFirst(node); attr;) {
    TidyAttr next = tidyAttrNext(attr);
    const char* name = tidyAttrName(attr);
    const char* value = tidyAttrValue(attr);
    if (SanitiserAttributeIsLive(name ? name : "", value ? value : "") ||
        SanitiserAttributeHasForeignPrefix(name ? name : ""))
      tidyAttrDiscard(doc, node, attr);
    attr = next;
  }
}

enum class TWalk { Done, TooDeep, OverBudget };

// Each node walked is one unit of the session's work.
TWalk SanitiseTidyChildren(TTidySession& session, TidyNode parent, int depth) {
  TidyDoc doc = session.Doc();
  for (TidyNode child = tidyGetChild(parent); child;) {
    if (!session.Spend(1)) return TWalk::OverBudget;
    const TidyNodeType type = tidyNodeGetType(child);
    if (type == TidyNode_Start || type == TidyNode_StartEnd) {
      if (SanitiserElementIsDropped(child)) {
        child = tidyDiscardElement(doc, child);
        continue;
      }
      SanitiseTidyAttributes(doc, child);
      if (depth >= kMaxHTMLNestingDepth) return TWalk::TooDeep;
      const TWalk below = SanitiseTidyChildren(session, child, depth + 1);
      if (below != TWalk::Done) return below;
    }
    child = tidyGetNext(child);
  }
  return TWalk::Done;
}

// Drops what a page from outside must never carry: the elements above, meta refreshes, every
// "on…" attribute and every attribute whose value is a script URL (in a style, anywhere in it).
TWalk SanitizeReceivedXHTML(TTidySession& session) {
  return SanitiseTidyChildren(session, tidyGetRoot(session.Doc()), 0);
}

enum class TTidyForm { Lenient, Strict };

struct TTidyOutcome {
  int status = 0;
  bool tooDeep = false;
  bool overBudget = false;  // the clean-up ran out of memory, work or time
  std::string errors;
  std::optional<std::string> output;  // absent when a step before saving failed
  THTMLCleanUpCost cost;
};

struct TTidyParseStep {
  TTidyForm form;
  const char* input;  // zero-terminated
};

// Guarded steps: plain C calls into Tidy, nothing here with a destructor.
int TidyParseAndRepair(TTidySession& session, TTidyParseStep& step) {
  TidyDoc doc = session.Doc();
  tidyOptSetBool(doc, TidyXhtmlOut, yes);
  tidyOptSetBool(doc, TidyXmlDecl, yes);
  tidyOptSetBool(doc, TidyMark, no);
  tidySetCharEncoding(doc, "utf8");
  if (step.form == TTidyForm::Strict) tidyOptSetValue(doc, TidyDoctype, "loose");
  int status = tidySetErrorBuffer(doc, &session.Errors());
  if (status >= 0) status = tidyParseString(doc, step.input);
  if (status >= 0) status = tidyCleanAndRepair(doc);
  if (status >= 0) status = tidyRunDiagnostics(doc);
  if (status > 0) tidyOptSetBool(doc, TidyForceOutput, yes);
  return status;
}

int TidySave(TTidySession& session, TTidyParseStep&) {
  return tidySaveBuffer(session.Doc(), &session.Output());
}

void EmptyTitleCallback(TXMLNode& node, bool&, bool&, TXMLAttribute*) {
  if (node.ValueAsString().empty()) node.SetValueAsString("title");
}

std::string FixEmptyTitles(std::string_view xhtml) {
  TXHTMLParser parser(EmptyTitleCallback);
  parser.AddFlag("title");
  return parser.Execute(xhtml);
}

// The strict form's fix-ups of Tidy's output, on the session's budget: the light XML reader's
// parse is linear in the text, so it is charged by its size before it starts and the clock is
// read again when it ends.
bool FinishStrictForm(TTidySession& session, std::string& xhtml) {
  if (!session.Spend(xhtml.size() / kTidyBytesPerWorkUnit + 1)) return false;
  xhtml = FixEmptyTitles(ReplaceAll(xhtml, "&nbsp;", "&#160;"));
  return session.InTime();
}

void RunSession(TTidySession& session, const std::string& input, TTidyForm form,
                TTidyOutcome& outcome) {
  TTidyParseStep parse{form, input.c_str()};
  int status = -1;
  if (!session.Guarded(TidyParseAndRepair, parse, status)) {
    outcome.overBudget = true;
    return;
  }
  outcome.status = status;
  outcome.errors = TTidySession::Text(session.Errors());
  if (status < 0) return;
  const TWalk walk = SanitizeReceivedXHTML(session);
  outcome.tooDeep = walk == TWalk::TooDeep;
  outcome.overBudget = walk == TWalk::OverBudget;
  if (walk != TWalk::Done) return;
  int saveStatus = -1;
  if (!session.Guarded(TidySave, parse, saveStatus)) {
    outcome.overBudget = true;
    return;
  }
  if (saveStatus < 0) {
    outcome.status = saveStatus;
    return;
  }
  std::string output = TTidySession::Text(session.Output());
  session.Leave();
  if (form == TTidyForm::Strict && !output.empty() && !FinishStrictForm(session, output)) {
    outcome.overBudget = true;
    return;
  }
  outcome.output = std::move(output);
}

TTidyOutcome RunTidy(std::string_view html, TTidyForm form) {
  TTidyOutcome outcome;
  std::string input;  // zero-terminated for Tidy
  if (!PrepareHTMLForParser(html, kMaxHTMLOpenElementsBeforeTidy, input)) {
    outcome.tooDeep = true;
    return outcome;
  }
  TTidySession session(input.size());
  RunSession(session, input, form, outcome);
  outcome.cost = session.Cost();
  return outcome;
}

}  // namespace

std::string TidyHTMLToXHTML(std::string_view html) {
  if (html.size() > kMaxHTMLDocumentBytes) return {};
  TTidyOutcome outcome = RunTidy(html, TTidyForm::Lenient);
  if (outcome.overBudget) QDLogger().SendMsg(kHTMLOverBudgetLog);
  return outcome.output ? *outcome.output : std::string();
}

std::string HTMLToXHTML(std::string_view html) {
  if (html.size() > kMaxHTMLDocumentBytes)
    throw EHTMLToXHTMLException(
        Format(kHTMLDocumentTooLarge, TArgs{static_cast<long long>(html.size())}));
  TTidyOutcome outcome = RunTidy(html, TTidyForm::Strict);
  if (outcome.status >= 1 && !outcome.errors.empty()) QDLogger().SendMsg(outcome.errors);
  if (outcome.tooDeep) throw EHTMLToXHTMLException(kHTMLNestedTooDeeply);
  if (outcome.overBudget) throw EHTMLToXHTMLException(kHTMLOverBudget);
  if (!outcome.output || outcome.output->empty())
    throw EHTMLToXHTMLException(
        Format(kHTMLToXHTMLSevereError, TArgs{outcome.status, outcome.errors}));
  return std::move(*outcome.output);
}

THTMLCleanUpCost MeasureHTMLToXHTML(std::string_view html) {
  if (html.size() > kMaxHTMLDocumentBytes) return {};
  return RunTidy(html, TTidyForm::Strict).cost;
}

THTMLCleanUpCost HTMLCleanUpCeiling() { return {kTidyCeilingWork, kTidyCeilingBytes}; }

}  // namespace halyard
