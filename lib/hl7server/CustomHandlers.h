// Handlers configured per message type and trigger event in the global settings, one section a
// handler:
// - custom message handlers ("CustomMessageHandler/<ID>"): a user name and whether the handler
//   applies to received messages, sent messages or both; each processing module loads a list;
// - custom handlers ("Customhandler/<type>_<trigger>"): the structure to read a received message
//   with, an output type, trigger event and folder; one process-wide list, on which the
//   message-structure map falls back for a message no template knows.
// Both lists keep their handlers under "<TYPE>_<TRIGGER>" (upper case); a key may repeat, and a
// look-up finds the handler added first. An index outside a list raises EListError.
#pragma once

#include <memory>
#include <string>

#include "core/ebCommon.h"
#include "core/ebInterfaceBase.h"
#include "hl7/structures/HL7CustomHandlerIntf.h"

namespace halyard {

class TInterfaceMap;

inline constexpr const char* kCustomMessageHandlerSection = "CustomMessageHandler/";
inline constexpr const char* kCustomHandlerSection = "Customhandler/";

class ICustomMessageHandler : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{57D941C1-E22F-4B52-9279-B26F69D2C027}";
  virtual bool ApplyToInput() = 0;
  virtual bool ApplyToOutput() = 0;
  virtual std::string ID() = 0;
  virtual std::string MessageType() = 0;
  virtual std::string TriggerEvent() = 0;
  virtual std::string Username() = 0;
  virtual void SetApplyToInput(bool value) = 0;
  virtual void SetApplyToOutput(bool value) = 0;
  virtual void SetMessageType(const std::string& value) = 0;
  virtual void SetTriggerEvent(const std::string& value) = 0;
  virtual void SetUsername(const std::string& value) = 0;
};

class ICustomMessageHandlerList : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{934E09AF-73B7-41D9-BD8B-9BB22C03167A}";
  virtual int Count() = 0;
  // A null handler fails an assertion.
  virtual void Add(const TRef<ICustomMessageHandler>& handler) = 0;
  virtual void Delete(int index) = 0;
  virtual TRef<ICustomMessageHandler> GetItem(int index) = 0;
  // Letter case ignored; `handler` null when there is none.
  virtual bool HaveHandlerForMessage(const std::string& messageType,
                                     const std::string& triggerEvent,
                                     TRef<ICustomMessageHandler>& handler) = 0;
  // Adds the handlers of the settings' sections (the list is not emptied first); sections
  // without a message type or trigger event are skipped.
  virtual void LoadFromINI() = 0;
  // Puts `handler` in the place of the handler of the same ID; EListError when there is none.
  virtual void ReplaceHandler(const TRef<ICustomMessageHandler>& handler) = 0;
  // Replaces every "CustomMessageHandler/" section by those of the list.
  virtual void SaveToINI() = 0;
};

class TCustomMessageHandler : public TebInterfacedObject, public ICustomMessageHandler {
 public:
  // A new identifier (GUID text) and empty values.
  TCustomMessageHandler();
  TCustomMessageHandler(std::string id, std::string messageType, std::string triggerEvent,
                        std::string username, bool applyToInput, bool applyToOutput);

  bool ApplyToInput() override { return FApplyToInput; }
  bool ApplyToOutput() override { return FApplyToOutput; }
  std::string ID() override { return FID; }
  std::string MessageType() override { return FMessageType; }
  std::string TriggerEvent() override { return FTriggerEvent; }
  std::string Username() override { return FUsername; }
  void SetApplyToInput(bool value) override { FApplyToInput = value; }
  void SetApplyToOutput(bool value) override { FApplyToOutput = value; }
  void SetMessageType(const std::string& value) override { FMessageType = value; }
  void SetTriggerEvent(const std::string& value) override { FTriggerEvent = value; }
  void SetUsername(const std::string& value) override { FUsername = value; }

 private:
  bool FApplyToInput = false;
  bool FApplyToOutput = false;
  std::string FID;
  std::string FMessageType;
  std::string FTriggerEvent;
  std::string FUsername;
};

class TCustomMessageHandlerList : public TebInterfacedObject, public ICustomMessageHandlerList {
 public:
  // Without a framework, the process framework's settings, taken on first use.
  explicit TCustomMessageHandlerList(TRef<IFramework> framework = nullptr);
  ~TCustomMessageHandlerList() override;

  int Count() override;
  void Add(const TRef<ICustomMessageHandler>& handler) override;
  void Delete(int index) override;
  TRef<ICustomMessageHandler> GetItem(int index) override;
  bool HaveHandlerForMessage(const std::string& messageType, const std::string& triggerEvent,
                             TRef<ICustomMessageHandler>& handler) override;
  void LoadFromINI() override;
  void ReplaceHandler(const TRef<ICustomMessageHandler>& handler) override;
  void SaveToINI() override;
  TRef<IFramework> GetFramework();

 private:
  TRef<IFramework> FFramework;
  std::unique_ptr<TInterfaceMap> FHandlers;
};

class TCustomHandler : public TebInterfacedObject, public ICustomHandler {
 public:
  TCustomHandler(std::string inMessageType, std::string inTriggerEvent,
                 std::string outMessageType, std::string outTriggerEvent, std::string map,
                 std::string outputFolder);

  std::string InputMessageType() override { return FInputMessageType; }
  std::string InputTriggerEvent() override { return FInputTriggerEvent; }
  std::string Map() override { return FMap; }
  std::string OutputFolder() override { return FOutputFolder; }
  std::string OutputMessageType() override { return FOutputMessageType; }
  std::string OutputTriggerEvent() override { return FOutputTriggerEvent; }

 private:
  std::string FInputMessageType;
  std::string FInputTriggerEvent;
  std::string FMap;
  std::string FOutputFolder;
  std::string FOutputMessageType;
  std::string FOutputTriggerEvent;
};

class TCustomHandlerList : public TebInterfacedObject, public ICustomhandlerList {
 public:
  explicit TCustomHandlerList(TRef<IFramework> framework = nullptr);
  ~TCustomHandlerList() override;

  int Count();
  // A null handler fails an assertion.
  void Add(const TRef<ICustomHandler>& handler);
  void Delete(int index);
  TRef<ICustomHandler> GetItem(int index);
  bool HaveHandlerForMessage(const std::string& messageType, const std::string& triggerEvent,
                             TRef<ICustomHandler>& handler) override;
  // Adds the handlers of the settings' sections (not emptied first); sections without an input
  // message type or "OutputPath" are skipped.
  void LoadFromINI();
  // Replaces every "Customhandler/" section by those of the list; handlers of one input type
  // and trigger event share a section, which keeps the last one's values.
  void SaveToINI();
  TRef<IFramework> GetFramework();

 private:
  TRef<IFramework> FFramework;
  std::unique_ptr<TInterfaceMap> FHandlers;
};

// The process-wide custom handler list, made and loaded from the settings on first use (once,
// however many threads ask at once). The registrar hands it out as "ICustomhandlerList", mode
// "ANY".
TRef<TCustomHandlerList> CustomHandlers();
// Forgets the process-wide list (at shut-down, and between tests); the next use makes it anew.
void ReleaseCustomHandlers();
void RegisterCustomHandlers();

}  // namespace halyard
