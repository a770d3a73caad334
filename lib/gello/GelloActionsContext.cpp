// The GELLO compiler's context statements (the class a text is evaluated against, with its
// alias or as a collection) and the DEF definitions of a context block, which add attributes
// and operations named "<class>.<name>" to the package being compiled.
#include "gello/GelloActionsContext.h"

#include "gello/Gello_rev2a_norwReduce.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIMethod.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/model/RTTIScope.h"
#include "rtti/model/RttiSupport.h"

namespace halyard {

const char* const kContextMustMatchDefault = "context class must match default context.";
const char* const kContextClassNameNotFound = "class name not found.";
const char* const kContextClassNotInModel =
    "class name not found in current model. check default model or include an imports statement";
const char* const kContextElementNotFound = "element class not found.";
const char* const kParamsScopeName = "$PARAMS$";

void Gello_rev2a_norwYaccClass::PushParameters(const TRef<IRTTIElementList>& params) {
  auto scope = MakeRef<TRTTIScope>(kParamsScopeName, false);
  for (int i = 0; params && i < params->GetCount(); ++i) scope->AddMember(params->GetItems(i));
  PushScope(scope);
}

// The context class replaces the previous one on the scope stack.
void Gello_rev2a_norwYaccClass::SetContext(const TRef<IRTTIClass>& context) {
  if (FContextClass) PopScope();
  FContextClass = context;
  if (FContextClass) PushScope(Supports<IRTTIScope>(FContextClass));
}

void Gello_rev2a_norwYaccClass::ContextAction(int production, TGelloTreeElement& result) {
  switch (production) {
    case 170:  // ContextNavigationStatement ::= ContextStatement
      FIsPackage = false;
      return;
    case 171:  // ContextNavigationStatement ::= PackageStatement
      FIsPackage = true;
      return;
    case 172:  // ContextStatement_1 ::= CONTEXT
      SetHint(Supports<IRTTIScope>(BaseGlobals()), nullptr, HintKinds(kindContexts));
      return;
    case 176:  // AliasContextClass ::= ContextClass
      SetContext(result.NodeType);
      if (FDefaultContext && FContextClass && FDefaultContext.get() != FContextClass.get())
        CompileError(El(0), kContextMustMatchDefault, ekWarning);
      return;
    case 177:  // AliasContextClass ::= Alias : ContextClass; the alias is a variable of the main package
      result.NodeType = El(2)->NodeType;
      if (result.NodeType) FMainScope->AddMember(MakeRef<TRTTIProperty>(result.GetValue(), result.NodeType));
      SetContext(result.NodeType);
      return;
    case 179:
      ContextClassName(result);
      return;
    case 180: {  // ContextClass ::= CollectionType ( ContextClass )
      TRef<IRTTIClass> element = El(2)->NodeType;
      if (!element) {
        CompileError(El(2), kContextElementNotFound, ekError);
        element = FGlobals->Get_Any();
      }
      result.NodeType = NewCollection(CollectionBase(result.GetValue()), element);
      result.Elem = nullptr;
      return;
    }
    case 183:
      Definition(result);
      return;
    case 185:  // DefHeader_1 ::= STRING_LITERAL
      result.SetValue(RemoveQuotes(result.GetValue()));
      return;
    case 187:  // DefHeader_2 ::= (empty)
      result.Elems = NewElementList();
      return;
    case 188: {  // DefHeader ::= ID : DataTypes, an attribute of the context class
      TRef<IRTTIScope> owner = TopScope();
      result.NodeType = El(2)->NodeType;
      auto property =
          MakeRef<TRTTIProperty>((owner ? owner->GetName() : std::string()) + "." + El(0)->GetValue(), result.NodeType);
      result.Elem = property;
      result.Elems = nullptr;
      FPackageScope->AddMember(property);
      return;
    }
    case 189: {  // DefHeader ::= DefHeader_1 ( DefHeader_2 ) : DataTypes, an operation
      TRef<IRTTIScope> owner = TopScope();
      TRef<IRTTIElementList> params = El(2)->Elems ? El(2)->Elems : NewElementList();
      result.NodeType = El(5)->NodeType;
      auto method = MakeRef<TRTTIMethod>((owner ? owner->GetName() : std::string()) + "." + El(0)->GetValue(),
                                         result.NodeType, params);
      result.Elem = method;
      result.Elems = nullptr;
      FPackageScope->AddMember(method);
      PushParameters(params);
      return;
    }
    case 190:  // FormalParams ::= ID : DataTypes , FormalParams
    case 191:  // FormalParams ::= ID : DataTypes
      result.NodeType = El(2)->NodeType;
      result.Elems = production == 190 && El(4)->Elems ? El(4)->Elems : NewElementList();
      result.Elems->Insert(0, MakeRef<TRTTIProperty>(El(0)->GetValue(), result.NodeType));
      result.Elem = nullptr;
      return;
    default:
      return;
  }
}

void Gello_rev2a_norwYaccClass::ContextClassName(TGelloTreeElement& result) {
  const std::string name = El(0)->GetValue();
  TRef<IRTTIClass> cls;
  if (TRef<IRTTIPackage> package = Supports<IRTTIPackage>(El(0)->Elem)) {
    cls = Supports<IRTTIClass>(package->Lookup(name, InterfaceIdOf<IRTTIClass>()));
    if (cls)
      SetHint(Supports<IRTTIScope>(cls), nullptr, HintKinds(kindTypes));
    else
      CompileError(El(0), kContextClassNameNotFound, ekError);
  } else {
    TRef<IRTTIScope> container;
    cls = Supports<IRTTIClass>(SearchScopeStack(name, InterfaceIdOf<IRTTIClass>(), container));
    if (cls)
      SetHint(Supports<IRTTIScope>(cls), nullptr, HintKinds(kindVars));
    else
      CompileError(El(0), kContextClassNotInModel, ekWarning);
  }
  if (!cls) {
    // A stand-in, so that the rest of the text compiles and reports its own errors.
    cls = MakeRef<TRTTIClass>(name);
    if (TRef<IRTTIScope> top = TopScope()) top->GetMembers()->Add(cls);
  }
  result.NodeType = cls;
  result.Elem = nullptr;
}

// DEF : header = body. The definition joined the package when its header was read.
void Gello_rev2a_norwYaccClass::Definition(TGelloTreeElement& result) {
  TGelloTreeElement* header = El(2);
  TGelloTreeElement* body = El(4);
  const TRef<IRTTIClass>& declared = header->NodeType;
  const TRef<IRTTIClass>& bodyType = body->NodeType;
  if (declared && bodyType && !bodyType->IsClass(declared) && !AssignCompat(declared, bodyType))
    CompileError(body, IncompatibleTypes(declared, bodyType, "incompatible types (" + declared->GetName()), ekError);
  if (TRef<IRTTIMethod> method = Supports<IRTTIMethod>(header->Elem)) {
    method->SetResultValue(body->NodeValue);
    PopScope();
    AttachDebugInfo(method.get(), header);
  } else if (TRef<IRTTIProperty> property = Supports<IRTTIProperty>(header->Elem)) {
    property->SetPropertyValue(body->NodeValue);
    AttachDebugInfo(property.get(), header);
  }
  result.Elem = nullptr;
  result.Elems = nullptr;
  result.NodeValue = nullptr;
}

}  // namespace halyard
