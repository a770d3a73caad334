// The patient look-up against the loopback messaging server: the request fields of each search
// kind, the reply in the list (Medicare number or SSN, address, "No matches", an ERR keeping the
// rows before it), the advanced search's date and checks, the kinds an installation offers and
// their keys, the busy state and "Stop Current Transfer", a failed request, the silent search
// and the component's choice.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <thread>

#include "controls_ui/ebButtons.h"
#include "controls_ui/ebframeButton.h"
#include "core/Exception.h"
#include "dialogs_ui/DialogsLoopbackFixture.h"
#include "dialogs_ui/LookupSmallScreen.h"
#include "dialogs_ui/lookups/DPIDStore.h"
#include "dialogs_ui/lookups/FAdvancedPatientSearch.h"
#include "dialogs_ui/lookups/FPatLKU.h"
#include "dialogs_ui/lookups/HL7PatientLookup.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/metadata/HL7ProductKind.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7client/lookups/HL7LookupProducers.h"
#include "html_ui/PatientDetailsHTMLViewer.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"

namespace halyard {
namespace {

constexpr const char* kPatientReplyHead =
    "MSH|^~\\&|SRV|FAC||C|20240601||ADR^A19|R1|P|2.3.1\rMSA|AA|1\r";
constexpr const char* kPatientSmith =
    "PID|1||2123456701^^^AUSHIC^MC~55^^^HOME^MR||SMITH^John||19700102|M|||"
    "1 Main St^^SYDNEY^NSW^2000||||||||SSN111\r";
constexpr const char* kPatientJones =
    "PID|2||77^^^HOME^MR||JONES^Mary||19851231|F|||||||||||SSN999\r";
constexpr const char* kPatientOdd = "PID|3||||NOBODY^||19701399|U\r";

std::vector<std::string> PatientComponents(const std::string& field, std::size_t count) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t index = 0; index < count; ++index) {
    const std::size_t hat = field.find('^', from);
    parts.push_back(field.substr(from, hat == std::string::npos ? std::string::npos : hat - from));
    from = hat == std::string::npos ? field.size() : hat + 1;
  }
  return parts;
}

// QRF-4's first repetition: how the names are matched.
std::string PatientMode(const std::string& request) {
  const std::string field = TDialogsLoopbackTest::DialogsFieldOf(request, "QRF", 4);
  return field.substr(0, field.find('~'));
}

QStringList PatientRow(QTreeWidget& view, int row) {
  QStringList texts;
  for (int column = 0; column < 5; ++column) texts << view.topLevelItem(row)->text(column);
  return texts;
}

class PatientLookupTest : public TDialogsLoopbackTest {
 protected:
  void SetUp() override {
    TDialogsLoopbackTest::SetUp();
    SetApplicationServerProductAnswer([] { return true; });
  }
  void TearDown() override {
    SetApplicationServerProductAnswer(nullptr);
    TDialogsLoopbackTest::TearDown();
  }
  // Starts `start` and waits until the dialog has shown an answer.
  static void PatientAwait(TfrmPatLKU& dialog, const std::function<void()>& start) {
    bool done = false;
    auto connection = QObject::connect(&dialog, &TfrmPatLKU::SearchDone, [&done] { done = true; });
    start();
    EXPECT_TRUE(DialogsPump([&done] { return done; }));
    QObject::disconnect(connection);
  }
  std::string PatientSearchRequest(TfrmPatLKU& dialog) {
    const std::size_t before = Bodies().size();
    PatientAwait(dialog, [&dialog] { dialog.Search(); });
    EXPECT_EQ(Bodies().size(), before + 1);
    return Bodies().empty() ? std::string() : Bodies().back();
  }
};

