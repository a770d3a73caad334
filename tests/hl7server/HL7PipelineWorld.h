// A pipeline wired as the processing module wires it, for the fuzz target and the benchmark:
// input and output containers, the program's map library, a signal server, the server's error
// handler and a parameter object acting for the root user; with a processor of the base's
// defaults for one type and trigger event, and a log that keeps nothing.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "core/ebLogBase.h"
#include "core/ebSubNotify.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/structures/HL7Map.h"
#include "hl7db/ebErrorBase.h"
#include "hl7server/HL7Message.h"
#include "hl7server/HL7ParamObj.h"
#include "hl7server/HL7ProcessorBase.h"
#include "security/HL7SecurityObj.h"
#include "support/FakeModifierFactory.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"

namespace halyard {

// Accepts one type and trigger event; its server action does nothing.
class TFixedProcessor : public THL7ProcessorBase {
 public:
  TFixedProcessor(THL7DoIt* doIt, std::string type, std::string trigger)
      : THL7ProcessorBase(doIt), FType(std::move(type)), FTrigger(std::move(trigger)) {}

 protected:
  std::string ProcessorMessageType() override { return FType; }
  std::string ProcessorTriggerEvent() override { return FTrigger; }
  void ServerAction() override {}

 private:
  std::string FType;
  std::string FTrigger;
};

inline void RegisterFixedProcessor(const std::string& className, const std::string& type,
                                   const std::string& trigger) {
  RegisterHL7ProcessorClass(className, [type, trigger](THL7DoIt* doIt) {
    return TRef<IProcessHL7>(MakeRef<TFixedProcessor>(doIt, type, trigger));
  });
}

// Keeps nothing: long runs must not fill memory or the terminal with the pipeline's records.
class TQuietLog : public TebConsoleLog {
 public:
  TQuietLog() : TebConsoleLog(0) {}

 protected:
  void WriteLine(int, const std::string&) override {}
};

// Starts a test framework with a fake registrar, an in-memory global store, a quiet log and its
// own base directory.
inline void StartPipelineFramework() {
  TTestServices services;
  services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
  services.GlobalStorage = MakeRef<TFakeStorage>();
  services.Log = MakeRef<TQuietLog>();
  StartTestFramework(services);
}

// Made while the framework runs.
struct TPipelineWorld {
  THL7ComboBase Input;
  THL7ComboBase Output;
  THL7Map Map;
  TSigServer Signals;
  TebServerError Errors;
  std::unique_ptr<THL7Security> Security = THL7Security::CreateForRootUser();
  THL7ParamObj Params;
  THL7DoIt DoIt;

  TPipelineWorld() {
    TStringList lines;
    lines.SetText(MessageMapResource());
    Map.SetAllTemplates(lines);
    Params.SetHL7ErrorHandler(&Errors);
    Params.SetHL7SignalServerComp(&Signals);
    Params.SetSecurity(Security.get());
    Params.SetMessageProcessingType(THL7ProcessingType::ptSync);
    DoIt.SetInTranslator(&Input.HL7Decoder());
    DoIt.SetOutTranslator(&Output.HL7Decoder());
    DoIt.SetHL7Map(&Map);
    DoIt.SetParameterObject(&Params);
    DoIt.SetOutHL7Message(&Output.HL7Message());
  }
};

}  // namespace halyard
