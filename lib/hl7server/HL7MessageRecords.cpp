// The execution records of the pipeline: the security-log record written after every message
// and, when the server asks for them, the records of an error acknowledgement.
#include <string>

#include "config/ConfigObjects.h"
#include "config/ServerParameters.h"
#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/ebLogIntf.h"
#include "core/ebStackTrace.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7server/HL7Message.h"
#include "hl7server/HL7ParamObj.h"

namespace halyard {
namespace {

// "<label><MSH-9>, VersionID="..", Sender{App="..", Facility="..", ControlID=".."},
// Receiver{Facility=".."}" as a format whose values are arguments.
void DescribeHeader(const std::string& label, IMSH& msh, std::string& fmt, TArgs& args) {
  auto hd = [&args](const TRef<IHL7HD>& value) {
    args.emplace_back(value->GetNameSpaceID());
    args.emplace_back(value->GetUniversalID());
    args.emplace_back(value->GetUniversalIDType());
  };
  TRef<IHL7MSG> type = msh.GetMessage_Type();
  fmt += label + "%s^%s^%s, VersionID=\"%s\", Sender{App=\"%s^%s^%s\", Facility=\"%s^%s^%s\", "
                 "ControlID=\"%s\"}, Receiver{Facility=\"%s^%s^%s\"}";
  args.emplace_back(type->GetMessageType());
  args.emplace_back(type->GetTriggerEvent());
  args.emplace_back(type->GetMessageStructureID());
  args.emplace_back(msh.GetVersionID()->GetVersionID());
  hd(msh.GetSending_Application());
  hd(msh.GetSending_Facility());
  args.emplace_back(msh.GetMessage_Control_ID());
  hd(msh.GetReceiving_Facility());
}

}  // namespace

void THL7DoIt::FinaliseSecurityLogMessage(const std::string& executionMode) {
  TRef<IMSA> msa = FOutMSA;
  TRef<IMSH> msh = FOutMSH;
  if (FOutTranslator && FOutTranslator->IndividualMessages() && (!msa || !msh)) {
    if (!msa) msa = OutMSA();
    if (!msh && FOutTranslator->GetCount() > 0 && FOutTranslator->GetSegmentName(0) == "MSH")
      msh = Supports<IMSH>(FOutTranslator->GetSegment(0));
  }
  std::string fmt = ", Mode=%s, Request=(";
  TArgs args{executionMode};
  DescribeHeader("InMSH=", *InMSH(), fmt, args);
  fmt += ")";
  if (msa || msh) {
    fmt += ", Response=(";
    if (msh) DescribeHeader("OutMSH=", *msh, fmt, args);
    if (msa) {
      fmt += ", OutMSA.Acknowledgement_Code=%s, ";
      args.emplace_back(msa->GetAcknowledgement_Code());
      TRef<IHL7CE> condition = msa->GetError_Condition();
      const std::string identifier = condition->GetIdentifier();
      const std::string text = condition->GetText();
      if (!identifier.empty()) {
        fmt += "OutMSA.Error_Condition.Identifier=\"%s\"";
        args.emplace_back(identifier);
      }
      // One blank between the two pieces, so that they read apart.
      if (!identifier.empty() && !text.empty()) fmt += " ";
      if (!text.empty()) {
        fmt += "OutMSA.Error_Condition.Text=\"%s\"";
        args.emplace_back(text);
      }
    }
    fmt += ")";
  }
  FParameterObject->PrependToSecurityLogEntry(fmt, args);
  FParameterObject->LogSecurityEntry(FMsgTimer.ElapsedMilliseconds());
}

void THL7DoIt::LogErrorAcks() {
  // Nothing of the error acknowledgement's records may reach the pipeline.
  LogWithoutRaising([&] {
    try {
      if (!FrameworkConfig()->ServerParameters()->GetLogErrorAcks()) return;
      TRef<IMSA> msa = OutMSA();
      if (!msa) return;
      const std::string messageID = msa->GetMessage_Control_ID();
      TRef<IebLog> log = FrameworkLog();
      if (!log) return;
      log->SendString(2, "Error Ack for message received message id %s - backtrace stack",
                      {messageID}, StackTraceReport(log->DumbTrace()));
      log->SendString(2, "Error Ack for message received message id %s - Received Message",
                      {messageID}, FInTranslator->ExtractCurrentMessage());
      if (FOutTranslator->MessageCount() == 0) {
        log->SendString(2, "LogErrorAcks - No error ack is available in OutTranslator to be logged",
                        "");
        return;
      }
      const bool individual = FOutTranslator->IndividualMessages();
      const std::int32_t selected = FOutTranslator->MessageIndex();
      struct TRestore {
        THL7MsgTranslator& Translator;
        bool Individual;
        std::int32_t Selected;
        ~TRestore() {
          try {
            Translator.SetIndividualMessages(Individual);
            if (Individual) Translator.SetMessageIndex(Selected);
          } catch (...) {
            // A destructor never throws; the translator keeps the last message selected.
          }
        }
      } restore{*FOutTranslator, individual, selected};
      FOutTranslator->SetIndividualMessages(true);
      FOutTranslator->SetMessageIndex(FOutTranslator->MessageCount() - 1);
      log->SendString(2, "Error Ack for message received message id %s - Ack", {messageID},
                      FOutTranslator->ExtractCurrentMessage());
    } catch (const Exception& error) {
      if (TRef<IebLog> log = FrameworkLog()) log->SendException(error, "LogErrorAcks", true);
    }
  });
}

}  // namespace halyard
