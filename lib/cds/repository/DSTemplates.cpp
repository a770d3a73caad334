// Report templates in the repository (the "ZRT" segment): look-ups on a messaging server or the
// central template server, saving and deleting, and the GLIF id configured for a CDS hook.
#include "cds/repository/DSObjectRepository.h"
#include "config/CDSConfig.h"
#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "connection/ConnectionProperties.h"
#include "connection/HL7HTTPClient.h"
#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/ebLogIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IQRDGen.h"
#include "hl7/IZDSGen.h"
#include "hl7/IZRTGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7client/masterfiles/DMFQCreate.h"
#include "hl7client/masterfiles/HL7MFNCreate.h"
#include "wlt/wltHTTP.h"
#include "wlt/wltURI.h"

namespace halyard {
namespace {

// Lets ASCII letters, digits and the four marks through and has every other byte escaped. The test
// works on bytes, not characters, so a UTF-8 "é" becomes two escapes, %C3%A9.
bool DSTemplateMustEscape(unsigned char byte) {
  return !(IsAsciiAlnum(static_cast<char>(byte)) || byte == '-' || byte == '.' || byte == '_' ||
           byte == '~');
}

// A memory stream that refuses to grow past its limit, so the template server cannot make the
// client hold an answer of any size.
class TDSTemplateReplyStream : public TMemoryStream {
 public:
  // The check runs before anything is stored, so an oversized answer raises while the stream still
  // holds only the earlier pieces. It goes by the position after the write: from position 4194300,
  // 4 more bytes are accepted (exactly the limit) and 5 raise.
  std::int64_t Write(const void* buffer, std::int64_t count) override {
    if (count > 0 && static_cast<std::size_t>(Position() + count) > kDSTemplateReplyLimit)
      throw EQDException("Template server answer larger than %d bytes",
                         {static_cast<std::int64_t>(kDSTemplateReplyLimit)});
    return TMemoryStream::Write(buffer, count);
  }

  // Rewinds first, because writing leaves the position at the end, where a read would find
  // nothing. The position is moved by this call, so it belongs after the last write.
  std::string Text() {
    std::string text(static_cast<std::size_t>(Size()), '\0');
    SetPosition(0);
    if (!text.empty()) ReadBuffer(text.data(), static_cast<std::int64_t>(text.size()));
    return text;
  }
};

// Without a framework log the failure goes unrecorded, and the caller's false result is then its
// only sign.
void DSLogTemplateFailure(const Exception& e, const char* operation) {
  if (TRef<IebLog> log = FrameworkLog())
    log->SendException(e, std::string("TDSRepository.") + operation, false);
}

}  // namespace

// Adds the slash between base and path only when it is lacking, so a configured base may end
// either way.
std::string GlobalTemplateURL(const std::string& baseURL, const TRef<IHL7CE>& templateID) {
  if (baseURL.empty()) return {};
  std::string url = baseURL;
  if (url.back() != '/') url += '/';
  // Each value is escaped on its own before joining. An identifier "A 1&2" becomes "A%201%262";
  // unescaped, its "&" would end the Identifier parameter early.
  const auto escaped = [](const std::string& value) {
    return PercentEncode(value, DSTemplateMustEscape);
  };
  return url + "rest/template/display/byTemplateID?Identifier=" +
         escaped(templateID->GetIdentifier()) + "&Text=" + escaped(templateID->GetText()) +
         "&CodingSystem=" + escaped(templateID->GetNameOfCodingSystem());
}

// Reads whatever reply the query container holds at the moment, so it has to follow Execute on
// FQuery directly, before another query is built there. `out` is not cleared here, and segments
// other than ZRT are passed over.
bool TDSRepository::CopyZRTs(THL7MsgTranslator& out) {
  bool copied = false;
  THL7MsgTranslator& decoder = FQuery->HL7Decoder();
  const std::int32_t count = decoder.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    if (decoder.GetSegmentName(index) != "ZRT") continue;
    out.WriteSegment("ZRT", decoder.GetSegment(index), false, THL7Version::hl7v2_3_1);
    copied = true;
  }
  return copied;
}

// The QRD is part of the query being built in FQuery, which is why it is filled in and then never
// handed on: the filter must be set after BuildQuery and before Execute. An exception from the
// exchange reaches the caller, unlike in LocalZRTByID.
bool TDSRepository::FindRTFForArchetype(const std::string& archetypeID,
                                        THL7MsgTranslator& outTranslator,
                                        const std::string& serverName) {
  TRef<IQRD> qrd = FQuery->BuildQuery(TMFQFormID::DSZRTByArchetypeID);
  qrd->getWhat_Subject_Filter(0)->SetIdentifier(archetypeID);
  FQuery->Execute(THL7MessageType::mtORU_R, serverName);
  return CopyZRTs(outTranslator);
}

bool TDSRepository::FindRTFByName(const std::string& searchString,
                                  THL7MsgTranslator& outTranslator,
                                  const std::string& serverName) {
  TRef<IQRD> qrd = FQuery->BuildQuery(TMFQFormID::DSZRTByName);
  // The search goes into the text component of the filter, whereas the archetype look-up fills the
  // identifier.
  qrd->getWhat_Subject_Filter(0)->SetText(searchString);
  FQuery->Execute(THL7MessageType::mtORU_R, serverName);
  return CopyZRTs(outTranslator);
}

