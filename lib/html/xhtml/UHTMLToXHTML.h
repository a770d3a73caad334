// HTML from outside senders made into well-formed XHTML through HTML Tidy, with what a page must
// never carry taken out (scripts, frames, plug-ins, event handlers, script URLs).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace halyard {

// Inputs above this are refused before Tidy runs; cleaned pages deeper than the nesting limit
// are refused after it.
inline constexpr std::size_t kMaxHTMLDocumentBytes = 32u * 1024u * 1024u;
inline constexpr int kMaxHTMLNestingDepth = 512;

// How many times slower a clean-up runs in a build without optimisation (a debug build) than in
// a release build: the dense page at kMaxHTMLDocumentBytes (THTMLCleanUpLimits) takes 3.8 times
// the CPU there, the plain one 2.4 times. Every clock of a clean-up (the children's CPU seconds
// and wall clock, the in-process clock of UHTMLCleanUpWork.cpp) is its release value times this,
// so each build keeps the same room over the largest real pages.
#ifdef __OPTIMIZE__
inline constexpr int kHTMLCleanUpBuildSlowdown = 1;
#else
inline constexpr int kHTMLCleanUpBuildSlowdown = 4;
#endif

// Both forms clean the page in a child process of the helper program HalyardHTMLCleanUp (found in
// HelperProgramFolder(), platform/Paths.h), one child per page, under HTMLCleanUpLimits(): pages
// clean side by side and a page past a limit is stopped by the kernel, whatever Tidy does.

// The lenient form: Tidy's XHTML (XML declaration, Tidy's default document type), sanitised.
// Never raises: when Tidy gives up, the document is refused or goes past a limit, or the helper
// cannot run, the result is empty rather than the unsanitised input, so nothing live from outside
// gets through.
std::string TidyHTMLToXHTML(std::string_view html);

// The strict form: a transitional document type, "&nbsp;" written "&#160;" and empty titles
// filled, so the light XML reader accepts the result. Raises EHTMLToXHTMLException when Tidy
// produces nothing or fails, for refused documents, for a page past a limit ("HTML document too
// costly to convert") and when the helper cannot be started or ends without an answer;
// EXMLParseError when Tidy's output is still not well-formed.
std::string HTMLToXHTML(std::string_view html);

// What one clean-up takes: its work units (allocations, reports, nodes walked, text read by the
// fix-ups) and the most memory it held at once, as the allocator lays it out.
struct THTMLCleanUpCost {
  std::size_t Work = 0;
  std::size_t PeakBytes = 0;
};
// The strict form's clean-up of `html` in this process, its result dropped, with what it took;
// the whole cost when it ran to its end, else what it took until it was stopped (an empty cost
// for a page over kMaxHTMLDocumentBytes). Raises EXMLParseError as HTMLToXHTML does. For
// measuring pages against the ceilings.
THTMLCleanUpCost MeasureHTMLToXHTML(std::string_view html);
// The most any clean-up may take, whatever the page's size; a page that needs more gives "HTML
// document too costly to convert" in the strict form and the empty text in the lenient one.
THTMLCleanUpCost HTMLCleanUpCeiling();

// The hard limits of each page's child: CPU seconds and address space, set as its soft and hard
// limits from its first instruction (each no higher than the hard limit this process holds, which
// a child can never exceed: under a lower one the child gets that), and the wall-clock time after
// which it is killed. They stand well above what the largest real pages need: at
// kMaxHTMLDocumentBytes a page of plain paragraphs takes 3.1 s of CPU and 442 MiB of address
// space in a release build (7.5 s of CPU in a debug build), a page dense with tables, cells and
// images 8.9 s and 1.13 GiB (34 s of CPU in a debug build, 37 s on a loaded machine;
// bench/HTMLText_bench.cpp), so the release build's 30 s are 3.4 times the dense page's need and
// the debug build's 120 s (kHTMLCleanUpBuildSlowdown) 3.5 times. The wall clock leaves the
// in-process clock (UHTMLCleanUpWork.cpp, 45 s in a release build) to answer first for a child
// that the machine's load held back. A sanitized build sets no address-space limit.
struct THTMLCleanUpLimits {
  std::uint64_t CpuSeconds = 30 * kHTMLCleanUpBuildSlowdown;
  std::uint64_t AddressSpaceBytes = std::uint64_t{4} << 30;
  std::chrono::milliseconds WallClock{60000 * kHTMLCleanUpBuildSlowdown};
};
THTMLCleanUpLimits HTMLCleanUpLimits();
// For tests: lower limits, so that a hostile page is stopped in a second.
void SetHTMLCleanUpLimits(const THTMLCleanUpLimits& limits);

// The helper program's path: the one set for this process, else HalyardHTMLCleanUp in
// HelperProgramFolder().
std::string HTMLCleanUpProgram();
// For tests: another program ("" goes back to the helper).
void SetHTMLCleanUpProgram(std::string program);

// For fuzz targets only, whose findings must show in their own process: every page is cleaned in
// the calling process, bounded by the work count, the arena and a clock but by no limit of the
// kernel's, and one page at a time. A program never sets it.
void SetHTMLCleanUpInThisProcess(bool inThisProcess);

}  // namespace halyard
