// The catalogue's record base and its small look-up records: the markup of sub- and superscripts,
// members read when present and written in a fixed order, the JSON model's errors, and the
// operations of the look-up lists.
#include "medication/URxLookups.h"

#include <gtest/gtest.h>

#include "RxCatalogueTestSupport.h"

namespace halyard {
namespace {

using rxtest::Array;
using rxtest::ErrorOf;
using rxtest::Object;

// Comparing this text checks member order as well as names and values, so a reordered write fails
// a test even when its content is right. The value is dereferenced, so it must not be empty.
std::string Compact(const TRef<IJSONValue>& value) {
  return value->GetcompactText();
}

// A subscript pair becomes "(...)" and a superscript pair "(^...)", whatever the letter case of
// each tag: "10<SUP>6</Sup>" gives "10(^6)". Other tags stay, and an empty pair still leaves its
// brackets, as in "x()y".
TEST(RxBaseObject, ReplaceSubSupTags) {
  const struct {
    const char* Text;
    const char* Expected;
  } cases[] = {
      {"H<sub>2</sub>O", "H(2)O"},
      {"10<SUP>6</Sup> units", "10(^6) units"},
      {"CO<Sub>2</SUB> and 10<sUp>-3</sUP>", "CO(2) and 10(^-3)"},
      {"Plain text, <b>bold</b> kept", "Plain text, <b>bold</b> kept"},
      {"x<sub></sub>y", "x()y"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ReplaceSubSupTags(c.Text), c.Expected) << c.Text;
  // The member called on a record has to give the same conversion as the free function.
  EXPECT_EQ(MakeRef<TRxGeneric>()->ReplaceSubSupTags("a<sup>2</sup>"), "a(^2)");
}

// Each record class written from a filled record and read back: the written text is the same,
// and the member order is the table's.
TEST(RxBaseObject, EveryRecordWritesInItsOrderAndReadsBack) {
  using TRead = std::function<TRef<IRxBaseLookup>(const TRef<IJSONObject>&)>;
  // Read hides the different FromJSON functions behind one signature, so a single loop can serve
  // every class. The texts hold no blank members, because some classes leave those out and the
  // comparison would then fail. In the schedule row the code 2 and the name NSW must agree, as the
  // name is written from the region and not copied from the input.
  const struct {
    const char* Name;
    TRead Read;
    const char* Text;
  } cases[] = {
      {"drug source", [](auto o) { return TRef<IRxBaseLookup>(TRxDrugSource::FromJSON(o)); },
       R"({"Id":3,"Description":"Zentara catalogue"})"},
      {"generic", [](auto o) { return TRef<IRxBaseLookup>(TRxGeneric::FromJSON(o)); },
       R"({"Id":41,"Generic":"zelvarin hydrochloride"})"},
      {"pregnancy", [](auto o) { return TRef<IRxBaseLookup>(TRxPregnancyCategory::FromJSON(o)); },
       R"({"Id":2,"Description":"B3"})"},
      {"sport", [](auto o) { return TRef<IRxBaseLookup>(TRxSportData::FromJSON(o)); },
       R"({"Id":9,"Description":"Prohibited in competition"})"},
      {"indication", [](auto o) { return TRef<IRxBaseLookup>(TRxIndication::FromJSON(o)); },
       R"({"Id":5,"Indication":"Chronic pain","Note":"Review at 3 months","AbrevIndication":"Pain"})"},
      {"cmi", [](auto o) { return TRef<IRxBaseLookup>(TRxCMI::FromJSON(o)); },
       R"({"Id":8,"Description":"Zelvarin CMI","CMI":"<p>What it is for</p>"})"},
      {"flag", [](auto o) { return TRef<IRxBaseLookup>(TRxSupplementaryFlag::FromJSON(o)); },
       R"({"Id":1,"Name":"BlackTriangle","StringValue":"Y"})"},
      {"mapping", [](auto o) { return TRef<IRxBaseLookup>(TRxCodeMappingItem::FromJSON(o)); },
       R"({"SourceId":12,"SourceType":2,"CodeType":"AMT","CodeSubType":"TPP","CodedValue":"81234011000036104","AMTDescription":"Zelvarin 20 mg tablet, 30"})"},
      {"schedule", [](auto o) { return TRef<IRxBaseLookup>(TRxPoisonScheduleItem::FromJSON(o)); },
       R"({"Id":6,"PackId":77,"RegionCode":2,"RegionName":"NSW","Schedule":"S8"})"},
      {"authority",
       [](auto o) { return TRef<IRxBaseLookup>(TRxStreamlinedAuthorityItem::FromJSON(o)); },
       R"({"Id":4,"Authority":"4321","Indication":"Severe pain","PackId":77,"Miscellaneous":1,"DateRequired":true,"TextRequired":false})"},
      {"route", [](auto o) { return TRef<IRxBaseLookup>(TRxRouteItem::FromJSON(o)); },
       R"({"CompoundContentId":301,"Description":"Oral"})"},
  };
  for (const auto& c : cases) {
    TRef<IRxBaseLookup> first = c.Read(Object(c.Text));
    EXPECT_EQ(Compact(first->GetAsJSONObject()), c.Text) << c.Name;
    // The second record is read from what the first one wrote, not from the literal, which shows
    // that written output is valid input for the same class.
    TRef<IRxBaseLookup> second = c.Read(first->GetAsJSONObject());
    EXPECT_EQ(Compact(second->GetAsJSONObject()), c.Text) << c.Name;
    // Every call builds a fresh object.
    EXPECT_NE(first->GetAsJSONObject().get(), first->GetAsJSONObject().get()) << c.Name;
  }
}

TEST(RxBaseObject, AbsentMembersKeepDefaultsAndTheModelsReadsApply) {
  // This class writes blank texts too: the undefined region comes out as code 0 with an empty
  // name, and Schedule as an empty text.
  TRef<IRxPoisonScheduleItem> empty = TRxPoisonScheduleItem::FromJSON(Object("{}"));
  EXPECT_EQ(Compact(empty->GetAsJSONObject()),
            R"({"Id":0,"PackId":0,"RegionCode":0,"RegionName":"","Schedule":""})");
  // Unlike the schedule record, this one leaves out its blank Authority and Indication, while zero
  // numbers and false flags are still written.
  EXPECT_EQ(Compact(TRxStreamlinedAuthorityItem::FromJSON(Object("{}"))->GetAsJSONObject()),
            R"({"Id":0,"PackId":0,"Miscellaneous":0,"DateRequired":false,"TextRequired":false})");

  // Null as text is "null"; numbers truncate toward zero; texts take numbers and Booleans.
  TRef<IRxDrugSource> source = TRxDrugSource::FromJSON(Object(R"({"Id":7.9,"Description":null})"));
  EXPECT_EQ(source->GetDrugSource_Id(), 7);
  EXPECT_EQ(source->GetTitle(), "null");
  EXPECT_EQ(TRxDrugSource::FromJSON(Object(R"({"Id":-7.9,"Description":12})"))->GetTitle(), "12");
  // The negative value tells truncation from rounding down: -7.9 has to give -7, where rounding
  // down would give -8.
  EXPECT_EQ(TRxDrugSource::FromJSON(Object(R"({"Id":-7.9})"))->GetDrugSource_Id(), -7);
  // Conversion works in both directions here: the text "true" is read as a Boolean, and the
  // Boolean true is read as the text "true".
  TRef<IRxStreamlinedAuthorityItem> authority =
      TRxStreamlinedAuthorityItem::FromJSON(Object(R"({"DateRequired":"true","Authority":true})"));
  EXPECT_TRUE(authority->GetDateRequired());
  EXPECT_EQ(authority->GetAuthorityCode(), "true");

  // Integer members refuse text even when it spells a number, while a Boolean member accepts text
  // that spells a Boolean and has its own message for other text. Null fails for both kinds,
  // although a text member takes it as "null".
  const struct {
    const char* Text;
    const char* Error;
  } errors[] = {
      {R"({"Id":"12"})", "type mismatch - read integer"},
      {R"({"Id":null})", "type mismatch - read integer"},
      {R"({"PackId":"77"})", "type mismatch - read integer"},
      {R"({"Miscellaneous":"1"})", "type mismatch - read integer"},
      {R"({"DateRequired":"yes"})", "bad conversion of string to boolean"},
      {R"({"TextRequired":null})", "type mismatch - read boolean"},
  };
  // Each row carries a single member, so the message can come from no other read.
  for (const auto& e : errors)
    EXPECT_EQ(ErrorOf([&] { TRxStreamlinedAuthorityItem::FromJSON(Object(e.Text)); }), e.Error)
        << e.Text;
  EXPECT_EQ(ErrorOf([] { TRxRouteItem::FromJSON(Object(R"({"CompoundContentId":"3"})")); }),
            "type mismatch - read integer");
}

TEST(RxBaseObject, ListsFromArraysAndIntoArrays) {
  EXPECT_EQ(TRxGenericList::FromJSON(Array("[]"))->GetCount(), 0);
  TRef<IRxGenericList> generics = TRxGenericList::FromJSON(
      Array(R"([{"Id":1,"Generic":" codeine "},{"Id":2,"Generic":"paracetamol"}])"));
  // The array starts with an element of its own, which shows that writing a list appends to the
  // target and does not clear it.
  TRef<IJSONArray> target = Array(R"(["kept"])");
  TRxGenericList::FromJSON(Array("[]"))->AssignToJSONArray(target);
  EXPECT_EQ(Compact(target), R"(["kept"])");
  generics->Add(nullptr);  // an empty entry is skipped
  generics->AssignToJSONArray(target);
  // The name " codeine " keeps its spaces in JSON; trimming belongs to the list's text form, not
  // to the stored value.
  EXPECT_EQ(Compact(target),
            R"(["kept",{"Id":1,"Generic":" codeine "},{"Id":2,"Generic":"paracetamol"}])");
  // A foreign entry is an interface-cast error.
  generics->Add(MakeRef<TRxRouteItem>());
  // Add accepted the route record without an error. The failure comes at the write, where each
  // entry is cast to the type of the list.
  EXPECT_EQ(ErrorOf([&] { generics->AssignToJSONArray(RxNewArray()); }), "Interface not supported");

  // Elements that are no objects: the object read, or the cast for the mapping and flag lists.
  EXPECT_EQ(ErrorOf([] { TRxGenericList::FromJSON(Array("[1]")); }), "type mismatch - read object");
  EXPECT_EQ(ErrorOf([] { TRxRouteList::FromJSON(Array("[null]")); }),
            "type mismatch - read object");
  EXPECT_EQ(ErrorOf([] { TRxCodeMappings::FromJSON(Array("[\"x\"]")); }),
            "Interface not supported");
  EXPECT_EQ(ErrorOf([] { TRxSupplementaryFlags::FromJSON(Array("[null]")); }),
            "Interface not supported");

  // The flag list appends each flag's own object; empty entries are skipped.
  TRef<IRxSupplementaryFlags> flags =
      TRxSupplementaryFlags::FromJSON(Array(R"([{"Name":"BlackTriangle"}])"));
  // The empty entry goes in front of the flag, so the write has to step over it and carry on
  // instead of stopping there.
  flags->Insert(0, nullptr);
  TRef<IJSONArray> written = RxNewArray();
  flags->AssignToJSONArray(written);
  EXPECT_EQ(Compact(written), R"([{"Id":0,"Name":"BlackTriangle","StringValue":""}])");
}

// A RegionCode that is present decides the region, so 5 with "nsw" is WA, and -1 with "QLD" is
// undefined because the name is no fallback for a bad code. Without a code, the name is matched as
// an abbreviation in any letter case, and other names, the empty one included, give ANYWHERE. With
// neither member the region stays undefined.
TEST(RxLookups, PoisonScheduleRegions) {
  const struct {
    const char* Text;
    TRxRegion Region;
    const char* RegionName;
  } cases[] = {
      {R"({"RegionName":"vic"})", TRxRegion::VIC, "VIC"},
      {R"({"RegionName":"Victoria"})", TRxRegion::ANYWHERE, "ANY"},
      {R"({"RegionName":""})", TRxRegion::ANYWHERE, "ANY"},
      {R"({"RegionCode":5,"RegionName":"nsw"})", TRxRegion::WA, "WA"},
      {R"({"RegionCode":9})", TRxRegion::NT, "NT"},
      {R"({})", TRxRegion::UNDEFINED, ""},
      // Ordinals outside the enumeration name no region.
      {R"({"RegionCode":10})", TRxRegion::UNDEFINED, ""},
      {R"({"RegionCode":-1,"RegionName":"QLD"})", TRxRegion::UNDEFINED, ""},
  };
  for (const auto& c : cases) {
    TRef<IRxPoisonScheduleItem> entry = TRxPoisonScheduleItem::FromJSON(Object(c.Text));
    EXPECT_EQ(entry->GetRegionCode(), c.Region) << c.Text;
    TRef<IJSONObject> written = entry->GetAsJSONObject();
    // The code is written from the resolved region, not from the input: an entry read with 10 is
    // written with the ordinal of UNDEFINED.
    EXPECT_EQ(written->GetMemberInteger("RegionCode"), RxRegionOrdinal(c.Region)) << c.Text;
    // The name is normalised in the same way: "vic" is written as "VIC", and "Victoria" as "ANY".
    EXPECT_EQ(written->GetMemberString("RegionName"), c.RegionName) << c.Text;
  }
  // The constructor trims the schedule text, so " S4 " is held as "S4".
  TRef<IRxPoisonScheduleItem> set = MakeRef<TRxPoisonScheduleItem>(1, 2, TRxRegion::SA, " S4 ");
  EXPECT_EQ(set->GetSchedule(), "S4");
  // The cast makes a value that matches no enumerator. The setter turns it into UNDEFINED, just as
  // reading an out-of-range code from JSON does.
  set->SetRegionCode(static_cast<TRxRegion>(42));
  EXPECT_EQ(set->GetRegionCode(), TRxRegion::UNDEFINED);
}

// An entry counts when its schedule is S8, trimmed and in any letter case, and its region is
// either the one asked for or ANYWHERE. For NSW, which is code 2, an S8 entry with code 1
// therefore counts, while one with code 3 does not.
TEST(RxLookups, IsSchedule8AndTheScheduleFragment) {
  auto schedule = [](const std::string& text) {
    return TRxPoisonSchedule::FromJSON(rxtest::Array(text));
  };
  const struct {
    const char* Entries;
    bool NSW;
  } cases[] = {
      {R"([{"RegionCode":1,"Schedule":"s8"}])", true},
      {R"([{"RegionCode":2,"Schedule":" S8 "}])", true},
      {R"([{"RegionCode":3,"Schedule":"S8"}])", false},
      {R"([{"RegionCode":2,"Schedule":"S4"}])", false},
      {R"([])", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(schedule(c.Entries)->IsSchedule8(TRxRegion::NSW), c.NSW) << c.Entries;
    // The text overload must agree with the enumeration overload on every row, here with the state
    // code in lower case.
    EXPECT_EQ(schedule(c.Entries)->IsSchedule8("nsw"), c.NSW) << c.Entries;
  }
  // A text that is no state code asks for ANYWHERE.
  EXPECT_TRUE(schedule(R"([{"RegionCode":1,"Schedule":"S8"}])")->IsSchedule8("New South Wales"));
  // "Victoria" becomes ANYWHERE, and asking for ANYWHERE is no wildcard: the S8 entry for VIC does
  // not answer it.
  EXPECT_FALSE(schedule(R"([{"RegionCode":3,"Schedule":"S8"}])")->IsSchedule8("Victoria"));

  TRef<IRxPoisonSchedule> list =
      schedule(R"([{"PackId":5,"RegionCode":1,"Schedule":"S4"},{"RegionCode":3,"Schedule":"S8"}])");
  // The page spells the region "ANYWHERE", while the JSON form writes "ANY". Each entry ends with
  // two non-breaking spaces, the last one included.
  EXPECT_EQ(list->GetAsHTML(),
            "<strong>ANYWHERE: </strong>S4&nbsp;&nbsp;<strong>VIC: </strong>S8&nbsp;&nbsp;");
  // For this list the source identifier is the pack, so the call fills PackId in the entries, also
  // in the second one, which was read without it.
  list->AssignSourceID(77);
  EXPECT_EQ(Supports<IRxPoisonScheduleItem>(list->Get(1))->GetPackID(), 77);
  EXPECT_EQ(schedule("[]")->GetAsHTML(), "");
}

// Builds a new list on each call, so a test may change its records freely. The first CodeType is
// in lower case to separate lookups that ignore case from exact ones, and the last value ends with
// a separator for the token checks.
TRef<IRxCodeMappings> SampleMappings() {
  return TRxCodeMappings::FromJSON(Array(R"([
    {"SourceId":12,"SourceType":2,"CodeType":"amt","CodeSubType":"TPP","CodedValue":"81234011000036104","AMTDescription":"Zelvarin 20 mg tablet, 30"},
    {"SourceId":12,"SourceType":2,"CodeType":"AMT","CodeSubType":"MPP","CodedValue":"71234011000036107"},
    {"SourceId":13,"SourceType":3,"CodeType":"PBS","CodeSubType":"","CodedValue":"10432K:2:"}])"));
}

TEST(RxLookups, CodeMappingSelections) {
  TRef<IRxCodeMappings> mappings = SampleMappings();
  // Both the type and the subtype are compared without regard to case here: the stored pair is
  // "amt" and "TPP", the request is for AMT with "tpp".
  EXPECT_EQ(mappings->GetAMTCode("tpp"), "81234011000036104");
  EXPECT_EQ(mappings->GetAMTDescription("Tpp"), "Zelvarin 20 mg tablet, 30");
  EXPECT_EQ(mappings->GetAMTCode("TPUU"), "");
  // GetMappingValue compares exactly, in contrast to GetAMTCode: "AMT" with "tpp" misses the
  // record stored as "amt" with "TPP", and the result is an empty text, not an error.
  EXPECT_EQ(mappings->GetMappingValue(12, 2, "AMT", "tpp"), "");
  EXPECT_EQ(mappings->GetMappingValue(12, 2, "amt", "TPP"), "81234011000036104");
  // Each filter returns a list that can be filtered again: source 12 leaves two mappings, and the
  // subtype then leaves one.
  EXPECT_EQ(mappings->WithSourceID(12)->WithCodeSubType("mpp")->GetCount(), 1);
  EXPECT_EQ(mappings->WithSourceType(3)->FirstMapping()->GetCodeType(), "PBS");
  // FirstMapping on an empty selection gives null, so a caller must test it before chaining
  // another call.
  EXPECT_EQ(mappings->WithCodeType("SNOMED-CT")->FirstMapping(), nullptr);
  // Filters share the records.
  EXPECT_EQ(mappings->WithCodeType("PBS")->Get(0).get(), mappings->Get(2).get());

  // The value "10432K:2:" is split at the colons into "10432K" and "2".
  TRef<IRxCodeMappingItem> pbs = mappings->WithCodeType("pbs")->FirstMapping();
  EXPECT_EQ(pbs->GetTokenCount(), 2);  // a final separator adds no empty part
  EXPECT_EQ(pbs->GetToken(0), "10432K");
  EXPECT_EQ(pbs->GetToken(1), "2");
  // An index past the last token gives an empty text instead of an error. Use GetTokenCount to
  // tell a missing part from an empty one.
  EXPECT_EQ(pbs->GetToken(2), "");
  EXPECT_EQ(pbs->GetToken(3), "");
  EXPECT_EQ(pbs->GetFirstToken(), "10432K");
  TRef<IRxCodeMappingItem> plain = MakeRef<TRxCodeMappingItem>(1, 1, "PK", "", "");
  EXPECT_EQ(plain->GetTokenCount(), 0);
  EXPECT_EQ(plain->GetFirstToken(), "");
  // The same record goes from no tokens to three, so the tokens follow the new value. The parts
  // are "a", an empty one and "b": an empty part in the middle counts, unlike one after a final
  // separator.
  plain->SetCodeValue("a::b");
  EXPECT_EQ(plain->GetTokenCount(), 3);

  // AddUnique ignores the description and the stored identifier, not the letter case.
  TRef<IRxCodeMappingItem> same =
      MakeRef<TRxCodeMappingItem>(12, 2, "AMT", "MPP", "71234011000036107");
  // With these two values set, the record differs from the stored MPP mapping just in what the
  // comparison ignores, so the count must stay at 3.
  same->SetAMTDescription("other");
  same->SetMapping_ID(99);
  mappings->AddUnique(same);
  EXPECT_EQ(mappings->GetCount(), 3);
  // The subtype "mpp" against the stored "MPP" is enough to make this a new mapping.
  mappings->AddUnique(MakeRef<TRxCodeMappingItem>(12, 2, "AMT", "mpp", "71234011000036107"));
  EXPECT_EQ(mappings->GetCount(), 4);
  // The new identifier reaches all four records, including the one that came from source 13.
  mappings->AssignSourceID(500);
  EXPECT_EQ(mappings->WithSourceID(500)->GetCount(), 4);
}

// These four members are required. CodeSubType and AMTDescription may be absent, as the object
// built here has neither.
TEST(RxLookups, ACodeMappingNamesTheFirstMissingMember) {
  const char* required[] = {"SourceId", "SourceType", "CodeType", "CodedValue"};
  for (const char* missing : required) {
    // The object is built anew on each pass. Deleting from a shared one would pile up the gaps,
    // and the message would keep naming the first of them.
    TRef<IJSONObject> object =
        Object(R"({"SourceId":1,"SourceType":2,"CodeType":"AMT","CodedValue":"7"})");
    Supports<IJSONObjectWrite>(object)->Delete(missing);
    EXPECT_EQ(ErrorOf([&] { TRxCodeMappingItem::FromJSON(object); }),
              std::string("Object member \"") + missing + "\" not found.");
    // The list read must pass on the record's own message unchanged, so the same object is tried
    // again as an array element.
    TRef<IJSONArray> array = RxNewArray();
    array->Add(TRef<IJSONValue>(object));
    EXPECT_EQ(ErrorOf([&] { TRxCodeMappings::FromJSON(array); }),
              std::string("Object member \"") + missing + "\" not found.");
  }
  // With all four members absent, SourceId is the one named, so it is checked before the others.
  EXPECT_EQ(ErrorOf([] { TRxCodeMappingItem::FromJSON(Object("{}")); }),
            "Object member \"SourceId\" not found.");
}

TEST(RxLookups, BlankTextsAreNotWritten) {
  TRef<IRxIndication> indication = TRxIndication::FromJSON(
      Object(R"({"Id":5,"Indication":"  Chronic pain\t","Note":" \r\n ","AbrevIndication":""})"));
  // Spaces and the tab at the ends are trimmed, while the space inside the text stays.
  EXPECT_EQ(indication->GetIndication(), "Chronic pain");
  // A text of nothing but white space counts as blank, so Note is dropped just like the empty
  // AbrevIndication.
  EXPECT_EQ(Compact(indication->GetAsJSONObject()), R"({"Id":5,"Indication":"Chronic pain"})");

  TRef<IRxCMI> cmi = TRxCMI::FromJSON(Object(R"({"Id":8,"Description":"Leaflet","CMI":"  "})"));
  EXPECT_FALSE(cmi->GetLoaded());
  EXPECT_EQ(Compact(cmi->GetAsJSONObject()), R"({"Id":8,"Description":"Leaflet"})");
  // Setting the text marks the leaflet as loaded. The constructor does not, even when it is given
  // a text, so GetLoaded cannot be used to ask whether there is one.
  cmi->SetCMI("<p>text</p>");
  EXPECT_TRUE(cmi->GetLoaded());
  EXPECT_FALSE(MakeRef<TRxCMI>(1, "Leaflet", "<p>text</p>")->GetLoaded());

  // The blank texts are dropped from the written object, while the zero and the false flag remain.
  EXPECT_EQ(
      Compact(
          MakeRef<TRxStreamlinedAuthorityItem>(1, 2, 0, " ", "", false, true)->GetAsJSONObject()),
      R"({"Id":1,"PackId":2,"Miscellaneous":0,"DateRequired":false,"TextRequired":true})");
}

// Codes are compared by character value, so capitals come before small letters: A, B, B, a. Equal
// codes keep their earlier order, which is why B1 stays ahead of B4.
TEST(RxLookups, StreamlinedAuthoritiesSortAndWrite) {
  TRef<IRxStreamlinedAuthorityList> list = TRxStreamlinedAuthorityList::FromJSON(Array(
      R"([{"Id":1,"Authority":"B"},{"Id":2,"Authority":"a"},{"Id":3,"Authority":"A"},{"Id":4,"Authority":"B"}])"));
  // The list is now B1, a2, empty, A3, B4. Sorting has to arrange the four records around index 2.
  list->Insert(2, nullptr);  // an empty entry keeps its place
  list->Sort();
  std::string order;
  for (int index = 0; index < list->GetCount(); ++index) {
    // Supports gives an empty reference for the empty entry, so the item is tested before use and
    // shown as "-".
    TRef<IRxStreamlinedAuthorityItem> item =
        Supports<IRxStreamlinedAuthorityItem>(list->Get(index));
    order += item ? item->GetAuthorityCode() + std::to_string(item->GetID()) : "-";
    order += " ";
  }
  EXPECT_EQ(order, "A3 B1 - B4 a2 ");
  // Index 2 is still the empty entry after the sort, so this removes no authority.
  list->Delete(2);
  list->AssignSourceID(77);
  // The text is parsed and compacted again before the comparison, so the layout chosen by ToJSON
  // does not matter. PackId is 77 throughout because AssignSourceID filled it.
  EXPECT_EQ(
      Compact(ParseJSONText(list->ToJSON())),
      R"({"Title":"StreamlinedAuthorities","Authority":[)"
      R"({"Id":3,"Authority":"A","PackId":77,"Miscellaneous":0,"DateRequired":false,"TextRequired":false},)"
      R"({"Id":1,"Authority":"B","PackId":77,"Miscellaneous":0,"DateRequired":false,"TextRequired":false},)"
      R"({"Id":4,"Authority":"B","PackId":77,"Miscellaneous":0,"DateRequired":false,"TextRequired":false},)"
      R"({"Id":2,"Authority":"a","PackId":77,"Miscellaneous":0,"DateRequired":false,"TextRequired":false}]})");
  TRef<IRxStreamlinedAuthorityList> empty = MakeRef<TRxStreamlinedAuthorityList>();
  // Sorting a list without entries must do no harm, and its text then has no Authority member at
  // all instead of an empty array.
  empty->Sort();
  EXPECT_EQ(Compact(ParseJSONText(empty->ToJSON())), R"({"Title":"StreamlinedAuthorities"})");
}

TEST(RxLookups, ListTexts) {
  TRef<IRxGenericList> generics =
      TRxGenericList::FromJSON(Array(R"([{"Generic":" codeine "},{"Generic":"paracetamol"}])"));
  // Names are trimmed before they are joined with a slash.
  EXPECT_EQ(generics->ToString(), "codeine/paracetamol");
  EXPECT_EQ(generics->GetAsHTML(), "<div><strong>Generic:&nbsp;</strong>codeine/paracetamol</div>");
  // An empty list gives no heading either, so its text can be put into a page unconditionally.
  EXPECT_EQ(MakeRef<TRxGenericList>()->GetAsHTML(), "");

  TRef<IRxDrugsInSport> sport = TRxDrugsInSport::FromJSON(Array(
      R"([{"Description":"Prohibited in competition"},{"Description":"  "},{"Description":"Declare use "}])"));
  // The blank entry is skipped along with its separator, but a text that is kept is not trimmed:
  // "Declare use " retains its last space, unlike the generic and route texts.
  EXPECT_EQ(sport->ToString(), "Prohibited in competition; Declare use ");
  EXPECT_EQ(sport->GetAsHTML(),
            "<div><strong>Sport:&nbsp;</strong>Prohibited in competition; Declare use </div>");
  // A list holding nothing but blank entries shows no heading, just like an empty one.
  EXPECT_EQ(TRxDrugsInSport::FromJSON(Array(R"([{"Description":" "}])"))->GetAsHTML(), "");
  // The call leaves this list's records alone: Sport_ID stays 0 and must not take the value 12.
  sport->AssignSourceID(12);
  EXPECT_EQ(Supports<IRxSportData>(sport->Get(0))->GetSport_ID(), 0);

  TRef<IRxRouteList> routes =
      TRxRouteList::FromJSON(Array(R"([{"Description":" Oral"},{"Description":"Sublingual "}])"));
  EXPECT_EQ(routes->AsString(), "Oral; Sublingual");
  // For routes the source identifier is the compound content, and each entry receives it.
  routes->AssignSourceID(301);
  EXPECT_EQ(Supports<IRxRouteItem>(routes->Get(1))->GetCompoundContentID(), 301);

  EXPECT_EQ(MakeRef<TRxPregnancyCategory>(1, "C")->GetAsHTML(),
            "<div><strong>Pregnancy category:&nbsp;</strong>C</div>");
  // A blank description suppresses the whole fragment, heading included.
  EXPECT_EQ(MakeRef<TRxPregnancyCategory>(1, " ")->GetAsHTML(), "");
}

}  // namespace
}  // namespace halyard
