// The code-table combo over an editing model: entries from the table (blank first, codes shown,
// duplicates dropped), codes in and out of the field, a code given before the table came, the
// CE it writes, the full stop that empties it, and one administrator mail per unmatched text.
#include "controls_ui/HL7LookupComboBox.h"

#include <gtest/gtest.h>

#include <QTest>

#include "ebobj/ebTransportServices.h"
#include "editing/EditingTestSupport.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/util/HL7UtilMessages.h"
#include "support/LinesLog.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

constexpr const char* kLookupComboPID = "PID|1||123||SMITH^John||19700102|F|||||||||||||||||N";

// The combo over a fixed sex table; `Loaded` false holds the table back as a background load
// that has not ended yet.
class TLookupComboUnderTest : public THL7LookupComboBox {
 public:
  using THL7LookupComboBox::THL7LookupComboBox;
  bool Loaded = true;

 protected:
  void ReadTable(TStringList& list) override {
    if (!Loaded) return;
    list.Add("M=Male");
    list.Add("F=Female");
    list.Add("X=Male");
    list.Add("U=Unknown");
  }
};

class TLookupComboMailer : public TebInterfacedObject, public virtual IEMailSender {
 public:
  void SendAdminMessage(const std::string& body, const std::string&, const std::string& subject,
                        const TStringList*, bool, const std::string&) override {
    Mails.push_back(subject + "|" + body);
  }
  std::vector<std::string> Mails;
};

class LookupComboTest : public TEditingTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    TEditingTest::SetUp();
    RunningTestFramework().FLog = Log;
    TRef<TLookupComboMailer> mailer = Mailer;
    SetEMailSenderAccessor([mailer] { return TRef<IEMailSender>(mailer); });
    Model = std::make_unique<THL7EditingModel>();
    Model->SetPID_Text(kLookupComboPID);
  }
  void TearDown() override {
    SetEMailSenderAccessor(nullptr);
    Model.reset();
    TEditingTest::TearDown();
  }
  std::unique_ptr<TLookupComboUnderTest> Combo(bool displayCode = false,
                                               bool allowDuplicates = true) {
    auto combo = std::make_unique<TLookupComboUnderTest>();
    combo->SetDisplayHL7Code(displayCode);
    combo->SetAllowDuplicates(allowDuplicates);
    combo->SetHL7Table(1);
    combo->SetHL7Model(Model.get());
    combo->SetHL7Segment(THL7SegmentType::sPID);
    combo->SetHL7Fieldname("Sex");
    return combo;
  }
  static QStringList Entries(const QComboBox& combo) {
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i) texts << combo.itemText(i);
    return texts;
  }

  std::unique_ptr<THL7EditingModel> Model;
  TRef<TLinesLog> Log = MakeRef<TLinesLog>();
  TRef<TLookupComboMailer> Mailer = MakeRef<TLookupComboMailer>();
};

}  // namespace

TEST_F(LookupComboTest, EntriesFollowTheTableAndTheDisplayFlags) {
  const struct {
    bool displayCode;
    bool duplicates;
    QStringList entries;
  } cases[] = {
      {false, true, {"", "Male", "Female", "Male", "Unknown"}},
      {true, true, {" []", "Male [M]", "Female [F]", "Male [X]", "Unknown [U]"}},
      {false, false, {"", "Male", "Female", "Unknown"}},
  };
  for (const auto& c : cases) {
    auto combo = Combo(c.displayCode, c.duplicates);
    EXPECT_EQ(Entries(*combo), c.entries) << c.displayCode << c.duplicates;
    EXPECT_EQ(combo->CodeList().Count(), 5);
  }
  // With duplicates dropped the one "Male" entry yields the first code.
  auto combo = Combo(false, false);
  combo->setCurrentIndex(1);
  EXPECT_EQ(combo->HL7Code(), "M");
  combo->setCurrentIndex(3);
  EXPECT_EQ(combo->HL7Code(), "U");
}

