// The answers of operations over failed values: one place for the instructions and the fast forms.
#include "gello/GelloFailed.h"

#include "gello/GelloVM.h"
#include "ocl/IOCLBooleanGen.h"
#include "ocl/IOCLCollectionGen.h"
#include "ocl/ebOCLAny.h"
#include "ocl/ebOCLBoolean.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/OCLRunBudget.h"

namespace halyard {

namespace {

// Gives null alike for a value that is no Boolean and for an undefined one; callers that must tell
// a failed value apart ask OCLValueFailed themselves.
IOCLBoolean* DefinedBoolean(IOCLAny* value) {
  auto* typed = InterfaceCast<IOCLBoolean>(value);
  return typed && !typed->unDefined() ? typed : nullptr;
}

// Being defined is not enough: a Boolean whose extended value is rtti_unknown is not decided
// either.
bool DecidedBoolean(IOCLAny* value) {
  IOCLBoolean* truth = DefinedBoolean(value);
  return truth && truth->GetasExtendedBoolean() != rtti_unknown;
}

TRef<IRTTIClass> BooleanClass() {
  return OCLRegistryOrNull() ? OCLSystemClass(&TOCLSystemClasses::Boolean) : nullptr;
}

}  // namespace

TRef<IOCLAny> GelloFailedAnswer(const TRef<IRTTIClass>& resultClass, const std::string& message) {
  TRef<IOCLAny> failed = MakeFailed(resultClass, message);
  return failed ? failed : MakeFailed(nullptr, message);
}

TRef<IOCLAny> GelloExceptionAnswer(const TRef<IRTTIClass>& resultClass, const std::string& message,
                                   const std::exception& error) {
  // Asked first: turned into a merely undefined value, a limit's exception would no longer be
  // found by GelloFirstFailed in the operations that follow.
  if (OCLLimitRaised(error)) return GelloFailedAnswer(resultClass, message);
  TRef<IOCLAny> undefined = MakeUndefined(resultClass, message);
  return undefined ? undefined : TRef<IOCLAny>(TOCLAny::CreateNull(message));
}

TRef<IOCLAny> GelloFailedAnswer(const TRef<IRTTIClass>& resultClass, IOCLAny* failed) {
  // Only the message travels on; the class of the failed value is replaced by the result's. The
  // pointer is read, so it must not be null.
  return GelloFailedAnswer(resultClass, failed->GetExceptionMessage());
}

TRef<IOCLAny> GelloUndefinedAnswer(const TRef<IRTTIClass>& resultClass, IOCLAny* undefined) {
  if (OCLValueFailed(undefined)) return GelloFailedAnswer(resultClass, undefined);
  return MakeUndefined(resultClass, undefined->GetExceptionMessage());
}

// The pointer returned is borrowed from the receiver or the arguments, so it must not outlive
// them.
IOCLAny* GelloFirstFailed(IOCLAny* receiver, std::span<const TRef<IOCLAny>> arguments) {
  if (OCLValueFailed(receiver)) return receiver;
  for (const TRef<IOCLAny>& argument : arguments)
    if (OCLValueFailed(argument)) return argument.get();
  return nullptr;
}

TRef<IOCLAny> GelloUndefinedCollectionArgumentAnswer(const TRef<IRTTIClass>& resultClass, IOCLAny* receiver,
                                                     std::span<const TRef<IOCLAny>> arguments) {
  auto* collection = InterfaceCast<IOCLCollection>(receiver);
  if (!collection) return nullptr;
  IOCLAny* undefined = nullptr;
  // The first undefined collection in argument order gives the message; null arguments are passed
  // over.
  for (const TRef<IOCLAny>& argument : arguments)
    if (argument && argument->unDefined() && InterfaceCast<IOCLCollection>(argument.get())) {
      undefined = argument.get();
      break;
    }
  // The receiver's elements are walked only once such an argument is found, so other calls do not
  // pay for the scan.
  if (!undefined) return nullptr;
  const int count = collection->GetCount();
  for (int index = 0; index < count; ++index) {
    OCLBudgetVisit();
    TRef<IOCLAny> element = collection->GetItems(index);
    // With elements 1, a failed value and 3, the walk ends at index 1 with that value's message.
    if (OCLValueFailed(element)) return GelloFailedAnswer(resultClass, element.get());
  }
  const std::string message = undefined->GetExceptionMessage();
  TRef<IOCLAny> answer = MakeUndefined(resultClass, message);
  // This must not be null, because null tells the caller to make the call after all.
  return answer ? answer : TRef<IOCLAny>(TOCLAny::CreateNull(message));
}

bool GelloThreeValuedCall(const std::string& name, IOCLAny* receiver) {
  if (name != "and" && name != "or" && name != "xor" && name != "implies" && name != "not") return false;
  // The state of the receiver is not looked at, so a failed Boolean passes too and its call is
  // still made.
  return InterfaceCast<IOCLBoolean>(receiver) != nullptr;
}

TRef<IOCLAny> GelloDecidedOrFailed(TRef<IOCLAny> result, const TRef<IRTTIClass>& resultClass,
                                   IOCLAny* failed) {
  // A null result counts as undecided, which GelloThreeValued relies on when neither side is a
  // defined Boolean.
  if (DecidedBoolean(result.get())) return result;
  return GelloFailedAnswer(resultClass, failed);
}

// When the answer is false, `op` keeps the value it had. "not" is left out, as it takes no
// argument.
bool GelloLogicOfMethod(const std::string& name, TGelloLogic& op) {
  if (name == "and") op = TGelloLogic::And;
  else if (name == "or") op = TGelloLogic::Or;
  else if (name == "xor") op = TGelloLogic::Xor;
  else if (name == "implies") op = TGelloLogic::Implies;
  else return false;
  return true;
}

TRef<IOCLAny> GelloThreeValued(TGelloLogic op, IOCLAny* left, IOCLAny* right) {
  using TOperation = TRef<IOCLBoolean> (IOCLBoolean::*)(const TRef<IOCLBoolean>&);
  // Implies is the fall-through, so an operator added to TGelloLogic runs as implies until it gets
  // its own case here.
  const TOperation operation = op == TGelloLogic::And   ? &IOCLBoolean::_AND_
                               : op == TGelloLogic::Or  ? &IOCLBoolean::_OR_
                               : op == TGelloLogic::Xor ? &IOCLBoolean::_XOR_
                                                        : &IOCLBoolean::implies;
  IOCLBoolean* l = DefinedBoolean(left);
  IOCLBoolean* r = DefinedBoolean(right);
  // The side that is no defined Boolean stands as unknown, in its own place (implies is not
  // symmetric).
  TRef<IOCLBoolean> lhs = l ? TRef<IOCLBoolean>(l) : OCLBooleanUnknown();
  TRef<IOCLBoolean> rhs = r ? TRef<IOCLBoolean>(r) : OCLBooleanUnknown();
  TRef<IOCLAny> result;
  // For false and a failed value, the failed side stands as unknown, _AND_ gives false, and that
  // decided answer is kept. For true and a failed value the result is unknown, so the failed
  // answer replaces it.
  if (l || r) result = TRef<IOCLAny>(((*lhs).*operation)(rhs).get());
  IOCLAny* failed = OCLValueFailed(left) ? left : OCLValueFailed(right) ? right : nullptr;
  return failed ? GelloDecidedOrFailed(std::move(result), BooleanClass(), failed) : result;
}

TRef<IOCLAny> GelloNot(IOCLAny* operand) {
  // No decided answer can be lost here, since the only operand is the failed one.
  if (OCLValueFailed(operand)) return GelloFailedAnswer(BooleanClass(), operand);
  IOCLBoolean* truth = DefinedBoolean(operand);
  return truth ? TRef<IOCLAny>(truth->_NOT_().get()) : nullptr;
}

TRef<IOCLAny> GelloCastValue(const TRef<IInterface>& value, const TRef<IRTTIClass>& target) {
  if (!value) return nullptr;
  // Without a target, or with one that has no instance interface, no cast is tried and the answers
  // below apply.
  if (const TInterfaceID* intf = target ? target->GetInstanceIntf() : nullptr)
    if (TRef<IOCLAny> cast = Supports<IOCLAny>(QueryOCLInterfaceOfClass(value, *intf, target))) return cast;
  // A value the run could not compute stays its failure in the target class.
  TRef<IOCLAny> any = Supports<IOCLAny>(value);
  // Asked only after the cast, so a failed value that the target class accepts is returned itself,
  // not made anew.
  if (OCLValueFailed(any)) return GelloFailedAnswer(target, any.get());
  return MakeUndefined(target, kGelloInvalidTypeCast);
}

TRef<IOCLAny> GelloFoldedCastOfRead(const TRef<IInterface>& read, const TRef<IRTTIProperty>& property,
                                    const TRef<IRTTIClass>& target) {
  TRef<IRTTIClass> own = property ? property->GetPropertyType() : nullptr;
  const TInterfaceID* intf = own ? own->GetInstanceIntf() : nullptr;
  // If the property is a Real and the cast asks for an Integer, a Real read here gets the cast's
  // answer, while a value that is no Real gives null. Without an interface for the property's
  // class, this test is skipped.
  if (intf && !QueryOCLInterfaceOfClass(read, *intf, own)) return nullptr;
  return GelloCastValue(read, target);
}

}  // namespace halyard
