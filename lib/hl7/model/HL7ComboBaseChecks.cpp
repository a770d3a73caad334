// The message container's reply checks, identifiers and class operations.
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/IERRGen.h"
#include "hl7/IFHSGen.h"
#include "hl7/IMFAGen.h"
#include "hl7/IMSAGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IPV1Gen.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

// The ERR segment as the exception factory reads it.
class TERRSegmentSource : public TebInterfacedObject, public virtual IErrSegmentSource {
 public:
  // The counted reference keeps the ERR segment alive for as long as the exception factory reads
  // through this adapter. The getters use FERR without a test, so err must not be null.
  explicit TERRSegmentSource(TRef<IERR> err) : FERR(std::move(err)) {}

  int GetError_Code_Count() override { return FERR->GetError_Code_Count(); }
  // Flattens one repeat of ERR-1 into a plain record: the place comes from its first three
  // components, the code and text from the coded element nested in the fourth.
  // PID^1^5^101&Required field missing gives segment PID, sequence 1, field position 5, identifier
  // 101 and that text.
  TErrCodeAndLocation GetError_Code(int index) override {
    TRef<IHL7CM_ERR1> location = FERR->GetError_Code(index);
    TErrCodeAndLocation result;
    result.SegmentID = location->GetSegmentID();
    result.Sequence = location->GetSequence();
    result.FieldPosition = location->GetFieldPosition();
    TRef<IHL7CE> code = location->GetCodeIdentifyingError();
    result.Identifier = code->GetIdentifier();
    result.Text = code->GetText();
    return result;
  }

 private:
  TRef<IERR> FERR;
};

// Switches one message at a time on for a scope and restores the setting, also on raising.
class TIndividualMessagesScope {
 public:
  // The old setting is taken in the initializer list, before the body changes it; read any later,
  // it would be the new value and nothing would be restored.
  TIndividualMessagesScope(THL7MsgTranslator& decoder, bool value)
      : FDecoder(decoder), FWas(decoder.IndividualMessages()) {
    FDecoder.SetIndividualMessages(value);
  }
  ~TIndividualMessagesScope() {
    // Destructors are noexcept by default, so an exception leaving this one would end the program,
    // for instance while a failed reply is already unwinding. A restore that raises is therefore
    // dropped.
    try {
      FDecoder.SetIndividualMessages(FWas);
    } catch (...) {
    }
  }
  // A copy would restore the setting a second time, possibly over a later change.
  TIndividualMessagesScope(const TIndividualMessagesScope&) = delete;
  TIndividualMessagesScope& operator=(const TIndividualMessagesScope&) = delete;

 private:
  THL7MsgTranslator& FDecoder;
  bool FWas;
};

// `segment` as I; EInvalidCast when it lacks I (its class is not registered).
template <class I>
TRef<I> As(const TRef<IInterface>& segment) {
  TRef<I> typed = Supports<I>(segment);
  // Raising here lets callers chain calls on the result without testing it for null.
  if (!typed) throw EInvalidCast("Interface not supported");
  return typed;
}

// The header values a failure names: those of the last MSH read.
struct THeaderValues {
  std::string Facility;
  std::string Application;
  std::string ControlID;
};

THeaderValues HeaderValues(const TRef<IMSH>& msh) {
  // A failure met before any header was read is still reported, with three empty values.
  if (!msh) return {};
  return {HDToText(msh->GetSending_Facility()), HDToText(msh->GetSending_Application()),
          msh->GetMessage_Control_ID()};
}

}  // namespace

TRef<IErrSegmentSource> ERRSegmentSource(const TRef<IERR>& err) {
  return MakeRef<TERRSegmentSource>(err);
}

// ---------------------------------------------------------------------------------------------
// Reply checks

