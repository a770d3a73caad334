// The person, address and date-range panels: what each writes, reads and offers to rules, the
// value types they ignore, and the date range's layout.
#include <QLabel>
#include <QLineEdit>
#include <filesystem>
#include <fstream>

#include "archetype/ConstraintsText.h"
#include "archetype_ui/ValuePanelFixture.h"
#include "archetype_ui/values/ArchetypePanelsPerson.h"
#include "controls_ui/HL7DateEdit.h"
#include "dialogs_ui/datatypes/DataTypeEditSupport.h"
#include "dialogs_ui/datatypes/FraXADEdit.h"
#include "dialogs_ui/providers/HL7EditXCN.h"
#include "hl7client/caches/DLookupTables.h"
#include "iso21090/isoInterval.h"
#include "iso21090/isoTS.h"
#include "ocl/ebOCLString.h"
#include "support/ScopedFolder.h"
#include "ui/DPIUtil.h"
#include "vmr/VmrISOToHL7.h"

namespace halyard {
namespace {

class CompositePanelTest : public ValuePanelTest {
 protected:
  // The address frame's country and address-type lists come from the cached HL7 tables.
  void BeforeStart() override {
    ValuePanelTest::BeforeStart();
    RegisterLookupTables();
  }
  void SetUp() override {
    ValuePanelTest::SetUp();
    RunningTestFramework().SetBaseDirectory(Folder.Path());
    const std::filesystem::path cache = std::filesystem::path(Folder.Path()) / "cache/cds";
    std::filesystem::create_directories(cache);
    for (const auto& [table, rows] :
         {std::pair<std::string, std::string>{"190", "RDT|H|Home|HL7\r"},
          std::pair<std::string, std::string>{"399", "RDT|AUS|Australia|HL7\rRDT|NZL|New Zealand|HL7\r"}}) {
      std::ofstream file(cache / (table + ".vqq"), std::ios::binary);
      file << "MSH|^~\\&|S|F||C|20240601||TBR|R1|P|2.3.1\r" << rows;
    }
    SetDataTypeLookupRunner([](QObject*, std::function<void()> work, std::function<void()> done) {
      work();
      done();
    });
  }
  void TearDown() override {
    SetDataTypeLookupRunner(nullptr);
    ValuePanelTest::TearDown();
  }

  TArchetypePanel& Make(const char* className, TcADLMatchType type) {
    return *Panel(className, Element(type));
  }
  // OBX-2 and OBX-5 of the written OBX, "<none>" when none is written.
  std::string WrittenValue(TArchetypePanel& panel) {
    if (!Built(panel)) return "<none>";
    const std::string text = Text(Last);
    std::size_t at = 0;
    for (int bar = 0; bar < 2; ++bar) at = text.find('|', at) + 1;
    const std::string type = text.substr(at, text.find('|', at) - at);
    for (int bar = 2; bar < 5; ++bar) at = text.find('|', at) + 1;
    return type + " " + text.substr(at, text.find('|', at) - at);
  }

