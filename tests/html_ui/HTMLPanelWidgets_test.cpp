// The panels' widgets: which widget each kind of panel gets, what each shows, and what stands in
// their place when the document cannot be shown.
#include "html_ui/HTMLPanelWidgets.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <memory>

#include "core/Streams.h"
#include "html/seams/PDFDocumentStoreIntf.h"
#include "html_ui/HTMLUITestSupport.h"
#include "html_ui/RTFMeasurement.h"
#include "support/ScopedFolder.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// Only name and source are filled in, the two values the tests vary; the rest of the box keeps its
// defaults.
THTMLPanelBox PanelOf(const std::string& name, const std::string& src) {
  THTMLPanelBox panel;
  panel.Name = name;
  panel.Src = src;
  return panel;
}

// Makes the application before the fixture's widgets.
struct TPanelApplication {
  TPanelApplication() { EnsureApplication(); }
};

// A base class is constructed before the members, so the application already exists when the
// Parent widget is made. Turning it into a member declared after Parent would break that.
struct TPanelFixture : TPanelApplication {
  ScopedFolder Folder{"panels"};
  TRef<TMemoryPDFDocumentStore> Store = MakeRef<TMemoryPDFDocumentStore>();
  THTMLPanelSources Sources;
  QWidget Parent;
  TPanelFixture() {
    Sources.RTFText = TestRTFLetter(3);
    Sources.HTMLFolder = Folder.Path();
    Sources.PDFStore = Store;
    TStringStream pdf(TestPDFDocument(2));
    Store->AddDocumentStream("report.pdf", pdf);
    // It opens like a PDF, and the store takes it without complaint, so the failure comes up when
    // the panel reads the document.
    TStringStream broken("%PDF-1.4 this is no document");
    Store->AddDocumentStream("broken.pdf", broken);
    Folder.Write("page.html", "<p>Nested page</p>");
  }
  // The result has both a Qt parent and a unique_ptr. That does not delete it twice: a widget
  // destroyed first takes itself off its parent's list, and the tests' pointers go before the
  // fixture does.
  std::unique_ptr<QWidget> Make(const std::string& name, const std::string& src) {
    return std::unique_ptr<QWidget>(CreateHTMLPanelWidget(PanelOf(name, src), Sources, &Parent));
  }
};

TEST(HTMLPanelWidgetsTest, EachKindOfPanelGetsItsWidget) {
  TPanelFixture fixture;
  std::unique_ptr<QWidget> rtf = fixture.Make("wptools", "letter");
  // The cast gives null both for a missing widget and for one of another class, so the assertion
  // below covers the two together.
  auto* rtfView = qobject_cast<TRTFPanelView*>(rtf.get());
  ASSERT_NE(rtfView, nullptr);
  EXPECT_TRUE(rtfView->isReadOnly());
  EXPECT_EQ(rtfView->toPlainText().toStdString(),
            "Paragraph 1 of the discharge letter\nParagraph 2 of the discharge letter\n"
            "Paragraph 3 of the discharge letter\n");

  std::unique_ptr<QWidget> pdf = fixture.Make("pdfview", "report.pdf");
  auto* pdfView = qobject_cast<TPDFPanelView*>(pdf.get());
  ASSERT_NE(pdfView, nullptr);
  ASSERT_NE(pdfView->document(), nullptr);
  EXPECT_EQ(pdfView->document()->pageCount(), 2);

  std::unique_ptr<QWidget> html = fixture.Make("htmlfull", "page.html");
  auto* htmlView = qobject_cast<THTMLView*>(html.get());
  ASSERT_NE(htmlView, nullptr);
  EXPECT_EQ(htmlView->AllText(), "Nested page");

  // An unknown panel name yields no widget at all, unlike a known kind whose document is missing,
  // which yields a label with a notice.
  EXPECT_EQ(fixture.Make("xfdfview", "form.xfdf"), nullptr);
  EXPECT_EQ(fixture.Make("other", "x"), nullptr);
}

