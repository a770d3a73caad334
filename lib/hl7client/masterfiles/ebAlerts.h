// Administrator alerts: one note the practice keeps on the server for a patient, as a live view
// over its row of the "ADMIN_ALERTS" master file (columns: GUID, date, level, entered by, text).
// The date column is a date-time text in the program's one format profile (FormatSettings(),
// dd/mm/yyyy and 24-hour time) on every installation, so a row written by one installation of
// this program reads on any other; the row itself carries no format marker.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "core/ebInterface.h"
#include "hl7/model/HL7RDTIntf.h"

namespace halyard {

using TDateTime = double;

inline constexpr const char* kAdminAlertsFile = "ADMIN_ALERTS";

// One administrator alert; every setter writes its column at once, so the row can be sent as it
// stands.
class IebAdminAlert : public virtual IInterface {
 public:
  // The row itself, shared with the alert (not a copy).
  virtual TRef<IRDT> asRDT() = 0;
  virtual std::int32_t GetGUID() = 0;
  // Raises EConvertError when the row's date column is empty or no date-time text.
  virtual TDateTime GetDate() = 0;
  virtual std::string GetEnteredBy() = 0;
  virtual std::int32_t GetAlertLevel() = 0;
  virtual std::string GetText() = 0;
  virtual void SetGUID(std::int32_t value) = 0;
  virtual void SetDate(TDateTime value) = 0;
  virtual void SetEnteredBy(const std::string& value) = 0;
  virtual void SetAlertLevel(std::int32_t value) = 0;
  virtual void SetText(const std::string& value) = 0;
};

class TebAdminAlert : public TebInterfacedObject, public virtual IebAdminAlert {
 public:
  // Over `row` itself, all five columns read at once (the date raises as GetDate does); without
  // a row, over a new free-standing rewritable row with nothing read yet.
  static TRef<IebAdminAlert> CreateForRDT(const TRef<IRDT>& row);
  explicit TebAdminAlert(TRef<IRDT> row) : fRDT(std::move(row)) {}

  TRef<IRDT> asRDT() override { return fRDT; }
  std::int32_t GetGUID() override;
  TDateTime GetDate() override;
  std::string GetEnteredBy() override { return fEnteredBy; }
  std::int32_t GetAlertLevel() override;
  std::string GetText() override { return fText; }
  void SetGUID(std::int32_t value) override;
  void SetDate(TDateTime value) override;
  void SetEnteredBy(const std::string& value) override;
  void SetAlertLevel(std::int32_t value) override;
  void SetText(const std::string& value) override;

 private:
  TRef<IRDT> fRDT;
  // -1, 0 and -1 mean "not read from the row yet".
  std::int32_t fGUID = -1;
  TDateTime fDate = 0;
  std::string fEnteredBy;
  std::int32_t fLevel = -1;
  std::string fText;
};

// A new, empty, rewritable row of its own (the holder of a value made without a reply row).
TRef<IRDT> NewFreeStandingRDT();

}  // namespace halyard
