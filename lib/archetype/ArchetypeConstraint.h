// A GELLO rule of an archetype item or of its presentation: the program text with its language
// and run-time version, its XML and JSON forms, and running it against the archetype's globals.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "archetype/ArchetypeModelBase.h"
#include "core/ebInterface.h"
#include "ocl/OCLIntf.h"
#include "rtti/model/RTTITypes.h"

namespace halyard {

class IOCLBoolean;
class IOCLString;
class TStringList;

inline constexpr const char* kConstraintElement = "constraint";
inline constexpr const char* kGelloLanguage = "gello";
inline constexpr const char* kBadGelloVersion = "Bad Gello Version \"%s\"";
// Logged when a rule's run ends at one of its limits: the node and the limit's message.
inline constexpr const char* kConstraintStoppedAtLimit = "GELLO rule %s stopped: %s";
// The name of the newest run-time version, the version of a new constraint.
inline constexpr const char* kDefaultGelloVersion = "gello_version_2_0";

// The hooks by which an archetype item owns its rules; the constraint's NodeID ends with one.
inline constexpr const char* kHookOnInitialize = "@OnInitialize";
inline constexpr const char* kHookOnCalcReferenceRange = "@OnCalcReferenceRange";
inline constexpr const char* kHookIsValid = "@isValid";
inline constexpr const char* kHookIsCalculated = "@isCalculated";
inline constexpr const char* kHookIsVisible = "@isVisible";

inline constexpr const char* kConstraintWithoutArchetype = "A GELLO rule runs only within its archetype";

// A rule's answer that carries a message with its validity.
class IValidationResult : public virtual IOCLAny {
 public:
  static constexpr TGUID kIID = GUIDLiteral("8A433140-7313-46BC-A24A-77F9F1B1DBD7");
  static constexpr std::string_view kInterfaceName = "IValidationResult";
  virtual TRef<IOCLString> GetMessage() = 0;
  virtual TRef<IOCLBoolean> GetValidity() = 0;
};

// True when `version` is empty or names a GELLO run-time version (letter case ignored).
bool IsKnownGelloVersion(const std::string& version);

// One GELLO program of an archetype. Observations and the patient model are GELLO values: the
// observation classes of the virtual medical record live above this library, and the rules see
// them only through the class model.
class TConstraint : public TADLBase {
 public:
  // Empty source and language, version "gello_version_2_0", both flags false.
  TConstraint(IArchetypeCollection* container, TArchetype* archetype);
  ~TConstraint() override;

  // From another constraint: the language, the version and the lines (DoNotPersist and Watched
  // stay as they are).
  void Assign(const TConstraint& source);
  using TADLBase::Assign;

  bool DoNotPersist() const { return FDoNotPersist; }
  void SetDoNotPersist(bool value) { FDoNotPersist = value; }
  const std::string& Language() const { return FLanguage; }
  void SetLanguage(const std::string& value) { FLanguage = value; }
  const TStringList& Source() const { return *FSource; }
  // A copy of the lines; a single line of blanks empties the source.
  void SetSource(const TStringList& lines);
  // The lines joined with line breaks.
  std::string SourceText() const;
  // Splits `text` into lines at line breaks.
  void SetSourceText(const std::string& text);
  const std::string& Version() const { return FVersion; }
  void SetVersion(const std::string& value) { FVersion = value; }
  bool Watched() const { return FWatched; }
  void SetWatched(bool value) { FWatched = value; }

  // True when the source has a line; owners write and editors run only valid constraints.
  bool Valid() const;
  // The archetype identifier, ":" and the local code and hook of the item owning this rule; the
  // identifier and ":" alone when no item of the definition owns it.
  std::string NodeID() const;

  // Runs the program with the archetype's root instance as its context and answers its result,
  // or null for an empty source or a language other than "gello". A null model becomes a new
  // empty patient record. `logID` identifies the caller's log context; the run does not use it.
  // Errors of compilation and of the run reach the caller.
  TRef<IOCLAny> Execute(const TRef<IOCLAny>& rootObservation, const TRef<IOCLAny>& model,
                        const TRef<IOCLAny>& leafObservation, std::intptr_t logID);
  // The result as a three-valued Boolean: a GELLO Boolean as it is, a validation result's
  // validity with its message in `errorMessage`, anything else rtti_unknown. Note the order: the
  // leaf comes before the model here.
  TRTTIExtendedBoolean ExecuteBool(const TRef<IOCLAny>& observation, const TRef<IOCLAny>& leafObservation,
                                   const TRef<IOCLAny>& model, std::string& errorMessage,
                                   std::intptr_t logID);
  // The message of the machine's limit that ended the last run ("" when none did): the rule was
  // stopped for its cost (ArchetypeRuleLimits), and its undefined result says nothing of the
  // data. ExecuteBool gives it as its error message.
  const std::string& LimitMessage() const { return FLimitMessage; }

  // The element "constraint" among the node's direct children.
  void LoadFromXML(TXMLNode* node) override;
  // Nothing unless valid, persisted and not blank.
  void SaveToXML(TXMLNode* parent) override;
  // The object member "constraint"; "language" and "source" are required.
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
  void SaveToJSON(const TRef<IJSONObject>& parent) override;

 private:
  // The trimmed source text when the constraint is to be written, else "".
  std::string PersistedText() const;

  bool FDoNotPersist = false;
  std::string FLanguage;
  std::unique_ptr<TStringList> FSource;
  std::string FVersion;
  bool FWatched = false;
  std::string FLimitMessage;
};

}  // namespace halyard