TEST_F(LookupComboTest, CodesGoInAndOutOfTheField) {
  auto combo = Combo();
  Model->Load();
  EXPECT_EQ(combo->currentText(), QStringLiteral("Female"));
  EXPECT_EQ(combo->HL7Code(), "F");
  // A user's choice reaches the field at once.
  combo->setCurrentIndex(1);
  emit combo->activated(1);
  EXPECT_NE(Model->PID_Text().find("||19700102|M|"), std::string::npos) << Model->PID_Text();
  // The blank entry is the empty code.
  combo->setCurrentIndex(0);
  emit combo->activated(0);
  EXPECT_EQ(combo->HL7Code(), "");
  EXPECT_NE(Model->PID_Text().find("||19700102||"), std::string::npos) << Model->PID_Text();
  // A code not in the table selects nothing in the list style, is shown in the editable one.
  combo->SetHL7Code("Q");
  EXPECT_EQ(combo->currentIndex(), -1);
  combo->setEditable(true);
  combo->SetHL7Code("Q");
  EXPECT_EQ(combo->currentText(), QStringLiteral("Q"));
  // Codes match with case.
  EXPECT_EQ(combo->IndexOfHL7Code("f"), -1);
  EXPECT_EQ(combo->IndexOfHL7Code("F"), 2);
}

TEST_F(LookupComboTest, ACodeGivenBeforeTheTableIsSelectedWhenItComes) {
  auto combo = std::make_unique<TLookupComboUnderTest>();
  combo->Loaded = false;
  combo->SetHL7Table(1);
  combo->SetHL7Code("F");
  EXPECT_EQ(combo->count(), 1);  // the blank line alone
  combo->Loaded = true;
  combo->SetSynchronousLoad(true);  // a filled list is not filled again
  EXPECT_EQ(combo->count(), 1);
  TStringList& list = const_cast<TStringList&>(combo->CodeList());
  list.Clear();
  combo->RecieveEvent();
  EXPECT_EQ(combo->currentText(), QStringLiteral("Female"));
  EXPECT_EQ(combo->HL7Code(), "F");
}

TEST_F(LookupComboTest, AFullStopEmptiesTheComboAndTheField) {
  auto combo = Combo();
  Model->Load();
  QTest::keyClick(combo.get(), Qt::Key_Period);
  EXPECT_EQ(combo->currentIndex(), -1);
  EXPECT_EQ(combo->HL7Code(), "");
  EXPECT_NE(Model->PID_Text().find("||19700102||"), std::string::npos) << Model->PID_Text();
}

TEST_F(LookupComboTest, WriteToCECarriesTheCodingSystemOfTheTable) {
  auto combo = Combo();
  combo->SetHL7Code("F");
  TRef<IHL7CE> ce = NewCE("old", "old text", "OLD");
  combo->WriteToCE(ce);
  EXPECT_EQ(ce->GetIdentifier(), "F");
  EXPECT_EQ(ce->GetText(), "Female");
  EXPECT_EQ(ce->GetNameOfCodingSystem(), "HL70001");
  combo->setCurrentIndex(0);
  combo->WriteToCE(ce);
  EXPECT_EQ(ce->GetIdentifier(), "");
}

TEST_F(LookupComboTest, AnUnmatchedTextIsMailedOncePerControlAndText) {
  auto combo = Combo();
  combo->setObjectName(QStringLiteral("cbxSexOnce"));
  combo->setEditable(true);
  combo->setEditText(QStringLiteral("Mal"));
  for (int read = 0; read < 10; ++read) EXPECT_EQ(combo->HL7Code(), "Mal");
  ASSERT_EQ(Mailer->Mails.size(), 1u);
  EXPECT_EQ(Mailer->Mails[0],
            "Unknown code: Mal\r\nException Message: [EListError] List index out of bounds (-1)"
            "|THL7LookupComboBox(cbxSexOnce).GetHL7Code - Code not found for Text value \"Mal\"");
  EXPECT_EQ(Log->CallsWith(2, "THL7LookupComboBox.GetHL7Code").size(), 10u);
  // Another text is news.
  combo->setEditText(QStringLiteral("Fem"));
  combo->HL7Code();
  EXPECT_EQ(Mailer->Mails.size(), 2u);
  // Typed text that names an entry is that entry's code, and no mail.
  combo->setEditText(QStringLiteral("Female"));
  EXPECT_EQ(combo->HL7Code(), "F");
  EXPECT_EQ(Mailer->Mails.size(), 2u);
}

}  // namespace halyard
