// HL7 v2 observation values, units and reference ranges into ISO 21090 values.
#include <gtest/gtest.h>

#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7Contrns.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "iso21090/isoMoney.h"
#include "ocl/OCLExceptions.h"
#include "vmr/VmrObservationValues.h"

namespace halyard {
namespace {

// Checks how one OBX segment, built in memory from text, turns into ISO 21090 quantities, ratios,
// ordinals and intervals. A fixture registers the HL7 classes and builds the segment; a test then
// hands it to a conversion function and compares the result, flattened into a short string, with
// the expected one. The helpers that flatten print a marker for a null part, so an absent unit or
// bound is itself something a case can expect. Refusals are tested beside the accepted forms,
// because which input raises is part of the behaviour held here.
std::string ObsText(const TRef<IOCLString>& s) { return s ? s->GetasString() : "<none>"; }

class ObservationValues : public THL7RegistrarTest {
 protected:
  void SetUp() override {
    THL7RegistrarTest::SetUp();
    RegisterHL7();
  }
  // An OBX of that value type, OBX-5, OBX-6 and OBX-7.
  static TRef<IOBX> OBX(const std::string& type, const std::string& value, const std::string& units = "",
                        const std::string& range = "") {
    // The holder is asked for two interfaces in turn: IHL7Segment to load the text, then IOBX,
    // which the conversions take.
    TRef<IInterface> segment = THL7ComboBase::SegmentHolder("OBX");
    // The arguments go in unescaped, so a '^' in them splits components, as the SN cases rely on,
    // while a '|' would shift the later fields.
    Supports<IHL7Segment>(segment)->SetSegmentString("OBX|1|" + type + "|2345-7^Glucose^LN||" + value + "|" +
                                                     units + "|" + range);
    return Supports<IOBX>(segment);
  }
};

std::string ObsPQText(const TRef<IPQ>& pq) {
  return pq->Getvalue()->GetasString() + " " + ObsText(pq->Get_unit_());
}

TEST_F(ObservationValues, NumbersWithUnitsAndTheirCodedUnit) {
  struct Case {
    const char* units;
    const char* pq;
    const char* pqr;  // code|codeSystem|codeSystemName|value
  } cases[] = {
      {"mmol/L^^ISO+", "5.4 mmol/L", "mmol/L|2.16.840.1.113883.2.3.3.10.16.10|ISO+|5.4"},
      {"mm(hg)", "5.4 mm[Hg]", "mm(hg)|<none>|<none>|5.4"},
      {"", "5.4 <none>", "<none>|<none>|<none>|5.4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.units);
    auto pq = HL7_OBX_NM_To_ISO_PQ(OBX("NM", "5.4", c.units));
    // The two units can differ: for "mm(hg)" the PQ itself reads "mm[Hg]", while its translation
    // keeps the code as sent.
    EXPECT_EQ(ObsPQText(TRef<IPQ>(pq.get())), c.pq);
    ASSERT_TRUE(pq->Gettranslation());
    // One translation is expected even when no units were sent; it then carries just the value,
    // with no code or code system.
    ASSERT_EQ(pq->Gettranslation()->GetCount(), 1);
    auto pqr = pq->Gettranslation()->GetItemsTyped(0);
    EXPECT_EQ(ObsText(pqr->Getcode()) + "|" + ObsText(pqr->GetcodeSystem()) + "|" + ObsText(pqr->GetcodeSystemName()) + "|" +
                  pqr->Getvalue()->GetasString(),
              c.pqr);
  }
  // The trailing zero has to survive: "5.40" must not come back as "5.4".
  EXPECT_EQ(HL7_OBX_NM_To_ISO_REAL(OBX("NM", "5.40"))->Getvalue()->GetasString(), "5.40");
  try {
    HL7_OBX_NM_To_ISO_REAL(OBX("NM", "5.4", "mg/dL"));
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "OBX NM to ISO REAL cannot have units.");
  }
  EXPECT_THROW(HL7_OBX_NM_To_ISO_PQ(OBX("ST", "5.4")), Exception);
  // An empty OBX-5 raises instead of giving a PQ without a value.
  EXPECT_THROW(HL7_OBX_NM_To_ISO_PQ(OBX("NM", "")), EOCLException);
  EXPECT_EQ(ObsText(HL7_OBX_ST_To_ISO_ST(OBX("FT", "see report"))->Getvalue()), "see report");
  EXPECT_THROW(HL7_OBX_ST_To_ISO_ST(OBX("NM", "1")), Exception);
  EXPECT_EQ(ObsText(HL7_OBX_To_ISO_II(OBX("ST", "ACC-1"))->Getextension()), "ACC-1");
}

std::string ObsBound(const TRef<IQTY>& q) {
  if (!q) return "-";
  if (auto pq = Supports<IPQ>(q)) return ObsPQText(pq);
  return Supports<IREAL>(q)->Getvalue()->GetasString();
}
// An absent flag prints "?", so it is not confused with an open bound. The same signs serve both
// ends: "3] 7]" is closed at 3 as well as at 7.
std::string ObsClosed(const TRef<IOCLBoolean>& b) { return b ? (b->GetasBoolean() ? "]" : ")") : "?"; }

TEST_F(ObservationValues, StructuredNumbers) {
  struct Case {
    const char* sn;
    const char* units;
    const char* got;  // CO: the code; RTO: n/d; interval: low closed , high closed
  } cases[] = {
      {"^2^+", "", "CO 2+"},
      {"^1^:^128", "", "RTO 1/128"},
      {">^10", "mmol/L", "IVL 10 mmol/L) -?"},
      {"<=^5", "", "IVL -? 5]"},
      {"^3^-^7", "mmol/L", "IVL 3 mmol/L] 7 mmol/L]"},
      {"^3^-^7", "", "IVL 3] 7]"},
      {"^42", "", "IVL -? -?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sn);
    auto value = HL7_OBX_SN_To_ISO(OBX("SN", c.sn, c.units));
    std::string got;
    // The kind of result depends on the SN text, so the interfaces are tried in turn: "^2^+" gives
    // a CO, "^1^:^128" an RTO, and the other cases an interval.
    if (auto co = Supports<ICO>(value)) {
      got = "CO " + ObsText(co->Getcode()->Getcode());
      EXPECT_FALSE(co->Getvalue());
    } else if (auto rto = Supports<IRTO>(value)) {
      got = "RTO " + ObsBound(rto->Getnumerator()) + "/" + ObsBound(rto->Getdenominator());
      EXPECT_EQ(ObsText(rto->GetoriginalText()->GetmediaType()), "application/x-hl7-SN");
    } else {
      auto ivl = Supports<IIVL_QTY>(value);
      ASSERT_TRUE(ivl);
      // For ">^10" the low bound is 10 and open, and the high bound and its flag are both null.
      // "^42", with neither comparator nor separator, sets no bound at all.
      got = "IVL " + ObsBound(ivl->Getlow()) + ObsClosed(ivl->GetlowClosed()) + " " + ObsBound(ivl->Gethigh()) +
            ObsClosed(ivl->GethighClosed());
      auto original = ivl->GetoriginalText();
      EXPECT_EQ(ObsText(original->GetmediaType()), "application/x-hl7-SN");
      ASSERT_EQ(original->Gettranslation()->GetCount(), 1);
      EXPECT_EQ(ObsText(original->Gettranslation()->GetItemsTyped(0)->Getvalue()).substr(0, 6), "OBX|1|");
    }
    EXPECT_EQ(got, c.got);
  }
  // A bound from a comparator carries the coded unit.
  auto ivl = Supports<IIVL_QTY>(HL7_OBX_SN_To_ISO(OBX("SN", ">^10", "mmol/L")));
  EXPECT_EQ(Supports<IPQ>(ivl->Getlow())->Gettranslation()->GetCount(), 1);

  // A ratio with a zero denominator is refused.
  EXPECT_THROW(HL7_OBX_SN_To_ISO(OBX("SN", "^1^:^0")), EAssertionFailed);
  try {
    HL7_OBX_SN_To_ISO(OBX("SN", "^120^/^80"));
    FAIL();
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("separator \"/\" not supported"), std::string::npos);
  }
  // A comparator without a number raises; it does not give an interval without bounds.
  EXPECT_THROW(HL7_OBX_SN_To_ISO(OBX("SN", ">")), EOCLException);
  EXPECT_THROW(HL7_OBX_SN_To_ISO(OBX("NM", "1")), Exception);
}

TEST_F(ObservationValues, ReferenceRanges) {
  struct Case {
    const char* range;
    const char* pq;    // empty: no bounds
    const char* real;  // empty: raises
  } cases[] = {
      {"3.5 - 5.0", "3.5 mmol/L] 5.0 mmol/L]", "3.5] 5.0]"},
      {"(3.5 - 5.0)", "3.5 mmol/L] 5.0 mmol/L]", ""},
      {"over 60", "60 mmol/L) -?", ""},
      {">=2", "2 mmol/L] -?", "2] -?"},
      {"<7", "-? 7 mmol/L)", "-? 7)"},
      {"normal", "-? -?", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    // The PQ reading takes more texts than the REAL one: "over 60" becomes an open low bound of
    // 60, and "normal" gives an interval without bounds.
    auto pq = HL7_OBX_RefRange_To_ISO_IVL_PQ(OBX("NM", "4", "mmol/L", c.range));
    ASSERT_TRUE(pq);
    EXPECT_EQ(ObsBound(pq->Getlow()) + ObsClosed(pq->GetlowClosed()) + " " + ObsBound(pq->Gethigh()) +
                  ObsClosed(pq->GethighClosed()),
              c.pq);
    const auto obx = OBX("NM", "4", "", c.range);
    if (!*c.real) {
      // The REAL reading raises on brackets and on words, so these rows have no interval to
      // compare.
      EXPECT_THROW(HL7_OBX_RefRange_To_ISO_IVL_REAL(obx), EQDException);
      continue;
    }
    auto real = HL7_OBX_RefRange_To_ISO_IVL_REAL(obx);
    EXPECT_EQ(ObsBound(real->Getlow()) + ObsClosed(real->GetlowClosed()) + " " + ObsBound(real->Gethigh()) +
                  ObsClosed(real->GethighClosed()),
              c.real);
    EXPECT_EQ(ObsText(real->GetoriginalText()->GetmediaType()), "application/x-hl7-OBX-7");
  }
  auto range = HL7_OBX_RefRange_To_ISO_IVL_PQ(OBX("NM", "4", "", "3.5 - 5.0"));
  // A bound keeps its own piece of the range text, here "3.5" out of "3.5 - 5.0".
  EXPECT_EQ(ObsText(Supports<IPQ>(range->Getlow())->GetoriginalText()->Getvalue()), "3.5");
  // An empty OBX-7 gives null, unlike "normal", which gives an interval with nothing in it.
  EXPECT_FALSE(HL7_OBX_RefRange_To_ISO_IVL_PQ(OBX("NM", "4")));
  EXPECT_FALSE(HL7_OBX_RefRange_To_ISO_IVL_REAL(OBX("NM", "4")));
  EXPECT_THROW(HL7_OBX_RefRange_To_ISO_IVL_PQ(OBX("ST", "4", "", "1-2")), Exception);
}

}  // namespace
}  // namespace halyard
