// The HL7 exception tree and the exception factory: raising, wrapping foreign exceptions,
// mementos in and out, and the translation of a reply's ERR segment.
#include "util/ebCommon.h"

#include "core/ebStorageIntf.h"
#include "util/ebGUIDText.h"

#include "platform/ModuleVersion.h"

#include <cstdint>
#include <exception>
#include <map>
#include <utility>
#include <vector>

#include "core/Exception.h"
#include "core/Guid.h"
#include "core/StrCase.h"
#include "platform/Paths.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr const char* kMementoLineBreak = "\r\n";
constexpr const char* kForeignRaisedBy = "UNKNOWN";
constexpr const char* kForeignErrorCode = "-1";
constexpr const char* kUnknownFrameworkType = "Unknown Framework Type";

// "Unknown Error (Type: <class>)" stands in for the empty message of a wrapped exception.
std::string ForeignMessage(const std::string& message, const std::string& className) {
  if (!message.empty()) return message;
  return "Unknown Error (Type: " + className + ")";
}

// The tier as a memento writes it: the numbering differs from the enumeration's.
std::string TierToMementoNumber(TApplicationTier location) {
  // MementoNumberToTier is the inverse of this mapping, so the two must change together or a tier
  // would read back as another one.
  switch (location) {
    case TApplicationTier::atClient:
      return "2";
    case TApplicationTier::atServer:
      return "1";
    case TApplicationTier::atDatabase:
      return "0";
    default:
      return "3";
  }
}

TApplicationTier MementoNumberToTier(const std::string& text) {
  // A missing or non-numeric location reads as 1, the server. A number outside 0 to 2, such as the
  // 3 written for an unknown tier, gives atUnknown.
  switch (StrToIntDef(text, 1)) {
    case 0:
      return TApplicationTier::atDatabase;
    case 1:
      return TApplicationTier::atServer;
    case 2:
      return TApplicationTier::atClient;
    default:
      return TApplicationTier::atUnknown;
  }
}

// Writes the memento lines; a key whose value is empty is left out.
class TMementoWriter {
 public:
  void Add(const char* key, const std::string& value) {
    // Leaving the line out loses nothing, because the reader returns "" for a missing key.
    if (value.empty()) return;
    FText += key;
    FText += '=';
    FText += value;
    FText += kMementoLineBreak;
  }
  const std::string& Text() const { return FText; }

 private:
  std::string FText;
};

// The reader ends a multi-line message only at one of these keys. A key that is written but not
// listed here would be taken as message text when it follows the message, and dropped elsewhere.
const char* const kMementoKeys[] = {kMementoMessage,   kMementoLocation,  kMementoVersion,
                                    kMementoRaisedBy,  kMementoErrorCode, kMementoForeignClassName,
                                    kMementoClassName, kMementoInstanceId};

// The values of the memento keys, matched without regard to case; the first line of a key wins
// and a missing key reads as empty. A message that itself holds line breaks comes out of the
// writer as several lines, so lines after the MESSAGE line up to the next memento key are the
// rest of the message.
class TMementoReader {
 public:
  explicit TMementoReader(const std::string& text) {
    bool inMessage = false;
    for (const std::string& line : SplitLines(text)) {
      const char* key = KnownKey(line);
      if (!key) {
        // A line such as "a=b" also lands here, because its name is not a memento key. Lines that
        // follow any other key have no owner and are dropped.
        if (inMessage) FValues[kMementoMessage] += kMementoLineBreak + line;
        continue;
      }
      inMessage = false;
      // inMessage is already false at this point, so the continuation lines of a repeated message
      // key are skipped together with its first line.
      if (FValues.count(key)) continue;
      // Cutting at the first '=' keeps any further '=' as part of the value.
      FValues[key] = line.substr(line.find('=') + 1);
      // Building a string_view makes this compare characters; comparing the two pointers directly
      // would depend on how the constants are stored.
      inMessage = std::string_view(key) == kMementoMessage;
    }
  }

