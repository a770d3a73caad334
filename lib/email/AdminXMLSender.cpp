/*
 * Checks and unpacks administrative XML carried in HL7 messages, and sends such XML out as JSON
 * over HTTPS. Both message checks begin with LoadAndCheck, which returns the RDT segment holding
 * the body, its digest and the encoding name. Sending tries a direct post first and falls back on
 * a poster installed with SetAdminProxyPoster. Failures raised as Exception are logged and turned
 * into a false result inside these steps.
 */
#include "email/AdminXMLSender.h"

#include <mutex>

#include "config/ConfigObjects.h"
#include "config/EmailUpgradeConfig.h"
#include "config/GeneralConfig.h"
#include "connection/HL7HTTPClient.h"
#include "core/Encoding.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/Streams.h"
#include "core/ebLogIntf.h"
#include "email/XMLToJSON.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "PKI/RadixArmour.h"
#include "util/ebMD5.h"

namespace halyard {
namespace {

// Guards the poster below, which may be replaced while another thread is sending.
std::mutex& ProxyLock() {
  static std::mutex lock;
  return lock;
}
TAdminProxyPoster& ProxyPoster() {
  static TAdminProxyPoster poster;
  return poster;
}

void LogAdminException(const Exception& e, const std::string& place) {
  if (TRef<IebLog> log = FrameworkLog()) log->SendException(e, place, false);
}

class TebAdminXMLSender : public TebInterfacedObject, public virtual IAdminXML {
 public:
  bool ExtractXMLAdminMessage(const std::string& message, std::string& xml,
                              std::string& errorMessage) override;
  bool CheckXMLAdminMessage(const std::string& message, std::string& errorMessage) override;
  bool SendXMLAdminMessage(const std::string& xml, const std::string& overrideURL) override;

 private:
  TRef<IRDT> LoadAndCheck(const std::string& message);
  bool SendAdminXmlJson(const std::string& xml);
  bool SendAdminXmlJsonViaProxy(const std::string& xml);

