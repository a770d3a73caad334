// The signing text of every OBX writer in each form, and of the order segments.
#include "PKI/OBXSigningData.h"

#include <gtest/gtest.h>

#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IRXOGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/er7/HL7DecoderIntf.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"

namespace halyard {
namespace {

// Checks the exact text that is signed for a segment. Each case puts one segment behind this
// header, decodes the message and hands the last segment to the writer for its kind: OBX goes
// through the class map by value type, while ORC, OBR and RXO have functions of their own. The
// signature type decides the separator and, for some segments, the layout: the expected texts have
// none in sgQDV1, a dot in sgETAV1 and sgSHA1Hash, and & in sgETAV2. One changed character would
// give a different signature, so texts are compared whole unless a case asks for its start only.
constexpr const char* kSigningMSH = "MSH|^~\\&|LAB|North||HALYARD|20261219||ORU^R01|1|P|2.3.1\r";

// A segment and the text it signs as in `type`; `prefix`: only the start of the text is given.
struct TTextCase {
  const char* name;
  std::string segment;
  TSignatureType type;
  std::string expected;
  // Cases that leave this out are compared to the end.
  bool prefix = false;
};

class OBXSigningDataTest : public testing::Test {
 protected:
  void SetUp() override { RegisterHL7(); }

  // The signing text of the last segment of a message made of kSigningMSH and `segment`.
  std::string Text(const std::string& segment, TSignatureType type, bool raw = false) {
    THL7ComboBase combo;
    combo.LoadFromString(std::string(kSigningMSH) + segment + "\r");
    THL7MsgTranslator& translator = combo.HL7Decoder();
    // The last segment is the one under test; the header comes before it.
    TRef<IInterface> last = translator.GetSegment(translator.GetCount() - 1);
    // Set after loading and before any value is read, so it governs how the writer sees the text
    // and not how the message is parsed.
    combo.HL7Decoder().GetHL7Message()->SetRaw(raw);
    std::string buffer;
    if (TRef<IOBX> obx = Supports<IOBX>(last)) {
      // The map also returns a writer for a value type it has no special one for, such as CE,
      // which then signs the common part alone.
      Map.WriterFor(obx->GetImmutable_Value_Type()).AddOBXData(obx, buffer, type, SignatureSeparator(type));
    } else if (TRef<IORC> orc = Supports<IORC>(last)) {
      AddORCSigningData(orc, buffer, SignatureSeparator(type));
    } else if (TRef<IOBR> obr = Supports<IOBR>(last)) {
      AddOBRSigningData(obr, buffer, SignatureSeparator(type));
    } else if (TRef<IRXO> rxo = Supports<IRXO>(last)) {
      AddRXOSigningData(rxo, buffer, type, SignatureSeparator(type));
    }
    return buffer;
  }

  template <std::size_t N>
  void ExpectTexts(const TTextCase (&cases)[N]) {
    for (const TTextCase& c : cases) {
      SCOPED_TRACE(c.name);
      std::string text = Text(c.segment, c.type);
      // A text shorter than the expected start still fails, because substr then returns all of it.
      EXPECT_EQ(c.prefix ? text.substr(0, c.expected.size()) : text, c.expected);
    }
  }

