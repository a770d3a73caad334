// The image server's REST requests and the reading of their answers.
#include "images/ImageServerClient.h"

#include <algorithm>

#include "XML/XMLLite.h"
#include "connection/ConnectionProperties.h"
#include "connection/HL7HTTPClient.h"
#include "core/CharClass.h"
#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"

namespace halyard {

namespace {

// Turns filter choices into request URLs, fetches each over a transport made for that one request,
// and parses the answer into lists, procedures or image bytes. A client keeps just the host, port
// and scheme, and its request methods change none of them, so they can be called in any order.
// Text answers go through GetText, with a 30 second timeout and the list limit; FetchImage calls
// Fetch itself, with the larger image limit, and checks the media type. Both paths meet in Fetch,
// which raises on a status of 400 or more. The parsers are free functions that work on plain text
// and need no client.
constexpr std::int32_t kImageServerListTimeoutSeconds = 30;

// Bytes such as "&", "=", "+", "%" and blanks must be escaped because they would change how the
// query splits or reads. "/" is legal inside a query and stays, so a date goes out as
// "2024/03/05".
bool MustEscapeQueryValue(unsigned char byte) {
  return !(IsAsciiAlnum(static_cast<char>(byte)) || byte == '-' || byte == '.' || byte == '_' ||
           byte == '~' || byte == '/');
}

// A memory stream that refuses to grow past its limit, so a server cannot make the client hold
// an answer of any size.
class TLimitedMemoryStream : public TMemoryStream {
 public:
  explicit TLimitedMemoryStream(std::size_t limit) : FLimit(limit) {}
  std::int64_t Write(const void* buffer, std::int64_t count) override {
    // The check comes before the write, so a refused block leaves the stream as it was. Reaching
    // the limit exactly is allowed: with a limit of 8 and the position at 6, 2 more bytes pass and
    // 3 raise.
    if (count > 0 && static_cast<std::size_t>(Position() + count) > FLimit)
      throw EQDException("Image server answer larger than %d bytes",
                         {static_cast<std::int64_t>(FLimit)});
    return TMemoryStream::Write(buffer, count);
  }

