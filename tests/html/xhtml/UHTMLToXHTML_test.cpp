#include "html/xhtml/UHTMLToXHTML.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "XML/XMLExceptions.h"
#include "XML/XMLLite.h"
#include "core/ebLogIntf.h"
#include "html/HTMLExceptions.h"
#include "html/HTMLTestSupport.h"
#include "html/xhtml/UHTMLCleanUpWork.h"
#include "platform/ChildProcess.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

using HTMLCleanUp = HTMLTest;

bool Contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

TEST_F(HTMLCleanUp, StrictFormGivesTransitionalXMLWithNumericSpaceAndTitle) {
  const std::string xhtml = HTMLToXHTML(
      "<html><head><title></title></head><body><p>Zo\xC3\xAB&nbsp;37\xC2\xB0"
      "C<br></body></html>");
  EXPECT_TRUE(xhtml.starts_with("<?xml")) << xhtml;
  EXPECT_TRUE(Contains(xhtml, "XHTML 1.0 Transitional")) << xhtml;
  EXPECT_FALSE(Contains(xhtml, "&nbsp;"));
  EXPECT_FALSE(Contains(xhtml, "generator")) << xhtml;
  TXMLDoc doc;
  doc.ReadFromString(xhtml);
  EXPECT_EQ(doc.Root()->FindNode("title")->ValueAsString(), "title");
  // Accented text and the degree sign come back as UTF-8; the non-breaking space as U+00A0.
  EXPECT_EQ(doc.Root()->FindNode("p")->ValueAsString(), "Zo\xC3\xAB\xC2\xA0" "37\xC2\xB0" "C");
}

TEST_F(HTMLCleanUp, TitleWithTextIsKeptAndBrokenMarkupStillConverts) {
  const std::string xhtml =
      HTMLToXHTML("<title>Report</title><table><tr><td>1<td>2</table><p><b>bold<i>both</p>");
  TXMLDoc doc;
  doc.ReadFromString(xhtml);
  EXPECT_EQ(doc.Root()->FindNode("title")->ValueAsString(), "Report");
  EXPECT_TRUE(Contains(NormaliseMarkup(xhtml), "<td>1</td><td>2</td>")) << xhtml;
}

TEST_F(HTMLCleanUp, LenientFormKeepsTidyDefaultsAndNamedSpace) {
  const std::string xhtml = TidyHTMLToXHTML("<p>a&nbsp;b</p>");
  EXPECT_TRUE(xhtml.starts_with("<?xml")) << xhtml;
  EXPECT_TRUE(Contains(xhtml, "a&nbsp;b")) << xhtml;
  EXPECT_FALSE(Contains(xhtml, "Transitional")) << xhtml;
  EXPECT_FALSE(Contains(xhtml, "generator")) << xhtml;
}

TEST_F(HTMLCleanUp, SanitiserDropsLiveContentInBothForms) {
  struct Case {
    const char* name;
    const char* html;
    const char* gone;
    const char* kept;
  };
  const Case cases[] = {
      {"script element", "<p>a<script>alert(1)</script>b</p>", "alert", "<p>ab</p>"},
      {"iframe", "<p>x</p><iframe src=\"http://e.com\"></iframe>", "iframe", "<p>x</p>"},
      {"object and embed", "<object data=\"x.swf\"><embed src=\"y.swf\"></object><p>k</p>",
       "swf", "<p>k</p>"},
      {"applet", "<applet code=\"A.class\"></applet><p>k</p>", "applet", "<p>k</p>"},
      {"base", "<head><base href=\"http://evil/\"><title>t</title></head><p>k</p>", "evil",
       "<p>k</p>"},
      {"meta refresh",
       "<head><meta http-equiv=\"refresh\" content=\"0;url=http://evil\"><title>t</title></head>"
       "<p>k</p>",
       "evil", "<p>k</p>"},
      {"event handlers", "<p onclick=\"steal()\" ONMOUSEOVER=\"x()\" id=\"k\">k</p>", "()",
       "<p id=\"k\">k</p>"},
      {"javascript href", "<a href=\" JaVa&#x53;cript:go()\">k</a>", "go()", "<a>k</a>"},
      {"vbscript src", "<img src=\"vbscript:msgbox\" alt=\"k\">", "msgbox", "alt=\"k\""},
      {"form action", "<form action=\"javascript:post()\"><p>k</p></form>", "post()",
       "<p>k</p>"},
      {"style url", "<p style=\"background:url('javascript:x()')\">k</p>", "x()", "<p>k</p>"},
      {"data image stays", "<img src=\"data:image/png;base64,AAAA\" alt=\"k\">", "javascript",
       "src=\"data:image/png;base64,AAAA\""},
      {"frame", "<frameset><frame src=\"http://evil\"></frameset>", "evil", "html"},
      // A prefix declared nowhere would make the page unreadable to a namespace-aware reader.
      {"undeclared attribute prefix", "<p XCo:click=\"x\" xml:lang=\"en\">k</p>", "XCo",
       "xml:lang=\"en\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& xhtml : {TidyHTMLToXHTML(c.html), HTMLToXHTML(c.html)}) {
      const std::string normalised = NormaliseMarkup(xhtml);
      EXPECT_FALSE(Contains(normalised, c.gone)) << xhtml;
      EXPECT_TRUE(Contains(normalised, c.kept)) << xhtml;
    }
  }
}

