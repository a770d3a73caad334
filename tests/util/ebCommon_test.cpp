// The HL7 exception tree and the exception factory: class names and registry, stamping and
// wrapping, mementos out and in, ERR segments, re-raising, clones and the settings text.
#include "util/ebCommon.h"

#include "platform/ModuleVersion.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/Paths.h"
#include "support/FakeStorage.h"
#include "util/ebString.h"

namespace halyard {
namespace {

// An ERR segment with the given ERR-1 repetitions (identifier, text).
class TFakeErr : public TebInterfacedObject, public virtual IErrSegmentSource {
 public:
  // Takes the repetitions by value and moves them in, so the fake does not depend on the caller's
  // list. An empty list stands for a segment without ERR-1.
  explicit TFakeErr(std::vector<TErrCodeAndLocation> repetitions)
      : FRepetitions(std::move(repetitions)) {}
  int GetError_Code_Count() override { return static_cast<int>(FRepetitions.size()); }
  // at() raises std::out_of_range for a bad index, so a factory that reads past the count fails
  // the test instead of reading stray memory.
  TErrCodeAndLocation GetError_Code(int index) override { return FRepetitions.at(index); }

 private:
  std::vector<TErrCodeAndLocation> FRepetitions;
};

// The caller gets a counted reference to the interface, the form the factory takes and the
// response exception holds on to.
TRef<IErrSegmentSource> MakeErr(std::vector<TErrCodeAndLocation> repetitions) {
  return MakeRef<TFakeErr>(std::move(repetitions));
}

// A sender object whose class name the factory records.
class TPoolOwner : public TObject {};

// Splits a memento into its lines, in order.
std::vector<std::string> MementoLines(const std::string& memento) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < memento.size()) {
    std::size_t stop = memento.find("\r\n", start);
    EXPECT_NE(stop, std::string::npos) << "every memento line ends with CR LF";
    // The check above records a failure but does not stop the loop. Without this break, npos + 2
    // would wrap round to 1 and the loop would not end.
    if (stop == std::string::npos) break;
    lines.push_back(memento.substr(start, stop - start));
    // Steps over both CR and LF. Two breaks in a row therefore give an empty line, which is kept.
    start = stop + 2;
  }
  return lines;
}

std::string ProgramName() {
  // The factory begins its version line with this name, so the expected texts are built from the
  // running test program and not fixed here.
  return ExtractFileNameWithoutExt(ExecutablePath());
}

// The exception `raise` raises, as a copy of its own class (catching by value would slice it).
template <class E>
std::unique_ptr<E> CatchRaised(const std::function<void()>& raise) {
  // The handler for E comes first and also takes classes derived from E. A test that wants one
  // exact class therefore asks for ClassName() as well.
  try {
    raise();
  } catch (const E& e) {
    // Clone() hands back the base type; the cast down holds because the copy has the class of the
    // caught object, which is E or derived from it. release() passes the ownership to the new
    // pointer.
    return std::unique_ptr<E>(static_cast<E*>(e.Clone().release()));
  } catch (const std::exception& e) {
    // Names the class that came instead of E, then lets it go on, since there is no E to return.
    ADD_FAILURE() << "wrong exception " << ClassNameOf(typeid(e)) << ": " << e.what();
    throw;
  }
  ADD_FAILURE() << "nothing raised";
  // Callers dereference the result at once, so raising ends the test here instead of returning
  // null.
  throw std::logic_error("nothing raised");
}

// ---------------------------------------------------------------------------------------------
// The tree and the registry

TEST(ExceptionTree, ClassNamesParentsAndTheRegistryAtStart) {
  // One row ties together a class object, the name it must report, whether a new factory knows it,
  // and a test for its parent.
  struct Case {
    const TExceptionClass* eClass;
    const char* name;
    bool registered;
    bool (*isParent)(const Exception&);
  };
  // The argument is a typed null pointer that carries nothing but its type and is not
  // dereferenced. The plus sign turns the lambda, which captures nothing, into the plain function
  // pointer that the row stores.
  auto isA = [](auto* probe) {
    using P = std::remove_pointer_t<decltype(probe)>;
    // A dynamic_cast to the parent also succeeds for a more distant ancestor, so this proves
    // descent and not the direct parent.
    return +[](const Exception& e) { return dynamic_cast<const P*>(&e) != nullptr; };
  };
  const Case cases[] = {
      {ExceptionClass<EHL7Exception>(), "EHL7Exception", true, isA((EQDException*)nullptr)},
      {ExceptionClass<EHL7PoolOverflow>(), "EHL7PoolOverflow", true, isA((EHL7PoolError*)nullptr)},
      {ExceptionClass<EHL7PoolShutdownErorrConnectionInUse>(),
       "EHL7PoolShutdownErorrConnectionInUse", true, isA((EHL7PoolShutdownError*)nullptr)},
      {ExceptionClass<EHL7NetworkError>(), "EHL7NetworkError", true, isA((EHL7PoolError*)nullptr)},
      {ExceptionClass<EHL7RelayAccessException>(), "EHL7RelayAccessException", true,
       isA((EHL7AccessException*)nullptr)},
      {ExceptionClass<EHL7DateTimeConversion>(), "EHL7DateTimeConversion", false,
       isA((EHL7DateTimeException*)nullptr)},
      {ExceptionClass<EHl7ParserSegmentTooShortException>(), "EHl7ParserSegmentTooShortException",
       false, isA((EHL7ParserException*)nullptr)},
      {ExceptionClass<EHl7ParserInvalidDelimitersInMSHFHSException>(),
       "EHl7ParserInvalidDelimitersInMSHFHSException", false, isA((EHL7ParserException*)nullptr)},
      {ExceptionClass<EHL7ParserException>(), "EHL7ParserException", true,
       isA((EHL7Exception*)nullptr)},
      {ExceptionClass<EPGP_DKError>(), "EPGP_DKError", true, isA((EHL7EncryptionError*)nullptr)},
      {ExceptionClass<EGNUPGError>(), "EGNUPGError", true, isA((EHL7EncryptionError*)nullptr)},
      {ExceptionClass<EHL7RoutingBadEncryptionError>(), "EHL7RoutingBadEncryptionError", false,
       isA((EHL7RoutingException*)nullptr)},
      {ExceptionClass<EHL7RoutingCommandFailed>(), "EHL7RoutingCommandFailed", true,
       isA((EHL7RoutingException*)nullptr)},
      {ExceptionClass<EHL7MethodNotImplemented>(), "EHL7MethodNotImplemented", false,
       isA((EHL7Exception*)nullptr)},
      {ExceptionClass<EForeignError>(), "EForeignError", true, isA((EHL7Exception*)nullptr)},
      {ExceptionClass<EHL7ResponseException>(), "EHL7ResponseException", true,
       isA((EHL7Exception*)nullptr)},
      {ExceptionClass<EADLNotAvailableError>(), "EADLNotAvailableError", true,
       isA((EHL7Exception*)nullptr)},
      {ExceptionClass<EDatamanagerNotFound>(), "EDatamanagerNotFound", false,
       isA((EQDException*)nullptr)},
      {ExceptionClass<EPKIException>(), "EPKIException", false, isA((EQDException*)nullptr)},
  };
  // A factory made here starts with the built-in registry, untouched by what other tests do to the
  // factory of the process.
  TE_Factory factory;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The object is made through its class object, as the factory does it, so the instance and the
    // class object must both give the same name.
    std::unique_ptr<Exception> e = c.eClass->Create("m");
    EXPECT_EQ(e->ClassName(), c.name);
    EXPECT_EQ(c.eClass->ClassName(), c.name);
    EXPECT_TRUE(c.isParent(*e));
    EXPECT_EQ(factory.IsExceptionClassRegistered(c.name), c.registered);
  }
}

