// Signature OBX removal and the integrity evaluation put in their place.
#include "convert/SignatureUtil.h"

#include <array>
#include <cstdint>
#include <utility>

#include "PKI/PKISignORU.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebInterfaceBase.h"
#include "hl7/IOBXGen.h"
#include "hl7/er7/HL7DecoderIntf.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"

namespace halyard {

namespace {

// Signatures of both versions of the program's own scheme, the AUSETAV1 signature, the MD5 and
// SHA-1 digests and the signature header. AUSETAV2 OBX are content.
constexpr std::array<const char*, 6> kSignatureIdentifiers = {
    "QD_SIGNATURE_V1", "QD_SIGNATURE_V2", "AUSETAV1",
    "AUSMD5HASH",      "AUSSHA1HASH",     "SIGNATURE_HEADER"};

// OBX-3, the observation identifier, and its code (the first component).
constexpr std::int32_t kOBXIdentifierField = 3;

// Decides in two steps, cheapest first: the raw text of OBX-3.1 rules out most segments, and only
// a match pays for building the segment object, whose own reading of the code then has the last
// word. An OBX that yields no IOBX or no identifier counts as content and is kept.
bool IsSignatureSegment(THL7MsgTranslator& translator, std::int32_t index) {
  if (translator.GetSegmentName(index) != "OBX") return false;
  // The code read straight from the message, as the identifier's object reads it: an OBX of
  // another code needs no segment object.
  if (!IsSignatureIdentifier(translator.FieldText(index, kOBXIdentifierField, 1, 0))) return false;
  TRef<IOBX> obx = Supports<IOBX>(translator.GetSegment(index));
  if (!obx) return false;
  TRef<IHL7CE> code = obx->GetObservation_Identifier();
  return code && IsSignatureIdentifier(code->GetIdentifier());
}

// Scans up to the first match, over whatever range GetCount covers: the current message or the
// whole content, depending on the IndividualMessages setting in force when it is called.
bool HasSignature(THL7MsgTranslator& translator) {
  const std::int32_t count = translator.GetCount();
  for (std::int32_t index = 0; index < count; ++index)
    if (IsSignatureSegment(translator, index)) return true;
  return false;
}

// The evaluation OBX after the OBX numbered `lastSetID`: who signed and whether it held.
void AppendIntegrityEvaluation(THL7MsgTranslator& outTranslator, const std::string& lastSetID,
                               const std::string& signersName, bool valid) {
  TRef<IOBX> obx;
  if (!outTranslator.AddNewSegment<IOBX>("OBX", obx))
    throw EAssertionFailed("The message does not make OBX segments");
  // An empty or non-numeric set ID counts as 0. After content OBX 1 to 3 the evaluation becomes 4;
  // with no OBX copied it becomes 1.
  obx->SetSet_ID(IntToStr(StrToIntDef(lastSetID, 0) + 1));
  // OBX-2 names the data type of OBX-5, so it is set before the value is requested below.
  obx->SetValue_Type("ST");
  TRef<IHL7CE> code = obx->GetObservation_Identifier();
  code->SetIdentifier(kIntegrityEvaluationID);
  code->SetText("Quandrel Integrity Evaluation");
  code->SetNameOfCodingSystem("L");
  // For a signer "X" the value reads "X - Passed" or "X Failed!!"; the second form has no dash,
  // which matters to code that splits the text.
  if (TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0)))
    value->SetSimpleTypeValue(signersName + (valid ? " - Passed" : " Failed!!"));
  if (!valid) obx->SetAbnormal_Flags(0, "---");
  obx->SetObserv_Results_Status("F");
}

class TRemoveSignature : public TebInterfacedObject, public virtual IRemoveSignatures {
 public:
  explicit TRemoveSignature(TRef<IPKISignature> signer) : FSigner(std::move(signer)) {}

  std::string RemoveSignatures(THL7MsgTranslator& translator) override {
    // Widens the count to the segments of all messages. The setting is not put back, so the
    // caller's translator stays in this mode afterwards.
    translator.SetIndividualMessages(false);
    // Unsigned content returns as the message's own text and skips the segment-by-segment copy.
    if (!HasSignature(translator)) return translator.GetHL7Message()->GetHL7MessageString();
    THL7ComboBase out;
    bool containsSignature = false;
    std::string lastSetID;
    RemoveSignatures(translator, out.HL7Decoder(), containsSignature, lastSetID, false);
    return out.AsString();
  }