TEST_F(HTMLCleanUp, StrayTableEndAfterInferredRowDoesNotHang) {
  // This Tidy loops forever on these unless the end tag of the table that is not open goes.
  for (const char* html : {"<tr><a><dt>2</table>", "<tr><a><dl><dt>2</table>x",
                           "<tr<<a hrr<dt><>2</table><"}) {
    SCOPED_TRACE(html);
    EXPECT_TRUE(Contains(HTMLToXHTML(html), "<body>"));
    EXPECT_TRUE(Contains(TidyHTMLToXHTML(html), "<body>"));
  }
  // A table's own end tag stays.
  EXPECT_TRUE(Contains(NormaliseMarkup(HTMLToXHTML("<table><tr><td>1</td></tr></table><p>after")),
                       "</table><p>after"));
}

TEST_F(HTMLCleanUp, PagesThatMakeTidySpinAreRefusedWithinTheirBudget) {
  // The lenient form's Tidy grows without end on this page (its tab and control character hide
  // the table's end tag from the pre-scan); the arena's budget stops it, the process goes on.
  const std::string html = "<tr<<A h\trr<dt><>2</tab\x06le><";
  EXPECT_EQ(TidyHTMLToXHTML(html), "");
  EXPECT_TRUE(Contains(HTMLToXHTML(html), "<body>"));
  // In a head, Tidy reports the same repair without end: the count of reports stops it.
  const std::string head =
      "\xbd\x97tml><head><title></title><meta h<tr<<A h\trr<dt><>3</tab\x06le><\"0\"></head>"
      "<body onload=\"x(\" content=\"0\"></head><bodrt(1)</scr/pt>i<y></btml>";
  EXPECT_EQ(TidyHTMLToXHTML(head), "");
  const std::string strict = HTMLToXHTML(head);
  EXPECT_TRUE(Contains(strict, "<body>"));
  EXPECT_FALSE(Contains(strict, "onload"));
  // The same session type serves the next page as usual.
  EXPECT_TRUE(Contains(TidyHTMLToXHTML("<p>after</p>"), "<p>after</p>"));
}

// Received pages at the 32 MiB bound: report paragraphs, and a page dense with tables, cells,
// handlers and images (a quarter of the bound here, the whole bound in the benchmark).
TEST_F(HTMLCleanUp, TheLargestReceivedPagesConvertWithinTheCeilings) {
  std::string plain = "<html><head><title>Report</title></head><body>";
  std::string plainLast;
  for (int line = 0; plain.size() < kMaxHTMLDocumentBytes - 128; ++line) {
    plainLast = "line " + std::to_string(line) + ",";
    plain += "<p>Haemoglobin " + std::to_string(120 + line % 40) + " g/L (115 - 165), " +
             plainLast + " stable since the last report.</p>\n";
  }
  std::string dense = "<html><head><title>Report</title></head><body>";
  std::string denseLast;
  for (int row = 0; dense.size() < kMaxHTMLDocumentBytes / 4; ++row) {
    denseLast = "Comment&#160;" + std::to_string(row) + " caf";
    dense += "<table border=1><tr><td>Sodium<td><b>" + std::to_string(130 + row % 15) +
             "</b> mmol/L<td>(135 - 145)</table><p onclick='x()'>Comment&nbsp;" +
             std::to_string(row) + " caf\xC3\xA9<br><img src=\"data:image/png;base64,AAAA\">\n";
  }
  for (const auto& [page, last] : {std::pair{&plain, plainLast}, std::pair{&dense, denseLast}}) {
    SCOPED_TRACE(last);
    std::string xhtml;
    ASSERT_NO_THROW(xhtml = HTMLToXHTML(*page));
    EXPECT_TRUE(Contains(xhtml, last));
    EXPECT_FALSE(Contains(xhtml, "onclick"));
  }
}

