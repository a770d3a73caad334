// The report title drop-down over a scratch repository: entries rebuilt from the typed filter,
// the custom entry and its question, picking, loading a given or default title, and leaving.
#include "repository_ui/ReportTitleComboBox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFocusEvent>
#include <QMouseEvent>

#include <vector>

#include "RepositoryFixture.h"
#include "core/UserMessages.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/util/HL7UtilMessages.h"
#include "hl7client/registrar/HL7RegistrarCodeSetsIntf.h"
#include "platform/KeyStore.h"
#include "repository/DataRepositoryPool.h"
#include "repository/DataRepositoryServices.h"
#include "repository/DataRepositorySQLite.h"
#include "support/TestFramework.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// The fake registrar with a catalogue of report types; its other code-set calls are unused here.
class TReportTitleComboRegistrar : public TFakeHL7Registrar, public virtual IHL7RegistrarCodeSets {
 public:
  std::vector<std::pair<std::string, std::string>> Procedures;  // identifier, text
  void AddDefaultProcedureCodes(const TRef<IHL7CEList>& list) override {
    for (const auto& [identifier, text] : Procedures) {
      list->Add(NewCE(identifier, text, "L"));
    }
  }
  void ExpandLocalCode(const std::string&, const std::string&, TStringList&) override {}
  void ExpandLocalCodebyIndex(const std::string&, std::int32_t, TStringList&) override {}
  void GetCodeSelectionList(const std::string&, TStringList&, bool) override {}
  void ConfigurationEdited(const std::string&) override {}
  void ExpandServiceID(const TRef<IHL7CE>&, TStringList&) override {}
  void ExpandProviderNumber(const std::string&, TStringList&) override {}
  void ServiceIDLocalName(const TRef<IHL7CE>&, std::string&, std::string&) override {}
  void MasterCodeFromCode(const std::string&, const std::string&, std::string&,
                          std::string&) override {}
  std::string LOINCLocalName(const std::string&, const std::string& name) override {
    return name;
  }
  TRef<ILOINCNameManager> LOINCNameManager() override { return nullptr; }
  bool IsLOINCCodeComment(const TRef<IHL7CE>&) override { return false; }
  bool IsLOINCIDComment(const std::string&) override { return false; }
  TCXDefaultsTable& CX_Defaults() override { std::abort(); }
  void RefreshCX_Defaults() override {}
  std::string CXDescription(const std::string&) override { return {}; }
  bool IsCXTrusted(const TRef<IHL7CX>&) override { return false; }
};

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

