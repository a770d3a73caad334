// The document builders' tests: the framework with settings in memory, a log that keeps its
// lines, results read through the result handler, a recording download-client configuration,
// and an MHTML file read back part by part without the program's own MIME code.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "PKI/RegisterPKI.h"
#include "XML/RegisterXML.h"
#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "config/ScanReportsConfig.h"
#include "core/StringList.h"
#include "core/ebInterface.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7client/handlers/DORXHandler.h"
#include "html/CDATestSupport.h"
#include "html/RegisterHTML.h"
#include "html/cda/UCDAPackage.h"
#include "images/HL7ViewBuilder.h"
#include "support/FakeBrannockConfig.h"
#include "support/FakeStorage.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"
#include "util/ebBase64.h"

namespace halyard {

inline constexpr const char* kViewBuilderMSH =
    "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101120000||ORU^R01|CTL0001|P|2.3.1\r"
    "PID|1||P1^^^AUTH||CITIZEN^JANE||19800101|F\r"
    "OBR|1||F11^LAB^1.2.3^ISO|ELEC^Electrolytes^L|||20260101\r";

// A document message (MDM^T02, control ID "7") whose CDA package carries `files` (name, bytes)
// in order.
inline std::string DocumentMessageWithFiles(
    const std::vector<std::pair<std::string, std::string>>& files) {
  TRef<TCDAPackage> package = TCDAPackage::CreatePackageRoot(SmallCDADocument());
  for (const auto& [name, bytes] : files) {
    TStringStream content(bytes);
    package->AddFileAttachment(name, content, false);
  }
  TMemoryStream zip;
  package->Generate(nullptr, zip);
  const std::string bytes(zip.Memory(), static_cast<std::size_t>(zip.Size()));
  return "MSH|^~\\&|A|B|C|D|20260101||MDM^T02|7|P|2.3.1\rTXA|1|CN\r"
         "OBX|1|ED|CDA^Document^L||^application^zip^Base64^" +
         Base64EncodeAnsi(bytes) + "\r";
}

// The download client's configuration as a test sees it: the files reported are kept.
class TRecordingBrannockConfig : public TFakeBrannockConfig {
 public:
  TStringList& Written = SavedFiles;
};

class ViewBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterXML();
    RegisterConfig();
    RegisterHL7();
    RegisterHTML();
    RegisterPKI();
    TTestServices services;
    services.GlobalStorage = Settings;
    services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
    services.Log = Log;
    services.BaseDirectory = BaseDirectory;
    StartTestFramework(services);
  }
  void TearDown() override {
    ReleaseFrameworkConfig();
    StopTestFramework();
  }
  // The first result of a message whose segments after MSH, PID and OBR are `observations`.
  TRef<IMESSAGE_ORX> Result(const std::string& observations) {
    TRef<IORXAccess> access = MakeRef<TdmORXHandler>();
    access->ProcessMessage(kViewBuilderMSH + observations);
    Accesses.push_back(access);
    return access->ORX(0, 0, 0);
  }

  // The framework's base directory (empty: a folder of the framework's own); a fixture may point
  // it elsewhere before SetUp.
  std::string BaseDirectory;
  TRef<TFakeStorage> Settings = MakeRef<TFakeStorage>();
  TRef<TLinesLog> Log = MakeRef<TLinesLog>();
  TRef<TRecordingBrannockConfig> Config = MakeRef<TRecordingBrannockConfig>();
  std::vector<TRef<IORXAccess>> Accesses;
};

// One part of a multipart message: its headers by lower-cased name and its decoded body.
struct TReadPart {
  std::map<std::string, std::string> Headers;
  std::string Body;
};

// An MIME message read back: the top-level headers and the parts between its boundaries.
struct TReadMHTML {
  std::map<std::string, std::string> Headers;
  std::vector<TReadPart> Parts;
};

inline std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Header lines up to the first empty line; `at` is left after it.
inline std::map<std::string, std::string> ReadHeaderBlock(const std::string& text,
                                                          std::size_t& at) {
  std::map<std::string, std::string> headers;
  while (at < text.size()) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 2;
    if (line.empty()) break;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    headers[LowerAscii(line.substr(0, colon))] = value;
  }
  return headers;
}

inline TReadMHTML ReadMHTML(const std::string& text) {
  TReadMHTML message;
  std::size_t at = 0;
  message.Headers = ReadHeaderBlock(text, at);
  const std::string type = message.Headers["content-type"];
  const std::size_t quote = type.find("boundary=\"");
  if (quote == std::string::npos) return message;
  const std::size_t start = quote + 10;
  const std::string delimiter = "--" + type.substr(start, type.find('"', start) - start);
  std::size_t partStart = text.find(delimiter + "\r\n", at);
  while (partStart != std::string::npos) {
    std::size_t body = partStart + delimiter.size() + 2;
    TReadPart part;
    part.Headers = ReadHeaderBlock(text, body);
    const std::size_t next = text.find("\r\n" + delimiter, body);
    if (next == std::string::npos) break;
    std::string content = text.substr(body, next - body);
    if (part.Headers["content-transfer-encoding"] == "base64") {
      std::string packed;
      for (char c : content)
        if (c != '\r' && c != '\n') packed += c;
      content = Base64DecodeAnsi(packed);
    }
    part.Body = content;
    message.Parts.push_back(part);
    if (text.compare(next + 2, delimiter.size() + 2, delimiter + "--") == 0) break;
    partStart = next + 2;
  }
  return message;
}

}  // namespace halyard
