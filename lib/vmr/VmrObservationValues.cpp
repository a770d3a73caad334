// HL7 v2 observation values into ISO 21090 values.
#include "vmr/VmrObservationValues.h"

#include <string_view>
#include <typeinfo>

#include "core/ebLogIntf.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7/util/HL7UtilValues.h"
#include "iso21090/isoCollections.h"
#include "iso21090/isoMoney.h"
#include "ocl/ebOCLAny.h"
#include "ocl/ebOCLBoolean.h"
#include "ocl/ebOCLNumbers.h"
#include "vmr/VmrCodeMaps.h"
#include "vmr/VmrHL7ToISO.h"

namespace halyard {

namespace {

TRef<IOCLString> Str(const std::string& text) { return OCLNewString(text); }
// The OCL real of a text: its value and its decimals; the empty text raises EOCLException.
TRef<IOCLReal> Real(const std::string& text) { return TRef<IOCLReal>(MakeRef<TOCLReal>(text).get()); }
TRef<IOCLBoolean> Bool(bool value) { return TOCLBoolean::BooleanValue(value); }

// Reads the first repetition only. No value and a value that is not of a simple type both give the
// empty text, which the number conversions then refuse with EOCLException from Real.
std::string ValueText(const TRef<IOBX>& obx) {
  if (obx->GetObservation_Value_Count() == 0) return {};
  auto simple = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0));
  return simple ? simple->GetSimpleTypeValue(false) : std::string();
}

std::string UnitCode(const TRef<IOBX>& obx) {
  auto units = obx->GetUnits();
  return units ? units->GetIdentifier() : std::string();
}

// The message is passed in because callers word it differently; the type is compared exactly.
void RequireType(const TRef<IOBX>& obx, const char* type, const char* message) {
  if (obx->GetValue_Type() != type) throw Exception(message);
}

TRef<IED> MakeED(const std::string& value, const char* mediaType) {
  auto ed = MakeRef<TED>();
  ed->Setvalue(Str(value));
  ed->SetmediaType(Str(mediaType));
  return TRef<IED>(ed.get());
}

void AddCodedUnit(const TRef<TPQ>& pq, const TRef<IOBX>& obx) {
  SetCodedUnitTranslation(TRef<IPQ>(pq.get()), obx->GetUnits());
}

TRef<TPQ> MakePQ(const std::string& number, const TRef<IOCLString>& unit) {
  auto pq = MakeRef<TPQ>();
  // The number goes through the text constructor, which keeps its decimals: 5.0 does not turn into
  // 5. An empty number raises here, before the unit is looked at.
  pq->Setvalue(Real(number));
  if (unit) pq->Set_unit_(unit);
  return pq;
}

TRef<TREAL> MakeREAL(const std::string& number) {
  auto real = MakeRef<TREAL>();
  real->Setvalue(Real(number));
  return real;
}

}  // namespace

