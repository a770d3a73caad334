// The GELLO compiler's tuple and class literals, type expressions and qualified names, and the
// small routines later actions share: #xml pragmas, lambda classes, the result type of generic
// collection methods and the template exception of assignment.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gello/ebGellov2Parser.h"
#include "parsers/SSTables.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIMethod.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/model/RttiPackage.h"
#include "rtti/model/RttiPackageManagers.h"
#include "rtti/model/RttiSupport.h"
#include "rtti/values/RttiReferences.h"
#include "rtti/values/RttiStatements.h"
#include "rtti/values/RttiValues.h"

namespace halyard {
namespace {

// Compiles short GELLO texts against a small hand-built model, then compares the resulting value
// tree, flattened to text, and the exact messages. The fixture's SetUp builds the globals and the
// model package and hands them to the parser before a text is compiled. Compile then runs a text
// and refreshes Messages and StaticType, which describe the latest compilation and must be read
// before the next one. Tests of single parser routines compile "1" first and then call the routine
// directly, with the globals or parse tree that this leaves behind. The describing helpers turn
// null into a short text of its own, so a missing value shows up as a failed comparison.
std::string TypeName(const TRef<IRTTIClass>& type) { return type ? type->GetName() : "-"; }

// "name:Type" of each property among `members`, joined by ",".
std::string PropertyList(const TRef<IRTTIElementList>& members) {
  std::string text;
  // The null test sits in the loop condition, so a null list gives an empty string, just as an
  // empty list does.
  for (int i = 0; members && i < members->GetCount(); ++i) {
    auto property = Supports<IRTTIProperty>(members->GetItems(i));
    if (!property) continue;
    // The comma depends on the text so far and not on i: if the first member is no property and is
    // skipped, the list still starts without a comma.
    if (!text.empty()) text += ",";
    text += property->GetName() + ":" + TypeName(property->GetPropertyType());
  }
  return text;
}

// Tells apart three bases: none (empty text), a plain value, and a reference to a name. The text
// starts with a space because DescribeTuple appends it straight after the closing brace.
std::string DescribeBase(const TRef<IRTTIValue>& base) {
  if (!base) return "";
  auto* ref = dynamic_cast<IRTTIPropertyRef*>(base.get());
  if (!ref) return " base value " + TypeName(base->GetValueType());
  std::string text = " base ref " + ref->GetName() + ":" + TypeName(ref->GetValueType());
  if (ref->Getpropertyref()) text += " of property";
  // The owner is described one level deep. A null owner makes the cast give null, so a reference
  // that stands alone, such as p, ends after its type, while a member of the enclosing literal
  // ends in "on Self:Tuple".
  if (auto* object = dynamic_cast<IRTTIPropertyRef*>(ref->Getclassref().get()))
    text += " on " + object->GetName() + ":" + TypeName(object->GetValueType());
  return text;
}

// "<class>(<class members>) {<literal members>}" and the base reference, for a tuple literal.
std::string DescribeTuple(const TRef<IRTTIValue>& value) {
  auto* tuple = dynamic_cast<IRTTITupleValue*>(value.get());
  // No value gives an empty text and a value of another kind gives "not a tuple", so a failed
  // comparison shows which of the two happened.
  if (!tuple) return value ? "not a tuple" : "";
  TRef<IRTTIClass> type = tuple->GetValueType();
  // The round brackets list what the class declares and the braces what the literal itself set.
  // They differ when a literal sets fewer members: Model::Patient{} reads "Patient(id:Integer)
  // {}".
  return TypeName(type) + "(" + (type ? PropertyList(type->GetMembers()) : "") + ") {" +
         PropertyList(tuple->GetValues()) + "}" + DescribeBase(tuple->GetBaseReference());
}

// The first node of the parse tree whose symbol has that name, depth first.
TGelloStackElement* FindSymbol(Gello_rev2a_norwYaccClass* yacc, SSYaccStackElement* node, const std::string& name) {
  if (!node) return nullptr;
  // A node with the right name ends the search of its own subtree even if the cast gives null; the
  // caller's loop then goes on to the next sibling.
  if (yacc->SymbolToString(node->Symbol()) == name) return dynamic_cast<TGelloStackElement*>(node);
  for (int i = 0; i < node->SubTreeSize(); ++i)
    if (TGelloStackElement* found = FindSymbol(yacc, node->GetSubTree(i), name)) return found;
  return nullptr;
}

// A base model "Model" with a class Patient (id : Integer), a variable p of that class, a
// variable pair of a tuple type (x : Integer), and a read-only constant c of class Patient.
class GelloTuplesAndTypes : public ::testing::Test {
 protected:
  void SetUp() override {
    Base = TRTTIGlobals::Create("Base");
    Model = MakeRef<TRTTIPackage>("Model");
    Base->AddMember(Model);
    Patient = MakeRef<TRTTIClass>("Model::Patient");
    Patient->AddMember(MakeRef<TRTTIProperty>("id", Base->Get_Integer()));
    Model->AddMember(Patient);
    Model->AddMember(MakeRef<TRTTIProperty>("p", Patient));
    // This class is not added to Model itself; texts reach it through the type of the variable
    // pair. The test keeps its own reference so that it can count the members afterwards.
    PairType = MakeRef<TRTTIClass>("Tuple", Base->Get_Tuple());
    PairType->SetIsTuple(true);
    PairType->AddMember(MakeRef<TRTTIProperty>("x", Base->Get_Integer()));
    Model->AddMember(MakeRef<TRTTIProperty>("pair", PairType));
    auto constant = MakeRef<TRTTIProperty>("c", Patient);
    constant->SetReadOnly(true);
    // The constant's value is a literal of Patient with no base and no members. Because c is
    // read-only and has a value, c{id = 2} is expected to report a base value, where the variable
    // p reports a base reference.
    constant->SetPropertyValue(MakeRef<TRTTITupleValue>(Patient, nullptr, NewElementList()));
    Model->AddMember(constant);
    Yacc()->SetBaseGlobals(Base);
    Yacc()->SetPackageManager(MakeRef<TBasePackageManager>());
    // The parser is given the list's address, so what it reports lands directly in the fixture's
    // MessageList. The list has to exist for as long as the parser may write to it.
    Yacc()->SetMessages(&MessageList);
    Yacc()->SetBuildParseTree(true);
  }
  void TearDown() override {
    // Parser is declared before MessageList and so would be destroyed after it. Dropping the
    // reference here releases it while the list and the model are still there; Base is emptied
    // afterwards.
    Parser = nullptr;
    Base->Clear();
  }
  Gello_rev2a_norwYaccClass* Yacc() { return Parser->GetGelloYacc(); }

