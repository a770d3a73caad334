// The GELLO world the archetype rule tests share: the class registry with the virtual medical
// record registered (its record access installed for the archetype's rules), and small
// observations of the record.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ArchetypeTestSupport.h"
#include "archetype/ArchetypeGlobals.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "ocl/ebOCLImpl.h"
#include "hl7/types/HL7Contrns.h"
#include "ocl/ebOCLNumbers.h"
#include "vmr/HL7_v2_VMR_V1Impl.h"
#include "vmr/ebGelloArchetype.h"
#include "vmr/ebGelloVMR.h"

namespace halyard {

class ArchetypeRuleTest : public ArchetypeTest {
 protected:
  void SetUp() override {
    ArchetypeTest::SetUp();
    RegisterISO21090();
    CreateOCLRegistry();
    HL7_v2_VMR_V1::RegisterVMRPackage();
    HL7_v2_VMR_V1::RegisterVMR();
  }
  void TearDown() override {
    SetArchetypeRecordAccess({});
    HL7_v2_VMR_V1::UnregisterVMRPackage();
    ReleaseOCLRegistry();
    ArchetypeTest::TearDown();
  }
};

namespace ruletest {

using HL7_v2_VMR_V1::IObservation;
using HL7_v2_VMR_V1::ISequence_Observation_;
using HL7_v2_VMR_V1::TObservation;

// An observation with the unique id, coded with the archetype sub-ID as its translation (as the
// conversions of received results code it), and the components.
inline TRef<TObservation> RuleObservation(const std::string& uniqueID, const std::string& subID = "",
                                          const std::vector<TRef<TObservation>>& components = {}) {
  auto observation = MakeRef<TObservation>();
  observation->Setunique_id(uniqueID);
  if (!subID.empty()) {
    auto code = MakeRef<TCD>();
    code->Setcode(OCLNewString("local"));
    auto translation = MakeRef<TCD>();
    translation->Setcode(OCLNewString(subID));
    auto translations = MakeRef<TSequence_CD_>();
    translations->Add(TRef<IOCLAny>(translation.get()));
    code->Settranslation(TRef<ISequence_CD_>(translations.get()));
    observation->SetobservationCode(TRef<ICD>(code.get()));
  }
  if (!components.empty()) {
    auto sequence = MakeRef<HL7_v2_VMR_V1::TSequence_Observation_>();
    for (const auto& c : components) sequence->Add(TRef<IOCLAny>(c.get()));
    observation->Setcomponents(TRef<ISequence_Observation_>(sequence.get()));
  }
  return observation;
}

inline TRef<IOCLAny> AsValue(const TRef<TObservation>& observation) { return TRef<IOCLAny>(observation.get()); }

inline TRef<IOCLAny> ObservationSequence(const std::vector<TRef<TObservation>>& items) {
  auto sequence = MakeRef<HL7_v2_VMR_V1::TSequence_Observation_>();
  for (const auto& o : items) sequence->Add(TRef<IOCLAny>(o.get()));
  return TRef<IOCLAny>(sequence.get());
}

// A node of an archetype form as the editor's panels give it: an integer value (or none), the
// node's sub-ID and its children; observations read it live.
class TRuleFormNode : public HL7_v2_VMR_V1::TArchetypeDataBase {
 public:
  TRuleFormNode(std::string subID, std::optional<std::int64_t> value) : SubID(std::move(subID)), Value(value) {}

  void AddToResult(THL7EditingModelBase&, std::int32_t) override {}
  TRef<IObservation> GetObservation() override {
    return TRef<IObservation>(
        HL7_v2_VMR_V1::TArchetypeObservation::CreateForPanel(TRef<HL7_v2_VMR_V1::IArchetypeData>(this), false).get());
  }
  TRef<IOCLAny> GetValue() override {
    if (!Value) return TRef<IOCLAny>(TOCLAny::CreateNull("no value").get());
    return TRef<IOCLAny>(MakeRef<TOCLInteger>(*Value).get());
  }
  std::int32_t GetChildCount() override { return static_cast<std::int32_t>(Children.size()); }
  TRef<HL7_v2_VMR_V1::IArchetypeData> GetChild(std::int32_t index) override {
    return TRef<HL7_v2_VMR_V1::IArchetypeData>(Children.at(static_cast<std::size_t>(index)).get());
  }
  TRef<IHL7CE> GetDataIdentifier() override {
    auto ce = MakeRef<TDefaultCE>();
    ce->SetIdentifier("node " + SubID);
    ce->SetNameOfCodingSystem("L");
    return TRef<IHL7CE>(ce.get());
  }
  const TADLBase* GetDataItem() override { return nullptr; }
  std::string GetObservationDateTime() override { return "20240101"; }
  TRef<HL7_v2_VMR_V1::IArchetypeData> GetParentData() override {
    return TRef<HL7_v2_VMR_V1::IArchetypeData>(Parent);
  }
  std::string GetSubID() override { return SubID; }

  TRuleFormNode& Add(std::optional<std::int64_t> value) {
    auto child = MakeRef<TRuleFormNode>(SubID + "." + std::to_string(Children.size() + 1), value);
    child->Parent = this;
    Children.push_back(child);
    return *child;
  }
  TRef<IOCLAny> Observation() { return TRef<IOCLAny>(GetObservation().get()); }

  std::string SubID;
  std::optional<std::int64_t> Value;
  TRuleFormNode* Parent = nullptr;
  std::vector<TRef<TRuleFormNode>> Children;
};

// The unique id of a template node; "<none>" for no node, "<not an observation>" otherwise.
inline std::string NodeID(const TRef<IRTTIClassInstance>& node) {
  if (!node) return "<none>";
  TRef<IObservation> observation = Supports<IObservation>(node);
  return observation ? observation->Getunique_id() : "<not an observation>";
}

}  // namespace ruletest
}  // namespace halyard
