// Drop-downs bound to one field of an editing model whose items are values of one HL7 data type:
// strings, person names and identifiers (HD), the last optionally the known servers.
#pragma once

#include <QComboBox>
#include <cstdint>
#include <functional>
#include <string>

#include "controls_ui/HL7EditControls.h"
#include "hl7/HL7DataTypesGen.h"

namespace halyard {

class IHL7HDList;
class IHL7XPN;
class IHL7XPNList;

inline constexpr const char* kKnownServersTask = "Load Known Servers";
inline constexpr const char* kKnownServersLocation = "TKnownServersLoadThread.ExecuteInThread";

// The common base: the binding, sorting of the heirs' value lists, nested updates.
class THL7ComboBox : public QComboBox, public THL7ControlBinding {
  Q_OBJECT
 public:
  bool Sorted() const { return FSorted; }
  void SetSorted(bool value) { FSorted = value; }
  bool FirstisDefault() const { return FFirstisDefault; }
  void SetFirstisDefault(bool value) { FFirstisDefault = value; }
  THL7DataTypes Datatypes() const { return GetDataTypes(); }

  void BeginUpdate() { ++FUpdateCount; }
  // Refreshes once, when the outermost update ends.
  void EndUpdate();
  // Refreshes unless an update is running.
  void UpdateItems();

  // Rebuilds the items from the value list; nothing in the base.
  virtual void RefreshItems() {}
  virtual bool IsValidData() { return false; }
  void DoHL7Validation() override;

 protected:
  THL7ComboBox(QWidget* parent, THL7DataTypes dataTypes);
  // A user's change (selection or typed text): saved before the change notice goes out.
  void UserChanged();
  // Loading a value-list combo: `select` picks the field's value and says whether it was one;
  // otherwise nothing is selected and "HL7 Field Unassigned" (or the load handler's text) shows.
  // `loading` is set meanwhile so that selecting does not write back.
  void LoadValue(bool& loading, const std::function<bool(const TRef<IInterface>&)>& select);

 private:
  bool FSorted = true;
  int FUpdateCount = 0;
  bool FFirstisDefault = false;
};

// Strings set by the form; the field gets the text.
class THL7STComboBox : public THL7ComboBox {
  Q_OBJECT
 public:
  explicit THL7STComboBox(QWidget* parent = nullptr);
  bool IsValidData() override { return !currentText().isEmpty(); }
  void DoHL7Load() override;
  void DoHL7Save() override;
};

// Person names; the items stand in the order of the list, so an item's index is the name's.
class THL7XPNComboBox : public THL7ComboBox {
  Q_OBJECT
 public:
  explicit THL7XPNComboBox(QWidget* parent = nullptr);
  void AddXPN(const TRef<IHL7XPN>& xpn);
  void DeleteXPN(int index);
  void SetXPNItems(const TRef<IHL7XPNList>& items);
  const TRef<IHL7XPNList>& XPNItems() const { return FXPNHolder; }
  // A copy of the selected name (an empty one when none is).
  TRef<IHL7XPN> XPN();
  // Selects the first name equal by family, given and middle name regardless of case; a name
  // not in the list is appended first. Null selects nothing.
  void SetXPN(const TRef<IHL7XPN>& value);
  bool IsValidData() override;
  void RefreshItems() override;
  void DoHL7Load() override;
  void DoHL7Save() override;

 private:
  bool FLoading = false;
  TRef<IHL7XPNList> FXPNHolder;
};

enum class THL7HDComboBoxSource { hdcbxNone, hdcbxKnownServers };

// Identifiers; with the known-servers source the registrar's servers in its order, then the own
// assigning facility.
class THL7HDComboBox : public THL7ComboBox {
  Q_OBJECT
 public:
  explicit THL7HDComboBox(QWidget* parent = nullptr);
  int AddHD(const TRef<IHL7HD>& hd);
  void DeleteHD(int index);
  void SetHDItems(const TRef<IHL7HDList>& items);
  const TRef<IHL7HDList>& HDItems() const { return FHDHolder; }
  // A copy of the selected HD (an empty one when none is).
  TRef<IHL7HD> HD();
  // Selects the first HD with the same three components (case counts); a valid HD not in the
  // list is appended first. Null or invalid selects nothing.
  void SetHD(const TRef<IHL7HD>& value);
  THL7HDComboBoxSource HDSource() const { return FHDSource; }
  // The known servers are counted on the global thread pool and read here when the count comes.
  void SetHDSource(THL7HDComboBoxSource value);
  // Reads the known servers again, keeping the selection.
  void KnownServersArrived();
  bool IsValidData() override;
  void RefreshItems() override;
  void DoHL7Load() override;
  void DoHL7Save() override;

 private:
  void FillKnownServers();

  TRef<IHL7HDList> FHDHolder;
  THL7HDComboBoxSource FHDSource = THL7HDComboBoxSource::hdcbxNone;
  bool FLoading = false;
};

}  // namespace halyard
