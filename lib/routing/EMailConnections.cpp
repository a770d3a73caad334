// The e-mail routing connection.
#include "routing/EMailConnections.h"

#include <mutex>
#include <utility>

#include "config/ConfigObjects.h"
#include "PKI/IPKI.h"
#include "PKI/PKICalls.h"
#include "PKI/PKIGlobal.h"
#include "config/EmailUpgradeConfig.h"
#include "connection/ConnectionProperties.h"
#include "connection/HL7HTTPClient.h"
#include "core/Streams.h"
#include "core/ebLogIntf.h"
#include "wlt/WltExceptions.h"
#include "routing/ConnectionMonitor.h"
#include "config/FrameworkConfigIntf.h"
#include "core/DateUtils.h"
#include "core/Encoding.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebStatusIntf.h"
#include "encrypt/EncryptionEngineIntf.h"
#include "encrypt/ebEncrypt.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IMSAGen.h"
#include "hl7/IZDLGen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7server/HL7MessageModifier.h"
#include "routing/DORUPusher.h"
#include "routing/RoutingExceptions.h"
#include "util/UtilExceptions.h"
#include "tcp/HL7RoutingEmail.h"

namespace halyard {

namespace {

struct TPITSlot {
  std::mutex Lock;
  THL72PITMaker Maker;
};

// The slot is built on first use, so a converter can be installed even while other static objects
// are still being initialised.
TPITSlot& PITSlot() {
  static TPITSlot slot;
  return slot;
}

std::string CEText(const TRef<IHL7CE>& ce) { return ce ? ce->GetText() : std::string(); }

// Raises rather than returning null, so callers can chain a getter directly onto the result.
TRef<IHL7EMD> EmailOf(const TRef<IZDL>& zdl) {
  TRef<IHL7EMD> email = zdl->GetEmail_Config();
  if (!email) throw EHL7RoutingInsufficientConfiguration("No Email address specified");
  return email;
}

TRef<IEncryptionEngine> EngineFor(const TRef<IZDL>& zdl) {
  return GetEncryptionManager()->EncryptionEnginebyName(EmailOf(zdl)->GetEncryption_Type());
}

// Does nothing when there is no framework or no status manager, so a send doesn't depend on
// either.
void ShowStatus(const std::string& text) {
  TRef<IFramework> framework = Framework();
  if (TRef<IStatusManager> status = framework ? framework->StatusManager() : nullptr)
    status->SetStatusText(text, 0);
}

// Field `index` of a segment line (the segment name is field 0; for MSH, field 1 is the
// separator itself).
std::string SegmentField(const std::string& line, int index) {
  // The separator is the fourth character of the line itself, so a shorter line has no fields to
  // give.
  if (line.size() < 4) return {};
  const char separator = line[3];
  if (line.compare(0, 3, "MSH") == 0) {
    if (index == 1) return std::string(1, separator);
    // The text after "MSH" starts with field 1, the separator, so there is one separator fewer to
    // skip. In "MSH|^~\&|LAB", index 3 becomes 2, two separators are passed and "LAB" is returned.
    if (index > 1) --index;
  }
  std::string::size_type start = 0;
  for (int i = 0; i < index; ++i) {
    start = line.find(separator, start);
    if (start == std::string::npos) return {};
    ++start;
  }
  // Without a further separator, find gives npos; npos - start still exceeds what is left, and
  // substr cuts it to the end of the line.
  return line.substr(start, line.find(separator, start) - start);
}

// A message's bytes, as its MSH-18 names them, in clear and inside an envelope alike. One that
// names no character set goes as the program holds it, as such mail always went in clear, while
// its text is ASCII; letters beyond go in UTF-8, and MSH-18 then says so.
std::string HL7MessageBytes(const std::string& message) {
  // Looks for the first MSH that begins a segment, at the start of the text or after a carriage
  // return, so "MSH" inside a field doesn't count. In a batch the first message's MSH-18 therefore
  // decides whether the whole text stays as it is.
  const std::size_t msh = message.rfind("MSH", 0) == 0 ? 0 : message.find("\rMSH");
  if (msh == std::string::npos) return message;
  const std::size_t start = msh == 0 ? 0 : msh + 1;
  if (IsASCIIBytes(message) &&
      SegmentField(message.substr(start, message.find('\r', start) - start), 18).empty())
    return message;
  return THL7Message::ConvertForReceiver(message, std::nullopt, true);
}

// Counts from 1 and takes the separator as an argument, since the text here still has the sender's
// own delimiters. A missing component gives an empty string.
std::string Component(const std::string& field, char separator, int index) {
  std::string::size_type start = 0;
  for (int i = 1; i < index; ++i) {
    start = field.find(separator, start);
    if (start == std::string::npos) return {};
    ++start;
  }
  return field.substr(start, field.find(separator, start) - start);
}

// The trailers BTS and FTS count too, so that they end the message before them in
// SplitHL7Messages.
bool IsMessageHeader(const std::string& line) {
  const std::string name = line.substr(0, 3);
  return name == "MSH" || name == "FHS" || name == "BHS" || name == "BTS" || name == "FTS";
}

}  // namespace

TRef<IHL72PIT> CreateHL72PIT(const std::string& laboratoryName, int runNumber) {
  THL72PITMaker maker;
  {
    // The maker is copied under the lock and called after it is released. A slow conversion set-up
    // then blocks nobody, and a maker that itself calls SetHL72PITMaker can't deadlock on this
    // non-recursive mutex.
    std::lock_guard<std::mutex> guard(PITSlot().Lock);
    maker = PITSlot().Maker;
  }
  if (!maker) throw EHL7RoutingInsufficientConfiguration(kPITNotAvailable);
  return maker(laboratoryName, runNumber);
}

void SetHL72PITMaker(THL72PITMaker maker) {
  // An empty maker uninstalls the converter; CreateHL72PIT then raises its exception. Calls that
  // copied the old maker earlier still finish with it.
  std::lock_guard<std::mutex> guard(PITSlot().Lock);
  PITSlot().Maker = std::move(maker);
}

std::string NumberedFileName(const std::string& name, int index) {
  const std::string::size_type slash = name.find_last_of("/\\");
  const std::string::size_type dot = name.find_last_of('.');
  const std::string number = "_" + std::to_string(index);
  // A dot before the last slash belongs to a directory, not to an extension: "out.d/abc" with
  // index 0 gives "out.d/abc_0".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return name + number;
  return name.substr(0, dot) + number + name.substr(dot);
}

std::vector<std::string> SplitHL7Messages(const std::string& text) {
  std::vector<std::string> messages;
  std::string current;
  bool inMessage = false;
  std::string::size_type start = 0;
  while (start < text.size()) {
    std::string::size_type end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    // A header or trailer closes the message being gathered, and only MSH opens a new one. FHS,
    // BHS, MSH, PID, MSH, BTS, FTS therefore gives two messages without the envelope segments;
    // lines before the first MSH are dropped too.
    if (IsMessageHeader(line)) {
      if (inMessage) messages.push_back(current);
      current.clear();
      inMessage = line.compare(0, 3, "MSH") == 0;
    }
    // Each kept line ends in a single carriage return, whichever line ends the input had.
    // PostSMIME's caller relies on this when it cuts the MSH line off a part.
    if (inMessage) current += line + "\r";
  }
  // Needed for text that has no trailer. After BTS or FTS inMessage is false, so the last message
  // isn't added twice.
  if (inMessage) messages.push_back(current);
  return messages;
}

// ---------------------------------------------------------------------------------------------
// TEMailConnection

TEMailConnection::TEMailConnection(const TRef<IZDL>& zdl, const std::string& senderEmailAddress,
                                   const TRoutingEmailOptions* mailOptions)
    : FConfig(zdl),
      FSenderEMailaddress(senderEmailAddress),
      FMailOptions(std::make_unique<TRoutingEmailOptions>(mailOptions ? *mailOptions
                                                                       : TRoutingEmailOptions())) {
  // The mail options were copied above, so the caller's pointer needn't outlive the constructor.
  // Looking up the engine and checking its key here makes a bad configuration fail before a
  // message is accepted.
  HALYARD_ASSERT(!FSenderEMailaddress.empty(), kBlankSenderAddress);
  FEncryptionHandler = EngineFor(FConfig);
  FEncryptionHandler->CheckEncryptionKeyExists(FConfig);
}

// Defined here because the header only forward-declares TRoutingEmailOptions, and unique_ptr needs
// the complete type to delete it.
TEMailConnection::~TEMailConnection() = default;

std::string TEMailConnection::DestinationKeyName() { return FConfig->GetKey_name(); }

// Sets what message mails and key mails share, the server and the recipient; the caller must still
// set the sender and subject. The record and configuration are read afresh for each mail.
TRef<THL7RoutingEmail> TEMailConnection::NewMail() {
  TRef<THL7RoutingEmail> mail = MakeRef<THL7RoutingEmail>(*FMailOptions);
  mail->SetFixedMailServerIP(FrameworkConfig()->EmailConfig()->GetSMTPHost());
  mail->SetRecipient(EmailOf(FConfig)->GetEmail_Address());
  return mail;
}

std::string TEMailConnection::SendHL7Message(const std::string& message) {
  std::string fileName, messageDate, messageType, triggerEvent, batchNumber;
  // The file name, type and batch number come from the message as received, before any conversion
  // or modifier changes the text.
  THL7ComboBase::GetParamsFromHL7Message(message, fileName, messageDate, messageType,
                                         triggerEvent, batchNumber);
  TRef<THL7RoutingEmail> mail = NewMail();
  mail->SetSender(FSenderEMailaddress);
  const std::string encryptionType = EmailOf(FConfig)->GetEncryption_Type();
  const bool pit = CEText(FConfig->GetData_Format()) == "PIT";
  std::string text;
  if (pit) {
    TRef<IHL7HD> practice = FConfig->GetPractice_ID();
    // Convert may change fileName, so it has to run before the subject and the attachment name are
    // made from it.
    text = CreateHL72PIT("Quandrel", -1)
               ->Convert(message, fileName, practice ? practice->GetNameSpaceID() : std::string());
    mail->SetSubject(encryptionType + " Encrypted File: " + fileName + " Type: PIT Batch: " +
                     batchNumber);
  } else {
    // An empty Data_Version sends the message unmodified; otherwise its value chooses the modifier
    // that rewrites the text.
    const std::string modifier = FConfig->GetData_Version();
    text = modifier.empty() ? message
                            : MessageModifierFactory()
                                  ->CreateModifier(message, modifier, false)
                                  ->HL7Response(false);
    mail->SetSubject(encryptionType + " Encrypted File: " + fileName + " Type: " + messageType +
                     "^" + triggerEvent + " Batch: " + batchNumber);
  }
  // This envelope wants one mail per message: a batch of two with file name abc.hl7 goes as
  // abc_0.hl7 and abc_1.hl7, through the same mail object. PIT text is no longer HL7, so it is
  // neither split nor passed through HL7MessageBytes.
  if (!pit && CEText(FConfig->GetEMAIL_Enveloping_Format()) == kSMimeNoBatchEnvelope) {
    const std::vector<std::string> parts = SplitHL7Messages(text);
    for (std::size_t i = 0; i < parts.size(); ++i)
      SendEncryptedPart(HL7MessageBytes(parts[i]), NumberedFileName(fileName, static_cast<int>(i)),
                        *mail);
  } else {
    SendEncryptedPart(pit ? text : HL7MessageBytes(text), fileName, *mail);
  }
  // Built from the message as received, so its control IDs match what the caller sent. An
  // exception from a send above passes through, and no acknowledgement is made.
  return AutoACK(message);
}

void TEMailConnection::SendEncryptedPart(const std::string& bytes, const std::string& fileName,
                                         THL7RoutingEmail& mail) {
  // An engine works on 8-bit text: it gets the part's bytes read so, and the mail carries the
  // 8-bit bytes of the text it gives back, so that each byte of the part goes as it is.
  const std::string enciphered = EncodeText(
      FEncryptionHandler->EncryptHL7Message(DecodeText(bytes, teANSI), FConfig, fileName), teANSI);
  const std::string envelope = CEText(FConfig->GetEMAIL_Enveloping_Format());
  // The S/MIME envelopes take precedence over the attachment setting. Otherwise only an exact "N"
  // puts the text in the mail body; an empty or other value of GetAsAttachment means an
  // attachment.
  if (envelope == kSMimeBatchEnvelope || envelope == kSMimeNoBatchEnvelope) {
    mail.SendMIMEMessage(enciphered);
  } else if (EmailOf(FConfig)->GetAsAttachment() != "N") {
    mail.SendEncryptedTextAsAttachment(enciphered, fileName, FEncryptionHandler->ContentType());
  } else {
    mail.SendEncryptedTextInBody(enciphered, FEncryptionHandler->ContentType());
  }
}

// The empty error code makes Generate_ACK answer "AA". If the input is itself an acknowledgement,
// the result is an empty string.
std::string TEMailConnection::AutoACK(const std::string& inMessage) {
  std::string date = DateTimeToHL7TS(Now(), 4, false);
  // When reply acknowledgements are asked for, MSH-7 carries a '#' followed by the time of Now() +
  // 10.0 instead of the present time. Generate_ACK's escaping leaves the '#' unchanged.
  if (EmailOf(FConfig)->GetSend_Reply_ACKs() == "Y")
    date = "#" + DateTimeToHL7TS(Now() + 10.0, 4, false);
  std::string ack;
  TdmORUPusher pusher;
  pusher.Generate_ACK(inMessage, date, ack, TACKType::atOther, "");
  return ack;
}

// Both arguments are ignored. The engine is looked up again from the record rather than taken from
// FEncryptionHandler.
std::string TEMailConnection::SendAdminMessage(const std::string&, const std::string&) {
  try {
    TRef<IEncryptionEngine> engine = EngineFor(FConfig);
    // The general type stays in place for engines that are neither PKI nor GNUPG.
    std::string contentType = "application/octet-stream";
    if (engine->EncryptionType() == etPKI) contentType = "application/x-pki-keys";
    if (engine->EncryptionType() == etGNUPG) contentType = "application/x-gnupg-keys";
    TRef<THL7RoutingEmail> mail = NewMail();
    mail->SetSubject(kKeyMailSubject);
    // Key mails go out from the configured registration address, not from the sender address given
    // to the constructor.
    mail->SetSender(FrameworkConfig()->EmailConfig()->GetRegistrationAddress());
    mail->SendEncryptionKey(engine->PublicKeyArmoured(), contentType);
  } catch (const std::exception& e) {
    TRef<IFramework> framework = Framework();
    if (TRef<IStatusManager> status = framework ? framework->StatusManager() : nullptr)
      status->SetStatusText(Format(kKeyMailError, {std::string(e.what())}), 0);
    // The error is shown and then passed on, so "OK" is returned only when the key mail raised
    // nothing.
    throw;
  }
  return "OK";
}

// ---------------------------------------------------------------------------------------------
// TMIMEConnection

TMIMEConnection::TMIMEConnection(const TRef<IZDL>& zdl) : FZDL(zdl) {
  // FindCertificates later uses GetEmail_Config without a null test and relies on this check.
  TRef<IHL7EMD> email = FZDL->GetEmail_Config();
  if (!email || email->GetEncryption_Type() != "PKI")
    throw EHL7RoutingInsufficientConfiguration(kMIMENeedsPKI);
  FHTTP = CreateHttpComs(false);
  FHTTP->Initialise();
  FConnectionProperties = MakeRef<TConnectionProperties>();
}

TMIMEConnection::~TMIMEConnection() {
  if (FHTTP) {
    // An exception leaving a destructor would end the program, so a failing Finalise is swallowed.
    try {
      FHTTP->Finalise();
    } catch (...) {
    }
  }
}

std::string TMIMEConnection::DestinationKeyName() { return FZDL->GetKey_name(); }

std::string TMIMEConnection::MIMEURL() {
  TRef<IHL7SCD> entry = FZDL->GetServer_Config(0);
  // The first server entry is used. The path follows the port directly, so it must bring its own
  // leading slash: port 80 and path "/x" give ":80/x/hl7/".
  return "http://" + entry->GetHost() + ":" + entry->GetPort() + entry->GetPath() + "/hl7/";
}

// Fills FRecipient and FSigner anew for each send, so a changed default key or recipient name
// takes effect without making a new connection.
void TMIMEConnection::FindCertificates() {
  TPKILockBracket lock;
  TRef<IPKI> pki = GetPKI();
  const std::string defaultKey = pki->DefaultKeyName();
  if (defaultKey.empty()) {
    ShowStatus(kNoDefaultKeyStatus);
    throw EHL7RoutingException(kNoDefaultKey);
  }
  const std::string recipient = FZDL->GetEmail_Config()->GetPublic_Key_Name();
  // Cleared before the search so that a failed lookup can't leave the certificate of an earlier
  // send in use; FSigner gets the same treatment below.
  FRecipient = nullptr;
  if (!pki->FindCertificate(recipient, TCertificateType::ctEncryption, FRecipient) ||
      !FRecipient) {
    ShowStatus(Format(kRecipientKeyAbsent, {recipient}));
    // The directory import raises (after logging why) rather than answering false; either way
    // the send ends here with the routing error, before anything is posted.
    bool loaded = false;
    try {
      loaded = LoadCertificateFromLdap(recipient);
    } catch (const EHL7FailedMethod&) {
    }
    if (!loaded) {
      ShowStatus(Format(kRecipientKeyLoadFailed, {recipient}));
      throw EHL7RoutingEncryptionError(Format(kCouldNotLoadCertificate, {FZDL->GetKey_name()}));
    }
    // The import only reports success, so the certificate has to be fetched from the key ring by a
    // second search.
    pki->FindCertificate(recipient, TCertificateType::ctEncryption, FRecipient);
    HALYARD_ASSERT(FRecipient, "Recipient key is nil");
  }
  FSigner = nullptr;
  pki->FindCertificate(defaultKey, TCertificateType::ctSigning, FSigner);
  HALYARD_ASSERT(FSigner, "Signing key is nil");
}

std::string TMIMEConnection::SendHL7Message(const std::string& message) {
  HALYARD_ASSERT(FHTTP, kHTTPClientNil);
  // Empty input gives an empty answer before any key is looked up, so it succeeds even without a
  // default key.
  if (message.empty()) return {};
  // Must come before the loop: a key error then ends the whole send, while an error inside the
  // loop affects just one message's MSA.
  FindCertificates();

  THL7ComboBase reply;
  reply.AddSegment("FHS");
  reply.AddSegment("BHS");
  for (const std::string& part : SplitHL7Messages(message)) {
    const std::string msh = part.substr(0, part.find('\r'));
    HALYARD_ASSERT(msh.compare(0, 3, "MSH") == 0, "First segment is not MSH");
    // The first encoding character is the component separator, so a sender that uses another one
    // than '^' is still read correctly.
    const char componentSeparator = msh.size() > 4 ? msh[4] : '^';
    const std::string type = SegmentField(msh, 9);
    const std::string messageType = Component(type, componentSeparator, 1);
    const std::string triggerEvent = Component(type, componentSeparator, 2);
    const std::string controlID = SegmentField(msh, 10);
    // The second component of MSH-5 becomes the part before the '@' in the address that
    // BuildSMIMEMessage writes.
    const std::string providerID = Component(SegmentField(msh, 5), componentSeparator, 2);
    const bool order = messageType == "ORM";
    // An ORM is answered with ORR and O02. Other types keep their own trigger event, so "ADT^A01"
    // gives ACK with A01, where Generate_ACK would write R01.
    reply.AddMSH(order ? "ORR" : "ACK", order ? "O02" : triggerEvent);
    // Added before the post, directly after its MSH, so success and failure fill in the same
    // segment and the answer keeps the order of the input.
    TRef<IMSA> msa = Supports<IMSA>(reply.AddSegment("MSA"));
    msa->SetMessage_Control_ID(controlID);
    // Each message has its own try, so after a failed post the remaining messages are still sent.
    // "AA" is set only once PostSMIME has returned.
    try {
      PostSMIME(part, controlID, providerID);
      msa->SetAcknowledgement_Code("AA");
    } catch (const std::exception& e) {
      PassOnOutOfMemory(e);
      TRef<IFramework> framework = Framework();
      if (TRef<IebLog> log = framework ? framework->Log() : nullptr)
        log->SendString(llError, kMIMESendError, e.what());
      msa->SetAcknowledgement_Code("AE");
      msa->SetText_Message(e.what());
    }
  }
  reply.AddSegment("BTS");
  reply.AddSegment("FTS");
  return reply.AsString();
}

void TMIMEConnection::PostSMIME(const std::string& message, const std::string& controlID,
                                const std::string& providerID) {
  HALYARD_ASSERT(FHTTP, kHTTPClientNil);
  HALYARD_ASSERT(!message.empty(), kBlankMIMEMessage);
  FConnectionProperties->SetContentType(kMIMEContentType);
  FHTTP->SetConnectionProperties(FConnectionProperties);
  FHTTP->SetExceptOnError(true);
  // The body is built before the socket is guarded, so a failure while building leaves nothing
  // registered with the thread's monitor.
  const std::string body = BuildSMIMEMessage(message, controlID, providerID);
  const std::string url = MIMEURL();
  if (TRef<IFramework> framework = Framework())
    framework->SendSecurityMessage(kMIMERoutingTo, {url});
  TStringStream source(body);
  // Receives the server's reply, which isn't read: a post that raises nothing counts as delivered.
  TStringStream answer;
  // GuardSocket asserts that nothing is guarded yet, so each way out below must report to the
  // monitor. Leaving one out would make the next post on this thread fail that assertion.
  TRef<IConnectionMonitor> monitor = GuardThreadSocket(FHTTP, kMIMEPostTimeoutSeconds, url, false);
  try {
    FHTTP->Post(url, source, answer, kMIMEPostTimeoutSeconds);
  } catch (const EwltHTTPProtocolException& e) {
    monitor->SocketCompletedConnectionNormally();
    // Replaces the protocol error with a routing error that carries the HTTP code; SendHL7Message
    // puts its text into the MSA. Other exceptions pass on unchanged.
    throw EHL7RoutingException(Format(kBadResponseCode, {e.ReplyErrorCode()}));
  } catch (...) {
    monitor->SocketCompletedConnectionNormally();
    throw;
  }
  monitor->SocketCompletedConnectionNormally();
}

std::string TMIMEConnection::BuildSMIMEMessage(const std::string& message,
                                               const std::string& controlID,
                                               const std::string& providerID) {
  // FindCertificates must have run before, since it sets both certificates used here.
  HALYARD_ASSERT(FRecipient, "Recipient Key is nil");
  TRef<IEmailConfig> config = FrameworkConfig()->EmailConfig();
  TPKILockBracket lock;
  TRef<IPKI> pki = GetPKI();
  TRef<IPKIMimeMessage> mime = pki->NewMimeMessage();
  // The part is converted to the bytes its MSH-18 names before it is attached, as in the e-mail
  // connection.
  mime->AddAttachmentBytes(HL7MessageBytes(message), controlID, "text/plain");
  mime->AddRecipient(FRecipient);
  mime->SetSigningKey(FSigner);
  mime->SetAddressedTo(providerID + "@" + config->GetMailDomain());
  mime->SetFrom(config->GetAdminAddress());
  mime->SetSubject(kMIMESubject);
  // Encoding comes last because it works on the recipient, signing key and addresses set above.
  return pki->MimeEncode(mime);
}

}  // namespace halyard
