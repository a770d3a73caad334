// GELLO package statements and class definitions compiled: the compile table of packages
// (classes with members and bodies, forward ancestors, enumerations, aliases, lambda types,
// pragmas, constant lets), the check at ENDPACKAGE, the system package's fresh globals, the
// ".model" saved beside a source file and the registration with the package manager.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "GelloObservationModel.h"
#include "gello/GelloActionsClass.h"
#include "gello/GelloActionsPackage.h"
#include "gello/ebGellov2Parser.h"
#include "rtti/model/RTTIMethod.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/model/RttiClassAlias.h"
#include "rtti/model/RttiPackageManagers.h"
#include "rtti/values/RttiStatements.h"

namespace halyard {
namespace {

using namespace gellotest;

// Two ways of working share this fixture. A test of one source calls CompilePackage and then asks
// Registered about the result. A test that needs several parsers to see the same packages sets
// Manager itself and hands it to each parser before parsing.
class GelloPackages : public GelloObservationTest {
 protected:
  // Compiles with a package manager of this test's own, so that registrations stay here.
  const TObservationCompilation& CompilePackage(const std::string& source) {
    // A new manager for each call drops what the previous one registered. Nearly all rows of
    // CompileTable name their package P, and none of them may find the P of the row before. For
    // the same reason Registered answers only for the latest compilation.
    Manager = MakeRef<TBasePackageManager>();
    // The context is reached through a static call and so outlives a single parser; it is cleared
    // here so that this compilation starts with none left by an earlier one.
    TContextYacc::Context() = nullptr;
    Compilations.emplace_back();
    TObservationCompilation& c = Compilations.back();
    c.parser = TParserBase::CreateForParser(kGelloLexResource, kGelloYaccResource, kGelloLexClass,
                                            kContextYaccClass);
    // The parser is created from a class name, so its concrete type has to be recovered by a cast.
    // kContextYaccClass must therefore name a class derived from Gello_rev2a_norwYaccClass, or the
    // calls below have no object to work on.
    c.yacc = dynamic_cast<Gello_rev2a_norwYaccClass*>(c.parser->GetParser());
    c.yacc->SetPackageManager(Manager);
    c.yacc->SetBuildParseTree(true);
    TStringList messages;
    c.yacc->SetMessages(&messages);
    // The count is read after the parse because && evaluates left to right. Warnings leave ok
    // true: the row with the empty class gives a message and still compiles.
    c.ok = c.parser->Parse(source) && c.yacc->ErrorCount() == 0;
    // The parser lives on in Compilations after this function returns, while the message list is a
    // local. The pointer has to be taken back before the list goes out of scope.
    c.yacc->SetMessages(nullptr);
    for (int i = 0; i < messages.Count(); ++i) c.messages.push_back(messages[i]);
    c.main = Supports<IRTTIStatements>(c.yacc->MainValue());
    return c;
  }
  // Null when the current Manager knows no package of that name, which is how the tests check that
  // nothing was registered.
  TRef<IRTTIPackage> Registered(const std::string& name) { return Manager->FindPackage(name); }
  // A null package gives a null class, so a lookup in a package that was not registered ends in a
  // failed expectation and not in a null dereference.
  static TRef<IRTTIClass> ClassOf(const TRef<IRTTIPackage>& package, const std::string& name) {
    return package ? Supports<IRTTIClass>(package->Find(name, InterfaceIdOf<IRTTIClass>())) : nullptr;
  }

