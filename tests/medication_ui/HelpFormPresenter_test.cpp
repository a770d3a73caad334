// The help window's page settings, first size and image service, offscreen, with images fetched
// from the fake drug server and handed back late.
#include "medication_ui/HelpFormPresenter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "HelpFormTestSupport.h"
#include "hl7client/lookups/HL7ImageProducers.h"
#include "html/seams/UMedicationHTMLAdapterCorrish.h"
#include "htmlview_ui/HTMLView.h"
#include "medication/RegisterMedication.h"
#include "medication/ebHTMLMIMSAbbreviated.h"
#include "medication/ebHTMLMIMSCMI.h"
#include "medication/ebHTMLMIMSReport.h"
#include "medication/dmMimsIntf.h"
#include "medication/MimsReplyRows.h"
#include <QTest>
#include "core/StrCase.h"
#include "ebobj/ebFrameUtil.h"
#include "history_ui/pages/AllergyInteractionsIntf.h"
#include "history_ui/pages/fraAllergyList.h"
#include "hl7/IAL1Gen.h"
#include "hl7/model/Allergies.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7Contrns.h"
#include "medication/URxPackList.h"
#include "medication/ebQDInteractions.h"
#include "medication_ui/RegisterMedicationUI.h"
#include "medication_ui/ebHelpForm.h"
#include "terminology_ui/DrugConceptCombos.h"
#include "ui/UiTestSupport.h"
#include "ui/placement/ScreenRule.h"