  // The final expression's node; the messages of the compilation in Messages.
  TRef<IRTTIValue> Compile(const std::string& text) {
    // Parser and fixture share this list, so without clearing it the messages of the previous text
    // would be counted again for this one.
    MessageList.Clear();
    Parser->Parse(text);
    Messages.clear();
    for (int i = 0; i < MessageList.Count(); ++i) Messages.push_back(MessageList[i]);
    // The main value is expected to be a statement block. If it is not, StaticType becomes null
    // and the result is null, so nothing from an earlier text is left to be mistaken for this
    // one's.
    auto* block = dynamic_cast<IRTTIStatements*>(Yacc()->MainValue().get());
    // The block's type is kept apart from the type of the returned expression because they can
    // differ: for Set{1} + Set{2, 3} the block says Set(Integer) and the call node Set(T).
    StaticType = block ? block->GetValueType() : nullptr;
    return block ? block->GetReturnValue() : nullptr;
  }
  // The declared type of the member of `Tuple{a : <type> = null}`.
  std::string MemberType(const std::string& type) {
    // Null fits any declared type, so the messages that remain concern the type expression. The
    // text before the type is ten characters long, which is why the expected messages for a type
    // place it at offset 11.
    auto* tuple = dynamic_cast<IRTTITupleValue*>(Compile("Tuple{a : " + type + " = null}").get());
    if (!tuple || !tuple->GetValues() || tuple->GetValues()->GetCount() != 1) return "no member";
    auto member = Supports<IRTTIProperty>(tuple->GetValues()->GetItems(0));
    TRef<IRTTIClass> cls = member ? member->GetPropertyType() : nullptr;
    // A tuple class goes by the plain name "Tuple", so its members are written out to tell one
    // from another. A tuple nested inside it would show by name alone.
    if (cls && cls->GetIsTuple()) return TypeName(cls) + "(" + PropertyList(cls->GetMembers()) + ")";
    return TypeName(cls);
  }

