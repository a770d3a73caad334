// The help service and its form: what is fetched and shown, failures shown instead of raised, and
// the viewer that loads nothing from the network.
#include "ui/ebHTMLHelp.h"

#include <gtest/gtest.h>

#include <QTextDocument>
#include <QUrl>

#include "UiTestSupport.h"
#include "core/Exception.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "ui/ebHelpForm.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

// A help form that keeps the page it was given and closes at once.
class TRecordingHelpForm : public TebHelpForm {
 public:
  explicit TRecordingHelpForm(std::vector<std::string>* pages) : FPages(pages) {}
  void SetHTML(TStream& stream) override {
    std::string bytes(static_cast<std::size_t>(stream.Size()), '\0');
    stream.SetPosition(0);
    stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    FPages->push_back(bytes);
  }
  int exec() override { return mrOk; }

 private:
  std::vector<std::string>* FPages;
};

struct TFetch {
  std::string Url;
  THL7MessageType Type;
};

class HelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    SetHelpFormFactory([this] { return std::make_unique<TRecordingHelpForm>(&FPages); });
    SetGetUnspecifiedData([this](const std::string& url, TStream& out, std::string& contentType,
                                 THL7MessageType type) {
      FFetches.push_back({url, type});
      if (!FFailure.empty()) throw EConvertError(FFailure);
      out.WriteBuffer(FServed.data(), static_cast<std::int64_t>(FServed.size()));
      contentType = "text/html";
    });
    FFolder = MakeTestFolder("help");
  }
  void TearDown() override {
    SetHelpFormFactory(nullptr);
    SetGetUnspecifiedData(nullptr);
    fs::remove_all(FFolder);
  }

  std::vector<std::string> FPages;
  std::vector<TFetch> FFetches;
  std::string FServed = "<h1>Referrals</h1>";
  std::string FFailure;
  fs::path FFolder;
  TMessageBoxCapture FBoxes;
};

TEST_F(HelpTest, ShowsTheFetchedPageOrSaysNoHelpIsAvailable) {
  TebHTMLHelp help;
  const std::string topic = (FFolder / "referrals.htm").string();
  WriteStringToFile(topic, "local copy");

  help.ShowHTMLHelp(topic);
  ASSERT_EQ(FFetches.size(), 1u);
  EXPECT_EQ(FFetches[0].Url, topic);
  EXPECT_EQ(FFetches[0].Type, THL7MessageType::mtMASTER);
  ASSERT_EQ(FPages.size(), 1u);
  EXPECT_EQ(FPages[0], "<h1>Referrals</h1>");

  const std::string noHelp =
      "<CENTER><H1>No Help Available</H1>\rSorry, but no help is available for this topic";
  help.ShowHTMLHelp((FFolder / "missing.htm").string());
  EXPECT_EQ(FFetches.size(), 1u);
  ASSERT_EQ(FPages.size(), 2u);
  EXPECT_EQ(FPages[1], noHelp);

  FServed.clear();
  help.ShowHTMLHelp(topic);
  ASSERT_EQ(FPages.size(), 3u);
  EXPECT_EQ(FPages[2], noHelp);
  EXPECT_TRUE(FBoxes.Shown().empty());
}

TEST_F(HelpTest, FailuresAreShownNotRaised) {
  TebHTMLHelp help;
  const std::string topic = (FFolder / "referrals.htm").string();
  WriteStringToFile(topic, "local copy");
  FFailure = "server said no";

  EXPECT_NO_THROW(help.ShowHTMLHelp(topic));
  TMemoryStream image;
  EXPECT_NO_THROW(help.LoadImage("logo.png", image));
  EXPECT_TRUE(FPages.empty());
  ASSERT_EQ(FBoxes.Shown().size(), 2u);
  EXPECT_EQ(FBoxes.Shown()[0].first, TMsgDlgType::mtError);
  EXPECT_EQ(FBoxes.Shown()[0].second,
            "Unable to display Help - Application Error:\nEConvertError:server said no");
  EXPECT_EQ(FBoxes.Shown()[1].second,
            "Unable to Load Image - Application Error:\nEConvertError:server said no");

  SetGetUnspecifiedData(nullptr);
  help.ShowHTMLHelp(topic);
  ASSERT_EQ(FBoxes.Shown().size(), 3u);
  EXPECT_EQ(FBoxes.Shown()[2].second,
            "Unable to display Help - Application Error:\nException:No HL7 client is available "
            "to fetch data");
}

