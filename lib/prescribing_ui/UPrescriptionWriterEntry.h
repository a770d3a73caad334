// The prescribing entry points the EHR editor calls: the prescription writer opened for a
// prescription manager, with the manager's save as the writer's save callback, and (from the
// prescription model) the national health record's medicines.
#pragma once

#include <functional>
#include <memory>

// The catalogue headers go before the prescription model's, which undefines their property macro.
#include "core/ebInterface.h"
#include "medication/UPrescribableItem.h"
#include "medication/URxPack.h"
#include "prescribing/UMyHealthRecordMedications.h"
#include "prescribing/UPrescriptionManager.h"
#include "prescribing_ui/writer/PrescriptionWriterPresenter.h"

namespace halyard {

// What the entry needs of the writer window, so that tests can stand in for it.
class IPrescriptionWriterWindow {
 public:
  virtual ~IPrescriptionWriterWindow() = default;
  virtual void SetOnSavePrescription(TSavePrescriptionProc value) = 0;
  // Shows the window modally; true when it closed with OK.
  virtual bool ShowModal() = 0;
  virtual TRef<IQDMedicationItem> GetPrescriptionMedication() = 0;
};

// Makes the window for the current medications, allergies and prescription.
using TPrescriptionWriterWindowFactory = std::function<std::unique_ptr<IPrescriptionWriterWindow>(
    const TRef<IRxPackList>& currentMedications, const TRef<IQDAllergies>& allergies,
    const TRef<IQDPrescriptionData>& prescription)>;
// Null restores the real window (TfrmPrescriptionWriter, no owner).
void SetPrescriptionWriterWindowFactory(TPrescriptionWriterWindowFactory factory);

// Runs one save exchange so that the window stays painted: `save` on the global thread pool
// while a modal "Saving prescription…" wait turns the event loop; what `save` raises is raised
// again here. Without a running application, or once the pool is shut down, `save` runs here.
using TPrescriptionSaveRunner = std::function<void(const std::function<void()>& save)>;
// Null restores RunSaveWithWait.
void SetPrescriptionSaveRunner(TPrescriptionSaveRunner runner);
void RunSaveWithWait(const std::function<void()>& save);
inline constexpr const char* kSavingPrescription = "Saving prescription\xE2\x80\xA6";

// The writer's save callback: holds the manager and calls its SavePrescription (through the save
// runner); what the save raises reaches the writer.
TSavePrescriptionProc MakeSavePrescriptionProc(const TRef<IPrescriptionManager>& manager);

// Opens the writer for the manager's drug list, allergies and prescription (IsValid must have
// made one); on OK the written item becomes the manager's PrescriptionMedication. The window is
// freed in every case, also when showing it raises. True exactly for OK.
bool ExecutePrescriptionWriter(const TRef<IPrescriptionManager>& APrescriptionManager);

}  // namespace halyard