// A page that takes Tidy far more work than its size: refused by name in the strict form, empty
// in the lenient one.
std::string StrayEndsPage() {
  std::string strayEnds = "<body>";
  while (strayEnds.size() < (1u << 20)) strayEnds += "</p>";
  return strayEnds;
}

TEST_F(HTMLCleanUp, ACostlyPageIsRefusedByNameAndEmptyInTheLenientForm) {
  const std::string strayEnds = StrayEndsPage();
  ExpectRaises<EHTMLToXHTMLException>([&] { HTMLToXHTML(strayEnds); },
                                      "HTML document too costly to convert");
  EXPECT_EQ(TidyHTMLToXHTML(strayEnds), "");
}

// What a page comes back as in both forms, a refusal by its message, and what its clean-up took.
std::string BothForms(const std::string& page) {
  std::string strict;
  try {
    strict = HTMLToXHTML(page);
  } catch (const Exception& error) {
    strict = "raised: " + error.Message();
  }
  THTMLCleanUpCost cost;
  try {
    cost = MeasureHTMLToXHTML(page);
  } catch (const Exception&) {
  }
  return strict + "\n--\n" + TidyHTMLToXHTML(page) + "\n--\n" + std::to_string(cost.Work) +
         " units, " + std::to_string(cost.PeakBytes) + " bytes";
}

