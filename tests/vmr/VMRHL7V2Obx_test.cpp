// OBR and OBX segments as observations (dates by OBR-24, values by OBX-2, the diagnostic section,
// the archetype node translation) and observations back as OBX segments.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "iso21090/isoCoded.h"
#include "iso21090/isoInterval.h"
#include "iso21090/isoTEL.h"
#include "iso21090/isoTS.h"
#include "iso21090/isoText.h"
#include "ocl/ebOCLNumbers.h"
#include "vmr/VMRHL7V2Obx.h"
#include "vmr_hl7_fixture.h"

namespace halyard::HL7_v2_VMR_V1 {
namespace {

using namespace test;

// MSH and PID take segment positions 0 and 1, so what a test adds starts at position 2. Both
// fixtures in this file rely on that when they fetch segments by index.
constexpr const char* kObxMSH = "MSH|^~\\&|LAB|FAC|CLIENT|DEST|20240301120000||ORU^R01|C1|P|2.3.1\r";
constexpr const char* kObxPID = "PID|1||123^^^H||Citizen^Jane\r";

// Each test loads one OBR with one OBX and converts both. The conversions read the segments
// straight from the decoder of Combo, so Load has to run before OBR(), OBX() or Convert().
class ObxConversions : public VmrHL7Test {
 protected:
  // A message of MSH, PID, an OBR with OBR-24 `section` and the OBX line given.
  void Load(const std::string& section, const std::string& obxLine,
            const std::string& obrDate = "20240301083000") {
    // A second Load in the same test replaces the whole message, so the positions used by OBR()
    // and OBX() stay right and nothing of the earlier message is left over.
    Combo = std::make_unique<THL7ComboBase>();
    // The bars place the values by count: the date is OBR-7, eight bars later ^^^ARM is OBR-15,
    // nine more give the section as OBR-24, and another eight give the interpreter as OBR-32.
    // Adding or dropping a bar silently moves everything behind it to another field.
    Combo->LoadFromString(std::string(kObxMSH) + kObxPID + "OBR|1||F-77^LAB|2345-7^Glucose^LN|||" + obrDate +
                          "||||||||^^^ARM|||||||||" + section + "||||||||123456A&Smith&John\r" + obxLine +
                          "\r");
  }
  // Position 2 is the OBR and position 3 the OBX, as Load writes them.
  TRef<IOBR> OBR() { return Supports<IOBR>(Combo->HL7Decoder().GetSegment(2)); }
  TRef<IOBX> OBX() { return Supports<IOBX>(Combo->HL7Decoder().GetSegment(3)); }
  // The OBR's observation, then the OBX's under it.
  TRef<TObservation> Convert(const std::string& archetypeID = "") {
    // Parent is a member so that a test can compare it with the returned observation after the
    // call. It is replaced on each Convert, so compare before converting again.
    Parent = MakeRef<TObservation>();
    // The OBR has to be converted first: the OBX conversion below receives Parent, and the tests
    // expect its date and section objects to turn up in the result.
    TISO_HL7_OBX_Conversions::OBR_to_Observation(OBR(), TRef<IObservation>(Parent.get()));
    auto observation = MakeRef<TObservation>();
    TISO_HL7_OBX_Conversions::OBX_to_Observation(OBX(), TRef<IObservation>(observation.get()), OBR(), archetypeID,
                                                 TRef<IObservation>(Parent.get()));
    return observation;
  }

