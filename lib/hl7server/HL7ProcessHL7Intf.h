// The contract between the execution pipeline and a message processor: one processor class per
// kind of received message does that message's work on the server.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterfaceBase.h"

namespace halyard {

class THL7DoIt;
class THL7Map;

class IProcessHL7 : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{4FC8E912-C0A1-496E-BF77-E613EECDAB5B}";
  virtual bool AcceptMessage(const std::string& messageType, const std::string& triggerEvent) = 0;
  // The processor's server action, then the sender-dependent rewrite of the reply.
  virtual void DoDefaultServerAction() = 0;
  virtual THL7Map* GetHL7Map() = 0;
  virtual void ProcessMessage(THL7DoIt* doIt) = 0;
  virtual bool ProduceHL7Response() = 0;
  // The message type of the response header (MSH-9.1).
  virtual std::string ReturnFileExtension() = 0;
  // The trigger event of the response header (MSH-9.2).
  virtual std::string ReturnTriggerEvent() = 0;
  virtual void SetHL7Map(THL7Map* value) = 0;
  virtual std::string TriggerEvent() = 0;
  virtual bool WantMSA() = 0;
  virtual bool WantMSH() = 0;
  // The sender's key number.
  virtual std::int32_t PGPKey() = 0;
  virtual std::string ExtraText() = 0;
  virtual void LogBeforeProcessMessage(THL7DoIt* doIt) = 0;
  virtual void AfterCommit() = 0;
};

}  // namespace halyard
