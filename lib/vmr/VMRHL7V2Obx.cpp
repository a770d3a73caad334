// OBR and OBX segments as observations, and observations back as OBX segments.
#include "vmr/VMRHL7V2Obx.h"

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/types/HL7TypesBase.h"
#include "hl7/util/HL7UtilValues.h"
#include "iso21090/isoCoded.h"
#include "iso21090/isoInterval.h"
#include "iso21090/isoTEL.h"
#include "iso21090/isoTS.h"
#include "iso21090/isoText.h"
#include "ocl/ebOCLNumbers.h"
#include "vmr/VmrHL7ToISO.h"
#include "vmr/VmrISOToHL7.h"
#include "vmr/VmrObservationValues.h"

namespace halyard::HL7_v2_VMR_V1 {
namespace {

// Turns OBR and OBX segments into observations and writes observations back as OBX segments. The
// order's observation has to be filled first, because OBX_to_Observation takes its date and
// diagnostic section from it. OBX_to_Observation gets the value through ObxValue, which picks a
// conversion by OBX-2 and raises when one fails; the caller catches that and stores a null value
// with the reason. Observation_to_OBX goes the other way, choosing OBX-2 from the kind of value
// and calling itself for the components. Nothing is kept between calls.
TRef<IOCLString> ObxStr(const std::string& text) { return OCLNewString(text); }

// Reads the first repetition of OBX-5 only. The empty result covers both an absent value and one
// that is not a simple type, so a caller cannot tell the two apart.
std::string ObxValueText(const TRef<IOBX>& obx) {
  if (obx->GetObservation_Value_Count() == 0) return {};
  auto simple = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0));
  return simple ? simple->GetSimpleTypeValue(false) : std::string();
}

// OBX-5 as the interface its value type gives; the interface-cast error otherwise.
template <class I>
TRef<I> ObxFirstValueAs(const TRef<IOBX>& obx) {
  TRef<I> typed = Supports<I>(obx->GetObservation_Value(0));
  // While reading, OBX_to_Observation catches this and the observation gets a null value; while
  // writing, it leaves Observation_to_OBX and ends the export.
  if (!typed) throw EInvalidCast("Interface not supported");
  return typed;
}

// One of family name, given name or identifier is enough, and a null person answers false, so the
// caller need not test for null first.
bool XCNNamesSomeone(const TRef<IHL7XCN>& xcn) {
  return xcn && (!xcn->GetFamilyName().empty() || !xcn->GetGivenName().empty() || !xcn->GetIDNumber().empty());
}

// The name part of a person with an identifier, as a person name.
TRef<IHL7XPN> XCNName(const TRef<IHL7XCN>& xcn) {
  // The identifier is not carried into the name; OBR_to_Observation converts it separately from
  // the same person.
  TRef<IHL7XPN> xpn(MakeRef<TDefaultXPN>().get());
  xpn->SetFamilyName(xcn->GetFamilyName());
  xpn->SetGivenName(xcn->GetGivenName());
  xpn->SetMiddleName(xcn->GetMiddleName());
  xpn->SetSuffix(xcn->GetSuffix());
  xpn->SetPrefix(xcn->GetPrefix());
  xpn->SetDegree(xcn->GetDegree());
  xpn->SetNameTypeCode(xcn->GetNameTypeCode());
  return xpn;
}

// DT and TS go through the same conversion, so the flavor is what marks the result as a plain date
// or a full date and time.
TRef<IOCLAny> DateValue(const TRef<IOBX>& obx, const char* flavor) {
  auto ts = HL7_TS_To_ISO_TS(ObxValueText(obx));
  ts->SetflavorId(ObxStr(flavor));
  return TRef<IOCLAny>(ts.get());
}

