// The numeric series control of the coded-ordinal-by-day panel: whole-number fields joined by
// "+", then "=" and a read-only total, exchanged as "1 + 2 + 0 = 3" or as a CE.
#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/ebInterfaceBase.h"

class QSpinBox;

namespace halyard {

class IHL7CE;

inline constexpr const char* kSeriesSetDuringUpdate = "Cannot set value during construction or update";
inline constexpr const char* kSeriesOrdinalSystem = "ORDINAL";

class THL7Series : public QWidget {
 public:
  // The kinds of the inner controls, in their order.
  static constexpr const char* kFieldKind = "EDIT";
  static constexpr const char* kSignKind = "PANEL";
  static constexpr const char* kTotalKind = "EDITTOTAL";

  explicit THL7Series(QWidget* parent = nullptr);

  int FieldCount() const { return FFieldCount; }
  // A new value above 0 that differs rebuilds the control.
  void SetFieldCount(int value);
  int Max() const { return FMax; }
  void SetMax(int value) { FMax = value; }
  int Min() const { return FMin; }
  void SetMin(int value) { FMin = value; }
  // "1 + 2 + 0 = 3".
  std::string asString() const;
  // Splits at blanks, "+" and "="; the last part is the total and is recomputed. Setting it
  // while updating is an assertion failure "Cannot set value during construction or update".
  void SetasString(const std::string& value);
  // Text asString, alternate identifier the total, alternate system "ORDINAL".
  TRef<IHL7CE> asCE() const;
  void SetasCE(const TRef<IHL7CE>& value);
  void SetOnChange(std::function<void(THL7Series*)> handler) { FOnChange = std::move(handler); }

  void BeginUpdate() { ++FUpdateCount; }
  // The last one rebuilds.
  void EndUpdate();
  void ClearControls();
  void ReBuildControl();
  // The total shown and OnChange raised.
  void Recalculate();
  // 0 without a total field.
  int Total() const;
  void Loaded() { ReBuildControl(); }

  // The inner controls as (kind, widget) in order.
  const std::vector<std::pair<std::string, QWidget*>>& Fields() const { return FFields; }
  // The value fields in order.
  std::vector<QSpinBox*> ValueFields() const;

 protected:
  virtual void DoChange();
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int FFieldCount = 0;
  std::vector<std::pair<std::string, QWidget*>> FFields;
  int FMax = 0;
  int FMin = 0;
  std::function<void(THL7Series*)> FOnChange;
  int FUpdateCount = 0;
};

}  // namespace halyard
