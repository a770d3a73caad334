// The loopback drug-database server.
#include "support/net/FakeDrugServer.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>

#include "support/ServerAnswer.h"
#include "support/net/Loopback.h"

namespace halyard::testnet {

namespace {

// Keeps empty parts: "a||b" split at '|' gives "a", "" and "b". The result has at least one part
// even for empty text, which is why callers may read element 0 without a check.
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

// A segment may stop before its last fields, so a missing one reads as empty instead of going out
// of range.
std::string Field(const std::vector<std::string>& fields, std::size_t index) {
  return index < fields.size() ? fields[index] : std::string();
}

// Builds one RDT segment. Values are escaped, so a separator inside one cannot shift the columns:
// "A|B" and "C" give "RDT|A\F\B|C" and the closing carriage return.
std::string Row(const std::vector<std::string>& values) {
  std::string row = "RDT";
  for (const std::string& value : values) row += "|" + ER7Escape(value);
  return row + "\r";
}

std::string FakeDrugLowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The value of `name` among "name=value" parameters; "" without it.
std::string FakeDrugParameter(const std::vector<std::string>& parameters, const std::string& name) {
  // The "=" is part of the comparison, so a longer parameter name that merely begins with `name`
  // does not match. The first match wins.
  for (const std::string& parameter : parameters)
    if (parameter.starts_with(name + "=")) return parameter.substr(name.size() + 1);
  return {};
}

// The catalogue's packs of a product, as the prescribable catalogue's search answers them.
std::string FakeProductPackJSON(const TFakeDrug& drug, std::size_t id) {
  // "P100000" becomes "gen100000", the same generic name that Rows gives for this product in the
  // product-name lookup, so both searches agree. The product name goes into the JSON as it stands,
  // which relies on the catalogue's names being made of letters, digits and spaces.
  const std::string generic = "gen" + drug.ProdCode.substr(1);
  return R"({"Id":)" + std::to_string(id) + R"(,"Description":")" + drug.Name +
         R"(","TermType":"TPUU","Mappings":[{"SourceId":1,"SourceType":1,"CodeType":"PK",)"
         R"("CodedValue":")" +
         drug.ProdCode + ":" + drug.FormCode + R"(:1"}],"Contents":[{"Id":1,"Ingredients":)"
         R"([{"Id":1,"Generic":")" +
         generic + R"(","NominalStrength":"200","StrengthUnitCode":"mg"}]}]})";
}

}  // namespace

// Works in one pass over the input, so the backslashes it adds are not escaped again. "5|6"
// becomes "5\F\6", and a backslash in the text becomes "\E\".
std::string ER7Escape(const std::string& text) {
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

std::string ER7Unescape(const std::string& text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape is one letter between two backslashes, so the closing one must be exactly two
    // places on. Longer sequences, unknown letters and a lone backslash are copied as they stand.
    const std::size_t end = text[i] == '\\' ? text.find('\\', i + 1) : std::string::npos;
    if (end == i + 2) {
      const char code = text[i + 1];
      // The two strings are paired by position: "S" at index 1 stands for "^" at index 1. A new
      // code needs an entry in both, and the count of 5 below must follow.
      const char* codes = "FSRTE";
      const char* plains = "|^~&\\";
      const char* found = std::char_traits<char>::find(codes, 5, code);
      if (found) {
        plain += plains[found - codes];
        // Moves to the closing backslash, and the loop's own increment steps past it. In "a\T\b"
        // the escape starts at 1, `end` is 3 and reading goes on at 4 with "b".
        i = end;
        continue;
      }
    }
    plain += text[i];
  }
  return plain;
}