// OBX-5 by the exact value type of OBX-2; raises where the value does not convert.
TRef<IOCLAny> ObxValue(const TRef<IOBX>& obx, TRef<IIVL_QTY>& referenceRange) {
  // The comparison is case-sensitive. Only the NM branches set referenceRange; every other type
  // leaves it as the caller passed it.
  const std::string type = obx->GetValue_Type();
  if (type == "NM") {
    auto units = obx->GetUnits();
    // The unit decides the kind: 5.4 with unit mmol/L becomes a quantity, 5.4 without a unit
    // identifier a plain real. The range is read as the same kind as the number, and
    // Observation_to_OBX depends on this pairing to write it back.
    if (units && !units->GetIdentifier().empty()) {
      auto pq = HL7_OBX_NM_To_ISO_PQ(obx);
      referenceRange = TRef<IIVL_QTY>(HL7_OBX_RefRange_To_ISO_IVL_PQ(obx).get());
      return TRef<IOCLAny>(pq.get());
    }
    auto real = HL7_OBX_NM_To_ISO_REAL(obx);
    referenceRange = TRef<IIVL_QTY>(HL7_OBX_RefRange_To_ISO_IVL_REAL(obx).get());
    return TRef<IOCLAny>(real.get());
  }
  if (type == "ST" || type == "FT") return TRef<IOCLAny>(HL7_OBX_ST_To_ISO_ST(obx).get());
  if (type == "CE" || type == "CNE" || type == "CWE")
    return TRef<IOCLAny>(HL7_CE_To_ISO_CD(ObxFirstValueAs<IHL7CE>(obx)).get());
  if (type == "SN") return TRef<IOCLAny>(HL7_OBX_SN_To_ISO(obx).get());
  if (type == "DT") return DateValue(obx, kDateFlavor);
  if (type == "TS") return DateValue(obx, kDateTimeFlavor);
  if (type == "TM") {
    auto pq = MakeRef<TPQ>();
    // A time becomes a quantity in seconds. Written back, it therefore goes out as NM with unit s,
    // not as TM.
    pq->Setvalue(TRef<IOCLReal>(MakeRef<TOCLReal>(IntToStr(HL7TMToSeconds(ObxValueText(obx)))).get()));
    pq->Set_unit_(ObxStr(kSecondsUnit));
    return TRef<IOCLAny>(pq.get());
  }
  if (type == "RP") {
    auto tel = MakeRef<TTEL>();
    // Only the pointer of the RP is kept, as a reference inside the ED; no data is fetched.
    tel->Setvalue(ObxStr(ObxFirstValueAs<IHL7RP>(obx)->GetPointer()));
    auto ed = MakeRef<TED>();
    ed->Setreference(TRef<ITEL>(tel.get()));
    return TRef<IOCLAny>(ed.get());
  }
  if (type == "XCN") {
    auto xcn = ObxFirstValueAs<IHL7XCN>(obx);
    auto cv = MakeRef<TCV>();
    // The person is held as a coded value: the ID number is the code, the assigning authority's
    // namespace names the code system (empty without an authority), and the name is the display
    // text.
    cv->Setcode(ObxStr(xcn->GetIDNumber()));
    auto authority = xcn->GetAssigningAuthority();
    cv->SetcodeSystemName(ObxStr(authority ? authority->GetNameSpaceID() : std::string()));
    auto display = MakeRef<TST>();
    display->Setvalue(ObxStr(XCNToDisplayText(xcn, false, false, false, false, false)));
    cv->SetdisplayName(TRef<IST>(display.get()));
    return TRef<IOCLAny>(cv.get());
  }
  // A type not handled above does not raise. For OBX-2 of "ED" the value is the text
  // "unimplemented OBX type conversion: type=ED", and the content of OBX-5 is not carried over.
  auto st = MakeRef<TST>();
  st->Setvalue(ObxStr(Format(kUnimplementedOBXType, {type})));
  return TRef<IOCLAny>(st.get());
}

void WriteObxText(const TRef<IOBX>& obx, const std::string& text) {
  ObxFirstValueAs<IHL7SimpleTypes>(obx)->SetSimpleTypeValue(text);
}

bool NeedsFormattedText(const std::string& text) {
  // Length is counted in characters, not bytes: 60 still fits ST, 61 needs FT. A line break needs
  // FT at any length.
  return Utf8Length(text) > kMaxSTLength || text.find_first_of("\r\n") != std::string::npos;
}

}  // namespace

