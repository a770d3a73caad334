// An administrator e-mail sender that keeps what it is asked to send instead of sending it.
// Written against lib/ebobj's e-mail seam (header only): for executables that link lib/ebobj.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "ebobj/ebTransportServices.h"

namespace halyard {

// Keeps each message as "<body>|<attachment>|<subject>|<list or none>|<xml or text>|<primary
// recipient>"; with Fail set, raises Exception "SMTP down" instead.
class TRecordingMailer : public TebInterfacedObject, public virtual IEMailSender {
 public:
  void SendAdminMessage(const std::string& body, const std::string& attachment,
                        const std::string& subject, const TStringList* extraRecipients,
                        bool attachmentIsXMLReport, const std::string& primaryRecipient) override {
    if (Fail) throw Exception("SMTP down");
    std::lock_guard<std::mutex> guard(FLock);
    Sent.push_back(body + "|" + attachment + "|" + subject + "|" +
                   (extraRecipients ? "list" : "none") + "|" +
                   (attachmentIsXMLReport ? "xml" : "text") + "|" + primaryRecipient);
  }
  bool Fail = false;
  std::vector<std::string> Sent;

 private:
  std::mutex FLock;
};

}  // namespace halyard