TEST_F(HelpTest, LocalPagesAndImages) {
  TebHTMLHelp help;
  TStringList page;
  page.Add("<p>First</p>");
  page.Add("<p>Second</p>");
  help.ShowLocalHTML(&page);
  ASSERT_EQ(FPages.size(), 1u);
  EXPECT_EQ(FPages[0], "<p>First</p>\r\n<p>Second</p>\r\n");
  EXPECT_THROW(help.ShowLocalHTML(nullptr), EAssertionFailed);

  TMemoryStream image;
  help.LoadImage("logo.png", image);
  EXPECT_EQ(image.Size(), static_cast<std::int64_t>(FServed.size()));
  EXPECT_EQ(FFetches.back().Url, "logo.png");
}

TEST_F(HelpTest, RealHelpFormOpensOffscreen) {
  SetHelpFormFactory(nullptr);
  TebHTMLHelp help;
  TStringList page;
  page.Add("<h1>Sending a referral</h1><p>Caf\xC3\xA9 hours</p>");
  std::string shown;
  AnswerNextModal([&shown](QWidget& dialog) {
    auto* form = qobject_cast<TebHelpForm*>(&dialog);
    ASSERT_NE(form, nullptr);
    shown = form->Viewer()->toPlainText().toStdString();
    EXPECT_FALSE(form->Viewer()->openExternalLinks());
    EXPECT_FALSE(form->Viewer()->openLinks());
    form->accept();
  });
  help.ShowLocalHTML(&page);
  EXPECT_NE(shown.find("Sending a referral"), std::string::npos);
  EXPECT_NE(shown.find("Caf\xC3\xA9 hours"), std::string::npos);
  EXPECT_TRUE(FBoxes.Shown().empty());
}

TEST_F(HelpTest, ViewerLoadsOnlyLocalResources) {
  struct Case {
    const char* url;
    bool local;
  };
  const Case cases[] = {
      {"images/logo.png", true},
      {"file:///usr/share/doc/x.png", true},
      {"qrc:/help/logo.png", true},
      {"http://127.0.0.1/tracker.png", false},
      {"https://127.0.0.1/script.js", false},
      {"ftp://127.0.0.1/file", false},
      {"HTTP://127.0.0.1/x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(IsLocalResourceUrl(QUrl(c.url)), c.local);
  }

  const std::string picture = (FFolder / "dot.txt").string();
  WriteStringToFile(picture, "local bytes");
  THelpBrowser browser;
  EXPECT_FALSE(
      browser.loadResource(QTextDocument::ImageResource, QUrl("http://127.0.0.1/x.png")).isValid());
  EXPECT_TRUE(browser
                  .loadResource(QTextDocument::HtmlResource,
                                QUrl::fromLocalFile(QString::fromStdString(picture)))
                  .isValid());
}

TEST_F(HelpTest, PageBytesAreDecodedByMarkOrAsUtf8OrAnsi) {
  struct Case {
    std::string bytes;
    QString text;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", QString::fromUtf8("caf\xC3\xA9")},
      {"caf\xE9", QString::fromUtf8("caf\xC3\xA9")},
      {"\xEF\xBB\xBFmarked", "marked"},
      {std::string("\xFF\xFEh\0i\0", 6), "hi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(DecodeHelpHTML(c.bytes), c.text);
  }
}

}  // namespace
}  // namespace halyard
