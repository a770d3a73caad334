// The LOINC and coded-element search over the fake server's virtual tables: what is sent, the
// row chosen by Enter, the columns returned, and a server error shown with the rows kept.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "TerminologyUiTestSupport.h"
#include "core/UserMessages.h"
#include "hl7/types/HL7Contrns.h"
#include "terminology_ui/FLOINCSearch.h"

namespace halyard {
namespace {

// Fixture that catches message boxes and keeps their texts in Messages, so a test can count them
// without a box waiting for an answer.
class LOINCSearchTest : public TTerminologyUiTest {
 protected:
  void SetUp() override {
    TTerminologyUiTest::SetUp();
    SetMessageBoxHook([this](TMsgDlgType, const std::string& text) { Messages.push_back(text); });
  }
  void TearDown() override {
    // The hook captures this fixture, so it must be removed before the fixture is destroyed. A
    // later message box would otherwise write into a dead object.
    SetMessageBoxHook(nullptr);
    TTerminologyUiTest::TearDown();
  }
  // Replaces the whole text and then presses Enter, which is what starts the search.
  static void Type(QLineEdit& edit, const QString& text) {
    edit.setText(text);
    QTest::keyClick(&edit, Qt::Key_Return);
  }
  std::vector<std::string> Messages;
};

TEST_F(LOINCSearchTest, EnterOnTheFirstRowClosesWithIt) {
  // Two presses of Enter are the whole dialogue. The first searches, moves the focus to the list
  // and leaves OK enabled without a row being picked by hand; the second, on the list, accepts
  // that row.
  WhenModal([](QWidget& modal) {
    auto& form = static_cast<TfrmLOINCSearch&>(modal);
    EXPECT_EQ(form.windowTitle(), kLOINCSearchCaption);
    EXPECT_TRUE(form.cbxSearchBy->isHidden());
    EXPECT_FALSE(form.actSearch->isEnabled());
    EXPECT_FALSE(form.actOK->isEnabled());
    Type(*form.edSearch, "imaging");
    EXPECT_EQ(form.lvLOINC->topLevelItemCount(), 1);
    EXPECT_EQ(form.focusWidget(), form.lvLOINC);
    EXPECT_TRUE(form.actOK->isEnabled());
    QTest::keyClick(form.lvLOINC, Qt::Key_Return);
  });
  std::string code, description, scale;
  EXPECT_TRUE(TfrmLOINCSearch::SearchForLOINC(code, description, scale, "DEFAULT"));
  EXPECT_EQ(code, "18748-4");
  EXPECT_EQ(description, "Test imaging study");
  EXPECT_EQ(scale, "Doc");
  EXPECT_NE(Server->LastQuery("LOINC_SEARCH").find("imaging~^^500"), std::string::npos);
  // Cancel after choosing a row: nothing returned.
  WhenModal([](QWidget& modal) {
    auto& form = static_cast<TfrmLOINCSearch&>(modal);
    Type(*form.edSearch, "test");
    form.actCancel->trigger();
  });
  EXPECT_FALSE(TfrmLOINCSearch::SearchForLOINC(code, description, scale, "DEFAULT"));
  // The three strings still held the first search's values, so an empty concatenation shows that
  // Cancel clears each of them.
  EXPECT_EQ(code + description + scale, "");
}

TEST_F(LOINCSearchTest, BackspaceOutsideTheSearchBoxStartsAgain) {
  TfrmLOINCSearch form(TCESearchMode::ceseHL7CE);
  // The form is shown and its events run because the rest of the test depends on moving the
  // keyboard focus.
  form.show();
  QApplication::processEvents();
  // In the box it is the ordinary key.
  form.edSearch->setText("imaging");
  form.edSearch->setFocus();
  QTest::keyClick(form.edSearch, Qt::Key_Backspace);
  EXPECT_EQ(form.edSearch->text(), "imagin");
  // Outside the box a single Backspace empties the whole text and brings the focus back, where
  // inside it removed just the final "g". The text is set again each round because the previous
  // round cleared it.
  for (QWidget* outside : std::initializer_list<QWidget*>{form.lvLOINC, form.cbxSearchBy}) {
    SCOPED_TRACE(outside->metaObject()->className());
    form.edSearch->setText("imaging");
    outside->setFocus();
    QTest::keyClick(outside, Qt::Key_Backspace);
    EXPECT_EQ(form.edSearch->text(), "");
    EXPECT_EQ(form.focusWidget(), form.edSearch);
  }
}

TEST_F(LOINCSearchTest, TheSixthColumnOfAWiderReply) {
  // The row has eight values, with "Qn" in sixth place and other values on both sides, so a column
  // read one place off would be noticed.
  Server->SetReplyFor("LOINC_SEARCH",
                      std::string(TFakeTerminologyServer::kTableHeader) +
                          "RDF|8|A^ST~B^ST~C^ST~D^ST~E^ST~F^ST~G^ST~H^ST\r"
                          "RDT|1-8|One|c|d|e|Qn|g|h\rBTS\rFTS\r");
  TfrmLOINCSearch form(TCESearchMode::ceSeLOINC);
  Type(*form.edSearch, "one");
  ASSERT_EQ(form.lvLOINC->columnCount(), 8);
  // Columns are counted from 1: column 6 is "Qn", while counting from 0 would give "g". No row is
  // picked first, as the search itself selects one.
  EXPECT_EQ(form.SelectedColumn(6), "Qn");
  // A failing server: the message, and the rows kept.
  Server->SetReplyFor("LOINC_SEARCH",
                      "MSH|^~\\&|TERMINOLOGY|FAKE||CLIENT|20240601||TBR^R08|R1|P|2.3.1\rMSA|AE\r"
                      "ERR|^^^207&Table unavailable\r");
  Type(*form.edSearch, "two");
  EXPECT_EQ(Messages.size(), 1u);
  // The remaining row is the one from the earlier reply, since the error reply carries none.
  EXPECT_EQ(form.lvLOINC->topLevelItemCount(), 1);
}

TEST_F(LOINCSearchTest, CodedElementSearchSendsWhatTheUserChose) {
  struct TCase {
    const char* SearchBy;
    const char* Sent;  // the VTQ's criteria: identifier, text, coding system, matches
  };
  // The same text "SCT" is typed each time and only its place among the fields separated by "~"
  // changes: first for Code, second for Text, third for Coding System. The last field stays ^^500.
  for (const TCase& entry : {TCase{"Coding System", "||~~^^SCT~^^500"},
                             TCase{"Code", "||^^SCT~~~^^500"},
                             TCase{"Text", "||~^^SCT~~^^500"}}) {
    SCOPED_TRACE(entry.SearchBy);
    // A new form for each case keeps the previous choice and rows out of the next query.
    TfrmLOINCSearch form(TCESearchMode::ceseHL7CE);
    EXPECT_FALSE(form.cbxSearchBy->isHidden());
    form.cbxSearchBy->setCurrentText(entry.SearchBy);
    Type(*form.edSearch, "SCT");
    EXPECT_NE(Server->LastQuery("CE_SEARCH").find(entry.Sent), std::string::npos)
        << Server->LastQuery("CE_SEARCH");
  }
  // The element starts with other values so that the checks below can tell a replaced element from
  // an untouched one.
  TRef<IHL7CE> ce = MakeRef<TDefaultCE>("old", "kept", "X", "", "", "");
  WhenModal([](QWidget& modal) {
    auto& form = static_cast<TfrmLOINCSearch&>(modal);
    EXPECT_EQ(form.windowTitle(), kCESearchCaption);
    form.cbxSearchBy->setCurrentText("Code");
    Type(*form.edSearch, "90009001");
    form.actOK->trigger();
  });
  EXPECT_TRUE(TfrmLOINCSearch::SearchForCE(ce, "DEFAULT"));
  EXPECT_EQ(ce->GetIdentifier(), "90009001");
  EXPECT_EQ(ce->GetText(), "Test asthma");
  EXPECT_EQ(ce->GetNameOfCodingSystem(), "SCT");
  WhenModal([](QWidget& modal) { static_cast<TfrmLOINCSearch&>(modal).actCancel->trigger(); });
  // Unlike SearchForLOINC, which empties its results on Cancel, this search leaves the caller's
  // element as it was.
  EXPECT_FALSE(TfrmLOINCSearch::SearchForCE(ce, "DEFAULT"));
  EXPECT_EQ(ce->GetIdentifier(), "90009001");
}

}  // namespace
}  // namespace halyard
