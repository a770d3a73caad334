// Smoke test in a real window (Xvfb, CTest label gui): a result page in the viewer, its display
// link clicked, the page it leads to shown with a host widget in its panel, and a screenshot
// saved in the build folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <cstdlib>

#include "htmlview_ui/HTMLView.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

constexpr const char* kSmokeResultPage =
    "<html><head><title>Result</title><style>"
    "body { font-family: Arial; font-size: 13px; margin: 0 }"
    ".header { background: #1f4e79; color: white; padding: 8px 12px; font-size: 16px }"
    ".links { padding: 6px 12px; background: #eef3f8; border-bottom: 1px solid #c5d3e0 }"
    "table { border-collapse: collapse; margin: 12px }"
    "td, th { border: 1px solid #b0b0b0; padding: 3px 8px; text-align: left }"
    "th { background: #dde6ef }"
    ".abnormal { color: red; font-weight: bold }"
    "</style></head><body>"
    "<div class=header>Full blood count &mdash; SMITH, Jane (F, 42)</div>"
    "<div class=links><a href='action=CHANGE_DISPLAY_TYPE&amp;Type=PDF'>Show as PDF</a> | "
    "<a href='action=CHANGE_DISPLAY_TYPE&amp;Type=HTML'>Show as HTML</a></div>"
    "<table><tr><th>Test</th><th>Result</th><th>Units</th><th>Range</th></tr>"
    "<tr><td>Haemoglobin</td><td>131</td><td>g/L</td><td>115&ndash;165</td></tr>"
    "<tr><td>White cells</td><td class=abnormal>12.9</td><td>x10<sup>9</sup>/L</td>"
    "<td>4.0&ndash;11.0</td></tr>"
    "<tr><td>Platelets</td><td>250</td><td>x10<sup>9</sup>/L</td><td>150&ndash;400</td></tr>"
    "</table><p style='margin:12px'>Comment: <i>mild leucocytosis</i>, repeat in two weeks.</p>"
    "<ul style='margin:12px'><li>Reported 28/12/2026 09:14</li><li>Lab ref 26-114-0072</li></ul>"
    "</body></html>";

constexpr const char* kSmokePDFPage =
    "<html><body style='font-family:Arial;margin:0'>"
    "<div style='background:#1f4e79;color:white;padding:8px 12px'>Full blood count (PDF)</div>"
    "<div style='padding:8px 12px'><a href='action=CHANGE_DISPLAY_TYPE&amp;Type=HTML'>Back to "
    "the report</a></div><div style='padding:0 12px'>"
    "<panel name='pdfview' src='report.pdf' width='400' height='160'></panel></div>"
    "</body></html>";

TEST(HTMLViewSmokeTest, FollowsADisplayLinkInARealWindow) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display (Xvfb)";
  EnsureApplication();
  THTMLView view;
  view.setWindowTitle(QStringLiteral("HTML view"));
  std::vector<std::string> clicked;
  view.SetLinkHandler([&](const std::string& link) {
    clicked.push_back(link);
    view.SetHTML(link.find("Type=PDF") != std::string::npos ? kSmokePDFPage : kSmokeResultPage);
  });
  view.SetPanelFactory([](const THTMLPanelBox& panel, QWidget* parent) -> QWidget* {
    auto* label =
        new QLabel(QStringLiteral("PDF viewer: ") + QString::fromStdString(panel.Src), parent);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("background:#f4f4f4;border:1px solid #999"));
    return label;
  });
  view.resize(720, 420);
  view.SetHTML(kSmokeResultPage);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  EXPECT_TRUE(QTest::qWaitFor([&] { return view.viewport()->width() > 0; }));

  const QString shotBefore = QStringLiteral(HALYARD_SCREENSHOT_DIR "/htmlview_smoke_report.png");
  EXPECT_TRUE(view.grab().save(shotBefore));

  QPoint onLink;
  for (const THTMLLinkBox& link : view.Document().Links())
    if (link.Href.find("Type=PDF") != std::string::npos) onLink = link.Box.center();
  ASSERT_FALSE(onLink.isNull());
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, onLink);
  QApplication::processEvents();
  ASSERT_EQ(clicked, std::vector<std::string>{"action=CHANGE_DISPLAY_TYPE&Type=PDF"});
  ASSERT_NE(view.PanelWidget(0), nullptr);
  EXPECT_EQ(view.PanelWidget(0)->size(), QSize(400, 160));
  EXPECT_TRUE(view.PanelWidget(0)->isVisible());

  const QString shot = QStringLiteral(HALYARD_SCREENSHOT_DIR "/htmlview_smoke.png");
  EXPECT_TRUE(view.grab().save(shot));
}

}  // namespace
}  // namespace halyard