  std::string Value(const char* key) const {
    auto entry = FValues.find(key);
    return entry == FValues.end() ? std::string() : entry->second;
  }

 private:
  // Lines end at CR LF, LF or CR; a break at the very end starts no further line.
  static std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t stop = text.find_first_of("\r\n", start);
      if (stop == std::string::npos) {
        lines.push_back(text.substr(start));
        break;
      }
      // Two breaks in a row give an empty line, which keeps blank lines inside a message: "a", CR
      // LF, CR LF, "b" becomes "a", "", "b".
      lines.push_back(text.substr(start, stop - start));
      start =
          stop + ((text[stop] == '\r' && stop + 1 < text.size() && text[stop + 1] == '\n') ? 2 : 1);
    }
    return lines;
  }

  // Returns the spelling from kMementoKeys instead of the one in the text, so FValues has a single
  // entry for a key however its letters are cased.
  static const char* KnownKey(const std::string& line) {
    std::size_t equals = line.find('=');
    if (equals == std::string::npos) return nullptr;
    std::string name = line.substr(0, equals);
    for (const char* key : kMementoKeys)
      if (SameText(name, key)) return key;
    return nullptr;
  }

  std::map<std::string, std::string> FValues;
};

// Raises the exception with its dynamic type kept.
[[noreturn]] void RaiseOwned(const std::unique_ptr<EHL7Exception>& e) {
  // Raise throws a copy of the object, so the owner may destroy the original while the stack
  // unwinds.
  e->Raise();
  std::terminate();  // not reached: Raise always throws
}

std::mutex& VersionProviderLock() {
  static std::mutex lock;
  return lock;
}

TProgramVersionProvider& VersionProvider() {
  static TProgramVersionProvider provider;
  return provider;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Display texts

std::string TE_Factory::LocationToDisplayStr(TApplicationTier location) {
  switch (location) {
    case TApplicationTier::atClient:
      return "Client Application";
    case TApplicationTier::atServer:
      return "Application Server";
    case TApplicationTier::atDatabase:
      return "Database Layer";
    default:
      return "Unknown";
  }
}

std::string ErrorTypeToString(TErrorType errorType) {
  switch (errorType) {
    case etNormal:
      return "Normal";
    case etWarning:
      return "Warning";
    case etValidation:
      return "Validation";
    case etCritical:
      return "Critical";
    case etSystem:
      return "System";
    default:
      return "Other";
  }
}

std::string FrameworkTypeToString(TFrameworkType frameworkType) {
  switch (frameworkType) {
    case TFrameworkType::ftSetupFramework:
      return "Setup";
    case TFrameworkType::ftClientFramework:
      return "Client";
    case TFrameworkType::ftServerFramework:
      return "Server";
    case TFrameworkType::ftRemoteFramework:
      return "Remote";
    case TFrameworkType::ftSimpleFramework:
      return "Simple";
  }
  // The switch has no default branch, so a compiler can warn when a new enumerator is not handled.
  // A value outside the enumeration ends here.
  throw EQDException(kUnknownFrameworkType);
}

// ---------------------------------------------------------------------------------------------
// The exception tree

std::string EHL7Exception::LocationToDisplayStr() const {
  return TE_Factory::LocationToDisplayStr(FLocation);
}

// Copies the message, the help context and the fields held at this level only; data that a
// descendant adds, such as the key ids of EPGP_DKError, is not covered.
void EHL7Exception::AssignCloneData(const EHL7Exception& source) {
  SetMessage(source.Message());
  SetHelpContext(source.HelpContext());
  FErrorcode = source.FErrorcode;
  FLocation = source.FLocation;
  FForeignClassName = source.FForeignClassName;
  FRaisedBy = source.FRaisedBy;
  FVersion = source.FVersion;
  FInstanceId = source.FInstanceId;
}

// Each descendant below overrides this with its own type. Without the override, the copy would be
// a plain EHL7Exception and lose the descendant's fields.
std::unique_ptr<Exception> EHL7Exception::Clone() const {
  return std::make_unique<EHL7Exception>(*this);
}

// A throw expression uses the static type of its operand, so `throw *this` here raises an
// EHL7Exception. A descendant needs its own override to be caught as itself after RaiseOwned.
void EHL7Exception::Raise() const {
  throw *this;
}

EPGP_DKError EPGP_DKError::CreateNumbered(const std::string& message, std::int32_t errorNumber,
                                          std::uint32_t keyIdA, std::uint32_t keyIdB) {
  EPGP_DKError e(message);
  e.SetErrorcode(errorNumber);
  e.SetLocation(TApplicationTier::atClient);
  e.FKeyIdA = keyIdA;
  e.FKeyIdB = keyIdB;
  return e;
}

std::unique_ptr<Exception> EPGP_DKError::Clone() const {
  return std::make_unique<EPGP_DKError>(*this);
}

void EPGP_DKError::Raise() const {
  throw *this;
}

EHL7ResponseException EHL7ResponseException::CreateFromERR(
    const TRef<IErrSegmentSource>& err, std::unique_ptr<EHL7Exception> remoteException) {
  HALYARD_ASSERT(err, "ERR segment not given");
  const int count = err->GetError_Code_Count();
  // This text remains when the segment holds no error codes; otherwise the first code's text and
  // number replace it, and every code goes into the list.
  EHL7ResponseException e(kUnknownHL7Error);
  e.FERR = err;
  e.FRemoteException = std::move(remoteException);
  for (int index = 0; index < count; ++index) {
    TErrCodeAndLocation code = err->GetError_Code(index);
    // An identifier that is not a number becomes 0. CreateExceptionForERR reads the same field as
    // an exception class name, so such an identifier may still be meaningful.
    const int number = StrToIntDef(code.Identifier, 0);
    if (index == 0) {
      e.SetMessage(code.Text);
      e.SetErrorcode(number);
    }
    // The number itself is stored in the list's object slot, so nothing is allocated and the
    // pointer must never be dereferenced. ErrorListCode reverses the casts, and passing through
    // the signed intptr_t keeps negative codes intact.
    e.FErrorList.AddObject(code.Text, reinterpret_cast<void*>(static_cast<std::intptr_t>(number)));
  }
  return e;
}

std::int32_t EHL7ResponseException::ErrorListCode(int index) const {
  return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(FErrorList.Objects(index)));
}