// Every row of util/UtilExceptions.def: a class the table marks `yes` is in the registry and comes
// back from a memento or an ERR segment as itself; any other comes back as EHL7Exception from a
// memento, and an ERR segment naming it names no exception.
TEST(ExceptionTable, EveryRowComesBackByNameAsTheTableSays) {
  struct Row {
    const char* name;
    bool byName;
  };
  // The table file is included with its row macro defined to give one initialiser per row: the
  // class name as text, and true where the third column reads yes. Custom rows go through the same
  // macro, so a row added to the table is tested without a change here.
  const Row rows[] = {
#define HALYARD_EXCEPTION(Class, Parent, ByName) {#Class, std::string_view(#ByName) == "yes"},
#define HALYARD_EXCEPTION_CUSTOM HALYARD_EXCEPTION
#include "util/UtilExceptions.def"
#undef HALYARD_EXCEPTION
#undef HALYARD_EXCEPTION_CUSTOM
  };
  TE_Factory factory;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(factory.IsExceptionClassRegistered(row.name), row.byName);
    // Writes the row's name into a memento and reads it back, which sends the name through the
    // registry look-up.
    std::unique_ptr<EHL7Exception> fromMemento = factory.CreateFromMemento(
        factory.Create_Memento(row.name, "m", "7", "TSender", TApplicationTier::atServer));
    EXPECT_EQ(fromMemento->ClassName(), row.byName ? row.name : "EHL7Exception");
    // The fourth item of the repetition is the identifier, and the factory looks for a class name
    // there.
    std::unique_ptr<EHL7Exception> fromERR =
        factory.CreateExceptionForERR(MakeErr({{"ERR", "1", "1", row.name, "text"}}));
    if (row.byName) {
      // ASSERT stops the test at a null pointer, which the next line would dereference.
      ASSERT_NE(fromERR, nullptr);
      EXPECT_EQ(fromERR->ClassName(), row.name);
    } else {
      EXPECT_EQ(fromERR, nullptr);
    }
  }
}

// Declared in this test, so it is in no table and the factory cannot know it before the test
// registers it.
HALYARD_EXCEPTION_CLASS(EHL7TableTestError, EHL7Exception);

// What a library above this one does from its Register<Library>(): its `yes` rows reach the
// process's factory once, however often the library registers.
TEST(ExceptionTable, ClassesOfOtherLibrariesReachTheProcessFactoryOnce) {
  EXPECT_FALSE(ExceptionFactory().IsExceptionClassRegistered("EHL7TableTestError"));
  RegisterExceptionClassesByName({ExceptionClass<EHL7TableTestError>()});
  // A second registration through this function is quietly accepted, as is an empty list below.
  // Registering directly with a factory is stricter and raises on a duplicate.
  RegisterExceptionClassesByName({ExceptionClass<EHL7TableTestError>()});
  RegisterExceptionClassesByName({});
  std::unique_ptr<EHL7Exception> e = ExceptionFactory().CreateFromMemento(
      ExceptionFactory().Create_Memento("EHL7TableTestError", "m", "1", "TSender",
                                        TApplicationTier::atServer));
  EXPECT_EQ(e->ClassName(), "EHL7TableTestError");
  // The name alone could be right on an object of another class; the cast proves that the real
  // class was built.
  EXPECT_NE(dynamic_cast<EHL7TableTestError*>(e.get()), nullptr);
  // The factory lives as long as the process. Left registered, the class would break the first
  // check of this test when the tests are repeated in one run.
  ExceptionFactory().UnRegisterExceptionClass(ExceptionClass<EHL7TableTestError>());
}

