// The loopback drug-database server.
#include "support/net/FakeDrugServer.h"

#include <optional>
#include <stdexcept>
#include <thread>

#include "support/net/Loopback.h"

namespace halyard::testnet {

namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

std::string Field(const std::vector<std::string>& fields, std::size_t index) {
  return index < fields.size() ? fields[index] : std::string();
}

// HL7 escapes of the delimiters in a value.
std::string Escape(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '|':
        escaped += "\\F\\";
        break;
      case '^':
        escaped += "\\S\\";
        break;
      case '~':
        escaped += "\\R\\";
        break;
      case '&':
        escaped += "\\T\\";
        break;
      case '\\':
        escaped += "\\E\\";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// The value an escaped field stands for.
std::string Unescape(const std::string& text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t end = text[i] == '\\' ? text.find('\\', i + 1) : std::string::npos;
    if (end == i + 2) {
      const char code = text[i + 1];
      const char* codes = "FSRTE";
      const char* plains = "|^~&\\";
      const char* found = std::char_traits<char>::find(codes, 5, code);
      if (found) {
        plain += plains[found - codes];
        i = end;
        continue;
      }
    }
    plain += text[i];
  }
  return plain;
}

std::string Row(const std::vector<std::string>& values) {
  std::string row = "RDT";
  for (const std::string& value : values) row += "|" + Escape(value);
  return row + "\r";
}

}  // namespace

TFakeDrugServer::TFakeDrugServer()
    : FPeer([this](const std::string& payload) { return Respond(payload); }) {}

TFakeDrugServer::~TFakeDrugServer() {
  FStopping = true;
}

void TFakeDrugServer::SetHeader(const THeader& header) {
  std::lock_guard<std::mutex> guard(FLock);
  FHeader = header;
}

TFakeDrugServer::THeader TFakeDrugServer::Header() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FHeader;
}

void TFakeDrugServer::SetAMT(const std::string& codeSystem, const std::string& version,
                             const std::string& dataVersion) {
  std::lock_guard<std::mutex> guard(FLock);
  FAMTCodeSystem = codeSystem;
  FAMTVersion = version;
  FAMTDataVersion = dataVersion;
}

void TFakeDrugServer::SetMode(const std::string& name, TMode mode, const std::string& errorText) {
  std::lock_guard<std::mutex> guard(FLock);
  FModes[name] = {mode, errorText};
}

void TFakeDrugServer::SetStallFor(std::chrono::milliseconds value) {
  std::lock_guard<std::mutex> guard(FLock);
  FStallFor = value;
}

void TFakeDrugServer::SetAllModes(TMode mode, const std::string& errorText) {
  std::lock_guard<std::mutex> guard(FLock);
  FModes.clear();
  if (mode == TMode::Answer)
    FAllModes.reset();
  else
    FAllModes = std::make_pair(mode, errorText);
}

void TFakeDrugServer::SetRestReply(const std::string& restURL, const std::string& json,
                                   int status) {
  std::lock_guard<std::mutex> guard(FLock);
  FRest[restURL] = {json, status};
  FRestRows.erase(restURL);
}

void TFakeDrugServer::SetRestRows(const std::string& restURL,
                                  const std::vector<std::vector<std::string>>& rows) {
  std::lock_guard<std::mutex> guard(FLock);
  FRestRows[restURL] = rows;
}

void TFakeDrugServer::SetRows(const std::string& name, const std::string& rows) {
  std::lock_guard<std::mutex> guard(FLock);
  FRows[name] = rows;
}

int TFakeDrugServer::Requests(const std::string& name) const {
  std::lock_guard<std::mutex> guard(FLock);
  const auto found = FRequests.find(name);
  return found == FRequests.end() ? 0 : found->second;
}

int TFakeDrugServer::TotalRequests() const {
  std::lock_guard<std::mutex> guard(FLock);
  int total = 0;
  for (const auto& [name, count] : FRequests) total += count;
  return total;
}

std::vector<std::string> TFakeDrugServer::LastCriteria(const std::string& name) const {
  std::lock_guard<std::mutex> guard(FLock);
  const auto found = FLastCriteria.find(name);
  return found == FLastCriteria.end() ? std::vector<std::string>() : found->second;
}

const std::vector<TFakeDrug>& TFakeDrugServer::Catalogue() {
  static const std::vector<TFakeDrug> catalogue = {
      {"P100", "M100", "Testoprofen 200 mg tablets", "F1", "1", "2"},
      {"P200", "M200", "Placebex oral liquid", "F2", "1", "2"},
      {"P300", "M300", "Fictamol cream", "F3", "4", "1"},
  };
  return catalogue;
}

const std::string& TFakeDrugServer::TinyGIF() {
  // A 1x1 GIF with a two-entry colour table.
  static const std::string gif(
      "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
      "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b",
      35);
  return gif;
}

