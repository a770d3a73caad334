/*
 * Checks that a registration object runs its register callback once until it is undone, and its
 * unregister callback only when there is something to undo. The tests pass in lambdas that count
 * their runs and compare the counters after each step. FinalizeFramework also takes part: it makes
 * Registered() false although no unregister callback has run.
 */
#include "core/LibraryRegistration.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/ebFrame.h"

namespace halyard {
namespace {

TEST(LibraryRegistration, RegistersOnceAndUnregistersOnlyWhatWasRegistered) {
  TLibraryRegistration registration;
  int registered = 0;
  int unregistered = 0;
  auto doRegister = [&] { ++registered; };
  auto doUnregister = [&] { ++unregistered; };

  registration.Unregister(doUnregister);
  EXPECT_EQ(unregistered, 0) << "nothing registered yet";
  registration.Register(doRegister);
  registration.Register(doRegister);
  EXPECT_EQ(registered, 1);
  EXPECT_TRUE(registration.Registered());

  registration.Unregister(doUnregister);
  registration.Unregister(doUnregister);
  EXPECT_EQ(unregistered, 1);
  EXPECT_FALSE(registration.Registered());

  registration.Register(doRegister);
  EXPECT_EQ(registered, 2) << "registers again after being unregistered";
}

TEST(LibraryRegistration, AFailedRegistrationIsTriedAgain) {
  TLibraryRegistration registration;
  int calls = 0;
  // The lambda counts before it throws, so the exception has to reach the caller while the object
  // stays unregistered. The next Register then runs its callback and brings calls to 2.
  EXPECT_THROW(registration.Register([&] {
    ++calls;
    throw std::runtime_error("refused");
  }),
               std::runtime_error);
  EXPECT_FALSE(registration.Registered());
  registration.Register([&] { ++calls; });
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(registration.Registered());
}

TEST(LibraryRegistration, FinalizingTheFrameworkStartsANewRound) {
  TLibraryRegistration registration;
  int registered = 0;
  int unregistered = 0;
  registration.Register([&] { ++registered; });
  // The procedures the library registered are cleared with the framework's.
  FinalizeFramework();
  EXPECT_FALSE(registration.Registered());
  registration.Register([&] { ++registered; });
  registration.Register([&] { ++registered; });
  EXPECT_EQ(registered, 2);

  FinalizeFramework();
  // Registered() turns false at a finalize, yet this callback must still run: being registered in
  // the current round and having something to undo are separate facts.
  registration.Unregister([&] { ++unregistered; });
  EXPECT_EQ(unregistered, 1) << "a registration of an earlier round is still undone";
}

}  // namespace
}  // namespace halyard
