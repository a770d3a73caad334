// THL7ProcessorBase, the base of the message processors, and the registry of processor classes
// the pipeline makes them from by class name.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/ebInterfaceBase.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7server/HL7ProcessHL7Intf.h"
#include "util/ebEncryptionTypes.h"

namespace halyard {

class IdbErrorHandler;
class THL7MsgTranslator;
class THL7ParamObj;
class THL7Security;

// The key-name service behind the data manager "HL7UTIL".
class IHL7KeyNameService : public virtual IHL7DataManagerCore {
 public:
  // The key number of the user the security object stands for.
  virtual std::int32_t KeyNumberOf(const THL7Security& security) = 0;
  // Stores the user name with the encryption type and answers its key number.
  virtual std::int32_t StoreKeyName(const std::string& userName, TEncryptionType encryptionType) = 0;
};

inline constexpr const char* kKeyNameDataManager = "HL7UTIL";

// A concrete processor supplies ProcessorMessageType and ServerAction; every other operation has
// a default. It reaches the current input through InTranslator, the reply through OutTranslator
// and the response header and acknowledgement through HL7DoIt's OutMSH and OutMSA; an error it
// records in ErrorHandler makes the pipeline answer with an error acknowledgement.
class THL7ProcessorBase : public TebInterfacedObject, public virtual IProcessHL7 {
 public:
  // The virtual constructor: takes the pipeline's parameter object, translators and map. Asserts
  // "Creating Processor with nil HL7DoIt" and "No Mapper on HL7DoIt".
  explicit THL7ProcessorBase(THL7DoIt* doIt);
  ~THL7ProcessorBase() override;

  // ---- IProcessHL7
  bool AcceptMessage(const std::string& messageType, const std::string& triggerEvent) override;
  void DoDefaultServerAction() override;
  THL7Map* GetHL7Map() override { return FHL7Map; }
  // Binds the processor to `doIt` and its translators (a reused processor follows the current
  // execution). Asserts "Assertion failure" for null.
  void ProcessMessage(THL7DoIt* doIt) override;
  bool ProduceHL7Response() override { return true; }
  std::string ReturnFileExtension() override { return ResponseMessageType(); }
  // ResponseTriggerEvent's value when it gives one, else the processor's own trigger event.
  std::string ReturnTriggerEvent() override;
  void SetHL7Map(THL7Map* value) override { FHL7Map = value; }
  std::string TriggerEvent() override { return ProcessorTriggerEvent(); }
  bool WantMSA() override;
  bool WantMSH() override;
  // The key number of Security, asked of the "HL7UTIL" service once; when that fails the user
  // name is stored with etNone and that number kept.
  std::int32_t PGPKey() override;
  std::string ExtraText() override { return {}; }
  // Binds as ProcessMessage does, then DoLogBeforeProcessMessage.
  void LogBeforeProcessMessage(THL7DoIt* doIt) override;
  void AfterCommit() override {}

  // ---- For the processor's work
  THL7DoIt* HL7DoIt() const { return FHL7DoIt; }
  THL7MsgTranslator* InTranslator() const { return FInTranslator; }
  THL7MsgTranslator* OutTranslator() const { return FOutTranslator; }
  THL7ParamObj* HL7ParameterObject() const { return FHL7ParameterObject; }
  // The parameter object's (asserted) error handler and security.
  TRef<IdbErrorHandler> ErrorHandler() const;
  THL7Security& Security() const;
  // Asserts "Trying to get datamanager with nil Param Object"; unknown names raise there.
  TRef<IHL7DataManagerCore> GetDataManager(const std::string& index) const;
  std::string MessageName() { return UpperCaseText(ProcessorMessageType()); }
  void AfterProcessing() { DoAfterProcessing(); }
  std::int32_t SegmentCount(const std::string& params);
  std::int32_t SegmentIndex(const std::string& params);

 protected:
  virtual std::string ProcessorTriggerEvent() { return {}; }
  // Both compared without regard to case.
  virtual void DoAcceptMessage(const std::string& messageType, const std::string& triggerEvent,
                               bool& accept);
  virtual std::string ProcessorMessageType() = 0;
  virtual std::string ResponseMessageType() { return "ACK"; }
  virtual void ServerAction() = 0;
  virtual void DoAfterProcessing() {}
  virtual void DoWantMSH(bool& want) { want = true; }
  virtual void DoWantMSA(bool& want) { want = true; }
  virtual void ResponseTriggerEvent(std::string& triggerEvent, bool& given);
  virtual bool QueryNumber(const std::string& first, const std::string& second,
                           std::int64_t& number);
  virtual void DoLogBeforeProcessMessage() {}

 private:
  static std::string UpperCaseText(const std::string& text);
  void Bind(THL7DoIt* doIt);

  THL7Map* FHL7Map = nullptr;
  THL7MsgTranslator* FInTranslator = nullptr;
  THL7MsgTranslator* FOutTranslator = nullptr;
  THL7DoIt* FHL7DoIt = nullptr;
  THL7ParamObj* FHL7ParameterObject = nullptr;
  std::int32_t FPGPKey = -1;
};

// ---------------------------------------------------------------------------------------------
// The registry of processor classes

using THL7ProcessorFactory = std::function<TRef<IProcessHL7>(THL7DoIt* doIt)>;

// Registers a processor class under its class name (looked up without regard to ASCII case);
// a name already registered is replaced.
void RegisterHL7ProcessorClass(const std::string& className, THL7ProcessorFactory factory);
template <class T>
void RegisterHL7ProcessorClass(const std::string& className) {
  RegisterHL7ProcessorClass(className, [](THL7DoIt* doIt) {
    return TRef<IProcessHL7>(MakeRef<T>(doIt));
  });
}
void UnregisterHL7ProcessorClass(const std::string& className);
// The factory registered under the name, or an empty one.
THL7ProcessorFactory FindHL7ProcessorClass(const std::string& className);

}  // namespace halyard