void TISO_HL7_OBX_Conversions::OBR_to_Observation(const TRef<IOBR>& obr, const TRef<IObservation>& observation) {
  observation->SetdateTime(TRef<ITS>(HL7_TS_To_ISO_TS(obr->GetObservation_Date()).get()));
  observation->Setidentifier(TRef<III>(HL7_EI_To_ISO_II(obr->GetFiller_Order_No()).get()));
  observation->SetobservationCode(TRef<ICD>(HL7_CE_To_ISO_CD(obr->GetUniversal_Service_ID()).get()));
  auto specimen = obr->GetSpecimen_Source();
  TRef<IHL7CE> bodySite = specimen ? specimen->GetBodySite() : TRef<IHL7CE>();
  // An order without a specimen or body site is converted from an empty CE, so the conversion is
  // not handed a null.
  if (!bodySite) bodySite = TRef<IHL7CE>(MakeRef<TDefaultCE>().get());
  observation->SetspecimenCode(TRef<ICD>(HL7_CE_To_ISO_CD(bodySite).get()));
  auto interpreter = obr->GetPrincipal_Result_Interpreter();
  TRef<IHL7XCN> person = interpreter ? interpreter->GetName() : TRef<IHL7XCN>();
  // An OBR-32 that is present but names nobody leaves the interpreter unset instead of adding a
  // blank provider.
  if (XCNNamesSomeone(person)) {
    auto provider = TProvider::CreateValued(TRef<IEN>(HL7_XPN_To_ISO_EN(XCNName(person)).get()),
                                            TRef<III>(HL7_XCN_To_ISO_II(person).get()), TRef<ICD>());
    observation->SetprincipleResultInterpreter(TRef<IProvider>(provider.get()));
  }
  // The section is read so that the OBX below the OBR carry it; left unset, every observation
  // of the order would claim no section.
  observation->SetdiagnosticServiceSectionId(
      TRef<ICD>(MakeCD(obr->GetDiagnostic_Serv_Sect_ID(), kDiagnosticSectionCodeSystem).get()));
}

void TISO_HL7_OBX_Conversions::OBX_to_Observation(const TRef<IOBX>& obx, const TRef<IObservation>& observation,
                                                  const TRef<IOBR>& obr, const std::string& archetypeID,
                                                  const TRef<IObservation>& parentOBR) {
  if (auto* made = dynamic_cast<TObservation*>(observation.get()))
    made->SettemplateIDText(archetypeID);
  else
    observation->SettemplateID(ObxStr(archetypeID));

  const std::string observed = obx->GetDate_Of_Observation();
  // With section PHY and a filled OBX-14 the observation keeps its own date; with any other
  // section, or an empty OBX-14, it takes the order's. An unreadable date becomes the null flavor
  // INV. This stands outside the try below, so an exception raised here would leave the method.
  if (!observed.empty() && obr->GetDiagnostic_Serv_Sect_ID() == kPhysicalSection) {
    observation->SetdateTime(IsParsableHL7TS(observed) ? TRef<ITS>(HL7_TS_To_ISO_TS(observed).get())
                                                       : TRef<ITS>(TTS::CreateNullFlavor("INV").get()));
  } else {
    observation->SetdateTime(parentOBR->GetdateTime());
    if (observed.empty()) obx->SetDate_Of_Observation(obr->GetObservation_Date());
  }

  TRef<IIVL_QTY> referenceRange;
  TRef<IOCLAny> value;
  try {
    value = ObxValue(obx, referenceRange);
  } catch (const std::exception& e) {
    // Called before anything more is allocated for the null value.
    PassOnOutOfMemory(e);
    auto null = MakeRef<TANY>();
    null->AddException(kOBXValueErrorPrefix + std::string(e.what()));
    value = TRef<IOCLAny>(null.get());
    // A null value must not carry a reference range.
    referenceRange = {};
  }
  observation->Setvalue(value);
  if (referenceRange) observation->SetreferenceRange(referenceRange);

  observation->SetdiagnosticServiceSectionId(parentOBR->GetdiagnosticServiceSectionId());
  // Only the first abnormal flag is kept; with none, the code is made from empty text.
  const std::string flag = obx->GetAbnormal_Flags_Count() > 0 ? obx->GetAbnormal_Flags(0) : std::string();
  observation->SetabnormalFlag(TRef<ICD>(MakeCD(flag, kAbnormalFlagCodeSystem).get()));

  auto identifier = obx->GetObservation_Identifier();
  if (!identifier) identifier = TRef<IHL7CE>(MakeRef<TDefaultCE>().get());
  auto code = HL7_CE_To_ISO_CD(identifier);
  observation->SetobservationCode(TRef<ICD>(code.get()));
  const std::string subID = obx->GetObservation_SubID();
  // The sub-ID is the node's path in the archetype. Sub-ID 1.9.1.2.1 under HL7V2-VMR.v1 adds a
  // translation with that code and that code system, after any translations the identifier already
  // gave. Without an archetype or a sub-ID nothing is added.
  if (!archetypeID.empty() && !subID.empty()) {
    auto translations = code->Gettranslation();
    if (!translations) {
      translations = TRef<ISequence_CD_>(MakeRef<TSequence_CD_>().get());
      code->Settranslation(translations);
    }
    auto node = MakeRef<TCD>();
    node->Setcode(ObxStr(subID));
    node->SetcodeSystem(ObxStr(archetypeID));
    node->SetcodeSystemName(ObxStr(archetypeID));
    translations->Add(TRef<IOCLAny>(node.get()));
  }
}