  TRef<IRTTIPackageManager> Manager;
};

// Each source with the one diagnostic it must give (empty: none at all) and whether it compiles.
TEST_F(GelloPackages, CompileTable) {
  struct {
    std::string source;
    std::string message;
    bool ok;
  } cases[] = {
      {"package P\nclass A\nx : Integer\nendpackage", "", true},
      {"package P\nlet pi : Real = 3.14\nclass A\nx : Integer\nendpackage", "", true},
      {"package P\nimports Model\nclass A extends Observation\nendpackage", "", true},
      // An ancestor defined later is a placeholder until then.
      {"package P\nclass A extends B\nendpackage\n", "Error: line 3 offset 1 endpackage --> Class B has not been defined.",
       false},
      {"package P\nclass A extends B\nclass B\ny : Integer\nendpackage", "", true},
      {"package P\nclass A\nx : B\nendpackage", "Class B has not been defined.", false},
      {"package P\nclass A\nx : Integer\nclass A\ny : Integer\nendpackage",
       "Error: line 4 offset 7 A --> Class has already been defined.", false},
      {"package P\nclass Empty\nendpackage", "Warning: line 2 offset 7 Empty --> Class Empty is empty.", true},
      {"package P\nclass Base\nx : Integer\nclass Empty extends Base\nendpackage", "", true},
      {"package P\nclass Gender Enum(male, female)\nendpackage", "", true},
      {"package P\nclass A\nx : Integer\nclass B = A\nendpackage", "", true},
      {"package P\nclass B = Model::Nobody\nendpackage", "--> Class has not been defined.", false},
      {"package P\nclass B = Nobody\nendpackage", "Class Nobody has not been defined.", false},
      {"package P\nfun Pred(Integer) : Boolean\nendpackage", "", true},
      {"package P\nfun Pair(Integer, String) : Boolean\nendpackage", "", true},
      {"package P\nclass A\nx : Integer = 'x'\nendpackage", "--> incompatible types (Integer and String)", false},
      {"package P\nclass A\ntotal(x : Integer) : Integer = x + 2\nendpackage", "", true},
      {"package P\nclass A\nx : Integer\nx : Integer\nendpackage", "--> class attribute already exists.", true},
      {"package P\nclass A\nx : Nobody::Thing\nendpackage", "unable to load package Nobody", false},
      {"package P\nclass A\nf(x : Model::Nobody) : Integer\nendpackage", "--> class not found.", false},
      {"package P\nclass A\nx : Model::Nobody\nendpackage", "--> member class not found.", false},
      {"package P\nclass A extends Model::Nobody\nendpackage", "--> Class not found.", false},
      {"package P\nclass A extends A\nx : Integer\nendpackage", "--> a class cannot descend from itself.", false},
      {"package P\nlet n : Integer = Set{1, 2}->size()\nendpackage", "Error: line 2 offset 17 = --> Let variable must be constant.", false},
      {"package P\nlet k : Integer = 1\nlet k : Integer = 2\nendpackage", "--> Let variable already defined in this scope", false},
      {"package P [#foo 'a=b']\nclass A\nx : Integer\nendpackage", "--> unknown pragma.", false},
      {"package P\nclass A [#foo 'a=b']\nx : Integer\nendpackage", "--> unknown pragma.", false},
      {"package P\nclass A\nx : Integer [#foo 'a=b']\nendpackage", "--> unknown pragma.", false},
      {"package P\nclass Gender Enum(male, female) [#foo 'a=b']\nendpackage", "--> bad pragma.", false},
      {"package P [#xml 'bogus=1']\nclass A\nx : Integer\nendpackage",
       "--> #xml pragma value \"bogus\" is unknown and ignored.", true},
      {"package P\nclass A\nx : Set(Integer)\ny : Sequence(A)\nz : Tuple\nw : 'A'\nendpackage", "", true},
      // An unknown model collection class is made on the spot.
      {"package P\nclass A\nx : List(Integer)\nendpackage", "", true},
      {"package P\nclass A\nx : Collection(Integer)\nendpackage", "", true},
      {"package P\ncontext Patiant\nendpackage", "Class Patiant has not been defined.", false},
      // A nested package sees the classes of the enclosing one.
      {"package Outer\nclass A\nx : Integer\npackage Inner\nclass B extends A\nendpackage\nendpackage", "", true},
      {"package P\ncontext Integer\ndef: twice : Integer = Self * 2\nendpackage", "", true},
  };
  // The checks in this loop are EXPECTs, so one failing row does not hide the results of those
  // after it; the trace names the source that failed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const TObservationCompilation& compiled = CompilePackage(c.source);
    const std::string text = JoinedMessages(compiled.messages);
    EXPECT_EQ(compiled.ok, c.ok) << text;
    // The empty message needs its own branch: find("") succeeds at position 0 of any text, so the
    // search below would accept every diagnostic in a row that must give none.
    if (c.message.empty())
      EXPECT_EQ(text, "");
    else
      EXPECT_NE(text.find(c.message), std::string::npos) << text;
  }
}

TEST_F(GelloPackages, AClassModelIsBuiltAndRegistered) {
  // The order of the definitions matters here. Shape names Base before Base is defined, which
  // makes the placeholder checked below, and the body of area uses the package constant sides
  // beside its own parameter scale.
  const TObservationCompilation& compiled = CompilePackage(
      "package Shapes [#xml 'namespace=urn:shapes']\n"
      "let sides : Integer = 4\n"
      "fun Pred(Integer, String) : Boolean\n"
      "class Shape extends Base\n"
      "  name : String\n"
      "  area(scale : Integer) : Integer = scale * sides\n"
      "class Base\n"
      "  id : Integer = 7\n"
      "class Gender Enum(male, female)\n"
      "class Form = Shape\n"
      "endpackage");
  ASSERT_TRUE(compiled.ok) << JoinedMessages(compiled.messages);
  TRef<IRTTIPackage> shapes = Registered("Shapes");
  ASSERT_TRUE(shapes);
  // Compared as pointers: the package the parser reports last and the one the manager holds are
  // the same object, not two of equal content.
  EXPECT_EQ(compiled.yacc->LastPackage().get(), shapes.get());
  TRef<IRTTIClass> shape = ClassOf(shapes, "Shape");
  TRef<IRTTIClass> base = ClassOf(shapes, "Base");
  ASSERT_TRUE(shape && base);
  // Both must be resolved: Base started as a placeholder, and Shape was defined while its ancestor
  // was still one.
  EXPECT_TRUE(shape->GetResolved() && base->GetResolved());
  // The placeholder the forward reference made is the class Base's definition completed.
  EXPECT_EQ(shape->GetAncestor().get(), base.get());
  // Base has no extends clause, and its ancestor is then the Any of the shared registry.
  EXPECT_EQ(base->GetAncestor().get(), OCLRegistry().Globals()->Get_Any().get());
  EXPECT_EQ(shape->GetXMLNamespaceURI(), "urn:shapes");
  auto area = Supports<IRTTIMethod>(shape->Find("area", InterfaceIdOf<IRTTIMethod>()));
  ASSERT_TRUE(area);
  EXPECT_EQ(area->GetResultType()->GetName(), "Integer");
  // The count is an ASSERT because the next line reads item 0.
  ASSERT_EQ(area->GetParams()->GetCount(), 1);
  EXPECT_EQ(area->GetParams()->GetItems(0)->GetName(), "scale");
  // The expression after the equals sign, scale * sides, is kept as the method's result value.
  EXPECT_TRUE(area->GetResultValue());
  auto id = Supports<IRTTIProperty>(base->Find("id", InterfaceIdOf<IRTTIProperty>()));
  ASSERT_TRUE(id && id->GetPropertyValue());
  EXPECT_EQ(id->GetPropertyValue()->Print(style_gello, false, 0), "7");
  // The enumeration descends from String; its literals are of the class.
  TRef<IRTTIClass> gender = ClassOf(shapes, "Gender");
  ASSERT_TRUE(gender);
  EXPECT_EQ(gender->GetAncestor().get(), OCLRegistry().Globals()->Get_String().get());
  ASSERT_EQ(gender->GetEnums()->GetCount(), 2);
  for (int i = 0; i < 2; ++i) {
    // The literals take the type Gender itself and not its ancestor String, so a literal can be
    // told from a plain string by its type.
    auto literal = Supports<IRTTIValue>(gender->GetEnums()->GetItems(i));
    ASSERT_TRUE(literal);
    EXPECT_EQ(literal->GetValueType().get(), gender.get());
  }
  // An alias is found under the class interface but remains an element of its own. The lookup
  // gives the alias, and GetActualClass leads on to Shape.
  auto form = Supports<IRTTIClassAlias>(shapes->Find("Form", InterfaceIdOf<IRTTIClass>()));
  ASSERT_TRUE(form);
  EXPECT_EQ(form->GetActualClass().get(), shape.get());
  // The lambda type: a method "_" of the result type with one "_" per argument.
  TRef<IRTTIClass> pred = ClassOf(shapes, "Pred");
  ASSERT_TRUE(pred && pred->GetLambdaDef());
  TRef<IRTTIMethod> signature = pred->GetLambdaDef();
  EXPECT_EQ(signature->GetName(), "_");
  EXPECT_EQ(signature->GetResultType()->GetName(), "Boolean");
  ASSERT_EQ(signature->GetParams()->GetCount(), 2);
  EXPECT_EQ(signature->GetParams()->GetItems(0)->GetName(), "_");
  EXPECT_EQ(Supports<IRTTIProperty>(signature->GetParams()->GetItems(1))->GetPropertyType()->GetName(), "String");
  auto sides = Supports<IRTTIProperty>(shapes->Find("sides", InterfaceIdOf<IRTTIProperty>()));
  ASSERT_TRUE(sides);
}

// A package with errors is neither registered nor saved; with syntax only nothing is, whatever
// the count.
TEST_F(GelloPackages, OnlyAPackageWithoutErrorsIsRegistered) {
  EXPECT_FALSE(CompilePackage("package Bad\nclass A extends B\nendpackage").ok);
  EXPECT_FALSE(Registered("Bad"));
  // CompilePackage has no switch for syntax only, so the parser is set up by hand, with a manager
  // that holds nothing yet.
  Manager = MakeRef<TBasePackageManager>();
  TRef<IGellov2Parser> parser = CreateGelloParser();
  parser->GetGelloYacc()->SetPackageManager(Manager);
  parser->GetGelloYacc()->SetSyntaxOnly(true);
  // The parse itself succeeds, so the missing registration below is the effect of syntax only and
  // not of an error, as it was for Bad.
  EXPECT_TRUE(parser->Parse("package Good\nclass A\nx : Integer\nendpackage"));
  EXPECT_FALSE(Manager->FindPackage("Good"));
}

// A later rule compiles against a registered package.
TEST_F(GelloPackages, ARuleUsesARegisteredPackage) {
  // The manager is the only link between the two parsers: the first registers Vitals in it and the
  // second finds Vitals there by its import.
  Manager = MakeRef<TBasePackageManager>();
  TRef<IGellov2Parser> modelParser = CreateGelloParser();
  modelParser->GetGelloYacc()->SetPackageManager(Manager);
  ASSERT_TRUE(modelParser->Parse("package Vitals\nlet limit : Integer = 140\nclass Reading\nsystolic : Integer\nendpackage"));
  ASSERT_TRUE(Manager->FindPackage("Vitals"));
  TRef<IGellov2Parser> rule = CreateGelloParser();
  rule->GetGelloYacc()->SetPackageManager(Manager);
  TStringList messages;
  rule->GetGelloYacc()->SetMessages(&messages);
  // The variable is initialised with null because only its type matters: Vitals::Reading can be
  // resolved only through the imported package.
  EXPECT_TRUE(rule->Parse("imports Vitals\nlet r : Vitals::Reading = null in 1"))
      << messages.Text();
  // Locals are destroyed in reverse order, so messages would go before rule; the parser must not
  // keep a pointer to it.
  rule->GetGelloYacc()->SetMessages(nullptr);
}

TEST_F(GelloPackages, TheSystemPackageIsCompiledIntoFreshGlobals) {
  // Extra is defined twice and Later never. In CompileTable the same two mistakes, made in a
  // package P, are errors.
  const TObservationCompilation& compiled = CompilePackage(
      "package System\nclass Extra\nx : Integer\nclass Extra\ny : Integer\nclass Pending extends Later\nendpackage");
  const std::string text = JoinedMessages(compiled.messages);
  // Neither the second definition nor the undefined ancestor is reported there.
  EXPECT_EQ(text.find("has already been defined"), std::string::npos) << text;
  EXPECT_EQ(text.find("has not been defined"), std::string::npos) << text;
  TRef<IRTTIGlobals> globals = compiled.yacc->Globals();
  ASSERT_TRUE(globals);
  EXPECT_EQ(globals->GetName(), "Globals");
  // The fresh globals carry the usual name "Globals", so only the pointers tell them from those of
  // the registry.
  EXPECT_NE(globals.get(), OCLRegistry().Globals().get());
  EXPECT_TRUE(ClassOf(globals->Get_System(), "Extra"));
  // The registry's own System is untouched.
  EXPECT_FALSE(ClassOf(OCLRegistry().Globals()->Get_System(), "Extra"));
  EXPECT_TRUE(OCLRegistry().Globals()->Get_Integer());
}

// A plain TEST, as the name check needs neither the registry nor a parser. A single dot inside a
// name is accepted; the empty name, both kinds of slash and two dots in a row are refused.
TEST(GelloPackageNames, APackageNameStaysInItsFolder) {
  for (const char* name : {"Vmr", "a.b", "Model_2"}) EXPECT_TRUE(IsPlainPackageName(name)) << name;
  for (const char* name : {"", "../x", "a/b", "a\\b", "a..b", ".."}) EXPECT_FALSE(IsPlainPackageName(name)) << name;
}

// A package compiled from a file is saved beside it as "<package>.model", whatever the file is
// called (a different name warns), and registered.
TEST_F(GelloPackages, APackageFromAFileIsSavedAsModel) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("gello_packages_" + std::to_string(::getpid()));
  // A run that an ASSERT ended early leaves its folder behind, and process ids are reused. Old
  // files would upset the listing at the end.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  struct {
    const char* package;
    bool warns;
  } cases[] = {{"Vmr", false}, {"Other", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.package);
    const std::string source = "package " + std::string(c.package) + "\nclass A\nx : Integer\nendpackage";
    TRef<IGellov2Parser> parser = CreateGelloParser();
    Gello_rev2a_norwYaccClass* yacc = parser->GetGelloYacc();
    auto manager = MakeRef<TFilePackageManager>();
    // Set before the parse, since the folder and the name of the module decide where the model
    // goes and whether the names match. Vmr.gello is never written: the source is passed as a
    // string and only the path is used.
    yacc->SetModuleURI((folder / "Vmr.gello").string());
    yacc->SetPackageManager(manager);
    TStringList messages;
    yacc->SetMessages(&messages);
    EXPECT_TRUE(parser->Parse(source)) << messages.Text();
    yacc->SetMessages(nullptr);
    // The comparison checks both directions: Other must warn against Vmr.gello, and Vmr must not.
    EXPECT_EQ(messages.Text().find("package name does not match package file name") != std::string::npos, c.warns)
        << messages.Text();
    const std::filesystem::path model = folder / (std::string(c.package) + ".model");
    ASSERT_TRUE(std::filesystem::exists(model));
    std::ifstream in(model);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("<GELLO"), std::string::npos);
    EXPECT_NE(text.str().find(c.package), std::string::npos);
    EXPECT_TRUE(manager->FindPackage(c.package));
  }
  // Only the models and their companions: no temporary file of the writer is left.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // The .gpack files are allowed but not required. Vmr.gello is not in the list, because the
    // test never creates it.
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "Vmr.model" || name == "Other.model" || name == "Vmr.gpack" || name == "Other.gpack") << name;
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace halyard