 private:
  std::size_t FLimit;
};

std::string StreamText(TMemoryStream& stream) {
  std::string text(static_cast<std::size_t>(stream.Size()), '\0');
  // Writing left the position at the end; without the rewind ReadBuffer would find nothing left to
  // read.
  stream.SetPosition(0);
  if (!text.empty()) stream.ReadBuffer(text.data(), static_cast<std::int64_t>(text.size()));
  return text;
}

// Fetches `url` into `body` (`timeout` seconds, 0: the transport's own); an error status raises.
TRef<IConnectionProperties> Fetch(const std::string& url, bool useHTTPS, std::int32_t timeout,
                                  TLimitedMemoryStream& body) {
  TRef<IHttpComs> coms = CreateHttpComs(useHTTPS);
  coms->Get(url, body, timeout);
  TRef<IConnectionProperties> response = coms->ResponseProperties();
  // The status is looked at after the body has arrived, so the body of an error answer counts
  // against the limit too. Without response properties there is no status to check, and callers
  // must expect a null result.
  if (response && response->ErrorCode() >= 400)
    throw EQDException("Image server request failed with status %d: %s",
                       {response->ErrorCode(), url});
  return response;
}

std::string ChildText(const TXMLNode& node, const char* name) {
  const TXMLNode* child = node.NodeByName(name);
  return child ? child->ValueAsString() : std::string();
}

}  // namespace

// The match is exact, so an empty choice or another spelling such as "reported" also selects
// "ALL".
std::string ReportedStatusCode(const std::string& item) {
  if (item == "Unreported") return "0";
  if (item == "Reported") return "-1";
  return kFilterAll;
}

std::string ExamDateForServer(const std::string& shown, const TFormatSettings& locale) {
  if (shown.empty() || shown == kExamDateToday) return kExamDateToday;
  TDateTime date = 0;
  // "ALL" takes this way out: it does not read as a date and reaches the server unchanged.
  if (!TryStrToDate(shown, date, locale)) return shown;
  TFormatSettings serverForm = locale;
  // "/" in the format string stands for the locale's date separator. With "." as separator, 5
  // March 2024 would otherwise go out as "2024.03.05" instead of "2024/03/05".
  serverForm.DateSeparator = '/';
  return FormatDateTime("yyyy/mm/dd", date, serverForm);
}

std::string BuildImageQuery(const TImageQueryFilters& filters, const TFormatSettings& locale) {
  // Each value is encoded on its own before joining, so "A & B" becomes "A%20%26%20B" and cannot
  // begin another parameter.
  auto value = [](const std::string& text) { return PercentEncode(text, MustEscapeQueryValue); };
  return "?Room=" + value(filters.Room) + "&Doctor=" + value(filters.Doctor) +
         "&MedicalProcedure=" + value(filters.MedicalProcedure) +
         "&Reported=" + value(ReportedStatusCode(filters.Reported)) +
         "&ExamDate=" + value(ExamDateForServer(filters.ExamDate, locale));
}

std::vector<std::string> ReadCommaList(const std::string& text) {
  TStringList list;
  list.SetCommaText(text);
  std::vector<std::string> items;
  items.reserve(static_cast<std::size_t>(list.Count()));
  for (int index = 0; index < list.Count(); ++index) items.push_back(list[index]);
  return items;
}

std::vector<std::string> ReadImageIdentifiers(const std::string& text) {
  std::vector<std::string> identifiers;
  for (std::string item : ReadCommaList(text)) {
    // A quoted item may hold commas of its own: the text "17,left",18 splits into the items
    // 17,left and 18, and gives the identifiers 17 and 18.
    item = item.substr(0, item.find(','));
    // Quotes turn into blanks so that the Trim below removes them together with the blanks around
    // them. An item that is a lone quote becomes empty and is left out.
    if (!item.empty() && item.front() == '"') item.front() = ' ';
    if (!item.empty() && item.back() == '"') item.back() = ' ';
    item = Trim(item);
    if (!item.empty()) identifiers.push_back(item);
  }
  return identifiers;
}

std::vector<std::string> ExamDatesForDisplay(const std::vector<std::string>& items,
                                             const TFormatSettings& locale) {
  std::vector<std::string> shown{kExamDateToday};
  for (const std::string& item : items) {
    if (item.empty() || item == kFilterAll) {
      shown.push_back(item);
      continue;
    }
    TStringList parts;
    parts.SetDelimiter('/');
    parts.SetStrictDelimiter(true);
    parts.SetDelimitedText(item);
    int year = 0, month = 0, day = 0;
    TDateTime date = 0;
    // The count is tested first because the parts are then read by index. "2024/03/05" gives 2024,
    // 3 and 5; "2024/02/30" has three numbers but forms no date. One bad item raises for the whole
    // list, so the caller gets no partial result.
    if (parts.Count() != 3 || !TryStrToInt(parts[0], year) || !TryStrToInt(parts[1], month) ||
        !TryStrToInt(parts[2], day) || !TryEncodeDate(year, month, day, date))
      throw EQDException("'%s' is not a valid exam date", {item});
    shown.push_back(DateToStr(date, locale));
  }
  return shown;
}

std::string TImageProcedure::Patient() const {
  return PatientName + " (" + PatientDOB + ")";
}

std::vector<TImageProcedure> ReadProcedureList(const std::string& xml) {
  TXMLDoc document;
  document.ReadFromString(xml);
  std::vector<TImageProcedure> procedures;
  TXMLNode* root = document.HasRoot() ? document.Root() : nullptr;
  if (!root) return procedures;
  // "Items" may be the root itself or lie below it; both forms are read the same way.
  const TXMLNode* items = root->Name() == "Items" ? root : root->FindNode("Items");
  if (!items || !items->Nodes()) return procedures;
  for (int index = 0; index < items->Nodes()->Count(); ++index) {
    const TXMLNode* node = items->Nodes()->Items(index);
    // Nodes that are not elements, such as text between the entries, are passed over. An element's
    // own name is not checked, so each element child becomes a procedure, with empty strings for
    // the fields it lacks.
    if (!node || !node->IsElement()) continue;
    TImageProcedure procedure;
    procedure.Key = StrToIntDef(Trim(ChildText(*node, "ID")), 0);
    procedure.Room = ChildText(*node, "roomID");
    procedure.Clinic = ChildText(*node, "Clinic");
    procedure.Doctor = ImageClientNameCase(ChildText(*node, "Doctor"));
    procedure.ExamDate = ChildText(*node, "ExamDate");
    procedure.ExamTime = ChildText(*node, "ExamStart");
    procedure.Procedure = ImageClientNameCase(ChildText(*node, "Procedure"));
    procedure.PatientName = ImageClientNameCase(ChildText(*node, "PatientName"));
    procedure.PatientDOB = ChildText(*node, "PatientDOB");
    procedures.push_back(std::move(procedure));
  }
  return procedures;
}

// Dropped characters leave upperNext as it was, so they do not start a new word: "SMITH-JONES,
// anna" becomes "Smithjones Anna".
std::string ImageClientNameCase(const std::string& text) {
  std::string result;
  bool upperNext = true;
  for (char c : Trim(text)) {
    const char lower = AsciiToLower(c);
    const bool letter = lower >= 'a' && lower <= 'z';
    const bool separator = lower == '(' || lower == ')' || lower == '.' || lower == '/';
    if (!letter && !IsAsciiDigit(lower) && lower != ' ' && !separator) continue;
    if (letter) {
      result += upperNext ? AsciiToUpper(lower) : lower;
      upperNext = false;
    } else {
      result += lower;
      // A digit clears the flag, so a letter right after it stays small: "2ND floor" becomes "2nd
      // Floor".
      upperNext = lower == ' ' || separator;
    }
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// TImageServerClient

TImageServerClient::TImageServerClient(std::string host, int port, bool useHTTPS)
    : FHost(std::move(host)), FPort(port), FUseHTTPS(useHTTPS) {}

std::string TImageServerClient::BaseURL() const {
  const bool ipv6 = FHost.find(':') != std::string::npos;
  return std::string(FUseHTTPS ? "https://" : "http://") + (ipv6 ? "[" + FHost + "]" : FHost) +
         ":" + std::to_string(FPort) + kImageRestPath;
}

std::string TImageServerClient::GetText(const std::string& url, std::size_t limit) const {
  TLimitedMemoryStream body(limit);
  Fetch(url, FUseHTTPS, kImageServerListTimeoutSeconds, body);
  return StreamText(body);
}

// `query` is appended as it stands, so it must be empty or bring its own leading "?", as
// BuildImageQuery's result does.
std::vector<std::string> TImageServerClient::List(const std::string& requestName,
                                                  const std::string& query) const {
  return ReadCommaList(GetText(BaseURL() + requestName + query, kListReplyLimit));
}

std::vector<TImageProcedure> TImageServerClient::ProcedureList(const std::string& query) const {
  return ReadProcedureList(GetText(BaseURL() + "procedurelist/xml" + query, kListReplyLimit));
}

std::string TImageServerClient::ImageListURL(const std::string& procedureKey) const {
  return BaseURL() + "imagelist?ProcedureID=" + PercentEncode(procedureKey, MustEscapeQueryValue);
}

std::vector<std::string> TImageServerClient::ImageList(const std::string& procedureKey) const {
  return ReadImageIdentifiers(GetText(ImageListURL(procedureKey), kListReplyLimit));
}

std::string TImageServerClient::ImageURL(const std::string& imageID) const {
  return BaseURL() + "imagefile?ID=" + PercentEncode(imageID, MustEscapeQueryValue);
}

std::string TImageServerClient::FetchImage(const std::string& url) const {
  TLimitedMemoryStream body(kImageReplyLimit);
  // The timeout 0 leaves the waiting time to the transport, as an image can be far larger than a
  // list.
  TRef<IConnectionProperties> response = Fetch(url, FUseHTTPS, 0, body);
  const std::string contentType = response ? response->ContentType() : std::string();
  const std::string mediaType = response ? Trim(response->ContentTypeMediaType()) : std::string();
  // The comparison ignores case. An answer without response properties has an empty media type and
  // is therefore refused as well.
  if (LowerCase(mediaType) != kImageMediaType)
    throw EQDException(kUnexpectedContentType, {contentType});
  return StreamText(body);
}

// The text is dropped, but GetText still raises on an error status, so the caller learns of a
// refused request.
void TImageServerClient::ReportRecord(const std::string& procedureKey) const {
  GetText(BaseURL() + "reportrecord?ID=" + PercentEncode(procedureKey, MustEscapeQueryValue),
          kListReplyLimit);
}

std::string TImageServerClient::ServerName() const {
  return RequestImageServerName(FHost, std::to_string(FPort), FUseHTTPS);
}

std::string RequestImageServerName(const std::string& host, const std::string& port,
                                   bool useHTTPS) {
  // A port text that is no integer becomes port 0. The name is trimmed before the test, so an
  // answer of blanks alone falls back to `host`.
  const TImageServerClient client(host, StrToIntDef(port, 0), useHTTPS);
  const std::string name = Trim(client.GetText(client.BaseURL() + "serverid", kListReplyLimit));
  return name.empty() ? host : name;
}

}  // namespace halyard