TEST(ExceptionTree, DisplayTexts) {
  struct TierCase {
    TApplicationTier tier;
    const char* text;
  };
  for (const TierCase& c : {TierCase{TApplicationTier::atClient, "Client Application"},
                            TierCase{TApplicationTier::atServer, "Application Server"},
                            TierCase{TApplicationTier::atDatabase, "Database Layer"},
                            TierCase{TApplicationTier::atUnknown, "Unknown"}}) {
    SCOPED_TRACE(c.text);
    // The same text is asked for twice, from the factory by tier and from an exception that
    // carries the tier, so the two cannot drift apart.
    EXPECT_EQ(TE_Factory::LocationToDisplayStr(c.tier), c.text);
    EHL7Exception e("m");
    e.SetLocation(c.tier);
    EXPECT_EQ(e.LocationToDisplayStr(), c.text);
  }

  struct TypeCase {
    TErrorType type;
    const char* text;
  };
  // The value 17 has no enumerator and reads as Other. Framework types behave differently: an
  // unknown one raises, as the end of this test shows.
  for (const TypeCase& c : {TypeCase{etNormal, "Normal"}, TypeCase{etWarning, "Warning"},
                            TypeCase{etValidation, "Validation"}, TypeCase{etCritical, "Critical"},
                            TypeCase{etSystem, "System"}, TypeCase{etOther, "Other"},
                            TypeCase{static_cast<TErrorType>(17), "Other"}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ErrorTypeToString(c.type), c.text);
  }

  struct FrameworkCase {
    TFrameworkType type;
    const char* text;
  };
  for (const FrameworkCase& c : {FrameworkCase{TFrameworkType::ftSetupFramework, "Setup"},
                                 FrameworkCase{TFrameworkType::ftClientFramework, "Client"},
                                 FrameworkCase{TFrameworkType::ftServerFramework, "Server"},
                                 FrameworkCase{TFrameworkType::ftRemoteFramework, "Remote"},
                                 FrameworkCase{TFrameworkType::ftSimpleFramework, "Simple"}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FrameworkTypeToString(c.type), c.text);
  }
  auto ePtr =
      CatchRaised<EQDException>([] { FrameworkTypeToString(static_cast<TFrameworkType>(9)); });
  const auto& e = *ePtr;
  EXPECT_EQ(e.Message(), "Unknown Framework Type");
}

TEST(ExceptionFactoryRegistry, DuplicateAndAbsentClassesRaiseTheClassMapErrors) {
  TE_Factory factory;
  // EHL7ConfigError is in every new registry, so adding it once more is a duplicate.
  auto duplicatePtr = CatchRaised<EListError>(
      [&] { factory.RegisterExceptionClass(ExceptionClass<EHL7ConfigError>()); });
  const auto& duplicate = *duplicatePtr;
  EXPECT_EQ(duplicate.Message(), "Duplicates not allowed");
  // The opposite case: this class exists but is not registered at the start, and removing it
  // raises an error that names it.
  auto absentPtr = CatchRaised<EClassMapException>(
      [&] { factory.UnRegisterExceptionClass(ExceptionClass<EHL7DateTimeConversion>()); });
  const auto& absent = *absentPtr;
  EXPECT_EQ(absent.Message(), "Unable to remove class EHL7DateTimeConversion");

  // A class added later is found by mementos; one removed falls back to EHL7Exception.
  factory.RegisterExceptionClasses({ExceptionClass<EHL7DateTimeConversion>()});
  // The name in the memento is matched without regard to case, while the exception reports the
  // spelling of its class.
  EXPECT_EQ(factory.CreateFromMemento("CLASSNAME=ehl7datetimeconversion\r\n")->ClassName(),
            "EHL7DateTimeConversion");
  // Removing a class does not make its mementos unreadable: they come back as EHL7Exception, and
  // the class name is lost.
  factory.UnRegisterExceptionClasses({ExceptionClass<EHL7ConfigError>()});
  EXPECT_EQ(factory.CreateFromMemento("CLASSNAME=EHL7ConfigError\r\n")->ClassName(),
            "EHL7Exception");
}

// ---------------------------------------------------------------------------------------------
// Raising

TEST(ExceptionFactoryRaise, StampsTierSenderAndVersionAndKeepsTheClass) {
  TE_Factory factory;
  TPoolOwner owner;
  factory.SetUsername("anna");
  auto ePtr = CatchRaised<EHL7PoolOverflow>([&] {
    // The sender is passed by pointer and gives its class name; the exception class is passed as
    // an object, so the factory can build it and stamp it before raising.
    factory.RaiseException(&owner, ExceptionClass<EHL7PoolOverflow>(), "Pool is at maximum size");
  });
  const auto& e = *ePtr;
  EXPECT_EQ(e.Message(), "Pool is at maximum size");
  EXPECT_EQ(e.Location(), TApplicationTier::atClient);
  EXPECT_EQ(e.RaisedBy(), "TPoolOwner");
  EXPECT_EQ(e.Version(), factory.VersionInfo());
  EXPECT_EQ(factory.Username(), "anna");

  auto anonymousPtr = CatchRaised<EHL7Exception>([&] {
    // A null sender is allowed and recorded as "Unknown". The catch asks for the base class, so
    // the class itself is checked by name.
    factory.RaiseException(nullptr, ExceptionClass<EHL7ConfigError>(), "No %s for %d",
                           {"server", 3});
  });
  const auto& anonymous = *anonymousPtr;
  EXPECT_EQ(anonymous.ClassName(), "EHL7ConfigError");
  EXPECT_EQ(anonymous.Message(), "No server for 3");
  // The format and its two arguments stay with the exception beside the finished message, so a
  // clone can carry them on.
  EXPECT_EQ(anonymous.FormatParams().Fmt(), "No %s for %d");
  EXPECT_EQ(anonymous.FormatParams().Args().size(), 2u);
  EXPECT_EQ(anonymous.RaisedBy(), "Unknown");
}

