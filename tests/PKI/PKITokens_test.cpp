// The token list over a scripted card-reader layer: cards found and labelled from their accepted
// certificates, certificates indexed while their card is present and taken out when it goes, a
// card swapped in the same reader, look-ups, log-in, and reader failures reaching the caller.
#include "PKI/PKITokens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "ScriptedCardReaders.h"
#include "support/TestHelpers.h"
#include "support/net/TestPKICertFields.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

using testnet::MakeFieldsCert;
using testnet::TFieldsCertRequest;
using testnet::TTestCert;

// The common name matters because token labels are built from it. Each certificate also gets its
// own serial, so X509_cmp can tell any two of them apart.
TTestCert CardCert(const std::string& commonName, const std::string& serialHex) {
  TFieldsCertRequest request;
  request.Subject = {{"O", "Halyard Cards"}, {"CN", commonName}};
  request.SerialHex = serialHex;
  return MakeFieldsCert(request);
}

// Records what the token list has indexed at this moment, one entry per AddReference call. It
// stores bare pointers and takes no reference of its own, so an entry is only usable while the
// certificate behind it is alive.
class TRecordingSink : public IPKITokenCertificateSink {
 public:
  std::vector<X509*> indexed;
  void AddReference(X509* certificate) override { indexed.push_back(certificate); }
  void RemoveReference(X509* certificate) override {
    // Matches by address, not by content: a certificate has to be taken out through the same
    // pointer it was added with. On a miss ASSERT_NE returns from this method, so erase is never
    // reached with end().
    auto found = std::find(indexed.begin(), indexed.end(), certificate);
    ASSERT_NE(found, indexed.end()) << "removed a certificate that was never added";
    indexed.erase(found);
  }
  // Compares by content, so a test can ask with its own certificate whichever X509 object was
  // indexed.
  bool Holds(const TTestCert& cert) const {
    return std::any_of(indexed.begin(), indexed.end(),
                       [&](X509* x) { return X509_cmp(x, cert.Cert.get()) == 0; });
  }
};

class PKITokensTest : public ::testing::Test {
 protected:
  // Three readers cover three cases: a card with one refused and one accepted certificate, an
  // empty reader, and a card whose only certificate is refused. CARD-D is known to the layer but
  // sits in no reader until a test puts it there.
  PKITokensTest() {
    FReaders->readers = {{"Reader A", true, "CARD-A"}, {"Reader B", false, ""},
                         {"Reader C", true, "CARD-C"}};
    // The refused certificate comes first, so a label taken blindly from the first one would read
    // "Anne Old" instead of "Anne Card".
    FReaders->cards["CARD-A"] = {FExpired.Cert.get(), FAnne.Cert.get()};
    FReaders->cards["CARD-C"] = {FRejected.Cert.get()};
    FReaders->cards["CARD-D"] = {FDavid.Cert.get()};
    FReaders->pins["CARD-A"] = "1234";
  }

  // The callback decides which certificates are accepted: everything except FExpired and
  // FRejected. It captures the fixture, so the list must not outlive the test object.
  TRef<TPKITokens> MakeTokens() {
    return MakeRef<TPKITokens>(FReaders, FSink, [this](X509* certificate) {
      return X509_cmp(certificate, FExpired.Cert.get()) != 0 &&
             X509_cmp(certificate, FRejected.Cert.get()) != 0;
    });
  }

  static std::vector<std::string> Labels(TPKITokens& tokens) {
    std::vector<std::string> labels;
    for (int index = 0; index < tokens.Count(); ++index)
      labels.push_back(tokens.GetToken(index)->ALabel());
    return labels;
  }

  // The certificates are declared before FReaders, whose card lists are filled from their raw
  // pointers. Members are destroyed in reverse order, so the certificates go last.
  TTestCert FExpired = CardCert("Anne Old", "0A");
  TTestCert FAnne = CardCert("Anne Card", "0B");
  TTestCert FRejected = CardCert("Carl Card", "0C");
  TTestCert FDavid = CardCert("David Card", "0D");
  TRef<TScriptedReaders> FReaders = MakeRef<TScriptedReaders>();
  TRecordingSink FSink;
};

TEST_F(PKITokensTest, PollFindsEachCardAndIndexesOnlyAcceptedCertificates) {
  TRef<TPKITokens> tokens = MakeTokens();
  EXPECT_EQ(tokens->PollTokens(), 2);
  // Reader B is empty and yields no token. CARD-C still gets one, but with no accepted certificate
  // its label falls back to the bare reader name.
  EXPECT_EQ(Labels(*tokens),
            (std::vector<std::string>{"Anne Card (Reader=Reader A)", "Reader C"}));
  TRef<IPKIToken> first = tokens->GetToken(0);
  EXPECT_EQ(first->SerialNumber(), "CARD-A");
  EXPECT_EQ(first->SlotID(), "Reader A");
  EXPECT_EQ(first->Model(), "");
  TStringList lines;
  first->ValueList(lines);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()),
            (std::vector<std::string>{"Serial Number=CARD-A",
                                      "Label=Anne Card (Reader=Reader A)",
                                      "Slot ID=Reader A"}));
  // The two cards hold three certificates between them, and only FAnne passes the callback.
  EXPECT_EQ(FSink.indexed.size(), 1u);
  EXPECT_TRUE(FSink.Holds(FAnne));
  EXPECT_EQ(tokens->GetToken(0)->SerialNumber(), "CARD-A");
  ExpectRaises<EListError>([&] { tokens->GetToken(2); }, "List index out of bounds (2)");
}

