// The provider look-up and preview components against the loopback server: quiet look-ups with
// none and several matches, the product rules, the clipboard after a chosen record, retrieval by
// provider number, and what the preview's text label shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <memory>

#include "dialogs_ui/StaffLookupTestSupport.h"
#include "dialogs_ui/lookups/HL7StaffLookup.h"
#include "dialogs_ui/lookups/frmStaffLookup.h"
#include "dialogs_ui/lookups/frmStaffPreview.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/ISTFGen.h"
#include "hl7/model/HL7SegmentViews.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

const TStaffFixtureRecord kComponentFirst{.Family = "Jones",
                                          .Given = "Ann",
                                          .ProviderNumber = "0001234W",
                                          .JobTitle = "GP",
                                          .Practice = "Harbour"};
const TStaffFixtureRecord kComponentSecond{.Family = "Jones",
                                           .Given = "Bea",
                                           .ProviderNumber = "0004567F",
                                           .JobTitle = "GP",
                                           .Practice = "Bay"};

class StaffComponentTest : public TStaffLoopbackTest {
 protected:
  void TearDown() override {
    SetStaffProductKinds({});
    TStaffLoopbackTest::TearDown();
  }
  std::string QRD(int request) {
    const std::vector<std::string> bodies = MFQBodies();
    return request < static_cast<int>(bodies.size()) ? StaffFixtureSegment(bodies[request], "QRD")
                                                     : std::string();
  }
};

TEST_F(StaffComponentTest, AQuietLookUpWithoutMatchesChoosesNothing) {
  Script("MFQ", kStaffReplyHeader);
  THL7StaffLookup lookup;
  EXPECT_FALSE(lookup.ExecuteQuiet("Nobody", stName));
  ExpectRaises<EExternal>([&] { lookup.SelectedSTF(); }, kCallExecuteFirst);
  ExpectRaises<EExternal>([&] { lookup.SelectedSTFList(); }, kCallExecuteFirst);
  EXPECT_EQ(lookup.LastSearchString(), "Nobody");
}

TEST_F(StaffComponentTest, AQuietLookUpWithSeveralMatchesTakesTheFirstWithoutShowingAnything) {
  Script("MFQ", StaffFixtureReply({kComponentFirst, kComponentSecond}));
  THL7StaffLookup lookup;
  lookup.MultiSelect = true;
  bool shown = false;
  lookup.OnDialogReady = [&](TFrmStaffLookup& dialog) {
    QObject::connect(&dialog, &QDialog::finished, [&] { shown = true; });
  };
  QGuiApplication::clipboard()->setText("before");
  ASSERT_TRUE(lookup.ExecuteQuiet("jones", stName));
  EXPECT_FALSE(shown);
  EXPECT_EQ(lookup.SelectedSTF()->GetStaff_Name()->GetGivenName(), "Ann");
  EXPECT_EQ(lookup.SelectedXCN()->GetIDNumber(), "0001234W");
  EXPECT_EQ(lookup.SelectedSTFList()->Count(), 1);
  // Users paste the chosen provider's number.
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "0001234W");
  EXPECT_TRUE(HL7STFCache()->HaveProviderinCache("0001234W"));
}

TEST_F(StaffComponentTest, ThisProgramAlwaysAsksTheMasterDirectoryForOnlineProvidersWithoutAdd) {
  const TProductKind kinds[] = {qdApp_HALYARD, qdApp_HALYARD_EXTENDED};
  for (TProductKind kind : kinds) {
    SCOPED_TRACE(kind);
    FBodies.clear();
    SetStaffProductKinds({[kind] { return kind; }, [] { return qdApp_Unknown; }});
    TStaffFixtureRecord offline = kComponentSecond;
    offline.Routable = false;
    Script("MFQ", StaffFixtureReply({offline, kComponentFirst}));
    THL7StaffLookup lookup;
    bool addVisible = true, onlineVisible = true, localVisible = true;
    lookup.OnDialogReady = [&](TFrmStaffLookup& dialog) {
      addVisible = dialog.pnlAdd()->isVisibleTo(&dialog);
      onlineVisible = dialog.cbOnlineOnly()->isVisibleTo(&dialog);
      localVisible = dialog.UseLocalRadio()->isVisibleTo(&dialog);
    };
    ASSERT_TRUE(lookup.ExecuteQuiet("jones", stName));
    EXPECT_FALSE(addVisible);
    EXPECT_FALSE(onlineVisible);
    EXPECT_FALSE(localVisible);
    EXPECT_TRUE(lookup.UseCentralStaffServer);
    EXPECT_TRUE(lookup.FilterOnlineOnly);
    EXPECT_FALSE(lookup.ShowAddButton);
    EXPECT_NE(QRD(0).find("~MASTER~"), std::string::npos) << QRD(0);
    // The offline record is left out: the online one is the first row.
    EXPECT_EQ(lookup.SelectedSTF()->GetStaff_Name()->GetGivenName(), "Ann");
  }
  // Against the messaging server product, the client products search locally, online only.
  SetStaffProductKinds({[] { return qdApp_HALYARD; }, [] { return qdApp_TOLVANE; }});
  FBodies.clear();
  THL7StaffLookup local;
  local.UseCentralStaffServer = true;
  ASSERT_TRUE(local.ExecuteQuiet("jones", stName));
  EXPECT_FALSE(local.UseCentralStaffServer);
  EXPECT_TRUE(local.FilterOnlineOnly);
  EXPECT_NE(QRD(0).find("~LOCAL~"), std::string::npos) << QRD(0);
}

