// The coded-element and provider combos over an editing model: which item a written element or
// provider selects (case, coding systems, the full check, text-only elements, USER and empty
// ID numbers), what is read back (alternate names, typed text), loading and saving through the
// field, the login's sources by rights and product kind, and the failures a caller may meet.
#include "controls_ui/HL7CodedComboBoxes.h"

#include <gtest/gtest.h>

#include <QTest>
#include <set>

#include "controls_ui/XCNDialogs.h"
#include "editing/EditingTestSupport.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IAIGGen.h"
#include "hl7/IAISGen.h"
#include "hl7/IOM1Gen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/util/HL7UtilMessages.h"
#include "hl7client/registrar/HL7RegistrarCodeSetsIntf.h"
#include "support/LinesLog.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

constexpr const char* kCodedComboOBR =
    "OBR|1||F0^FAC|123^Full blood count^A|||20260101|||||||||0499999A^CITIZEN^Jane";
constexpr const char* kCodedComboOBRNoProvider = "OBR|1||F0^FAC|123^Full blood count^A|||20260101";

// Rights granted by name of their query (CanView_All_Results, ...), and the non-medical flag.
class TCodedComboRights : public TebInterfacedObject, public virtual IHL7Security {
 public:
#define HL7_PERMISSION(Bit, Value, Key, Caption, Description, Query, Wrapped) \
  CODED_COMBO_QUERY_##Wrapped(Query)
#define CODED_COMBO_QUERY_yes(Query) \
  bool Query() override { return Granted.count(#Query) > 0; }
#define CODED_COMBO_QUERY_no(Query)
#include "security/HL7Permissions.def"
#undef CODED_COMBO_QUERY_no
#undef CODED_COMBO_QUERY_yes
#undef HL7_PERMISSION
  TRef<IHL7XCNList> AllValidusers() override { return nullptr; }
  bool isNonMedicalUser() override { return NonMedical; }
  TUserLevel UserLevel() override { return EmptyUserLevel(); }
  std::string UserName() override { return "jane"; }
  bool HasPermissionToSendReportType(const TRef<IHL7CE>&) override { return true; }
  TRef<IHL7XCN> UserXCN() override { return nullptr; }
  void ReadXCNValues(const std::string&) override {}

  std::set<std::string> Granted;
  bool NonMedical = false;
};

TRef<IHL7XCN> CodedComboXCN(const char* id, const char* family, const char* given = "") {
  TRef<IHL7XCN> xcn = MakeRef<TDefaultXCN>();
  xcn->SetIDNumber(id);
  xcn->SetFamilyName(family);
  xcn->SetGivenName(given);
  return xcn;
}

TRef<IHL7XCNList> CodedComboXCNList(std::initializer_list<TRef<IHL7XCN>> entries) {
  TRef<IHL7XCNList> list(MakeRef<TXCNDecoder>().get());
  for (const TRef<IHL7XCN>& entry : entries)
    AssignXCN(entry, list->GetItem(list->GetCount()), THL7Version::hl7v2_3_1);
  return list;
}

// The users of the login: two of them; the user acts as Dr Jane CITIZEN (0499999A), who is not
// among them, or, with `Fail`, the login raises.
class TCodedComboLogin : public TEditingLogin {
 public:
  TRef<IHL7XCNList> AllValidusers() override {
    if (Fail) throw EQDException("Token expired");
    return CodedComboXCNList(
        {CodedComboXCN("0400001B", "USERONE", "Ann"), CodedComboXCN("0400002C", "USERTWO")});
  }
  bool Fail = false;
};

// The editing registrar with the program's default procedure codes (two).
class TCodedComboRegistrar : public TEditingRegistrar, public virtual IHL7RegistrarCodeSets {
 public:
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
  TCXDefaultsTable& CX_Defaults() override { throw EQDException("No identifier types here"); }
  void RefreshCX_Defaults() override {}
  std::string CXDescription(const std::string&) override { return {}; }
  bool IsCXTrusted(const TRef<IHL7CX>&) override { return false; }
  void AddDefaultProcedureCodes(const TRef<IHL7CEList>& list) override {
    AssignCE(NewCE("QD2", "Second", "QD"), list->GetItem(list->GetCount()),
             THL7Version::hl7v_unknown);
    AssignCE(NewCE("QD1", "First", "QD"), list->GetItem(list->GetCount()),
             THL7Version::hl7v_unknown);
  }
};

class CodedComboTest : public TEditingTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    Registrar = MakeRef<TCodedComboRegistrar>();
    TEditingTest::SetUp();
    RunningTestFramework().FLog = Log;
    Login = MakeRef<TCodedComboLogin>();
    Login->Rights = Rights;
    RunningTestFramework().FSecurity = Login;
    Registrar->FPracticeDoctors = CodedComboXCNList(
        {CodedComboXCN("0411111D", "DOCTOR", "Dee"), CodedComboXCN("0422222E", "MEDIC")});
    Model = std::make_unique<THL7EditingModel>();
    Model->SetOBR_Text(kCodedComboOBR);
  }
  void TearDown() override {
    SetXCNDialogs(nullptr, nullptr);
    Model.reset();
    TEditingTest::TearDown();
  }
  template <class C>
  std::unique_ptr<C> Bound(const char* field) {
    auto combo = std::make_unique<C>();
    combo->SetHL7Model(Model.get());
    combo->SetHL7Segment(THL7SegmentType::sOBR);
    combo->SetHL7Fieldname(field);
    return combo;
  }
  // Items 123^Full blood count^A (alternate ALT1^Blood count^B) and 456^Lipids^B, unsorted.
  static std::unique_ptr<THL7CEComboBox> TwoCodes() {
    auto combo = std::make_unique<THL7CEComboBox>();
    combo->SetSorted(false);
    TRef<IHL7CE> first = NewCE("123", "Full blood count", "A");
    first->SetAlternateIdentifier("ALT1");
    first->SetAlternateText("Blood count");
    first->SetNameOfAlternateCodingSystem("B");
    combo->AddCE(first);
    combo->AddCE(NewCE("456", "Lipids", "B"));
    return combo;
  }
  static QStringList Items(const QComboBox& combo) {
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i) texts << combo.itemText(i);
    return texts;
  }
  std::string OBRField(int field) {
    return TDialogsFieldSplit(Model->OBR_Text(), field);
  }
  static std::string TDialogsFieldSplit(const std::string& line, int field) {
    std::size_t from = 0;
    for (int index = 0; index < field; ++index) {
      from = line.find('|', from);
      if (from == std::string::npos) return {};
      ++from;
    }
    return line.substr(from, line.find('|', from) - from);
  }

  std::unique_ptr<THL7EditingModel> Model;
  TRef<TLinesLog> Log = MakeRef<TLinesLog>();
  TRef<TCodedComboRights> Rights = MakeRef<TCodedComboRights>();
  TRef<TCodedComboLogin> Login;
};

}  // namespace