TEST(ExceptionFactoryRaise, ForeignClassesAreWrappedAsEForeignError) {
  struct Case {
    const char* label;
    // Each row holds its own call, since the overloads with and without format arguments differ in
    // their parameters.
    std::function<std::unique_ptr<EHL7Exception>(TE_Factory&)> create;
    const char* message;
    const char* foreignClass;
  };
  // The rows capture this object by reference, so it must be declared before them and outlive
  // them.
  TPoolOwner owner;
  // Classes outside the HL7 tree cannot carry tier, sender or version. They become an
  // EForeignError that keeps the original class name as text. An empty message would tell the
  // reader nothing, so the class name is put into it.
  const Case cases[] = {
      {"plain message",
       [&](TE_Factory& f) {
         return f.CreateException(&owner, ExceptionClass<EConvertError>(), "'x' is not a number");
       },
       "'x' is not a number", "EConvertError"},
      {"empty message names the class",
       [&](TE_Factory& f) { return f.CreateException(&owner, ExceptionClass<EOSError>(), ""); },
       "Unknown Error (Type: EOSError)", "EOSError"},
      {"formatted message",
       [&](TE_Factory& f) {
         return f.CreateException(&owner, ExceptionClass<EClassMapException>(), "No class %s",
                                  {"TFoo"});
       },
       "No class TFoo", "EClassMapException"},
  };
  TE_Factory factory;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::unique_ptr<EHL7Exception> e = c.create(factory);
    // The wrapper is stamped like an HL7 exception: sender and client tier are set although the
    // wrapped class has no place for them.
    EXPECT_EQ(e->ClassName(), "EForeignError");
    EXPECT_EQ(e->Message(), c.message);
    EXPECT_EQ(e->ForeignClassName(), c.foreignClass);
    EXPECT_EQ(e->RaisedBy(), "TPoolOwner");
    EXPECT_EQ(e->Location(), TApplicationTier::atClient);
  }
}

// ---------------------------------------------------------------------------------------------
// Mementos

TEST(ExceptionFactoryMemento, ForeignErrorIsWrittenAsEForeignErrorAndComesBackAsOne) {
  TE_Factory factory;
  struct Case {
    // Held as a reference to the common base, so the memento must find the class from the object
    // itself. The two errors are named variables because they have to outlive the rows.
    const std::exception& error;
    const char* className;
    const char* message;
  };
  const EConvertError convertError("'abc' is not a valid integer value");
  const std::runtime_error runtimeError("disk full");
  // The standard library's error is named without its namespace, as "runtime_error".
  for (const Case& c : {Case{convertError, "EConvertError", "'abc' is not a valid integer value"},
                        Case{runtimeError, "runtime_error", "disk full"}}) {
    SCOPED_TRACE(c.className);
    const std::string memento = factory.Create_Memento(c.error);
    std::vector<std::string> lines = MementoLines(memento);
    // ASSERT stops here on a wrong count, since the lines below are read by index up to 7.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], std::string("MESSAGE=") + c.message);
    EXPECT_EQ(lines[1], "LOCATION=2");
    EXPECT_EQ(lines[2], "VERSION=" + factory.VersionInfo());
    // A foreign error knows no sender and no error number, so the memento says UNKNOWN and -1
    // where an HL7 exception writes its own.
    EXPECT_EQ(lines[3], "RAISEDBY=UNKNOWN");
    EXPECT_EQ(lines[4], "ERRORCODE=-1");
    EXPECT_EQ(lines[5], std::string("FOREIGNCLASSNAME=") + c.className);
    EXPECT_EQ(lines[6], "CLASSNAME=EForeignError");
    // A GUID without braces: 8-4-4-4-12 upper-case hexadecimal digits.
    const std::string id = lines[7].substr(lines[7].find('=') + 1);
    EXPECT_EQ(lines[7].substr(0, 11), "INSTANCEID=");
    // 32 digits and four hyphens make 36, with the hyphens at 8, 13, 18 and 23. The length must be
    // right before single characters are read.
    ASSERT_EQ(id.size(), 36u);
    for (std::size_t pos : {8u, 13u, 18u, 23u}) EXPECT_EQ(id[pos], '-');
    EXPECT_EQ(id.find_first_of("{}[] abcdef"), std::string::npos);

    auto backPtr = CatchRaised<EForeignError>([&] { factory.RaiseFromMemento(memento); });
    const auto& back = *backPtr;
    // Reading a memento puts the tier's display text and a line break before the message.
    // LOCATION=2 is the client, hence "Client Application".
    EXPECT_EQ(back.Message(), std::string("Error in Client Application\r\n") + c.message);
    EXPECT_EQ(back.ForeignClassName(), c.className);
    EXPECT_EQ(back.RaisedBy(), "UNKNOWN");
    EXPECT_EQ(back.Errorcode(), -1);
    // The identifier written is the one read back, so both sides can refer to the same occurrence.
    EXPECT_EQ(back.InstanceId(), id);
    EXPECT_EQ(back.Location(), TApplicationTier::atClient);
  }
}

