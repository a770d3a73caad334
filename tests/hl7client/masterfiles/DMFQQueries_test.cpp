// The master-file queries one by one: the QRD, QRF and DSC each method writes, where it is sent,
// and how its reply is read.
#include <gtest/gtest.h>

#include <functional>

#include "core/DateUtils.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/ISTFGen.h"
#include "hl7/IZDLGen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7client/HL7ClientFixture.h"
#include "hl7client/MFQTestSupport.h"
#include "hl7client/caches/ebSTFList.h"
#include "hl7client/masterfiles/DMFQCreate.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

using namespace mfqtest;
using enum THL7MessageType;

// QRD-1 replaced by "<now>" when it holds a time of day.
std::string MaskQueryTime(std::string text) {
  // Position 4 is where QRD-1 starts, right after "QRD|". An eight-digit date ends at position 12
  // and stays readable: "QRD|20240102|" is left alone, while "QRD|20240102030405|" has its bar at
  // 18 and is masked. An empty QRD-1 fails the "QRD|2" test, so a time written where none is
  // expected still shows.
  const std::size_t end = text.find('|', 4);
  if (text.rfind("QRD|2", 0) == 0 && end > 12) text.replace(4, end - 4, "<now>");
  return text;
}
TStringList List(std::initializer_list<const char*> items) {
  TStringList list;
  for (const char* item : items) list.Add(item);
  return list;
}
// Has a time of day so that the rows show how much of it is written: the bulk queries put
// 20240102030405 in QRF-2, and the up-time records query puts just 20240102 in QRD-1.
const TDateTime kSince = EncodeDate(2024, 1, 2) + EncodeTime(3, 4, 5, 0);

// One row of the tables for RunForms. segments has its own carriage returns because a query may be
// a QRD alone or a QRD with a QRF. For a null server, call returns the text and type is not looked
// at; otherwise call returns "" and the text is taken from the request sent.
struct TFormCase {
  const char* name;
  // Builds (and, for the methods that send, sends) a query.
  std::function<std::string(TMFQCreate&)> call;
  const char* event;
  const char* segments;  // after the MSH
  // For the methods that send: the server asked for and the message type; null: build only.
  const char* server;
  THL7MessageType type;
};

// Drives the form tables through RunForms; the reply tests below use the fixture directly, with no
// server name set on the component.
class TMFQQueriesTest : public THL7ClientTest {
 protected:
  // Runs each case on a component whose own server is "Mine" (a connection as "Main" is).
  void RunForms(const std::vector<TFormCase>& cases) {
    // Both names lead to one connection, so it is the name recorded in Asked that shows whether a
    // method used the component's own server.
    Manager->Servers["Mine"] = Main;
    for (const TFormCase& c : cases) {
      SCOPED_TRACE(c.name);
      Manager->Asked.clear();
      // Counts over both connections, so that a request sent to the wrong one, or sent twice, is
      // noticed below.
      const std::size_t before = Main->Requests().size() + Other->Requests().size();
      std::string accepted = kReplyMSH;
      accepted += "MSA|AA\r";
      Main->QueueReply(accepted);
      Other->QueueReply(accepted);
      TMFQCreate query;
      // Methods without a server argument must fall back to this name. Rows that pass "Other" show
      // that an argument given takes precedence over it.
      query.SetServerName("Mine");
      std::string text = c.call(query);
      if (c.server) {
        ASSERT_EQ(Manager->Asked, std::vector<std::string>{c.server});
        const std::vector<TFakeHL7Request> sent =
            std::string(c.server) == "Other" ? Other->Requests() : Main->Requests();
        // Together with the check on Asked this means one lookup and one request for each sending
        // row. It also guarantees that the picked list is not read through back() while empty,
        // provided the request went to the connection named.
        ASSERT_EQ(Main->Requests().size() + Other->Requests().size(), before + 1);
        text = sent.back().Body;
        EXPECT_EQ(sent.back().Type, c.type);
      } else {
        EXPECT_TRUE(Manager->Asked.empty());
      }
      EXPECT_EQ(MSH9(text), std::string("MFQ^") + c.event);
      // The time of the query differs from run to run, so it is masked before the comparison; the
      // rest must match to the last carriage return.
      EXPECT_EQ(MaskQueryTime(AfterMSH(text)), c.segments);
    }
  }
};

