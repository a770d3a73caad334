// The compiler's scopes: name searches over the scope and `with` stacks, collection classes and
// their compatibility, the set-up of every compilation and package import.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "gello/ebGellov2Parser.h"
#include "parsers/SSTables.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIElement.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/model/RttiGlobals.h"
#include "rtti/model/RttiPackage.h"
#include "rtti/model/RttiPackageManagers.h"
#include "support/ScopedFolder.h"

namespace halyard {
namespace {

// Serves package sources from a table and model-interchange files from one folder; records saves.
class TTablePackageManager : public TBasePackageManager {
 public:
  // Package texts by package name. A test adds an entry here before it asks for an import from
  // source.
  std::map<std::string, std::string> Sources;
  // Empty unless a test sets it, and while it is empty FindFile finds nothing. Tests that need
  // files point it at a ScopedFolder.
  std::string Folder;
  // One entry per save, made of the package name, a space and the file name. Nothing here empties
  // it between parses, so a test that checks for no further saves clears it first.
  std::vector<std::string> Saved;

  // An unknown name gives an empty text and an empty file name. A known one gets a made-up file
  // name: "helpers" becomes "helpers.gello", which is the name that then appears in the messages
  // of its compilation.
  std::string GetPackageSource(const std::string& name, std::string& fileName, bool) override {
    auto it = Sources.find(name);
    fileName = it == Sources.end() ? std::string() : name + ".gello";
    return it == Sources.end() ? std::string() : it->second;
  }
  // The extension is appended exactly as passed, so it must bring its own dot. Once Folder is set,
  // fileName is written even if no such file exists, so only the returned value tells whether it
  // was found.
  bool FindFile(const std::string& name, const std::string& extensions, std::string& fileName) override {
    if (Folder.empty()) return false;
    fileName = Folder + "/" + name + extensions;
    return std::filesystem::is_regular_file(fileName);
  }
  // Notes the save instead of writing a file, so tests can compare what would be saved and leave
  // nothing on disk.
  void SavePackage(const TRef<IRTTIPackage>& package, const std::string& fileName) override {
    Saved.push_back(package->GetName() + " " + fileName);
  }
};

// Each test gets its own parser, package manager, message list and globals, so packages and
// classes registered by one test can't be found by the next.
class GelloScopes : public ::testing::Test {
 protected:
  void SetUp() override {
    // The manager, the message list and the globals must be in place before the first parse, since
    // a parse sets up its scopes from them.
    Manager = MakeRef<TTablePackageManager>();
    Yacc()->SetPackageManager(Manager);
    Yacc()->SetMessages(&Messages);
    // Globals of their own: the OCL registry another test left behind has typed collections.
    Yacc()->SetBaseGlobals(TRef<IRTTIGlobals>(TRTTIGlobals::Create("System Packages").get()));
    // This parse is what fills the scope stack. Without it the tests would have no main package to
    // add classes to before their own first parse.
    ASSERT_TRUE(Parser->Parse("1"));
  }
  // Goes through Parser on each call, so it must not be called once a test has set Parser to null.
  Gello_rev2a_norwYaccClass* Yacc() { return Parser->GetGelloYacc(); }
  // The class goes into the main package of the latest parse. Another Parse starts a new one, so
  // classes made here must be added again if a test needs them after that.
  TRef<TRTTIClass> NewClass(const std::string& name, const TRef<IRTTIClass>& ancestor = nullptr) {
    auto cls = MakeRef<TRTTIClass>(name, ancestor);
    Yacc()->MainScope()->AddMember(cls);
    return cls;
  }
  // The type may stay null: a search by name and interface needs only the name. Tests of the with
  // stack give types to the stacked properties, because there the type is what gets searched.
  static TRef<TRTTIProperty> AddProperty(const TRef<IRTTIScope>& scope, const std::string& name,
                                         const TRef<IRTTIClass>& type = nullptr) {
    auto prop = MakeRef<TRTTIProperty>(name, type);
    scope->AddMember(prop);
    return prop;
  }