TEST_F(PatientLookupTest, EachSearchKindFillsItsRequestFields) {
  struct Case {
    const char* kind;
    const char* text;
    std::vector<std::string> who;  // ID number, family name, given name
    const char* subject;           // QRD-9 identifier
    const char* lab;               // QRD-11
    const char* mode;              // QRF-4's first repetition
  };
  const Case cases[] = {
      {"Partial", "SMITH John", {"", "SMITH", "John"}, "APN", "", "PARTIAL"},
      {"Partial", "12345", {"12345", "", ""}, "APN", "", "PARTIAL"},
      {"Partial", "SMITH", {"", "SMITH", ""}, "APN", "", "PARTIAL"},
      {"Exact", " SMITH   John Paul ", {"", "SMITH", "John Paul"}, "APN", "", "EXACT"},
      {"Soundex", "SMYTH Jon", {"", "SMYTH", "Jon"}, "APN", "", "SOUNDEX"},
      {"Lab Number", "L 123", {"", "", ""}, "ORD", "L 123", "PARTIAL"},
      {"Exact ID", "SMITH John", {"SMITH John", "", ""}, "ACX", "", "EXACT"},
      {"Partial ID", "777", {"777", "", ""}, "ACX", "", "PARTIAL"},
      {"Local QD ID", "Q1", {"Q1", "", ""}, "APM", "", "EXACT"},
  };
  Script("QRY", std::string(kPatientReplyHead) + kPatientSmith);
  TfrmPatLKU dialog;
  dialog.edMatches->setText(QStringLiteral("7"));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + "/" + c.text);
    dialog.SetMatchString(c.kind);
    ASSERT_EQ(dialog.MatchString(), c.kind);
    dialog.SetSearchText(c.text);
    const std::string request = PatientSearchRequest(dialog);
    EXPECT_EQ(DialogsField(request, "MSH", 8), "QRY^A19");
    EXPECT_EQ(PatientComponents(DialogsField(request, "QRD", 8), 3), c.who) << request;
    EXPECT_EQ(PatientComponents(DialogsField(request, "QRD", 9), 1)[0], c.subject);
    EXPECT_EQ(DialogsField(request, "QRD", 11), c.lab);
    EXPECT_EQ(PatientComponents(DialogsField(request, "QRD", 7), 1)[0], "7");
    EXPECT_EQ(PatientMode(request), c.mode);
  }
  TProducePatientLookup request;
  try {
    FillPatientSearch(request, "Nickname", "SMITH");
    ADD_FAILURE() << "no failure";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), kInvalidSearchType);
  }
}

TEST_F(PatientLookupTest, TheReplyFillsTheListAndAnERRKeepsTheRowsBeforeIt) {
  TMessageBoxCapture boxes;
  Script("QRY", std::string(kPatientReplyHead) + kPatientSmith + kPatientJones + kPatientOdd);
  TfrmPatLKU dialog;
  dialog.SetSearchText("SMITH");
  PatientSearchRequest(dialog);
  ASSERT_EQ(dialog.lvPatients->topLevelItemCount(), 3);
  EXPECT_EQ(PatientRow(*dialog.lvPatients, 0),
            (QStringList{"SMITH, John", "02/01/1970", "M", "2123456701", "SYDNEY"}));
  EXPECT_EQ(PatientRow(*dialog.lvPatients, 1),
            (QStringList{"JONES, Mary", "31/12/1985", "F", "SSN999", ""}));
  EXPECT_EQ(PatientRow(*dialog.lvPatients, 2),
            (QStringList{"NOBODY, ", "Invalid date", "U", "", ""}));
  EXPECT_EQ(dialog.HaveResults(), TfrmPatLKU::hrResults);
  EXPECT_EQ(dialog.lvPatients->currentItem(), dialog.lvPatients->topLevelItem(0));
  EXPECT_TRUE(dialog.ebButtons->btnOKButton()->isEnabled());
  EXPECT_TRUE(dialog.ebButtons->DefaultButton());
  EXPECT_TRUE(boxes.Shown().empty());

  Script("QRY", std::string(kPatientReplyHead) + kPatientJones +
                    "ERR|^^^TOO_MANY&Too many patients match\r" + kPatientSmith);
  PatientSearchRequest(dialog);
  ASSERT_EQ(dialog.lvPatients->topLevelItemCount(), 1);
  EXPECT_EQ(dialog.lvPatients->topLevelItem(0)->text(0), QStringLiteral("JONES, Mary"));
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].second, "Too many patients match");

  Script("QRY", kPatientReplyHead);
  PatientSearchRequest(dialog);
  ASSERT_EQ(dialog.lvPatients->topLevelItemCount(), 1);
  EXPECT_EQ(dialog.lvPatients->topLevelItem(0)->text(0), QString::fromLatin1(kNoMatches));
  EXPECT_EQ(dialog.HaveResults(), TfrmPatLKU::hrNone);
  dialog.lvPatients->setCurrentItem(dialog.lvPatients->topLevelItem(0));
  EXPECT_FALSE(dialog.ebButtons->btnOKButton()->isEnabled());
  EXPECT_FALSE(dialog.ebButtons->DefaultButton());
  dialog.Acceptform();
  EXPECT_EQ(dialog.result(), 0);
  EXPECT_EQ(dialog.SelectedPID(), nullptr);
}

