// The archetyped editor's parameters: defaults, the container they may own, plain properties.
#include "archetype_ui/editor/ArchetypeEditingParams.h"

#include "archetype/ArchetypeCollection.h"
#include "archetype/ArchetypedMessageReader.h"
#include "config/ConfigObjects.h"
#include "config/EditingModelConfig.h"
#include "editing/EditingSettings.h"
#include "editing/ReportTitleCatalogue.h"
#include "editing/SinglePatientIntf.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "ocl/ebOCLCollections.h"
#include "ocl/ebOCLImpl.h"

namespace halyard {

namespace {

// The configured report code is CE text ("11488-4^Consultation Note^LN"): the catalogue is asked
// for its identifier, and the code's own components stand when the catalogue does not know it.
TRef<IHL7CE> ConfiguredReportName() {
  TRef<IFrameworkConfig> config = FrameworkConfig();
  // Without a framework configuration the settings are built on null, and the report code is
  // whatever they give in that case.
  const std::string reportCode =
      TEditingSettings(config ? config->EditingConfig() : nullptr).ReportCode();
  // For the sample above, the catalogue is asked for 11488-4 alone; the text and coding system
  // play no part in the search.
  TRef<IHL7CE> configured = TextToCE(reportCode);
  TRef<IHL7CE> title = FindCatalogueReportTitle(configured->GetIdentifier());
  // A title with an empty identifier counts as not found, so the configured code is returned
  // instead of a blank report name.
  if (title && !title->GetIdentifier().empty()) return title;
  return configured;
}

}  // namespace

TArchetypedEditingParams::TArchetypedEditingParams()
    : FOwnCombo(std::make_unique<THL7ComboBase>()),
      FOwnIncludedArchetypes(std::make_unique<TStringList>()) {
  // The raw pointers are the ones in use; the unique_ptrs beside them only see to the freeing. For
  // the container the two part company once SetACombo puts in another.
  FACombo = FOwnCombo.get();
  FIncludedArchetypes = FOwnIncludedArchetypes.get();
  // Starts as a sequence and not as null, so there is a collection to read before existing data
  // has been set.
  FExistingData = MakeRef<TOCLSequence>(OCLSystemClass(&TOCLSystemClasses::Sequence));
  // Looked up once, at construction: a later change to the configured report code does not reach
  // parameters that already exist.
  FReportName = ConfiguredReportName();
}

// Defined here, where the included headers make the owned types complete, as unique_ptr needs in
// order to delete them.
TArchetypedEditingParams::~TArchetypedEditingParams() = default;

void TArchetypedEditingParams::SetACombo(THL7ComboBase* value) {
  // Handing the params their own container back changes nothing: freeing it first would leave
  // them pointing at a freed one.
  if (FOwnCombo && value == FOwnCombo.get()) return;
  // Frees the container made by the constructor, so pointers to it obtained earlier are no longer
  // valid. The new one is held but not owned: the caller must keep it alive while these parameters
  // use it. On later calls FOwnCombo is already empty and only the pointer changes.
  FOwnCombo.reset();
  FACombo = value;
}

// Of the values returned by these getters, the constructor fills just the existing data and the
// report name; the rest hold what their setters were given.
TRef<IArchetypeCollection> TArchetypedEditingParams::GetArchetypes() { return FArchetypes; }
TRef<IHL7XCNList> TArchetypedEditingParams::GetCopyDoctors() { return FCopyDoctors; }
TRef<IOCLCollection> TArchetypedEditingParams::GetExistingData() { return FExistingData; }
TRef<IArchetypedMessageReader> TArchetypedEditingParams::GetExistingHL7Data() {
  return FExistingHL7Data;
}
TRef<ISinglePatient> TArchetypedEditingParams::GetModel() { return FModel; }
TRef<IHL7XCN> TArchetypedEditingParams::GetOrderingProvider() { return FOrderingProvider; }
TRef<IOBR> TArchetypedEditingParams::GetOriginalOBR() { return FOriginalOBR; }
TRef<IPV1> TArchetypedEditingParams::GetOriginalPV1() { return FOriginalPV1; }
TRef<IPV2> TArchetypedEditingParams::GetOriginalPV2() { return FOriginalPV2; }
TRef<IHL7XCN> TArchetypedEditingParams::GetPrincipleResultInterpreter() {
  return FPrincipleResultInterpreter;
}
TRef<IHL7CE> TArchetypedEditingParams::GetReportName() { return FReportName; }

// The setters store what they get, null included, without a check and without telling anyone, so
// users of these parameters see a change only when they read again.
void TArchetypedEditingParams::SetArchetypes(const TRef<IArchetypeCollection>& value) {
  FArchetypes = value;
}
void TArchetypedEditingParams::SetCopyDoctors(const TRef<IHL7XCNList>& value) {
  FCopyDoctors = value;
}
// Replaces the constructor's sequence altogether and does not add to it; after a null,
// GetExistingData returns null too.
void TArchetypedEditingParams::SetExistingData(const TRef<IOCLCollection>& value) {
  FExistingData = value;
}
void TArchetypedEditingParams::SetExistingHL7Data(const TRef<IArchetypedMessageReader>& value) {
  FExistingHL7Data = value;
}
void TArchetypedEditingParams::SetModel(const TRef<ISinglePatient>& value) { FModel = value; }
void TArchetypedEditingParams::SetOrderingProvider(const TRef<IHL7XCN>& value) {
  FOrderingProvider = value;
}
void TArchetypedEditingParams::SetOriginalOBR(const TRef<IOBR>& value) { FOriginalOBR = value; }
void TArchetypedEditingParams::SetOriginalPV1(const TRef<IPV1>& value) { FOriginalPV1 = value; }
void TArchetypedEditingParams::SetOriginalPV2(const TRef<IPV2>& value) { FOriginalPV2 = value; }
void TArchetypedEditingParams::SetPrincipleResultInterpreter(const TRef<IHL7XCN>& value) {
  FPrincipleResultInterpreter = value;
}
// Overrides the configured title. Setting null does not bring it back, as the configuration is
// read only in the constructor.
void TArchetypedEditingParams::SetReportName(const TRef<IHL7CE>& value) { FReportName = value; }

}  // namespace halyard
