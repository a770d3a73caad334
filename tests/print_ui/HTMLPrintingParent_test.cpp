// Documents drawn for callers on any thread: the bitmap's size, pages replacing what a printer
// held, the images of the attachments, the free-text trimming of very wide documents, and the
// hand-over to the main thread of documents with native panels.
#include "print_ui/HTMLPrintingParent.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <thread>

#include "core/Exception.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "htmlview_ui/RegisterHTMLView.h"
#include "images/HL7ImageBuilderIntf.h"
#include "logging/ebStatusManager.h"
#include "print_ui/ReportPrintTestSupport.h"

namespace halyard::testing {
namespace {

// The HTML view is registered after the base fixture is built and unregistered before the base is
// torn down, so it is there for the whole of each test body.
class HTMLPrintingParentTest : public ReportPrintTest {
 protected:
  HTMLPrintingParentTest() { RegisterHTMLView(); }
  ~HTMLPrintingParentTest() override { UnregisterHTMLView(); }
};

// The row count sets the height of the document, one table row each; 0 gives an empty table.
std::string PrintingRows(int rows) {
  std::string html = "<html><body><table>";
  for (int row = 0; row < rows; ++row) html += "<tr><td>Row " + std::to_string(row) + "</td></tr>";
  return html + "</table></body></html>";
}

TEST_F(HTMLPrintingParentTest, BitmapIsSixHundredWideAndAtMostFourThousandTall) {
  THTMLBitmap bitmap;
  // 400 rows reach the 4000 limit as long as a row is at least 10 pixels high. The same bitmap is
  // then drawn with 2 rows, so its height has to shrink as well as grow.
  TRenderHTMLAsBitmapInMainThread::GenerateInMainThread(PrintingRows(400), nullptr, bitmap);
  EXPECT_EQ(bitmap.Width, 600);
  EXPECT_EQ(bitmap.Height, 4000);
  TRenderHTMLAsBitmapInMainThread::GenerateInMainThread(PrintingRows(2), nullptr, bitmap);
  EXPECT_EQ(bitmap.Width, 600);
  EXPECT_LT(bitmap.Height, 200);
}

TEST_F(HTMLPrintingParentTest, PrinterHoldsExactlyThePagesOfTheLastRender) {
  TMetafilePrinterA4 printer;
  TRenderHTMLAsMetaFileInMainThread::GenerateInMainThread(PrintingRows(300), printer, nullptr,
                                                          false);
  const int many = printer.PageCount();
  EXPECT_GT(many, 2);
  EXPECT_TRUE(printer.Portrait());
  // Rendering into the printer that already holds the long document must give 1 page, not many +
  // 1.
  TRenderHTMLAsMetaFileInMainThread::GenerateInMainThread(PrintingRows(2), printer, nullptr, false);
  EXPECT_EQ(printer.PageCount(), 1);
}

TEST_F(HTMLPrintingParentTest, WideLowDocumentsGoLandscapeWithTheirWidthRatioAsScale) {
  // The scales are compared exactly, so they have to come out at two decimals: 1076/900 is about
  // 1.196 but 1.24/1.04 about 1.192, which unrounded width ratios would not give. At 800 the page
  // stays portrait and the scale stays 1 instead of dropping below it.
  const struct {
    int Width;
    bool Portrait;
    double Scale;
  } cases[] = {{900, false, 1.04}, {800, true, 1}, {1076, false, 1.24}};
  for (const auto& c : cases) {
    TMetafilePrinterA4 printer;
    // Without the body margin the div alone sets the document's width; the fixed height of 500
    // keeps each case wider than it is tall.
    const std::string html =
        "<html><body style='margin:0'><div style='width:" + std::to_string(c.Width) +
        "px; height:500px'>wide</div></body></html>";
    TRenderHTMLAsMetaFileInMainThread::GenerateInMainThread(html, printer, nullptr, false);
    EXPECT_EQ(printer.Portrait(), c.Portrait) << c.Width;
    EXPECT_DOUBLE_EQ(printer.Pages()->Setup().PrintScale, c.Scale) << c.Width;
  }
}

TEST_F(HTMLPrintingParentTest, ImagesComeFromTheAttachmentsAndAMissingOneIsNoError) {
  TStringList attachments;
  TMemoryStream picture;
  // The 13 bytes are the text without its terminating null. The list gets a pointer to this local
  // stream, so the stream has to stay alive while the document is drawn.
  picture.WriteBuffer("not a picture", 13);
  attachments.AddObject("known.png", &picture);
  THTMLBitmap bitmap;
  EXPECT_NO_THROW(TRenderHTMLAsBitmapInMainThread::GenerateInMainThread(
      "<p><img src='known.png'/><img src='unknown.png'/></p>", &attachments, bitmap));
  EXPECT_EQ(bitmap.Width, 600);
  // A listed name without a stream is an error, unlike a name that is not listed. "<p/>" refers to
  // no image, so the error must come from the attachment list itself and not from looking up an
  // image.
  attachments.AddObject("empty.png", nullptr);
  try {
    TRenderHTMLAsBitmapInMainThread::GenerateInMainThread("<p/>", &attachments, bitmap);
    FAIL() << "no error";
  } catch (const std::exception& error) {
    EXPECT_NE(std::string(error.what()).find("Nil Image Stream"), std::string::npos);
  }
  // The bitmap was 600 wide after the first render; a failed render must leave it empty, not
  // holding the old picture.
  EXPECT_EQ(bitmap.Width, 0);
}

TEST_F(HTMLPrintingParentTest, FreeTextLinesLoseTheirTrailingNonBreakingSpaces) {
  // Spaces go before each break and at the paragraph's end, while the breaks stay: in the third
  // case the last line is only a space, so the result ends in "two<br />".
  const struct {
    const char* Inner;
    const char* Trimmed;
  } cases[] = {
      {"ab&nbsp;&nbsp;<br />c", "ab<br />c"},
      {"<br />x&nbsp;", "<br />x"},
      {"one&nbsp;<br />two&nbsp;&nbsp;<br />&nbsp;", "one<br />two<br />"},
      {"plain", "plain"},
  };
  for (const auto& c : cases) {
    const std::string html = std::string("<html><body><div><p class=\"freeText\">") + c.Inner +
                             "</p></div></body></html>";
    std::string trimmed = TrimFreeTextLines(html);
    std::erase(trimmed, '\n');  // the writer's line ends
    // The ">" and "</p>" pin both ends of the paragraph, so a space left at the end makes the
    // search fail.
    EXPECT_NE(trimmed.find(std::string(">") + c.Trimmed + "</p>"), std::string::npos)
        << c.Inner << " -> " << trimmed;
  }
  // A paragraph without the freeText class keeps its spaces.
  EXPECT_NE(
      TrimFreeTextLines("<html><body><p>a&nbsp;<br />b</p></body></html>").find("a&nbsp;<br />b"),
      std::string::npos);
  // The markup has to be well formed; an unclosed tag raises instead of being passed through
  // untrimmed.
  EXPECT_THROW(TrimFreeTextLines("<html><body><p>unclosed</body></html>"), std::exception);
}

// Runs the work on the main thread's event loop.
class TPrintingQueuedDispatcher : public IMainThreadDispatcher {
 public:
  void Post(std::function<void()> work) override {
    // A queued call returns at once, and the work waits until the main thread processes events.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
  }
};

class TPrintingProbe : public TRenderHTMLInMainThread {
 public:
  using TRenderHTMLInMainThread::TRenderHTMLInMainThread;
  std::atomic<bool> RanOnMain{false};

