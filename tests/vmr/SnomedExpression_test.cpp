/*
 * Exercises SNOMED CT expressions as values, from parsing and sorting through canonical forms and
 * validation to subsumption, and last the implies operator inside a compiled GELLO rule. Most
 * values are made from expression text by the small helpers below, and terminology questions go to
 * a scripted server whose call counts show whether an answer needed a query. The first fixture
 * registers the expression parser and releases the cache between tests. The second adds the type
 * and package registrations a rule needs, then compiles and runs the rule with an expression as
 * its context.
 */
#include "vmr/SnomedExpression.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Exception.h"
#include "gello/GelloVM.h"
#include "gello/Gello_rev2a_norwReduce.h"
#include "hl7/HL7Exceptions.h"
#include "iso21090/isoCast.h"
#include "ocl/OCLExceptions.h"
#include "ocl/ebOCLImpl.h"
#include "parsers/ParserBase.h"
#include "parsers/SSRegistry.h"
#include "rtti/model/RTTIClass.h"
#include "support/TestHelpers.h"
#include "terminology/SnomedCTParser.h"
#include "terminology/TerminologyTestSupport.h"
#include "terminology/ebSMObjects.h"
#include "util/UtilExceptions.h"
#include "vmr/HL7_v2_VMR_V1Impl.h"

