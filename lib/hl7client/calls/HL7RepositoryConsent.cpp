// The repository consent group of orders.
#include "hl7client/calls/HL7RepositoryConsent.h"

#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"

namespace halyard {
namespace {

struct TCode {
  const char* Identifier;
  const char* Text;
  const char* CodingSystem;
};

// The codes of the group after its RP.
constexpr TCode kConsentQuestion = {"728301000168101",
                                    "Patient consent to upload healthcare document", "SCT"};
constexpr TCode kConsentWithdrawn = {kConsentWithdrawnCode, "Patient consent withdrawn", "SCT"};
constexpr TCode kConsentNotWithdrawn = {"728321000168105", "Patient consent not withdrawn", "SCT"};
constexpr TCode kOwnershipQuestion = {"728211000168106", "eHealth record ownership", "SCT"};
constexpr TCode kOwnershipStates[] = {
    {"728221000168104", kHasEHealthRecord, "SCT"},
    {"728231000168101", kHasNoEHealthRecord, "SCT"},
};
constexpr TCode kRepositoryQuestion = {"74835-2", "Health Data Repository (Identifier)", "LN"};
constexpr TCode kRepository = {"8003640002000050", "MyEHR Health Repository", "GSO"};

constexpr const char* kResultStatus = "O";

void SetCode(const TRef<IHL7CE>& ce, const TCode& code) {
  ce->SetIdentifier(code.Identifier);
  ce->SetText(code.Text);
  ce->SetNameOfCodingSystem(code.CodingSystem);
}

TRef<IOBX> AddGroupOBX(THL7ComboBase& combo, std::int32_t setID, const char* valueType,
                       const std::string& subID) {
  TRef<IOBX> obx = combo.AddOBX(setID);
  obx->SetValue_Type(valueType);
  obx->SetObservation_SubID(subID);
  obx->SetObserv_Results_Status(kResultStatus);
  return obx;
}

// A coded OBX with its question and, when given, its answer.
void AddCodedOBX(THL7ComboBase& combo, std::int32_t setID, const std::string& subID,
                 const TCode& question, const TCode* answer) {
  TRef<IOBX> obx = AddGroupOBX(combo, setID, "CE", subID);
  SetCode(obx->GetObservation_Identifier(), question);
  if (answer) SetCode(Supports<IHL7CE>(obx->GetObservation_Value(0)), *answer);
}

}  // namespace

std::int32_t AddRepositoryConsentOBXs(THL7ComboBase& combo, std::int32_t& counter,
                                      bool consentWithdrawn, std::int32_t firstSetID,
                                      const std::string& eHealthRecordState) {
  const std::string group = IntToStr(counter);
  ++counter;
  std::int32_t setID = firstSetID;

  TRef<IOBX> archetype = AddGroupOBX(combo, setID, "RP", group);
  TRef<IHL7CE> identifier = archetype->GetObservation_Identifier();
  identifier->SetIdentifier("60572-5");
  identifier->SetNameOfCodingSystem("LN");
  identifier->SetAlternateIdentifier("ENTRY");
  identifier->SetNameOfAlternateCodingSystem("EN 13606");
  TRef<IHL7RP> pointer = Supports<IHL7RP>(archetype->GetObservation_Value(0));
  pointer->SetPointer("CEN-Repository-Consent.v1");
  TRef<IHL7HD> application = pointer->GetApplicationID();
  application->SetNameSpaceID("Repository Consent");
  application->SetUniversalID("99A-9B6A27841D4552AB");
  application->SetUniversalIDType("L");
  pointer->SetTypeOfData("TEXT");
  pointer->SetSubType("Octet-stream");

  AddCodedOBX(combo, ++setID, group + ".1", kConsentQuestion,
              consentWithdrawn ? &kConsentWithdrawn : &kConsentNotWithdrawn);

  if (!eHealthRecordState.empty()) {
    const TCode* state = nullptr;
    for (const TCode& known : kOwnershipStates)
      if (SameText(eHealthRecordState, known.Text)) state = &known;
    AddCodedOBX(combo, ++setID, group + ".2", kOwnershipQuestion, state);
  }

  AddCodedOBX(combo, ++setID, group + ".3", kRepositoryQuestion, &kRepository);
  return setID;
}

bool IsConsentWithdrawnOBX(const TRef<IOBX>& obx) {
  if (!obx || obx->GetObservation_SubID() != "1.1") return false;
  TRef<IHL7CE> value = Supports<IHL7CE>(obx->GetObservation_Value(0));
  return value && SameText(value->GetIdentifier(), kConsentWithdrawnCode);
}

bool ORMHasRepositoryConsent(const TRef<IMESSAGE_ORM>& orm) {
  if (!orm) return false;
  bool withdrawn = false;
  const std::int32_t orders = orm->ORCCount();
  for (std::int32_t order = 0; order < orders; ++order) {
    orm->SetORCIndex(order);
    // A group with both an OBR and an RXO, or neither, has no OBX list of its own: its OBX
    // reads raise, which would make the whole order unreadable for this one question.
    if (orm->ORCType() == TORCType::orctUnknown) continue;
    TRef<IMESSAGE_OBR> group = orm->OBR_Interface();
    if (!group) continue;
    const std::int32_t count = group->OBXCount();
    for (std::int32_t index = 0; index < count && !withdrawn; ++index) {
      group->SetOBXIndex(index);
      withdrawn = IsConsentWithdrawnOBX(group->OBX());
    }
  }
  return withdrawn;
}

}  // namespace halyard
