// Tests of the viewer offscreen: link clicks and hover, selection and copying, keyboard
// scrolling, panels as host widgets, zoom, form submission, and grabs checked by colour.
#include "htmlview_ui/HTMLView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <climits>

#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

const THTMLWordBox& ViewWord(const THTMLView& view, const std::string& text) {
  for (const THTMLWordBox& word : view.Document().Words())
    if (word.Text == text) return word;
  static const THTMLWordBox none;
  ADD_FAILURE() << "no word " << text;
  return none;
}

// The viewport point over a document point, at the view's zoom and scroll.
QPoint ViewPoint(const THTMLView& view, QPoint documentPoint) {
  return documentPoint * view.Zoom() / 100 -
         QPoint(view.horizontalScrollBar()->value(), view.verticalScrollBar()->value());
}

struct TViewFixture {
  THTMLView View;
  explicit TViewFixture(const std::string& html, QSize size = QSize(640, 400)) {
    View.resize(size);
    View.show();
    View.SetHTML(html);
  }
};

TEST(HTMLViewTest, ReportsClickedLinksByTheirTextAndHintsOnHover) {
  EnsureApplication();
  TViewFixture fixture(
      "<p>Show <a href='action=CHANGE_DISPLAY_TYPE&amp;Type=PDF'>PDF</a> or "
      "<a href='http://example.org/'>site</a></p>");
  THTMLView& view = fixture.View;
  std::vector<std::string> clicked;
  std::vector<std::string> hinted;
  view.SetLinkHandler([&clicked](const std::string& link) { clicked.push_back(link); });
  view.SetHintProvider([&hinted](const std::string& link) {
    hinted.push_back(link);
    return "Open " + link;
  });
  const QPoint pdf = ViewPoint(view, ViewWord(view, "PDF").Box.center());
  QTest::mouseMove(view.viewport(), pdf);
  EXPECT_EQ(view.viewport()->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, pdf);
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                    ViewPoint(view, ViewWord(view, "Show").Box.center()));
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                    ViewPoint(view, ViewWord(view, "site").Box.center()));
  EXPECT_EQ(clicked, (std::vector<std::string>{"action=CHANGE_DISPLAY_TYPE&Type=PDF",
                                               "http://example.org/"}));
  ASSERT_FALSE(hinted.empty());
  EXPECT_EQ(hinted.front(), "action=CHANGE_DISPLAY_TYPE&Type=PDF");
  QTest::mouseMove(view.viewport(), ViewPoint(view, ViewWord(view, "Show").Box.center()));
  EXPECT_EQ(view.viewport()->cursor().shape(), Qt::ArrowCursor);
}

TEST(HTMLViewTest, SelectsWordsByDraggingAndCopies) {
  EnsureApplication();
  TViewFixture fixture("<p>alpha beta <a href=x>gamma</a> delta</p><p>epsilon</p>");
  THTMLView& view = fixture.View;
  bool linkFollowed = false;
  view.SetLinkHandler([&linkFollowed](const std::string&) { linkFollowed = true; });
  // Dragged from the end backwards: the text still reads in document order.
  QTest::mousePress(view.viewport(), Qt::LeftButton, {},
                    ViewPoint(view, ViewWord(view, "epsilon").Box.center()));
  QTest::mouseMove(view.viewport(), ViewPoint(view, ViewWord(view, "gamma").Box.center()));
  QTest::mouseMove(view.viewport(), ViewPoint(view, ViewWord(view, "beta").Box.center()));
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, {},
                      ViewPoint(view, ViewWord(view, "beta").Box.center()));
  EXPECT_EQ(view.SelectedText(), "beta gamma delta\nepsilon");
  EXPECT_FALSE(linkFollowed);
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "beta gamma delta\nepsilon");

  // A plain click clears the selection; copying then takes everything.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                    ViewPoint(view, ViewWord(view, "alpha").Box.center()));
  EXPECT_EQ(view.SelectedText(), "");
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "alpha beta gamma delta\nepsilon");
}

