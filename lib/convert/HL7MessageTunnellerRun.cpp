// The message tunneller: finding a message's destination and key, enciphering it and writing
// its envelope, over every message of a container.
#include <cstdint>
#include <utility>

#include "PKI/IPKI.h"
#include "PKI/PKIComponent.h"
#include "PKI/PKIGlobal.h"
#include "config/ConfigObjects.h"
#include "config/EmailUpgradeConfig.h"
#include "config/FrameworkConfigIntf.h"
#include "convert/HL7EncryptionInfo.h"
#include "convert/HL7MessageTunneller.h"
#include "core/Encoding.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "encrypt/EncryptionEngineIntf.h"
#include "encrypt/ebEncrypt.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/IRF1Gen.h"
#include "hl7/ITXAGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7MessageAnalysisMDMAccess.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "util/UtilExceptions.h"

namespace halyard {

namespace {

// Wraps each message of a container in an enciphered envelope message, passing messages that are
// already tunnelled across without a second layer. TunnellMessage steps the source decoder from
// message to message; EncryptCurrentMessage takes the text and MSH of the current one, works out
// provider and sender by message type, asks the encryption-info object for a key and hands it all
// to EncipherTunnelled. That picks S/MIME or an engine, and the result is written to the output
// decoder. The decoder's individual-messages switch and message index are shared state, so a
// helper that changes them decides what later calls see.
constexpr THL7Version kTunnelRunVersion = THL7Version::hl7v2_3_1;

// Filled by scanning segments, so a field stays empty when no scanned segment supplies it.
// EncryptCurrentMessage may also overwrite both after the scan.
struct TTunnelDetails {
  std::string ProviderID;
  std::string SenderID;
};

// Overrides providerID only when the first consulting doctor has an ID. A null PV1, no doctor or a
// blank ID leaves the caller's earlier value in place, which is how the MSH value survives as the
// fallback.
void ProviderFromPV1(const TRef<IPV1>& pv1, std::string& providerID) {
  if (!pv1 || pv1->GetConsulting_Doctor_Count() == 0) return;
  const std::string id = pv1->GetConsulting_Doctor(0)->GetIDNumber();
  if (!id.empty()) providerID = id;
}

// The ORU's destination (PV1-9, else MSH-5.2) and sender (OBR-32.1.1), up to the first OBX.
TTunnelDetails ORUTunnelDetails(THL7MsgTranslator& translator) {
  TTunnelDetails details;
  const std::int32_t count = translator.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const std::string name = translator.GetSegmentName(index);
    // Only the header part is scanned. A PV1 or OBR that comes after the first OBX has no
    // influence on the result.
    if (name == "OBX") break;
    // MSH leads the message, so its value is in place before a later PV1 gets the chance to
    // replace it. With "A" here and "B" in PV1-9 the provider is "B"; with a blank PV1-9 it stays
    // "A".
    if (name == "MSH") {
      if (TRef<IMSH> msh = Supports<IMSH>(translator.GetSegment(index)))
        details.ProviderID = msh->GetReceiving_Application()->GetUniversalID();
    } else if (name == "PV1") {
      ProviderFromPV1(Supports<IPV1>(translator.GetSegment(index)), details.ProviderID);
    } else if (name == "OBR") {
      if (TRef<IOBR> obr = Supports<IOBR>(translator.GetSegment(index))) {
        const std::string sender =
            obr->GetPrincipal_Result_Interpreter()->GetName()->GetIDNumber();
        // Each OBR before the first OBX overwrites the one before it, so the last of them decides.
        // The default stands in for an OBR with a blank interpreter ID; without an OBR the sender
        // stays empty.
        details.SenderID = sender.empty() ? kTunnelDefaultSender : sender;
      }
    }
  }
  return details;
}

// The MDM's destination (MSH-6, overridden by PV1-9) and sender (MSH-4), up to the first OBX.
TTunnelDetails MDMTunnelDetails(THL7MsgTranslator& translator) {
  TTunnelDetails details;
  const std::int32_t count = translator.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const std::string name = translator.GetSegmentName(index);
    if (name == "OBX") break;
    if (name == "MSH") {
      if (TRef<IMSH> msh = Supports<IMSH>(translator.GetSegment(index))) {
        details.ProviderID = HDToText(msh->GetReceiving_Facility());
        details.SenderID = HDToText(msh->GetSending_Facility());
      }
    } else if (name == "PV1") {
      ProviderFromPV1(Supports<IPV1>(translator.GetSegment(index)), details.ProviderID);
    }
  }
  // Applied after the loop, so it covers a missing MSH as well as a blank sending facility.
  if (details.SenderID.empty()) details.SenderID = kTunnelDefaultSender;
  return details;
}

}  // namespace

