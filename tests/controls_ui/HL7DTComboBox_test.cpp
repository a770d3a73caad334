// The data-type combos over an editing model: strings in and out, person names matched without
// case and appended when new, identifiers that must be valid, the first item as default, nested
// updates that refresh once, and the known servers in the registrar's order with the own
// facility last, the selection kept across a reload.
#include "controls_ui/HL7DTComboBox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "collections/HDValue.h"
#include "editing/EditingTestSupport.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7client/registrar/HL7RegistrarDirectory.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

constexpr const char* kDTComboPID =
    "PID|1||123||SMITH^John||19700102|F||||||||||A1^^^LAB1&1.2.3&ISO";

class TDTComboRegistrar : public TEditingRegistrar, public virtual IHL7RegistrarDirectory {
 public:
  void ForceMyServerZDL(const TRef<IZDL>&) override {}
  TRef<IZDL> GetServerZDL(const TRef<IHL7HD>&) override { return nullptr; }
  TRef<IHL7HDList> KnownServers() override {
    TRef<IHL7HDList> list = NewHDList();
    for (const char* name : {"ZETA", "ALPHA", "MIDDLE"})
      list->Add(MakeRef<TDefaultHD>(name, "", ""));
    return list;
  }
  std::string UniversalServiceID_Name(const std::string& id) override { return id; }
  TRef<IHL7XCNList> PracticeDoctors() override { return nullptr; }
  TRef<IHL7XCNList> PracticeDoctorsAbbreviated() override { return nullptr; }
  TRef<IHL7XCN> UserXCN() override { return nullptr; }
};

class DTComboTest : public TEditingTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    Registrar = MakeRef<TDTComboRegistrar>();
    TEditingTest::SetUp();
    Model = std::make_unique<THL7EditingModel>();
    Model->SetPID_Text(kDTComboPID);
  }
  void TearDown() override {
    Model.reset();
    TEditingTest::TearDown();
  }
  template <class C>
  std::unique_ptr<C> Bound(const std::string& field) {
    auto combo = std::make_unique<C>();
    combo->SetHL7Model(Model.get());
    combo->SetHL7Segment(THL7SegmentType::sPID);
    combo->SetHL7Fieldname(field);
    return combo;
  }
  static TRef<IHL7XPN> Name(const char* family, const char* given) {
    TRef<IHL7XPN> xpn = MakeRef<TDefaultXPN>();
    xpn->SetFamilyName(family);
    xpn->SetGivenName(given);
    return xpn;
  }
  static std::vector<std::string> Namespaces(THL7HDComboBox& combo) {
    std::vector<std::string> names;
    for (int i = 0; i < combo.HDItems()->GetCount(); ++i)
      names.push_back(combo.HDItems()->GetItem(i)->GetNameSpaceID());
    return names;
  }
  std::unique_ptr<THL7EditingModel> Model;
};

}  // namespace

TEST_F(DTComboTest, AStringComboLoadsAndSavesItsText) {
  auto priority = Bound<THL7STComboBox>("Sex");
  priority->addItems({"F", "M"});
  auto unbound = Bound<THL7STComboBox>("");
  Model->Load();
  EXPECT_EQ(priority->currentText(), QStringLiteral("F"));
  EXPECT_EQ(unbound->currentText(), QString::fromUtf8(kHL7FieldUnassigned));
  priority->setCurrentIndex(1);
  emit priority->activated(1);
  EXPECT_NE(Model->PID_Text().find("|19700102|M|"), std::string::npos) << Model->PID_Text();
  EXPECT_TRUE(priority->IsValidData());
}

