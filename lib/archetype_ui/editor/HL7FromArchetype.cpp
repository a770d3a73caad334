// The result builder: settings read once per build, the model set up for the message kind, and
// the message written through the editing model.
#include "archetype_ui/editor/HL7FromArchetype.h"

#include "archetype/Archetype.h"
#include "archetype/ArchetypeCollection.h"
#include "archetype/ArchetypeDescription.h"
#include "archetype/ArchetypeSmallItems.h"
#include "config/ConfigObjects.h"
#include "config/PatientMatchingConfig.h"
#include "core/Exception.h"
#include "editing/HL7EditingModel.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/util/HL7LOINC.h"
#include "html/matrix/UCumulativeSpecification.h"

namespace halyard {

namespace {

// Null when there is no framework configuration; both users of it in this unit test for that and
// fall back to fixed defaults.
TRef<IArchetypeConfig> BuilderArchetypeConfig() {
  TRef<IFrameworkConfig> config = FrameworkConfig();
  return config ? config->ArchetypeConfig() : nullptr;
}

}  // namespace

bool BuildReadsAsShown(const TRef<IQDBuildResult>& engine) {
  return engine && engine->GetReading();
}

TRef<THL7ResultBuilder> THL7ResultBuilder::CreateForEngine(const TRef<IArchetypeCollection>& engine,
                                                           TMetadataType engineType,
                                                           TResultingMessage resultType) {
  return MakeRef<THL7ResultBuilder>(engine, engineType, resultType);
}

THL7ResultBuilder::THL7ResultBuilder(const TRef<IArchetypeCollection>& engine,
                                     TMetadataType engineType, TResultingMessage resultType)
    : FDataEngine(engine),
      FDataType(engineType),
      // The full model: its result message carries the PIT display the settings ask for.
      FModel(std::make_unique<THL7EditingModel>()),
      FOwnNotes(std::make_unique<TStringList>()),
      FResultType(resultType) {
  FNotes = FOwnNotes.get();
  LoadDefaults();
  // These two settings are read here and not in LoadDefaults, so a later LoadDefaults leaves
  // whatever the setters put there. Without a framework the field initialisers stand: PIT display
  // on, AT codes off.
  if (TRef<IArchetypeConfig> config = BuilderArchetypeConfig()) {
    FAddPITDisplay = config->GetAddPITDisplay();
    FUseATCodes = config->GetUseATCodes();
  }
  // Runs after FModel and FDataEngine are in place, since it prepares the one from the other.
  SetupModel();
}

THL7ResultBuilder::~THL7ResultBuilder() = default;

void THL7ResultBuilder::LoadDefaults() {
  TRef<IArchetypeConfig> config = BuilderArchetypeConfig();
  if (!config) {
    // No framework: the settings' own defaults.
    FHL7Style = THl7Style::hsQD;
    FPreferredLanguage = "en";
    FPreferredTerminology = "SNOMED-CT";
    FUseFullPath = false;
    FUseRPForHeader = true;
    return;
  }
  FHL7Style = config->GetHL7Style();
  FPreferredLanguage = config->GetDefaultLanguage();
  FPreferredTerminology = config->GetDefaultOntology();
  FUseFullPath = config->GetUseFullPath();
  FUseRPForHeader = config->GetUseRPSegment();
}

void THL7ResultBuilder::SetupModel() {
  switch (FResultType) {
    case TResultingMessage::rmORM:
      FModel->ORM_SetupNewOrder();
      break;
    case TResultingMessage::rmORU: {
      FModel->ORUSetupNewMessage();
      // With no archetype to describe the service, the new message keeps the OBR that
      // ORUSetupNewMessage left.
      if (!FDataEngine || FDataEngine->count() == 0) break;
      const TDescription& description = FDataEngine->GetArchetype(0)->Description();
      TRef<IOBR> obr = FModel->OBR();
      if (!description.DiagnosticServiceSection().empty())
        obr->SetDiagnostic_Serv_Sect_ID(description.DiagnosticServiceSection());
      obr->SetUniversal_Service_ID(description.UniversalServiceID().asHL7CE());
      break;
    }
    // A referral builder can be made and queried; the refusal comes when its message is asked for.
    case TResultingMessage::rmREF:
      break;
  }
}

void THL7ResultBuilder::AddCommentLOINC(const TRef<IHL7CE>& ce) {
  HALYARD_ASSERT(ce, "CE not assigned");
  // The counter is shared with GetCommentIndex. Starting at 0, a call here uses code 0, a
  // GetCommentIndex then returns 1, and the next call here uses code 2.
  ce->SetIdentifier(LOINCCodeByIndex(FCommentIndex++));
  ce->SetNameOfCodingSystem(kCommentCodingSystem);
}

TRef<ICumulativeSpecification> THL7ResultBuilder::GetCumulativeSpecification() {
  // Making the object has a lasting effect: once it exists, RetrieveEditedMessage passes it to the
  // model for an ORU.
  if (!FCumulativeSpecification) FCumulativeSpecification = MakeRef<TCumulativeSpecification>();
  return FCumulativeSpecification;
}

TRef<IArchetypeCollection> THL7ResultBuilder::GetDataEngine() { return FDataEngine; }

THL7EditingModelBase* THL7ResultBuilder::GetModel() { return FModel.get(); }

std::string THL7ResultBuilder::GetEditedMessage() {
  // Nothing is cached, so the text follows the model as it stands at the call. A referral raises
  // from here too.
  THL7ComboBase combo;
  RetrieveEditedMessage(combo);
  return combo.AsString();
}

void THL7ResultBuilder::RetrieveEditedMessage(THL7ComboBase& combo) {
  switch (FResultType) {
    case TResultingMessage::rmORM:
      FModel->ORM_CreateArchetypedOrder(combo);
      return;
    case TResultingMessage::rmREF:
      throw EQDException(kRefMessageNotDone);
    case TResultingMessage::rmORU:
      // Tests the field and not the getter, which would create a specification and so send codes
      // for a build in which nobody asked for one.
      if (FCumulativeSpecification) {
        // The observation date is taken at this late point so that a date written to the OBR
        // during the build is the one used.
        FCumulativeSpecification->SetEndDate(FModel->OBR()->GetObservation_Date());
        FModel->SetCumulativeCodesForPIT(FCumulativeSpecification);
      }
      // Handed over just before the message is created, so SetAddPITDisplay counts up to this
      // call.
      FModel->SetAddPITDisplay(FAddPITDisplay);
      FModel->ORUCreateMessage(combo, false, true, true);
      return;
  }
}

}  // namespace halyard
