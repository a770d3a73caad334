/*
 * Keeps drop-downs in step with one field of an editing model. The person-name and HD combos hold
 * a list of typed values and rebuild their items from it, so an item's index stands for the value
 * at the same index, and a changed list needs a refresh before an index is used. A user's pick
 * runs through UserChanged into DoHL7Save, while a load looks up the field's value with a flag set
 * that blocks saving. The HD combo can also fill itself from the registrar: a pool thread asks
 * first, then the main thread builds the list.
 */
#include "controls_ui/HL7DTComboBox.h"

#include <QCoreApplication>
#include <QPointer>

#include "collections/HDValue.h"
#include "collections/ebPxaPool.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/ebFrame.h"
#include "core/ebHL7RegistrarIntf.h"
#include "core/ebLogIntf.h"
#include "core/ebPxaThread.h"
#include "core/ebThreadManagerIntf.h"
#include "editing/HL7EditingModel.h"
#include "editing/HL7FieldLink.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7client/datasets/SortIntf.h"
#include "hl7client/registrar/HL7RegistrarDirectory.h"

namespace halyard {

// ----------------------------------------------------------------------------
// The base

THL7ComboBox::THL7ComboBox(QWidget* parent, THL7DataTypes dataTypes)
    : QComboBox(parent), THL7ControlBinding(*this, dataTypes) {
  setEditable(false);
}

// An unmatched call does nothing, since the count never drops below zero. With two nested updates
// the count goes 2, 1, 0 and the items are rebuilt at the last step only.
void THL7ComboBox::EndUpdate() {
  if (FUpdateCount > 0 && --FUpdateCount == 0) RefreshItems();
}

void THL7ComboBox::UpdateItems() {
  if (FUpdateCount == 0) RefreshItems();
}

void THL7ComboBox::DoHL7Validation() {
  Validate(currentText().toStdString());
}

// Both ways out reset `loading`; if it stayed set after an exception, the heirs' DoHL7Save would
// return early from then on. FChanged is cleared only when the load succeeds.
void THL7ComboBox::LoadValue(bool& loading,
                             const std::function<bool(const TRef<IInterface>&)>& select) {
  loading = true;
  try {
    if (!select(FHL7FieldLink->GetModelValue())) {
      // Qt shows the placeholder only while no item is selected, so the index has to be -1 for the
      // text to appear.
      setCurrentIndex(-1);
      setPlaceholderText(QString::fromStdString(LoadedText(kHL7FieldUnassigned)));
    }
  } catch (...) {
    loading = false;
    throw;
  }
  loading = false;
  FChanged = false;
}

void THL7ComboBox::UserChanged() {
  Changed(true);
}

// ----------------------------------------------------------------------------
// THL7STComboBox

THL7STComboBox::THL7STComboBox(QWidget* parent)
    : THL7ComboBox(parent, {THL7DataType::dtHL7ST, THL7DataType::dtHL7NM, THL7DataType::dtHL7IS,
                            THL7DataType::dtHL7ID}) {
  // activated is emitted for a choice by the user and not for setCurrentIndex, so selecting an
  // item from code does not write it back.
  connect(this, qOverload<int>(&QComboBox::activated), this, [this] { UserChanged(); });
}

void THL7STComboBox::DoHL7Load() {
  const QString text = QString::fromStdString(LoadedText(kHL7FieldUnassigned));
  const int entry = findText(text, Qt::MatchExactly);
  // An editable combo keeps its index when the text is not among the items, because its edit line
  // carries the value. A list-style one drops to -1 here and gets the text as a new item below.
  if (entry >= 0 || !isEditable()) setCurrentIndex(entry);
  if (isEditable()) setEditText(text);
  // A list-style combo has nowhere to show text outside its items, so it carries it as one.
  if (entry < 0 && !isEditable() && !text.isEmpty()) {
    // Loading the same text again finds this item through findText, so it is not added twice.
    addItem(text);
    setCurrentIndex(count() - 1);
  }
  FChanged = false;
}

// Stores whatever text shows without asking FChanged, so a save signal writes it even when the
// user has changed nothing.
void THL7STComboBox::DoHL7Save() {
  if (!GetHL7Model()) return;
  StoreText(currentText().toStdString());
}

// ----------------------------------------------------------------------------
// THL7XPNComboBox

THL7XPNComboBox::THL7XPNComboBox(QWidget* parent)
    : THL7ComboBox(parent, {THL7DataType::dtHL7XPN}), FXPNHolder(MakeRef<TXPNDecoder>()) {
  connect(this, qOverload<int>(&QComboBox::activated), this, [this] { UserChanged(); });
}

void THL7XPNComboBox::AddXPN(const TRef<IHL7XPN>& xpn) {
  // Relies on the holder to append a name when it is asked for the index one past the last; that
  // new name is then filled from `xpn`.
  AssignXPN(xpn, FXPNHolder->GetItem(FXPNHolder->GetCount()));
  UpdateItems();
}

void THL7XPNComboBox::DeleteXPN(int index) {
  FXPNHolder->Delete(index);
  UpdateItems();
}

// The combo fills a new list of its own instead of holding on to `items`; null leaves it empty.
void THL7XPNComboBox::SetXPNItems(const TRef<IHL7XPNList>& items) {
  FXPNHolder = MakeRef<TXPNDecoder>();
  if (items) AssignXPNList(items, FXPNHolder);
  UpdateItems();
}

TRef<IHL7XPN> THL7XPNComboBox::XPN() {
  TRef<IHL7XPN> result = MakeRef<TDefaultXPN>();
  // The upper bound matters as well as -1: after a deletion inside an update the list is shorter
  // than the items still shown.
  if (currentIndex() >= 0 && currentIndex() < FXPNHolder->GetCount())
    AssignXPN(FXPNHolder->GetItem(currentIndex()), result);
  return result;
}

void THL7XPNComboBox::SetXPN(const TRef<IHL7XPN>& value) {
  if (!value) {
    setCurrentIndex(-1);
    return;
  }
  for (int index = 0; index < FXPNHolder->GetCount(); ++index) {
    if (CompareXPN(FXPNHolder->GetItem(index), value, false) == 0) {
      setCurrentIndex(index);
      return;
    }
  }
  AssignXPN(value, FXPNHolder->GetItem(FXPNHolder->GetCount()));
  // Called directly and not through UpdateItems, because the new name needs an item before it can
  // be selected, even while an update is running. Sorting may have moved the name away from the
  // end, so the loop below searches for it again instead of taking the last index.
  RefreshItems();
  for (int index = 0; index < FXPNHolder->GetCount(); ++index)
    if (CompareXPN(FXPNHolder->GetItem(index), value, false) == 0) {
      setCurrentIndex(index);
      return;
    }
}

bool THL7XPNComboBox::IsValidData() {
  return currentIndex() >= 0 && IsXPNAssigned(XPN());
}

// Sorts the list itself and then rebuilds the items from it, which keeps both in the same order.
// The old selection is lost: afterwards the first item is selected if FirstisDefault is set,
// otherwise none.
void THL7XPNComboBox::RefreshItems() {
  if (Sorted()) SortHL7SortableList(FXPNHolder, 0);
  clear();
  for (int index = 0; index < FXPNHolder->GetCount(); ++index)
    addItem(QString::fromStdString(XPNToDisplayText(FXPNHolder->GetItem(index))));
  setCurrentIndex(FirstisDefault() && count() > 0 ? 0 : -1);
}

void THL7XPNComboBox::DoHL7Load() {
  LoadValue(FLoading, [this](const TRef<IInterface>& value) {
    TRef<IHL7XPN> typed = Supports<IHL7XPN>(value);
    if (typed) SetXPN(typed);
    return static_cast<bool>(typed);
  });
}

void THL7XPNComboBox::DoHL7Save() {
  if (!GetHL7Model() || FLoading) return;
  // The display text goes along for the save handler, which StoreValue calls when the field does
  // not take the name.
  StoreValue(XPN(), currentText().toStdString());
}

// ----------------------------------------------------------------------------
// THL7HDComboBox

namespace {

// Counts the known servers on a pool worker and tells the combo, if it is still there, on the
// main thread; the list itself is read there.
class TKnownServersLoadThread : public TPxaThreadHandler {
 public:
  // A QPointer turns null when the combo is destroyed, which lets the queued call find out that
  // the combo is gone.
  explicit TKnownServersLoadThread(QPointer<THL7HDComboBox> combo) : FCombo(std::move(combo)) {}
  void ExecuteInThread(TPxaThread& thread) override {
    TRef<IThreadManager> threads;
    // Doing without a thread manager is not an error: the load then runs unregistered.
    try {
      threads = Framework()->ThreadManager();
    } catch (const Exception&) {
    }
    if (threads) threads->RegisterThread(&thread, kKnownServersTask);
    bool posted = false;
    try {
      if (TRef<IHL7RegistrarDirectory> directory =
              Supports<IHL7RegistrarDirectory>(HL7Registrar()))
        directory->KnownServers();
      QPointer<THL7HDComboBox> combo = FCombo;
      // Queued to qApp, so the test and the call both run in the application object's thread,
      // where widgets live, and not on this worker.
      posted = QMetaObject::invokeMethod(
          qApp, [combo] { if (combo) combo->KnownServersArrived(); }, Qt::QueuedConnection);
    } catch (const Exception& e) {
      if (TRef<IebLog> log = FrameworkLog()) log->SendException(e, kKnownServersLocation, false);
    }
    if (threads) threads->UnRegisterThread(&thread, posted, "");
  }