namespace {

// The translation of the units `coded` as sent: one PQR of their code, with the PQ's value.
TRef<ISequence_PQR_> CodedUnitTranslation(const TRef<IPQ>& pq, const TRef<IHL7CE>& coded) {
  auto pqr = MakeRef<TPQR>();
  // CopyCD leaves out the translation, so an alternate unit code in the CE does not reach the PQR;
  // the identifier's code, system and texts do.
  CopyCD(TRef<ICD>(HL7_CE_To_ISO_CD(coded).get()), TRef<ICD>(pqr.get()));
  // The value is taken from the PQ at the moment the translation is made. For a waiting
  // translation that is when it is read, otherwise when SetCodedUnitTranslation is called, so the
  // PQ needs its value before that call.
  pqr->Setvalue(pq->Getvalue());
  auto sequence = MakeRef<TSequence_PQR_>();
  sequence->Add(TRef<IOCLAny>(pqr.get()));
  return TRef<ISequence_PQR_>(sequence.get());
}

// Units sent as an identifier and a text only, the way nearly every result sends them, wait in
// the PQ as one short text until their translation is read: the identifier, then a NUL and the
// text when there is one.
TRef<ISequence_PQR_> MakeWaitingUnitTranslation(TPQ& pq, std::string_view source) {
  TRef<IHL7CE> coded(MakeRef<TDefaultCE>().get());
  // Splits at the first NUL. "mg", NUL, "milligram" gives identifier and text; without a NUL, find
  // answers npos and substr takes the whole source as identifier.
  const std::size_t nul = source.find('\0');
  coded->SetIdentifier(std::string(source.substr(0, nul)));
  if (nul != std::string_view::npos) coded->SetText(std::string(source.substr(nul + 1)));
  return CodedUnitTranslation(TRef<IPQ>(&pq), coded);
}

// Whether the units hold nothing but an identifier and a text (neither with a NUL): all their
// translation is made of then, and making it cannot fail.
bool IdentifierAndTextOnly(const TRef<IHL7CE>& units) {
  const std::string identifier = units->GetIdentifier();
  const std::string text = units->GetText();
  // A NUL inside either text would move the split and give other units back, so such units are
  // translated at once. Every other component has to be empty because the waiting text has no
  // place for it.
  return identifier.find('\0') == std::string::npos && text.find('\0') == std::string::npos &&
         units->GetAlternateIdentifier().empty() && units->GetOriginalText().empty() &&
         units->GetNameOfCodingSystem().empty() && units->GetCodingSystemVersionID().empty() &&
         units->GetAlternateText().empty() && units->GetNameOfAlternateCodingSystem().empty() &&
         units->GetAlternateCodingSystemVersionID().empty();
}

}  // namespace

void SetCodedUnitTranslation(const TRef<IPQ>& pq, const TRef<IHL7CE>& units) {
  // Missing units are treated as an empty CE, so the PQ gets a translation in that case too, one
  // PQR without a code.
  TRef<IHL7CE> coded = units ? units : TRef<IHL7CE>(MakeRef<TDefaultCE>().get());
  auto* lazy = dynamic_cast<TPQ*>(pq.get());
  // The exact type is compared, not just the cast, so a class derived from TPQ takes the direct
  // way below, as does any other implementation of IPQ.
  if (lazy && typeid(*lazy) == typeid(TPQ) && IdentifierAndTextOnly(coded)) {
    std::string source = coded->GetIdentifier();
    const std::string text = coded->GetText();
    // The NUL is added as a character. As a string literal "\0" it would count as empty text and
    // the separator would be missing.
    if (!text.empty()) source += '\0' + text;
    lazy->SetTranslationMaker(&MakeWaitingUnitTranslation, source);
    return;
  }
  pq->Settranslation(CodedUnitTranslation(pq, coded));
}

// Copies the fields one by one and overwrites the target, also with null where the source has
// none. The translation is not among them, so a target keeps its own.
void CopyCD(const TRef<ICD>& source, const TRef<ICD>& target) {
  target->Setcode(source->Getcode());
  target->SetcodeSystem(source->GetcodeSystem());
  target->SetcodeSystemName(source->GetcodeSystemName());
  target->SetcodeSystemVersion(source->GetcodeSystemVersion());
  target->SetcodingRationale(source->GetcodingRationale());
  target->SetdisplayName(source->GetdisplayName());
  target->Setid(source->Getid());
  target->SetoriginalText(source->GetoriginalText());
  target->Setsource(source->Getsource());
  target->SetvalueSet(source->GetvalueSet());
  target->SetvalueSetVersion(source->GetvalueSetVersion());
}

// The unit is set as UCUM for calculation, while the units as sent go into the translation, so
// nothing of the sender's code is lost through the mapping. The value is in place before the
// translation is asked for, as it needs that value.
TRef<TPQ> HL7_OBX_NM_To_ISO_PQ(const TRef<IOBX>& obx) {
  RequireType(obx, "NM", "OBX Value Type \"NM\" expected");
  const std::string unit = UnitCode(obx);
  auto pq = MakePQ(ValueText(obx), TRef<IOCLString>());
  if (!unit.empty()) pq->Set_unit_Text(UnitToUCUM(unit));
  AddCodedUnit(pq, obx);
  return pq;
}

