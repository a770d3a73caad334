// The archetype documents the program carries inside itself, so that the clinical-history editors
// work when the archetype folder and the server hold none, and the finder that hands them out.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "archetype/ADLQDManager.h"
#include "core/ebInterface.h"
#include "ui/ebClasses.h"

namespace halyard {

class TebBinaryFile;
class TStringList;

// The file name a document taken from the program is filed under in the archetype store.
inline constexpr const char* kEmbeddedArchetypeFileName = "Embedded";
// "%s" is the archetype identifier.
inline constexpr const char* kArchetypeNotAvailable = "Archetype \"%s\" is not available";

class IArchetypeFinder : public virtual IInterface {
 public:
  // The document named `archetypeID` (letter case ignored) as XML text; false and empty text
  // when there is none.
  virtual bool RetrieveArchetypeByName(const std::string& archetypeID, std::string& xmlData) = 0;
  // Appends the names of the documents, in order; nothing is cleared first.
  virtual void ArchetypeList(TStringList& list) = 0;
};

// Named binary items, each one complete archetype document in the program's archetype XML. The
// item name need not be the concept identifier inside the document.
class TdmEmbeddedArchetypes : public TebDataModule {
 public:
  // The documents the program ships: "CEN-PatientHistory.v1" and "CEN-LegacyHistory.v1".
  explicit TdmEmbeddedArchetypes(QObject* parent = nullptr);
  ~TdmEmbeddedArchetypes() override;

  // A further item after those already held (an installation's or a test's document).
  TebBinaryFile* AddBinaryItem(const std::string& binaryName, const std::string& xmlText);
  // The name of every binary item, in item order, appended to `list`.
  void ArchetypeList(TStringList& list) const;
  // The text of the first item whose name equals `archetypeID` ignoring case; "" without one.
  std::string RetrieveArchetype(const std::string& archetypeID) const;

  TebBinaryFile* bfPatientHistory = nullptr;
  TebBinaryFile* bfLegacyHistory = nullptr;
};

class TArchetypeFinder : public TebInterfacedObject, public virtual IArchetypeFinder {
 public:
  // Over a module of its own holding the shipped documents.
  TArchetypeFinder();
  explicit TArchetypeFinder(std::unique_ptr<TdmEmbeddedArchetypes> embedded);
  ~TArchetypeFinder() override;

  bool RetrieveArchetypeByName(const std::string& archetypeID, std::string& xmlData) override;
  void ArchetypeList(TStringList& list) override;

 private:
  std::unique_ptr<TdmEmbeddedArchetypes> FEmbedded;
};

// A new finder (a new module each time); the installed factory's when one is set.
TRef<IArchetypeFinder> ArchetypeFinder();
using TArchetypeFinderFactory = std::function<TRef<IArchetypeFinder>()>;
// Tests hand in a finder over fixture documents; null restores the shipped one.
void SetArchetypeFinderFactory(TArchetypeFinderFactory factory);

// The archetype store the EHR editors use: the process-wide one unless tests set another (null
// restores it).
TRef<IQDADLManager> EHRArchetypeStore();
void SetEHRArchetypeStore(TRef<IQDADLManager> store);

// Makes sure `store` has the archetype: when it has none, the embedded document of that name is
// added to it (file name "Embedded", cached). False when neither has it; with `required` that
// raises EHL7FailedMethod "Archetype "<id>" is not available" instead.
bool EnsureArchetypeInStore(IQDADLManager& store, const std::string& archetypeID, bool required);

}  // namespace halyard