// Follows the same precedence as MDMTunnelDetails but reads an already parsed MDM, and also
// returns the control ID. The three outputs are cleared first, so nothing from an earlier call
// remains; a null mdm gives an empty provider and control ID with the default sender.
void GetMDMAccessTunnelDetails(const TRef<IMESSAGE_MDM>& mdm, std::string& providerID,
                               std::string& senderID, std::string& controlID) {
  providerID.clear();
  senderID.clear();
  controlID.clear();
  if (TRef<IMSH> msh = mdm ? mdm->MSH() : nullptr) {
    providerID = HDToText(msh->GetReceiving_Facility());
    senderID = HDToText(msh->GetSending_Facility());
    controlID = msh->GetMessage_Control_ID();
  }
  if (mdm) ProviderFromPV1(mdm->PV1(), providerID);
  if (senderID.empty()) senderID = kTunnelDefaultSender;
}

namespace {

// The certificates of `commonName` fit for `usage` on the key ring, or, after loading them from
// the directory, there; raises when there are none.
TRef<IPKICertificates> PKICertificates(IPKI& pki, const std::string& commonName,
                                       TCertificateType usage) {
  // The key ring fills a list made here.
  auto find = [&]() -> TRef<IPKICertificates> {
    TRef<IPKICertificateList> certificates = MakeRef<TPKIFreeCertificates>();
    // A successful search with an empty list counts as not found, so callers may take certificate
    // 0 of what they get back.
    if (pki.FindCertificates(commonName, usage, certificates) && certificates->Count() > 0)
      return certificates;
    return nullptr;
  };
  if (TRef<IPKICertificates> found = find()) return found;
  {
    // The block ends the directory object's life before the key ring is searched a second time.
    // Loading puts nothing into the result directly; the same search simply runs again.
    TPKI directory;
    directory.LoadCertificatesFromLDAP(commonName);
  }
  if (TRef<IPKICertificates> found = find()) return found;
  throw EHL7EncryptionError(Format(kTunnelNoCertificates, {commonName}));
}

// The message squeezed to the 8-bit code page receiving servers read; the characters it lacks
// become "?", and how many were lost is logged.
std::string EightBitText(const std::string& message, const std::string& controlID) {
  // The conversion itself marks a lost character with "?", so losses can be counted by comparing
  // question marks before and after.
  const std::string bytes = EncodeText(message, teWindows1252);
  std::int64_t lost = 0;
  // Question marks the sender typed are subtracted again. A message with one typed "?" and two
  // characters outside the code page encodes to three, and 3 - 1 reports two lost.
  for (char ch : bytes) lost += ch == '?';
  for (char ch : message) lost -= ch == '?';
  if (lost > 0)
    if (TRef<IebLog> log = FrameworkLog())
      log->SendFmtMsg(2, mtWarning, kTunnelLostCharacters,
                      {static_cast<int>(lost), controlID});
  return bytes;
}

// Builds one MIME message that every recipient certificate can open, signed when a signer is
// given. A name without a fitting certificate raises from PKICertificates, so nothing is returned
// for a partly addressed message.
std::string SMIMEEncryptMessage(const std::string& message, const std::string& keyName,
                                const std::string& signer, const std::string& address,
                                const std::string& subject, const std::string& senderID) {
  // Declared first and so released last: the lock covers the certificate searches, any directory
  // load and the final encoding, and outlives the PKI references below.
  TPKILockBracket lock;
  TRef<IPKI> pki = GetPKI();
  TRef<IPKICertificates> recipients =
      PKICertificates(*pki, keyName, TPKICertificateType::ctEncryption);
  TRef<IPKIMimeMessage> mime = pki->NewMimeMessage();
  // Every certificate found for the key name becomes a recipient, not just the first, so a
  // destination holding several encryption certificates can use whichever one matches its key.
  for (int index = 0; index < recipients->Count(); ++index)
    mime->AddRecipient(recipients->GetCertificate(index));
  if (!signer.empty()) {
    // A signer needs both a signing and an encryption certificate; lacking either one raises. An
    // empty signer skips the whole block, leaving the message unsigned and without a copy for the
    // sender.
    TRef<IPKICertificates> signing = PKICertificates(*pki, signer, TPKICertificateType::ctSigning);
    // The sender can open its own copy.
    TRef<IPKICertificates> own = PKICertificates(*pki, signer, TPKICertificateType::ctEncryption);
    for (int index = 0; index < own->Count(); ++index)
      mime->AddRecipient(own->GetCertificate(index));
    // One signature is made, with the first certificate found, unlike the recipients, where the
    // whole list is used.
    mime->SetSigningKey(signing->GetCertificate(0));
  }
  mime->SetAddressedTo(address);
  mime->SetSubject(subject);
  mime->SetFrom(senderID + "@" + HL7RegistrarServices()->MyAssigningFacility()->GetNameSpaceID());
  // The attachment travels in the same 8-bit code page as the other engines' texts; what it
  // cannot hold is reported the same way.
  mime->AddAttachment(message, "", "text/plain");
  (void)EightBitText(message, subject);
  return pki->MimeEncode(mime);
}

// Searches the whole container rather than the current message, because frame segments such as FHS
// stand outside the individual messages.
bool HasSegment(THL7ComboBase& combo, const char* name) {
  THL7MsgTranslator& decoder = combo.HL7Decoder();
  const bool individual = decoder.IndividualMessages();
  decoder.SetIndividualMessages(false);
  const bool has = decoder.IndexOfFirst(name) >= 0;
  // Puts the switch back as it was found, so that asking the question does not change the view the
  // caller is working in.
  decoder.SetIndividualMessages(individual);
  return has;
}

// Copies the first (or last) segment `name` of all of `from` into `to`; false when none.
bool CopyFrameSegment(THL7ComboBase& from, THL7ComboBase& to, const char* name, bool last) {
  THL7MsgTranslator& decoder = from.HL7Decoder();
  // The switch is left off on return, unlike in HasSegment. A caller that goes on to work message
  // by message must turn it on again, as TunnellMessage does.
  decoder.SetIndividualMessages(false);
  const std::int32_t count = decoder.GetCount();
  for (std::int32_t step = 0; step < count; ++step) {
    // Walks from either end with one loop: with five segments and last set, steps 0, 1, 2 look at
    // indexes 4, 3, 2.
    const std::int32_t index = last ? count - 1 - step : step;
    if (decoder.GetSegmentName(index) != name) continue;
    to.HL7Decoder().WriteSegment(name, decoder.GetSegment(index), false, kTunnelRunVersion);
    return true;
  }
  return false;
}

// The identifiers of the message inside the envelope, kept while it is being enciphered. OrderID
// is null when the message has no OBR, RF1 or TXA.
struct TInnerIDs {
  std::string ControlID;
  TRef<IHL7EI> OrderID;
};

// Reads the decoder's current view, so individual messages must be on and the index set
// beforehand. The first OBR, RF1 or TXA ends the scan, and the control ID has been picked up by
// then because MSH comes earlier.
TInnerIDs InnerMessageIDs(THL7MsgTranslator& translator) {
  TInnerIDs ids;
  const std::int32_t count = translator.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const std::string name = translator.GetSegmentName(index);
    TRef<IInterface> segment = translator.GetSegment(index);
    if (name == "MSH") {
      if (TRef<IMSH> msh = Supports<IMSH>(segment)) ids.ControlID = msh->GetMessage_Control_ID();
    } else if (name == "OBR") {
      if (TRef<IOBR> obr = Supports<IOBR>(segment)) ids.OrderID = obr->GetFiller_Order_No();
      break;
    } else if (name == "RF1") {
      if (TRef<IRF1> rf1 = Supports<IRF1>(segment))
        ids.OrderID = rf1->getOriginating_Referral_Identifier();
      break;
    } else if (name == "TXA") {
      if (TRef<ITXA> txa = Supports<ITXA>(segment)) ids.OrderID = txa->GetUnique_Document_Number();
      break;
    }
  }
  return ids;
}