TEST(HTMLPanelWidgetsTest, TheRTFViewIsAsTallAsTheMeasurementSays) {
  TPanelFixture fixture;
  fixture.Sources.RTFText = TestRTFLetter(12);
  std::unique_ptr<QWidget> widget = fixture.Make("wptools", "letter");
  auto* view = qobject_cast<TRTFPanelView*>(widget.get());
  ASSERT_NE(view, nullptr);
  // The same view is resized from wide to narrow, so a height kept from the first width would fail
  // at 400.
  for (int width : {700, 400}) {
    SCOPED_TRACE(width);
    // The height of 100 is arbitrary: the hint takes its width from the view and its height from
    // the measurement.
    view->resize(width, 100);
    TRTFMeasurement measurement;
    measurement.SetActualDisplayWidth(width);
    // A new stream for each width, since measuring reads from it and a used one might no longer
    // stand at its start.
    TStringStream rtf(fixture.Sources.RTFText);
    EXPECT_EQ(view->sizeHint(), QSize(width, measurement.GetRTFHeightMeasurement(rtf)));
  }
}

TEST(HTMLPanelWidgetsTest, WhatCannotBeShownIsSaidInThePanel) {
  TPanelFixture fixture;
  fixture.Folder.Write("secret.html", "<p>outside</p>");
  struct Case {
    std::string Name;
    std::string Src;
    std::string RTF;
    std::string Notice;
  };
  const std::string letter = TestRTFLetter(1);
  // The full path to page.html is refused although that file exists and its plain name works, so
  // the form of the name matters and not just whether a file is there. An empty source gets the
  // same kind of notice rather than no widget.
  const Case cases[] = {
      {"wptools", "letter", "plain text", "The RTF document cannot be shown: Not an RTF document"},
      {"pdfview", "missing.pdf", letter, "The PDF document \"missing.pdf\" is not available"},
      {"pdfview", "broken.pdf", letter, "The PDF document \"broken.pdf\" cannot be read"},
      {"htmlfull", "missing.html", letter, "The page \"missing.html\" is not available"},
      {"htmlfull", "../panels/page.html", letter,
       "The page \"../panels/page.html\" is not available"},
      {"htmlfull", fixture.Folder.File("page.html"), letter,
       "The page \"" + fixture.Folder.File("page.html") + "\" is not available"},
      {"htmlfull", "..", letter, "The page \"..\" is not available"},
      {"htmlfull", "", letter, "The page \"\" is not available"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name + " " + c.Src);
    fixture.Sources.RTFText = c.RTF;
    std::unique_ptr<QWidget> widget = fixture.Make(c.Name, c.Src);
    auto* label = qobject_cast<QLabel*>(widget.get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text().toStdString(), c.Notice);
  }
  // Without a folder no page is read, not even one by a plain name.
  fixture.Sources.HTMLFolder.clear();
  EXPECT_NE(qobject_cast<QLabel*>(fixture.Make("htmlfull", "page.html").get()), nullptr);
}

TEST(HTMLPanelWidgetsTest, TheViewerPutsThemWhereThePageHasItsPanels) {
  TPanelFixture fixture;
  THTMLView view;
  view.resize(800, 600);
  // The factory holds the fixture by reference, so the fixture is declared before the view and
  // outlives it.
  view.SetPanelFactory([&fixture](const THTMLPanelBox& panel, QWidget* parent) {
    return CreateHTMLPanelWidget(panel, fixture.Sources, parent);
  });
  // A child widget counts as visible only when its parents are shown, so the isVisible check at
  // the end depends on this call.
  view.show();
  view.SetHTML(
      "<p>Letter</p><panel name='wptools' src='letter' width='700' height='120'></panel>"
      "<panel name='pdfview' src='report.pdf' width='100%' height='300'></panel>");
  // Panels are numbered in page order: the RTF panel is 0 and the PDF panel 1.
  ASSERT_NE(qobject_cast<TRTFPanelView*>(view.PanelWidget(0)), nullptr);
  ASSERT_NE(qobject_cast<TPDFPanelView*>(view.PanelWidget(1)), nullptr);
  EXPECT_EQ(view.PanelWidget(0)->size(), QSize(700, 120));
  // Only the height is fixed for this panel; its width is 100% and so depends on the room the view
  // has.
  EXPECT_EQ(view.PanelWidget(1)->height(), 300);
  EXPECT_TRUE(view.PanelWidget(1)->isVisible());
}

}  // namespace
}  // namespace halyard
