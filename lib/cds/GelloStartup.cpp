// GELLO start-up: the registry, the standard packages and the aggregate's managers.
#include "cds/GelloStartup.h"

#include "cds/packages/GelloPackageManagers.h"
#include "cds/repository/ebGelloDSRepository.h"
#include "core/UserMessages.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebXMLAny.h"
#include "platform/DebuggerPresent.h"
#include "rtti/model/RttiPackageManagers.h"
#include "vmr/HL7_v2_VMR_V1Impl.h"
#include "vmr/SnomedExpression.h"

namespace halyard {

namespace {

// Counted on the main thread only, as the callers are.
int gStandardModelsCount = 0;

std::function<bool()>& DebuggerTest() {
  static std::function<bool()> test;
  return test;
}

bool StandardModelsUnderDebugger() {
  const std::function<bool()>& test = DebuggerTest();
  return test ? test() : UnderDebugger();
}

void BuildStandardModels() {
  CreateOCLRegistry();
  TOCLClassRegistry& registry = OCLRegistry();
  // A new registry registers XMLAny (and the ISO types, once their library registered) itself;
  // each of these leaves a package that is there already as it is.
  RegisterXMLAnyPackage();
  RegisterISO21090Package();
  HL7_v2_VMR_V1::RegisterVMRPackage();
  RegisterSnomedExpressionPackage();
  if (StandardModelsUnderDebugger()) registry.ValidateRegistry();
  registry.BuildDependencies();
  registry.BuildHashes();
  TRef<TAggregatePackageManager> aggregate = GlobalPackageManager();
  aggregate->AttachManager(TRef<IRTTIPackageManager>(GetDSRepositoryPackageManager().get()));
  aggregate->AttachManager(MakeRef<TDataRepositoryPackageManagerLib>());
  aggregate->AttachManager(MakeRef<TDataRepositoryPackageManagerDB>());
}

void TearDownStandardModels() {
  GlobalPackageManager()->DetachAll();
  // Every package goes last registered first: XMLAny is imported by the packages after it, and
  // the registry refuses to drop a package still imported. The classes' own slots are cleared
  // too, so that no value answers a class of a registry that is gone.
  UnregisterSnomedExpressionPackage();
  HL7_v2_VMR_V1::UnregisterVMRPackage();
  ReleaseOCLRegistry();
  UnregisterISO21090Package();
  UnregisterXMLAnyPackage();
}

}  // namespace

void RegisterStandardModels() {
  if (++gStandardModelsCount > 1) return;
  try {
    BuildStandardModels();
  } catch (...) {
    gStandardModelsCount = 0;
    throw;
  }
}

void UnregisterStandardModels() {
  if (gStandardModelsCount == 0) {
    ShowMessageBox(TMsgDlgType::mtInformation, kUnregisterStandardModelsCaption,
                   kUnregisterStandardModelsTooOften);
    return;
  }
  if (--gStandardModelsCount > 0) return;
  TearDownStandardModels();
}

int StandardModelsCount() { return gStandardModelsCount; }

void FinalizeStandardModels() {
  if (gStandardModelsCount > 0 && StandardModelsUnderDebugger())
    ShowMessageBox(TMsgDlgType::mtWarning, kFinalizeStandardModelsCaption, kStandardModelsStillLoaded);
}

void SetStandardModelsDebuggerTest(std::function<bool()> test) { DebuggerTest() = std::move(test); }

}  // namespace halyard