 private:
  QPointer<THL7HDComboBox> FCombo;
};

}  // namespace

THL7HDComboBox::THL7HDComboBox(QWidget* parent)
    : THL7ComboBox(parent, {THL7DataType::dtHL7HD}), FHDHolder(NewHDList(IsValidHD)) {
  connect(this, qOverload<int>(&QComboBox::activated), this, [this] { UserChanged(); });
}

int THL7HDComboBox::AddHD(const TRef<IHL7HD>& hd) {
  const int index = FHDHolder->Add(hd);
  UpdateItems();
  return index;
}

void THL7HDComboBox::DeleteHD(int index) {
  FHDHolder->Delete(index);
  UpdateItems();
}

void THL7HDComboBox::SetHDItems(const TRef<IHL7HDList>& items) {
  FHDHolder = NewHDList(IsValidHD);
  if (items)
    for (int index = 0; index < items->GetCount(); ++index) FHDHolder->Add(items->GetItem(index));
  UpdateItems();
}

TRef<IHL7HD> THL7HDComboBox::HD() {
  TRef<IHL7HD> result = MakeRef<TDefaultHD>();
  if (currentIndex() >= 0 && currentIndex() < FHDHolder->GetCount())
    AssignHD(FHDHolder->GetItem(currentIndex()), result, THL7Version::hl7v_unknown);
  return result;
}

void THL7HDComboBox::SetHD(const TRef<IHL7HD>& value) {
  if (!value || !IsValidHD(value)) {
    setCurrentIndex(-1);
    return;
  }
  // The first pass looks among the present values. If it finds none, the value is added and the
  // items are rebuilt, and the second pass selects it wherever sorting has put it.
  for (int pass = 0; pass < 2; ++pass) {
    for (int index = 0; index < FHDHolder->GetCount(); ++index) {
      if (SameHD(FHDHolder->GetItem(index), value)) {
        setCurrentIndex(index);
        return;
      }
    }
    FHDHolder->Add(value);
    RefreshItems();
  }
}

void THL7HDComboBox::SetHDSource(THL7HDComboBoxSource value) {
  // Setting the same source again does nothing while the list has entries; with an empty list the
  // load is tried once more.
  if (value == FHDSource && FHDHolder->GetCount() != 0) return;
  FHDSource = value;
  if (value == THL7HDComboBoxSource::hdcbxNone) {
    FHDHolder = NewHDList(IsValidHD);
    RefreshItems();
    return;
  }
  bool dispatched = false;
  try {
    dispatched = DispatchToGlobalThreadPool(
        MakeRef<TKnownServersLoadThread>(QPointer<THL7HDComboBox>(this)));
  } catch (const Exception&) {
    dispatched = false;
  }
  // When the pool does not take the work or raises, the servers are read on the calling thread,
  // which waits for them.
  if (!dispatched) FillKnownServers();
}

// A registrar without a directory contributes no servers, but its own assigning facility is still
// added if it gives one. The facility goes in last and so follows the servers.
void THL7HDComboBox::FillKnownServers() {
  TRef<IHL7HDList> servers;
  if (TRef<IHL7RegistrarDirectory> directory = Supports<IHL7RegistrarDirectory>(HL7Registrar()))
    servers = directory->KnownServers();
  FHDHolder = NewHDList(IsValidHD);
  if (servers)
    for (int index = 0; index < servers->GetCount(); ++index)
      FHDHolder->Add(servers->GetItem(index));
  if (TRef<IHL7RegistrarServices> services = Supports<IHL7RegistrarServices>(HL7Registrar()))
    if (TRef<IHL7HD> own = services->MyAssigningFacility()) FHDHolder->Add(own);
  RefreshItems();
}

void THL7HDComboBox::KnownServersArrived() {
  // The selected HD is copied first because refilling the list resets the index. If the registrar
  // no longer lists it, SetHD appends it again, so the user's choice survives the arrival of the
  // list.
  TRef<IHL7HD> selected = currentIndex() >= 0 ? HD() : nullptr;
  FillKnownServers();
  if (selected) SetHD(selected);
}

bool THL7HDComboBox::IsValidData() {
  return currentIndex() >= 0 && IsValidHD(HD());
}

void THL7HDComboBox::RefreshItems() {
  // Known servers keep the order in which they were filled in, even when Sorted is on.
  if (Sorted() && FHDSource != THL7HDComboBoxSource::hdcbxKnownServers)
    SortHL7SortableList(FHDHolder, 0);
  clear();
  for (int index = 0; index < FHDHolder->GetCount(); ++index)
    addItem(QString::fromStdString(HDToDisplayText(FHDHolder->GetItem(index))));
  setCurrentIndex(FirstisDefault() && count() > 0 ? 0 : -1);
}

void THL7HDComboBox::DoHL7Load() {
  LoadValue(FLoading, [this](const TRef<IInterface>& value) {
    TRef<IHL7HD> typed = Supports<IHL7HD>(value);
    if (typed) SetHD(typed);
    return static_cast<bool>(typed);
  });
}

void THL7HDComboBox::DoHL7Save() {
  if (!GetHL7Model() || FLoading) return;
  StoreValue(HD(), currentText().toStdString());
}

}  // namespace halyard
