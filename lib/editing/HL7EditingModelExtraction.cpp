// Free-text extraction in the editing model: the engines run over the first lines of the letter,
// what they find goes into the PID and OBR, and the finders look the patient and the providers
// up; their answers fill the rest when they arrive.
#include <vector>

#include "config/ConfigObjects.h"
#include "config/EditingModelConfig.h"
#include "config/FrameworkConfigIntf.h"
#include "config/GeneralConfig.h"
#include "config/HeartbeatConfig.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "editing/ExtractionEngines.h"
#include "editing/HL7EditingModel.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/ISTFGen.h"
#include "hl7/types/HL7CXTypes.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7client/lookups/HL7Finders.h"
#include "hl7client/registrar/HL7RegistrarDirectory.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr THL7Version kExtractionCopyVersion = THL7Version::hl7v2_3_1;
// Stands in only when there is no editing configuration. A configured count is taken as it is,
// zero included.
constexpr int kDefaultLineDetectionCount = 50;
constexpr const char* kPatientFinderEnabled = "HL7PatientFinder.Enabled";
constexpr const char* kDemographicsLocation = "THL7EditingModel.ExtractDemographicsFromText";
constexpr const char* kAddressesLocation = "THL7EditingModel.ExtractAddressesFromText";
constexpr const char* kProvidersLocation = "THL7EditingModel.ExtractProviderInfoFromText";
constexpr const char* kDemographicsFailed = "Error extracting demographics";
constexpr const char* kAddressesFailed = "Error extracting address";

void ExtractionTrace(const char* method) {
  if (TRef<IebLog> log = FrameworkLog()) log->SendString(4, method, std::string());
}

// The failure and the text's length only: the letter is patient data and stays out of the log,
// whatever its size.
void LogExtractionFailure(const Exception& error, const std::string& text, const char* message,
                          const char* location) {
  TRef<IebLog> log = FrameworkLog();
  if (!log) return;
  // The provider extraction passes a null message, so a failure there leaves just the exception
  // under its location.
  if (message) log->SendString(2, message, std::to_string(text.size()) + " characters");
  log->SendException(error, location, true);
}

TRef<IFrameworkConfig> ExtractionConfig() {
  return FrameworkConfig();
}

// False when the configuration or its capture section is absent; the demographics engine is then
// built with the keyword detection off.
bool DetectReportKeyword() {
  TRef<IFrameworkConfig> config = ExtractionConfig();
  TRef<ICaptureMessage> capture = config ? config->CaptureMessage() : nullptr;
  return capture && capture->GetDetectREPORTKeyword();
}

// The assigning facility of an extracted sender reference.
TRef<IHL7HD> SenderReferenceFacility() {
  TRef<IFrameworkConfig> config = ExtractionConfig();
  TRef<IGeneralConfig> general = config ? config->GeneralConfig() : nullptr;
  // Whenever a general configuration exists its facility is returned without a look at its
  // content. The registrar's own facility is the answer only when there is no such configuration.
  if (general) return general->GetHalyardPID_EnitityIdentifierHD();
  return HL7RegistrarServices()->MyAssigningFacility();
}

// Null when the registrar services do not also offer the directory interface. The callers take
// that as having no known practice doctors.
TRef<IHL7XCNList> PracticeDoctors() {
  TRef<IHL7RegistrarDirectory> directory =
      Supports<IHL7RegistrarDirectory>(HL7RegistrarServices());
  return directory ? directory->PracticeDoctors() : nullptr;
}

// Without a list no ID counts as a practice doctor, so the first ID found in the letter can become
// the ordering provider.
bool IsPracticeDoctor(const std::string& idNumber, const TRef<IHL7XCNList>& doctors) {
  return doctors && XCNListHasID(idNumber, doctors);
}

}  // namespace

std::string THL7EditingModel::ExtractionText() {
  TRef<IHL7EditingConfig> config = EditingConfig();
  const int lines = config ? config->GetLineDetectionCount() : kDefaultLineDetectionCount;
  // A count of zero or less switches extraction off, because each of the three extraction methods
  // stops on an empty text.
  if (lines <= 0) return {};
  return FirstLines(SimpleOBXString(), lines);
}

// Built on the first call and reused after that; the connection is handed over at that moment. The
// handlers capture this model, so the finder must not call them once the model is gone.
THL7PatientFinder& THL7EditingModel::HL7PatientFinder() {
  if (!FHL7PatientFinder) {
    FHL7PatientFinder = new THL7PatientFinder(this);
    FHL7PatientFinder->SetServerConnection(FConnection);
    FHL7PatientFinder->OnHaveFoundPatient = [this](TObject* sender, const TRef<IPID>& pid) {
      DoFoundPatient(sender, pid);
    };
    FHL7PatientFinder->OnHaveFoundMultiplePatients = [this](TObject* sender, THL7Combo& reply,
                                                            TRef<IPID>& pid) {
      return DoFoundMultiplePatients(sender, reply, pid);
    };
  }
  return *FHL7PatientFinder;
}