std::unique_ptr<Exception> EHL7ResponseException::Clone() const {
  return std::make_unique<EHL7ResponseException>(*this);
}

void EHL7ResponseException::Raise() const {
  throw *this;
}

EPKIException EPKIException::CreateForPKI(std::int32_t errorCode, const std::string& message) {
  EPKIException e(message);
  e.FErrorcode = errorCode;
  return e;
}

EPKIException EPKIException::CreateForPKI(std::int32_t errorCode, std::string_view fmt,
                                          const TArgs& args) {
  EPKIException e(fmt, args);
  e.FErrorcode = errorCode;
  return e;
}

std::unique_ptr<Exception> EPKIException::Clone() const {
  return std::make_unique<EPKIException>(*this);
}

void EPKIException::Raise() const {
  throw *this;
}

// ---------------------------------------------------------------------------------------------
// The factory

void SetProgramVersionProvider(TProgramVersionProvider provider) {
  // The factory asks the provider in InitVersionInfo, which its constructor runs. A provider set
  // after the factory exists has no effect until InitVersionInfo runs again.
  std::lock_guard<std::mutex> guard(VersionProviderLock());
  VersionProvider() = std::move(provider);
}

TE_Factory::TE_Factory() {
  // CreateByClassNameLocked uses whatever class the list returns for a name without testing it, so
  // a default must be in place before the first look-up. It also has to be an HL7 class, because
  // the result is cast to one.
  FClassList.SetDefaultClass(ExceptionClass<EHL7Exception>());
  // The included list expands into the elements of this initialiser. The ByName argument is pasted
  // into a macro name, which decides what each class contributes; both kinds of entry are treated
  // alike here.
  RegisterExceptionClasses({
#define HALYARD_EXCEPTION(Class, Parent, ByName) HALYARD_EXCEPTION_BY_NAME_##ByName(Class)
#define HALYARD_EXCEPTION_CUSTOM HALYARD_EXCEPTION
#include "util/UtilExceptions.def"
#undef HALYARD_EXCEPTION
#undef HALYARD_EXCEPTION_CUSTOM
  });
  InitVersionInfo();
}

