// A failed value in the machine: a value a limit made undefined (an operation refused to make a
// value past one of its bounds; OCLValueFailed) has no answer, and neither has an operation whose
// answer depends on it. That operation answers undefined (a Boolean: unknown) with the failed value's message,
// wherever the value stands: the receiver or an argument of a call, the condition of if, the
// operand of not, a pattern and its subject, an element an operation compares or adds up, the
// body of an iterator. Only three-valued logic keeps an answer its other operand decides
// (false and x, true or x, false.implies(x), x.implies(true)), and the definedness tests answer
// false. Every instruction and fast form that meets a failed operand answers through these.
#pragma once

#include <exception>
#include <span>
#include <string>

#include "ocl/OCLIntf.h"
#include "rtti/model/RTTIClassIntf.h"

namespace halyard {

// A failed value of `resultClass` carrying `message` (a plain failed value when the class has no
// implementation that takes one).
TRef<IOCLAny> GelloFailedAnswer(const TRef<IRTTIClass>& resultClass, const std::string& message);
TRef<IOCLAny> GelloFailedAnswer(const TRef<IRTTIClass>& resultClass, IOCLAny* failed);
// The answer of an operation that raised `error`, whose text is `message`: a failed value for a
// limit's exception (OCLLimitRaised), else an undefined value (the failure of one operation,
// which keeps its own meaning).
TRef<IOCLAny> GelloExceptionAnswer(const TRef<IRTTIClass>& resultClass, const std::string& message,
                                   const std::exception& error);

// The answer of an operation not made because its operand `undefined` is undefined: the failed
// answer when that operand is failed, else an undefined value with its message.
TRef<IOCLAny> GelloUndefinedAnswer(const TRef<IRTTIClass>& resultClass, IOCLAny* undefined);

// The first failed value of a call's operands, the receiver first, then the arguments in order;
// null when none is.
IOCLAny* GelloFirstFailed(IOCLAny* receiver, std::span<const TRef<IOCLAny>> arguments);

// On a collection receiver, a call with an argument that is an undefined collection (the record
// left it undefined: it has no elements to give) answers undefined with that argument's message;
// a failed one, with the first failed element's message, when the receiver holds one (a limit is
// never lost to data the record lacks). Null for any other call, which is made.
TRef<IOCLAny> GelloUndefinedCollectionArgumentAnswer(const TRef<IRTTIClass>& resultClass, IOCLAny* receiver,
                                                     std::span<const TRef<IOCLAny>> arguments);

// The message of a cast to a class the value is not of.
inline constexpr const char* kGelloInvalidTypeCast = "oclAsType: invalid type cast";

// value.oclAsType(target), wherever a rule casts (the cast instruction, a cast folded into a
// property read, the fast forms): the value itself where it is of the target class or below it
// (null stays null), a failed value as its failure in the target class, anything else the
// target class's undefined with kGelloInvalidTypeCast.
TRef<IOCLAny> GelloCastValue(const TRef<IInterface>& value, const TRef<IRTTIClass>& target);
// The value `read` of `property` (not null) that the read as the cast's class `target` did not
// take: the cast's answer where it is of the property's own class, else null (the read's answer
// for a value the record holds in another class).
TRef<IOCLAny> GelloFoldedCastOfRead(const TRef<IInterface>& read, const TRef<IRTTIProperty>& property,
                                    const TRef<IRTTIClass>& target);

// Whether the call `name` on `receiver` is an operation of three-valued logic on Booleans
// ("and", "or", "xor", "implies", "not" of a Boolean): it is made even over a failed operand, and
// keeps its answer when that answer is decided (GelloDecidedOrFailed).
bool GelloThreeValuedCall(const std::string& name, IOCLAny* receiver);

// `result` when it is a decided Boolean (a defined true or false), else the failed answer of
// `failed` (which is not null).
TRef<IOCLAny> GelloDecidedOrFailed(TRef<IOCLAny> result, const TRef<IRTTIClass>& resultClass,
                                   IOCLAny* failed);

// The three-valued operators of the machine (T_BOOLEAN_*, the Boolean's and, or, xor and implies
// called as methods, and their fast forms). An operand that is no defined Boolean (null included)
// is unknown beside a defined one, and two such give null; a failed operand (the left one first)
// makes an answer that is not decided its failed answer.
enum class TGelloLogic { And, Or, Xor, Implies };
TRef<IOCLAny> GelloThreeValued(TGelloLogic op, IOCLAny* left, IOCLAny* right);
// The operator of a Boolean's method `name` with one argument ("and", "or", "xor", "implies"):
// true with it in `op`.
bool GelloLogicOfMethod(const std::string& name, TGelloLogic& op);
// not: a defined Boolean's negation; a failed operand's failed answer; null otherwise.
TRef<IOCLAny> GelloNot(IOCLAny* operand);

}  // namespace halyard
