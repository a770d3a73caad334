// The loopback practice server.
#include "support/net/PracticeServer.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <utility>

#include "platform/AtomicFile.h"
#include "platform/SetAsideFiles.h"
#include "support/net/Loopback.h"
#include "support/net/PracticeCaptureForm.h"
#include "support/net/SealedAckPeer.h"

namespace halyard::testnet {
namespace {

constexpr const char* kTextType = "text/plain; charset=utf-8";

// Returns at least one part, so callers may take [0] without a check: an empty text gives one
// empty part, and "a||b" split on the bar gives "a", "" and "b". A separator at the end adds an
// empty last part, which keeps field positions true.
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
    // Empty lines are dropped, so a CR LF pair ends one segment and does not add an empty one
    // after it.
    if (end > start) lines.push_back(message.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The first segment of that name, split into fields (field 0 the name); empty when absent.
std::vector<std::string> FirstSegment(const std::string& message, const std::string& name) {
  // The bar is part of the comparison, so that "PID" does not match a longer segment name starting
  // with the same letters. A line that is the bare name without a bar is not found.
  for (const std::string& line : Segments(message))
    if (line.compare(0, name.size() + 1, name + "|") == 0) return SplitOn(line, '|');
  return {};
}

// HL7 senders may leave off trailing empty fields, so an index past the end reads as an empty
// field. The readers below rely on this and do not check sizes.
std::string At(const std::vector<std::string>& fields, std::size_t index) {
  return index < fields.size() ? fields[index] : std::string();
}

// MSH-9 with its components: MSH's fields counted from the separator, so index 8 here.
std::string MessageType(const std::string& message) {
  return At(FirstSegment(message, "MSH"), 8);
}

// The value of the SPR parameter `name` ("name^value" items of SPR-4 separated by "~").
std::string SPRParameter(const std::vector<std::string>& spr, const std::string& name) {
  // The text is split before it is unescaped, so an escaped separator inside a value stays in the
  // value. "TableName^Order Codes~DSC^6" gives "6" for DSC; a parameter that is not there and one
  // without a value both give an empty text.
  for (const std::string& item : SplitOn(At(spr, 4), '~')) {
    const std::vector<std::string> parts = SplitOn(item, '^');
    if (ER7Unescape(At(parts, 0)) == name) return ER7Unescape(At(parts, 1));
  }
  return {};
}

// The control id of the request is echoed in MSA-2 and, with an R before it, becomes the reply's
// own. The identifier lands in MSH-14, where Repository() puts the repository's. The time is a
// constant, so equal requests get equal heads.
std::string ReplyHead(const std::string& controlID, const std::string& identifier = {}) {
  return "MSH|^~\\&|Tolvane|Server|Halyard|Clinic|20260101120000||SPR^Z22|R" + controlID +
         "|P|2.3.1||" + identifier + "\rMSA|AA|" + controlID + "\r";
}

// Answers AE with the text twice, in MSA-3 and inside the ERR segment's component. It is escaped
// in both places, since it can carry a name taken from the request, as in Repository() and
// Rights().
std::string ErrorReply(const std::string& controlID, const std::string& text) {
  return "MSH|^~\\&|Tolvane|Server|Halyard|Clinic|20260101120000||ACK|R" + controlID +
         "|P|2.3.1\rMSA|AE|" + controlID + "|" + ER7Escape(text) + "\rERR|^^^207&" + ER7Escape(text) +
         "\r";
}

// Each value is escaped, so a bar or caret in it cannot shift the columns. {"1", "", "FBE"}
// becomes "RDT|1||FBE" and a CR. The caller gives as many values as its RDF segment declares.
std::string RowText(const std::vector<std::string>& values) {
  std::string row = "RDT";
  for (const std::string& value : values) row += "|" + ER7Escape(value);
  return row + "\r";
}

// Made from the name alone, so the table list and a table's own update answer in Repository() name
// the same identifier without storing one.
std::string TableGuid(const std::string& name) { return "GUID-" + name; }

// The provider numbers a staff master-file query asks for: the ID of each repetition of QRD-8
// ("0487654A", or "0487654A=UPIN" as the list query writes them). Empty for any other query.
std::vector<std::string> StaffQueryNumbers(const std::string& message) {
  if (MessageType(message) != "MFQ^M02") return {};
  std::vector<std::string> numbers;
  for (const std::string& who : SplitOn(At(FirstSegment(message, "QRD"), 8), '~')) {
    std::string id = ER7Unescape(SplitOn(who, '^')[0]);
    id = id.substr(0, id.find('='));
    // A query with an empty QRD-8 still splits into one empty repetition, which must not count as
    // a number: HL7() takes an empty list as a sign to try StaffQueryName() next.
    if (!id.empty()) numbers.push_back(id);
  }
  return numbers;
}

std::string FoldedCase(std::string text) {
  // The cast matters because toupper is undefined for a negative char, which a byte above 127 can
  // be. Bytes are folded one at a time, so the length stays the same.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// `text` starts with `typed`, without regard to case; an empty `typed` matches anything.
bool StartsLike(const std::string& text, const std::string& typed) {
  // rfind with position 0 looks at the start of the text and nowhere else: "cit" matches
  // "Citizen", "tiz" does not.
  return FoldedCase(text).rfind(FoldedCase(typed), 0) == 0;
}

// The family and given name a staff query by name asks for (QRD-8 with no ID and no query name
// in QRD-10); nullopt for any other query.
std::optional<std::pair<std::string, std::string>> StaffQueryName(const std::string& message) {
  if (MessageType(message) != "MFQ^M02") return std::nullopt;
  const std::vector<std::string> qrd = FirstSegment(message, "QRD");
  if (!At(qrd, 10).empty()) return std::nullopt;
  const std::vector<std::string> who = SplitOn(SplitOn(At(qrd, 8), '~')[0], '^');
  // An ID means the query is by number, and without a family name there is nothing to search by.
  // "^Cit^J" passes and gives "Cit" and "J"; the given name may be empty, which StartsLike() then
  // takes as a match for anyone.
  if (!At(who, 0).empty() || At(who, 1).empty()) return std::nullopt;
  return std::make_pair(ER7Unescape(At(who, 1)), ER7Unescape(At(who, 2)));
}

// The value of the VTQ selection criterion `name` (VTQ-5 repetitions "name^operator^value").
std::string VTQCriterion(const std::vector<std::string>& vtq, const std::string& name) {
  for (const std::string& item : SplitOn(At(vtq, 5), '~')) {
    const std::vector<std::string> parts = SplitOn(item, '^');
    // The name found in the message is folded to upper case but the one asked for is not, so
    // callers must pass it in upper case. In "surname^EQ^cit" the value is the third component,
    // "cit".
    if (FoldedCase(ER7Unescape(At(parts, 0))) == name) return ER7Unescape(At(parts, 2));
  }
  return {};
}

// The head of a tabular answer to a virtual-table query: its control id acknowledged and its
// query tag (VTQ-1) echoed.
std::string TableReplyHead(const std::string& message) {
  const std::string control = ER7Field(message, "MSH", 10);
  const std::string tag = SplitOn(At(FirstSegment(message, "VTQ"), 1), '^')[0];
  return "MSH|^~\\&|Tolvane|Server|Halyard|Clinic|20260101120000||TBR^R08|R" + control +
         "|P|2.3.1\rMSA|AA|" + control + "\rQAK|" + tag + "|OK\r";
}

}  // namespace

std::vector<int> DoctorRights() {
  // Results (post, view own and all, restricted too, mark reviewed), the client's configuration,
  // provisional and medical reports, staff look-ups, the drug database, prescribing, specific
  // reports and orders.
  return {kRightPostResults, 1, 2, 3, 4, 5, 6, 8, 9, 12, kRightViewMIMS, kRightPrescribe, 25, 26};
}

std::vector<int> NonPrescriberRights() {
  // Derived from the doctor's list, so a right added there is held here too and the two kinds of
  // user keep differing by the right to prescribe alone.
  std::vector<int> rights = DoctorRights();
  std::erase(rights, kRightPrescribe);
  return rights;
}

std::string UserLevelText(const std::vector<int>& capabilities) {
  // Gathers the rights as bits of one 64-bit number; a number outside 0 to 63 is passed over, as a
  // shift by it would be undefined. Rights 1 and 8 give the mask $102 and the text
  // "v1=258;v2=41,$02,$01". v1 holds the lowest 31 bits, while the byte list after v2 holds the
  // whole mask, lowest byte first.
  std::uint64_t mask = 0;
  for (int bit : capabilities)
    if (bit >= 0 && bit < 64) mask |= std::uint64_t{1} << bit;
  std::string text = "v1=" + std::to_string(mask & 0x7FFFFFFFu) + ";v2=41";
  // The byte list ends at the highest byte that is not zero, but zero bytes below it are written
  // to keep positions: rights 1 and 16 give ",$02,$00,$01". With no rights, last stays 0 and one
  // ",$00" is written.
  int last = 0;
  for (int byte = 0; byte < 8; ++byte)
    if ((mask >> (8 * byte)) & 0xFFu) last = byte;
  for (int byte = 0; byte <= last; ++byte) {
    char hex[8];
    std::snprintf(hex, sizeof hex, ",$%02X", static_cast<unsigned>((mask >> (8 * byte)) & 0xFFu));
    text += hex;
  }
  return text;
}

std::string ZDLMessage(const TZDLFields& zdl) {
  // The index is the ZDL field number, so 44 entries reach field 43 and entry 0 is never written.
  // Fields left empty still get their bar, which keeps fields 10, 42 and 43 in place.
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
  // The tables and drugs are filled before the handlers that read them are registered below, so
  // this needs no lock. SetTable() and SetHL7Table() can replace any of these later.
  FTables["Order Codes"] = DemoOrderCodes();
  FTables["PrintCaptureFFD"] = DemoPrintCaptureForms();
  FHL7Tables = DemoHL7Tables();
  LoadDemoDrugs(*FDrugs);
  LoadDemoDrugPrefixes(*FDrugs);
  FHttp.OnRequest("GET", "/rest/template/byname",
                  [this](const THttpRequest& request) { return Template(request); });
  FHttp.OnRequest("POST", "/hl7/admin",
                  [this](const THttpRequest& request) { return Admin(request); });
  FHttp.OnRequest("POST", "/hl7/", [this](const THttpRequest& request) { return HL7(request); });
}

// The handlers hold this, so the HTTP server is stopped while the tables, the messages and the
// lock they use still exist.
TPracticeServer::~TPracticeServer() { FHttp.Stop(); }

std::string TPracticeServer::ZDL() const {
  std::string doctors;
  for (const TPracticeUser& user : FSetup.Users) {
    // The users become repetitions of one field, number^family^given, with "~" between them and
    // none before the first. A practice without users gives an empty field.
    if (!doctors.empty()) doctors += "~";
    doctors += user.ProviderNumber + "^" + user.Family + "^" + user.Given;
  }
  return ZDLMessage({FSetup.PracticeName, FSetup.PracticeID, doctors, "", ""});
}

std::string TPracticeServer::StaffRecord(const TPracticeAddressee& addressee) const {
  return StaffRecordAt(addressee.Provider, {addressee.PracticeName, addressee.Office});
}

std::string TPracticeServer::StaffRecord(const TPracticeUser& user) const {
  return StaffRecordAt(user, {FSetup.PracticeName, FSetup.Office});
}

// Builds the STF segment for both overloads above: a user of the practice gets the practice's name
// and office, an addressee those of their own practice. Free text is escaped as it is put in,
// while the carets and tildes that part components and repetitions are added unescaped around it.
std::string TPracticeServer::StaffRecordAt(const TPracticeUser& user, const TOfficeOf& at) const {
  const TPracticeOffice& office = at.Office;
  std::vector<std::string> fields(19);
  fields[1] = user.ProviderNumber;
  fields[2] = user.ProviderNumber + "^^^AUSHICPR^UPIN";
  // The prescriber number is a second repetition of STF-2, written only when the user has one, so
  // that a reader does not meet an empty identifier of type PRES.
  if (!user.PrescriberNumber.empty()) fields[2] += "~" + user.PrescriberNumber + "^^^AUSHIC^PRES";
  fields[3] = ER7Escape(user.Family) + "^" + ER7Escape(user.Given) + "^^^Dr^" +
              ER7Escape(user.Degree);
  // Active, and routable: messages can be sent to the provider.
  fields[7] = "A";
  fields[9] = "1^^QD_ROUTABLE";
  fields[10] = "^WPN^PH^^^^" + ER7Escape(office.Phone);
  // STF-11 carries the practice's name as the second component of the address, between the street
  // and the suburb.
  fields[11] = ER7Escape(office.Street) + "^" + ER7Escape(at.PracticeName) + "^" +
               ER7Escape(office.Suburb) + "^" + ER7Escape(office.State) + "^" +
               ER7Escape(office.Postcode) + "^AUS^O";
  fields[18] = ER7Escape(user.JobTitle);
  std::string segment = "STF";
  for (std::size_t index = 1; index < fields.size(); ++index) segment += "|" + fields[index];
  return segment + "\r";
}

// The three settings change together under the lock, so a message being answered sees either the
// old set or the new one. They hold until the next call. A message without the onlyContaining text
// is accepted whatever the answer is; an empty text applies the answer to every message that
// reaches the general acknowledgement in HL7().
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
  // The text is used when the answer is Failure; an empty one is replaced here, so that the error
  // reply has something to say.
  FUpgradeFailure = failureText.empty() ? "Upgrade service unavailable" : std::move(failureText);
}

void TPracticeServer::SetTable(const std::string& name, TRepositoryTable table) {
  std::lock_guard<std::mutex> guard(FLock);
  // Replaces the whole table, or adds it. A client that already holds the table's Pointer is sent
  // no rows, so changed rows need a changed Pointer to be fetched again.
  FTables[name] = std::move(table);
}

void TPracticeServer::SetHL7Table(int number, std::vector<std::vector<std::string>> rows) {
  std::lock_guard<std::mutex> guard(FLock);
  FHL7Tables[number] = std::move(rows);
}

void TPracticeServer::KeepEarlierMessages(const std::vector<TReceivedMessage>& earlier) {
  std::lock_guard<std::mutex> guard(FLock);
  // Put in front, since the history readers walk FMessages from its end and take the last entry as
  // the latest. Messages received before this call stay the newer ones.
  FMessages.insert(FMessages.begin(), earlier.begin(), earlier.end());
}

// Writes each record as a line of type, control id and byte count, then the text and a line feed.
// The count lets a text hold line feeds and tabs itself: type ACK, id 7 and text "AB" take 11
// bytes, "ACK\t7\t2\nAB\n". ReadRecordsText() is its inverse.
std::string TPracticeServer::RecordsText(const std::vector<TReceivedMessage>& messages) {
  std::string text;
  for (const TReceivedMessage& message : messages)
    text += message.Type + "\t" + message.ControlID + "\t" + std::to_string(message.Text.size()) +
            "\n" + message.Text + "\n";
  return text;
}

std::vector<TReceivedMessage> TPracticeServer::ReadRecordsText(const std::string& text) {
  std::size_t readTo = 0;
  return ReadRecordsText(text, readTo);
}

// Reads records until the text ends or one is not whole, and returns those before it. readTo is
// the offset just after the last whole record, so a caller knows by comparing it with the size
// whether anything was left unread. The 11-byte record of RecordsText()'s form moves it from 0 to
// 11.
std::vector<TReceivedMessage> TPracticeServer::ReadRecordsText(const std::string& text,
                                                               std::size_t& readTo) {
  std::vector<TReceivedMessage> messages;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t lineEnd = text.find('\n', at);
    if (lineEnd == std::string::npos) break;
    const std::vector<std::string> head = SplitOn(text.substr(at, lineEnd - at), '\t');
    // The count must be plain digits, at most nine: stoul would throw on other text, accept a
    // sign, or overflow on a long number.
    if (head.size() != 3 || head[2].empty() ||
        head[2].find_first_not_of("0123456789") != std::string::npos || head[2].size() > 9)
      break;
    const std::size_t length = std::stoul(head[2]);
    const std::size_t start = lineEnd + 1;
    // The count is compared with what is left rather than added to start first. The text must also
    // be followed by its line feed, so a record cut short at the end of a file is not taken as
    // whole. start is at most the size, as lineEnd lies inside the text, so the subtraction cannot
    // wrap.
    if (length > text.size() - start || start + length >= text.size() ||
        text[start + length] != '\n')
      break;
    messages.push_back({head[0], head[1], text.substr(start, length)});
    at = start + length + 1;
  }
  readTo = at;
  return messages;
}

// Loads the kept messages at the start of a run and leaves the file holding exactly those
// returned. keptAs stays empty unless part of the file could not be read; then it takes the name
// SetAsideFile() gives.
std::vector<TReceivedMessage> TPracticeServer::TakeRecordsFile(const std::string& fileName,
                                                               std::string& keptAs) {
  keptAs.clear();
  std::error_code missing;
  // The error_code overload does not throw: a path that cannot be looked at counts as one that is
  // not there, and nothing is written.
  if (!std::filesystem::exists(fileName, missing)) return {};
  std::string kept;
  {
    // Binary, because the byte counts in the records would not fit a text whose line ends were
    // translated. The block closes the file before it is set aside and written anew.
    std::ifstream in(fileName, std::ios::binary);
    kept.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::size_t readTo = 0;
  std::vector<TReceivedMessage> messages = ReadRecordsText(kept, readTo);
  // Must come before the rewrite below, which keeps whole records only: the unread rest would
  // otherwise be lost.
  if (readTo < kept.size()) keptAs = SetAsideFile(fileName);
  WriteFileAtomically(fileName, RecordsText(messages));
  return messages;
}

std::vector<TReceivedMessage> TPracticeServer::Messages(const std::string& typePrefix) const {
  // Returns copies made under the lock, so a test can look at them while further messages arrive.
  // An empty prefix finds every message, and "ORM" finds "ORM^O01".
  std::lock_guard<std::mutex> guard(FLock);
  std::vector<TReceivedMessage> found;
  for (const TReceivedMessage& message : FMessages)
    if (message.Type.compare(0, typePrefix.size(), typePrefix) == 0) found.push_back(message);
  return found;
}

bool TPracticeServer::WaitForMessages(const std::string& typePrefix, std::size_t count,
                                      std::chrono::milliseconds timeout) const {
  const auto until = std::chrono::steady_clock::now() + timeout;
  // Messages() takes and releases the lock in each round, so the handlers can add messages between
  // two looks. The count is tested before the time, so messages that are already there satisfy
  // even a timeout of zero.
  while (Messages(typePrefix).size() < count) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Sends one request to this server over a real socket and returns the body of its answer. A
// connection closed without a byte gives nullopt, which is how a silent answer looks to the
// caller; a failed send or a reply that is not HTTP/1.1 throws. The status is not looked at: the
// body of a 404 comes back like that of a 200.
std::optional<std::string> TPracticeServer::Exchange(const std::string& target,
                                                     const std::string& body,
                                                     const std::string& method) const {
  TScopedFd fd = ConnectLoopback(Port());
  // "Connection: close" asks for the connection to end with the answer, as RecvAll() has no length
  // to stop at and the reply's own Content-Length is not read here.
  if (!SendAll(fd.Get(), method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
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

// Takes FLock, which is not recursive, so a handler calls this before it locks for itself. Code
// that already holds the lock adds to FCalls directly, as PatientHistory() and ScriptHistory() do.
void TPracticeServer::Record(std::string call) {
  std::lock_guard<std::mutex> guard(FLock);
  FCalls.push_back(std::move(call));
}

THttpReply TPracticeServer::Admin(const THttpRequest& request) {
  const std::size_t at = request.Target.find("METHOD=");
  // The 7 is the length of "METHOD=". The value runs to the next "&" or to the end of the target;
  // without the parameter the method is empty, is logged as such and gets the plain "OK".
  std::string method = at == std::string::npos ? std::string() : request.Target.substr(at + 7);
  method = method.substr(0, method.find('&'));
  Record("ADMIN " + method);
  if (method == "SERVER_ZDL_MESSAGE") return THttpReply::Text(200, "OK", ZDL(), kTextType);
  return THttpReply::Text(200, "OK", "OK", kTextType);
}

// Chooses the answer by the first test that fits, so the order counts. The virtual tables this
// server knows by name come before the drug branch, which takes any other VTQ query; the
// repository, upgrade, staff and log-in queries come before the branch for any other SPR. What is
// left is a message: history queries are kept and answered, the rest is kept and acknowledged as
// Acknowledge() set it.
THttpReply TPracticeServer::HL7(const THttpRequest& request) {
  const std::string& message = request.Body;
  const std::string type = MessageType(message);
  const std::vector<std::string> spr = FirstSegment(message, "SPR");
  if (const std::vector<std::string> vtq = FirstSegment(message, "VTQ");
      SplitOn(At(vtq, 3), '^')[0] == "HL7_MASTER_TABLE") {
    const std::string table = SplitOn(At(vtq, 4), '^')[0];
    // The table number is read from text a client sent, and stoi would throw on letters; such a
    // name becomes -1, a number the demo tables do not hold, and so gets an answer without rows.
    const bool number = !table.empty() && table.find_first_not_of("0123456789") == std::string::npos;
    return THttpReply::Text(200, "OK", HL7Table(message, number ? std::stoi(table) : -1),
                            kTextType);
  }
  if (type == "MFQ^Z06" && At(FirstSegment(message, "QRD"), 4) == "SNOMED_LITE")
    return THttpReply::Text(200, "OK", Terminology(message), kTextType);
  if (type == "MFQ^M06") {
    // An MFQ^M06 that asks for something else leaves this block and goes on through the tests
    // below.
    const std::string asked = SplitOn(At(FirstSegment(message, "QRD"), 10), '^')[0];
    if (asked == "RETRIEVE_GELLO_LOG" || asked == "RETRIEVE_GELLO_LOG_DATA")
      return THttpReply::Text(200, "OK", GelloLog(message, asked), kTextType);
  }
  if (SplitOn(At(FirstSegment(message, "VTQ"), 3), '^')[0] == "SERVER_STATUS")
    return THttpReply::Text(200, "OK", ServerStatus(message), kTextType);
  if (SplitOn(At(FirstSegment(message, "VTQ"), 3), '^')[0] == "PROVIDERS")
    return THttpReply::Text(200, "OK", Providers(message), kTextType);
  // By now the tables known by name have been answered, so a VTQ here is a query for the drug
  // database, as is a REST call wrapped in an SPR. The log line names the virtual table, or
  // REST_VIA_HL7 when there is none.
  if (!FirstSegment(message, "VTQ").empty() || At(spr, 1) == "REST_VIA_HL7") {
    const std::vector<std::string> vtq = FirstSegment(message, "VTQ");
    Record("DRUGS " + (vtq.empty() ? std::string("REST_VIA_HL7") : SplitOn(At(vtq, 3), '^')[0]));
    const std::optional<std::string> answer = FDrugs->Respond(message);
    if (!answer) {
      // The drug server had no answer for the query: the connection is closed without a reply,
      // which a client sees as a server that did not respond.
      THttpReply silent;
      silent.SilentClose = true;
      return silent;
    }
    return THttpReply::Text(200, "OK", *answer, kTextType);
  }
  if (At(spr, 1) == "DATA_REPOSITORY")
    return THttpReply::Text(200, "OK", Repository(message), kTextType);
  if (At(spr, 1) == "CLIENTS") return THttpReply::Text(200, "OK", Upgrade(message), kTextType);
  // Both staff queries read QRD-8. The one by number goes first and the one by name requires an
  // empty ID, so a query that carries both is answered by number.
  if (const std::vector<std::string> numbers = StaffQueryNumbers(message); !numbers.empty())
    return THttpReply::Text(200, "OK", Staff(message, numbers), kTextType);
  if (const auto name = StaffQueryName(message))
    return THttpReply::Text(200, "OK", StaffByName(message, name->first, name->second), kTextType);
  if (SplitOn(At(spr, 3), '^')[0] == "Security_Token")
    return THttpReply::Text(200, "OK", Rights(message), kTextType);
  if (!spr.empty()) {
    // Any other stored procedure (the user messages, look-ups): an empty result, not a message.
    Record("QUERY " + At(spr, 1) + " " + SplitOn(At(spr, 3), '^')[0]);
    return THttpReply::Text(200, "OK", ReplyHead(ER7Field(message, "MSH", 10)), kTextType);
  }

  const std::string control = ER7Field(message, "MSH", 10);
  if (type == "QRY^R0R" && IsScriptHistoryQuery(message)) {
    // Kept as a message too, so that the log shows what was asked.
    {
      // The lock is held for this block alone, because ScriptHistory() takes it again to walk the
      // messages. The query is kept before it is answered, yet cannot turn up in the answer, as
      // only ORM^O01 messages are listed.
      std::lock_guard<std::mutex> guard(FLock);
      FCalls.push_back("MESSAGE " + type);
      FMessages.push_back({type, control, message});
    }
    return THttpReply::Text(200, "OK", ScriptHistory(message), kTextType);
  }
  if (type == "QRY^R02" && IsPatientHistoryQuery(message)) {
    // Kept as a message too, so that the log shows what was asked.
    {
      // Scoped for the same reason: PatientHistory() locks FLock itself, and looks at results and
      // referrals, so the query just kept does not match.
      std::lock_guard<std::mutex> guard(FLock);
      FCalls.push_back("MESSAGE " + type);
      FMessages.push_back({type, control, message});
    }
    return THttpReply::Text(200, "OK", PatientHistory(message), kTextType);
  }
  TAcknowledgement answer;
  std::string errorText;
  {
    // The message is kept and its answer chosen under one lock, before any reply goes out. So a
    // client that has its acknowledgement can rely on Messages() holding the message, and a silent
    // close still leaves it there for a test to find.
    std::lock_guard<std::mutex> guard(FLock);
    FCalls.push_back("MESSAGE " + type);
    FMessages.push_back({type, control, message});
    // With the answer Silent and the text "RXO" set, an order with an RXO segment gets no reply,
    // while a message without that text is accepted.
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
  // An answer that is neither Silent nor Accept goes out as AE, under the control id of the
  // message it answers.
  return THttpReply::Text(
      200, "OK",
      SealedAckText(control, answer == TAcknowledgement::Accept ? "AA" : "AE", errorText),
      kTextType);
}

bool TPracticeServer::IsPatientHistoryQuery(const std::string& message) {
  // The whole of QRD-10 is compared, components included, unlike IsScriptHistoryQuery(), which
  // looks at the first component alone.
  const std::string asked = At(FirstSegment(message, "QRD"), 10);
  return asked == kPatientHistoryQuery || asked == kPatientHistoryByIDQuery;
}

// Answers with the segments of the most recently kept result or referral that holds the patient's
// history entry. Such a record got into FMessages through HL7() or KeepEarlierMessages(), so a
// client can read back what it has sent before.
std::string TPracticeServer::PatientHistory(const std::string& message) {
  const std::string control = ER7Field(message, "MSH", 10);
  // The patient by name (QRD-8: the server group's identifier first, when there is one, then the
  // family and given names) and by date of birth (QRF-4).
  const std::vector<std::string> who = SplitOn(At(FirstSegment(message, "QRD"), 8), '^');
  const std::string family = ER7Unescape(At(who, 1));
  const std::string given = ER7Unescape(At(who, 2));
  const std::string born = At(FirstSegment(message, "QRF"), 4);
  // Names are compared without regard to case and the birth date by its first eight digits, so a
  // date with a time still matches: 196002011200 fits 19600201. A query without a birth date goes
  // by name alone, and a message without a PID segment matches nobody.
  const auto isPatient = [&](const std::string& kept) {
    const std::vector<std::string> pid = FirstSegment(kept, "PID");
    const std::vector<std::string> name = SplitOn(At(pid, 5), '^');
    return !pid.empty() && FoldedCase(ER7Unescape(At(name, 0))) == FoldedCase(family) &&
           FoldedCase(ER7Unescape(At(name, 1))) == FoldedCase(given) &&
           (born.empty() || At(pid, 7).substr(0, 8) == born.substr(0, 8));
  };
  // The patient's history: the record's entry (an OBX of the history archetype) in a result or
  // a referral.
  const auto isHistory = [](const TReceivedMessage& kept) {
    // The type is tested first, so the segments of other messages are not searched. Then one OBX
    // whose OBX-5 starts with the archetype's identifier is enough.
    if (kept.Type.rfind("ORU^R01", 0) != 0 && kept.Type.rfind("REF^I12", 0) != 0) return false;
    for (const std::string& line : Segments(kept.Text))
      if (line.rfind("OBX|", 0) == 0 &&
          SplitOn(At(SplitOn(line, '|'), 5), '^')[0] == kDemoHistoryArchetypeID)
        return true;
    return false;
  };
  const auto head = [&](const std::string& type) {
    return "MSH|^~\\&|Tolvane|Server|Halyard|Clinic|20260101120000||" + type + "|R" + control +
           "|P|2.3.1\rMSA|AA|" + control + "\r";
  };
  // The answer when nothing matches: a head and an acknowledgement with no patient. It is replaced
  // as a whole once a record is found, because the head has to carry that record's type.
  std::string reply = head("ORF^R04");
  std::lock_guard<std::mutex> guard(FLock);
  // The last one kept, answered as the message it was (a referral's allergies and medications
  // are read as a referral's); none is an answer without a patient.
  for (auto kept = FMessages.rbegin(); kept != FMessages.rend(); ++kept) {
    if (!isHistory(*kept) || !isPatient(kept->Text)) continue;
    reply = head(kept->Type);
    // Every segment of the record but its own header: the allergies (AL1), the medications
    // (ORC, RXO, RXR) and the providers (PRD) are the record as much as its results are.
    for (const std::string& line : Segments(kept->Text)) {
      // The envelope segments of a file or batch are left out with the MSH, as the reply already
      // has a head of its own and a second one would start another message.
      const std::string name = line.substr(0, line.find('|'));
      if (name != "MSH" && name != "FHS" && name != "BHS" && name != "BTS" && name != "FTS")
        reply += line + "\r";
    }
    break;
  }
  // Added directly, as the lock is still held here and Record() would take it a second time.
  FCalls.push_back("HISTORY " + family + " " + given);
  return reply;
}

bool TPracticeServer::IsScriptHistoryQuery(const std::string& message) {
  return SplitOn(At(FirstSegment(message, "QRD"), 10), '^')[0] == kScriptHistoryQuery;
}

std::string TPracticeServer::ScriptHistory(const std::string& message) {
  const std::string control = ER7Field(message, "MSH", 10);
  // The orders kept under the identifier in QRD-8 (the ID of its first repetition), which the
  // client takes from the patient's PID-2, as the server files them by their PID-2 (an order for
  // a patient without one is filed under none, and found by a query naming none: the client
  // keeps only those its patient rule ties to the patient); from the day in QRF-2 on (all
  // without one), at most QRD-7's quantity of them.
  const std::vector<std::string> qrd = FirstSegment(message, "QRD");
  const std::string key = ER7Unescape(SplitOn(SplitOn(At(qrd, 8), '~')[0], '^')[0]);
  const std::string from = At(FirstSegment(message, "QRF"), 2).substr(0, 8);
  const std::string quantity = SplitOn(At(qrd, 7), '^')[0];
  const bool limited = !quantity.empty() && quantity.size() < 9 &&
                       quantity.find_first_not_of("0123456789") == std::string::npos;
  // An empty quantity, one with other characters or one of nine digits or more sets no limit,
  // which the largest size_t stands for. "50^RD" gives 50, and "0" lists nothing. The digit limit
  // also keeps stoul from overflowing.
  const std::size_t most = limited ? std::stoul(quantity) : std::size_t(-1);
  // PID-2 is compared by its first component and with regard to case, as it is an identifier. An
  // empty key equals an empty PID-2, but a message without a PID segment is not matched.
  const auto isPatient = [&](const std::string& kept) {
    const std::vector<std::string> pid = FirstSegment(kept, "PID");
    return !pid.empty() && ER7Unescape(SplitOn(At(pid, 2), '^')[0]) == key;
  };
  // An order's day: its ORC-15 (effective), else the message's own time.
  const auto isInRange = [&](const std::string& kept) {
    // Days are compared as text, which orders eight-digit dates correctly: "20260105" is not below
    // "20260101". Index 6 of the split MSH is MSH-7, as the separator counts as MSH-1. An order
    // with neither date has an empty day and is left out once the query names one.
    std::string day = At(FirstSegment(kept, "ORC"), 15).substr(0, 8);
    if (day.empty()) day = At(FirstSegment(kept, "MSH"), 6).substr(0, 8);
    return from.empty() || day >= from;
  };
  std::string reply = "MSH|^~\\&|Tolvane|Server|Halyard|Clinic|20260101120000||ORR^O02|R" +
                      control + "|P|2.3.1\rMSA|AA|" + control + "\r";
  std::lock_guard<std::mutex> guard(FLock);
  std::size_t listed = 0;
  // The patient's scripts, the latest first, each with the patient it was written for: every
  // segment of the order message but its own header.
  for (auto kept = FMessages.rbegin(); kept != FMessages.rend() && listed < most; ++kept) {
    // An order counts as a script when it has an RXO segment, so an ORM^O01 for tests alone is not
    // listed. Orders passed over here do not use up the limit.
    if (kept->Type.rfind("ORM^O01", 0) != 0 || FirstSegment(kept->Text, "RXO").empty() ||
        !isPatient(kept->Text) || !isInRange(kept->Text))
      continue;
    for (const std::string& line : Segments(kept->Text)) {
      const std::string name = line.substr(0, line.find('|'));
      if (name != "MSH" && name != "FHS" && name != "BHS" && name != "BTS" && name != "FTS")
        reply += line + "\r";
    }
    ++listed;
  }
  FCalls.push_back("SCRIPTS " + key + " " + std::to_string(listed));
  return reply;
}

std::string TPracticeServer::ServerStatus(const std::string& message) {
  // Recorded before the lock is taken, since Record() takes the same one. The lock is then held
  // while the reply is put together, so both counts in the second row are of the same list.
  Record("STATUS");
  std::lock_guard<std::mutex> guard(FLock);
  // The server's own work as a table of processes, in the columns a client lists its threads
  // in: the listener, active, and the message store, waiting with what it holds.
  return ReplyHead(ER7Field(message, "MSH", 10)) +
         "RDF|7|ThreadID^ST^10~Status^NM^12~Task^ST^40~Info^^40~Start Execution^TS^20~"
         "End Execution^TS^20~Execution Time^NM^6\r" +
         RowText({"1", "0", "HL7 listener", "127.0.0.1:" + std::to_string(FHttp.Port()),
                  "20260101120000", "", "0"}) +
         RowText({"2", "1", "Message store",
                  std::to_string(FMessages.size()) + " messages kept, " +
                      std::to_string(std::count_if(FMessages.begin(), FMessages.end(),
                                                   RunByTheRules)) +
                      " run by the rules",
                  "20260101120000", "", "0"});
}

bool TPracticeServer::RunByTheRules(const TReceivedMessage& kept) {
  // The kept history queries have types starting with QRY and were only asked, not filed.
  // ServerStatus() and GelloLogEntries() both use this test, so the count shown in the one equals
  // the entries listed by the other.
  return kept.Type.rfind("QRY", 0) != 0;
}

// Builds the log from the kept messages at each call and stores nothing. It locks FLock itself, so
// a caller must not hold it.
std::vector<TPracticeServer::TGelloLogEntry> TPracticeServer::GelloLogEntries() const {
  const auto quoted = [](const std::string& text) {
    std::string json = "\"";
    for (const char c : text) {
      // Quotes and backslashes get a backslash before them, so that a name holding one does not
      // end the JSON text early.
      if (c == '"' || c == '\\') json += '\\';
      json += c;
    }
    return json + "\"";
  };
  std::lock_guard<std::mutex> guard(FLock);
  std::vector<TGelloLogEntry> entries;
  for (const TReceivedMessage& kept : FMessages) {
    if (!RunByTheRules(kept)) continue;
    TGelloLogEntry entry;
    // Numbered by position among the messages that count, without gaps: a kept order, a history
    // query and a result give entries 1 and 2. Messages put in front by KeepEarlierMessages() move
    // the later numbers up.
    entry.Id = static_cast<int>(entries.size()) + 1;
    entry.Message = "gello completed - returned null";
    entry.Timestamp = At(FirstSegment(kept.Text, "MSH"), 6);
    entry.DataJSON = "{\"messageType\":" + quoted(kept.Type) +
                     ",\"controlID\":" + quoted(kept.ControlID) + ",\"patient\":" +
                     quoted(ER7Unescape(At(FirstSegment(kept.Text, "PID"), 5))) + "}";
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Serves two queries with one loop: the list of entries, which has an RDF head, and the data of a
// single entry. With three entries in the log, a list query for 2 returns entry 3, and a data
// query for 2 returns entry 2's JSON.
std::string TPracticeServer::GelloLog(const std::string& message, const std::string& asked) {
  const std::string number = SplitOn(At(FirstSegment(message, "QRD"), 11), '^')[0];
  // Fewer than nine digits keeps stoi within an int. Other text gives id 0, which lies below the
  // first entry, so the list query returns them all; the data query asks for isNumber as well.
  const bool isNumber = !number.empty() && number.size() < 9 &&
                        number.find_first_not_of("0123456789") == std::string::npos;
  const int id = isNumber ? std::stoi(number) : 0;
  const bool entries = asked == "RETRIEVE_GELLO_LOG";
  Record(std::string(entries ? "GELLO LOG " : "GELLO DATA ") + number);
  std::string reply = "MSH|^~\\&|Tolvane|Server|Halyard|Clinic|20260101120000||MFR^M06|R" +
                      ER7Field(message, "MSH", 10) + "|P|2.3.1\rMSA|AA|" +
                      ER7Field(message, "MSH", 10) + "\r";
  // The entries after the one asked for (all for a number that is none), as the status window
  // lists them; or the one entry's data, none for a number the log does not hold.
  if (entries) reply += "RDF|3|Id^NM^10~Message^ST^200~Timestamp^TS^26\r";
  for (const TGelloLogEntry& entry : GelloLogEntries()) {
    if (entries && entry.Id > id)
      reply += RowText({std::to_string(entry.Id), entry.Message, entry.Timestamp});
    else if (!entries && isNumber && entry.Id == id)
      reply += RowText({std::to_string(entry.Id), entry.DataJSON});
  }
  return reply;
}

// Answers the procedures of the data repository: the list of tables, one table's content, and an
// empty success for any other. A client compares pointers from the first to decide what to fetch
// with the second, so both take them from the same FTables entry.
std::string TPracticeServer::Repository(const std::string& message) {
  const std::string control = ER7Field(message, "MSH", 10);
  const std::vector<std::string> spr = FirstSegment(message, "SPR");
  const std::string procedure = SplitOn(At(spr, 3), '^')[0];
  const std::string tableName = SPRParameter(spr, "TableName");
  Record("REPOSITORY " + procedure + (tableName.empty() ? "" : " " + tableName));
  // Locked after Record(), which needs the same lock, and held to the end, as the table found
  // below is used by reference.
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
    // find() is used rather than the index operator, which would add an empty table under the
    // unknown name and show it in the next list.
    const auto found = FTables.find(tableName);
    if (found == FTables.end())
      return ErrorReply(control, "Unknown data repository table " + tableName);
    const TRepositoryTable& table = found->second;
    // The query tag packs three values with "$" between them: R and the control id, True or False
    // for full text, and the table's identifier.
    std::string reply = ReplyHead(control, identifier) + "QAK|R" + control + "$" +
                        (table.FullText ? "True" : "False") + "$" + TableGuid(tableName) +
                        "|OK\r";
    // A client holding the current pointer gets no rows, only the pointer again.
    if (SPRParameter(spr, "DSC") != table.Pointer) {
      // The key and delete date are not listed in Columns but lead each row, hence the 2 added to
      // the count in RDF. A row must therefore hold both before its first named column.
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
  // The numbers are logged in the order asked, with a blank between them, so that a test can match
  // the line in Calls().
  for (const std::string& number : numbers) asked += (asked.empty() ? "" : " ") + number;
  Record("STAFF " + asked);
  std::string reply = "MSH|^~\\&|Tolvane|Server|Halyard|Clinic|20260101120000||MFR^M02|R" +
                      control + "|P|2.3.1\rMSA|AA|" + control + "\r";
  // Each known provider asked for, once; a number no one has finds nothing.
  const auto asked_for = [&numbers](const TPracticeUser& provider) {
    return std::find(numbers.begin(), numbers.end(), provider.ProviderNumber) != numbers.end();
  };
  // Walks the setup rather than the numbers asked for, so the practice's own users come first,
  // then the addressees, whatever the order in the query.
  for (const TPracticeUser& user : FSetup.Users)
    if (asked_for(user)) reply += StaffRecord(user);
  for (const TPracticeAddressee& addressee : FSetup.Addressees)
    if (asked_for(addressee.Provider)) reply += StaffRecord(addressee);
  return reply;
}

std::string TPracticeServer::StaffByName(const std::string& message, const std::string& family,
                                         const std::string& given) {
  const std::string control = ER7Field(message, "MSH", 10);
  Record("STAFF NAME " + family + (given.empty() ? "" : " " + given));
  std::string reply = "MSH|^~\\&|Tolvane|Server|Halyard|Clinic|20260101120000||MFR^M02|R" +
                      control + "|P|2.3.1\rMSA|AA|" + control + "\r";
  // The family name as typed starts the provider's, the given name likewise when typed.
  const auto named = [&](const TPracticeUser& provider) {
    return StartsLike(provider.Family, family) && StartsLike(provider.Given, given);
  };
  for (const TPracticeUser& user : FSetup.Users)
    if (named(user)) reply += StaffRecord(user);
  for (const TPracticeAddressee& addressee : FSetup.Addressees)
    if (named(addressee.Provider)) reply += StaffRecord(addressee);
  return reply;
}

std::string TPracticeServer::Providers(const std::string& message) {
  const std::vector<std::string> vtq = FirstSegment(message, "VTQ");
  // The criteria are named in upper case because VTQCriterion() folds the message's name and not
  // this one. One that is missing reads as empty and matches everyone, so a query with neither
  // lists all providers.
  const std::string surname = VTQCriterion(vtq, "SURNAME");
  const std::string firstName = VTQCriterion(vtq, "FIRSTNAME");
  Record("PROVIDERS " + surname + (firstName.empty() ? "" : " " + firstName));
  std::string reply = TableReplyHead(message) +
                      "RDF|7|ProviderNumber^ST~Surname^ST~FirstName^ST~SecondName^ST~Prefix^ST~"
                      "Degree^ST~Suffix^ST\r";
  // The seven values stand in the order of the RDF above. The second name and the suffix have no
  // source in the setup and stay empty to hold their columns.
  const auto row = [&](const TPracticeUser& provider) {
    if (StartsLike(provider.Family, surname) && StartsLike(provider.Given, firstName))
      reply += RowText({provider.ProviderNumber, provider.Family, provider.Given, "", "Dr",
                        provider.Degree, ""});
  };
  for (const TPracticeUser& user : FSetup.Users) row(user);
  for (const TPracticeAddressee& addressee : FSetup.Addressees) row(addressee.Provider);
  return reply;
}

std::string TPracticeServer::Rights(const std::string& message) {
  const std::string control = ER7Field(message, "MSH", 10);
  const std::vector<std::string> spr = FirstSegment(message, "SPR");
  const std::string name = SPRParameter(spr, "UserName");
  Record("RIGHTS " + name);
  // Without a name the loop below could not pick a user, so the log-in is refused with AE here.
  // The call has already been recorded, so Calls() shows refused log-ins too.
  if (name.empty()) return ErrorReply(control, "The log-in names no user");
  for (const TPracticeUser& user : FSetup.Users) {
    // Log-in names match without regard to case, and the first user with the name is taken. A user
    // without a log-in name is listed as staff but cannot log in.
    if (user.LoginName.empty() || FoldedCase(user.LoginName) != FoldedCase(name)) continue;
    // The user's identity as the token's line and the user's level in its stored form.
    return ReplyHead(control) + "QAK|" + At(spr, 1) + "|OK\rRDF|2|UserList^ST~UserLevel^ST\r" +
           RowText({user.ProviderNumber + "=" + user.Family + "^" + user.Given,
                    UserLevelText(user.Rights)});
  }
  return ErrorReply(control, "Unknown user " + name);
}

THttpReply TPracticeServer::Template(const THttpRequest& request) {
  const std::size_t at = request.Target.find("ARCHETYPEID=");
  // The 12 is the length of "ARCHETYPEID=". The id is compared as it stands in the target, and any
  // but the demo's archetype gets a 404 with an empty body.
  std::string id = at == std::string::npos ? std::string() : request.Target.substr(at + 12);
  id = id.substr(0, id.find('&'));
  Record("ARCHETYPE " + id);
  if (id != kDemoHistoryArchetypeID) return THttpReply::Text(404, "Not Found", "", kTextType);
  return THttpReply::Text(200, "OK", DemoHistoryArchetype(), "text/xml; charset=utf-8");
}

std::string TPracticeServer::Terminology(const std::string& message) {
  const std::string control = ER7Field(message, "MSH", 10);
  const std::vector<std::string> qrd = FirstSegment(message, "QRD");
  const std::vector<std::string> filter = SplitOn(SplitOn(At(qrd, 9), '~')[0], '^');
  // QRD-9 holds an operator and the text typed. CHILD_OF changes how QRD-11 is read: as a list of
  // parents with commas between them, otherwise as one top-level concept. Asterisks are taken out
  // of the text below, since each typed word is matched as the start of a word anyway.
  const bool childOf = At(filter, 0) == "CHILD_OF";
  std::string text = ER7Unescape(At(filter, 1));
  std::erase(text, '*');
  // The top-level concept or the parents, in QRD-11 (what data code value qualifier).
  const std::string within = ER7Unescape(SplitOn(At(qrd, 11), '~')[0]);
  Record("TERMINOLOGY " + std::string(childOf ? "CHILD_OF " : "") + within + " " + text);
  // Every typed word starts a word of the term.
  const auto matches = [&text](const std::string& title) {
    std::vector<std::string> words;
    for (const std::string& word : SplitOn(FoldedCase(title), ' ')) words.push_back(word);
    for (const std::string& typed : SplitOn(FoldedCase(text), ' ')) {
      if (typed.empty()) continue;
      if (std::none_of(words.begin(), words.end(),
                       [&typed](const std::string& word) { return word.rfind(typed, 0) == 0; }))
        return false;
    }
    return true;
  };
  const std::vector<std::string> parents = SplitOn(within, ',');
  std::string results;
  int count = 0;
  for (const TDemoConcept& known : DemoConcepts()) {
    // CHILD_OF with 50043002 leaves Asthma alone. Without it, an empty QRD-11 or "0" searches the
    // whole list, and 71388002 leaves the one procedure.
    const bool placed = childOf ? std::find(parents.begin(), parents.end(), known.Parent) !=
                                      parents.end()
                                : within.empty() || within == "0" || within == known.TopLevel;
    if (!placed || !matches(known.Title)) continue;
    ++count;
    results += "<Result><Title>" + known.Title + "</Title><ConceptID>" + known.ID +
               "</ConceptID><MimeType>text/html</MimeType></Result>";
  }
  // The result set travels as one value of a single RDT row. RowText() escapes it, so separators
  // in the XML do not split the field; count is written into it as the number of results that
  // follow.
  const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ResultSet "
                          "totalResultsAvailable=\"" + std::to_string(count) + "\">" + results +
                          "</ResultSet>";
  return "MSH|^~\\&|Tolvane|Server|Halyard|Clinic|20260101120000||MFR^Z06|R" + control +
         "|P|2.3.1\rMSA|AA|" + control + "\rQAK|SNOMED_LITE|OK\rRDF|1|ResultSet^TX\r" +
         RowText({xml});
}

// The archetype Template() serves. Each id from at0000 to at0004 in the definition has its name
// under the same localCode in the term definitions, so an element added to one needs an entry in
// the other. at0002 is calculated as twice the Count: 3 gives a Score of 6. Weight, at0003, takes
// kilograms from 0 to 500 with one decimal place.
const char* TPracticeServer::DemoHistoryArchetype() {
  return R"XML(<?xml version="1.0" encoding="UTF-8"?>
<qda:qdArchetypes xmlns:qda="http://halyard.local/archetypes">
  <archetype useage="openEHR" published="true">
    <concept>
      <identifier>HL7V2-VMR.v1</identifier>
      <text>Checkup</text>
      <nameOfCodingSystem>HL7V2-VMR.v1</nameOfCodingSystem>
    </concept>
    <description><version>1</version></description>
    <definition>
      <DataGroup openEHR="OBSERVATION" id="at0000" minOccur="1" maxOccur="1">
        <DataElement openEHR="ELEMENT" id="at0001" elementType="mtIntegerRange"/>
        <DataElement openEHR="ELEMENT" id="at0002" elementType="mtIntegerRange">
          <isCalculated><constraint language="GELLO" version="gello_version_1_0">imports HL7V2_VMR_v1
context ArchetypeRoot
template.Checkup.Count.value.oclAsType(Integer) * 2</constraint></isCalculated>
        </DataElement>
        <DataElement openEHR="ELEMENT" id="at0003" elementType="mtQuantity">
          <quantity><HL7Datatypes>PQ</HL7Datatypes><choices property="mass"><item units="kg" range="0..500"/></choices><format decimalPlaces="1"/></quantity>
        </DataElement>
        <DataElement openEHR="ELEMENT" id="at0004" elementType="mtString"/>
      </DataGroup>
    </definition>
    <ontology defaultOntology="SNOMED-CT" atCodePrefix="at">
      <termDefinitions>
        <termDefinition language="en">
          <item localCode="at0000"><text>Checkup</text><description>A short check</description></item>
          <item localCode="at0001"><text>Count</text><description>Falls this year</description></item>
          <item localCode="at0002"><text>Score</text><description>Twice the count</description></item>
          <item localCode="at0003"><text>Weight</text><description>Body weight</description></item>
          <item localCode="at0004"><text>Note</text><description>Anything else</description></item>
        </termDefinition>
      </termDefinitions>
    </ontology>
  </archetype>
</qda:qdArchetypes>
)XML";
}

// Terminology() filters this list by both identifiers. A concept directly below its top-level
// concept names that one twice, as Appendicectomy does. The parents of Peanut and Aspirin are not
// entries themselves, so these two are found by their parent's identifier or by a search under
// substances.
const std::vector<TDemoConcept>& TPracticeServer::DemoConcepts() {
  // SNOMED CT concepts with their top-level concept (clinical finding 404684003, procedure
  // 71388002, substance 105590001) and the parent the concept tree shows them under (a food
  // allergen, 414284002, or a drug allergen, 414053005, for a substance).
  static const std::vector<TDemoConcept> concepts = {
      {"50043002", "Disorder of respiratory system", "404684003", "404684003"},
      {"49601007", "Disorder of cardiovascular system", "404684003", "404684003"},
      {"362969004", "Disorder of endocrine system", "404684003", "404684003"},
      {"195967001", "Asthma", "404684003", "50043002"},
      {"38341003", "Hypertensive disorder", "404684003", "49601007"},
      {"22298006", "Myocardial infarction", "404684003", "49601007"},
      {"73211009", "Diabetes mellitus", "404684003", "362969004"},
      {"80146002", "Appendicectomy", "71388002", "71388002"},
      {"256349002", "Peanut", "105590001", "414284002"},
      {"387458008", "Aspirin", "105590001", "414053005"},
  };
  return concepts;
}

std::string TPracticeServer::HL7Table(const std::string& message, int number) {
  Record("TABLE " + std::to_string(number));
  // The tag of the query is echoed in QAK, so the client can tell which query the rows answer.
  const std::string tag = SplitOn(At(FirstSegment(message, "VTQ"), 1), '^')[0];
  std::string reply = "MSH|^~\\&|Tolvane|Server|Halyard|Clinic|20260101120000||TBR^R08|R" +
                      ER7Field(message, "MSH", 10) + "|P|2.3.1\rMSA|AA|" +
                      ER7Field(message, "MSH", 10) + "\rQAK|" + tag + "|OK\r";
  std::lock_guard<std::mutex> guard(FLock);
  const auto found = FHL7Tables.find(number);
  // A table the server does not hold has no rows, which the client reports as not retrieved.
  if (found == FHL7Tables.end()) return reply;
  // A row is sent as it was stored; the table has no RDF segment here, so the order of its values
  // is what gives them their meaning.
  for (const std::vector<std::string>& row : found->second) reply += RowText(row);
  return reply;
}

std::string TPracticeServer::Upgrade(const std::string& message) {
  const std::string control = ER7Field(message, "MSH", 10);
  const std::string client = SPRParameter(FirstSegment(message, "SPR"), "ClientName");
  Record("UPGRADE " + client);
  std::lock_guard<std::mutex> guard(FLock);
  // Any answer but Failure goes on to the row below, in which only the client's own name is
  // filled.
  if (FUpgrade == TUpgradeAnswer::Failure) return ErrorReply(control, FUpgradeFailure);
  // No release: the client's own row with no version.
  static const char* const kColumns[] = {
      "ClientName", "FileMD5Hash", "URL", "OriginalPath", "Description", "FileTimestamp",
      "RawVersionString", "TargetPlatform", "Filename", "TryServerConnection", "FileSHA256Hash",
      "PackageDescription", "PackagedFile", "BuildProfile", "TargetEnvironment",
      "PreferServerConnection", "Spare"};
  std::string columns;
  for (const char* column : kColumns) columns += std::string(columns.empty() ? "" : "~") + column + "^ST";
  // Sized from the column list, like the count in RDF, so a name added above widens the row as
  // well. All 17 values are sent, 16 of them empty.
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
  // Fills the fixed places of a row: 14 values for 12 columns, as the key and the delete date come
  // first. AUSPATH is named as the primary system and LN as the alternate, and the two codes go
  // into the last two columns, which bear those names.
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
  // The pointer is the number of rows, "6" here. It changes when a row is added to the demo, but
  // not when one is merely edited.
  table.Pointer = std::to_string(table.Rows.size());
  return table;
}

// Keyed by table number, each row holding code, text and coding system. HL7Table() sends them
// unchanged, so a query for table 1 gets F, M and U.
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
// The same prescribable item, 51, and the same product part of the key, P100:F1, as the pack of
// 30. The pack's ID, its last key part K2, 60 units and 2 repeats tell it apart, along with its
// description.
constexpr const char* kDemoPack60 =
    R"({"ID":62,"PrescribableId":51,"Description":"Testoprofen 200 mg tablets 60",)"
    R"("TermType":"TPUU","ActiveAmount":"200","ActiveUnits":"mg","Form":"tablet",)"
    R"("PrescribingStatus":"PBS","UnitsPerPack":60,"NumberOfPacks":1,"NumberRepeats":2,)"
    R"("MaximumRepeats":5,"Composition":"testoprofen 200 mg",)"
    R"("Mappings":[{"SourceId":62,"SourceType":1,"CodeType":"PK","CodedValue":"P100:F1:K2"}]})";

}  // namespace

const char* TPracticeServer::DemoPrescribableItemJSON() {
  // Static, so the characters behind the returned pointer stay valid after the call; the c_str()
  // of a local string would not.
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
  // Each spelling is its own request text, so a reply is registered for each one a test may type.
  // All lead to item 51, whose packs the next request fetches.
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
  // Registers each beginning of the name from three letters on, "alp" to "alphaprin", as a search
  // field may query while the user is still typing. That makes 7 lengths in two spellings.
  for (std::size_t length = 3; length <= name.size(); ++length) {
    std::string typed = name.substr(0, length);
    drugs.SetRestReply("prescribable/lookup/search/productpacks?Concept=" + typed,
                       R"({"Packs":[)" + current + "]}");
    // Changed after the lower-case spelling has been registered; typed is cut from the name anew
    // in each round, so the capital does not carry over.
    typed[0] = 'A';
    drugs.SetRestReply("prescribable/lookup/search/productpacks?Concept=" + typed,
                       R"({"Packs":[)" + current + "]}");
  }
  // The key is the CodedValue in the JSON the search returns, so a client that picks the pack from
  // the list can fetch it by that key.
  drugs.SetRestReply("prescribable/lookup/pack?PK=A200:1:1", current);
  // The prescribed packs by their keys, as the current medications' list reads them back.
  drugs.SetRestReply("prescribable/lookup/pack?PK=P100:F1:K1", kDemoPack30);
  drugs.SetRestReply("prescribable/lookup/pack?PK=P100:F1:K2", kDemoPack60);
  // The two drugs are named by the product part of their pack keys, A200 of A200:1:1 and P100 of
  // both Testoprofen packs, so the current medication interacts with either pack. The answer has
  // one row with the details and one with an action.
  drugs.AddInteraction("A200", "P100",
                "RDT|MIMS_INTERACTION_DETAILS|A200|P100|may raise testoprofen levels|Likely|L1|"
                "Severe|3|<p>Made-up reference</p>|<b>Watch for stomach upset</b>|G1|G2|alphaprin|"
                "testoprofen\r"
                "RDT|MIMS_INTERACTION_ACTIONS|A200|P100|A1|Review the dose|G1|G2\r");
  // Alphaprin is a salicylate: a recorded aspirin allergy meets it (the drug's key and the
  // allergen's code, name and coding system, carets escaped as the server writes them).
  drugs.AddAllergyInteraction(
      "A200", "387458008",
      "RDT|MIMS_ALLERGY_INTERACTIONS|A200\\S\\1\\S\\1|387458008\\S\\Aspirin\\S\\SCT|"
      "Alphaprin is a salicylate: avoid in aspirin allergy\r");
}

void TPracticeServer::LoadDemoDrugPrefixes(TFakeDrugServer& drugs) {
  const std::string name = "testoprofen";
  for (std::size_t length = 3; length <= name.size(); ++length) {
    std::string typed = name.substr(0, length);
    for (int capital = 0; capital < 2; ++capital) {
      // The second round works on the string the first one used and changes its first letter only.
      // Lengths 3 to 11 in two spellings give 18 replies, some of which LoadDemoDrugs() has set
      // already with the same text.
      if (capital) typed[0] = 'T';
      drugs.SetRestReply("prescribable/lookup/search?Concept=" + typed + "&searchType=any",
                         R"({"PrescribableItems":[{"Id":51,"Description":"Testoprofen"}]})");
    }
  }
}

}  // namespace halyard::testnet