TRef<TREAL> HL7_OBX_NM_To_ISO_REAL(const TRef<IOBX>& obx) {
  RequireType(obx, "NM", "OBX Value Type \"NM\" expected");
  // A REAL has no place for a unit, so a result with units is refused rather than stripped of
  // them; HL7_OBX_NM_To_ISO_PQ is the conversion for those.
  if (!UnitCode(obx).empty()) throw Exception("OBX NM to ISO REAL cannot have units.");
  return MakeREAL(ValueText(obx));
}

TRef<TST> HL7_OBX_ST_To_ISO_ST(const TRef<IOBX>& obx) {
  if (obx->GetValue_Type() != "ST" && obx->GetValue_Type() != "FT")
    throw Exception("OBX Value Type \"ST\" or \"FT\" expected");
  auto st = MakeRef<TST>();
  st->Setvalue(Str(ValueText(obx)));
  // An empty sequence rather than none, so a reader of this ST finds a translation list with no
  // entries.
  st->Settranslation(TRef<ISequence_ST_>(MakeRef<TSequence_ST_>().get()));
  return st;
}

// Does not check the value type: any simple value becomes the extension. No root is set, so the
// identifier has no authority until a caller adds one.
TRef<TII> HL7_OBX_To_ISO_II(const TRef<IOBX>& obx) {
  auto ii = MakeRef<TII>();
  ii->Setextension(Str(ValueText(obx)));
  return ii;
}