// Covers the provider queries in their built and sent forms. Where QRD-11 names a source, mtSTF is
// written as MASTER, while mtMASTER, mtORU_R and mtORU_W are written as LOCAL; the postcode range
// query is the exception and writes MASTER for mtORU_W too.
TEST_F(TMFQQueriesTest, ProviderQueryForms) {
  auto hd = MakeRef<TDefaultHD>("NS", "UID", "ISO");
  // Used as the include and exclude lists of the specialist rows, which take pointers and so need
  // lists that outlive the lambdas.
  const TStringList include = List({"CARD"});
  const TStringList two = List({"CARD", "DERM"});
  // A maximum goes to QRD-7. The provider number query leaves it out for -1 and for 0, whereas the
  // bulk postcode query writes the 0, so the two must not be given one common rule.
  RunForms({
      {"number, no maximum",
       [](TMFQCreate& q) { return q.GetSTFByProviderNumberHL7("1234W", mtSTF, "", -1, "AUS"); },
       "M02", "QRD||||1234W||||1234W|||~MASTER~AUS\r", nullptr, mtORU_R},
      {"number, maximum 0",
       [](TMFQCreate& q) { return q.GetSTFByProviderNumberHL7("1234W", mtMASTER, "", 0, ""); },
       "M02", "QRD||||1234W||||1234W|||~LOCAL\r", nullptr, mtORU_R},
      {"number, maximum 5, sent",
       [](TMFQCreate& q) { q.GetSTFByProviderNumber("1234W", mtORU_R, "Other", 5, ""); return ""; },
       "M02", "QRD||||1234W|||5|1234W|||~LOCAL\r", "Other", mtORU_R},
      {"name, site only, no postcode",
       [](TMFQCreate& q) {
         // The first true asks for inactive providers too and is written as INACTIVE, the last one
         // adds SITEONLY. Without a postcode there is no QRF; the next row, with 3000, has one.
         return q.GetSTFByNameHL7("Smith", "Jo", "", "P1", mtSTF, true, 5, "AUS", true);
       },
       "M02", "QRD|||||||5|^Smith^Jo|P1||INACTIVE~MASTER~AUS~SITEONLY\r", nullptr, mtORU_R},
      {"name goes to the component's server",
       [](TMFQCreate& q) { q.GetSTFByName("Smith", "", "3000", "", mtORU_W, false, 1, "", false); return ""; },
       "M02", "QRD|||||||1|^Smith|||ACTIVE~LOCAL\rQRF|3000\r", "Mine", mtORU_W},
      {"other designation",
       [](TMFQCreate& q) {
         // The last argument selects EXACTMATCH or STARTINGWITH. That word has to stay the fourth
         // repeat, so an empty country keeps its place, as in INACTIVE~LOCAL~~STARTINGWITH in the
         // next row. This query ends with an empty QRF even though it has nothing to put in it.
         return q.GetSTFByOtherDesignationHL7("DES", mtSTF, "", false, 10, "NZ", true);
       },
       "M02", "QRD|||||||10||DES|OTHER_DESIGNATION|ACTIVE~MASTER~NZ~EXACTMATCH\rQRF|\r", nullptr,
       mtORU_R},
      {"other designation, starting with, sent",
       [](TMFQCreate& q) { q.GetSTFByOtherDesignation("DES", mtMASTER, "Other", true, 3, "", false); return ""; },
       "M02", "QRD|||||||3||DES|OTHER_DESIGNATION|INACTIVE~LOCAL~~STARTINGWITH\rQRF|\r", "Other",
       mtMASTER},
      {"PKI key name goes to the component's server",
       [](TMFQCreate& q) { q.GetSTFByPKIKeyName("KEY", mtSTF, "AUS"); return ""; }, "M02",
       "QRD||||PKI_KEY_NAME|||||KEY|PKI_KEY_NAME|ACTIVE~MASTER~AUS\r", "Mine", mtSTF},
      {"primary key",
       [](TMFQCreate& q) { return q.GetSTFByPrimaryKeyHL7("PK1", mtSTF); }, "M02",
       "QRD||||PK1|||||PK1|PRIMARY_KEY\r", nullptr, mtORU_R},
      {"primary key goes to the component's server",
       [](TMFQCreate& q) { q.GetSTFByPrimaryKey("PK1", mtORU_R); return ""; }, "M02",
       "QRD||||PK1|||||PK1|PRIMARY_KEY\r", "Mine", mtORU_R},
      {"number list",
       [](TMFQCreate& q) {
         // The identifiers are written in the order given and a duplicate is not removed.
         return q.GetSTFByProviderNumberListHL7(List({"A", "B", "A"}), mtMASTER, "AUS");
       },
       "M02", "QRD||||||||A~B~A||PROVIDERID|~LOCAL~AUS\r", nullptr, mtORU_R},
      {"number list, empty",
       [](TMFQCreate& q) { return q.GetSTFByProviderNumberListHL7(TStringList(), mtSTF, ""); },
       "M02", "QRD||||||||||PROVIDERID|~MASTER\r", nullptr, mtORU_R},
      {"number list to retrieve",
       [](TMFQCreate& q) { return q.RetrieveSTFByProviderNumberListHL7(List({"A"}), mtSTF, 3); },
       "M02", "QRD|||||||3|A||ProviderNumberList|~MASTER\r", nullptr, mtORU_R},
      {"bulk by state",
       [](TMFQCreate& q) { q.GetBulkSTFByState(kSince, "VIC", mtSTF, "Other"); return ""; },
       "M02", "QRD|||||||||VIC|STATE|~MASTER\rQRF||20240102030405\r", "Other", mtSTF},
      {"bulk by postcodes, maximum 0 written",
       [](TMFQCreate& q) {
         // The postcodes share one QRD-9 as repeats, and the starting time goes to QRF-2 with its
         // time of day.
         return q.GetBulk_STF_by_PostCodeHL7(kSince, List({"3000", "3001"}), mtORU_W, "", 0, "");
       },
       "M02", "QRD|||||||0||3000~3001|POSTCODE|~LOCAL\rQRF||20240102030405\r", nullptr, mtORU_R},
      {"bulk by one postcode",
       [](TMFQCreate& q) { q.GetBulk_STF_by_PostCode(kSince, "3000", mtSTF, "Other", 9, "AUS"); return ""; },
       "M02", "QRD|||||||9||3000|POSTCODE|~MASTER~AUS\rQRF||20240102030405\r", "Other", mtSTF},
      {"postcode range is MASTER for any type",
       [](TMFQCreate& q) {
         // The distance of 25 takes the first repeat of QRD-11 and moves MASTER to the second, the
         // place it has in the other bulk queries as well.
         q.GetBulk_STF_by_PostCode_Range(kSince, List({"3000"}), mtORU_W, 25, "Other");
         return "";
       },
       "M02", "QRD|||||||||3000|POSTCODE_RANGE|25~MASTER\rQRF||20240102030405\r", "Other",
       mtORU_W},
      {"bulk by provider identifier",
       [](TMFQCreate& q) { q.GetBulk_STF_by_ProviderID(kSince, List({"1234W"}), mtSTF, "Other"); return ""; },
       "M02", "QRD||||||||1234W||PROVIDERID\rQRF||20240102030405\r", "Other", mtSTF},
      {"created by facility",
       [&](TMFQCreate& q) {
         // The facility is nested in a provider identifier in QRD-8, so its parts are joined with
         // & and not ^, and they come in the order NS, UID, ISO, not with the universal ID first
         // as in the server queries. A null facility, in the next row, leaves QRD-8 empty.
         q.GetBulkSTF_ExtractCreatedByAssigningFacility(hd, mtSTF, "Other", 100);
         return "";
       },
       "M02",
       "QRD||||||||^^^^^^^^^^^^^NS&UID&ISO||EXTRACT_STF_CREATED_BY_ASSIGNING_FACILITY|100\rQRF|\r",
       "Other", mtSTF},
      {"created by no facility",
       [](TMFQCreate& q) { q.GetBulkSTF_ExtractCreatedByAssigningFacility(nullptr, mtSTF, "Other", 1); return ""; },
       "M02", "QRD||||||||||EXTRACT_STF_CREATED_BY_ASSIGNING_FACILITY|1\rQRF|\r", "Other", mtSTF},
      {"local backup",
       [](TMFQCreate& q) {
         // Receives the return date, which this table ignores; the rules for it are checked in the
         // reply test below.
         std::string date;
         q.GetBulk_STF_For_Local_Backup("20240101", date, mtSTF, "Other");
         return "";
       },
       "M02", "QRD||||||||||LOCAL_BACKUP\rQRF||20240101\r", "Other", mtSTF},
      {"specialists, no entries",
       [](TMFQCreate& q) {
         // The two numbers are easily swapped: the 10 before the server is the first repeat of
         // QRD-11, the 20 at the end is the maximum in QRD-7. With both lists null an empty second
         // repeat remains, which keeps the country in third place.
         q.GetSpecialist_STF_by_PostCode("3000", nullptr, nullptr, mtSTF, 10, "Other", "AUS", 20);
         return "";
       },
       "M02", "QRD|||||||20||3000|SPECIALIST_IN_POSTCODE_RANGE|10~~AUS\rQRF|\r", "Other", mtSTF},
      {"specialists, one entry",
       [&](TMFQCreate& q) {
         // An entry of the first list is written with =INCLUDE behind it and takes the second
         // repeat, so the country is still the third.
         q.GetSpecialist_STF_by_PostCode("3000", &include, nullptr, mtSTF, 10, "Other", "AUS", 20);
         return "";
       },
       "M02", "QRD|||||||20||3000|SPECIALIST_IN_POSTCODE_RANGE|10~CARD=INCLUDE~AUS\rQRF|\r",
       "Other", mtSTF},
      {"specialists, the country takes the second entry's place",
       [&](TMFQCreate& q) {
         q.GetSpecialist_STF_by_PostCode("3000", &two, &include, mtSTF, 10, "Other", "AUS", 20);
         return "";
       },
       "M02",
       "QRD|||||||20||3000|SPECIALIST_IN_POSTCODE_RANGE|10~CARD=INCLUDE~AUS~CARD=EXCLUDE\rQRF|\r",
       "Other", mtSTF},
  });
}

