// One received page cleaned in the calling process: one Tidy document, fed and read as UTF-8, its
// report kept in its own buffer (Tidy never prints), then the sanitiser over Tidy's tree before
// it is written. Tidy allocates from a budgeted arena of its own. The helper program runs this for
// each page in a process of its own; its reply is written and read here too.
#include "html/xhtml/UHTMLCleanUpWork.h"

#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>

#include "XML/RegisterXML.h"
#include "XML/XMLExceptions.h"
#include "core/Exception.h"
#include "core/RetryOnEintr.h"
#include "core/StrCase.h"
#include "util/ebString.h"
#include "html/xhtml/UHTMLSanitiserRules.h"
#include "html/xhtml/UXHTMLParser.h"

namespace halyard {

namespace {

// Tidy's parser recurses once per open element, so markup nested past this many levels is
// refused before Tidy sees it (the walk after Tidy applies the tighter kMaxHTMLNestingDepth).
constexpr std::size_t kMaxHTMLOpenElementsBeforeTidy = 4 * kMaxHTMLNestingDepth;

// What one clean-up may take, counted in work so that a page gets the same answer on a busy
// machine as on an idle one, whatever runs beside it: memory as the allocator lays it out (its
// overhead included), and work units (every allocation, every report, every node the sanitiser
// walks, and every kTidyBytesPerWorkUnit bytes the title fix-up reads); each a base plus a share
// per byte of the page, up to a ceiling. At the 32 MiB bound a page of plain paragraphs takes 3 M
// units and 208 MiB, a page dense with tables, cells and images 15.4 M units and 694 MiB
// (bench/HTMLText_bench.cpp); the ceilings stand above the second, the shares per byte above
// pages of nothing but short elements, whose repairs Tidy reports one by one. The work count is
// the first bound only: a loop of Tidy's that neither allocates nor reports charges nothing, so
// what holds whatever Tidy does is the helper process's CPU and address-space limits and the
// program's wall-clock kill (UHTMLToXHTML.cpp). The clock here bounds a clean-up run in the
// calling process (measurements, fuzz targets) as well as it can; like the children's limits it
// is scaled to the build (kHTMLCleanUpBuildSlowdown).
constexpr std::size_t kTidyBaseBudgetBytes = 48u * 1024u * 1024u;
constexpr std::size_t kTidyBudgetPerInputByte = 96;
constexpr std::size_t kTidyCeilingBytes = 1024u * 1024u * 1024u;
constexpr std::size_t kTidyBaseWork = 200000;
constexpr std::size_t kTidyWorkPerInputByte = 4;
constexpr std::size_t kTidyCeilingWork = 20u * 1000u * 1000u;
constexpr std::size_t kTidyBytesPerWorkUnit = 64;
constexpr std::chrono::seconds kTidyOuterTimeLimit{45 * kHTMLCleanUpBuildSlowdown};
constexpr unsigned kTidyClockStride = 1024;

std::size_t WithinCeiling(std::size_t base, std::size_t perByte, std::size_t bytes,
                          std::size_t ceiling) {
  return bytes > (ceiling - base) / perByte ? ceiling : base + perByte * bytes;
}

// libtidy keeps one table of elements for the whole process and rewrites it for each document:
// every parse starts it in HTML5 mode, and a doctype other than HTML5 (or, without one, the
// strict form's transitional doctype) turns it to HTML4 mode, where a link, a caption or a map
// holds no blocks. A document read while another thread turns the table is parsed, repaired and
// written by the other's mode, so one document at a time is inside Tidy in one process, from its
// creation until its text is taken. Documents have their turns in the order they asked. The
// program's pages each have a helper process to themselves, so they never queue here; only
// clean-ups run in the calling process do.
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

struct TTidyParseStep {
  THTMLCleanUpForm form;
  const char* input;  // zero-terminated
};

// Guarded steps: plain C calls into Tidy, nothing here with a destructor.
int TidyParseAndRepair(TTidySession& session, TTidyParseStep& step) {
  TidyDoc doc = session.Doc();
  tidyOptSetBool(doc, TidyXhtmlOut, yes);
  tidyOptSetBool(doc, TidyXmlDecl, yes);
  tidyOptSetBool(doc, TidyMark, no);
  tidySetCharEncoding(doc, "utf8");
  if (step.form == THTMLCleanUpForm::Strict) tidyOptSetValue(doc, TidyDoctype, "loose");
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

void RunSession(TTidySession& session, const std::string& input, THTMLCleanUpForm form,
                THTMLCleanUpResult& outcome) {
  TTidyParseStep parse{form, input.c_str()};
  int status = -1;
  if (!session.Guarded(TidyParseAndRepair, parse, status)) {
    outcome.OverBudget = true;
    return;
  }
  outcome.Status = status;
  outcome.Errors = TTidySession::Text(session.Errors());
  if (status < 0) return;
  const TWalk walk = SanitizeReceivedXHTML(session);
  outcome.TooDeep = walk == TWalk::TooDeep;
  outcome.OverBudget = walk == TWalk::OverBudget;
  if (walk != TWalk::Done) return;
  int saveStatus = -1;
  if (!session.Guarded(TidySave, parse, saveStatus)) {
    outcome.OverBudget = true;
    return;
  }
  if (saveStatus < 0) {
    outcome.Status = saveStatus;
    return;
  }
  std::string output = TTidySession::Text(session.Output());
  session.Leave();
  if (form == THTMLCleanUpForm::Strict && !output.empty() && !FinishStrictForm(session, output)) {
    outcome.OverBudget = true;
    return;
  }
  outcome.Output = std::move(output);
}

}  // namespace

THTMLCleanUpResult CleanUpHTMLHere(std::string_view html, THTMLCleanUpForm form) {
  THTMLCleanUpResult outcome;
  std::string input;  // zero-terminated for Tidy
  if (!PrepareHTMLForParser(html, kMaxHTMLOpenElementsBeforeTidy, input)) {
    outcome.TooDeep = true;
    return outcome;
  }
  TTidySession session(input.size());
  RunSession(session, input, form, outcome);
  outcome.Cost = session.Cost();
  return outcome;
}


THTMLCleanUpCost HTMLCleanUpWorkCeiling() { return {kTidyCeilingWork, kTidyCeilingBytes}; }

// ---- The reply ----------------------------------------------------------------------------------
//
// The magic line and version, then the end and Tidy's status, the flags, the cost, and three
// texts each after its length; integers little-endian. The program reads exactly this from the
// helper's standard output, nothing before or after it.

namespace {

constexpr std::string_view kHTMLCleanUpReplyMagic = "HalyardHTMLCleanUp/1\n";
constexpr std::uint8_t kReplyTooDeep = 1;
constexpr std::uint8_t kReplyOverBudget = 2;
constexpr std::uint8_t kReplyHasOutput = 4;
constexpr std::uint8_t kReplyFlags = kReplyTooDeep | kReplyOverBudget | kReplyHasOutput;

void PutUnsigned(std::string& bytes, std::uint64_t value, int width) {
  for (int index = 0; index < width; ++index)
    bytes.push_back(static_cast<char>((value >> (8 * index)) & 0xFF));
}

void PutText(std::string& bytes, std::string_view text) {
  PutUnsigned(bytes, text.size(), 8);
  bytes.append(text);
}

// Reads the reply front to back; any read past its end spoils the whole reply.
class TReplyReader {
 public:
  explicit TReplyReader(std::string_view bytes) : FBytes(bytes) {}
  std::uint64_t Unsigned(int width) {
    if (FBytes.size() < static_cast<std::size_t>(width)) return Spoil();
    std::uint64_t value = 0;
    for (int index = 0; index < width; ++index)
      value |= std::uint64_t{static_cast<unsigned char>(FBytes[index])} << (8 * index);
    FBytes.remove_prefix(static_cast<std::size_t>(width));
    return value;
  }
  std::string Text() {
    const std::uint64_t size = Unsigned(8);
    if (FSpoilt || size > FBytes.size()) {
      Spoil();
      return {};
    }
    std::string text(FBytes.substr(0, static_cast<std::size_t>(size)));
    FBytes.remove_prefix(static_cast<std::size_t>(size));
    return text;
  }
  bool Skip(std::string_view expected) {
    if (!FBytes.starts_with(expected)) {
      Spoil();
      return false;
    }
    FBytes.remove_prefix(expected.size());
    return true;
  }
  // Everything read, nothing spoilt and nothing left.
  bool Whole() const { return !FSpoilt && FBytes.empty(); }

