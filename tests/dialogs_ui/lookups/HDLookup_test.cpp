// The HD look-up against the loopback messaging server: what a search asks (field, text, the
// routable and active-only flags), the rows shown and the row a click accepts, failed searches
// that show nothing, answers that come after the dialog or after a newer search, the keys of the
// dialog, the GUID rule, and the component over a given list.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <memory>
#include <thread>

#include "collections/HDValue.h"
#include "controls_ui/ebButtons.h"
#include "controls_ui/ebframeButton.h"
#include "dialogs_ui/DialogsLoopbackFixture.h"
#include "dialogs_ui/lookups/FHDLookup.h"
#include "dialogs_ui/lookups/HL7HDLookup.h"
#include "hl7/types/HL7DTTextConversions.h"

namespace halyard {
namespace {

constexpr const char* kHDLookupReply =
    "MSH|^~\\&|SRV|FAC||C|20240601||MFR^M01|R1|P|2.3.1\rMSA|AA|1\rQAK|HD|OK\r"
    "RDF|3|Namespace ID^ST^20~Universal ID^ST^20~Universal ID Type^ST^10\r"
    "RDT|NORTH_PATH|1.2.36.1.1|ISO\rRDT|SOUTH_LAB|1.2.36.1.2|ISO\rRDT|EAST|e-1|DNS\r";

class HDLookupTest : public TDialogsLoopbackTest {
 protected:
  // Runs one search in a shown dialog and waits for its answer.
  void HDLookupSearch(TfrmHDLookup& dialog) {
    bool done = false;
    auto connection =
        QObject::connect(&dialog, &TfrmHDLookup::SearchDone, [&done] { done = true; });
    QTest::keyClick(dialog.edSearch, Qt::Key_Return);
    EXPECT_TRUE(DialogsPump([&done] { return done; }));
    QObject::disconnect(connection);
  }
  static QStringList HDLookupRow(QTreeWidget& view, int row) {
    QStringList texts;
    for (int column = 0; column < view.columnCount(); ++column)
      texts << view.topLevelItem(row)->text(column);
    return texts;
  }
};

TEST_F(HDLookupTest, EnterInAnEmptySearchListsAllAndAClickAcceptsTheRow) {
  Script("MFQ", kHDLookupReply);
  TfrmHDLookup dialog;
  dialog.show();
  dialog.edSearch->setFocus();
  HDLookupSearch(dialog);
  ASSERT_EQ(Bodies().size(), 1u);
  const std::string request = Bodies()[0];
  EXPECT_EQ(DialogsField(request, "MSH", 8), "MFQ^M01");
  EXPECT_EQ(DialogsField(request, "QRD", 9), "fldNamespaceID") << request;
  EXPECT_EQ(DialogsField(request, "QRD", 10), "HD_LOOKUP") << request;
  EXPECT_EQ(request.find("ROUTABLE"), std::string::npos);
  ASSERT_EQ(dialog.ListView->topLevelItemCount(), 3);
  EXPECT_EQ(HDLookupRow(*dialog.ListView, 1), (QStringList{"SOUTH_LAB", "1.2.36.1.2", "ISO"}));
  EXPECT_EQ(dialog.ListView->currentItem(), dialog.ListView->topLevelItem(0));
  EXPECT_TRUE(dialog.ebButtons->btnOKButton()->isEnabled());

  QTreeWidget& view = *dialog.ListView;
  const QRect third = view.visualItemRect(view.topLevelItem(2));
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, third.center());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(HDToText(dialog.HD()), "EAST^e-1^DNS");
}

TEST_F(HDLookupTest, TheFlagsReachTheServerAsTheCheckBoxIsOffered) {
  struct Case {
    bool routable;
    bool activeVisible;
    bool activeChecked;
    bool boxShown;
    bool sendsRoutable;
    bool sendsActive;
  };
  const Case cases[] = {
      {false, false, true, false, false, false}, {false, true, true, false, false, false},
      {true, false, true, false, true, true},    {true, true, true, true, true, true},
      {true, true, false, true, true, false},
  };
  Script("MFQ", kHDLookupReply);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.routable) + std::to_string(c.activeVisible) +
                 std::to_string(c.activeChecked));
    TfrmHDLookup dialog;
    dialog.SetRoutableOnly(c.routable);
    dialog.SetActiveOnlyVisible(c.activeVisible);
    dialog.SetActiveOnly(c.activeChecked);
    dialog.SetServerName("DEFAULT");
    dialog.show();
    EXPECT_EQ(dialog.cbActiveOnly->isVisible(), c.boxShown);
    const std::size_t before = Bodies().size();
    dialog.edSearch->setFocus();
    HDLookupSearch(dialog);
    ASSERT_EQ(Bodies().size(), before + 1);
    const std::string request = Bodies().back();
    EXPECT_EQ(request.find("ROUTABLE") != std::string::npos, c.sendsRoutable) << request;
    EXPECT_EQ(request.find("ACTIVE_ONLY") != std::string::npos, c.sendsActive) << request;
  }
}