// Covers the queries about servers, routing, up-time, statistics and keys. In many of them the
// QRD-4 text is given again in QRD-10, and QRD-9 holds either the subject, such as an HD, or the
// filler MFQ when there is none.
TEST_F(TMFQQueriesTest, ServerRoutingStatisticsAndKeyQueryForms) {
  auto hd = MakeRef<TDefaultHD>("NS", "UID", "ISO");
  // Two codes, so that the result and delivery queries show them as the repeats C1~C2 of QRD-9.
  auto ids = MakeRef<TCEDecoder>();
  ids->GetItem(0)->SetIdentifier("C1");
  ids->GetItem(1)->SetIdentifier("C2");
  // No text is set between the identifier and the coding system, so the empty component must be
  // kept: L1^^LN.
  auto loinc = MakeRef<TDefaultCE>();
  loinc->SetIdentifier("L1");
  loinc->SetNameOfCodingSystem("LN");
  // Start and end dates go to QRF-2 and QRF-3. A missing end leaves no trailing bar, as in QRF||S,
  // a missing start keeps its place, as in QRF|||E, and the user token query without either date
  // has no QRF at all.
  RunForms({
      {"configuration section",
       [](TMFQCreate& q) { q.GetConfigSection("SECT", mtMASTER); return ""; }, "M01",
       "QRD||||SECT|||||MFQ|CFG\r", "Mine", mtMASTER},
      {"routing configuration",
       [](TMFQCreate& q) { q.GetRoutingConfig("Other"); return ""; }, "M01",
       "QRD||||CONTACT_INFO|||||MFQ|CONTACT_INFO\r", "Other", mtORU_W},
      {"routing list", [](TMFQCreate& q) { q.GetRoutingList("Other"); return ""; }, "M01",
       "QRD||||ROUTING_LIST|||||MFQ|ROUTING_LIST\r", "Other", mtORU_W},
      {"routing list names, all",
       [](TMFQCreate& q) { q.GetRoutingListNames("Other", TStatusFilter::sfAll); return ""; },
       "M01", "QRD|||||||||status|ZDL_HD_LIST\r", "Other", mtORU_W},
      {"routing list names, inactive",
       [](TMFQCreate& q) { q.GetRoutingListNames("Other", TStatusFilter::sfInactive); return ""; },
       "M01", "QRD|||||||||status^inactive|ZDL_HD_LIST\r", "Other", mtORU_W},
      {"routing list names, active",
       [](TMFQCreate& q) { q.GetRoutingListNames("Other", TStatusFilter::sfActive); return ""; },
       "M01", "QRD|||||||||status^active|ZDL_HD_LIST\r", "Other", mtORU_W},
      {"new servers skip what is no identifier",
       [](TMFQCreate& q) {
         // Entries that do not pass as provider identifiers are dropped without an error and the
         // others keep their order. If none is left, the query is still sent with QRD-8 empty, as
         // the next row shows.
         q.GetNewServers(List({"1234W", "nonsense", "2540617F"}), "Other");
         return "";
       },
       "M01", "QRD||||ROUTE_FOR_XCN||||1234W~2540617F|MFQ|ROUTE_FOR_XCN\r", "Other", mtORU_W},
      {"new servers, none accepted",
       [](TMFQCreate& q) { q.GetNewServers(List({"x"}), "Other"); return ""; }, "M01",
       "QRD||||ROUTE_FOR_XCN|||||MFQ|ROUTE_FOR_XCN\r", "Other", mtORU_W},
      {"specific server, inactive too",
       [&](TMFQCreate& q) { q.GetSpecificServer(hd, "Other", true); return ""; }, "M01",
       "QRD||||ROUTE_FOR_PRACTICE|||||UID^NS^ISO|ROUTE_FOR_PRACTICE|ANY\r", "Other", mtORU_W},
      {"specific server by direct send keeps DEFAULT",
       [&](TMFQCreate& q) { q.GetSpecificServer(hd, "DEFAULT", false); return ""; }, "M01",
       "QRD||||ROUTE_FOR_PRACTICE|||||UID^NS^ISO|ROUTE_FOR_PRACTICE\r", "DEFAULT", mtORU_W},
      {"up-time records",
       [](TMFQCreate& q) { q.GetServerUpTimeRecords(kSince, "Other"); return ""; }, "M01",
       "QRD|20240102|||SERVER_UPTIME|||||MFQ|SERVER_UPTIME\r", "Other", mtORU_W},
      {"up-time statistics without HD",
       [](TMFQCreate& q) { q.GetUptimeStats(nullptr, "S", "E", "Other"); return ""; }, "M01",
       "QRD||||SERVER_UPTIME_STATS|||||MFQ|SERVER_UPTIME_STATS\rQRF||S|E\r", "Other", mtORU_W},
      {"up-time statistics with HD",
       [&](TMFQCreate& q) { q.GetUptimeStats(hd, "S", "", "Other"); return ""; }, "M01",
       "QRD||||SERVER_UPTIME_STATS|||||UID^NS^ISO|SERVER_UPTIME_STATS\rQRF||S\r", "Other",
       mtORU_W},
      {"detailed up-time to a named server",
       [&](TMFQCreate& q) { q.GetDetailedUptimeStatsForServer(hd, "S", "E", "Other"); return ""; },
       "M01", "QRD||||SERVER_UPTIME_PRACTICE|||||UID^NS^ISO|SERVER_UPTIME_PRACTICE\rQRF||S|E\r",
       "Other", mtORU_W},
      {"detailed up-time to the component's server",
       [&](TMFQCreate& q) { q.GetDetailedUptimeStatsForServer(hd, "S", "E", ""); return ""; },
       "M01", "QRD||||SERVER_UPTIME_PRACTICE|||||UID^NS^ISO|SERVER_UPTIME_PRACTICE\rQRF||S|E\r",
       "Mine", mtSelf_Or_Server},
      {"result statistics",
       [&](TMFQCreate& q) { q.GetResultStats(ids, loinc, "TYPE", "S", "E", "Other"); return ""; },
       "M01", "QRD||||RESULT_STATISTICS|||||C1~C2|RESULT_STATISTICS~L1^^LN|TYPE\rQRF||S|E\r",
       "Other", mtORU_W},
      {"delivery counts",
       [&](TMFQCreate& q) { q.GetDeliveryCounts(ids, loinc, "", "S", "E", "Other"); return ""; },
       "M01", "QRD||||DELIVERY_COUNT|||||C1~C2|DELIVERY_COUNT~L1^^LN\rQRF||S|E\r", "Other",
       mtORU_W},
      {"user tokens, no dates",
       [](TMFQCreate& q) { q.GetFilteredUserTokens("T", "KEY", "", "", nullptr, "Other"); return ""; },
       "M01", "QRD|<now>|||USER_TOKENS||||KEY||USER_TOKENS|T\r", "Other", mtORU_W},
      {"user tokens, end date only",
       [&](TMFQCreate& q) { q.GetFilteredUserTokens("T", "KEY", "", "E", hd, "Other"); return ""; },
       "M01", "QRD|<now>|||USER_TOKENS||||KEY|UID^NS^ISO|USER_TOKENS|T\rQRF|||E\r", "Other",
       mtORU_W},
      {"order numbers",
       [](TMFQCreate& q) {
         // Outputs of the call, not checked here because the reply has no MFE. The query shares
         // its QRD-4, ROUTING_LIST, with the routing list query; ORDER_NO in QRD-10 and ACTIVE in
         // QRD-11 tell them apart.
         std::int32_t base = 0, count = 0;
         std::string prefix;
         q.GetNewOrderNumber_Range(base, count, prefix, "Other");
         return "";
       },
       "M01", "QRD||||ROUTING_LIST|||||MFQ|ORDER_NO|ACTIVE\r", "Other", mtORU_W},
      {"encryption key, built",
       [](TMFQCreate& q) { q.BuildEncryptionKeyObtain("X1"); return q.AsString(); }, "M02",
       "QRD||||||||X1||ENCRYPTION_KEY_FOR_USER\r", nullptr, mtORU_R},
      {"encryption key, sent",
       [](TMFQCreate& q) {
         // The sent form must give the same QRD as the built form in the row above, so both rows
         // have to change together.
         std::string key, pub;
         TEncryptionType type = etNone;
         q.GetEncryptionKeyForUser("X1", key, pub, type, "Other");
         return "";
       },
       "M02", "QRD||||||||X1||ENCRYPTION_KEY_FOR_USER\r", "Other", mtORU_R},
      {"practice details, built",
       [](TMFQCreate& q) { q.BuildPracticeDetailsObtain("X1"); return q.AsString(); }, "M02",
       "QRD||||||||X1||PRACTICE_DETAILS_FOR_USER\r", nullptr, mtORU_R},
      {"practice details, read",
       [](TMFQCreate& q) {
         // This overload reads the reply into its arguments and sends as mtSTF. The one in the
         // next row leaves the reply in the component and sends as mtORU_W, with the same QRD.
         std::string key;
         q.GetPracticeDetailsForUser("X1", key, MakeRef<TXCNDecoder>(), "Other");
         return "";
       },
       "M02", "QRD||||||||X1||PRACTICE_DETAILS_FOR_USER\r", "Other", mtSTF},
      {"practice details, left in the object",
       [](TMFQCreate& q) { q.GetPracticeDetailsForUser("X1", "Other"); return ""; }, "M02",
       "QRD||||||||X1||PRACTICE_DETAILS_FOR_USER\r", "Other", mtORU_W},
  });
}

