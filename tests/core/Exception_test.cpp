// The general exception class: class names, inner exceptions, assertion texts and memory that
// runs out passed on by the handlers of every exception.
#include "core/Exception.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace halyard {
namespace {

// Checks that exceptions keep their dynamic class when named, copied and raised through the base,
// that an outer exception carries the one being handled, and that handlers let exhausted memory
// through. ETestDerived sits in an unnamed namespace inside halyard, so its reported name shows
// both qualifiers removed. The chaining tests nest two try blocks because an exception thrown from
// a handler can be caught only by an enclosing try.
HALYARD_EXCEPTION_CLASS(ETestDerived, EConvertError);

TEST(Exception, ClassNameIsTheDynamicTypeWithoutNamespace) {
  ETestDerived derived("boom");
  const Exception& asBase = derived;
  EXPECT_EQ(asBase.ClassName(), "ETestDerived");
  EXPECT_EQ(Exception("x").ClassName(), "Exception");
}

TEST(Exception, CloneAndRaiseKeepTheDynamicType) {
  ETestDerived derived("boom");
  std::unique_ptr<Exception> copy = static_cast<const Exception&>(derived).Clone();
  EXPECT_EQ(copy->ClassName(), "ETestDerived");
  // A plain throw of *copy would use the pointer's static type and slice the object to Exception;
  // Raise has to throw the real class.
  EXPECT_THROW(copy->Raise(), ETestDerived);
}

TEST(Exception, RaiseOuterExceptionChainsTheHandledOne) {
  try {
    try {
      throw EConvertError("inner");
    } catch (...) {
      RaiseOuterException(EArgumentException("outer"));
    }
  } catch (const Exception& e) {
    EXPECT_EQ(e.ClassName(), "EArgumentException");
    // Fatal on failure, because the lines below dereference the pointer.
    ASSERT_NE(e.InnerException(), nullptr);
    EXPECT_EQ(e.InnerException()->ClassName(), "EConvertError");
    EXPECT_EQ(e.InnerException()->Message(), "inner");
    // Compares addresses: in a chain of one link the innermost exception is the inner exception
    // itself.
    EXPECT_EQ(&e.BaseException(), e.InnerException());
  }
}

TEST(Exception, ForeignExceptionBecomesPlainException) {
  try {
    try {
      throw std::runtime_error("foreign");
    } catch (...) {
      RaiseOuterException(Exception("outer"));
    }
  } catch (const Exception& e) {
    ASSERT_NE(e.InnerException(), nullptr);
    // The foreign type is not kept: a plain Exception carrying the what() text stands in for
    // std::runtime_error.
    EXPECT_EQ(e.InnerException()->ClassName(), "Exception");
    EXPECT_EQ(e.InnerException()->Message(), "foreign");
  }
}

// What leaves a handler of every exception that starts with PassOnOutOfMemory, in either form:
// memory that ran out (and an array too long to allocate) as it came, nothing else.
TEST(Exception, PassOnOutOfMemoryRaisesOnlyMemoryThatRanOut) {
  enum class TForm { Bare, Holding };
  // Returns a label for what escaped the handler. bad_array_new_length is caught before bad_alloc,
  // its base class, which would otherwise hide it.
  const auto left = [](TForm form, auto raise) -> std::string {
    try {
      try {
        raise();
      } catch (...) {
        if (form == TForm::Bare) PassOnOutOfMemory();
        try {
          // Rethrows to get a typed reference for the Holding form; a thrown int has none and ends
          // in the empty handler.
          throw;
        } catch (const std::exception& e) {
          if (form == TForm::Holding) PassOnOutOfMemory(e);
        } catch (...) {
        }
        return "swallowed";
      }
    } catch (const std::bad_array_new_length&) {
      return "bad_array_new_length";
    } catch (const std::bad_alloc&) {
      return "bad_alloc";
    }
    return "nothing";
  };
  for (const TForm form : {TForm::Bare, TForm::Holding}) {
    SCOPED_TRACE(form == TForm::Bare ? "catch (...)" : "catch (const std::exception&)");
    EXPECT_EQ(left(form, [] { throw std::bad_alloc(); }), "bad_alloc");
    EXPECT_EQ(left(form, [] { throw std::bad_array_new_length(); }), "bad_array_new_length");
    EXPECT_EQ(left(form, [] { throw EConvertError("not a number"); }), "swallowed");
    EXPECT_EQ(left(form, [] { throw std::length_error("too long"); }), "swallowed");
    EXPECT_EQ(left(form, [] { throw 3; }), "swallowed");
  }
}

TEST(Exception, AssertionTextNamesTheSourceFileAndLine) {
  try {
    HALYARD_ASSERT(1 == 2, "numbers differ");
    FAIL();
  } catch (const EAssertionFailed& e) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that leaves the line number open.
    EXPECT_EQ(std::string(e.what()).rfind("numbers differ (tests/core/Exception_test.cpp, line ", 0),
              0u)
        << e.what();
  }
}

}  // namespace
}  // namespace halyard