TEST_F(HDLookupTest, AGUIDSearchesTheUniversalID) {
  struct Case {
    const char* text;
    int field;
  };
  const Case cases[] = {
      {"{0F8FAD5B-D9CB-469F-A165-70867728950E}", 1},
      {"0f8fad5b-d9cb-469f-a165-70867728950e", 1},
      {"0F8FAD5B-D9CB-469F-A165-70867728950", 0},
      {"LAB 0F8FAD5B-D9CB-469F-A165-70867728950E", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TfrmHDLookup dialog;
    dialog.edSearch->setText(QString::fromLatin1(c.text));
    EXPECT_EQ(dialog.cbxLookupType->currentIndex(), c.field);
  }
  Script("MFQ", kHDLookupReply);
  TfrmHDLookup dialog;
  dialog.show();
  dialog.edSearch->setFocus();
  dialog.edSearch->setText(QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}"));
  HDLookupSearch(dialog);
  ASSERT_FALSE(Bodies().empty());
  EXPECT_EQ(DialogsField(Bodies().back(), "QRD", 9),
            "fldUniversalID^{0F8FAD5B-D9CB-469F-A165-70867728950E}");
}

TEST_F(HDLookupTest, AFailedSearchShowsNothingAndKeepsOKDisabled) {
  const std::string replies[] = {
      std::string("MSH|^~\\&|SRV|FAC||C|20240601||MFR^M01|R1|P|2.3.1\rMSA|AE|1\r"
                  "ERR|^^^NO_HD&Nothing found\r"),
      std::string("MSH|^~\\&|SRV|FAC||C|20240601||MFR^M01|R1|P|2.3.1\rMSA|AA|1\rQAK|HD|NF\r"),
  };
  TMessageBoxCapture boxes;
  for (const std::string& reply : replies) {
    Script("MFQ", reply);
    TfrmHDLookup dialog;
    dialog.show();
    dialog.edSearch->setFocus();
    HDLookupSearch(dialog);
    EXPECT_EQ(dialog.ListView->topLevelItemCount(), 0);
    EXPECT_FALSE(dialog.HaveResults());
    EXPECT_FALSE(dialog.ebButtons->btnOKButton()->isEnabled());
  }
  EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(HDLookupTest, AnAnswerAfterTheDialogOrANewerSearchIsDropped) {
  Script("MFQ", kHDLookupReply);
  // A search without text answers at once with one row; one for "SOUTH" answers late from the
  // script, so the earlier search's answer comes first.
  FResponder = [](const std::string&, const std::string& body) {
    if (DialogsField(body, "QRD", 9) != "fldNamespaceID") {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      return std::string();
    }
    return std::string(
        "MSH|^~\\&|SRV|FAC||C|20240601||MFR^M01|R1|P|2.3.1\rMSA|AA|1\rQAK|HD|OK\r"
        "RDF|3|Namespace ID^ST^20~Universal ID^ST^20~Universal ID Type^ST^10\r"
        "RDT|EARLY|9|L\r");
  };
  {
    auto dialog = std::make_unique<TfrmHDLookup>();
    dialog->show();
    dialog->Lookup();
    EXPECT_TRUE(dialog->Searching());
  }
  // The freed dialog's answer arrives to no one.
  DialogsPump([] { return false; }, std::chrono::milliseconds(500));

  TfrmHDLookup dialog;
  dialog.show();
  dialog.Lookup();
  dialog.edSearch->setText(QStringLiteral("SOUTH"));
  dialog.Lookup();
  // The first search's answer, though it comes first, is not the one waited for.
  ASSERT_TRUE(DialogsPump([&dialog] { return !dialog.Searching(); }));
  ASSERT_EQ(dialog.ListView->topLevelItemCount(), 3);
  EXPECT_EQ(dialog.ListView->topLevelItem(0)->text(0), QStringLiteral("NORTH_PATH"));
  EXPECT_EQ(Bodies().size(), 3u);
}

TEST_F(HDLookupTest, LettersAndBackspaceOutsideTheSearchGoToIt) {
  Script("MFQ", kHDLookupReply);
  TfrmHDLookup dialog;
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  dialog.edSearch->setFocus();
  HDLookupSearch(dialog);
  ASSERT_TRUE(dialog.ListView->hasFocus());
  QTest::keyClick(dialog.ListView, Qt::Key_N, Qt::ShiftModifier);
  EXPECT_EQ(dialog.edSearch->text(), QStringLiteral("n"));
  EXPECT_TRUE(dialog.edSearch->hasFocus());
  EXPECT_EQ(dialog.ListView->topLevelItemCount(), 0);

  HDLookupSearch(dialog);
  ASSERT_TRUE(dialog.ListView->hasFocus());
  QTest::keyClick(dialog.ListView, Qt::Key_Backspace);
  EXPECT_TRUE(dialog.edSearch->text().isEmpty());
  EXPECT_EQ(dialog.ListView->topLevelItemCount(), 0);
  EXPECT_TRUE(dialog.edSearch->hasFocus());
  QTest::keyClick(dialog.edSearch, Qt::Key_Escape);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(HDLookupTest, TheComponentReturnsTheChoiceFromASearchOrAList) {
  Script("MFQ", kHDLookupReply);
  THL7HDLookup lookup;
  lookup.SetRoutableOnly(true);
  lookup.SetActiveOnlyVisible(true);
  AnswerNextModal([this](QWidget& shown) {
    auto* dialog = qobject_cast<TfrmHDLookup*>(&shown);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->edSearch->text(), QStringLiteral("SOUTH"));
    EXPECT_EQ(dialog->ServerName(), "DEFAULT");
    dialog->cbActiveOnly->setChecked(false);
    dialog->edSearch->setFocus();
    HDLookupSearch(*dialog);
    dialog->ListView->setCurrentItem(dialog->ListView->topLevelItem(1));
    dialog->ebButtons->btnOKButton()->click();
  });
  ASSERT_TRUE(lookup.Execute("SOUTH", "DEFAULT"));
  EXPECT_EQ(HDToText(lookup.Result()), "SOUTH_LAB^1.2.36.1.2^ISO");
  EXPECT_FALSE(lookup.ActiveOnly());
  lookup.Clear();
  EXPECT_TRUE(lookup.ActiveOnly());
  EXPECT_EQ(HDToText(lookup.Result()), "");

  TRef<IHL7HDList> list = NewHDList();
  list->Add(MakeRef<TDefaultHD>("ONE", "1", "L"));
  list->Add(MakeRef<TDefaultHD>("TWO", "2", "L"));
  AnswerNextModal([](QWidget& shown) {
    auto* dialog = qobject_cast<TfrmHDLookup*>(&shown);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->edSearch->isVisible());
    EXPECT_FALSE(dialog->cbxLookupType->isVisible());
    ASSERT_EQ(dialog->ListView->topLevelItemCount(), 2);
    dialog->ListView->setCurrentItem(dialog->ListView->topLevelItem(1));
    dialog->ebButtons->btnOKButton()->click();
  });
  ASSERT_TRUE(lookup.SelectFromList(list));
  EXPECT_EQ(HDToText(lookup.Result()), "TWO^2^L");
  AnswerNextModal([](QWidget& shown) { static_cast<QDialog&>(shown).reject(); });
  EXPECT_FALSE(lookup.SelectFromList(list));
  EXPECT_EQ(HDToText(lookup.Result()), "");
}

}  // namespace
}  // namespace halyard
