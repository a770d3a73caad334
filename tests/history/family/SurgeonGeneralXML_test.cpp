// The family-history XML exchange: a hand-made file in the family-history tool's layout (UTF-16
// with a byte-order mark), the program's own files read back, files that are refused, and the
// parent links made from the roles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "history/family/ClinicalGenomics.h"
#include "history/family/FamilyHistoryImpl.h"
#include "history/family/SurgeonGeneralPedigreeManagerImpl.h"
#include "hl7/types/HL7Contrns.h"
#include "support/CalendarAges.h"
#include "support/TestFramework.h"

namespace halyard {
namespace {

const char* const kToolFile = R"(<?xml version="1.0" encoding="UTF-16"?>
<FamilyHistory moodCode="EVN" classCode="OBS">
  <effectiveTime value="20260101"/>
  <methodCode displayName="U.S. Surgeon General's Family Health Portrait"/>
  <subject typeCode="SBJ">
    <patient classCode="PAT">
      <patientPerson>
        <id extension="PROBAND-1"/>
        <name formatted="Zoë Example"/>
        <administrativeGenderCode codeSystemName="SNOMED_CT" displayName="female" code="248152002"/>
        <birthTime value="19700101"/>
        <relative>
          <code displayName="Mother" codeSystemName="HL7 Family History Model" code="NMTH"/>
          <relationshipHolder>
            <administrativeGenderCode codeSystemName="SNOMED_CT" displayName="female" code="248152002"/>
            <subjectOf1>
              <deceasedEstimatedAge>
                <code displayName="Age at Death" codeSystemName="LOINC" code="39016-1"/>
                <value unit="year"><low value="60"/><high value="69"/></value>
              </deceasedEstimatedAge>
            </subjectOf1>
            <subjectOf2>
              <clinicalObservation>
                <sourceOf><code codeSystemName="SNOMED_CT" code="419620001" displayName="death"/></sourceOf>
                <code codeSystemName="SNOMED_CT" code="73211009" displayName="Diabetes"/>
              </clinicalObservation>
              <clinicalObservation>
                <code codeSystemName="SNOMED_CT" code="254837009" displayName="Breast cancer"/>
                <subject>
                  <dataEstimatedAge>
                    <code displayName="Estimated Age" codeSystemName="LOINC" code="21611-9"/>
                    <value unit="year"><low value="40"/><high value="49"/></value>
                  </dataEstimatedAge>
                </subject>
              </clinicalObservation>
              <clinicalObservation>
                <code codeSystemName="SNOMED_CT" code="254837009" displayName="Breast cancer"/>
                <sourceOf><code codeSystemName="SNOMED_CT" code="419620001" displayName="death"/></sourceOf>
              </clinicalObservation>
              <clinicalObservation>
                <negationInd value="true"/>
                <code codeSystemName="SNOMED-CT" code="73211009" displayName="Diabetes"/>
              </clinicalObservation>
            </subjectOf2>
            <id extension="MOTHER-1"/>
            <name formatted="Beth"/>
          </relationshipHolder>
        </relative>
        <relative>
          <code displayName="Brother" codeSystemName="HL7 Family History Model" code="NBRO"/>
          <relationshipHolder>
            <administrativeGenderCode displayName="male"/>
            <id extension="BRO-1"/>
            <dataEstimatedAge>
              <code displayName="Estimated Age" codeSystemName="LOINC" code="21611-9"/>
              <value unit="year"><low value="abc"/></value>
            </dataEstimatedAge>
          </relationshipHolder>
        </relative>
        <relative>
          <code displayName="Neighbour" codeSystemName="Other" code="X"/>
        </relative>
        <relative>
          <code displayName="Son" codeSystemName="HL7 Family History Model" code="SON"/>
          <relationshipHolder>
            <administrativeGenderCode displayName="male"/>
            <id extension="SON-1"/>
            <name formatted="Carl"/>
          </relationshipHolder>
        </relative>
      </patientPerson>
    </patient>
  </subject>
</FamilyHistory>
)";

// UTF-16 little-endian with a byte-order mark, from UTF-8 of the basic plane.
std::string ToUTF16(const std::string& text) {
  std::string result = "\xFF\xFE";
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    unsigned code = c;
    if (c >= 0xE0) {
      code = ((c & 0x0Fu) << 12) | ((text[i + 1] & 0x3Fu) << 6) | (text[i + 2] & 0x3Fu);
      i += 3;
    } else if (c >= 0xC0) {
      code = ((c & 0x1Fu) << 6) | (text[i + 1] & 0x3Fu);
      i += 2;
    } else {
      ++i;
    }
    result += static_cast<char>(code & 0xFF);
    result += static_cast<char>(code >> 8);
  }
  return result;
}

