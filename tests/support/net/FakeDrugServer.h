// A messaging server's drug database on the loopback, for tests of the drug-database client: an
// MLLP peer that answers the virtual-table queries VQQ^Q01 by their VTQ query name and criteria,
// and the stored-procedure query SPQ^Z11 "REST_VIA_HL7" by its URL and parameters, from a small
// synthetic catalogue (made-up products, a tiny generated GIF, PNG and PDF). It counts the
// requests of each query and can answer one with an ERR, drop its connection or stall.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/net/MllpPeer.h"

namespace halyard::testnet {

// A value with the delimiters "|^~&\\" written as HL7 escapes, and the value an escaped field
// stands for.
std::string ER7Escape(const std::string& text);
std::string ER7Unescape(const std::string& text);

// One made-up product of the catalogue.
struct TFakeDrug {
  std::string ProdCode;
  std::string ManCode;
  std::string Name;
  std::string FormCode;
  std::string Section;
  std::string Subsection;
};

// A generated catalogue of made-up products (names of three syllables and a stem, a strength and
// a form; every other one with a SNOMED CT code) with a prefix index over the names, for searches
// over a database of a real one's size. The same count always gives the same catalogue.
class TFakeDrugCatalogue {
 public:
  explicit TFakeDrugCatalogue(std::size_t products);
  const std::vector<TFakeDrug>& Products() const { return FProducts; }
  // The SNOMED CT code of a product; "" for those without one.
  const std::string& Snomed(const TFakeDrug& drug) const;
  // The products whose names start with `prefix`, letter case ignored, in name order; at most
  // `limit` of them (0: all).
  std::vector<const TFakeDrug*> Matching(const std::string& prefix, std::size_t limit) const;

 private:
  std::vector<TFakeDrug> FProducts;
  std::vector<std::string> FSnomed;
  // Lower-case name and product, sorted by name.
  std::vector<std::pair<std::string, std::size_t>> FIndex;
};

// The most packs one product-pack search answers, as the server pages them.
inline constexpr std::size_t kFakeProductPackPage = 100;

class TFakeDrugServer {
 public:
  enum class TMode { Answer, Error, Drop, Stall };

  TFakeDrugServer();
  ~TFakeDrugServer();
  TFakeDrugServer(const TFakeDrugServer&) = delete;
  TFakeDrugServer& operator=(const TFakeDrugServer&) = delete;

  int Port() const { return FPeer.Port(); }

  // The header row every drug-database reply starts with; no header when HeaderInReplies is off.
  struct THeader {
    std::string DeleteDate = "20991231";
    std::string StartDate = "20240101";
    std::string IssueDate = "June 2024";
    std::string DataVersion = "V1";
  };
  void SetHeader(const THeader& header);
  THeader Header() const;
  void SetHeaderInReplies(bool value) { FHeaderInReplies = value; }
  // The AMT version row: code system, version, data version.
  void SetAMT(const std::string& codeSystem, const std::string& version,
              const std::string& dataVersion);

  // From now on the query `name` is answered so: an ERR with `errorText` (an empty ERR-1 when
  // empty), no answer at all (the connection closes), or no answer for `Stall` time.
  void SetMode(const std::string& name, TMode mode, const std::string& errorText = {});
  // Every query at once.
  void SetAllModes(TMode mode, const std::string& errorText = {});
  // How long a stalled query holds its connection without an answer (3 s unless set).
  void SetStallFor(std::chrono::milliseconds value);

  // The JSON body answering a REST call by its URL (with "?" and its parameters as sent).
  void SetRestReply(const std::string& restURL, const std::string& json, int status = 200);
  // The RDT rows (each its field values) answering a REST call instead, for malformed replies,
  // until SetRestReply sets that URL's answer again.
  void SetRestRows(const std::string& restURL, const std::vector<std::vector<std::string>>& rows);