// Reads replies with several providers, with none, and with return dates in different places. One
// component serves all the exchanges, so each call must also cope with what the one before it left
// behind.
TEST_F(TMFQQueriesTest, ProviderRepliesAreReadAsTheirTablesSay) {
  TMFQCreate query;
  // A provider list holds every STF in reply order.
  Main->QueueReply(std::string(kReplyMSH) + "MSA|AA\rSTF|PK1\rDSC|X\rSTF|PK2\r");
  // The DSC between the two STF segments does not end the reading, so PK2 is found as the second
  // entry.
  TRef<ISTFList> list = query.GetSTFByProviderNumberList(List({"1", "2"}), mtSTF, "", "");
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(list->GetSTF(1)->GetPrimary_Key_Value_STF()->GetIdentifier(), "PK2");
  // Without an STF the caller gets an empty list that can be used at once, not a null.
  Main->QueueReply(std::string(kReplyMSH) + "MSA|AA\r");
  EXPECT_EQ(query.GetSTFByProviderNumberList(List({"1"}), mtSTF, "", "")->Count(), 0);
  // The local backup's return date: QRFs before the first STF, or the last of a reply without.
  struct Case {
    // These replies follow the MSH directly, so index counts from there: in the first row the QRF
    // is 1 and the STF 2. B stands after the STF and is ignored, so the date is A. The second row
    // has no QRF and gives back the date passed in. The third has no STF, so the index is -1 and
    // the last QRF, B, counts.
    const char* reply;
    std::int32_t index;
    const char* returnDate;
  } cases[] = {
      {"QRF||A\rSTF|PK1\rQRF||B\r", 2, "A"},
      {"STF|PK1\r", 1, "SINCE"},
      {"QRF||A\rMSA|AA\rQRF||B\r", -1, "B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    Main->QueueReply(std::string(kReplyMSH) + c.reply);
    // A value no row expects, so an output left untouched would be noticed even when the reply has
    // no QRF.
    std::string returnDate = "stale";
    EXPECT_EQ(query.GetBulk_STF_For_Local_Backup("SINCE", returnDate, mtSTF, ""), c.index);
    EXPECT_EQ(returnDate, c.returnDate);
  }
}

TEST_F(TMFQQueriesTest, ServerRepliesAreReadAsTheirTablesSay) {
  TMFQCreate query;
  Main->QueueReply(std::string(kReplyMSH) + "MSA|AA\rMFE|MAD||20240101|KEY^line one\\.br\\line two^L\r");
  EXPECT_EQ(query.GetConfigSection("SECT", mtORU_R), "line one\r\nline two");
  // A reply without an MFE gives an empty text and no exception, so a caller cannot tell a missing
  // section from an empty one by the result.
  Main->QueueReply(std::string(kReplyMSH) + "MSA|AA\r");
  EXPECT_EQ(query.GetConfigSection("SECT", mtORU_R), "");
  Main->QueueReply(std::string(kReplyMSH) + "MSA|AA\rZDL|Practice One\r");
  TRef<IZDL> zdl = query.GetRoutingConfig("");
  ASSERT_TRUE(zdl);
  EXPECT_EQ(zdl->GetPractice_name(), "Practice One");
  // The position is left on the ZDL that was read, after the MSH and MSA.
  EXPECT_EQ(query.Segment_Index(), 2);
  Main->QueueReply(std::string(kReplyMSH) + "MSA|AA\r");
  EXPECT_FALSE(query.GetRoutingConfig(""));
  auto hd = MakeRef<TDefaultHD>("NS", "UID", "ISO");
  Main->QueueReply(std::string(kReplyMSH) + "MSA|AA\r");
  // With no ZDL in the reply the result is -1, not an exception.
  EXPECT_EQ(query.GetSpecificServer(hd, "Main", false), -1);
  Main->QueueReply(std::string(kReplyMSH) + "MSA|AA\rZSS|1\r");
  // The result is true and the position is on the ZSS. The empty server name is accepted here,
  // while the HD is required, as the last check of this test shows.
  EXPECT_TRUE(query.GetDetailedUptimeStatsForServer(hd, "", "", ""));
  EXPECT_EQ(query.Segment_Index(), 2);
  // The detailed statistics check the reply even with the component's check off.
  query.SetException_on_Error(false);
  Main->QueueReply(std::string(kReplyMSH) + "MSA|AE|refused\r");
  EXPECT_THROW(query.GetDetailedUptimeStatsForServer(hd, "", "", ""), EHL7ResponseException);
  // The message goes on after the source path, so it is compared as a prefix; moving that source
  // file would change the text expected here.
  ExpectRaisesPrefix<EAssertionFailed>(
      [&] { query.GetDetailedUptimeStatsForServer(nullptr, "", "", "Other"); },
      "Server HD required (lib/hl7client/masterfiles/DMFQCreate.cpp");
}

TEST_F(TMFQQueriesTest, TheOrderNumberRangeComesFromTheFirstMFE) {
  struct Case {
    // MFE-4 carries base, count and prefix as its components, so 100^50^PFX gives 100, 50 and
    // "PFX". Just the first MFE is read: in the first row it is empty and the usable 200^5^Q
    // behind it is not tried. With no MFE the outputs are -1, 0 and an empty prefix.
    const char* reply;
    std::int32_t base, count;
    const char* prefix;
  } cases[] = {
      {"MSA|AA\rMFE|||||\rMFE||||200^5^Q\r", -1, 0, ""},
      {"MSA|AA\rMFE||||100^50^PFX\rMFE||||200^5^Q\r", 100, 50, "PFX"},
      {"MSA|AA\r", -1, 0, ""},
  };
  TMFQCreate query;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    Main->QueueReply(std::string(kReplyMSH) + c.reply);
    // Starting values that match no row, so the -1, 0 and empty prefix for a reply without an MFE
    // must have been written by the call.
    std::int32_t base = 7, count = 7;
    std::string prefix = "stale";
    // The first and the last row both expect -1, but just the first has an MFE. It is the one that
    // must throw, and its base, count and prefix are not compared.
    if (c.base == -1 && std::string(c.reply).find("MFE") != std::string::npos) {
      // An empty identifier is no integer.
      EXPECT_THROW(query.GetNewOrderNumber_Range(base, count, prefix, ""), EConvertError);
      continue;
    }
    query.GetNewOrderNumber_Range(base, count, prefix, "");
    EXPECT_EQ(base, c.base);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(prefix, c.prefix);
  }
  // The base is a number and the count is not, which shows in what order the outputs are filled.
  Main->QueueReply(std::string(kReplyMSH) + "MSA|AA\rMFE||||100^many^P\r");
  std::int32_t base = 7, count = 7;
  std::string prefix;
  EXPECT_THROW(query.GetNewOrderNumber_Range(base, count, prefix, ""), EConvertError);
  EXPECT_EQ(base, 100) << "the base number is set before the count fails";
  // The 7 is gone although "many" could not be converted, so the outputs are reset before the MFE
  // is read. After the exception a caller holds a half-filled range and must not use it.
  EXPECT_EQ(count, 0);
}

