// An archetype's GELLO rules run over a form: the hand-made archetype data/rules_archetype.xml
// (a group with two integer elements; isVisible, isCalculated and isValid rules) and a form tree
// of the virtual medical record's archetype observations. Languages, versions, the three-valued
// answers, the rule's node identity, the shared template and the debugger hand-over.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ArchetypeRuleSupport.h"
#include "archetype/ArchetypeConstraint.h"
#include "archetype/ArchetypeDefinition.h"
#include "archetype/ArchetypeGroups.h"
#include "archetype/ArchetypeSections.h"
#include "core/StringList.h"
#include "gello/GelloCompileCache.h"
#include "gello/GelloDebugHandOver.h"
#include "gello/GelloExceptions.h"
#include "ocl/IOCLTupleGen.h"
#include "ocl/ebOCLNumbers.h"
#include "ocl/ebOCLString.h"
#include "rtti/model/RttiPackageManagers.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

using namespace ruletest;

constexpr const char* kRulesArchetype = "openEHR-EHR-OBSERVATION.rules.v1";
// Goes before the body of each rule that Rule() builds. The import is the archetype's id with its
// hyphens and dots written as underscores, so this line and the id above have to change together.
constexpr const char* kRulesImports = "imports openEHR_EHR_OBSERVATION_rules_v1\ncontext ArchetypeRoot\n";

// Folds the type name and the value into one string, so a single comparison checks both: the
// integer ten reads "Integer 10". A null reference reads "null" with no type name, which is how a
// rule that gave no answer is told from one that did.
std::string Describe(const TRef<IOCLAny>& value) {
  if (!value) return "null";
  TRef<IRTTIClass> type = value->GetInstanceType();
  return (type ? type->GetName() : std::string("?")) + " " + value->GetasString();
}

// A rule's answer with a message and a validity.
class TFakeValidationResult : public TOCLAny, public virtual IValidationResult {
 public:
  TFakeValidationResult(std::string message, TRTTIExtendedBoolean validity) : FMessage(std::move(message)), FValidity(validity) {}
  TRef<IOCLString> GetMessage() override { return TRef<IOCLString>(OCLNewString(FMessage).get()); }
  TRef<IOCLBoolean> GetValidity() override {
    // A validity that is neither true nor false ends as the unknown Boolean, so the answer keeps
    // all three states.
    return FValidity == rtti_true ? OCLBooleanTrue() : FValidity == rtti_false ? OCLBooleanFalse() : OCLBooleanUnknown();
  }

 private:
  std::string FMessage;
  TRTTIExtendedBoolean FValidity;
};

// Loads the archetype afresh for each test. Archetype, Count and Score are plain pointers into
// what Document holds, so they are usable only while Document is.
class ArchetypeRulesTest : public ArchetypeRuleTest {
 protected:
  void SetUp() override {
    // The base comes first: it registers the data types, the OCL classes and the record package,
    // which the rules need when they run.
    ArchetypeRuleTest::SetUp();
    Document = TArchetypeCollection::Create();
    Document->LoadFromFile(ArchetypeFixture("rules_archetype.xml"));
    Archetype = Document->GetArchetype(0);
    // The casts fix the shape the data file must have: the root's first item is a group, and that
    // group's first two items are data elements.
    TDataGroup& group = *dynamic_cast<TDataGroup*>(Archetype->Definition().RootNode()->DataItem(0));
    Count = dynamic_cast<TDataElement*>(group.DataItem(0));
    Score = dynamic_cast<TDataElement*>(group.DataItem(1));
  }
  void TearDown() override {
    // The handlers registered by the tests capture locals by reference, and those are gone by now.
    // Clearing the handler here keeps a later test from calling into them.
    RegisterGelloDebugHandler(nullptr);
    Archetype = nullptr;
    // The document is let go before the base unregisters the record package and releases the class
    // registry.
    Document = nullptr;
    ArchetypeRuleTest::TearDown();
  }

  // The form: the group "1" with the count "1.1" and the score "1.2" (no value).
  TRef<TRuleFormNode> Form(std::int64_t count) {
    // Add() numbers a child from the children already there, so the order of the two calls is what
    // makes the count "1.1" and the score "1.2". Children point back to their parent with a plain
    // pointer, so the caller has to hold the returned form while its nodes are in use.
    auto form = MakeRef<TRuleFormNode>("1", std::nullopt);
    form->Add(count);
    form->Add(std::nullopt);
    return form;
  }
  // Builds a rule that knows its document and archetype but belongs to no item. Nothing is checked
  // here: a bad version or an unparsable body shows only when the rule is executed.
  std::unique_ptr<TConstraint> Rule(const std::string& language, const std::string& body,
                                    const std::string& version = "") {
    auto rule = std::make_unique<TConstraint>(Document.get(), Archetype);
    rule->SetLanguage(language);
    rule->SetVersion(version);
    rule->SetSourceText(kRulesImports + body);
    return rule;
  }