// Puts the inner identifiers on the envelope just written. The output may already hold earlier
// messages, so the walk starts at the end and stops at the first MSH it meets, which belongs to
// the newest envelope; going on would overwrite the identifiers of the messages before it.
void RestoreInnerMessageIDs(THL7MsgTranslator& out, const TInnerIDs& ids) {
  for (std::int32_t index = out.GetCount() - 1; index >= 0; --index) {
    const std::string name = out.GetSegmentName(index);
    if (name == "OBR") {
      if (TRef<IOBR> obr = Supports<IOBR>(out.GetSegment(index))) {
        TRef<IHL7EI> target = obr->GetFiller_Order_No();
        if (ids.OrderID) {
          AssignEI(ids.OrderID, target, THL7Version::hl7v_unknown);
        } else {
          // With no order identifier to carry over, the four parts are blanked so that the
          // envelope does not keep a filler number the inner message never had.
          target->SetEntityIdentifier("");
          target->SetNameSpaceID("");
          target->SetUniversalID("");
          target->SetUniversalIDType("");
        }
      }
    } else if (name == "MSH") {
      if (TRef<IMSH> msh = Supports<IMSH>(out.GetSegment(index)))
        msh->SetMessage_Control_ID(ids.ControlID);
      return;
    }
  }
}