  // GoogleTest makes a new fixture object for each test, so this initializer gives each test a
  // parser of its own, while the rows of one test share it.
  TRef<IGellov2Parser> Parser = CreateGelloParser();
  TRef<TRTTIGlobals> Base;
  TRef<TRTTIPackage> Model;
  TRef<TRTTIClass> Patient;
  TRef<TRTTIClass> PairType;
  TStringList MessageList;
  std::vector<std::string> Messages;
  // The static type of the last final expression.
  TRef<IRTTIClass> StaticType;
};

// An error does not take the value away: the rows expect both the message and the literal as far
// as it was built. Offsets count from 1, so in Tuple{a = 1, a = 2} the second a stands at 14; the
// first a is kept and the second is dropped.
TEST_F(GelloTuplesAndTypes, TupleAndClassLiterals) {
  struct {
    const char* text;
    const char* tuple;
    std::vector<std::string> messages;
  } cases[] = {
      {"Tuple{}", "Tuple() {}", {}},
      {"Tuple{a = 1, b : String = 'x', c = Set{}}",
       "Tuple(a:Integer,b:String,c:Set(_Untyped_)) {a:Integer,b:String,c:Set(_Untyped_)}", {}},
      // A declared type stays; null fits any.
      {"Tuple{a : Real = 1, b : Integer = null}", "Tuple(a:Real,b:Integer) {a:Real,b:Integer}", {}},
      {"Tuple{a = 1, a = 2}", "Tuple(a:Integer) {a:Integer}",
       {"Error: line 1 offset 14 a --> tuple member a has already been defined."}},
      {"Tuple{a : Integer = 'x'}", "Tuple(a:Integer) {a:Integer}",
       {"Error: line 1 offset 21 'x' --> incompatible types (Integer and String)"}},
      {"imports Model Patient{id = 1}", "Patient(id:Integer) {id:Integer}", {}},
      {"imports Model Model::Patient{}", "Patient(id:Integer) {}", {}},
      {"imports Model Patient{name = 'x'}", "Patient(id:Integer) {}",
       {"Error: line 1 offset 23 name --> class member name is not defined."}},
      {"imports Model Patient{id = 1, id = 'x'}", "Patient(id:Integer) {id:Integer}",
       {"Error: line 1 offset 31 id --> tuple member id incompatible types (Integer and String)"}},
      // A variable's literal: its type, with a reference to it as the base.
      {"imports Model p{id = 2}", "Patient(id:Integer) {id:Integer} base ref p:Patient", {}},
      // A read-only constant is its own value.
      {"imports Model c{id = 2}", "Patient(id:Integer) {id:Integer} base value Patient", {}},
      // A member of the enclosing literal's class is a member of Self.
      {"imports Model Tuple{a = Patient{}, b = a{id = 3}}",
       "Tuple(a:Patient,b:Patient) {a:Patient,b:Patient}", {}},
      // An existing tuple type gains no members from a literal.
      {"imports Model pair{x = 1, y = 2}", "Tuple(x:Integer) {x:Integer} base ref pair:Tuple",
       {"Error: line 1 offset 27 y --> class member y is not defined."}},
      {"Patient{id = 1}", "_Undefined_() {id:Integer}",
       {"Error: line 1 offset 1 Patient --> Class or Variable not found. Patient"}},
      {"imports Model Nowhere::Patient{}", "Patient(id:Integer) {}",
       {"Error: line 1 offset 15 Nowhere --> Package not found. Nowhere"}},
      {"imports Model Model::Nobody{id = 1}", "_Undefined_() {id:Integer}",
       {"Error: line 1 offset 15 Model --> Class not found. Nobody"}},
  };
  for (const auto& c : cases) {
    // This call has to come first, since it runs the compilation that fills Messages for the next
    // check.
    EXPECT_EQ(DescribeTuple(Compile(c.text)), c.tuple) << c.text;
    // The whole list is compared, so an extra message fails a row just as a missing one does.
    EXPECT_EQ(Messages, c.messages) << c.text;
    // Every literal pops the scope it pushed.
    EXPECT_EQ(Yacc()->ScopeStack()->GetCount(), 2) << c.text;
  }
  // Checked on the shared class itself after all rows: pair{x = 1, y = 2} was refused its y, so x
  // is still the one member. A y added by mistake would stay in the model for later rows.
  EXPECT_EQ(PairType->GetMembers()->GetCount(), 1);
}

TEST_F(GelloTuplesAndTypes, MemberOfTheEnclosingLiteralIsReachedThroughSelf) {
  TRef<IRTTIValue> value = Compile("imports Model Tuple{a = Patient{}, b = a{id = 3}}");
  auto* outer = dynamic_cast<IRTTITupleValue*>(value.get());
  ASSERT_TRUE(outer);
  // Values stand in the order written, so a is at 0 and b at 1. The value of b has to be taken out
  // by hand because PropertyList shows names and types but not the base a member's own literal
  // refers to.
  auto b = Supports<IRTTIProperty>(outer->GetValues()->GetItems(1));
  ASSERT_TRUE(b);
  EXPECT_EQ(DescribeTuple(b->GetPropertyValue()),
            "Patient(id:Integer) {id:Integer} base ref a:Patient of property on Self:Tuple");
}

TEST_F(GelloTuplesAndTypes, TypeExpressions) {
  struct {
    const char* type;
    const char* cls;
    std::vector<std::string> messages;
  } cases[] = {
      {"Integer", "Integer", {}},
      {"Set", "Set(Any)", {}},
      {"Sequence(Integer)", "Sequence(Integer)", {}},
      {"Bag(Set(String))", "Bag(Set(String))", {}},
      {"Tuple(x : Integer, y : Sequence(Real))", "Tuple(x:Integer,y:Sequence(Real))", {}},
      {"Tuple(a : Integer, a : String)", "Tuple(a:Integer)",
       {"Error: line 1 offset 11 Tuple --> duplicate attribute name a in tuple"}},
      // A package named in a type is imported before its class is looked up.
      {"Model::Patient", "Patient", {}},
      {"Model::Nobody", "_Undefined_", {"Error: line 1 offset 11 Model --> Class not found. Nobody"}},
      {"Nobody", "_Undefined_", {"Error: line 1 offset 11 Nobody --> Class not found. Nobody"}},
      {"x.y", "_Undefined_", {"Error: line 1 offset 11 x --> Class not found. x.y"}},
      // An enumeration type has no class of its own.
      {"Enum(r, g)", "T", {}},
  };
  // A type that cannot be found still leaves a member, with the class _Undefined_, so the class
  // text and the messages are checked separately for each row.
  for (const auto& c : cases) {
    EXPECT_EQ(MemberType(c.type), c.cls) << c.type;
    EXPECT_EQ(Messages, c.messages) << c.type;
  }
  // The collection classes are made once per compilation.
  auto* tuple = dynamic_cast<IRTTITupleValue*>(Compile("Tuple{a : Set(Integer) = null, b = Set{1}}").get());
  ASSERT_TRUE(tuple);
  // Compares the class objects, not their names: the Set(Integer) written as a type and the one
  // inferred from Set{1} must be the same object.
  EXPECT_EQ(Supports<IRTTIProperty>(tuple->GetValues()->GetItems(0))->GetPropertyType(),
            Supports<IRTTIProperty>(tuple->GetValues()->GetItems(1))->GetPropertyType());
}

TEST_F(GelloTuplesAndTypes, QualifiedNameImportsItsPackage) {
  EXPECT_EQ(MemberType("Model::Patient"), "Patient");
  // Reads the state left by the compilation above, so no other text may be compiled in between.
  // The package is found in the globals although the text has no imports clause, and the main
  // scope's import list stays empty.
  EXPECT_TRUE(Yacc()->Globals()->Find("Model", InterfaceIdOf<IRTTIPackage>()));
  EXPECT_EQ(Yacc()->MainScope()->GetImports()->GetCount(), 0);
  // A package nobody has is fatal.
  Compile("Tuple{a : Nowhere::Thing = null}");
  // Stops the test if there are no messages, since the next line reads the first one. Messages
  // after the first are not checked.
  ASSERT_FALSE(Messages.empty());
  EXPECT_EQ(Messages[0], "Fatal: line 1 offset 11 Nowhere --> unable to load package Nowhere");
}

TEST_F(GelloTuplesAndTypes, EnumerationLiterals) {
  Compile("Tuple{a : Enum(red, 'green', \"blue\") = null}");
  EXPECT_TRUE(Messages.empty());
  // The member's class is just T for an enumeration, so the literals are read from the parse tree
  // node of the type.
  TGelloStackElement* type = FindSymbol(Yacc(), Yacc()->TreeRoot().get(), "EnumerationType");
  ASSERT_TRUE(type);
  ASSERT_TRUE(type->Elems);
  ASSERT_EQ(type->Elems->GetCount(), 3);
  const char* names[] = {"red", "green", "blue"};
  for (int i = 0; i < 3; ++i) {
    auto* literal = dynamic_cast<TRTTIEnumLiteral*>(type->Elems->GetItems(i).get());
    ASSERT_TRUE(literal) << i;
    // A bare word, single quotes and double quotes all give the name without quotes. The value is
    // 0 for each literal, not its position, and there is no type.
    EXPECT_EQ(literal->GetName(), names[i]);
    EXPECT_EQ(literal->GetValue(), 0);
    EXPECT_EQ(literal->GetValueType(), nullptr);
  }
}

TEST_F(GelloTuplesAndTypes, XmlPragmaSetsNamespacesAndOptions) {
  Compile("1");
  // Values match by exact case: "element" is an option, "Element" is unknown. With an equals sign
  // the part before it decides, so "list=yes" sets xml_List and "foo=1" is reported as foo.
  // "ordered" brings xml_Element along with xml_Ordered.
  struct {
    std::vector<const char*> values;
    TXML_Options options;
    const char* namespaces;  // "prefix=uri" joined by ","
    const char* uri;
    std::vector<std::string> warnings;
  } cases[] = {
      {{"ordered"}, {xml_Ordered, xml_Element}, "", "", {}},
      {{"xmlns:p=urn:a", "attribute"}, {xml_Attribute}, "p=urn:a", "", {}},
      {{"namespace=urn:b", "list=yes", "Base64Binary", "nillable"}, {xml_List, xml_Base64Binary, xml_Nillable}, "",
       "urn:b", {}},
      {{"required", "collection", "anyType", "text", "cdata", "element"},
       {xml_Required, xml_Collection, xml_anyType, xml_Text, xml_cdata, xml_Element}, "", "", {}},
      // A head other than xmlns is ignored; a colon first is no head.
      {{"xsi:type=x"}, {}, "", "", {}},
      {{"foo=1", ":p=u", "Element"}, {}, "", "",
       {"#xml pragma value \"foo\" is unknown and ignored.", "#xml pragma value \":p\" is unknown and ignored.",
        "#xml pragma value \"Element\" is unknown and ignored."}},
  };
  for (const auto& c : cases) {
    // A new property for each row, so options and namespaces of one row cannot carry over into the
    // next.
    auto element = MakeRef<TRTTIProperty>("member");
    TRef<IRTTIElementList> values = NewElementList();
    for (const char* value : c.values) values->Add(MakeRef<TRTTIStringLiteral>(Base->Get_String(), value));
    auto pragma = MakeRef<TRTTIPragma>(Base->Get_String(), "xml", values);
    // ApplyXmlPragma is called directly and not through Compile, so the list is cleared by hand
    // here and read below in place of Messages, which still holds the result of compiling "1".
    MessageList.Clear();
    Yacc()->ApplyXmlPragma(element.get(), pragma.get(), Yacc()->TreeRoot().get());
    EXPECT_EQ(element->GetXMLOptions(), c.options) << c.values[0];
    std::string namespaces;
    // A property without a namespace table leaves the text empty, which is what rows without an
    // xmlns value expect.
    if (TRef<IXMLNamespaces> table = element->GetXMLNamespaces()) {
      for (int i = 0; i < table->GetCount(); ++i) {
        TNamespacePrefixPair pair = table->GetNamespacePrefixPair(i);
        namespaces += (i ? "," : "") + pair.prefix + "=" + pair.namespace_;
      }
    }
    EXPECT_EQ(namespaces, c.namespaces) << c.values[0];
    EXPECT_EQ(element->GetXMLNamespaceURI(), c.uri) << c.values[0];
    // The counts must agree before the loop below, which uses the index of a message to read the
    // expected warnings.
    ASSERT_EQ(MessageList.Count(), static_cast<int>(c.warnings.size())) << c.values[0];
    for (int i = 0; i < MessageList.Count(); ++i) {
      EXPECT_EQ(MessageList[i], "Warning: line 1 offset 1 1 --> " + c.warnings[i]);
    }
  }
  EXPECT_EQ(Yacc()->ErrorCount(), 0);
}

TEST_F(GelloTuplesAndTypes, LambdaClassStandsForItsMethod) {
  auto method = MakeRef<TRTTIMethod>("twice", Base->Get_Integer());
  // A static function, so no text has to be compiled first and the parser's state plays no part.
  TRef<IRTTIClass> cls = Gello_rev2a_norwYaccClass::NewLambdaClass("_FUN_twice", method);
  EXPECT_EQ(cls->GetName(), "_FUN_twice");
  EXPECT_EQ(cls->GetAncestor(), nullptr);
  EXPECT_EQ(cls->GetElementType(), nullptr);
  // The cast brings the method to the interface type the class returns, so that the two pointers
  // compared are of one type.
  EXPECT_EQ(cls->GetLambdaDef().get(), static_cast<IRTTIMethod*>(method.get()));
  EXPECT_TRUE(cls->GetResolved());
  EXPECT_TRUE(cls->IsLambda());
}

TEST_F(GelloTuplesAndTypes, ResultTypeOfGenericCollectionMethods) {
  Compile("1");
  Gello_rev2a_norwYaccClass* y = Yacc();
  TRef<IRTTIGlobals> g = y->Globals();
  // Made through the parser, so that the compilation knows these classes by name; the last check
  // depends on it. Compiling another text in between would undo that setup.
  TRef<IRTTIClass> ints = y->NewCollection(g->Get_Sequence(), g->Get_Integer());
  TRef<IRTTIClass> strings = y->NewCollection(g->Get_Sequence(), g->Get_String());
  TRef<IRTTIClass> intSet = y->NewCollection(g->Get_Set(), g->Get_Integer());
  TRef<IRTTIClass> stringBag = y->NewCollection(g->Get_Bag(), g->Get_String());
  struct {
    TRef<IRTTIClass> receiver;
    TRef<IRTTIClass> result;
    const char* type;
    bool receiverItself;
  } cases[] = {
      {ints, g->Get_Sequence(), "Sequence(Integer)", true},
      {ints, g->Get_Collection(), "Sequence(Integer)", true},
      // The same kind of collection: the receiver's type.
      {ints, strings, "Sequence(Integer)", true},
      {intSet, g->Get_Sequence(), "Sequence(Integer)", false},
      {stringBag, g->Get_Set(), "Set(String)", false},
      {ints, g->Get_Bag(), "Bag(Integer)", false},
      // A receiver without elements leaves the declared result.
      {Patient, g->Get_Sequence(), "Sequence(T)", false},
  };
  for (const auto& c : cases) {
    TRef<IRTTIClass> type = y->ResultCollectionType(c.receiver, c.result);
    EXPECT_EQ(TypeName(type), c.type) << TypeName(c.receiver) << " " << TypeName(c.result);
    // Tells the receiver itself apart from another class. An integer set asked for a Sequence
    // gives Sequence(Integer), a different object from the receiver; an integer sequence asked for
    // a Sequence or a Collection gives back its own class.
    EXPECT_EQ(type == c.receiver, c.receiverItself) << TypeName(c.receiver) << " " << TypeName(c.result);
  }
  // Made collections are the compilation's own, found again by name.
  EXPECT_EQ(y->ResultCollectionType(intSet, g->Get_Sequence()), ints);
}

TEST_F(GelloTuplesAndTypes, OperatorOnACollectionKeepsItsElementType) {
  // A "+" of Set(T) that answers a Set(T): on a set of integers it gives a set of integers.
  TRef<IRTTIElementList> params = NewElementList();
  params->Add(MakeRef<TRTTIProperty>("other", Base->Get_Set()));
  // The operator has to be in the base globals before the text is compiled, or the "+" between two
  // sets would not find it.
  Base->Get_Set()->AddMember(MakeRef<TRTTIMethod>("+", Base->Get_Set(), params));
  TRef<IRTTIValue> value = Compile("Set{1} + Set{2, 3}");
  EXPECT_TRUE(Messages.empty());
  auto* call = dynamic_cast<IRTTIMethodCall*>(value.get());
  ASSERT_TRUE(call);
  // The call node keeps the result type the method declares; the element type shows in the static
  // type of the whole expression, checked next.
  EXPECT_EQ(TypeName(call->GetValueType()), "Set(T)");
  EXPECT_EQ(TypeName(StaticType), "Set(Integer)");
  // The operand's own class, not another of the same name.
  auto* operand = dynamic_cast<IRTTICollectionValue*>(call->Getclassref().get());
  ASSERT_TRUE(operand);
  EXPECT_EQ(StaticType, operand->GetValueType());
}

TEST_F(GelloTuplesAndTypes, AssignCompatAcceptsTemplateValues) {
  Compile("1");
  Gello_rev2a_norwYaccClass* y = Yacc();
  TRef<IRTTIGlobals> g = y->Globals();
  // These classes are built by hand and not through NewCollection, so the collection kind has to
  // be set separately on each of them.
  auto ints = MakeRef<TRTTIClass>("Sequence(Integer)", g->Get_Sequence(), g->Get_Integer());
  ints->SetClassKind(rtti_sequence);
  auto intSet = MakeRef<TRTTIClass>("Set(Integer)", g->Get_Set(), g->Get_Integer());
  intSet->SetClassKind(rtti_set);
  auto emptySeq = MakeRef<TRTTIClass>("Sequence(_Untyped)", g->Get_Sequence(), g->Get_Untyped());
  emptySeq->SetClassKind(rtti_sequence);
  auto emptySet = MakeRef<TRTTIClass>("Set(_Untyped)", g->Get_Set(), g->Get_Untyped());
  emptySet->SetClassKind(rtti_set);
  struct {
    TRef<IRTTIClass> target;
    TRef<IRTTIClass> value;
    bool compatible;
  } cases[] = {
      {g->Get_Integer(), g->Get_T(), true},
      {Patient, g->Get_T(), true},
      {ints, g->Get_Sequence(), true},
      {intSet, g->Get_Sequence(), false},
      {ints, intSet, false},
      {g->Get_Integer(), g->Get_String(), false},
      {g->Get_Integer(), g->Get_Sequence(), false},
      {ints, nullptr, false},
      // The empty literal of the same kind.
      {ints, emptySeq, true},
      {ints, emptySet, false},
  };
  // T as a value fits both targets tried. A bare Sequence fits Sequence(Integer) but neither
  // Set(Integer) nor Integer, so the exception for templates keeps to one kind of collection. A
  // null value type is refused.
  for (const auto& c : cases)
    EXPECT_EQ(y->AssignCompat(c.target, c.value), c.compatible) << TypeName(c.target) << " " << TypeName(c.value);
}

}  // namespace
}  // namespace halyard
