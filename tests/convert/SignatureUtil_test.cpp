// Signature OBX removal and the integrity evaluation, with a signer whose verdict the test sets.
#include "convert/SignatureUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PKI/PKISignORU.h"
#include "convert/ConvertTestSupport.h"
#include "core/Exception.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Every segment here ends in CR, so a test makes a whole message by appending OBX segments. Used
// alone it is a message without any OBX.
constexpr const char* kSignatureUtilHead =
    "MSH|^~\\&|LAB|LABFAC|GP|GPFAC|20240101||ORU^R01|M1|P|2.3.1\rPID|1||123||SMITH^JOHN\r"
    "OBR|1\r";

// Answers every check with `Valid` and `Name`, and counts the checks.
class TSignatureUtilSigner : public TebInterfacedObject, public virtual IPKISignature {
 public:
  // Both are read at each check, so a test may change them between two calls of Replace and get
  // the new verdict without making another signer.
  bool Valid = true;
  std::string Name = "Dr Signer";
  int Checks = 0;

  // The overloads that the tests do not count answer false or an empty string and leave their
  // output arguments alone. Checks therefore rises only through the overload that takes a
  // translator and a signer's name.
  bool CheckPKISignature(const TRef<IMESSAGE_ORX>&, std::string&) override { return false; }
  bool CheckPKISignature(THL7ComboBase&, std::string&) override { return false; }
  // The name is handed back whatever the verdict is, so a failed check can still name a signer in
  // the evaluation.
  bool CheckPKISignature(THL7Translator&, std::string& signersName) override {
    ++Checks;
    signersName = Name;
    return Valid;
  }
  void ProcessORM(const TRef<IMESSAGE_ORM>&) override {}
  void ProcessORX(const TRef<IMESSAGE_ORX>&) override {}
  std::string SignORMMessage(THL7ComboBase&, bool&, TSignatureType,
                             const TRef<IPKICertificate>&) override {
    return {};
  }
  std::string SignORUMessage(THL7ComboBase&, bool&, TSignatureType,
                             const TRef<IPKICertificate>&) override {
    return {};
  }
  bool CheckPKISignature(THL7Translator&, TPKISignatureCheck&) override { return false; }
  bool CheckPKISignature(const TRef<IMESSAGE_ORX>&, TPKISignatureCheck&) override { return false; }
  bool CheckORMPKISignature(const TRef<IMESSAGE_ORM>&, int, std::string&) override {
    return false;
  }
};

// Gives the OBX segments of an ER7 text in their order, each cut after `fields` fields: with 3,
// "OBX|1|ST|A||x" becomes "OBX|1|ST|A". The default of 99 is more than the OBX in these tests
// have, so they come whole.
std::vector<std::string> SignatureUtilOBX(const std::string& text, int fields = 99) {
  return ConvertSegmentsNamed(ER7SegmentLines(text), "OBX", fields);
}

// Holds the signer that the code under test consults. GoogleTest makes a new fixture for each
// test, so the verdict, the name and the count start afresh every time.
class SignatureUtilTest : public ::testing::Test {
 protected:
  // Runs a text through the evaluation and returns the resulting text. The decoder must be set to
  // individual messages with one of them selected before the call; the batch test below shows that
  // two messages without this raise an assertion.
  std::string Replace(const std::string& text) {
    THL7ComboBase combo;
    combo.LoadFromString(text);
    combo.HL7Decoder().SetIndividualMessages(true);
    combo.HL7Decoder().SetMessageIndex(0);
    return CreateRemoveSignature(FSigner)->ReplaceSignatureWithEvaluation(combo.HL7Decoder());
  }

  // Declared before the signer, so the framework is up before the signer is made and goes down
  // after it is released.
  TConvertTestFramework FFramework;
  TRef<TSignatureUtilSigner> FSigner = MakeRef<TSignatureUtilSigner>();
};

