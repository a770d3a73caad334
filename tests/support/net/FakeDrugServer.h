// A messaging server's drug database on the loopback, for tests of the drug-database client: an
// MLLP peer that answers the virtual-table queries VQQ^Q01 by their VTQ query name and criteria,
// and the stored-procedure query SPQ^Z11 "REST_VIA_HL7" by its URL and parameters, from a small
// synthetic catalogue (made-up products, a tiny generated GIF, PNG and PDF). It counts the
// requests of each query and can answer one with an ERR, drop its connection or stall.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/net/MllpPeer.h"

namespace halyard::testnet {

// One made-up product of the catalogue.
struct TFakeDrug {
  std::string ProdCode;
  std::string ManCode;
  std::string Name;
  std::string FormCode;
  std::string Section;
  std::string Subsection;
};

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

  int Requests(const std::string& name) const;
  int TotalRequests() const;
  // The criteria values of the last request of that name.
  std::vector<std::string> LastCriteria(const std::string& name) const;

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
  std::chrono::milliseconds FStallFor{std::chrono::milliseconds(3000)};
  std::map<std::string, int> FRequests;
  std::map<std::string, std::vector<std::string>> FLastCriteria;
  std::atomic<bool> FStopping{false};
  std::atomic<int> FConcurrent{0};
  std::atomic<int> FMaxConcurrent{0};
  TMllpPeer FPeer;
};

}  // namespace halyard::testnet