  TRef<IArchetypeCollection> Document;
  TArchetype* Archetype = nullptr;
  // The element at0001; its isVisible rule is the one the tests run.
  TDataElement* Count = nullptr;
  // The element at0002, whose isValid and isCalculated rules are run. Its node in the form has no
  // value of its own.
  TDataElement* Score = nullptr;
};

TEST_F(ArchetypeRulesTest, VisibleCalculatedAndValidOverAForm) {
  struct TCase {
    std::int64_t Count;
    TRTTIExtendedBoolean Visible;
    std::string Calculated;
  };
  // The calculated answer is twice the count: 5 gives 10 and 2 gives 4. The two counts also fall
  // on either side of the visibility rule, so both of its answers are seen.
  for (const TCase& c : {TCase{5, rtti_true, "Integer 10"}, TCase{2, rtti_false, "Integer 4"}}) {
    SCOPED_TRACE(c.Count);
    TRef<TRuleFormNode> form = Form(c.Count);
    TRef<IOCLAny> root = form->Observation();
    // Starts with text in it, so the empty message expected below proves that ExecuteBool clears
    // it and does not merely leave it alone.
    std::string message = "stale";
    // isVisible reads the leaf's own value; isCalculated walks the template by the items' names.
    EXPECT_EQ(Count->isVisible().ExecuteBool(root, form->Children[0]->Observation(), nullptr, message, 0), c.Visible);
    EXPECT_EQ(message, "");
    // The leaf goes in as the third argument here and the second is null. The score's leaf is
    // empty, so the number can only have come from the count, reached through the root.
    EXPECT_EQ(Describe(Score->isCalculated().Execute(root, nullptr, form->Children[1]->Observation(), 0)), c.Calculated);
    // isValid sees the archetype and the leaf's parent.
    EXPECT_EQ(Score->isValid().ExecuteBool(root, form->Children[1]->Observation(), nullptr, message, 0), rtti_true);
    // An integer is no Boolean: unknown, and no message.
    message = "stale";
    // The same rule answered an integer to Execute above; asked for a Boolean, it gives unknown
    // and does not raise.
    EXPECT_EQ(Score->isCalculated().ExecuteBool(root, form->Children[1]->Observation(), nullptr, message, 0),
              rtti_unknown);
    EXPECT_EQ(message, "");
  }
}

TEST_F(ArchetypeRulesTest, ValidationResultsGiveTheirValidityAndMessage) {
  // The debugger hands back whatever the program answered; here a validation result.
  TRef<IOCLAny> answer;
  // The handler captures the variable, not its value, so assigning a new answer before each call
  // decides what that call gets back.
  RegisterGelloDebugHandler([&](TStringList&, const TRef<IOCLAny>&, const TRef<IRTTIGlobals>&, const std::string&,
                                bool) { return answer; });
  // Sends the archetype's rules to the handler. Without this the isValid rule itself would be run
  // and the prepared answers never used.
  Archetype->SetDebugging(true);
  TRef<TRuleFormNode> form = Form(1);
  for (TRTTIExtendedBoolean validity : {rtti_false, rtti_true, rtti_unknown}) {
    SCOPED_TRACE(static_cast<int>(validity));
    answer = TRef<IOCLAny>(MakeRef<TFakeValidationResult>("count too low", validity).get());
    std::string message;
    // The message is handed over for all three validities, so a true or unknown result does not
    // suppress it.
    EXPECT_EQ(Score->isValid().ExecuteBool(form->Observation(), nullptr, nullptr, message, 0), validity);
    EXPECT_EQ(message, "count too low");
  }
  // No answer at all counts as unknown, and the message left from before is cleared.
  answer = nullptr;
  std::string message = "stale";
  EXPECT_EQ(Score->isValid().ExecuteBool(form->Observation(), nullptr, nullptr, message, 0), rtti_unknown);
  EXPECT_EQ(message, "");
}