 protected:
  void Generate() override {
    RanOnMain = QThread::currentThread() == QCoreApplication::instance()->thread();
    // Throwing here lets one probe check two things: the thread that Generate ran on, and that its
    // error gets back to the caller of Execute.
    throw EAssertionFailed("Assertion failure");
  }
};

TEST_F(HTMLPrintingParentTest, DocumentsWithNativePanelsAreDrawnOnTheMainThread) {
  SetMainThreadDispatcherFactory([] { return std::make_unique<TPrintingQueuedDispatcher>(); });
  const struct {
    const char* HTML;
    bool OnMain;
  } cases[] = {{"<p>plain</p>", false},
               {"<panel name=\"pdfview\" src=\"a.pdf\"></panel>", true},
               {"<PANEL NAME='WPTools'></PANEL>", true}};
  for (const auto& c : cases) {
    TPrintingProbe probe(c.HTML, nullptr, false);
    std::atomic<bool> done{false};
    std::string raised;
    // The error is caught inside the worker because an exception leaving a std::thread function
    // ends the process. Meanwhile the main thread keeps processing events, or the work posted to
    // it would not run.
    std::thread worker([&] {
      try {
        probe.Execute();
      } catch (const std::exception& error) {
        raised = error.what();
      }
      // Set last, after the error text is stored; the join then makes that text readable from the
      // main thread.
      done = true;
    });
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_EQ(probe.RanOnMain, c.OnMain) << c.HTML;
    EXPECT_NE(raised.find("Assertion failure"), std::string::npos) << c.HTML;
  }
  // The factory outlives the test, so it is taken out again for the tests that follow.
  SetMainThreadDispatcherFactory(nullptr);
}

}  // namespace
}  // namespace halyard::testing