TEST(HTMLViewTest, ScrollsByKeyboard) {
  EnsureApplication();
  std::string page;
  for (int index = 0; index < 200; ++index) page += "<p>Line " + std::to_string(index) + "</p>";
  TViewFixture fixture(page, QSize(400, 300));
  THTMLView& view = fixture.View;
  QScrollBar* bar = view.verticalScrollBar();
  ASSERT_GT(bar->maximum(), 1000);
  struct Case {
    Qt::Key key;
    int expected;  // -1: the maximum
  };
  const int page1 = bar->pageStep();
  const Case cases[] = {
      {Qt::Key_Down, 20},   {Qt::Key_Down, 40}, {Qt::Key_Up, 20}, {Qt::Key_PageDown, 20 + page1},
      {Qt::Key_PageUp, 20}, {Qt::Key_End, -1},  {Qt::Key_Home, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    QTest::keyClick(&view, c.key);
    EXPECT_EQ(bar->value(), c.expected < 0 ? bar->maximum() : c.expected);
  }
}

TEST(HTMLViewTest, ScrollsToTheFarEndOfAPageBillionsOfPixelsTall) {
  EnsureApplication();
  TViewFixture fixture(
      "<body style='margin:0'><p style='margin:0'>top</p>"
      "<p style='margin:2000000000px 0 0'>bottom</p>",
      QSize(300, 200));
  THTMLView& view = fixture.View;
  view.SetZoom(200);
  QScrollBar* bar = view.verticalScrollBar();
  EXPECT_EQ(bar->maximum(), INT_MAX - view.viewport()->height());
  QTest::keyClick(&view, Qt::Key_End);
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_GT(view.DocumentPoint(QPoint(0, 0)).y(), 1000000000);
}

TEST(HTMLViewTest, PutsHostWidgetsInPanelsAndMovesThemWithScrollAndZoom) {
  EnsureApplication();
  TViewFixture fixture("", QSize(500, 300));
  THTMLView& view = fixture.View;
  std::vector<std::string> made;
  view.SetPanelFactory([&made](const THTMLPanelBox& panel, QWidget* parent) -> QWidget* {
    made.push_back(panel.Name + ":" + panel.Src);
    if (panel.Name == "xfdfview") return nullptr;
    return new QLabel(QString::fromStdString(panel.Name), parent);
  });
  view.SetHTML(
      "<body style='margin:0'><div style='height:100px'>top</div>"
      "<panel name='pdfview' src='a.pdf' width='200' height='150'></panel>"
      "<panel name='xfdfview' src='b.xfdf' width='50' height='50'></panel>"
      "<div style='height:900px'></div></body>");
  EXPECT_EQ(made, (std::vector<std::string>{"pdfview:a.pdf", "xfdfview:b.xfdf"}));
  QWidget* pdf = view.PanelWidget(0);
  ASSERT_NE(pdf, nullptr);
  EXPECT_EQ(view.PanelWidget(1), nullptr);
  EXPECT_EQ(pdf->geometry(), QRect(0, 100, 200, 150));
  view.verticalScrollBar()->setValue(60);
  EXPECT_EQ(pdf->geometry(), QRect(0, 40, 200, 150));
  view.verticalScrollBar()->setValue(0);
  view.SetZoom(200);
  EXPECT_EQ(view.Document().LayoutWidth(), view.viewport()->width() / 2);
  EXPECT_EQ(pdf->geometry(), QRect(0, 200, 400, 300));
  // A re-layout keeps the widgets it made.
  view.resize(520, 300);
  EXPECT_EQ(view.PanelWidget(0), pdf);
  EXPECT_EQ(made.size(), 2u);
}

TEST(HTMLViewTest, FormControlsKeepTheirStateAndSubmitTheFieldList) {
  EnsureApplication();
  TViewFixture fixture(
      "<form action='action=SAVE_NOTES' method='post' target='_self' enctype='text/plain'>"
      "<input type=checkbox name=urgent><input type=checkbox name=copy value=yes checked>"
      "<input type=radio name=kind value=a checked><input type=radio name=kind value=b>"
      "<input type=hidden name=id value=17><input name=note value='as is'>"
      "<input type=submit name=go value=Save><input type=submit name=other value=Other>"
      "</form><form action=second><input name=elsewhere value=x><input type=submit></form>");
  THTMLView& view = fixture.View;
  std::vector<THTMLFormSubmission> sent;
  view.SetFormHandler([&sent](const THTMLFormSubmission& form) { sent.push_back(form); });
  auto click = [&view](std::size_t control) {
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      ViewPoint(view, view.ControlState(control).Box.center()));
  };
  click(0);  // urgent on
  click(1);  // copy off
  click(3);  // kind b
  EXPECT_TRUE(view.ControlState(0).Checked);
  EXPECT_FALSE(view.ControlState(1).Checked);
  EXPECT_FALSE(view.ControlState(2).Checked);
  EXPECT_TRUE(view.ControlState(3).Checked);
  click(6);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Action, "action=SAVE_NOTES");
  EXPECT_EQ(sent[0].Method, "post");
  EXPECT_EQ(sent[0].Target, "_self");
  EXPECT_EQ(sent[0].EncType, "text/plain");
  EXPECT_EQ(sent[0].FormVars.Text(), "urgent=on\r\nkind=b\r\nid=17\r\nnote=as is\r\ngo=Save\r\n");
  click(9);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].Action, "second");
  EXPECT_EQ(sent[1].FormVars.Text(), "elsewhere=x\r\n");
}