  TRef<IGellov2Parser> Parser = CreateGelloParser();
  TRef<TTablePackageManager> Manager;
  TStringList Messages;
};

TEST_F(GelloScopes, SetUpStacksGlobalsOverMainPackage) {
  Gello_rev2a_norwYaccClass* y = Yacc();
  // Two entries: the globals at the bottom and the main package above them. Later counts and
  // searches build on this start.
  ASSERT_EQ(y->ScopeStack()->GetCount(), 2);
  EXPECT_EQ(y->Globals()->GetName(), "Application");
  // Both sides are cast to the same base because pointers to different interfaces of one object
  // may differ in value. The same cast is used wherever these tests compare identity across
  // interfaces.
  EXPECT_EQ(static_cast<IRTTIElement*>(y->TopScope().get()), static_cast<IRTTIElement*>(y->MainScope().get()));
  EXPECT_EQ(y->PackageScope(), y->MainScope());
  EXPECT_TRUE(y->WithStack()->Empty());
  EXPECT_EQ(y->withstack_top(), nullptr);
  // A second parse starts afresh.
  y->PushScope(NewClass("Extra"));
  ASSERT_TRUE(Parser->Parse("2"));
  // The push above is left without a PopScope on purpose. The stack held three scopes then, and
  // the new parse must bring it back to two rather than add to what was left.
  EXPECT_EQ(y->ScopeStack()->GetCount(), 2);
  TRef<IRTTIScope> container;
  EXPECT_EQ(y->SearchScopeStack("Extra", InterfaceIdOf<IRTTIClass>(), container), nullptr);
}

// The search runs from the top of the stack down. "age" is in both the main package and Patient,
// so the answer changes from the first to the second when Patient is pushed, and back when it is
// popped.
TEST_F(GelloScopes, ContextMemberHidesMainPackageMember) {
  Gello_rev2a_norwYaccClass* y = Yacc();
  TRef<TRTTIClass> base = NewClass("Base");
  TRef<TRTTIClass> context = NewClass("Patient", base);
  TRef<TRTTIProperty> inMain = AddProperty(y->MainScope(), "age");
  TRef<TRTTIProperty> inContext = AddProperty(context, "age");
  TRef<TRTTIProperty> inBase = AddProperty(base, "name");
  TRef<IRTTIScope> container;
  EXPECT_EQ(y->SearchScopeStack("age", InterfaceIdOf<IRTTIProperty>(), container).get(),
            static_cast<IRTTIElement*>(inMain.get()));
  EXPECT_EQ(static_cast<IRTTIElement*>(container.get()), static_cast<IRTTIElement*>(y->MainScope().get()));
  y->PushScope(context);
  EXPECT_EQ(y->SearchScopeStack("age", InterfaceIdOf<IRTTIProperty>(), container).get(),
            static_cast<IRTTIElement*>(inContext.get()));
  EXPECT_EQ(static_cast<IRTTIElement*>(container.get()), static_cast<IRTTIElement*>(context.get()));
  // An inherited member: the container is the ancestor that holds it.
  EXPECT_EQ(y->SearchScopeStack("name", InterfaceIdOf<IRTTIProperty>(), container).get(),
            static_cast<IRTTIElement*>(inBase.get()));
  EXPECT_EQ(static_cast<IRTTIElement*>(container.get()), static_cast<IRTTIElement*>(base.get()));
  // The wrong interface or an unknown name finds nothing.
  EXPECT_EQ(y->SearchScopeStack("age", InterfaceIdOf<IRTTIClass>(), container), nullptr);
  // The container still held Base from the search for "name", so null here shows that a failed
  // search resets it. Callers can reuse one variable without mistaking an old container for a new
  // one.
  EXPECT_EQ(container, nullptr);
  EXPECT_EQ(y->SearchScopeStack("nobody", InterfaceIdOf<IRTTIElement>(), container), nullptr);
  y->PopScope();
  EXPECT_EQ(y->SearchScopeStack("age", InterfaceIdOf<IRTTIProperty>(), container).get(),
            static_cast<IRTTIElement*>(inMain.get()));
}

// A helper is a plain member of the main package whose name carries its class, as in "Base.score".
// A search for "score" on Derived finds no "Derived.score", moves up to the ancestor and finds
// "Base.score".
TEST_F(GelloScopes, HelperUnderAnAncestorIsFoundForTheDerivedClass) {
  Gello_rev2a_norwYaccClass* y = Yacc();
  TRef<TRTTIClass> base = NewClass("Base");
  TRef<TRTTIClass> derived = NewClass("Derived", base);
  TRef<TRTTIProperty> helper = AddProperty(y->MainScope(), "Base.score");
  TRef<TRTTIProperty> own = AddProperty(y->MainScope(), "Derived.label");
  TRef<IRTTIScope> container;
  EXPECT_EQ(y->SearchHelperScopeStack(derived, "score", InterfaceIdOf<IRTTIProperty>(), container).get(),
            static_cast<IRTTIElement*>(helper.get()));
  // The container is the class the helper is written for, not the main package that actually holds
  // the property.
  EXPECT_EQ(static_cast<IRTTIElement*>(container.get()), static_cast<IRTTIElement*>(base.get()));
  EXPECT_EQ(y->SearchHelperScopeStack(derived, "label", InterfaceIdOf<IRTTIProperty>(), container).get(),
            static_cast<IRTTIElement*>(own.get()));
  EXPECT_EQ(static_cast<IRTTIElement*>(container.get()), static_cast<IRTTIElement*>(derived.get()));
  // The search climbs to ancestors but doesn't descend: "Derived.label" is invisible from Base.
  EXPECT_EQ(y->SearchHelperScopeStack(base, "label", InterfaceIdOf<IRTTIProperty>(), container), nullptr);
  EXPECT_EQ(container, nullptr);
  // Without a class: the classes on the scope stack, top down.
  EXPECT_EQ(y->SearchHelperScopeStack(nullptr, "score", InterfaceIdOf<IRTTIProperty>(), container), nullptr);
  // Before this push the stack held only the globals and the main package, so the search without a
  // class had no class to start from. With Derived on it, the search climbs to Base as before.
  y->PushScope(derived);
  EXPECT_EQ(y->SearchHelperScopeStack(nullptr, "score", InterfaceIdOf<IRTTIProperty>(), container).get(),
            static_cast<IRTTIElement*>(helper.get()));
  EXPECT_EQ(static_cast<IRTTIElement*>(container.get()), static_cast<IRTTIElement*>(base.get()));
}

// The with stack holds properties, and a search looks for the member in each property's type. What
// it returns is the stacked property, not the member: "name" is found in Person, but the answer is
// p or q.
TEST_F(GelloScopes, FindWithStackAnswersTheInnermostPropertyWithTheMember) {
  Gello_rev2a_norwYaccClass* y = Yacc();
  TRef<TRTTIClass> person = NewClass("Person");
  AddProperty(person, "name");
  TRef<TRTTIClass> place = NewClass("Place");
  TRef<IRTTIProperty> outer = MakeRef<TRTTIProperty>("p", person);
  TRef<IRTTIProperty> middle = MakeRef<TRTTIProperty>("where", place);
  TRef<IRTTIProperty> inner = MakeRef<TRTTIProperty>("q", person);
  y->push_withstack(outer);
  y->push_withstack(middle);
  // The top entry is of type Place, which has no "name", so the search passes over it to p. The
  // next check shows that searching leaves the stack as it was.
  EXPECT_EQ(y->find_withstack("name", InterfaceIdOf<IRTTIProperty>()), outer);
  EXPECT_EQ(y->withstack_top(), middle);
  y->push_withstack(inner);
  EXPECT_EQ(y->find_withstack("name", InterfaceIdOf<IRTTIProperty>()), inner);
  // Person does have "name", but as a property, so asking for a class finds nothing.
  EXPECT_EQ(y->find_withstack("name", InterfaceIdOf<IRTTIClass>()), nullptr);
  EXPECT_EQ(y->find_withstack("street", InterfaceIdOf<IRTTIProperty>()), nullptr);
  // Only q is removed, so the same search falls back to p, which has the same type.
  y->pop_withstack();
  EXPECT_EQ(y->find_withstack("name", InterfaceIdOf<IRTTIProperty>()), outer);
}

// Nested collection operations push their element type again and again, and their iterators
// share it: a scope or a type held many times answers a search as once, and the first match from
// the top is still the one found.
TEST_F(GelloScopes, RepeatedScopesAnswerAsOnce) {
  Gello_rev2a_norwYaccClass* y = Yacc();
  TRef<TRTTIClass> element = NewClass("Element");
  TRef<TRTTIClass> other = NewClass("Other");
  TRef<TRTTIProperty> inMain = AddProperty(y->MainScope(), "age");
  TRef<TRTTIProperty> inOther = AddProperty(other, "size");
  TRef<TRTTIProperty> inElement = AddProperty(element, "value");
  TRef<TRTTIClass> place = NewClass("Place");
  TRef<IRTTIProperty> outer = MakeRef<TRTTIProperty>("outer", place);
  // "size" is given to Place as well as to Other. The scope stack and the with stack must
  // therefore give different answers for one name: the property in Other from the first, and the
  // stacked property outer from the second.
  AddProperty(place, "size");
  y->push_withstack(outer);
  y->PushScope(other);
  // Afterwards the scope stack has 3003 entries: globals, main package, Other and 3000 times
  // Element. The with stack has 3001: outer, then it0 to it2999. A search for "age" has to get
  // past the repeats to reach the main package.
  for (int i = 0; i < 3000; ++i) {
    y->PushScope(element);
    y->push_withstack(MakeRef<TRTTIProperty>("it" + std::to_string(i), element));
  }
  TRef<IRTTIScope> container;
  EXPECT_EQ(y->SearchScopeStack("age", InterfaceIdOf<IRTTIProperty>(), container).get(),
            static_cast<IRTTIElement*>(inMain.get()));
  EXPECT_EQ(static_cast<IRTTIElement*>(container.get()), static_cast<IRTTIElement*>(y->MainScope().get()));
  EXPECT_EQ(y->SearchScopeStack("size", InterfaceIdOf<IRTTIProperty>(), container).get(),
            static_cast<IRTTIElement*>(inOther.get()));
  EXPECT_EQ(y->SearchScopeStack("value", InterfaceIdOf<IRTTIProperty>(), container).get(),
            static_cast<IRTTIElement*>(inElement.get()));
  EXPECT_EQ(y->SearchScopeStack("nobody", InterfaceIdOf<IRTTIElement>(), container), nullptr);
  // The innermost iterator whose type has the member; below the repeated type, the outer one.
  EXPECT_EQ(y->find_withstack("value", InterfaceIdOf<IRTTIProperty>())->GetName(), "it2999");
  EXPECT_EQ(y->find_withstack("size", InterfaceIdOf<IRTTIProperty>()), outer);
  // A different scope above the repeats is asked before them.
  TRef<TRTTIClass> shadow = NewClass("Shadow");
  TRef<TRTTIProperty> inShadow = AddProperty(shadow, "age");
  y->PushScope(shadow);
  // The same search answered with the main package's "age" before the push, so an answer
  // remembered from then would be wrong now.
  EXPECT_EQ(y->SearchScopeStack("age", InterfaceIdOf<IRTTIProperty>(), container).get(),
            static_cast<IRTTIElement*>(inShadow.get()));
}

TEST_F(GelloScopes, CollectionClassesAreMadeOnceAndMatchByElementType) {
  Gello_rev2a_norwYaccClass* y = Yacc();
  TRef<IRTTIGlobals> g = y->Globals();
  ASSERT_EQ(g->Get_Sequence()->GetName(), "Sequence(T)");
  TRef<IRTTIClass> ints = y->NewCollection(g->Get_Sequence(), g->Get_Integer());
  EXPECT_EQ(ints->GetName(), "Sequence(Integer)");
  EXPECT_EQ(ints->GetAncestor(), g->Get_Sequence());
  EXPECT_EQ(ints->GetImmediateElementType(), g->Get_Integer());
  EXPECT_TRUE(ints->GetResolved());
  EXPECT_EQ(ints->GetInstanceIntf(), g->Get_Sequence()->GetInstanceIntf());
  // The same base and element type must give the very same class object, not an equal copy.
  EXPECT_EQ(y->NewCollection(g->Get_Sequence(), g->Get_Integer()), ints);
  // The base's own element type is dropped from the name.
  EXPECT_EQ(y->NewCollection(ints, g->Get_String())->GetName(), "Sequence(String)");
  TRef<IRTTIClass> strings = y->NewCollection(g->Get_Sequence(), g->Get_String());
  TRef<IRTTIClass> intSet = y->NewCollection(g->Get_Set(), g->Get_Integer());
  // Direction matters: formal is what is expected and actual is what is supplied. T takes a plain
  // type or a collection, and the generic Sequence takes a sequence of either element type.
  // Sequence(Integer) refuses Sequence(String), and a set doesn't pass for a sequence.
  struct {
    TRef<IRTTIClass> formal, actual;
    bool compatible;
  } cases[] = {
      {g->Get_T(), g->Get_String(), true},      {g->Get_T(), ints, true},
      {g->Get_Sequence(), ints, true},          {g->Get_Sequence(), strings, true},
      {ints, ints, true},                       {ints, strings, false},
      {g->Get_Sequence(), intSet, false},       {g->Get_Real(), g->Get_Integer(), true},
      {g->Get_Integer(), g->Get_String(), false},
  };
  for (auto& c : cases)
    EXPECT_EQ(y->IsClassCompatible(c.formal, c.actual), c.compatible)
        << c.formal->GetName() << " <- " << c.actual->GetName();
}

TEST_F(GelloScopes, DefaultModelNameAndOptions) {
  Gello_rev2a_norwYaccClass* y = Yacc();
  TRef<IRTTIPackage> model = MakeRef<TRTTIPackage>("m");
  // The name comes before the model, because a change of name drops the model. Setting the same
  // name again keeps it, while "M.model" differs only in case and still counts as a change.
  y->SetDefaultModelName("m.model");
  y->SetDefaultModel(model);
  y->SetDefaultModelName("m.model");
  EXPECT_EQ(y->DefaultModel(), model);
  y->SetDefaultModelName("M.model");
  EXPECT_EQ(y->DefaultModel(), nullptr);
  EXPECT_EQ(y->PackageQualifiedName("x"), y->MainScope()->GetName() + "::x");
  // Every set-up leaves the hint at plain names.
  EXPECT_EQ(y->HintKind(), HintKinds(kindVars));
  EXPECT_EQ(y->HintScope(), nullptr);
  y->SetHint(y->MainScope(), y->Globals()->Get_String(), HintKinds(kindTypes) | HintKinds(kindPackages));
  EXPECT_EQ(y->HintClass(), y->Globals()->Get_String());
  EXPECT_EQ(y->HintKind(), HintKinds(kindTypes) | HintKinds(kindPackages));
  // Productions print by their symbol names; a token prints as nothing.
  auto node = MakeRef<TGelloTreeElement>();
  auto child = MakeRef<TGelloTreeElement>();
  auto token = MakeRef<TGelloTreeElement>();
  node->SetSymbol(grammar::kFirstNonterminal);
  child->SetSymbol(grammar::kFirstNonterminal + 1);
  token->SetSymbol(60);
  node->AddChild(child);
  node->AddChild(token);
  // A token prints as nothing only when it is the node asked about. As a child it appears by its
  // symbol name on the right of "::= ", with one space between children.
  EXPECT_EQ(y->PrintProduction(token.get()), "");
  EXPECT_EQ(y->PrintProduction(node.get()), y->SymbolToString(node->Symbol()) + "::= " +
                                                y->SymbolToString(child->Symbol()) + " " + y->SymbolToString(60));
  std::vector<std::string> status;
  // With no handler set the message is dropped without harm, which is why the list ends up with
  // "hello" alone.
  y->DoCompilerStatus("ignored");
  y->SetOnCompilerStatus([&](const std::string& msg) { status.push_back(msg); });
  y->DoCompilerStatus("hello");
  EXPECT_EQ(status, std::vector<std::string>{"hello"});
}

TEST_F(GelloScopes, DefaultModelIsImportedUnlessTheModuleIsAModel) {
  ScopedFolder folder("gello-scopes");
  Manager->Folder = folder.Path();
  folder.Write("vmr.mif",
               "<?xml version=\"1.0\"?><mif:staticModel xmlns:mif=\"urn:hl7-org:v3/mif2\" name=\"vmr\">"
               "<mif:ownedClass><mif:class name=\"Encounter\"/></mif:ownedClass></mif:staticModel>");
  Gello_rev2a_norwYaccClass* y = Yacc();
  // The folder and the extension are cut off to get the package name: "models/vmr.gello_model"
  // asks for the package "vmr", which the manager finds as vmr.mif.
  y->SetDefaultModelName("models/vmr.gello_model");
  ASSERT_TRUE(Parser->Parse("1")) << Messages.Text();
  ASSERT_NE(y->Globals()->Find("vmr", InterfaceIdOf<IRTTIPackage>()), nullptr);
  ASSERT_EQ(y->MainScope()->GetImports()->GetCount(), 1);
  EXPECT_EQ(y->MainScope()->GetImports()->GetItems(0)->GetName(), "vmr");
  TRef<IRTTIScope> container;
  // Encounter is declared only in the model, so finding it by its plain name shows that the search
  // reaches into imported packages.
  EXPECT_NE(y->SearchScopeStack("Encounter", InterfaceIdOf<IRTTIClass>(), container), nullptr);
  // The ending marks the module as a model itself, whatever its letter case. The default model
  // name is still set, yet the next parse imports nothing.
  y->SetModuleURI("rules/own.GELLO_Model");
  ASSERT_TRUE(Parser->Parse("1")) << Messages.Text();
  EXPECT_EQ(y->MainScope()->GetImports()->GetCount(), 0);
}

TEST_F(GelloScopes, ImportsFromSourceAndFromAModelInterchangeFile) {
  ScopedFolder folder("gello-import");
  Manager->Folder = folder.Path();
  // Attributes typed by a class the file declares resolve within the package.
  folder.Write("lab.coremif",
               "<?xml version=\"1.0\"?><mif:staticModel xmlns:mif=\"urn:hl7-org:v3/mif2\" name=\"lab\">"
               "<mif:ownedClass><mif:class name=\"Result\">"
               "<mif:attribute name=\"unit\"><mif:type name=\"Unit\"/></mif:attribute>"
               "</mif:class></mif:ownedClass>"
               "<mif:ownedClass><mif:class name=\"Unit\"/></mif:ownedClass></mif:staticModel>");
  // Left incomplete on purpose, so that the nested compilation has an error to report.
  Manager->Sources["helpers"] = "1 + ";
  Gello_rev2a_norwYaccClass* y = Yacc();
  y->SetBuildAll(true);
  std::vector<std::string> status;
  y->SetOnCompilerStatus([&](const std::string& msg) { status.push_back(msg); });

  TRef<IRTTIPackage> lab = y->ImportPackage(nullptr, "lab", false, "");
  ASSERT_NE(lab, nullptr);
  EXPECT_EQ(y->ErrorCount(), 0) << Messages.Text();
  EXPECT_EQ(Manager->FindPackage("lab"), lab);
  EXPECT_EQ(y->Globals()->Find("lab", InterfaceIdOf<IRTTIPackage>()).get(), static_cast<IRTTIElement*>(lab.get()));
  TRef<IRTTIClass> result = Supports<IRTTIClass>(lab->Lookup("Result", InterfaceIdOf<IRTTIClass>()));
  ASSERT_NE(result, nullptr);
  // The file declares Unit after the attribute that uses it, so the type can't be settled while
  // Result is being read. It must be the package's own Unit object.
  EXPECT_EQ(Supports<IRTTIProperty>(result->Lookup("unit", InterfaceIdOf<IRTTIProperty>()))->GetPropertyType(),
            Supports<IRTTIClass>(lab->Lookup("Unit", InterfaceIdOf<IRTTIClass>())));
  // Known to the manager now: a second import loads nothing.
  EXPECT_EQ(y->ImportPackage(nullptr, "lab", false, ""), lab);

  // From source, with a nested compilation whose messages land in this compilation's list and
  // whose errors are its own.
  const int before = Messages.Count();
  TRef<IRTTIPackage> helpers = y->ImportPackage(nullptr, "helpers", true, "");
  // Errors in the source don't make the import fail: the package is still returned, and is
  // registered in the globals as well.
  ASSERT_NE(helpers, nullptr);
  // Only the import from source reports a status. The model file loaded earlier added no entry,
  // although the handler was already set.
  EXPECT_EQ(status, std::vector<std::string>{"rebuilding package helpers"});
  ASSERT_GT(Messages.Count(), before);
  EXPECT_NE(Messages.Text().find("(helpers.gello) Error:"), std::string::npos) << Messages.Text();
  EXPECT_EQ(y->ErrorCount(), 0);
  EXPECT_NE(y->Globals()->Find("helpers", InterfaceIdOf<IRTTIPackage>()), nullptr);
  // The manager's packages outlive the front end that loaded them.
  Parser = nullptr;
  // From here on only lab is used, because y is a plain pointer obtained from the parser just
  // released.
  EXPECT_NE(lab->Lookup("Result", InterfaceIdOf<IRTTIClass>()), nullptr);
}

TEST_F(GelloScopes, ImportsStatementImportsAndListsThePackages) {
  ScopedFolder folder("gello-imports");
  Manager->Folder = folder.Path();
  for (const char* name : {"labs", "units"})
    folder.Write(std::string(name) + ".mif",
                 std::string("<?xml version=\"1.0\"?><mif:staticModel xmlns:mif=\"urn:hl7-org:v3/mif2\" name=\"") +
                     name + "\"><mif:ownedClass><mif:class name=\"C_" + name +
                     "\"/></mif:ownedClass></mif:staticModel>");
  Gello_rev2a_norwYaccClass* y = Yacc();
  ASSERT_TRUE(Parser->Parse("imports labs, units\nin 'a'")) << Messages.Text();
  TRef<IRTTIElementList> imports = y->MainScope()->GetImports();
  ASSERT_EQ(imports->GetCount(), 2);
  EXPECT_EQ(imports->GetItems(0)->GetName(), "labs");
  EXPECT_EQ(imports->GetItems(1)->GetName(), "units");
  TRef<IRTTIScope> container;
  // C_units is declared only in the second package, so the search must go on past the first
  // import.
  EXPECT_NE(y->SearchScopeStack("C_units", InterfaceIdOf<IRTTIClass>(), container), nullptr);
  EXPECT_EQ(y->ResultClass(), y->Globals()->Get_String());
  EXPECT_EQ(y->HintKind(), HintKinds(kindVars));
  // Imports alone leave the main block without a final expression. Without the parse tree the
  // messages stand at the lexer's position.
  ASSERT_TRUE(Parser->Parse("imports labs")) << Messages.Text();
  // The package the manager keeps outlives the globals of the parse that loaded it.
  EXPECT_NE(y->SearchScopeStack("C_labs", InterfaceIdOf<IRTTIClass>(), container), nullptr);
  // "imports labs" is 12 characters long, so offset 12 is the end of the text, where the lexer
  // stands when the missing expression is noticed.
  EXPECT_NE(Messages.Text().find("Warning: line 1 offset 12 - " + std::string(kFinalExpressionMissing)),
            std::string::npos)
      << Messages.Text();
  // Cleared so that the next check sees only the messages of the parse that follows.
  Messages.Clear();
  EXPECT_FALSE(Parser->Parse("imports labs, nowhere in 1"));
  // In "imports labs, nowhere in 1" the word "in" takes offsets 22 and 23. The lexer has already
  // read it to know that the list is over, so the message stands at 24 and not at the package
  // name.
  EXPECT_NE(Messages.Text().find("Fatal: line 1 offset 24 - unable to load package nowhere"), std::string::npos)
      << Messages.Text();
}

TEST_F(GelloScopes, UnavailablePackageIsFatalAndLeavesTheRegistry) {
  Parser->Parse("1");
  TStringList fresh;
  Yacc()->SetMessages(&fresh);
  // Without leave to compile, a package known only by its source is unavailable too.
  Manager->Sources["only_source"] = "1";
  for (const char* name : {"missing", "only_source"}) {
    Yacc()->SetDefaultModelName(std::string(name) + ".gello_model");
    EXPECT_FALSE(Parser->Parse("1")) << name;
    // Offset 0, because the default model is imported during set-up, before any of the rule's text
    // is read.
    EXPECT_NE(fresh.Text().find(std::string("Fatal: line 1 offset 0 - unable to load package ") + name),
              std::string::npos)
        << fresh.Text();
    // A failed import must leave no entry behind, or a later import would take the empty package
    // for a loaded one.
    EXPECT_EQ(Manager->FindPackage(name), nullptr);
    fresh.Clear();
  }
}

TEST_F(GelloScopes, MissingFinalExpressionWarnsAndModulesAreSaved) {
  Gello_rev2a_norwYaccClass* y = Yacc();
  ASSERT_TRUE(Parser->Parse("1"));
  EXPECT_EQ(y->MainScope()->GetMainBlock(), y->MainValue());
  // A successful parse alone saves nothing: no module URI has been set yet.
  EXPECT_TRUE(Manager->Saved.empty());
  y->SetModuleURI("rules/check.gello");
  ASSERT_TRUE(Parser->Parse("'a'")) << Messages.Text();
  EXPECT_EQ(y->ResultClass(), y->Globals()->Get_String());
  // The file name is the module URI with "_output" added, so the module's own file isn't the
  // target.
  EXPECT_EQ(Manager->Saved, std::vector<std::string>{y->MainScope()->GetName() + " rules/check.gello_output"});
  // Nothing is saved with errors or when only the syntax is checked.
  Manager->Saved.clear();
  // The module URI is still set, so these two parses could save. The first has an error and the
  // second checks syntax only; their results are ignored because only the list of saves matters
  // here.
  Parser->Parse("#x");
  y->SetSyntaxOnly(true);
  Parser->Parse("'a'");
  EXPECT_TRUE(Manager->Saved.empty());
}

}  // namespace
}  // namespace halyard
