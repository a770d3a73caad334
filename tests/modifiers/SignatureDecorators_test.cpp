// The signature and archetype decorators: each case a message before and after.
#include "modifiers/SignatureDecorators.h"

#include <gtest/gtest.h>

#include <vector>

#include "ModifierTestSupport.h"
#include "PKI/PKISignORU.h"
#include "hl7/HL7RegistrarFake.h"
#include "modifiers/HL7OutgoingMessageModify.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Runs signature and archetype decorators by class name over short HL7 messages and compares the
// replies with the expected text. The messages are built from one shared head plus OBX segments,
// and a batch envelope can be put around several of them. Two tests pass tables of before and
// after texts to ExpectDecoratorCases. The evaluation test runs its decorator itself and checks
// the reply in pieces: what was copied, then the OBX added at the end.
const std::string kSignatureHead =
    "MSH|^~\\&|Lab|LabFac|PMS|Clinic|20240301||ORU^R01|M1|P|2.3.1\rPID|1||123||Smith^John\r"
    "OBR|1\r";

// The count goes into BTS as given and is not derived from the text, so the caller must pass the
// number of MSH segments in messages.
std::string SignatureBatch(const std::string& messages, int count) {
  return "FHS|^~\\&|Lab\rBHS|^~\\&|Lab\r" + messages + "BTS|" + std::to_string(count) + "\rFTS|1\r";
}

class SignatureDecoratorsTest : public TModifierFrameworkTest {
 protected:
  // The registrar is set in the constructor, so it is in place before any SetUp runs.
  SignatureDecoratorsTest() { FRegistrar = MakeRef<TFakeHL7Registrar>(); }
  void SetUp() override {
    RegisterModifiers();
    RegisterPKISigner();
    TModifierFrameworkTest::SetUp();
  }
};

TEST_F(SignatureDecoratorsTest, SignatureOBXAreRemoved) {
  const std::string h = kSignatureHead;
  const std::string kept = "OBX|1|ST|A||x\rOBX|2|ST|B||y\rOBX|3|ST|C||z\r";
  // Set IDs are not renumbered: taking out OBX 2 leaves 1 and 3. The last two cases share one
  // input, and only the flag differs: false returns the whole batch, with BTS still 2 because
  // segments went and not messages, while true returns one bare message without its envelope.
  ExpectDecoratorCases({
      {"signature last", "TRemoveSignature", h + kept + "OBX|4|ED|QD_SIGNATURE_V2||^^^^sig\r",
       false, h + kept},
      {"identifier in lower case", "TRemoveSignature",
       h + "OBX|1|ST|A||x\rOBX|2|ED|ausmd5hash||h\rOBX|3|ST|B||y\r", false,
       h + "OBX|1|ST|A||x\rOBX|3|ST|B||y\r"},
      {"no signature", "TRemoveSignature", h + kept, false, h + kept},
      {"each message of a batch", "TRemoveSignature",
       SignatureBatch(h + "OBX|1|ED|AUSETAV1||s\r" + kept + h + kept, 2), false,
       SignatureBatch(h + kept + h + kept, 2)},
      {"single message", "TRemoveSignature",
       SignatureBatch(h + "OBX|1|ED|AUSETAV1||s\r" + kept + h + kept, 2), true, h + kept},
  });
}

