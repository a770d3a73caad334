// The prescribable pack: its JSON form both ways and the normalising writers, its rules (PBS and
// authority kind, codes, supplementary flags, Schedule 8 by state, likely dose and route, the
// derived members of its JSON form), and its names, quantities and page.
#include "medication/URxPack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <vector>

#include "RxCatalogueTestSupport.h"
#include "core/StrCase.h"
#include "json/RegisterJSON.h"
#include "medication/URxIngredients.h"
#include "medication/URxPackList.h"
#include "support/net/PracticeServer.h"

namespace halyard {
namespace {

using rxtest::ErrorOf;
using rxtest::Object;

// Builds a pack from an object the helper makes out of the text, whereas ReadPackBack and the bad
// input cases hand FromJSON the text itself.
TRef<TRxPack> ReadPack(const std::string& json) {
  return TRxPack::FromJSON(Object(json));
}

// What is derived from a pack's texts is written beside them, so a pack read back from its own
// JSON, where a blank text is not written, must derive the same: the pack's JSON is a fixed point.
TRef<TRxPack> ReadPackBack(const std::string& json) {
  // Must come before FromJSON is given a text here, since that overload parses for itself.
  RegisterJSON();  // the text parser
  // The comparison is between the first and the second writing, not with the given text. The input
  // may hold blank texts or other spellings that the writer drops or changes, so only what has
  // been written once has to come back unchanged.
  const std::string written = ReadPack(json)->ToJSON();
  TRef<TRxPack> back = TRxPack::FromJSON(written);
  EXPECT_EQ(back->ToJSON(), written);
  return back;
}

// The test for blank is needed because all_of answers true for an empty range. "30" passes, "100mL
// x 30" does not. Comparing with '0' and '9' keeps the answer free of the locale and of the sign
// of char.
bool AllDigits(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// The arguments go into the JSON unescaped, so they must hold no quote, backslash or control
// character. SourceId is fixed at 9 so that a later stamp with the pack's own identifier can be
// told from the value that was read.
std::string MappingJSON(const std::string& type, const std::string& value,
                    const std::string& subType = "") {
  return R"({"SourceId":9,"SourceType":1,"CodeType":")" + type + R"(","CodeSubType":")" +
         subType + R"(","CodedValue":")" + value + R"("})";
}

// Each row reads its own pack and checks only the members it is about. The first row fixes what
// absent members become, and the others are measured against it: a brand text that is neither yes
// nor no, such as "Y", ends at the same 255 as no text.
TEST(RxPackJSON, ReadingTable) {
  struct Case {
    const char* name;
    std::string json;
    std::function<void(TRxPack&)> check;
  };
  const std::vector<Case> cases = {
      {"empty object", "{}",
       [](TRxPack& p) {
         // 255 stands for no answer and is distinct from 0 for no and 1 for yes. A pack made
         // without reading JSON does not start here: it writes "No" for this member.
         EXPECT_EQ(p.GetAllowBrandSubstitution(), 255);
         // These flags have a third state, 254, when the JSON does not name them; true and false
         // read as 1 and 0. IsShortTermMedication is a plain Boolean without such a state, so
         // absent and false look alike.
         for (std::uint8_t flag : {p.GetCausesDrowsiness(), p.GetGlutenFree(),
                                   p.GetIncludesDispFee(), p.GetIncludesDangerousDrugFee(),
                                   p.GetIncludesS3RecordableFee()})
           EXPECT_EQ(flag, 254);
         EXPECT_FALSE(p.GetIsShortTermMedication());
         EXPECT_EQ(p.GetID(), 0);
         EXPECT_EQ(p.GetDescription(), "");
         // An absent SupplementaryFlags member still gives a list of one blank flag, while an
         // explicit empty array gives an empty list. The assertion has to stop the check here,
         // because the next step takes item 0.
         ASSERT_EQ(p.GetSupplementaryFlags()->GetCount(), 1);
         TRef<IRxSupplementaryFlag> flag =
             Supports<TRxSupplementaryFlags>(p.GetSupplementaryFlags())->Item(0);
         EXPECT_EQ(flag->GetId(), 0);
         EXPECT_EQ(flag->GetStringValue(), "");
       }},
      {"single flag members", R"({"SupplementaryFlagID":8,"SupplementaryFlagStringValue":"LEMI"})",
       [](TRxPack& p) {
         // Without an array, the two single members fill that one flag, so callers find it in the
         // list just as if an array had been read.
         TRef<IRxSupplementaryFlag> flag =
             Supports<TRxSupplementaryFlags>(p.GetSupplementaryFlags())->Item(0);
         EXPECT_EQ(flag->GetId(), 8);
         EXPECT_EQ(flag->GetStringValue(), "LEMI");
       }},
      {"brand yes", R"({"AllowBrandSubstitution":"yes"})",
       [](TRxPack& p) { EXPECT_EQ(p.GetAllowBrandSubstitution(), 1); }},
      {"brand NO", R"({"AllowBrandSubstitution":"NO"})",
       [](TRxPack& p) { EXPECT_EQ(p.GetAllowBrandSubstitution(), 0); }},
      {"brand Y", R"({"AllowBrandSubstitution":"Y"})",
       [](TRxPack& p) { EXPECT_EQ(p.GetAllowBrandSubstitution(), 255); }},
      {"food advice none", R"({"FoodAdvice":"no pppa defined"})",
       [](TRxPack& p) { EXPECT_EQ(p.GetFoodAdvice(), ""); }},
      {"food advice with full stop", R"({"FoodAdvice":"No PPPA Defined."})",
       [](TRxPack& p) { EXPECT_EQ(p.GetFoodAdvice(), "No PPPA Defined."); }},
      {"description trimmed and flattened", R"({"Description":"  Omnitrex<sup>+</sup> 5 mg \t"})",
       [](TRxPack& p) { EXPECT_EQ(p.GetDescription(), "Omnitrex(^+) 5 mg"); }},
      {"form trimmed, composition flattened not trimmed",
       R"({"Form":" Tablet ","Composition":" H<sub>2</sub>O "})",
       [](TRxPack& p) {
         // The two texts are treated differently on purpose of the rule, not by accident of the
         // data: Form loses its outer blanks, Composition keeps them and has only its subscript
         // markup turned into "(2)". Code that compares compositions must expect leading and
         // trailing blanks.
         EXPECT_EQ(p.GetForm(), "Tablet");
         EXPECT_EQ(p.GetComposition(), " H(2)O ");
       }},
      {"both prescribable identifiers", R"({"PrescribableId":5,"Prescribable_ID":7})",
       [](TRxPack& p) { EXPECT_EQ(p.GetPrescribableID(), 7); }},
      {"flags read as Booleans",
       R"({"GlutenFree":true,"CausesDrowsiness":false,"IncludesDispFee":true,"IsShortTermMedication":true})",
       [](TRxPack& p) {
         EXPECT_EQ(p.GetGlutenFree(), 1);
         EXPECT_EQ(p.GetCausesDrowsiness(), 0);
         EXPECT_EQ(p.GetIncludesDispFee(), 1);
         EXPECT_TRUE(p.GetIsShortTermMedication());
       }},
      {"dates", R"({"EffectiveDate":"20230715","NonEffectiveDate":"01000101"})",
       [](TRxPack& p) {
         // The eight digits are read as year, month and day. The result is a day number counted
         // from 30 December 1899, which is why an unset date is written as "18991230".
         EXPECT_EQ(p.GetEffectiveDate(), EncodeDate(2023, 7, 15));
         // 1 January 0100 lies before day zero, so its number is negative. A check such as
         // "greater than zero" would therefore take a date that was really given for a missing
         // one.
         EXPECT_EQ(p.GetNonEffectiveDate(), -657434.0);
       }},
      {"form PBS code under either spelling", R"({"formPBSCode":"F12"})",
       [](TRxPack& p) { EXPECT_EQ(p.GetFormPBSCode(), "F12"); }},
      {"form PBS code, the capital spelling first", R"({"formPBSCode":"a","FormPBSCode":"B"})",
       [](TRxPack& p) { EXPECT_EQ(p.GetFormPBSCode(), "B"); }},
  };
  for (const Case& c : cases) {
    // The rows share one loop, so the trace is what names the failing row in the output.
    SCOPED_TRACE(c.name);
    TRef<TRxPack> pack = ReadPack(c.json);
    c.check(*pack);
  }
}