// A page's answer, and what it takes, are the ones it gets alone, whatever runs on other threads
// at the same time and whatever the heap holds:
// pages Tidy cannot finish (refused in the middle of the document), pages in the other form, and
// pages whose doctype, or the lack of one, puts Tidy in the other mode (HTML4 or HTML5), which
// decides where a link, a caption, a map or an object may hold blocks.
TEST_F(HTMLCleanUp, APageGetsTheSameAnswerWhateverRunsBesideIt) {
  const std::string strayEnds = StrayEndsPage();
  const std::string html4 = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">";
  const std::vector<std::string> pages = {
      "<tr<<A h\trr<dt><>2</tab\x06le><",
      "<tr><a><dt>2</table>",
      "<tr><a><dl><dt>2</table>x",
      "<tr<<a hrr<dt><>2</table><",
      "\xbd\x97tml><head><title></title><meta h<tr<<A h\trr<dt><>3</tab\x06le><\"0\"></head>"
      "<body onload=\"x(\" content=\"0\"></head><bodrt(1)</scr/pt>i<y></btml>",
      "<tr><a h rr><dt>x</dt></a>",
      "<p><a href=\"#n\"><div>block in a link</div></a>",
      html4 + "<p><a href=\"#n\"><div>block in a link</div></a>",
      "<!DOCTYPE html><p><a href=\"#n\"><div>block in a link</div></a>",
      "<table><caption><p>a caption</p><div>with blocks</div></caption><tr><td>1</table>",
      html4 + "<table><caption><p>a caption</p></caption><tr><td>1</table>",
      "<map name=\"m\"><p>a map</p><area href=\"#\" alt=\"a\"></map>",
      "<object data=\"x\"><p>an object</p><param name=\"a\"></object>",
      "<ul><li><a href=\"#\"><h2>heading</h2></a></ul><a><table><tr><td>t</table></a>"};
  ASSERT_EQ(pages.size(), 14u);
  std::vector<std::string> alone;
  for (const std::string& page : pages) alone.push_back(BothForms(page));
  const std::string strayEndsAlone = BothForms(strayEnds);
  ASSERT_TRUE(strayEndsAlone.starts_with("raised: HTML document too costly to convert\n--\n\n--\n"))
      << strayEndsAlone;

  std::mutex lock;
  std::size_t differing = 0;
  std::string firstDifference;
  auto expect = [&](const std::string& got, const std::string& wanted, std::size_t index) {
    if (got == wanted) return;
    std::lock_guard guard(lock);
    if (differing++ == 0)
      firstDifference = "page " + std::to_string(index) + ":\n" + got + "\nalone:\n" + wanted;
  };
  // Each thread takes every page in both forms, round after round, each in another order, so that
  // different pages meet: among them the first and the fifth, whose lenient forms Tidy cannot
  // finish and the arena stops in the middle of the document. One thread starts with the page
  // that runs out of work units.
  constexpr std::size_t kOrders[] = {1, 3, 5, 9, 11, 13};  // each prime to the 14 pages
  constexpr std::size_t kRounds = 6;
  std::vector<std::thread> threads;
  for (std::size_t thread = 0; thread < std::size(kOrders); ++thread)
    threads.emplace_back([&, thread] {
      if (thread == 0) expect(BothForms(strayEnds), strayEndsAlone, pages.size());
      for (std::size_t round = 0; round < kRounds; ++round)
        for (std::size_t step = 0; step < pages.size(); ++step) {
          const std::size_t index = (step * kOrders[thread] + round + thread) % pages.size();
          expect(BothForms(pages[index]), alone[index], index);
        }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(differing, 0u) << "answers other than the page's own, the first:\n" << firstDifference;
}

TEST_F(HTMLCleanUp, RefusesHugeAndDeepDocuments) {
  const std::string huge(kMaxHTMLDocumentBytes + 1, 'a');
  ExpectRaises<EHTMLToXHTMLException>(
      [&] { HTMLToXHTML(huge); },
      "HTML document too large (" + std::to_string(huge.size()) + " bytes)");
  EXPECT_EQ(TidyHTMLToXHTML(huge), "");

  std::string deep;
  for (int level = 0; level < kMaxHTMLNestingDepth + 10; ++level) deep += "<div>";
  deep += "x";
  ExpectRaises<EHTMLToXHTMLException>([&] { HTMLToXHTML(deep); }, "HTML nested too deeply");
  EXPECT_EQ(TidyHTMLToXHTML(deep), "");

  // Far deeper markup is refused before Tidy, whose parser recurses per level.
  std::string abyss;
  for (int level = 0; level < 200000; ++level) abyss += "<b>";
  ExpectRaises<EHTMLToXHTMLException>([&] { HTMLToXHTML(abyss); }, "HTML nested too deeply");
  EXPECT_EQ(TidyHTMLToXHTML(abyss), "");

  // Long flat pages of unclosed paragraphs, rows and line breaks are not deep.
  std::string flat = "<table>";
  for (int row = 0; row < 3000; ++row) flat += "<tr><td>c<td>d<p>x<br>y";
  flat += "</table>";
  EXPECT_TRUE(Contains(HTMLToXHTML(flat), "<td>d"));
  std::string fine;
  for (int level = 0; level < 100; ++level) fine += "<div>";
  EXPECT_TRUE(Contains(HTMLToXHTML(fine + "x"), "x"));
}

// ---- Each page in a child under hard limits --------------------------------------------------

// The children this process has running (not yet ended) of the helper program; the kernel keeps
// the first 15 bytes of a program's name.
int RunningCleanUpChildren() {
  const std::string parent = std::to_string(::getpid());
  int running = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end;
       entry.increment(error)) {
    std::ifstream status(entry->path() / "status");
    std::string line;
    std::string name;
    std::string state;
    std::string parentId;
    while (std::getline(status, line)) {
      if (line.starts_with("Name:\t")) name = line.substr(6);
      if (line.starts_with("State:\t")) state = line.substr(7, 1);
      if (line.starts_with("PPid:\t")) parentId = line.substr(6);
    }
    if (parentId == parent && name == std::string("HalyardHTMLCleanUp").substr(0, 15) &&
        state != "Z")
      ++running;
  }
  return running;
}

// The child's CPU limit lowered to a second for one test; the wall clock stays the outer bound.
class TLoweredCleanUpLimits {
 public:
  explicit TLoweredCleanUpLimits(std::chrono::milliseconds wallClock = TestTimeouts::Long())
      : FSaved(HTMLCleanUpLimits()) {
    THTMLCleanUpLimits lowered = FSaved;
    lowered.CpuSeconds = 1;
    lowered.WallClock = wallClock;
    SetHTMLCleanUpLimits(lowered);
  }
  ~TLoweredCleanUpLimits() { SetHTMLCleanUpLimits(FSaved); }
  TLoweredCleanUpLimits(const TLoweredCleanUpLimits&) = delete;
  TLoweredCleanUpLimits& operator=(const TLoweredCleanUpLimits&) = delete;

 private:
  THTMLCleanUpLimits FSaved;
};

// One <p> with a million distinct attributes (11.9 MB): Tidy's repair of duplicate attributes
// compares every pair and allocates nothing meanwhile.
std::string MillionAttributePage() {
  std::string page = "<html><body><p";
  for (int index = 0; index < 1000000; ++index) page += " a" + std::to_string(index) + "=\"1\"";
  return page + ">x</p></body></html>";
}

// 100,000 font elements each left open inside a paragraph: Tidy's inline repair walks them again
// for every one, charging no work.
std::string MisnestedFontPage() {
  std::string page = "<html><body><p>";
  for (int index = 0; index < 100000; ++index) page += "<font color=\"red\"><i>x</font>";
  return page + "</p></body></html>";
}

// One tag with 40,000 distinct attributes (0.35 MB), and an empty title for the fix-up to fill.
std::string ManyAttributesPage() {
  std::string page = "<html><head><title></title></head><body><p";
  for (int index = 0; index < 40000; ++index) page += " a" + std::to_string(index) + "=1";
  return page + ">x</p></body></html>";
}

std::string StrictAnswer(const std::string& page) {
  try {
    return HTMLToXHTML(page);
  } catch (const Exception& error) {
    return "raised: " + error.Message();
  }
}

TEST_F(HTMLCleanUp, APagePastTheLimitsHoldsNoOtherPageAndIsRefusedByName) {
  TLoweredCleanUpLimits lowered;
  const std::string hostile = MillionAttributePage();
  std::atomic<int> hostileEnded{0};
  std::string strict;
  std::string lenient = "not yet";
  std::thread strictThread([&] {
    strict = StrictAnswer(hostile);
    ++hostileEnded;
  });
  std::thread lenientThread([&] {
    lenient = TidyHTMLToXHTML(hostile);
    ++hostileEnded;
  });
  const bool bothRunning =
      WaitUntil([] { return RunningCleanUpChildren() >= 2; }, TestTimeouts::Long());
  // While both are inside Tidy, a normal page comes back in either form.
  if (bothRunning) {
    EXPECT_TRUE(Contains(HTMLToXHTML("<p>normal page</p>"), "<p>normal page</p>"));
    EXPECT_TRUE(Contains(TidyHTMLToXHTML("<p>normal page</p>"), "<p>normal page</p>"));
    EXPECT_EQ(hostileEnded.load(), 0);
  }
  strictThread.join();
  lenientThread.join();
  EXPECT_TRUE(bothRunning);
  EXPECT_EQ(strict, "raised: HTML document too costly to convert");
  EXPECT_EQ(lenient, "");
  EXPECT_EQ(RunningCleanUpChildren(), 0);
}

// Pages on which Tidy loops without charging the work count, and the one that held the strict
// form's title fix-up for minutes: each ends under the lowered limit, converted or refused by
// name.
TEST_F(HTMLCleanUp, PagesThatLoopInsideTidyEndUnderTheLimits) {
  TLoweredCleanUpLimits lowered;
  const std::string fonts = MisnestedFontPage();
  EXPECT_EQ(StrictAnswer(fonts), "raised: HTML document too costly to convert");
  EXPECT_EQ(TidyHTMLToXHTML(fonts), "");

  const std::string answer = StrictAnswer(ManyAttributesPage());
  if (answer.starts_with("raised: ")) {
    EXPECT_EQ(answer, "raised: HTML document too costly to convert");
  } else {
    TXMLDoc doc;
    doc.ReadFromString(answer);
    EXPECT_EQ(doc.Root()->FindNode("p")->AttributesCount(), 40000);
    EXPECT_EQ(doc.Root()->FindNode("title")->ValueAsString(), "title");
  }
}

// Under hard limits lower than the children's (a service's, a container's, a terminal server's),
// a received page is cleaned as before: each child gets the program's own limit in place of the
// one asked, never a refusal. Lowered in a child of the test, since a hard limit lowered stays so.
TEST_F(HTMLCleanUp, APageIsCleanedUnderLowerHardLimitsThanTheChildrensOwn) {
  const THTMLCleanUpLimits asked = HTMLCleanUpLimits();
  constexpr rlim_t kLoweredCpu = 20;
  constexpr rlim_t kLoweredSpace = 3'000'000'000;
  ASSERT_GT(asked.CpuSeconds, kLoweredCpu);
  ASSERT_GT(asked.AddressSpaceBytes, kLoweredSpace);
  const std::string page =
      "<html><head><title>Report</title></head><body><p>Haemoglobin 135 g/L</p></body></html>";
  const std::string answer = InForkedChild([&] {
    const rlimit cpu{kLoweredCpu, kLoweredCpu};
    const rlimit space{kLoweredSpace, kLoweredSpace};
    if (::setrlimit(RLIMIT_CPU, &cpu) != 0) return std::string("not lowered");
    if (!SanitizedBuild() && ::setrlimit(RLIMIT_AS, &space) != 0) return std::string("not lowered");
    return StrictAnswer(page) + "\n--\n" + TidyHTMLToXHTML(page);
  });
  const std::size_t split = answer.find("\n--\n");
  ASSERT_NE(split, std::string::npos) << answer;
  for (const std::string form : {answer.substr(0, split), answer.substr(split + 4)}) {
    SCOPED_TRACE(form);
    EXPECT_TRUE(Contains(form, "<p>Haemoglobin 135 g/L</p>"));
  }
}

// Records what the forms hand to the debug log.
class TRecordingQDLogger : public TQDLoggerStub {
 public:
  void SendMsg(const std::string& msg) override {
    std::lock_guard guard(FLock);
    FLines.push_back(msg);
  }
  std::vector<std::string> Lines() {
    std::lock_guard guard(FLock);
    return FLines;
  }

 private:
  std::mutex FLock;
  std::vector<std::string> FLines;
};

// Each way the child can end, read as the two forms say: from a canned reply, or a program that
// is not the helper (missing, not executable, failing, answering nonsense, killed, crashed,
// terminated, stopped, hanging past the wall clock).
TEST_F(HTMLCleanUp, EveryEndOfTheChildBecomesTheFormsAnswer) {
  ScopedFolder folder("cleanup-child");
  auto program = [&](const std::string& name, const std::string& body) {
    const std::string path = folder.Write(name, "#!/bin/sh\ncat >/dev/null\n" + body + "\n");
    ::chmod(path.c_str(), 0700);
    return path;
  };
  auto replying = [&](const std::string& name, const THTMLCleanUpReply& reply) {
    return program(name, "cat '" + folder.Write(name + ".reply", EncodeHTMLCleanUpReply(reply)) +
                             "'");
  };
  auto result = [](int status, std::string errors, std::optional<std::string> output) {
    THTMLCleanUpReply reply;
    reply.Result.Status = status;
    reply.Result.Errors = std::move(errors);
    reply.Result.Output = std::move(output);
    return reply;
  };
  THTMLCleanUpReply tooDeep = result(1, "deep", std::nullopt);
  tooDeep.Result.TooDeep = true;
  THTMLCleanUpReply overBudget = result(0, "", std::nullopt);
  overBudget.Result.OverBudget = true;
  THTMLCleanUpReply unreadable;
  unreadable.End = THTMLCleanUpReply::TEnd::XMLParseError;
  unreadable.Message = "XML error at line: 3";
  THTMLCleanUpReply failed;
  failed.End = THTMLCleanUpReply::TEnd::Failed;
  failed.Message = "it broke";

  const std::string severe = "raised: A severe error (-1) has occurred during HTML to XHTML "
                             "conversion: ";
  const std::string costly = "raised: HTML document too costly to convert";
  const std::string missing = folder.File("missing");
  const std::string notExecutable = folder.Write("notexecutable", "#!/bin/sh\nexit 0\n");
  struct Case {
    std::string name;
    std::string program;
    std::string strict;
    std::string lenient;
    std::vector<std::string> log;  // the strict form's, then the lenient form's
  };
  const std::vector<Case> cases = {
      {"converted with warnings", replying("warned", result(1, "line 1 warning", "<x/>")),
       "<x/>", "<x/>", {"line 1 warning"}},
      {"converted quietly", replying("quiet", result(0, "", "<y/>")), "<y/>", "<y/>", {}},
      {"no output after a failed step", replying("step", result(-1, "bad", std::nullopt)),
       "raised: A severe error (-1) has occurred during HTML to XHTML conversion: bad", "", {}},
      {"empty output", replying("empty", result(0, "", "")),
       "raised: A severe error (0) has occurred during HTML to XHTML conversion: ", "", {}},
      {"nested too deeply", replying("deep", tooDeep), "raised: HTML nested too deeply", "",
       {"deep"}},
      {"over the work count", replying("budget", overBudget), costly, "",
       {"HTML clean-up stopped: over its budget"}},
      {"fix-up could not read Tidy's output", replying("unreadable", unreadable),
       "raised: XML error at line: 3", "", {"HTML clean-up failed: XML error at line: 3"}},
      {"fix-up failed otherwise", replying("failed", failed), severe + "it broke", "",
       {"HTML clean-up failed: it broke"}},
      {"program missing", missing,
       "raised: The HTML clean-up program " + missing + " could not be started: " +
           OSErrorText(ENOENT),
       "",
       {"HTML clean-up failed: The HTML clean-up program " + missing +
        " could not be started: " + OSErrorText(ENOENT)}},
      {"program failing", program("failing", "exit 1"),
       severe + "the HTML clean-up program ended with code 1", "",
       {"HTML clean-up failed: the HTML clean-up program ended with code 1"}},
      {"no reply", program("silent", "printf 'HalyardHTMLCleanUp/1\\n'"),
       severe + "the HTML clean-up program gave no readable answer", "",
       {"HTML clean-up failed: the HTML clean-up program gave no readable answer"}},
      {"program not executable", notExecutable,
       "raised: The HTML clean-up program " + notExecutable + " could not be started: " +
           OSErrorText(EACCES),
       "",
       {"HTML clean-up failed: The HTML clean-up program " + notExecutable +
        " could not be started: " + OSErrorText(EACCES)}},
      {"killed by the kernel", program("killed", "kill -9 $$"), costly, "",
       {"HTML clean-up stopped: over its budget"}},
      {"crashed", program("crashed", "ulimit -c 0; kill -SEGV $$"),
       severe + "the HTML clean-up program ended with code 139", "",
       {"HTML clean-up failed: the HTML clean-up program ended with code 139"}},
      {"terminated", program("terminated", "kill -TERM $$"),
       severe + "the HTML clean-up program ended with code 143", "",
       {"HTML clean-up failed: the HTML clean-up program ended with code 143"}},
      {"stopped", program("stopped", "kill -STOP $$"), costly, "",
       {"HTML clean-up stopped: over its budget"}},
      {"out of memory", program("nomemory", "exit 3"), costly, "",
       {"HTML clean-up stopped: over its budget"}},
      {"past the wall clock", program("hanging", "exec sleep 600"), costly, "",
       {"HTML clean-up stopped: over its budget"}},
  };
  const THTMLCleanUpLimits saved = HTMLCleanUpLimits();
  THTMLCleanUpLimits quick = saved;
  quick.WallClock = std::chrono::milliseconds(500);
  SetHTMLCleanUpLimits(quick);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRef<TRecordingQDLogger> log = MakeRef<TRecordingQDLogger>();
    SetQDLogger(TRef<IQDLogger>(log.get()));
    SetHTMLCleanUpProgram(c.program);
    std::string strict;
    try {
      strict = HTMLToXHTML("<p>page</p>");
    } catch (const EXMLParseError& error) {
      strict = "raised: " + error.Message();
    } catch (const EHTMLToXHTMLException& error) {
      strict = "raised: " + error.Message();
    }
    EXPECT_EQ(strict, c.strict);
    const std::vector<std::string> strictLog = log->Lines();
    EXPECT_EQ(TidyHTMLToXHTML("<p>page</p>"), c.lenient);
    std::vector<std::string> lenientLog = log->Lines();
    lenientLog.erase(lenientLog.begin(), lenientLog.begin() + static_cast<long>(strictLog.size()));
    // The strict form logs Tidy's report; the lenient form logs what stopped it.
    const bool strictLogs = c.name == "converted with warnings" || c.name == "nested too deeply";
    EXPECT_EQ(strictLog, strictLogs ? c.log : std::vector<std::string>{});
    EXPECT_EQ(lenientLog, strictLogs ? std::vector<std::string>{} : c.log);
  }
  SetHTMLCleanUpProgram("");
  SetHTMLCleanUpLimits(saved);
  SetQDLogger(TRef<IQDLogger>(MakeRef<TQDLoggerStub>().get()));
}

