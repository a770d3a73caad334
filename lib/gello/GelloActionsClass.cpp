// The GELLO compiler's class definitions inside a package: the class names of definitions (a
// class used before its definition is a placeholder the definition completes), classes with an
// ancestor, pragmas and members, aliases, enumeration classes, lambda types, and the attributes
// and operations of a class with their parameters and default values.
#include "gello/GelloActionsClass.h"

#include "gello/GelloActionsContext.h"
#include "gello/GelloActionsPackage.h"
#include "gello/Gello_rev2a_norwReduce.h"
#include "ocl/IOCLAnyGen.h"
#include "ocl/IOCLCollectionGen.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIMethod.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/model/RttiClassAlias.h"
#include "rtti/model/RttiSupport.h"
#include "rtti/values/RttiStatements.h"

namespace halyard {

// These definitions get external linkage only because the header, included above, declares them
// extern first. A namespace-scope const pointer is otherwise local to its file, and other files
// using the messages would not link.
const char* const kCollectionElementClassNotFound = "Collection element Class not found.";
const char* const kClassAlreadyDefined = "Class has already been defined.";
const char* const kAncestorClassNotFound = "Class not found.";
const char* const kBadPragma = "bad pragma.";
const char* const kAliasedClassNotDefined = "Class has not been defined.";
const char* const kMemberClassNotFound = "member class not found.";
const char* const kClassAttributeExists = "class attribute already exists.";
const char* const kParameterClassNotFound = "class not found.";
const char* const kAncestorCycle = "a class cannot descend from itself.";

namespace {

constexpr const char* kAnyClassName = "Any";
constexpr const char* kCollectionClassName = "Collection";
// A lambda type states types and no names, so its parameters and the method that holds its
// signature all carry this one name.
constexpr const char* kLambdaParameterName = "_";

// Leaves the resolved mark alone: BeginClass and EnumerationClass set it once the definition is
// read. The instance interface set here holds until ClassAncestor copies the ancestor's over it.
TRef<TRTTIClass> NewModelClass(const std::string& name, const TRef<IRTTIClass>& ancestor,
                               const TRef<IRTTIClass>& elementType = nullptr) {
  auto cls = MakeRef<TRTTIClass>(name, ancestor, elementType);
  cls->SetInstanceIntf(&InterfaceIdOf<IOCLAny>());
  return cls;
}

}  // namespace

// Compares packages by name, not by identity, and answers false while either is unset. A true
// answer waives the "already been defined" errors here and in BeginClass.
bool Gello_rev2a_norwYaccClass::InSystemPackage() {
  TRef<IRTTIPackage> system = FGlobals->Get_System();
  return system && FPackageScope && FPackageScope->GetName() == system->GetName();
}

// Runs the action of one grammar production; El(n) is the n-th symbol of its right side, counted
// from 0. The order of reductions matters: 208 pushes the class as a scope, 209, 210, 211 and 214
// find it again through TopScope, and 217 pops it. Numbers without a case leave result as it came.
void Gello_rev2a_norwYaccClass::ClassAction(int production, TGelloTreeElement& result) {
  switch (production) {
    case 208:
      BeginClass(result);
      return;
    case 209:
      ClassAncestor(result);
      return;
    case 210:  // ClassDefinition_2 ::= (empty): Any is the ancestor
      result.NodeType = FGlobals->Get_Any();
      // Any itself is passed over, since it would otherwise become its own ancestor and a walk up
      // the chain would not end.
      if (TRef<IRTTIClass> cls = Supports<IRTTIClass>(TopScope()); cls && cls->GetName() != kAnyClassName)
        cls->SetAncestor(FGlobals->Get_Any());
      return;
    case 211:  // ClassDefinition_3 ::= Pragma, for the class
      ApplyPragma(TopScope().get(), El(0), kUnknownPragma);
      return;
    // This check counts members, so it also reports a second definition of a collection class,
    // which BeginClass lets through. A placeholder that has only been named has no members and
    // passes.
    case 214:  // ClassDefinition_4 ::= (empty): a class read twice already has members
      // The system package declares its built-in classes again, as the class name's check allows.
      if (TRef<IRTTIScope> cls = TopScope(); cls && cls->GetMembers()->GetCount() > 0 && !InSystemPackage())
        CompileError(nullptr, kClassAlreadyDefined, ekError);
      return;
    case 215:  // ClassDefinition_5 ::= Pragma: applied to the enumeration class when it is made
      if (TRef<IRTTIPragma> pragma = Supports<IRTTIPragma>(result.NodeValue);
          pragma && pragma->Getdirective() != "xml") {
        CompileError(El(0), kBadPragma, ekError);
        result.NodeValue = nullptr;
      }
      return;
    case 217:
      EndClass(result);
      return;
    case 218:
      ClassAlias(result);
      return;
    case 219:
      EnumerationClass(result);
      return;
    case 221:  // LambdaDef_1 ::= (empty)
      result.Elems = NewElementList();
      return;
    case 222:  // LambdaDef_2 ::= LambdaDef_2 , ClassDefName
    case 223: {  // LambdaDef_2 ::= ClassDefName
      TGelloTreeElement* type = El(production == 222 ? 2 : 0);
      // Production 223 starts the list and 222 extends the one already in result. For the types A,
      // B the first step gives a list holding A and the second adds B: two properties, told apart
      // by position alone.
      if (production == 223 || !result.Elems) result.Elems = NewElementList();
      result.Elems->Add(MakeRef<TRTTIProperty>(kLambdaParameterName, type->NodeType));
      result.Elem = nullptr;
      return;
    }
    case 224:
      LambdaType(result);
      return;
    case 227:
      ClassDefName(result);
      return;
    case 228: {  // ClassDefName ::= CollectionType ( ClassDefName )
      result.SetValue(El(0)->GetValue() + "(" + El(2)->GetValue() + ")");
      // An element without a class falls back to Any with no error here, whereas
      // ModelCollectionClassName reports that case.
      TRef<IRTTIClass> element = El(2)->NodeType ? El(2)->NodeType : FGlobals->Get_Any();
      result.NodeType = NewCollection(CollectionBase(El(0)->GetValue()), element);
      result.Elem = nullptr;
      return;
    }
    case 229: {  // ClassDefName ::= STRING_LITERAL
      const std::string name = RemoveQuotes(result.GetValue());
      result.SetValue(name);
      TRef<IRTTIScope> container;
      TRef<IRTTIClass> cls = Supports<IRTTIClass>(SearchScopeStack(name, InterfaceIdOf<IRTTIClass>(), container));
      if (!cls) {
        // Unlike the placeholder made in ClassDefName, a class first met as a quoted name starts
        // with no ancestor.
        cls = NewModelClass(PackageQualifiedName(name), nullptr);
        FPackageScope->GetMembers()->Add(cls);
      }
      result.NodeType = cls;
      SetHint(Supports<IRTTIScope>(cls), nullptr, HintKinds(kindTypes));
      return;
    }
    case 230:
      ModelCollectionClassName(result);
      return;
    case 231:  // ClassDefName ::= TUPLE
      result.NodeType = FGlobals->Get_Tuple();
      SetHint(Supports<IRTTIScope>(result.NodeType), nullptr, HintKinds(kindTypes));
      return;
    case 236:  // ClassMember_3 ::= EQUAL ClassMember_4
      // Hands the default value and its type up to ClassMember, which checks them against the
      // declared type.
      result.NodeValue = El(1)->NodeValue;
      result.NodeType = El(1)->NodeType;
      return;
    case 239:
      ClassMember(result);
      return;
    case 240:  // ClassMemberHead_1 ::= ID
    case 241:  // ClassMemberHead_1 ::= STRING_LITERAL
      SetHint(nullptr, nullptr, HintKinds(kindTypes));
      if (production == 241) result.SetValue(RemoveQuotes(result.GetValue()));
      return;
    case 244:  // ClassMemberHead_3 ::= ( ClassMemberHead_4 ): the parameters of an operation
      // A list that is not null, even an empty one, is what marks an operation: MemberHead and
      // ClassMember test the pointer, not the count. So name() : T becomes a method and name : T a
      // property. The scope pushed here stays until ClassMember pops it.
      result.Elems = El(1)->Elems ? El(1)->Elems : NewElementList();
      PushParameters(result.Elems);
      return;
    case 246:  // ClassMemberHead_4 ::= (empty)
      result.Elems = NewElementList();
      return;
    case 247:
      MemberHead(result);
      return;
    case 253:  // ClassFormalParams ::= ID : ClassDefName , ClassFormalParams
      FormalParameter(result, El(0), El(2), El(4), kParameterClassNotFound);
      return;
    case 254:  // ClassFormalParams ::= ID : ClassDefName
      FormalParameter(result, El(0), El(2), nullptr, kParameterClassNotFound);
      return;
    default:
      return;
  }
}

// A class named in a definition: in its package when qualified, else on the scope stack, else
// a placeholder of the package that its definition later completes.
void Gello_rev2a_norwYaccClass::ClassDefName(TGelloTreeElement& result) {
  const std::string name = El(0)->GetValue();
  TRef<IRTTIClass> cls;
  if (TRef<IRTTIPackage> package = Supports<IRTTIPackage>(El(0)->Elem)) {
    // A qualified name not found in its package gets no placeholder, so NodeType stays null. The
    // actions that use the name, such as ClassAncestor, ClassAlias, MemberHead and
    // FormalParameter, report it with their own message.
    cls = Supports<IRTTIClass>(package->Find(name, InterfaceIdOf<IRTTIClass>()));
  } else {
    TRef<IRTTIScope> container;
    cls = Supports<IRTTIClass>(SearchScopeStack(name, InterfaceIdOf<IRTTIClass>(), container));
    if (!cls) {
      cls = NewModelClass(PackageQualifiedName(name), FGlobals->Get_Any());
      FPackageScope->GetMembers()->Add(cls);
    }
  }
  result.NodeType = cls;
  result.Elem = nullptr;
}

// Name(Element): a model collection class of its elements.
void Gello_rev2a_norwYaccClass::ModelCollectionClassName(TGelloTreeElement& result) {
  const std::string name = El(0)->GetValue();
  result.SetValue(name + "(" + El(2)->GetValue() + ")");
  TRef<IRTTIClass> element = El(2)->NodeType;
  // After the error the element becomes Any, so the steps below always have an element class to
  // build with.
  if (!element) {
    CompileError(El(2), kCollectionElementClassNotFound, ekError);
    element = FGlobals->Get_Any();
  }
  TRef<IRTTIClass> base;
  if (TRef<IRTTIPackage> package = Supports<IRTTIPackage>(El(0)->Elem)) {
    base = Supports<IRTTIClass>(package->Find(name, InterfaceIdOf<IRTTIClass>()));
  } else {
    TRef<IRTTIScope> container;
    base = Supports<IRTTIClass>(SearchScopeStack(name, InterfaceIdOf<IRTTIClass>(), container));
  }
  if (!base && name == kCollectionClassName) base = FGlobals->Get_Collection();
  if (!base) {
    // An unknown collection name gets a base class of its own under Any, with the collection
    // instance interface. It joins the members of the current scope, so that a later use of the
    // name can find it instead of making another.
    auto made = MakeRef<TRTTIClass>(name, FGlobals->Get_Any(), element);
    made->SetInstanceIntf(&InterfaceIdOf<IOCLCollection>());
    if (TRef<IRTTIScope> top = TopScope()) top->GetMembers()->Add(made);
    base = made;
  }
  result.NodeType = NewCollection(base, element);
  // The resolved mark keeps ClassAlias from treating this type as a placeholder and deleting it.
  result.NodeType->SetResolved(true);
  result.Elem = nullptr;
}

void Gello_rev2a_norwYaccClass::BeginClass(TGelloTreeElement& result) {
  const std::string name = El(0)->GetValue();
  TRef<IRTTIClass> named = El(0)->NodeType;
  TRef<IRTTIClass> element = named ? named->GetElementType() : nullptr;
  TRef<IRTTIScope> package = TopScope();
  // A placeholder made by an earlier use of the name is found here and filled in, so references
  // already taken to it see the finished class. A new class is made only when the scope has none
  // of that name.
  TRef<IRTTIClass> cls = package ? Supports<IRTTIClass>(package->Find(name, InterfaceIdOf<IRTTIClass>())) : nullptr;
  if (!cls) {
    cls = NewModelClass(name, FGlobals->Get_Any(), element);
    if (package) package->GetMembers()->Add(cls);
  }
  result.NodeType = cls;
  result.Elem = nullptr;
  SetHint(Supports<IRTTIScope>(cls), nullptr, HintKinds(kindTypes));
  // Must run before the mark is set on the next line, or every class that is not a collection
  // would be reported as defined twice. The error does not stop the action: the scope is still
  // pushed, which EndClass relies on when it pops.
  if (!cls->IsCollection() && cls->GetResolved() && !InSystemPackage()) CompileError(El(0), kClassAlreadyDefined, ekError);
  cls->SetResolved(true);
  PushScope(Supports<IRTTIScope>(cls));
}

void Gello_rev2a_norwYaccClass::ClassAncestor(TGelloTreeElement& result) {
  result.NodeType = El(1)->NodeType;
  if (!result.NodeType) {
    CompileError(El(1), kAncestorClassNotFound, ekError);
    // An unknown ancestor is replaced by a bare class of the same name, so the code below can go
    // on without null checks.
    result.NodeType = MakeRef<TRTTIClass>(El(1)->GetValue());
  }
  TRef<IRTTIClass> cls = Supports<IRTTIClass>(TopScope());
  if (!cls || cls->GetName() == kAnyClassName) return;
  // A class cannot descend from itself: that chain would never end.
  if (result.NodeType.get() == cls.get() || result.NodeType->HasAncestor(cls)) {
    CompileError(El(1), kAncestorCycle, ekError);
    return;
  }
  cls->SetAncestor(result.NodeType);
  // Kind and instance interface are copied at this moment, not looked up through the chain later.
  // A change made to the ancestor afterwards does not reach this class through these two fields.
  cls->SetClassKind(result.NodeType->GetClassKind());
  cls->SetInstanceIntf(result.NodeType->GetInstanceIntf());
}

void Gello_rev2a_norwYaccClass::EndClass(TGelloTreeElement& result) {
  // The pop comes first so that TopScope below is the scope around the class, from which an empty
  // XML namespace is filled. A namespace the class already has is kept.
  PopScope();
  TRef<IRTTIClass> cls = El(1)->NodeType;
  result.NodeType = cls;
  result.Elem = nullptr;
  if (!cls) return;
  AttachDebugInfo(cls.get(), &result);
  if (cls->GetXMLNamespaceURI().empty()) {
    if (TRef<IRTTIScope> package = TopScope()) cls->SetXMLNamespaceURI(package->GetXMLNamespaceURI());
  }
  if (cls->GetMembers()->GetCount() == 0 && El(2)->GetValue().empty())
    CompileError(El(1), "Class " + cls->GetName() + " is empty.", ekWarning);
}

void Gello_rev2a_norwYaccClass::ClassAlias(TGelloTreeElement& result) {
  TRef<IRTTIClass> target = El(3)->NodeType;
  // With no target the alias is still made and added, only without an actual class, so the name
  // itself is known from here on.
  if (!target) CompileError(El(3), kAliasedClassNotDefined, ekError);
  const std::string name = El(1)->GetValue();
  TRef<IRTTIScope> top = TopScope();
  // Reading the alias's name made a placeholder class of that name: the alias takes its place.
  if (TRef<IRTTIClass> placeholder = El(1)->NodeType; placeholder && top && !placeholder->GetResolved()) {
    TRef<IRTTIElementList> members = FPackageScope ? FPackageScope->GetMembers() : nullptr;
    const int at = members ? members->IndexOfElement(placeholder) : -1;
    // The placeholder is deleted only if it is unresolved, listed in the package and without
    // members, so a class with content is not lost. It goes before the alias is added, which keeps
    // the two from standing side by side under one name.
    if (at >= 0 && placeholder->GetMembers()->GetCount() == 0) members->Delete(at);
  }
  auto alias = MakeRef<TRTTIClassAlias>(name);
  if (target) alias->SetActualClass(target);
  AttachDebugInfo(alias.get(), &result);
  if (top) top->GetMembers()->Add(alias);
  result.NodeType = alias;
  result.Elem = nullptr;
}

void Gello_rev2a_norwYaccClass::EnumerationClass(TGelloTreeElement& result) {
  const std::string name = El(1)->GetValue();
  TRef<IRTTIScope> top = TopScope();
  TRef<IRTTIClass> cls = top ? Supports<IRTTIClass>(top->Find(name, InterfaceIdOf<IRTTIClass>())) : nullptr;
  if (cls) {
    // An existing class, such as a placeholder from an earlier use, is turned into the enumeration
    // in place, so types that already refer to it stay valid.
    cls->SetAncestor(FGlobals->Get_String());
  } else {
    cls = NewModelClass(name, FGlobals->Get_String());
    if (top) top->GetMembers()->Add(cls);
  }
  TRef<IRTTIElementList> literals = El(2)->Elems ? El(2)->Elems : NewElementList();
  cls->SetEnums(literals);
  // Each literal value is retyped to the enumeration class, so that type checks on a literal see
  // the enumeration. Elements that are not values are passed over.
  for (int i = 0; i < literals->GetCount(); ++i)
    if (TRef<IRTTIValue> literal = Supports<IRTTIValue>(literals->GetItems(i))) literal->SetValueType(cls);
  cls->SetResolved(true);
  AttachDebugInfo(cls.get(), &result);
  // The pragma after the literals is the enumeration's own.
  ApplyPragma(cls.get(), El(3), kBadPragma);
  result.NodeType = cls;
  result.Elem = nullptr;
}

void Gello_rev2a_norwYaccClass::LambdaType(TGelloTreeElement& result) {
  // A lambda without parameters gets an empty list, so the method's parameter list is not null.
  TRef<IRTTIElementList> params = El(3)->Elems ? El(3)->Elems : NewElementList();
  auto method = MakeRef<TRTTIMethod>(kLambdaParameterName, El(6)->NodeType, params);
  TRef<IRTTIClass> cls = NewLambdaClass(El(1)->GetValue(), method);
  AttachDebugInfo(cls.get(), &result);
  if (TRef<IRTTIScope> top = TopScope()) top->GetMembers()->Add(cls);
  result.NodeType = cls;
  result.Elems = nullptr;
  result.Elem = nullptr;
}

// name [( params )] : Type. An operation's owner is below its "$PARAMS$" scope.
void Gello_rev2a_norwYaccClass::MemberHead(TGelloTreeElement& result) {
  TGelloTreeElement* name = El(0);
  TGelloTreeElement* type = El(3);
  // Any replaces an unknown type after the error, so the member is still created and ClassMember
  // has a declared type to compare a default value with.
  if (!type->NodeType) {
    CompileError(type, kMemberClassNotFound, ekError);
    type->NodeType = FGlobals->Get_Any();
  }
  result.NodeType = type->NodeType;
  result.Elems = El(1)->Elems;
  TRef<IRTTIElement> member;
  TRef<IRTTIScope> owner;
  if (result.Elems) {
    member = MakeRef<TRTTIMethod>(name->GetValue(), result.NodeType, result.Elems);
    // PushParameters has left the parameter scope on top, so the class is the scope beneath it. An
    // attribute pushes nothing and finds its class on top.
    owner = NextScope();
  } else {
    member = MakeRef<TRTTIProperty>(name->GetValue(), result.NodeType);
    owner = TopScope();
  }
  result.Elem = member;
  if (!owner) return;
  // The lookup comes before the member is added, or it would find the new attribute itself. A
  // duplicate attribute draws a warning and is added all the same; operations are not checked, so
  // several may share a name.
  if (!result.Elems && owner->Lookup(name->GetValue(), InterfaceIdOf<IRTTIProperty>()))
    CompileError(name, kClassAttributeExists, ekWarning);
  owner->GetMembers()->Add(member);
}

void Gello_rev2a_norwYaccClass::ClassMember(TGelloTreeElement& result) {
  TGelloTreeElement* head = El(0);
  TGelloTreeElement* value = El(2);
  TRef<IRTTIMethod> method = Supports<IRTTIMethod>(head->Elem);
  TRef<IRTTIProperty> property = Supports<IRTTIProperty>(head->Elem);
  const TRef<IRTTIClass>& declared = head->NodeType;
  const TRef<IRTTIClass>& valueType = value->NodeType;
  if (value->NodeValue && valueType && declared) {
    // A default value is accepted if its class is or descends from the declared one, if the two
    // are assignment compatible, or if its type is the generic T. Otherwise the error is reported
    // and the member stays without a default.
    if (!valueType->IsClass(declared) && !AssignCompat(declared, valueType) && valueType != FGlobals->Get_T()) {
      CompileError(value, IncompatibleTypes(declared, valueType,
                                          "incompatible types (" + declared->GetName() + " and " + valueType->GetName() +
                                              ")"), ekError);
    } else if (method) {
      method->SetResultValue(value->NodeValue);
    } else if (property) {
      property->SetPropertyValue(value->NodeValue);
    }
  }
  // Undoes the push made for the parameter list, and only for an operation: popping for an
  // attribute would remove the class's own scope. It stands outside the value check so that a
  // refused default still leaves the scope stack balanced.
  if (head->Elems) PopScope();
  AttachDebugInfo(head->Elem.get(), value);
  if (head->Elem) ApplyPragma(head->Elem.get(), El(1), kUnknownPragma);
  // The member already belongs to its owner, so nothing of it is passed further up the parse.
  result.Elem = nullptr;
  result.Elems = nullptr;
  result.NodeValue = nullptr;
}

void Gello_rev2a_norwYaccClass::FormalParameter(TGelloTreeElement& result, TGelloTreeElement* name,
                                                TGelloTreeElement* type, TGelloTreeElement* rest,
                                                const char* message) {
  if (!type->NodeType) {
    CompileError(type, message, ekError);
    type->NodeType = FGlobals->Get_Any();
  }
  result.NodeType = type->NodeType;
  result.Elems = rest && rest->Elems ? rest->Elems : NewElementList();
  // The grammar recurses on the right, so the last parameter is reduced first and each earlier one
  // goes in at the front. For a : A, b : B the list is first [b], then [a, b]; appending would
  // reverse the order.
  result.Elems->Insert(0, MakeRef<TRTTIProperty>(name->GetValue(), result.NodeType));
  result.Elem = nullptr;
}

}  // namespace halyard
