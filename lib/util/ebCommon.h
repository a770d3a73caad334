// The program's HL7 exception tree and the exception factory that raises them, carries them
// between tiers and threads as mementos and turns the ERR segment of a server reply into one.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebClassmap.h"
#include "core/ebCommon.h"
#include "core/ebException.h"
#include "core/ebInterface.h"
#include "util/UtilExceptions.h"
#include "util/ebError.h"

namespace halyard {

// ---------------------------------------------------------------------------------------------
// Tiers and display texts

// "Normal", "Warning", "Validation", "Critical", "System"; any other value gives "Other".
std::string ErrorTypeToString(TErrorType errorType);
// "Setup", "Client", "Server", "Remote", "Simple"; other values raise EQDException "Unknown
// Framework Type".
std::string FrameworkTypeToString(TFrameworkType frameworkType);

// ---------------------------------------------------------------------------------------------
// The ERR segment as the factory reads it

// One repetition of ERR-1 (error code and location): where the error is and the coded element
// identifying it (CE.1 identifier, CE.2 text).
struct TErrCodeAndLocation {
  std::string SegmentID;
  std::string Sequence;
  std::string FieldPosition;
  std::string Identifier;
  std::string Text;
};

// Read access to the ERR segment of an HL7 reply. The HL7 library adapts its segment objects to
// it, so this library needs nothing of the HL7 model.
class IErrSegmentSource : public virtual IInterface {
 public:
  // Number of repetitions of ERR-1.
  virtual int GetError_Code_Count() = 0;
  // The repetition of ERR-1 at `index`, counted from 0.
  virtual TErrCodeAndLocation GetError_Code(int index) = 0;
};

// ---------------------------------------------------------------------------------------------
// The exception tree
// EHL7Exception and the classes that add nothing but their name are declared from
// util/UtilExceptions.def (util/UtilExceptions.h).

// A failure of the PGP key handling, with the two key ids involved.
class EPGP_DKError : public EHL7EncryptionError {
 public:
  using EHL7EncryptionError::EHL7EncryptionError;
  // Errorcode is the error number; raised on the client.
  static EPGP_DKError CreateNumbered(const std::string& message, std::int32_t errorNumber,
                                     std::uint32_t keyIdA, std::uint32_t keyIdB);

  std::uint32_t KeyIdA() const { return FKeyIdA; }
  std::uint32_t KeyIdB() const { return FKeyIdB; }

  std::unique_ptr<Exception> Clone() const override;
  [[noreturn]] void Raise() const override;

 private:
  std::uint32_t FKeyIdA = 0;
  std::uint32_t FKeyIdB = 0;
};

inline constexpr const char* kUnknownHL7Error = "Unknown HL7 Error";

// The error a server reply reported in its ERR segment: the first repetition's text, every
// repetition in ErrorList, and the exception the reply named when its class is registered.
class EHL7ResponseException : public EHL7Exception {
 public:
  using EHL7Exception::EHL7Exception;
  // Message "Unknown HL7 Error" without ERR-1 repetitions, else the first repetition's text with
  // its identifier as Errorcode (0 when not a number). `err` must be given.
  static EHL7ResponseException CreateFromERR(const TRef<IErrSegmentSource>& err,
                                             std::unique_ptr<EHL7Exception> remoteException);

  // One line per ERR-1 repetition: its text, with the identifier as a number (0 when not a
  // number) as the line's object; ErrorListCode reads it back.
  const TStringList& ErrorList() const { return FErrorList; }
  std::int32_t ErrorListCode(int index) const;
  const TRef<IErrSegmentSource>& ERR() const { return FERR; }
  // The exception the reply named, or null when its class is not registered.
  const EHL7Exception* RemoteException() const { return FRemoteException.get(); }

  std::unique_ptr<Exception> Clone() const override;
  [[noreturn]] void Raise() const override;

 private:
  TStringList FErrorList;
  TRef<IErrSegmentSource> FERR;
  std::shared_ptr<const EHL7Exception> FRemoteException;
};

// A failure of the PKI layer with its numeric error code.
class EPKIException : public EQDException {
 public:
  using EQDException::EQDException;
  static EPKIException CreateForPKI(std::int32_t errorCode, const std::string& message);
  static EPKIException CreateForPKI(std::int32_t errorCode, std::string_view fmt,
                                    const TArgs& args);

  std::int32_t Errorcode() const { return FErrorcode; }
  void SetErrorcode(std::int32_t value) { FErrorcode = value; }

  std::unique_ptr<Exception> Clone() const override;
  [[noreturn]] void Raise() const override;