namespace halyard {
namespace {

TEST(HelpFormPresenter, TheFirstSizeFollowsTheScreenUnlessBothSidesAreGiven) {
  const QRect screen(0, 0, 1280, 1024);
  const QRect current(40, 50, 476, 378);
  struct Case {
    int height, width;
    bool centre;
    QRect expected;
  };
  const Case cases[] = {
      {0, 600, true, QRect(160, 128, 960, 768)},
      {500, 0, true, QRect(160, 128, 960, 768)},
      {0, 0, false, QRect(40, 50, 960, 768)},
      {300, 500, true, QRect(40, 50, 500, 300)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(THelpFormPresenter::InitialGeometry(c.height, c.width, screen, c.centre, current),
              c.expected)
        << c.height << "x" << c.width;
  }
}

TEST(HelpFormPresenter, TheFirstLineSetsCaptionAndSize) {
  struct Case {
    const char* html;
    const char* caption;
    int height, width;
  };
  const Case cases[] = {
      {"<caption>Drug facts</caption><formheight>400</formheight>\n<p>x</p>", "Drug facts", 400,
       300},
      {"<formwidth>w=-20px</formwidth>", "Old", 200, -20},
      {"<formheight></formheight><formwidth>wide", "Old", 200, 300},
      {"<Caption>Other case</Caption>caption", "", 200, 300},
      {"<p>no settings</p>\n<caption>second line</caption>", "Old", 200, 300},
  };
  for (const Case& c : cases) {
    THelpPageSettings settings{"Old", 200, 300};
    THelpFormPresenter::ApplyPageSettings(c.html, settings);
    EXPECT_EQ(settings.Caption, c.caption) << c.html;
    EXPECT_EQ(settings.Height, c.height) << c.html;
    EXPECT_EQ(settings.Width, c.width) << c.html;
  }
}

class HelpFormImagesTest : public TDrugServerTest {
 protected:
  void SetUp() override {
    TDrugServerTest::SetUp();
    Presenter.SetImageSink([this](const std::string& name, const QByteArray& bytes) {
      Arrived.emplace_back(name, bytes);
    });
    Presenter.ImageCache().Clear();
  }
  TRef<TLateRequests> Requests = MakeRef<TLateRequests>();
  THelpFormPresenter Presenter{Requests};
  std::vector<std::pair<std::string, QByteArray>> Arrived;
};

TEST_F(HelpFormImagesTest, TheLogoNeedsNoRequest) {
  const std::optional<QByteArray> logo = Presenter.Image(kMimsLogoPlaceholder);
  ASSERT_TRUE(logo);
  EXPECT_TRUE(logo->startsWith("GIF8"));
  EXPECT_TRUE(Requests->Started.empty());
  EXPECT_EQ(Server.TotalRequests(), 0);
}

TEST_F(HelpFormImagesTest, AMissingImageIsAskedForOnceStoredAndShown) {
  struct Case {
    const char* name;
    const char* type;
    const char* stored;
  };
  const Case cases[] = {
      {"mims_X0123.gif", "TABLE", "TX0123.gif"},
      {"mims_T0456.gif", "IMAGE", "IT0456.gif"},
  };
  for (const Case& c : cases) {
    Arrived.clear();
    EXPECT_FALSE(Presenter.Image(c.name)) << c.name;
    ASSERT_EQ(Requests->Started.size(), 1u) << c.name;
    const auto image = Supports<IMims_Image>(Requests->Started.front().second);
    EXPECT_EQ(Requests->Started.front().first, kMimsImageToken);
    EXPECT_EQ(image->GetImageType(), c.type);
    EXPECT_EQ(image->GetImageName(), std::string(c.name).substr(5));
    Requests->Deliver();
    ASSERT_EQ(Arrived.size(), 1u) << c.name;
    EXPECT_EQ(Arrived.front().first, c.name);
    EXPECT_TRUE(Arrived.front().second.startsWith("GIF8") ||
                Arrived.front().second.startsWith("\x89PNG"));
    TMimsBytes stored;
    EXPECT_TRUE(MimsDiskCache().GetMimsImage(c.stored, stored)) << c.stored;
    // Shown from the cache from now on, without a request.
    EXPECT_TRUE(Presenter.Image(c.name));
    EXPECT_TRUE(Requests->Started.empty());
  }
}

TEST_F(HelpFormImagesTest, AnUnknownImageTypeIsLoggedAndDropped) {
  auto odd = MakeRef<TOddTypeProducer>("X1", "TABLE");
  odd->ExecuteInCallingThread(nullptr);
  ASSERT_TRUE(odd->GetSuccess());
  EXPECT_NO_THROW(Presenter.ExecutionObjectback(kMimsImageToken, odd));
  EXPECT_TRUE(Arrived.empty());
  EXPECT_FALSE(Log->LinesWith("Unknown MIMS image type \"SKETCH\".").empty());
  TMimsBytes stored;
  EXPECT_FALSE(MimsDiskCache().GetMimsImage("TX1", stored));
}

TEST_F(HelpFormImagesTest, NothingLiveOfADrugPageReachesTheViewer) {
  EnsureApplication();
  auto page = MakeRef<TebHTMLForMIMSCMI>();
  page->SetTitle("Testol<script>alert(1)</script>");
  page->SetMIMSMessage(CreateMimsAccess(
      kMimsReplyHead + "RDT|CMI|C1|html|" +
      testnet::TFakeDrugServer::Base64(
          "<p onclick=\"steal()\">Leaflet</p><script>steal()</script>") +
      "\r"));
  const std::string html = page->RenderHTML(nullptr);
  ASSERT_NE(html.find("onclick"), std::string::npos) << "the leaflet is kept as it came";
  THelpForm form(nullptr, Requests);
  form.LoadHTML(html);
  const std::string shown = form.View()->SaveToString(TWebBrowserSaveStyle::wbsAll);
  EXPECT_NE(shown.find("Leaflet"), std::string::npos);
  EXPECT_EQ(shown.find("onclick"), std::string::npos);
  EXPECT_EQ(shown.find("<script"), std::string::npos);
  EXPECT_EQ(shown.find("steal()"), std::string::npos);

  // A product name is written into the abbreviated page as the database gives it.
  auto brief = MakeRef<TebHTMLForMIMSAbbreviated>(MakeRef<TMedicationHTMLAdapterCorrish>());
  brief->SetMIMSMessage(
      CreateMimsAccess(kMimsReplyHead + MimsRow("PRODDAT", {{"prodcode", "P1"},
                                                            {"product", "Testol<script>steal()</script>"}}))
          ->GetMIMS_ABBREV_DRUG());
  const std::string briefHTML = brief->RenderHTML(nullptr);
  ASSERT_NE(briefHTML.find("<SCRIPT>STEAL()"), std::string::npos) << "upper-cased, kept as markup";
  form.LoadHTML(briefHTML);
  const std::string briefShown =
      LowerCase(form.View()->SaveToString(TWebBrowserSaveStyle::wbsAll));
  EXPECT_NE(briefShown.find("testol"), std::string::npos);
  EXPECT_EQ(briefShown.find("<script"), std::string::npos);
  EXPECT_EQ(briefShown.find("steal()"), std::string::npos);
}

TEST_F(HelpFormImagesTest, EscapeClosesWithOkAndDeveloperCopyOnlyInDeveloperMode) {
  EnsureApplication();
  THelpForm form(nullptr, Requests);
  form.SetHTML("<caption>Facts</caption><formheight>400</formheight><p>x</p>");
  EXPECT_EQ(form.windowTitle(), "Facts");
  EXPECT_EQ(form.height(), 400);
  EXPECT_EQ(form.DevModeButton()->isVisibleTo(&form), IsDeveloperMode());
  EXPECT_EQ(form.DevModeButton()->text().toStdString(), kDevModeCopyCaption);
  form.show();
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(HelpFormImagesTest, TheAllergyListsFullReportOpensInTheHelpWindow) {
  EnsureApplication();
  RegisterMedicationUI();
  struct TShown {
    std::string Caption, Text;
    QSize Size;
    bool Buttons = false;
    QWindow* Owner = nullptr;
    QRect Geometry;
  } shown;
  // The window that asks: a list on a form of its own, as the record holds its allergies.
  QDialog record;
  record.setGeometry(120, 90, 640, 480);
  auto* asker = new QWidget(&record);
  record.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&record));
  TModalWatch<THelpForm> watch([&](THelpForm& form) {
    shown = {form.windowTitle().toStdString(), form.View()->AllText(), form.size(),
             form.findChild<QDialogButtonBox*>()->isVisible(),
             form.windowHandle() ? form.windowHandle()->transientParent() : nullptr,
             form.geometry()};
    form.accept();
  }, std::chrono::milliseconds(5000));
  ShowInteractionsHTML(kInteractionsCaption, "<p>Amoxil 500 mg capsules - Penicillin</p>", asker);
  SetInteractionsHTMLWindow(nullptr);
  SetInteractionsDisplayFactory(nullptr);
  SetDrugConceptComboFactory(nullptr);
  SetAllergyInteractionCheckerFactory(nullptr);
  ASSERT_TRUE(watch.Seen()) << "no help window came up";
  EXPECT_EQ(shown.Caption, "MIMS Interactions");
  EXPECT_NE(shown.Text.find("Amoxil 500 mg capsules - Penicillin"), std::string::npos);
  // The list's 800 by 600, within the screen with the frame's room.
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(shown.Size,
            QSize(800, 600).boundedTo(area.size() - QSize(kWindowFrameRoom, kWindowFrameRoom)));
  EXPECT_TRUE(shown.Buttons);
  // It belongs to the window that asked (so that it stays above it, also above a main window
  // kept on top) and opens centred over it.
  EXPECT_EQ(shown.Owner, record.windowHandle());
  EXPECT_TRUE(record.geometry().contains(shown.Geometry.center()))
      << shown.Geometry.x() << "," << shown.Geometry.y() << " over " << record.geometry().x()
      << "," << record.geometry().y();
}

}  // namespace
TEST_F(HelpFormImagesTest, TheAllergyListChecksAgainstTheDrugDatabase) {
  EnsureApplication();
  RegisterMedicationUI();
  const TAllergyInteractionCheckerFactory factory = AllergyInteractionCheckerFactory();
  SetInteractionsHTMLWindow(nullptr);
  SetInteractionsDisplayFactory(nullptr);
  SetDrugConceptComboFactory(nullptr);
  SetAllergyInteractionCheckerFactory(nullptr);
  ASSERT_TRUE(factory) << "the allergy list would never check";
  const TRef<TRxPackList> packs = TRxPackList::FromJSON(
      R"({"Packs":[{"Id":1,"Description":"Zorvatin 10 mg","TermType":"PK","Mappings":[)"
      R"({"SourceId":1,"SourceType":1,"CodeType":"PK","CodedValue":"610:1:1"}]}]})");
  TRef<IQDAllergies> allergies = MakeRef<TebAllergies>();
  TRef<IAL1> al1 = Supports<IAL1>(THL7ComboBase::SegmentHolder("AL1"));
  al1->setAllergy_Code_Mnemonic_Description(
      MakeRef<TDefaultCE>("M7", "Morbicillin", "MIMS_DRUG", "", "", ""));
  allergies->AddAL1(al1);
  Server.SetRows(kAllergyInteractionQuery,
                 "RDT|MIMS_ALLERGY_INTERACTIONS|610\\S\\1\\S\\1|M7\\S\\Morbicillin\\S\\MIMS_DRUG|"
                 "cross-sensitivity\r");
  const TRef<IAllergyInteractionChecker> checker =
      factory(TRef<IInterface>(TRef<IRxPackList>(packs)), nullptr, allergies);
  ASSERT_TRUE(checker);
  EXPECT_EQ(checker->Execute(), 1);
  EXPECT_EQ(Server.Requests(kAllergyInteractionQuery), 1);
  ASSERT_EQ(checker->GetInteractionsList().Count(), 1);
  EXPECT_EQ(checker->GetInteractionsList()[0], "Zorvatin 10 mg - Morbicillin");
}

}  // namespace halyard
