#include "convert/DataTable.h"

#include <algorithm>

#include "config/ConfigObjects.h"
#include "config/EditingModelConfig.h"
#include "convert/EditingModelOBXTargetIntf.h"
#include "convert/RTFFields.h"
#include "convert/RTFTable.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IRXOGen.h"
#include "hl7/IRXRGen.h"
#include "hl7/model/MedicationsIntf.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7LOINC.h"
#include "hl7/util/HL7UtilMessages.h"
#include "hl7/util/UPrescriptionDose.h"

namespace halyard::rtf2hl7 {

namespace {

constexpr const char* kDataTableRowOutOfRange = "Row index out of range";
constexpr const char* kDataTableResultStatus = "F";
constexpr const char* kDataTableTextType = "ST";
constexpr const char* kDataTableCodedType = "CE";
constexpr const char* kPastHistoryCode = "11348-0";
constexpr const char* kLegacyHistoryArchetype = "CEN-LegacyHistory.v1";
constexpr const char* kLegacyHistoryApplication = "Legacy History";
constexpr const char* kLegacyHistoryClusterCode = "15431-0";
constexpr const char* kLegacyHistoryCluster = "CLUSTER";
constexpr const char* kLegacyHistoryClusterText = "Patient History";
constexpr const char* kLegacyHistoryClusterNode = "at0005";
constexpr const char* kLegacyHistoryItemNode = "at0004";
constexpr const char* kMedicationCodingSystem = "MD";
constexpr const char* kMedicationUnitsCodingSystem = "L";
constexpr const char* kMedicationOrderControl = "RE";
constexpr const char* kMedicationSig = "\x02 Sig:\x03";
constexpr const char* kRouteCodingSystem = "HL70162";
constexpr const char* kRouteNotSpecified = "Not specified";

struct TMedicationRoute {
  const char* Word;  // in the upper-cased drug text
  const char* Code;
  const char* Text;
};
// The first word found in the drug's text gives the route.
constexpr TMedicationRoute kMedicationRoutes[] = {
    {"TABLET", "PO", "Per Oral"},        {"CAPSULE", "PO", "Per Oral"},
    {"CREAM", "AP", "Apply Externally"}, {"EYE DROPS", "OP", "Opthalmic"},
    {"SUPPOSITORY", "PR", "Rectal"},
};

std::string DataTableCellText(std::string_view text) {
  std::string plain(text);
  std::erase_if(plain, [](char c) { return c == '\x02' || c == '\x03' || c == '\r' || c == '\n'; });
  return TrimRTFFieldBlanks(plain);
}

void SetDataTableCode(const TRef<IHL7CE>& ce, const std::string& identifier,
                      const std::string& text, const std::string& codingSystem) {
  ce->SetIdentifier(identifier);
  ce->SetText(text);
  ce->SetNameOfCodingSystem(codingSystem);
}

void SetDataTableAlternate(const TRef<IHL7CE>& ce, const std::string& identifier,
                           const std::string& codingSystem) {
  ce->SetAlternateIdentifier(identifier);
  ce->SetNameOfAlternateCodingSystem(codingSystem);
}

// A new observation at the end of the model with the next set ID, its value type and sub-ID.
TRef<IOBX> AddDataTableOBX(const TRef<IEditingModelOBXTarget>& model, int& obxID,
                           const char* valueType, const std::string& subID) {
  TRef<IOBX> obx = model->AddOBX();
  obx->SetSet_ID(IntToStr(obxID++));
  obx->SetValue_Type(valueType);
  obx->SetObservation_SubID(subID);
  return obx;
}

void SetDataTableText(const TRef<IOBX>& obx, const std::string& text) {
  Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0))->SetSimpleTypeValue(text);
}

}  // namespace

TDataTableSettings TDataTableSettings::FromFramework() {
  TRef<IHL7EditingConfig> config = FrameworkConfig()->EditingConfig();
  TDataTableSettings settings;
  settings.PastHistoryText = config->GetPastHistory_Text();
  settings.MedicationText = config->GetMedication_Text();
  settings.AllowPastHistoryEditing = config->GetAllowPastHistoryEditing();
  settings.CaptureAsREF = config->GetCaptureAsREF();
  return settings;
}

