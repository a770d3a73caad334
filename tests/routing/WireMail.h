// The e-mail road of the wire tests, in a unit of its own: the mail transport's names clash with
// the server kinds' that the other roads need.
#pragma once

#include <string>

namespace halyard {

// What one message mailed by the e-mail routing connection came to: the body of the mail the
// sink on the loopback received (without its last line end), or for an attachment the base64
// text of its part (its lines joined); and the acknowledgement the connection made.
struct TWireMail {
  std::string Body;
  std::string Reply;
};

// How the e-mail road wraps a message: in the body, as an attachment, or as S/MIME (then the
// body is the whole mail the sink received, its headers first).
enum class TWireMailForm { Body, Attachment, SMime };

// Mails `message` to "Server Key" through a sink of its own, with the engine named
// `encryptionType` ("None", "PKI"); the framework, the engines and the key ring are the caller's.
TWireMail MailThroughRouting(const std::string& encryptionType, TWireMailForm form,
                             const std::string& message);

// Posts `message` as S/MIME for "Server Key" to the HTTP peer on 127.0.0.1:`port` (path "/mime")
// through the S/MIME routing connection; its acknowledgement batch.
std::string SMimeThroughRouting(int port, const std::string& message);

}  // namespace halyard
