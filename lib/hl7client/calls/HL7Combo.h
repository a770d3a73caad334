// The executable message container: sends the message it holds to a named server, group or
// "DEFAULT" (through the connection manager) or to a server named by its HD (through remote
// routing), replaces it with the reply and checks the reply.
#pragma once

#include <string>

#include "ebobj/HL7MessageType.h"
#include "hl7/model/HL7ComboBase.h"

namespace halyard {

class IHL7Connect;
class IHL7HD;
class THL7MsgTranslator;

inline constexpr const char* kDefaultServerName = "DEFAULT";
inline constexpr const char* kSyncPrefix = "SYNC_";
inline constexpr const char* kNoZDLForHD = "Failed to retrieve ZDL for HD \"%s\".";

class THL7Combo : public THL7ComboBase {
 public:
  // How far the last Execute got: a failure before the hand-over to the connection means the
  // request never left; one after it, before a reply came back, leaves the outcome unknown.
  enum class TRequestStage { NotSent, AwaitingReply, Answered };

  explicit THL7Combo(TComponent* owner = nullptr);

  bool ForceSync() const { return FForceSync; }
  void SetForceSync(bool value) { FForceSync = value; }
  const std::string& ServerName() const { return FServerName; }
  void SetServerName(const std::string& value) { FServerName = value; }

  // Sends to `serverName` ("" or exactly "DEFAULT": the component's ServerName) and returns the
  // reply, which the container then holds (checked unless Exception_on_Error is off).
  virtual std::string Execute(THL7MessageType messageType, const std::string& serverName);
  // Sends to the server `serverHD` names; a null HD sends to ServerName with mtORU_R. A server
  // that cannot decipher the message, or a key failure, gets one forced registration and one
  // retry.
  virtual std::string Execute(const TRef<IHL7HD>& serverHD);

  // Every "MSH" of the translator gets "SYNC_" in front of its control ID unless it has it.
  static void ForceMSHControlIDsToForceSync(THL7MsgTranslator& translator);

  TRequestStage LastRequestStage() const { return FRequestStage; }

 protected:
  // The connection manager's connection for `name`, as given; raises EHL7ConnectException
  // without a manager or a connection.
  TRef<IHL7Connect> ConnectionNamed(const std::string& name);

 private:
  // Stores the reply, checks it and returns it.
  std::string TakeReply(std::string reply);

  bool FForceSync = false;
  TRequestStage FRequestStage = TRequestStage::NotSent;
  std::string FServerName = kDefaultServerName;
};

}  // namespace halyard
