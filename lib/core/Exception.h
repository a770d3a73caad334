// The class library's general exception class and the few exception classes the class library
// itself raises. Every exception of the program derives from Exception.
#pragma once

#include <exception>
#include <memory>
#include <string>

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
// and keeps its dynamic type through Clone and Raise.
#define HALYARD_EXCEPTION_CLASS(Name, Base)                                                   \
  class Name : public Base {                                                                  \
   public:                                                                                    \
    using Base::Base;                                                                         \
    std::unique_ptr<::halyard::Exception> Clone() const override {                            \
      return std::make_unique<Name>(*this);                                                   \
    }                                                                                         \
    [[noreturn]] void Raise() const override { throw *this; }                                 \
  }

// Conversion of text to a number or date, or a format directive that does not match its
// argument.
HALYARD_EXCEPTION_CLASS(EConvertError, Exception);
// A failed assertion: the assertion text followed by the source file and line.
HALYARD_EXCEPTION_CLASS(EAssertionFailed, Exception);
// A bad argument passed by a caller.
HALYARD_EXCEPTION_CLASS(EArgumentException, Exception);
// An index or position outside a list or text.
HALYARD_EXCEPTION_CLASS(EListError, Exception);
// A file or stream operation that failed.
HALYARD_EXCEPTION_CLASS(EStreamError, Exception);
HALYARD_EXCEPTION_CLASS(EFOpenError, EStreamError);
HALYARD_EXCEPTION_CLASS(EFCreateError, EStreamError);
HALYARD_EXCEPTION_CLASS(EReadError, EStreamError);
HALYARD_EXCEPTION_CLASS(EWriteError, EStreamError);
// A file-system operation that failed (folders that cannot be made, moved or removed).
HALYARD_EXCEPTION_CLASS(EInOutError, Exception);
// An operating-system call that failed; the message carries the system's error text.
HALYARD_EXCEPTION_CLASS(EOSError, Exception);
// A text that is not valid in the encoding it was read in.
HALYARD_EXCEPTION_CLASS(EEncodingError, Exception);
// A value outside the range a routine can take.
HALYARD_EXCEPTION_CLASS(ERangeError, Exception);
// An operation a class does not offer.
HALYARD_EXCEPTION_CLASS(ENotSupportedException, Exception);
// An object that is not of the class an operation needs ("Invalid class typecast").
HALYARD_EXCEPTION_CLASS(EInvalidCast, Exception);
// The silent exception: it ends an operation without any message to the user.
HALYARD_EXCEPTION_CLASS(EAbort, Exception);
// A printer error.
HALYARD_EXCEPTION_CLASS(EPrinter, Exception);
// The graphics layer ran out of drawing resources.
HALYARD_EXCEPTION_CLASS(EOutOfResources, Exception);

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