TEST_F(PatientLookupTest, TheAdvancedSearchPadsTheDateAndSendsItsFields) {
  Script("QRY", std::string(kPatientReplyHead) + kPatientSmith);
  TfrmPatLKU dialog;
  AnswerNextModal([](QWidget& shown) {
    auto* advanced = qobject_cast<TfrmAdvancedPatientSearch*>(&shown);
    ASSERT_NE(advanced, nullptr);
    EXPECT_EQ(advanced->cbxMatch->currentText(), QStringLiteral("Partial"));
    advanced->edPatientID->setText(QStringLiteral("55"));
    advanced->edSurname->setText(QStringLiteral("SMITH"));
    advanced->edFirstname->setText(QStringLiteral("John"));
    advanced->edMiddlename->setText(QStringLiteral("Paul"));
    advanced->rbMale->setChecked(true);
    advanced->cbxMatch->setCurrentIndex(1);
    advanced->edtDay->setText(QStringLiteral("3"));
    advanced->edtMonth->setText(QStringLiteral("4"));
    advanced->edtYear->setText(QStringLiteral("1970"));
    advanced->ebButtons->btnOKButton()->click();
    EXPECT_EQ(advanced->edtDay->text(), QStringLiteral("03"));
    EXPECT_EQ(advanced->edtMonth->text(), QStringLiteral("04"));
    EXPECT_EQ(advanced->HL7Date(), "19700403");
  });
  PatientAwait(dialog, [&dialog] { dialog.AdvancedSearch(); });
  ASSERT_EQ(Bodies().size(), 1u);
  const std::string request = Bodies()[0];
  EXPECT_EQ(PatientComponents(DialogsField(request, "QRD", 8), 4),
            (std::vector<std::string>{"55", "SMITH", "John", "Paul"}));
  EXPECT_EQ(DialogsField(request, "QRF", 4), "SOUNDEX~19700403~M~true~true");
  EXPECT_EQ(dialog.lvPatients->topLevelItemCount(), 1);
}

TEST_F(PatientLookupTest, TheAdvancedDateIsCheckedInOrder) {
  struct Case {
    const char* day;
    const char* month;
    const char* year;
    const char* problem;  // null: accepted
    const char* date;
  };
  const Case cases[] = {
      {"", "", "", nullptr, ""},
      {"", "", "1970", nullptr, "1970"},
      {"", "7", "1970", nullptr, "197007"},
      {"32", "7", "1970", kEnteredDayInvalid, ""},
      {"0", "", "", kEnteredDayInvalid, ""},
      {"1", "13", "1970", kEnteredMonthInvalid, ""},
      {"1", "1", "1799", kEnteredYearInvalid, ""},
      {"1", "1", "3001", kEnteredYearInvalid, ""},
      {"1", "1", "3000", nullptr, "30000101"},
      {"1", "1", "", kYearMustBeEntered, ""},
      {"", "1", "", kYearMustBeEntered, ""},
      {"1", "", "1970", kMonthMustBeEntered, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.day) + "/" + c.month + "/" + c.year);
    TMessageBoxCapture boxes;
    TfrmAdvancedPatientSearch advanced;
    advanced.edtDay->setText(QString::fromLatin1(c.day));
    advanced.edtMonth->setText(QString::fromLatin1(c.month));
    advanced.edtYear->setText(QString::fromLatin1(c.year));
    advanced.OKClick();
    if (c.problem) {
      ASSERT_EQ(boxes.Shown().size(), 1u);
      EXPECT_EQ(boxes.Shown()[0].second, c.problem);
      EXPECT_EQ(advanced.result(), 0);
    } else {
      EXPECT_TRUE(boxes.Shown().empty());
      EXPECT_EQ(advanced.result(), QDialog::Accepted);
      EXPECT_EQ(advanced.HL7Date(), c.date);
    }
  }
  TfrmAdvancedPatientSearch advanced;
  QTest::keyClicks(advanced.edtDay, QStringLiteral("1a-2"));
  EXPECT_EQ(advanced.edtDay->text(), QStringLiteral("12"));
}