void THL7ComboBase::CheckForErrors() {
  THL7MsgTranslator& decoder = *FHL7Decoder;
  TIndividualMessagesScope individual(decoder, true);
  const std::int32_t messages = decoder.MessageCount();
  // Carried over from message to message; each message of the map starts with its own MSH.
  TRef<IMSH> msh;
  for (std::int32_t messageIndex = 0; messageIndex < messages; ++messageIndex) {
    decoder.SetMessageIndex(messageIndex);
    // Findings are gathered over the whole message before anything is raised, so their kind
    // decides and not their order: ERR first, then MSA, then MFA. An MSA with AE followed by an
    // ERR is reported as the ERR.
    TRef<IERR> err;
    TRef<IMSA> badMSA;
    TRef<IMFA> failedMFA;
    const std::int32_t count = decoder.GetCount();
    for (std::int32_t index = 0; index < count; ++index) {
      const std::string name = decoder.GetSegmentName(index);
      if (SameText(name, "MSH")) {
        msh = As<IMSH>(decoder.GetSegment(index));
        // A header starts the findings afresh, so nothing noted before it is reported under its
        // sender's name.
        err = nullptr;
        badMSA = nullptr;
        failedMFA = nullptr;
      } else if (SameText(name, "ERR")) {
        // A later ERR replaces an earlier one, so the last of several is reported; the same holds
        // for failed MSA and MFA segments.
        err = As<IERR>(decoder.GetSegment(index));
      } else if (SameText(name, "MSA")) {
        TRef<IMSA> msa = As<IMSA>(decoder.GetSegment(index));
        const std::string code = msa->GetAcknowledgement_Code();
        // The comparison is exact, so an empty code or a lower-case aa counts as a failure, just
        // as AE or AR does.
        if (code != "AA" && code != "CA") badMSA = msa;
      } else if (SameText(name, "MFA")) {
        TRef<IMFA> mfa = As<IMFA>(decoder.GetSegment(index));
        if (mfa->GetError_Return_Code()->GetIdentifier() == "U") failedMFA = mfa;
      }
    }
    if (!err && !badMSA && !failedMFA) continue;
    const THeaderValues header = HeaderValues(msh);
    TRef<IebLog> log = FrameworkLog();
    if (err) {
      // Kept on purpose: any ERR fails the reply, even one acknowledged "AA".
      const std::string text = err->GetError_Code(0)->GetCodeIdentifyingError()->GetText();
      // The log is optional: without one the failure is still raised. Only the first repeat's text
      // is logged, while the factory gets the whole ERR through the adapter.
      if (log)
        log->SendString(2, kERRSegmentReturned,
                        {ClassName(), header.Facility, header.Application, header.ControlID}, text);
      ExceptionFactory().RaiseExceptionFromERR(this, MakeRef<TERRSegmentSource>(err));
    }
    if (badMSA) {
      const std::string text = badMSA->GetError_Condition()->GetText();
      if (log)
        log->SendString(
            2, kBadACKReturned,
            {ClassName(), text, header.Facility, header.Application, header.ControlID}, text);
      ExceptionFactory().RaiseException(this, ExceptionClass<EHL7ResponseException>(), text);
    }
    // failedMFA is set here only because the two branches above leave by raising and a message
    // without findings was skipped earlier. A factory call that returned would break this.
    ExceptionFactory().RaiseException(
        this, ExceptionClass<EHL7AccessException>(), kMFAErrorReturnCode,
        {failedMFA->GetError_Return_Code()->GetText(), header.Facility, header.Application,
         header.ControlID});
  }
}

bool THL7ComboBase::CheckAck(const std::string& inMessage) {
  try {
    THL7ComboBase container;
    // Loading sits inside the try as well, so a text that does not parse gives false just like a
    // negative acknowledgement.
    container.LoadFromString(inMessage);
    container.CheckForErrors();
    return true;
  } catch (const Exception& e) {
    if (TRef<IebLog> log = FrameworkLog()) {
      log->SendString(2, kBadACK, e.Message());
      log->SendException(e, kCheckAckLocation, true);
    }
    return false;
  }
}

