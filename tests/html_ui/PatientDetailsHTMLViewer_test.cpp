// The patient details viewer: its defaults, the page it builds for a PID, the hints of the
// page's links, the form's own handler, and design mode.
#include "html_ui/PatientDetailsHTMLViewer.h"

#include <gtest/gtest.h>

#include <QTest>
#include <utility>
#include <vector>

#include "hl7/IPIDGen.h"
#include "html/PersonPagesTestSupport.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

class PatientDetailsViewerTest : public PersonPagesTest {
 protected:
  void SetUp() override {
    PersonPagesTest::SetUp();
    EnsureApplication();
    Viewer = std::make_unique<TPatientDetailsHTMLViewer>();
    Viewer->resize(700, 400);
    Viewer->SetOnHotspotCovered([this](QObject* sender, const std::string& src) {
      Covered.emplace_back(src, Viewer->toolTip().toStdString());
      EXPECT_EQ(sender, Viewer.get());
    });
  }
  void TearDown() override {
    Viewer.reset();
    PersonPagesTest::TearDown();
  }
  static TRef<IPID> Patient() {
    return Segment<IPID>(
        "PID", SegmentWith("PID", 30, {{3, "P1^^^AUTH&1.2.36.1&ISO^MR"}, {5, "SMITH^ANN^^^MS"}}));
  }

  std::unique_ptr<TPatientDetailsHTMLViewer> Viewer;
  // The links the form's handler was called with, and the hint set by then.
  std::vector<std::pair<std::string, std::string>> Covered;
};

TEST_F(PatientDetailsViewerTest, ShowsThePageOfEachPIDWrittenWithItsDefaults) {
  EXPECT_EQ(Viewer->DefaultBackground(), Viewer->palette().color(QPalette::Base));
  EXPECT_EQ(Viewer->frameShape(), QFrame::Box);
  EXPECT_EQ(Viewer->frameShadow(), QFrame::Plain);
  EXPECT_EQ(Viewer->PIDPage(), nullptr);
  const TRef<IPID> pid = Patient();
  Viewer->SetPID(pid);
  EXPECT_NE(Viewer->AllText().find("MS ANN SMITH"), std::string::npos) << Viewer->AllText();
  const IHTMLPage* first = Viewer->PIDPage().get();
  ASSERT_NE(first, nullptr);
  // The same PID again builds a new page.
  Viewer->SetPID(pid);
  EXPECT_NE(Viewer->PIDPage().get(), first);
  Viewer->SelectAll();
  EXPECT_FALSE(Viewer->SelectedText().empty());
}

TEST_F(PatientDetailsViewerTest, APIDThePageCannotShowGivesTheErrorPage) {
  Viewer->SetPID(nullptr);
  ASSERT_NE(Viewer->PIDPage(), nullptr);
  EXPECT_EQ(Viewer->AllText().rfind("Error - ", 0), 0u) << Viewer->AllText();
}

TEST_F(PatientDetailsViewerTest, HintsComeFromTheLinksAndTheFormsHandlerFollows) {
  // Before any PID there is no page: no hint, but the form's handler is still called.
  Viewer->HandleHotspotCovered(Viewer.get(), "https://example.org/before");
  Viewer->SetPID(Patient());
  struct Case {
    std::string Src;
    std::string Hint;
  };
  const Case cases[] = {
      {"https://example.org/record", "https://example.org/record"},
      {"HTTP://example.org/", "HTTP://example.org/"},
      {"hl7://id/P1", ""},
      {"hint=Medical+record%20number", "Medical record number"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Src);
    Viewer->setToolTip("stale");
    Viewer->HandleHotspotCovered(Viewer.get(), c.Src);
    EXPECT_EQ(Viewer->toolTip().toStdString(), c.Hint);
  }
  ASSERT_EQ(Covered.size(), std::size(cases) + 1);
  EXPECT_EQ(Covered[0], std::make_pair(std::string("https://example.org/before"), std::string()));
  for (std::size_t index = 0; index < std::size(cases); ++index)
    EXPECT_EQ(Covered[index + 1], std::make_pair(cases[index].Src, cases[index].Hint));
}

TEST_F(PatientDetailsViewerTest, MovingOverAnIdentifierLinkShowsItsHint) {
  Viewer->show();
  Viewer->SetPID(Patient());
  const THTMLLinkBox* identifier = nullptr;
  for (const THTMLLinkBox& link : Viewer->Document().Links())
    if (link.Href.rfind("hint=", 0) == 0 && link.Href.size() > 5) identifier = &link;
  ASSERT_NE(identifier, nullptr);
  QTest::mouseMove(Viewer->viewport(), identifier->Box.center());
  ASSERT_EQ(Covered.size(), 1u);
  EXPECT_EQ(Covered[0].first, identifier->Href);
  EXPECT_FALSE(Covered[0].second.empty());
  QTest::mouseMove(Viewer->viewport(), QPoint(690, 390));
  ASSERT_EQ(Covered.size(), 2u);
  EXPECT_EQ(Covered[1], std::make_pair(std::string(), std::string()));
}

TEST_F(PatientDetailsViewerTest, InDesignModeNothingLoadsAndNoHintChanges) {
  Viewer->SetDesignMode(true);
  Viewer->SetPID(Patient());
  EXPECT_EQ(Viewer->PIDPage(), nullptr);
  EXPECT_EQ(Viewer->AllText(), "");
  Viewer->setToolTip("kept");
  Viewer->HandleHotspotCovered(Viewer.get(), "https://example.org/");
  EXPECT_EQ(Viewer->toolTip().toStdString(), "kept");
  EXPECT_TRUE(Covered.empty());
}

}  // namespace
}  // namespace halyard