TEST_F(ArchetypeRulesTest, LanguagesAndVersions) {
  TRef<TRuleFormNode> form = Form(1);
  struct TCase {
    const char* Language;
    const char* Version;
    const char* Expected;
  };
  // Language and version are both matched without regard to case, and an empty version is
  // accepted. Another language or none gives null without an error, and the last case shows that a
  // known version does not make up for a missing language.
  const std::vector<TCase> cases = {
      {"GELLO", "", "Integer 2"},
      {"gello", "gello_version_1_0", "Integer 2"},
      {"Gello", "GELLO_VERSION_0_9", "Integer 2"},
      {"ocl", "", "null"},
      {"", "gello_version_2_0", "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Language);
    auto rule = Rule(c.Language, "1 + 1", c.Version);
    EXPECT_EQ(Describe(rule->Execute(form->Observation(), nullptr, nullptr, 0)), c.Expected);
  }
  // Rule() sets the version outside the expectation, so the error is shown to come from Execute
  // and not from SetVersion.
  auto bad = Rule("gello", "1 + 1", "gello_version_9_9");
  ExpectRaises<EQDException>([&] { bad->Execute(form->Observation(), nullptr, nullptr, 0); },
                             "Bad Gello Version \"gello_version_9_9\"");
  // The version is checked before the program: a program that does not compile still reports it.
  auto broken = Rule("gello", "1 +", "nine");
  ExpectRaises<EQDException>([&] { broken->Execute(form->Observation(), nullptr, nullptr, 0); },
                             "Bad Gello Version \"nine\"");
  // The same broken body with an empty version gets past the version check, and now the parser's
  // own error comes out.
  auto unparsable = Rule("gello", "1 +");
  EXPECT_THROW(unparsable->Execute(form->Observation(), nullptr, nullptr, 0), EGelloParser);
}

TEST_F(ArchetypeRulesTest, RulesThatDoNotRunNeedNothing) {
  // With no record access the archetype's globals cannot be made: these never ask for them.
  SetArchetypeRecordAccess({});
  // Has a language but no source text, the other way besides a foreign language for a rule not to
  // run.
  TConstraint empty(Document.get(), Archetype);
  empty.SetLanguage("gello");
  auto ocl = Rule("ocl", "true");
  std::string message = "stale";
  EXPECT_FALSE(empty.Execute(nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(ocl->ExecuteBool(nullptr, nullptr, nullptr, message, 0), rtti_unknown);
  EXPECT_EQ(message, "");
  // The counterpart: a rule that does run asks for the globals and fails. This shows that the null
  // and unknown answers above came without asking for them.
  auto runs = Rule("gello", "true");
  ExpectRaises<EQDException>([&] { runs->Execute(nullptr, nullptr, nullptr, 0); }, kRecordAccessMissing);
}

TEST_F(ArchetypeRulesTest, RulesOfOneFormShareOneTemplate) {
  TRef<TRuleFormNode> form = Form(3);
  // One root is made and passed to each run, because Observation() creates a panel observation
  // anew on every call.
  TRef<IOCLAny> root = form->Observation();
  // Answers the template node itself, so comparing pointers tells whether two runs used the same
  // template.
  auto first = Rule("gello", "template.Rules");
  auto second = Rule("gello", "template.Rules.Count.asInteger() + 0\n");
  // Holding this reference keeps the node alive, so a template built later cannot turn up at the
  // same address and spoil the last comparison.
  TRef<IOCLAny> built = first->Execute(root, nullptr, nullptr, 0);
  ASSERT_TRUE(built);
  EXPECT_EQ(Describe(second->Execute(root, nullptr, nullptr, 0)), "Integer 3");
  EXPECT_EQ(first->Execute(root, nullptr, nullptr, 0).get(), built.get());
  // A new form is another key; after it the first form's template is built again.
  EXPECT_EQ(Describe(second->Execute(Form(8)->Observation(), nullptr, nullptr, 0)), "Integer 8");
  EXPECT_NE(first->Execute(root, nullptr, nullptr, 0).get(), built.get());
}

TEST_F(ArchetypeRulesTest, NodeIDNamesTheOwningItemAndHook) {
  const std::string id = kRulesArchetype;
  struct TCase {
    const char* Name;
    const TConstraint* Rule;
    std::string Expected;
  };
  // Declared before the table because the table keeps only pointers to the rules.
  TConstraint loose(Document.get(), Archetype);
  // The id is the archetype's id, a colon, the item's code, an at sign and the hook's name, as in
  // at0002@isValid. A rule that belongs to no item stops after the colon.
  const std::vector<TCase> cases = {
      {"isVisible", &Count->isVisible(), id + ":at0001@isVisible"},
      {"isValid", &Score->isValid(), id + ":at0002@isValid"},
      {"isCalculated", &Score->isCalculated(), id + ":at0002@isCalculated"},
      {"OnInitialize, not valid", &Score->OnInitialize(), id + ":at0002@OnInitialize"},
      {"OnCalcReferenceRange", &Count->OnCalcReferenceRange(), id + ":at0001@OnCalcReferenceRange"},
      {"the group's own", &Archetype->Definition().RootNode()->DataItem(0)->isVisible(), id + ":at0000@isVisible"},
      {"the presentation's Cumulative", &Archetype->Presentation().Cumulative(), id + ":"},
      {"a rule of no item", &loose, id + ":"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Rule->NodeID(), c.Expected) << c.Name;
}

TEST_F(ArchetypeRulesTest, DebuggingHandsTheRuleToTheDevelopmentEnvironment) {
  TRef<TRuleFormNode> form = Form(6);
  Archetype->SetDebugging(true);
  Archetype->SetReadOnly(true);
  // No handler is registered yet, so this has to come before the registration below: debugging
  // without a handler is an error, not a silent normal run.
  ExpectRaises<Exception>([&] { Count->isVisible().Execute(form->Observation(), nullptr, nullptr, 0); },
                          "No Gello IDE registered");

  // What the handler receives is kept in locals and checked after the call.
  std::string seenContext;
  std::string seenSource;
  bool seenReadOnly = false;
  TRef<IRTTIGlobals> seenGlobals;
  TRef<IOCLAny> seenRoot;
  RegisterGelloDebugHandler([&](TStringList& source, const TRef<IOCLAny>& context, const TRef<IRTTIGlobals>& globals,
                                const std::string& contextID, bool readOnly) {
    seenSource = source.Text();
    seenRoot = context;
    seenGlobals = globals;
    seenContext = contextID;
    seenReadOnly = readOnly;
    // A visibility rule would not answer 7, so getting it back from Execute shows that the
    // handler's answer replaces a run of the rule.
    return TRef<IOCLAny>(MakeRef<TOCLInteger>(7).get());
  });
  EXPECT_EQ(Describe(Count->isVisible().Execute(form->Observation(), nullptr, nullptr, 0)), "Integer 7");
  EXPECT_EQ(seenContext, std::string(kRulesArchetype) + ":at0001@isVisible");
  EXPECT_TRUE(seenReadOnly);
  // The cast brings both sides to the same interface before the pointers are compared; under
  // multiple inheritance two interfaces of one object can have different addresses.
  EXPECT_EQ(seenGlobals.get(), static_cast<IRTTIGlobals*>(Archetype->ArchetypeGlobals().get()));
  EXPECT_EQ(seenSource, Count->isVisible().SourceText());
  ASSERT_TRUE(seenRoot);
  // The context handed over is an instance of the archetype's root class, not the form's
  // observation that was passed to Execute.
  EXPECT_EQ(seenRoot->GetInstanceType()->GetName(), kArchetypeRootClass);
}

TEST_F(ArchetypeRulesTest, ResetGelloMakesTheGlobalsAndCacheAgain) {
  // Both references are held to the end, so the old objects stay alive and a new one cannot reuse
  // their address. Without that the comparisons after the reset could fail by chance.
  TRef<IArchetypeGlobals> globals = Archetype->ArchetypeGlobals();
  TRef<IGelloParserCache> cache = Archetype->GelloParserCache();
  EXPECT_EQ(Archetype->ArchetypeGlobals().get(), globals.get());
  EXPECT_EQ(Archetype->GelloParserCache().get(), cache.get());
  // Bounded by the archetype's rules (three) and the presentation's.
  auto* hashed = dynamic_cast<TGelloParserHashedCache*>(cache.get());
  ASSERT_TRUE(hashed);
  // Three rules in the data file and the presentation's cumulative rule make four; adding a rule
  // to the file changes this number.
  EXPECT_EQ(hashed->GetMaxEntries(), 4u);
  Archetype->ResetGello();
  EXPECT_NE(Archetype->ArchetypeGlobals().get(), globals.get());
  EXPECT_NE(Archetype->GelloParserCache().get(), cache.get());
}

}  // namespace
}  // namespace halyard
