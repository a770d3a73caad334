// The acknowledgement batch of a download run: its frame, one ACK per processed message, and
// the hand-over of file-transfer content to the acknowledgement manager and the archive.
#include <cstdint>

#include "brannock/HL7BrannockProcessMessage.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/IERRGen.h"
#include "hl7/IMSAGen.h"
#include "hl7/IZDLGen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7/util/HL7UtilFiles.h"
#include "routing/TolvaneACKManager.h"
#include "routing/TolvaneArchiver.h"

namespace halyard {

namespace {

// Builds the acknowledgement batch of a run inside a combo object passed to each step by
// reference. InitialiseACK opens the frame, the accept and error methods append one message each
// through AddAckMessage, and FinaliseACK closes the frame and then readdresses the ORU messages,
// so the calls belong in that order. FSuccessCounter rises with accepts and stays put for errors.
// Separate from the batch, transferred HL7 content is split into messages that go to the
// acknowledgement manager and then to the archive.
constexpr const char* kEncapsulatedDataLocation =
    "TBrannockProcess.AddEncapsulatedDataToACKManagerAndArchive";

// Old and alternative practice IDs count as well as the present one, so a message still addressed
// to a former ID is recognised. A null facility or ZDL gives false, and the caller then leaves the
// sending facility as AddMSH made it.
bool ReceivedAtHomeServer(const TRef<IHL7HD>& facility, const TRef<IZDL>& zdl) {
  if (!facility || !zdl) return false;
  return HDMatchesZDL(facility, zdl->GetPractice_ID(), zdl->GetOld_Practice_IDs_List(),
                      zdl->GetAlternative_Practice_IDs_List());
}

}  // namespace

void TBrannockProcess::InitialiseACK(THL7ComboBase& ack) {
  const TRef<IInterface> trace = Trace("InitialiseACK");
  ack.AddSegment("FHS");
  ack.AddSegment("BHS");
}

// Segments are appended, so the MSH has to be added before the MSA for both to land in the same
// new message. Accepts pass a null errorText; null and empty text both leave the MSA text field
// unset.
void TBrannockProcess::AddAckMessage(THL7ComboBase& ack, const TRef<IMSH>& originalMSH,
                                     const std::string& messageID, const std::string& messageType,
                                     const std::string& triggerEvent, const std::string& ackCode,
                                     const std::string* errorText) {
  // Whole-batch mode, so the new message goes after everything already in the batch.
  ack.HL7Decoder().SetIndividualMessages(false);
  TRef<IMSH> msh = ack.AddMSH(messageType, triggerEvent);
  // The reply goes out under the facility the original was addressed to, provided that is one of
  // this server's IDs. A message sent to an old practice ID is therefore answered under that old
  // ID.
  if (originalMSH && ReceivedAtHomeServer(originalMSH->GetReceiving_Facility(), FServerZDL)) {
    TRef<IHL7HD> facility = msh->GetSending_Facility();
    AssignHD(originalMSH->GetReceiving_Facility(), facility, THL7Version::hl7v_unknown);
    msh->SetSending_Facility(facility);
  }
  TRef<IMSA> msa = Supports<IMSA>(ack.AddSegment("MSA"));
  HALYARD_ASSERT(msa, "Assertion failure");
  msa->SetMessage_Control_ID(messageID);
  msa->SetAcknowledgement_Code(ackCode);
  if (errorText && !errorText->empty()) msa->SetText_Message(*errorText);
}

// The trigger event comes from the caller here, whereas the MDM methods always use T02 and
// AddErrorAck always uses R01.
void TBrannockProcess::AddAcceptAck(THL7ComboBase& ack, const std::string& messageID,
                                    const std::string& triggerEvent,
                                    const TRef<IMSH>& originalMSH) {
  const TRef<IInterface> trace = Trace("AddAcceptAck");
  ++FSuccessCounter;
  AddAckMessage(ack, originalMSH, messageID, "ACK", triggerEvent, "AA", nullptr);
}

void TBrannockProcess::AddMDMAcceptAck(THL7ComboBase& ack, const std::string& messageID,
                                       const TRef<IMSH>& originalMSH) {
  const TRef<IInterface> trace = Trace("AddMDMAcceptAck");
  ++FSuccessCounter;
  AddAckMessage(ack, originalMSH, messageID, "ACK", "T02", "AA", nullptr);
}

namespace {

// The ERR is appended to the end of the batch and so belongs to the message started last: call
// this straight after AddAckMessage. Unlike the MSA text, the segment is added even when the
// message is empty.
void AddErrorSegment(THL7ComboBase& ack, const std::string& errorMessage) {
  TRef<IERR> err = Supports<IERR>(ack.AddSegment("ERR"));
  HALYARD_ASSERT(err, "Assertion failure");
  err->GetError_Code(0)->GetCodeIdentifyingError()->SetText(errorMessage);
}

}  // namespace

// The error text is written twice, into the MSA by AddAckMessage and into the ERR that follows it.
void TBrannockProcess::AddErrorAck(THL7ComboBase& ack, const std::string& messageID,
                                   const std::string& errorMessage, const TRef<IMSH>& originalMSH) {
  const TRef<IInterface> trace = Trace("AddErrorAck");
  AddAckMessage(ack, originalMSH, messageID, "ACK", "R01", "AE", &errorMessage);
  AddErrorSegment(ack, errorMessage);
}

void TBrannockProcess::AddMDMErrorAck(THL7ComboBase& ack, const std::string& messageID,
                                      const std::string& errorMessage,
                                      const TRef<IMSH>& originalMSH) {
  const TRef<IInterface> trace = Trace("AddMDMErrorAck");
  AddAckMessage(ack, originalMSH, messageID, "ACK", "T02", "AE", &errorMessage);
  AddErrorSegment(ack, errorMessage);
}

void TBrannockProcess::FinaliseACK(THL7ComboBase& ack) {
  const TRef<IInterface> trace = Trace("FinaliseACK");
  // The trailers close the frame from the inside out, BTS for the BHS and FTS for the FHS. They
  // are added before the switch to individual messages, while the batch is still handled as a
  // whole.
  ack.AddSegment("BTS");
  ack.AddSegment("FTS");
  THL7MsgTranslator& translator = ack.HL7Decoder();
  translator.SetIndividualMessages(true);
  ack.HL7Message().SetRewritable(true);
  // Envelopes carrying inner acknowledgements back go out as from this server.
  const std::int32_t messages = translator.MessageCount();
  for (std::int32_t message = 0; message < messages; ++message) {
    translator.SetMessageIndex(message);
    TRef<IMSH> msh;
    if (!translator.FirstOfSegmentType<IMSH>("MSH", msh)) continue;
    // Acknowledgements made by AddAckMessage have type ACK and are passed over, so they keep the
    // sending facility chosen there.
    if (msh->GetMessage_Type()->GetMessageType() != "ORU") continue;
    TRef<IHL7HD> facility = msh->GetSending_Facility();
    AssignHD(FServerHD, facility, THL7Version::hl7v_unknown);
    msh->SetSending_Facility(facility);
    TRef<IOBR> obr;
    // An ORU without an OBR still keeps the sending facility just set; only the filler order
    // number is skipped.
    if (!translator.FirstOfSegmentType<IOBR>("OBR", obr)) continue;
    TRef<IHL7EI> filler = obr->GetFiller_Order_No();
    AssignHD(FServerHD, filler, THL7Version::hl7v_unknown);
    obr->SetFiller_Order_No(filler);
  }
}

// Only the first message of the saved data is acknowledged, and it counts as a success through
// AddAcceptAck. Empty data, or data that yields no message, adds nothing to the batch.
void TBrannockProcess::GenerateAcceptACKFromSavedFile(THL7ComboBase& ack,
                                                      const THL7EncodedData& data) {
  const TRef<IInterface> trace = Trace("GenerateAcceptACKFromSavedFile");
  if (data.empty()) return;
  THL7ComboBase saved;
  saved.LoadFromHL7EncodedData(data);
  THL7MsgTranslator& translator = saved.HL7Decoder();
  translator.SetIndividualMessages(true);
  if (translator.MessageCount() == 0) return;
  translator.SetMessageIndex(0);
  TRef<IMSH> msh;
  // The condition also assigns msh, so it has to be evaluated for the call below to have a header
  // to read.
  HALYARD_ASSERT(translator.GetCount() > 0 && translator.GetSegmentName(0) == "MSH" &&
                     (msh = Supports<IMSH>(translator.GetSegment(0))),
                 kBrannockMSHNotReloaded);
  AddAcceptAck(ack, msh->GetMessage_Control_ID(), msh->GetMessage_Type()->GetTriggerEvent(), msh);
}

void TBrannockProcess::AddEncapsulatedDataToACKManagerAndArchive(const std::string& data,
                                                                 const std::string& fileName,
                                                                 const TRef<IHL7HD>& sender) {
  const TRef<IInterface> trace = Trace("AddEncapsulatedDataToACKManagerAndArchive");
  // Content that does not start with a message or file header is not HL7 and is left alone without
  // a log entry.
  if (!data.starts_with("MSH") && !data.starts_with("FHS")) return;
  // One handler covers the whole loop: if the third of five messages raises an Exception, the
  // first two stay handed over and the last two are not tried. The error is logged and not passed
  // on to the caller.
  try {
    THL7ComboBase content;
    content.LoadFromString(data);
    THL7MsgTranslator& translator = content.HL7Decoder();
    translator.SetIndividualMessages(true);
    const std::int32_t messages = translator.MessageCount();
    for (std::int32_t message = 0; message < messages; ++message) {
      translator.SetMessageIndex(message);
      TRef<IMSH> msh;
      if (!translator.FirstOfSegmentType<IMSH>("MSH", msh)) continue;
      TRef<IHL7HD> facility = msh->GetSending_Facility();
      // The sender replaces the facility named in the content before either hand-over, so the
      // manager is given a header that names the sender.
      AssignHD(sender, facility, THL7Version::hl7v_unknown);
      msh->SetSending_Facility(facility);
      // The monitor entry carries the type and trigger event held in FOriginalMessageType and
      // FOriginalTriggerEvent, not those of the inner message.
      GetACKManager()->AddMessageToMonitor(msh, fileName, FOriginalMessageType,
                                           FOriginalTriggerEvent);
      // Control ID 12345 in an ACK message gives the name parts "12345" and ".ACK".
      const std::string archiveName = MakeMessageFileName(
          Trim(msh->GetMessage_Control_ID()), "." + msh->GetMessage_Type()->GetMessageType());
      std::string realFileName;
      GetTolvaneArchiver()->AddIncomingFile(sender, translator.ExtractCurrentMessage(), archiveName,
                                            realFileName);
    }
  } catch (const Exception& e) {
    if (FLog) FLog->SendException(e, kEncapsulatedDataLocation, false);
  }
}

}  // namespace halyard
