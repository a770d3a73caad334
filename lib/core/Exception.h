// The class library's general exception class, the formatted exception and every exception
// class of lib/core (from core/CoreExceptions.def). Every exception of the program derives from
// Exception.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "core/ResString.h"
#include "core/ebFormatArgUtil.h"

namespace halyard {

// Base of every exception the program raises. Carries the message, an optional help context and
// the inner exception that was being handled when this one was raised.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message, int helpContext = 0);
  Exception(const Exception&) = default;
  Exception& operator=(const Exception&) = default;
  ~Exception() override;

  const char* what() const noexcept override { return FMessage.c_str(); }
  const std::string& Message() const { return FMessage; }
  void SetMessage(std::string message) { FMessage = std::move(message); }
  int HelpContext() const { return FHelpContext; }
  void SetHelpContext(int helpContext) { FHelpContext = helpContext; }

  // The class name as the program spells it ("EQDException"), without namespace. It travels in
  // exception mementos and ERR segments, so it is the C++ class name itself.
  std::string ClassName() const;

  const Exception* InnerException() const { return FInner.get(); }
  std::shared_ptr<const Exception> InnerExceptionPtr() const { return FInner; }
  void SetInnerException(std::shared_ptr<const Exception> inner) { FInner = std::move(inner); }
  // The innermost exception of the chain (this one when there is no inner exception).
  const Exception& BaseException() const;

  // A copy of the exception with its dynamic type kept.
  virtual std::unique_ptr<Exception> Clone() const;
  // Throws a copy of the exception with its dynamic type kept.
  [[noreturn]] virtual void Raise() const;

 private:
  std::string FMessage;
  int FHelpContext = 0;
  std::shared_ptr<const Exception> FInner;
};

// Defines an exception class that adds nothing but its name: it takes the constructors of its base
// and keeps its dynamic type through Clone and Raise. Clone uses new, not std::make_unique<Name>:
// the tables expand this for nearly two hundred classes in every unit that includes them, and
// instantiating make_unique and unique_ptr<Name> for each cost about 15 ms a class in every unit.
#define HALYARD_EXCEPTION_CLASS(Name, Base)                                                   \
  class Name : public Base {                                                                  \
   public:                                                                                    \
    using Base::Base;                                                                         \
    std::unique_ptr<::halyard::Exception> Clone() const override {                            \
      return std::unique_ptr<::halyard::Exception>(new Name(*this));                          \
    }                                                                                         \
    [[noreturn]] void Raise() const override { throw *this; }                                 \
  }

// An exception whose message was made from a format text and arguments, both kept so that the
// message can be made again, copied into another exception class or logged apart.
class EFormattedException : public Exception {
 public:
  // The message only; the format parameters stay empty.
  explicit EFormattedException(std::string message);
  EFormattedException(const char* message) : EFormattedException(std::string(message)) {}
  // The message is the record's format text formatted with its arguments (empty when it holds no
  // format text); the exception keeps a copy of the record.
  explicit EFormattedException(const TFormatParams& params);
  // The message is `fmt` formatted with `args`; a directive that does not match its argument
  // raises EConvertError instead of making the exception.
  EFormattedException(std::string_view fmt, const TArgs& args, int helpContext = 0);
  // As above with the text registered under `identifier` (LoadResString) as the format.
  EFormattedException(TResStringId identifier, const TArgs& args, int helpContext = 0);
  // As above with the record's text as the format.
  EFormattedException(const TResStringRec& record, const TArgs& args, int helpContext = 0);

  const TFormatParams& FormatParams() const { return FFormatParams; }

  std::unique_ptr<Exception> Clone() const override;
  [[noreturn]] void Raise() const override;

 private:
  TFormatParams FFormatParams;
};

// The exception classes of lib/core; add a class as one row of core/CoreExceptions.def.
#define HALYARD_EXCEPTION_TABLE "core/CoreExceptions.def"
#include "core/ExceptionTableDeclarations.inc"

// The exception being handled, as an Exception: a foreign std::exception becomes a plain
// Exception with its what() text; anything else becomes "Unknown exception". Null outside a
// handler.
std::shared_ptr<const Exception> CurrentException();

// Raises `outer` with the exception being handled as its inner exception. Call it only inside a
// catch block.
template <typename E>
[[noreturn]] void RaiseOuterException(E outer) {
  outer.SetInnerException(CurrentException());
  throw outer;
}

// Memory that runs out is never data. A handler that catches every exception (`catch (...)`,
// `catch (const std::exception&)`) and goes on with something in the failure's place (a value, a
// default, a null flavor, a message shown) starts with PassOnOutOfMemory: std::bad_alloc leaves the
// handler as it came, to a caller that can tell a failure from an answer, and only the failures of
// the data become answers. It is the pass-on call of the failure kit (core/FailureKit.h), which
// has the translation (RaiseInPlaceOf) and the tops of threads and services; the kit's header
// holds the rule, and tools/check_out_of_memory.py holds every library and program to it. Call it
// only inside a handler.
void PassOnOutOfMemory();
// As above, for a handler that holds the exception (no rethrow to read its class).
void PassOnOutOfMemory(const std::exception& error);

// The text of the assertions that name no particular assumption.
inline constexpr const char* kAssertionFailure = "Assertion failure";

// Throws EAssertionFailed "<text> (<file>, line <n>)", the file shown relative to the source tree.
[[noreturn]] void AssertionFailed(const char* text, const char* file, int line);

// Checks a programming assumption; unlike assert() it is active in every build.
#define HALYARD_ASSERT(cond, text)                                 \
  do {                                                             \
    if (!(cond)) ::halyard::AssertionFailed((text), __FILE__, __LINE__); \
  } while (0)

// Demangled name of a type_info without its namespaces ("halyard::TebLog" gives "TebLog").
std::string ClassNameOf(const std::type_info& type);

}  // namespace halyard