THL7ProviderFinder& THL7EditingModel::HL7ProviderFinder() {
  if (!FHL7ProviderFinder) {
    FHL7ProviderFinder = new THL7ProviderFinder(this);
    FHL7ProviderFinder->OnHaveFoundProvider = [this](TObject* sender, const TRef<ISTF>& stf) {
      DoFoundProvider(sender, stf);
    };
  }
  return *FHL7ProviderFinder;
}

void THL7EditingModel::ExtractDemographicsFromText() {
  const std::string text = ExtractionText();
  if (text.empty()) return;
  try {
    TRef<TPIDExtractGeneric> engine = MakeRef<TPIDExtractGeneric>(DetectReportKeyword());
    engine->Execute(text);
    TRef<IPID> found = engine->PID();
    TRef<IHL7XPN> foundName = found->GetPatient_Name(0);
    // Everything is read out of the engine's PID before the model's own is written, so a failure
    // up to this point leaves the patient's fields as they were.
    const std::string family = Trim(foundName->GetFamilyName());
    const std::string given = Trim(foundName->GetGivenName());
    const std::string middle = Trim(foundName->GetMiddleName());
    const std::string prefix = Trim(foundName->GetPrefix());
    const std::string dateOfBirth = found->GetDate_Of_Birth();
    const std::string reference = found->GetInternal_ID(0)->GetIDNumber();
    // Both names are required. With just one of them nothing is written and no look-up starts,
    // even if a date of birth was found.
    if (family.empty() || given.empty()) return;

    TRef<IPID> pid = PID();
    TRef<IHL7XPN> name = pid->GetPatient_Name(0);
    // Once both names are there, the middle name, the prefix and the date of birth are overwritten
    // too, so a letter without them blanks the earlier values.
    name->SetFamilyName(family);
    name->SetGivenName(given);
    name->SetMiddleName(middle);
    name->SetPrefix(prefix);
    // A blank reference leaves the first internal ID alone; any other replaces it, together with
    // its assigning facility.
    if (!Trim(reference).empty()) {
      TRef<IHL7CX> identifier = MakeRef<TSpecificCX>(TCXType::cxOtherSurgeryReference);
      identifier->SetIDNumber(reference);
      AssignHD(SenderReferenceFacility(), identifier->GetAssigningFacility(),
               THL7Version::hl7v_unknown);
      pid->SetInternal_ID(0, identifier);
    }
    pid->SetDate_Of_Birth(dateOfBirth);
    THL7PatientFinder& finder = HL7PatientFinder();
    if (TRef<IebLog> log = FrameworkLog())
      log->SendString(4, kPatientFinderEnabled, finder.Enabled() ? "True" : "False");
    // The finder is asked whatever its enabled flag says; the flag is just logged above. The
    // answer comes back through DoFoundPatient or DoFoundMultiplePatients.
    finder.FindPatient(name->GetFamilyName(), name->GetGivenName(), pid->GetDate_Of_Birth());
  } catch (const Exception& error) {
    LogExtractionFailure(error, text, kDemographicsFailed, kDemographicsLocation);
  }
}

void THL7EditingModel::ExtractAddressesFromText() {
  const std::string text = ExtractionText();
  if (text.empty()) return;
  try {
    TRef<TXADExtract> engine = MakeRef<TXADExtract>();
    engine->Execute(text);
    TRef<IPID> pid = PID();
    // Addresses go in by position. With two extracted, repetitions 0 and 1 of the patient's
    // addresses are written and a third one already there is not touched.
    for (std::int32_t index = 0; index < engine->GetXAD_Count(); ++index)
      AssignXAD(engine->GetXAD(index), pid->GetPatient_Address(index), kExtractionCopyVersion);
  } catch (const Exception& error) {
    LogExtractionFailure(error, text, kAddressesFailed, kAddressesLocation);
  }
}