  void RemoveSignatures(THL7MsgTranslator& translator, THL7MsgTranslator& outTranslator,
                        bool& containsSignature, std::string& lastSetID,
                        bool justCurrentMessage) override {
    containsSignature = false;
    lastSetID.clear();
    // With `justCurrentMessage` the mode is left as the caller set it; the flag itself does not
    // narrow the range, so a translator still showing all messages would have them all copied.
    if (!justCurrentMessage) translator.SetIndividualMessages(false);
    // Must be known before the loop: it saves the signature test per segment in unsigned content,
    // and set IDs are recorded from the first OBX on, even when the signature comes last.
    containsSignature = HasSignature(translator);
    const std::int32_t count = translator.GetCount();
    // Indexes refer to the source, from which nothing is deleted, so skipping a segment does not
    // shift the ones after it.
    for (std::int32_t index = 0; index < count; ++index) {
      if (containsSignature && IsSignatureSegment(translator, index)) continue;
      const std::string name = translator.GetSegmentName(index);
      TRef<IInterface> copy = outTranslator.CopySegmentFrom(translator, index);
      if (containsSignature && name == "OBX")
        if (TRef<IOBX> obx = Supports<IOBX>(copy)) lastSetID = obx->GetSet_ID();
    }
  }

  std::string ReplaceSignatureWithEvaluation(THL7MsgTranslator& translator) override {
    THL7ComboBase out;
    ReplaceSignatureWithEvaluation(translator, out.HL7Decoder());
    return out.AsString();
  }

  void ReplaceSignatureWithEvaluation(THL7MsgTranslator& translator,
                                      THL7MsgTranslator& outTranslator) override {
    // One evaluation describes one signature check, so content showing several messages at once is
    // refused.
    HALYARD_ASSERT(translator.IndividualMessages() || translator.MessageCount() == 1,
                   kReplaceSignatureSingleMessage);
    // Looked up per call, so a signer registered after this object was created is still found.
    TRef<IPKISignature> signer = FSigner ? FSigner : GetPKISigner();
    std::string signersName;
    // Checks the source, signature segments included, before the copy without them is made.
    const bool valid = signer->CheckPKISignature(static_cast<THL7Translator&>(translator),
                                                 signersName);
    bool containsSignature = false;
    std::string lastSetID;
    RemoveSignatures(translator, outTranslator, containsSignature, lastSetID, true);
    // The copy is already complete here; for an unsigned message the check's result and signer
    // name are dropped.
    if (!containsSignature) return;
    AppendIntegrityEvaluation(outTranslator, lastSetID, signersName, valid);
  }

 private:
  TRef<IPKISignature> FSigner;
};

}  // namespace

std::string AddSignerEvaluation(const std::string& message, const std::string& signersName) {
  THL7ComboBase in;
  in.LoadFromString(message);
  THL7MsgTranslator& translator = in.HL7Decoder();
  translator.SetIndividualMessages(false);
  // Tested before anything is copied, so the caller gets back the very text it passed in.
  if (HasSignature(translator)) return message;
  THL7ComboBase out;
  std::string lastSetID;
  const std::int32_t count = translator.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    TRef<IInterface> copy = out.HL7Decoder().CopySegmentFrom(translator, index);
    if (translator.GetSegmentName(index) == "OBX")
      if (TRef<IOBX> obx = Supports<IOBX>(copy)) lastSetID = obx->GetSet_ID();
  }
  // Passes true because the signature was verified beforehand; nothing is checked here.
  AppendIntegrityEvaluation(out.HL7Decoder(), lastSetID, signersName, true);
  return out.AsString();
}

bool IsSignatureIdentifier(const std::string& identifier) {
  // Compares whole names without regard to letter case: "ausetav1" matches, while "AUSETAV2" and
  // an empty identifier do not.
  for (const char* known : kSignatureIdentifiers)
    if (SameText(identifier, known)) return true;
  return false;
}

TRef<IRemoveSignatures> CreateRemoveSignature(TRef<IPKISignature> signer) {
  return MakeRef<TRemoveSignature>(std::move(signer));
}

}  // namespace halyard