// Draws made-up product names until `products` different ones exist, then builds a sorted index
// for prefix searches. The lists allow 54 * 54 * 54 * 10 * 7 * 5 = 55,112,400 names, and the count
// asked for must stay well below that, since the loop goes on until it has enough.
TFakeDrugCatalogue::TFakeDrugCatalogue(std::size_t products) {
  static const char* const syllables[] = {
      "ba", "be", "bi", "bo", "ca", "ce", "co", "da", "de", "di", "do", "fa", "fe", "fi",
      "ga", "ge", "go", "ka", "ke", "la", "le", "li", "lo", "ma", "me", "mi", "mo", "na",
      "ne", "ni", "no", "pa", "pe", "pi", "po", "ra", "re", "ri", "ro", "sa", "se", "si",
      "so", "ta", "te", "ti", "to", "va", "ve", "vi", "xa", "za", "ze", "zo"};
  static const char* const stems[] = {"mol", "prin", "fen", "zole", "cillin",
                                      "statin", "pril", "sartan", "mab", "tide"};
  static const char* const forms[] = {"tablets", "capsules", "oral liquid", "cream", "injection"};
  static const char* const strengths[] = {"5 mg", "10 mg", "20 mg", "50 mg", "100 mg", "200 mg",
                                          "500 mg"};
  // The fixed start value makes a build draw the same products in each run, so tests can rely on
  // the results. Changing it, the word lists or the order of the draws changes the whole
  // catalogue.
  std::uint64_t state = 0x2545F4914F6CDD1DULL;
  const auto next = [&state](std::size_t below) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // Uses the upper bits, because the low bits of a generator that wraps at a power of two repeat
    // after short periods.
    return static_cast<std::size_t>((state >> 33) % below);
  };
  std::set<std::string> names;
  while (FProducts.size() < products) {
    std::string stem = std::string(syllables[next(std::size(syllables))]) +
                       syllables[next(std::size(syllables))] +
                       syllables[next(std::size(syllables))] + stems[next(std::size(stems))];
    stem[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(stem[0])));
    const std::size_t form = next(std::size(forms));
    std::string name = stem + " " + strengths[next(std::size(strengths))] + " " + forms[form];
    // A name already drawn is thrown away before a number is given out, so the numbers stay
    // without gaps.
    if (!names.insert(name).second) continue;
    // The number comes from the position: the first product is "P100000" with "M100000", the
    // second "P100001" with "M100001". The sections run from 1 to 20 and start again.
    const std::string number = std::to_string(100000 + FProducts.size());
    FProducts.push_back({"P" + number, "M" + number, std::move(name), "F" + std::to_string(form + 1),
                         std::to_string(1 + FProducts.size() % 20), "1"});
    // The size is read after the push, so the products at positions 0, 2, 4 and so on get a code
    // and the others an empty one. The first has size 1 and gets "3" + "100000" + "01" =
    // "310000001". FSnomed must grow with FProducts, as Snomed reads both by the same position.
    FSnomed.push_back(FProducts.size() % 2 ? "3" + number + "01" : std::string());
  }
  // Pairs of lower-case name and position. Sorting them puts all names with a common prefix side
  // by side, while FProducts keeps its own order.
  FIndex.reserve(FProducts.size());
  for (std::size_t index = 0; index < FProducts.size(); ++index)
    FIndex.emplace_back(FakeDrugLowerCase(FProducts[index].Name), index);
  std::sort(FIndex.begin(), FIndex.end());
}

// Finds the position from the address of `drug`, so it must be an element of this catalogue's
// FProducts, such as one returned by Matching. A copy of the product will not do.
const std::string& TFakeDrugCatalogue::Snomed(const TFakeDrug& drug) const {
  return FSnomed.at(static_cast<std::size_t>(&drug - FProducts.data()));
}

// Returns the products whose names begin with `prefix`, letter case ignored, in name order. A
// limit of 0 means no limit, and an empty prefix matches the whole catalogue. The pointers lead
// into FProducts and last no longer than the catalogue.
std::vector<const TFakeDrug*> TFakeDrugCatalogue::Matching(const std::string& prefix,
                                                           std::size_t limit) const {
  const std::string wanted = FakeDrugLowerCase(prefix);
  std::vector<const TFakeDrug*> found;
  // Position 0 is the smallest, so the search lands on the first entry whose name is not less than
  // the prefix. Matches lie together from there, and the loop can stop at the first name without
  // the prefix.
  for (auto at = std::lower_bound(FIndex.begin(), FIndex.end(),
                                  std::make_pair(wanted, std::size_t{0}));
       at != FIndex.end() && at->first.starts_with(wanted); ++at) {
    if (limit != 0 && found.size() >= limit) break;
    found.push_back(&FProducts[at->second]);
  }
  return found;
}

TFakeDrugServer::TFakeDrugServer()
    : FPeer([this](const std::string& payload) { return Respond(payload); }) {}