TRef<IANY> HL7_OBX_SN_To_ISO(const TRef<IOBX>& obx) {
  RequireType(obx, "SN", "OBX Value Type \"SN\" expected");
  auto sn = Supports<IHL7SN>(obx->GetObservation_Value(0));
  // A value that is no SN is treated as an empty one. It has neither comparator nor separator and
  // so ends as an interval with original text and no bounds.
  if (!sn) sn = TRef<IHL7SN>(MakeRef<TDefaultSN>().get());
  const std::string comparator = sn->GetComparator();
  const std::string separator = sn->GetSeparator();
  const bool plain = comparator.empty() || comparator == "=";
  // A graded result such as 2+ is an ordinal, not a number: code and display name both become "2+"
  // and the CO gets no value. The second number is not looked at.
  if (plain && separator == "+") {
    auto cd = MakeRef<TCD>();
    cd->Setcode(Str(sn->GetNum1() + separator));
    auto display = MakeRef<TST>();
    display->Setvalue(Str(sn->GetNum1() + separator));
    cd->SetdisplayName(TRef<IST>(display.get()));
    auto co = MakeRef<TCO>();
    co->Setcode(TRef<ICD>(cd.get()));
    return TRef<IANY>(co.get());
  }
  // A titre such as 1:128 becomes the ratio of 1 to 128, and the original text keeps the HL7
  // spelling. Both numbers are required, since an empty one raises in MakeREAL before the
  // denominator is checked.
  if (plain && separator == ":") {
    auto rto = MakeRef<TRTO>();
    rto->SetoriginalText(MakeED(TSNToText().SNToText(sn), "application/x-hl7-SN"));
    auto numerator = MakeREAL(sn->GetNum1());
    auto denominator = MakeREAL(sn->GetNum2());
    HALYARD_ASSERT(denominator->Getvalue()->GetasExtended() != 0, "RTO denominator cannot be zero");
    rto->Setnumerator(TRef<IQTY>(numerator.get()));
    rto->Setdenominator(TRef<IQTY>(denominator.get()));
    return TRef<IANY>(rto.get());
  }
  if (plain && separator == "/")
    throw Exception(
        "HL7 Structured Numeric separator \"/\" not supported, this likely expands into 2 separate "
        "observations eg. blood pressure 120/60");
  auto ivl = MakeRef<TIVL_QTY>();
  auto original = MakeED(TSNToText().SNToText(sn), "application/x-hl7-SN");
  auto segments = MakeRef<TSequence_ED_>();
  // The whole OBX segment is attached as a translation of the original text, so the context of the
  // value survives even where no bound can be derived from it.
  segments->Add(TRef<IOCLAny>(
      MakeED(THL7ComboBase::SegmentString("OBX", TRef<IInterface>(obx.get())), "application/x-hl7-segment").get()));
  original->Settranslation(TRef<ISequence_ED_>(segments.get()));
  ivl->SetoriginalText(original);
  const std::string unitCode = UnitCode(obx);
  const bool bounded = comparator == "<" || comparator == "<=" || comparator == ">" || comparator == ">=";
  const auto place = [&](const TRef<IQTY>& bound) {
    // The length tells the inclusive comparators apart: "<=" and ">=" have two characters, "<" and
    // ">" one. >=10 gives a low bound of 10, closed, and no high bound. This relies on being
    // called for the four bounded comparators only, as comparator[0] needs a character.
    const bool closed = comparator.size() == 2;
    if (comparator[0] == '<') {
      ivl->Sethigh(bound);
      ivl->SethighClosed(Bool(closed));
    } else {
      ivl->Setlow(bound);
      ivl->SetlowClosed(Bool(closed));
    }
  };
  if (plain && separator == "-") {
    if (!unitCode.empty()) {
      auto unit = Str(UnitToUCUM(unitCode));
      // Both bounds share one unit, as the OBX has a single units field for the pair. 3-5 gives
      // low 3 and high 5, both inclusive.
      ivl->Setlow(TRef<IQTY>(MakePQ(sn->GetNum1(), unit).get()));
      ivl->Sethigh(TRef<IQTY>(MakePQ(sn->GetNum2(), unit).get()));
    } else {
      ivl->Setlow(TRef<IQTY>(MakeREAL(sn->GetNum1()).get()));
      ivl->Sethigh(TRef<IQTY>(MakeREAL(sn->GetNum2()).get()));
    }
    ivl->SetlowClosed(Bool(true));
    ivl->SethighClosed(Bool(true));
  } else if (bounded) {
    if (!unitCode.empty()) {
      auto pq = MakePQ(sn->GetNum1(), Str(UnitToUCUM(unitCode)));
      AddCodedUnit(pq, obx);
      place(TRef<IQTY>(pq.get()));
    } else {
      place(TRef<IQTY>(MakeREAL(sn->GetNum1()).get()));
    }
  }
  return TRef<IANY>(ivl.get());
}

TRef<TPQ> HL7_CQ_To_ISO_PQ(const TRef<IHL7CQ>& cq) {
  auto units = cq->GetUnits();
  const std::string unit = units ? units->GetIdentifier() : std::string();
  return MakePQ(cq->GetQuantity(), unit.empty() ? TRef<IOCLString>() : Str(UnitToUCUM(unit)));
}

