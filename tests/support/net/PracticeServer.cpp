// The loopback practice server.
#include "support/net/PracticeServer.h"

#include <stdexcept>
#include <thread>
#include <utility>

#include "support/net/Loopback.h"
#include "support/net/SealedAckPeer.h"

namespace halyard::testnet {
namespace {

constexpr const char* kTextType = "text/plain; charset=utf-8";

std::vector<std::string> SplitOn(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// The segment lines of an ER7 text (CR or LF ended).
std::vector<std::string> Segments(const std::string& message) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < message.size()) {
    std::size_t end = message.find_first_of("\r\n", start);
    if (end == std::string::npos) end = message.size();
    if (end > start) lines.push_back(message.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The first segment of that name, split into fields (field 0 the name); empty when absent.
std::vector<std::string> FirstSegment(const std::string& message, const std::string& name) {
  for (const std::string& line : Segments(message))
    if (line.compare(0, name.size() + 1, name + "|") == 0) return SplitOn(line, '|');
  return {};
}

std::string At(const std::vector<std::string>& fields, std::size_t index) {
  return index < fields.size() ? fields[index] : std::string();
}

// MSH-9 with its components: MSH's fields counted from the separator, so index 8 here.
std::string MessageType(const std::string& message) {
  return At(FirstSegment(message, "MSH"), 8);
}

// The value of the SPR parameter `name` ("name^value" items of SPR-4 separated by "~").
std::string SPRParameter(const std::vector<std::string>& spr, const std::string& name) {
  for (const std::string& item : SplitOn(At(spr, 4), '~')) {
    const std::vector<std::string> parts = SplitOn(item, '^');
    if (ER7Unescape(At(parts, 0)) == name) return ER7Unescape(At(parts, 1));
  }
  return {};
}

std::string ReplyHead(const std::string& controlID, const std::string& identifier = {}) {
  return "MSH|^~\\&|Tolvane|Server|Halyard|Clinic|20260101120000||SPR^Z22|R" + controlID +
         "|P|2.3.1||" + identifier + "\rMSA|AA|" + controlID + "\r";
}

std::string ErrorReply(const std::string& controlID, const std::string& text) {
  return "MSH|^~\\&|Tolvane|Server|Halyard|Clinic|20260101120000||ACK|R" + controlID +
         "|P|2.3.1\rMSA|AE|" + controlID + "|" + ER7Escape(text) + "\rERR|^^^207&" + ER7Escape(text) +
         "\r";
}

std::string RowText(const std::vector<std::string>& values) {
  std::string row = "RDT";
  for (const std::string& value : values) row += "|" + ER7Escape(value);
  return row + "\r";
}

std::string TableGuid(const std::string& name) { return "GUID-" + name; }

// The provider numbers a staff master-file query asks for: the ID of each repetition of QRD-8
// ("0487654A", or "0487654A=UPIN" as the list query writes them). Empty for any other query.
std::vector<std::string> StaffQueryNumbers(const std::string& message) {
  if (MessageType(message) != "MFQ^M02") return {};
  std::vector<std::string> numbers;
  for (const std::string& who : SplitOn(At(FirstSegment(message, "QRD"), 8), '~')) {
    std::string id = ER7Unescape(SplitOn(who, '^')[0]);
    id = id.substr(0, id.find('='));
    if (!id.empty()) numbers.push_back(id);
  }
  return numbers;
}

}  // namespace

std::string ZDLMessage(const TZDLFields& zdl) {
  std::vector<std::string> fields(44);
  fields[1] = zdl.PracticeName;
  fields[2] = zdl.PracticeID;
  fields[10] = zdl.Doctors;
  fields[42] = zdl.UnicodeAware;
  fields[43] = zdl.UnicodeDetectionDisabled;
  std::string segment = "ZDL";
  for (std::size_t index = 1; index < fields.size(); ++index) segment += "|" + fields[index];
  return "MSH|^~\\&|SRV|FAC||C|20260101||MFN^M01|Z1|P|2.3.1\r" + segment + "\r";
}

TPracticeServer::TPracticeServer(TPracticeSetup setup)
    : FSetup(std::move(setup)), FDrugs(std::make_unique<TFakeDrugServer>()) {
  FTables["Order Codes"] = DemoOrderCodes();
  FHL7Tables = DemoHL7Tables();
  LoadDemoDrugs(*FDrugs);
  FHttp.OnRequest("POST", "/hl7/admin",
                  [this](const THttpRequest& request) { return Admin(request); });
  FHttp.OnRequest("POST", "/hl7/", [this](const THttpRequest& request) { return HL7(request); });
}

TPracticeServer::~TPracticeServer() { FHttp.Stop(); }

std::string TPracticeServer::ZDL() const {
  std::string doctors;
  for (const TPracticeUser& user : FSetup.Users) {
    if (!doctors.empty()) doctors += "~";
    doctors += user.ProviderNumber + "^" + user.Family + "^" + user.Given;
  }
  return ZDLMessage({FSetup.PracticeName, FSetup.PracticeID, doctors, "", ""});
}

std::string TPracticeServer::StaffRecord(const TPracticeUser& user) const {
  const TPracticeOffice& office = FSetup.Office;
  std::vector<std::string> fields(12);
  fields[1] = user.ProviderNumber;
  fields[2] = user.ProviderNumber + "^^^AUSHICPR^UPIN";
  if (!user.PrescriberNumber.empty()) fields[2] += "~" + user.PrescriberNumber + "^^^AUSHIC^PRES";
  fields[3] = ER7Escape(user.Family) + "^" + ER7Escape(user.Given) + "^^^Dr^" +
              ER7Escape(user.Degree);
  fields[10] = "^WPN^PH^^^^" + ER7Escape(office.Phone);
  fields[11] = ER7Escape(office.Street) + "^" + ER7Escape(FSetup.PracticeName) + "^" +
               ER7Escape(office.Suburb) + "^" + ER7Escape(office.State) + "^" +
               ER7Escape(office.Postcode) + "^AUS^O";
  std::string segment = "STF";
  for (std::size_t index = 1; index < fields.size(); ++index) segment += "|" + fields[index];
  return segment + "\r";
}

void TPracticeServer::Acknowledge(TAcknowledgement answer, std::string errorText,
                                  std::string onlyContaining) {
  std::lock_guard<std::mutex> guard(FLock);
  FAnswer = answer;
  FErrorText = std::move(errorText);
  FOnlyContaining = std::move(onlyContaining);
}

void TPracticeServer::SetUpgradeAnswer(TUpgradeAnswer answer, std::string failureText) {
  std::lock_guard<std::mutex> guard(FLock);
  FUpgrade = answer;
  FUpgradeFailure = failureText.empty() ? "Upgrade service unavailable" : std::move(failureText);
}

void TPracticeServer::SetTable(const std::string& name, TRepositoryTable table) {
  std::lock_guard<std::mutex> guard(FLock);
  FTables[name] = std::move(table);
}

void TPracticeServer::SetHL7Table(int number, std::vector<std::vector<std::string>> rows) {
  std::lock_guard<std::mutex> guard(FLock);
  FHL7Tables[number] = std::move(rows);
}

std::vector<TReceivedMessage> TPracticeServer::Messages(const std::string& typePrefix) const {
  std::lock_guard<std::mutex> guard(FLock);
  std::vector<TReceivedMessage> found;
  for (const TReceivedMessage& message : FMessages)
    if (message.Type.compare(0, typePrefix.size(), typePrefix) == 0) found.push_back(message);
  return found;
}

bool TPracticeServer::WaitForMessages(const std::string& typePrefix, std::size_t count,
                                      std::chrono::milliseconds timeout) const {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (Messages(typePrefix).size() < count) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::optional<std::string> TPracticeServer::Exchange(const std::string& target,
                                                     const std::string& body) const {
  TScopedFd fd = ConnectLoopback(Port());
  if (!SendAll(fd.Get(), "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
                             body))
    throw std::runtime_error("The practice server closed the connection");
  const std::string reply = RecvAll(fd.Get(), std::chrono::seconds(10));
  if (reply.empty()) return std::nullopt;
  const std::size_t head = reply.find("\r\n\r\n");
  if (head == std::string::npos || reply.rfind("HTTP/1.1 ", 0) != 0)
    throw std::runtime_error("The practice server's reply is not HTTP: " + reply.substr(0, 80));
  return reply.substr(head + 4);
}

std::vector<std::string> TPracticeServer::Calls() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FCalls;
}

void TPracticeServer::Record(std::string call) {
  std::lock_guard<std::mutex> guard(FLock);
  FCalls.push_back(std::move(call));
}

THttpReply TPracticeServer::Admin(const THttpRequest& request) {
  const std::size_t at = request.Target.find("METHOD=");
  std::string method = at == std::string::npos ? std::string() : request.Target.substr(at + 7);
  method = method.substr(0, method.find('&'));
  Record("ADMIN " + method);
  if (method == "SERVER_ZDL_MESSAGE") return THttpReply::Text(200, "OK", ZDL(), kTextType);
  return THttpReply::Text(200, "OK", "OK", kTextType);
}

THttpReply TPracticeServer::HL7(const THttpRequest& request) {
  const std::string& message = request.Body;
  const std::string type = MessageType(message);
  const std::vector<std::string> spr = FirstSegment(message, "SPR");
  if (const std::vector<std::string> vtq = FirstSegment(message, "VTQ");
      SplitOn(At(vtq, 3), '^')[0] == "HL7_MASTER_TABLE") {
    const std::string table = SplitOn(At(vtq, 4), '^')[0];
    const bool number = !table.empty() && table.find_first_not_of("0123456789") == std::string::npos;
    return THttpReply::Text(200, "OK", HL7Table(message, number ? std::stoi(table) : -1),
                            kTextType);
  }
  if (!FirstSegment(message, "VTQ").empty() || At(spr, 1) == "REST_VIA_HL7") {
    const std::vector<std::string> vtq = FirstSegment(message, "VTQ");
    Record("DRUGS " + (vtq.empty() ? std::string("REST_VIA_HL7") : SplitOn(At(vtq, 3), '^')[0]));
    const std::optional<std::string> answer = FDrugs->Respond(message);
    if (!answer) {
      THttpReply silent;
      silent.SilentClose = true;
      return silent;
    }
    return THttpReply::Text(200, "OK", *answer, kTextType);
  }
  if (At(spr, 1) == "DATA_REPOSITORY")
    return THttpReply::Text(200, "OK", Repository(message), kTextType);
  if (At(spr, 1) == "CLIENTS") return THttpReply::Text(200, "OK", Upgrade(message), kTextType);
  if (const std::vector<std::string> numbers = StaffQueryNumbers(message); !numbers.empty())
    return THttpReply::Text(200, "OK", Staff(message, numbers), kTextType);
  if (!spr.empty()) {
    // Any other stored procedure (the user messages, look-ups): an empty result, not a message.
    Record("QUERY " + At(spr, 1) + " " + SplitOn(At(spr, 3), '^')[0]);
    return THttpReply::Text(200, "OK", ReplyHead(ER7Field(message, "MSH", 10)), kTextType);
  }

  const std::string control = ER7Field(message, "MSH", 10);
  TAcknowledgement answer;
  std::string errorText;
  {
    std::lock_guard<std::mutex> guard(FLock);
    FCalls.push_back("MESSAGE " + type);
    FMessages.push_back({type, control, message});
    const bool chosen =
        FOnlyContaining.empty() || message.find(FOnlyContaining) != std::string::npos;
    answer = chosen ? FAnswer : TAcknowledgement::Accept;
    errorText = FErrorText;
  }
  if (answer == TAcknowledgement::Silent) {
    THttpReply silent;
    silent.SilentClose = true;
    return silent;
  }
  return THttpReply::Text(
      200, "OK",
      SealedAckText(control, answer == TAcknowledgement::Accept ? "AA" : "AE", errorText),
      kTextType);
}

std::string TPracticeServer::Repository(const std::string& message) {
  const std::string control = ER7Field(message, "MSH", 10);
  const std::vector<std::string> spr = FirstSegment(message, "SPR");
  const std::string procedure = SplitOn(At(spr, 3), '^')[0];
  const std::string tableName = SPRParameter(spr, "TableName");
  Record("REPOSITORY " + procedure + (tableName.empty() ? "" : " " + tableName));
  std::lock_guard<std::mutex> guard(FLock);
  const std::string& identifier = FSetup.RepositoryIdentifier;
  if (procedure == "RETRIEVE_TABLE_META_DATA") {
    std::string rows;
    for (const auto& [name, table] : FTables)
      rows += RowText({name, table.Pointer, std::to_string(table.Rows.size()),
                       table.FullText ? "True" : "False", TableGuid(name)});
    return ReplyHead(control, identifier) + rows;
  }
  if (procedure == "DATA_UPDATE") {
    const auto found = FTables.find(tableName);
    if (found == FTables.end())
      return ErrorReply(control, "Unknown data repository table " + tableName);
    const TRepositoryTable& table = found->second;
    std::string reply = ReplyHead(control, identifier) + "QAK|R" + control + "$" +
                        (table.FullText ? "True" : "False") + "$" + TableGuid(tableName) +
                        "|OK\r";
    // A client holding the current pointer gets no rows, only the pointer again.
    if (SPRParameter(spr, "DSC") != table.Pointer) {
      std::string columns = "Key^ST~DeleteDate^TS";
      for (const std::string& column : table.Columns) columns += "~" + column;
      reply += "RDF|" + std::to_string(table.Columns.size() + 2) + "|" + columns + "\r";
      for (const std::vector<std::string>& row : table.Rows) reply += RowText(row);
    }
    return reply + "DSC|" + table.Pointer + "\r";
  }
  // The user codes and the repository's name: nothing to take or to rename.
  return ReplyHead(control, identifier);
}

std::string TPracticeServer::Staff(const std::string& message,
                                   const std::vector<std::string>& numbers) {
  const std::string control = ER7Field(message, "MSH", 10);
  std::string asked;
  for (const std::string& number : numbers) asked += (asked.empty() ? "" : " ") + number;
  Record("STAFF " + asked);
  std::string reply = "MSH|^~\\&|Tolvane|Server|Halyard|Clinic|20260101120000||MFR^M02|R" +
                      control + "|P|2.3.1\rMSA|AA|" + control + "\r";
  // Each known user asked for, once; a number no user has finds nothing.
  for (const TPracticeUser& user : FSetup.Users)
    for (const std::string& number : numbers)
      if (number == user.ProviderNumber) {
        reply += StaffRecord(user);
        break;
      }
  return reply;
}

std::string TPracticeServer::HL7Table(const std::string& message, int number) {
  Record("TABLE " + std::to_string(number));
  const std::string tag = SplitOn(At(FirstSegment(message, "VTQ"), 1), '^')[0];
  std::string reply = "MSH|^~\\&|Tolvane|Server|Halyard|Clinic|20260101120000||TBR^R08|R" +
                      ER7Field(message, "MSH", 10) + "|P|2.3.1\rMSA|AA|" +
                      ER7Field(message, "MSH", 10) + "\rQAK|" + tag + "|OK\r";
  std::lock_guard<std::mutex> guard(FLock);
  const auto found = FHL7Tables.find(number);
  // A table the server does not hold has no rows, which the client reports as not retrieved.
  if (found == FHL7Tables.end()) return reply;
  for (const std::vector<std::string>& row : found->second) reply += RowText(row);
  return reply;
}

std::string TPracticeServer::Upgrade(const std::string& message) {
  const std::string control = ER7Field(message, "MSH", 10);
  const std::string client = SPRParameter(FirstSegment(message, "SPR"), "ClientName");
  Record("UPGRADE " + client);
  std::lock_guard<std::mutex> guard(FLock);
  if (FUpgrade == TUpgradeAnswer::Failure) return ErrorReply(control, FUpgradeFailure);
  // No release: the client's own row with no version.
  static const char* const kColumns[] = {
      "ClientName", "FileMD5Hash", "URL", "OriginalPath", "Description", "FileTimestamp",
      "RawVersionString", "TargetPlatform", "Filename", "TryServerConnection", "FileSHA256Hash",
      "PackageDescription", "PackagedFile", "BuildProfile", "TargetEnvironment",
      "PreferServerConnection", "Spare"};
  std::string columns;
  for (const char* column : kColumns) columns += std::string(columns.empty() ? "" : "~") + column + "^ST";
  std::vector<std::string> row(std::size(kColumns));
  row[0] = client;
  return ReplyHead(control) + "RDF|" + std::to_string(std::size(kColumns)) + "|" + columns + "\r" +
         RowText(row);
}

TRepositoryTable TPracticeServer::DemoOrderCodes() {
  // Values after key and delete date: text, second value, (unused), preparation, (unused), the
  // primary coding system and the alternate one, then the codes in the coding systems' columns
  // (SCT, SCT_AU, SCTValueDomain, LN, AUSPATH).
  TRepositoryTable table;
  table.Columns = {"Text^ST",   "Group^ST", "Spare1^ST", "Preparation^ST", "Spare2^ST",
                   "Primary^ST", "Alternate^ST", "SCT^ST",  "SCT_AU^ST",  "SCTValueDomain^ST",
                   "LN^ST",     "AUSPATH^ST"};
  const auto row = [](int key, const char* text, const char* group, const char* preparation,
                      const char* loinc, const char* auspath) {
    return std::vector<std::string>{std::to_string(key), "", text, group, "", preparation, "",
                                    "AUSPATH", "LN", "", "", "", loinc, auspath};
  };
  table.Rows = {row(1, "Full blood count", "Haematology", "", "58410-2", "FBE"),
                row(2, "Urea, electrolytes, creatinine", "Biochemistry", "", "24326-1", "UEC"),
                row(3, "Liver function tests", "Biochemistry", "", "24325-3", "LFT"),
                row(4, "Thyroid stimulating hormone", "Biochemistry", "", "3016-3", "TSH"),
                row(5, "Glycated haemoglobin", "Biochemistry", "Fasting not needed", "4548-4",
                    "HBA1C"),
                row(6, "Chest X-ray", "Imaging", "", "36643-5", "CXR")};
  table.Pointer = std::to_string(table.Rows.size());
  return table;
}

std::map<int, std::vector<std::vector<std::string>>> TPracticeServer::DemoHL7Tables() {
  return {
      {1, {{"F", "Female", "HL70001"}, {"M", "Male", "HL70001"}, {"U", "Unknown", "HL70001"}}},
      {2,
       {{"S", "Single", "HL70002"}, {"M", "Married", "HL70002"}, {"W", "Widowed", "HL70002"}}},
      {162,
       {{"PO", "Oral", "HL70162"},
        {"SL", "Sublingual", "HL70162"},
        {"TOP", "Topical", "HL70162"},
        {"IM", "Intramuscular", "HL70162"},
        {"SC", "Subcutaneous", "HL70162"}}},
      {190,
       {{"H", "Home", "HL70190"},
        {"M", "Mailing", "HL70190"},
        {"O", "Office", "HL70190"},
        {"C", "Current or temporary", "HL70190"}}},
      {399, {{"AUS", "Australia", "HL70399"}, {"NZL", "New Zealand", "HL70399"}}},
  };
}

namespace {

// The demo item's two packs of product P100 (tablets: no unit volume, the count is the pack's).
constexpr const char* kDemoPack30 =
    R"({"ID":61,"PrescribableId":51,"Description":"Testoprofen 200 mg tablets","TermType":"TPUU",)"
    R"("ActiveAmount":"200","ActiveUnits":"mg","Form":"tablet","PrescribingStatus":"PBS",)"
    R"("UnitsPerPack":30,"NumberOfPacks":1,"NumberRepeats":1,"MaximumRepeats":5,)"
    R"("Composition":"testoprofen 200 mg",)"
    R"("Mappings":[{"SourceId":61,"SourceType":1,"CodeType":"PK","CodedValue":"P100:F1:K1"}]})";
constexpr const char* kDemoPack60 =
    R"({"ID":62,"PrescribableId":51,"Description":"Testoprofen 200 mg tablets 60",)"
    R"("TermType":"TPUU","ActiveAmount":"200","ActiveUnits":"mg","Form":"tablet",)"
    R"("PrescribingStatus":"PBS","UnitsPerPack":60,"NumberOfPacks":1,"NumberRepeats":2,)"
    R"("MaximumRepeats":5,"Composition":"testoprofen 200 mg",)"
    R"("Mappings":[{"SourceId":62,"SourceType":1,"CodeType":"PK","CodedValue":"P100:F1:K2"}]})";

}  // namespace

const char* TPracticeServer::DemoPrescribableItemJSON() {
  static const std::string json =
      std::string(R"({"Id":51,"Description":"Testoprofen","TermType":"TPUU","Packs":[)") +
      kDemoPack30 + "," + kDemoPack60 + "]}";
  return json.c_str();
}

const char* TPracticeServer::DemoCurrentMedicationJSON() {
  return R"({"Description":"Alphaprin 100 mg tablets","TermType":"PK","Mappings":)"
         R"([{"SourceId":1,"SourceType":1,"CodeType":"PK","CodedValue":"A200:1:1"}]})";
}

void TPracticeServer::LoadDemoDrugs(TFakeDrugServer& drugs) {
  for (const char* typed : {"testoprofen", "Testoprofen", "testo", "Testo"})
    drugs.SetRestReply(std::string("prescribable/lookup/search?Concept=") + typed +
                           "&searchType=any",
                       R"({"PrescribableItems":[{"Id":51,"Description":"Testoprofen"}]})");
  drugs.SetRestReply("prescribable/lookup/prescribable?id=51&fetchAll=true",
                     DemoPrescribableItemJSON());
  drugs.SetRestReply("prescribable/lookup/prescribable/mtp?Id=51",
                     R"({"MedicinalAndTradeProducts":[{"Id":52,"Description":"Testoprofen"}]})");
  // The current medication as the EHR form's list finds it: a search of product packs, then the
  // chosen pack by its key.
  const std::string current = DemoCurrentMedicationJSON();
  const std::string name = "alphaprin";
  for (std::size_t length = 3; length <= name.size(); ++length) {
    std::string typed = name.substr(0, length);
    drugs.SetRestReply("prescribable/lookup/search/productpacks?Concept=" + typed,
                       R"({"Packs":[)" + current + "]}");
    typed[0] = 'A';
    drugs.SetRestReply("prescribable/lookup/search/productpacks?Concept=" + typed,
                       R"({"Packs":[)" + current + "]}");
  }
  drugs.SetRestReply("prescribable/lookup/pack?PK=A200:1:1", current);
  // The prescribed packs by their keys, as the current medications' list reads them back.
  drugs.SetRestReply("prescribable/lookup/pack?PK=P100:F1:K1", kDemoPack30);
  drugs.SetRestReply("prescribable/lookup/pack?PK=P100:F1:K2", kDemoPack60);
  drugs.AddInteraction("A200", "P100",
                "RDT|MIMS_INTERACTION_DETAILS|A200|P100|may raise testoprofen levels|Likely|L1|"
                "Severe|3|<p>Made-up reference</p>|<b>Watch for stomach upset</b>|G1|G2|alphaprin|"
                "testoprofen\r"
                "RDT|MIMS_INTERACTION_ACTIONS|A200|P100|A1|Review the dose|G1|G2\r");
}

}  // namespace halyard::testnet
