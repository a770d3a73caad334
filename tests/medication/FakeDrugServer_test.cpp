// The loopback drug server itself: its REST answers carried in a stored-procedure query, its
// counts and its failure modes, as a client on the loopback sees them.
#include "support/net/FakeDrugServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "util/ebBase64.h"

namespace halyard::testnet {
namespace {

const std::string kSPQ =
    "MSH|^~\\&|CLIENT|PRACTICE||SERVER|20240601||SPQ^Z11|Q1|P|2.3.1\r"
    "SPR|REST_VIA_HL7|T|PRESCRIBABLE^^L|url^prescribable/lookup/pack~PK^1234~DrugSource^AMT\r";

// The columns of the reply's one RDT row.
std::vector<std::string> RowOf(const std::string& reply) {
  const std::size_t start = reply.find("RDT|");
  if (start == std::string::npos) return {};
  std::string row = reply.substr(start + 4, reply.find('\r', start) - start - 4);
  std::vector<std::string> columns;
  std::size_t from = 0;
  for (std::size_t bar; (bar = row.find('|', from)) != std::string::npos; from = bar + 1)
    columns.push_back(row.substr(from, bar - from));
  columns.push_back(row.substr(from));
  return columns;
}

TEST(FakeDrugServer, RestCallsAreAnsweredByURLAndParameters) {
  TFakeDrugServer server;
  server.SetRestReply("prescribable/lookup/pack?PK=1234&DrugSource=AMT", "{\"PK\":\"1234\"}");
  const std::vector<std::string> row = RowOf(server.Exchange(kSPQ, std::chrono::seconds(2)));
  ASSERT_EQ(row.size(), 3u);
  EXPECT_EQ(Base64DecodeToString(row[0]), "{\"PK\":\"1234\"}");
  EXPECT_EQ(row[1], "application/json");
  EXPECT_EQ(row[2], "200");
  EXPECT_EQ(
      server.LastCriteria("REST_VIA_HL7"),
      (std::vector<std::string>{"url=prescribable/lookup/pack", "PK=1234", "DrugSource=AMT"}));

  std::string other = kSPQ;
  other.replace(other.find("1234"), 4, "9999");
  EXPECT_EQ(RowOf(server.Exchange(other, std::chrono::seconds(2)))[2], "404");
  EXPECT_EQ(server.Requests("REST_VIA_HL7"), 2);
}

TEST(FakeDrugServer, FailureModesAreWhatAClientSees) {
  TFakeDrugServer server;
  server.SetStallFor(std::chrono::milliseconds(1500));
  server.SetMode("REST_VIA_HL7", TFakeDrugServer::TMode::Error, "Catalogue offline");
  EXPECT_NE(server.Exchange(kSPQ, std::chrono::seconds(2)).find("ERR|^^^207&Catalogue offline"),
            std::string::npos);
  server.SetMode("REST_VIA_HL7", TFakeDrugServer::TMode::Drop);
  EXPECT_THROW(server.Exchange(kSPQ, std::chrono::seconds(2)), std::runtime_error);
  server.SetMode("REST_VIA_HL7", TFakeDrugServer::TMode::Stall);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(server.Exchange(kSPQ, std::chrono::milliseconds(300)), std::runtime_error);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(server.Requests("REST_VIA_HL7"), 3);
  EXPECT_EQ(server.MaxConcurrent(), 1);
}

}  // namespace
}  // namespace halyard::testnet