TEST(ExceptionFactoryMemento, HL7ExceptionLeavesEmptyValuesOutAndKeepsItsClass) {
  TE_Factory factory;
  EHL7AuthenticationError e("Password expired");
  e.SetRaisedBy("TLoginTCP");
  e.SetErrorcode(401);
  // Set to the server on purpose: the memento of an exception still says client, the tier that
  // writes it.
  e.SetLocation(TApplicationTier::atServer);
  std::vector<std::string> lines = MementoLines(factory.Create_Memento(e));
  // A key with an empty value gets no line, so the positions of later lines shift. A foreign error
  // has eight lines, this one seven.
  ASSERT_EQ(lines.size(), 7u);  // no FOREIGNCLASSNAME: it is empty
  EXPECT_EQ(lines[0], "MESSAGE=Password expired");
  EXPECT_EQ(lines[1], "LOCATION=2");  // always the client tier
  EXPECT_EQ(lines[3], "RAISEDBY=TLoginTCP");
  EXPECT_EQ(lines[4], "ERRORCODE=401");
  EXPECT_EQ(lines[5], "CLASSNAME=EHL7AuthenticationError");
  EXPECT_EQ(lines[6].substr(0, 11), "INSTANCEID=");

  // Here the class is registered, so the caught object is an EHL7AuthenticationError again and not
  // a general exception.
  auto backPtr = CatchRaised<EHL7AuthenticationError>(
      [&] { factory.RaiseFromMemento(factory.Create_Memento(e)); });
  const auto& back = *backPtr;
  EXPECT_EQ(back.Errorcode(), 401);
  EXPECT_EQ(back.RaisedBy(), "TLoginTCP");
  EXPECT_EQ(back.Version(), factory.VersionInfo());
}

TEST(ExceptionFactoryMemento, PartsVariantsWriteTheirKeysInOrder) {
  TE_Factory factory;
  struct Case {
    TApplicationTier location;
    const char* number;
  };
  // The tier numbers are fixed in the text: 0 database, 1 server, 2 client, 3 unknown. They must
  // not change, since a reader turns them back into tiers.
  for (const Case& c :
       {Case{TApplicationTier::atClient, "2"}, Case{TApplicationTier::atServer, "1"},
        Case{TApplicationTier::atDatabase, "0"}, Case{TApplicationTier::atUnknown, "3"}}) {
    SCOPED_TRACE(c.number);
    std::vector<std::string> lines = MementoLines(factory.Create_Memento(
        ExceptionClass<EHL7ValidationError>(), "Bad date", "12", "TForm", c.location));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "MESSAGE=Bad date");
    EXPECT_EQ(lines[1], std::string("LOCATION=") + c.number);
    EXPECT_EQ(lines[2], "RAISEDBY=TForm");
    EXPECT_EQ(lines[3], "ERRORCODE=12");
    EXPECT_EQ(lines[4], "CLASSNAME=EHL7ValidationError");
    // This form writes VERSION after CLASSNAME, while the memento of an exception object has it
    // third. Readers should go by key, not by line number.
    EXPECT_EQ(lines[5], "VERSION=" + factory.VersionInfo());
    EXPECT_EQ(lines[6].substr(0, 11), "INSTANCEID=");
  }
  std::vector<std::string> lines = MementoLines(
      factory.Create_Memento("EHL7Overloaded", "Busy", "", "", TApplicationTier::atServer));
  // The empty error code and the empty sender drop two of the seven lines, which moves CLASSNAME
  // up to index 2.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2], "CLASSNAME=EHL7Overloaded");
}

TEST(ExceptionFactoryMemento, ReadingMementos) {
  struct Case {
    const char* label;
    std::string memento;
    const char* className;
    std::string message;
    TApplicationTier location;
    int errorcode;
  };
  // Reading is forgiving. A LOCATION that is absent or not a number means the server, while an
  // unlisted number such as 7 means unknown. "12a" is not read as 12 but as -1. Text without a
  // MESSAGE key is kept whole as the message, so nothing the other side said is lost.
  const Case cases[] = {
      {"server config error", "CLASSNAME=EHL7ConfigError\r\nMESSAGE=No route\r\nLOCATION=1\r\n",
       "EHL7ConfigError", "Error in Application Server\r\nNo route", TApplicationTier::atServer,
       -1},
      {"no LOCATION reads as the server", "MESSAGE=M\r\nCLASSNAME=EHL7Overloaded\r\n",
       "EHL7Overloaded", "Error in Application Server\r\nM", TApplicationTier::atServer, -1},
      {"database", "MESSAGE=M\r\nLOCATION=0\r\nERRORCODE=17\r\n", "EHL7Exception",
       "Error in Database Layer\r\nM", TApplicationTier::atDatabase, 17},
      {"client", "MESSAGE=M\r\nLOCATION=2\r\n", "EHL7Exception", "Error in Client Application\r\nM",
       TApplicationTier::atClient, -1},
      {"other tier number", "MESSAGE=M\r\nLOCATION=7\r\n", "EHL7Exception", "Error in Unknown\r\nM",
       TApplicationTier::atUnknown, -1},
      {"location not a number", "MESSAGE=M\r\nLOCATION=x\r\nERRORCODE=12a\r\n", "EHL7Exception",
       "Error in Application Server\r\nM", TApplicationTier::atServer, -1},
      {"unknown class", "MESSAGE=M\r\nCLASSNAME=ENoSuchThing\r\nLOCATION=1\r\n", "EHL7Exception",
       "Error in Application Server\r\nM", TApplicationTier::atServer, -1},
      {"keys in any case, LF and CR breaks", "message=M\nclassName=ehl7socketerror\rlocation=0",
       "EHL7SocketError", "Error in Database Layer\r\nM", TApplicationTier::atDatabase, -1},
      {"no MESSAGE keeps the whole text", "LOCATION=1\r\nERRORCODE=5\r\n", "EHL7Exception",
       "Error in Application Server\r\nLOCATION=1\r\nERRORCODE=5\r\n", TApplicationTier::atServer,
       5},
      {"not a memento at all", "Access violation", "EHL7Exception",
       "Error in Application Server\r\nAccess violation", TApplicationTier::atServer, -1},
  };
  TE_Factory factory;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // CreateFromMemento builds the exception without raising it, so its fields can be compared
    // directly.
    std::unique_ptr<EHL7Exception> e = factory.CreateFromMemento(c.memento);
    EXPECT_EQ(e->ClassName(), c.className);
    EXPECT_EQ(e->Message(), c.message);
    EXPECT_EQ(e->Location(), c.location);
    EXPECT_EQ(e->Errorcode(), c.errorcode);
  }

  // Raising takes the same route as creating and then throws the class the memento names.
  auto raisedPtr = CatchRaised<EHL7ConfigError>([&] {
    factory.RaiseFromMemento(
        "MESSAGE=M\r\nLOCATION=1\r\nVERSION=Halyard : 3.14 []\r\nRAISEDBY=TRouter\r\n"
        "FOREIGNCLASSNAME=EAbort\r\nCLASSNAME=EHL7ConfigError\r\nINSTANCEID=ABC\r\n");
  });
  const auto& raised = *raisedPtr;
  // Version, sender and instance come from the text and are not replaced by this factory's own, so
  // they still describe the place where the error arose.
  EXPECT_EQ(raised.Version(), "Halyard : 3.14 []");
  EXPECT_EQ(raised.RaisedBy(), "TRouter");
  EXPECT_EQ(raised.ForeignClassName(), "EAbort");
  EXPECT_EQ(raised.InstanceId(), "ABC");
}

