/*
 * Checks the archetype constraint members: what a fresh one answers, how it reads and writes XML
 * and JSON, and the ADL clause it gives. Most tests run a table of cases, build a member from its
 * TcADLMatchType with MakeConstraint, fill it through a load helper or its setters, and compare
 * the text that comes out. The helpers write a member below a "DataElement" parent, which is why
 * that element surrounds the expected XML. Where a test loads the same member more than once, the
 * order counts, because the later checks show what a second read replaces, keeps or adds. Setters
 * of a single class are reached by a static_cast that nothing checks at run time, so the match
 * type passed to MakeConstraint must fit the class named in the cast.
 */
#include "archetype/ArchetypeConstraints.h"

#include <gtest/gtest.h>

#include <clocale>

#include "ConstraintTestSupport.h"
#include "archetype/ConstraintsDateTime.h"
#include "archetype/ConstraintsMedia.h"
#include "archetype/ConstraintsNumeric.h"
#include "archetype/ConstraintsRemote.h"
#include "archetype/ConstraintsText.h"
#include "core/Exception.h"
#include "json/JSONExceptions.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Each row holds what a member answers before anything is loaded or set, so a changed default in a
// class shows up here. Some answers depend on content: the ordinal row holds for an empty list.
TEST(DomainDataTypeTable, FreshMembersAnswerTheirRow) {
  struct Case {
    TcADLMatchType type;
    const char* element;
    const char* dataModel;
    const char* editor;
    const char* hl7;
    const char* ocl;
  } cases[] = {
      {TcADLMatchType::mtIntegerRange, "integerRange", "TINTArchetypeData", "TINTArchetypePanel", "NM", "INTEGER"},
      {TcADLMatchType::mtIntegerList, "integerList", "TINTArchetypeData", "TINTArchetypePanel", "NM", "INTEGER"},
      {TcADLMatchType::mtExtendedrange, "extendedRange", "TRealArchetypeData", "TRealArchetypePanel", "ST", "REAL"},
      {TcADLMatchType::mtExtendedList, "extendedList", "TRealArchetypeData", "TRealArchetypePanel", "NM", "REAL"},
      {TcADLMatchType::mtAny, "any", "TFreeTextArchetypeData", "TFreeTextArchetypePanel", "ST", "STRING"},
      {TcADLMatchType::mtObject, "any", "TFreeTextArchetypeData", "TFreeTextArchetypePanel", "ST", "STRING"},
      {TcADLMatchType::mtBoolean, "boolean", "TBooleanArchetypeData", "TBooleanCheckBoxArchetypePanel", "CWE",
       "BOOLEAN"},
      {TcADLMatchType::mtCharacter, "character", "TStringArchetypeData", "TStringArchetypePanel", "ST", "STRING"},
      {TcADLMatchType::mtDuration, "duration", "TDateArchetypeData", "TDurationArchetypePanel", "ST", "DATETIME"},
      {TcADLMatchType::mtNumericalComparator, "numericalComparator", "TStringArchetypeData",
       "TStringArchetypePanel", "NM", "NULL"},
      {TcADLMatchType::mtRegex, "regex", "TStringArchetypeData", "TStringArchetypePanel", "ST", "STRING"},
      {TcADLMatchType::mtDate, "date", "TDateArchetypeData", "TDateArchetypePanel", "DT", "DATETIME"},
      {TcADLMatchType::mtTime, "time", "TTimeArchetypeData", "TTimeArchetypePanel", "TM", "DATETIME"},
      {TcADLMatchType::mtDateTime, "dateTime", "TDateTimeArchetypeData", "TDateTimeArchetypePanel", "TS",
       "DATETIME"},
      {TcADLMatchType::mtStringlist, "stringlist", "TStringArchetypeData", "TStringArchetypePanel", "ST", "STRING"},
      // An empty ordinal list asks for the string classes.
      {TcADLMatchType::mtOrdinalChoice, "ordinal", "TStringArchetypeData", "TStringArchetypePanel", "CWE",
       "CODEDVALUE"},
      {TcADLMatchType::mtReferenceSection, "referenceSection", "TSnomedArchetypeData", "TSnomedArchetypePanel",
       "CWE", "CODEDVALUE"},
      {TcADLMatchType::mtUseNode, "useNode", "TStringArchetypeData", "TStringArchetypePanel", "FT", "NULL"},
      {TcADLMatchType::mtArchetype, "useArchetype", "TUsageArchetypeData", "TUsageArchetypeData", "FT", "NULL"},
      {TcADLMatchType::mtQuantity, "quantity", "TPQArchetypeData", "TPQArchetypePanel", "NM", "PHYSICALQUANTITY"},
      {TcADLMatchType::mtAllowArchetype, "allowArchetype", "TAllowArchetypeData", "TAllowArchetypePanel", "FT",
       "NULL"},
      {TcADLMatchType::mtCount, "count", "TINTArchetypeData", "TStringArchetypePanel", "NM", "INTEGER"},
      {TcADLMatchType::mtURI, "uri", "TStringArchetypeData", "TStringArchetypePanel", "RP", "STRING"},
      {TcADLMatchType::mtRatio, "ratio", "TStringArchetypeData", "TStringArchetypePanel", "SN", "RATIO"},
      {TcADLMatchType::mtMultimedia, "multimedia", "TMultimediaArchetypeData", "TMultimediaArchetypePanel", "ED",
       "NULL"},
      {TcADLMatchType::mtIntervalCount, "count", "TStringArchetypeData", "TStringArchetypePanel", "ST", "INTEGER"},
      {TcADLMatchType::mtString, "string", "TStringArchetypeData", "TStringArchetypePanel", "ST", "STRING"},
      {TcADLMatchType::mtOrdinalDay, "ordinalDay", "TCodedOrdinalByDayArchetypeData",
       "TCodedOrdinalByDayArchetypePanel", "CWE", "NULL"},
      {TcADLMatchType::mtDateRange, "dateRange", "TDateRangeArchetypeData", "TDateRangeArchetypePanel", "DR",
       "DATERANGE"},
      {TcADLMatchType::mtDateTimeRange, "dateTimeRange", "TDateArchetypeData", "TDateTimeRangeArchetypePanel",
       "DR", "DATETIMERANGE"},
      {TcADLMatchType::mtTimeRange, "timeRange", "TDateArchetypeData", "TTimeRangeArchetypePanel", "DT",
       "DATETIME"},
      {TcADLMatchType::mtDurationRange, "durationRange", "TDateArchetypeData", "TDurationArchetypePanel", "ST",
       "DATETIME"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ADLMatchTypeName(c.type));
    auto constraint = MakeConstraint(c.type);
    // ASSERT rather than EXPECT, because the next lines dereference the pointer.
    ASSERT_NE(constraint, nullptr);
    EXPECT_EQ(constraint->ElementName(), std::string(c.element));
    EXPECT_EQ(constraint->DataModelClassName(), c.dataModel);
    EXPECT_EQ(constraint->EditorClassName(), c.editor);
    EXPECT_EQ(constraint->HL7V2dataType(), c.hl7);
    EXPECT_EQ(constraint->OCLType(), c.ocl);
    // mtObject has no member of its own: it gives the same one as mtAny, which reports mtAny. Its
    // match type therefore does not come back from the member.
    EXPECT_EQ(constraint->ADLDataType(), c.type == TcADLMatchType::mtObject ? TcADLMatchType::mtAny : c.type);
  }
  // These three match types have no member, and MakeConstraint answers with a null pointer instead
  // of raising. Code that passes it a type it has not checked must test the result.
  for (TcADLMatchType none : {TcADLMatchType::mtdADL, TcADLMatchType::mtInclude, TcADLMatchType::mtExclude})
    EXPECT_EQ(MakeConstraint(none), nullptr) << ADLMatchTypeName(none);
}

