// The results store of one inbox folder.
#include "html/lists/UORXManager.h"

#include <chrono>

#include "config/ConfigObjects.h"
#include "config/EditingModelConfig.h"
#include "config/FrameworkConfigIntf.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/ebLogIntf.h"
#include "hl7/IPIDGen.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/structures/HL7MessageAnalysisREFAccess.h"
#include "hl7client/handlers/DORXHandler.h"
#include "hl7client/handlers/DREFHandler.h"
#include "html/HTMLExceptions.h"
#include "html/seams/MimsDisplayDataIntf.h"

namespace halyard {

namespace {

// Runs one add operation as an all-or-nothing change: when it raises, the rows and patients it
// added go, the rows it changed get their old values back, and the handlers it appended leave
// the container.
template <class Add>
std::int32_t ORXStoreFiled(TPatientList& patients, std::vector<TRef<IInterface>>& container,
                           Add&& add) {
  const std::size_t entries = container.size();
  patients.BeginChange();
  patients.BeginUpdate();
  try {
    const std::int32_t key = add();
    patients.CommitChange();
    patients.EndUpDate();
    return key;
  } catch (...) {
    patients.RollbackChange();
    container.resize(entries);
    patients.EndUpDate();
    throw;
  }
}

std::int32_t ORXStoreAppend(std::vector<TRef<IInterface>>& container,
                            const TRef<IInterface>& handler) {
  container.push_back(handler);
  return static_cast<std::int32_t>(container.size()) - 1;
}

std::string ORXStoreQuoted(const std::string& text) {
  return "\"" + text + "\"";
}

}  // namespace

// ---- TReviewManager -------------------------------------------------------------------------

std::pair<std::int32_t, std::string>* TReviewManager::Find(std::int32_t key) {
  for (auto& entry : FKeys)
    if (entry.first == key) return &entry;
  return nullptr;
}

bool TReviewManager::NeedsReview(std::int32_t key) {
  key = AbsoluteResultKey(key);
  if (auto* entry = Find(key)) return entry->second.empty();
  FKeys.emplace_back(key, std::string());
  return true;
}

void TReviewManager::AddKey(std::int32_t key) {
  key = AbsoluteResultKey(key);
  if (!Find(key)) FKeys.emplace_back(key, std::string());
}

void TReviewManager::MarkAsReviewed(std::int32_t key) {
  key = AbsoluteResultKey(key);
  if (auto* entry = Find(key))
    entry->second = kReviewedState;
  else
    FKeys.emplace_back(key, kReviewedState);
}

std::int32_t TReviewManager::FindKeytoReview(std::int32_t currentKey) const {
  if (currentKey != -1)
    for (const auto& entry : FKeys)
      if (entry.first == currentKey) return -1;
  for (const auto& entry : FKeys)
    if (entry.second.empty()) return entry.first;
  return -1;
}

// ---- TORXManager: adding --------------------------------------------------------------------

TORXManager::TORXManager() : FPatients(std::make_unique<TPatientList>()) {}

TORXManager::~TORXManager() = default;

std::int64_t TORXManager::Ticks() const {
  if (FTickSource) return FTickSource();
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::int32_t TORXManager::AcceptMessage(const std::string& hl7Message,
                                        const std::string& messageType, bool unreviewed,
                                        bool fireEvent) {
  if (messageType == "ORM") return ProcessORM(CreateORMAccess(hl7Message));
  if (messageType == "REF") return ProcessREF(CreateREFAccess(hl7Message), fireEvent);
  TRef<TdmORXHandler> dm = MakeRef<TdmORXHandler>();
  dm->ProcessMessage(hl7Message);
  return ProcessDataModule(dm, fireEvent, unreviewed);
}

std::int32_t TORXManager::ProcessDataModule(const TRef<TdmORXHandler>& dm, bool /*fireEvent*/,
                                            bool unreviewed) {
  HALYARD_ASSERT(dm, "ProcessDataModule - dm");
  bool changed = false;
  std::int32_t firstKey = -1;
  {
    TGuard guard(FCS);
    // A folder of unreviewed results holds this handler's results only; the old rows stay
    // until the new ones are filed, so that a text that fails leaves the folder as it was.
    std::unique_ptr<TPatientList> fresh = unreviewed ? std::make_unique<TPatientList>() : nullptr;
    std::vector<TRef<IInterface>> freshContainer;
    TPatientList& patients = fresh ? *fresh : *FPatients;
    std::vector<TRef<IInterface>>& container = fresh ? freshContainer : FMessageContainer;
    const std::int32_t rowsBefore = patients.GetResultCount();
    TRef<IMESSAGE_ORX> view(dm);
    firstKey = ORXStoreFiled(patients, container, [&] {
      const std::int32_t containerIndex = ORXStoreAppend(container, dm);
      std::int32_t first = -1;
      const std::int32_t messageCount = dm->MessageCount();
      for (std::int32_t message = 0; message < messageCount; ++message) {
        dm->SetMessageIndex(message);
        dm->CheckMessageIsValid();
        const std::int32_t pidCount = dm->GetPIDCount();
        for (std::int32_t pid = 0; pid < pidCount; ++pid) {
          dm->SetPIDIndex(pid);
          const std::int32_t key =
              patients.AddResult(*view, containerIndex, message, pid, unreviewed, false, false);
          if (first == -1) first = key;
        }
      }
      return first;
    });
    if (fresh) {
      ClearState();
      FPatients = std::move(fresh);
      FMessageContainer = std::move(freshContainer);
      changed = true;
    } else {
      changed = patients.GetResultCount() != rowsBefore;
    }
  }
  if (changed) NewResultsNotification();
  return firstKey;
}

std::int32_t TORXManager::AcceptHeaderMessage(const std::string& hl7Message, bool isUnreviewed,
                                              bool isMHRResult) {
  TRef<TdmORXHandler> dm = MakeRef<TdmORXHandler>();
  dm->ProcessMessage(hl7Message);
  TRef<IMESSAGE_ORX> view(dm);
  std::int32_t firstKey = -1;
  {
    TGuard guard(FCS);
    firstKey = ORXStoreFiled(*FPatients, FMessageContainer, [&] {
      std::int32_t first = -1;
      std::int32_t containerIndex = -1;
      const std::int32_t messageCount = dm->MessageCount();
      for (std::int32_t message = 0; message < messageCount; ++message) {
        dm->SetMessageIndex(message);
        dm->CheckMessageIsValid();
        bool hasObservations = false;
        for (std::int32_t pid = 0; pid < dm->GetPIDCount() && !hasObservations; ++pid) {
          dm->SetPIDIndex(pid);
          for (std::int32_t order = 0; order < dm->GetOBRCount() && !hasObservations; ++order) {
            dm->SetOBRIndex(order);
            hasObservations = dm->GetOBXCount() > 0;
          }
        }
        if (hasObservations) containerIndex = ORXStoreAppend(FMessageContainer, dm);
        const std::int32_t pidCount = dm->GetPIDCount();
        for (std::int32_t pid = 0; pid < pidCount; ++pid) {
          dm->SetPIDIndex(pid);
          const std::int32_t key = FPatients->AddResult(*view, containerIndex, message, pid,
                                                        isUnreviewed, true, isMHRResult);
          if (first == -1) first = key;
        }
      }
      return first;
    });
  }
  NewResultsNotification();
  return firstKey;
}

std::int32_t TORXManager::ProcessORM(const TRef<IORMAccess>& ormHandler) {
  HALYARD_ASSERT(ormHandler, "ProcessORM - ORM_Handler");
  std::int32_t lastKey = -1;
  {
    TGuard guard(FCS);
    lastKey = ORXStoreFiled(*FPatients, FMessageContainer, [&] {
      const std::int32_t containerIndex = ORXStoreAppend(FMessageContainer, ormHandler);
      std::int32_t last = -1;
      const std::int32_t messageCount = ormHandler->MessageCount();
      for (std::int32_t message = 0; message < messageCount; ++message) {
        ormHandler->SetMessageIndex(message);
        ormHandler->CheckMessageIsValid();
        TRef<IMESSAGE_ORM> view = ormHandler->ORM();
        if (!view) continue;
        std::int32_t key = -1;
        if (!FRequiresPatients) {
          key = FPatients->AddScannedImageOrder(*view, containerIndex, message);
        } else if (view->PIDCount() > 0) {
          key = FPatients->AddORMResult(*view, containerIndex, message);
        } else {
          if (TRef<IebLog> log = FrameworkLog()) log->SendString(2, kORMWithNoPatient, "");
          continue;
        }
        if (key != -1) last = key;
      }
      return last;
    });
  }
  NewResultsNotification();
  return lastKey;
}

std::int32_t TORXManager::ProcessREF(const TRef<IREFAccess>& refHandler, bool /*fireEvent*/) {
  HALYARD_ASSERT(refHandler, "ProcessREF - REF_Handler");
  std::int32_t lastKey = -1;
  {
    TGuard guard(FCS);
    lastKey = ORXStoreFiled(*FPatients, FMessageContainer, [&] {
      const std::int32_t containerIndex = ORXStoreAppend(FMessageContainer, refHandler);
      std::int32_t last = -1;
      const std::int32_t messageCount = refHandler->MessageCount();
      for (std::int32_t message = 0; message < messageCount; ++message) {
        refHandler->SetMessageIndex(message);
        TRef<IMESSAGE_REF> view = refHandler->GetREF();
        if (view) last = FPatients->AddREFResult(*view, containerIndex, message);
      }
      return last;
    });
  }
  NewResultsNotification();
  return lastKey;
}

std::int32_t TORXManager::ProcessMIMS(const TRef<IMimsDisplayData>& mimsDisplay,
                                      bool /*fireEvent*/) {
  HALYARD_ASSERT(mimsDisplay, "ProcessMIMS - MimsDisplay");
  std::int32_t key = -1;
  {
    TGuard guard(FCS);
    key = ORXStoreFiled(*FPatients, FMessageContainer, [&] {
      const std::int32_t containerIndex = ORXStoreAppend(FMessageContainer, mimsDisplay);
      return FPatients->AddMIMS(*mimsDisplay, containerIndex, 0);
    });
  }
  NewResultsNotification();
  return key;
}

void TORXManager::ClearState() {
  FPatients = std::make_unique<TPatientList>();
  FMessageContainer.clear();
  FUpdateCount = 0;
  FClientLocation = -1;
  FLastLocation = nullptr;
  if (FReviewManager) FReviewManager->Clear();
  FPromptForMarkAsReviewed.reset();
}

void TORXManager::Clear() {
  TGuard guard(FCS);
  ClearState();
}

void TORXManager::BeginUpdate() {
  TGuard guard(FCS);
  ++FUpdateCount;
}

void TORXManager::EndUpdate() {
  TGuard guard(FCS);
  if (FUpdateCount > 0) --FUpdateCount;
  if (FUpdateCount == 0) NewResultsNotification();
}

void TORXManager::NewResultsNotification() {
  if (FUpdateCount == 0 && OnNewResults) OnNewResults(this);
}

// ---- TORXManager: reading -------------------------------------------------------------------

std::int32_t TORXManager::GetCount() {
  TGuard guard(FCS);
  return FPatients->Count();
}

std::vector<std::string> TORXManager::PatientNames() {
  TGuard guard(FCS);
  return FPatients->DisplayList();
}

TResultLines TORXManager::GetResults(std::int32_t index) {
  TGuard guard(FCS);
  return FPatients->GetResultList(index);
}

TResultLines TORXManager::GetResultGroups(std::int32_t patientIndex) {
  TGuard guard(FCS);
  return FPatients->GetResultGroups(patientIndex);
}

TResultLines TORXManager::GetResultGroupItems(std::int32_t patientIndex,
                                              const std::string& groupName) {
  TGuard guard(FCS);
  return FPatients->GetResultGroupItems(patientIndex, groupName);
}

std::int32_t TORXManager::ResultCount() {
  TGuard guard(FCS);
  return FPatients->GetResultCount();
}

std::int32_t TORXManager::MessageContainerCount() {
  TGuard guard(FCS);
  return static_cast<std::int32_t>(FMessageContainer.size());
}

bool TORXManager::PromptForMarkAsReviewed() {
  if (!FPromptForMarkAsReviewed) {
    TRef<IFrameworkConfig> config = FrameworkConfig();
    TRef<IHL7EditingConfig> editing = config ? config->EditingConfig() : nullptr;
    FPromptForMarkAsReviewed = editing ? editing->GetPromptForMarkAsReviewed() : true;
  }
  return *FPromptForMarkAsReviewed;
}

TRef<TLocation> TORXManager::CopyLocation(const TLocation& location) const {
  TRef<TLocation> copy = MakeRef<TLocation>();
  copy->ContainerIdx = location.ContainerIdx;
  copy->EntityIdentifier = location.EntityIdentifier;
  copy->MessageIdx = location.MessageIdx;
  copy->NameSpaceID = location.NameSpaceID;
  copy->OBRIdx = location.OBRIdx;
  copy->PatientIDX = location.PatientIDX;
  copy->PIDIdx = location.PIDIdx;
  copy->UniversalID = location.UniversalID;
  copy->UniversalIDType = location.UniversalIDType;
  copy->Unreviewed = location.Unreviewed;
  copy->Key = location.Key;
  return copy;
}

void TORXManager::NeedResult(const TRef<TLocation>& location) {
  if (!OnNeedResult) throw EORXException(kNoMeansOfObtainingResult);
  OnNeedResult(this, TRef<IHL7EI>(location));
}

TRef<IDisplayData> TORXManager::Content(const TLocation& location, bool selectOrder,
                                        const char* unknownKind) {
  const TRef<IInterface>& handler =
      FMessageContainer.at(static_cast<std::size_t>(location.ContainerIdx));
  TRef<IDisplayData> data = Supports<IDisplayData>(handler);
  if (!data) throw EORXException(unknownKind);
  switch (data->DisplayType()) {
    case THL7DisplayType::dtORX: {
      TRef<IORXAccess> access = Supports<IORXAccess>(handler);
      TRef<IMESSAGE_ORX> view = access->ORX(location.MessageIdx, location.PIDIdx, location.OBRIdx);
      TRef<IDisplayData> viewData = Supports<IDisplayData>(view);
      return viewData ? viewData : data;
    }
    case THL7DisplayType::dtORM: {
      TRef<IORMAccess> access = Supports<IORMAccess>(handler);
      access->SetMessageIndex(location.MessageIdx);
      if (selectOrder)
        if (TRef<IMESSAGE_ORM> orders = access->ORM()) orders->SetORCIndex(location.OBRIdx);
      return data;
    }
    case THL7DisplayType::dtREF:
      Supports<IREFAccess>(handler)->SetMessageIndex(location.MessageIdx);
      return data;
    case THL7DisplayType::dtMIMS:
      if (selectOrder) return data;
      break;
    default:
      break;
  }
  throw EORXException(unknownKind);
}

TRef<IDisplayData> TORXManager::ORXfromKey(std::int32_t key) {
  const std::int32_t absoluteKey = AbsoluteResultKey(key);
  TGuard guard(FCS);
  if (PromptForMarkAsReviewed()) CheckForUnreviewedResults(absoluteKey);
  if ((key < 0 || FAutoReviewResults) && FReviewManager) FReviewManager->AddKey(absoluteKey);
  TRef<TLocation> location = CopyLocation(FPatients->GetResultLocationFromKey(absoluteKey));
  if (location->ContainerIdx == -1 || location->MessageIdx == -1) {
    guard.unlock();
    NeedResult(location);
    guard.lock();
    location = CopyLocation(FPatients->GetResultLocationFromKey(absoluteKey));
    if (location->ContainerIdx == -1)
      throw EQDException(kUnableToRetrieveResult + ORXStoreQuoted(location->UniversalID) +
                         " Namespace: " + ORXStoreQuoted(location->NameSpaceID));
  }
  TRef<IDisplayData> content = Content(*location, true, kHaveToHandleNewDatatype);
  FLastLocation = location;
  return content;
}

TRef<IDisplayData> TORXManager::ORX(std::int32_t patientIndex, std::int32_t resultIndex,
                                    bool myHRRetrievalOnDemand) {
  TGuard guard(FCS);
  TRef<TLocation> location = CopyLocation(FPatients->GetResultLocation(patientIndex, resultIndex));
  if (location->ContainerIdx == -1 || location->MessageIdx == -1) {
    guard.unlock();
    if (myHRRetrievalOnDemand && location->NameSpaceID == kMHRNamespace) return nullptr;
    NeedResult(location);
    guard.lock();
    location = CopyLocation(FPatients->GetResultLocationFromKey(location->Key));
    if (location->ContainerIdx == -1)
      throw EQDException(kUnableToRetrieveResult + ORXStoreQuoted(location->UniversalID) +
                         " EI: " + ORXStoreQuoted(location->EntityIdentifier) +
                         " Namespace: " + ORXStoreQuoted(location->NameSpaceID));
  }
  return Content(*location, false, kUnhandledDisplayType);
}

TORXCursor& TORXManager::GetORXDataset(TORXType orxType) {
  TGuard guard(FCS);
  return orxType == TORXType::oxByPatient ? FPatients->ByPatientCursor() : FPatients->RawCursor();
}

TRef<IPID> TORXManager::GetPIDFromPatientIndex(std::int32_t patientIndex) {
  TRef<IDisplayData> data = ORX(patientIndex, 0, false);
  return data ? data->GetPID() : nullptr;
}

std::int32_t TORXManager::FindPatientIndex(const TRef<IPID>& pid) {
  HALYARD_ASSERT(pid, "FindPatientIndex - PID");
  TGuard guard(FCS);
  std::int32_t index = FPatients->DisplayIndexOfPID(pid.get());
  if (index >= 0) FPatients->SetLastAccessed(*pid, Ticks());
  if (fIsServerCache && Ticks() - fCacheLastCleared > kServerCachePurgeMs) {
    PurgeServerCache();
    // The purge may have moved the patient or taken it out.
    index = FPatients->DisplayIndexOfPID(pid.get());
  }
  return index;
}

void TORXManager::PurgeServerCache() {
  const std::int64_t now = Ticks();
  auto& entries = FPatients->LastAccessedList();
  for (std::size_t at = 0; at < entries.size();) {
    const auto& [text, tick] = entries[at];
    if (tick < 0 || now - tick <= kServerCachePurgeMs) {
      ++at;
      continue;
    }
    const std::int32_t index = FPatients->PatientDisplayIndex(text);
    if (index >= 0) {
      FPatients->Delete_Patient(index);
      ++at;
    } else {
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(at));
    }
  }
  fCacheLastCleared = now;
}

std::int32_t TORXManager::FindPatientIndex(std::int32_t resultKey) {
  if (!FRequiresPatients) return 0;
  TRef<IDisplayData> data = ORXfromKey(resultKey);
  TRef<IPID> pid = data ? data->GetPID() : nullptr;
  return pid ? FindPatientIndex(pid) : -1;
}

std::int32_t TORXManager::FindPatientIndex(const std::string& familyName,
                                           const std::string& givenName,
                                           const std::string& dateOfBirth) {
  TGuard guard(FCS);
  const std::int32_t index = FPatients->DisplayIndex(familyName, givenName, dateOfBirth);
  FPatients->Refresh();
  return index;
}

bool TORXManager::HaveKey(std::int32_t key) {
  TGuard guard(FCS);
  return FPatients->HaveKey(key);
}

std::int32_t TORXManager::FindResultKey(const TRef<IHL7EI>& fillerOrderNo) {
  TGuard guard(FCS);
  return FPatients->FindResultKey(fillerOrderNo.get());
}

void TORXManager::SaveLocation(std::int32_t key) {
  TGuard guard(FCS);
  FClientLocation = AbsoluteResultKey(key);
}

void TORXManager::RestoreLocation(std::int32_t& patientIndex, std::int32_t& key) {
  TGuard guard(FCS);
  patientIndex = -1;
  key = -1;
  if (FClientLocation < kFirstResultKey) return;
  // A saved result deleted since has nothing to go back to.
  const TORXRow* row = FPatients->Table().Row(FClientLocation);
  if (!row) return;
  patientIndex = FPatients->DisplayIndexFromPatientIdx(row->PatientIndex);
  key = FClientLocation;
}

TLocation& TORXManager::PatientLocation(std::int32_t key) {
  TGuard guard(FCS);
  return FPatients->GetResultLocationFromKey(key);
}

TRef<IHL7EI> TORXManager::CurrentResult() {
  TGuard guard(FCS);
  return TRef<IHL7EI>(FPatients->LocationRef());
}

// ---- TORXManager: reviewing and deleting ----------------------------------------------------

void TORXManager::MarkasReviewed(std::int32_t key) {
  TGuard guard(FCS);
  FPatients->SetResultReviewed(key);
}

void TORXManager::ExecuteReviewDialog(std::int32_t key) {
  HALYARD_ASSERT(!FAutoReviewResults, "ExecuteReviewDialog - AutoReviewResults");
  TRef<TLocation> location;
  {
    TGuard guard(FCS);
    FPatients->SetResultReviewed(key);
    location = CopyLocation(FPatients->GetResultLocationFromKey(key));
  }
  if (OnResultReviewed) OnResultReviewed(this, TRef<IHL7EI>(location), key);
}

void TORXManager::CheckForUnreviewedResults(std::int32_t newKey) {
  TGuard guard(FCS);
  if (!FAutoReviewResults || !FReviewManager) return;
  const std::int32_t key = FReviewManager->FindKeytoReview(newKey);
  if (key == -1) return;
  FPatients->SetResultReviewed(key);
  FReviewManager->MarkAsReviewed(key);
  if (OnResultReviewed) OnResultReviewed(this, TRef<IHL7EI>(FLastLocation), key);
}

void TORXManager::Delete_Result(std::int32_t key) {
  {
    TGuard guard(FCS);
    FPatients->Delete_Result(key);
  }
  NewResultsNotification();
}

void TORXManager::DeletePatientResults(const TRef<IPID>& pid) {
  if (!pid) return;
  TGuard guard(FCS);
  const std::int32_t index = FPatients->DisplayIndexOfPID(pid.get());
  if (index >= 0) FPatients->Delete_Patient(index);
}

bool TORXManager::HasAnyResultsWithHeadersOnly(const TRef<IPID>& pid) {
  if (!pid) return false;
  TGuard guard(FCS);
  return FPatients->HasAnyResultsWithHeadersOnly(FPatients->DisplayIndexOfPID(pid.get()));
}

bool TORXManager::HasNewMHRResultsWithHeadersOnly(const TRef<IPID>& pid) {
  if (!pid) return false;
  TGuard guard(FCS);
  return FPatients->HasNewMHRResultsWithHeadersOnly(FPatients->DisplayIndexOfPID(pid.get()));
}

bool TORXManager::HasGotMHRResponded(const TRef<IPID>& pid) {
  if (!pid) return false;
  TGuard guard(FCS);
  return FPatients->HasGotMHRResponded(FPatients->DisplayIndexOfPID(pid.get()));
}

// ---- TORXManager: properties ----------------------------------------------------------------

bool TORXManager::GetSorted() {
  TGuard guard(FCS);
  return FPatients->Sorted();
}

void TORXManager::SetSorted(bool value) {
  TGuard guard(FCS);
  FPatients->SetSorted(value);
}

void TORXManager::SetAutoReviewResults(bool value) {
  TGuard guard(FCS);
  if (value == FAutoReviewResults) return;
  FAutoReviewResults = value;
  if (value)
    FReviewManager = std::make_unique<TReviewManager>();
  else
    FReviewManager.reset();
}

}  // namespace halyard