// The new set ID is one more than that of the last OBX kept, not the number of OBX kept. With the
// signature at 2 between 1 and 3, two are kept and the evaluation still takes 4.
TEST_F(SignatureDecoratorsTest, EvaluationTakesTheSetIDAfterTheLastOBXCopied) {
  const std::string h = kSignatureHead;
  // Looks at the text from the last OBX to the end of the reply. A find from the back limited to
  // position 0 is a prefix test, so set ID, value type and identifier must open that segment.
  const auto evaluation = [](const std::string& setID, const std::string& reply) {
    const std::string text = reply.substr(reply.rfind("OBX|"));
    EXPECT_EQ(text.rfind("OBX|" + setID +
                             "|ST|QD_INTEGRITY_EVALUATION^Quandrel Integrity "
                             "Evaluation^L||",
                         0),
              0u)
        << text;
    // No key ring in the test: the check fails, flagged "---".
    EXPECT_NE(text.find(" Failed!!|||---|"), std::string::npos) << text;
    EXPECT_NE(text.find("|F"), std::string::npos) << text;
  };
  const auto run = [&](const std::string& text) {
    return MessageModifierFactory()
        ->CreateSingleDecorator(text, "TReplaceSignatureWithEvaluation")
        ->HL7Response(false);
  };
  const std::string last = run(h +
                               "OBX|1|ST|A||x\rOBX|2|ST|B||y\rOBX|3|ST|C||z\r"
                               "OBX|4|ED|QD_SIGNATURE_V1||sig\r");
  EXPECT_EQ(last.substr(0, last.rfind("OBX|")),
            h + "OBX|1|ST|A||x\rOBX|2|ST|B||y\rOBX|3|ST|C||z\r");
  evaluation("4", last);
  const std::string middle =
      run(h + "OBX|1|ST|A||x\rOBX|2|ED|QD_SIGNATURE_V1||sig\rOBX|3|ST|B||y\r");
  EXPECT_EQ(middle.substr(0, middle.rfind("OBX|")), h + "OBX|1|ST|A||x\rOBX|3|ST|B||y\r");
  evaluation("4", middle);
  const std::string unsigned_ = h + "OBX|1|ST|A||x\r";
  // A message without a signature comes back unchanged, with no evaluation added.
  EXPECT_EQ(run(unsigned_), unsigned_);
  // Each message of a batch gets its own evaluation.
  const std::string batch =
      run(SignatureBatch(h + "OBX|1|ED|QD_SIGNATURE_V1||s\r" + h + "OBX|1|ST|A||x\r", 2));
  // Equal first and last positions mean there is no second evaluation: the unsigned second message
  // gets none.
  EXPECT_EQ(batch.find("QD_INTEGRITY_EVALUATION"), batch.rfind("QD_INTEGRITY_EVALUATION"));
  EXPECT_EQ(batch.rfind("FHS|", 0), 0u);
  EXPECT_NE(batch.find(h + "OBX|1|ST|A||x\rBTS|2\rFTS|1\r"), std::string::npos) << batch;
}

TEST_F(SignatureDecoratorsTest, ArchetypeEntriesBecomePlainObservations) {
  const std::string h = kSignatureHead;
  // Sub-ID 1 of the entry claims 1.1 and 1.2, which lose their sub-ID and the identifier
  // components after the third; 2.1 and a bare 1 stay as they are. The entry becomes an ST whose
  // value is the second component of the old one, or App from App&1.2&ISO for a pointer. Another
  // value type, such as NM with 5, leaves no value.
  ExpectDecoratorCases({
      {"entry and the observations below it", "TRemoveArchetypeInformation",
       h + "OBX|1|CE|ENTRY^Entry^EN 13606^ALT^Alt^ALTSYS|1|X^Blood pressure^L\r"
           "OBX|2|NM|SYS^Systolic^L^at0004^^EN 13606|1.1|120\r"
           "OBX|3|NM|DIA^Diastolic^L|1.2|80\r"
           "OBX|4|NM|HR^Rate^L|2.1|60\r"
           "OBX|5|NM|HR^Rate^L|1|60\r",
       false,
       h + "OBX|1|ST|15431-0^Entry^LN^^Alt||Blood pressure\r"
           "OBX|2|NM|SYS^Systolic^L||120\r"
           "OBX|3|NM|DIA^Diastolic^L||80\r"
           "OBX|4|NM|HR^Rate^L|2.1|60\r"
           "OBX|5|NM|HR^Rate^L|1|60\r"},
      {"reference pointer entry", "TRemoveArchetypeInformation",
       h + "OBX|1|RP|60572-5^Archetype^LN|3|ptr^App&1.2&ISO\r", false,
       h + "OBX|1|ST|15431-0^Archetype^LN||App\r"},
      {"other value type", "TRemoveArchetypeInformation", h + "OBX|1|NM|ARCHETYPE^A^L|3|5\r", false,
       h + "OBX|1|ST|15431-0^A^LN\r"},
  });
}

}  // namespace
}  // namespace halyard