TFakeDrugServer::~TFakeDrugServer() {
  // Ends the wait of a request in TMode::Stall at its next 10 ms step, so it need not run for the
  // full stall time.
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

// A mode set for a name goes before the one from SetAllModes. The error text matters just for
// TMode::Error.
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
  // Modes set earlier for single names are dropped, so the new mode holds for all of them; a later
  // SetMode can still make an exception. TMode::Answer brings back normal answers.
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
  // Answer looks in FRestRows first, so rows left there would hide the reply set here. SetRestRows
  // needs no such step, since its rows win anyway.
  FRestRows.erase(restURL);
}

void TFakeDrugServer::SetRestRows(const std::string& restURL,
                                  const std::vector<std::vector<std::string>>& rows) {
  std::lock_guard<std::mutex> guard(FLock);
  FRestRows[restURL] = rows;
}

// `rows` is sent as given, so it must be complete segments, each with its carriage return. An
// empty string counts as set too and gives an answer without rows of its own.
void TFakeDrugServer::SetRows(const std::string& name, const std::string& rows) {
  std::lock_guard<std::mutex> guard(FLock);
  FRows[name] = rows;
}

// `rows` is added to the answer when a check names both codes, in whichever order. Entries add up:
// several that match are answered in the order they were added.
void TFakeDrugServer::AddInteraction(const std::string& code1, const std::string& code2,
                                     const std::string& rows) {
  std::lock_guard<std::mutex> guard(FLock);
  FInteractions.push_back({"MIMS_Interactions", code1, code2, rows});
}

void TFakeDrugServer::AddAllergyInteraction(const std::string& drugCode,
                                            const std::string& allergenCode,
                                            const std::string& rows) {
  std::lock_guard<std::mutex> guard(FLock);
  FInteractions.push_back({"MIMS_Allergy_Interactions", drugCode, allergenCode, rows});
}

void TFakeDrugServer::SetSearchCatalogue(std::shared_ptr<const TFakeDrugCatalogue> catalogue) {
  std::lock_guard<std::mutex> guard(FLock);
  FSearchCatalogue = std::move(catalogue);
}

// Hands out a shared pointer, so a search in progress keeps its catalogue alive even if
// SetSearchCatalogue replaces it meanwhile.
std::shared_ptr<const TFakeDrugCatalogue> TFakeDrugServer::SearchCatalogue() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FSearchCatalogue;
}

std::string TFakeDrugServer::LastAnswer(const std::string& name) const {
  std::lock_guard<std::mutex> guard(FLock);
  const auto found = FLastAnswers.find(name);
  return found == FLastAnswers.end() ? std::string() : found->second;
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

// The small fixed catalogue behind the page queries. Its sections and subsections (1/2 and 4/1)
// must match the table of contents that Rows gives for MIMS_RETRIEVE_TOC, or a section listed
// there would have no products.
const std::vector<TFakeDrug>& TFakeDrugServer::Catalogue() {
  static const std::vector<TFakeDrug> catalogue = {
      {"P100", "M100", "Testoprofen 200 mg tablets", "F1", "1", "2"},
      {"P200", "M200", "Placebex oral liquid", "F2", "1", "2"},
      {"P300", "M300", "Fictamol cream", "F3", "4", "1"},
  };
  return catalogue;
}

// The length is given because the data holds zero bytes: built from the literal alone, the string
// would end after 7 bytes. It must be changed together with the data.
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
  // Three bytes make 24 bits, read as four 6-bit indexes into the alphabet. Writing the test as `i
  // + 2 < size` avoids subtracting from an unsigned size, which would wrap for inputs under 2
  // bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    text += alphabet[(v >> 18) & 63];
    text += alphabet[(v >> 12) & 63];
    text += alphabet[(v >> 6) & 63];
    text += alphabet[v & 63];
  }
  // One or two bytes are left. "M" (0x4D) gives the indexes 19 and 16 and so "TQ=="; with two
  // bytes the third character is real and one "=" remains.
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

