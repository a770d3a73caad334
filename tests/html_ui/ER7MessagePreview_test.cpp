// The preview of an ER7 batch: each message's display segments rendered by the result page, its
// RTF document and marks, the form it opens on, and a segment that fails to render.
#include "html_ui/ER7MessagePreview.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <string>

#include "core/Exception.h"
#include "html/OBXRowsTestSupport.h"
#include "html/generators/ebhtmlORX.h"
#include "html_ui/RegisterHTMLUI.h"
#include "support/LinesLog.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"
#include "util/ebBase64.h"

namespace halyard {
namespace {

// Segments end in a carriage return, and each message starts with its own MSH, so messages can
// simply be joined into a batch. The %d is a placeholder for the control number.
const char* const kER7PreviewMSH =
    "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101120000||ORU^R01|CTL%d|P|2.3.1\r";
const char* const kER7PreviewOrder =
    "PID|1||P1^^^AUTH||CITIZEN^JANE||19800101|F\r"
    "OBR|1||F11|ELEC^Electrolytes^L|||20260101||||||||||||||||||F\r";
const char* const kER7PreviewAtomic =
    "OBX|1|NM|NA^Sodium^L||140|mmol/L|135-145||||F\r"
    "OBX|2|NM|K^Potassium^L||6.1|mmol/L|3.5-5.2|H|||F\r";
const char* const kER7PreviewLetter = "{\\rtf1\\ansi Dear colleague, the results are normal.\\par}";

// A sent letter's free text, which goes beside its RTF display.
const char* const kER7PreviewLetterText =
    "OBX|1|FT|11488-4^^LN||Dear colleague,\\.br\\\\.br\\the results are normal.||||||F\r";

// Puts header, order and observations together in that order. Only the two characters of %d are
// replaced, so control 2 gives CTL2; the header must keep the placeholder, since replace throws
// when find has no position to give.
std::string ER7PreviewMessage(int control, const std::string& observations) {
  std::string msh = kER7PreviewMSH;
  msh.replace(msh.find("%d"), 2, std::to_string(control));
  return msh + kER7PreviewOrder + observations;
}

// The set ID is the caller's to choose so that it follows the rows before it: the letter's text is
// row 1, so its RTF display is given 2. The value decodes to exactly kER7PreviewLetter, which the
// tests expect back as RTFDocument.
std::string ER7PreviewRTFOBX(int setID) {
  return "OBX|" + std::to_string(setID) + "|ED|RTF^Report^AUSPDI||^TEXT^RTF^Base64^" +
         Base64EncodeAnsi(kER7PreviewLetter) + "|||||F\r";
}

// The payload is just a PDF's opening and closing marks, which is enough for the message to count
// as having a PDF; no test here reads its pages.
std::string ER7PreviewPDFOBX(int setID) {
  return "OBX|" + std::to_string(setID) + "|ED|PDF^Report^AUSPDI||^application^pdf^Base64^" +
         Base64EncodeAnsi("%PDF-1.4\n%%EOF\n") + "|||||F\r";
}

// Joins the names in display order, with a comma before each but the first, such as "ATOMIC,PDF".
// That order also gives the index a display link must carry.
std::string SegmentNames(const TPreviewMessage& message) {
  std::string names;
  for (std::int32_t index = 0; index < message.Segments->GetCount(); ++index)
    names += (index ? "," : "") + message.Segments->GetDisplaySegment(index)->GetName();
  return names;
}

// The result page, raising while the PDF form is the active kind.
class TRaisingOnPDFPage : public TebInterfacedObject, public virtual IHTMLforORX {
 public:
  // Wraps a real page and passes calls on to it, so what differs from normal rendering is the one
  // error raised in RenderHTML.
  explicit TRaisingOnPDFPage(TRef<IHTMLforORX> page) : FPage(std::move(page)) {}
  TRef<IOBXSequence> GetCDSComments() override { return FPage->GetCDSComments(); }
  TBuildLinksEvent GetOnBuildLinksEvent() override { return FPage->GetOnBuildLinksEvent(); }
  TRef<IMESSAGE_ORX> GetORX() override { return FPage->GetORX(); }
  std::string RenderHTML(const TRef<IHTMLDisplayParams>& params) override {
    // The kind being rendered is read from the parameters, from the first list in the container.
    // It may be null, so it is checked before its name is asked for.
    TRef<IDisplaySegmentType> active = params->GetDisplaySegmentTypeListContainer()
                                           ->GetDisplaySegmentTypeList(0)
                                           ->ActiveDisplaySegmentType();
    if (active && active->GetName() == "PDF") throw EConvertError("no PDF viewer");
    return FPage->RenderHTML(params);
  }
  void SetCDSComments(const TRef<IOBXSequence>& value) override { FPage->SetCDSComments(value); }
  void SetOnBuildLinksEvent(const TBuildLinksEvent& value) override {
    FPage->SetOnBuildLinksEvent(value);
  }
  void SetORX(const TRef<IMESSAGE_ORX>& value) override { FPage->SetORX(value); }