// Checks the reading of the key row apart from the exchange, by loading replies straight into the
// component, and at the end once through a sent query.
TEST_F(TMFQQueriesTest, TheEncryptionKeyOfAUser) {
  struct Case {
    // The columns are key name, public key and type. The result is true when both the name and the
    // key are present: the third row lacks the name, the fourth the key, and each still sets the
    // type. The type's name is matched without regard to case, as etpkica shows, and a second RDT
    // is ignored.
    const char* rows;
    bool result;
    TEncryptionType type;
    const char* keyName;
  } cases[] = {
      {"RDT|KEY|PUBLIC|etPKI\r", true, etPKI, "KEY"},
      {"RDT|KEY|PUBLIC|etpkica\r", true, etPKICA, "KEY"},
      {"RDT||PUBLIC|etGNUPG\r", false, etGNUPG, ""},
      {"RDT|KEY||etNone\rRDT|K2|P2|etPKI\r", false, etNone, "KEY"},
      {"MSA|AA\r", false, etUnknown, ""},  // no row: the type is left alone
  };
  TMFQCreate query;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    // No MSA is included in the rows that have an RDT, so the evaluation works on the loaded
    // segments alone and does not ask for an acknowledgement.
    query.LoadFromString(std::string(kReplyMSH) + c.rows);
    // Both texts start as "stale" to show that the name is emptied when there is no row. The type
    // starts as etUnknown because it is the one output left alone in that case.
    std::string keyName = "stale", publicKey = "stale";
    TEncryptionType type = etUnknown;
    EXPECT_EQ(query.EvaluateEncryptionKeyRetrieve(keyName, publicKey, type), c.result);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(keyName, c.keyName);
  }
  // An empty type is an error even though the name and the key are present. It raises the plain
  // Exception, whereas a type that is filled but unknown raises EHL7ParameterError.
  query.LoadFromString(std::string(kReplyMSH) + "RDT|KEY|PUBLIC|\r");
  std::string keyName, publicKey;
  TEncryptionType type = etNone;
  ExpectRaises<Exception>([&] { query.EvaluateEncryptionKeyRetrieve(keyName, publicKey, type); },
                          "Encryption type not specified");
  // The name has to be given in full with its prefix: PKI is refused where etPKI is accepted.
  query.LoadFromString(std::string(kReplyMSH) + "RDT|KEY|PUBLIC|PKI\r");
  ExpectRaises<EHL7ParameterError>(
      [&] { query.EvaluateEncryptionKeyRetrieve(keyName, publicKey, type); },
      "Unknown encryption type PKI");
  // The exchange: sent to the named server, read from its reply.
  Other->QueueReply(std::string(kReplyMSH) + "MSA|AA\rRDT|KEY|PUBLIC|etPKI\r");
  EXPECT_TRUE(query.GetEncryptionKeyForUser("X1", keyName, publicKey, type, "Other"));
  EXPECT_EQ(publicKey, "PUBLIC");
}