TEST_F(PatientLookupTest, OtherInstallationsOfferTwoKindsAndTheKeysKeepThem) {
  SetApplicationServerProductAnswer([] { return false; });
  Script("QRY", std::string(kPatientReplyHead) + kPatientSmith);
  TfrmPatLKU dialog;
  QStringList offered;
  for (int index = 0; index < dialog.cbxMatch->count(); ++index)
    offered << dialog.cbxMatch->itemText(index);
  EXPECT_EQ(offered, (QStringList{"Partial", "Exact"}));
  dialog.SetMatchString("Lab Number");
  EXPECT_EQ(dialog.MatchString(), "Partial");
  dialog.SetSearchText("SMITH");
  for (Qt::KeyboardModifiers held :
       {Qt::KeyboardModifiers(Qt::ShiftModifier), Qt::KeyboardModifiers(Qt::AltModifier),
        Qt::KeyboardModifiers(Qt::ControlModifier)}) {
    PatientAwait(dialog, [&] { QTest::keyClick(dialog.edSearch, Qt::Key_Return, held); });
    EXPECT_EQ(dialog.MatchString(), "Partial");
    EXPECT_EQ(PatientMode(Bodies().back()), "PARTIAL");
  }
  PatientAwait(dialog, [&] {
    QTest::keyClick(dialog.edSearch, Qt::Key_Return, Qt::ShiftModifier | Qt::AltModifier);
  });
  EXPECT_EQ(dialog.MatchString(), "Exact");
}

TEST_F(PatientLookupTest, KeysChooseKindsAndLettersGoToTheSearchBox) {
  Script("QRY", std::string(kPatientReplyHead) + kPatientSmith);
  TfrmPatLKU dialog;
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  EXPECT_EQ(dialog.lblInstructions->text(), QString::fromLatin1(kNameInstructions));
  QTest::keyClick(dialog.edSearch, Qt::Key_4);
  EXPECT_EQ(dialog.MatchString(), "Partial ID");
  EXPECT_EQ(dialog.edSearch->text(), QStringLiteral("4"));
  // The instructions are not changed by that choice.
  EXPECT_EQ(dialog.lblInstructions->text(), QString::fromLatin1(kNameInstructions));
  PatientAwait(dialog,
               [&] { QTest::keyClick(dialog.edSearch, Qt::Key_Return, Qt::ShiftModifier); });
  EXPECT_EQ(dialog.MatchString(), "Lab Number");
  EXPECT_EQ(dialog.lblInstructions->text(), QString::fromLatin1(kNumberInstructions));
  EXPECT_EQ(DialogsField(Bodies().back(), "QRD", 11), "4");
  // Once the user chose a kind, digits keep it.
  dialog.SetSearchText("");
  QTest::keyClick(dialog.edSearch, Qt::Key_5);
  EXPECT_EQ(dialog.MatchString(), "Lab Number");

  dialog.SetSearchText("SMITH");
  PatientAwait(dialog, [&] { dialog.Search(); });
  ASSERT_EQ(dialog.lvPatients->topLevelItemCount(), 1);
  QTest::keyClick(dialog.lvPatients, Qt::Key_J);
  EXPECT_EQ(dialog.edSearch->text(), QStringLiteral("SMITHj"));
  EXPECT_EQ(dialog.lvPatients->topLevelItemCount(), 0);
  QTest::keyClick(dialog.edMatches, Qt::Key_Backspace);
  EXPECT_EQ(dialog.edSearch->text(), QStringLiteral("SMITHj"));
  QTest::keyClick(dialog.lvPatients, Qt::Key_Backspace);
  EXPECT_TRUE(dialog.edSearch->text().isEmpty());
}

