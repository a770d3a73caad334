// A reply answers its own query: the check over request and reply texts, and every query reader
// of the client refusing a reply that acknowledges another message.
#include "hl7client/calls/QueryReplyCheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "core/SysUtils.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7client/HL7ClientExceptions.h"
#include "hl7client/HL7ClientServicesFixture.h"
#include "hl7client/calls/DVQQGenerate.h"
#include "hl7client/calls/HL7QRYI12.h"
#include "hl7client/calls/HL7SPQConnection.h"
#include "hl7client/calls/HL7SPRProcess.h"
#include "hl7client/lookups/HL7LookupProducers.h"
#include "hl7client/lookups/SPRBase.h"
#include "hl7client/masterfiles/DMFQCreate.h"
#include "support/FakeHL7Connection.h"
#include "support/ServerAnswer.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Two tests cover the check from both ends. The first feeds literal request and reply texts to the
// text form of the check, then parses one pair to reach the form that takes a query identity and a
// decoder. The second runs real client readers against fake servers holding one stray reply and
// expects each reader to raise the mismatch exception. ReplyText serves both tests, while
// QueryText serves only the first, since the readers build their own requests.
const std::string kQueryHeader = "MSH|^~\\&|CLIENT|F|||20240601||";

std::string QueryText(const std::string& type, const std::string& controlID,
                    const std::string& segments) {
  // kQueryHeader ends just before MSH-9, so the type lands in MSH-9 and the control ID in MSH-10,
  // the value a reply has to repeat in MSA-2.
  return kQueryHeader + type + "|" + controlID + "|P|2.3.1\r" + segments;
}

// The reply's own control ID is R9, unlike the C1 to C5 of the requests, so a match can come only
// from the MSA segment and not from MSH-10.
std::string ReplyText(const std::string& segments) {
  return "MSH|^~\\&|SRV|F|||20240601||TBR^R08|R9|P|2.3.1\r" + segments;
}