TEST_F(TMFQQueriesTest, ThePracticeDetailsOfAUser) {
  TMFQCreate query;
  auto list = MakeRef<TXCNDecoder>();
  // Writing to item 0 of a new decoder makes it the first entry, so the list now counts 1 and it
  // can be seen whether later calls keep it.
  list->GetItem(0)->SetIDNumber("KEPT");
  std::string keyName = "stale";
  // The first RDT is the practice row, with the key name in its second column. It adds no
  // provider, so the count stays at 1.
  query.LoadFromString(std::string(kReplyMSH) + "RDT|x|PRACTICEKEY|y\r");
  EXPECT_TRUE(query.EvaluatePracticeRetrieve(keyName, list));
  EXPECT_EQ(keyName, "PRACTICEKEY");
  EXPECT_EQ(list->GetCount(), 1);
  // The first row has no key name, so the result is false, but the rows after it are read all the
  // same. Each later RDT adds a provider behind KEPT, 1234W as item 1 and 2540617F as item 2, and
  // the MSA in between is skipped. A false result therefore does not mean that the list is
  // unchanged.
  query.LoadFromString(std::string(kReplyMSH) +
                       "RDT|x||y\rMSA|AA\rRDT|1234W|Smith|Jo\rRDT|2540617F|Brown|Al\r");
  EXPECT_FALSE(query.EvaluatePracticeRetrieve(keyName, list));
  ASSERT_EQ(list->GetCount(), 3);
  EXPECT_EQ(list->GetItem(0)->GetIDNumber(), "KEPT");
  EXPECT_EQ(list->GetItem(2)->GetIDNumber(), "2540617F");
  EXPECT_EQ(list->GetItem(2)->GetFamilyName(), "Brown");
  EXPECT_EQ(list->GetItem(2)->GetGivenName(), "Al");
}

}  // namespace
}  // namespace halyard