TEST_F(DTComboTest, PersonNamesMatchWithoutCaseAndNewOnesAreAppended) {
  auto combo = Bound<THL7XPNComboBox>("Patients_Legal_Name");
  combo->SetSorted(false);
  combo->AddXPN(Name("SMITH", "John"));
  combo->AddXPN(Name("JONES", "Mary"));
  combo->SetXPN(Name("Smith", "JOHN"));
  EXPECT_EQ(combo->currentIndex(), 0);
  EXPECT_EQ(combo->XPN()->GetFamilyName(), "SMITH");
  combo->SetXPN(Name("BROWN", "Ann"));
  EXPECT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->XPN()->GetFamilyName(), "BROWN");
  EXPECT_TRUE(combo->IsValidData());
  combo->SetXPN(nullptr);
  EXPECT_EQ(combo->currentIndex(), -1);
  EXPECT_FALSE(combo->IsValidData());
  // The field's name is selected on load, and a choice goes back to the field.
  Model->Load();
  EXPECT_EQ(combo->XPN()->GetFamilyName(), "SMITH");
  combo->setCurrentIndex(1);
  emit combo->activated(1);
  EXPECT_NE(Model->PID_Text().find("||JONES^Mary"), std::string::npos) << Model->PID_Text();
}

TEST_F(DTComboTest, AnInvalidHDSelectsNothingAndIsNotAppended) {
  auto combo = Bound<THL7HDComboBox>("Account_Number.AssigningAuthority");
  Model->Load();
  EXPECT_EQ(Namespaces(*combo), (std::vector<std::string>{"LAB1"}));
  EXPECT_EQ(combo->currentIndex(), 0);
  // Universal ID without its type is no HD.
  combo->SetHD(MakeRef<TDefaultHD>("", "1.2.3", ""));
  EXPECT_EQ(combo->currentIndex(), -1);
  EXPECT_EQ(combo->count(), 1);
  // The same components in another case are another HD.
  combo->SetHD(MakeRef<TDefaultHD>("lab1", "1.2.3", "ISO"));
  EXPECT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->HD()->GetNameSpaceID(), "lab1");
}

TEST_F(DTComboTest, RefreshesSelectTheFirstOnlyWhenAskedAndNestedUpdatesRefreshOnce) {
  for (bool firstIsDefault : {false, true}) {
    auto combo = std::make_unique<THL7HDComboBox>();
    combo->SetFirstisDefault(firstIsDefault);
    combo->AddHD(MakeRef<TDefaultHD>("B", "", ""));
    combo->AddHD(MakeRef<TDefaultHD>("A", "", ""));
    combo->setCurrentIndex(1);
    combo->UpdateItems();
    EXPECT_EQ(combo->currentIndex(), firstIsDefault ? 0 : -1) << firstIsDefault;
  }
  auto combo = std::make_unique<THL7HDComboBox>();
  combo->BeginUpdate();
  combo->BeginUpdate();
  combo->AddHD(MakeRef<TDefaultHD>("A", "", ""));
  combo->EndUpdate();
  EXPECT_EQ(combo->count(), 0);
  combo->EndUpdate();
  EXPECT_EQ(combo->count(), 1);
}

TEST_F(DTComboTest, KnownServersKeepTheRegistrarsOrderAndTheSelection) {
  auto combo = std::make_unique<THL7HDComboBox>();
  combo->SetHDSource(THL7HDComboBoxSource::hdcbxKnownServers);
  QElapsedTimer timer;
  timer.start();
  while (combo->count() == 0 && timer.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(Namespaces(*combo),
            (std::vector<std::string>{"ZETA", "ALPHA", "MIDDLE", "HOMEAF"}));
  combo->setCurrentIndex(2);
  combo->KnownServersArrived();
  EXPECT_EQ(combo->count(), 4);
  EXPECT_EQ(combo->HD()->GetNameSpaceID(), "MIDDLE");
  // A combo gone before the count comes is left alone.
  combo->SetHDSource(THL7HDComboBoxSource::hdcbxNone);
  combo->SetHDSource(THL7HDComboBoxSource::hdcbxKnownServers);
  combo.reset();
  QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
}

}  // namespace halyard
