// Report editing and sending settings, with the report areas of interest, and the per-server
// database backup settings.
#pragma once

#include "config/DBBackupConfigGen.h"
#include "config/EditingModelConfigGen.h"
#include "hl7/types/HL7EnumSet.h"

namespace halyard {

class TStringList;

template <>
inline constexpr int kEnumCount<TReportArea> = kTReportAreaCount;
using TReportAreas = TEnumSet<TReportArea>;

class IHL7EditingConfig : public virtual IHL7EditingConfigGen {
 public:
  // Appends the 16 display names with their ordinals as the lines' objects: ordinals 0 to 12,
  // then 14, 13, 15. Null fails the assertion "Assertion failure".
  virtual void AddReportAreas(TStringList* list) = 0;
  // "AREAS_OF_INTEREST" as a set; items that name no area are skipped.
  virtual TReportAreas GetReportAreas() = 0;
  virtual void SetReportAreas(TReportAreas value) = 0;
  // The comma text of "COMSERVER" / "REPORTS_FOR_EDITING" as items.
  virtual void ReportsForEditingNames(TStringList& list) = 0;
  virtual void UpdateReportsForEditing(const std::string& commaText) = 0;
};

class TEditingModelConfig : public TEditingModelConfigGen, public virtual IHL7EditingConfig {
 public:
  using TEditingModelConfigGen::TEditingModelConfigGen;

  void AddReportAreas(TStringList* list) override;
  TReportAreas GetReportAreas() override;
  void SetReportAreas(TReportAreas value) override;
  void ReportsForEditingNames(TStringList& list) override;
  void UpdateReportsForEditing(const std::string& commaText) override;

  // The identifiers of the members in ascending ordinal order as comma text; {} gives "".
  static std::string ReportAreasToString(TReportAreas reportAreas);
  // The areas named by a comma text (identifiers compared without regard to case).
  static TReportAreas ReportAreasFromString(const std::string& text);
};

class IDBBackupConfig : public virtual IDBBackupConfigGen {};

// Section "<server name>/DBBACKUP"; read-only.
class TDBBackupConfig : public TDBBackupConfigGen, public virtual IDBBackupConfig {
 public:
  TDBBackupConfig(const TRef<IFramework>& framework, const std::string& serverName);
};

}  // namespace halyard