// Sends one message on a new connection and returns the answer without its frame: a 0x0B byte
// before the text, 0x1C and a carriage return after it. Throws when sending fails or no answer
// arrives.
std::string TFakeDrugServer::Exchange(const std::string& message,
                                      std::chrono::milliseconds timeout) const {
  TScopedFd fd = ConnectLoopback(Port());
  if (!SendAll(fd.Get(), "\x0b" + message + "\x1c\r"))
    throw std::runtime_error("The drug server closed the connection");
  // One answer per connection: read in blocks until its frame ends (a large catalogue answer
  // read a byte at a time would time the test's reads, not the exchange).
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string frame;
  while (!frame.ends_with("\x1c\r")) {
    // What is left is worked out anew for each read, so `timeout` covers the whole answer and many
    // small pieces cannot stretch it.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    bool closed = false;
    frame += RecvSome(fd.Get(), left, 65536, &closed);
    if (closed) break;
  }
  const std::size_t start = frame.find('\x0b');
  if (start == std::string::npos || frame.size() < start + 3)
    throw std::runtime_error("The drug server gave no answer");
  // Takes off the start byte and the two end bytes. A frame of 5 bytes starting at 0 leaves 5 - 0
  // - 3 = 2 bytes of text.
  return frame.substr(start + 1, frame.size() - start - 3);
}

std::string TFakeDrugServer::Reply(const std::string& rows, bool withHeader) const {
  // MSA-2 and QAK-1 are the query's, set once the answer is made (Respond).
  std::string reply =
      "MSH|^~\\&|DRUGS|FAKE||CLIENT|20240601||TBR^R08|R1|P|2.3.1\rMSA|AA|Q1\rQAK|T1|OK\r";
  if (withHeader && FHeaderInReplies) {
    // Header() takes FLock, which is not recursive, so a caller that holds the lock must pass
    // false for `withHeader`, as the callers inside a guard do.
    const THeader header = Header();
    reply +=
        Row({"MIMS", header.DeleteDate, header.StartDate, header.IssueDate, header.DataVersion});
  }
  return reply + rows;
}

namespace {

// The interaction checks are tabular answers whose result table is described (RDF) before its
// rows, even when there are none; the drug-database pages carry no RDF (their structure map has
// none).
std::string WithInteractionTable(const std::string& name, const std::string& reply) {
  if (name != "MIMS_Interactions" && name != "MIMS_Allergy_Interactions") return reply;
  // The description goes in straight after the QAK segment, and so before the header row as well
  // as the result rows.
  const std::size_t rows = reply.find("QAK|");
  if (rows == std::string::npos) return reply;
  const std::size_t after = reply.find('\r', rows);
  if (after == std::string::npos) return reply;
  return reply.substr(0, after + 1) + "RDF|1|ROW_KIND^ST^30\r" + reply.substr(after + 1);
}

}  // namespace

// Chooses the source of an answer: the two version queries first, then rows from SetRows, then
// those built by Rows. Rows set for a version query's name are therefore not used.
std::string TFakeDrugServer::AnswerOf(const std::string& name,
                                      const std::vector<std::string>& values) const {
  if (name == "Mims_Query_AMTVersion") {
    std::lock_guard<std::mutex> guard(FLock);
    return Reply(Row({"MIMS", FAMTCodeSystem, FAMTVersion, FAMTDataVersion}), false);
  }
  if (name == "Mims_Query_DataVersion") return Reply("", true);
  // The optional tells "set to empty" from "not set". The rows are copied in a block of their own
  // because Reply and Rows take FLock themselves.
  std::optional<std::string> set;
  {
    std::lock_guard<std::mutex> guard(FLock);
    const auto found = FRows.find(name);
    if (found != FRows.end()) set = found->second;
  }
  if (set) return WithInteractionTable(name, Reply(*set, true));
  return WithInteractionTable(name, Reply(Rows(name, values), true));
}