TEST_F(CodedComboTest, AWrittenElementSelectsTheSameItemOrIsAppended) {
  struct Case {
    const char* name;
    TRef<IHL7CE> value;
    bool fullCheck;
    int selected;
    int count;
  };
  TRef<IHL7CE> byAlternate = NewCE("ALT1", "", "b");
  TRef<IHL7CE> otherText = NewCE("123", "FBC", "A");
  const Case cases[] = {
      {"code with its system in another case", NewCE("123", "", "a"), false, 0, 2},
      {"the alternate code of an item", byAlternate, false, 0, 2},
      {"the second item", NewCE("456", "", "B"), false, 1, 2},
      {"the same code in another system", NewCE("123", "", "C"), false, 2, 3},
      {"the full check with another text", otherText, true, 2, 3},
      {"the full check with the same element", NewCE("456", "Lipids", "B"), true, 1, 2},
      {"a text alone is appended but not chosen", NewCE("", "Something else", ""), false, -1, 3},
      {"an empty element selects nothing", NewCE("", "", ""), false, -1, 2},
      {"null selects nothing", nullptr, false, -1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto combo = TwoCodes();
    combo->SetSameCEFullCheck(c.fullCheck);
    combo->setCurrentIndex(1);
    combo->SetCE(c.value);
    EXPECT_EQ(combo->currentIndex(), c.selected);
    EXPECT_EQ(combo->count(), c.count);
    EXPECT_EQ(combo->CEItems()->GetCount(), c.count);
  }
}

TEST_F(CodedComboTest, TheElementReadBackFollowsAlternateNameAndTypedText) {
  auto combo = TwoCodes();
  combo->setCurrentIndex(0);
  TRef<IHL7CE> read = combo->CE();
  EXPECT_EQ(read->GetIdentifier(), "123");
  EXPECT_EQ(read->GetText(), "Blood count");
  EXPECT_EQ(read->GetAlternateText(), "");
  EXPECT_EQ(read->GetAlternateIdentifier(), "ALT1");
  combo->SetUseAlternateName(false);
  read = combo->CE();
  EXPECT_EQ(read->GetText(), "Full blood count");
  EXPECT_EQ(read->GetAlternateText(), "Blood count");
  // Nothing selected: an empty element, or with AllowTextValue the typed text alone.
  combo->setCurrentIndex(-1);
  EXPECT_FALSE(combo->IsValidData());
  combo->SetAllowTextValue(true);
  combo->setEditText(QStringLiteral("Iron studies"));
  read = combo->CE();
  EXPECT_EQ(read->GetIdentifier(), "");
  EXPECT_EQ(read->GetText(), "Iron studies");
  EXPECT_EQ(read->GetNameOfCodingSystem(), "");
  EXPECT_TRUE(combo->IsValidData());
  // Replacing the items keeps the selected element.
  combo->setCurrentIndex(1);
  TRef<IHL7CEList> items(MakeRef<TCEDecoder>().get());
  AssignCE(NewCE("789", "Iron", "B"), items->GetItem(0), THL7Version::hl7v_unknown);
  AssignCE(NewCE("456", "Lipids", "B"), items->GetItem(1), THL7Version::hl7v_unknown);
  combo->SetCEItems(items);
  EXPECT_EQ(Items(*combo), (QStringList{"Iron", "Lipids"}));
  EXPECT_EQ(combo->currentIndex(), 1);
}

TEST_F(CodedComboTest, ElementsGoInAndOutOfTheField) {
  auto combo = Bound<THL7CEComboBox>("Universal_Service_ID");
  combo->SetSorted(false);
  combo->AddCE(NewCE("456", "Lipids", "B"));
  Model->Load();
  // The field's element was not an item: it is appended and chosen.
  EXPECT_EQ(Items(*combo), (QStringList{"Lipids", "Full blood count"}));
  EXPECT_EQ(combo->currentIndex(), 1);
  EXPECT_EQ(combo->CE()->GetIdentifier(), "123");
  combo->setCurrentIndex(0);
  emit combo->activated(0);
  EXPECT_EQ(OBRField(4), "456^Lipids^B") << Model->OBR_Text();
}

TEST_F(CodedComboTest, TheProgramsProcedureCodesReplaceTheItemsSorted) {
  THL7CEComboBox combo;
  combo.AddCE(NewCE("OLD", "Old", "L"));
  combo.SetCESource(THL7CEComboBoxSource::cecbxQDCode);
  EXPECT_EQ(Items(combo), (QStringList{"First", "Second"}));
  combo.setCurrentIndex(1);
  EXPECT_EQ(combo.CE()->GetIdentifier(), "QD2");
}

TEST_F(CodedComboTest, TheSameSourceTwiceLoadsOnlyWhenTheListIsEmpty) {
  THL7CEComboBox combo;
  combo.AddCE(NewCE("1", "One", "L"));
  combo.SetCESource(THL7CEComboBoxSource::cecbxHL7Table);
  EXPECT_EQ(combo.count(), 0);  // the table's entries come from the table number
  combo.AddCE(NewCE("2", "Two", "L"));
  combo.SetCESource(THL7CEComboBoxSource::cecbxHL7Table);
  EXPECT_EQ(combo.count(), 1);
  combo.SetCESource(THL7CEComboBoxSource::cecbxNone);
  EXPECT_EQ(combo.count(), 0);
}

TEST_F(CodedComboTest, SegmentsAndRecordsBeforeTheirListAreAssertionFailures) {
  THL7CEComboBox combo;
  for (const auto& call : std::vector<std::function<void()>>{
           [&] { combo.SelectedAIS(); }, [&] { combo.SelectedAIG(); },
           [&] { combo.GetOM1(0); }}) {
    try {
      call();
      ADD_FAILURE() << "no assertion failure";
    } catch (const EAssertionFailed& e) {
      EXPECT_TRUE(e.Message().find("(lib/controls_ui/") != std::string::npos) << e.Message();
    }
  }
  try {
    combo.GetOM1(0);
  } catch (const EAssertionFailed& e) {
    EXPECT_TRUE(e.Message().starts_with(kNoOM1ValuesRetrieved)) << e.Message();
  }
}

TEST_F(CodedComboTest, AWrittenProviderSelectsByIDNumberOrClearsTheCombo) {
  struct Case {
    const char* name;
    TRef<IHL7XCN> value;
    int selected;
    int count;
    std::string saved;  // OBR-16 afterwards
  };
  const Case cases[] = {
      {"ID in another case", CodedComboXCN("0400001b", "SOMEONE"), 0, 2, "0400001B^USERONE^Ann"},
      {"a new provider is appended", CodedComboXCN("0455555F", "NEWMAN"), 2, 3,
       "0455555F^NEWMAN"},
      {"family name USER", CodedComboXCN("0400002C", "User"), -1, 2, ""},
      {"family name USER in capitals", CodedComboXCN("0499999A", "USER"), -1, 2, ""},
      {"an empty ID number", CodedComboXCN("", "SMITH"), -1, 2, ""},
      {"null", nullptr, -1, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto combo = Bound<THL7XCNComboBox>("Ordering_Provider");
    combo->SetSorted(false);
    combo->SetXCNItems(Login->AllValidusers());
    Model->SetOBR_Text(kCodedComboOBRNoProvider);
    Model->Load();
    combo->SetXCN(c.value);
    EXPECT_EQ(combo->currentIndex(), c.selected);
    EXPECT_EQ(combo->count(), c.count);
    EXPECT_EQ(OBRField(16), c.saved) << Model->OBR_Text();
  }
}

TEST_F(CodedComboTest, LoadingShowsTheFieldsProviderAndClearAndDeleteEmptyIt) {
  auto combo = Bound<THL7XCNComboBox>("Ordering_Provider");
  combo->SetShowProviderID(false);
  Model->Load();
  EXPECT_EQ(combo->currentText(), QStringLiteral("Jane CITIZEN"));
  EXPECT_EQ(combo->XCN()->GetIDNumber(), "0499999A");
  EXPECT_TRUE(combo->IsValidData());
  EXPECT_EQ(OBRField(16), "0499999A^CITIZEN^Jane");  // loading wrote nothing back
  ASSERT_EQ(combo->PopupMenu()->actions().size(), 1);
  EXPECT_EQ(combo->PopupMenu()->actions()[0]->text(), QStringLiteral("Clear"));
  combo->PopupMenu()->actions()[0]->trigger();
  EXPECT_EQ(combo->currentIndex(), -1);
  EXPECT_EQ(OBRField(16), "");
  EXPECT_FALSE(combo->IsValidData());
  Model->SetOBR_Text(kCodedComboOBR);
  Model->Load();
  QTest::keyClick(combo.get(), Qt::Key_Delete);
  EXPECT_EQ(combo->currentIndex(), -1);
  EXPECT_EQ(OBRField(16), "");
  // The preferred ID number is chosen only when an entry has it.
  EXPECT_FALSE(combo->SetPreferredIDNumberIfAvailable("0400009X"));
  EXPECT_TRUE(combo->SetPreferredIDNumberIfAvailable("0499999a"));
  EXPECT_EQ(OBRField(16), "0499999A^CITIZEN^Jane");
}

TEST_F(CodedComboTest, ANewProviderFromTheDialogIsSelectedOnlyWhenAccepted) {
  auto combo = Bound<THL7XCNComboBox>("Ordering_Provider");
  combo->AddNewXCN();  // no dialog installed: nothing happens
  EXPECT_EQ(combo->count(), 0);
  bool accept = false;
  bool validated = false;
  SetXCNDialogs(nullptr, [&](TRef<IHL7XCN>& xcn, bool validate) {
    validated = validate;
    xcn = CodedComboXCN("0466666G", "FRESH", "Fay");
    return accept;
  });
  combo->AddNewXCN();
  EXPECT_EQ(combo->count(), 0);
  EXPECT_TRUE(validated);
  accept = true;
  combo->AddNewXCN();
  ASSERT_EQ(combo->count(), 1);
  EXPECT_EQ(combo->XCN()->GetIDNumber(), "0466666G");
  EXPECT_EQ(OBRField(16), "0466666G^FRESH^Fay");
}

TEST_F(CodedComboTest, TheLoginsSourcesFollowRightsAndProductKind) {
  struct Case {
    const char* name;
    TXCNComboBoxOption source;
    const char* product;
    std::set<std::string> granted;
    bool nonMedical;
    std::vector<std::string> ids;
    std::string selected;
  };
  const Case cases[] = {
      {"practice: may view all results", TXCNComboBoxOption::xcncbxPractice, "HALYARD",
       {"CanView_All_Results"}, false, {"0411111D", "0422222E"}, ""},
      {"practice: may view unrestricted results", TXCNComboBoxOption::xcncbxPractice, "HALYARD",
       {"CanView_All_Unrestricted_Results"}, false, {"0411111D", "0422222E"}, ""},
      {"practice: no viewing right", TXCNComboBoxOption::xcncbxPractice, "HALYARD", {}, false,
       {"0400001B", "0400002C"}, ""},
      {"practice on the messaging server: non-medical user", TXCNComboBoxOption::xcncbxPractice,
       "TOLVANE", {}, true, {"0411111D", "0422222E"}, ""},
      {"practice on the messaging server: medical user", TXCNComboBoxOption::xcncbxPractice,
       "TOLVANE", {"CanView_All_Results"}, false, {"0400001B", "0400002C"}, ""},
      {"key: the users and the own provider chosen", TXCNComboBoxOption::xcncbxKey, "HALYARD",
       {}, false, {"0400001B", "0400002C", "0499999A"}, "0499999A"},
      {"prescribers", TXCNComboBoxOption::xcncbxPrescribers, "HALYARD", {}, false,
       {"0400001B", "0400002C"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Registrar->FServerSendingApplication = MakeRef<TDefaultHD>(c.product, "", "");
    Rights->Granted = c.granted;
    Rights->NonMedical = c.nonMedical;
    THL7XCNComboBox combo;
    combo.SetSorted(false);
    combo.SetHL7XCNSource(c.source);
    std::vector<std::string> ids;
    for (int i = 0; i < combo.XCNItems()->GetCount(); ++i)
      ids.push_back(combo.XCNItems()->GetItem(i)->GetIDNumber());
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(combo.currentIndex() >= 0 ? combo.XCN()->GetIDNumber() : "", c.selected);
  }
}

TEST_F(CodedComboTest, AFailingSourceIsLoggedAndKeepsWhatWasThere) {
  THL7XCNComboBox combo;
  combo.AddXCN(CodedComboXCN("0477777H", "KEPT"));
  Login->Fail = true;
  combo.SetHL7XCNSource(TXCNComboBoxOption::xcncbxPrescribers);
  const auto calls = Log->CallsWith(2, kXCNSourceFailed);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Value, "Classname: EQDException\r\nMessage: Token expired");
  EXPECT_EQ(combo.HL7XCNSource(), TXCNComboBoxOption::xcncbxPrescribers);
  EXPECT_EQ(combo.count(), 0);  // the holder was emptied before the login failed
  // The same source again does nothing.
  Login->Fail = false;
  combo.SetHL7XCNSource(TXCNComboBoxOption::xcncbxPrescribers);
  EXPECT_EQ(combo.count(), 0);
}

}  // namespace halyard