// ---------------------------------------------------------------------------------------------
// Generic tables

std::string TDataTableStrategy::GetasString(int row) {
  std::string text;
  const std::vector<int>& widths = FTable.ColumnWidths();
  for (std::size_t column = 0; column < widths.size(); ++column) {
    const std::string cell = FTable.Cell(row, static_cast<int>(column));
    text += cell;
    const auto length = static_cast<long long>(Utf8Length(cell));
    if (length < widths[column]) {
      text.append(static_cast<std::size_t>(widths[column] - length), ' ');
    }
    text += ' ';
  }
  return text;
}

std::string TDataTableStrategy::GetIdentifier(int row) { return FTable.Cell(row, 0); }

void TDataTableStrategy::Setup_Observation_Identifier(int row, const TRef<IHL7CE>& ce) {
  const std::string identifier = GetIdentifier(row);
  SetDataTableCode(ce, identifier, identifier, CodingScheme());
}

void TDataTableStrategy::WriteHeaderToModel(const TRef<IEditingModelOBXTarget>& model,
                                            int loincIndex, int& obxID,
                                            const std::string& subIDBase,
                                            const std::string& title) {
  TRef<IOBX> obx = AddDataTableOBX(model, obxID, kDataTableTextType, subIDBase);
  TRef<IHL7CE> identifier = obx->GetObservation_Identifier();
  identifier->SetIdentifier(LOINCCodeByIndex(loincIndex));
  identifier->SetNameOfCodingSystem(kLOINCCodingSystem);
  SetDataTableText(obx, title);
}

void TDataTableStrategy::WriteToModel(const TRef<IEditingModelOBXTarget>& model, int index,
                                      int& obxID, const std::string& subIDBase) {
  TRef<IOBX> obx = model->GetOBX(model->GetOBX_Count());
  obx->SetSet_ID(IntToStr(obxID++));
  obx->SetValue_Type(kDataTableTextType);
  obx->SetObserv_Results_Status(kDataTableResultStatus);
  obx->SetObservation_SubID(subIDBase);
  Setup_Observation_Identifier(index, obx->GetObservation_Identifier());
  obx->SetDate_Of_Observation(DateofObservation(index));
  SetDataTableText(obx, GetasString(index));
}

// ---------------------------------------------------------------------------------------------
// Past history

std::string TPastHistory::GetasString(int row) { return FTable.Cell(row, 1); }

std::string TPastHistory::GetIdentifier(int row) { return kPastHistoryCode; }

std::string TPastHistory::CodingScheme() { return kLOINCCodingSystem; }

void TPastHistory::Setup_Observation_Identifier(int row, const TRef<IHL7CE>& ce) {
  SetDataTableCode(ce, kPastHistoryCode, "", kLOINCCodingSystem);
}

std::string TPastHistory::DateofObservation(int row) {
  return DayMonthYearToHL7Date(FTable.Cell(row, 0));
}

void TPastHistory::WriteHeaderToModel(const TRef<IEditingModelOBXTarget>& model, int loincIndex,
                                      int& obxID, const std::string& subIDBase,
                                      const std::string& title) {
  if (!FAllowEditing) {
    TDataTableStrategy::WriteHeaderToModel(model, loincIndex, obxID, subIDBase, title);
    return;
  }
  TRef<IOBX> entry = AddDataTableOBX(model, obxID, "RP", subIDBase);
  entry->SetObserv_Results_Status(kDataTableResultStatus);
  PopulateArchetypeHeaderCodes(entry->GetObservation_Identifier());
  TRef<IHL7RP> pointer = Supports<IHL7RP>(entry->GetObservation_Value(0));
  pointer->SetPointer(kLegacyHistoryArchetype);
  TRef<IHL7HD> application = pointer->GetApplicationID();
  application->SetNameSpaceID(kLegacyHistoryApplication);
  application->SetUniversalID(kLegacyHistoryArchetype);
  application->SetUniversalIDType("L");
  pointer->SetTypeOfData("TX");
  pointer->SetSubType("Octet-stream");

  TRef<IOBX> cluster = AddDataTableOBX(model, obxID, kDataTableCodedType, subIDBase + ".1");
  cluster->SetObserv_Results_Status(kDataTableResultStatus);
  TRef<IHL7CE> identifier = cluster->GetObservation_Identifier();
  SetDataTableCode(identifier, kLegacyHistoryClusterCode, "", kLOINCCodingSystem);
  SetDataTableAlternate(identifier, kLegacyHistoryCluster, kArchetypeEntryAltCodingSystem);
  TRef<IHL7CE> value = Supports<IHL7CE>(cluster->GetObservation_Value(0));
  value->SetText(kLegacyHistoryClusterText);
  SetDataTableAlternate(value, kLegacyHistoryClusterNode, kLegacyHistoryArchetype);
}