std::string TFakeDrugServer::Rows(const std::string& name,
                                  const std::vector<std::string>& values) const {
  const std::string first = Field(values, 0);
  const std::string second = Field(values, 1);
  std::string rows;
  if (name == "MIMS_LOOKUP_BY_PRODUCT_NAME") {
    if (const auto catalogue = SearchCatalogue()) {
      int limit = 0;
      const std::string third = Field(values, 2);
      // A third criterion that is empty or not all digits leaves the limit at 0, which Matching
      // takes as no limit.
      if (!third.empty() && std::all_of(third.begin(), third.end(), [](char c) { return c >= '0' && c <= '9'; }))
        limit = std::stoi(third);
      for (const TFakeDrug* drug : catalogue->Matching(first, limit > 0 ? limit : 0)) {
        rows += Row({"DR", drug->ManCode, drug->Name, "EXP", "gen" + drug->ProdCode.substr(1),
                     drug->ProdCode, drug->FormCode, catalogue->Snomed(*drug)});
      }
      return rows;
    }
  }
  auto each = [&](auto&& wanted, auto&& rowsOf) {
    for (const TFakeDrug& drug : Catalogue())
      if (wanted(drug)) rows += rowsOf(drug);
  };
  if (name == "MIMS_FULLPI_BY_MANCODE_QUERY" || name == "MIMS_FULL_PI_BY_PRODCODE_QUERY") {
    // Both queries give the same rows and differ in the code they compare: "M100" finds the first
    // product in one, "P100" in the other. An unknown code gives no rows.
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
  } else if (name == "MIMS_Interactions" || name == "MIMS_Allergy_Interactions") {
    // A criterion matches when it begins with the code, so "P100" is met by "P100" and also by
    // "P100:F1". The place of the criterion does not matter.
    const auto asked = [&](const std::string& code) {
      return std::any_of(values.begin(), values.end(),
                         [&](const std::string& value) { return value.starts_with(code); });
    };
    std::lock_guard<std::mutex> guard(FLock);
    for (const TInteraction& interaction : FInteractions)
      if (interaction.Query == name && asked(interaction.Code1) && asked(interaction.Code2))
        rows += interaction.Rows;
  } else if (name == "Mims_Query_Severity_List") {
    rows = Row({"MIMS_SEVERITY_LIST", "1", "Severe", "3"}) +
           Row({"MIMS_SEVERITY_LIST", "2", "Minor", "1"}) +
           Row({"MIMS_SEVERITY_LIST", "3", "Negligible", "1"});
  } else if (name == "Mims_Query_List_Image_Colours") {
    rows = Row({"MANIDDAT", "M100", "A1", "round tablet", "white", "T", "T0100.gif"});
  } else if (name == "Mims_Query_CMI_List") {
    each([&](const TFakeDrug& d) { return d.ProdCode == first; },
         [](const TFakeDrug& d) {
           // Offers two leaflets per product, for P100 "CMIP100" as pdf and "CMIP100H" as html. A
           // client passes an identifier and format back in Mims_Query_CMI, which repeats them and
           // picks the content by the format alone.
           return Row({"CMI_LIST", d.ProdCode, d.Name}) +
                  Row({"CMI_LINK", "CMI" + d.ProdCode, "pdf", "Consumer leaflet"}) +
                  Row({"CMI_LINK", "CMI" + d.ProdCode + "H", "html", "About " + d.Name});
         });
  } else if (name == "Mims_Query_CMI") {
    rows = Row(
        {"CMI", first, second, Base64(second == "pdf" ? TinyPDF() : "<p>About this medicine</p>")});
  } else if (name.starts_with("MIMS_RETRIEVE_")) {
    // MIMS_RETRIEVE_TOC begins with the same prefix, so its branch has to stay ahead of this one.
    rows = Row(
        {"MIMSIMG", first, "gif", Base64(name == "MIMS_RETRIEVE_IMAGE" ? TinyPNG() : TinyGIF())});
  }
  // A name without a branch ends here with no rows and so gets a normal, empty answer, not an
  // error.
  return rows;
}

std::optional<std::string> TFakeDrugServer::Respond(const std::string& payload) {
  const int now = ++FConcurrent;
  int seen = FMaxConcurrent.load();
  // Raises the maximum without a lock. When the exchange fails, `seen` is loaded with the current
  // value, so the loop ends once the maximum is stored or another thread has stored one at least
  // as high.
  while (now > seen && !FMaxConcurrent.compare_exchange_weak(seen, now)) {
  }
  std::optional<std::string> answer;
  const auto started = std::chrono::steady_clock::now();
  try {
    answer = Answer(payload);
    // A dropped or stalled request has no answer, so LastAnswer keeps what it had for that query.
    if (answer) {
      answer = AnswerAsServer(payload, *answer);
      std::string name;
      for (const auto& [line, separator] : serveranswer::ER7Lines(payload))
        if (line.rfind("VTQ|", 0) == 0) name = Split(serveranswer::LineField(line, 3), '^')[0];
      std::lock_guard<std::mutex> guard(FLock);
      FLastAnswers[name] = *answer;
    }
  } catch (...) {
    // The count must go down on this way out too, or later requests would seem to overlap with one
    // that has ended.
    --FConcurrent;
    throw;
  }
  FLastAnswerNanos = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::steady_clock::now() - started)
                         .count();
  --FConcurrent;
  return answer;
}