TEST_F(PatientLookupTest, DetailsShowTheChosenPatientAndTheMaximumIsKept) {
  RunningTestFramework().FUserStorage = MakeRef<TFakeStorage>();
  Script("QRY", std::string(kPatientReplyHead) + kPatientSmith + kPatientJones);
  {
    TfrmPatLKU dialog;
    dialog.show();
    EXPECT_FALSE(dialog.btnMoreDetail->isEnabled());
    dialog.edMatches->setText(QStringLiteral("12"));
    dialog.SetSearchText("SMITH");
    PatientAwait(dialog, [&dialog] { dialog.Search(); });
    EXPECT_EQ(PatientComponents(DialogsField(Bodies().back(), "QRD", 7), 1)[0], "12");
    EXPECT_TRUE(dialog.btnMoreDetail->isEnabled());
    const int height = dialog.height();
    QTest::keyClick(dialog.lvPatients, Qt::Key_F5);
    EXPECT_TRUE(dialog.Viewer->isVisible());
    EXPECT_TRUE(dialog.btnMoreDetail->isChecked());
    EXPECT_GT(dialog.height(), height);
    ASSERT_NE(dialog.Viewer->PIDPage(), nullptr);
    const TRef<IHTMLPage> first = dialog.Viewer->PIDPage();
    dialog.lvPatients->setCurrentItem(dialog.lvPatients->topLevelItem(1));
    EXPECT_NE(dialog.Viewer->PIDPage(), first);
    dialog.ToggleDetails();
    EXPECT_FALSE(dialog.Viewer->isVisible());
    EXPECT_EQ(dialog.height(), height);
  }
  {
    TfrmPatLKU again;
    EXPECT_EQ(again.edMatches->text(), QStringLiteral("12"));
    again.edMatches->setText(QStringLiteral("many"));
  }
  TfrmPatLKU third;
  EXPECT_EQ(third.edMatches->text(), QStringLiteral("50"));
  RunningTestFramework().FUserStorage = nullptr;
}

// On a 1024 by 768 screen (offscreen) the details grow the window only as far as the screen's
// area lets it, its title bar and its buttons on the screen; closing them gives the height back,
// and the placement kept with them open opens the look-up again at the height it had without.
using PatientLookupSmallScreen = TLookupOnSmallScreen<PatientLookupTest>;

TEST_F(PatientLookupSmallScreen, TheDetailsGrowWithinTheScreenAndTheKeptPlaceHasTheHeightWithout) {
  if (!FOnSmallScreen) GTEST_SKIP() << "the application was made on another screen";
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  int without = 0;
  for (const bool closeFirst : {true, false, true}) {
    SCOPED_TRACE(closeFirst ? "the details closed first" : "gone with the details open");
    Script("QRY", std::string(kPatientReplyHead) + kPatientSmith + kPatientJones);
    auto dialog = std::make_unique<TfrmPatLKU>();
    // First as tall as a small screen holds, as a person may have left it; then as kept.
    if (without == 0) dialog->resize(dialog->width(), area.height() - 120);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    if (without == 0) without = dialog->height();
    EXPECT_EQ(dialog->height(), without) << "opened at the height kept without the details";
    dialog->SetSearchText("SMITH");
    PatientAwait(*dialog, [&dialog] { dialog->Search(); });
    QTest::keyClick(dialog->lvPatients, Qt::Key_F5);
    ASSERT_TRUE(dialog->Viewer->isVisible());
    QCoreApplication::processEvents();
    ExpectGrownWithinScreen(*dialog, without);
    if (closeFirst) {
      dialog->ToggleDetails();
      EXPECT_FALSE(dialog->Viewer->isVisible());
      EXPECT_EQ(dialog->height(), without);
    }
    dialog.reset();
  }
}

TEST_F(PatientLookupTest, WhileASearchRunsTheDialogIsBusyAndStopDropsTheAnswer) {
  Script("QRY", std::string(kPatientReplyHead) + kPatientSmith);
  FResponder = [](const std::string&, const std::string&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return std::string();
  };
  TfrmPatLKU dialog;
  dialog.SetSearchText("SMITH");
  int completions = 0;
  QObject::connect(&dialog, &TfrmPatLKU::SearchDone, [&completions] { ++completions; });
  dialog.Search();
  EXPECT_TRUE(dialog.Busy());
  EXPECT_FALSE(dialog.btnSearch->isEnabled());
  EXPECT_FALSE(dialog.btnAdvanced->isEnabled());
  EXPECT_FALSE(dialog.ebButtons->btnOKButton()->isEnabled());
  EXPECT_FALSE(dialog.ebButtons->btnCancel()->isEnabled());
  EXPECT_TRUE(dialog.btnStop->isEnabled());
  EXPECT_EQ(dialog.btnStop->toolTip(), QString::fromLatin1(kStopTransferHint));
  dialog.btnStop->click();
  EXPECT_FALSE(dialog.Busy());
  EXPECT_TRUE(dialog.btnSearch->isEnabled());
  EXPECT_FALSE(dialog.btnStop->isEnabled());
  DialogsPump([] { return false; }, std::chrono::milliseconds(700));
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(dialog.lvPatients->topLevelItemCount(), 0);
}

