// The signature decorators rebuild each message through the signature service; the archetype
// decorator edits the observations in place.
#include "modifiers/SignatureDecorators.h"

#include <vector>

#include "PKI/PKISignORU.h"
#include "convert/SignatureUtil.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/util/HL7UtilSegments.h"
#include "hl7client/calls/HL7Combo.h"
#include "modifiers/DecoratorClasses.h"

namespace halyard {

namespace {

// Changes one message at a time for the three decorators. Two of them hand the translator and the
// output's decoder to the signature service and add no logic of their own. The archetype decorator
// makes one forward pass over the OBX segments: an entry is flattened and its sub-ID remembered,
// and later observations are matched against the remembered sub-IDs. Registration at the end ties
// each class to its name.
constexpr const char* kArchetypeSectionCode = "15431-0";
constexpr const char* kArchetypeSectionSystem = "LN";
constexpr const char* kArchetypeEntrySystem = "EN 13606";

// The text an archetype entry keeps: the application of a reference pointer, the text of a
// coded value (which is emptied), else nothing.
std::string SignatureArchetypeText(const TRef<IOBX>& obx) {
  if (obx->GetObservation_Value_Count() == 0) return {};
  const std::string type = obx->GetValue_Type();
  const TRef<IInterface> value = obx->GetObservation_Value(0);
  if (type == "RP") {
    const TRef<IHL7RP> rp = Supports<IHL7RP>(value);
    const TRef<IHL7HD> application = rp ? rp->GetApplicationID() : nullptr;
    return application ? application->GetNameSpaceID() : std::string();
  }
  if (type == "CE") {
    const TRef<IHL7CE> ce = Supports<IHL7CE>(value);
    if (!ce) return {};
    // The text is copied out before the value is emptied, since the clearing below works on the
    // same object.
    const std::string text = ce->GetText();
    if (const TRef<IHL7SimpleTypes> simple = Supports<IHL7SimpleTypes>(value))
      simple->SetSimpleTypeValue({});
    return text;
  }
  return {};
}

bool SignatureStartsWithAny(const std::string& text, const std::vector<std::string>& prefixes) {
  // Comparing from position 0 is valid even for an empty text; a text shorter than the prefix
  // simply does not match.
  for (const std::string& prefix : prefixes)
    if (text.compare(0, prefix.size(), prefix) == 0) return true;
  return false;
}

}  // namespace

void TReplaceSignatureWithEvaluation::DoProcessIndividualMessage(THL7MsgTranslator*& translator) {
  CreateRemoveSignature()->ReplaceSignatureWithEvaluation(*translator, Output().HL7Decoder());
}

void TRemoveSignature::DoProcessIndividualMessage(THL7MsgTranslator*& translator) {
  // RemoveSignatures reports through these two variables; this decorator uses neither result.
  bool containsSignature = false;
  std::string lastSetID;
  CreateRemoveSignature()->RemoveSignatures(*translator, Output().HL7Decoder(), containsSignature,
                                            lastSetID, true);
}

std::string TRemoveArchetypeInformation::ModifyMessage(THL7MsgTranslator*& translator, bool) {
  translator->GetHL7Message()->SetRewritable(true);
  std::vector<std::string> entrySubIDs;
  const std::int32_t count = translator->GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    if (translator->GetSegmentName(index) != "OBX") continue;
    TRef<IOBX> obx;
    if (!translator->RetrieveSegment<IOBX>(index, obx)) continue;
    if (IsArchetypeObservation(obx)) {
      // The sub-ID is recorded before it is cleared below, and the text is read before the type
      // becomes ST, because SignatureArchetypeText chooses by the type.
      entrySubIDs.push_back(obx->GetObservation_SubID());
      const std::string text = SignatureArchetypeText(obx);
      obx->SetValue_Type("ST");
      obx->SetObservation_SubID({});
      if (const TRef<IHL7SimpleTypes> value =
              Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0)))
        value->SetSimpleTypeValue(text);
      const TRef<IHL7CE> identifier = obx->GetObservation_Identifier();
      identifier->SetAlternateIdentifier({});
      identifier->SetNameOfAlternateCodingSystem({});
      identifier->SetIdentifier(kArchetypeSectionCode);
      identifier->SetNameOfCodingSystem(kArchetypeSectionSystem);
      continue;
    }
    const std::string subID = obx->GetObservation_SubID();
    // Only a dotted sub-ID that starts with that of an entry met earlier goes on to be cleared:
    // after an entry "2", the observation "2.1" loses its sub-ID while "3" and "3.1" keep theirs.
    // An entry must therefore come before its observations in the message.
    if (subID.find('.') == std::string::npos || !SignatureStartsWithAny(subID, entrySubIDs))
      continue;
    obx->SetObservation_SubID({});
    const TRef<IHL7CE> identifier = obx->GetObservation_Identifier();
    // The alternate code goes only when it belongs to the archetype system; one from another
    // coding system stays.
    if (identifier->GetNameOfAlternateCodingSystem() == kArchetypeEntrySystem) {
      identifier->SetNameOfAlternateCodingSystem({});
      identifier->SetAlternateIdentifier({});
    }
  }
  return {};
}

void RegisterSignatureDecorators() {
  RegisterDecoratorClass<TReplaceSignatureWithEvaluation>("TReplaceSignatureWithEvaluation");
  RegisterDecoratorClass<TRemoveSignature>("TRemoveSignature");
  RegisterDecoratorClass<TRemoveArchetypeInformation>("TRemoveArchetypeInformation");
}

}  // namespace halyard