void TISO_HL7_OBX_Conversions::Observation_to_OBX(const TRef<IObservation>& observation, THL7Translator& translator,
                                                  const std::string& subID) {
  // Both checks come before AddSegment, so an observation lacking its value or code appends no
  // segment of its own.
  auto value = observation->Getvalue();
  if (!value) throw Exception(kObservationValueNil);
  auto code = observation->GetobservationCode();
  if (!code) throw Exception(kObservationCodeNil);

  TRef<IOBX> obx = Supports<IOBX>(translator.GetSegment(translator.AddSegment("OBX", false)));
  if (!obx) throw EInvalidCast("Interface not supported");
  auto components = observation->Getcomponents();
  const bool hasComponents = components && components->GetCount() > 0;
  // A group without a sub-ID is numbered 1 so its components have a prefix: 1.1, 1.2, and 1.2.1
  // below the second. A single observation without one keeps it empty.
  const std::string ownSubID = hasComponents && subID.empty() ? std::string("1") : subID;
  obx->SetObservation_SubID(ownSubID);

  obx->SetObservation_Identifier(ISO_CD_To_HL7_CE(code));
  if (auto date = observation->GetdateTime()) obx->SetDate_Of_Observation(ISO_TS_To_HL7_TS(date));
  if (auto flag = observation->GetabnormalFlag()) {
    auto flagCode = flag->Getcode();
    obx->SetAbnormal_Flags(0, flagCode ? flagCode->GetasString() : std::string());
  }

  if (auto cd = Supports<ICD>(value)) {
    // OBX-2 is set before OBX-5 in each branch, since ObxFirstValueAs raises unless the value has
    // the matching interface. Coded values go out as CE even when they were read from CNE or CWE.
    obx->SetValue_Type("CE");
    AssignCE(ISO_CD_To_HL7_CE(cd), ObxFirstValueAs<IHL7CE>(obx), THL7Version::hl7v_unknown);
  } else if (auto pq = Supports<IPQ>(value)) {
    obx->SetValue_Type("NM");
    if (auto number = pq->Getvalue()) WriteObxText(obx, number->GetasString());
    if (auto unit = pq->Get_unit_()) {
      TRef<IHL7CE> units(MakeRef<TDefaultCE>().get());
      units->SetIdentifier(unit->GetasString());
      obx->SetUnits(units);
    }
    // The first translation, the coded unit, replaces the bare identifier set above; without one
    // the identifier stays.
    auto translations = pq->Gettranslation();
    if (translations && translations->GetCount() > 0)
      obx->SetUnits(ISO_CD_To_HL7_CE(TRef<ICD>(translations->GetItemsTyped(0).get())));
    // The range is written as plain numbers, because the unit already stands in the units field. A
    // range of another kind is left out.
    if (auto range = Supports<IIVL_PQ>(observation->GetreferenceRange()))
      obx->SetReferences_Range(range->asIVL_REAL()->GetasString());
  } else if (auto st = Supports<IST>(value)) {
    if (auto text = st->Getvalue()) {
      const std::string content = text->GetasString();
      obx->SetValue_Type(NeedsFormattedText(content) ? "FT" : "ST");
      WriteObxText(obx, content);
    }
  } else if (auto real = Supports<IOCLReal>(value)) {
    obx->SetValue_Type("NM");
    WriteObxText(obx, real->GetasString());
    if (auto range = Supports<IIVL_REAL>(observation->GetreferenceRange())) obx->SetReferences_Range(range->GetasString());
  } else {
    // The segment is already appended with its code, date and flag at this point, and the
    // components are not reached.
    throw EQDException(kUnsupportedObservationValue, {value->oclClassName()});
  }

  // Components follow their parent directly, and each must have a value and a code of its own,
  // since the recursion makes the same checks.
  if (!hasComponents) return;
  for (std::int32_t k = 0; k < components->GetCount(); ++k)
    Observation_to_OBX(components->GetItemsTyped(k), translator, ownSubID + "." + IntToStr(k + 1));
}

}  // namespace halyard::HL7_v2_VMR_V1