TEST(RxPackJSON, BadInputRaises) {
  struct Case {
    std::string text;
    std::string error;
  };
  // Dates are cut by position, not at separators. "2023-07-15" gives year "2023", month "-0" and
  // day "7-", and the day is the piece that fails. "202307" leaves nothing for the day, hence the
  // blank in its message. "20230230" splits into good numbers and fails only when 30 February is
  // encoded.
  const std::vector<Case> cases = {
      {R"({"EffectiveDate":"2023-07-15"})", "'7-' is not a valid integer value"},
      {R"({"EffectiveDate":"202307"})", "'' is not a valid integer value"},
      {R"({"NonEffectiveDate":"20230230"})", "Invalid argument to date encode"},
      {R"({"AuthorityIndication":null})", "type mismatch - read object"},
      {R"({"ID":"seven"})", ""},  // filled below: whatever the model says, something
      {"[1,2]", "type mismatch - read object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string error = ErrorOf([&] { TRxPack::FromJSON(c.text); });
    // A row with a blank expectation asks only that some error is raised, so the wording for a
    // wrongly typed number may change without breaking this table.
    if (c.error.empty())
      EXPECT_NE(error, "");
    else
      EXPECT_EQ(error, c.error);
  }
  RegisterJSON();
  EXPECT_EQ(ErrorOf([] { TRxPack::FromJSON("{"); }).rfind("JSON parse error: failed at line ", 0),
            0u);
  EXPECT_EQ(ErrorOf([] { TRxPack::FromJSON(""); }), "JSON parse error: failed at line 1 offset 1");
}

// The JSON gives the pack ID 42 but its records other owners, 9 and 3. Reading must leave those as
// they came; the setter is what passes the identifier on.
TEST(RxPackJSON, IdentifierStampsOwnedRecordsOnlyWhenWritten) {
  TRef<TRxPack> pack = ReadPack(
      R"({"ID":42,"Mappings":[)" + MappingJSON("PK", "1:2") + R"(],
         "PoisonSchedule":[{"Id":1,"PackId":3,"RegionCode":2,"Schedule":"S4"}],
         "StreamlinedAuthorities":[{"Id":1,"Authority":"1234","PackId":3}],
         "Contents":[{"Id":6,"PackId":3}]})");
  // The accessors are lambdas so that each check fetches the record anew from the pack and sees
  // its state after SetID, not a value held from before.
  auto mapping = [&] { return pack->GetMappings()->FirstMapping(); };
  auto schedule = [&] {
    return Supports<TRxPoisonSchedule>(pack->GetPoisonSchedule())->Item(0);
  };
  auto authority = [&] {
    return Supports<TRxStreamlinedAuthorityList>(pack->GetStreamlinedAuthorities())->Item(0);
  };
  auto content = [&] { return pack->GetCompoundContents()->GetCompoundContentItem(0); };
  EXPECT_EQ(mapping()->GetSource_ID(), 9);
  EXPECT_EQ(schedule()->GetPackID(), 3);
  EXPECT_EQ(authority()->GetPack_ID(), 3);
  // The pack already has ID 42 from its JSON, so this sets the same value again. The stamp must
  // happen all the same: a shortcut in the setter for an unchanged identifier would leave the
  // mapping at 9 and the other records at 3.
  pack->SetID(42);
  EXPECT_EQ(mapping()->GetSource_ID(), 42);
  EXPECT_EQ(schedule()->GetPackID(), 42);
  EXPECT_EQ(authority()->GetPack_ID(), 42);
  // Contents are not stamped and keep the owner they were read with, unlike mappings, poison
  // schedules and streamlined authorities.
  EXPECT_EQ(content()->GetPack_ID(), 3);
}

// The whole text is compared, so the order of members counts as well as their presence. Some blank
// texts are written, such as Composition, Description and ManuCode, while others, such as Form,
// are left out. Adding, moving or renaming a written member means changing this text.
TEST(RxPackJSON, FreshPackWritesExactlyTheseMembers) {
  TRef<TRxPack> pack = MakeRef<TRxPack>();
  EXPECT_EQ(
      pack->GetAsJSONObject()->GetcompactText(),
      R"({"DrugSourceId":0,"AllowBrandSubstitution":"No","Amount":0,"CausesDrowsiness":false,)"
      R"("Composition":"","Description":"","EffectiveDate":"18991230",)"
      R"("NonEffectiveDate":"18991230","DisplayOrder":0,"GlutenFree":false,"ID":0,)"
      R"("MaximumRepeats":0,"NotToBeBroken":false,"NumberOfPacks":0,"Prescribable_ID":0,)"
      R"("RxOnly":false,"UnitsPerPack":0,"IncludesDispFee":false,)"
      R"("IncludesDangerousDrugFee":false,"IncludesS3RecordableFee":false,)"
      R"("IsShortTermMedication":false,"SupplementaryFlags":[],"ManuCode":"",)"
      R"("PrescriptionType":{"PBS":false,"RPBS":false,"Private":true,"Authority":false,)"
      R"("Reg24":false},"LikelyDose":"","Quantity":"0","QuantityEnabled":true,)"
      R"("PrintBrandNameOnScript":{"PrintBrandNameChecked":true,"PrintBrandNameEnabled":true,)"
      R"("LabelPrescribingInfo":"This product is neither flagged as a LEMI or LMBC item",)"
      R"("LabelPrescribingInfoVisible":false},"formPBSCode":"","ControlledSubstance":[)"
      R"({"RegionName":"ANY","Schedule8":false,"RepeatIntervalRequired":false},)"
      R"({"RegionName":"NSW","Schedule8":false,"RepeatIntervalRequired":false},)"
      R"({"RegionName":"VIC","Schedule8":false,"RepeatIntervalRequired":false},)"
      R"({"RegionName":"QLD","Schedule8":false,"RepeatIntervalRequired":false},)"
      R"({"RegionName":"WA","Schedule8":false,"RepeatIntervalRequired":false},)"
      R"({"RegionName":"SA","Schedule8":false,"RepeatIntervalRequired":false},)"
      R"({"RegionName":"TAS","Schedule8":false,"RepeatIntervalRequired":false},)"
      R"({"RegionName":"ACT","Schedule8":false,"RepeatIntervalRequired":false},)"
      R"({"RegionName":"NT","Schedule8":false,"RepeatIntervalRequired":false}]})");
}