 private:
  std::uint64_t Spoil() {
    FSpoilt = true;
    FBytes = {};
    return 0;
  }
  std::string_view FBytes;
  bool FSpoilt = false;
};

}  // namespace

std::string EncodeHTMLCleanUpReply(const THTMLCleanUpReply& reply) {
  const THTMLCleanUpResult& result = reply.Result;
  std::string bytes(kHTMLCleanUpReplyMagic);
  bytes.reserve(bytes.size() + 64 + result.Errors.size() +
                (result.Output ? result.Output->size() : 0) + reply.Message.size());
  PutUnsigned(bytes, static_cast<std::uint8_t>(reply.End), 1);
  PutUnsigned(bytes, static_cast<std::uint32_t>(result.Status), 4);
  PutUnsigned(bytes,
              (result.TooDeep ? kReplyTooDeep : 0) | (result.OverBudget ? kReplyOverBudget : 0) |
                  (result.Output ? kReplyHasOutput : 0),
              1);
  PutUnsigned(bytes, result.Cost.Work, 8);
  PutUnsigned(bytes, result.Cost.PeakBytes, 8);
  PutText(bytes, result.Errors);
  PutText(bytes, result.Output ? *result.Output : std::string_view());
  PutText(bytes, reply.Message);
  return bytes;
}

std::optional<THTMLCleanUpReply> DecodeHTMLCleanUpReply(std::string_view bytes) {
  TReplyReader reader(bytes);
  if (!reader.Skip(kHTMLCleanUpReplyMagic)) return std::nullopt;
  THTMLCleanUpReply reply;
  const std::uint64_t end = reader.Unsigned(1);
  if (end > static_cast<std::uint8_t>(THTMLCleanUpReply::TEnd::Failed)) return std::nullopt;
  reply.End = static_cast<THTMLCleanUpReply::TEnd>(end);
  THTMLCleanUpResult& result = reply.Result;
  result.Status = static_cast<int>(static_cast<std::uint32_t>(reader.Unsigned(4)));
  const std::uint64_t flags = reader.Unsigned(1);
  if ((flags & ~std::uint64_t{kReplyFlags}) != 0) return std::nullopt;
  result.TooDeep = (flags & kReplyTooDeep) != 0;
  result.OverBudget = (flags & kReplyOverBudget) != 0;
  result.Cost.Work = static_cast<std::size_t>(reader.Unsigned(8));
  result.Cost.PeakBytes = static_cast<std::size_t>(reader.Unsigned(8));
  result.Errors = reader.Text();
  std::string output = reader.Text();
  if ((flags & kReplyHasOutput) != 0) {
    result.Output = std::move(output);
  } else if (!output.empty()) {
    return std::nullopt;
  }
  reply.Message = reader.Text();
  if (!reader.Whole()) return std::nullopt;
  return reply;
}

// ---- The helper -------------------------------------------------------------------------------

namespace {

// The whole of `fd` into `text`; false when it fails or holds more than `limit` bytes.
bool ReadToEnd(int fd, std::size_t limit, std::string& text) {
  char buffer[65536];
  for (;;) {
    const ssize_t count = RetryOnEintr([&] { return ::read(fd, buffer, sizeof buffer); });
    if (count == 0) return true;
    if (count < 0) return false;
    if (text.size() + static_cast<std::size_t>(count) > limit) return false;
    text.append(buffer, static_cast<std::size_t>(count));
  }
}

bool WriteWhole(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count =
        RetryOnEintr([&] { return ::write(fd, bytes.data(), bytes.size()); });
    if (count <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

}  // namespace

int RunHTMLCleanUpHelper(const std::vector<std::string>& arguments, int inputFd, int outputFd) {
  if (arguments.size() != 1 || (arguments[0] != "strict" && arguments[0] != "lenient"))
    return kHTMLCleanUpHelperUsage;
  const THTMLCleanUpForm form =
      arguments[0] == "strict" ? THTMLCleanUpForm::Strict : THTMLCleanUpForm::Lenient;
  try {
    std::string page;
    if (!ReadToEnd(inputFd, kMaxHTMLDocumentBytes, page)) return kHTMLCleanUpHelperUsage;
    RegisterXML();  // the light XML reader of the strict form's fix-up
    THTMLCleanUpReply reply;
    try {
      reply.Result = CleanUpHTMLHere(page, form);
    } catch (const EXMLParseError& error) {
      reply.End = THTMLCleanUpReply::TEnd::XMLParseError;
      reply.Message = error.Message();
    } catch (const Exception& error) {
      reply.End = THTMLCleanUpReply::TEnd::Failed;
      reply.Message = error.Message();
    }
    return WriteWhole(outputFd, EncodeHTMLCleanUpReply(reply)) ? 0 : kHTMLCleanUpHelperFailed;
  } catch (const std::bad_alloc&) {
    // Past the address-space limit outside Tidy's arena (the page's copies, the fix-up's tree).
    return kHTMLCleanUpHelperNoMemory;
  } catch (...) {
    return kHTMLCleanUpHelperFailed;
  }
}

}  // namespace halyard