TE_Factory::~TE_Factory() = default;

void TE_Factory::InitVersionInfo() {
  std::string programName;
  std::string versionInfo;
  try {
    // The name is set before the version is looked up, so the handler can fall back to it. If
    // finding the path is what fails, the version text ends up empty, but the factory is still
    // built.
    programName = ExtractFileNameWithoutExt(ExecutablePath());
    TProgramVersionProvider provider;
    {
      // Only the copy is made under the lock. The provider runs after the lock is released, so it
      // may itself call SetProgramVersionProvider without a deadlock.
      std::lock_guard<std::mutex> guard(VersionProviderLock());
      provider = VersionProvider();
    }
    versionInfo = programName + " : " +
                  (provider ? provider() : TModuleVersion(ExecutablePath()).GetDisplayString());
  } catch (...) {
    PassOnOutOfMemory();
    versionInfo = programName;
  }
  std::lock_guard<std::mutex> guard(FDataLock);
  FVersionInfo = std::move(versionInfo);
}

std::string TE_Factory::VersionInfo() const {
  // FDataLock may be taken while FCS is held, as CreateByClassNameLocked does through this method.
  // Code holding FDataLock must therefore never wait for FCS, or two threads could block each
  // other.
  std::lock_guard<std::mutex> guard(FDataLock);
  return FVersionInfo;
}

std::string TE_Factory::Username() const {
  std::lock_guard<std::mutex> guard(FDataLock);
  return FUsername;
}

void TE_Factory::SetUsername(const std::string& value) {
  std::lock_guard<std::mutex> guard(FDataLock);
  FUsername = value;
}

void TE_Factory::RaiseException(TSender sender, const TExceptionClass* eClass,
                                const std::string& message) {
  RaiseOwned(CreateException(std::move(sender), eClass, message));
}

void TE_Factory::RaiseException(TSender sender, const TExceptionClass* eClass, std::string_view fmt,
                                const TArgs& args) {
  RaiseOwned(CreateException(std::move(sender), eClass, fmt, args));
}

std::unique_ptr<EHL7Exception> TE_Factory::CreateException(TSender sender,
                                                           const TExceptionClass* eClass,
                                                           const std::string& message) {
  HALYARD_ASSERT(eClass, "Exception class not given");
  // The message is passed a second time because AdaptException needs it for the wrapper when the
  // new object turns out not to be an HL7 exception.
  return AdaptException(eClass->Create(message), sender, eClass, message);
}

std::unique_ptr<EHL7Exception> TE_Factory::CreateException(TSender sender,
                                                           const TExceptionClass* eClass,
                                                           std::string_view fmt,
                                                           const TArgs& args) {
  HALYARD_ASSERT(eClass, "Exception class not given");
  std::unique_ptr<Exception> e = eClass->CreateFmt(fmt, args);
  // The text is copied out first because the next call moves `e` away, and the order in which call
  // arguments are evaluated is not fixed.
  std::string messageText = e->Message();
  return AdaptException(std::move(e), sender, eClass, messageText);
}

std::unique_ptr<EHL7Exception> TE_Factory::AdaptException(std::unique_ptr<Exception> e,
                                                          const TSender& sender,
                                                          const TExceptionClass* eClass,
                                                          const std::string& messageText) {
  // An HL7 exception is kept and only stamped with tier, sender and version. Anything else is
  // replaced by an EForeignError, so callers can rely on an EHL7Exception in both cases.
  if (auto* hl7 = dynamic_cast<EHL7Exception*>(e.get())) {
    // Ownership passes to the new pointer; nothing between the two lines can throw, so the object
    // cannot leak.
    e.release();
    std::unique_ptr<EHL7Exception> result(hl7);
    result->SetLocation(TApplicationTier::atClient);
    result->SetRaisedBy(sender.ClassName());
    result->SetVersion(VersionInfo());
    return result;
  }
  auto wrapper = std::make_unique<EForeignError>(ForeignMessage(messageText, eClass->ClassName()));
  // The original object is destroyed on return, so its class name is saved in the wrapper.
  wrapper->SetForeignClassName(e->ClassName());
  wrapper->SetLocation(TApplicationTier::atClient);
  wrapper->SetRaisedBy(sender.ClassName());
  wrapper->SetVersion(VersionInfo());
  return wrapper;
}

