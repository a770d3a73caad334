#include "hl7/types/HL7TypesAssign.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "hl7/HL7Fakes.h"
#include "hl7/types/HL7Contrns.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

TRef<IHL7HD> HD(const std::string& ns, const std::string& uid, const std::string& type) {
  return MakeRef<TDefaultHD>(ns, uid, type);
}

std::string HDText(const TRef<IHL7HD>& hd) {
  return hd->GetNameSpaceID() + "^" + hd->GetUniversalID() + "^" + hd->GetUniversalIDType();
}

TEST(AssignHD, VersionDecidesWhetherUniversalIDTravels) {
  struct Case {
    THL7Version version;
    const char* expected;
  };
  const Case cases[] = {
      {THL7Version::hl7v2_1, "NS^^"},           {THL7Version::hl7v2_2, "NS^^"},
      {THL7Version::hl7v2_3, "NS^1.2.36^ISO"},  {THL7Version::hl7v2_3_1, "NS^1.2.36^ISO"},
      {THL7Version::hl7v_2_8, "NS^1.2.36^ISO"}, {THL7Version::hl7v_unknown, "NS^1.2.36^ISO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(HL7VersionText[static_cast<int>(c.version)]);
    TRef<IHL7HD> dest = HD("old", "old-uid", "old-type");
    AssignHD(HD("NS", "1.2.36", "ISO"), dest, c.version);
    EXPECT_EQ(HDText(dest), c.expected);
  }
}

TEST(AssignHD, NullSourceEmptiesDestination) {
  TRef<IHL7HD> dest = HD("NS", "1.2.36", "ISO");
  AssignHD(nullptr, dest, THL7Version::hl7v_unknown);
  EXPECT_EQ(HDText(dest), "^^");
}

TEST(AssignHDToInterface, CopiesIntoAnyObjectServingHDAndRefusesOthers) {
  TRef<TDefaultEI> ei = MakeRef<TDefaultEI>("entity", "", "", "");
  AssignHDToInterface(HD("NS", "1.2.36", "ISO"), TRef<IInterface>(ei), THL7Version::hl7v2_2);
  EXPECT_EQ(HDText(TRef<IHL7HD>(ei)), "NS^^");
  EXPECT_EQ(ei->GetEntityIdentifier(), "entity");

  TRef<IInterface> notAnHD(MakeRef<TDefaultDR>());
  ExpectRaises<EInvalidCast>(
      [&] { AssignHDToInterface(HD("NS", "", ""), notAnHD, THL7Version::hl7v_unknown); },
      "Interface not supported");
}

// What a routine leaves in a filled destination when the source is null.
TEST(AssignRoutines, NullSourceFollowsEachRoutinesGuard) {
  struct Case {
    const char* behaviour;
    std::function<void()> check;
  };
  // Runs `copy` on a filled destination and gives its components before and after.
  auto nullCopy = [](auto dest, auto copy) {
    FillTexts(*dest, "d");
    const std::string before = DumpTexts(*dest);
    copy(dest);
    return std::make_pair(before, DumpTexts(*dest));
  };
  const Case cases[] = {
      {"CENullSourceEmptiesAllNineComponents",
       [&] {
         auto [before, after] = nullCopy(
             TRef<IHL7CE>(MakeRef<TDefaultCE>()),
             [](const TRef<IHL7CE>& dest) { AssignCE(nullptr, dest, THL7Version::hl7v_unknown); });
         EXPECT_EQ(after,
                   "Identifier=|Text=|NameOfCodingSystem=|AlternateIdentifier=|AlternateText=|"
                   "NameOfAlternateCodingSystem=|CodingSystemVersionID=|"
                   "AlternateCodingSystemVersionID=|OriginalText=|");
       }},
      {"XTNNullSourceLeavesDestination",
       [&] {
         auto [before, after] =
             nullCopy(TRef<IHL7XTN>(MakeRef<TDefaultXTN>()),
                      [](const TRef<IHL7XTN>& dest) { AssignXTN(nullptr, dest); });
         EXPECT_EQ(after, before);
       }},
      {"DRNullSourceLeavesDestination",
       [&] {
         auto [before, after] = nullCopy(TRef<IHL7DR>(MakeRef<TDefaultDR>()),
                                         [](const TRef<IHL7DR>& dest) { AssignDR(nullptr, dest); });
         EXPECT_EQ(after, before);
       }},
      {"XCNNullSourceEmptiesNameAndRangeButKeepsRepresentationCode",
       [&] {
         TRef<IHL7XCN> dest = MakeRef<TDefaultXCN>();
         FillTexts(*dest, "d");
         AssignXCN(nullptr, dest, THL7Version::hl7v_unknown);
         EXPECT_EQ(dest->GetNameRepresentationCode(), "d.NameRepresentationCode");
         EXPECT_EQ(dest->GetNameValidityRange()->GetRangeStartDate(), "");
         EXPECT_EQ(dest->GetNameValidityRange()->GetRangeEndDate(), "");
         EXPECT_EQ(dest->GetFamilyNameEx()->GetOwnSurname(), "");
         EXPECT_EQ(dest->GetNameContext()->GetOriginalText(), "");
         EXPECT_EQ(HDText(dest->GetAssigningAuthority()), "^^");
         dest->SetNameRepresentationCode("");
         EXPECT_EQ(DumpTexts(*dest), DumpTexts(*MakeRef<TDefaultXCN>()));
       }},
      {"CXIntoXCNNullSourceEmptiesTheWholeName",
       [&] {
         TRef<IHL7XCN> dest = MakeRef<TDefaultXCN>();
         FillTexts(*dest, "d");
         AssignCXToXCN(nullptr, dest);
         EXPECT_EQ(dest->GetFamilyName() + dest->GetGivenName() + dest->GetNameTypeCode() +
                       dest->GetIdentifierCheckDigit() + dest->GetIDNumber(),
                   "");
         EXPECT_EQ(HDText(dest->GetAssigningFacility()), "^^");
         // Components with no counterpart in a CX, beyond the name, are left.
         EXPECT_EQ(dest->GetNameAssemblyOrder(), "d.NameAssemblyOrder");
       }},
      {"XPNNullSourceEmptiesFamilyNamePartsAndValidityDates",
       [&] {
         TRef<IHL7XPN> dest = MakeRef<TDefaultXPN>();
         FillTexts(*dest, "d");
         AssignXPN(nullptr, dest);
         EXPECT_EQ(dest->GetFamilyNameEx()->GetSurnameFromPartner(), "");
         EXPECT_EQ(dest->GetNameValidityRange()->GetRangeEndDate(), "");
         EXPECT_EQ(dest->GetNameRepresentationCode(), "d.NameRepresentationCode");
       }},
      {"VIDNullSourceEmptiesVersionAndDropsCodes",
       [&] {
         TRef<IHL7VID> dest = MakeRef<TVIDFieldsGen>();
         dest->SetVersionID("2.4");
         dest->SetInternationalization_Code(MakeRef<TDefaultCE>("AUS", "", "", "", "", ""));
         AssignVID(nullptr, dest, THL7Version::hl7v_unknown);
         EXPECT_EQ(dest->GetVersionID(), "");
         EXPECT_FALSE(dest->GetInternationalization_Code());
       }},
      {"PRD_IDNullSourceEmptiesAndNullDestinationAsserts",
       [&] {
         TRef<IHL7PRD_ID> dest = MakeRef<TPRD_IDFieldsGen>();
         FillTexts(*dest, "d");
         AssignPRD_ID(nullptr, dest);
         EXPECT_EQ(DumpTexts(*dest), "IDNumber=|TypeOfIDNumber=|OtherQualifyingInfo=|");
         EXPECT_THROW(AssignPRD_ID(dest, nullptr), EAssertionFailed);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    c.check();
  }
}

TEST(AssignCM, CopiesTheSourcesComponentsAndLeavesTheRest) {
  TRef<TFakeCM> source = MakeRef<TFakeCM>(std::vector<std::string>{"a", "", "c"});
  TRef<TFakeCM> dest = MakeRef<TFakeCM>(std::vector<std::string>{"1", "2", "3", "4", "5"});
  AssignCM(TRef<IHL7CM>(source), TRef<IHL7CM>(dest));
  EXPECT_EQ(dest->Components(), (std::vector<std::string>{"a", "", "c", "4", "5"}));
}

TEST(AssignCM_OBRCommon, SkipsComponentsHoldingTheExactMarker) {
  struct Case {
    const char* marker;
    bool copied;
  };
  const Case cases[] = {{"AUSHICPR", false}, {"aushicpr", true}, {"AUSHICPR ", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marker);
    TRef<IHL7CM_OBR32_33_34_35> source = MakeRef<TCM_OBR32_33_34_35FieldsGen>();
    TRef<IHL7CM_OBR32_33_34_35> dest = MakeRef<TCM_OBR32_33_34_35FieldsGen>();
    source->SetName(MakeRef<TDefaultXCN>());
    dest->SetName(MakeRef<TDefaultXCN>());
    FillTexts(*dest, "d");
    FillTexts(*source, "s");
    source->GetName()->GetAssigningAuthority()->SetUniversalID("1.2.36");
    source->SetPointOfCare(c.marker);
    source->SetPatientLocationType(c.marker);
    source->GetName()->SetSourceTable(c.marker);
    AssignCM_OBRTechnician(source, dest);
    EXPECT_EQ(dest->GetPointOfCare(), c.copied ? c.marker : "d.PointOfCare");
    EXPECT_EQ(dest->GetPatientLocationType(), c.copied ? c.marker : "d.PatientLocationType");
    EXPECT_EQ(dest->GetName()->GetSourceTable(), c.copied ? c.marker : "d.Name.SourceTable");
    EXPECT_EQ(dest->GetRoom(), "s.Room");
    EXPECT_EQ(dest->GetName()->GetFamilyName(), source->GetName()->GetFamilyName());
    // Only the namespace ID of the name's assigning authority travels.
    EXPECT_EQ(HDText(dest->GetName()->GetAssigningAuthority()),
              "s.Name.AssigningAuthority.NameSpaceID^d.Name.AssigningAuthority.UniversalID^"
              "d.Name.AssigningAuthority.UniversalIDType");
  }
}

TEST(AssignHDToCE, MovesHDComponentsAndEmptiesTheAlternates) {
  TRef<IHL7CE> dest = MakeRef<TDefaultCE>();
  FillTexts(*dest, "d");
  AssignHDToCE(HD("NS", "1.2.36", "ISO"), dest);
  EXPECT_EQ(dest->GetText(), "NS");
  EXPECT_EQ(dest->GetIdentifier(), "1.2.36");
  EXPECT_EQ(dest->GetNameOfCodingSystem(), "ISO");
  EXPECT_EQ(dest->GetAlternateIdentifier() + dest->GetAlternateText() +
                dest->GetNameOfAlternateCodingSystem(),
            "");
  EXPECT_EQ(dest->GetOriginalText(), "d.OriginalText");
}

TEST(ClearRoutines, LeaveTheComponentsTheyDoNotOwnAndAssertOnNull) {
  TRef<IHL7CE> ce = MakeRef<TDefaultCE>();
  FillTexts(*ce, "c");
  ClearCE(ce);
  EXPECT_EQ(DumpTexts(*ce),
            "Identifier=|Text=|NameOfCodingSystem=|AlternateIdentifier=|AlternateText=|"
            "NameOfAlternateCodingSystem=|CodingSystemVersionID=c.CodingSystemVersionID|"
            "AlternateCodingSystemVersionID=c.AlternateCodingSystemVersionID|"
            "OriginalText=c.OriginalText|");

  TRef<IHL7CX> cx = MakeRef<TFakeCX>();
  cx->SetAssigningAuthority(HD("A", "B", "C"));
  cx->SetAssigningFacility(HD("D", "E", "F"));
  FillTexts(*cx, "x");
  ClearCX(cx);
  EXPECT_EQ(cx->GetIDNumber() + cx->GetIdentifierTypeCode() + cx->GetCheckDigit() +
                cx->GetCheckDigitSchemeCode(),
            "");
  EXPECT_EQ(HDText(cx->GetAssigningFacility()), "^^");
  EXPECT_EQ(cx->GetEffectiveDate(), "x.EffectiveDate");

  EXPECT_THROW(ClearHD(nullptr), EAssertionFailed);
  EXPECT_THROW(ClearCX(MakeRef<TFakeCX>()), EAssertionFailed);  // no assigning authority
}

// A copy of a value onto itself changes nothing, whatever the routine: a routine that empties
// its destination before reading the source would lose the data.
TEST(AssignRoutines, CopyOntoItselfChangesNothing) {
  struct Case {
    const char* routine;
    std::function<std::pair<std::string, std::string>()> run;  // {before, after}
  };
  auto fields = [](auto value, auto copy) {
    return [value, copy]() mutable {
      FillTexts(*value, "v");
      const std::string before = DumpTexts(*value);
      copy(value);
      return std::make_pair(before, DumpTexts(*value));
    };
  };
  auto fake = [](auto value, auto fill, auto copy) {
    return [value, fill, copy]() mutable {
      fill(*value);
      const std::string before = value->Dump();
      copy(value);
      return std::make_pair(before, value->Dump());
    };
  };
  const auto unknown = THL7Version::hl7v_unknown;
  auto fillList = [](auto& list) {
    for (int index = 0; index < 3; ++index) FillTexts(*list.GetItem(index), std::to_string(index));
  };

  const Case cases[] = {
      {"AssignHD", fields(TRef<IHL7HD>(MakeRef<TDefaultHD>()),
                          [&](auto v) { AssignHD(v, v, THL7Version::hl7v2_2); })},
      {"AssignHDToInterface", fields(TRef<IHL7EI>(MakeRef<TDefaultEI>()), [&](auto v) {
         AssignHDToInterface(v, v, THL7Version::hl7v2_1);
       })},
      {"AssignEI", fields(TRef<IHL7EI>(MakeRef<TDefaultEI>()), [&](auto v) { AssignEI(v, v, unknown); })},
      {"AssignCX", fields(TRef<IHL7CX>(MakeRef<TFakeCX>()), [](auto v) { AssignCX(v, v); })},
      {"AssignCK", fields(TRef<IHL7CK>(MakeRef<TCKFieldsGen>()), [](auto v) { AssignCK(v, v); })},
      {"AssignXCN", fields(TRef<IHL7XCN>(MakeRef<TDefaultXCN>()), [&](auto v) { AssignXCN(v, v, unknown); })},
      {"AssignXPN", fields(TRef<IHL7XPN>(MakeRef<TDefaultXPN>()), [](auto v) { AssignXPN(v, v); })},
      {"AssignFN", fields(TRef<IHL7FN>(MakeRef<TDefaultFN>()), [](auto v) { AssignFN(v, v); })},
      {"AssignXON", fields(TRef<IHL7XON>(MakeRef<TXONFieldsGen>()), [&](auto v) { AssignXON(v, v, unknown); })},
      {"AssignPRD_ID", fields(TRef<IHL7PRD_ID>(MakeRef<TPRD_IDFieldsGen>()), [](auto v) { AssignPRD_ID(v, v); })},
      {"AssignDLN", fields(TRef<IHL7DLN>(MakeRef<TDefaultDLN>()), [](auto v) { AssignDLN(v, v); })},
      {"AssignJCC", fields(TRef<IHL7JCC>(MakeRef<TJCCFieldsGen>()), [](auto v) { AssignJCC(v, v); })},
      {"AssignCE", fields(TRef<IHL7CE>(MakeRef<TDefaultCE>()), [&](auto v) { AssignCE(v, v, unknown); })},
      {"AssignCEToCWE", fields(TRef<IHL7CWE>(MakeRef<TDefaultCWE>()), [&](auto v) { AssignCEToCWE(v, v, unknown); })},
      {"AssignCE_E", fields(TRef<IHL7CE_E>(MakeRef<TCE_EFieldsGen>()), [](auto v) { AssignCE_E(v, v); })},
      {"AssignXAD", fields(TRef<IHL7XAD>(MakeRef<TDefaultXAD>()), [&](auto v) { AssignXAD(v, v, unknown); })},
      {"AssignSAD", fields(TRef<IHL7SAD>(MakeRef<TDefaultSAD>()), [](auto v) { AssignSAD(v, v); })},
      {"AssignPL", fields(TRef<IHL7PL>(MakeRef<TPLFieldsGen>()), [](auto v) { AssignPL(v, v); })},
      {"AssignXTN", fields(TRef<IHL7XTN>(MakeRef<TDefaultXTN>()), [](auto v) { AssignXTN(v, v); })},
      {"AssignSCD", fields(TRef<IHL7SCD>(MakeRef<TSCDFieldsGen>()), [](auto v) { AssignSCD(v, v); })},
      {"AssignEMD", fields(TRef<IHL7EMD>(MakeRef<TEMDFieldsGen>()), [&](auto v) { AssignEMD(v, v, unknown); })},
      {"AssignMO", fields(TRef<IHL7MO>(MakeRef<TMOFieldsGen>()), [](auto v) { AssignMO(v, v); })},
      {"AssignCP", fields(TRef<IHl7CP>(MakeRef<TCPFieldsGen>()), [](auto v) { AssignCP(v, v); })},
      {"AssignCQ", fields(TRef<IHL7CQ>(MakeRef<TCQFieldsGen>()), [](auto v) { AssignCQ(v, v); })},
      {"AssignSN", fields(TRef<IHL7SN>(MakeRef<TDefaultSN>()), [](auto v) { AssignSN(v, v); })},
      {"AssignDR", fields(TRef<IHL7DR>(MakeRef<TDefaultDR>()), [](auto v) { AssignDR(v, v); })},
      {"AssignRI", fields(TRef<IHL7RI>(MakeRef<TRIFieldsGen>()), [](auto v) { AssignRI(v, v); })},
      {"AssignCM_TQ2", fields(TRef<IHL7CM_TQ2>(MakeRef<TCM_TQ2FieldsGen>()), [](auto v) { AssignCM_TQ2(v, v); })},
      {"AssignTQ", fields(TRef<IHL7TQ>(MakeRef<TTQFieldsGen>()), [](auto v) { AssignTQ(v, v); })},
      {"AssignOrderSequence", fields(TRef<IHL7OrderSequence>(MakeRef<TOrderSequenceFieldsGen>()), [](auto v) { AssignOrderSequence(v, v); })},
      {"AssignOCC", fields(TRef<IHL7OCC>(MakeRef<TOCCFieldsGen>()), [](auto v) { AssignOCC(v, v); })},
      {"AssignFC", fields(TRef<IHL7FC>(MakeRef<TFCFieldsGen>()), [](auto v) { AssignFC(v, v); })},
      {"AssignSCV", fields(TRef<IHL7SCV>(MakeRef<TSCVFieldsGen>()), [](auto v) { AssignSCV(v, v); })},
      {"AssignCD", fields(TRef<IHL7CD>(MakeRef<TCDFieldsGen>()), [](auto v) { AssignCD(v, v); })},
      {"AssignMSG", fields(TRef<IHL7MSG>(MakeRef<TMSGFieldsGen>()), [&](auto v) { AssignMSG(v, v, unknown); })},
      {"AssignPT", fields(TRef<IHL7PT>(MakeRef<TPTFieldsGen>()), [&](auto v) { AssignPT(v, v, unknown); })},
      {"AssignVID", fields(TRef<IHL7VID>(MakeRef<TVIDFieldsGen>()), [&](auto v) { AssignVID(v, v, unknown); })},
      {"AssignQSC", fields(TRef<IHL7QSC>(MakeRef<TQSCFieldsGen>()), [](auto v) { AssignQSC(v, v); })},
      {"AssignRCD", fields(TRef<IHL7RCD>(MakeRef<TRCDFieldsGen>()), [](auto v) { AssignRCD(v, v); })},
      {"AssignCM_BLG1", fields(TRef<IHL7CM_BLG1>(MakeRef<TCM_BLG1FieldsGen>()), [](auto v) { AssignCM_BLG1(v, v); })},
      {"AssignCM_ERR1", fields(TRef<IHL7CM_ERR1>(MakeRef<TCM_ERR1FieldsGen>()), [](auto v) { AssignCM_ERR1(v, v); })},
      {"AssignCM_OBR15", fields(TRef<IHL7CM_OBR15>(MakeRef<TCM_OBR15FieldsGen>()), [](auto v) { AssignCM_OBR15(v, v); })},
      {"AssignCM_OBR23", fields(TRef<IHL7CM_OBR23>(MakeRef<TCM_OBR23FieldsGen>()), [](auto v) { AssignCM_OBR23(v, v); })},
      {"AssignCM_OBR26", fields(TRef<IHL7CM_OBR26>(MakeRef<TCM_OBR26FieldsGen>()), [](auto v) { AssignCM_OBR26(v, v); })},
      {"AssignCM_ORC8_OBR29", fields(TRef<IHL7CM_ORC8_OBR29>(MakeRef<TCM_ORC8_OBR29FieldsGen>()), [](auto v) { AssignCM_ORC8_OBR29(v, v); })},
      {"AssignCM_OBR29", fields(TRef<IHL7CM_ORC8_OBR29>(MakeRef<TCM_ORC8_OBR29FieldsGen>()), [](auto v) { AssignCM_OBR29(v, v); })},
      {"AssignCM_OBRCommon", fields(TRef<IHL7CM_OBR32_33_34_35>(MakeRef<TCM_OBR32_33_34_35FieldsGen>()), [](auto v) { AssignCM_OBRCommon(v, v); })},
      {"AssignCM_PV137", fields(TRef<IHL7CM_PV137>(MakeRef<TCM_PV137FieldsGen>()), [](auto v) { AssignCM_PV137(v, v); })},
      {"AssignCM_RXO8", fields(TRef<IHL7CM_RXO8>(MakeRef<TCM_RXO8FieldsGen>()), [](auto v) { AssignCM_RXO8(v, v); })},
      {"AssignCM_STF", fields(TRef<IHL7CM_STF>(MakeRef<TCM_STFFieldsGen>()), [](auto v) { AssignCM_STF(v, v); })},
      {"AssignED", fake(MakeRef<TFakeED>(), [](TFakeED& v) { v.SetData("x"); v.SetSourceApplication(MakeRef<TDefaultHD>("a", "b", "c")); },
                        [](auto v) { AssignED(TRef<IHL7ED>(v), TRef<IHL7ED>(v)); })},
      {"AssignEDCopyingHD", fake(MakeRef<TFakeED>(), [](TFakeED& v) { v.SetData("x"); v.SetSourceApplication(MakeRef<TDefaultHD>("a", "b", "c")); },
                                 [](auto v) { AssignEDCopyingHD(TRef<IHL7ED>(v), TRef<IHL7ED>(v)); })},
      {"AssignRP", fake(MakeRef<TFakeRP>(), [](TFakeRP& v) { v.SetPointer("p"); v.SetApplicationID(MakeRef<TDefaultHD>("a", "b", "c")); },
                        [](auto v) { AssignRP(TRef<IHL7RP>(v), TRef<IHL7RP>(v)); })},
      {"AssignMA", fake(MakeRef<TFakeNA>(), [](TFakeNA& v) { v.WriteSampleValue(0, 0, "1"); v.WriteSampleValue(1, 0, "2"); },
                        [](auto v) { AssignMA(TRef<IHL7MA>(v), TRef<IHL7MA>(v)); })},
      {"AssignNA", fake(MakeRef<TFakeNA>(), [](TFakeNA& v) { v.WriteSampleValue(0, 0, "1"); },
                        [](auto v) { AssignNA(TRef<IHL7NA>(v), TRef<IHL7NA>(v)); })},
      {"AssignSMA", fake(MakeRef<TFakeSMA>(), [](TFakeSMA& v) { v.SetValues(0, "a"); v.SetValues(1, "b"); v.SetMandatory(true); v.SetAttribute(MakeRef<TDefaultCE>("c", "", "", "", "", "")); },
                         [](auto v) { AssignSMA(TRef<IHL7SMA>(v), TRef<IHL7SMA>(v)); })},
      {"AssignQIP", fake(MakeRef<TFakeQIP>(), [](TFakeQIP& v) { TStringList values; values.Add("1"); v.SetValueList(values); v.SetFieldName("f"); },
                         [](auto v) { AssignQIP(TRef<IHL7QIP>(v), TRef<IHL7QIP>(v)); })},
      {"AssignCM", [] {
         TRef<TFakeCM> cm = MakeRef<TFakeCM>(std::vector<std::string>{"a", "b"});
         AssignCM(TRef<IHL7CM>(cm), TRef<IHL7CM>(cm));
         return std::make_pair(std::string("a|b"), cm->Components()[0] + "|" + cm->Components()[1]);
       }},
      {"AssignSimpleTypes", [] {
         TRef<IHL7SimpleTypes> value = MakeRef<TFakeSimpleTypes>();
         value->SetSimpleTypeValue("text");
         AssignSimpleTypes(value, value);
         return std::make_pair(std::string("text"), value->GetSimpleTypeValue(false));
       }},
      {"AssignXTNList", fake(MakeRef<TFakeXTNList>(), fillList, [](auto v) { AssignXTNList(TRef<IHL7XTNList>(v), TRef<IHL7XTNList>(v)); })},
      {"AssignXCNList", fake(MakeRef<TFakeXCNList>(), fillList, [](auto v) { AssignXCNList(TRef<IHL7XCNList>(v), TRef<IHL7XCNList>(v)); })},
      {"AssignXPNList", fake(MakeRef<TFakeXPNList>(), fillList, [](auto v) { AssignXPNList(TRef<IHL7XPNList>(v), TRef<IHL7XPNList>(v)); })},
      {"AssignCXList", fake(MakeRef<TFakeCXList>(), fillList, [](auto v) { AssignCXList(TRef<IHL7CXList>(v), TRef<IHL7CXList>(v)); })},
      {"AssignXADList", fake(MakeRef<TFakeXADList>(), fillList, [](auto v) { AssignXADList(TRef<IHL7XADList>(v), TRef<IHL7XADList>(v)); })},
      {"AssignHDList", fake(MakeRef<TFakeHDList>(), fillList, [](auto v) { AssignHDList(TRef<IHL7HDList>(v), TRef<IHL7HDList>(v)); })},
      {"AssignEIList", fake(MakeRef<TFakeEIList>(), fillList, [](auto v) { AssignEIList(TRef<IHL7EIList>(v), TRef<IHL7EIList>(v)); })},
      {"AssignCEList", fake(MakeRef<TFakeCEList>(), fillList, [](auto v) { AssignCEList(TRef<IHL7CEList>(v), TRef<IHL7CEList>(v)); })},
      {"AssignCWEList", fake(MakeRef<TFakeCWEList>(), [](TFakeCWEList& list) { FillTexts(static_cast<IHL7CE&>(*list.GetItem(0)), "0"); },
                             [](auto v) { AssignCWEList(TRef<IHL7CWEList>(v), TRef<IHL7CWEList>(v)); })},
      {"AssignEDList", fake(MakeRef<TFakeEDList>(), [](TFakeEDList& list) { list.GetItem(0)->SetData("d"); list.GetItem(0)->SetSourceApplication(MakeRef<TDefaultHD>("a", "", "")); },
                            [](auto v) { AssignEDList(TRef<IHL7EDList>(v), TRef<IHL7EDList>(v)); })},
      {"AssignStringList", fake(MakeRef<TFakeStringList>(), [](TFakeStringList& list) { list.SetItem(0, "a"); list.SetItem(1, "b"); },
                                [](auto v) { AssignStringList(TRef<IHL7StringList>(v), TRef<IHL7StringList>(v)); })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.routine);
    auto [before, after] = c.run();
    EXPECT_EQ(after, before);
  }
}

TEST(AssignLists, DestinationEndsWithExactlyTheSourcesItems) {
  TRef<TFakeHDList> source = MakeRef<TFakeHDList>();
  source->GetItem(0)->SetNameSpaceID("A");
  source->GetItem(1)->SetNameSpaceID("B");
  source->GetItem(1)->SetUniversalID("1.2.36");
  TRef<TFakeHDList> dest = MakeRef<TFakeHDList>();
  for (int index = 0; index < 4; ++index) dest->GetItem(index)->SetNameSpaceID("old");

  AssignHDList(TRef<IHL7HDList>(source), TRef<IHL7HDList>(dest));
  ASSERT_EQ(dest->GetCount(), 2);
  // Items are copied for hl7v_unknown, so the universal ID travels.
  EXPECT_EQ(HDText(dest->GetItem(1)), "B^1.2.36^");
  EXPECT_EQ(HDText(dest->GetItem(0)), "A^^");
  EXPECT_NE(dest->GetItem(0).get(), source->GetItem(0).get());

  AssignHDList(nullptr, TRef<IHL7HDList>(dest));
  EXPECT_EQ(dest->GetCount(), 0);

  TRef<TFakeStringList> texts = MakeRef<TFakeStringList>();
  TRef<TFakeStringList> longer = MakeRef<TFakeStringList>();
  texts->SetItem(0, "x");
  for (int index = 0; index < 3; ++index) longer->SetItem(index, "old");
  AssignStringList(TRef<IHL7StringList>(texts), TRef<IHL7StringList>(longer));
  EXPECT_EQ(longer->Dump(), "x;");
}

TEST(AssignLists, XCNItemsCarryTheirNestedValuesAsCopies) {
  TRef<TFakeXCNList> source = MakeRef<TFakeXCNList>();
  FillTexts(*source->GetItem(0), "s");
  TRef<TFakeXCNList> dest = MakeRef<TFakeXCNList>();
  AssignXCNList(TRef<IHL7XCNList>(source), TRef<IHL7XCNList>(dest));
  ASSERT_EQ(dest->GetCount(), 1);
  EXPECT_EQ(DumpTexts(*dest->GetItem(0)).find("NameRepresentationCode=|") != std::string::npos,
            true);
  source->GetItem(0)->GetNameContext()->SetText("changed");
  EXPECT_EQ(dest->GetItem(0)->GetNameContext()->GetText(), "s.NameContext.Text");
}

TEST(SameHDComponents, ComparesAllThreeExactly) {
  EXPECT_TRUE(SameHDComponents(HD("a", "b", "c"), HD("a", "b", "c")));
  EXPECT_FALSE(SameHDComponents(HD("a", "b", "c"), HD("A", "b", "c")));
  EXPECT_FALSE(SameHDComponents(HD("a", "b", "c"), HD("a", "b", "C")));
}

}  // namespace
}  // namespace halyard
