// A routing connection: one destination's delivery of HL7 messages, its administration
// requests, its liveness probe and plain REST requests. Callers never see the kind.
#pragma once

#include <string>

#include "hl7client/send/RemoteRoutingIntf.h"

namespace halyard {

class IRoutingConnection : public virtual IServerConnection {
 public:
  // The name of the destination's enciphering key.
  virtual std::string DestinationKeyName() = 0;
  // Whether the destination accepts an HL7 batch (FHS/BHS) in one delivery.
  virtual bool BatchesAllowed() = 0;
  virtual std::string RESTMethod(const std::string& restPath, std::string& contentType,
                                 bool tls) = 0;
  virtual std::string SendAdminMessage(const std::string& queryString,
                                       const std::string& inMessage) = 0;
  virtual bool ServerAlive() = 0;
  virtual std::string URL() = 0;
};

}  // namespace halyard