  ScopedFolder Folder;
};

TEST_F(CompositePanelTest, PersonWritesTheEditBoxTextEvenWhenItIsNoProvider) {
  auto& panel = As<TXCNArchetypePanel>(Make("TXCNArchetypePanel", TcADLMatchType::mtAny));
  EXPECT_EQ(WrittenValue(panel), "<none>");
  panel.EditBox()->setPlainText(QStringLiteral("somebody unknown"));
  EXPECT_FALSE(panel.HaveData());
  ASSERT_NE(Built(panel), nullptr);
  EXPECT_EQ(Last->GetValue_Type(), "XCN");

  // A received provider is shown, offered to rules as HL7 text and written back.
  Receive(panel, OBX("1|XCN|code||1234^Smith^John^^^Dr"));
  EXPECT_TRUE(panel.HaveData());
  EXPECT_EQ(WrittenValue(panel), "XCN 1234^Smith^John^^^Dr");
  TRef<IOCLString> rule = Supports<IOCLString>(panel.GetOCLValue());
  ASSERT_TRUE(rule);
  EXPECT_EQ(rule->GetasString().rfind("1234^Smith^John", 0), 0u);

  // Other value types leave it; a rule's string replaces it.
  Receive(panel, OBX("1|ST|code||Jones"));
  EXPECT_EQ(panel.EditBox()->XCN()->GetFamilyName(), "Smith");
  panel.SetCalculatedValue(TRef<IOCLAny>(TOCLString::CreateValued("77^Brown^Ann").get()));
  EXPECT_EQ(panel.EditBox()->XCN()->GetFamilyName(), "Brown");
  EXPECT_EQ(panel.EditBox()->x(), DPIUtil().ScaleInt(kValueEditorLeft));
}

TEST_F(CompositePanelTest, AddressWithOnlyTheCountryCountsAsData) {
  auto& panel = As<TXADArchetypePanel>(Make("TXADArchetypePanel", TcADLMatchType::mtAny));
  EXPECT_FALSE(panel.HaveData());
  EXPECT_EQ(WrittenValue(panel), "<none>");
  panel.EditBox()->cbxCountry->ShowCode("NZL");
  EXPECT_TRUE(panel.HaveData());
  EXPECT_EQ(WrittenValue(panel), "XAD ^^^^^NZL");

  Receive(panel, OBX("1|XAD|code||1 High St^^Sydney^NSW^2000^AUS"));
  EXPECT_EQ(WrittenValue(panel), "XAD 1 High St^^Sydney^NSW^2000^AUS");
  Receive(panel, OBX("1|ST|code||Elsewhere"));
  EXPECT_EQ(panel.EditBox()->edCity->text().toStdString(), "Sydney");
  TRef<IOCLString> rule = Supports<IOCLString>(panel.GetOCLValue());
  ASSERT_TRUE(rule);
  EXPECT_EQ(rule->GetasString().rfind("1 High St^^Sydney", 0), 0u);
}

struct TDateRangeCase {
  const char* Name;
  const char* Received;  // OBX-5 of a received DR
  const char* Written;   // what the panel writes back
  const char* Low;       // the rule value's low bound as HL7 date
};

TEST_F(CompositePanelTest, DateRangeWritesBothEndsAsReceived) {
  const TDateRangeCase cases[] = {
      {"both", "20240101^20240105", "DR 20240101^20240105", "20240101"},
      {"end only", "^20240105", "DR ^20240105", ""},
      {"start with time and zone", "202401011030+1000^20240105",
       "DR 202401011030+1000^20240105", "202401011030+1000"},
  };
  for (const TDateRangeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto& panel = As<TDateRangeArchetypePanel>(
        Make("TDateRangeArchetypePanel", TcADLMatchType::mtDateRange));
    Receive(panel, OBX(std::string("1|DR|code||") + c.Received));
    EXPECT_TRUE(panel.HaveData());
    EXPECT_EQ(WrittenValue(panel), c.Written);
    TRef<IIVL_TS> interval = Supports<IIVL_TS>(panel.GetOCLValue());
    ASSERT_TRUE(interval);
    TRef<ITS> low = Supports<ITS>(interval->Getlow());
    ASSERT_TRUE(low);
    EXPECT_EQ(ISO_TS_To_HL7_DT(low).rfind(std::string(c.Low).substr(0, 8), 0), 0u);
    EXPECT_EQ(std::string(c.Low).empty(), ISO_TS_To_HL7_DT(low).empty());
  }
}

TEST_F(CompositePanelTest, DateRangeTypingRulesAndLayout) {
  auto& panel = As<TDateRangeArchetypePanel>(
      Make("TDateRangeArchetypePanel", TcADLMatchType::mtDateRange));
  EXPECT_EQ(panel.StartDateControl()->HL7MinimumMask(), "YYYY");
  EXPECT_EQ(panel.StartDateControl()->HL7MaximumMask(), "YYYYMMDD");
  EXPECT_EQ(panel.EndDateControl()->HL7MaximumMask(), "YYYYMMDD");
  EXPECT_FALSE(panel.HaveData());
  EXPECT_EQ(WrittenValue(panel), "<none>");

  // Only an end typed: an empty start is written.
  panel.EndDateControl()->SetHL7DateTime("20240105");
  emit panel.EndDateControl()->textEdited(panel.EndDateControl()->text());
  EXPECT_TRUE(panel.HaveData());
  EXPECT_EQ(WrittenValue(panel), "DR ^20240105");

  // A computed time stamp sets the start to its date only; the end stays.
  panel.SetCalculatedValue(TRef<IOCLAny>(TTS::CreateValued(std::string("20240102103000")).get()));
  EXPECT_EQ(panel.Value().Start(), "20240102");
  EXPECT_EQ(WrittenValue(panel), "DR 20240102^20240105");
  // Other values and value types are ignored.
  panel.SetCalculatedValue(TRef<IOCLAny>(TOCLString::CreateValued("20990101").get()));
  Receive(panel, OBX("1|TS|code||20300101"));
  EXPECT_EQ(panel.Value().Start(), "20240102");

  const TDPIUtil& dpi = DPIUtil();
  EXPECT_EQ(panel.StartDateControl()->geometry(),
            QRect(dpi.ScaleInt(375), 0, dpi.ScaleInt(125), dpi.ScaleInt(23)));
  EXPECT_EQ(panel.ToLabel()->x(), dpi.ScaleInt(kDateRangeToLeft));
  EXPECT_EQ(panel.ToLabel()->text().toStdString(), "to");
  EXPECT_EQ(panel.EndDateControl()->x(), dpi.ScaleInt(kDateRangeEndLeft));
  EXPECT_TRUE(panel.StartDateControl()->objectName().startsWith(QStringLiteral("eddate")));
  EXPECT_TRUE(panel.EndDateControl()->objectName().startsWith(QStringLiteral("eddateEnd")));
}

}  // namespace
}  // namespace halyard
