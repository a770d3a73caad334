// The report and test code catalogue, its look-up and its request-list exports.
#include "terminology/HL7LOINC.h"

#include <array>
#include <string_view>
#include <vector>

#include "config/ConfigEnumsGen.h"
#include "config/ConfigObjects.h"
#include "config/EditingModelConfig.h"
#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/ebLogIntf.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/util/HL7UtilMessages.h"
#include "hl7client/datasets/HL7VirtualFiles.h"
#include "hl7client/datasets/SortIntf.h"
#include "hl7client/masterfiles/HL7MFNOperations.h"
#include "orders/LOINCRequestLists.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "util/ConfigList.h"
#include "util/ebConst.h"
#include "util/ebMD5.h"

namespace halyard {

std::string_view ReportCodesTable();

namespace hl7loinc {

namespace {

enum TReportCodeColumn {
  rcGroup,
  rcSystem,
  rcIdentifier,
  rcReport,
  rcRequest,
  rcAltIdentifier,
  rcAltSystem,
  rcAltText,
  rcColumnCount
};

constexpr const char* kGeneralGroup = "general";
// The general group's slot after the sixteen areas.
constexpr std::size_t kGeneralSlot = kTReportAreaCount;

struct TReportCode {
  std::string System;
  std::string Identifier;
  std::string Report;
  std::string Request;  // "" when the request text is the report text
  std::string AltIdentifier;
  std::string AltSystem;
  std::string AltText;
};

using TReportCodeGroups = std::array<std::vector<TReportCode>, kTReportAreaCount + 1>;

const TReportCodeGroups& Groups() {
  static const TReportCodeGroups groups = [] {
    TReportCodeGroups read;
    for (const std::vector<std::string>& cells : ReadTabbedTable(ReportCodesTable())) {
      if (cells.size() != rcColumnCount)
        AssertionFailed(
            ("ReportCodes.tsv: a row of " + std::to_string(cells.size()) + " cells").c_str(),
            __FILE__, __LINE__);
      std::size_t slot = kGeneralSlot;
      TReportArea area;
      if (cells[rcGroup] != kGeneralGroup) {
        if (!ConfigEnumFromName(cells[rcGroup], area))
          AssertionFailed(("ReportCodes.tsv: no report area " + cells[rcGroup]).c_str(), __FILE__,
                          __LINE__);
        slot = static_cast<std::size_t>(area);
      }
      read[slot].push_back({cells[rcSystem], cells[rcIdentifier], cells[rcReport], cells[rcRequest],
                            cells[rcAltIdentifier], cells[rcAltSystem], cells[rcAltText]});
    }
    return read;
  }();
  return groups;
}

void AppendEntry(const TRef<IHL7CEList>& list, const std::string& identifier,
                 const std::string& text, const std::string& codingSystem) {
  TRef<IHL7CE> entry = list->GetItem(list->GetCount());
  entry->SetNameOfCodingSystem(codingSystem);
  entry->SetIdentifier(identifier);
  entry->SetText(text);
}

void AppendGroup(const TRef<IHL7CEList>& list, std::size_t slot, bool forRequest) {
  for (const TReportCode& code : Groups()[slot]) {
    TRef<IHL7CE> entry = list->GetItem(list->GetCount());
    entry->SetNameOfCodingSystem(code.System);
    entry->SetIdentifier(code.Identifier);
    entry->SetText(forRequest && !code.Request.empty() ? code.Request : code.Report);
    if (!code.AltIdentifier.empty()) entry->SetAlternateIdentifier(code.AltIdentifier);
    if (!code.AltSystem.empty()) entry->SetNameOfAlternateCodingSystem(code.AltSystem);
    if (!code.AltText.empty()) entry->SetAlternateText(code.AltText);
  }
}

void AppendArea(const TRef<IHL7CEList>& list, TReportArea area, bool forRequest) {
  AppendGroup(list, static_cast<std::size_t>(area), forRequest);
}

void RequireList(const TRef<IHL7CEList>& list) {
  HALYARD_ASSERT(list, kCatalogueListRequired);
}

std::string Quoted(std::string_view value) {
  std::string quoted;
  quoted.reserve(value.size() + 2);
  quoted += '"';
  quoted += value;
  quoted += '"';
  return quoted;
}

void AppendCSVLine(std::string& text, std::initializer_list<std::string_view> values) {
  bool first = true;
  for (std::string_view value : values) {
    if (!first) text += ',';
    first = false;
    text += Quoted(value);
  }
  text += "\r\n";
}

void ExportCatalogue(void (*build)(const TRef<IHL7CEList>&, bool), const char* name,
                     std::string& text, std::string& fileName, std::string& digest) {
  TRef<IHL7CEList> list = MakeRef<TCEDecoder>();
  build(list, true);
  SortHL7SortableList(list, 0);
  fileName = VirtualFileTarget(name);
  WriteCatalogueFile(text, list, fileName, digest);
}

class TLOINCRequestLists : public TebInterfacedObject, public virtual ILOINCRequestLists {
 public:
  std::string BuildLOINCClinicalList(std::string& fileName, std::string& hash) override {
    std::string text;
    ExportClinicalCatalogue(text, fileName, hash);
    return text;
  }
  std::string BuildLOINCRadiologyList(std::string& fileName, std::string& hash) override {
    std::string text;
    ExportRadiologyCatalogue(text, fileName, hash);
    return text;
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Building

void BuildReportCodeCatalogue(const TRef<IHL7CEList>& list) {
  RequireList(list);
  const TReportAreas areas = FrameworkConfig()->EditingConfig()->GetReportAreas();
  AppendGroup(list, kGeneralSlot, false);
  using enum TReportArea;
  // Gynaecology comes before allied health, unlike the enumeration.
  for (TReportArea area :
       {raPhysician, raSurgical, raEndoscopy, raCardiology, raOncology, raPathology, raRadiology,
        raNursing, raNuclearMedicine, raPhysio, raPsychology, raAnaesthetic, raAdministrative,
        raGynaecology, raAlliedHealth, raPsychiatry})
    if (areas.Contains(area)) AppendArea(list, area, false);
  AddExtraCodes(list);
}

void BuildClinicalCatalogue(const TRef<IHL7CEList>& list, bool forRequest) {
  RequireList(list);
  using enum TReportArea;
  for (TReportArea area :
       {raAdministrative, raPathology, raAlliedHealth, raAnaesthetic, raCardiology})
    AppendArea(list, area, forRequest);
  AppendGroup(list, kGeneralSlot, forRequest);
  for (TReportArea area : {raEndoscopy, raGynaecology, raNursing, raOncology, raPhysician, raPhysio,
                           raPsychiatry, raPsychology, raSurgical})
    AppendArea(list, area, forRequest);
  AddExtraCodes(list);
}

void BuildRadiologyCatalogue(const TRef<IHL7CEList>& list, bool forRequest) {
  RequireList(list);
  AppendArea(list, TReportArea::raRadiology, forRequest);
  AppendArea(list, TReportArea::raNuclearMedicine, forRequest);
}

void AddExtraCodes(const TRef<IHL7CEList>& list) {
  RequireList(list);
  try {
    const std::string text = GetClientHL7Files()->LoadFileAsString(kExtraReportCodesFile);
    TStringList lines;
    lines.SetText(text);
    TConfigList fields;
    for (const std::string& line : lines) {
      fields.ReadLine(line, "^");
      if (fields.Count() != 3 || fields[1].empty()) continue;
      AppendEntry(list, fields[0], fields[1],
                  IsSnomedCodingSystem(fields[2]) ? kSNOMEDCodingSystem : fields[2]);
    }
  } catch (...) {
    PassOnOutOfMemory();
    // The site's codes only add to the catalogue: without them it still serves.
    LogWithoutRaising([&] {
      if (TRef<IebLog> log = FrameworkLog())
        if (std::shared_ptr<const Exception> e = CurrentException())
          log->SendException(*e, kAddExtraCodesLocation, true);
    });
  }
}

// ---------------------------------------------------------------------------------------------
// The look-up

TRef<IHL7CE> FindCatalogueReportTitle(const std::string& code) {
  TRef<IHL7CE> result = MakeRef<TDefaultCE>();
  if (code.empty()) return result;
  TRef<IHL7CEList> catalogue = MakeRef<TCEDecoder>();
  BuildReportCodeCatalogue(catalogue);
  const std::string reportCodeName = FrameworkConfig()->EditingConfig()->GetReportCodeName();
  const std::int32_t count = catalogue->GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    TRef<IHL7CE> entry = catalogue->GetItem(index);
    if (entry->GetIdentifier() != code) continue;
    AssignCE(entry, result, THL7Version::hl7v_unknown);
    if (SameText(entry->GetText(), reportCodeName)) break;
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// Exports

std::string CatalogueToCSV(const TRef<IHL7CEList>& list) {
  RequireList(list);
  std::string text;
  AppendCSVLine(text,
                {"key", "cod", "des", "ss", "cc", "syn", "mcn", "grp", "qap", "rev", "sno", "frq"});
  AppendCSVLine(text, {"key", "Code", "Description", "Source or site", "Component or comment",
                       "Synonym", "MBS Item num", "GRP", "RCPA/ QAP", "rev", "SNOMED", "FRQ"});
  const std::int32_t count = list->GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    TRef<IHL7CE> entry = list->GetItem(index);
    const std::string identifier = entry->GetIdentifier();
    const std::string snomed = IsSnomedCodingSystem(entry->GetNameOfAlternateCodingSystem())
                                   ? entry->GetAlternateIdentifier()
                                   : std::string();
    AppendCSVLine(
        text, {identifier, identifier, entry->GetText(), "clinical", entry->GetNameOfCodingSystem(),
               entry->GetAlternateText(), "", "", "", "", snomed, ""});
  }
  return text;
}

void WriteCatalogueFile(std::string& text, const TRef<IHL7CEList>& list,
                        const std::string& fileName, std::string& digest) {
  text = CatalogueToCSV(list);
  digest = MD5HexOfString(text);
  ForceDirectories(FolderOfFile(fileName));
  WriteFileAtomically(fileName, text);
}

void ExportClinicalCatalogue(std::string& text, std::string& fileName, std::string& digest) {
  ExportCatalogue(BuildClinicalCatalogue, kClinicalCatalogueFile, text, fileName, digest);
}

void ExportRadiologyCatalogue(std::string& text, std::string& fileName, std::string& digest) {
  ExportCatalogue(BuildRadiologyCatalogue, kRadiologyCatalogueFile, text, fileName, digest);
}

TRef<ILOINCRequestLists> CreateLOINCRequestLists() {
  return MakeRef<TLOINCRequestLists>();
}

// ---------------------------------------------------------------------------------------------
// Check marks

bool GetSnomedYesNo(const TRef<IHL7CE>& codedElement, bool& checked) {
  if (!IsSnomedCodingSystem(codedElement->GetNameOfCodingSystem()) &&
      !IsSnomedCodingSystem(codedElement->GetNameOfAlternateCodingSystem()))
    return false;
  const std::string identifier = codedElement->GetIdentifier();
  const std::string alternate = codedElement->GetAlternateIdentifier();
  if (identifier == kSNOMEDTrueCode || alternate == kSNOMEDTrueCode) {
    checked = true;
    return true;
  }
  if (identifier == kSNOMEDFalseCode || alternate == kSNOMEDFalseCode) {
    checked = false;
    return true;
  }
  return false;
}

}  // namespace hl7loinc

}  // namespace halyard