TEST(ExceptionFactoryMemento, MessageWithLineBreaksSurvivesTheRoundTrip) {
  // An exception raised from a server memento carries "Error in ..." and a line break; handing it
  // on to another thread must not cut its message down to the first line.
  TE_Factory factory;
  std::unique_ptr<EHL7Exception> fromServer =
      factory.CreateFromMemento("CLASSNAME=EHL7ConfigError\r\nMESSAGE=No route\r\nLOCATION=1\r\n");
  // Writes the exception just read into a second memento, whose message now holds a line break of
  // its own, and reads that back.
  std::unique_ptr<EHL7Exception> passedOn =
      factory.CreateFromMemento(factory.Create_Memento(*fromServer));
  EXPECT_EQ(passedOn->ClassName(), "EHL7ConfigError");
  // Each reading adds its own line in front, so the message shows its path: first read from the
  // server's memento, then from one written on the client.
  EXPECT_EQ(passedOn->Message(),
            "Error in Client Application\r\nError in Application Server\r\nNo route");

  // An empty line inside the message must come back too; a reader that skipped blank lines would
  // join the first and third.
  EHL7Exception blankLines("first\r\n\r\nthird");
  EXPECT_EQ(factory.CreateFromMemento(factory.Create_Memento(blankLines))->Message(),
            "Error in Client Application\r\nfirst\r\n\r\nthird");
}

// ---------------------------------------------------------------------------------------------
// Re-raising

TEST(ExceptionFactoryReRaise, HL7ExceptionsKeepTheirClassAndCollectSenders) {
  TE_Factory factory;
  TPoolOwner owner;
  EHL7SocketError original("Connection reset");
  original.SetRaisedBy("TConnection");
  original.SetErrorcode(104);
  // Set to the server so that the check below can show the tier being stamped anew.
  original.SetLocation(TApplicationTier::atServer);
  auto ePtr = CatchRaised<EHL7SocketError>([&] { factory.ReRaiseException(&owner, original); });
  const auto& e = *ePtr;
  EXPECT_EQ(e.Message(), "Connection reset");
  // The new sender is added after the earlier one, so the list reads in the order the exception
  // travelled. Tier and version are overwritten, while message and error code are kept.
  EXPECT_EQ(e.RaisedBy(), "TConnection, TPoolOwner");
  EXPECT_EQ(e.Location(), TApplicationTier::atClient);
  EXPECT_EQ(e.Version(), factory.VersionInfo());
  EXPECT_EQ(e.Errorcode(), 104);

  // No earlier sender: the chain starts with this one, not twice.
  auto first =
      CatchRaised<EHL7SocketError>([&] { factory.ReRaiseException(&owner, EHL7SocketError("x")); });
  // The same rule with an empty start: no leading comma and no doubled name.
  EXPECT_EQ(first->RaisedBy(), "TPoolOwner");

  // A class outside the registry comes back by name, as the registry's default.
  auto unregisteredPtr = CatchRaised<EHL7Exception>(
      [&] { factory.ReRaiseException(nullptr, EHL7DateTimeConversion("bad")); });
  const auto& unregistered = *unregisteredPtr;
  EXPECT_EQ(unregistered.ClassName(), "EHL7Exception");
  EXPECT_EQ(unregistered.Message(), "bad");

  // A standard library exception is wrapped as in a first raise, with its class name given without
  // the namespace.
  auto foreignPtr = CatchRaised<EForeignError>(
      [&] { factory.ReRaiseException(&owner, std::out_of_range("index 9")); });
  const auto& foreign = *foreignPtr;
  EXPECT_EQ(foreign.Message(), "index 9");
  EXPECT_EQ(foreign.ForeignClassName(), "out_of_range");
  EXPECT_EQ(foreign.RaisedBy(), "TPoolOwner");
  EXPECT_EQ(foreign.Location(), TApplicationTier::atClient);
}

// ---------------------------------------------------------------------------------------------
// ERR segments