TEST(QueryReplyCheck, AReplyMustAcknowledgeItsQueryAndAnswerItsTag) {
  // The segments are read through their registered classes, as in the program.
  RegisterHL7();
  const std::string vqq = QueryText("VQQ^Q01", "C1", "VTQ|T9||LOINC_QUERY\r");
  const std::string spq = QueryText("SPQ^Z01", "C2", "SPR|LOGIN||Security_Token\r");
  const std::string qry = QueryText("QRY^A19", "C3", "QRD|20240601|R|I|Q77|||1^RD|X\r");
  const std::string oru = QueryText("ORU^R01", "C4", "PID|1\r");
  const std::string batch =
      "FHS|^~\\&\rBHS|^~\\&\r" + QueryText("VQQ^Q01", "C5", "VTQ|T5||Q\r") + "BTS|1\rFTS|1\r";
  // The reply's value comes first, then the query's. The reply's value is reported as received:
  // MSA-2 of " C0 " appears in the text with its blanks, although blanks at the ends do not count
  // in the comparison.
  const auto otherID = [](const std::string& reply, const std::string& query) {
    return Format(kQueryReplyOtherControlID, {reply, query});
  };
  const auto otherTag = [](const std::string& reply, const std::string& query) {
    return Format(kQueryReplyOtherQueryTag, {reply, query});
  };
  // An empty Problem means the reply is accepted. For MSA|AA|C1 with QAK|T8 the control ID matches
  // C1, so the tag decides and T8 is reported against T9. The ORU row is accepted with C0 against
  // C4, because only queries are checked.
  const struct {
    const char* Name;
    std::string Request;
    std::string Reply;
    std::string Problem;
  } cases[] = {
      {"its control ID and its tag", vqq, ReplyText("MSA|AA|C1\rQAK|T9|OK\rRDF|0\r"), ""},
      {"another control ID", vqq, ReplyText("MSA|AA|C0\rQAK|T9|OK\r"), otherID("C0", "C1")},
      {"an empty MSA-2", vqq, ReplyText("MSA|AA\rQAK|T9|OK\r"), otherID("", "C1")},
      {"an error for another message", vqq, ReplyText("MSA|AE|C0|failed\r"), otherID("C0", "C1")},
      {"another query tag", vqq, ReplyText("MSA|AA|C1\rQAK|T8|OK\r"), otherTag("T8", "T9")},
      {"a QAK without a tag", vqq, ReplyText("MSA|AA|C1\rQAK||OK\r"), ""},
      {"no acknowledgement to compare", vqq, ReplyText("RDT|x\r"), ""},
      {"a second message acknowledging another",
       vqq, ReplyText("MSA|AA|C1\rQAK|T9|OK\r") + ReplyText("MSA|AA|C0\r"), otherID("C0", "C1")},
      {"a remote call's data in QAK-1", spq, ReplyText("MSA|AA|C2\rQAK|R1$True$GUID-1|OK\r"), ""},
      {"a remote call acknowledging another message", spq, ReplyText("MSA|AA|C1\rQAK||OK\r"),
       otherID("C1", "C2")},
      {"a query by QRD: its control ID", qry, ReplyText("MSA|AA|C3\rQAK|Q77|OK\r"), ""},
      {"a query by QRD: another control ID", qry, ReplyText("MSA|AA|C2\r"), otherID("C2", "C3")},
      {"a batch query", batch, "FHS|^~\\&\r" + ReplyText("MSA|AA|C5\rQAK|T5|OK\r") + "FTS|1\r", ""},
      {"a message that is no query", oru, ReplyText("MSA|AA|C0\r"), ""},
      // Blanks at the ends of a field are padding; blanks inside a value are part of it.
      {"a control ID padded at the end", vqq, ReplyText("MSA|AA|C1   \rQAK|T9|OK\r"), ""},
      {"a control ID padded at both ends", vqq, ReplyText("MSA|AA| C1 \rQAK|T9|OK\r"), ""},
      {"a query tag padded at both ends", vqq, ReplyText("MSA|AA|C1\rQAK|  T9 |OK\r"), ""},
      {"a padded control ID in the query", QueryText("VQQ^Q01", "C1  ", "VTQ| T9||Q\r"),
       ReplyText("MSA|AA|C1\rQAK|T9|OK\r"), ""},
      {"a QAK-1 of blanks only", vqq, ReplyText("MSA|AA|C1\rQAK|   |OK\r"), ""},
      {"another control ID, padded", vqq, ReplyText("MSA|AA| C0 \r"), otherID(" C0 ", "C1")},
      {"another query tag, padded", vqq, ReplyText("MSA|AA|C1\rQAK|T8 |OK\r"),
       otherTag("T8 ", "T9")},
      {"a blank inside the control ID", vqq, ReplyText("MSA|AA|C 1\r"), otherID("C 1", "C1")},
      {"an MSA-2 of blanks only", vqq, ReplyText("MSA|AA|  \r"), otherID("  ", "C1")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Whole texts are compared, so a row fixes which of the two problems is reported as well as
    // both values in it.
    EXPECT_EQ(QueryReplyMismatchText(c.Request, c.Reply), c.Problem);
  }
  // A reply that must carry the tag: without a QAK it answers nothing.
  THL7ComboBase request;
  request.LoadFromString(vqq);
  THL7ComboBase reply;
  reply.LoadFromString(ReplyText("MSA|AA|C1\r"));
  // The identity is taken once from the parsed request and then held against the same reply twice.
  // Without a QAK the reply passes by default. With the last argument true it fails, and the
  // missing tag is reported as an empty one against T9.
  const TQueryIdentity query = QueryIdentityOf(request.HL7Decoder());
  EXPECT_EQ(QueryReplyMismatch(query, reply.HL7Decoder()), "");
  EXPECT_EQ(QueryReplyMismatch(query, reply.HL7Decoder(), true), otherTag("", "T9"));
}

// A remote procedure call of the threaded look-ups.
class TUserListCall : public TSPRBase {
 public:
  TUserListCall() : TSPRBase(0, THL7MessageType::mtORU_R) {}

 protected:
  // Only the request is built here. Sending it and checking the reply stay with the inherited
  // code, which is what the test is after.
  void ProduceHL7Now() override { BuildSPRMessage("Z01", "IFRAMEWORK", "ListUsers"); }
};

using QueryReaders = THL7ClientServicesTest;

TEST_F(QueryReaders, EveryReaderRefusesAReplyToAnotherQuery) {
  // What the drug server answers another query with: its version row is no provider, no table.
  const std::string stray = ReplyText("MSA|AA|OTHER-1\rQAK|T1|OK\rRDF|1|KIND^ST^10\rRDT|MIMS|V1\r");
  // The reply has to wait on the connection the reader will use: the two readers that are given
  // the name "Other" go to Other, the rest to Main.
  const struct {
    const char* Name;
    TFakeHL7Connection* Server;
    std::function<void()> Read;
  } cases[] = {
      {"a virtual-table look-up", Main.get(),
       [] {
         TdmVQQ query;
         query.BuildLOINCQuery();
         query.RetrieveLookup(THL7MessageType::mtMASTER);
       }},
      {"a provider look-up by name", Other.get(),
       [] { TdmVQQ().LookupXCN("Carter", "", "Other"); }},
      {"a remote procedure call", Main.get(), [] { THL7SPRCreate().BaseDirectory(""); }},
      {"a configuration section", Main.get(),
       [] { THL7SPQConnection().ConfigSectionRetrieve("LAB"); }},
      {"a referral query", Other.get(),
       [] {
         auto id = MakeRef<TDefaultEI>();
         id->SetEntityIdentifier("E1");
         THL7QRYI12().RetrieveREFMessage(id, "Other");
       }},
      {"a master-file query", Main.get(),
       [] {
         TStringList numbers;
         numbers.Add("0498765B");
         TMFQCreate().GetSTFByProviderNumberList(numbers, THL7MessageType::mtSTF, "", "");
       }},
      {"a threaded look-up's remote call", Main.get(),
       [this] {
         // The threaded look-ups get their connection by hand and run in the calling thread, so
         // that the exception reaches the catch below.
         TRef<TUserListCall> call = MakeRef<TUserListCall>();
         call->SetConnection(Main);
         call->ExecuteInCallingThread(nullptr);
       }},
      {"a threaded provider look-up", Main.get(),
       [this] {
         TRef<TProduceProviderLookup> lookup =
             MakeRef<TProduceProviderLookup>("0498765B", 2, THL7MessageType::mtSTF);
         lookup->SetConnection(Main);
         lookup->ExecuteInCallingThread(nullptr);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Server->QueueStrayReply(stray);
    // Counting first lets the catch block prove that exactly one request went out, so a refused
    // reply does not make the reader ask again.
    const std::size_t before = c.Server->Requests().size();
    std::string controlID;
    try {
      c.Read();
      ADD_FAILURE() << "the reply was read";
      // With no exception there is no refusal to examine, so the second half of the case is
      // skipped.
      continue;
    } catch (const EHL7QueryReplyMismatch& e) {
      ASSERT_EQ(c.Server->Requests().size(), before + 1);
      const std::string sent = c.Server->Requests().back().Body;
      // The client makes up its own control ID, so it is read from the request. MSH-1 is the
      // separator itself, which puts MSH-10 at position 9 when the line is split at the bars. The
      // header is searched for because a query may travel inside a batch envelope.
      for (const auto& [line, separator] : serveranswer::ER7Lines(sent))
        if (line.rfind("MSH|", 0) == 0) controlID = serveranswer::LineField(line, 9);
      ASSERT_FALSE(controlID.empty()) << sent;
      EXPECT_EQ(e.Message(), Format(kQueryReplyOtherControlID, {"OTHER-1", controlID}));
    }
    // The same reader takes the server's answer to its own query.
    c.Server->QueueReply(stray);
    // The text still names OTHER-1, so this half relies on QueueReply to make the reply
    // acknowledge the request, unlike QueueStrayReply.
    try {
      c.Read();
    } catch (const EHL7QueryReplyMismatch& e) {
      ADD_FAILURE() << e.Message();
    } catch (const std::exception&) {
      // The stray rows fit no reader; only the acknowledgement is asked about here.
    }
  }
}

}  // namespace
}  // namespace halyard
