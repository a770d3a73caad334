// Test support for the execution pipeline: a test framework with a fake registrar, an in-memory
// global store, a kept log and kept status texts; the pipeline wired as the processing module
// wires it (input and output containers, the program's map library, a signal server, the
// server's error handler, a parameter object with a security object); and a processor whose
// behaviour each test sets.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ebSubNotify.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7Map.h"
#include "hl7db/ebErrorBase.h"
#include "hl7server/HL7Message.h"
#include "hl7server/HL7ParamObj.h"
#include "hl7server/HL7ProcessorBase.h"
#include "hl7server/RegisterHL7Server.h"
#include "security/HL7SecurityObj.h"
#include "support/FakeStorage.h"
#include "support/LinesLog.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"

namespace halyard {

// What the test processor does; the fixture's Behaviour is shared by every processor it makes.
struct TProcessorBehaviour {
  bool WantMSH = true;
  bool WantMSA = true;
  bool ProduceResponse = true;
  std::string ResponseType = "ACK";
  // Errors the processor records while processing (section, message, kind).
  struct TRecorded {
    std::string Section;
    std::string Message;
    TErrorType Kind;
  };
  std::vector<TRecorded> Errors;
  // Run by ServerAction, after the call is counted.
  std::function<void(THL7ProcessorBase&)> Action;
  // Run by ProcessMessage, after the base has bound the pipeline.
  std::function<void(THL7ProcessorBase&)> Process;
  int Made = 0;
  int Processed = 0;
  int Actions = 0;
  int AfterCommits = 0;
};

class TTestProcessor : public THL7ProcessorBase {
 public:
  TTestProcessor(THL7DoIt* doIt, TProcessorBehaviour& behaviour, std::string type,
                 std::string trigger)
      : THL7ProcessorBase(doIt), FBehaviour(behaviour), FType(std::move(type)),
        FTrigger(std::move(trigger)) {
    ++FBehaviour.Made;
  }

  void ProcessMessage(THL7DoIt* doIt) override {
    THL7ProcessorBase::ProcessMessage(doIt);
    ++FBehaviour.Processed;
    for (const auto& error : FBehaviour.Errors) {
      ErrorHandler()->SetHL7Section(error.Section);
      ErrorHandler()->Add(error.Message, error.Kind);
    }
    if (FBehaviour.Process) FBehaviour.Process(*this);
  }
  bool ProduceHL7Response() override { return FBehaviour.ProduceResponse; }
  void AfterCommit() override { ++FBehaviour.AfterCommits; }

 protected:
  std::string ProcessorMessageType() override { return FType; }
  std::string ProcessorTriggerEvent() override { return FTrigger; }
  std::string ResponseMessageType() override { return FBehaviour.ResponseType; }
  void ServerAction() override {
    ++FBehaviour.Actions;
    if (FBehaviour.Action) FBehaviour.Action(*this);
  }
  void DoWantMSH(bool& want) override { want = FBehaviour.WantMSH; }
  void DoWantMSA(bool& want) override { want = FBehaviour.WantMSA; }