TEST_F(StaffComponentTest, AChosenRecordFromTheShownDialogIsKeptAndItsNumberOnTheClipboard) {
  Script("MFQ", StaffFixtureReply({kComponentFirst, kComponentSecond}));
  THL7StaffLookup lookup;
  AnswerNextModal([](QWidget& dialog) { StaffLookupAcceptRowWhenFound(dialog, 1); });
  ASSERT_TRUE(lookup.Execute("jones", stName));
  EXPECT_EQ(lookup.SelectedXCN()->GetIDNumber(), "0004567F");
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "0004567F");

  // Cancelled: nothing chosen, the search text kept.
  AnswerNextModal([](QWidget& window) { dynamic_cast<QDialog&>(window).reject(); });
  EXPECT_FALSE(lookup.Execute("bay", stName));
  EXPECT_EQ(lookup.LastSearchString(), "bay");
  ExpectRaises<EExternal>([&] { lookup.SelectedSTF(); }, kCallExecuteFirst);
}

TEST_F(StaffComponentTest, RetrievingByProviderNumberKeepsTheRecordOnlyWhenOneCameBack) {
  Script("MFQ", StaffFixtureReply({kComponentFirst}));
  THL7StaffLookup lookup;
  ASSERT_TRUE(lookup.RetrieveSTFByID("0001234W"));
  EXPECT_EQ(lookup.SelectedSTF()->GetStaff_Name()->GetFamilyName(), "Jones");
  EXPECT_NE(QRD(0).find("~LOCAL"), std::string::npos) << QRD(0);
  Script("MFQ", kStaffReplyHeader);
  EXPECT_FALSE(lookup.RetrieveSTFByID("0009999X"));
  EXPECT_EQ(lookup.SelectedSTF()->GetStaff_Name()->GetGivenName(), "Ann") << "left as it was";
  lookup.UseCentralStaffServer = true;
  EXPECT_FALSE(lookup.RetrieveSTFByID("0009999X"));
  EXPECT_NE(QRD(2).find("~MASTER"), std::string::npos) << QRD(2);
}

TEST_F(StaffComponentTest, ThePreviewShowsTheFormTextOnlyForItsLookUps) {
  Script("MFQ", StaffFixtureReply({kComponentFirst}));
  THL7StaffPreview preview;
  TStringList text;
  text.Add("This identifier is in use by:");
  text.Add("Dr Ann Jones");
  text.Add("Continue?");
  preview.SetFormText(text);
  preview.SetFormCaption("Identifier in use");
  TStringList custom;
  custom.Add("Keep");
  custom.Add("Change");
  custom.Add("Stop");
  preview.SetCustomButtons(custom);
  std::string label, caption;
  std::vector<std::string> buttons;
  preview.OnFormReady = [&](TFrmStaffPreview& form) {
    label = form.FormText()->text().toStdString();
    caption = form.windowTitle().toStdString();
    buttons.clear();
    for (int index = 0; index < kDynamicButtonCount; ++index)
      if (form.FraDynamicButtons()->Buttons(index)->isVisibleTo(&form))
        buttons.push_back(form.FraDynamicButtons()->Buttons(index)->text().toStdString());
    QMetaObject::invokeMethod(
        &form, [&form] { form.FraDynamicButtons()->Buttons(1)->click(); }, Qt::QueuedConnection);
  };
  int result = -1;
  ASSERT_TRUE(preview.ExecuteLookup("0001234W", result));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(label, "This identifier is in use by:\nDr Ann Jones\nContinue?");
  EXPECT_EQ(caption, "Identifier in use");
  EXPECT_EQ(buttons, (std::vector<std::string>{"Keep", "Change", "Stop"}));
  ASSERT_TRUE(preview.STF());
  EXPECT_EQ(preview.STF()->GetStaff_Name()->GetGivenName(), "Ann");
  EXPECT_NE(preview.Form(), nullptr) << "kept until the next call";

  EXPECT_EQ(preview.Execute(preview.STF()), 1);
  EXPECT_EQ(label, "") << "showing a given record never shows the text";
  EXPECT_EQ(preview.Form(), nullptr);

  Script("MFQ", kStaffReplyHeader);
  bool shown = false;
  preview.OnFormReady = [&](TFrmStaffPreview&) { shown = true; };
  EXPECT_FALSE(preview.ExecuteLookup("0009999X", result));
  EXPECT_FALSE(shown);
  EXPECT_EQ(preview.STF(), nullptr);
}

}  // namespace
}  // namespace halyard