TEST(RxPackJSON, RoundTripKeepsStoredMembersAndTheFormPBSCode) {
  const std::string source =
      R"({"PrescribableId":3,"DrugSourceId":2,"ActiveAmount":"5","ActiveUnits":"mg",)"
      R"("AllowBrandSubstitution":"Yes","Amount":4,"Description":"Zelvarin 5 mg tablet",)"
      R"("EffectiveDate":"20200101","NonEffectiveDate":"20301231","Form":"tablet",)"
      R"("TermType":"TPUU","GlutenFree":true,"ID":11,"MaximumQuantity":60,"NumberRepeats":2,)"
      R"("UnitsPerPack":30,"NumberOfPacks":1,"PBSPrice":"10.20","FormPBSCode":"F77",)"
      R"("SupplementaryFlags":[{"Id":9,"StringValue":"LMBC"}],"Mappings":[)" +
      MappingJSON("PBS", "2345K") + "]}";
  // The source uses PrescribableId and FormPBSCode, but the writer uses Prescribable_ID and
  // formPBSCode. The second read therefore goes through the other spellings, and a reader that
  // knew only one of them would lose the value here.
  TRef<TRxPack> first = TRxPack::FromJSON(source);
  const std::string written = first->ToJSON();
  TRef<TRxPack> second = TRxPack::FromJSON(written);
  // The single values are checked besides the text, because a member dropped by the very first
  // read would be missing from both writings, and these would still agree.
  EXPECT_EQ(second->GetFormPBSCode(), "F77");
  EXPECT_EQ(second->ToJSON(), written);
  EXPECT_EQ(second->GetEffectiveDate(), EncodeDate(2020, 1, 1));
  EXPECT_EQ(second->GetAllowBrandSubstitution(), 1);
  EXPECT_EQ(second->PBSCode(), "2345K");
}

// ---- Rules

TEST(RxPackRules, ClassificationTable) {
  // The inputs are the status text, the number of PBS mappings and the repeats; the rest of the
  // row is what must be derived from them. The flags of prescriptionType follow from the same
  // answers, so a changed rule usually shows in more than one column.
  struct Case {
    const char* status;
    int pbsMappings;
    int repeats;
    TAuthorityType authority;
    bool rpbsOnly, nonPBS, section100;
    const char* prescriptionType;
  };
  // Reg24 needs at least one repeat and a pack outside Section 100: 2 repeats give true, 0 give
  // false, and 3 under Section 100 give false. Authority is true for the streamlined and telephone
  // kinds and false for the restricted one. Private is false just for the Section 100 rows, and
  // PBS is false for the RPBS-only and the non-PBS rows.
  const std::vector<Case> cases = {
      {"PBS Streamlined Authority", 0, 2, TAuthorityType::authStreamlined, false, false, false,
       R"({"PBS":true,"RPBS":true,"Private":true,"Authority":true,"Reg24":true})"},
      {"PBS/RPBS Authority Required", 0, 0, TAuthorityType::authTelephone, false, false, false,
       R"({"PBS":true,"RPBS":true,"Private":true,"Authority":true,"Reg24":false})"},
      {"RPBS Authority Required", 0, 1, TAuthorityType::authTelephone, true, false, false,
       R"({"PBS":false,"RPBS":true,"Private":true,"Authority":true,"Reg24":true})"},
      {"RPBS restricted benefit", 0, 1, TAuthorityType::authRestricted, true, false, false,
       R"({"PBS":false,"RPBS":true,"Private":true,"Authority":false,"Reg24":true})"},
      {"pbs/rpbs", 0, 1, TAuthorityType::authNone, false, false, false,
       R"({"PBS":true,"RPBS":true,"Private":true,"Authority":false,"Reg24":true})"},
      // Section 100 is no authority kind; not RPBS-only even with the word.
      {"RPBS Section 100", 0, 3, TAuthorityType::authSec100, false, false, true,
       R"({"PBS":true,"RPBS":true,"Private":false,"Authority":false,"Reg24":false})"},
      {"Section 100 streamlined", 0, 3, TAuthorityType::authStreamlined, false, false, true,
       R"({"PBS":true,"RPBS":true,"Private":false,"Authority":true,"Reg24":false})"},
      {"Private", 1, 0, TAuthorityType::authNone, false, false, false,
       R"({"PBS":true,"RPBS":true,"Private":true,"Authority":false,"Reg24":false})"},
      {"Private", 2, 0, TAuthorityType::authNone, false, true, false,
       R"({"PBS":false,"RPBS":false,"Private":true,"Authority":false,"Reg24":false})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.status) + " / " + std::to_string(c.pbsMappings));
    std::string mappings;
    // The codes are numbered 100X, 101X and so on, so two mappings never carry the same code and
    // cannot be taken for one.
    for (int i = 0; i < c.pbsMappings; ++i)
      mappings += (i ? "," : "") + MappingJSON("PBS", "10" + std::to_string(i) + "X");
    TRef<TRxPack> pack = ReadPack(std::string(R"({"PrescribingStatus":")") + c.status +
                              R"(","NumberRepeats":)" + std::to_string(c.repeats) +
                              R"(,"Mappings":[)" + mappings + "]}");
    EXPECT_EQ(pack->AuthorityType(), c.authority);
    EXPECT_EQ(pack->IsRPBSOnly(), c.rpbsOnly);
    // The status text alone does not decide this. "Private" with one PBS mapping still counts as
    // PBS, with two it does not, and a status naming PBS counts without a mapping.
    EXPECT_EQ(pack->IsNonPBS(), c.nonPBS);
    EXPECT_EQ(pack->IsSection100(), c.section100);
    // The code is given only when there is exactly one PBS mapping. None and two both give a blank
    // text, so a caller cannot tell "no code" from "several codes" by this answer.
    EXPECT_EQ(pack->PBSCode(), c.pbsMappings == 1 ? "100X" : "");
    // No repeats is shown as the word "Nil", not as "0", so this text must not be parsed as a
    // number.
    EXPECT_EQ(pack->PBSRepeats(), c.repeats > 0 ? std::to_string(c.repeats) : "Nil");
    EXPECT_EQ(pack->PrescriptionTypeJSON()->GetcompactText(), c.prescriptionType);
  }
}

// The code types and subtypes are given in mixed letter case, as is the term type, and must be
// matched regardless of it. The two SNOMED-CT mappings differ only in subtype, which alone decides
// between the product and the substance code.
TEST(RxPackRules, CodesAndExtemporaneous) {
  TRef<TRxPack> pack = ReadPack(
      R"({"TermType":"mpuu","Description":"Extemporaneous cream","Generics":[{"Id":77,"Generic":"x"}],)"
      R"("Mappings":[)" + MappingJSON("PK", "12345:6") + "," + MappingJSON("SNOMED-CT", "111", "Product") +
      "," + MappingJSON("snomed-ct", "222", "substance") + "]}");
  EXPECT_EQ(pack->SourcePrimaryKey(), "12345:6");
  EXPECT_EQ(pack->SCTProductCode(), "111");
  EXPECT_EQ(pack->SCTSubstanceCode(), "222");
  // The code is the Id of the generic in the list, given as text.
  EXPECT_EQ(pack->GenericCode(), "77");
  EXPECT_TRUE(pack->IsExtemporaneous());
  EXPECT_TRUE(pack->IsMPUU());
  // The same list now gives a blank code, since the answer depends on the term type as well as on
  // the generics.
  pack->SetTermType("TPUU");
  EXPECT_EQ(pack->GenericCode(), "");
  pack->SetTermType("");
  EXPECT_EQ(pack->GenericCode(), "");
  // With an empty list the answer is "0", not blank, although the term type is still blank.
  // Callers that look for "no code" have to expect both forms.
  pack->SetGenerics(MakeRef<TRxGenericList>());
  EXPECT_EQ(pack->GenericCode(), "0");
}

