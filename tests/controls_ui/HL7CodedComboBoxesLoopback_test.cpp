// The coded-element and provider combos' server sources on the loopback messaging server: value
// sets as appointment services and resources, the test master file, personnel resources and HL7
// tables all arrive through the threaded look-up; a value written before its list came is
// selected when it comes, and the answer to a source no longer set is dropped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CodedComboLoopbackSupport.h"
#include "controls_ui/HL7CodedComboBoxes.h"
#include "hl7/IAIGGen.h"
#include "hl7/IAIPGen.h"
#include "hl7/IAISGen.h"
#include "hl7/IOM1Gen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/util/HL7UtilMessages.h"

namespace halyard {
namespace {

class CodedComboLoopbackTest : public TCodedComboLoopbackTest {};

}  // namespace

TEST_F(CodedComboLoopbackTest, AppointmentServicesComeFromTheSchedulesValueSet) {
  THL7CEComboBox combo;
  combo.SetScheduleID("P1");
  combo.SetCESource(THL7CEComboBoxSource::cecbxAIS);
  EXPECT_TRUE(combo.Waiting());
  EXPECT_FALSE(combo.Sorted());
  // Written before the list came: selected once it is there, not kept as an extra item.
  combo.SetCE(NewCE("C2", "", "L"));
  Arrive(combo);
  ASSERT_EQ(RequestsWith("|VALUESET|"), 1u);
  const std::string asked = Bodies().back();
  EXPECT_NE(asked.find("PROCEDURES"), std::string::npos) << asked;
  EXPECT_NE(asked.find("P1"), std::string::npos) << asked;
  EXPECT_EQ(Items(combo), (QStringList{"Consult", "Long consult"}));
  EXPECT_EQ(combo.currentIndex(), 1);
  TRef<IAIS> ais = combo.SelectedAIS();
  ASSERT_TRUE(ais);
  EXPECT_EQ(ais->GetUniversal_Service_Identifier()->GetIdentifier(), "C2");
  EXPECT_EQ(ais->GetDuration(), "40");
  combo.setCurrentIndex(-1);
  EXPECT_EQ(combo.SelectedAIS(), nullptr);
}

TEST_F(CodedComboLoopbackTest, ResourcesComeFromTheNamedValueSet) {
  THL7CEComboBox combo;
  combo.SetScheduleID("P1");
  combo.SetValueSet("ROOMS");
  combo.SetCESource(THL7CEComboBoxSource::cecbxAIG);
  Arrive(combo);
  EXPECT_NE(Bodies().back().find("ROOMS"), std::string::npos) << Bodies().back();
  EXPECT_EQ(Items(combo), (QStringList{"Room one"}));
  combo.setCurrentIndex(0);
  EXPECT_EQ(combo.SelectedAIG()->GetResource_ID()->GetIdentifier(), "R1");
  EXPECT_EQ(combo.CE()->GetIdentifier(), "R1");
}

TEST_F(CodedComboLoopbackTest, TheTestMasterFileGivesBatteriesOrAllCodes) {
  struct Case {
    THL7CEComboBoxSource source;
    const char* asked;
    QStringList items;
  };
  const Case cases[] = {
      {THL7CEComboBoxSource::cecbxOM1Battery, "BATTERY", {"Full blood count"}},
      {THL7CEComboBoxSource::cecbxOM1All, "ALL_OM1_CODES", {"Blood count", "Haemoglobin"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    THL7CEComboBox combo;
    combo.SetCESource(c.source);
    Arrive(combo);
    EXPECT_EQ(RequestsWith(c.asked), 1u);
    EXPECT_EQ(Items(combo), c.items);
    EXPECT_EQ(combo.GetOM1(0)->getOther_Test_Observation_IDs_for_the_Observation(0)
                  ->GetIdentifier(),
              "FBC");
    EXPECT_THROW(combo.GetOM1(static_cast<int>(c.items.size())), Exception);
  }
}

TEST_F(CodedComboLoopbackTest, PersonnelResourcesArriveAndAProviderWrittenMeanwhileIsChosen) {
  THL7XCNComboBox combo;
  combo.SetHL7XCNSource(TXCNComboBoxOption::xcncbxAIP);
  EXPECT_TRUE(combo.Waiting());
  TRef<IHL7XCN> wanted = MakeRef<TDefaultXCN>();
  wanted->SetIDNumber("0422222e");
  wanted->SetFamilyName("MEDIC");
  combo.SetXCN(wanted);
  Arrive(combo);
  EXPECT_EQ(RequestsWith("AIP"), 1u);
  EXPECT_EQ(combo.XCNItems()->GetCount(), 2);
  EXPECT_EQ(combo.XCN()->GetIDNumber(), "0422222E");
  EXPECT_EQ(combo.SelectedAIP()->GetPersonnel_Resource_ID()->GetIDNumber(), "0422222E");
}

TEST_F(CodedComboLoopbackTest, AnAnswerForASourceNoLongerSetIsDropped) {
  THL7CEComboBox combo;
  combo.SetCESource(THL7CEComboBoxSource::cecbxOM1All);
  combo.SetCESource(THL7CEComboBoxSource::cecbxNone);
  EXPECT_FALSE(combo.Waiting());
  DialogsPump([this] { return RequestsWith("ALL_OM1_CODES") == 1; });
  DialogsPump([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(combo.count(), 0);
}

TEST_F(CodedComboLoopbackTest, AnHL7TableLoadsInTheBackgroundOnceAndAtOnceWhenHeld) {
  THL7CEComboBox first;
  first.SetHL7Table(4711);
  EXPECT_EQ(first.CESource(), THL7CEComboBoxSource::cecbxHL7Table);
  EXPECT_TRUE(first.Waiting());  // the server's table is not read on this thread
  first.SetCE(NewCE("b", "", "HL74711"));
  Arrive(first);
  EXPECT_EQ(Items(first), (QStringList{"Alpha", "Beta"}));
  EXPECT_EQ(first.CE()->GetIdentifier(), "B");
  // Another number later keeps the first table.
  first.SetHL7Table(4712);
  EXPECT_EQ(first.HL7Table(), 4712);
  EXPECT_FALSE(first.Waiting());
  EXPECT_EQ(Items(first), (QStringList{"Alpha", "Beta"}));
  // The table is held now: the next combo has it at once, and nobody asks again.
  THL7CEComboBox second;
  second.SetHL7Table(4711);
  EXPECT_FALSE(second.Waiting());
  EXPECT_EQ(Items(second), (QStringList{"Alpha", "Beta"}));
  EXPECT_EQ(Called(), std::vector<std::string>{"VQQ"});
}

TEST_F(CodedComboLoopbackTest, AnHL7TableInTheCacheFolderLoadsAtOnce) {
  std::filesystem::create_directories(FFolder / "cache" / "cds");
  std::ofstream(FFolder / "cache" / "cds" / "4713.csv")
      << "id,code,text,scheme\n1,X,Ex,HL7\n2,Y,Why,HL7\n";
  THL7CEComboBox combo;
  combo.SetHL7Table(4713);
  EXPECT_FALSE(combo.Waiting());
  EXPECT_EQ(Items(combo), (QStringList{"Ex", "Why"}));
  EXPECT_TRUE(Called().empty());
}

}  // namespace halyard