TEST_F(PatientLookupTest, ARequestThatGetsNoReplyShowsWhy) {
  GoSilent();
  TMessageBoxCapture boxes;
  TfrmPatLKU dialog;
  dialog.SetSearchText("SMITH");
  PatientAwait(dialog, [&dialog] { dialog.Search(); });
  ASSERT_EQ(dialog.lvPatients->topLevelItemCount(), 1);
  EXPECT_EQ(dialog.lvPatients->topLevelItem(0)->text(0), QString::fromLatin1(kNoMatches));
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_FALSE(boxes.Shown()[0].second.empty());
}

TEST_F(PatientLookupTest, TheComponentChoosesModallyOrSilently) {
  TMessageBoxCapture boxes;
  Script("QRY", std::string(kPatientReplyHead) + kPatientSmith + kPatientJones);
  THL7PatientLookup lookup;
  EXPECT_FALSE(lookup.SilentExecute("", "Partial"));
  EXPECT_TRUE(Bodies().empty());
  EXPECT_FALSE(lookup.SilentExecute("SMITH", "Partial"));
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].second, "\"SMITH\" Not Found");

  Script("QRY", std::string(kPatientReplyHead) + kPatientJones);
  ASSERT_TRUE(lookup.SilentExecute("JONES", "Exact"));
  EXPECT_EQ(PatientMode(Bodies().back()), "EXACT");
  EXPECT_EQ(lookup.PIDResult()->GetPatient_Name(0)->GetFamilyName(), "JONES");

  Script("QRY", std::string(kPatientReplyHead) + kPatientSmith + kPatientJones);
  AnswerNextModal([](QWidget& shown) {
    auto* dialog = qobject_cast<TfrmPatLKU*>(&shown);
    ASSERT_NE(dialog, nullptr);
    // The text given runs the search as the dialog shows.
    ASSERT_TRUE(DialogsPump([dialog] { return dialog->lvPatients->topLevelItemCount() == 2; }));
    QTreeWidget& view = *dialog->lvPatients;
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      view.visualItemRect(view.topLevelItem(1)).center());
  });
  ASSERT_TRUE(lookup.Execute("SMITH", "Partial"));
  EXPECT_EQ(lookup.PIDResult()->GetPatient_Name(0)->GetFamilyName(), "JONES");
  AnswerNextModal([](QWidget& shown) { static_cast<QDialog&>(shown).reject(); });
  EXPECT_FALSE(lookup.Execute("", "Partial"));
  EXPECT_EQ(lookup.PIDResult()->GetPatient_Name(0)->GetFamilyName(), "JONES");

  // A query the caller ran: its patients offered, nothing chosen until the user does.
  THL7Combo reply;
  reply.LoadFromString(std::string(kPatientReplyHead) + kPatientJones + kPatientSmith);
  const std::size_t asked = Bodies().size();
  AnswerNextModal([](QWidget& shown) {
    auto* dialog = qobject_cast<TfrmPatLKU*>(&shown);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->lvPatients->topLevelItemCount(), 2);
    dialog->lvPatients->setCurrentItem(dialog->lvPatients->topLevelItem(1));
    dialog->ebButtons->btnOKButton()->click();
  });
  ASSERT_TRUE(lookup.ExecutePIDSelection(reply));
  EXPECT_EQ(lookup.PIDResult()->GetPatient_Name(0)->GetFamilyName(), "SMITH");
  EXPECT_EQ(Bodies().size(), asked);

  TdmPIDStore empty;
  EXPECT_THROW(empty.PID(), EAssertionFailed);
}

}  // namespace
}  // namespace halyard