TEST(RxPackRules, BrandPrintingFlagsComeFromTheRightPack) {
  const std::string flags = R"("SupplementaryFlags":[{"Id":8,"StringValue":"Brand required"}])";
  TRef<TRxPack> tpuu = ReadPack(R"({"TermType":"TPUU",)" + flags + "}");
  // Flag 8 ticks the brand box and locks it: checked but not enabled. The label text is the flag's
  // own StringValue, and it is visible only because a flag was found.
  EXPECT_EQ(tpuu->PrintBrandNameOnScriptJSON()->GetcompactText(),
            R"({"PrintBrandNameChecked":true,"PrintBrandNameEnabled":false,)"
            R"("LabelPrescribingInfo":"Brand required","LabelPrescribingInfoVisible":true})");
  // An MPUU pack never answers with its own flags.
  TRef<TRxPack> mpuu = ReadPack(R"({"TermType":"MPUU",)" + flags + "}");
  // With no usable flag the box is free and the fixed label stays hidden. It is also unticked
  // here, whereas a new pack without a term type has it ticked, so the default depends on the term
  // type.
  EXPECT_EQ(mpuu->PrintBrandNameOnScriptJSON()->GetcompactText(),
            R"({"PrintBrandNameChecked":false,"PrintBrandNameEnabled":true,)"
            R"("LabelPrescribingInfo":"This product is neither flagged as a LEMI or LMBC item",)"
            R"("LabelPrescribingInfoVisible":false})");
  // ... but with those of its equivalent pack of the same product key.
  TRef<TRxPack> withBrand = ReadPack(
      R"({"TermType":"MPUU","Mappings":[)" + MappingJSON("PK", "500:1") +
      R"(],"EquivalentPacks":[{"Mappings":[)" + MappingJSON("PK", "499:1") +
      R"(]},{"SupplementaryFlags":[{"Id":9,"StringValue":"LMBC"}],"Mappings":[)" +
      MappingJSON("PK", "500:7") + "]}]}");
  // The variable starts with a value so that a failed lookup can be seen to clear it. Packs are
  // matched by the part of the key before the colon: 500:1 finds 500:7 and passes over 499:1. The
  // pack found has flag 9 but not 8, so the first lookup fails and the second returns "LMBC".
  std::string value = "stale";
  EXPECT_FALSE(withBrand->RetrievePackSuppFlag(8, value));
  EXPECT_EQ(value, "");
  EXPECT_TRUE(withBrand->RetrievePackSuppFlag(9, value));
  EXPECT_EQ(value, "LMBC");
  EXPECT_EQ(withBrand->PrintBrandNameOnScriptJSON()->GetMemberString("LabelPrescribingInfo"),
            "LMBC");
}

TEST(RxPackRules, ControlledSubstanceAndRepeatIntervals) {
  // The explicit empty array matters: leaving the member out would start the pack with one blank
  // flag, and the count of flags at the end would no longer equal the number of calls.
  TRef<TRxPack> pack = ReadPack(R"({"TermType":"TPUU","SupplementaryFlags":[]})");
  EXPECT_FALSE(pack->IsControlledSubstance(TRxRegion::NSW));
  pack->AddControlDrugPoisonSchedule();
  // The region name is matched in any letter case, and a blank region is answered with false, not
  // with an error.
  EXPECT_TRUE(pack->IsMinIntervalRequired("nsw"));
  EXPECT_TRUE(pack->IsMinIntervalRequired("QLD"));
  EXPECT_FALSE(pack->IsMinIntervalRequired("VIC"));
  EXPECT_FALSE(pack->IsMinIntervalRequired(""));
  TRef<IJSONArray> controlled = pack->ControlledSubstanceJSON();
  ASSERT_EQ(controlled->GetCount(), 9);
  // This is the written order, with ANY first. The entries are compared by index, so a region
  // added or moved in the JSON has to be changed here too.
  const char* regions[] = {"ANY", "NSW", "VIC", "QLD", "WA", "SA", "TAS", "ACT", "NT"};
  for (int i = 0; i < 9; ++i) {
    TRef<IJSONObject> entry = controlled->GetElements(i)->GetasObject();
    EXPECT_EQ(entry->GetMemberString("RegionName"), regions[i]);
    // Schedule 8 becomes true for the whole list, ANY included, while the repeat interval still
    // differs by region.
    EXPECT_TRUE(entry->GetMemberBoolean("Schedule8"));
    // The search asks whether the region is one of VIC, SA and ANY, which need no interval. It
    // looks for a piece of text, which works because none of the other six names occurs inside
    // "VIC SA ANY"; a name added to that text must keep this true.
    EXPECT_EQ(entry->GetMemberBoolean("RepeatIntervalRequired"),
              std::string("VIC SA ANY").find(regions[i]) == std::string::npos);
  }
  // A second call adds a second schedule entry and a second flag. Nothing is merged, so a caller
  // that wants one entry must call once.
  pack->AddControlDrugPoisonSchedule();
  EXPECT_EQ(pack->GetPoisonSchedule()->GetCount(), 2);
  EXPECT_EQ(pack->GetSupplementaryFlags()->GetCount(), 2);
  // TAS and NSW have flags of their own.
  TRef<TRxPack> tas = ReadPack(R"({"TermType":"TPUU","SupplementaryFlags":[{"Id":11},{"Id":14}]})");
  // The JSON of this pack names no poison schedule, so the answer comes from the flags. It holds
  // for the regions these flags cover and not for ACT.
  EXPECT_TRUE(tas->IsMinIntervalRequired("Tas"));
  EXPECT_TRUE(tas->IsMinIntervalRequired("NSW"));
  EXPECT_FALSE(tas->IsMinIntervalRequired("ACT"));
}

TEST(RxPackRules, LikelyRouteAndDose) {
  TRef<TRxPack> pack = ReadPack(
      R"({"Form":"Film-coated tablet","ActiveAmount":" 5 ","ActiveUnits":"microgram<sup>s</sup>",)"
      R"("Contents":[{"Ingredients":[{"Generic":"a"}],)"
      R"("Routes":[{"Description":"Oral"},{"Description":"Topical"}]},)"
      R"({"Routes":[{"Description":"ORAL"},{"Description":"Topical"}]}]})");
  // Both contents offer both routes, so the first one is taken, in the spelling of the first
  // content; "ORAL" in the second counts as the same route.
  EXPECT_EQ(pack->LikelyRoute(), "Oral");
  // The amount is trimmed and the units have their superscript flattened before they are joined.
  // The form need only contain the word tablet, and the second content, having no ingredients,
  // does not count against the dose.
  EXPECT_EQ(pack->LikelyDose(), "5 microgram(^s)");
  pack->SetPerVolume("10");
  pack->SetPerVolUnits("mL");
  // Once a volume is set it takes the place of the strength, so "5 microgram(^s)" gives way to "10
  // mL".
  EXPECT_EQ(pack->LikelyDose(), "10 mL");
  TRef<TRxPack> twoIngredients = ReadPack(
      R"({"Form":"capsule","ActiveAmount":"5","ActiveUnits":"mg",)"
      R"("Contents":[{"Ingredients":[{"Generic":"a"},{"Generic":"b"}]}]})");
  // Two ingredients leave no single strength to offer as a dose, so the answer is blank although
  // amount, units and form would do.
  EXPECT_EQ(twoIngredients->LikelyDose(), "");
  TRef<TRxPack> cream = ReadPack(
      R"({"Form":"cream","ActiveAmount":"5","ActiveUnits":"mg","Contents":[{"Ingredients":[{}]}]})");
  // One ingredient and a strength are not enough: the form must also be one that is taken by the
  // piece, and a cream is not. Its content lists no routes, so the route is blank as well.
  EXPECT_EQ(cream->LikelyDose(), "");
  EXPECT_EQ(cream->LikelyRoute(), "");
}