TEST(ExceptionFactoryERR, ThreeRepetitionsGiveTheFirstTextAndAListOfThree) {
  TE_Factory factory;
  TPoolOwner owner;
  // The three identifiers cover the three kinds: a registered class name, a number, and text that
  // is neither. The last one counts as code 0.
  TRef<IErrSegmentSource> err = MakeErr({
      {"MSH", "1", "9", "EHL7ConfigError", "No route to the recipient"},
      {"PID", "1", "3", "102", "Identifier missing"},
      {"", "", "", "abc", "Third problem"},
  });
  auto ePtr =
      CatchRaised<EHL7ResponseException>([&] { factory.RaiseExceptionFromERR(&owner, err); });
  const auto& e = *ePtr;
  EXPECT_EQ(e.Message(), "No route to the recipient");
  EXPECT_EQ(e.Errorcode(), 0);  // the identifier is a class name, not a number
  EXPECT_EQ(e.Location(), TApplicationTier::atClient);
  EXPECT_EQ(e.RaisedBy(), "TPoolOwner");
  // The exception holds the same segment object and not a copy, so the receiver can look up the
  // full details.
  EXPECT_EQ(e.ERR(), err);
  // The list has one entry per repetition, and its count is checked before the loop reads three of
  // them.
  ASSERT_EQ(e.ErrorList().Count(), 3);
  struct Line {
    const char* text;
    int code;
  };
  const Line expected[] = {
      {"No route to the recipient", 0}, {"Identifier missing", 102}, {"Third problem", 0}};
  for (int index = 0; index < 3; ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(e.ErrorList()[index], expected[index].text);
    EXPECT_EQ(e.ErrorListCode(index), expected[index].code);
  }
  // The first identifier names a registered class, so the original exception is rebuilt and
  // carried inside the response exception.
  ASSERT_NE(e.RemoteException(), nullptr);
  EXPECT_EQ(e.RemoteException()->ClassName(), "EHL7ConfigError");
  EXPECT_EQ(e.RemoteException()->Message(), "No route to the recipient");

  // The exception is copied when raised again elsewhere; the remote exception goes with it.
  std::unique_ptr<Exception> copy = e.Clone();
  // The cast to a reference raises std::bad_cast if the copy has lost its class, so a sliced copy
  // cannot pass.
  EXPECT_EQ(dynamic_cast<EHL7ResponseException&>(*copy).RemoteException()->ClassName(),
            "EHL7ConfigError");
}

TEST(ExceptionFactoryERR, SegmentsThatNameNoRegisteredClass) {
  struct Case {
    const char* label;
    std::vector<TErrCodeAndLocation> repetitions;
    const char* message;
    int errorcode;
  };
  const Case cases[] = {
      {"numeric identifier",
       {{"", "", "", "207", "Application internal error"}},
       "Application internal error",
       207},
      {"unregistered class", {{"", "", "", "EHL7DateTimeConversion", "Bad date"}}, "Bad date", 0},
      {"no repetition", {}, "Unknown HL7 Error", 0},
  };
  TE_Factory factory;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TRef<IErrSegmentSource> err = MakeErr(c.repetitions);
    // Null means that the segment names no known class; it is an answer, not an error. Raising
    // from the same segment still works and gives a response exception without a remote one.
    EXPECT_EQ(factory.CreateExceptionForERR(err), nullptr);
    auto e =
        CatchRaised<EHL7ResponseException>([&] { factory.RaiseExceptionFromERR(nullptr, err); });
    EXPECT_EQ(e->Message(), c.message);
    EXPECT_EQ(e->Errorcode(), c.errorcode);
    EXPECT_EQ(e->RemoteException(), nullptr);
    // With no repetition the list is empty, and the message falls back to a fixed text.
    EXPECT_EQ(e->ErrorList().Count(), static_cast<int>(c.repetitions.size()));
  }
}

// ---------------------------------------------------------------------------------------------
// Clones and special classes

TEST(ExceptionTree, CreateCloneKeepsMessageFormatParametersAndHL7Data) {
  // Built from a format, its arguments and the help context 77, so the clone has both the parts
  // and the finished text to carry.
  EHL7ValidationError source("Field %s too long (%d)", {"PID-5", 250}, 77);
  source.SetErrorcode(9);
  source.SetLocation(TApplicationTier::atDatabase);
  source.SetForeignClassName("EConvertError");
  source.SetRaisedBy("TForm");
  source.SetVersion("v");
  source.SetInstanceId("ID");
  // The clone takes the class of the target, not of the source. The second target is a different
  // class, which shows that the data crosses from one class to another.
  for (HL7ExceptionClass target :
       {ExceptionClass<EHL7ValidationError>(), ExceptionClass<EHL7ConfigError>()}) {
    SCOPED_TRACE(target->ClassName());
    std::unique_ptr<EHL7Exception> clone = target->CreateClone(source);
    EXPECT_EQ(clone->ClassName(), target->ClassName());
    EXPECT_EQ(clone->Message(), "Field PID-5 too long (250)");
    // The parts are copied with the text, so the clone can still be formatted again from its own
    // parameters.
    EXPECT_EQ(clone->FormatParams().Fmt(), "Field %s too long (%d)");
    EXPECT_EQ(clone->FormatParams().Text(), "Field PID-5 too long (250)");
    EXPECT_EQ(clone->HelpContext(), 77);
    EXPECT_EQ(clone->Errorcode(), 9);
    EXPECT_EQ(clone->Location(), TApplicationTier::atDatabase);
    EXPECT_EQ(clone->ForeignClassName(), "EConvertError");
    EXPECT_EQ(clone->RaisedBy(), "TForm");
    EXPECT_EQ(clone->Version(), "v");
    EXPECT_EQ(clone->InstanceId(), "ID");
  }
  // Without a format the message alone is carried over.
  EXPECT_EQ(ExceptionClass<EHL7Exception>()->CreateClone(EHL7ConfigError("plain"))->Message(),
            "plain");
}

