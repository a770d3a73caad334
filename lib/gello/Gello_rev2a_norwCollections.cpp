// The GELLO compiler's collection literals: their elements, integer ranges and element type.
#include <cstdint>

#include "core/SysUtils.h"
#include "gello/GelloBuiltCopy.h"
#include "gello/GelloRange.h"
#include "gello/Gello_rev2a_norwReduce.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIElement.h"
#include "rtti/values/RttiStatements.h"
#include "rtti/values/RttiValues.h"

namespace halyard {

// Expression .. Expression: every integer from the lower bound to the upper one, none when the
// upper bound is below the lower one. The range is its two bounds: a range node the code builder
// turns into T_ADD_RANGE, expanded when the run reaches it, under the run's clock and element
// limit, so that a large range costs its compile nothing. Literal bounds are checked now: a range
// past the range limit could never be made.
void Gello_rev2a_norwYaccClass::RangeElement(TGelloTreeElement& result) {
  TGelloTreeElement* low = El(0);
  TGelloTreeElement* high = El(2);
  const TRef<IRTTIClass> integer = FGlobals->Get_Integer();
  result.Elem = nullptr;
  result.Elems = NewElementList();
  result.NodeType = integer;
  result.NodeValue = nullptr;
  auto isInteger = [&](const TRef<IRTTIClass>& type) {
    return type && (type == integer || type->HasAncestor(integer));
  };
  if (!low->NodeType || !high->NodeType) return;  // reported already
  if (!isInteger(low->NodeType) || !isInteger(high->NodeType)) {
    CompileError(isInteger(low->NodeType) ? high : low, kGelloRangeBoundsNotInteger, ekError);
    return;
  }
  auto* lowLiteral = dynamic_cast<IRTTILiteral*>(low->NodeValue.get());
  auto* highLiteral = dynamic_cast<IRTTILiteral*>(high->NodeValue.get());
  if (lowLiteral && highLiteral) {
    std::int64_t from = 0;
    std::int64_t to = 0;
    if (!TryStrToInt64(lowLiteral->GetasString(), from) || !TryStrToInt64(highLiteral->GetasString(), to)) {
      CompileError(low, kGelloRangeBoundsNotInteger, ekError);
      return;
    }
    if (to >= from && static_cast<std::uint64_t>(to) - static_cast<std::uint64_t>(from) >= GelloRangeLimit()) {
      CompileError(low, kGelloRangeTooLarge, ekError);
      return;
    }
  }
  result.Elems = nullptr;
  result.Elem = MakeRef<TGelloRangeValue>(integer, low->NodeValue, high->NodeValue);
  AttachDebugInfo(result.Elem.get(), low);
}

// Appends one element (a value, or the values of a range) and widens the element type so far
// along its ancestors, short of Any, until the new element conforms.
void Gello_rev2a_norwYaccClass::AppendCollectionElement(TGelloTreeElement& result, TGelloTreeElement* element,
                                                        bool first) {
  if (first) result.Elems = NewElementList();
  TRef<IRTTIClass> valueType;
  if (element->Elems) {
    for (int i = 0; i < element->Elems->GetCount(); ++i) result.Elems->Add(element->Elems->GetItems(i));
    valueType = element->NodeType;
  } else if (auto value = Supports<IRTTIValue>(element->Elem)) {
    result.Elems->Add(value);
    valueType = value->GetValueType();
  }
  if (first) {
    result.NodeType = valueType;
    return;
  }
  if (!valueType || !result.NodeType || ConformsTo(valueType, result.NodeType)) return;
  TRef<IRTTIClass> type = WidenedElementType(result.NodeType, valueType);
  CompileError(element, kGelloDemotedElementClass + type->GetName(), ekWarning);
  result.NodeType = type;
}

TRef<IRTTIClass> Gello_rev2a_norwYaccClass::WidenedElementType(const TRef<IRTTIClass>& soFar,
                                                               const TRef<IRTTIClass>& value, int depth) {
  if (TRef<IRTTIClass> tuple = WidenedTupleClass(soFar, value, depth)) return tuple;
  return WidenedElementClass(soFar, value, FGlobals->Get_Any());
}

void Gello_rev2a_norwYaccClass::CollectionLiteral(TGelloTreeElement& result) {
  TGelloTreeElement* elements = El(2);
  TRef<IRTTIElementList> values = elements->Elems ? elements->Elems : NewElementList();
  TRef<IRTTIClass> elementType = elements->NodeType;
  if (!elementType) elementType = values->GetCount() == 0 ? FGlobals->Get_Untyped() : FGlobals->Get_Any();
  result.NodeType = NewCollection(CollectionBase(El(0)->GetValue()), elementType);
  result.NodeType->SetResolved(true);
  result.NodeValue = MakeRef<TRTTICollectionValue>(result.NodeType, values);
  result.Elems = nullptr;
  result.Elem = nullptr;
}

}  // namespace halyard