TEST_F(SignatureUtilTest, EvaluationTakesThePlaceOfTheSignatureAfterTheLastOBXKept) {
  struct Case {
    const char* name;
    std::vector<std::string> obx;
    std::vector<std::string> kept;  // OBX-1 to OBX-3.1 of the OBX kept, then the evaluation's
  };
  // The evaluation's OBX-1 is one more than that of the last OBX kept, not of the last OBX in the
  // input: with 1 and 3 kept it is 4, and with 1 and 2 kept and a signature numbered 3 it is 3
  // again. With nothing kept it is 1. Codes match in any letter case, and OBX that stay keep their
  // own numbers, gaps included.
  const Case cases[] = {
      {"signature last",
       {"OBX|1|ST|A||x", "OBX|2|ST|B||y", "OBX|3|ED|QD_SIGNATURE_V1||sig"},
       {"OBX|1|ST|A", "OBX|2|ST|B", "OBX|3|ST|QD_INTEGRITY_EVALUATION^Quandrel Integrity "
                                    "Evaluation^L"}},
      {"signature between, not renumbered",
       {"OBX|1|ST|A||x", "OBX|2|ED|AUSSHA1HASH||h", "OBX|3|ST|B||y"},
       {"OBX|1|ST|A", "OBX|3|ST|B", "OBX|4|ST|QD_INTEGRITY_EVALUATION^Quandrel Integrity "
                                    "Evaluation^L"}},
      {"only a signature",
       {"OBX|1|ED|SIGNATURE_HEADER||h"},
       {"OBX|1|ST|QD_INTEGRITY_EVALUATION^Quandrel Integrity Evaluation^L"}},
      {"lower-case digest, AUSETAV2 is content",
       {"OBX|1|ST|AUSETAV2||x", "OBX|2|ED|ausmd5hash||h"},
       {"OBX|1|ST|AUSETAV2", "OBX|2|ST|QD_INTEGRITY_EVALUATION^Quandrel Integrity "
                             "Evaluation^L"}},
      // The code is OBX-3's first component of its first repeat, escapes decoded.
      {"code with its text, a code in another component or repeat",
       {"OBX|1|ST|X^QD_SIGNATURE_V1||x", "OBX|2|ST|X~AUSETAV1||y", "OBX|3|ST|AUS\\T\\MD5HASH||z",
        "OBX|4|ED|QD_SIGNATURE_V1^Signature^L~X||sig"},
       {"OBX|1|ST|X^QD_SIGNATURE_V1", "OBX|2|ST|X~AUSETAV1", "OBX|3|ST|AUS\\T\\MD5HASH",
        "OBX|4|ST|QD_INTEGRITY_EVALUATION^Quandrel Integrity Evaluation^L"}},
      {"set ID not a number counts as 0",
       {"OBX|x|ST|A||x", "OBX|2|ED|AUSETAV1||s"},
       {"OBX|x|ST|A", "OBX|1|ST|QD_INTEGRITY_EVALUATION^Quandrel Integrity Evaluation^L"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = kSignatureUtilHead;
    for (const std::string& obx : c.obx) text += obx + "\r";
    // Three fields are enough to show which OBX stayed, their numbers and the evaluation's code;
    // the verdict in OBX-5 has its own test.
    EXPECT_EQ(SignatureUtilOBX(Replace(text), 3), c.kept);
  }
}

// The verdict goes into OBX-5 as text together with the signer's name, and OBX-11 is "F" either
// way. What else differs is OBX-8, which is empty for a pass and "---" for a failure.
TEST_F(SignatureUtilTest, EvaluationStatesTheVerdictAndTheSigner) {
  const std::string text = std::string(kSignatureUtilHead) + "OBX|1|ED|QD_SIGNATURE_V2||sig\r";
  FSigner->Name = "Dr Signer";
  EXPECT_EQ(SignatureUtilOBX(Replace(text)).back(),
            "OBX|1|ST|QD_INTEGRITY_EVALUATION^Quandrel Integrity Evaluation^L||"
            "Dr Signer - Passed||||||F");
  // A failure is reported inside the message and not raised: Replace still returns a complete
  // text, with the signature gone and the evaluation in its place.
  FSigner->Valid = false;
  FSigner->Name = kUnknownSigner;
  EXPECT_EQ(SignatureUtilOBX(Replace(text)).back(),
            "OBX|1|ST|QD_INTEGRITY_EVALUATION^Quandrel Integrity Evaluation^L||"
            "Unknown signer Failed!!|||---|||F");
}

TEST_F(SignatureUtilTest, MessageWithoutSignaturePassesUnchanged) {
  const std::string text = std::string(kSignatureUtilHead) + "OBX|1|ST|A||x\rOBX|2|ST|B||y\r";
  // Compared segment by segment, so the test does not depend on how the line ends are written.
  EXPECT_EQ(ER7SegmentLines(Replace(text)), ER7SegmentLines(text));
  // The signer is asked even though the message holds no signature, and its answer of valid adds
  // no evaluation.
  EXPECT_EQ(FSigner->Checks, 1);
  THL7ComboBase combo;
  combo.LoadFromString(text);
  // Plain removal is held to the decoder's own text and not to the input string, so differences
  // that come from loading and writing a message do not count.
  EXPECT_EQ(CreateRemoveSignature(FSigner)->RemoveSignatures(combo.HL7Decoder()), combo.AsString());
}

// A signature verified on the envelope a message came in shows as that message's evaluation; a
// message signed itself keeps its own signatures for their own evaluation.
TEST_F(SignatureUtilTest, AnEnvelopesSignerIsEvaluatedAfterTheLastOBX) {
  // The signer's name is passed in as already verified, so the evaluation is always a pass. Its
  // number follows the same rule as above: the last OBX is 2, so it becomes 3.
  const std::string plain = std::string(kSignatureUtilHead) + "OBX|1|ST|A||x\rOBX|2|ST|B||y\r";
  EXPECT_EQ(SignatureUtilOBX(AddSignerEvaluation(plain, "Lab Key")),
            (std::vector<std::string>{
                "OBX|1|ST|A||x", "OBX|2|ST|B||y",
                "OBX|3|ST|QD_INTEGRITY_EVALUATION^Quandrel Integrity Evaluation^L||"
                "Lab Key - Passed||||||F"}));
  EXPECT_EQ(SignatureUtilOBX(AddSignerEvaluation(kSignatureUtilHead, "Lab Key")).size(), 1u)
      << "a message without OBX gets the first";
  // One signature OBX among the message's own is enough for the text to come back exactly as it
  // was, with no evaluation added.
  const std::string signedItself = plain + "OBX|3|ED|QD_SIGNATURE_V2||sig\r";
  EXPECT_EQ(AddSignerEvaluation(signedItself, "Lab Key"), signedItself);
  EXPECT_EQ(FSigner->Checks, 0) << "nothing is checked again";
}

// An evaluation speaks for one message, so a decoder that spans two must be refused before
// anything is checked or written. Once individual messages are on, the index picks the message
// that is evaluated.
TEST_F(SignatureUtilTest, ABatchNeedsIndividualMessagesForAnEvaluation) {
  const std::string message = std::string(kSignatureUtilHead) + "OBX|1|ED|QD_SIGNATURE_V1||s\r";
  const std::string second = "MSH|^~\\&|LAB|LABFAC|GP|GPFAC|20240101||ORU^R01|M2|P|2.3.1\r"
                             "PID|1||456||JONES^ANN\rOBR|1\rOBX|1|ST|C||z\r";
  // Individual messages are deliberately not switched on here, so the decoder stands for both
  // messages at once.
  THL7ComboBase combo;
  combo.LoadFromString(message + second);
  THL7ComboBase out;
  ExpectRaisesPrefix<EAssertionFailed>(
      [&] {
        CreateRemoveSignature(FSigner)->ReplaceSignatureWithEvaluation(combo.HL7Decoder(),
                                                                       out.HL7Decoder());
      },
      kReplaceSignatureSingleMessage);
  // Zero checks and an empty output show that the refusal comes before any work, leaving nothing
  // half written.
  EXPECT_EQ(FSigner->Checks, 0);
  EXPECT_EQ(out.HL7Decoder().GetCount(), 0);

  combo.HL7Decoder().SetIndividualMessages(true);
  // Indexes start at 0, so 1 is the message with control ID M2. The signature belongs to M1 and
  // must not affect this output.
  combo.HL7Decoder().SetMessageIndex(1);
  CreateRemoveSignature(FSigner)->ReplaceSignatureWithEvaluation(combo.HL7Decoder(),
                                                                 out.HL7Decoder());
  const std::vector<std::string> lines = ER7SegmentLines(out.AsString());
  // An assertion and not an expectation, because the lines below index into the vector. The four
  // are MSH, PID, OBR and OBX; a fifth would be an evaluation, which a message without a signature
  // does not get.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[0].find("|M2|"), std::string::npos);
  EXPECT_EQ(lines[3], "OBX|1|ST|C||z");
}

TEST_F(SignatureUtilTest, RemovalOfABatchTakesTheSignaturesOfEveryMessage) {
  const std::string first = std::string(kSignatureUtilHead) +
                            "OBX|1|ST|A||x\rOBX|2|ED|QD_SIGNATURE_V1||s\r";
  const std::string second = "MSH|^~\\&|LAB|LABFAC|GP|GPFAC|20240101||ORU^R01|M2|P|2.3.1\r"
                             "PID|1||456||JONES^ANN\rOBR|1\rOBX|1|ED|AUSETAV1||s\rOBX|2|ST|C||z\r";
  THL7ComboBase combo;
  // The file and batch headers and trailers wrap both messages, so the test also shows that
  // removal keeps the envelope segments and their order.
  combo.LoadFromString("FHS|^~\\&|LAB\rBHS|^~\\&|LAB\r" + first + second + "BTS|2\rFTS|1\r");
  combo.HL7Decoder().SetIndividualMessages(true);
  const std::string text = CreateRemoveSignature(FSigner)->RemoveSignatures(combo.HL7Decoder());
  std::vector<std::string> names;
  for (const std::string& line : ER7SegmentLines(text)) names.push_back(line.substr(0, 3));
  EXPECT_EQ(names, (std::vector<std::string>{"FHS", "BHS", "MSH", "PID", "OBR", "OBX", "MSH",
                                             "PID", "OBR", "OBX", "BTS", "FTS"}));
  // The OBX that stays in the second message keeps the number 2 although it is now the first
  // there: removal does not renumber.
  EXPECT_EQ(SignatureUtilOBX(text, 3), (std::vector<std::string>{"OBX|1|ST|A", "OBX|2|ST|C"}));

  THL7ComboBase out;
  // Both outputs start with values that the call has to replace, so a result that was never set
  // would show up.
  bool containsSignature = false;
  std::string lastSetID = "stale";
  combo.HL7Decoder().SetIndividualMessages(true);
  combo.HL7Decoder().SetMessageIndex(0);
  CreateRemoveSignature(FSigner)->RemoveSignatures(combo.HL7Decoder(), out.HL7Decoder(),
                                                   containsSignature, lastSetID, true);
  EXPECT_TRUE(containsSignature);
  // This is the number of the last OBX kept in the first message. The signature there has number 2
  // and does not count, so a following evaluation could take 2.
  EXPECT_EQ(lastSetID, "1");
}

}  // namespace
}  // namespace halyard