// Holds no fields: the containers and the encryption-info object passed to each call carry all the
// state.
class THL7MessageTunneller : public TebInterfacedObject, public virtual IMessageTunneller {
 public:
  std::string EncryptCurrentMessage(THL7ComboBase& combo, THL7ComboBase& outCombo,
                                    const TRef<IProvideEncryptionInfo>& encryptionInfo,
                                    const std::string& nonORUProviderID,
                                    bool usePracticeEncryptionInfo) override;
  std::string ExtractCurrentMessageEncrypted(THL7ComboBase& combo,
                                             const TRef<IProvideEncryptionInfo>& encryptionInfo,
                                             const std::string& destinationEmailAddress,
                                             const std::string& nonORUProviderID,
                                             const std::string& nonORUSenderID,
                                             bool usePracticeEncryptionInfo) override;
  void TunnellMessage(THL7ComboBase& inCombo, THL7ComboBase& outCombo,
                      const TRef<IProvideEncryptionInfo>& encryptionInfo,
                      const std::string& nonORUProviderID, bool preserveIDs,
                      bool usePracticeEncryptionInfo) override;
  std::string TunnellMessage(const std::string& message,
                             const TRef<IProvideEncryptionInfo>& encryptionInfo,
                             const std::string& nonORUProviderID, bool preserveIDs,
                             bool usePracticeEncryptionInfo) override {
    // Both containers are local, so if a message raises, the caller gets the exception and no
    // partly tunnelled text.
    THL7ComboBase in;
    in.LoadFromString(message);
    THL7ComboBase out;
    TunnellMessage(in, out, encryptionInfo, nonORUProviderID, preserveIDs,
                   usePracticeEncryptionInfo);
    return out.AsString();
  }
  std::string ServerToServerTunnel(const std::string& message,
                                   const TRef<IProvideEncryptionInfo>& encryptionInfo) override {
    // Keeps the inner identifiers and looks keys up by provider, not by practice. No provider is
    // passed in, but ORU and MDM messages still find their key provider in their own segments.
    return TunnellMessage(message, encryptionInfo, "", true, false);
  }
};

// The current message's text and MSH; raises when the message does not begin with MSH.
TRef<IMSH> TunnelledMSH(THL7MsgTranslator& translator, std::string& message) {
  message = translator.ExtractCurrentMessage();
  TRef<IMSH> msh;
  // The assignment to msh sits inside the asserted condition, so that condition has to be
  // evaluated in every build; a macro that compiled it away would make this return null. The count
  // is tested first, so an empty message never reaches GetSegmentName(0).
  HALYARD_ASSERT(translator.GetCount() > 0 && translator.GetSegmentName(0) == "MSH" &&
                     (msh = Supports<IMSH>(translator.GetSegment(0))),
                 kTunnelNeedsMSH);
  return msh;
}

// Starts as etNone with empty names, so a lookup that fills in nothing is treated as a key of that
// type.
struct TTunnelKey {
  TEncryptionType Type = etNone;
  std::string KeyName;
  std::string Signer;
};

// The practice's key (MSH-6) or the provider's.
TTunnelKey LookUpTunnelKey(const TRef<IProvideEncryptionInfo>& encryptionInfo,
                           const TRef<IMSH>& msh, const std::string& providerID,
                           bool usePracticeEncryptionInfo) {
  TTunnelKey key;
  if (usePracticeEncryptionInfo)
    encryptionInfo->EncryptionForPractice(msh->GetReceiving_Facility(), key.Type, key.KeyName,
                                          key.Signer);
  else
    encryptionInfo->EncryptionForProvider(providerID, key.Type, key.KeyName, key.Signer);
  return key;
}

