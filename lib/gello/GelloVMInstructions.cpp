// The instructions of loads and stores, constants, branches, three-valued operators, the cast,
// the definedness test and `matches`.
#include "gello/GelloVMInstructions.h"

#include <memory>

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "gello/GelloFailed.h"
#include "gello/GelloVM.h"
#include "ocl/IOCLTGen.h"
#include "ocl/OCLExceptions.h"
#include "ocl/ebOCLBoolean.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLNumbers.h"
#include "ocl/ebOCLString.h"
#include "ocl/ebOCLTuple.h"
#include "util/ebRegEx.h"

namespace halyard {

namespace {

// Runs the simple instructions of the machine against its operand stack, frame slots and program
// counter. Operands are taken from the top, and a result either is pushed or overwrites the last
// operand in place, so the stack depth after each instruction is fixed by its kind and the path it
// takes. Branches work by assigning pc, which already points past the running instruction; leaving
// it alone means falling through. Failed, null and undefined operands are told apart before any
// work is done, because each leads to a different answer: a carried failure, a null, a reported
// undefined value or a raised exception.
constexpr const char* kGelloUnknownInIf = "unknown value in IF expression";
// Goes to the log, while the text above becomes the message of an undefined value, so the two are
// not interchangeable.
constexpr const char* kGelloUnkownInIfLogged = "unkown value in IF expression";  // spelt so
constexpr const char* kGelloUndefinedInIf = "undefined value in IF expression";
constexpr const char* kGelloNullInIf = "null value in IF expression";
constexpr const char* kGelloNullClassValue = "oclAsType: null class value";

// The raising interface cast: null stays null, another value without the interface fails.
template <class I>
TRef<I> CastOperandOrRaise(const TRef<IOCLAny>& value) {
  // Null has to be sorted out before the interface query, since a null result from Supports would
  // otherwise make an absent value look like one of the wrong type.
  if (!value) return nullptr;
  TRef<I> typed = Supports<I>(value);
  if (!typed) throw EInvalidCast("Interface not supported");
  return typed;
}

}  // namespace

// ----------------------------------------------------------------------------------------------
// Loads and stores

std::string T_LDL::emit() const { return "LDL " + std::to_string(FIndex); }
void T_LDL::execute(TGelloVM& vm) { vm.Push(vm.frame(FIndex)); }

std::string T_STL::emit() const { return "STL " + std::to_string(FIndex); }
void T_STL::execute(TGelloVM& vm) {
  // The value leaves the stack here, so a store shortens it by one; code that needs the value
  // again has to load it from the slot.
  TRef<IOCLAny> value = vm.Pop();
  vm.Setframe(FIndex, std::move(value));
}

std::string T_LOCALVAR::emit() const { return "LOCALVAR " + FName; }
// Reads the top without popping it, so the instruction can sit between others without changing
// what they find on the stack.
void T_LOCALVAR::execute(TGelloVM& vm) { vm.SetDebugVar(FName, vm.top()); }

// ----------------------------------------------------------------------------------------------
// Constants

std::string T_ICONST::emit() const { return "ICONST " + Fval; }
void T_ICONST::execute(TGelloVM& vm) {
  // The text is parsed on each execution, so a constant inside a loop body yields a separate
  // object per pass.
  TRef<TOCLInteger> value = MakeRef<TOCLInteger>();
  value->SetasString(Fval);
  vm.Push(TRef<IOCLAny>(Supports<IOCLInteger>(value)));
}

std::string T_RCONST::emit() const { return "RCONST " + Fval; }
void T_RCONST::execute(TGelloVM& vm) {
  vm.Push(TRef<IOCLAny>(Supports<IOCLReal>(MakeRef<TOCLReal>(Fval))));
}

std::string T_BCONST::emit() const { return "BCONST " + ExtendedBooleanToString(Fval); }
void T_BCONST::execute(TGelloVM& vm) { vm.Push(TRef<IOCLAny>(TOCLBoolean::BooleanValue(Fval))); }

std::string T_SCONST::emit() const { return "SCONST " + Fval; }
void T_SCONST::execute(TGelloVM& vm) {
  vm.Push(TRef<IOCLAny>(Supports<IOCLString>(TOCLString::CreateValued(Fval))));
}

std::string T_CCONST::emit() const { return "CCONST " + (Fval ? Fval->GetName() : std::string()); }
void T_CCONST::execute(TGelloVM& vm) { vm.Push(TRef<IOCLAny>(TOCLT::CreateValued(Fval))); }

std::string T_LITERAL::emit() const {
  return Fval ? "LITERAL " + Fval->GetasLiteral() : std::string("LITERAL null");
}
// Pushes the very object held by the instruction, so repeated executions put the same instance on
// the stack, or null when there is none.
void T_LITERAL::execute(TGelloVM& vm) { vm.Push(Fval); }

std::string T_NULL::emit() const { return "NULL"; }
void T_NULL::execute(TGelloVM& vm) { vm.Push(nullptr); }

// ----------------------------------------------------------------------------------------------
// Branches

std::string T_BRFL::emit() const {
  return "BRFL " + std::to_string(offset_false) + " " + std::to_string(offset_unknown);
}

void T_BRFL::execute(TGelloVM& vm) {
  // The condition is consumed on every path. With "BRFL 20 30" at address 11, pc is 12 on entry:
  // true leaves it at 12, false makes it 20, and both push nothing. Any other outcome goes to 30
  // with one value pushed, standing in for the result the skipped arms would have left.
  TRef<IOCLAny> condition = vm.Pop();
  // A condition the run could not compute decides nothing: the conditional is its failure.
  if (OCLValueFailed(condition)) {
    vm.pc = offset_unknown;
    // The failure is carried on under the conditional's own class, and is not reported again here.
    vm.Push(GelloFailedAnswer(UndefinedClass, condition.get()));
    return;
  }
  if (TRef<IOCLBoolean> decision = Supports<IOCLBoolean>(condition)) {
    switch (decision->GetasExtendedBoolean()) {
      case rtti_false:
        vm.pc = offset_false;
        return;
      case rtti_true:
        return;
      default:
        break;
    }
    vm.pc = offset_unknown;
    // Null checking picks the form of the answer: an undefined value that is also reported, or a
    // plain null with just a log line.
    if (vm.null_checking()) {
      TRef<IOCLAny> result = MakeUndefined(UndefinedClass, kGelloUnknownInIf);
      vm.Push(result);
      vm.ReportException(result);
    } else {
      vm.Push(nullptr);
      vm.LogMessage(kGelloUnkownInIfLogged, gello_debug_log_error);
    }
    return;
  }
  vm.pc = offset_unknown;
  // A non-null value that is not a Boolean gives an undefined value even with null checking off;
  // the quiet null is left for a null condition in that mode.
  if (vm.null_checking() || condition) {
    TRef<IOCLAny> result = MakeUndefined(UndefinedClass, kGelloUndefinedInIf);
    vm.Push(result);
    vm.ReportException(result);
  } else {
    vm.Push(nullptr);
    vm.LogMessage(kGelloNullInIf, gello_debug_log_error);
  }
}

std::string T_BRUN::emit() const { return "BRUN " + std::to_string(offset); }
void T_BRUN::execute(TGelloVM& vm) { vm.pc = offset; }

std::string T_BRDEFINED::emit() const { return "BRDEFINED " + std::to_string(offset_defined); }
void T_BRDEFINED::execute(TGelloVM& vm) {
  // A defined value stays on the stack as the result at the jump target. Otherwise it is dropped,
  // so the code that follows starts one value lower and can push a replacement, keeping both paths
  // at equal depth.
  if (OCLValueIsDefined(vm.top()))
    vm.pc = offset_defined;
  else
    vm.Drop(1);
}

// ----------------------------------------------------------------------------------------------
// Three-valued operators

std::string T_BOOLEAN_AND::emit() const { return "AND"; }
void T_BOOLEAN_AND::execute(TGelloVM& vm) {
  // The right operand was pushed last and so comes off first; the left one is overwritten by the
  // answer. Holding the popped value in a local keeps it alive while its raw pointer is in use.
  TRef<IOCLAny> right = vm.Pop();
  vm.Settop(GelloThreeValued(TGelloLogic::And, vm.top().get(), right.get()));
}

std::string T_BOOLEAN_OR::emit() const { return "OR"; }
void T_BOOLEAN_OR::execute(TGelloVM& vm) {
  TRef<IOCLAny> right = vm.Pop();
  vm.Settop(GelloThreeValued(TGelloLogic::Or, vm.top().get(), right.get()));
}

std::string T_BOOLEAN_XOR::emit() const { return "XOR"; }
void T_BOOLEAN_XOR::execute(TGelloVM& vm) {
  TRef<IOCLAny> right = vm.Pop();
  vm.Settop(GelloThreeValued(TGelloLogic::Xor, vm.top().get(), right.get()));
}

std::string T_BOOLEAN_NOT::emit() const { return "NOT"; }
void T_BOOLEAN_NOT::execute(TGelloVM& vm) { vm.Settop(GelloNot(vm.top().get())); }

// ----------------------------------------------------------------------------------------------
// Cast, definedness, match

std::string T_ASTYPE::emit() const { return "ASTYPE"; }
void T_ASTYPE::execute(TGelloVM& vm) {
  // The class lies above the value. It is converted before the value is looked at, so an operand
  // that is not a class raises even when the value is null.
  TRef<IOCLT> type = CastOperandOrRaise<IOCLT>(vm.Pop());
  TRef<IOCLAny> value = vm.top();
  // A null value stays on the stack as the result, whatever the class, and nothing is reported.
  if (!value) return;
  if (!type) {
    TRef<IOCLAny> result(TOCLAny::CreateNull(kGelloNullClassValue));
    vm.Settop(result);
    vm.ReportException(result);
    return;
  }
  TRef<IRTTIClass> target = AsOCLAny(type.get()) ? AsOCLAny(type.get())->GetOCLClassType() : nullptr;
  TRef<IOCLAny> result = GelloCastValue(TRef<IInterface>(value.get()), target);
  // Getting back anything but the input object counts as an invalid cast. An input that had
  // already failed is excluded, so its failure is not reported a second time.
  const bool invalid = result != value && !OCLValueFailed(value);
  vm.Settop(result);
  if (invalid) vm.ReportException(result);
}

std::string T_ISDEFINED::emit() const { return "ISDEFINED"; }
void T_ISDEFINED::execute(TGelloVM& vm) {
  // Null has no object to ask, so it is answered as false here; any other value decides for
  // itself.
  TRef<IOCLAny> value = vm.top();
  if (!value)
    vm.Settop(TRef<IOCLAny>(MakeRef<TOCLBooleanValue>(false)));
  else
    vm.Settop(TRef<IOCLAny>(value->oclIsDefined()));
}

std::string T_MATCHES::emit() const { return "MATCHES"; }
void T_MATCHES::execute(TGelloVM& vm) {
  // The pattern is on top with the subject below it. The subject is tested first, so when both
  // have failed it is the subject's failure that the answer carries.
  TRef<IOCLAny> patternValue = vm.Pop();
  // A subject or pattern the run could not compute matches nothing and misses nothing.
  if (IOCLAny* failed = OCLValueFailed(vm.top()) ? vm.top().get()
                        : OCLValueFailed(patternValue) ? patternValue.get()
                                                       : nullptr) {
    vm.Settop(GelloFailedAnswer(OCLSystemClass(&TOCLSystemClasses::Boolean), failed));
    return;
  }
  // Both conversions come before the null tests, so a pattern that is not a string raises even if
  // the subject is null.
  TRef<IOCLString> pattern = CastOperandOrRaise<IOCLString>(patternValue);
  TRef<IOCLString> subject = CastOperandOrRaise<IOCLString>(vm.top());
  // The null subject is still on top and serves as the answer.
  if (!subject) return;
  if (!pattern) {
    vm.Settop(nullptr);
    return;
  }
  // Declared outside the try block so that the compiled pattern outlives it; errors raised by the
  // match itself are then not reworded as a regex failure.
  std::unique_ptr<TRegEx> expression;
  try {
    expression = std::make_unique<TRegEx>(pattern->GetasString(), roUTF | roPolled);
  } catch (const Exception& error) {
    RaiseOuterException(EOCLException("regex failure in T_MATCHES.execute %s:%s",
                                      {error.ClassName(), error.Message()}));
  }
  // An empty text after the call means that the match ran to an end and found can be relied on; it
  // must be tested before found is used.
  std::string failure;
  // Past the run's clock this raises the machine's time limit.
  const bool found = OCLRegExIsMatch(*expression, subject->GetasString(), failure);
  // The engine gave up (its backtracking or depth limit): no answer, with its reason.
  if (!failure.empty()) {
    vm.Settop(GelloFailedAnswer(OCLSystemClass(&TOCLSystemClasses::Boolean), failure));
    return;
  }
  vm.Settop(TRef<IOCLAny>(TOCLBoolean::BooleanValue(found)));
}

}  // namespace halyard