  // From now on the query `name` is answered with these table rows (RDT segments, each ending
  // in CR) instead of the catalogue's.
  void SetRows(const std::string& name, const std::string& rows);
  // The interaction query answers `rows` (RDT segments, each ending in CR) when its packs include
  // one whose code starts with `code1` and one whose code starts with `code2`; nothing when no
  // such pair is asked about (unless SetRows gave that query fixed rows).
  void AddInteraction(const std::string& code1, const std::string& code2, const std::string& rows);
  // The allergy interaction query answers `rows` (RDT segments, each ending in CR) when its drugs
  // include one whose code starts with `drugCode` and its allergies one whose code starts with
  // `allergenCode`.
  void AddAllergyInteraction(const std::string& drugCode, const std::string& allergenCode,
                             const std::string& rows);

  // From now on the product-name look-up (at most the row limit it sends) and the product-pack
  // search (at most kFakeProductPackPage packs) answer from `catalogue` by the text typed; null
  // puts the small built-in catalogue back.
  void SetSearchCatalogue(std::shared_ptr<const TFakeDrugCatalogue> catalogue);
  // How long the server's own code took over the last request: reading it, finding the rows and
  // writing the reply, without the connection.
  std::chrono::nanoseconds LastAnswerTime() const {
    return std::chrono::nanoseconds(FLastAnswerNanos.load());
  }

  int Requests(const std::string& name) const;
  int TotalRequests() const;
  // The criteria values of the last request of that name.
  std::vector<std::string> LastCriteria(const std::string& name) const;
  // The text last sent in answer to the virtual-table query of that name, as sent (MSA-2 and
  // QAK-1 the query's).
  std::string LastAnswer(const std::string& name) const;

  // The catalogue and its documents.
  static const std::vector<TFakeDrug>& Catalogue();
  static const std::string& TinyGIF();
  static const std::string& TinyPNG();
  static const std::string& TinyPDF();
  static std::string Base64(const std::string& bytes);

  // Sends one message to the peer over MLLP and gives the answer; raises std::runtime_error when
  // the connection closes without one or none comes within `timeout`.
  std::string Exchange(const std::string& message, std::chrono::milliseconds timeout) const;

  // What the peer answers a request payload (counted, in the current modes); nullopt for a
  // dropped or stalled one. The peer's own responder; also for an in-process connection.
  std::optional<std::string> Respond(const std::string& payload);
  // The most requests that were being answered at the same moment.
  int MaxConcurrent() const { return FMaxConcurrent.load(); }

  // The computed answer of a request (no counting, no modes).
  std::string AnswerOf(const std::string& name, const std::vector<std::string>& values) const;

 private:
  std::optional<std::string> Answer(const std::string& payload);
  std::string Rows(const std::string& name, const std::vector<std::string>& values) const;
  std::string Reply(const std::string& rows, bool withHeader) const;
  std::shared_ptr<const TFakeDrugCatalogue> SearchCatalogue() const;

  mutable std::mutex FLock;
  THeader FHeader;
  std::atomic<bool> FHeaderInReplies{true};
  std::string FAMTCodeSystem = "AMT";
  std::string FAMTVersion = "20240601";
  std::string FAMTDataVersion = "V1";
  std::map<std::string, std::pair<TMode, std::string>> FModes;
  std::optional<std::pair<TMode, std::string>> FAllModes;
  std::map<std::string, std::pair<std::string, int>> FRest;
  std::map<std::string, std::vector<std::vector<std::string>>> FRestRows;
  std::map<std::string, std::string> FRows;
  struct TInteraction {
    std::string Query;
    std::string Code1;
    std::string Code2;
    std::string Rows;
  };
  std::vector<TInteraction> FInteractions;
  std::shared_ptr<const TFakeDrugCatalogue> FSearchCatalogue;
  std::atomic<std::int64_t> FLastAnswerNanos{0};
  std::chrono::milliseconds FStallFor{std::chrono::milliseconds(3000)};
  std::map<std::string, int> FRequests;
  std::map<std::string, std::vector<std::string>> FLastCriteria;
  std::map<std::string, std::string> FLastAnswers;
  std::atomic<bool> FStopping{false};
  std::atomic<int> FConcurrent{0};
  std::atomic<int> FMaxConcurrent{0};
  TMllpPeer FPeer;
};

}  // namespace halyard::testnet