void THL7ComboBase::CheckHL7MessageForErrors(const std::string& hl7Message) {
  // Unlike CheckAck, this lets load errors and failed checks through to the caller.
  THL7ComboBase container;
  container.LoadFromString(hl7Message);
  container.CheckForErrors();
}

// ---------------------------------------------------------------------------------------------
// Identifiers

std::string THL7ComboBase::MessageFileName() {
  THL7MsgTranslator& decoder = *FHL7Decoder;
  // Index 0 has to mean the first segment of the whole content. With one message at a time on, it
  // would be counted within the current message, and a batch's FHS could be missed.
  decoder.SetIndividualMessages(false);
  if (decoder.GetCount() == 0) return {};
  const std::string first = decoder.GetSegmentName(0);
  if (first == "MSH") return As<IMSH>(decoder.GetSegment(0))->GetMessage_Control_ID();
  HALYARD_ASSERT(first == "FHS", "Assertion failure");
  return As<IFHS>(decoder.FHSSegment())->GetName_ID();
}

std::string THL7ComboBase::MessageControlID() {
  THL7MsgTranslator& decoder = *FHL7Decoder;
  TIndividualMessagesScope individual(decoder, false);
  // The count is tested first, so segment 0 is not asked for in an empty message. A batch that
  // starts with FHS gives an empty result here, where MessageFileName gives FHS-9.
  if (decoder.GetCount() == 0 || decoder.GetSegmentName(0) != "MSH") return {};
  return As<IMSH>(decoder.GetSegment(0))->GetMessage_Control_ID();
}

std::string THL7ComboBase::GetFilenameFromHL7Message(const std::string& message) {
  THL7ComboBase container;
  container.LoadFromString(message);
  return container.MessageFileName();
}

void THL7ComboBase::GetParamsFromHL7Message(const std::string& message, std::string& fileName,
                                            std::string& messageDate, std::string& messageType,
                                            std::string& triggerEvent, std::string& batchNumber) {
  // The results are emptied before the load, so a text that fails to load does not leave the
  // caller's old values in them. For the same reason message must not be one of these strings.
  fileName.clear();
  messageDate.clear();
  messageType.clear();
  triggerEvent.clear();
  batchNumber.clear();
  THL7ComboBase container;
  container.LoadFromString(message);
  THL7MsgTranslator& decoder = container.HL7Decoder();
  const std::int32_t count = decoder.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const std::string name = decoder.GetSegmentName(index);
    if (SameText(name, "MSH")) {
      TRef<IMSH> msh = As<IMSH>(decoder.GetSegment(index));
      // A file name already taken from FHS-9 wins over the control ID: FHS-9 of B1 and MSH-10 of
      // 77 give B1, while an empty FHS-9 gives 77.
      if (fileName.empty()) fileName = msh->GetMessage_Control_ID();
      messageDate = msh->GetDate_of_Message();
      TRef<IHL7MSG> type = msh->GetMessage_Type();
      messageType = type->GetMessageType();
      triggerEvent = type->GetTriggerEvent();
      // The first MSH ends the scan, so a batch is described by its first message, and batchNumber
      // stays empty when no FHS came before.
      return;
    }
    if (SameText(name, "FHS")) {
      // SameText ignores case and lets fhs through; the assertion stops such a name before the
      // file header is asked for.
      HALYARD_ASSERT(name == "FHS", "Assertion failure");
      // A parsed message starts with its file header, so there is one.
      TRef<IFHS> fhs = As<IFHS>(decoder.FHSSegment());
      // The scan goes on after this, since date, type and trigger event come from the first MSH.
      fileName = fhs->GetName_ID();
      batchNumber = fhs->GetControl_ID();
    }
  }
}

