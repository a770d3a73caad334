// THL7Module, the server-side entry of a received text: it parses one message or a batch, checks
// its escapes, runs it through the execution pipeline with the program's structure templates and
// answers with the reply, encoded for the sender through the outgoing-message modifier, or "OK"
// when no reply is to be sent. A batch of mixed message types that holds results (ORU) is saved
// before it runs and archived after; a saved message can be run again.
//
// The class-level entry points make the security object for each kind of caller, a module for
// the call, and free it after the call (also when it raises). A module serves one thread at a
// time; the actor name of the security is on the calling thread's logging context for the call.
#pragma once

#include <memory>
#include <string>

#include "core/Component.h"
#include "core/StringList.h"
#include "core/ebInterfaceBase.h"
#include "ebobj/ebUserLevel.h"
#include "hl7server/HL7MessageModifier.h"
#include "hl7server/HL7ParamObj.h"
#include "hl7server/HL7ServerSocketAccess.h"
#include "util/ebEncryptionTypes.h"

namespace halyard {

class ICustomMessageHandlerList;
class IServerConnectionProperties;
class IZDL;
class THL7ComboBase;
class THL7DoIt;
class THL7Map;
class THL7Security;
class TSigServer;
class TebServerError;

inline constexpr const char* kEmptyMessageAssertion = "Processing an empty string message";
inline constexpr const char* kUserLoginFailed = "User login failed";
inline constexpr const char* kNilRoutingZDL = "nil ZDL to internalProcessRoutingMessage";
inline constexpr const char* kBadEscapingError = "Error in %s segment: %s";
inline constexpr const char* kOKReply = "OK";

class THL7Module : public TComponent, public IHL7ModuleAccess {
 public:
  explicit THL7Module(TComponent* owner = nullptr);
  ~THL7Module() override;

  // The text form of ProcessRawMessage: `inMessage` is converted to bytes without an encoding,
  // the reply back to text, except a reply of exactly "OK".
  std::string ProcessMessage(const std::string& inMessage, bool& destroyHL7Module,
                             std::unique_ptr<THL7Security> security,
                             const TRef<IServerConnectionProperties>& socketProperties,
                             bool isRoutingMessage);
  // Processes the received bytes; the module keeps `security` for the call. `destroyHL7Module`
  // comes back true. An empty text fails an assertion; with the server setting
  // CheckForBadEscaping, a segment whose formatted-text escapes cannot be written again raises
  // EHL7ParserException "Error in %s segment: %s".
  std::string ProcessRawMessage(const std::string& inMessage, bool& destroyHL7Module,
                                std::unique_ptr<THL7Security> security,
                                const TRef<IServerConnectionProperties>& socketProperties,
                                bool isRoutingMessage);
  // Runs a saved message file again for the user; its ".ack" file, when there is one, becomes
  // the reply. Answers "OK" for a file without a message, else an empty text.
  std::string ReloadSavedMessage(const std::string& messageFileName, const std::string& userName,
                                 TEncryptionType messageEncryption, const TUserLevel& userLevel);
  // An empty input under a copy of `security`; answers "OK".
  std::string SetupModuleEmptyMessage(const std::string& messageFileName,
                                      const THL7Security* security);
  void Clear();

  THL7ProcessingType ProcessingType() const;
  void SetProcessingType(THL7ProcessingType value);
  const std::string& RawMessage() const { return FRawMessage; }
  void SetRawMessage(const std::string& value) { FRawMessage = value; }
  THL7Security* Security() const { return FSecurity.get(); }
  THL7DoIt& HL7DoIt() const { return *FHL7DoIt; }
  THL7Map& HL7Map() const { return *FHL7Map; }
  THL7ComboBase& Input() const { return *FInput; }
  THL7ComboBase& Output() const { return *FOutput; }
  THL7ParamObj& ParamObject() const { return *FParamObject; }
  TRef<ICustomMessageHandlerList> CustomModifiers() const;

  // ---- What the outgoing-message modifier reads
  THL7MsgTranslator& FirstInputMessage() override;
  THL7MsgTranslator& OutputTranslator() override;
  std::string UserName() override;
  THL7Message& OutputMessage() override;

  // ---- Entry points for hosts that receive messages; each answers "" for an empty text.
  // Logs the user in first (EHL7AccessException "User login failed" when refused, "User log-in
  // for received messages is not available" when nothing offers a log-in); `userName` may come
  // back rewritten by the log-in.
  static std::string InternalProcessMessage(const std::string& inMessage, std::string& userName,
                                            TEncryptionType messageEncryption,
                                            const std::string& theEncryptedRequest,
                                            const std::string& userPassword);
  // As the root user.
  static std::string RootLevelProcessMessage(const std::string& inMessage);
  // As the user with the level, without encipherment.
  static std::string InternalProcessMessageSpecific(const std::string& inMessage,
                                                    const std::string& userName,
                                                    const TUserLevel& userLevel);
  // As a copy of the security (null fails an assertion).
  static std::string InternalProcessMessageSpecific(const std::string& inMessage,
                                                    const THL7Security* security);
  // As the root user acting for the providers.
  static std::string RootLevelProcessMessageForUser(const std::string& inMessage,
                                                    const TStringList* xcnIDs);
  // With no right but "postORUMessages".
  static std::string InternalLoopbackRouting(const std::string& inMessage);
  // As the routing peer the ZDL describes (null fails an assertion), with a module of the module
  // cache.
  static std::string InternalProcessRoutingMessage(const std::string& inMessage,
                                                   const TRef<IZDL>& zdl);

  // The user name of the security, with "/" and the certificate authority's common name of the
  // user when there is one.
  static std::string SecurityActorName(const THL7Security& security);
  // The first segment of the translator's current message that cannot be written again under the
  // formatted-text escaping rules: true with its name and the error's text.
  static bool FindBadlyEscapedSegment(THL7MsgTranslator& translator, std::string& segmentName,
                                      std::string& errorText);

 private:
  // Whether the input's messages differ in type or trigger event; `containsORU` when one is ORU.
  bool IsMixedBatch(bool& containsORU);
  // Loads the bytes into the input (whole stream), notes whether it is a batch file and switches
  // to one message at a time. False when the bytes hold no message.
  bool LoadInput(const std::string& bytes, bool& batch);

  TRef<ICustomMessageHandlerList> FCustomModifiers;
  std::string FRawMessage;
  std::unique_ptr<THL7Security> FSecurity;
  std::unique_ptr<THL7ComboBase> FInput;
  std::unique_ptr<THL7ComboBase> FOutput;
  std::unique_ptr<THL7Map> FHL7Map;
  std::unique_ptr<TebServerError> FServerError;
  std::unique_ptr<TSigServer> FSignalServer;
  std::unique_ptr<THL7ParamObj> FParamObject;
  std::unique_ptr<THL7DoIt> FHL7DoIt;
};

// The message-type aliases the module adds to its map after the templates, "name=template".
const TStringList& HL7ModuleTemplateAliases();

}  // namespace halyard
