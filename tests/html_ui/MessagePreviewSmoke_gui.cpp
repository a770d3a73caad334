// Smoke test in a real window (Xvfb, CTest label gui): the preview of a three-message batch, an
// RTF letter first and atomic results with a PDF form last, paged to the end, the PDF link
// followed, confirmed with OK; a screenshot saved in the build folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cstdlib>

#include "core/Streams.h"
#include "html/PDFDocumentStoreIntf.h"
#include "html_ui/HTMLPanelWidgets.h"
#include "html_ui/HTMLUITestSupport.h"
#include "html_ui/MessagePreview.h"
#include "htmlview_ui/HTMLView.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

constexpr const char* kSmokeStyle =
    "<style>body { font-family: Arial; font-size: 13px; margin: 0 }"
    ".header { background: #1f4e79; color: white; padding: 8px 12px; font-size: 16px }"
    ".links { padding: 6px 12px; background: #eef3f8 }"
    "table { border-collapse: collapse; margin: 12px }"
    "td, th { border: 1px solid #b0b0b0; padding: 3px 8px; text-align: left }"
    ".abnormal { color: red; font-weight: bold }</style>";

std::string SmokePage(const std::string& title, const std::string& body) {
  return std::string("<html><head>") + kSmokeStyle + "</head><body><div class=header>" + title +
         "</div>" + body + "</body></html>";
}

class TSmokeBatch : public IMessagePreviewSource {
 public:
  int MessageCount() override { return 3; }
  TPreviewMessage RenderMessage(int index) override {
    TPreviewMessage message;
    if (index == 0) {
      message.Segments = TestDisplaySegments(
          {{TDisplaySegmentType::dstRTF,
            SmokePage("Discharge letter &mdash; SMITH, Jane",
                      "<div style='padding:8px 12px'><panel name='wptools' src='letter' "
                      "width='700' height='120'></panel></div>")}});
      message.RTFDocument = TestRTFLetter(3);
      message.HasRTF = true;
      message.OBXCount = 1;
    } else if (index == 1) {
      message.Segments = TestDisplaySegments(
          {{TDisplaySegmentType::dstAtomic,
            SmokePage("Electrolytes &mdash; SMITH, Jane",
                      "<table><tr><td>Sodium</td><td>139</td><td>mmol/L</td></tr>"
                      "<tr><td>Potassium</td><td class=abnormal>6.1</td><td>mmol/L</td></tr>"
                      "</table>")}});
      message.OBXCount = 2;
    } else {
      message.Segments = TestDisplaySegments(
          {{TDisplaySegmentType::dstAtomic,
            SmokePage("Full blood count &mdash; SMITH, Jane",
                      "<div class=links><a href='action=CHANGE_DISPLAY_TYPE&amp;"
                      "active_message_index=0&amp;display_segment_index=1&amp;"
                      "display_segment_type=PDF'>Show as PDF</a></div>"
                      "<table><tr><td>Haemoglobin</td><td>131</td><td>g/L</td></tr>"
                      "<tr><td>White cells</td><td class=abnormal>12.9</td><td>x10^9/L</td></tr>"
                      "</table>")},
           {TDisplaySegmentType::dstPDF,
            SmokePage("Full blood count (PDF)",
                      "<div style='padding:8px 12px'><panel name='pdfview' src='report.pdf' "
                      "width='100%' height='420'></panel></div>")}});
      message.HasPDF = true;
      message.OBXCount = 3;
    }
    return message;
  }
};

TEST(MessagePreviewSmokeTest, PagesToThePDFFormAndConfirms) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display (Xvfb)";
  EnsureApplication();
  TRef<TMemoryPDFDocumentStore> store = MakeRef<TMemoryPDFDocumentStore>();
  TStringStream pdf(TestPDFDocument(2));
  store->AddDocumentStream("report.pdf", pdf);
  SetPDFDocumentStore(store);

  bool sawPDF = false;
  AnswerNextModal([&sawPDF](QWidget& widget) {
    auto& dialog = static_cast<TMessagePreviewDialog&>(widget);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.Counter().text().toStdString(), "Message 1 of 3");
    QTest::mouseClick(&dialog.NextButton(), Qt::LeftButton);
    QTest::mouseClick(&dialog.NextButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.Counter().text().toStdString(), "Message 3 of 3");
    THTMLView& view = dialog.View();
    QPoint onLink;
    for (const THTMLLinkBox& link : view.Document().Links())
      if (link.Href.find("display_segment_type=PDF") != std::string::npos)
        onLink = link.Box.center();
    EXPECT_FALSE(onLink.isNull());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, onLink);
    sawPDF = qobject_cast<TPDFPanelView*>(view.PanelWidget(0)) != nullptr;
    QTest::qWait(300);
    EXPECT_TRUE(
        dialog.grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/preview.png")));
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  TSmokeBatch batch;
  EXPECT_TRUE(TMessagePreviewDialog::Execute(nullptr, batch));
  EXPECT_TRUE(sawPDF);
  SetPDFDocumentStore(nullptr);
}

}  // namespace
}  // namespace halyard
