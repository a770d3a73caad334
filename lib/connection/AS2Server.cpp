// The AS2 server kind.
#include "connection/AS2Server.h"

#include <utility>

#include "connection/ConnectionManager.h"
#include "connection/ConnectionProperties.h"
#include "connection/HL7HTTPClient.h"
#include "core/DateUtils.h"
#include "core/Encoding.h"
#include "core/Exception.h"
#include "core/Streams.h"
#include "core/ebStorageIntf.h"
#include "encrypt/EncryptionEngineIntf.h"
#include "util/ebGUIDText.h"

namespace halyard {

namespace {

constexpr const char* kFromNameKey = "AS2FROMNAME";
constexpr const char* kToNameKey = "AS2TONAME";
constexpr const char* kDateFormat = "ddd, dd mmm yyyy hh:nn:ss ";
constexpr const char* kDispositionOptions =
    "signed-receipt-protocol=optional,pkcs7-signature; signed-receipt-micalg=optional,sha1";

std::string ReadAnsi(TStream& stream) {
  stream.SetPosition(0);
  std::string bytes(static_cast<std::size_t>(stream.Size()), '\0');
  if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  return DecodeText(bytes, teWindows1252);
}

}  // namespace

std::string HeaderTextFilter(const std::string& text) {
  std::string kept;
  for (char ch : text)
    if (ch >= '#' && ch <= '~' && ch != '\\') kept += ch;
  return kept;
}

TAS2HTTPServer::TAS2HTTPServer(std::string serverName, TRef<IFramework> framework)
    : THTTPServer(std::move(serverName), std::move(framework)) {
  FSummaryFrame = "TfraAS2ServerSummary";
}

void TAS2HTTPServer::LoadConfig(IebStorage& store) {
  THTTPServer::LoadConfig(store);
  FAS2FromName = store.ReadString(RegistryKey(), kFromNameKey, "");
  FAS2ToName = store.ReadString(RegistryKey(), kToNameKey, "");
}

void TAS2HTTPServer::SaveConfig(IebStorage& store) {
  THTTPServer::SaveConfig(store);
  store.WriteString(RegistryKey(), kFromNameKey, FAS2FromName);
  store.WriteString(RegistryKey(), kToNameKey, FAS2ToName);
}

void TAS2HTTPServer::InternalSendMessage(const std::string& url, TStream& request,
                                         TStream& reply) {
  // The names go into header lines as they are stored: a line break in one is refused before
  // anything is sent.
  CheckRawHeaderText("AS2-From", FAS2FromName);
  CheckRawHeaderText("AS2-To", FAS2ToName);
  CheckRawHeaderText("Receipt-Delivery-Option", FReceiptDeliveryURLorEmailAddress);
  TakeHttpConnection();
  try {
    TRef<IHttpComs> http = Http();
    HALYARD_ASSERT(http, "No HTTP transport");
    IConnectionProperties& properties = *FConnectionProperties;
    properties.SetBasicAuthentication(false);
    properties.SetContentType(kAS2ContentType);
    TStringList& headers = properties.RawHeadersList();
    const std::string from = HeaderTextFilter(FAS2FromName);
    const std::string to = HeaderTextFilter(FAS2ToName);
    headers.Add("Message-ID: <" + NewGUIDText() + "@" + FAS2FromName + "_" + FAS2ToName + ">");
    headers.Add("AS2-Version: 1.1");
    headers.Add("AS2-To: " + to);
    headers.Add("AS2-From: " + from);
    headers.Add("Subject: AS2 Message from " + from + " to " + to);
    headers.Add("Date: " + FormatDateTime(kDateFormat, Now()));
    headers.Add(std::string("From: ") + kAS2PlaceholderAddress);
    headers.Add(std::string("Disposition-Notification-To: ") + kAS2PlaceholderAddress);
    headers.Add("Receipt-Delivery-Option: " + FReceiptDeliveryURLorEmailAddress);
    headers.Add(std::string("Disposition-notification-options: ") + kDispositionOptions);
    http->SetConnectionProperties(FConnectionProperties);
    const std::string entity = FEncryption->SMIME_EncryptAndSign(
        ReadAnsi(request), FServerEncryptionKey, FSigningEncryptionKey, kAS2PlaceholderAddress,
        kAS2PlaceholderAddress, kAS2FileName, "HL7");
    TStringStream body(entity);
    PostAndReadReply(*http, url, body, reply);
  } catch (...) {
    ReturnHttpConnection();
    throw;
  }
  ReturnHttpConnection();
}

void RegisterAS2ServerKind() {
  RegisterServerKind<TAS2HTTPServer>("TAS2HTTPServer");
}

}  // namespace halyard