class SurgeonGeneralXML : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder = std::filesystem::temp_directory_path() /
             ("sg_xml_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(Folder);
  }
  void TearDown() override { std::filesystem::remove_all(Folder); }

  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (Folder / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  TRef<TFamilyHistory> ImportedToolFile() {
    TRef<TFamilyHistory> history = MakeRef<TFamilyHistory>();
    EXPECT_TRUE(Manager->Import(Write("tool.xml", ToUTF16(kToolFile)), history));
    return history;
  }

  TRef<TSurgeonGeneralXMLFileManager> Manager = MakeRef<TSurgeonGeneralXMLFileManager>();
  std::filesystem::path Folder;
  TScopedLogFramework Running;
};

TRef<IRelative> WithID(const TRef<IFamilyHistory>& history, const std::string& id) {
  return history->RelativeWithID(id);
}

TEST_F(SurgeonGeneralXML, ReadsTheToolsUTF16File) {
  const TRef<TFamilyHistory> history = ImportedToolFile();
  EXPECT_EQ(history->GetRelativeID(), "PROBAND-1");
  EXPECT_EQ(history->GetRelativeName(), "Zoë Example");
  EXPECT_EQ(history->GetGender(), rgFemale);
  EXPECT_GE(history->GetLivingEstimatedAge(), 56);
  // Mother, brother, son and the partner the son's father became; the neighbour is skipped.
  ASSERT_EQ(history->GetRelatives()->GetCount(), 4);

  const TRef<IRelative> mother = WithID(history, "MOTHER-1");
  ASSERT_TRUE(mother);
  EXPECT_EQ(mother->GetRelationshipRoleIdentifier(), "NMTH");
  EXPECT_EQ(mother->GetRelativeName(), "Beth");
  EXPECT_EQ(mother->GetGender(), rgFemale);
  EXPECT_EQ(mother->GetDeceasedEstimatedAge(), 64);
  const TRef<IClinicalGenomicChoices> conditions = mother->GetClinicalGenomicChoices();
  // The death marker before its observation is dropped.
  ASSERT_EQ(conditions->GetCount(), 2);
  const TRef<IClinicalGenomicChoice> cancer = conditions->GetChoice(0);
  EXPECT_EQ(cancer->GetClinicalObservation()->GetIdentifier(), "254837009");
  EXPECT_EQ(cancer->GetClinicalObservation()->GetNameOfCodingSystem(), "SCT");
  EXPECT_EQ(cancer->GetDataEstimatedAge(), 44);
  EXPECT_TRUE(cancer->GetCauseOfDeath());
  const TRef<IClinicalGenomicChoice> diabetes = conditions->GetChoice(1);
  EXPECT_TRUE(diabetes->GetNegationIndicator());
  EXPECT_FALSE(diabetes->GetCauseOfDeath());
  EXPECT_EQ(diabetes->GetClinicalObservation()->GetNameOfCodingSystem(), "SCT");

  const TRef<IRelative> brother = WithID(history, "BRO-1");
  ASSERT_TRUE(brother);
  EXPECT_EQ(brother->GetRelativeName(), "Brother");
  EXPECT_EQ(brother->GetLivingEstimatedAge(), 0);  // "abc" is no age
  EXPECT_EQ(brother->GetNaturalMotherID(), "MOTHER-1");
  EXPECT_EQ(brother->GetNaturalFatherID(), "");
  EXPECT_EQ(history->GetNaturalMotherID(), "MOTHER-1");
  EXPECT_EQ(Running.Log().CallsWith(3, "age bound").size(), 1u);

  // The son of a female proband without a recorded partner: a male "Partner" is his father.
  const TRef<IRelative> son = WithID(history, "SON-1");
  ASSERT_TRUE(son);
  EXPECT_EQ(son->GetNaturalMotherID(), "PROBAND-1");
  const TRef<IRelative> partner = WithID(history, son->GetNaturalFatherID());
  ASSERT_TRUE(partner);
  EXPECT_EQ(partner->GetRelativeName(), "Partner");
  EXPECT_EQ(partner->GetGender(), rgMale);
}