TEST(RxPackRules, LikelyDoseFallsBackOnlyOnInformationThatIsThere) {
  // These packs have no strength, so the additional information is all that can supply a dose. It
  // is used as written, outer blanks kept and markup flattened, unless it holds nothing but
  // characters up to the space, in which case the dose is blank.
  std::vector<std::pair<std::string, std::string>> cases = {
      {"see pack insert", "see pack insert"},
      {" 1 puff ", " 1 puff "},
      {"5 microgram<sup>s</sup>", "5 microgram(^s)"},
      {"", ""},
      {" \x01 ", ""},
      {"\t\r\n", ""},
  };
  // Covers each character from 0 to the space as a text of its own. The constructor with a length
  // is needed for code 0, since a C string would end there and give an empty text instead of one
  // with a NUL in it.
  for (int code = 0; code <= 0x20; ++code) cases.emplace_back(std::string(1, char(code)), "");
  for (const auto& [information, dose] : cases) {
    SCOPED_TRACE(rxtest::Quoted(information));
    const std::string json = R"({"Form":"tablet","Contents":[{"Ingredients":[{"Generic":"a"}]}],)"
                             R"("AdditionalInformation":)" +
                             rxtest::Quoted(information) + "}";
    // The pack read back has lost a blank information text, because blank texts are not written.
    // Running both through the same checks shows that an absent text and a blank one give the same
    // dose.
    for (const TRef<TRxPack>& pack : {ReadPack(json), ReadPackBack(json)}) {
      EXPECT_EQ(pack->LikelyDose(), dose);
      // The written member must agree with the method, since readers of the JSON see only this
      // copy.
      EXPECT_EQ(pack->GetAsJSONObject()->GetMemberString("LikelyDose"), dose);
    }
  }
}

TEST(RxPackRules, GenericAndIndicationEquivalence) {
  // The closing brace is left off so that each use can append members of its own before ending the
  // object.
  const std::string base = R"({"ActiveAmount":"5","Form":"tablet","UnitsPerPack":30,)"
                           R"("AuthorityIndication":{"Id":4},"S100Indication":{"Id":6})";
  TRef<TRxPack> a = ReadPack(base + "}");
  TRef<TRxPack> b = ReadPack(base + "}");
  EXPECT_TRUE(a->IsGenericEquivalent(b));
  EXPECT_TRUE(a->IsIndicatorIDEquivalent(b));
  // NaN is not equal even to itself, so two packs that matched a moment ago stop being equivalent
  // when both hold it. This fixes that the quantity is compared as a number and that an undefined
  // one matches nothing.
  b->SetMaximumQuantityPack(std::nan(""));
  a->SetMaximumQuantityPack(std::nan(""));
  EXPECT_FALSE(a->IsGenericEquivalent(b));
  TRef<TRxPack> c = ReadPack(R"({"ActiveAmount":"5","Form":"tablet","UnitsPerPack":30,)"
                         R"("AuthorityIndication":{"Id":4},"S100Indication":{"Id":7}})");
  EXPECT_FALSE(ReadPack(base + "}")->IsIndicatorIDEquivalent(c));  // the last pair decides
  // Two packs without indications are not equivalent, although nothing in them differs: there has
  // to be an indication to agree on.
  EXPECT_FALSE(ReadPack("{}")->IsIndicatorIDEquivalent(ReadPack("{}")));
  EXPECT_FALSE(ReadPack(base + R"(,"AllowBrandSubstitution":"Yes"})")->IsGenericEquivalent(a));
}

// ---- Names

