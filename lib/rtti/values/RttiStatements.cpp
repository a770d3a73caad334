/*
 * Builds, clears, resolves and prints the expression nodes that are made of other expressions.
 * Constructors store the parts through the node's own setters. `Resolve` runs the base class
 * first, so the value type is dealt with before the parts, and `Clear` drops the parts before the
 * base class drops the type. Conditionals, tuples and collection literals answer `IsConstant`
 * through one shared walk, `ConstantThroughout`, which opens nested nodes itself instead of asking
 * them.
 */
#include "rtti/values/RttiStatements.h"

#include <vector>

namespace halyard {

namespace {

// Whether `root` and every part of it are constant, the parts of conditionals, tuples and
// collection literals walked from a work list: a literal of literals nests as deep as a rule, and
// it is asked at every level while the rule is compiled.
bool ConstantThroughout(IRTTIValue* root) {
  // The list is a stack of bare pointers. The references held by the parent nodes keep the parts
  // alive, so the tree under `root` must not change during the walk.
  std::vector<IRTTIValue*> work{root};
  auto part = [&](const TRef<IRTTIValue>& value) { work.push_back(value.get()); };
  while (!work.empty()) {
    IRTTIValue* value = work.back();
    work.pop_back();
    // A missing part arrives here as null, and so does a collection element that is not a value.
    // Either one makes the whole expression not constant.
    if (!value) return false;
    // The three kinds below are opened here and not asked `IsConstant`, because theirs calls this
    // function again. Another kind whose `IsConstant` comes here needs a branch of its own, or it
    // would reach the last one and recurse without end.
    if (auto* conditional = dynamic_cast<IRTTIConditional*>(value)) {
      // Pushed in reverse, since the last one pushed is the first one popped: the condition is
      // checked first, the else part last.
      part(conditional->GetElsePart());
      part(conditional->GetThenPart());
      part(conditional->GetCondition());
    } else if (auto* tuple = dynamic_cast<IRTTITupleValue*>(value)) {
      TRef<IRTTIElementList> members = tuple->GetValues();
      if (!members) return false;
      for (int index = members->GetCount() - 1; index >= 0; --index) {
        TRef<IRTTIProperty> member = Supports<IRTTIProperty>(members->GetItems(index));
        if (!member) return false;
        part(member->GetPropertyValue());
      }
      // Pushed after the members, so the base is checked before them. A tuple may have no base,
      // and a null on the list would read as not constant, so it is pushed only when present.
      if (TRef<IRTTIValue> base = tuple->GetBaseReference()) part(base);
    } else if (auto* collection = dynamic_cast<IRTTICollectionValue*>(value)) {
      TRef<IRTTIElementList> elements = collection->GetElements();
      // Without a list the loop starts at -1 and pushes nothing, the same as for an empty literal.
      // For {1, {2, x}} with x not constant, the inner literal and then 1 are pushed; 1 passes,
      // the inner literal is opened into x and 2, 2 passes and x ends the walk with false.
      for (int index = (elements ? elements->GetCount() : 0) - 1; index >= 0; --index)
        part(Supports<IRTTIValue>(elements->GetItems(index)));
    } else if (!value->IsConstant()) {
      return false;
    }
  }
  return true;
}

std::string ShortForm(const TRef<IRTTIValue>& part) {
  // Parts are printed in this one style whatever style the caller of `Print` asked for.
  return part ? part->Print(style_gello, false, 0) : std::string();
}

}  // namespace

// ----------------------------------------------------------------------------------------------
// TRTTIStatements

TRTTIStatements::TRTTIStatements(const TRef<IRTTIClass>& valueType,
                                 const TRef<IRTTIElementList>& declaratives,
                                 const TRef<IRTTIValue>& returnValue)
    : TRTTIValue(valueType) {
  SetDeclaratives(declaratives);
  SetReturnValue(returnValue);
}

void TRTTIStatements::Clear() {
  FDeclaratives = nullptr;
  FReturnValue = nullptr;
  TRTTIValue::Clear();
}

void TRTTIStatements::Resolve(const TRef<IRTTIScope>& scope) {
  TRTTIValue::Resolve(scope);
  // Declarations go before the result; keep this order.
  ResolvePart(FDeclaratives, scope);
  ResolvePart(FReturnValue, scope);
}

// ----------------------------------------------------------------------------------------------
// TRTTIConditional

TRTTIConditional::TRTTIConditional(const TRef<IRTTIClass>& valueType,
                                   const TRef<IRTTIValue>& condition,
                                   const TRef<IRTTIValue>& thenPart,
                                   const TRef<IRTTIValue>& elsePart)
    : TRTTIValue(valueType) {
  SetCondition(condition);
  SetThenPart(thenPart);
  SetElsePart(elsePart);
}

void TRTTIConditional::Clear() {
  FCondition = nullptr;
  FThenPart = nullptr;
  FElsePart = nullptr;
  TRTTIValue::Clear();
}

void TRTTIConditional::Resolve(const TRef<IRTTIScope>& scope) {
  TRTTIValue::Resolve(scope);
  ResolvePart(FCondition, scope);
  ResolvePart(FThenPart, scope);
  ResolvePart(FElsePart, scope);
}

bool TRTTIConditional::IsConstant() { return ConstantThroughout(this); }

std::string TRTTIConditional::Print(TOutputStyle, bool, int) {
  // The keywords stay when a part is missing: with no else part the text is "if a then b else
  // endif", with two spaces before endif.
  return "if " + ShortForm(FCondition) + " then " + ShortForm(FThenPart) + " else " +
         ShortForm(FElsePart) + " endif";
}

// ----------------------------------------------------------------------------------------------
// TRTTITupleValue

TRTTITupleValue::TRTTITupleValue(const TRef<IRTTIClass>& valueType,
                                 const TRef<IRTTIValue>& baseReference,
                                 const TRef<IRTTIElementList>& values)
    : TRTTIValue(valueType) {
  SetValues(values);
  SetBaseReference(baseReference);
}

void TRTTITupleValue::Clear() {
  FBaseReference = nullptr;
  FValues = nullptr;
  TRTTIValue::Clear();
}

void TRTTITupleValue::Resolve(const TRef<IRTTIScope>& scope) {
  TRTTIValue::Resolve(scope);
  ResolvePart(FValues, scope);
}

bool TRTTITupleValue::IsConstant() { return ConstantThroughout(this); }

std::string TRTTITupleValue::Print(TOutputStyle, bool, int) {
  // Without a member list the text is "Tuple{}".
  return "Tuple{" + (FValues ? FValues->DelimitedList(",") : std::string()) + "}";
}

// ----------------------------------------------------------------------------------------------
// TRTTICollectionValue

TRTTICollectionValue::TRTTICollectionValue(const TRef<IRTTIClass>& valueType,
                                           const TRef<IRTTIElementList>& elements)
    : TRTTIValue(valueType) {
  SetElements(elements);
}

void TRTTICollectionValue::Clear() {
  FElements = nullptr;
  TRTTIValue::Clear();
}

void TRTTICollectionValue::Resolve(const TRef<IRTTIScope>& scope) {
  TRTTIValue::Resolve(scope);
  ResolvePart(FElements, scope);
}

bool TRTTICollectionValue::IsConstant() { return ConstantThroughout(this); }

// ----------------------------------------------------------------------------------------------
// TRTTICollectionMethod

TRTTICollectionMethod::TRTTICollectionMethod(const std::string& name,
                                             const TRef<IRTTIClass>& valueType,
                                             const TRef<IRTTIValue>& classref,
                                             const TRef<IRTTIProperty>& iterator,
                                             const TRef<IRTTIProperty>& accum,
                                             const TRef<IRTTIElementList>& params)
    : TRTTIValue(valueType) {
  // An empty name is not written, so the name stays as the base class set it up.
  if (!name.empty()) SetName(name);
  Setclassref(classref);
  Setiterator(iterator);
  Setaccum(accum);
  Setparams(params);
}

void TRTTICollectionMethod::Clear() {
  Faccum = nullptr;
  Fclassref = nullptr;
  Fiterator = nullptr;
  Fparams = nullptr;
  TRTTIValue::Clear();
}

void TRTTICollectionMethod::Resolve(const TRef<IRTTIScope>& scope) {
  TRTTIValue::Resolve(scope);
  ResolvePart(Fclassref, scope);
  ResolvePart(Faccum, scope);
  ResolvePart(Fiterator, scope);
  ResolvePart(Fparams, scope);
}

// ----------------------------------------------------------------------------------------------
// TRTTIEnumLiteral

TRTTIEnumLiteral::TRTTIEnumLiteral(const std::string& name, const TRef<IRTTIClass>& valueType,
                                   std::int32_t value)
    : TRTTILiteral(valueType), FValue(value) {
  // The name is also what the inherited `Print` gives: a literal named active prints as active,
  // without quotes, and its ordinal does not show.
  if (!name.empty()) SetName(name);
}

}  // namespace halyard