TEST_F(PKITokensTest, AnUnchangedPollKeepsTheTokensAndReadsNoCard) {
  TRef<TPKITokens> tokens = MakeTokens();
  tokens->PollTokens();
  TRef<IPKIToken> first = tokens->GetToken(0);
  // Taken after the first poll, so the comparison below counts only reads made by the second one.
  const int reads = FReaders->certificateReads;
  EXPECT_EQ(tokens->PollTokens(), 2);
  EXPECT_EQ(FReaders->certificateReads, reads);
  EXPECT_EQ(tokens->GetToken(0), first);
}

TEST_F(PKITokensTest, RemovedCardsDropTheirTokenAndCertificates) {
  TRef<TPKITokens> tokens = MakeTokens();
  tokens->PollTokens();
  TRef<IPKIToken> kept = tokens->GetToken(1);
  FReaders->readers[0] = {"Reader A", false, ""};
  EXPECT_EQ(tokens->PollTokens(), 1);
  EXPECT_EQ(Labels(*tokens), (std::vector<std::string>{"Reader C"}));
  // The token of Reader C moves from index 1 to 0 but stays the same object, so a reference held
  // across a poll remains valid while an index may not.
  EXPECT_EQ(tokens->GetToken(0), kept);
  EXPECT_TRUE(FSink.indexed.empty());
  EXPECT_EQ(tokens->TokenBySerialNumber("CARD-A"), nullptr);
}

// The reader count stays the same, yet the card differs: its certificates must change too.
TEST_F(PKITokensTest, ACardSwappedInTheSameReaderReplacesItsToken) {
  TRef<TPKITokens> tokens = MakeTokens();
  tokens->PollTokens();
  FReaders->readers[0] = {"Reader A", true, "CARD-D"};
  EXPECT_EQ(tokens->PollTokens(), 2);
  // The surviving token keeps its place and the new one is appended, so the list does not follow
  // reader order after a swap.
  EXPECT_EQ(Labels(*tokens),
            (std::vector<std::string>{"Reader C", "David Card (Reader=Reader A)"}));
  EXPECT_FALSE(FSink.Holds(FAnne));
  EXPECT_TRUE(FSink.Holds(FDavid));
}

TEST_F(PKITokensTest, LookUpsTakeTheLastMatchWithoutRegardToCase) {
  // This card carries the same certificate as CARD-A in a later reader, which makes the common
  // name ambiguous. Its lower-case serial lets the "CARD-A2" row test case folding from the other
  // side.
  FReaders->readers.push_back({"Reader E", true, "card-a2"});
  FReaders->cards["card-a2"] = {FAnne.Cert.get()};
  TRef<TPKITokens> tokens = MakeTokens();
  tokens->PollTokens();
  struct Case {
    std::string text;
    bool byName;
    std::string serial;  // empty: none found
  };
  const Case cases[] = {
      {"anne card (reader=reader a)", true, "CARD-A"},
      {"reader c", true, "CARD-C"},
      // No label: the last card holding a certificate of that common name (keys are named so).
      {"Anne Card", true, "card-a2"},
      {"Nobody", true, ""},
      {"card-c", false, "CARD-C"},
      {"CARD-A2", false, "card-a2"},
      {"CARD-B", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TRef<IPKIToken> found =
        c.byName ? tokens->TokenByName(c.text) : tokens->TokenBySerialNumber(c.text);
    // A null result becomes an empty string, which matches the rows that expect nothing.
    EXPECT_EQ(found ? found->SerialNumber() : std::string(), c.serial);
  }
}

TEST_F(PKITokensTest, ConnectLogsInWithThePinAndARefusedPinLeavesTheTokenDisconnected) {
  TRef<TPKITokens> tokens = MakeTokens();
  tokens->PollTokens();
  TRef<IPKIToken> token = tokens->GetToken(0);
  ExpectRaises<EPKIException>([&] { token->Connect("9999"); }, "The card refused the PIN");
  EXPECT_FALSE(token->Connected());
  token->Connect("1234");
  EXPECT_TRUE(token->Connected());
  // Exactly one entry shows that the refused attempt left no log-in behind in the reader layer.
  EXPECT_EQ(FReaders->loggedIn, std::vector<std::string>{"CARD-A"});
  token->Disconnect();
  EXPECT_FALSE(token->Connected());
  EXPECT_TRUE(FReaders->loggedIn.empty());
}

TEST_F(PKITokensTest, ReaderFailuresReachTheCallerAndLeaveTheTokens) {
  TRef<TPKITokens> tokens = MakeTokens();
  tokens->PollTokens();
  FReaders->failing = true;
  ExpectRaises<EPKIException>([&] { tokens->PollTokens(); }, "Unable to list the card readers");
  // A failed poll must not be taken for "no cards": both tokens stay. An empty reader list, polled
  // below, is a valid answer and clears them.
  EXPECT_EQ(tokens->Count(), 2);
  FReaders->failing = false;
  FReaders->readers.clear();
  EXPECT_EQ(tokens->PollTokens(), 0);
  EXPECT_EQ(tokens->Count(), 0);
}

TEST_F(PKITokensTest, TheListTakesItsCertificatesOutWhenReleasedAndRefusesPinChanges) {
  {
    TRef<TPKITokens> tokens = MakeTokens();
    tokens->PollTokens();
    EXPECT_EQ(FSink.indexed.size(), 1u);
    ExpectRaises<EPKIException>([&] { tokens->ChangeTokenPassword(0); },
                                "TODO: ChangeTokenPassword not implemented.");
  }
  // The inner block has dropped the only reference to the list, while FSink belongs to the fixture
  // and can still be inspected.
  EXPECT_TRUE(FSink.indexed.empty());
}

}  // namespace
}  // namespace halyard