TEST(ExceptionTree, NumberedPGPAndPKIExceptionsKeepTheirDataWhenRaised) {
  // The exception is a temporary that raises itself, so what arrives must be a full copy. The
  // first key number is above the signed 32-bit range and must not turn negative.
  auto pgpPtr = CatchRaised<EPGP_DKError>(
      [] { EPGP_DKError::CreateNumbered("Key mismatch", 5, 0xDEADBEEF, 7).Raise(); });
  const auto& pgp = *pgpPtr;
  EXPECT_EQ(pgp.Message(), "Key mismatch");
  EXPECT_EQ(pgp.Errorcode(), 5);
  EXPECT_EQ(pgp.KeyIdA(), 0xDEADBEEFu);
  EXPECT_EQ(pgp.KeyIdB(), 7u);
  // No factory took part here, so the client tier is what the exception has from the start.
  EXPECT_EQ(pgp.Location(), TApplicationTier::atClient);

  // Raised from a clone held through its base type: the class that arrives must still be
  // EPKIException, with its negative code intact.
  auto pkiPtr = CatchRaised<EPKIException>(
      [] { EPKIException::CreateForPKI(-3, "Token %s missing", {"A1"}).Clone()->Raise(); });
  const auto& pki = *pkiPtr;
  EXPECT_EQ(pki.Message(), "Token A1 missing");
  EXPECT_EQ(pki.Errorcode(), -3);
  EXPECT_EQ(EPKIException::CreateForPKI(4, "x").Errorcode(), 4);
}

// ---------------------------------------------------------------------------------------------
// Version line and the process's factory

TEST(ExceptionFactoryVersion, VersionLineFromTheProviderOrTheProgramName) {
  struct Case {
    const char* label;
    TProgramVersionProvider provider;
    std::string expected;
  };
  // The three rows are the sources of the version text: a provider, a provider that fails, and no
  // provider. A failure must not escape, because it would hide the error being reported; the line
  // then shrinks to the program name without the colon.
  const Case cases[] = {
      {"provider", [] { return std::string("3.14 (Build 9) [linux-x64]"); },
       ProgramName() + " : 3.14 (Build 9) [linux-x64]"},
      {"provider fails", []() -> std::string { throw EOSError("no version resource"); },
       ProgramName()},
      {"the version record built into the program", nullptr,
       ProgramName() + " : " + TModuleVersion(ExecutablePath()).GetDisplayString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The provider is set before the factory is made, so that the new factory can use it.
    SetProgramVersionProvider(c.provider);
    TE_Factory factory;
    EXPECT_EQ(factory.VersionInfo(), c.expected);
    // The position found must equal the length of the first two lines, 11 + 12 = 23 characters,
    // which puts VERSION third in the memento.
    EXPECT_EQ(
        factory.Create_Memento(std::runtime_error("x")).find("VERSION=" + c.expected + "\r\n"),
        std::string("MESSAGE=x\r\nLOCATION=2\r\n").size());
  }
  // The provider is shared by the process, so it is cleared for the tests that follow.
  SetProgramVersionProvider(nullptr);
}

TEST(ExceptionFactoryVersion, TheProcessHasOneFactory) {
  // Two calls must give the same address. The user name set through one call and read through
  // another shows the shared state.
  EXPECT_EQ(&ExceptionFactory(), &ExceptionFactory());
  ExceptionFactory().SetUsername("bob");
  EXPECT_EQ(ExceptionFactory().Username(), "bob");
}

// ---------------------------------------------------------------------------------------------
// Settings text

// A settings store of fixed sections with one protected section and one protected key.
TRef<TFakeStorage> ProtectedSettings() {
  TRef<TFakeStorage> storage = MakeRef<TFakeStorage>();
  storage->Set("GENERAL", "LOGLEVEL", "3");
  storage->Set("GENERAL", "PASSWORD", "secret");
  storage->Set("PRIVATE", "TOKEN", "t");
  // A section without keys, to show that it is still written.
  storage->AddSection("THREADING");
  // Protecting a section hides everything in it, while protecting a key hides that key and leaves
  // the rest of its section visible.
  storage->ProtectSection("PRIVATE");
  storage->ProtectKey("GENERAL", "PASSWORD");
  return storage;
}

TEST(AddStorageContent, WritesSectionsWithAndWithoutProtectedItems) {
  struct Case {
    bool includeProtected;
    std::vector<std::string> lines;
  };
  // Each section is a heading, its keys and an empty line, so an empty section gives two lines.
  // Without protected items PRIVATE is left out, heading included, and GENERAL loses its PASSWORD
  // line.
  const Case cases[] = {
      {false, {"[earlier]", "[GENERAL]", "LOGLEVEL=3", "", "[THREADING]", ""}},
      {true,
       {"[earlier]", "[GENERAL]", "LOGLEVEL=3", "PASSWORD=secret", "", "[PRIVATE]", "TOKEN=t", "",
        "[THREADING]", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.includeProtected);
    TRef<TFakeStorage> storage = ProtectedSettings();
    TStringList list;
    // A line already in the list must stay first: the content is added to the list and does not
    // replace it.
    list.Add("[earlier]");
    AddStorageContent(list, *storage, c.includeProtected);
    // The counts must agree before the loop, which goes by the list's count but also reads the
    // expected lines.
    ASSERT_EQ(list.Count(), static_cast<int>(c.lines.size()));
    for (int index = 0; index < list.Count(); ++index) EXPECT_EQ(list[index], c.lines[index]);
  }
}

}  // namespace
}  // namespace halyard