namespace halyard {
namespace {

using namespace gellotest;

// A context inside a package holds for its definitions and ends with the package.
TEST_F(GelloPackages, AContextInsideAPackageEndsWithIt) {
  const TObservationCompilation& compiled =
      CompilePackage("package P\ncontext Integer\ndef: twice : Integer = Self * 2\nendpackage");
  ASSERT_TRUE(compiled.ok) << JoinedMessages(compiled.messages);
  TRef<IRTTIPackage> package = Registered("P");
  ASSERT_TRUE(package);
  // The definition is kept in the package under the joined name "Integer.twice", not under "twice"
  // alone.
  EXPECT_TRUE(package->Find("Integer.twice", InterfaceIdOf<IRTTIProperty>()));
  EXPECT_FALSE(compiled.yacc->ContextClass());
  // Two scopes remain with the main scope on top, so those opened for the package and its context
  // have been popped again.
  ASSERT_EQ(compiled.yacc->ScopeStack()->GetCount(), 2);
  EXPECT_EQ(compiled.yacc->ScopeStack()->GetTop().get(),
            static_cast<IRTTIElement*>(compiled.yacc->MainScope().get()));
}

// A rule over a class a package defined: its default bodies run as the class's operations.
TEST_F(GelloPackages, ARuleRunsTheOperationsOfAPackageClass) {
  Manager = MakeRef<TBasePackageManager>();
  TRef<IGellov2Parser> model = CreateGelloParser();
  model->GetGelloYacc()->SetPackageManager(Manager);
  // The body of triple calls double without a receiver, so the run below also covers one operation
  // of the class calling another.
  ASSERT_TRUE(model->Parse("package Calc\nclass Box\n  double(x : Integer) : Integer = x * 2\n"
                           "  triple(x : Integer) : Integer = double(x) + x\nendpackage"));
  TRef<IGellov2Parser> rule = CreateGelloParser();
  rule->GetGelloYacc()->SetPackageManager(Manager);
  TStringList messages;
  rule->GetGelloYacc()->SetMessages(&messages);
  // CompileGello is expected to report failure by throwing, unlike Parse, whose returned bool the
  // other tests check; the collected messages explain a failure.
  ASSERT_NO_THROW(rule->CompileGello("imports Calc\ncontext Box\ntriple(5) + double(1)", nullptr))
      << messages.Text();
  rule->GetGelloYacc()->SetMessages(nullptr);
  // triple(5) is double(5) + 5 = 15 and double(1) is 2, together 17. The bodies use only their
  // arguments and each other, so the patient passed as context does not affect the number.
  EXPECT_EQ(Describe(rule->RunGello(NewPatient())), "Integer 17");
}

}  // namespace
}  // namespace halyard
