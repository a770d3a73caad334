// The general exception class: class names, inner exceptions and assertion texts.
#include "core/Exception.h"

#include <gtest/gtest.h>

namespace halyard {
namespace {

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
    ASSERT_NE(e.InnerException(), nullptr);
    EXPECT_EQ(e.InnerException()->ClassName(), "EConvertError");
    EXPECT_EQ(e.InnerException()->Message(), "inner");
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
    EXPECT_EQ(e.InnerException()->ClassName(), "Exception");
    EXPECT_EQ(e.InnerException()->Message(), "foreign");
  }
}

TEST(Exception, AssertionTextNamesTheSourceFileAndLine) {
  try {
    HALYARD_ASSERT(1 == 2, "numbers differ");
    FAIL();
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(std::string(e.what()).rfind("numbers differ (tests/core/Exception_test.cpp, line ", 0),
              0u)
        << e.what();
  }
}

}  // namespace
}  // namespace halyard