// Enciphers `message` with `key`: S/MIME to `address` for etPKI, else the type's engine. A
// failure drops the cached answer, since the key may have been replaced or revoked.
std::string EncipherTunnelled(const std::string& message, const TTunnelKey& key,
                              const std::string& address, const std::string& subject,
                              const std::string& senderID, const std::string& destination,
                              const TRef<IProvideEncryptionInfo>& encryptionInfo,
                              const TRef<IMSH>& msh, const std::string& keyProvider,
                              bool usePracticeEncryptionInfo) {
  std::string encrypted;
  // The try block covers finding certificates and engines as well as the enciphering, so a failure
  // in any of these drops the cached key.
  try {
    if (key.Type == etPKI) {
      encrypted = SMIMEEncryptMessage(message, key.KeyName, key.Signer, address, subject,
                                      senderID);
    } else {
      TRef<IEncryptionEngine> engine = GetEncryptionManager()->GetEncryptionEngine(key.Type);
      // The engine receives the 8-bit text, while the S/MIME branch passes the message on as it is
      // and leaves the conversion to the attachment.
      encrypted = engine->EncryptString(EightBitText(message, subject), key.KeyName, key.Signer);
    }
  } catch (...) {
    // Must mirror LookUpTunnelKey: the entry dropped is the one the key came from. keyProvider is
    // used instead of destination because the two can differ for an MDM.
    if (usePracticeEncryptionInfo)
      encryptionInfo->ForgetPractice(msh->GetReceiving_Facility());
    else
      encryptionInfo->ForgetProvider(keyProvider);
    throw;
  }
  // Reached only after success, so the warning stands for a message that was really produced
  // without encryption.
  if (key.Type == etNone)
    if (TRef<IebLog> log = FrameworkLog())
      log->SendFmtMsg(2, mtWarning, kTunnelWithoutEncryption, {destination});
  return encrypted;
}

// Keeps two providers apart: keyProvider selects the key, details.ProviderID addresses the
// envelope. For an MDM with "DR1" in PV1-9 and a nonORUProviderID of "CLINIC", the key is looked
// up for "DR1" while the envelope names "CLINIC" and has an empty sender. For an ORU both are the
// provider found in the message.
std::string THL7MessageTunneller::EncryptCurrentMessage(
    THL7ComboBase& combo, THL7ComboBase& outCombo,
    const TRef<IProvideEncryptionInfo>& encryptionInfo, const std::string& nonORUProviderID,
    bool usePracticeEncryptionInfo) {
  HALYARD_ASSERT(encryptionInfo != nullptr, "Assertion failure");
  THL7MsgTranslator& translator = combo.HL7Decoder();
  std::string message;
  TRef<IMSH> msh = TunnelledMSH(translator, message);
  const std::string messageType = msh->GetMessage_Type()->GetMessageType();
  const std::string controlID = msh->GetMessage_Control_ID();
  TTunnelDetails details;
  std::string keyProvider;
  if (messageType == "ORU" || messageType == "MDM") {
    details = messageType == "ORU" ? ORUTunnelDetails(translator) : MDMTunnelDetails(translator);
    keyProvider = details.ProviderID;
    if (messageType == "MDM") {
      details.ProviderID = nonORUProviderID;
      details.SenderID.clear();
    }
  } else {
    keyProvider = nonORUProviderID;
    details.ProviderID = nonORUProviderID;
  }
  const TTunnelKey key =
      LookUpTunnelKey(encryptionInfo, msh, keyProvider, usePracticeEncryptionInfo);
  // Only S/MIME needs a mail address, so the mail domain is not read from the configuration for
  // other key types.
  const std::string address =
      key.Type == etPKI
          ? details.ProviderID + "@" + FrameworkConfig()->EmailConfig()->GetPKIMailDomain()
          : std::string();
  const std::string encrypted =
      EncipherTunnelled(message, key, address, controlID, details.SenderID, details.ProviderID,
                        encryptionInfo, msh, keyProvider, usePracticeEncryptionInfo);
  // Comes after enciphering, so a failure there leaves the output container as it was before this
  // message.
  TunnellEnvelopeEncryptedMessage(outCombo.HL7Decoder(), encrypted, details.ProviderID,
                                  details.SenderID, key.Type, true, messageType, "Encrypted",
                                  kTunnelledTitle);
  return encrypted;
}