TEST_F(SurgeonGeneralXML, ExportThenImportKeepsTheFamily) {
  const TRef<TFamilyHistory> original = ImportedToolFile();
  const std::string path = (Folder / "round.xml").string();
  Manager->SaveToFile(path, original);
  std::ifstream file(path, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(written.find("encoding=\"UTF-8\""), std::string::npos);
  EXPECT_NE(written.find("Zoë Example"), std::string::npos);

  TRef<TFamilyHistory> copy = MakeRef<TFamilyHistory>();
  ASSERT_TRUE(Manager->Import(path, copy));
  EXPECT_EQ(copy->GetRelativeName(), original->GetRelativeName());
  EXPECT_EQ(copy->GetGender(), original->GetGender());
  for (const char* id : {"MOTHER-1", "BRO-1", "SON-1"}) {
    const TRef<IRelative> before = WithID(original, id);
    const TRef<IRelative> after = WithID(copy, id);
    ASSERT_TRUE(after) << id;
    EXPECT_EQ(after->GetRelationshipRoleIdentifier(), before->GetRelationshipRoleIdentifier()) << id;
    EXPECT_EQ(after->GetGender(), before->GetGender()) << id;
    EXPECT_EQ(after->GetRelativeName(), before->GetRelativeName()) << id;
    EXPECT_EQ(after->GetDeceasedEstimatedAge(), before->GetDeceasedEstimatedAge()) << id;
    const TRef<IClinicalGenomicChoices> a = after->GetClinicalGenomicChoices();
    const TRef<IClinicalGenomicChoices> b = before->GetClinicalGenomicChoices();
    ASSERT_EQ(a->GetCount(), b->GetCount()) << id;
    for (int index = 0; index < a->GetCount(); ++index) {
      const TRef<IClinicalGenomicChoice> x = a->GetChoice(index);
      const TRef<IClinicalGenomicChoice> y = b->GetChoice(index);
      EXPECT_EQ(x->GetClinicalObservation()->GetIdentifier(), y->GetClinicalObservation()->GetIdentifier());
      EXPECT_EQ(x->GetClinicalObservation()->GetText(), y->GetClinicalObservation()->GetText());
      EXPECT_EQ(x->GetNegationIndicator(), y->GetNegationIndicator()) << id << index;
      EXPECT_EQ(x->GetCauseOfDeath(), y->GetCauseOfDeath()) << id << index;
      EXPECT_EQ(x->GetDataEstimatedAge(), y->GetDataEstimatedAge()) << id << index;
    }
  }
  // The son still has the same mother, and one partner is his father again.
  EXPECT_EQ(WithID(copy, "SON-1")->GetNaturalMotherID(), copy->GetRelativeID());
}

TEST_F(SurgeonGeneralXML, AgesTravelAsDecades) {
  struct TCase {
    double Age;
    const char* Written;
    double ReadBack;
  };
  for (const TCase& c : {TCase{0, "originalText=\"unknown\"", 0},
                         TCase{61, "<low value=\"60\"/></value>", 60},
                         TCase{60, "<low value=\"60\"/><high value=\"69\"/>", 64},
                         TCase{44, "<low value=\"40\"/><high value=\"49\"/>", 44},
                         TCase{5, "<low value=\"0\"/><high value=\"9\"/>", 4}}) {
    TRef<TFamilyHistory> history = MakeRef<TFamilyHistory>();
    history->SetRelativeID("P");
    const TRef<IRelative> sister = history->GetRelatives()->AddNewRelative("S");
    sister->AddRelationshipRoleType("NSIS", "Sister");
    sister->SetGender(rgFemale);
    const TRef<IClinicalGenomicChoice> gout =
        sister->GetClinicalGenomicChoices()->NewClinicalGenomicChoice();
    gout->GetClinicalObservation()->SetIdentifier("90560007");
    gout->GetClinicalObservation()->SetText("Gout");
    gout->GetClinicalObservation()->SetNameOfCodingSystem("SCT");
    gout->SetDataEstimatedAge(c.Age);
    const std::string xml = Manager->ExportXML(history);
    EXPECT_NE(xml.find(c.Written), std::string::npos) << c.Age << "\n" << xml;
    TRef<TFamilyHistory> copy = MakeRef<TFamilyHistory>();
    ASSERT_TRUE(Manager->ImportXML(xml, copy));
    ASSERT_TRUE(WithID(copy, "S")) << c.Age;
    ASSERT_EQ(WithID(copy, "S")->GetClinicalGenomicChoices()->GetCount(), 1);
    EXPECT_EQ(WithID(copy, "S")->GetClinicalGenomicChoices()->GetChoice(0)->GetDataEstimatedAge(),
              c.ReadBack)
        << c.Age;
  }
}

TEST_F(SurgeonGeneralXML, RelativesWithoutARelationshipAreNotExported) {
  TRef<TFamilyHistory> history = MakeRef<TFamilyHistory>();
  history->GetRelatives()->AddNewRelative("NONE")->SetRelativeName("Nobody");
  EXPECT_EQ(Manager->ExportXML(history).find("Nobody"), std::string::npos);
}

TEST_F(SurgeonGeneralXML, RefusedFilesChangeNothing) {
  struct TCase {
    const char* Label;
    std::string Bytes;
    const char* Message;
  };
  const std::vector<TCase> cases = {
      {"another document", "<?xml version=\"1.0\"?><FamilyHistory><subject/></FamilyHistory>",
       kNotAFamilyHistoryFile},
      {"not XML", "<FamilyHistory><subject>", kNotAFamilyHistoryFile},
      {"empty", "", kNotAFamilyHistoryFile},
      {"too large", std::string(kMaxFamilyHistoryFileSize + 1, ' '), kFamilyHistoryFileTooLarge},
      // More relatives than the pedigree can lay out in reasonable time.
      {"too many relatives",
       [] {
         std::string xml = "<FamilyHistory><subject><patient><patientPerson><id extension=\"P\"/>";
         for (int index = 0; index <= kMaxImportedFamilyMembers; ++index) xml += "<relative/>";
         return xml + "</patientPerson></patient></subject></FamilyHistory>";
       }(),
       "This family history has 2001 relatives; at most 2000 can be imported."},
      // An external entity is neither loaded nor expanded.
      {"entity",
       "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e SYSTEM \"http://127.0.0.1:1/x\">]><r>&e;</r>",
       kNotAFamilyHistoryFile},
  };
  for (const TCase& c : cases) {
    const TRef<TFamilyHistory> history = ImportedToolFile();
    const std::string path = Write("refused.xml", c.Bytes);
    try {
      Manager->Import(path, history);
      ADD_FAILURE() << c.Label << " was taken";
    } catch (const EFamilyHistoryFileError& error) {
      EXPECT_NE(std::string(error.what()).find(c.Message), std::string::npos) << c.Label;
    }
    EXPECT_EQ(history->GetRelatives()->GetCount(), 4) << c.Label;
    EXPECT_EQ(history->GetRelativeName(), "Zoë Example") << c.Label;
    EXPECT_EQ(history->GetRelativeID(), "PROBAND-1") << c.Label;
  }
}

TEST_F(SurgeonGeneralXML, ADeceasedProbandsAgeSpansBirthToDeath) {
  const std::string xml =
      "<FamilyHistory><subject><patient><patientPerson>"
      "<id extension=\"\"/><birthTime value=\"19400315\"/><deceasedTime value=\"03/15/2000\"/>"
      "<deceasedInd value=\"true\"/></patientPerson></patient></subject></FamilyHistory>";
  TRef<TFamilyHistory> history = MakeRef<TFamilyHistory>();
  ASSERT_TRUE(Manager->ImportXML(xml, history));
  EXPECT_EQ(history->GetDeceasedEstimatedAge(), 60);
  EXPECT_EQ(history->GetLivingEstimatedAge(), 0);
  EXPECT_EQ(history->GetRelativeID(), "");  // an empty id extension is taken as it is
}

// The age at death is the calendar age from the birth to the death, a span that runs backwards
// none; the living age the calendar age up to today.
TEST_F(SurgeonGeneralXML, TheProbandsAgesAreCalendarAges) {
  for (const TCalendarAge& age : CalendarAges()) {
    SCOPED_TRACE(age.Name);
    const std::string xml =
        "<FamilyHistory><subject><patient><patientPerson><birthTime value=\"" +
        std::string(age.Birth) + "\"/><deceasedTime value=\"" + age.At +
        "\"/><deceasedInd value=\"true\"/></patientPerson></patient></subject></FamilyHistory>";
    TRef<TFamilyHistory> history = MakeRef<TFamilyHistory>();
    ASSERT_TRUE(Manager->ImportXML(xml, history));
    EXPECT_EQ(history->GetDeceasedEstimatedAge(), age.Years < 0 ? 0 : age.Years);
  }
  int year = 0, month = 0, day = 0;
  DecodeDate(Date(), year, month, day);
  const auto livingAge = [&](int birthYear, int birthMonth, int birthDay) {
    char birth[16];
    std::snprintf(birth, sizeof birth, "%04d%02d%02d", birthYear, birthMonth, birthDay);
    TRef<TFamilyHistory> history = MakeRef<TFamilyHistory>();
    EXPECT_TRUE(Manager->ImportXML("<FamilyHistory><subject><patient><patientPerson><birthTime "
                                   "value=\"" + std::string(birth) +
                                       "2359\"/></patientPerson></patient></subject></FamilyHistory>",
                                   history));
    return history->GetLivingEstimatedAge();
  };
  // Born at 23:59 of this day a year ago, or on the first of this month forty years ago: the
  // birthday has come.
  if (month != 2 || day != 29) {
    EXPECT_EQ(livingAge(year - 1, month, day), 1);
  }
  EXPECT_EQ(livingAge(year - 40, month, 1), 40);
}

TEST_F(SurgeonGeneralXML, RecognisesTheToolsFiles) {
  EXPECT_TRUE(TSurgeonGeneralXMLFileManager::IsSurgeonGeneralXMLFile(Write("t.xml", ToUTF16(kToolFile))));
  const TRef<TFamilyHistory> history = ImportedToolFile();
  EXPECT_FALSE(TSurgeonGeneralXMLFileManager::IsSurgeonGeneralXMLFile(
      Write("own.xml", Manager->ExportXML(history))));
  EXPECT_FALSE(TSurgeonGeneralXMLFileManager::IsSurgeonGeneralXMLFile(Write("bad.xml", "<a")));
  EXPECT_FALSE(TSurgeonGeneralXMLFileManager::IsSurgeonGeneralXMLFile((Folder / "none.xml").string()));
}

TEST_F(SurgeonGeneralXML, AFailedSaveRaises) {
  const TRef<TFamilyHistory> history = ImportedToolFile();
  EXPECT_THROW(Manager->SaveToFile((Folder / "missing" / "x.xml").string(), history), Exception);
}

}  // namespace
}  // namespace halyard
