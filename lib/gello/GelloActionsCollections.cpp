// The GELLO compiler's collection operations: "->" on an operand or a collection literal, the
// operation's name with its implicit iterator, bodies with named and typed iterators, iterate
// with its accumulator, the resolution of the operation on the collection's class, and join.
//
// Two stacks move in step: the element type is pushed on the scope stack by the arrow, so bare
// names in the body are members of the element, and the iterator on the with stack, so those
// names get the iterator as their object. The resolution pops both.
#include "gello/GelloActionsCollections.h"

#include "gello/Gello_rev2a_norwReduce.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/model/RTTIScope.h"
#include "rtti/values/RttiReferences.h"
#include "rtti/values/RttiStatements.h"

namespace halyard {

namespace {

// Production numbers of the collection operations.
enum : int {
  prOperandArrow = 150,
  prLiteralArrow = 151,
  prOperandCollectionOp = 156,
  prLiteralCollectionOp = 157,
  prBodyWithArguments = 162,
  prBodyWithIterator = 163,
  prBodyWithTypedIterator = 164,
  prCollectionOpName = 167,
  prCollectionOpMin = 168,
  prCollectionOpMax = 169,
  prIteratorBody = 255,
  prTypedIteratorBody = 256,
  prIteratorVar = 257,
  prTypedIteratorVar = 258,
  prIterateExp = 259,
  prJoinExp = 260,
  prIterateParameterList = 261,
  prIterateVar = 262,
  prTypedIterateVar = 263,
  prIterateResultVar = 264,
};

constexpr const char* kIterateName = "iterate";
constexpr const char* kJoinName = "join";

// A body's node, or a placeholder of its type when it has none.
TRef<IRTTIElement> BodyValueOf(TGelloStackElement* body) {
  if (body->NodeValue) return body->NodeValue;
  return MakeRef<TRTTIValue>(body->NodeType);
}

TRef<IRTTIClass> ValueTypeOf(const TRef<IRTTIElement>& element) {
  TRef<IRTTIValue> value = Supports<IRTTIValue>(element);
  return value ? value->GetValueType() : nullptr;
}

std::string OperandClassName(const TRef<IRTTIClass>& cls) { return cls ? cls->GetName() : std::string(); }

// Drops the members of the iterator scope on the top (the iterator, the accumulator), then the
// scope: the variables live on in the tree, not in a scope that is gone.
void PopIteratorScope(Gello_rev2a_norwYaccClass& compiler) {
  if (TRef<IRTTIScope> scope = compiler.TopScope()) {
    TRef<IRTTIElementList> members = scope->GetMembers();
    while (members && members->GetCount() > 0) members->Delete(0);
  }
  compiler.PopScope();
}

// The element type the arrow pushed: the top scope as a class.
TRef<IRTTIClass> IteratedElementType(Gello_rev2a_norwYaccClass& compiler) {
  TRef<IRTTIClass> element = Supports<IRTTIClass>(compiler.TopScope());
  return element ? element : compiler.Globals()->Get_Any();
}

// An iterator declared of a tuple type is read through that type's parts, found by name in each
// element: elements of other part names or classes, or of a class that is no tuple, are refused
// at `at`, both types named in full. An empty literal's elements (of no class) are admitted, as
// a declared let admits the literal.
void CheckTypedIterator(Gello_rev2a_norwYaccClass& compiler, const TRef<IRTTIClass>& declared,
                        TGelloTreeElement* at) {
  TRef<IRTTIClass> element = Supports<IRTTIClass>(compiler.TopScope());
  if (!declared || !element || IsUntypedClass(element) || element->IsClass(declared) ||
      compiler.AssignCompat(declared, element))
    return;
  const std::string refused = Gello_rev2a_norwYaccClass::IncompatibleTypes(declared, element, std::string());
  if (!refused.empty()) compiler.CompileError(at, refused, ekError);
}

TRef<IRTTIProperty> NewIteratorVariable(Gello_rev2a_norwYaccClass& compiler, const std::string& name,
                                        const TRef<IRTTIClass>& type) {
  auto scope = MakeRef<TRTTIScope>(kGelloIteratorScope);
  compiler.PushScope(scope);
  auto iterator = MakeRef<TRTTIProperty>(name, type);
  scope->AddMember(iterator);
  return iterator;
}

}  // namespace

bool Gello_rev2a_norwYaccClass::CollectionAction(int production, TGelloTreeElement& result) {
  switch (production) {
    case prOperandArrow:
    case prLiteralArrow:
      CollectionArrow(result);
      return true;
    case prOperandCollectionOp:
    case prLiteralCollectionOp:
      ResolveCollectionOperation(result);
      return true;
    case prCollectionOpName:
    case prCollectionOpMin:
    case prCollectionOpMax: {
      SetHint(nullptr, nullptr, HintKinds(kindVars));
      push_withstack(MakeRef<TRTTIProperty>(NewIteratorID(), IteratedElementType(*this)));
      result.Elem = withstack_top();
      return true;
    }
    case prBodyWithArguments:
      result.Elems = El(2)->Elems;
      return true;
    case prBodyWithIterator:
    case prBodyWithTypedIterator:
      result.Elems = El(2)->Elems;
      result.Elem = El(2)->Elem;
      // A typed iterator's list starts with the iterator, which the node carries as its
      // iterator already: the operation's arguments are the body alone.
      if (production == prBodyWithTypedIterator && result.Elems && result.Elems->GetCount() > 1) {
        TRef<IRTTIElementList> body = NewElementList();
        body->Add(result.Elems->GetItems(result.Elems->GetCount() - 1));
        result.Elems = body;
      }
      PopIteratorScope(*this);
      if (!FWithStack->Empty()) FWithStack->SetTop(nullptr);
      return true;
    case prIteratorBody:
      result.Elems = NewElementList();
      result.Elems->Add(BodyValueOf(El(2)));
      return true;
    case prTypedIteratorBody:
      result.Elems = NewElementList();
      if (El(0)->Elem) result.Elems->Add(El(0)->Elem);
      result.Elems->Add(BodyValueOf(El(2)));
      return true;
    case prIteratorVar:
    case prTypedIteratorVar: {
      TRef<IRTTIClass> type =
          production == prIteratorVar ? IteratedElementType(*this) : El(2)->NodeType;
      if (production == prTypedIteratorVar) CheckTypedIterator(*this, type, El(2));
      TRef<IRTTIProperty> iterator = NewIteratorVariable(*this, El(0)->GetValue(), type);
      result.Elem = iterator;
      if (!FWithStack->Empty()) FWithStack->SetTop(iterator);
      return true;
    }
    case prIterateVar:
    case prTypedIterateVar: {
      TRef<IRTTIClass> type =
          production == prIterateVar ? IteratedElementType(*this) : El(2)->NodeType;
      if (production == prTypedIterateVar) CheckTypedIterator(*this, type, El(2));
      TRef<IRTTIProperty> iterator = NewIteratorVariable(*this, El(0)->GetValue(), type);
      result.Elem = iterator;
      push_withstack(iterator);
      return true;
    }
    case prIterateResultVar: {
      TGelloTreeElement* declared = El(2);
      TGelloTreeElement* initial = El(4);
      auto accumulator = MakeRef<TRTTIProperty>(El(0)->GetValue(), declared->NodeType);
      accumulator->SetPropertyValue(initial->NodeValue);
      if (TRef<IRTTIScope> scope = TopScope()) scope->AddMember(accumulator);
      result.Elem = accumulator;
      if (declared->NodeType && initial->NodeType && !IsClassCompatible(declared->NodeType, initial->NodeType) &&
          !AssignCompat(declared->NodeType, initial->NodeType))
        CompileError(El(3), IncompatibleTypes(declared->NodeType, initial->NodeType, kGelloIncompatibleTypes), ekError);
      result.NodeType = declared->NodeType;
      return true;
    }
    case prIterateParameterList: {
      TGelloTreeElement* accumulator = El(2);
      TGelloTreeElement* body = El(4);
      if (accumulator->NodeType && body->NodeType && !IsClassCompatible(accumulator->NodeType, body->NodeType) &&
          !AssignCompat(accumulator->NodeType, body->NodeType))
        CompileError(El(1), IncompatibleTypes(accumulator->NodeType, body->NodeType, kGelloIncompatibleTypes), ekError);
      PopIteratorScope(*this);
      result.NodeType = accumulator->NodeType;
      result.NodeValue = body->NodeValue;
      result.Elems = NewElementList();
      if (accumulator->Elem) result.Elems->Add(accumulator->Elem);
      return true;
    }
    case prIterateExp: {
      TGelloTreeElement* parameters = El(2);
      result.NodeType = parameters->NodeType;
      result.NodeValue = parameters->NodeValue;
      result.Elem = parameters->Elem;
      result.Elems = parameters->Elems;
      return true;
    }
    case prJoinExp:
      // Its lists and condition have been compiled; there is no operation to give them to.
      CompileError(El(0), kGelloJoinNotSupported, ekError);
      result.SetValue(kJoinName);
      result.NodeType = nullptr;
      result.NodeValue = nullptr;
      result.Elem = nullptr;
      result.Elems = nullptr;
      return true;
    default:
      return false;
  }
}

// $1 -> : the element type of the collection becomes the scope of the body.
void Gello_rev2a_norwYaccClass::CollectionArrow(TGelloTreeElement& result) {
  TGelloTreeElement* operand = El(0);
  if (Supports<IRTTIMethod>(operand->Elem) && !operand->Elems)
    CompileError(operand->GetTail(), kGelloMissingParameterList, ekError);
  TRef<IRTTIClass> element = FGlobals->Get_Any();
  if (result.NodeType && result.NodeType->IsCollection()) {
    if (TRef<IRTTIClass> own = result.NodeType->GetElementType()) element = own;
    SetHint(Supports<IRTTIScope>(result.NodeType), FHintClass, HintKinds(kindCollectionOperator));
  } else if (result.NodeType) {
    CompileError(result.GetTail(), kGelloOperandNotCollection, ekError);
  }
  PushScope(Supports<IRTTIScope>(element));
}

// $1 $2: the operation named by the body, resolved on the collection's class.
void Gello_rev2a_norwYaccClass::ResolveCollectionOperation(TGelloTreeElement& result) {
  TGelloTreeElement* source = El(0);
  TGelloTreeElement* body = El(1);
  const std::string op = body->GetValue();
  PopScope();
  if (op == kJoinName) return;  // reported by the join itself; it pushed no iterator

  const TRef<IRTTIClass> collectionType = source->NodeType;
  if (op == kIterateName) {
    TRef<IRTTIElementList> arguments = NewElementList();
    if (body->NodeValue) arguments->Add(body->NodeValue);
    TRef<IRTTIProperty> accumulator =
        body->Elems && body->Elems->GetCount() > 0 ? Supports<IRTTIProperty>(body->Elems->GetItems(0)) : nullptr;
    result.NodeType = body->NodeType;
    result.NodeValue = MakeRef<TRTTICollectionMethod>(op, result.NodeType, source->NodeValue,
                                                      Supports<IRTTIProperty>(body->Elem), accumulator, arguments);
    AttachDebugInfo(result.NodeValue.get(), body);
  } else if (collectionType && collectionType->IsCollection()) {
    ResolveCollectionMethod(result, op);
  }
  if (!FWithStack->Empty()) pop_withstack();
}

// The first method named `op` of the collection's class whose parameters take the body's
// arguments; its result type, and the node: a collection operation or a plain call.
void Gello_rev2a_norwYaccClass::ResolveCollectionMethod(TGelloTreeElement& result, const std::string& op) {
  TGelloTreeElement* source = El(0);
  TGelloTreeElement* body = El(1);
  const TRef<IRTTIClass> T = source->NodeType;
  const TRef<IRTTIClass> genericT = FGlobals->Get_T();
  const TRef<IRTTIClass> elementType = T->GetElementType();
  TRef<IRTTIElementList> arguments = body->Elems ? body->Elems : NewElementList();
  const int argumentCount = arguments->GetCount();

  TRef<IRTTIElementList> candidates = T->LookupAll(op, InterfaceIdOf<IRTTIMethod>());
  if (!candidates || candidates->GetCount() == 0) {
    CompileError(body, kGelloCollectionOpNotDefined + op, ekError);
    return;
  }
  TRef<IRTTIMethod> method;
  for (int c = 0; c < candidates->GetCount() && !method; ++c) {
    TRef<IRTTIMethod> candidate = Supports<IRTTIMethod>(candidates->GetItems(c));
    TRef<IRTTIElementList> params = candidate ? candidate->GetParams() : nullptr;
    if (!params || params->GetCount() != argumentCount) continue;
    bool accepted = true;
    for (int i = 0; i < argumentCount && accepted; ++i) {
      TRef<IRTTIProperty> param = Supports<IRTTIProperty>(params->GetItems(i));
      TRef<IRTTIClass> formal = param ? param->GetPropertyType() : nullptr;
      if (formal == genericT) formal = elementType;
      TRef<IRTTIClass> actual = ValueTypeOf(arguments->GetItems(i));
      accepted = !actual || IsClassCompatible(formal, actual);
    }
    if (accepted) method = candidate;
  }
  if (!method) {
    std::string text = kGelloCollectionOpNoMatch + std::string("got ") + op + "(";
    for (int i = 0; i < argumentCount; ++i)
      text += (i > 0 ? "," : "") + OperandClassName(ValueTypeOf(arguments->GetItems(i)));
    text += "), expected";
    for (int c = 0; c < candidates->GetCount(); ++c) {
      TRef<IRTTIMethod> candidate = Supports<IRTTIMethod>(candidates->GetItems(c));
      if (!candidate) continue;
      text += " " + candidate->GetName() + "(";
      TRef<IRTTIElementList> params = candidate->GetParams();
      for (int i = 0; params && i < params->GetCount(); ++i) {
        TRef<IRTTIProperty> param = Supports<IRTTIProperty>(params->GetItems(i));
        text += (i > 0 ? "," : "") + OperandClassName(param ? param->GetPropertyType() : nullptr);
      }
      text += ")";
    }
    CompileError(body, text, ekError);
    return;
  }

  const TRef<IRTTIClass> declared = method->GetResultType();
  const bool genericResult = declared && declared->GetElementType() == genericT;
  TRef<IRTTIClass> type;
  if (method->GetName() == "collect") {
    TRef<IRTTIClass> collected = argumentCount > 0 ? ValueTypeOf(arguments->GetItems(0)) : nullptr;
    if (!collected) collected = FGlobals->Get_Any();
    type = NewCollection(T->IsClass(FGlobals->Get_Sequence()) ? FGlobals->Get_Sequence() : FGlobals->Get_Bag(),
                         collected);
  } else if (method->GetName() == "flatten") {
    TRef<IRTTIClass> innermost = elementType;
    while (innermost && innermost->IsCollection() && innermost->GetElementType())
      innermost = innermost->GetElementType();
    if (!innermost) innermost = FGlobals->Get_Any();
    TRef<IRTTIClass> base = declared && declared->IsClass(FGlobals->Get_Sequence()) ? FGlobals->Get_Sequence()
                            : declared && declared->IsClass(FGlobals->Get_Set())   ? FGlobals->Get_Set()
                                                                                   : FGlobals->Get_Bag();
    type = NewCollection(base, innermost);
  } else if (genericResult) {
    type = CallCollectionType(method, T, declared, arguments, body);
  } else if (declared == genericT) {
    type = elementType;
  } else {
    type = declared;
  }
  result.NodeType = type;
  SetHint(Supports<IRTTIScope>(type), FHintClass, HintKinds(kindVars));

  if (method->GetCollectionOp()) {
    result.NodeValue = MakeRef<TRTTICollectionMethod>(method->GetName(), type, source->NodeValue,
                                                      Supports<IRTTIProperty>(body->Elem), nullptr, arguments);
  } else {
    if (!genericResult) CompileError(body, method->GetName() + kGelloNotCollectionOp, ekWarning);
    result.NodeValue = MakeRef<TRTTIMethodCall>(method->GetName(), type, source->NodeValue, arguments, method);
  }
  AttachDebugInfo(result.NodeValue.get(), body);
}

}  // namespace halyard