const std::string& TFakeDrugServer::TinyPNG() {
  // A 1x1 transparent PNG.
  static const std::string png = [] {
    static const unsigned char bytes[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
        0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
        0x9C, 0x63, 0xF8, 0x0F, 0x00, 0x00, 0x01, 0x01, 0x00, 0x05, 0x18, 0xD8, 0x4E, 0x00,
        0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }();
  return png;
}

const std::string& TFakeDrugServer::TinyPDF() {
  static const std::string pdf =
      "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[]/Count "
      "0>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";
  return pdf;
}

std::string TFakeDrugServer::Base64(const std::string& bytes) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    text += alphabet[(v >> 18) & 63];
    text += alphabet[(v >> 12) & 63];
    text += alphabet[(v >> 6) & 63];
    text += alphabet[v & 63];
  }
  if (i < bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    text += alphabet[(v >> 18) & 63];
    text += alphabet[(v >> 12) & 63];
    text += i + 1 < bytes.size() ? alphabet[(v >> 6) & 63] : '=';
    text += '=';
  }
  return text;
}

std::string TFakeDrugServer::Exchange(const std::string& message,
                                      std::chrono::milliseconds timeout) const {
  TScopedFd fd = ConnectLoopback(Port());
  if (!SendAll(fd.Get(), "\x0b" + message + "\x1c\r"))
    throw std::runtime_error("The drug server closed the connection");
  const std::string frame = RecvUntil(fd.Get(), "\x1c\r", timeout);
  const std::size_t start = frame.find('\x0b');
  if (start == std::string::npos || frame.size() < start + 3)
    throw std::runtime_error("The drug server gave no answer");
  return frame.substr(start + 1, frame.size() - start - 3);
}

std::string TFakeDrugServer::Reply(const std::string& rows, bool withHeader) const {
  std::string reply =
      "MSH|^~\\&|DRUGS|FAKE||CLIENT|20240601||TBR^R08|R1|P|2.3.1\rMSA|AA|Q1\rQAK|T1|OK\r";
  if (withHeader && FHeaderInReplies) {
    const THeader header = Header();
    reply +=
        Row({"MIMS", header.DeleteDate, header.StartDate, header.IssueDate, header.DataVersion});
  }
  return reply + rows;
}

std::string TFakeDrugServer::AnswerOf(const std::string& name,
                                      const std::vector<std::string>& values) const {
  if (name == "Mims_Query_AMTVersion") {
    std::lock_guard<std::mutex> guard(FLock);
    return Reply(Row({"MIMS", FAMTCodeSystem, FAMTVersion, FAMTDataVersion}), false);
  }
  if (name == "Mims_Query_DataVersion") return Reply("", true);
  std::optional<std::string> set;
  {
    std::lock_guard<std::mutex> guard(FLock);
    const auto found = FRows.find(name);
    if (found != FRows.end()) set = found->second;
  }
  if (set) return Reply(*set, true);
  return Reply(Rows(name, values), true);
}

std::string TFakeDrugServer::Rows(const std::string& name,
                                  const std::vector<std::string>& values) const {
  const std::string first = Field(values, 0);
  const std::string second = Field(values, 1);
  std::string rows;
  auto each = [&](auto&& wanted, auto&& rowsOf) {
    for (const TFakeDrug& drug : Catalogue())
      if (wanted(drug)) rows += rowsOf(drug);
  };
  if (name == "MIMS_FULLPI_BY_MANCODE_QUERY" || name == "MIMS_FULL_PI_BY_PRODCODE_QUERY") {
    const bool byMan = name == "MIMS_FULLPI_BY_MANCODE_QUERY";
    each([&](const TFakeDrug& d) { return (byMan ? d.ManCode : d.ProdCode) == first; },
         [](const TFakeDrug& d) {
           return Row({"MANXXDAT", d.ManCode, d.Name, d.Section, d.Subsection}) +
                  Row({"GENMAN", "G" + d.ProdCode, "testogen", "Y"}) +
                  Row({"CMPMAN", "C1", "Example Pharma", "EXP"}) +
                  Row({"DR", d.ManCode, d.Name, "EXP", "testogen", d.ProdCode});
         });
  } else if (name == "Mims_Query_Abbrev_Product_By_prodcode_Ex") {
    each([&](const TFakeDrug& d) { return d.ProdCode == first; },
         [](const TFakeDrug& d) {
           return Row({"PRODDAT", d.ProdCode, d.Name, d.Section, d.Subsection}) +
                  Row({"CMPDAT", "C1", "Example Pharma"}) +
                  Row({"FORMDAT", d.ProdCode, d.FormCode, "1", "tablet"}) +
                  Row({"GENDAT", "G" + d.ProdCode, "testogen"}) +
                  Row({"PACKDAT", d.ProdCode, d.FormCode, "K1", "1", "200", "mg"});
         });
  } else if (name == "MIMS_RETRIEVE_TOC") {
    rows = Row({"SECTMAN", "1", "Analgesics"}) + Row({"SUBMAN", "1", "2", "Simple analgesics"}) +
           Row({"SECTMAN", "4", "Dermatology"}) + Row({"SUBMAN", "4", "1", "Creams"});
  } else if (name == "MIMS_LOOKUP_BY_FULL_TCI_SUBSECTION") {
    each([&](const TFakeDrug& d) { return d.Section == first && d.Subsection == second; },
         [](const TFakeDrug& d) {
           return Row({"DR", d.ManCode, d.Name, "EXP", "testogen", d.ProdCode});
         });
  } else if (name == "Mims_Query_Severity_List") {
    rows = Row({"MIMS_SEVERITY_LIST", "1", "Severe", "3"}) +
           Row({"MIMS_SEVERITY_LIST", "2", "Minor", "1"}) +
           Row({"MIMS_SEVERITY_LIST", "3", "Negligible", "1"});
  } else if (name == "Mims_Query_List_Image_Colours") {
    rows = Row({"MANIDDAT", "M100", "A1", "round tablet", "white", "T", "T0100.gif"});
  } else if (name == "Mims_Query_CMI_List") {
    each([&](const TFakeDrug& d) { return d.ProdCode == first; },
         [](const TFakeDrug& d) {
           return Row({"CMI_LIST", d.ProdCode, d.Name}) +
                  Row({"CMI_LINK", "CMI" + d.ProdCode, "pdf", "Consumer leaflet"}) +
                  Row({"CMI_LINK", "CMI" + d.ProdCode + "H", "html", "About " + d.Name});
         });
  } else if (name == "Mims_Query_CMI") {
    rows = Row(
        {"CMI", first, second, Base64(second == "pdf" ? TinyPDF() : "<p>About this medicine</p>")});
  } else if (name.starts_with("MIMS_RETRIEVE_")) {
    rows = Row(
        {"MIMSIMG", first, "gif", Base64(name == "MIMS_RETRIEVE_IMAGE" ? TinyPNG() : TinyGIF())});
  }
  return rows;
}

