// The report title drop-down over a scratch repository: entries rebuilt from the typed filter,
// the custom entry and its question, picking, loading a given or default title, and leaving.
#include "repository_ui/ReportTitleComboBox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFocusEvent>

#include "RepositoryFixture.h"
#include "hl7/util/HL7UtilMessages.h"
#include "repository/DataRepositoryPool.h"
#include "repository/DataRepositoryServices.h"
#include "repository/DataRepositorySQLite.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

class ReportTitleComboTest : public RepositoryTest {
 protected:
  void SetUp() override {
    RepositoryTest::SetUp();
    EnsureApplication();
    TRef<IDataRepositoryWriter> writer = DataRepositoryWriter();
    TDataRepositorySQLiteTable& database = writer->Database();
    AddReportTitlesTable(database);
    database.AddData(kReportTitlesTable, 1, "RDT|1||Chest X-ray|XR||SCT||111");
    database.AddData(kReportTitlesTable, 2, "RDT|2||Chest CT|CT||SCT||222");
    database.AddData(kReportTitlesTable, 3, "RDT|3||Abdomen CT|CT||SCT||222");
  }
  void TearDown() override {
    SetReportTitleQuestionHook(nullptr);
    FreeDataRepositoryPools();
    RepositoryTest::TearDown();
  }
  std::string Entries(TReportTitleComboBox& combo) {
    std::string texts;
    for (int i = 0; i < combo.Count(); ++i) {
      std::string text;
      combo.Box()->DoNeedDisplayText(i, 0, text);
      texts += text + ";";
    }
    return texts;
  }
};

TEST_F(ReportTitleComboTest, FilterRebuildsSortedEntriesOrOffersTheTypedText) {
  TReportTitleComboBox combo;
  combo.SetFilter("Chest");
  EXPECT_EQ(Entries(combo), "Chest CT;Chest X-ray;");
  combo.SetFilter("");
  EXPECT_EQ(Entries(combo), "Abdomen CT;Chest CT;Chest X-ray;") << "an empty filter shows all";
  combo.SetFilter("Skull");
  EXPECT_EQ(Entries(combo), "Use \"Skull\"...;");
}

TEST_F(ReportTitleComboTest, PickingATitleOrTheCustomEntry) {
  TReportTitleComboBox combo;
  int notified = 0;
  combo.OnAfterItemSelected = [&] { ++notified; };
  combo.SetFilter("Chest");
  combo.Box()->SetItemIndex(1);
  combo.Box()->SetLastSelectedIndex(1);
  combo.Box()->DoItemSelected();
  EXPECT_EQ(combo.SelectedCE()->GetIdentifier(), "111");
  EXPECT_EQ(combo.SelectedType(), "XR");
  EXPECT_EQ(combo.text().toStdString(), "Chest X-ray");
  EXPECT_TRUE(combo.HaveValue());
  EXPECT_EQ(notified, 1);

  struct Case {
    const char* Typed;
    bool Yes;
  };
  for (const Case& c : {Case{"Skull", false}, Case{"Pelvis", true}}) {
    SCOPED_TRACE(c.Typed);
    std::string asked;
    SetReportTitleQuestionHook([&](const std::string& text) {
      asked = text;
      return c.Yes;
    });
    combo.SetFilter(c.Typed);
    combo.Box()->SetLastSelectedIndex(0);
    combo.Box()->DoItemSelected();
    EXPECT_EQ(asked, "The report title \"" + std::string(c.Typed) +
                         "\" isn't known to the system; would you like it to be considered for "
                         "addition to the system?");
    EXPECT_EQ(combo.SelectedCE()->GetText(), c.Typed) << "kept either way";
    EXPECT_EQ(combo.SelectedCE()->GetIdentifier(), "");
    EXPECT_EQ(combo.Count(), 0) << "entries cleared";
    EXPECT_EQ(DataRepositoryUserCodeExists(kReportTitlesTable, c.Typed), c.Yes);
  }
  EXPECT_EQ(notified, 3);
}

TEST_F(ReportTitleComboTest, LoadShowsAGivenTitleOrFindsTheDefault) {
  struct Case {
    const char* GivenText;
    const char* Identifier;
    const char* Text;
    const char* Expected;  // identifier^text shown
  };
  const Case cases[] = {
      {"Given", "9", "Chest CT", "G^Given"},
      {"", "222", "chest ct", "222^Chest CT"},
      {"", "222", "Abdomen", "222^Abdomen CT"},
      {"", "222", "Head", "222^Chest CT"},
      {"", "999", "Head", "999^Head"},
      {"", "", "", "^"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Identifier) + " " + c.Text);
    TReportTitleComboBox combo;
    TRef<IHL7CE> given = *c.GivenText ? NewCE("G", c.GivenText, "") : nullptr;
    combo.Load(given, c.Identifier, c.Text);
    EXPECT_EQ(combo.SelectedCE()->GetIdentifier() + "^" + combo.text().toStdString(),
              c.Expected);
    EXPECT_FALSE(combo.Loading());
    EXPECT_FALSE(combo.PopupShowing()) << "loading opens no drop-down";
  }
}

TEST_F(ReportTitleComboTest, LeavingAfterAnEditPicksTheRowOrClears) {
  struct Case {
    const char* Typed;
    const char* Expected;  // identifier^text after leaving
  };
  const Case cases[] = {
      {"Chest X-ray", "111^Chest X-ray"},  // unchanged: the value stays
      {"Abd", "222^Abdomen CT"},           // edited: the current row is taken
      {"", "^"},                           // emptied: no title
      {"Skull", "^"},                      // only the custom entry: no title
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    TReportTitleComboBox combo;
    combo.Load(NewCE("111", "Chest X-ray", "SCT"), "", "");
    if (combo.text().toStdString() != c.Typed) combo.setText(QString::fromUtf8(c.Typed));
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&combo, &leave);
    EXPECT_EQ(combo.SelectedCE()->GetIdentifier() + "^" + combo.SelectedCE()->GetText(),
              c.Expected);
  }
}

}  // namespace
}  // namespace halyard
