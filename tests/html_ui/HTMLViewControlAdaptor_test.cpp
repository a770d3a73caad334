// The viewer's control adaptor: loading from strings, streams and files, saving in each style,
// what it refuses, and a submitted form as a page event.
#include "html_ui/HTMLViewControlAdaptor.h"

#include <gtest/gtest.h>

#include <QTest>

#include "core/Exception.h"
#include "core/Streams.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

const char* const kAdaptorPage = "<html><body><p>Shown <b>text</b></p></body></html>";

// Makes the application before any widget of the fixture.
struct TAdaptorApplication {
  TAdaptorApplication() { EnsureApplication(); }
};

struct TAdaptorFixture : TAdaptorApplication {
  THTMLView View;
  THTMLViewControlAdaptor Adaptor{View};
  TAdaptorFixture() { View.resize(400, 300); }
};

TEST(HTMLViewControlAdaptorTest, SavesWhatItLoadedInEveryStyleThroughEveryPath) {
  TAdaptorFixture fixture;
  THTMLViewControlAdaptor& adaptor = fixture.Adaptor;
  ScopedFolder folder("adaptor");
  struct Case {
    TWebBrowserSaveStyle Style;
    std::string Saved;
  };
  const Case cases[] = {
      {TWebBrowserSaveStyle::wbsBodyHTML, "<p>Shown <b>text</b></p>"},
      {TWebBrowserSaveStyle::wbsBodyText, "Shown text"},
  };
  // The stream is read from its position: the bytes before it are not part of the page.
  TStringStream stream("ignored" + std::string(kAdaptorPage));
  stream.Seek(7, TSeekOrigin::soBeginning);
  adaptor.LoadFromStream(stream);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Style));
    EXPECT_EQ(adaptor.SaveToString(c.Style), c.Saved);
    TStringStream saved;
    adaptor.SaveToStream(saved, c.Style);
    EXPECT_EQ(saved.DataString(), c.Saved);
    const std::string file = folder.File("saved.html");
    adaptor.SaveToFile(file, c.Style);
    EXPECT_EQ(ReadFileToString(file), c.Saved);
  }
  // A whole save loads back to the same page.
  const std::string whole = folder.File("whole.html");
  adaptor.SaveToFile(whole, TWebBrowserSaveStyle::wbsAll);
  adaptor.LoadFromString("<p>other</p>");
  adaptor.LoadFromFile(whole);
  EXPECT_EQ(adaptor.SaveToString(TWebBrowserSaveStyle::wbsBodyText), "Shown text");
}

TEST(HTMLViewControlAdaptorTest, AMissingFileKeepsTheShownPage) {
  TAdaptorFixture fixture;
  THTMLViewControlAdaptor& adaptor = fixture.Adaptor;
  ScopedFolder folder("adaptor");
  adaptor.LoadFromString(kAdaptorPage);
  const std::string missing = folder.File("missing.html");
  EXPECT_FALSE(adaptor.NavigateToLocalFile(missing));
  EXPECT_THROW(adaptor.LoadFromFile(missing), EFOpenError);
  EXPECT_EQ(adaptor.SaveToString(TWebBrowserSaveStyle::wbsBodyText), "Shown text");
  EXPECT_TRUE(adaptor.NavigateToLocalFile(folder.Write("next.html", "<p>next page</p>")));
  EXPECT_EQ(adaptor.SaveToString(TWebBrowserSaveStyle::wbsBodyText), "next page");
}

TEST(HTMLViewControlAdaptorTest, RunsNoScriptAndRefusesWhatTheViewCannotDo) {
  TAdaptorFixture fixture;
  THTMLViewControlAdaptor& adaptor = fixture.Adaptor;
  adaptor.LoadFromString(kAdaptorPage);
  EXPECT_FALSE(adaptor.ExecuteJavaScript("document.body.innerHTML = 'x'"));
  TMessage message;
  bool handled = true;
  adaptor.HandleKeyEvent(message, handled);
  EXPECT_FALSE(handled);
  const std::function<void()> refused[] = {
      [&adaptor] { adaptor.NavigateToURL("https://example.org/"); },
      [&adaptor] { adaptor.NavigateToResource("module", "PAGE", "HTML"); },
      [&adaptor] { adaptor.NavigateToResource(TModuleHandle{1}, "PAGE", "HTML"); },
      [&adaptor] { adaptor.Print(); },
      [&adaptor] { adaptor.PrintDialog(); },
      [&adaptor] { adaptor.PrintPreview(); },
      [&adaptor] { adaptor.PageSetup(); },
  };
  for (const auto& call : refused) EXPECT_THROW(call(), ENotSupportedException);
  EXPECT_EQ(adaptor.SaveToString(TWebBrowserSaveStyle::wbsBodyText), "Shown text");
}

TEST(HTMLViewControlAdaptorTest, ZoomsTheViewWithinItsRange) {
  TAdaptorFixture fixture;
  struct Case {
    std::uint8_t Asked;
    int Held;
  };
  const Case cases[] = {{150, 150}, {5, 10}, {255, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Asked);
    fixture.Adaptor.SetZoom(c.Asked);
    EXPECT_EQ(fixture.View.Zoom(), c.Held);
  }
}

TEST(HTMLViewControlAdaptorTest, ASubmittedFormBecomesAPageEventWithItsFields) {
  TAdaptorFixture fixture;
  THTMLView& view = fixture.View;
  view.show();
  view.SetHTML(
      "<form action='action=SAVE_NOTES' method='post' target='_self' enctype='text/plain'>"
      "<input type=hidden name=id value=17><input name=note value='as is'>"
      "<input type=submit name=go value=Save></form>");
  std::vector<TRef<THTMLPageEvent>> events;
  view.SetFormHandler([&events, &fixture](const THTMLFormSubmission& form) {
    events.push_back(MakeFormSubmissionEvent(&fixture.Adaptor, nullptr, form));
  });
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.ControlState(2).Box.center());
  ASSERT_EQ(events.size(), 1u);
  THTMLPageEvent& event = *events[0];
  EXPECT_EQ(event.GetAction(), "action=SAVE_NOTES");
  EXPECT_EQ(event.GetMethod(), "post");
  EXPECT_EQ(event.GetTarget(), "_self");
  EXPECT_EQ(event.GetEncType(), "text/plain");
  EXPECT_EQ(event.GetFormVars().Text(), "id=17\r\nnote=as is\r\ngo=Save\r\n");
  EXPECT_EQ(event.GetFormVars().Values("note"), "as is");
  EXPECT_EQ(event.GetHTMLViewer(), &fixture.Adaptor);
  EXPECT_FALSE(event.MSViewer());
  EXPECT_EQ(event.ORXByName("Inbox"), nullptr);
}

}  // namespace
}  // namespace halyard