std::unique_ptr<EHL7Exception> TE_Factory::CreateByClassName(const std::string& className,
                                                             const std::string& message) {
  // FCS is not recursive. A method that already holds it must call CreateByClassNameLocked
  // instead, as CreateExceptionForERR does.
  std::lock_guard<std::mutex> guard(FCS);
  return CreateByClassNameLocked(className, message);
}

// The caller must hold FCS, since the class list is read here without locking.
std::unique_ptr<EHL7Exception> TE_Factory::CreateByClassNameLocked(const std::string& className,
                                                                   const std::string& message) {
  // Every entry, the default included, is an HL7 class reference: only those are registered.
  auto eClass = static_cast<HL7ExceptionClass>(FClassList.ImplementingClass(className));
  std::unique_ptr<EHL7Exception> e = eClass->CreateHL7(message);
  e->SetLocation(TApplicationTier::atClient);
  e->SetVersion(VersionInfo());
  return e;
}

std::unique_ptr<EHL7Exception> TE_Factory::CreateFromMemento(const std::string& memento) {
  TMementoReader reader(memento);
  const TApplicationTier location = MementoNumberToTier(reader.Value(kMementoLocation));
  std::string message = reader.Value(kMementoMessage);
  // Text without a message line is used whole, so a reply that is not a memento at all still
  // reaches the user.
  if (message.empty()) message = memento;
  // With location 0 and message "x" the text becomes "Error in Database Layer", a line break and
  // "x".
  message = "Error in " + LocationToDisplayStr(location) + kMementoLineBreak + message;

  // CreateByClassName stamps the client tier and this program's version. The setters below must
  // follow it, so that the values of the memento replace them, even where a missing key makes the
  // value empty.
  std::unique_ptr<EHL7Exception> e = CreateByClassName(reader.Value(kMementoClassName), message);
  e->SetErrorcode(StrToIntDef(reader.Value(kMementoErrorCode), -1));
  e->SetLocation(location);
  e->SetForeignClassName(reader.Value(kMementoForeignClassName));
  e->SetRaisedBy(reader.Value(kMementoRaisedBy));
  e->SetVersion(reader.Value(kMementoVersion));
  e->SetInstanceId(reader.Value(kMementoInstanceId));
  return e;
}

void TE_Factory::RaiseFromMemento(const std::string& memento) {
  RaiseOwned(CreateFromMemento(memento));
}

std::string TE_Factory::Create_Memento(const std::exception& e) {
  TMementoWriter writer;
  writer.Add(kMementoMessage, e.what());
  // The writer always reports the client tier, wherever the exception came from.
  writer.Add(kMementoLocation, TierToMementoNumber(TApplicationTier::atClient));
  writer.Add(kMementoVersion, VersionInfo());
  // An HL7 exception records its own class name, which CreateFromMemento later looks up. Any other
  // exception is recorded as EForeignError, with its real class name in the foreign field, so the
  // receiving side can rebuild it without knowing that class.
  if (const auto* hl7 = dynamic_cast<const EHL7Exception*>(&e)) {
    writer.Add(kMementoRaisedBy, hl7->RaisedBy());
    writer.Add(kMementoErrorCode, IntToStr(hl7->Errorcode()));
    writer.Add(kMementoForeignClassName, hl7->ForeignClassName());
    writer.Add(kMementoClassName, hl7->ClassName());
  } else {
    writer.Add(kMementoRaisedBy, kForeignRaisedBy);
    writer.Add(kMementoErrorCode, kForeignErrorCode);
    writer.Add(kMementoForeignClassName, ClassNameOf(typeid(e)));
    writer.Add(kMementoClassName, ClassNameOf(typeid(EForeignError)));
  }
  // The id is made anew for each memento, so two mementos of one exception differ in it. An id
  // already held by the exception is not written.
  writer.Add(kMementoInstanceId, NewGUIDText());
  return writer.Text();
}