// The helper refuses what is not a request, before any page reaches Tidy.
TEST_F(HTMLCleanUp, TheHelperRefusesWhatIsNotARequest) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::size_t inputBytes;
  };
  const Case cases[] = {
      {"no form", {}, 10},
      {"unknown form", {"loose"}, 10},
      {"two forms", {"strict", "lenient"}, 10},
      {"page over the bound", {"strict"}, kMaxHTMLDocumentBytes + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSpawnRequest request;
    request.Arguments = {HTMLCleanUpProgram()};
    request.Arguments.insert(request.Arguments.end(), c.arguments.begin(), c.arguments.end());
    request.Capture = true;
    request.Input = std::string(c.inputBytes, 'p');
    TChildProcess child(request);
    ASSERT_EQ(child.Wait(static_cast<std::uint32_t>(TestTimeouts::Long().count())),
              TWaitOutcome::Ended);
    EXPECT_EQ(child.ExitCode(), kHTMLCleanUpHelperUsage);
    EXPECT_EQ(child.Output(), "");
  }
}

// The reply reads back as written, and nothing but a whole reply reads at all.
TEST_F(HTMLCleanUp, TheHelpersReplyReadsBackWholeOrNotAtAll) {
  std::vector<THTMLCleanUpReply> replies(4);
  replies[0].Result.Status = 1;
  replies[0].Result.Errors = std::string("line 1\0column 2", 15);
  replies[0].Result.Output = "<?xml version=\"1.0\"?>\n<html/>";
  replies[0].Result.Cost = {123456789, std::size_t{5} << 32};
  replies[1].Result.Status = -2;
  replies[1].Result.TooDeep = true;
  replies[1].Result.OverBudget = true;
  replies[2].Result.Output = "";
  replies[3].End = THTMLCleanUpReply::TEnd::XMLParseError;
  replies[3].Message = "XML error at line: 7";
  for (const THTMLCleanUpReply& reply : replies) {
    const std::string bytes = EncodeHTMLCleanUpReply(reply);
    const std::optional<THTMLCleanUpReply> back = DecodeHTMLCleanUpReply(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(EncodeHTMLCleanUpReply(*back), bytes);
    EXPECT_EQ(back->Result.Output, reply.Result.Output);
    EXPECT_EQ(back->Result.Status, reply.Result.Status);
    EXPECT_EQ(back->Result.Cost.PeakBytes, reply.Result.Cost.PeakBytes);
    // Every cut, one byte more, and each byte changed where a change can be seen.
    for (std::size_t size = 0; size < bytes.size(); ++size)
      EXPECT_FALSE(DecodeHTMLCleanUpReply(bytes.substr(0, size)).has_value()) << size;
    EXPECT_FALSE(DecodeHTMLCleanUpReply(bytes + "x").has_value());
    const std::size_t magic = std::string_view("HalyardHTMLCleanUp/1\n").size();
    for (const std::size_t at : {std::size_t{0}, magic - 2, magic, magic + 5}) {
      std::string changed = bytes;
      changed[at] = static_cast<char>(0xF0);
      EXPECT_FALSE(DecodeHTMLCleanUpReply(changed).has_value()) << at;
    }
  }
}

}  // namespace
}  // namespace halyard