namespace halyard {

namespace {

// One scripted short canonical form: every concept asked answers this one item.
std::string SnomedCanonicalReply() {
  // A header, an acknowledgement and a single row. The item counts expected of canonical forms
  // follow from this one row.
  return std::string(TFakeTerminologyServer::kReplyHeader) + "MSA|AA|Q1\r" +
         TFakeTerminologyServer::Row({"Finding site(363698007)", "Body Structure(123037004)", "0"});
}

// The last two arguments are a local code and its display text, which most tests do without.
TRef<TSnomedUtterance> SnomedValue(const std::string& text) {
  return TSnomedUtterance::CreateFromSnomedGrammer(text, "", "");
}

// Gives the interface type, which selects the _IMPLIES_ overload for expressions instead of the
// one for concept IDs.
TRef<ISnomedUtterance> SnomedIntf(const std::string& text) {
  return TRef<ISnomedUtterance>(SnomedValue(text).get());
}

// Marks null visibly, so that a null string and an empty one do not compare as equal.
std::string SnomedText(const TRef<IOCLString>& value) {
  return value ? value->GetasString() : std::string("<null>");
}

// Joins the codes in sequence order without sorting them, so a comparison also checks the order of
// the concepts.
std::string SnomedCodes(const TRef<ISequence_CD_>& concepts) {
  std::string codes;
  for (std::int32_t index = 0; index < concepts->GetCount(); ++index) {
    if (!codes.empty()) codes += ",";
    codes += SnomedText(IsoCast<ICD>(concepts->GetItems(index).get())->Getcode());
  }
  return codes;
}

// "true", "false" or "undefined".
std::string SnomedAnswer(const TRef<IOCLBoolean>& value) {
  // A null answer and an undefined one count as the same here. Tests that care which of the two
  // they get check the pointer directly.
  if (!value || value->unDefined()) return "undefined";
  return value->GetasBoolean() ? "true" : "false";
}

}  // namespace

class SnomedExpressionTest : public TTerminologyServerTest {
 protected:
  void SetUp() override {
    TTerminologyServerTest::SetUp();
    RegisterSnomedCTParser();
  }
  void TearDown() override {
    // The cache is released first, while the base fixture is still up, in the reverse of the
    // set-up order. What it holds would otherwise carry over to the next test and upset its call
    // counts.
    ReleaseSMCache();
    TTerminologyServerTest::TearDown();
  }
};

// ---------------------------------------------------------------------------------------------
// The value, its text and its CD view

TEST_F(SnomedExpressionTest, SingleConceptFromTheForms) {
  TRef<TSnomedUtterance> value = SnomedValue("404684003");
  // For a single concept without refinement, the concept list, the code and the text form all give
  // the same digits, and the attributes and groups are empty sequences, not null.
  EXPECT_EQ(SnomedCodes(value->Getconcepts()), "404684003");
  EXPECT_EQ(value->Getattributes()->GetCount(), 0);
  EXPECT_EQ(value->Getgroups()->GetCount(), 0);
  EXPECT_FALSE(value->isComplex());
  EXPECT_EQ(SnomedText(value->Getcode()), "404684003");
  EXPECT_EQ(value->GetasString(), "404684003");
  // The object identifier of SNOMED CT. A parsed value reports it without being given one.
  EXPECT_EQ(SnomedText(value->GetcodeSystem()), "2.16.840.1.113883.6.96");
  // Without a local code there is no translation sequence at all.
  EXPECT_FALSE(value->Gettranslation());
  EXPECT_EQ(SnomedText(value->preferred_name()), "Clinical Finding");
  EXPECT_EQ(SnomedText(value->top_level_concept_id()), "404684003");
  // The verbose form puts the preferred name between bars after the code.
  EXPECT_EQ(SnomedText(value->verbose_form()), "404684003|Clinical Finding|");

  // The local code becomes the one translation, marked LOCAL by name and without a system
  // identifier. The third argument becomes the display name and takes the place of the
  // terminology's own name for the concept.
  TRef<TSnomedUtterance> coded =
      TSnomedUtterance::CreateFromSnomedGrammer("90006008", "at0004", "Heart attack");
  ASSERT_TRUE(coded->Gettranslation());
  ASSERT_EQ(coded->Gettranslation()->GetCount(), 1);
  TRef<ICD> local = IsoCast<ICD>(coded->Gettranslation()->GetItems(0).get());
  EXPECT_EQ(SnomedText(local->Getcode()), "at0004");
  EXPECT_EQ(SnomedText(local->GetcodeSystemName()), "LOCAL");
  EXPECT_FALSE(local->GetcodeSystem());
  EXPECT_EQ(coded->GetdisplayName()->GetasString(), "Heart attack");
  TRef<IOCLString> synonyms = coded->synonyms()->GetItemsString(0);
  EXPECT_EQ(SnomedText(synonyms), "Test sudden heart attack");
}

TEST_F(SnomedExpressionTest, TwoFocusConceptsAreComplex) {
  TRef<TSnomedUtterance> value = SnomedValue("90006008+22298006");
  EXPECT_TRUE(value->isComplex());
  // The parsed expression orders its focus concepts by code text.
  EXPECT_EQ(SnomedCodes(value->Getconcepts()), "22298006,90006008");
  // The code keeps the text as written, while the concept list is ordered. The two can therefore
  // name the concepts in a different order.
  EXPECT_EQ(SnomedText(value->Getcode()), "90006008+22298006");
  // The name is that of 22298006, the first concept after ordering, not of the first one written.
  EXPECT_EQ(SnomedText(value->preferred_name()), "Test heart muscle infarction");
  EXPECT_EQ(SnomedText(value->top_level_concept_id()), "404684003");
  // With two focus concepts the synonyms are an empty sequence, not null.
  EXPECT_EQ(value->synonyms()->GetCount(), 0);
  // Only an expression with one focus concept can be sorted; two raise.
  ExpectRaises<EOCLException>([&] { value->sort(); }, "Data type can't be sorted.");
}

TEST_F(SnomedExpressionTest, SortCopiesAndSharesTheParsedForm) {
  // Written with 363698007 first. The parse already puts 116676008 before it, as the text of the
  // unsorted original shows further down.
  TRef<TSnomedUtterance> value = SnomedValue("90006008:363698007=90001003,116676008=90004006");
  TRef<ISnomedUtterance> sorted = value->sort();
  ASSERT_TRUE(sorted);
  // The copy shares the parsed form but has sequences of its own, so a change to the copy's
  // concept list does not reach the original.
  EXPECT_EQ(sorted->ParsedForm().get(), value->ParsedForm().get());
  EXPECT_EQ(SnomedCodes(sorted->Getconcepts()), "90006008");
  ASSERT_EQ(sorted->Getattributes()->GetCount(), 2);
  EXPECT_EQ(SnomedText(sorted->Getattributes()->GetItemsAttribute(0)->Getname()->Getcode()),
            "116676008");
  EXPECT_NE(sorted->Getconcepts().get(), value->Getconcepts().get());
  EXPECT_EQ(value->GetasString(), "90006008:116676008=90004006,363698007=90001003");
  // A value that was never parsed gives null instead of raising.
  EXPECT_FALSE(MakeRef<TSnomedUtterance>()->sort());
}

TEST_F(SnomedExpressionTest, EmptyWrappedAndRejectedValues) {
  TRef<TSnomedUtterance> value = SnomedValue("90006008");
  value->SetasString("");
  EXPECT_EQ(value->GetasString(), "");
  EXPECT_FALSE(value->GetwrappedConcept());
  EXPECT_FALSE(value->Getconcepts());

  auto attributes = MakeRef<TSequence_SnomedAttribute_>();
  auto concepts = MakeRef<TSequence_CD_>();
  TRef<TSnomedUtterance> valued =
      TSnomedUtterance::CreateValued(TRef<ISequence_SnomedAttribute_>(attributes.get()),
                                     TRef<ISequence_CD_>(concepts.get()), nullptr, nullptr);
  // Sequences without elements read back as null from a value made this way, so a null check is
  // needed before asking for a count.
  EXPECT_FALSE(valued->Getattributes());
  EXPECT_FALSE(valued->Getconcepts());

  // A rejected code: the wrapped concept only, and every question answered without a crash.
  TRef<ICD> bad(TCD::CreateLOCAL(OCLNewString("not an expression"), OCLNewString("LOCAL")).get());
  // Set by hand to show that the code system is read from the wrapped concept and not assumed to
  // be SNOMED CT.
  bad->SetcodeSystem(OCLNewString("1.2.3"));
  TRef<TSnomedUtterance> wrapped = TSnomedUtterance::CreateFromConcept(bad);
  EXPECT_EQ(wrapped->GetwrappedConcept().get(), bad.get());
  EXPECT_EQ(SnomedText(wrapped->GetcodeSystem()), "1.2.3");
  EXPECT_FALSE(wrapped->Getconcepts());
  EXPECT_FALSE(wrapped->Getcode());
  EXPECT_EQ(wrapped->GetasString(), "");
  EXPECT_FALSE(wrapped->verbose_form());
  EXPECT_FALSE(wrapped->isComplex());
  EXPECT_FALSE(wrapped->validate());
  EXPECT_FALSE(wrapped->canonical_form(OCLBooleanTrue()));
  // Both overloads must answer undefined rather than false, since nothing is known about a value
  // that did not parse.
  EXPECT_EQ(SnomedAnswer(wrapped->_IMPLIES_(OCLNewString("404684003"))), "undefined");
  EXPECT_EQ(SnomedAnswer(wrapped->_IMPLIES_(SnomedIntf("404684003"))), "undefined");
  // Asking for the grammar text is the exception: it needs a parse and asserts, while GetasString
  // above gives an empty text for the same value.
  ExpectRaisesPrefix<EAssertionFailed>([&] { wrapped->asSnomedGrammar(false); },
                                       kNoParsedExpression);
  // None of the questions above reached the server.
  EXPECT_EQ(Server->TotalCalls(), 0);

  // A parsed value keeps its parse when a rejected text replaces the wrapped concept.
  TRef<TSnomedUtterance> kept = SnomedValue("90006008");
  // The colon promises a refinement that does not follow, so the text is rejected. From here on
  // the wrapped concept and the parsed expression disagree: the first has the new text, the second
  // still answers GetasString.
  kept->SetasString("22298006:");
  EXPECT_EQ(kept->GetasString(), "90006008");
  EXPECT_EQ(SnomedText(kept->GetwrappedConcept()->Getcode()), "22298006:");
}

TEST_F(SnomedExpressionTest, DisplayNames) {
  // SetasString on a fresh value: the wrapped concept's display name, in "en" and empty.
  TRef<TSnomedUtterance> fresh = MakeRef<TSnomedUtterance>();
  fresh->SetasString("90006008");
  TRef<IST> shown = fresh->GetdisplayName();
  ASSERT_TRUE(shown);
  // The name is an empty string object with a language, not null, and it is not looked up, as the
  // call count shows.
  EXPECT_EQ(shown->GetasString(), "");
  EXPECT_EQ(SnomedText(shown->Getlanguage()), "en");
  EXPECT_EQ(Server->TotalCalls(), 0);

  // A wrapped concept without display name: the terminology's preferred name.
  TRef<ICD> bare(TCD::CreateLOCAL(OCLNewString("90006008"), nullptr).get());
  // Here the concept was given no display name at all. Null leads to a look-up, while the empty
  // name above does not.
  EXPECT_EQ(TSnomedUtterance::CreateFromConcept(bare)->GetdisplayName()->GetasString(),
            "Test acute heart attack");

  // The code is well formed, so it parses. That it does not exist shows only when the terminology
  // is asked, and then both look-ups raise the same message.
  TRef<TSnomedUtterance> unknown = SnomedValue("99999997");
  const std::string notFound = "SNomed ID 99999997 not found";
  ExpectRaises<EHL7FailedMethod>([&] { unknown->preferred_name(); }, notFound);
  ExpectRaises<EHL7FailedMethod>([&] { unknown->top_level_concept_id(); }, notFound);
  // With neither a wrapped concept nor a parse the answer is null, without an error.
  EXPECT_EQ(MakeRef<TSnomedUtterance>()->GetdisplayName().get(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Attributes and groups

TEST_F(SnomedExpressionTest, RefinementsMirrorTheParsedExpression) {
  // One ungrouped attribute with a term between bars, then a group whose second attribute has a
  // whole expression in parentheses as its value.
  TRef<TSnomedUtterance> value = SnomedValue(
      "90013008:363698007|Site|=90003000{116676008=90004006,363698007=(90003000:272741003=7771000)"
      "}");
  ASSERT_EQ(value->Getattributes()->GetCount(), 1);
  TRef<ISnomedAttribute> site = value->Getattributes()->GetItemsAttribute(0);
  EXPECT_EQ(SnomedText(site->Getname()->Getcode()), "363698007");
  // The term between the bars becomes the display name of the attribute's name. The text form
  // leaves it out, so "|Site|" is gone from the output.
  EXPECT_EQ(site->Getname()->GetdisplayName()->GetasString(), "Site");
  EXPECT_EQ(site->GetasString(), "363698007=90003000");
  ASSERT_EQ(value->Getgroups()->GetCount(), 1);
  TRef<ISnomedAttributeGroup> group = value->Getgroups()->GetItemsGroup(0);
  // A group that comes from text has no ID; one exists only when it is given to CreateValued.
  EXPECT_FALSE(group->GetgroupID());
  ASSERT_EQ(group->Getattributes()->GetCount(), 2);
  TRef<ISnomedAttribute> morphology = group->Getattributes()->GetItemsAttribute(0);
  // Without a term the display name is there but empty, so it can be read without a null check.
  EXPECT_EQ(morphology->Getname()->GetdisplayName()->GetasString(), "");
  TRef<ISnomedAttribute> nested = group->Getattributes()->GetItemsAttribute(1);
  // The value in parentheses is an expression of its own with its own refinement, which makes it
  // complex. Its parentheses come back in the text.
  EXPECT_TRUE(nested->Getvalue()->isComplex());
  EXPECT_EQ(nested->GetasString(), "363698007=(90003000:272741003=7771000)");
  EXPECT_EQ(group->GetasString(), "{116676008=90004006,363698007=(90003000:272741003=7771000)}");
  // The ungrouped attribute comes first and the group follows it directly, without a comma. Inside
  // the group, 116676008 stays before 363698007.
  EXPECT_EQ(
      value->GetasString(),
      "90013008:363698007=90003000{116676008=90004006,363698007=(90003000:272741003=7771000)}");
}

TEST_F(SnomedExpressionTest, BuiltRefinementsHaveNoParsedForm) {
  TRef<TSnomedAttributeGroup> empty = TSnomedAttributeGroup::Create();
  ASSERT_TRUE(empty->Getattributes());
  EXPECT_EQ(empty->Getattributes()->GetCount(), 0);
  // Create makes an empty attribute list, but CreateValued keeps a null one as null.
  EXPECT_FALSE(TSnomedAttributeGroup::CreateValued(OCLNewString("g1"), nullptr)->Getattributes());
  // The text is written from the parsed form, so a group or attribute put together by hand has
  // none and asserts.
  ExpectRaisesPrefix<EAssertionFailed>([&] { empty->GetasString(); }, kNoParsedExpression);
  // Without a parse the answer is a plain false, not undefined, and the server is not asked.
  EXPECT_EQ(SnomedAnswer(empty->validate(OCLNewString("404684003"))), "false");

  TRef<TSnomedAttribute> built = TSnomedAttribute::CreateValued(nullptr, nullptr);
  ExpectRaisesPrefix<EAssertionFailed>([&] { built->GetasString(); }, kNoParsedExpression);
  EXPECT_EQ(SnomedAnswer(built->Validate(OCLNewString("404684003"))), "false");
  EXPECT_EQ(Server->TotalCalls(), 0);
}

TEST_F(SnomedExpressionTest, OrderOfAttributesAndGroups) {
  TRef<TSnomedUtterance> value = SnomedValue("90013008:{363698007=90003000}{116676008=90004006}{}");
  // Not an expression ("{}" is no group): nothing parsed.
  EXPECT_FALSE(value->Getgroups());

  // The group written second has the smaller name code, so the parse puts it first. "first" is
  // therefore the group with 116676008.
  TRef<TSnomedUtterance> grouped = SnomedValue("90013008:{363698007=90003000}{116676008=90004006}");
  TRef<ISnomedAttributeGroup> first = grouped->Getgroups()->GetItemsGroup(0);
  TRef<ISnomedAttributeGroup> second = grouped->Getgroups()->GetItemsGroup(1);
  EXPECT_TRUE(first->_LessThan(TRef<IOCLAny>(second.get())));
  EXPECT_FALSE(second->_LessThan(TRef<IOCLAny>(first.get())));

  // Built by hand in reverse order, sorted by the name codes' text.
  auto groups = MakeRef<TSequence_SnomedAttributeGroup_>();
  groups->Add(TRef<IOCLAny>(second.get()));
  groups->Add(TRef<IOCLAny>(first.get()));
  TRef<ISequence_SnomedAttributeGroup_> sortedGroups = groups->sortGroups();
  EXPECT_EQ(sortedGroups->GetItemsGroup(0).get(), first.get());
  auto attributes = MakeRef<TSequence_SnomedAttribute_>();
  attributes->Add(TRef<IOCLAny>(first->Getattributes()->GetItemsAttribute(0).get()));
  attributes->Add(TRef<IOCLAny>(second->Getattributes()->GetItemsAttribute(0).get()));
  TRef<ISequence_SnomedAttribute_> sortedAttributes = attributes->sortAttributes();
  EXPECT_EQ(SnomedText(sortedAttributes->GetItemsAttribute(0)->Getname()->Getcode()), "116676008");
  // Sorting returns a new sequence and leaves the original in its reverse order.
  EXPECT_EQ(groups->GetItemsGroup(0).get(), second.get());

  TRef<TSnomedAttributeGroup> none = TSnomedAttributeGroup::Create();
  // An empty group, a value of another kind and null all compare as not less, and none of them
  // raises. A false answer therefore does not mean that the other side comes first.
  EXPECT_FALSE(none->_LessThan(TRef<IOCLAny>(first.get())));
  EXPECT_FALSE(first->_LessThan(TRef<IOCLAny>(none.get())));
  EXPECT_FALSE(first->_LessThan(TRef<IOCLAny>(grouped.get())));
  EXPECT_FALSE(first->_LessThan(nullptr));

  // Elements of another kind fail the cast; a null element reads null.
  attributes->Add(TRef<IOCLAny>(grouped.get()));
  // Index 2 now holds a value of another kind and index 3 a null. Both can be added, and the
  // difference shows only on a typed read.
  attributes->Add(TRef<IOCLAny>());
  ExpectRaises<EInvalidCast>([&] { attributes->GetItemsAttribute(2); }, "Interface not supported");
  EXPECT_FALSE(attributes->GetItemsAttribute(3));
  // Attributes are stricter than groups: comparing one with another kind of value raises, where
  // the group above answered false.
  ExpectRaises<EInvalidCast>(
      [&] { first->Getattributes()->GetItemsAttribute(0)->_LessThan(TRef<IOCLAny>(none.get())); },
      "Interface not supported");

  // Values compare by their parsed expressions' first focus concepts.
  EXPECT_TRUE(SnomedValue("22298006")->_LessThan(TRef<IOCLAny>(SnomedValue("90006008").get())));
  EXPECT_FALSE(SnomedValue("90006008")->_LessThan(TRef<IOCLAny>(SnomedValue("22298006").get())));
  EXPECT_FALSE(SnomedValue("90006008")->_LessThan(nullptr));
}

// ---------------------------------------------------------------------------------------------
// Canonical form, validation and subsumption

TEST_F(SnomedExpressionTest, CanonicalForms) {
  // One answer for every concept asked, so a count above 1 can come only from the expression's own
  // attributes.
  Server->SetReplyFor("SNOMED_CANONICAL_FORM", SnomedCanonicalReply());
  struct Case {
    const char* text;
    int items;
  } cases[] = {
      {"90006008", 1},
      // Shared items of two focus concepts are held once.
      {"90006008+22298006", 1},
      // The same attribute written twice is held twice; groups are flattened.
      {"90006008:363698007=90001003,363698007=90001003", 3},
      {"90006008:{363698007=90001003}{116676008=90004006}", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The repeated attribute counts 1 for the focus concept's row plus 2 as written, which makes
    // 3. The two groups also give 1 + 2, since their attributes are taken out of the groups.
    EXPECT_EQ(SnomedValue(c.text)->CanonicalForm(false)->GetCount(), c.items);
  }

  // A null flag is accepted and gives the short form, as the title line says. Four lines result:
  // the title, the focus concept's canonical item, the expression's own attribute and an empty
  // line at the end.
  TRef<ISequence_String_> lines =
      SnomedValue("90006008:363698007=90001003")->canonical_form(OCLBooleanNull());
  ASSERT_EQ(lines->GetCount(), 4);
  EXPECT_EQ(SnomedText(lines->GetItemsString(0)), "    Short Canonical Form for: 90006008");
  EXPECT_EQ(SnomedText(lines->GetItemsString(1)).substr(0, 4), "    ");
  EXPECT_EQ(SnomedText(lines->GetItemsString(2)).substr(0, 4), "    ");
  EXPECT_EQ(SnomedText(lines->GetItemsString(3)), "");

  TRef<TSnomedUtterance> none = MakeRef<TSnomedUtterance>();
  // An empty concept list, as opposed to none. The inner CanonicalForm asserts on it, while the
  // rule-facing canonical_form turns it into null.
  none->Setconcepts(TRef<ISequence_CD_>(MakeRef<TSequence_CD_>().get()));
  ExpectRaisesPrefix<EAssertionFailed>([&] { none->CanonicalForm(false); }, "Assertion failure");
  EXPECT_FALSE(none->canonical_form(OCLBooleanFalse()));
  // The scripted reply would serve any concept, so the error shows that the concept itself is
  // looked up and not found.
  ExpectRaises<EHL7FailedMethod>([&] { SnomedValue("99999997")->CanonicalForm(false); },
                                 "SNomed ID 99999997 not found");
}

TEST_F(SnomedExpressionTest, Validation) {
  struct Case {
    const char* text;
    const char* answer;
  } cases[] = {
      {"90006008:363698007=90001003", "true"},
      {"90006008:{363698007=90001003}", "true"},
      {"90006008", "true"},
      // Laterality refines body structures, not findings.
      {"90006008:272741003=90001003", "false"},
      {"90006008:{363698007=90001003,272741003=90001003}", "false"},
      // An unknown concept anywhere is false, not an error.
      {"99999997", "false"},
      {"90006008:363698007=99999997", "false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // An unrefined known concept is valid. A refinement has to suit the concept it refines, and
    // this is checked inside a group just as outside one.
    EXPECT_EQ(SnomedAnswer(SnomedValue(c.text)->validate()), c.answer);
  }

  // The first failing ungrouped attribute ends it: the group's unknown value is never asked.
  TRef<TSnomedUtterance> early = SnomedValue("90006008:272741003=90001003{363698007=99999998}");
  // Guards against a false pass: had the text not parsed, the unknown value would be missing from
  // the queries for another reason.
  ASSERT_TRUE(early->Getconcepts());
  EXPECT_EQ(SnomedAnswer(early->validate()), "false");
  EXPECT_EQ(Server->LastQuery("CONCEPT_BY_ID").find("99999998"), std::string::npos);

  // Never parsed and without concepts gives null, while an empty concept list raises.
  EXPECT_FALSE(MakeRef<TSnomedUtterance>()->validate());
  TRef<TSnomedUtterance> none = MakeRef<TSnomedUtterance>();
  none->Setconcepts(TRef<ISequence_CD_>(MakeRef<TSequence_CD_>().get()));
  ExpectRaisesPrefix<EAssertionFailed>([&] { none->validate(); }, "No Parent Concepts");
}

TEST_F(SnomedExpressionTest, ImpliesConceptID) {
  // Scripted although no case here should need it. A canonical form asked for by mistake would
  // then succeed and be reported by the count, not by an error elsewhere.
  Server->SetReplyFor("SNOMED_CANONICAL_FORM", SnomedCanonicalReply());
  struct Case {
    const char* text;
    const char* conceptID;
    const char* answer;
    bool canonical;  // a canonical form was asked of the server
  } cases[] = {
      // An ancestor: the is-a test alone.
      {"90006008", "22298006", "true", false},
      {"90006008", "404684003", "true", false},
      {"90006008:363698007=90001003", "22298006", "true", false},
      {"22298006", "90006008", "false", false},
      // A concept implies itself, refined or not, without a canonical form.
      {"90006008", "90006008", "true", false},
      {"90006008:363698007=90001003", "90006008", "true", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " implies " + c.conceptID);
    TRef<TSnomedUtterance> value = SnomedValue(c.text);
    // The server's counter runs on through all cases, so each case compares with the number noted
    // just before it.
    const int before = Server->Calls("SNOMED_CANONICAL_FORM");
    // The relation runs one way: 90006008 implies its ancestor 22298006, but not the reverse. A
    // refinement only narrows the left side, so the refined form still implies its own focus
    // concept.
    EXPECT_EQ(SnomedAnswer(value->_IMPLIES_(OCLNewString(c.conceptID))), c.answer);
    EXPECT_EQ(Server->Calls("SNOMED_CANONICAL_FORM") > before, c.canonical);
  }

  // Undefined operands: an undefined answer and no terminology query.
  TRef<TSnomedUtterance> value = SnomedValue("90006008");
  TRef<TSnomedUtterance> undefined = SnomedValue("90006008");
  // The value has a good parse, but an added exception makes it undefined, and that counts before
  // its content.
  undefined->AddException("no value");
  const int calls = Server->TotalCalls();
  // The null is given a type because a bare nullptr would fit both overloads of _IMPLIES_.
  EXPECT_EQ(SnomedAnswer(value->_IMPLIES_(TRef<IOCLString>())), "undefined");
  TRef<IOCLString> nullString = OCLNewString("404684003");
  // AddException is called on the implementing class, hence the cast from the interface. The
  // string still holds a valid code, so only the exception can make the answer undefined.
  dynamic_cast<TOCLAny*>(nullString.get())->AddException("none");
  EXPECT_EQ(SnomedAnswer(value->_IMPLIES_(nullString)), "undefined");
  EXPECT_EQ(SnomedAnswer(undefined->_IMPLIES_(OCLNewString("404684003"))), "undefined");
  EXPECT_EQ(Server->TotalCalls(), calls);

  ExpectRaises<EHL7FailedMethod>(
      [&] { SnomedValue("99999997")->_IMPLIES_(OCLNewString("404684003")); },
      "SNomed ID 99999997 not found");
  ExpectRaises<EHL7FailedMethod>(
      [&] { SnomedValue("90006008:363698007=90001003")->_IMPLIES_(OCLNewString("99999997")); },
      "SNomed ID 99999997 not found");
  // The same ID on both sides is no short cut. A concept that does not exist raises even when
  // asked whether it implies itself.
  ExpectRaises<EHL7FailedMethod>(
      [&] { SnomedValue("99999997")->_IMPLIES_(OCLNewString("99999997")); },
      "SNomed ID 99999997 not found");
}

TEST_F(SnomedExpressionTest, ImpliesExpression) {
  // The scripted row is the pair 363698007 = 123037004, the same refinement that the complex
  // expression in the sixth case asks for.
  Server->SetReplyFor("SNOMED_CANONICAL_FORM", SnomedCanonicalReply());
  struct Case {
    const char* text;
    const char* other;
    const char* answer;
    bool calls;      // any terminology query
    bool canonical;  // a canonical form among them
  } cases[] = {
      // Equal as CDs: true before any query.
      {"90006008", "90006008", "true", false, false},
      {"90006008:363698007=90001003", "90006008:363698007=90001003", "true", false, false},
      {"90006008", "22298006", "true", true, false},
      {"22298006", "90006008", "false", true, false},
      // Against a simple expression of its own focus concept: by canonical forms.
      {"90006008:363698007=90001003", "90006008", "true", true, true},
      // Against a complex expression: canonical forms at once.
      {"90006008:363698007=90001003", "22298006:363698007=123037004", "true", true, true},
      {"90005007", "90006008:363698007=90001003", "false", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " implies " + c.other);
    TRef<TSnomedUtterance> value = SnomedValue(c.text);
    TRef<ISnomedUtterance> other = SnomedIntf(c.other);
    // Two counters are noted, as an answer may take plain concept queries without a canonical
    // form: 90006008 against 22298006 needs only the is-a test.
    const int before = Server->TotalCalls();
    const int canonicalBefore = Server->Calls("SNOMED_CANONICAL_FORM");
    EXPECT_EQ(SnomedAnswer(value->_IMPLIES_(other)), c.answer);
    EXPECT_EQ(Server->TotalCalls() > before, c.calls);
    // This overload differs from the one for concept IDs. A refined expression against its bare
    // focus concept takes canonical forms here, while the same question by ID does without them.
    EXPECT_EQ(Server->Calls("SNOMED_CANONICAL_FORM") > canonicalBefore, c.canonical);
  }

  TRef<TSnomedUtterance> value = SnomedValue("90006008");
  TRef<TSnomedUtterance> undefined = SnomedValue("22298006");
  undefined->AddException("no value");
  const int calls = Server->TotalCalls();
  EXPECT_EQ(SnomedAnswer(value->_IMPLIES_(TRef<ISnomedUtterance>())), "undefined");
  // An undefined operand decides the answer on either side, before any comparison, and the call
  // count stays as it was.
  EXPECT_EQ(SnomedAnswer(value->_IMPLIES_(TRef<ISnomedUtterance>(undefined.get()))), "undefined");
  EXPECT_EQ(SnomedAnswer(undefined->_IMPLIES_(TRef<ISnomedUtterance>(value.get()))), "undefined");
  EXPECT_EQ(Server->TotalCalls(), calls);
}

// ---------------------------------------------------------------------------------------------
// The operator in a rule

// The package is registered here: GELLO start-up, which will call the registration, is not built
// yet. The front end has no context statement and no infix `implies` yet: the compiler below puts
// the expression class on the scope stack, as a context statement would, and the rule calls the
// operator's method by its rule name.
inline constexpr const char* kSnomedRuleYaccClass = "SnomedExpressionRuleYacc";

// Stands in for a context statement. With the expression class as context and on the scope stack,
// a rule can use Self or call a method such as implies without naming an object.
class TSnomedRuleYacc : public Gello_rev2a_norwYaccClass {
 public:
  using Gello_rev2a_norwYaccClass::Gello_rev2a_norwYaccClass;
  void Initialize() override {
    // The base sets itself up first, so the scope is pushed onto a parser that is ready for it.
    Gello_rev2a_norwYaccClass::Initialize();
    // The class exists only after the expression package has been registered, so the fixture's
    // set-up must run before any parser of this class is made.
    TRef<IRTTIClass> context = TSnomedUtterance::RegisteredClass();
    SetContextClass(context);
    PushScope(Supports<IRTTIScope>(context));
  }
};

class SnomedExpressionRuleTest : public SnomedExpressionTest {
 protected:
  void SetUp() override {
    SnomedExpressionTest::SetUp();
    // The order matters: the data types and the OCL registry come first, then the packages whose
    // classes build on them, then the GELLO front end, and last the parser class of this test.
    RegisterISO21090();
    CreateOCLRegistry();
    HL7_v2_VMR_V1::RegisterVMRPackage();
    RegisterSnomedExpressionPackage();
    RegisterGello();
    RegisterYaccClassOf<TSnomedRuleYacc>(kSnomedRuleYaccClass);
  }
  void TearDown() override {
    // The package is withdrawn before the registry it was entered in is released.
    UnregisterSnomedExpressionPackage();
    ReleaseOCLRegistry();
    SnomedExpressionTest::TearDown();
  }

  // Compiles the rule over an observation and runs it with `observation` as the context.
  TRef<IOCLAny> RunRule(const std::string& rule, const TRef<IOCLAny>& observation) {
    // The parser is put together from names, so registering the subclass under its own name is
    // enough to have it used. The grammar resources remain the ordinary ones.
    TRef<TParserBase> parser = TParserBase::CreateForParser(kGelloLexResource, kGelloYaccResource,
                                                            kGelloLexClass, kSnomedRuleYaccClass);
    auto* yacc = dynamic_cast<Gello_rev2a_norwYaccClass*>(parser->GetParser());
    TStringList messages;
    yacc->SetMessages(&messages);
    // Both checks are needed: the parse may run to its end and still have counted errors on the
    // way.
    const bool compiled = parser->Parse(rule) && yacc->ErrorCount() == 0;
    // The message list is a local declared after the parser and is destroyed before it. Clearing
    // the pointer keeps the parser from holding a list that is gone.
    yacc->SetMessages(nullptr);
    // An ASSERT cannot be used in a function that returns a value, so the failure is recorded with
    // the compiler's messages and the null returned below tells the caller to stop.
    EXPECT_TRUE(compiled) << messages.Text();
    if (!compiled) return nullptr;
    auto vm = MakeRef<TGelloVM>();
    vm->Load(yacc->Globals(), true);
    return vm->Execute(observation);
  }
};

// The rule runs over an observation's code.
TEST_F(SnomedExpressionRuleTest, ImpliesInACompiledRule) {
  ASSERT_TRUE(TSnomedUtterance::RegisteredClass());
  auto observation = MakeRef<HL7_v2_VMR_V1::TObservation>();
  // An expression has a CD view, so it can be stored where an observation keeps its code. The rule
  // later gets this object as its context, not the observation itself.
  observation->SetobservationCode(TRef<ICD>(SnomedValue("90006008").get()));
  struct Case {
    const char* rule;
    const char* answer;
  } cases[] = {
      {"Self.implies('404684003')", "true"},
      {"implies('22298006')", "true"},
      {"Self.implies('90008009')", "false"},
      {"Self.preferred_name()", "Test acute heart attack"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    TRef<IOCLAny> result = RunRule(c.rule, TRef<IOCLAny>(observation->GetobservationCode().get()));
    EXPECT_TRUE(result);
    // Skips the rest of this case only, so a rule that fails to compile does not keep the others
    // from running.
    if (!result) continue;
    TRef<IOCLBoolean> answer = Supports<IOCLBoolean>(result);
    // A Boolean result is turned into a word and anything else is read as text, so one table
    // serves both implies and preferred_name.
    EXPECT_EQ(answer ? SnomedAnswer(answer) : result->GetasString(), c.answer);
  }
}

}  // namespace halyard