// When a set holds several types, one of them decides by rank: TS wins over ANY and PQ, ED wins
// over TS, and ST over INT. The empty set gives "ST".
TEST(DomainDataTypeTable, SetsGiveTheirOBXType) {
  using H = THL7Datatype;
  struct Case {
    THL7Datatypes set;
    const char* expected;
  } cases[] = {
      {{}, "ST"},
      {{H::ANY, H::PQ, H::TS}, "TS"},
      {{H::ED, H::TS}, "ED"},
      {{H::ST, H::INT}, "ST"},
      {{H::BL}, "CNE"},
      {{H::CE}, "CWE"},
      {{H::RTO}, "SN"},
      {{H::XCN, H::PNAME}, "XCN"},
      {{H::TM}, "TM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(HL7DatatypesText(c.set));
    EXPECT_EQ(HL7DatatypesV2Type(c.set), c.expected);
  }
}

// Names are separated by any number of blanks, read in either letter case, and skipped when
// unknown. "CE NOSUCH url" therefore gives CE and URL, while a text with no known name at all
// leaves the set as it was.
TEST(DomainDataTypeTable, HL7DatatypesTextsRead) {
  using H = THL7Datatype;
  struct Case {
    const char* text;
    THL7Datatypes expected;
  } cases[] = {
      {"INT  ST", {H::ST, H::INT}},
      {"pq", {H::PQ}},
      {"   ", {H::CE}},  // blank: the default stays
      {"CE NOSUCH url", {H::CE, H::URL}},
      // No known name: the default stays, as for a blank list (an empty set is written blank).
      {"NOSUCH", {H::CE}},
      {"NM SN", {H::CE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A boolean member starts with the set {CE}, which is what the blank and unknown rows expect
    // to find unchanged.
    auto constraint = MakeConstraint(TcADLMatchType::mtBoolean);
    LoadConstraintXML(*constraint, std::string("<boolean><HL7Datatypes>") + c.text +
                                       "</HL7Datatypes></boolean>");
    EXPECT_EQ(constraint->HL7Datatypes(), c.expected);
  }
  // JSON: an empty array empties the set; no array keeps it.
  auto constraint = MakeConstraint(TcADLMatchType::mtBoolean);
  // The same member is read twice, and the order matters: the first text must leave {CE} in place
  // before the second empties it.
  LoadConstraintJSON(*constraint, "{\"boolean\":{}}");
  EXPECT_EQ(constraint->HL7Datatypes(), THL7Datatypes({H::CE}));
  LoadConstraintJSON(*constraint, "{\"boolean\":{\"HL7Datatypes\":[]}}");
  EXPECT_TRUE(constraint->HL7Datatypes().Empty());
  // The cast gives the null pointer a node type, so the call means the XML form of the method. A
  // missing node raises an assertion failure.
  ExpectRaises<Exception>([&] { constraint->WriteHL7DataTypes(static_cast<TXMLNode*>(nullptr)); },
               "Assertion failure");
}

// Each member written with settings that are not its defaults: reading the element back gives
// the same element, and so does the way through JSON.
TEST(DomainDataTypeMembers, XMLAndJSONRoundTrips) {
  struct Case {
    TcADLMatchType type;
    const char* xml;
  } cases[] = {
      {TcADLMatchType::mtIntegerRange,
       "<integerRange><HL7Datatypes>PQ INT</HL7Datatypes><rangeLowInt>-5</rangeLowInt>"
       "<rangeHighInt>300</rangeHighInt></integerRange>"},
      {TcADLMatchType::mtIntegerList,
       "<integerList><HL7Datatypes>INT</HL7Datatypes><values>1 2 3</values></integerList>"},
      {TcADLMatchType::mtExtendedrange,
       "<extendedRange><rangeLowExt>-1.25</rangeLowExt><rangeHighExt>1e+20</rangeHighExt>"
       "<format decimalPlaces=\"3\" /></extendedRange>"},
      {TcADLMatchType::mtExtendedList,
       "<extendedList><HL7Datatypes>REAL</HL7Datatypes><values>0.5 1.5</values></extendedList>"},
      {TcADLMatchType::mtNumericalComparator,
       "<numericalComparator><HL7Datatypes>REAL</HL7Datatypes><operator>&lt;=</operator>"
       "<value>7.5</value></numericalComparator>"},
      {TcADLMatchType::mtCount,
       "<count><HL7Datatypes>INT</HL7Datatypes><script>a := 1\nb := 2\n</script></count>"},
      {TcADLMatchType::mtIntervalCount, "<count><HL7Datatypes>INT</HL7Datatypes></count>"},
      {TcADLMatchType::mtRatio,
       "<ratio><HL7Datatypes>RTO</HL7Datatypes><ratioChoices><item value=\"1:10\" />"
       "<item value=\"1:100\" /></ratioChoices></ratio>"},
      {TcADLMatchType::mtQuantity,
       "<quantity><HL7Datatypes>PQ</HL7Datatypes><choices property=\"pressure\">"
       "<item units=\"mmHg\" range=\"0..300\" /><item units=\"kPa\" range=\"\" /></choices>"
       "<defaultIndex>1</defaultIndex><format decimalPlaces=\"1\" /></quantity>"},
      {TcADLMatchType::mtAny, "<any><HL7Datatypes>XCN</HL7Datatypes><matchValue>x*</matchValue></any>"},
      {TcADLMatchType::mtCharacter,
       "<character><HL7Datatypes>ST</HL7Datatypes><characterChoices>abc</characterChoices>"
       "</character>"},
      {TcADLMatchType::mtRegex, "<regex><HL7Datatypes>ST</HL7Datatypes><pattern>[0-9]+</pattern></regex>"},
      {TcADLMatchType::mtString, "<string><HL7Datatypes>FT</HL7Datatypes><matchValue>m</matchValue></string>"},
      {TcADLMatchType::mtStringlist,
       "<stringlist><HL7Datatypes>ST</HL7Datatypes><choices><item value=\"red\" />"
       "<item value=\"green\" /></choices></stringlist>"},
      {TcADLMatchType::mtURI, "<uri><HL7Datatypes>URL</HL7Datatypes><URI>http://x.test/a</URI></uri>"},
      {TcADLMatchType::mtBoolean,
       "<boolean><HL7Datatypes>BL</HL7Datatypes><useYesNo>true</useYesNo>"
       "<allowUnknown>true</allowUnknown><normalValue>rtti_true</normalValue>"
       "<initialValue>rtti_false</initialValue></boolean>"},
      {TcADLMatchType::mtDate, "<date><HL7Datatypes>TS</HL7Datatypes><precision>yyyy-MM-XX</precision></date>"},
      {TcADLMatchType::mtDateTime,
       "<dateTime><HL7Datatypes>TS</HL7Datatypes><timePrecision>yyyyMMddhhmm</timePrecision>"
       "</dateTime>"},
      {TcADLMatchType::mtTime, "<time><HL7Datatypes>TM</HL7Datatypes><timePrecision>hh:mm</timePrecision></time>"},
      {TcADLMatchType::mtDuration,
       "<duration><HL7Datatypes>DUR</HL7Datatypes><matchData>PT1H</matchData></duration>"},
      {TcADLMatchType::mtDateRange,
       "<dateRange><HL7Datatypes>TS</HL7Datatypes><rangeLowDate>2020-01-01</rangeLowDate>"
       "<rangeHighDate>2021-01-01</rangeHighDate></dateRange>"},
      {TcADLMatchType::mtDateTimeRange,
       "<dateTimeRange><HL7Datatypes>DR</HL7Datatypes>"
       "<rangeLowDateTime>2020-01-01T10:00</rangeLowDateTime>"
       "<rangeHighDateTime>2020-01-01T12:00</rangeHighDateTime></dateTimeRange>"},
      {TcADLMatchType::mtTimeRange,
       "<timeRange><HL7Datatypes>TS</HL7Datatypes><rangeLowDate>08:00</rangeLowDate>"
       "<rangeHighDate>17:00</rangeHighDate></timeRange>"},
      {TcADLMatchType::mtDurationRange,
       "<durationRange><HL7Datatypes>DUR</HL7Datatypes><rangeLowDuration>P1D</rangeLowDuration>"
       "<rangeHighDuration>P7D</rangeHighDuration></durationRange>"},
      {TcADLMatchType::mtAllowArchetype,
       "<allowArchetype><HL7Datatypes>ANY</HL7Datatypes><includeRegex>inc.*</includeRegex>"
       "<excludeRegex>exc.*</excludeRegex><objectType>CLUSTER</objectType><archetypeList>"
       "<item value=\"CEN-A.v1\" /><item value=\"CEN-B.v1\" /></archetypeList></allowArchetype>"},
      {TcADLMatchType::mtArchetype,
       "<useArchetype><HL7Datatypes>ANY</HL7Datatypes><archetypeID>CEN-A.v1</archetypeID>"
       "<objectType>ENTRY</objectType><usages><item>one</item><item>two</item></usages>"
       "</useArchetype>"},
      {TcADLMatchType::mtUseNode,
       "<useNode><HL7Datatypes>ANY</HL7Datatypes><nodePath>/data[at0001]</nodePath>"
       "<objectType>ELEMENT</objectType></useNode>"},
      {TcADLMatchType::mtMultimedia,
       "<multimedia><HL7Datatypes>ED</HL7Datatypes><allowedTypes>image/png\nimage/jpeg\n"
       "</allowedTypes><maxSizeKb>200</maxSizeKb><multimediaType>picture</multimediaType>"
       "<baseImage>body.png</baseImage></multimedia>"},
      {TcADLMatchType::mtOrdinalChoice,
       "<ordinal displayStyle=\"dsRadioHorizontal\"><HL7Datatypes>CE</HL7Datatypes>"
       "<ordinalChoices><item code=\"at0001\" namespace=\"local\" ordinalChoice=\"0\" />"
       "<item code=\"at0002\" namespace=\"local\" ordinalChoice=\"3\" /></ordinalChoices>"
       "</ordinal>"},
      {TcADLMatchType::mtOrdinalDay,
       "<ordinalDay max=\"5\" min=\"1\" dayCount=\"3\"><HL7Datatypes>CE</HL7Datatypes>"
       "</ordinalDay>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ADLMatchTypeName(c.type));
    const std::string expected = std::string("<DataElement>") + c.xml + "</DataElement>";
    // The first leg, XML to member to XML, catches an element that is read but not written, or the
    // reverse.
    auto fromXML = MakeConstraint(c.type);
    LoadConstraintXML(*fromXML, c.xml);
    EXPECT_EQ(ConstraintXML(*fromXML), expected);

    const std::string json = ConstraintJSON(*fromXML);
    // A new member is filled from the JSON alone. A value missing from the JSON falls back to its
    // default and shows up in the XML compared last, as the rows avoid default values.
    auto fromJSON = MakeConstraint(c.type);
    LoadConstraintJSON(*fromJSON, json);
    EXPECT_EQ(ConstraintJSON(*fromJSON), json);
    EXPECT_EQ(ConstraintXML(*fromJSON), expected);
  }
}

// Level is the number of tabs before the clause; nested lines count on from there. A ratio at
// level 2 starts with two tabs, and a quantity at level 1 puts its C_QUANTITY line at two.
TEST(DomainDataTypeMembers, ADLClauses) {
  struct Case {
    const char* name;
    // Each row carries a function, so the member is built inside the loop, under the trace that
    // names the row.
    std::function<std::unique_ptr<TDomainDataType>()> make;
    int level;
    const char* expected;
  } cases[] = {
      {"ratio at level 2", [] { return MakeConstraint(TcADLMatchType::mtRatio); }, 2,
       "\t\tvalue matches {*}      --TRatioData\n"},
      {"default integer range", [] { return MakeConstraint(TcADLMatchType::mtIntegerRange); }, 1,
       "\tvalue matches {|0..2147483647|}\n"},
      {"list with an empty item",
       [] {
         auto c = MakeConstraint(TcADLMatchType::mtIntegerList);
         // Comma, blank and semicolon each end an item. Between the comma and the blank of "1,
         // 2;3" lies an empty item, which the clause keeps: "1, , 2, 3".
         LoadConstraintXML(*c, "<integerList><values>1, 2;3</values></integerList>");
         return c;
       },
       0, "value matches {1, , 2, 3}\n"},
      {"real range", [] {
         auto c = MakeConstraint(TcADLMatchType::mtExtendedrange);
         static_cast<TExtendedRangeData&>(*c).SetRangeLow(0.1);
         static_cast<TExtendedRangeData&>(*c).SetRangeHigh(2.5);
         return c;
       }, 0, "value matches {|0.1..2.5|}\n"},
      {"comparator", [] {
         auto c = MakeConstraint(TcADLMatchType::mtNumericalComparator);
         static_cast<TNumericalComparatorData&>(*c).SetOperator(">=");
         // The value is a real number, but a whole one is written without decimals: ">=5".
         static_cast<TNumericalComparatorData&>(*c).SetValue(5);
         return c;
       }, 0, "value matches {|>=5|}\n"},
      {"quantity without choices", [] { return MakeConstraint(TcADLMatchType::mtQuantity); }, 1,
       "\tvalue matches {\n\t\tC_QUANTITY <\n\t\t\tproperty = <\"\">\n\t\t\tlist = <\n"
       "\t\t\t>\n\t\t>\n\t}\n"},
      {"quantity with choices", [] {
         auto c = MakeConstraint(TcADLMatchType::mtQuantity);
         // The reference points at the member itself, not at the pointer holding it, so it can be
         // used until the pointer is returned.
         auto& q = static_cast<TQuantityData&>(*c);
         q.SetPropertyType("[openehr::125]");
         q.Add("mmHg", "0..300");
         // An empty range stands for no upper limit and is written as 0..*. The entries are
         // numbered from 1 in the order they were added.
         q.Add("kPa", "");
         return c;
       }, 0,
       "value matches {\n\tC_QUANTITY <\n\t\tproperty = <[openehr::125]>\n\t\tlist = <\n"
       "\t\t\t[\"1\"] = <\n\t\t\t\tunits = <\"mmHg\">\n\t\t\t\tmagnitude = <|0..300|>\n\t\t\t>\n"
       "\t\t\t[\"2\"] = <\n\t\t\t\tunits = <\"kPa\">\n\t\t\t\tmagnitude = <|0..*|>\n\t\t\t>\n"
       "\t\t>\n\t>\n}\n"},
      {"any text", [] { return MakeConstraint(TcADLMatchType::mtAny); }, 1,
       "\tvalue matches {\n\t\tTEXT matches {*}\n\t}\n"},
      {"characters", [] {
         auto c = MakeConstraint(TcADLMatchType::mtCharacter);
         static_cast<TCharacterData&>(*c).SetCharacters("abc");
         return c;
       }, 0, "value matches {[abc]}\n"},
      {"regex", [] {
         auto c = MakeConstraint(TcADLMatchType::mtRegex);
         static_cast<TRegexData&>(*c).SetRegex("a+");
         return c;
       }, 0, "value matches {/a+/}\n"},
      {"empty string list", [] { return MakeConstraint(TcADLMatchType::mtStringlist); }, 0,
       "value matches {}\n"},
      {"string list", [] {
         auto c = MakeConstraint(TcADLMatchType::mtStringlist);
         // Choices() gives the member's own list, so adding to it changes the member directly.
         static_cast<TStringListData&>(*c).Choices().Add("a");
         static_cast<TStringListData&>(*c).Choices().Add("b");
         return c;
       }, 0, "value matches {\"a\", \"b\"}\n"},
      {"boolean", [] { return MakeConstraint(TcADLMatchType::mtBoolean); }, 0, "value matches {True, False}\n"},
      {"date month mask", [] {
         auto c = MakeConstraint(TcADLMatchType::mtDate);
         static_cast<TDateData&>(*c).SetDateMask("yyyy-MM-XX");
         return c;
       }, 0, "value matches {yyyy-MM-??}\n"},
      {"empty date-time mask", [] { return MakeConstraint(TcADLMatchType::mtDateTime); }, 0,
       "value matches {yyyy-MM-ddT??:??:XX}\n"},
      {"empty date range", [] { return MakeConstraint(TcADLMatchType::mtDateRange); }, 0,
       "value matches {|..|}\n"},
      {"use archetype", [] {
         auto c = MakeConstraint(TcADLMatchType::mtArchetype);
         // No object type is set here, and the clause falls back to ENTRY.
         static_cast<TUseArchetypeData&>(*c).SetArchetypeID("CEN-A.v1");
         return c;
       }, 1, "\tallow_archetype ENTRY matches {CEN-A.v1}\n"},
      {"use node without object type", [] {
         auto c = MakeConstraint(TcADLMatchType::mtUseNode);
         // Unlike the use-archetype clause, this one puts nothing in place of a missing object
         // type. Two blanks remain between "use_node" and the path.
         static_cast<TUseNodeData&>(*c).SetNodePath("/a");
         return c;
       }, 0, "use_node  /a\n"},
      {"ordinals", [] {
         auto c = MakeConstraint(TcADLMatchType::mtOrdinalChoice);
         // Each ordinal becomes number|[namespace::code], with a comma and a line break between
         // two of them. The closing brace follows the last ordinal directly, and with no ordinals
         // it stands on a line of its own.
         LoadConstraintXML(*c, "<ordinal><ordinalChoices><item code=\"A\" namespace=\"local\" "
                               "ordinalChoice=\"0\"/><item code=\"B\" namespace=\"local\" "
                               "ordinalChoice=\"1\"/></ordinalChoices></ordinal>");
         return c;
       }, 1, "\tvalue matches {\n\t\t0|[local::A],\n\t\t1|[local::B]}\n"},
      {"no ordinals", [] { return MakeConstraint(TcADLMatchType::mtOrdinalChoice); }, 1,
       "\tvalue matches {\n}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto constraint = c.make();
    EXPECT_EQ(ConstraintADL(*constraint, c.level), c.expected);
  }
}

TEST(DomainDataTypeMembers, DateMaskPatterns) {
  struct Case {
    const char* mask;
    const char* date;
    const char* dateTime;
  } cases[] = {
      {"", "yyyy-?\?-??", "yyyy-MM-ddT??:??:XX"},
      {"yyyy", "yyyy-?\?-??", "yyyy-?\?-??T??:??:XX"},
      {"yyyy-MM", "yyyy-MM-??", "yyyy-MM-??T??:??:XX"},
      {"yyyy-MM-dd", "yyyy-MM-dd", "yyyy-MM-ddT??:??:XX"},
      {"yyyy-MM-XX", "yyyy-MM-??", "yyyy-MM-??T??:??:XX"},
      {"yyyyMMddhh", "yyyy-MM-dd", "yyyy-MM-ddThh:??:XX"},
      {"yyyyMMddhhmm", "yyyy-MM-dd", "yyyy-MM-ddThh:mm:XX"},
      {"yyyyMMddhhmmss", "yyyy-MM-dd", "yyyy-MM-ddThh:mm:ss"},
      {" - X", "yyyy-MM-??", "yyyy-MM-ddThh:mm:ss"},
  };
  // An empty mask is not the same as "yyyy" for a date-time: the empty one asks for the full date,
  // yyyy-MM-dd, the other leaves month and day open. For a plain date both give the same pattern.
  // Longer masks fill in the time part by part: "yyyyMMddhh" fixes the hour, "yyyyMMddhhmm" the
  // minute as well.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    EXPECT_EQ(ADLDatePattern(c.mask), c.date);
    EXPECT_EQ(ADLDateTimePattern(c.mask), c.dateTime);
  }
}

TEST(DomainDataTypeMembers, ReadingEdgeCases) {
  // An integer range without children reads the whole range.
  auto range = MakeConstraint(TcADLMatchType::mtIntegerRange);
  // Moves the low bound off its default first. If the reading merely left the bounds alone, the
  // clause would start at 9.
  static_cast<TIntegerRangeData&>(*range).SetRangeLow(9);
  LoadConstraintXML(*range, "<integerRange/>");
  EXPECT_EQ(ConstraintADL(*range, 0), "value matches {|0..2147483647|}\n");

  // "1, 2;3": the comma and the blank are two separators.
  auto list = MakeConstraint(TcADLMatchType::mtIntegerList);
  // Written back, each separator is a single blank, so the empty item shows as two blanks between
  // 1 and 2.
  LoadConstraintXML(*list, "<integerList><values>1, 2;3</values></integerList>");
  EXPECT_EQ(ConstraintXML(*list), "<DataElement><integerList><HL7Datatypes>INT</HL7Datatypes>"
                                  "<values>1  2 3</values></integerList></DataElement>");

  // Without "rangeHighExt" XML keeps the high bound, JSON sets it to 0.
  auto real = MakeConstraint(TcADLMatchType::mtExtendedrange);
  // The empty "format" element gives 2 decimal places. The high bound is not in the text and stays
  // at the 2147483647 the member started with.
  LoadConstraintXML(*real, "<extendedRange><rangeLowExt>1</rangeLowExt><format/></extendedRange>");
  EXPECT_EQ(static_cast<TExtendedRangeData&>(*real).RangeHigh(), 2147483647.0);
  EXPECT_EQ(static_cast<TExtendedRangeData&>(*real).DecimalPlaces(), 2);
  // Goes into the same member, so the 0 checked next replaces a bound that the XML reading had
  // kept.
  LoadConstraintJSON(*real, "{\"extendedRange\":{\"rangeLowExt\":1}}");
  EXPECT_EQ(static_cast<TExtendedRangeData&>(*real).RangeHigh(), 0.0);
  // The text is converted before the bound is changed: after the error the low bound is still the
  // 1 read before.
  ExpectRaises<Exception>([&] { LoadConstraintXML(*real, "<extendedRange><rangeLowExt>abc</rangeLowExt>"
                                              "</extendedRange>"); },
               "'abc' is not a valid floating point value");
  EXPECT_EQ(static_cast<TExtendedRangeData&>(*real).RangeLow(), 1.0);

  // A quantity read twice keeps one set of choices; a ratio doubles its choices.
  const char* quantity = "<quantity><choices property=\"p\"><item units=\"g\" range=\"\"/>"
                         "</choices></quantity>";
  auto q = MakeConstraint(TcADLMatchType::mtQuantity);
  LoadConstraintXML(*q, quantity);
  LoadConstraintXML(*q, quantity);
  // One choice after two readings: the quantity replaces its choices. Without a "defaultIndex"
  // element the index is -1.
  EXPECT_EQ(q->Count(), 1);
  EXPECT_EQ(static_cast<TQuantityData&>(*q).DefaultIndex(), -1);
  auto ratio = MakeConstraint(TcADLMatchType::mtRatio);
  const char* ratioXML = "<ratio><ratioChoices><item value=\"1:2\"/><x/></ratioChoices></ratio>";
  LoadConstraintXML(*ratio, ratioXML);
  LoadConstraintXML(*ratio, ratioXML);
  const TStringList& choices = static_cast<TRatioData&>(*ratio).RatioChoices();
  // Two readings of two children each make four. The child "x" counts although it is not named
  // "item", and gives an empty text as it has no "value" attribute. ASSERT guards the indexing
  // below.
  ASSERT_EQ(choices.Count(), 4);
  EXPECT_EQ(choices[0], "1:2");
  EXPECT_EQ(choices[1], "");
  EXPECT_EQ(choices[2], "1:2");

  // "maxSizekb" is read when "maxSizeKb" is not there; neither gives 1.
  auto media = MakeConstraint(TcADLMatchType::mtMultimedia);
  LoadConstraintXML(*media, "<multimedia><maxSizekb>200</maxSizekb></multimedia>");
  EXPECT_EQ(static_cast<TMultimediaData&>(*media).MaxSizeKb(), 200);
  // The second reading shows that a missing size does not keep the 200 read before but sets 1.
  LoadConstraintXML(*media, "<multimedia/>");
  EXPECT_EQ(static_cast<TMultimediaData&>(*media).MaxSizeKb(), 1);

  // A day count that is no integer reads 7.
  auto days = MakeConstraint(TcADLMatchType::mtOrdinalDay);
  // The unreadable day count falls back without an error and without stopping the rest: "max" is
  // still read.
  LoadConstraintXML(*days, "<ordinalDay dayCount=\"x\" max=\"4\"/>");
  EXPECT_EQ(static_cast<TOrdinalDayData&>(*days).DayCount(), 7);
  EXPECT_EQ(static_cast<TOrdinalDayData&>(*days).Max(), 4);

  // Any text and plain strings put a default into an empty set when written.
  auto any = MakeConstraint(TcADLMatchType::mtAny);
  // With XCN in the set, the any member changes its editor as well as its HL7 type; a fresh one
  // answers with the free-text panel.
  LoadConstraintXML(*any, "<any><HL7Datatypes>XCN AD</HL7Datatypes></any>");
  EXPECT_EQ(any->EditorClassName(), "TXCNArchetypePanel");
  EXPECT_EQ(any->HL7V2dataType(), "XCN");
  auto text = MakeConstraint(TcADLMatchType::mtString);
  // Asked before anything is written, the type is already "ST". The write on the next line then
  // puts ST into the set, so the order of these two checks matters.
  EXPECT_EQ(text->HL7V2dataType(), "ST");
  EXPECT_NE(ConstraintXML(*text).find("<HL7Datatypes>ST</HL7Datatypes>"), std::string::npos);

  // Boolean words: capitals read, other words read unknown; the panel follows the flags.
  auto yesNo = MakeConstraint(TcADLMatchType::mtBoolean);
  // For the flags, "1" and "TRUE" both read as true. "yes" is no known word for a value, so the
  // normal value becomes unknown rather than raising.
  LoadConstraintXML(*yesNo, "<boolean><initialValue>RTTI_TRUE</initialValue>"
                            "<normalValue>yes</normalValue><useYesNo>1</useYesNo>"
                            "<allowUnknown>TRUE</allowUnknown></boolean>");
  auto& b = static_cast<TBooleanData&>(*yesNo);
  EXPECT_EQ(b.InitialValue(), rtti_true);
  EXPECT_EQ(b.NormalValue(), rtti_unknown);
  EXPECT_EQ(b.EditorClassName(), "TBooleanRadioButtonPanel");
  // Turning off useYesNo while allowUnknown stays on gives a third panel, next to the radio
  // buttons above and the check box of a fresh member. The name is worked out anew at each call.
  b.SetUseYesNo(false);
  EXPECT_EQ(b.EditorClassName(), "TBooleanArchetypePanel");

  // A time mask beside the "time" element; "uri" when there is no "URI".
  auto time = MakeConstraint(TcADLMatchType::mtTime);
  // The mask is a sibling of an empty "time" element here, not its child, and is found all the
  // same.
  LoadConstraintXML(*time, "<time/><timePrecision>hh</timePrecision>");
  EXPECT_EQ(static_cast<TTimeData&>(*time).TimeMask(), "hh");
  auto uri = MakeConstraint(TcADLMatchType::mtURI);
  LoadConstraintXML(*uri, "<uri><uri> a </uri></uri>");
  EXPECT_EQ(static_cast<TURIData&>(*uri).URI(), "a");

  // A use-archetype writes no empty usages.
  auto use = MakeConstraint(TcADLMatchType::mtArchetype);
  // The children are read whatever their name, and the empty one is counted, hence three usages.
  // On writing, the empty one is dropped and the others no longer go by the name "i".
  LoadConstraintXML(*use, "<useArchetype><usages><i>a</i><i/><i>b</i></usages></useArchetype>");
  EXPECT_EQ(static_cast<TUseArchetypeData&>(*use).Usages().Count(), 3);
  const std::string written = ConstraintXML(*use);
  EXPECT_EQ(written.find("<i>"), std::string::npos);
  auto again = MakeConstraint(TcADLMatchType::mtArchetype);
  // Cuts the "DataElement" wrapper off, since the load helper wants the bare member element.
  // "<DataElement>" has 13 characters and "</DataElement>" 14, so the inner text starts at 13 and
  // is 27 shorter than the whole.
  LoadConstraintXML(*again, written.substr(13, written.size() - 27));
  EXPECT_EQ(static_cast<TUseArchetypeData&>(*again).Usages().CommaText(), "a,b");
  // This member still holds three usages. Getting "a,b" means the reading replaces the list
  // instead of adding to it, as a ratio does.
  LoadConstraintXML(*use, written.substr(13, written.size() - 27));
  EXPECT_EQ(static_cast<TUseArchetypeData&>(*use).Usages().CommaText(), "a,b");
  // An absent member element changes nothing.
  LoadConstraintXML(*use, "<useNode/>");
  EXPECT_EQ(static_cast<TUseArchetypeData&>(*use).Usages().Count(), 2);
}

// The number tested stands on the left: 5.5 > 5 is accepted, 5 > 5 is not. Blanks around the
// operator are ignored, and both "!=" and "<>" mean unequal.
TEST(DomainDataTypeMembers, ComparatorAccepts) {
  struct Case {
    const char* op;
    double number;
    bool accepted;
  } cases[] = {
      {">", 5.5, true},   {">", 5, false},    {">=", 5, true},  {" <= ", 5, true},
      {"<", 5, false},    {"=", 5, true},     {"!=", 5, false}, {"<>", 4, true},
      {"=>", 6, false},   {"", 6, false},
  };
  TNumericalComparatorData comparator(nullptr, nullptr);
  comparator.SetValue(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.number));
    // One comparator serves all rows, with its value fixed at 5. For "=>" and for an empty
    // operator it accepts nothing and raises nothing.
    comparator.SetOperator(c.op);
    EXPECT_EQ(comparator.Accepts(c.number), c.accepted);
  }
}

// Each text holds the members that are read before the missing one, so the error names the
// expected member. The three quantity rows show the sequence: first the property, then the units
// and the range of a choice.
TEST(DomainDataTypeMembers, MissingRequiredJSONMembersRaise) {
  struct Case {
    TcADLMatchType type;
    const char* json;
    const char* member;
  } cases[] = {
      {TcADLMatchType::mtIntegerList, "{\"integerList\":{}}", "values"},
      {TcADLMatchType::mtNumericalComparator, "{\"numericalComparator\":{}}", "operator"},
      {TcADLMatchType::mtCount, "{\"count\":{}}", "script"},
      {TcADLMatchType::mtQuantity, "{\"quantity\":{\"choices\":[]}}", "property"},
      {TcADLMatchType::mtQuantity, "{\"quantity\":{\"property\":\"p\",\"choices\":[{\"range\":\"\"}]}}", "units"},
      {TcADLMatchType::mtQuantity, "{\"quantity\":{\"property\":\"p\",\"choices\":[{\"units\":\"\"}]}}", "range"},
      {TcADLMatchType::mtAny, "{\"any\":{}}", "matchValue"},
      {TcADLMatchType::mtCharacter, "{\"character\":{}}", "characterChoices"},
      {TcADLMatchType::mtRegex, "{\"regex\":{}}", "pattern"},
      {TcADLMatchType::mtDuration, "{\"duration\":{}}", "matchData"},
      {TcADLMatchType::mtArchetype, "{\"useArchetype\":{}}", "archetypeID"},
      {TcADLMatchType::mtUseNode, "{\"useNode\":{}}", "nodePath"},
      {TcADLMatchType::mtMultimedia, "{\"multimedia\":{\"allowedTypes\":\"\"}}", "maxSizeKb"},
      {TcADLMatchType::mtReferenceSection, "{\"referenceSection\":{}}", "displayValueLow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    auto constraint = MakeConstraint(c.type);
    try {
      LoadConstraintJSON(*constraint, c.json);
      // Reached only when the load did not raise; without it, a member that is no longer required
      // would pass unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
      // Looks for the member's name within the message instead of comparing the whole text, so the
      // wording around it is free to differ.
      EXPECT_NE(std::string(error.what()).find(c.member), std::string::npos) << error.what();
    }
  }
  // An absent member object changes nothing.
  auto list = MakeConstraint(TcADLMatchType::mtIntegerList);
  // The JSON holds an "any" object, while the member looks for "integerList". It finds nothing to
  // read and raises nothing, although "values" is required once the object is there.
  LoadConstraintJSON(*list, "{\"any\":{}}");
  EXPECT_EQ(ConstraintJSON(*list), "{\"integerList\":{\"HL7Datatypes\":[\"INT\"],\"values\":\"\"}}");
}

// Texts read from JSON are trimmed as those read from XML, so what was read survives the XML form.
TEST(DomainDataTypeMembers, JSONTextsAreTrimmedAsInXML) {
  struct Case {
    TcADLMatchType type;
    const char* json;
  } cases[] = {
      {TcADLMatchType::mtAllowArchetype,
       "{\"allowArchetype\":{\"includeRegex\":\"\\u0010a \",\"excludeRegex\":\" b\","
       "\"objectType\":\"\\tC \"}}"},
      {TcADLMatchType::mtArchetype, "{\"useArchetype\":{\"archetypeID\":\" A \"}}"},
      {TcADLMatchType::mtUseNode, "{\"useNode\":{\"nodePath\":\"\\n/p \"}}"},
      {TcADLMatchType::mtNumericalComparator, "{\"numericalComparator\":{\"operator\":\" > \"}}"},
      {TcADLMatchType::mtMultimedia,
       "{\"multimedia\":{\"allowedTypes\":\" x \",\"maxSizeKb\":2,\"multimediaType\":\" t \","
       "\"baseImage\":\"\\u0001b\"}}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    auto constraint = MakeConstraint(c.type);
    LoadConstraintJSON(*constraint, c.json);
    const std::string xml = ConstraintXML(*constraint);
    auto back = MakeConstraint(c.type);
    // Takes off the 13 characters of the opening and the 14 of the closing "DataElement" tag
    // before loading.
    LoadConstraintXML(*back, xml.substr(13, xml.size() - 27));
    EXPECT_EQ(ConstraintXML(*back), xml);
    EXPECT_EQ(ConstraintJSON(*back), ConstraintJSON(*constraint));
  }
}

// The object type belongs to the shared base class TRemoteData, so all three members must carry it
// in their JSON.
TEST(DomainDataTypeMembers, ObjectTypesTravelThroughJSON) {
  for (TcADLMatchType type : {TcADLMatchType::mtAllowArchetype, TcADLMatchType::mtUseNode,
                              TcADLMatchType::mtArchetype}) {
    SCOPED_TRACE(ADLMatchTypeName(type));
    auto original = MakeConstraint(type);
    static_cast<TRemoteData&>(*original).SetObjectType("CLUSTER");
    auto back = MakeConstraint(type);
    // Starts from another value, so that "CLUSTER" can only have come out of the JSON.
    static_cast<TRemoteData&>(*back).SetObjectType("kept");
    const std::string json = ConstraintJSON(*original);
    LoadConstraintJSON(*back, json);
    EXPECT_EQ(static_cast<TRemoteData&>(*back).ObjectType(), "CLUSTER");
    // JSON written before the object type travelled keeps the object's value.
    auto older = MakeConstraint(type);
    static_cast<TRemoteData&>(*older).SetObjectType("kept");
    // One text serves all three types: "archetypeID" is what a use-archetype requires, "nodePath"
    // what a use-node requires. Leaving one out would raise an error for that type before the
    // object type could be checked.
    LoadConstraintJSON(*older, std::string("{\"") + original->ElementName() +
                                   "\":{\"nodePath\":\"/a\",\"archetypeID\":\"x\"}}");
    EXPECT_EQ(static_cast<TRemoteData&>(*older).ObjectType(), "kept");
  }
}

// Reals read in the C locale whatever the process locale; a comma-decimal text of one comma
// reads as its value.
void ExpectRealsReadInTheCLocale() {
  auto real = MakeConstraint(TcADLMatchType::mtExtendedrange);
  LoadConstraintXML(*real, "<extendedRange><rangeLowExt>1,5</rangeLowExt>"
                           "<rangeHighExt>2.25</rangeHighExt></extendedRange>");
  auto& r = static_cast<TExtendedRangeData&>(*real);
  // "1,5" reads as 1.5 because its one comma is taken as the decimal sign. The clause and the XML
  // then write it with a point, whatever the locale.
  EXPECT_EQ(r.RangeLow(), 1.5);
  EXPECT_EQ(r.RangeHigh(), 2.25);
  EXPECT_EQ(ConstraintADL(*real, 0), "value matches {|1.5..2.25|}\n");
  // No "format" element was read, which leaves 0 decimal places, whereas an empty "format" element
  // gives 2.
  EXPECT_EQ(ConstraintXML(*real),
            "<DataElement><extendedRange><rangeLowExt>1.5</rangeLowExt><rangeHighExt>2.25"
            "</rangeHighExt><format decimalPlaces=\"0\" /></extendedRange></DataElement>");
  // The one-comma rule goes no further than that: two commas, a comma next to a point, a lone
  // comma, an inner blank and an empty text all raise. The member is reused, so each failure must
  // also leave the low bound at 1.5.
  for (const char* text : {"1,5,0", "1.5,0", "", ",", "1 5"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(LoadConstraintXML(*real, std::string("<extendedRange><rangeLowExt>") + text +
                                              "</rangeLowExt></extendedRange>"),
                 Exception);
    EXPECT_EQ(r.RangeLow(), 1.5);
  }
}

TEST(DomainDataTypeMembers, RealsReadInTheCLocale) { ExpectRealsReadInTheCLocale(); }

TEST(DomainDataTypeMembers, RealsIgnoreACommaDecimalLocale) {
  // With a null name, setlocale just reports the current setting. The answer is copied into a
  // string because the calls below may overwrite the buffer it points to.
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  bool commaLocale = false;
  // Which locales exist, and how their names are spelled, depends on the system, so the names are
  // tried until one is accepted. A refused name returns null and leaves the locale unchanged.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"})
    if (std::setlocale(LC_NUMERIC, name)) {
      commaLocale = true;
      break;
    }
  // Nothing has been changed at this point, so leaving early needs no restoring.
  if (!commaLocale) GTEST_SKIP() << "no comma-decimal locale installed";
  ExpectRealsReadInTheCLocale();
  // The locale belongs to the whole process; the tests that run after this one would otherwise
  // format and read numbers with a decimal comma.
  std::setlocale(LC_NUMERIC, previous.c_str());
}

}  // namespace
}  // namespace halyard
