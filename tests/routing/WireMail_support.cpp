// The e-mail road of the wire tests.
#include "routing/WireMail.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "hl7/HL7DataTypesGen.h"
#include "hl7/IZDLGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "routing/EMailConnections.h"
#include "support/net/FakeSmtpSink.h"
#include "tcp/HL7RoutingEmail.h"

namespace halyard {

// Both functions build a ZDL segment in memory, hand it to a routing connection and return what
// SendHL7Message gives back. The mail one also starts a local SMTP sink and cuts the received data
// down to the part its form asks for; the HTTP one needs a peer already listening.
TWireMail MailThroughRouting(const std::string& encryptionType, TWireMailForm form,
                             const std::string& message) {
  testnet::TFakeSmtpSink sink;
  TRoutingEmailOptions options;
  options.SmtpPort = sink.Port();
  options.SmtpReceiveTimeout = std::chrono::milliseconds(5000);
  TRef<IZDL> zdl = Supports<IZDL>(THL7ComboBase::NewSegment("ZDL"));
  zdl->SetKey_name("Server Key");
  zdl->GetServer_Type()->SetIdentifier("EMAIL");
  TRef<IHL7EMD> email = zdl->GetEmail_Config();
  email->SetEmail_Address("lab@lab.test");
  email->SetEncryption_Type(encryptionType);
  email->SetPublic_Key_Name("Server Key");
  // S/MIME also gets "Y" here; the enveloping format set below is what tells it from a plain
  // attachment.
  email->SetAsAttachment(form == TWireMailForm::Body ? "N" : "Y");
  if (form == TWireMailForm::SMime) zdl->GetEMAIL_Enveloping_Format()->SetText("S/MIME Batch");
  TWireMail mail;
  mail.Reply =
      MakeRef<TEMailConnection>(zdl, "clinic@clinic.test", &options)->SendHL7Message(message);
  // A failed expectation does not end the function, so the empty check below keeps mails[0] from
  // being read when nothing arrived.
  EXPECT_TRUE(sink.WaitForMessages(1, std::chrono::seconds(5)));
  const std::vector<testnet::TSmtpMessage> mails = sink.Messages();
  if (mails.empty()) return mail;
  const std::string& data = mails[0].Data;
  if (form == TWireMailForm::SMime) {
    mail.Body = data;
    return mail;
  }
  if (form == TWireMailForm::Attachment) {
    // The attachment's part: after its base64 head, up to the closing boundary.
    const std::string head = "Content-Transfer-Encoding: base64\r\n\r\n";
    const std::size_t at = data.find(head);
    if (at == std::string::npos) return mail;
    // Base64 has no hyphen, so the first line starting with "--" after the head is a boundary.
    // With at = 100, the 37-character head and end = 187, 50 characters are taken from 137.
    const std::size_t end = data.find("\r\n--", at + head.size());
    for (char c : data.substr(at + head.size(), end - at - head.size()))
      if (c != '\r' && c != '\n') mail.Body += c;
    return mail;
  }
  const std::size_t head = data.find("\r\n\r\n");
  mail.Body = head == std::string::npos ? std::string() : data.substr(head + 4);
  // Only one line end goes: "A\r\n\r\n" becomes "A\r\n".
  if (mail.Body.size() >= 2 && mail.Body.compare(mail.Body.size() - 2, 2, "\r\n") == 0)
    mail.Body.resize(mail.Body.size() - 2);
  return mail;
}

std::string SMimeThroughRouting(int port, const std::string& message) {
  TRef<IZDL> zdl = Supports<IZDL>(THL7ComboBase::NewSegment("ZDL"));
  zdl->SetKey_name("Server Key");
  TRef<IHL7EMD> email = zdl->GetEmail_Config();
  email->SetEncryption_Type("PKI");
  email->SetPublic_Key_Name("Server Key");
  // The peer's address travels in the first server entry, not in an options object as the SMTP
  // port does.
  TRef<IHL7SCD> entry = zdl->GetServer_Config(0);
  entry->SetProtocol("SMIME");
  entry->SetHost("127.0.0.1");
  entry->SetPort(std::to_string(port));
  entry->SetPath("/mime");
  return MakeRef<TMIMEConnection>(zdl)->SendHL7Message(message);
}

}  // namespace halyard