 private:
  std::int32_t FErrorcode = 0;
};

// ---------------------------------------------------------------------------------------------
// Class references

// A class reference that makes instances of an exception class.
class TExceptionClass : public TClassRef {
 public:
  virtual std::unique_ptr<Exception> Create(const std::string& message) const = 0;
  // Formatted exceptions keep the format and arguments; other classes get only the message.
  virtual std::unique_ptr<Exception> CreateFmt(std::string_view fmt, const TArgs& args) const = 0;
};

// The class reference of EHL7Exception or a descendant.
class THL7ExceptionClass : public TExceptionClass {
 public:
  virtual std::unique_ptr<EHL7Exception> CreateHL7(const std::string& message) const = 0;
  // A new exception of this class with the message, format parameters, help context and HL7
  // data of `source`.
  virtual std::unique_ptr<EHL7Exception> CreateClone(const EHL7Exception& source) const = 0;
};
using HL7ExceptionClass = const THL7ExceptionClass*;

namespace detail {

template <class E>
std::unique_ptr<E> MakeFormattedException(std::string_view fmt, const TArgs& args) {
  if constexpr (std::is_base_of_v<EFormattedException, E>)
    return std::make_unique<E>(fmt, args);
  else
    return std::make_unique<E>(Format(fmt, args));
}

template <class E>
class TExceptionClassOf final : public TExceptionClass {
 public:
  std::string ClassName() const override { return ClassNameOf(typeid(E)); }
  std::unique_ptr<Exception> Create(const std::string& message) const override {
    return std::make_unique<E>(message);
  }
  std::unique_ptr<Exception> CreateFmt(std::string_view fmt, const TArgs& args) const override {
    return MakeFormattedException<E>(fmt, args);
  }
};

template <class E>
class THL7ExceptionClassOf final : public THL7ExceptionClass {
 public:
  std::string ClassName() const override { return ClassNameOf(typeid(E)); }
  std::unique_ptr<Exception> Create(const std::string& message) const override {
    return std::make_unique<E>(message);
  }
  std::unique_ptr<Exception> CreateFmt(std::string_view fmt, const TArgs& args) const override {
    return MakeFormattedException<E>(fmt, args);
  }
  std::unique_ptr<EHL7Exception> CreateHL7(const std::string& message) const override {
    return std::make_unique<E>(message);
  }
  std::unique_ptr<EHL7Exception> CreateClone(const EHL7Exception& source) const override {
    auto clone = std::make_unique<E>(source.FormatParams());
    clone->AssignCloneData(source);
    return clone;
  }
};

}  // namespace detail

// The one class reference of exception class E: an HL7ExceptionClass for the HL7 family, a
// TExceptionClass for any other exception class.
template <class E>
auto ExceptionClass() {
  static_assert(std::is_base_of_v<Exception, E>, "not an exception class");
  if constexpr (std::is_base_of_v<EHL7Exception, E>) {
    static const detail::THL7ExceptionClassOf<E> classRef;
    return static_cast<HL7ExceptionClass>(&classRef);
  } else {
    static const detail::TExceptionClassOf<E> classRef;
    return static_cast<const TExceptionClass*>(&classRef);
  }
}

// ---------------------------------------------------------------------------------------------
// The factory

inline constexpr const char* kUnknownSender = "Unknown";

// Who raises an exception: the class name of the sending object, or "Unknown" without one.
class TSender {
 public:
  TSender(std::nullptr_t = nullptr) {}
  template <class T>
  TSender(const T* object) : FClassName(object ? ClassNameOf(typeid(*object)) : std::string()) {}
  TSender(const char*) = delete;

  std::string ClassName() const { return FClassName.empty() ? kUnknownSender : FClassName; }

 private:
  std::string FClassName;
};

// Gives the display text of the running program's version information; raises when it cannot
// be read.
using TProgramVersionProvider = std::function<std::string()>;
// Replaces the reader of the program's version (tests); without one the version comes from the
// version record built into the program. When reading fails the version line is the program's
// file name alone.
void SetProgramVersionProvider(TProgramVersionProvider provider);

// Memento keys.
inline constexpr const char* kMementoMessage = "MESSAGE";
inline constexpr const char* kMementoLocation = "LOCATION";
inline constexpr const char* kMementoVersion = "VERSION";
inline constexpr const char* kMementoRaisedBy = "RAISEDBY";
inline constexpr const char* kMementoErrorCode = "ERRORCODE";
inline constexpr const char* kMementoForeignClassName = "FOREIGNCLASSNAME";
inline constexpr const char* kMementoClassName = "CLASSNAME";
inline constexpr const char* kMementoInstanceId = "INSTANCEID";

// Raises HL7 exceptions stamped with tier, sender and program version, wraps foreign exceptions
// as EForeignError, writes and reads exception mementos and keeps the registry of exception
// classes that mementos and ERR segments may name.
class TE_Factory {
 public:
  // Starts with the registry of the program's HL7 exception classes, EHL7Exception being the
  // class of unknown names.
  TE_Factory();
  TE_Factory(const TE_Factory&) = delete;
  TE_Factory& operator=(const TE_Factory&) = delete;
  ~TE_Factory();

