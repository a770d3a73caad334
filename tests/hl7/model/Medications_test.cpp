// The pharmacy order groups and the AL1 list of a message: what a group writes after its cursors
// moved, what a copy of another pharmacy order writes, deletion against the cursors, and the AL1
// cursor with its writing order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Exception.h"
#include "hl7/IAL1Gen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IRXCGen.h"
#include "hl7/IRXOGen.h"
#include "hl7/IRXRGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/Allergies.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/Medications.h"

namespace halyard {
namespace {

class MessageMedications : public ::testing::Test {
 protected:
  void SetUp() override { RegisterHL7(); }

  // The segment names a list or group writes into an empty message.
  template <class Writer>
  std::vector<std::string> WrittenNames(Writer& writer) {
    FOut.Clear();
    writer.WriteToMessage(FOut.HL7Decoder());
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < FOut.HL7Decoder().GetCount(); ++i) {
      names.push_back(FOut.HL7Decoder().GetSegmentName(i));
    }
    return names;
  }

  THL7ComboBase FOut;
};

using NameList = std::vector<std::string>;

TEST_F(MessageMedications, GroupsWriteTheirSegmentsInKindOrder) {
  struct Case {
    const char* name;
    void (*prepare)(TebMedication&);
    NameList written;
  };
  const Case cases[] = {
      {"new group", [](TebMedication&) {}, {"ORC", "RXO"}},
      {"RXC cursor at 2",
       [](TebMedication& m) {
         m.SetRXCIndex(2);
         m.SetRXRIndex(0);
       },
       {"ORC", "RXO", "RXR", "RXC", "RXC", "RXC"}},
      {"reading the current OBX makes it",
       [](TebMedication& m) { m.GetRXO_OBX(); },
       {"ORC", "RXO", "OBX"}},
      {"cleared",
       [](TebMedication& m) {
         m.SetRXRIndex(3);
         m.SetRXO_OBXIndex(1);
         m.Clear();
       },
       {"ORC", "RXO"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TebMedication group;
    c.prepare(group);
    EXPECT_EQ(WrittenNames(group), c.written);
  }
}

TEST_F(MessageMedications, CursorsGrowTheirContainersAndRefuseNegatives) {
  TebMedication group;
  group.SetRXCIndex(2);
  EXPECT_EQ(group.GetRXCCount(), 3);
  EXPECT_EQ(group.GetRXCIndex(), 2);
  EXPECT_EQ(group.GetRXRCount(), 0);
  EXPECT_EQ(group.GetRXO_OBXCount(), 0);
  EXPECT_THROW(group.SetRXRIndex(-1), EAssertionFailed);
  EXPECT_THROW(group.SetRXCIndex(-1), EAssertionFailed);
  EXPECT_THROW(group.SetRXO_OBXIndex(-1), EAssertionFailed);
  EXPECT_EQ(group.GetRXCIndex(), 2);
}

TEST_F(MessageMedications, ReadFromMessageCopiesEveryRepeatingSegment) {
  TRef<TebMedication> source = MakeRef<TebMedication>();
  source->GetRXO()->GetRequested_Give_Code()->SetIdentifier("AMOX500");
  source->GetORC()->setOrder_Control("NW");
  source->SetRXRIndex(0);
  source->GetRXR()->getRoute()->SetIdentifier("PO");
  source->SetRXRIndex(1);
  source->GetRXR()->getRoute()->SetIdentifier("IV");
  source->SetRXO_OBXIndex(0);
  source->GetRXO_OBX()->SetValue_Type("ST");
  source->SetRXRIndex(0);

  TebMedications list;
  list.AddMedication(TRef<IMESSAGE_RXO>(source));
  ASSERT_EQ(list.Count(), 1);
  TRef<IQDMedication> copy = list.GetMedication(0);
  EXPECT_EQ(WrittenNames(*copy), (NameList{"ORC", "RXO", "RXR", "RXR", "OBX"}));
  EXPECT_EQ(FOut.AsString(),
            "ORC|NW\rRXO|AMOX500\rRXR|PO\rRXR|IV\rOBX||ST\r");
  // The source's cursors stay at the last segment copied.
  EXPECT_EQ(source->RXRIndex(), 1);
  EXPECT_EQ(source->RXO_OBXIndex(), 0);
  // A second read replaces what was there.
  TRef<TebMedication> single = MakeRef<TebMedication>();
  copy->ReadFromMessage(TRef<IMESSAGE_RXO>(single));
  EXPECT_EQ(WrittenNames(*copy), (NameList{"ORC", "RXO"}));
}

TEST_F(MessageMedications, DeletingASegmentLeavesTheCursor) {
  TebMedication group;
  group.SetRXRIndex(0);
  group.GetRXR()->getRoute()->SetIdentifier("PO");
  group.SetRXRIndex(1);
  group.GetRXR()->getRoute()->SetIdentifier("IV");
  group.DeleteRXR(0);
  EXPECT_EQ(group.GetRXRCount(), 1);
  EXPECT_EQ(group.GetRXRIndex(), 1);
  group.SetRXRIndex(0);
  EXPECT_EQ(group.GetRXR()->getRoute()->GetIdentifier(), "IV");
  EXPECT_THROW(group.DeleteRXC(0), EAssertionFailed);
  group.SetRXO_OBXIndex(1);
  group.DeleteOBX(1);
  EXPECT_EQ(group.GetRXO_OBXCount(), 1);
}

TEST_F(MessageMedications, ListWritesGroupsInOrderAndChecksIndexes) {
  TebMedications list;
  EXPECT_TRUE(WrittenNames(list).empty());
  Supports<IQDMedication>(list.Add())->SetRXCIndex(0);
  list.Add()->SetRXRIndex(0);
  EXPECT_EQ(WrittenNames(list), (NameList{"ORC", "RXO", "RXC", "ORC", "RXO", "RXR"}));
  EXPECT_THROW(list.GetMedication(2), EAssertionFailed);
  EXPECT_THROW(list.Delete(-1), EAssertionFailed);
  list.Delete(0);
  EXPECT_EQ(WrittenNames(list), (NameList{"ORC", "RXO", "RXR"}));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(MessageMedications, AllergyCursorAndWritingOrder) {
  TebAllergies allergies;
  EXPECT_EQ(allergies.AL1Count(), 0);
  EXPECT_EQ(allergies.GetAL1Index(), -1);
  EXPECT_FALSE(allergies.GetAL1());
  EXPECT_TRUE(WrittenNames(allergies).empty());

  allergies.SetAL1Index(2);
  EXPECT_EQ(allergies.AL1Count(), 3);
  EXPECT_EQ(WrittenNames(allergies), (NameList{"AL1", "AL1", "AL1"}));

  allergies.Clear();
  EXPECT_EQ(allergies.GetAL1Index(), -1);
  TRef<IAL1> penicillin = Supports<IAL1>(THL7ComboBase::NewSegment("AL1"));
  penicillin->setSet_ID_AL1("1");
  penicillin->getAllergy_Code_Mnemonic_Description()->SetIdentifier("PENICILLIN");
  TRef<IAL1> peanut = Supports<IAL1>(THL7ComboBase::NewSegment("AL1"));
  peanut->setSet_ID_AL1("2");
  peanut->getAllergy_Code_Mnemonic_Description()->SetIdentifier("PEANUT");
  allergies.SetAL1Index(-1);
  allergies.AddAL1(penicillin);
  allergies.AddAL1(peanut);
  EXPECT_EQ(allergies.GetAL1Index(), -1);
  EXPECT_EQ(WrittenNames(allergies), (NameList{"AL1", "AL1"}));
  EXPECT_EQ(FOut.AsString(), "AL1|1||PENICILLIN\rAL1|2||PEANUT\r");
  EXPECT_EQ(allergies.GetAL1Index(), 1);

  allergies.SetAL1Index(0);
  allergies.AddAL1(peanut);
  EXPECT_EQ(allergies.GetAL1Index(), 0);
  allergies.DeleteAllergy(0);
  EXPECT_EQ(allergies.AL1Count(), 2);
  EXPECT_EQ(allergies.GetAL1Index(), 0);
  EXPECT_EQ(allergies.GetAL1()->getSet_ID_AL1(), "2");
  EXPECT_THROW(allergies.DeleteAllergy(2), EAssertionFailed);
  EXPECT_THROW(allergies.SetAL1Index(-2), EAssertionFailed);
}

}  // namespace
}  // namespace halyard
