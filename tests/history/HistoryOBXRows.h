// The history writers' tests: a message composed in the editing model's test framework and its
// OBX read back as rows of (Set ID, sub-ID, value type, OBX-3, OBX-5, OBX-6, OBX-14), each field
// as its ER7 text.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "editing/EditingTestSupport.h"
#include "editing/HL7EditingModel.h"
#include "history/model/ebClinicalTypes.h"
#include "history/writers/PastHistoryManagerImpl.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/util/HL7UtilMessages.h"
#include "html/vmr/VMRLayout.h"

namespace halyard::history_test {

// The record's root OBX as the edit form writes it: the archetype entry pointing at
// "HL7V2-VMR.v1", with Set ID `setID`, which moves on by one.
inline void WriteVMRRootOBX(THL7EditingModel& model, std::int32_t& setID) {
  TRef<IOBX> root = model.AddOBX();
  root->SetSet_ID(std::to_string(setID++));
  root->SetValue_Type("RP");
  PopulateArchetypeHeaderCodes(root->GetObservation_Identifier());
  root->SetObservation_SubID("1");
  Supports<IHL7RP>(root->GetObservation_Value(0))->SetPointer(kHL7V2VMRArchetypeID);
  root->SetObserv_Results_Status("F");
}

// The past illnesses and procedures written as the edit form writes a record's history, after its
// root OBX, in a new ORU made in `model`: the message as ER7.
inline std::string PastHistoryRecordER7(THL7EditingModel& model,
                                        const TRef<ICENSnomedContextList>& illnesses,
                                        const TRef<ICENSnomedContextList>& procedures) {
  model.ClearAll();
  model.ORUSetupNewMessage();
  std::int32_t setID = 1;
  WriteVMRRootOBX(model, setID);
  TPastHistoryManager::SavePastIllnessToHL7Model(model, setID, illnesses);
  TPastHistoryManager::SavePastProceduresToHL7Model(model, setID, procedures);
  THL7ComboBase combo;
  model.ORUCreateMessage(combo, false, true, false);
  return combo.AsString();
}

struct THistoryOBXRow {
  std::string SetID;
  std::string SubID;
  std::string Type;
  std::string Identifier;
  std::string Value;
  std::string Units = {};
  std::string Date = {};
  bool operator==(const THistoryOBXRow&) const = default;
};

inline void PrintTo(const THistoryOBXRow& row, std::ostream* out) {
  *out << "{" << row.SetID << " | " << row.SubID << " | " << row.Type << " | " << row.Identifier
       << " | " << row.Value << " | " << row.Units << " | " << row.Date << "}";
}

// The ER7 fields of the segment, field 0 its name.
inline std::vector<std::string> HistoryOBXFields(const TRef<IOBX>& obx) {
  std::vector<std::string> fields;
  const std::string text = Supports<IHL7Segment>(obx)->GetSegmentString();
  std::string::size_type start = 0;
  while (true) {
    const std::string::size_type bar = text.find('|', start);
    fields.push_back(text.substr(start, bar == std::string::npos ? bar : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  fields.resize(std::max<std::size_t>(fields.size(), 15));
  return fields;
}

// The model's OBX from `first` on; every one must carry the result status "F".
inline std::vector<THistoryOBXRow> HistoryOBXRows(THL7EditingModel& model, std::int32_t first = 0) {
  std::vector<THistoryOBXRow> rows;
  for (std::int32_t index = first; index < model.OBX_Count(); ++index) {
    const std::vector<std::string> fields = HistoryOBXFields(model.OBX(index));
    EXPECT_EQ(fields[11], "F") << "OBX " << index;
    rows.push_back({fields[1], fields[4], fields[2], fields[3], fields[5], fields[6], fields[14]});
  }
  return rows;
}

// The sub-IDs of the rows, joined with " ".
inline std::string HistorySubIDs(const std::vector<THistoryOBXRow>& rows) {
  std::string text;
  for (const THistoryOBXRow& row : rows) text += (text.empty() ? "" : " ") + row.SubID;
  return text;
}

// A coded element of the identifier, text and coding system.
inline TRef<IHL7CE> HistoryCE(const std::string& identifier, const std::string& text,
                              const std::string& codingSystem = "SCT") {
  return MakeRef<TDefaultCE>(identifier, text, codingSystem, "", "", "");
}

// The history writers' tests run in the editing model's test framework.
class HistoryWriterTest : public TEditingTest {
 protected:
  void SetUp() override {
    TEditingTest::SetUp();
    FModel = std::make_unique<THL7EditingModel>();
  }
  void TearDown() override {
    FModel.reset();
    TEditingTest::TearDown();
  }
  THL7EditingModel& Model() { return *FModel; }
  std::vector<THistoryOBXRow> Rows(std::int32_t first = 0) { return HistoryOBXRows(*FModel, first); }

 private:
  std::unique_ptr<THL7EditingModel> FModel;
};

}  // namespace halyard::history_test