TEST(RxPackNames, NamesTable) {
  struct Case {
    const char* name;
    std::string json;
    std::function<void(TRxPack&)> check;
  };
  const std::vector<Case> cases = {
      {"empty form", R"({"Description":"Balmor"})",
       [](TRxPack& p) { EXPECT_EQ(p.ProductPackName(), "Balmor "); }},
      {"strength and form in other case",
       R"({"Description":"Zelvarin 5 mg tablet","Form":"TABLET","ActiveAmount":"5","ActiveUnits":"mg"})",
       [](TRxPack& p) {
         EXPECT_EQ(p.Strength(), "5 mg");
         // The form comes off in any letter case, and the strength before it.
         EXPECT_EQ(p.DescriptionWithoutStrengthForm(), "Zelvarin");
         // The names look for the strength and the form in their exact letter case. "5 mg" is
         // found in the description and not added again, but "TABLET" is not found and is appended
         // after "tablet".
         EXPECT_EQ(p.ProductPackName(), "Zelvarin 5 mg tablet TABLET");
       }},
      {"strength in upper case",
       R"({"Description":"Zelvarin 5 MG","Form":"tablet","ActiveAmount":"5","ActiveUnits":"mg",)"
       R"("MaximumQuantity":1,"NumberOfPacks":2,"Contents":[{"Ingredients":[{"Generic":"zel"}]}]})",
       [](TRxPack& p) {
         // "5 mg" does not occur in "5 MG" when the letter case counts, so the strength is added a
         // second time.
         EXPECT_EQ(p.ProductPackName(), "Zelvarin 5 MG 5 mg tablet");
         EXPECT_EQ(p.ProductPackNameExtended(), "Zelvarin 5 MG 5 mg tablet");
         EXPECT_EQ(p.PackNameWithActiveIngredientNBrandExtended(), "Zelvarin 5 MG tablet");
       }},
      {"solvent with blanks", R"({"Description":"Injecta","Form":"powder","Solvent":"  water  "})",
       [](TRxPack& p) { EXPECT_EQ(p.ProductPackName(), "Injecta powder  (water)"); }},
      {"additional information is the strength",
       R"({"Description":"Drops","Form":"drops","AdditionalInformation":"1%"})",
       [](TRxPack& p) {
         // With no amount given, the additional information serves as the strength. The plain
         // names therefore show "1%" twice, once as strength and once in brackets, and the
         // extended names leave the brackets off.
         EXPECT_EQ(p.Strength(), "1%");
         EXPECT_EQ(p.ProductPackName(), "Drops 1% drops (1%)");
         EXPECT_EQ(p.ProductPackNameExtended(), "Drops 1% drops");
         EXPECT_EQ(p.PackNameWithActiveIngredientNBrand(), "Drops 1% drops (1%)");
         // The number after the comma is the units per pack, which is 0 because the row does not
         // set it.
         EXPECT_EQ(p.PackNameWithActiveIngredientNBrandExtended(), "Drops 1% drops, 0");
       }},
      {"volumes", R"({"ActiveAmount":"5","ActiveUnits":"mg","PerVolume":"1","PerVolUnits":"mL",)"
                  R"("PackUnitVolume":"100","PackUnitVolUnits":"mL","UnitsPerPack":1})",
       [](TRxPack& p) {
         // A volume of 1 is left out of the strength, and its blank stays, which gives "5 mg/ mL".
         EXPECT_EQ(p.Strength(), "5 mg/ mL");
         EXPECT_EQ(p.PackSize(), "100 mL");
         // The pack size puts a blank between volume and unit, but the quantities join them
         // directly: "100 mL" against "100mL". The extended quantity adds the units per pack, here
         // " x 1".
         EXPECT_EQ(p.DisplayableQuantity(), "100mL [1]");
         EXPECT_EQ(p.DefaultScriptQuantity(), "100mL");
         EXPECT_EQ(p.DefaultScriptQuantityExtended(), "100mL x 1");
         EXPECT_EQ(p.ScriptPackDetails(), "5 mg/ mL 100 mL [1]");
       }},
      {"one pack", R"({"UnitsPerPack":30,"NumberOfPacks":1})",
       [](TRxPack& p) {
         EXPECT_EQ(p.PrescribableQuantity(), "[30]");
         EXPECT_EQ(p.TotalUnits(), "30");
       }},
      {"zero packs", R"({"UnitsPerPack":30,"NumberOfPacks":0})",
       [](TRxPack& p) {
         // Zero packs count as one: the factor is left out of the quantity, and the total stays 30
         // instead of becoming 0.
         EXPECT_EQ(p.PrescribableQuantity(), "[30]");
         EXPECT_EQ(p.TotalUnits(), "30");
       }},
      {"three packs", R"({"UnitsPerPack":30,"NumberOfPacks":3})",
       [](TRxPack& p) {
         // From two packs on the number matters; here 3 packs of 30 give "[30] x 3" and a total of
         // 90.
         EXPECT_EQ(p.PrescribableQuantity(), "[30] x 3");
         EXPECT_EQ(p.TotalUnits(), "90");
       }},
      {"TPUU brand decoration",
       R"({"TermType":"TPUU","Description":"Brandix 5 mg","ActiveAmount":"5","ActiveUnits":"mg",)"
       R"("Contents":[{"Ingredients":[{"Generic":"zelvarin","Description":"zelvarin"}]}]})",
       [](TRxPack& p) { EXPECT_EQ(p.PackNameWithBrand(), p.IngredientDescriptionWithoutStrengthForm() + " (Brandix)"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRef<TRxPack> pack = ReadPack(c.json);
    c.check(*pack);
    // Made afresh from the fields: two calls agree.
    EXPECT_EQ(pack->ProductPackName(), pack->ProductPackName());
  }
}

// ---- The name without strength, form and pack size

// The words of a text, split at blanks.
std::vector<std::string> WordsOf(const std::string& text) {
  std::vector<std::string> words;
  // Reading with the stream operator skips runs of white space, so double, leading and trailing
  // blanks never produce an empty word.
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Every pack description of the catalogue fixtures: the catalogue's data files, the pack seeds
// of its fuzz target and the practice-server double's demo packs.
std::set<std::string> FixtureDescriptions() {
  // The result is a set, so a description found in several places is tried once and the order of
  // trial does not depend on how the file system lists the folders.
  std::vector<std::string> texts = {testnet::TPracticeServer::DemoPrescribableItemJSON(),
                                    testnet::TPracticeServer::DemoCurrentMedicationJSON()};
  const std::string root = HALYARD_SOURCE_DIR;
  for (const char* folder : {"/tests/medication/data/catalogue", "/fuzz/corpus/rx_pack_json"})
    for (const auto& entry : std::filesystem::directory_iterator(root + folder)) {
      // Opened as binary so that the bytes are taken as stored, with no conversion of line ends.
      std::ifstream file(entry.path(), std::ios::binary);
      std::stringstream text;
      text << file.rdbuf();
      texts.push_back(text.str());
    }
  std::set<std::string> descriptions;
  // The texts are searched rather than parsed, so a seed that is not valid JSON still gives its
  // descriptions. The opening quote in the pattern rules out longer member names that merely end
  // in Description. A value stops at its first quote and its escapes stay undecoded, which is
  // enough for trial names.
  const std::regex member("\"(?:AMT)?Description\"\\s*:\\s*\"([^\"]*)\"");
  for (const std::string& text : texts)
    for (auto m = std::sregex_iterator(text.begin(), text.end(), member);
         m != std::sregex_iterator(); ++m)
      descriptions.insert((*m)[1]);
  return descriptions;
}

// Whether `removed` (upper case, no blanks) is made of the pieces the catalogue puts after a
// name, in any order: the form (singular or plural), the strength, the pack size and a ", n"
// count of units.
bool MadeOfTailPieces(const std::string& removed, const std::vector<std::string>& pieces) {
  // reachable[n] says that the first n characters can be cut completely into pieces. For
  // "20MGTABLET" with the pieces "20MG" and "TABLET", position 0 reaches 4 and 4 reaches 10, the
  // end, so the answer is true. An empty text is true at once, which covers a name from which
  // nothing was taken.
  std::vector<bool> reachable(removed.size() + 1, false);
  reachable[0] = true;
  for (std::size_t at = 0; at < removed.size(); ++at) {
    if (!reachable[at]) continue;
    // Every piece is tried at each reachable position, because one piece may begin another, as
    // "TABLET" begins "TABLETS", and taking the first match could lead to a dead end. compare
    // stops at the end of the text, so a piece too long for the rest cannot match and the index
    // stays in range.
    for (const std::string& piece : pieces)
      if (!piece.empty() && removed.compare(at, piece.size(), piece) == 0)
        reachable[at + piece.size()] = true;
  }
  return reachable[removed.size()];
}

TEST(RxPackNames, TheNameIsTheDescriptionsFirstWholeWords) {
  struct Strength {
    const char* Amount;
    const char* Units;
  };
  // Each description is tried with all 18 forms and 6 strengths, 108 packs in all, whether or not
  // they fit it. The rules checked below must hold even when form and strength have nothing to do
  // with the description.
  const char* forms[] = {"",         "tablet", "Tablet",    "TABLETS",   "capsule", "gel",
                         "oral gel", "cream",  "drops",     "eye drops", "tab",     "caps",
                         "spray",    "patch",  "injection", "powder",    "inhaler", "ointment"};
  const Strength strengths[] = {{"", ""},      {"20", "mg"},  {"200", "mg"},
                                {"1.16", "%"}, {"500", "mg"}, {"100", "microgram"}};
  const std::set<std::string> descriptions = FixtureDescriptions();
  // Without this floor, an empty set of fixtures would let the loops run zero times and the test
  // pass without having checked anything.
  ASSERT_GT(descriptions.size(), 8u);
  for (const std::string& description : descriptions) {
    // As shown: the catalogue's sub- and superscript markup flattened.
    const std::vector<std::string> words =
        WordsOf(MakeRef<TRxPack>()->ReplaceSubSupTags(description));
    for (const char* form : forms) {
      for (const Strength& strength : strengths) {
        SCOPED_TRACE(description + " | " + form + " | " + strength.Amount + " " + strength.Units);
        auto pack = MakeRef<TRxPack>();
        pack->SetDescription(description);
        pack->SetForm(form);
        pack->SetActiveAmount(strength.Amount);
        pack->SetActiveUnits(strength.Units);
        pack->SetUnitsPerPack(30);
        const std::string name = pack->DescriptionWithoutStrengthForm();
        const std::vector<std::string> kept = WordsOf(name);
        // The name may be blank only when the description has no words at all; stripping must
        // never use up a description.
        ASSERT_EQ(name.empty(), words.empty()) << name;
        // Whole words, one blank between them, the first ones of the description; the last may
        // lose the comma before a count.
        EXPECT_EQ(name.find("  "), std::string::npos) << name;
        EXPECT_NE(name.front(), ' ');
        EXPECT_NE(name.back(), ' ');
        EXPECT_NE(name.front(), '(');
        // Has to stop the test on failure, because the words are indexed by positions in kept from
        // here on.
        ASSERT_LE(kept.size(), words.size()) << name;
        for (std::size_t i = 0; i < kept.size(); ++i)
          EXPECT_TRUE(kept[i] == words[i] || (i + 1 == kept.size() && kept[i] + "," == words[i]))
              << name;
        // What went is the strength, the form and the count, nothing of the brand.
        std::string removed = kept.empty() || kept.back() == words[kept.size() - 1] ? "" : ",";
        // The words that went are joined without blanks, led by the comma if the last kept word
        // lost one. From "Zelvarin 20 mg tablet, 30" with "Zelvarin" kept this gives
        // "20mgtablet,30", which splits into strength, form and count.
        for (std::size_t i = kept.size(); i < words.size(); ++i) removed += words[i];
        // The form as given, plural, or singular for a plural form.
        const std::string upperForm = UpperCase(form);
        std::vector<std::string> pieces = {upperForm, upperForm + "S", upperForm + "ES",
                                           std::string(strength.Amount) + strength.Units, ",30"};
        // For a form that is itself plural, "TABLETS" also allows "TABLET" to have been taken.
        if (!upperForm.empty() && upperForm.back() == 'S')
          pieces.push_back(upperForm.substr(0, upperForm.size() - 1));
        // The pieces need the same shape as the removed text, upper case and without blanks, or
        // "oral gel" and a strength such as "1.16%" next to its blank could never match it.
        for (std::string& piece : pieces) {
          piece = UpperCase(piece);
          piece.erase(std::remove(piece.begin(), piece.end(), ' '), piece.end());
        }
        EXPECT_TRUE(MadeOfTailPieces(UpperCase(removed), pieces)) << name << " took " << removed;

        // A trade pack without ingredients is named by its brand alone, never " (brand)".
        pack->SetTermType("TPUU");
        EXPECT_EQ(pack->PackNameWithBrand(), name);
      }
    }
  }
}

TEST(RxPackNames, BrandsHoldingAFormWordKeepThem) {
  struct Case {
    const char* Description;
    const char* Form;
    const char* Amount;
    const char* Units;
    const char* PackVolume;
    const char* PackUnits;
    const char* Name;
  };
  // Pieces come off the end, and only as whole words. "Voltaren Emulgel 1.16% gel" loses "gel" and
  // then "1.16%", but "Emulgel" stays, since the form is only a part of it. For the same reason
  // the form "tab" takes nothing from "Tabrin 500 mg tablets".
  const Case cases[] = {
      {"Voltaren Emulgel 1.16% gel", "gel", "1.16", "%", "", "", "Voltaren Emulgel"},
      {"Voltaren Emulgel 1.16 % gel", "gel", "1.16", "%", "", "", "Voltaren Emulgel"},
      {"Gelclair oral gel", "oral gel", "", "", "", "", "Gelclair"},
      {"Gelclair oral gel", "gel", "", "", "", "", "Gelclair oral"},
      {"Gel-Kam 0.4% gel", "gel", "0.4", "%", "", "", "Gel-Kam"},
      {"Lamisil Dermgel 1% gel", "gel", "1", "%", "", "", "Lamisil Dermgel"},
      {"Testoprofen 200 mg tablets", "tablet", "200", "mg", "", "", "Testoprofen"},
      {"Panadol 500 mg Tablet", "tablet", "500", "mg", "", "", "Panadol"},
      {"Panadol 500 mg tablet", "TABLET", "500", "mg", "", "", "Panadol"},
      {"Tabrin 500 mg tablets", "tab", "500", "mg", "", "", "Tabrin 500 mg tablets"},
      {"Tab-X 10 mg tab", "tab", "10", "mg", "", "", "Tab-X"},
      {"Capsig 10 mg capsules", "capsule", "10", "mg", "", "", "Capsig"},
      {"Creon 25000 capsules", "capsule", "", "", "", "", "Creon 25000"},
      {"Nicabate Patch 21 mg/24 hours patch", "patch", "21", "mg/24 hours", "", "",
       "Nicabate Patch"},
      {"Patchell 5 mg/24 hours patches", "patch", "5", "mg/24 hours", "", "", "Patchell"},
      {"Spray-Tish 0.05% nasal spray", "nasal spray", "0.05", "%", "", "", "Spray-Tish"},
      {"Refresh Tears Plus eye drops", "eye drops", "", "", "", "", "Refresh Tears Plus"},
      {"Dropstar 0.5% drops", "drops", "0.5", "%", "", "", "Dropstar"},
      {"Creamol 1% cream", "cream", "1", "%", "", "", "Creamol"},
      {"Ventolin 100 microgram inhaler 200 actuations", "inhaler", "100", "microgram", "200",
       "actuations", "Ventolin"},
      {"Zelvarin 20 mg tablet, 30", "tablet", "20", "mg", "", "", "Zelvarin"},
      {"Zelvarin 20 mg tablet, 60", "tablet", "20", "mg", "", "", "Zelvarin 20 mg tablet, 60"},
      // The strength inside the name stays where the catalogue did not put it last.
      {"Zelvarin 20 mg forte tablet", "tablet", "20", "mg", "", "", "Zelvarin 20 mg forte"},
      // A pack keeps a name: a description that is only its form stays.
      {"Tablets", "tablet", "", "", "", "", "Tablets"},
      {"Drops 1% drops", "drops", "1", "%", "", "", "Drops"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Description) + " | " + c.Form);
    auto pack = MakeRef<TRxPack>();
    pack->SetDescription(c.Description);
    pack->SetForm(c.Form);
    pack->SetActiveAmount(c.Amount);
    pack->SetActiveUnits(c.Units);
    pack->SetPackUnitVolume(c.PackVolume);
    pack->SetPackUnitVolUnits(c.PackUnits);
    // The count is fixed at 30 for all rows, and it decides the two comma rows: ", 30" is this
    // pack's count and goes, followed by form and strength, while ", 60" is not and stops the
    // stripping before it starts.
    pack->SetUnitsPerPack(30);
    EXPECT_EQ(pack->DescriptionWithoutStrengthForm(), c.Name);
    // These packs have no ingredients, so the name with brand must be the stripped name itself,
    // with no brackets.
    pack->SetTermType("TPUU");
    EXPECT_EQ(pack->PackNameWithBrand(), c.Name);
  }
}

TEST(RxPackNames, TheTradeNameGoesInBracketsAfterItsIngredient) {
  TRef<TRxPack> pack =
      ReadPack(R"({"TermType":"TPUU","Description":"Testoprofen 200 mg tablets","Form":"tablet",)"
               R"("ActiveAmount":"200","ActiveUnits":"mg","UnitsPerPack":30,)"
               R"("Contents":[{"Ingredients":[{"Generic":"testoprofen","NominalStrength":"200",)"
               R"("StrengthUnitCode":"mg"}]}]})");
  // The ingredient and the brand differ only in their first letter, and both are still shown. The
  // brand in brackets is the stripped description, so neither the strength nor "tablets" gets
  // inside.
  EXPECT_EQ(pack->PackNameWithBrand(), "testoprofen (Testoprofen)");
  // Strength and form follow once, after the brackets. The form is the pack's own "tablet", not
  // the plural from the description.
  EXPECT_EQ(pack->PackNameWithActiveIngredientNBrand(), "testoprofen (Testoprofen) 200 mg tablet");
}

TEST(RxPackNames, DefaultScriptQuantityExtended) {
  // The quantity is the smaller of the maximum and the 30 units of the pack: 60 gives 30 and 20
  // gives 20. A maximum of 0 means no limit and gives 30, not 0.
  for (auto [maximum, expected] :
       std::vector<std::pair<int, const char*>>{{1, "1"}, {60, "30"}, {20, "20"}, {0, "30"}}) {
    TRef<TRxPack> pack = MakeRef<TRxPack>();
    pack->SetUnitsPerPack(30);
    pack->SetNumberOfPacks(1);
    pack->SetMaximumQuantity(maximum);
    EXPECT_EQ(pack->DefaultScriptQuantityExtended(), expected) << maximum;
    EXPECT_TRUE(pack->GetAsJSONObject()->GetMemberBoolean("QuantityEnabled"));
  }
}

TEST(RxPackNames, ABlankPackVolumeOrUnitIsNone) {
  struct Case {
    std::string volume;
    std::string units;
    std::string displayable;
    std::string script;
    std::string extended;
  };
  // A volume made only of characters up to the space counts as none, and its unit is then dropped
  // with it, leaving the units per pack. A blank unit drops only itself. A volume that counts is
  // used exactly as given, so " 100 " keeps its blanks, and 0x7F is above the space and therefore
  // counts.
  std::vector<Case> cases = {
      {"100", "mL", "100mL [30]", "100mL", "100mL x 30"},
      {" 100 ", "mL", " 100 mL [30]", " 100 mL", " 100 mL x 30"},
      {"", "", "[30]", "30", "30"},
      {"", "mL", "[30]", "30", "30"},
      {" \x01", "mL", "[30]", "30", "30"},
      {"\t\r\n", "", "[30]", "30", "30"},
      {"100", "", "100 [30]", "100", "100 x 30"},
      {"100", "\x1f ", "100 [30]", "100", "100 x 30"},
      {"\x7f", "mL", "\x7fmL [30]", "\x7fmL", "\x7fmL x 30"},
  };
  // Takes each of the 33 characters from 0 to the space once as the volume and once as the unit,
  // so no control character is treated differently in either place.
  for (int code = 0; code <= 0x20; ++code) {
    const std::string blank(1, static_cast<char>(code));
    cases.push_back({blank, "mL", "[30]", "30", "30"});
    cases.push_back({"100", blank, "100 [30]", "100", "100 x 30"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(rxtest::Quoted(c.volume) + " " + rxtest::Quoted(c.units));
    const std::string json = R"({"UnitsPerPack":30,"NumberOfPacks":1,"PackUnitVolume":)" +
                             rxtest::Quoted(c.volume) + R"(,"PackUnitVolUnits":)" +
                             rxtest::Quoted(c.units) + "}";
    // A blank volume or unit is not written, so the pack read back has none at all and must still
    // give the same quantities.
    for (const TRef<TRxPack>& pack : {ReadPack(json), ReadPackBack(json)}) {
      EXPECT_EQ(pack->DisplayableQuantity(), c.displayable);
      EXPECT_EQ(pack->DefaultScriptQuantity(), c.script);
      EXPECT_EQ(pack->DefaultScriptQuantityExtended(), c.extended);
      TRef<IJSONObject> written = pack->GetAsJSONObject();
      EXPECT_EQ(written->GetMemberString("Quantity"), c.extended);
      // The quantity can be edited only when it is a bare number: "30" enables it, "100mL x 30"
      // and even "100 x 30" do not.
      EXPECT_EQ(written->GetMemberBoolean("QuantityEnabled"), AllDigits(c.extended));
    }
  }
}

TEST(RxPackNames, MPUUBrandWithoutMatchingEquivalentKeepsTheName) {
  TRef<TRxPack> pack = ReadPack(
      R"({"TermType":"MPUU","Description":"zelvarin tablet","Form":"tablet","Mappings":[)" +
      MappingJSON("PK", "500:1") + R"(],"EquivalentPacks":[{"Description":"Other","Mappings":[)" +
      MappingJSON("PK", "600:1") + "]}]}");
  // The only equivalent has product key 600, not 500, so there is no brand to add. The pack's own
  // stripped name stands alone, without empty brackets.
  EXPECT_EQ(pack->PackNameWithBrand(), "zelvarin");
  EXPECT_EQ(pack->PackNameWithActiveIngredientNBrand(), "zelvarin tablet");
  TRef<TRxPack> matched = ReadPack(
      R"({"TermType":"MPUU","Description":"zelvarin tablet","Form":"tablet","Mappings":[)" +
      MappingJSON("PK", "500:1") + R"(],"EquivalentPacks":[{"Description":"Brandix","Mappings":[)" +
      MappingJSON("PK", "500:2") + "]}]}");
  // 500:2 shares the part before the colon with 500:1, so that pack's description becomes the
  // brand in the brackets.
  EXPECT_EQ(matched->PackNameWithBrand(), "zelvarin (Brandix)");
}

TEST(RxPackNames, PageOfAnEmptyAndOfAFullPack) {
  // The page is compared whole, with its CRLF line ends. A new pack counts as containing gluten,
  // because its flag is 0, and shows "Nil" for its repeats and [0] for its quantity.
  EXPECT_EQ(MakeRef<TRxPack>()->AsHTML(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
            "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\"\r\n"
            "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\r\n"
            "<html xmlns=\"http://www.w3.org/1999/xhtml\">\r\n"
            "<head>\r\n<title></title>\r\n</head>\r\n<body>\r\n"
            "<p><b><h2></h2></b>\r\n"
            "<strong>Generic:&nbsp;</strong></p>\r\n"
            "<div><strong>Contains Gluten</strong></div>\r\n"
            "<p><h3>Pack Information</h3><strong>Pack:&nbsp;</strong> [0] ;  (Rp Nil) </p>\r\n"
            "</body>\r\n</html>\r\n");
  TRef<TRxPack> pack = ReadPack(
      R"({"Description":"Zelvarin","GlutenFree":true,"CausesDrowsiness":true,)"
      R"("FoodAdvice":"With food","NumberRepeats":5,"PrescribingStatus":"PBS",)"
      R"("AuthorityIndication":{"Id":1,"Indication":"Chronic pain","Note":"Review"},)"
      R"("S100Indication":{"Id":2,"Indication":"  "}})");
  // Only fragments are looked for here, each with its own line end, so the order of the blocks on
  // the page is not fixed by this part.
  const std::string page = pack->AsHTML();
  for (const char* line :
       {"<div>Gluten Free</div>\r\n", "<div><strong>May cause drowsiness</strong></div>\r\n",
        "<div><strong>Food Advice:&nbsp;</strong>With food</div>\r\n", "; PBS (Rp 5) </p>\r\n",
        "<div><strong>Authority Indication:</strong></div><div>Chronic pain</div>\r\n"
        "<p><strong>Note:&nbsp;</strong>Review</p>\r\n"})
    EXPECT_NE(page.find(line), std::string::npos) << line;
  // The S100 indication has an Id but its text is only blanks, so the block is left out with its
  // heading: the text decides, not the presence of the record.
  EXPECT_EQ(page.find("S100 Indication"), std::string::npos);
}

}  // namespace
}  // namespace halyard