 private:
  TProcessorBehaviour& FBehaviour;
  std::string FType;
  std::string FTrigger;
};

// Three results of one patient, the second "ORU" being given as its own message by tests.
inline std::string OruMessage(const std::string& controlID, const std::string& sendingApp = "LAB") {
  return "MSH|^~\\&|" + sendingApp + "|LABFAC^1.2.3^ISO|HALYARD|HOMEAF|20240102030405||ORU^R01|" +
         controlID +
         "|P|2.3.1\rPID|1||123||Citizen^Jane\rOBR|1||F1|CODE^Blood count^SNOMED-CT\r"
         "OBX|1|ST|CODE^Haemoglobin^SNOMED-CT||140\r";
}

inline std::string AdtMessage(const std::string& controlID, const std::string& trigger = "A28") {
  return "MSH|^~\\&|PAS|PASFAC|HALYARD|HOMEAF|20240102030405||ADT^" + trigger + "|" + controlID +
         "|P|2.3.1\rEVN|" + trigger + "|20240102030405\rPID|1||123||Citizen^Jane\r";
}

inline std::string BatchOf(const std::vector<std::string>& messages,
                           const std::string& fileName = "in.hl7") {
  std::string text = "FHS|^~\\&|LAB|LABFAC|||20240102030405||" + fileName + "\rBHS|^~\\&|LAB\r";
  for (const std::string& message : messages) text += message;
  text += "BTS|" + std::to_string(messages.size()) + "\rFTS|1\r";
  return text;
}

class HL7PipelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterHL7();
    RegisterHL7Server();
    TTestServices services;
    services.Log = Log;
    services.HL7Registrar = Registrar;
    services.GlobalStorage = Global;
    services.StatusManager = Status;
    services.BaseDirectory = Folder.Path() + "/";
    StartTestFramework(services);
    Security = THL7Security::CreateForRootUser();
    Map.SetAllTemplates(LibraryTemplates());
    Errors = std::make_unique<TebServerError>();
    Params.SetHL7ErrorHandler(Errors.get());
    Params.SetHL7SignalServerComp(&Signals);
    Params.SetSecurity(Security.get());
    Params.SetMessageProcessingType(THL7ProcessingType::ptSync);
    DoIt = std::make_unique<THL7DoIt>();
    DoIt->SetInTranslator(&Input.HL7Decoder());
    DoIt->SetOutTranslator(&Output.HL7Decoder());
    DoIt->SetHL7Map(&Map);
    DoIt->SetParameterObject(&Params);
    DoIt->SetOutHL7Message(&Output.HL7Message());
    Register("THL7ORU_R01", "ORU", "R01");
  }
  void TearDown() override {
    for (const std::string& name : FRegistered) UnregisterHL7ProcessorClass(name);
    DoIt.reset();
    Params.SetSecurity(nullptr);
    Security.reset();
    StopTestFramework();
  }

  static TStringList LibraryTemplates() {
    TStringList lines;
    lines.SetText(MessageMapResource());
    return lines;
  }

  // Registers a test processor class for the type and trigger event under `className`.
  void Register(const std::string& className, const std::string& type, const std::string& trigger) {
    RegisterHL7ProcessorClass(className, [this, type, trigger](THL7DoIt* doIt) {
      return TRef<IProcessHL7>(MakeRef<TTestProcessor>(doIt, Behaviour, type, trigger));
    });
    FRegistered.push_back(className);
  }

  // Loads the text and runs it as the module would: the batch watch started, headers when the
  // text begins with FHS.
  void RunSynch(const std::string& text) {
    // The container refuses to load empty text; an empty input is a cleared one.
    if (text.empty())
      Input.Clear();
    else
      Input.LoadFromString(text);
    DoIt->StartBatchTimer();
    DoIt->ExecuteSynch(text.rfind("FHS", 0) == 0);
  }

  // The reply with one segment per line, its time stamps as "<TS>" and the trailer's time as
  // "<N>".
  std::string Reply() {
    TStringList segments;
    std::string text = Output.AsString();
    for (char& c : text)
      if (c == '\r') c = '\n';
    segments.SetText(text);
    std::string result;
    for (int index = 0; index < segments.Count(); ++index) {
      std::string line = segments[index];
      const std::string name = line.substr(0, 3);
      if (name == "MSH" || name == "FHS" || name == "BHS") line = BlankField(line, 6);
      if (name == "FTS") {
        const auto time = line.find("Processing Time: ");
        if (time != std::string::npos) {
          const auto end = line.find(" msecs", time);
          line = line.substr(0, time + 17) + "<N>" + line.substr(end);
        }
      }
      result += line + "\n";
    }
    return result;
  }

  // The line with field `field` (counting the one after the segment name as 1) as "<TS>".
  static std::string BlankField(const std::string& line, int field) {
    std::size_t start = 0;
    for (int bar = 0; bar < field; ++bar) {
      start = line.find('|', start);
      if (start == std::string::npos) return line;
      ++start;
    }
    const std::size_t end = line.find('|', start);
    return line.substr(0, start) + "<TS>" + (end == std::string::npos ? "" : line.substr(end));
  }

  ScopedFolder Folder{"hl7server"};
  TRef<TLinesLog> Log = MakeRef<TLinesLog>();
  TRef<TFakeHL7Registrar> Registrar = MakeRef<TFakeHL7Registrar>();
  TRef<TFakeStorage> Global = MakeRef<TFakeStorage>();
  TRef<TStatusTexts> Status = MakeRef<TStatusTexts>();
  TProcessorBehaviour Behaviour;
  THL7ComboBase Input;
  THL7ComboBase Output;
  THL7Map Map;
  TSigServer Signals;
  std::unique_ptr<TebServerError> Errors;
  std::unique_ptr<THL7Security> Security;
  THL7ParamObj Params;
  std::unique_ptr<THL7DoIt> DoIt;

 private:
  std::vector<std::string> FRegistered;
};

}  // namespace halyard