  void Initialize() {}

  // "<title> : <version display text>", or the program's file name when the version cannot be
  // read.
  void InitVersionInfo();
  std::string VersionInfo() const;
  std::string Username() const;
  void SetUsername(const std::string& value);

  [[noreturn]] void RaiseException(TSender sender, const TExceptionClass* eClass,
                                   const std::string& message);
  [[noreturn]] void RaiseException(TSender sender, const TExceptionClass* eClass,
                                   std::string_view fmt, const TArgs& args);
  // An exception of an HL7 class stamped with the client tier, the sender and the version; any
  // other class is wrapped in an EForeignError.
  std::unique_ptr<EHL7Exception> CreateException(TSender sender, const TExceptionClass* eClass,
                                                 const std::string& message);
  std::unique_ptr<EHL7Exception> CreateException(TSender sender, const TExceptionClass* eClass,
                                                 std::string_view fmt, const TArgs& args);

  // The exception a memento describes, of its registered class (EHL7Exception for unknown
  // names), its message headed by "Error in <tier>" and a line break.
  std::unique_ptr<EHL7Exception> CreateFromMemento(const std::string& memento);
  [[noreturn]] void RaiseFromMemento(const std::string& memento);
  // The memento of any exception; one outside the HL7 family is described as an EForeignError.
  std::string Create_Memento(const std::exception& e);
  std::string Create_Memento(const std::string& className, const std::string& message,
                             const std::string& errorCode, const std::string& raisedBy,
                             TApplicationTier location);
  std::string Create_Memento(const TExceptionClass* eClass, const std::string& message,
                             const std::string& errorCode, const std::string& raisedBy,
                             TApplicationTier location);

  // Raises `e` again on this side: an HL7 exception as a new one of its registered class, any
  // other as an EForeignError.
  [[noreturn]] void ReRaiseException(TSender sender, const std::exception& e);

  // The exception the first ERR-1 repetition names by class, or null when it names none that is
  // registered (or the segment has no repetition).
  std::unique_ptr<EHL7Exception> CreateExceptionForERR(const TRef<IErrSegmentSource>& err);
  [[noreturn]] void RaiseExceptionFromERR(TSender sender, const TRef<IErrSegmentSource>& err);

  // A class already registered raises EListError "Duplicates not allowed"; removing one not
  // registered raises EClassMapException "Unable to remove class <name>".
  void RegisterExceptionClass(HL7ExceptionClass eClass);
  void RegisterExceptionClasses(std::initializer_list<HL7ExceptionClass> classes);
  void UnRegisterExceptionClass(HL7ExceptionClass eClass);
  void UnRegisterExceptionClasses(std::initializer_list<HL7ExceptionClass> classes);
  bool IsExceptionClassRegistered(const std::string& className) const;

  // "Client Application", "Application Server", "Database Layer", "Unknown".
  static std::string LocationToDisplayStr(TApplicationTier location);

 private:
  std::unique_ptr<EHL7Exception> AdaptException(std::unique_ptr<Exception> e, const TSender& sender,
                                                const TExceptionClass* eClass,
                                                const std::string& messageText);
  std::unique_ptr<EHL7Exception> CreateByClassName(const std::string& className,
                                                   const std::string& message);
  std::unique_ptr<EHL7Exception> CreateByClassNameLocked(const std::string& className,
                                                         const std::string& message);

  TClassMap FClassList;
  mutable std::mutex FCS;        // guards FClassList
  mutable std::mutex FDataLock;  // guards FVersionInfo and FUsername
  std::string FVersionInfo;
  std::string FUsername;
};

// The process's exception factory, made on first use.
TE_Factory& ExceptionFactory();

// A library's exception table (lib/<lib>/<Lib>Exceptions.def) expands into its registration
// with these: a `yes` row gives the class reference, a `no` row nothing. Only HL7 classes have
// a class reference the registry takes, so a `yes` row outside the family does not compile.
#define HALYARD_EXCEPTION_BY_NAME_yes(Class) ::halyard::ExceptionClass<Class>(),
#define HALYARD_EXCEPTION_BY_NAME_no(Class)
// Adds to the process's exception factory the classes its registry does not hold yet, so a
// library's registration may run again; an empty list leaves the factory unmade.
void RegisterExceptionClassesByName(std::initializer_list<HL7ExceptionClass> classes);

// Appends, inside an update bracket of `list`, "[section]", the section's "key=value" lines and
// an empty line for every section of `storage`; protected sections and keys are left out unless
// `includeProtectedItems`.
void AddStorageContent(TStringList& list, IebStorage& storage, bool includeProtectedItems);

}  // namespace halyard
