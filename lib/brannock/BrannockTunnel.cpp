// Tunnel envelopes: the payload deciphered (plain, S/MIME through the PKI under its lock, or by
// the type's encryption engine), every inner message run through the dispatch, and their
// acknowledgements tunnelled back to the sender. An envelope that cannot be opened goes back to
// its sender with the error.
#include <cstdint>
#include <string>

#include "brannock/HL7BrannockProcessMessage.h"
#include "config/ConfigObjects.h"
#include "config/GeneralConfig.h"
#include "PKI/IPKI.h"
#include "PKI/PKIGlobal.h"
#include "PKI/PKIObjects.h"
#include "convert/HL7EncryptionInfo.h"
#include "convert/HL7MessageTunneller.h"
#include "convert/SignatureUtil.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "ebobj/ebTransportServices.h"
#include "encrypt/EncryptionEngineIntf.h"
#include "encrypt/ebEncrypt.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IMSAGen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/util/HL7LOINC.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "routing/RoutingStatus.h"
#include "routing/TolvaneACKManager.h"
#include "util/UtilExceptions.h"
#include "util/ebString.h"

namespace halyard {

namespace {

// Opens a tunnel envelope and deals with what is inside. ProcessTunnelledMessage guards the whole
// run; DecryptOneTunneledMessage walks the segments, taking the encryption type from the OBR and
// the payload from an ED OBX, and settles who sent it. If the payload opens,
// ProcessDecryptedMessages runs the inner messages one by one and tunnels their acknowledgements
// into the same outer ack. If not, the payload goes back through ReturnToSender. The signer found
// on the way decides whether the sender is accepted and where answers go.
constexpr const char* kDecryptLocation = "TBrannockProcess.DecryptOneTunneledMessage";
constexpr const char* kEnvelopeLocation =
    "TBrannockProcess.DecryptOneTunneledMessage - MSH.Message_Control_ID=%s from %s";

// The encryption type an envelope's OBR names ("etPKI"); anything else is unknown.
TEncryptionType EnvelopeEncryptionType(const std::string& name) {
  // The index of the name is taken as the enum value, so EncryptionTypeNames must keep the order
  // of TEncryptionType. The match is exact, including case: "etPKI" is found through the entry
  // "PKI", while "PKI" alone gives etUnknown.
  for (std::size_t kind = 0; kind < EncryptionTypeNames.size(); ++kind)
    if (name == std::string("et") + EncryptionTypeNames[kind])
      return static_cast<TEncryptionType>(kind);
  return etUnknown;
}

THL7EncodedData AsEncodedData(const std::string& text) {
  return THL7Message::ConvertFromStringToTHL7EncodedData(
      text, std::nullopt, false, false,
      THL7Message_ChangeMSH18RuleStrategy::NoChangeIfTargetEncodingIsSubsetOfCurrentMSH18);
}

std::string Deciphered(TEncryptionType type, const std::string& payload, std::string& signer) {
  std::string key;
  // Peers tunnel without a signing key when none is configured, so no signature is required
  // here; the signer it gives back decides what the envelope is trusted with.
  return GetEncryptionManager()->GetEncryptionEngine(type)->DecryptString(payload, signer, key,
                                                                          false);
}

// Whether an inner acknowledgement accepts its message.
bool AcceptsMessage(THL7ComboBase& innerAck) {
  THL7MsgTranslator& translator = innerAck.HL7Decoder();
  // Single-message mode is switched off before counting, so the walk is not tied to one selected
  // message. One MSA with AA or CA is enough, even if another MSA in the acknowledgement refuses.
  translator.SetIndividualMessages(false);
  const std::int32_t segments = translator.GetCount();
  for (std::int32_t index = 0; index < segments; ++index) {
    if (!SameText(translator.GetSegmentName(index), "MSA")) continue;
    const TRef<IMSA> msa = Supports<IMSA>(translator.GetSegment(index));
    if (!msa) continue;
    const std::string code = msa->GetAcknowledgement_Code();
    if (SameText(code, "AA") || SameText(code, "CA")) return true;
  }
  return false;
}

std::string ClassAndMessage(const Exception& e) { return e.ClassName() + ":" + e.Message(); }

}  // namespace

void TBrannockProcess::ProcessTunnelledMessage(THL7ComboBase& combo, THL7ComboBase& ack,
                                               const TRef<IBrannockProcessConfig>& config,
                                               bool addACKS) {
  const TRef<IInterface> trace = Trace("ProcessTunnelledMessage");
  // Read before the try so that the handler can name the message. It may be null, in which case
  // the control ID and sender are logged as empty.
  const TRef<IMSH> msh = Supports<IMSH>(combo.HL7Decoder().GetSegment(0));
  try {
    DecryptOneTunneledMessage(combo, ack, config, addACKS);
  } catch (const Exception& e) {
    const std::string controlID = msh ? msh->GetMessage_Control_ID() : std::string();
    const std::string from = msh ? HDToDisplayText(msh->GetSending_Facility()) : std::string();
    if (FLog)
      FLog->SendException(e,
                          Format("TBrannockProcess.ProcessTunnelledMessage - "
                                 "MSH.Message_Control_ID=%s from %s",
                                 {controlID, from}),
                          true);
    // Without acknowledgements the caller has to learn of the failure from the exception; with
    // them, the error goes to the sender and the exception ends here.
    if (!addACKS) throw;
    AddErrorAck(ack, controlID, ClassAndMessage(e), msh);
  }
}

void TBrannockProcess::DecryptOneTunneledMessage(THL7ComboBase& combo, THL7ComboBase& ack,
                                                 const TRef<IBrannockProcessConfig>& config,
                                                 bool addACKS) {
  const TRef<IInterface> trace = Trace("DecryptOneTunneledMessage");
  THL7MsgTranslator& translator = combo.HL7Decoder();
  TRef<IMSH> msh;
  THL7EncodedData decrypted;
  // These variables outlive the loop and are used after it. The OBR must stand before the payload
  // OBX: without one the type is still etUnknown when the payload is reached, and the envelope is
  // refused as unknown encryption.
  TEncryptionType encryptionType = etUnknown;
  bool isSMIME = false;
  std::string senderID;
  std::string signer;
  std::string errorText;
  std::string payload;
  const std::int32_t segments = translator.GetCount();
  for (std::int32_t index = 0; index < segments; ++index) {
    const std::string name = translator.GetSegmentName(index);
    if (name == "MSH") {
      msh = Supports<IMSH>(translator.GetSegment(index));
      continue;
    }
    if (name == "OBR") {
      if (const TRef<IOBR> obr = Supports<IOBR>(translator.GetSegment(index)))
        encryptionType =
            EnvelopeEncryptionType(obr->GetUniversal_Service_ID()->GetNameOfCodingSystem());
      senderID = translator.FieldText(index, 32, 1, 1);
      continue;
    }
    if (name != "OBX") continue;
    const TRef<IOBX> obx = Supports<IOBX>(translator.GetSegment(index));
    if (!obx) continue;
    const TRef<IHL7CE> code = obx->GetObservation_Identifier();
    // An LN-coded OBX of this kind is a remark, such as an error text, not a payload. It is logged
    // if it is ST and skipped, since trying to decrypt it would make the envelope fail.
    if (code->GetNameOfCodingSystem() == "LN" && IsLOINCIndexCode(code->GetIdentifier())) {
      if (obx->GetValue_Type() == "ST" && FLog)
        FLog->SendString(2, "TBrannockProcess.DecryptOneTunneledMessage - Comment in Message:",
                         translator.FieldText(index, 5, 1, 1));
      continue;
    }
    try {
      ShowRoutingStatus("Decrypting tunnelled encrypted message");
      if (obx->GetValue_Type() != "ED") {
        if (FLog) FLog->SendString(1, kBrannockBadTunnelled, translator.ExtractCurrentMessage());
        const std::string text =
            "TBrannockProcess.DecryptOneTunneledMessage -> Expected OBX of \"ED\" type but was " +
            obx->GetValue_Type();
        AssertionFailed(text.c_str(), __FILE__, __LINE__);
      }
      const TRef<IHL7ED> ed = obx->GetObservation_Value_Count() > 0
                                  ? Supports<IHL7ED>(obx->GetObservation_Value(0))
                                  : nullptr;
      payload = ed ? ed->LoadDataString() : std::string();
      // Cleared for each payload so that the signer of an earlier OBX cannot vouch for this one.
      signer.clear();
      switch (encryptionType) {
        case etNone:
          decrypted = AsEncodedData(payload);
          break;
        case etPKI:
          if (code->GetIdentifier() == "SMIME") {
            isSMIME = true;
            const TRef<TPKIMimeReader> reader = MakeRef<TPKIMimeReader>(payload);
            const std::string replyTo = reader->ReplyTo();
            // For S/MIME the reply-to replaces the sender ID read from OBR field 32. Only the part
            // before an @ is kept, so that it can be compared with the signer's common name.
            senderID = replyTo.find('@') == std::string::npos ? replyTo
                                                              : TextBeforeChar('@', replyTo);
            decrypted = ExtractSMIMEMessage(payload, signer);
            // Compares without regard to case, so "LAB7" signs for "lab7". An empty signer is let
            // through here and handled by the unsigned check after the switch.
            if (!signer.empty() && !SameText(signer, senderID)) {
              if (const TRef<IFramework> framework = Framework())
                framework->SendSecurityMessage(kBrannockSignerNotSender, {signer, senderID});
              throw EHL7EncryptionError(kBrannockSignerNotSender, {signer, senderID});
            }
          } else {
            isSMIME = false;
            decrypted = AsEncodedData(Deciphered(etPKI, payload, signer));
          }
          break;
        case etGNUPG:
          decrypted = AsEncodedData(Deciphered(etGNUPG, payload, signer));
          break;
        default:
          throw EHL7EncryptionError(kBrannockUnknownEncryption);
      }
      // Also covers etNone, which never sets a signer. With signed envelopes required, a plain
      // payload is therefore refused here although it was read without trouble.
      if (signer.empty()) {
        if (FLog)
          FLog->SendString(2, kDecryptLocation, Format(kBrannockUnsignedEnvelope, {senderID}));
        if (FrameworkConfig()->GeneralConfig()->GetRequireSignedTunnelEnvelopes())
          throw EHL7EncryptionError(kBrannockUnsignedEnvelopeRefused);
      }
    } catch (const Exception& e) {
      errorText = ClassAndMessage(e);
      const std::string controlID = msh ? msh->GetMessage_Control_ID() : std::string();
      const std::string from = msh ? HDToDisplayText(msh->GetSending_Facility()) : std::string();
      if (FLog) {
        FLog->SendString(2, Format(kEnvelopeLocation, {controlID, from}),
                         Format("Error is: %s", {errorText}));
        FLog->SendException(e, kDecryptLocation, false);
      }
      // Needed because a signer mismatch or a refused unsigned envelope is thrown after the
      // payload was already decrypted. An empty `decrypted` is what sends the envelope back below;
      // left filled, the refused content would be processed.
      decrypted.clear();
      // Key names only: the administrator learns which keys could have opened it.
      try {
        // The mail has its own handler, so a mail failure is logged and the envelope still goes
        // back to its sender.
        if (const TRef<IEMailSender> mailer = EMailSender())
          mailer->SendAdminMessage("Error dealing with tunnelled message at " +
                                       HDToDisplayText(FServerHD) + "\r\nError is: " +
                                       errorText + "\r\n" + SecretKeyList(),
                                   "", kBrannockTunnelDecryptionError, nullptr, false, "");
      } catch (const Exception& mailError) {
        if (FLog) FLog->SendException(mailError, kDecryptLocation, false);
      }
    }
  }
  HALYARD_ASSERT(msh, kBrannockNoMSHToProcess);
  ack.HL7Decoder().SetIndividualMessages(false);
  // An envelope without a payload OBX also comes here, with an empty error text. The accept added
  // after the return does not depend on addACKS: the envelope counts as received, and the returned
  // copy carries the error.
  if (decrypted.empty()) {
    ReturnToSender(ack, payload, msh->GetMessage_Type()->GetMessageType(), senderID,
                   encryptionType, isSMIME, errorText);
    AddAcceptAck(ack, msh->GetMessage_Control_ID(), msh->GetMessage_Type()->GetTriggerEvent(),
                 msh);
    ShowRoutingStatus("Failed decryption of tunnelled message - returned to sender");
    return;
  }
  // The envelope is accepted before its content is processed; how the inner messages fared is told
  // by their own tunnelled acknowledgements.
  if (addACKS)
    AddAcceptAck(ack, msh->GetMessage_Control_ID(), msh->GetMessage_Type()->GetTriggerEvent(),
                 msh);
  // Also takes what ProcessDecryptedMessages throws again when addACKS is false, so such an error
  // becomes an error acknowledgement here and does not reach ProcessTunnelledMessage.
  try {
    ProcessDecryptedMessages(decrypted, ack, msh, senderID, signer, payload, encryptionType,
                             isSMIME, config, addACKS);
  } catch (const Exception& e) {
    if (FLog) FLog->SendException(e, Format("%s.%s", {e.ClassName(), "DecryptOneTunneledMessage"}),
                                  false);
    AddErrorAck(ack, msh->GetMessage_Control_ID(), ClassAndMessage(e), msh);
  }
}

void TBrannockProcess::ProcessDecryptedMessages(const THL7EncodedData& decrypted,
                                                THL7ComboBase& ack, const TRef<IMSH>& envelope,
                                                const std::string& senderID,
                                                const std::string& signer,
                                                const std::string& payload,
                                                TEncryptionType encryptionType, bool isSMIME,
                                                const TRef<IBrannockProcessConfig>& config,
                                                bool addACKS) {
  THL7ComboBase inner;
  inner.LoadFromHL7EncodedData(decrypted);
  THL7MsgTranslator& translator = inner.HL7Decoder();
  translator.SetIndividualMessages(true);
  THL7ComboBase innerAck;
  const THL7ResultTypes withoutTunnel{THL7ResultType::rtTunnelled};
  // A verified signer is the one address the envelope proves; the claimed sender is only text.
  const std::string& answerTo = signer.empty() ? senderID : signer;
  const std::int32_t messages = translator.MessageCount();
  for (std::int32_t message = 0; message < messages; ++message) {
    try {
      translator.SetMessageIndex(message);
      // Runs before the incoming modifier, so the original sender is taken from the message as it
      // was tunnelled and not from the changed text.
      SaveOriginalSenderForMessage(translator, config);
      std::string text = ApplyIncomingModifier(translator.ExtractCurrentMessage(), config, false);
      if (!signer.empty()) text = AddSignerEvaluation(text, signer);
      // The modified text is parsed afresh and holds the message at index 0, while `message` keeps
      // its place in the envelope. With three inner messages, the last is index 0 in `work` but is
      // passed on as 2.
      THL7ComboBase work;
      work.LoadFromString(text);
      work.HL7Decoder().SetIndividualMessages(true);
      // One innerAck serves all the messages, so it is emptied before each. Otherwise
      // AcceptsMessage could find the accept of an earlier message, and that acknowledgement would
      // be tunnelled again.
      innerAck.Clear();
      work.HL7Decoder().SetMessageIndex(0);
      ProcessIndividualMessage(work, innerAck, message, config, true, withoutTunnel, nullptr);
      const TStringList& saved = config->WrittenFiles();
      // An accepted message that wrote no file leaves nothing for the monitor to watch.
      if (AcceptsMessage(innerAck) && saved.Count() > 0)
        GetACKManager()->AddMessageToMonitor(envelope, saved[saved.Count() - 1],
                                             envelope->GetMessage_Type()->GetMessageType(),
                                             envelope->GetMessage_Type()->GetTriggerEvent());
      // Done for refused messages as well as accepted ones, so the sender gets an answer to each
      // message that was processed without an exception.
      CreateMessageTunneller()->TunnellMessage(
          innerAck, ack, config->EncryptTunnelledACKs() ? GetEncryptionInfo() : FACKEncryptionInfo,
          answerTo, false, false);
    } catch (const Exception& e) {
      // With acknowledgements on, a failing message does not stop the rest: the whole payload is
      // returned with the error and the loop goes on. With them off, the first failure ends the
      // loop.
      if (!addACKS) throw;
      ack.HL7Decoder().SetIndividualMessages(false);
      ReturnToSender(ack, payload, envelope->GetMessage_Type()->GetMessageType(), answerTo,
                     encryptionType, isSMIME, ClassAndMessage(e));
    }
  }
}

THL7EncodedData TBrannockProcess::ExtractSMIMEMessage(const std::string& smimeText,
                                                      std::string& signer) {
  const TRef<IInterface> trace = Trace("ExtractSMIMEMessage");
  signer.clear();
  TRef<IPKIMimeResult> result;
  {
    // The lock covers the decoding alone; the result is read after the bracket has released it.
    TPKILockBracket lock;
    GetPKI()->MimeDecode(smimeText, result);
  }
  // Exactly one part is accepted, because the caller takes a single block of HL7 data. No result,
  // no parts or several parts throw, and the envelope goes back to its sender.
  if (!result || result->PartCount() != 1) throw EHL7EncryptionError(kBrannockNoSingleMIME);
  // Only the first signature is used. Without a signature or a name for it, `signer` stays empty
  // and the caller treats the envelope as unsigned.
  if (result->SignatureCount() > 0)
    if (const TRef<IPKIName> first = result->GetSignature(0)) signer = first->CommonName();
  return result->GetPart(0).Part;
}

}  // namespace halyard