void THL7ComboBase::GetIDsFromORU(const std::string& hl7Message, TRef<IHL7EI>& messageID,
                                  std::string& providerID, std::string& senderXCNID) {
  messageID = nullptr;
  providerID.clear();
  senderXCNID.clear();
  THL7ComboBase container;
  container.LoadFromString(hl7Message);
  THL7MsgTranslator& decoder = container.HL7Decoder();
  const std::int32_t count = decoder.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const std::string name = decoder.GetSegmentName(index);
    if (name == "MSH") {
      // This is only the default; a consulting doctor's ID number in a later PV1 replaces it.
      providerID = As<IMSH>(decoder.GetSegment(index))->GetReceiving_Application()->GetUniversalID();
    } else if (name == "PV1") {
      TRef<IPV1> pv1 = As<IPV1>(decoder.GetSegment(index));
      if (pv1->GetConsulting_Doctor_Count() > 0) {
        const std::string consultant = pv1->GetConsulting_Doctor(0)->GetIDNumber();
        // An empty ID number must not wipe out the value from the header. A universal ID of 1.2.3
        // with consultant 4711 gives 4711, and with a blank consultant stays 1.2.3.
        if (!consultant.empty()) providerID = consultant;
      }
    } else if (name == "OBR") {
      TRef<IOBR> obr = As<IOBR>(decoder.GetSegment(index));
      // Each OBR overwrites both results, so the last one before the first OBX counts.
      messageID = obr->GetFiller_Order_No();
      senderXCNID = obr->GetPrincipal_Result_Interpreter()->GetName()->GetIDNumber();
      // OBR-32 without an ID number names the placeholder sender.
      if (senderXCNID.empty()) senderXCNID = kPlaceholderProviderNumber;
    } else if (name == "OBX") {
      // The IDs are complete once results begin, so the scan ends here; a text without an OBX is
      // read to its end.
      return;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Single segments

TRef<IInterface> THL7ComboBase::SegmentHolder(const std::string& segmentName,
                                              const TRef<IInterface>& segment) {
  THL7ComboBase container;
  if (!segment) return container.AddSegment(segmentName);
  return container.HL7Decoder().WriteSegment(segmentName, segment, false, THL7Version::hl7v2_3_1);
}

TRef<IInterface> THL7ComboBase::NewSegment(const std::string& segmentName) {
  return SegmentHolder(segmentName, nullptr);
}

TRef<IInterface> THL7ComboBase::CloneSegment(const std::string& segmentName,
                                             const TRef<IInterface>& sourceSegment) {
  return SegmentHolder(segmentName, sourceSegment);
}

std::string THL7ComboBase::SegmentString(const std::string& segmentName,
                                         const TRef<IInterface>& segment) {
  THL7ComboBase container;
  container.HL7Decoder().WriteSegment(segmentName, segment, false, THL7Version::hl7v2_3_1);
  // The container started empty, so the segment just written is number 0.
  return container.HL7Message().GetHL7SegmentString(0);
}

TRef<IInterface> THL7ComboBase::SegmentFromString(const std::string& segmentName,
                                                  const std::string& segmentString) {
  THL7ComboBase container;
  return container.HL7Decoder().AddNewSegmentFromString(segmentName, segmentString);
}

TRef<IInterface> THL7ComboBase::SegmentFromLine(std::string_view segmentLine) {
  // The message a container's component would make, and the class its translator would choose.
  TRef<THL7_Message> message = MakeRef<THL7_Message>();
  const std::int32_t index = message->AddSegmentLine(segmentLine);
  // A refused line leaves with null before its name is used below.
  if (index < 0) return nullptr;
  // The first three characters choose the class, whatever their case: a line starting with pid
  // gives THL7PID.
  const std::string className = "THL7" + UpperCase(segmentLine.substr(0, 3));
  TRef<THL7MessageSegment> segment = CreateHL7Segment(className, TRef<IHL7Message>(message));
  // The object finds its line in the message by this index, so it must be set before the segment
  // is handed out.
  segment->SetSegmentIndex(index);
  // release gives up the local reference without lowering the count and Adopt takes it over
  // without raising it, so exactly one reference passes to the caller.
  return TRef<IInterface>::Adopt(static_cast<IHL7Segment*>(segment.release()));
}

}  // namespace halyard