// Returns the enciphered text alone and writes no envelope, with the mail address supplied by the
// caller. Only an ORU is scanned for its provider and sender; an MDM is treated like the other
// types here and uses the two arguments.
std::string THL7MessageTunneller::ExtractCurrentMessageEncrypted(
    THL7ComboBase& combo, const TRef<IProvideEncryptionInfo>& encryptionInfo,
    const std::string& destinationEmailAddress, const std::string& nonORUProviderID,
    const std::string& nonORUSenderID, bool usePracticeEncryptionInfo) {
  HALYARD_ASSERT(encryptionInfo != nullptr, "Assertion failure");
  THL7MsgTranslator& translator = combo.HL7Decoder();
  std::string message;
  TRef<IMSH> msh = TunnelledMSH(translator, message);
  TTunnelDetails details;
  if (msh->GetMessage_Type()->GetMessageType() == "ORU") {
    details = ORUTunnelDetails(translator);
  } else {
    details.ProviderID = nonORUProviderID;
    details.SenderID = nonORUSenderID;
  }
  const TTunnelKey key =
      LookUpTunnelKey(encryptionInfo, msh, details.ProviderID, usePracticeEncryptionInfo);
  return EncipherTunnelled(message, key, destinationEmailAddress, msh->GetMessage_Control_ID(),
                           details.SenderID, details.ProviderID, encryptionInfo, msh,
                           details.ProviderID, usePracticeEncryptionInfo);
}

void THL7MessageTunneller::TunnellMessage(THL7ComboBase& inCombo, THL7ComboBase& outCombo,
                                          const TRef<IProvideEncryptionInfo>& encryptionInfo,
                                          const std::string& nonORUProviderID, bool preserveIDs,
                                          bool usePracticeEncryptionInfo) {
  // Remembers whether this call wrote the file header, since only the call that opened the frame
  // may close it. Several sources tunnelled into one output therefore share the first header.
  bool frameOpened = false;
  if (HasSegment(inCombo, "FHS") && !HasSegment(outCombo, "FHS")) {
    CopyFrameSegment(inCombo, outCombo, "FHS", false);
    CopyFrameSegment(inCombo, outCombo, "BHS", false);
    frameOpened = true;
  }
  THL7MsgTranslator& decoder = inCombo.HL7Decoder();
  // The frame helpers above may have left the decoder on the whole container, where MessageCount
  // and the loop would not be working message by message.
  decoder.SetIndividualMessages(true);
  const std::int32_t messages = decoder.MessageCount();
  for (std::int32_t index = 0; index < messages; ++index) {
    // Set again on each pass, so the segment count and indexes below refer to this message
    // whatever the previous pass did with the switch.
    decoder.SetIndividualMessages(true);
    decoder.SetMessageIndex(index);
    TInnerIDs ids;
    // Has to be read from the source before the envelope is written, because
    // RestoreInnerMessageIDs sees only the output.
    if (preserveIDs) ids = InnerMessageIDs(decoder);
    TRef<ITunnellParams> params;
    // An already tunnelled message is copied segment by segment, which avoids a second envelope
    // around it. Its identifiers are its own, so the restoring step is skipped too.
    if (IsMessageAlreadyTunneled(inCombo, params)) {
      const std::int32_t count = decoder.GetCount();
      for (std::int32_t segment = 0; segment < count; ++segment)
        outCombo.HL7Decoder().WriteSegment(decoder.GetSegmentName(segment),
                                           decoder.GetSegment(segment), false, kTunnelRunVersion);
      continue;
    }
    EncryptCurrentMessage(inCombo, outCombo, encryptionInfo, nonORUProviderID,
                          usePracticeEncryptionInfo);
    if (preserveIDs) RestoreInnerMessageIDs(outCombo.HL7Decoder(), ids);
  }
  if (frameOpened) {
    // Takes the last BTS of the source. The result is ignored: a source without a batch trailer
    // gives an output without one.
    CopyFrameSegment(inCombo, outCombo, "BTS", true);
    THL7MsgTranslator& all = inCombo.HL7Decoder();
    all.SetIndividualMessages(false);
    const std::int32_t count = all.GetCount();
    // FTS is copied only when it is the very last segment; otherwise a blank one is added, so a
    // frame opened with FHS always ends with FTS.
    if (count > 0 && all.GetSegmentName(count - 1) == "FTS")
      outCombo.HL7Decoder().WriteSegment("FTS", all.GetSegment(count - 1), false,
                                         kTunnelRunVersion);
    else
      outCombo.HL7Decoder().AddSegment("FTS", false);
  }
}

}  // namespace

TRef<IMessageTunneller> CreateMessageTunneller() {
  return MakeRef<THL7MessageTunneller>();
}

}  // namespace halyard