void TPastHistory::WriteToModel(const TRef<IEditingModelOBXTarget>& model, int index, int& obxID,
                                const std::string& subIDBase) {
  if (!FAllowEditing) {
    TDataTableStrategy::WriteToModel(model, index, obxID, subIDBase);
    return;
  }
  if (index == 0) return;
  TRef<IOBX> obx = AddDataTableOBX(model, obxID, kDataTableCodedType,
                                   subIDBase + ".1.1.1." + IntToStr(index) + ".1");
  Supports<IHL7CE>(obx->GetObservation_Value(0))->SetText(FTable.Cell(index, 1));
  TRef<IHL7CE> identifier = obx->GetObservation_Identifier();
  SetDataTableCode(identifier, kPastHistoryCode, "", kLOINCCodingSystem);
  SetDataTableAlternate(identifier, kLegacyHistoryItemNode, kLegacyHistoryArchetype);
  obx->SetObserv_Results_Status(kDataTableResultStatus);
  obx->SetDate_Of_Observation(DateofObservation(index));
}

// ---------------------------------------------------------------------------------------------
// Current medications

TMedicationDose SplitMedicationDose(const std::string& dose) {
  TMedicationDose split;
  // A range first: its units may be more than one word ("1 big tablet - 2 big tablets").
  if (const TDoseRangeReading range = ReadDoseRange(dose); range.Valid) {
    split.Range = true;
    split.Amount = range.Lower;
    split.UpperAmount = range.Upper;
    split.Units = range.Units;
  } else if (const TDoseReading one = ReadDose(dose); one.Valid) {
    split.Amount = one.Amount;
    split.Units = one.Units;
  } else {
    split.Refused = true;
  }
  return split;
}

std::string TCurrentMedications::GetasString(int row) {
  return FTable.Cell(row, 1) + kMedicationSig + FTable.Cell(row, 2);
}

void TCurrentMedications::WriteToModel(const TRef<IEditingModelOBXTarget>& model, int index,
                                       int& obxID, const std::string& subIDBase) {
  if (!FCaptureAsREF) {
    TDataTableStrategy::WriteToModel(model, index, obxID, subIDBase);
    return;
  }
  TRef<IMOMedications> medications = model->GetMedication();
  if (index == 0) {
    medications->Clear();
    return;
  }
  const std::string drug = FTable.Cell(index, 0);
  if (TrimRTFFieldBlanks(drug).empty()) return;
  TRef<IMOMedication> medication = medications->Add();
  TRef<IRXO> rxo = medication->GetRXO();
  TRef<IORC> orc = medication->GetORC();
  SetDataTableCode(rxo->GetRequested_Give_Code(), drug, drug, kMedicationCodingSystem);
  TRef<IHL7TQ> timing = orc->getQuantity();
  timing->GetInterval()->SetRepeatPattern(FTable.Cell(index, 2));
  orc->setOrder_Control(kMedicationOrderControl);

  const std::string cell = FTable.Cell(index, 1);
  const TMedicationDose dose = SplitMedicationDose(cell);
  timing->GetQuantity()->SetQuantity(dose.Amount);
  timing->GetQuantity()->GetUnits()->SetIdentifier(dose.Units);
  if (dose.Refused) {
    WriteDoseToRXO(cell, *rxo);
  } else {
    rxo->SetRequested_Give_Amount_Minimum(dose.Amount);
    SetDataTableCode(rxo->GetRequested_Give_Units(), dose.Units, dose.Units,
                     kMedicationUnitsCodingSystem);
    if (dose.Range) rxo->SetRequested_Give_Amount_Maximum(dose.UpperAmount);
  }

  medication->SetRXRIndex(0);
  TRef<IHL7CE> route = medication->GetRXR()->getRoute();
  const std::string upper = UpperCase(drug);
  for (const TMedicationRoute& known : kMedicationRoutes) {
    if (upper.find(known.Word) == std::string::npos) continue;
    SetDataTableCode(route, known.Code, known.Text, kRouteCodingSystem);
    return;
  }
  route->SetText(kRouteNotSpecified);
}