std::string TE_Factory::Create_Memento(const std::string& className, const std::string& message,
                                       const std::string& errorCode, const std::string& raisedBy,
                                       TApplicationTier location) {
  TMementoWriter writer;
  // Unlike the overload for a caught exception, this one writes the tier given by the caller and
  // no foreign class name. Empty arguments leave no line, so an empty error code reads back as -1.
  writer.Add(kMementoMessage, message);
  writer.Add(kMementoLocation, TierToMementoNumber(location));
  writer.Add(kMementoRaisedBy, raisedBy);
  writer.Add(kMementoErrorCode, errorCode);
  writer.Add(kMementoClassName, className);
  writer.Add(kMementoVersion, VersionInfo());
  writer.Add(kMementoInstanceId, NewGUIDText());
  return writer.Text();
}

std::string TE_Factory::Create_Memento(const TExceptionClass* eClass, const std::string& message,
                                       const std::string& errorCode, const std::string& raisedBy,
                                       TApplicationTier location) {
  HALYARD_ASSERT(eClass, "Exception class not given");
  return Create_Memento(eClass->ClassName(), message, errorCode, raisedBy, location);
}

void TE_Factory::ReRaiseException(TSender sender, const std::exception& e) {
  const std::string senderName = sender.ClassName();
  if (const auto* hl7 = dynamic_cast<const EHL7Exception*>(&e)) {
    // The exception is rebuilt from its class name, not rethrown, so fields that a descendant adds
    // are not carried over. The senders accumulate: raised by "A" and passed on by "B" gives "A,
    // B".
    std::unique_ptr<EHL7Exception> raised = CreateByClassName(hl7->ClassName(), hl7->Message());
    // The chain of senders the exception passed through, oldest first.
    raised->SetRaisedBy(hl7->RaisedBy().empty() ? senderName : hl7->RaisedBy() + ", " + senderName);
    raised->SetForeignClassName(hl7->ForeignClassName());
    raised->SetErrorcode(hl7->Errorcode());
    // Keeping the instance id lets the rebuilt exception still be recognised as the same
    // occurrence.
    raised->SetInstanceId(hl7->InstanceId());
    // RaiseOwned does not return, so the code below handles foreign exceptions only.
    RaiseOwned(raised);
  }
  const std::string className = ClassNameOf(typeid(e));
  EForeignError raised(ForeignMessage(e.what(), className));
  raised.SetForeignClassName(className);
  raised.SetRaisedBy(senderName);
  raised.SetLocation(TApplicationTier::atClient);
  raised.SetVersion(VersionInfo());
  throw raised;
}

std::unique_ptr<EHL7Exception> TE_Factory::CreateExceptionForERR(
    const TRef<IErrSegmentSource>& err) {
  if (!err || err->GetError_Code_Count() <= 0) return nullptr;
  // Read the segment before taking the lock: the registry lock guards only the registry.
  TErrCodeAndLocation first = err->GetError_Code(0);
  std::lock_guard<std::mutex> guard(FCS);
  // The name is tested first because an unknown one has to give null here, not an exception of the
  // default class. Test and creation share one lock, so the class cannot be unregistered between
  // them.
  if (first.Identifier.empty() || !FClassList.HasClassByName(first.Identifier)) return nullptr;
  return CreateByClassNameLocked(first.Identifier, first.Text);
}