// Reads the query's name and values from the message, counts the request, applies the mode set for
// it and then builds the answer. No value means that there is nothing to send.
std::optional<std::string> TFakeDrugServer::Answer(const std::string& payload) {
  std::string name;
  std::vector<std::string> values;
  bool rest = false;
  for (const std::string& segment : Split(payload, '\r')) {
    const std::vector<std::string> fields = Split(segment, '|');
    if (fields[0] == "VTQ") {
      name = Split(Field(fields, 3), '^')[0];
      // Split gives one empty part for empty text, so without this test a query without criteria
      // would seem to have one empty criterion.
      if (!Field(fields, 5).empty())
        for (const std::string& criterion : Split(Field(fields, 5), '~'))
          values.push_back(Field(Split(criterion, '^'), 2));
    } else if (fields[0] == "SPR" && Field(fields, 1) == "REST_VIA_HL7") {
      name = "REST_VIA_HL7";
      rest = true;
      for (const std::string& parameter : Split(Field(fields, 4), '~')) {
        const std::vector<std::string> parts = Split(parameter, '^');
        // Unescaping comes after both splits, so a "~" or "^" inside a value, sent as "\R\" or
        // "\S\", does not cut it.
        values.push_back(ER7Unescape(Field(parts, 0)) + "=" + ER7Unescape(Field(parts, 1)));
      }
    }
  }
  std::pair<TMode, std::string> mode{TMode::Answer, ""};
  std::chrono::milliseconds stall;
  {
    std::lock_guard<std::mutex> guard(FLock);
    // Counted before the mode is applied, so Requests and LastCriteria include requests that are
    // dropped, stalled or refused.
    ++FRequests[name];
    FLastCriteria[name] = values;
    if (FAllModes) mode = *FAllModes;
    const auto found = FModes.find(name);
    if (found != FModes.end()) mode = found->second;
    // Copied so that the wait below runs without FLock; other requests and the setters are not
    // held up by it.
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
      return Reply(mode.second.empty() ? "ERR\r" : "ERR|^^^207&" + ER7Escape(mode.second) + "\r",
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
        // The first parameter gives its value as the address, without its name. "url=a/b",
        // "Concept=par" and "x=1" become "a/b?Concept=par&x=1", and a scripted reply is found just
        // when its key equals this text, order included.
        url = line.substr(line.find('=') + 1);
        continue;
      }
      url += (i == 1 ? "?" : "&") + line;
    }
    // The answer for an address that nothing below knows.
    std::pair<std::string, int> answer{"{}", 404};
    {
      std::lock_guard<std::mutex> guard(FLock);
      const auto rows = FRestRows.find(url);
      if (rows != FRestRows.end()) {
        std::string text;
        for (const std::vector<std::string>& row : rows->second) text += Row(row);
        // FLock is held here, which is possible because Reply does not fetch the header when
        // passed false.
        return Reply(text, false);
      }
      const auto found = FRest.find(url);
      if (found != FRest.end()) {
        answer = found->second;
      } else if (FSearchCatalogue && !values.empty() &&
                 values[0].substr(values[0].find('=') + 1) ==
                     "prescribable/lookup/search/productpacks") {
        // Reached when no reply is scripted for the address, so a test can still override a single
        // search. The other parameters are not looked at, and kFakeProductPackPage caps the number
        // of packs.
        std::string json = R"({"Packs":[)";
        std::size_t id = 0;
        for (const TFakeDrug* drug : FSearchCatalogue->Matching(
                 FakeDrugParameter(values, "Concept"), kFakeProductPackPage)) {
          // `id` is the number of packs written so far: 0 means that no comma is needed yet, and
          // the increment below numbers the packs from 1.
          if (id != 0) json += ",";
          json += FakeProductPackJSON(*drug, ++id);
        }
        answer = {json + "]}", 200};
      }
    }
    // The HTTP-like status travels as a column beside the Base64 body, so even a 404 comes in a
    // reply whose own acknowledgement is positive.
    return Reply(Row({Base64(answer.first), "application/json", std::to_string(answer.second)}),
                 false);
  }
  return AnswerOf(name, values);
}

}  // namespace halyard::testnet