// ---------------------------------------------------------------------------------------------
// Data table

TDataTable::TDataTable(const TRTFTable& table, TDataTableSettings settings)
    : FColumnWidths(table.FieldWidths()), FSettings(std::move(settings)) {
  FRowCount = std::max(table.RowCount() - 1, 0);
  for (int r = 0; r < FRowCount; ++r) {
    const TRTFTableRow& source = table.GetRow(r);
    std::vector<std::string> row;
    for (std::size_t cell = 0; cell + 1 < source.size(); ++cell) {
      row.push_back(DataTableCellText(source[cell].Text));
    }
    FColumnCount = std::max(FColumnCount, static_cast<std::int32_t>(row.size()));
    FData.push_back(std::move(row));
  }
}

TDataTable::~TDataTable() = default;

std::string TDataTable::Cell(std::int32_t row, std::int32_t cell) {
  HALYARD_ASSERT(row >= 0 && row < FRowCount, kDataTableRowOutOfRange);
  const std::vector<std::string>& cells = FData[static_cast<std::size_t>(row)];
  if (cell < 0 || static_cast<std::size_t>(cell) >= cells.size()) return {};
  return cells[static_cast<std::size_t>(cell)];
}

TDataTableStrategy& TDataTable::Strategy() {
  if (!FTableStrategy) {
    const std::string title = UpperCase(FTitle);
    if (title == UpperCase(FSettings.PastHistoryText)) {
      FTableStrategy = std::make_unique<TPastHistory>(*this, FSettings.AllowPastHistoryEditing);
    } else if (title == UpperCase(FSettings.MedicationText)) {
      FTableStrategy = std::make_unique<TCurrentMedications>(*this, FSettings.CaptureAsREF);
    } else {
      FTableStrategy = std::make_unique<TDataTableStrategy>(*this);
    }
  }
  return *FTableStrategy;
}

std::string TDataTable::GetasString(std::int32_t row) { return Strategy().GetasString(row); }

std::string TDataTable::GetIdentifier(std::int32_t row) { return Strategy().GetIdentifier(row); }

std::string TDataTable::CodingScheme() { return Strategy().CodingScheme(); }

std::string TDataTable::DateofObservation(std::int32_t row) {
  return Strategy().DateofObservation(row);
}

void TDataTable::Setup_Observation_Identifier(std::int32_t row, const TRef<IHL7CE>& ce) {
  Strategy().Setup_Observation_Identifier(row, ce);
}

bool TDataTable::GetIdentified() { return Strategy().GetIdentified(); }

void TDataTable::WriteHeaderToModel(const TRef<IEditingModelOBXTarget>& model,
                                    std::int32_t loincIndex, std::int32_t& obxID,
                                    const std::string& subIDBase) {
  if (Strategy().WantOBXHeader()) {
    Strategy().WriteHeaderToModel(model, loincIndex, obxID, subIDBase, FTitle);
  }
}

void TDataTable::WriteToModel(const TRef<IEditingModelOBXTarget>& model, std::int32_t index,
                              std::int32_t& obxID, const std::string& subIDBase) {
  if (GetIdentified()) Strategy().WriteToModel(model, index, obxID, subIDBase);
}

}  // namespace halyard::rtf2hl7