  std::unique_ptr<THL7ComboBase> Combo;
  TRef<TObservation> Parent;
};

// Turns a time into one comparable string that keeps three outcomes apart: no object at all, an
// undefined time with its null flavour (such as "null INV"), and a real date.
std::string TSText(const TRef<ITS>& ts) {
  if (!ts) return "<none>";
  // Both conditions are needed: a time that has a null flavour but is still defined falls through
  // and is compared by its text.
  if (auto flavor = ts->GetnullFlavor(); flavor && ts->unDefined()) return "null " + flavor->GetasString();
  return ts->GetasString();
}

// With PHY the OBX's own date wins; with LAB the OBR's date is used even though OBX-14 is filled.
// The match on the section is case-sensitive, so "phy" behaves like LAB. A malformed OBX-14 under
// PHY gives an invalid null rather than falling back to the OBR, while an empty one does fall
// back.
TEST_F(ObxConversions, TheObservationDateFollowsTheDiagnosticSection) {
  struct Case {
    const char* section;
    const char* obx14;
    const char* date;  // of the OBX's observation
    bool sameAsOBR;
  } cases[] = {
      {"LAB", "20240301101500", "20240301083000", true},
      {"PHY", "20240301101500", "20240301101500", false},
      {"PHY", "2015-01-01", "null INV", false},
      {"phy", "20240301101500", "20240301083000", true},
      {"PHY", "", "20240301083000", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + " " + c.obx14);
    // OBX-11 is F and three bars later comes OBX-14, so the case's date must stay the last thing
    // on the line.
    Load(c.section, std::string("OBX|1|NM|2345-7^Glucose^LN||5.4|mmol/L|||||F|||") + c.obx14);
    auto observation = Convert();
    EXPECT_EQ(TSText(observation->GetdateTime()), c.date);
    // Compares object identity, not text. Where the OBR's date applies, both observations hold the
    // same object, so changing it through one would show in the other.
    EXPECT_EQ(observation->GetdateTime().get() == Parent->GetdateTime().get(), c.sameAsOBR);
  }
  // An empty OBX-14 receives OBR-7 in the segment converted.
  EXPECT_EQ(OBX()->GetDate_Of_Observation(), "20240301083000");
}

TEST_F(ObxConversions, TheOBRGivesDateOrderCodeSpecimenInterpreterAndSection) {
  // The date argument is left at its default, which is where the 20240301083000 expected for the
  // order comes from.
  Load("LAB", "OBX|1|NM|2345-7^Glucose^LN||5.4|mmol/L");
  auto observation = Convert();
  EXPECT_EQ(TSText(Parent->GetdateTime()), "20240301083000");
  EXPECT_EQ(Text(Parent->Getidentifier()->Getextension()), "F-77");
  EXPECT_EQ(Text(Parent->GetobservationCode()->Getcode()), "2345-7");
  EXPECT_EQ(Text(Parent->GetspecimenCode()->Getcode()), "ARM");
  // An ASSERT, because the checks after it dereference the interpreter.
  ASSERT_TRUE(Parent->GetprincipleResultInterpreter());
  // The person as an identifier and as a name.
  EXPECT_EQ(Text(Parent->GetprincipleResultInterpreter()->GetproviderID()->Getextension()), "123456A");
  EXPECT_EQ(Parent->GetprincipleResultInterpreter()->GetproviderName()->Getpart()->GetCount(), 3);
  // OBR-32 holds just an identifier and a name here, and the speciality is then left unset instead
  // of being created empty.
  EXPECT_FALSE(Parent->GetprincipleResultInterpreter()->GetproviderSpeciality());
  // The section of OBR-24 is carried by the order and by each of its results.
  ASSERT_TRUE(Parent->GetdiagnosticServiceSectionId());
  EXPECT_EQ(Text(Parent->GetdiagnosticServiceSectionId()->Getcode()), "LAB");
  EXPECT_EQ(Text(Parent->GetdiagnosticServiceSectionId()->GetcodeSystem()), kDiagnosticSectionCodeSystem);
  // The result refers to the order's section object itself; no second code is built for it.
  EXPECT_EQ(observation->GetdiagnosticServiceSectionId().get(), Parent->GetdiagnosticServiceSectionId().get());

  // An empty OBR-24 must leave the section unset on both levels. A code object with empty text
  // would fail these checks.
  Load("", "OBX|1|NM|2345-7^Glucose^LN||5.4|mmol/L");
  auto unsectioned = Convert();
  EXPECT_FALSE(Parent->GetdiagnosticServiceSectionId());
  EXPECT_FALSE(unsectioned->GetdiagnosticServiceSectionId());
}

// Runs one OBX per value type through the conversion and reduces the result to a kind, a text and
// a range class. For NM the unit in OBX-6 decides: "70" with kg gives a quantity with a quantity
// range, and "70" without a unit gives a plain real with a real range. TM becomes seconds since
// midnight: 14:30 is 14 * 3600 + 30 * 60 = 52200 s. A type with no conversion, here ED, yields a
// text naming the type and does not raise.
TEST_F(ObxConversions, ValuesByValueType) {
  struct Case {
    const char* obx;
    const char* kind;   // the value's interface
    const char* value;  // its text
    const char* range;  // the reference range's class, "-" for none
  } cases[] = {
      {"OBX|1|NM|X^W^LN||70|kg|60-80", "PQ", "70 kg", "IVL_PQ"},
      {"OBX|1|NM|X^W^LN||70||60-80", "REAL", "70", "IVL_REAL"},
      {"OBX|1|ST|X^W^LN||free text", "ST", "free text", "-"},
      {"OBX|1|FT|X^W^LN||formatted", "ST", "formatted", "-"},
      {"OBX|1|CE|X^W^LN||D1^Diabetes^SCT", "CD", "D1", "-"},
      {"OBX|1|CWE|X^W^LN||D2^Asthma^SCT", "CD", "D2", "-"},
      {"OBX|1|CNE|X^W^LN||D3^Gout^SCT", "CD", "D3", "-"},
      {"OBX|1|SN|X^W^LN||^2^+", "CO", "2+", "-"},
      {"OBX|1|DT|X^W^LN||20240229", "TS TS.DATE", "20240229", "-"},
      {"OBX|1|TS|X^W^LN||202402291030", "TS TS.DATETIME.FULL", "202402291030", "-"},
      {"OBX|1|TM|X^W^LN||1430", "PQ", "52200 s", "-"},
      {"OBX|1|RP|X^W^LN||report.pdf^APP^TEXT^Octet-stream", "ED", "report.pdf", "-"},
      {"OBX|1|XCN|X^W^LN||654321^Jones^Mary^^^Dr^^^AUSHICPR", "CV", "654321 AUSHICPR", "-"},
      {"OBX|1|ED|X^W^LN||^TEXT^^Base64^AAAA", "ST", "unimplemented OBX type conversion: type=ED", "-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.obx);
    Load("LAB", c.obx);
    auto observation = Convert();
    auto value = observation->Getvalue();
    ASSERT_TRUE(value);
    // A value that matches none of the interfaces below keeps "?" and so fails the comparison of
    // kinds.
    std::string kind = "?", text;
    // The chain stops at the first interface the value supports, so its order decides the kind
    // reported for a class that supports several. Keep ICV ahead of ICD, or a coded value
    // answering to both would be reported as CD.
    if (auto cv = Supports<ICV>(value)) {
      kind = "CV";
      text = Text(cv->Getcode()) + " " + Text(cv->GetcodeSystemName());
      // The table has no column for the display name, so the person's name is checked here just
      // for being present.
      EXPECT_FALSE(Text(cv->GetdisplayName()->Getvalue()).empty());
    } else if (auto cd = Supports<ICD>(value)) {
      kind = "CD";
      text = Text(cd->Getcode());
    } else if (auto pq = Supports<IPQ>(value)) {
      kind = "PQ";
      text = pq->Getvalue()->GetasString() + " " + Text(pq->Get_unit_());
    } else if (auto real = Supports<IREAL>(value)) {
      kind = "REAL";
      text = real->Getvalue()->GetasString();
    } else if (auto st = Supports<IST>(value)) {
      kind = "ST";
      text = Text(st->Getvalue());
    } else if (auto co = Supports<ICO>(value)) {
      kind = "CO";
      // The ordinal wraps a code object, hence the two steps. Number and separator of the SN are
      // joined in it: ^2^+ gives "2+".
      text = Text(co->Getcode()->Getcode());
    } else if (auto ts = Supports<ITS>(value)) {
      // DT and TS both end up as a time; the flavour added to the kind is what tells a date from a
      // date with time.
      kind = "TS " + Text(ts->GetflavorId());
      text = ts->GetasString();
    } else if (auto ed = Supports<IED>(value)) {
      kind = "ED";
      // The document itself is not embedded: the first component of the RP arrives as the
      // reference.
      text = Text(ed->Getreference()->Getvalue());
    }
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(text, c.value);
    auto range = observation->GetreferenceRange();
    std::string rangeKind = "-";
    // An absent range supports neither interface and leaves "-", which is what the rows without
    // OBX-7 expect.
    if (Supports<IIVL_PQ>(range))
      rangeKind = "IVL_PQ";
    else if (Supports<IIVL_REAL>(range))
      rangeKind = "IVL_REAL";
    EXPECT_EQ(rangeKind, c.range);
  }
}

// A failure in the value or in the reference range is confined to those two: code and abnormal
// flag are still converted. In the last row the number 5 is fine, yet the unreadable range
// "normal" turns the value into a null as well.
TEST_F(ObxConversions, ABadValueBecomesANullCarryingTheReasonAndTheRestIsKept) {
  struct Case {
    const char* obx;
    const char* message;
  } cases[] = {
      {"OBX|1|NM|X^W^LN||many|kg||H", "OBX -> VMR error: "},
      {"OBX|1|NM|X^W^LN||5|||H", nullptr},  // control: converts
      {"OBX|1|SN|X^W^LN||^120^/^80|||H", "OBX -> VMR error: HL7 Structured Numeric separator \"/\" not supported"},
      {"OBX|1|NM|X^W^LN||5||normal|H", "OBX -> VMR error: Invalid OBX reference range \"normal\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.obx);
    Load("LAB", c.obx);
    auto observation = Convert();
    auto value = observation->Getvalue();
    ASSERT_TRUE(value);
    if (c.message) {
      EXPECT_TRUE(value->unDefined());
      // A rfind from position 0 that returns 0 means "starts with". The first case can therefore
      // give just the prefix and leave the wording of the number error open.
      EXPECT_EQ(value->GetExceptionMessage().rfind(c.message, 0), 0u) << value->GetExceptionMessage();
      EXPECT_FALSE(observation->GetreferenceRange());
    } else {
      EXPECT_FALSE(value->unDefined());
    }
    // These checks stand outside the branch, so the bad rows and the control row must pass them
    // alike.
    EXPECT_EQ(Text(observation->GetobservationCode()->Getcode()), "X");
    ASSERT_TRUE(observation->GetabnormalFlag());
    EXPECT_EQ(Text(observation->GetabnormalFlag()->Getcode()), "H");
    EXPECT_EQ(Text(observation->GetabnormalFlag()->GetcodeSystem()), kAbnormalFlagCodeSystem);
  }
}

// With an archetype ID, the sub-ID of OBX-4 is added to the observation code as a translation. The
// archetype ID serves as both its code system and its name, and is also set as the template ID, so
// the node 1.4.2 can be found again from the observation alone.
TEST_F(ObxConversions, AnArchetypeNodeCarriesItsSubIDAsATranslation) {
  Load("LAB", "OBX|5|CWE|11349-8^Past Illness^LN|1.4.2|D1^Diabetes^SCT");
  auto observation = Convert("HL7V2-VMR.v1");
  EXPECT_EQ(Text(observation->GettemplateID()), "HL7V2-VMR.v1");
  auto translations = observation->GetobservationCode()->Gettranslation();
  ASSERT_TRUE(translations);
  ASSERT_EQ(translations->GetCount(), 1);
  auto node = translations->GetItemsTyped(0);
  EXPECT_EQ(Text(node->Getcode()), "1.4.2");
  EXPECT_EQ(Text(node->GetcodeSystem()), "HL7V2-VMR.v1");
  EXPECT_EQ(Text(node->GetcodeSystemName()), "HL7V2-VMR.v1");
  // An empty OBX-8 leaves the flag unset; compare the test above, where H produces a coded flag.
  EXPECT_FALSE(observation->GetabnormalFlag());

  // An alternate code of OBX-3 stays the first translation; without archetype nothing is added.
  Load("LAB", "OBX|5|CWE|11349-8^Past Illness^LN^404684003^^SCT|1.2|D1^Diabetes^SCT");
  // Two translations: 404684003 from the alternate components of OBX-3, and the node 1.2 from
  // OBX-4.
  EXPECT_EQ(Convert("HL7V2-VMR.v1")->GetobservationCode()->Gettranslation()->GetCount(), 2);
  // Converting the same segment again without an archetype ID leaves just the alternate code, so
  // the call before has not written its node into the segment.
  auto plain = Convert();
  EXPECT_EQ(Text(plain->GettemplateID()), "");
  EXPECT_EQ(plain->GetobservationCode()->Gettranslation()->GetCount(), 1);
}

// ---------------------------------------------------------------------------------------------
// Observations back as OBX

class ObservationsToOBX : public VmrHL7Test {
 protected:
  void SetUp() override {
    VmrHL7Test::SetUp();
    Combo = std::make_unique<THL7ComboBase>();
    // The message starts without an OBX, so the first one written lands at position 2.
    Combo->LoadFromString(std::string(kObxMSH) + kObxPID);
  }
  // The OBX lines of the message, one per line.
  std::string OBXLines() {
    // Collects the OBX segments in message order, so comparing the text also checks the order in
    // which they were appended.
    std::string lines;
    THL7MsgTranslator& decoder = Combo->HL7Decoder();
    for (std::int32_t i = 0; i < decoder.GetCount(); ++i) {
      if (decoder.GetSegmentName(i) != "OBX") continue;
      lines += THL7ComboBase::SegmentString("OBX", decoder.GetSegment(i)) + "\n";
    }
    return lines;
  }
  // Rows are added to the end of the current message, and several calls in one test accumulate.
  // Without a sub-ID, OBX-4 stays empty for an observation that has no components.
  void Write(const TRef<IObservation>& observation, const std::string& subID = "") {
    TISO_HL7_OBX_Conversions::Observation_to_OBX(observation, Combo->HL7Decoder(), subID);
  }

  std::unique_ptr<THL7ComboBase> Combo;
};

// Returns the text as the general value type, the form Setvalue takes.
TRef<IOCLAny> STValue(const std::string& text) {
  auto st = MakeRef<TST>();
  st->Setvalue(S(text));
  return TRef<IOCLAny>(st.get());
}

// A quantity and a plain real are both written as NM, and a code as CE. OBX-1 stays empty in all
// three rows, so this conversion assigns no set ID.
TEST_F(ObservationsToOBX, ValueKindsAndTheirFields) {
  auto pq = MakeRef<TPQ>();
  pq->Setvalue(TRef<IOCLReal>(MakeRef<TOCLReal>("5.4").get()));
  pq->Set_unit_(S("mmol/L"));
  // Created with nothing set; the bounds and their closed flags are filled in below.
  auto range = TIVL_PQ::CreateValued({}, {}, {}, {}, {}, {});
  // The bounds carry no unit. The row has a single unit field, OBX-6, which is filled from the
  // value.
  auto low = MakeRef<TPQ>();
  low->Setvalue(TRef<IOCLReal>(MakeRef<TOCLReal>("3.5").get()));
  auto high = MakeRef<TPQ>();
  high->Setvalue(TRef<IOCLReal>(MakeRef<TOCLReal>("5.1").get()));
  range->Setlow(TRef<IPQ>(low.get()));
  range->Sethigh(TRef<IPQ>(high.get()));
  // With both ends closed the range is written as "3.5-5.1" in OBX-7.
  range->SetlowClosed(TOCLBoolean::BooleanValue(true));
  range->SethighClosed(TOCLBoolean::BooleanValue(true));
  // The code system OID comes out as LN in the third component of OBX-3. The code has no display
  // name, so the second component is empty: 2345-7^^LN.
  auto glucose = Observation(Code("2345-7", "2.16.840.1.113883.6.1"), "", "20240301083000");
  glucose->Setvalue(TRef<IOCLAny>(pq.get()));
  glucose->SetreferenceRange(TRef<IIVL_QTY>(range.get()));
  glucose->SetabnormalFlag(Code("H", kAbnormalFlagCodeSystem));
  Write(TRef<IObservation>(glucose.get()), "2");

  auto coded = Observation(Code("X1", "2.16.840.1.113883.6.1"));
  coded->Setvalue(TRef<IOCLAny>(Code("D1", "").get()));
  Write(TRef<IObservation>(coded.get()));

  auto real = Observation(Code("X2", "2.16.840.1.113883.6.1"));
  real->Setvalue(TRef<IOCLAny>(MakeRef<TOCLReal>("7.25").get()));
  Write(TRef<IObservation>(real.get()));

  EXPECT_EQ(OBXLines(),
            "OBX||NM|2345-7^^LN|2|5.4|mmol/L|3.5-5.1|H||||||20240301083000\n"
            "OBX||CE|X1^^LN||D1\n"
            "OBX||NM|X2^^LN||7.25\n");
}

// ST takes at most 60 characters without a line break; 61 characters, or a line feed or carriage
// return in a short text, switch the row to FT.
TEST_F(ObservationsToOBX, TextUpToSixtyCharactersOnOneLineIsST) {
  struct Case {
    std::string text;
    const char* type;
  } cases[] = {
      {std::string(60, 'a'), "ST"},
      {std::string(61, 'a'), "FT"},
      {"two\nlines", "FT"},
      {"carriage\rreturn", "FT"},
      // Characters, not bytes: 60 accented letters are 120 bytes.
      {[] {
         // Each pass appends one character that takes two bytes in UTF-8. A limit counted in bytes
         // would see 120 and choose FT.
         std::string s;
         for (int i = 0; i < 60; ++i) s += "\xC3\xA9";
         return s;
       }(),
       "ST"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Reloading drops the OBX of the case before, so the new one is again at position 2.
    Combo->LoadFromString(std::string(kObxMSH) + kObxPID);
    auto note = Observation(Code("8251-1", "2.16.840.1.113883.6.1"));
    note->Setvalue(STValue(c.text));
    Write(TRef<IObservation>(note.get()));
    auto obx = Supports<IOBX>(Combo->HL7Decoder().GetSegment(2));
    EXPECT_EQ(obx->GetValue_Type(), c.type);
    EXPECT_FALSE(Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0))->GetSimpleTypeValue(false).empty());
  }
}

// A parent written without a sub-ID is numbered 1 as soon as it has components. Each component
// adds its position counted from 1, and the walk is depth first: G1 is the first component of the
// second component, so it gets 1.2.1 and follows C2 directly.
TEST_F(ObservationsToOBX, ComponentsFollowTheirParentAtNumberedSubIDs) {
  auto first = Observation(Code("C1", "2.16.840.1.113883.6.1"));
  first->Setvalue(STValue("one"));
  auto second = Observation(Code("C2", "2.16.840.1.113883.6.1"));
  second->Setvalue(STValue("two"));
  auto grandchild = Observation(Code("G1", "2.16.840.1.113883.6.1"));
  grandchild->Setvalue(STValue("deep"));
  second->Setcomponents(Observations({TRef<IObservation>(grandchild.get())}));
  auto parent = Observation(Code("P", "2.16.840.1.113883.6.1"), "", "",
                            {TRef<IObservation>(first.get()), TRef<IObservation>(second.get())});
  parent->Setvalue(STValue("panel"));
  Write(TRef<IObservation>(parent.get()));
  EXPECT_EQ(OBXLines(),
            "OBX||ST|P^^LN|1|panel\n"
            "OBX||ST|C1^^LN|1.1|one\n"
            "OBX||ST|C2^^LN|1.2|two\n"
            "OBX||ST|G1^^LN|1.2.1|deep\n");
}

// A missing value or a missing code is detected before a row is appended, so the message stays
// without an OBX. A value of an unsupported class is noticed later, when the row already has its
// identifier and sub-ID, and that row remains.
TEST_F(ObservationsToOBX, MissingOrUnsupportedValuesRaise) {
  auto noValue = Observation(Code("C1", "2.16.840.1.113883.6.1"));
  try {
    Write(TRef<IObservation>(noValue.get()));
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Observation.value is nil");
  }
  auto noCode = MakeRef<TObservation>();
  noCode->Setvalue(STValue("x"));
  try {
    Write(TRef<IObservation>(noCode.get()));
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Observation.observationCode is nil");
  }
  // Checked before the third attempt, because that one does leave a row behind.
  EXPECT_EQ(OBXLines(), "");

  // A time is accepted when reading an OBX of type DT or TS, but it has no counterpart in this
  // direction.
  auto dated = Observation(Code("C1", "2.16.840.1.113883.6.1"));
  dated->Setvalue(TRef<IOCLAny>(Date("20240301").get()));
  try {
    Write(TRef<IObservation>(dated.get()), "3");
    FAIL();
  } catch (const EQDException& e) {
    EXPECT_STREQ(e.what(),
                 "unsupported Observation.value class TS in "
                 "TISO_HL7_OBX_Conversions.Observation_to_OBX(Observation: IObservation)");
  }
  // The OBX appended before the failure stays with what was set.
  EXPECT_EQ(OBXLines(), "OBX|||C1^^LN|3\n");
}

}  // namespace
}  // namespace halyard::HL7_v2_VMR_V1