void TE_Factory::RaiseExceptionFromERR(TSender sender, const TRef<IErrSegmentSource>& err) {
  HALYARD_ASSERT(err, "ERR segment not given");
  // The same segment is used twice: its first identifier may name a class for the remote
  // exception, while CreateFromERR collects all codes. A null remote exception simply means that
  // no registered class matched.
  EHL7ResponseException e = EHL7ResponseException::CreateFromERR(err, CreateExceptionForERR(err));
  e.SetLocation(TApplicationTier::atClient);
  e.SetRaisedBy(sender.ClassName());
  e.SetVersion(VersionInfo());
  // The static type of `e` is already the final one, so a plain throw loses nothing.
  throw e;
}

void TE_Factory::RegisterExceptionClass(HL7ExceptionClass eClass) {
  HALYARD_ASSERT(eClass, "Exception class not given");
  std::lock_guard<std::mutex> guard(FCS);
  FClassList.AddClass(eClass);
}

void TE_Factory::RegisterExceptionClasses(std::initializer_list<HL7ExceptionClass> classes) {
  // The lock is taken anew for each class, so another thread may see the list partly registered.
  for (HL7ExceptionClass eClass : classes) RegisterExceptionClass(eClass);
}

void TE_Factory::UnRegisterExceptionClass(HL7ExceptionClass eClass) {
  HALYARD_ASSERT(eClass, "Exception class not given");
  std::lock_guard<std::mutex> guard(FCS);
  FClassList.RemoveClass(eClass);
}

void TE_Factory::UnRegisterExceptionClasses(std::initializer_list<HL7ExceptionClass> classes) {
  for (HL7ExceptionClass eClass : classes) UnRegisterExceptionClass(eClass);
}

// This goes through ExceptionFactory, so it must not be called while the factory is being
// constructed: that would re-enter the initialisation of its static. The constructor uses the
// member RegisterExceptionClasses for that reason.
void RegisterExceptionClassesByName(std::initializer_list<HL7ExceptionClass> classes) {
  // An empty list returns before the factory would be created.
  if (classes.size() == 0) return;
  TE_Factory& factory = ExceptionFactory();
  // A name that is already registered keeps its present class, so repeating the call adds no
  // second entry.
  for (HL7ExceptionClass eClass : classes)
    if (!factory.IsExceptionClassRegistered(eClass->ClassName()))
      factory.RegisterExceptionClass(eClass);
}

bool TE_Factory::IsExceptionClassRegistered(const std::string& className) const {
  std::lock_guard<std::mutex> guard(FCS);
  return FClassList.HasClassByName(className);
}

TE_Factory& ExceptionFactory() {
  // Never destroyed: crash reporting may still raise through the factory while the process ends.
  static TE_Factory* const factory = new TE_Factory();
  return *factory;
}

// ---------------------------------------------------------------------------------------------
// Settings text

void AddStorageContent(TStringList& list, IebStorage& storage, bool includeProtectedItems) {
  // BeginUpdate and EndUpdate must stay paired. The handler ends the update before rethrowing, so
  // a storage error does not leave the list in its updating state, although lines added so far
  // remain.
  list.BeginUpdate();
  try {
    TStringList sections;
    storage.ReadSections(sections);
    for (int sectionIndex = 0; sectionIndex < sections.Count(); ++sectionIndex) {
      const std::string section = sections[sectionIndex];
      // A protected section is left out together with its heading, so not even its name appears in
      // the text. Protected keys inside an open section are tested one by one below.
      if (!includeProtectedItems && storage.IsSectionProtected(section)) continue;
      list.Add("[" + section + "]");
      TStringList keys;
      storage.ReadSection(section, keys);
      for (int keyIndex = 0; keyIndex < keys.Count(); ++keyIndex) {
        const std::string key = keys[keyIndex];
        if (!includeProtectedItems && storage.IsSectionKeyProtected(section, key)) continue;
        list.Add(key + "=" + storage.ReadString(section, key, ""));
      }
      // Each section ends with a blank line, the last one too: section "Db" with Host set to "x"
      // adds "[Db]", "Host=x" and "".
      list.Add("");
    }
  } catch (...) {
    list.EndUpdate();
    throw;
  }
  list.EndUpdate();
}

}  // namespace halyard