TEST(HTMLViewTest, SavesTheShownDocumentAndRunsNoScript) {
  EnsureApplication();
  TViewFixture fixture("<p onclick='x()'>Shown <b>text</b></p><script>x()</script><p>two</p>");
  THTMLView& view = fixture.View;
  struct Case {
    TWebBrowserSaveStyle style;
    const char* saved;
  };
  const Case cases[] = {
      {TWebBrowserSaveStyle::wbsAll,
       "<html><head></head><body><p>Shown <b>text</b></p><p>two</p></body></html>"},
      {TWebBrowserSaveStyle::wbsBodyHTML, "<p>Shown <b>text</b></p><p>two</p>"},
      {TWebBrowserSaveStyle::wbsBodyText, "Shown text\ntwo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    EXPECT_EQ(view.SaveToString(c.style), c.saved);
  }
  EXPECT_FALSE(view.ExecuteJavaScript("document.body.innerHTML = ''"));
  EXPECT_EQ(view.SaveToString(TWebBrowserSaveStyle::wbsBodyText), "Shown text\ntwo");
}

QColor ViewPixel(const QImage& image, QPoint point) {
  return image.pixelColor(point);
}

bool ViewColourNear(QColor actual, QColor expected, int tolerance) {
  return std::abs(actual.red() - expected.red()) <= tolerance &&
         std::abs(actual.green() - expected.green()) <= tolerance &&
         std::abs(actual.blue() - expected.blue()) <= tolerance;
}

TEST(HTMLViewTest, ANewPageNeverShowsTheOldPagesPanels) {
  EnsureApplication();
  TViewFixture fixture("<p>x</p>");
  THTMLView& view = fixture.View;
  view.SetPanelFactory([](const THTMLPanelBox& panel, QWidget* parent) -> QWidget* {
    return new QLabel(QString::fromStdString(panel.Src), parent);
  });
  view.SetHTML("<panel name='pdfview' src='old.pdf' width='200' height='100'></panel>");
  QPointer<QWidget> old = view.PanelWidget(0);
  ASSERT_TRUE(old && old->isVisible());
  // Before the event loop runs again, the old widget is out of sight.
  view.SetHTML("<p>No panels here</p>");
  EXPECT_EQ(view.PanelWidget(0), nullptr);
  ASSERT_TRUE(old);
  EXPECT_FALSE(old->isVisible());
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(old);
}

TEST(HTMLViewTest, TheGroundIsTheDefaultBackgroundWhereThePageHasNone) {
  EnsureApplication();
  TViewFixture fixture("<p>x</p>", QSize(300, 200));
  THTMLView& view = fixture.View;
  view.SetDefaultBackground(QColor(0xf0, 0xe0, 0xd0));
  view.SetHTML("<body style='margin:0'><div style='background:#102030;height:40px'></div>");
  const QImage grab = view.viewport()->grab().toImage();
  EXPECT_TRUE(ViewColourNear(ViewPixel(grab, {150, 20}), QColor(0x10, 0x20, 0x30), 8));
  EXPECT_TRUE(ViewColourNear(ViewPixel(grab, {150, 150}), QColor(0xf0, 0xe0, 0xd0), 8))
      << ViewPixel(grab, {150, 150}).name().toStdString();
}

TEST(HTMLViewTest, GrabShowsTheKnownBoxesInTheirColours) {
  EnsureApplication();
  TViewFixture fixture(
      "<body style='margin:0'>"
      "<div id=header style='background:#1f4e79;color:white;height:60px'>Result</div>"
      "<table style='border-collapse:collapse;margin:10px'><tr>"
      "<td style='border:1px solid #999;width:120px;height:30px'>Potassium</td>"
      "<td style='border:1px solid #999;width:120px;background:#ffd0d0;color:red;"
      "font-weight:bold'>6.1</td></tr></table>"
      "<div style='margin:10px;width:100px;height:60px;background:#2e7d32;border-radius:20px'>"
      "</div></body>",
      QSize(500, 300));
  THTMLView& view = fixture.View;
  const QImage grab = view.viewport()->grab().toImage();
  EXPECT_EQ(grab.size(), view.viewport()->size());
  struct Case {
    QPoint at;
    QColor colour;
  };
  const QRect abnormalText = ViewWord(view, "6.1").Box;
  const QPoint abnormal(abnormalText.right() + 40, abnormalText.center().y());
  const Case cases[] = {
      {{400, 30}, QColor(0x1f, 0x4e, 0x79)},  // header background
      {abnormal, QColor(0xff, 0xd0, 0xd0)},   // the abnormal cell
      {{60, 150}, QColor(0x2e, 0x7d, 0x32)},  // inside the rounded box
      {{11, 111}, QColor(Qt::white)},         // outside its rounded corner
      {{450, 250}, QColor(Qt::white)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at.x() * 1000 + c.at.y());
    EXPECT_TRUE(ViewColourNear(ViewPixel(grab, c.at), c.colour, 8))
        << ViewPixel(grab, c.at).name().toStdString();
  }
  // The red text is drawn red.
  int redPixels = 0;
  const QRect red = ViewWord(view, "6.1").Box;
  for (int y = red.top(); y <= red.bottom(); ++y)
    for (int x = red.left(); x <= red.right(); ++x)
      if (ViewColourNear(grab.pixelColor(x, y), Qt::red, 40)) ++redPixels;
  EXPECT_GT(redPixels, 10);
}

}  // namespace
}  // namespace halyard