  // Refilled by each LoadAndCheck, so a sender holds one message at a time.
  THL7ComboBase FCombo;
};

// The consistency checks of an administrative message; raise EAssertionFailed with their text.
TRef<IRDT> TebAdminXMLSender::LoadAndCheck(const std::string& message) {
  FCombo.Clear();
  FCombo.LoadFromString(message);
  THL7MsgTranslator& decoder = FCombo.HL7Decoder();
  // Exactly two are required, which also makes the indexes 0 and 1 used below valid.
  if (decoder.GetCount() != 2) throw EAssertionFailed("Expecting 2 segments");
  TRef<IMSH> msh = Supports<IMSH>(decoder.GetSegment(0));
  TRef<IHL7MSG> type = msh ? msh->GetMessage_Type() : nullptr;
  if (!type || type->GetMessageType() != "ADM") throw EAssertionFailed("Expect ADM Message");
  if (type->GetTriggerEvent() != "A01") throw EAssertionFailed("Expect AO1 event");
  TRef<IRDT> rdt = Supports<IRDT>(decoder.GetSegment(1));
  if (!rdt || decoder.GetSegmentName(1) != "RDT") throw EAssertionFailed("Expecting 2 segments");
  return rdt;
}

bool TebAdminXMLSender::ExtractXMLAdminMessage(const std::string& message, std::string& xml,
                                               std::string& errorMessage) {
  xml.clear();
  errorMessage.clear();
  try {
    TRef<IRDT> rdt = LoadAndCheck(message);
    const std::string encoding = rdt->GetField_Value(2);
    // An empty encoding is accepted and means the system code page; other names than UTF-8 are
    // refused before anything is decoded.
    if (!encoding.empty() && encoding != "UTF-8") {
      throw EQDException(Format("Unsupported Encoding %s", {encoding}));
    }
    const std::string bytes = RadixDecode(rdt->GetField_Value(0));
    std::string text = encoding == "UTF-8" ? bytes : DecodeText(bytes, teANSI);
    // The digest is taken over the decoded text, not over the armoured field, so the decoding has
    // to come first.
    if (AdminXMLDigest(text) != rdt->GetField_Value(1)) throw EQDException(kAccessDenied);
    // Assigned only after the digest has matched; a refused message leaves xml empty.
    xml = std::move(text);
    return true;
  } catch (const Exception& e) {
    errorMessage = "ERROR:" + e.Message();
    LogAdminException(e, "TebAdminXMLSender.ExtractXMLAdminMessage");
    return false;
  }
}

bool TebAdminXMLSender::CheckXMLAdminMessage(const std::string& message,
                                             std::string& errorMessage) {
  errorMessage.clear();
  try {
    TRef<IRDT> rdt = LoadAndCheck(message);
    // Only the size of the digest field is looked at here; the body is not decoded. The 32 hex
    // digits of an MD5 digest lie within the limits.
    const std::size_t length = rdt->GetField_Value(1).size();
    if (length < 15 || length > 50) throw EQDException(kAccessDenied);
    return true;
  } catch (const Exception& e) {
    errorMessage = "ERROR:" + e.Message();
    LogAdminException(e, "TebAdminXMLSender.CheckXMLAdminMessage");
    return false;
  }
}

bool TebAdminXMLSender::SendAdminXmlJson(const std::string& xml) {
  try {
    const std::string json = XMLToJSON(xml);
    TRef<IHttpComs> comms = CreateHttpsComs();
    auto properties = MakeRef<TConnectionProperties>();
    properties->SetContentType("application/json");
    properties->SetAccept("text/plain");
    comms->SetConnectionProperties(properties);
    const bool wasExceptOnError = comms->ExceptOnError();
    // Set for this post so that a transport failure arrives as an exception and is logged below.
    // The former setting is put back on both ways out.
    comms->SetExceptOnError(true);
    TMemoryStream source;
    source.Write(json.data(), static_cast<std::int64_t>(json.size()));
    // Writing left the position at the end, so without the rewind the post would start reading
    // behind the data.
    source.Seek(0, soBeginning);
    TMemoryStream reply;
    try {
      comms->Post(AdminUploadURL(), source, reply, 0);
    } catch (...) {
      comms->SetExceptOnError(wasExceptOnError);
      throw;
    }
    comms->SetExceptOnError(wasExceptOnError);
    // Success is exactly 200; a reply such as 202 counts as failure and lets SendXMLAdminMessage
    // go on to the proxy.
    return comms->ResponseProperties()->ErrorCode() == 200;
  } catch (const Exception& e) {
    LogAdminException(e, "TebAdminXMLSender.SendAdminXmlJson");
    return false;
  }
}

bool TebAdminXMLSender::SendAdminXmlJsonViaProxy(const std::string& xml) {
  try {
    const std::string json = XMLToJSON(xml);
    // Copied under the lock and called outside it, so a slow post does not block
    // SetAdminProxyPoster.
    TAdminProxyPoster poster;
    {
      std::lock_guard<std::mutex> guard(ProxyLock());
      poster = ProxyPoster();
    }
    if (!poster) return false;
    return poster(AdminUploadURL(), json);
  } catch (const Exception& e) {
    LogAdminException(e, "TebAdminXMLSender.SendAdminXmlJsonViaProxy");
    return false;
  }
}

bool TebAdminXMLSender::SendXMLAdminMessage(const std::string& xml,
                                            const std::string& overrideURL) {
  if (!FrameworkConfig()->GeneralConfig()->GetAdminNotification()) {
    if (TRef<IebLog> log = FrameworkLog()) {
      log->SendString(llDebug, "Suppressed XML admin notification", xml);
    }
    // A suppressed notification counts as sent, so the caller sees no failure when notifications
    // are switched off.
    return true;
  }
  // The direct post is tried only when overrideURL is empty; the proxy takes over when it fails or
  // is skipped.
  if (overrideURL.empty() && SendAdminXmlJson(xml)) return true;
  return SendAdminXmlJsonViaProxy(xml);
}

}  // namespace

TRef<IAdminXML> CreateAdminXMLSender() { return MakeRef<TebAdminXMLSender>(); }

// The configured prefix and suffix enclose the XML before hashing, so a message passes
// ExtractXMLAdminMessage only if its digest was built with the same two settings.
std::string AdminXMLDigest(const std::string& xml) {
  TRef<IEmailConfig> config = FrameworkConfig()->EmailConfig();
  const std::string text = config->GetAdminDigestPrefix() + xml + config->GetAdminDigestSuffix();
  TMD5Digest digest;
  MD5OfBuffer(text.data(), static_cast<std::int64_t>(text.size()), digest);
  return MD5DigestToHex(digest);
}

std::string AdminUploadURL() {
  return "https://" + FrameworkConfig()->EmailConfig()->GetAdminHost() + kAdminUploadPath;
}

void SetAdminProxyPoster(TAdminProxyPoster poster) {
  std::lock_guard<std::mutex> guard(ProxyLock());
  ProxyPoster() = std::move(poster);
}

}  // namespace halyard