// Accepts free text from the laboratory, so it is simplified before the split: "over" becomes ">"
// and parentheses disappear. "(3.5-5.0)" is read as 3.5-5.0 and "over5" as >5. Only lower-case
// "over" is recognised.
void ParseRefRangeToIVL_PQ(const TRef<IIVL_PQ>& ivl, const std::string& text, const TRef<IOCLString>& unit) {
  std::string range;
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, 4, "over") == 0) {
      range += '>';
      i += 4;
    } else {
      if (text[i] != '(' && text[i] != ')') range += text[i];
      ++i;
    }
  }
  std::string low, high, comparator, number;
  bool orEqual = false;
  // The range is tried before the comparator form; each bound of a range keeps its own number text
  // as original text.
  if (SplitNumericRange(range, low, high)) {
    auto lowPQ = MakePQ(low, unit);
    lowPQ->SetoriginalText(MakeED(low, "text/plain"));
    auto highPQ = MakePQ(high, unit);
    highPQ->SetoriginalText(MakeED(high, "text/plain"));
    ivl->Setlow(TRef<IPQ>(lowPQ.get()));
    ivl->SetlowClosed(Bool(true));
    ivl->Sethigh(TRef<IPQ>(highPQ.get()));
    ivl->SethighClosed(Bool(true));
  } else if (SplitComparatorValue(range, comparator, orEqual, number)) {
    auto pq = MakePQ(number, unit);
    // The comparator has lost its equals sign by now, which is in orEqual. Anything but ">" is
    // taken as an upper bound: <=5 gives high 5, closed.
    if (comparator == ">") {
      ivl->Setlow(TRef<IPQ>(pq.get()));
      ivl->SetlowClosed(Bool(orEqual));
    } else {
      ivl->Sethigh(TRef<IPQ>(pq.get()));
      ivl->SethighClosed(Bool(orEqual));
    }
  } else {
    // Unreadable text is logged and the interval stays without bounds, whereas
    // ParseRefRangeToIVL_REAL raises for it. Callers of this one must therefore expect an interval
    // that has neither low nor high.
    QDLogger().SendString("Bad Reference Range", text);
  }
}

void ParseRefRangeToIVL_REAL(const TRef<IIVL_REAL>& ivl, const std::string& text) {
  // Set before the text is split, so the interval has the sender's wording even if the split fails
  // and raises. The text is split as it stands here, without the replacement of "over" or the
  // removal of parentheses.
  ivl->SetoriginalText(MakeED(text, "application/x-hl7-OBX-7"));
  const auto bound = [](const std::string& number) {
    auto real = MakeREAL(number);
    real->SetoriginalText(MakeED(number, "text/plain"));
    return TRef<IREAL>(real.get());
  };
  std::string low, high, comparator, number;
  bool orEqual = false;
  if (SplitNumericRange(text, low, high)) {
    ivl->Setlow(bound(low));
    ivl->SetlowClosed(Bool(true));
    ivl->Sethigh(bound(high));
    ivl->SethighClosed(Bool(true));
  } else if (SplitComparatorValue(text, comparator, orEqual, number)) {
    if (comparator == ">") {
      ivl->Setlow(bound(number));
      ivl->SetlowClosed(Bool(orEqual));
    } else {
      ivl->Sethigh(bound(number));
      ivl->SethighClosed(Bool(orEqual));
    }
  } else {
    throw EQDException("Invalid OBX reference range \"%s\"", {text});
  }
}

TRef<TIVL_PQ> HL7_OBX_RefRange_To_ISO_IVL_PQ(const TRef<IOBX>& obx) {
  RequireType(obx, "NM", "OBX ValueType = NM expected");
  const std::string range = obx->GetReferences_Range();
  // No range gives null, not an empty interval, so a caller can tell "none sent" from "sent but
  // not readable".
  if (range.empty()) return {};
  auto ivl = MakeRef<TIVL_PQ>();
  const std::string unit = UnitCode(obx);
  ParseRefRangeToIVL_PQ(TRef<IIVL_PQ>(ivl.get()), range, Str(unit.empty() ? std::string() : UnitToUCUM(unit)));
  return ivl;
}

// The units of the OBX are not consulted, since the bounds are bare numbers. An unreadable range
// raises EQDException through the parser.
TRef<TIVL_REAL> HL7_OBX_RefRange_To_ISO_IVL_REAL(const TRef<IOBX>& obx) {
  RequireType(obx, "NM", "OBX ValueType = NM expected");
  const std::string range = obx->GetReferences_Range();
  if (range.empty()) return {};
  auto ivl = MakeRef<TIVL_REAL>();
  ParseRefRangeToIVL_REAL(TRef<IIVL_REAL>(ivl.get()), range);
  return ivl;
}

}  // namespace halyard