 private:
  TRef<IHTMLforORX> FPage;
};

class ER7MessagePreviewTest : public OBXRowsTest {
 protected:
  void SetUp() override {
    // Qt needs its application object before a widget is made, so this comes ahead of the other
    // set-up steps.
    EnsureApplication();
    OBXRowsTest::SetUp();
    RegisterHTMLUI();
  }
};

TEST_F(ER7MessagePreviewTest, EachMessageRendersItsOrdersDisplayKinds) {
  struct Case {
    const char* name;
    std::string observations;
    const char* segments;
    bool hasRTF;
    bool hasPDF;
    int obxCount;
    TDisplaySegmentType opensOn;
  };
  // The opening form does not follow from segment order alone: results with a PDF open on the
  // results, but a letter's free text with its RTF display opens on the second segment, the RTF.
  const Case cases[] = {
      {"atomic results only", kER7PreviewAtomic, "ATOMIC", false, false, 2,
       TDisplaySegmentType::dstAtomic},
      {"an RTF letter alone opens on the letter", ER7PreviewRTFOBX(1), "RTF", true, false, 1,
       TDisplaySegmentType::dstRTF},
      {"atomic results with a PDF open on the results", kER7PreviewAtomic + ER7PreviewPDFOBX(3),
       "ATOMIC,PDF", false, true, 3, TDisplaySegmentType::dstAtomic},
      {"a letter's text with its RTF display opens on the letter",
       kER7PreviewLetterText + ER7PreviewRTFOBX(2), "ATOMIC,RTF", true, false, 2,
       TDisplaySegmentType::dstRTF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TER7MessagePreviewSource source(ER7PreviewMessage(1, c.observations));
    ASSERT_EQ(source.MessageCount(), 1);
    TPreviewMessage message = source.RenderMessage(0);
    EXPECT_EQ(SegmentNames(message), c.segments);
    EXPECT_EQ(message.HasRTF, c.hasRTF);
    EXPECT_EQ(message.HasPDF, c.hasPDF);
    EXPECT_EQ(message.OBXCount, c.obxCount);
    EXPECT_EQ(message.RTFDocument, c.hasRTF ? kER7PreviewLetter : "");
    TPreviewTexts texts = CollectPreviewTexts(message.Segments.get());
    // Stays empty if no segment has the kind the case opens on, so a missing kind shows up as a
    // mismatch with the opening HTML.
    std::string expected;
    for (std::int32_t index = 0; index < message.Segments->GetCount(); ++index) {
      TRef<IDisplaySegment> segment = message.Segments->GetDisplaySegment(index);
      // A failed segment does not raise; its error text takes the place of its HTML. Without this
      // check, a broken rendering could still equal the opening HTML below.
      EXPECT_EQ(segment->GetHTML().find("Unable to render"), std::string::npos);
      if (segment->GetDisplaySegmentType() == c.opensOn) expected = segment->GetHTML();
    }
    EXPECT_EQ(InitialPreviewHTML(message, texts), expected);
  }
}

// The letter as written (its RTF, with italics a free text cannot carry) is what the dialog shows,
// also once it is on screen; the free text's form keeps the blank line.
TEST_F(ER7MessagePreviewTest, ALetterWithItsRTFDisplayStaysOnTheLetter) {
  TER7MessagePreviewSource source(
      ER7PreviewMessage(1, kER7PreviewLetterText + ER7PreviewRTFOBX(2)));
  TMessagePreviewPresenter presenter(source);
  const TPreviewTexts& texts = presenter.Texts();
  ASSERT_FALSE(texts.RTF.empty());
  // One of the two OBX rows counts as text: the FT row does, the ED row with the encoded letter
  // does not.
  EXPECT_EQ(presenter.Message().TextOBXCount, 1);
  EXPECT_EQ(presenter.ShownHTML(), texts.RTF);
  presenter.FirstShown();
  EXPECT_EQ(presenter.ShownHTML(), presenter.Texts().RTF);
  EXPECT_EQ(presenter.Message().RTFDocument, kER7PreviewLetter);
  // The source has two line breaks in a row. The empty line between them is held open by a
  // non-breaking space, so the paragraph gap stays visible.
  EXPECT_NE(texts.Atomic.find("Dear colleague,<br />&nbsp;<br />the results are normal."),
            std::string::npos);
  // The link names the segment by position and by kind. ATOMIC is segment 0 here, and true means
  // the presenter took the link as its own.
  EXPECT_TRUE(presenter.LinkClicked("action=CHANGE_DISPLAY_TYPE&active_message_index=0&"
                                    "display_segment_index=0&display_segment_type=ATOMIC"));
  EXPECT_EQ(presenter.ShownHTML(), texts.Atomic);
}

TEST_F(ER7MessagePreviewTest, APDFLinkOfTheAtomicPageSwitchesToThePDFRendering) {
  TER7MessagePreviewSource source(ER7PreviewMessage(1, kER7PreviewAtomic + ER7PreviewPDFOBX(3)));
  TMessagePreviewPresenter presenter(source);
  const TPreviewTexts& texts = presenter.Texts();
  ASSERT_FALSE(texts.PDF.empty());
  EXPECT_EQ(presenter.ShownHTML(), texts.Atomic);
  // The PDF follows the atomic results in the segment list, so the link carries index 1.
  EXPECT_TRUE(presenter.LinkClicked("action=CHANGE_DISPLAY_TYPE&active_message_index=0&"
                                    "display_segment_index=1&display_segment_type=PDF"));
  EXPECT_EQ(presenter.ShownHTML(), texts.PDF);
}

TEST_F(ER7MessagePreviewTest, ABatchPagesThroughItsMessages) {
  TER7MessagePreviewSource source(ER7PreviewMessage(1, kER7PreviewAtomic) +
                                  ER7PreviewMessage(2, ER7PreviewRTFOBX(1)) +
                                  ER7PreviewMessage(3, kER7PreviewAtomic + ER7PreviewPDFOBX(3)));
  ASSERT_EQ(source.MessageCount(), 3);
  // Rendered out of order on purpose of the check: message 2's letter, then message 3, then back
  // to message 1, so a rendering that kept segments from the one before would be noticed.
  EXPECT_EQ(SegmentNames(source.RenderMessage(1)), "RTF");
  EXPECT_EQ(SegmentNames(source.RenderMessage(2)), "ATOMIC,PDF");
  EXPECT_EQ(SegmentNames(source.RenderMessage(0)), "ATOMIC");

  TMessagePreviewDialog dialog(source);
  // The counter counts from one although messages are indexed from zero: index 0 reads "Message 1
  // of 3".
  EXPECT_EQ(dialog.Counter().text().toStdString(), "Message 1 of 3");
  dialog.Presenter().Next();
  EXPECT_TRUE(dialog.Presenter().Message().HasRTF);
  EXPECT_EQ(dialog.Presenter().ShownHTML(), dialog.Presenter().Texts().RTF);
  // The letter is shown in the page's rich-text panel.
  EXPECT_NE(dialog.Presenter().ShownHTML().find("wptools"), std::string::npos);
  EXPECT_EQ(dialog.Presenter().Message().RTFDocument, kER7PreviewLetter);
}

TEST_F(ER7MessagePreviewTest, TheDialogOverAnER7TextAnswersOKOnly) {
  const std::string batch = ER7PreviewMessage(1, kER7PreviewAtomic) +
                            ER7PreviewMessage(2, ER7PreviewRTFOBX(1));
  struct Case {
    const char* name;
    QDialogButtonBox::StandardButton button;
    bool result;
  };
  const Case cases[] = {
      {"OK", QDialogButtonBox::Ok, true},
      {"Cancel", QDialogButtonBox::Cancel, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string counter;
    // Has to be set up before Execute, which does not return until the dialog is answered. The
    // counter's text is copied out here while the dialog exists, and the cast relies on the next
    // modal widget being the preview dialog.
    AnswerNextModal([&](QWidget& widget) {
      counter = static_cast<TMessagePreviewDialog&>(widget).Counter().text().toStdString();
      widget.findChild<QDialogButtonBox*>()->button(c.button)->click();
    });
    EXPECT_EQ(TMessagePreviewDialog::Execute(nullptr, batch), c.result);
    EXPECT_EQ(counter, "Message 1 of 2");
  }
}

TEST_F(ER7MessagePreviewTest, ASegmentThatFailsShowsTheErrorAndLogsIt) {
  TRef<TLinesLog> log = MakeRef<TLinesLog>();
  // The framework's log outlives this test, so it is pointed at a local log before rendering and
  // set back to null at the end.
  RunningTestFramework().FLog = log;
  // The PDF form's page raises; the atomic form still renders.
  TPreviewPageFactory pages = [] {
    TRef<IHTMLforORX> page = CreateORXHTMLGenerator(TpmsApplication::pmsUnknown);
    return TRef<IHTMLforORX>(MakeRef<TRaisingOnPDFPage>(page));
  };
  TER7MessagePreviewSource source(
      ER7PreviewMessage(1, kER7PreviewAtomic + ER7PreviewPDFOBX(3)), pages);
  TPreviewMessage message = source.RenderMessage(0);
  ASSERT_EQ(SegmentNames(message), "ATOMIC,PDF");
  EXPECT_NE(message.Segments->GetDisplaySegment(0)->GetHTML().find("Sodium"), std::string::npos);
  // The segment keeps its place in the list, and its HTML becomes the exception's message followed
  // by its class name in brackets.
  EXPECT_EQ(message.Segments->GetDisplaySegment(1)->GetHTML(),
            "Unable to render segment due to error: no PDF viewer (EConvertError)");
  // Exactly one error line: the atomic segment, which rendered, logs none under this name.
  EXPECT_EQ(log->CallsWith(llError, "CreateDisplaySegment").size(), 1u);
  RunningTestFramework().FLog = nullptr;
}

}  // namespace
}  // namespace halyard
