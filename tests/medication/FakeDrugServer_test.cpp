// The loopback drug server itself: its REST answers carried in a stored-procedure query, its
// counts and its failure modes, as a client on the loopback sees them.
#include "support/net/FakeDrugServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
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

// The large catalogue the search figures use: its prefix index against a plain scan, and the
// answers of the look-up and the product-pack search it stands behind.
TEST(FakeDrugServer, TheSearchCatalogueAnswersByPrefixWithinTheLimits) {
  const auto catalogue = std::make_shared<TFakeDrugCatalogue>(2000);
  ASSERT_EQ(catalogue->Products().size(), 2000u);
  EXPECT_EQ(TFakeDrugCatalogue(2000).Products()[1999].Name, catalogue->Products()[1999].Name);
  const std::string name = catalogue->Products()[7].Name;
  for (const std::string& prefix : {name.substr(0, 3), name.substr(0, 5), name}) {
    std::size_t scanned = 0;
    for (const TFakeDrug& drug : catalogue->Products()) {
      std::string lower = drug.Name;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      std::string wanted = prefix;
      for (char& c : wanted) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (lower.starts_with(wanted)) ++scanned;
    }
    const auto found = catalogue->Matching(prefix, 0);
    EXPECT_EQ(found.size(), scanned) << prefix;
    EXPECT_TRUE(std::is_sorted(found.begin(), found.end(), [](auto* a, auto* b) {
      return a->Name < b->Name;
    }));
    EXPECT_EQ(catalogue->Matching(prefix, 1).size(), 1u);
  }
  std::string shouted = name.substr(0, 4);
  for (char& c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(catalogue->Matching(shouted, 0), catalogue->Matching(name.substr(0, 4), 0))
      << "letter case ignored";
  EXPECT_TRUE(catalogue->Matching("qqq", 0).empty());

  TFakeDrugServer server;
  server.SetSearchCatalogue(catalogue);
  const std::string lookup =
      "MSH|^~\\&|CLIENT|PRACTICE||SERVER|20240601||VQQ^Q01|Q1|P|2.3.1\r"
      "VTQ|Q1|T|MIMS_LOOKUP_BY_PRODUCT_NAME|ROWS|A^EQ^" +
      name.substr(0, 3) + "~B^EQ^ABBREV_FORMDAT~C^EQ^2\r";
  const std::string reply = server.Exchange(lookup, std::chrono::seconds(2));
  std::size_t rows = 0;
  for (std::size_t at = reply.find("RDT|DR|"); at != std::string::npos;
       at = reply.find("RDT|DR|", at + 1))
    ++rows;
  EXPECT_EQ(rows, 2u) << "the row limit sent";
  EXPECT_NE(reply.find(catalogue->Matching(name.substr(0, 3), 1).front()->Name),
            std::string::npos);
  EXPECT_GT(server.LastAnswerTime().count(), 0);

  std::string search = kSPQ;
  search.replace(search.find("url^prescribable/lookup/pack~PK^1234~DrugSource^AMT"),
                 std::string("url^prescribable/lookup/pack~PK^1234~DrugSource^AMT").size(),
                 "url^prescribable/lookup/search/productpacks~Concept^" + name.substr(0, 3));
  const std::vector<std::string> row = RowOf(server.Exchange(search, std::chrono::seconds(2)));
  ASSERT_EQ(row.size(), 3u);
  EXPECT_EQ(row[2], "200");
  const std::string json = Base64DecodeToString(row[0]);
  std::size_t packs = 0;
  for (std::size_t at = json.find("\"TermType\""); at != std::string::npos;
       at = json.find("\"TermType\"", at + 1))
    ++packs;
  EXPECT_EQ(packs, std::min(kFakeProductPackPage, catalogue->Matching(name.substr(0, 3), 0).size()));
}

}  // namespace
}  // namespace halyard::testnet
