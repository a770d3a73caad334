// Tests of the off-screen renderer: the picture against a stored reference, its size limits, the
// same pixels from worker threads as from the main thread, and the registration.
#include "htmlview_ui/HTMLPageRenderer.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "html/obx/ebhtmlOBXCD.h"
#include "htmlview_ui/RegisterHTMLView.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// Boxes only (no text), so the reference does not depend on font rendering.
constexpr const char* kRendererBoxesPage =
    "<body style='margin:0'>"
    "<div style='height:40px;background:#1f4e79'></div>"
    "<div style='margin:10px;width:120px;height:50px;border:4px solid #c62828;"
    "border-radius:12px;background:#fff3e0'></div>"
    "<div style='margin:10px;width:120px;height:30px;border:6px double #2e7d32'></div>"
    "<div style='margin:10px;width:120px;height:30px;border:6px groove #888;"
    "border-top:6px dashed #1565c0'></div>"
    "<table style='border-collapse:collapse;margin:10px'><tr>"
    "<td style='border:2px solid #000;width:40px;height:20px'></td>"
    "<td style='border:2px solid #000;width:40px;background:#ffcdd2'></td></tr></table>"
    "<style>.tiles { margin: 10px; width: 60px; height: 20px; background: #e0e0e0 "
    "url('data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAIAAAAmkwkpAAAAGElEQVR4nGMQTT3w"
    "//9/CMkAZwFJBpwyAGe5IblPE4huAAAAAElFTkSuQmCC') repeat-x 0 4px }</style>"
    "<div class=tiles></div>"
    "</body>";

// The page is laid out 200 pixels wide with a height limit of 0, which leaves the picture as tall
// as its content. The sizes must match before the loop runs, since it reads both pictures with the
// same x and y.
TEST(HTMLPageRendererTest, DrawsBoxesAsTheStoredReference) {
  EnsureApplication();
  const QImage drawn = RenderHTMLToImage(kRendererBoxesPage, 200, 0);
  const QImage reference(QStringLiteral(HALYARD_HTMLVIEW_DATA "/boxes_reference.png"));
  ASSERT_FALSE(reference.isNull());
  ASSERT_EQ(drawn.size(), reference.size());
  int differing = 0;
  for (int y = 0; y < drawn.height(); ++y)
    for (int x = 0; x < drawn.width(); ++x) {
      const QColor a = drawn.pixelColor(x, y);
      const QColor b = reference.pixelColor(x, y);
      // A pixel counts as different once one of its channels is off by more than 8, so slight
      // changes in edge smoothing pass.
      if (std::abs(a.red() - b.red()) > 8 || std::abs(a.green() - b.green()) > 8 ||
          std::abs(a.blue() - b.blue()) > 8)
        ++differing;
    }
  // Half a percent of the pixels may differ. At 200 wide that is one pixel per row: a picture 300
  // high may have 300.
  EXPECT_LE(differing, drawn.width() * drawn.height() / 200);
}

TEST(HTMLPageRendererTest, SizesThePictureByContentWidthAndLimit) {
  EnsureApplication();
  struct Case {
    int width;
    int maxHeight;
    QSize size;
  };
  const std::string page = "<body style='margin:0'><div style='height:300px'></div></body>";
  // A limit of 0 or below means no limit, and a limit above the content height does not stretch
  // the picture. A width of 3 is raised to the minimum of 16.
  const Case cases[] = {{200, 0, {200, 300}},
                        {200, 120, {200, 120}},
                        {200, -1, {200, 300}},
                        {200, 5000, {200, 300}},
                        {3, 0, {16, 300}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width * 10000 + c.maxHeight);
    EXPECT_EQ(RenderHTMLToImage(page, c.width, c.maxHeight).size(), c.size);
  }
  THTMLPageRenderer renderer;
  const THTMLBitmap bitmap = renderer.RenderAsBitmap(page, 50, 10);
  EXPECT_EQ(bitmap.Width, 50);
  EXPECT_EQ(bitmap.Height, 10);
  // 50 x 10 pixels, one 32-bit value each. The assertion stops the test before an empty vector is
  // indexed; the page sets no background, so its first pixel is opaque white.
  ASSERT_EQ(bitmap.Pixels.size(), 500u);
  EXPECT_EQ(bitmap.Pixels[0], 0xffffffffu);
}

TEST(HTMLPageRendererTest, WorkerThreadsDrawTheSamePixelsAsTheMainThread) {
  EnsureApplication();
  std::string page =
      "<style>td { border: 1px solid #999; padding: 3px } .abnormal { color: red }</style>"
      "<h2 style='font-family:Arial'>Full blood count</h2><table style='border-collapse:collapse'>";
  for (int row = 0; row < 30; ++row)
    page += "<tr><td>Test " + std::to_string(row) +
            "</td><td class=" + (row % 4 ? "normal" : "abnormal") + ">" +
            std::to_string(row * 1.5) +
            "</td><td style='font-family:\"Courier New\"'>mmol/L</td></tr>";
  page += "</table><ul><li>one</li><li><i>two</i></li></ul><input type=checkbox checked>";
  THTMLPageRenderer renderer;
  const THTMLBitmap mainThread = renderer.RenderAsBitmap(page, 480, 0);
  // Guards the comparison below: blank or cut-off pictures could be equal without proving
  // anything.
  ASSERT_GT(mainThread.Height, 300);
  std::vector<std::future<THTMLBitmap>> workers;
  // The async policy forces real threads; the default one could run the work inside get() on the
  // main thread. The lambda borrows the renderer and the page, which are declared before the
  // futures and so outlive them.
  for (int index = 0; index < 4; ++index)
    workers.push_back(std::async(
        std::launch::async, [&renderer, &page] { return renderer.RenderAsBitmap(page, 480, 0); }));
  for (auto& worker : workers) {
    const THTMLBitmap drawn = worker.get();
    EXPECT_EQ(drawn.Width, mainThread.Width);
    EXPECT_EQ(drawn.Height, mainThread.Height);
    EXPECT_TRUE(drawn.Pixels == mainThread.Pixels);
  }
}

TEST(HTMLPageRendererTest, RegistrationInstallsTheRendererAndTheGrapher) {
  EnsureApplication();
  // Starts from an empty registration, whatever ran earlier in this process. Registering twice in
  // a row must leave the renderer and the grapher installed, and the last call takes them out
  // again.
  UnregisterHTMLView();
  EXPECT_EQ(HTMLPageRenderer(), nullptr);
  EXPECT_EQ(CreateSeriesGrapher(), nullptr);
  RegisterHTMLView();
  RegisterHTMLView();
  ASSERT_NE(HTMLPageRenderer(), nullptr);
  EXPECT_NE(CreateSeriesGrapher(), nullptr);
  EXPECT_EQ(HTMLPageRenderer()->RenderAsBitmap("<p>x</p>", 100, 20).Width, 100);
  UnregisterHTMLView();
}

}  // namespace
}  // namespace halyard