std::optional<std::string> TFakeDrugServer::Respond(const std::string& payload) {
  const int now = ++FConcurrent;
  int seen = FMaxConcurrent.load();
  while (now > seen && !FMaxConcurrent.compare_exchange_weak(seen, now)) {
  }
  std::optional<std::string> answer;
  try {
    answer = Answer(payload);
  } catch (...) {
    --FConcurrent;
    throw;
  }
  --FConcurrent;
  return answer;
}

std::optional<std::string> TFakeDrugServer::Answer(const std::string& payload) {
  std::string name;
  std::vector<std::string> values;
  bool rest = false;
  for (const std::string& segment : Split(payload, '\r')) {
    const std::vector<std::string> fields = Split(segment, '|');
    if (fields[0] == "VTQ") {
      name = Split(Field(fields, 3), '^')[0];
      if (!Field(fields, 5).empty())
        for (const std::string& criterion : Split(Field(fields, 5), '~'))
          values.push_back(Field(Split(criterion, '^'), 2));
    } else if (fields[0] == "SPR" && Field(fields, 1) == "REST_VIA_HL7") {
      name = "REST_VIA_HL7";
      rest = true;
      for (const std::string& parameter : Split(Field(fields, 4), '~')) {
        const std::vector<std::string> parts = Split(parameter, '^');
        values.push_back(Unescape(Field(parts, 0)) + "=" + Unescape(Field(parts, 1)));
      }
    }
  }
  std::pair<TMode, std::string> mode{TMode::Answer, ""};
  std::chrono::milliseconds stall;
  {
    std::lock_guard<std::mutex> guard(FLock);
    ++FRequests[name];
    FLastCriteria[name] = values;
    if (FAllModes) mode = *FAllModes;
    const auto found = FModes.find(name);
    if (found != FModes.end()) mode = found->second;
    stall = FStallFor;
  }
  switch (mode.first) {
    case TMode::Drop:
      return std::nullopt;
    case TMode::Stall: {
      const auto until = std::chrono::steady_clock::now() + stall;
      while (!FStopping && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      return std::nullopt;
    }
    case TMode::Error:
      return Reply(mode.second.empty() ? "ERR\r" : "ERR|^^^207&" + Escape(mode.second) + "\r",
                   false);
    case TMode::Answer:
      break;
  }
  if (rest) {
    // url first, then the parameters in order: "url?name=value&name=value".
    std::string url;
    for (std::size_t i = 0; i < values.size(); ++i) {
      const std::string& line = values[i];
      if (i == 0) {
        url = line.substr(line.find('=') + 1);
        continue;
      }
      url += (i == 1 ? "?" : "&") + line;
    }
    std::pair<std::string, int> answer{"{}", 404};
    {
      std::lock_guard<std::mutex> guard(FLock);
      const auto rows = FRestRows.find(url);
      if (rows != FRestRows.end()) {
        std::string text;
        for (const std::vector<std::string>& row : rows->second) text += Row(row);
        return Reply(text, false);
      }
      const auto found = FRest.find(url);
      if (found != FRest.end()) answer = found->second;
    }
    return Reply(Row({Base64(answer.first), "application/json", std::to_string(answer.second)}),
                 false);
  }
  return AnswerOf(name, values);
}

}  // namespace halyard::testnet