void THL7EditingModel::ExtractProviderInfoFromText(bool synchronous) {
  const std::string text = ExtractionText();
  // Both memories are cleared before the empty-text return, so that an ID chosen for an earlier
  // letter cannot decide where a later answer goes.
  FProvidersList.Clear();
  FOrderingProviderID.clear();
  if (text.empty()) return;
  try {
    TRef<TXCNExtract> engine = MakeRef<TXCNExtract>();
    engine->Execute(text);
    // Copied before the count is tested, so the ignored providers are known even when no usable
    // one was found.
    FIgnoredProvderList.Assign(engine->GetIgnoredProvderList());
    const std::int32_t count = engine->GetXCN_Count();
    if (count == 0) return;
    std::vector<std::string> found;
    for (std::int32_t index = 0; index < count; ++index)
      found.push_back(engine->GetXCN(index)->GetIDNumber());

    TRef<IHL7XCNList> doctors = PracticeDoctors();
    TRef<IOBR> obr = OBR();
    THL7ProviderFinder& finder = HL7ProviderFinder();
    const bool inThread = !synchronous;

    // Example: the letter gives 11, 22 and 33, and only 11 is a practice doctor. With the OBR
    // still empty, 22 is looked up as ordering provider, 11 is copied in as interpreter and 33 is
    // looked up as a copy-to doctor.
    std::string orderingID;
    if (obr->Ordering_Provider_Count() == 0 || !XCNHasContent(obr->GetOrdering_Provider(0))) {
      for (const std::string& id : found) {
        if (IsPracticeDoctor(id, doctors)) continue;
        orderingID = id;
        // Remembered before the look-up starts, because DoFoundProvider compares the answer with
        // it; an answer given within the FindProvider call must already find it set.
        FOrderingProviderID = id;
        FProvidersList.Add(id);
        finder.FindProvider(id, inThread);
        break;
      }
    }

    TRef<IHL7XCN> interpreter = obr->GetPrincipal_Result_Interpreter()->GetName();
    // The interpreter comes straight from the practice's own list, so no look-up is needed. A name
    // already entered is kept.
    if (!XCNHasContent(interpreter) && doctors) {
      bool copied = false;
      for (const std::string& id : found) {
        if (!IsPracticeDoctor(id, doctors)) continue;
        // Case matters here: an ID that matched only without regard to case is passed over.
        for (std::int32_t doctor = 0; doctor < doctors->GetCount(); ++doctor) {
          TRef<IHL7XCN> candidate = doctors->GetItem(doctor);
          if (candidate->GetIDNumber() != id) continue;
          AssignXCN(candidate, interpreter, kExtractionCopyVersion);
          copied = true;
          break;
        }
        // The inner break leaves just the doctors' loop, so the flag is needed to stop at the
        // first ID copied. An ID without an exact match lets the next one have its turn.
        if (copied) break;
      }
    }

    // One copy-to doctor with content is enough to leave the whole list alone. The ordering
    // provider and interpreter have been dealt with by then.
    for (std::int32_t index = 0; index < obr->Result_Copies_To_Count(); ++index)
      if (XCNHasContent(obr->GetResult_Copies_To(index))) return;
    for (const std::string& id : found) {
      if (IsPracticeDoctor(id, doctors)) continue;
      if (!orderingID.empty() && CompareText(id, orderingID) == 0) continue;
      // An ID that the letter repeats is looked up once, which also keeps its answer from being
      // added twice to the copies.
      if (FProvidersList.IndexOf(id) >= 0) continue;
      FProvidersList.Add(id);
      finder.FindProvider(id, inThread);
    }
  } catch (const Exception& error) {
    LogExtractionFailure(error, text, nullptr, kProvidersLocation);
  }
}

void THL7EditingModel::DoFoundProvider(TObject*, const TRef<ISTF>& stf) {
  ExtractionTrace("DoFoundProvider");
  if (!stf) return;
  std::string idNumber;
  TCXType idType{};
  // A staff record without a provider ID cannot be matched to a request and is dropped.
  if (!stf->GetStaff_ID_Code_List()->GetProviderID(idNumber, idType) || idNumber.empty()) return;
  // The ordering provider is the one the last extraction chose for OBR-16, remembered by its ID:
  // when none was chosen, the list's first entry is a copy-to doctor like the rest.
  TRef<IOBR> obr = OBR();
  if (!FOrderingProviderID.empty() && CompareText(idNumber, FOrderingProviderID) == 0) {
    // The field may have been filled between the request and its answer. What is there wins, and
    // the controls are not reloaded.
    if (obr->Ordering_Provider_Count() > 0 && XCNHasContent(obr->GetOrdering_Provider(0)))
      return;
    AssignXCN(stf->GetAsXCN(), obr->GetOrdering_Provider(0), kExtractionCopyVersion);
  } else {
    // The count serves as the index of the next repetition: with two copies present, index 2 adds
    // a third.
    AssignXCN(stf->GetAsXCN(), obr->GetResult_Copies_To(obr->Result_Copies_To_Count()),
              kExtractionCopyVersion);
  }
  Load();
}

void THL7EditingModel::DoFoundPatient(TObject*, const TRef<IPID>& pid) {
  ExtractionTrace("DoFoundPatient");
  // A look-up can answer while the model is being destroyed; its PID and controls must not be
  // touched then.
  if (Destroying()) return;
  SetPID(pid);
  Load();
}

bool THL7EditingModel::DoFoundMultiplePatients(TObject* sender, THL7Combo& reply,
                                               TRef<IPID>& pid) {
  ExtractionTrace("DoFoundMultiplePatients");
  // An installed handler takes precedence over the dialogs. It needs an object reference, so the
  // model stands in for a null sender. With neither handler nor dialogs the result is false and no
  // patient is chosen.
  if (FOnSelectPIDFromMultiplePatients)
    return FOnSelectPIDFromMultiplePatients(sender ? *sender : *this, reply, pid);
  TRef<IEditingModelDialogs> dialogs = EditingModelDialogs();
  return dialogs && dialogs->ExecutePIDSelection(FConnection, reply, pid);
}

}  // namespace halyard
