// The download client's small members: returning an unreadable message to its sender, the
// error-acknowledgement test, link texts, the key list for decryption diagnostics.
#include <cstdint>

#include "brannock/HL7BrannockProcessMessage.h"
#include "convert/HL7MessageTunneller.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "encrypt/EncryptionEngineIntf.h"
#include "encrypt/ebEncrypt.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/util/HL7LOINC.h"

namespace halyard {

// Holds short, mostly independent steps of message handling. ReturnToSender wraps an unopened
// payload in a new envelope marked ERROR and adds an OBX with the reason; the tunnel code calls it
// when a payload cannot be opened or an inner message fails. The reason is coded under LN, which
// DecryptOneTunneledMessage checks when it tells comments from payloads. The envelope must be
// built before the OBX is added, as both go into the same combo.
void TBrannockProcess::ReturnToSender(THL7ComboBase& combo, const std::string& encryptedMessage,
                                      const std::string& messageType,
                                      const std::string& destinationID,
                                      TEncryptionType encryptionType, bool isSMIME,
                                      const std::string& errorText) {
  const TRef<IInterface> trace = Trace("ReturnToSender");
  TunnellEnvelopeEncryptedMessage(combo.HL7Decoder(), encryptedMessage, destinationID, "",
                                  encryptionType, isSMIME, messageType, "ERROR",
                                  "Returned Message");
  TRef<IOBX> obx = combo.AddOBX(2);
  obx->SetValue_Type("ST");
  TRef<IHL7CE> code = obx->GetObservation_Identifier();
  code->SetIdentifier(LOINCCodeByIndex(0));
  code->SetNameOfCodingSystem("LN");
  if (TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0)))
    value->SetSimpleTypeValue(errorText);
}

// One ERR segment anywhere makes the acknowledgement an error; the code in its MSA is not looked
// at, so a rejection without an ERR answers false.
bool TBrannockProcess::IsErrorAck(THL7ComboBase& ack) {
  THL7MsgTranslator& translator = ack.HL7Decoder();
  const std::int32_t segments = translator.GetCount();
  for (std::int32_t index = 0; index < segments; ++index)
    if (translator.GetSegmentName(index) == "ERR") return true;
  return false;
}

std::string TBrannockProcess::HyperlinkToFile(const std::string&, const std::string& text, bool) {
  const TRef<IInterface> trace = Trace("HyperlinkToFile");
  return text;
}

std::string TBrannockProcess::SecretKeyList() {
  const TRef<IInterface> trace = Trace("SecretKeyList");
  // A failure to read the keys becomes the returned text, because the list is put into the
  // administrator's mail about another error, which should still go out.
  try {
    TStringList keys;
    GetEncryptionManager()->GetEncryptionEngine(etPKI)->KeyList(TKeyType::ktSecret, keys, "");
    std::string text = "All Private Keys\r\n\r\nPKI Keys\r\n";
    for (int index = 0; index < keys.Count(); ++index) text += keys[index] + "\r\n";
    return text + "\r\n";
  } catch (const Exception& e) {
    return "Error retrieving key list " + e.ClassName() + ":" + e.Message();
  }
}

// Parses the text into a combo of its own and passes it to the overload that takes a translator;
// the combo lives only for this call.
void TBrannockProcess::SaveOriginalSenderForMessage(const std::string& message,
                                                    const TRef<IBrannockProcessConfig>& config) {
  const TRef<IInterface> trace = Trace("SaveOriginalSenderForMessage");
  THL7ComboBase combo;
  combo.LoadFromString(message);
  SaveOriginalSenderForMessage(combo.HL7Decoder(), config);
}

void TBrannockProcess::SetOriginalTriggerEvent(const std::string& value) {
  const TRef<IInterface> trace = Trace("SetOriginalTriggerEvent");
  if (FOriginalTriggerEvent != value) FOriginalTriggerEvent = value;
}

// Resets these two flags only; the original message type and trigger event keep their values.
void TBrannockProcess::ClearMessageState() {
  FFilepathCreated = false;
  FAddedRawRTF = false;
}

}  // namespace halyard