bool TDSRepository::LocalZRTByID(const TRef<IHL7CE>& templateID, TRef<IZRT>& zrt,
                                 const std::string& serverName) {
  // Cleared before the try block, so a failed look-up cannot leave the caller with a template from
  // an earlier call.
  zrt = nullptr;
  bool result = false;
  try {
    TRef<IQRD> qrd = FQuery->BuildQuery(TMFQFormID::DSZRTByID);
    // The whole coded element is placed in the filter, not just its identifier as in
    // FindRTFForArchetype.
    qrd->setWhat_Subject_Filter(0, templateID);
    FQuery->Execute(THL7MessageType::mtORU_R, serverName);
    THL7MsgTranslator& decoder = FQuery->HL7Decoder();
    const std::int32_t count = decoder.GetCount();
    for (std::int32_t index = 0; index < count; ++index) {
      if (decoder.GetSegmentName(index) != "ZRT") continue;
      // The loop goes on after a match, so with several ZRT segments the last one that supports
      // IZRT wins. `zrt` and `result` change together, so true means a template was set.
      if (TRef<IZRT> found = Supports<IZRT>(decoder.GetSegment(index))) {
        zrt = found;
        result = true;
      }
    }
  } catch (const Exception& e) {
    DSLogTemplateFailure(e, "LocalZRTByID");
  }
  return result;
}

// Every failure, including the exceptions thrown below, ends in the one handler, which logs it and
// lets the method answer false. A missing server address is logged as a plain message instead and
// ends the call before any request is made.
bool TDSRepository::GlobalZRTbyID(const TRef<IHL7CE>& templateID, TRef<IZRT>& zrt) {
  zrt = nullptr;
  try {
    const std::string base = FrameworkConfig()->CDSConfig()->GetTemplateServerURL();
    if (base.empty()) {
      if (TRef<IebLog> log = FrameworkLog()) log->SendString(2, kDSTemplateServerNotSet, "");
      return false;
    }
    const std::string url = GlobalTemplateURL(base, templateID);
    const TwltURI address(url);
    const bool secure = address.Protocol() == "https";
    // Checked on the parsed form of the complete URL, before the client is created, so a refused
    // address causes no traffic. Plain http passes only together with a loopback host; any other
    // protocol is refused.
    if (!secure && !(address.Protocol() == "http" && IsLoopbackHost(address.Host())))
      throw EQDException(kDSTemplateServerNotSecure, {base});
    TRef<IHttpComs> coms = CreateHttpComs(secure);
    TDSTemplateReplyStream body;
    coms->Get(url, body, kDSTemplateTimeoutSeconds);
    // The status is looked at after the body has been received, so error pages count against the
    // reply limit too. Without this test an error page would go on to the HL7 parser as if it were
    // a reply.
    if (TRef<IConnectionProperties> response = coms->ResponseProperties())
      if (response->ErrorCode() >= 400)
        throw EQDException("Template server request failed with status %d",
                           {response->ErrorCode()});
    THL7Combo reply;
    reply.LoadFromString(body.Text());
    THL7MsgTranslator& decoder = reply.HL7Decoder();
    const std::int32_t count = decoder.GetCount();
    for (std::int32_t index = 0; index < count; ++index) {
      if (decoder.GetSegmentName(index) != "ZRT") continue;
      // Held apart from the container, which goes when this call ends.
      zrt = Supports<IZRT>(THL7ComboBase::SegmentHolder("ZRT", decoder.GetSegment(index)));
      // The search ends at the first ZRT even when it does not support IZRT; the answer is then
      // false and later segments are not tried.
      return zrt != nullptr;
    }
  } catch (const Exception& e) {
    DSLogTemplateFailure(e, "GlobalZRTbyID");
  }
  return zrt != nullptr;
}

TRef<IZDS> TDSRepository::SaveRTFTemplate(const TRef<IZRT>& zrt, const std::string& serverName) {
  // The date is written to the caller's own object, so it is still there after the save. A date
  // already set is kept.
  if (zrt->getActiveDate().empty()) zrt->setActiveDate(NowAsHL7TS(5, true));
  Fcombo->ReportTemplateAdd(zrt, serverName);
  return nullptr;
}

// Goes through the update container, so the last reply in the query container stays as it was.
void TDSRepository::DeleteTemplate(const std::string& archetypeID, const std::string& serverName) {
  Fcombo->ReportTemplateRemove(archetypeID, serverName);
}

// The setting is comma text of name=value pairs, parsed anew on each call. With
// "order-sign=G7,patient-view=G9", the hook "Patient-View" gives "G9". If a name occurs twice, the
// first pair counts.
std::string TDSRepository::GLIFIDFORHooksKey(const std::string& hookName) {
  TStringList pairs;
  pairs.SetCommaText(FrameworkConfig()->CDSConfig()->GetCDSHooks());
  for (int index = 0; index < pairs.Count(); ++index)
    if (SameText(pairs.Names(index), hookName)) return pairs.ValueFromIndex(index);
  return {};
}

}  // namespace halyard