// What the user types is looked for as words, never read as the index's query syntax.
TEST_F(ReportTitleComboTest, TypedOperatorsAndBracketsAreOnlyText) {
  TReportTitleComboBox combo;
  struct Case {
    const char* Typed;
    const char* Entries;
  };
  const Case cases[] = {
      {"(", "Use \"(\"...;"},
      {")", "Use \")\"...;"},
      {"\"", "Use \"\"\"...;"},
      {"OR", "Use \"OR\"...;"},
      {"AND x", "Use \"AND x\"...;"},
      {"NEAR(", "Use \"NEAR(\"...;"},
      {"*", "Use \"*\"...;"},
      {"a:b", "Use \"a:b\"...;"},
      {"-x", "Chest X-ray;"},
      {"Chest (X", "Chest X-ray;"},
      {"ct OR", "Use \"ct OR\"...;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    EXPECT_NO_THROW(combo.SetFilter(c.Typed));
    EXPECT_EQ(Entries(combo), c.Entries);
  }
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

// The registrar's catalogue serves when the control does not use the repository, or when the
// repository lacks the table.
class ReportTitleComboRegistrarTest : public RepositoryTest {
 protected:
  void SetUp() override {
    RepositoryTest::SetUp();
    EnsureApplication();
    Registrar->Procedures = {{"R1", "Chest X Ray"}, {"R2", "chest ct"}, {"R3", "Abdomen CT"},
                             {"R4", "Chest Xray follow-up"}, {"R3", "Abdominal US"}};
    FKeptRegistrar = RunningTestFramework().FHL7Registrar;
    RunningTestFramework().FHL7Registrar = Registrar;
  }
  void TearDown() override {
    RunningTestFramework().FHL7Registrar = FKeptRegistrar;
    SetReportTitleQuestionHook(nullptr);
    FreeDataRepositoryPools();
    RepositoryTest::TearDown();
  }
  static std::string Entries(TReportTitleComboBox& combo) {
    std::string texts;
    for (int i = 0; i < combo.Count(); ++i) {
      std::string text;
      combo.Box()->DoNeedDisplayText(i, 0, text);
      texts += text + ";";
    }
    return texts;
  }

  TRef<TReportTitleComboRegistrar> Registrar = MakeRef<TReportTitleComboRegistrar>();
  TRef<IHL7Registrar> FKeptRegistrar;
};

TEST_F(ReportTitleComboRegistrarTest, TheFilterIgnoresCaseAndSpacesAndTheTitlesSortByCode) {
  for (const bool repositorySource : {true, false}) {
    SCOPED_TRACE(repositorySource ? "repository without the table" : "registrar chosen");
    TReportTitleComboBox combo;
    combo.SetDataRepositorySource(repositorySource);
    combo.SetFilter("CHESTX");
    EXPECT_EQ(Entries(combo), "Chest X Ray;Chest Xray follow-up;");
    combo.SetFilter("");
    EXPECT_EQ(Entries(combo),
              "Abdomen CT;Abdominal US;Chest X Ray;Chest Xray follow-up;chest ct;");
    combo.SetFilter("Skull");
    EXPECT_EQ(Entries(combo), "Use \"Skull\"...;");
    bool asked = false;
    SetReportTitleQuestionHook([&](const std::string&) { return asked = true; });
    combo.Box()->SetLastSelectedIndex(0);
    combo.Box()->DoItemSelected();
    EXPECT_EQ(combo.SelectedCE()->GetText(), "Skull");
    EXPECT_FALSE(asked) << "nothing to suggest the title to without the repository";
  }
}

TEST_F(ReportTitleComboRegistrarTest, LoadFindsTheDefaultInTheCatalogue) {
  struct Case {
    const char* Identifier;
    const char* Text;
    const char* Expected;  // identifier^text shown
  };
  const Case cases[] = {
      {"r3", "ABDOMINAL US", "R3^Abdominal US"},  // same text in other case
      {"R3", "Abdominal", "R3^Abdominal US"},     // the later title that begins with it
      {"R3", "Head", "R3^Abdomen CT"},            // the first of the identifier
      {"R9", "Head", "R9^Head"},                  // unknown: taken as given
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Identifier) + " " + c.Text);
    TReportTitleComboBox combo;
    combo.Load(nullptr, c.Identifier, c.Text);
    EXPECT_EQ(combo.SelectedCE()->GetIdentifier() + "^" + combo.text().toStdString(),
              c.Expected);
  }
}

TEST_F(ReportTitleComboRegistrarTest, ADoubleClickNamesTheSourceOnlyInDeveloperMode) {
  const std::string userFile = Base() + "user.registry";
  const std::string machineFile = Base() + "machine.registry";
  SetKeyStoreFiles(userFile, machineFile);
  std::vector<std::string> shown;
  SetMessageBoxHook([&](TMsgDlgType, const std::string& text) { shown.push_back(text); });
  struct TRestore {
    ~TRestore() {
      SetMessageBoxHook(nullptr);
      SetKeyStoreFiles({}, {});
    }
  } restore;
  auto doubleClick = [](TReportTitleComboBox& combo) {
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&combo, &click);
  };
  {
    TReportTitleComboBox combo;
    combo.Load(nullptr, "R1", "Chest X Ray");
    doubleClick(combo);
    EXPECT_TRUE(shown.empty()) << "not a developer";
  }
  TKeyStore(krCurrentUser).WriteString("Software\\Quandrel", "developermode", "WQZ");
  {
    TReportTitleComboBox combo;
    combo.Load(nullptr, "R1", "Chest X Ray");
    doubleClick(combo);
  }
  {
    // With the table in the repository.
    TRef<IDataRepositoryWriter> writer = DataRepositoryWriter();
    AddReportTitlesTable(writer->Database());
    writer->Database().AddData(kReportTitlesTable, 1, "RDT|1||Chest X-ray|XR||SCT||111");
  }
  {
    TReportTitleComboBox combo;
    combo.SetFilter("Chest");
    combo.Box()->SetLastSelectedIndex(0);
    combo.Box()->DoItemSelected();
    doubleClick(combo);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "Source: HL7 registrar.\r\nR1^Chest X Ray^L\r\nType: ",
                       "Source: data repository.\r\n111^Chest X-ray^SCT\r\nType: XR"}));
}

}  // namespace
}  // namespace halyard
