// The message preview: the form a message opens on, the display-type links, paging through a
// batch, and the dialog offscreen with its panels and its answer.
#include "html_ui/MessagePreview.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <vector>

#include "html_ui/HTMLPanelWidgets.h"
#include "html_ui/HTMLUITestSupport.h"
#include "htmlview_ui/HTMLView.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

using TKind = TDisplaySegmentType;

std::string PreviewPNG(QColor colour) {
  QImage image(20, 20, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

const char* const kPreviewAtomicPage =
    "<p>Atomic results <a href='action=CHANGE_DISPLAY_TYPE&amp;active_message_index=0&amp;"
    "display_segment_index=0&amp;display_segment_type=PDF'>PDF</a></p>";

// A batch of three: atomic results with a PDF display, an RTF letter alone, an HTML report.
class TPreviewBatch : public IMessagePreviewSource {
 public:
  explicit TPreviewBatch(int count = 3) : FCount(count) {}
  int MessageCount() override { return FCount; }
  TPreviewMessage RenderMessage(int index) override {
    Rendered.push_back(index);
    TPreviewMessage message;
    switch (index) {
      case 0:
        message.Segments = TestDisplaySegments(
            {{TKind::dstAtomic, kPreviewAtomicPage},
             {TKind::dstPDF, "<p>PDF form</p>"
                             "<panel name='pdfview' src='r.pdf' width='300' height='200'></panel>"},
             {TKind::dstHTML, "<p>First HTML</p>"}});
        message.HasPDF = true;
        message.OBXCount = 3;
        break;
      case 1:
        message.Segments = TestDisplaySegments(
            {{TKind::dstRTF,
              "<p>Letter</p><panel name='wptools' src='x' width='700' height='100'></panel>"}});
        message.RTFDocument = TestRTFLetter(2);
        message.HasRTF = true;
        message.OBXCount = 1;
        break;
      default:
        message.Segments = TestDisplaySegments(
            {{TKind::dstAtomic,
              "<p>Third atomic</p><img src='mark.png' width='20' height='20'>"
              "<img src='unknown-picture.png' width='20' height='20'>"}});
        message.Images["mark.png"] = PreviewPNG(Qt::red);
        message.OBXCount = 2;
        break;
    }
    return message;
  }
  std::vector<int> Rendered;

 private:
  int FCount;
};

TEST(MessagePreviewTest, AMessageOpensOnTheFormItsOrderCallsFor) {
  struct Case {
    const char* Name;
    bool HasRTF;
    bool HasPDF;
    int OBXCount;
    TPreviewTexts Texts;
    std::string Shown;
    int TextOBXCount = 0;
  };
  const Case cases[] = {
      {"RTF alone", true, false, 1, {"atomic", "", "", "", "rtf"}, "rtf"},
      {"RTF among atomic results", true, false, 2, {"atomic", "", "", "", "rtf"}, "atomic"},
      {"RTF among text and results", true, false, 3, {"atomic", "", "", "", "rtf"}, "atomic", 1},
      {"a letter's text with its RTF", true, false, 2, {"atomic", "", "", "", "rtf"}, "rtf", 1},
      {"a letter's two texts with its RTF", true, false, 3, {"atomic", "", "", "", "rtf"}, "rtf",
       2},
      {"RTF without atomic results", true, false, 2, {"", "html", "", "", "rtf"}, "rtf"},
      {"PDF alone", false, true, 1, {"atomic", "", "", "pdf", ""}, "pdf"},
      {"PDF among atomic results", false, true, 3, {"atomic", "", "", "pdf", ""}, "atomic"},
      {"HTML", false, false, 2, {"", "html", "full", "", ""}, "html"},
      {"full HTML", false, false, 2, {"", "", "full", "", ""}, "full"},
      {"nothing", false, false, 0, {}, "Unable to render report content"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TPreviewMessage message;
    message.HasRTF = c.HasRTF;
    message.HasPDF = c.HasPDF;
    message.OBXCount = c.OBXCount;
    message.TextOBXCount = c.TextOBXCount;
    EXPECT_EQ(InitialPreviewHTML(message, c.Texts), c.Shown);
  }
}

TEST(MessagePreviewTest, DisplayTypeLinksChooseTheForm) {
  const TPreviewTexts texts{"atomic", "html", "full", "pdf", "rtf"};
  const std::string link =
      "action=CHANGE_DISPLAY_TYPE&active_message_index=0&display_segment_index=1&"
      "display_segment_type=";
  struct Case {
    std::string Link;
    std::optional<std::string> Shown;
  };
  const Case cases[] = {
      {link + "RTF", "rtf"},
      {link + "PDF", "pdf"},
      {link + "HTML_FULL", "full"},
      {link + "HTML", "html"},
      {link + "ATOMIC", "atomic"},
      {link + "pdf", std::nullopt},
      {link + "IMAGE", std::nullopt},
      // A later message of a batch always shows its RTF form.
      {"action=CHANGE_DISPLAY_TYPE&active_message_index=2&display_segment_index=0&"
       "display_segment_type=PDF",
       "rtf"},
      {"action=CHANGE_DISPLAY_TYPE&active_message_index=x&display_segment_index=0&"
       "display_segment_type=PDF",
       std::nullopt},
      {"action=CHANGE_DISPLAY_TYPE&active_message_index=0&display_segment_type=PDF",
       std::nullopt},
      {"action=SAVE&active_message_index=0&display_segment_index=0&display_segment_type=PDF",
       std::nullopt},
      {"https://example.org/", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Link);
    EXPECT_EQ(PreviewLinkHTML(c.Link, texts), c.Shown);
  }
}

TEST(MessagePreviewTest, PagingRendersEachMessageAfreshWithinTheBatch) {
  TPreviewBatch batch;
  TMessagePreviewPresenter presenter(batch);
  EXPECT_TRUE(presenter.PagingShown());
  EXPECT_EQ(presenter.CounterText(), "Message 1 of 3");
  EXPECT_FALSE(presenter.CanPrevious());
  EXPECT_TRUE(presenter.CanNext());
  EXPECT_EQ(presenter.ShownHTML(), kPreviewAtomicPage);
  EXPECT_EQ(presenter.Texts().HTML, "<p>First HTML</p>");
  presenter.Next();
  EXPECT_EQ(presenter.CounterText(), "Message 2 of 3");
  // The second message has no HTML form: none of the first one's stays.
  EXPECT_EQ(presenter.Texts().HTML, "");
  EXPECT_EQ(presenter.Texts().Atomic, "");
  EXPECT_NE(presenter.ShownHTML().find("wptools"), std::string::npos);
  presenter.Next();
  EXPECT_EQ(presenter.CounterText(), "Message 3 of 3");
  EXPECT_FALSE(presenter.CanNext());
  presenter.Next();
  EXPECT_EQ(presenter.Index(), 2);
  presenter.Previous();
  presenter.Previous();
  presenter.Previous();
  EXPECT_EQ(presenter.Index(), 0);
  EXPECT_EQ(batch.Rendered, (std::vector<int>{0, 1, 2, 1, 0}));
}

struct TPreviewApplication {
  TPreviewApplication() { EnsureApplication(); }
};

struct TPreviewDialogFixture : TPreviewApplication {
  TPreviewBatch Batch;
  TMessagePreviewDialog Dialog;
  explicit TPreviewDialogFixture(int count = 3) : Batch(count), Dialog(Batch) {
    Dialog.show();
  }
};

TEST(MessagePreviewTest, ASingleMessageHasNoPaging) {
  TPreviewDialogFixture fixture(1);
  TMessagePreviewDialog& dialog = fixture.Dialog;
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Message Preview");
  EXPECT_FALSE(dialog.Counter().isVisible());
  EXPECT_FALSE(dialog.PreviousButton().isVisible());
  EXPECT_FALSE(dialog.NextButton().isVisible());
  EXPECT_FALSE(dialog.PagingPanel().isEnabled());
}

TEST(MessagePreviewTest, TheDialogPagesShowsPanelsAndFollowsTheLinks) {
  TPreviewDialogFixture fixture;
  TMessagePreviewDialog& dialog = fixture.Dialog;
  EXPECT_EQ(dialog.Counter().text().toStdString(), "Message 1 of 3");
  EXPECT_FALSE(dialog.PreviousButton().isEnabled());
  EXPECT_TRUE(dialog.NextButton().isEnabled());
  // Three segments and atomic results: the atomic form, whose PDF link switches to the PDF form.
  THTMLView& view = dialog.View();
  EXPECT_EQ(view.AllText(), "Atomic results PDF");
  const THTMLLinkBox& pdf = view.Document().Links().at(0);
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, pdf.Box.center());
  EXPECT_EQ(view.AllText(), "PDF form");
  // The batch's store does not hold "r.pdf": the panel says so.
  EXPECT_NE(qobject_cast<QLabel*>(view.PanelWidget(0)), nullptr);

  QTest::mouseClick(&dialog.NextButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.Counter().text().toStdString(), "Message 2 of 3");
  auto* letter = qobject_cast<TRTFPanelView*>(view.PanelWidget(0));
  ASSERT_NE(letter, nullptr);
  EXPECT_TRUE(letter->isReadOnly());
  EXPECT_NE(letter->toPlainText().toStdString().find("Paragraph 2 of the discharge letter"),
            std::string::npos);
  QTest::mouseClick(&dialog.NextButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.Counter().text().toStdString(), "Message 3 of 3");
  EXPECT_FALSE(dialog.NextButton().isEnabled());
  EXPECT_TRUE(dialog.PreviousButton().isEnabled());
  EXPECT_EQ(view.AllText(), "Third atomic");
  // The message's picture is drawn; a name nobody has stays an empty box.
  EXPECT_EQ(view.Document().RequestedImages(),
            (std::vector<std::string>{"mark.png", "unknown-picture.png"}));
  const QImage grab = view.viewport()->grab().toImage();
  bool red = false;
  for (int y = 0; y < grab.height() && !red; ++y)
    for (int x = 0; x < grab.width() && !red; ++x) red = grab.pixelColor(x, y) == QColor(Qt::red);
  EXPECT_TRUE(red);
}

TEST(MessagePreviewTest, OKConfirmsAndCancelOrClosingAbandons) {
  TPreviewApplication application;
  struct Case {
    const char* Name;
    std::function<void(QWidget&)> Answer;
    bool Result;
  };
  auto press = [](QDialogButtonBox::StandardButton which) {
    return [which](QWidget& dialog) {
      dialog.findChild<QDialogButtonBox*>()->button(which)->click();
    };
  };
  const Case cases[] = {
      {"OK", press(QDialogButtonBox::Ok), true},
      {"Cancel", press(QDialogButtonBox::Cancel), false},
      {"closed", [](QWidget& dialog) { dialog.close(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TPreviewBatch batch;
    AnswerNextModal(c.Answer);
    EXPECT_EQ(TMessagePreviewDialog::Execute(nullptr, batch), c.Result);
  }
}

}  // namespace
}  // namespace halyard