  TOBXClassMap Map;
};

constexpr TSignatureType V1 = TSignatureType::sgQDV1;
constexpr TSignatureType ETAV1 = TSignatureType::sgETAV1;
constexpr TSignatureType ETAV2 = TSignatureType::sgETAV2;
constexpr TSignatureType SHA1 = TSignatureType::sgSHA1Hash;

// In ETAV2 each repeating field is enclosed between | and ^, with & after every value: H~L becomes
// |H&L&^ and an empty field becomes |^. The observer and the value are enclosed in the same way,
// so x ends the text as |x&^.
TEST_F(OBXSigningDataTest, EachWriterWritesItsFormExactly) {
  // In version 1 the parts run together: NM, OBX-4 "2" and the code 2345-7 give NM22345-7, and of
  // the flags H~L only H is written. ED drops its source application there, leaving AP and PDF as
  // APPDF, and RP drops its application too. For SN every repetition starts with a separator, so
  // after 7 come its own dot, the starting dot and the dot of an empty first part before the 1.
  const TTextCase cases[] = {
      {"the glucose example", "OBX|1|NM|2345-7^Glucose^LN||5.4|mmol/L|3.0-7.7||||F", ETAV1,
       "NM.2345-7.Glucose.LN..mmol/L...3.0-7.7.F..5.4."},
      {"the same under SHA-1", "OBX|1|NM|2345-7^Glucose^LN||5.4|mmol/L|3.0-7.7||||", SHA1,
       "NM.2345-7.Glucose.LN..mmol/L...3.0-7.7.F..5.4."},
      {"version 1 has no separators", "OBX|1|NM|2345-7^Glucose^LN|2|5.4|mmol/L|3.0-7.7|H~L|||F|||20261218",
       V1, "NM22345-7GlucoseLN20261218Fmmol/L3.0-7.7H5.4"},
      {"common form: one flag H writes none", "OBX|1|ST|A^B^C||x|||H", ETAV1, "ST.A.B.C......F..x."},
      {"common form: H and L write only L", "OBX|1|ST|A^B^C||x|||H~L", ETAV1,
       "ST.A.B.C......L.F..x."},
      {"an empty OBX-11 is F in ETAV2; no OBX-16 ends in |^", "OBX|1|ST|A^B^C||x", ETAV2,
       "ST&A&B&C&&&&&&|^&|^F&&&&&&&|^|x&^"},
      {"ETAV2 with flags, nature, producer and observer",
       "OBX|1|ST|A^B^C|4|x|U^V^W|R|H~L|P|N~M|F|D|X|T|PR^PN^PC|7^Fam^Giv^Mid", ETAV2,
       "ST&A&B&C&4&U&V&W&R&|H&L&^P&|N&M&^F&D&X&T&PR&PN&PC&|7&Fam&Giv&Mid&&&^|x&^"},
      {"a type without a writer signs its common part only", "OBX|1|CE|A^B^C||X^Y^Z||||||F", ETAV1,
       "CE.A.B.C......F.."},
      {"TS writes as NM", "OBX|1|TS|A^B^C||20261219||||||F", ETAV1, "TS.A.B.C......F..20261219."},
      {"DT writes as NM", "OBX|1|DT|A^B^C||20261219||||||F", ETAV1, "DT.A.B.C......F..20261219."},
      {"SN puts a separator first", "OBX|1|SN|A^B^C||>^5^:^7~^1||||||F", ETAV1,
       "SN.A.B.C......F...>.5.:.7...1..."},
      {"XCN", "OBX|1|XCN|A^B^C||12^Fam^Giv^Mid^Jr^Dr||||||F", ETAV1,
       "XCN.A.B.C......F..12.Fam.Giv.Mid.Jr.Dr."},
      {"ED version 1", "OBX|1|ED|A^B^C||APP&1.2&ISO^AP^PDF^Base64^QUJD||||||F", V1,
       "EDABCFAPPDFBase64QUJD"},
      {"ED other forms", "OBX|1|ED|A^B^C||APP&1.2&ISO^AP^PDF^Base64^QUJD||||||F", ETAV2,
       "ED&A&B&C&&&&&&|^&|^F&&&&&&&|^|APP&1.2&ISO&AP&PDF&Base64&QUJD&^"},
      {"XPN", "OBX|1|XPN|A^B^C||Fam^Giv^Mid^Jr^Dr||||||F", ETAV1, "XPN.A.B.C......F..Fam.Giv.Mid.Jr.Dr."},
      {"RP version 1", "OBX|1|RP|A^B^C||ptr^APP&1.2&ISO^IM^JPEG||||||F", V1, "RPABCFptrIMJPEG"},
      {"RP other forms", "OBX|1|RP|A^B^C||ptr^APP&1.2&ISO^IM^JPEG||||||F", ETAV1,
       "RP.A.B.C......F..ptr.IM.APP.1.2.ISO.JPEG."},
      {"EI", "OBX|1|EI|A^B^C||E1^NS^1.2^ISO||||||F", ETAV1, "EI.A.B.C......F..E1.NS.1.2.ISO."},
      {"missing fields sign their empty strings", "OBX|1|ST", ETAV1, "ST.........F.."},
  };
  ExpectTexts(cases);
}

TEST_F(OBXSigningDataTest, FormattedTextSignsRawOrDecoded) {
  const std::string obx = "OBX|1|FT|A^B^C||one\\.br\\two||||||F";
  EXPECT_EQ(Text(obx, ETAV1, true), "FT.A.B.C......F..one\\.br\\two.");
  EXPECT_EQ(Text(obx, V1, false), "FTABCFone\r\ntwo");
}

TEST_F(OBXSigningDataTest, OrderSegmentsWriteTheirTexts) {
  // ORC and OBR texts end in CR LF. A dot inside a value, as in 1.2, is written as it stands.
  const TTextCase cases[] = {
      {"ORC", "ORC|NW|P1^APP^1.2^ISO||G1|||^^^20261219||20261219|||12^Fam^Giv", ETAV1,
       "NW.P1.APP.1.2.ISO.G1..............20261219.................20261219.12.Fam.Giv...\r\n"},
      {"OBR", "OBR|1|||FBC^Blood count^L|R|20261219||||||DC^Danger|Notes", ETAV1,
       "FBC.Blood count.L....R.20261219.DC.Danger.....Notes\r\n"},
      {"RXO without instructions under ETAV2 writes |^||", "RXO|AMOX^Amoxicillin^L|250|500|mg", ETAV2,
       "AMOX&Amoxicillin&L&&&&250&500&mg&&&&&&&&&&&&|^||", true},
      {"the same under ETAV1 writes one separator each", "RXO|AMOX^Amoxicillin^L|250|500|mg", ETAV1,
       "AMOX.Amoxicillin.L....250.500.mg.", true},
  };
  ExpectTexts(cases);
}

}  // namespace
}  // namespace halyard
