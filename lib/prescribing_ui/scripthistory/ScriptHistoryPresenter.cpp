// The script history frame's rows, texts, sort, selection and actions.
#include "prescribing_ui/scripthistory/ScriptHistoryPresenter.h"

#include <algorithm>
#include <cmath>

#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebException.h"
#include "core/ebLogIntf.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "html/pages/UORXHTMLPage.h"
#include "medication/URxIngredients.h"
#include "medication/URxPack.h"
#include "medication/ebHTMLMIMSReport.h"
#include "prescribing/UEPrescribing.h"
#include "prescribing/UMedicationUtils.h"
#include "prescribing/ebMedicationItem.h"
#include "prescribing/ebPrescriptionData.h"
#include "security/HL7SecurityIntf.h"
#include "util/ebString.h"

namespace halyard {

// The position in this table is the column number that CellText, CellLook and the
// kScriptDateColumn family of constants rely on, so moving an entry means renumbering those with
// it. The array is sized by kScriptHistoryColumnCount: with fewer entries than that, the rest
// would be zero-filled and have a null Caption.
const TScriptHistoryColumn kScriptHistoryColumns[kScriptHistoryColumnCount] = {
    {"Script Date", 100, TScriptHistoryAlign::Centre, TScriptHistoryHeader::Sorts, ""},
    {"State", 70, TScriptHistoryAlign::Left, TScriptHistoryHeader::Allowed, ""},
    {"Medication", 270, TScriptHistoryAlign::Left, TScriptHistoryHeader::Sorts, ""},
    {"Quantity", 70, TScriptHistoryAlign::Centre, TScriptHistoryHeader::No, ""},
    {"Repeats", 60, TScriptHistoryAlign::Centre, TScriptHistoryHeader::No, ""},
    {"Script Type", 70, TScriptHistoryAlign::Centre, TScriptHistoryHeader::No, ""},
    {"Instructions", 230, TScriptHistoryAlign::Left, TScriptHistoryHeader::No, ""},
    {"Reason", -1, TScriptHistoryAlign::Left, TScriptHistoryHeader::Allowed, ""},
    {"Annotation", 70, TScriptHistoryAlign::Left, TScriptHistoryHeader::Ignored, ""},
    {"Provider", 100, TScriptHistoryAlign::Left, TScriptHistoryHeader::No, ""},
    {"ARN", -1, TScriptHistoryAlign::Left, TScriptHistoryHeader::Allowed, ""},
    {"Approval No.", 80, TScriptHistoryAlign::Left, TScriptHistoryHeader::No, ""},
    {"Authority No.", 80, TScriptHistoryAlign::Left, TScriptHistoryHeader::No, ""},
    {"Authority Indication", 110, TScriptHistoryAlign::Left, TScriptHistoryHeader::Ignored, ""},
    {"Reg 24", -1, TScriptHistoryAlign::Centre, TScriptHistoryHeader::No, ""},
    // The caption's spelling is the one users know.
    {"Brand Subsititution", -1, TScriptHistoryAlign::Centre, TScriptHistoryHeader::No, ""},
    {"Script ID", 80, TScriptHistoryAlign::Left, TScriptHistoryHeader::No, ""},
    {"Prescribing Type", 100, TScriptHistoryAlign::Left, TScriptHistoryHeader::No,
     "Paper or Electronic"},
    {"Token", -1, TScriptHistoryAlign::Left, TScriptHistoryHeader::No, "Paper or SMS or EMAIL"},
};

// DateRangeChosen casts a position in this list straight to TDateRangeFilter, and DateRangeIndex
// does the reverse, so texts and enum values must stay in step.
const char* const kScriptHistoryDateRanges[8] = {
    "Past 2 weeks", "Past 1 month", "Past 2 months", "Past 6 months",
    "Past year",    "Past 2 years", "Past 5 years",  "Entire history"};

namespace {

// Whole months of this length between the prescription and now decide whether it may be
// cancelled.
constexpr double kScriptHistoryMonthDays = 30.4375;
// An exclusive limit on whole months: 12 × 30.4375 is 365.25 days, the age at which cancelling
// stops.
constexpr int kCancelMonths = 12;

// Pairs a status with the markup put in front of its text in the State column. A status with no
// entry is drawn as plain text.
struct TStatusMarkup {
  TPrescriptionStatusType Status;
  const char* Open;
};
// CellLook does not stop at the first match, so a status may appear here once only; a second entry
// would wrap the text twice.
constexpr TStatusMarkup kStatusMarkups[] = {
    {TPrescriptionStatusType::pstNew, "<font-color=clBlue><B>"},
    {TPrescriptionStatusType::pstEdit, "<font-color=clGreen><B>"},
    {TPrescriptionStatusType::pstCancel, "<font-color=clRed><B>"},
    {TPrescriptionStatusType::pstCease, "<font-color=clGray><B>"},
    {TPrescriptionStatusType::pstReissue, "<font-color=clNavy><B>"},
};
// Closes any of the openings above, which is why they must all open the font colour first and the
// bold second.
constexpr const char* kStatusMarkupClose = "</B></font-color>";

// The CE.2 text of an HL7-encoded coded element; the text itself when it carries none.
std::string ScriptHistoryCEText(const std::string& encoded) {
  if (encoded.empty()) return {};
  // A null result, an empty text and a raised Exception all lead to the last return, so a reason
  // typed as free text still shows in the Reason column.
  try {
    if (const TRef<IHL7CE> ce = TextToCE(encoded)) {
      const std::string text = ce->GetText();
      if (!text.empty()) return text;
    }
  } catch (const Exception&) {
    // Not a coded element: shown as stored.
  }
  return encoded;
}

// Unlike ScriptHistoryCEText this never falls back to the stored string: a route that cannot be
// read as a coded element gives an empty text, which DoseText then leaves out instead of showing
// raw HL7.
std::string ScriptHistoryRouteText(const std::string& encoded) {
  if (encoded.empty()) return {};
  try {
    if (const TRef<IHL7CE> ce = TextToCE(encoded)) return ce->GetText();
  } catch (const Exception&) {
  }
  return {};
}

// Takes the right as a pointer to member so that the prescribing and MIMS defaults share one
// check. The rights are fetched at every call and not kept, so a change shows the next time
// ActionState runs.
bool ScriptHistoryRight(bool (IHL7Security::*right)()) {
  try {
    return HasPageRight(PageUserRights(), right);
  } catch (const Exception&) {
    return false;  // no security to ask: no right
  }
}

// Called from catch blocks whose remaining work, such as showing the error, must still run, so a
// failure to log may not escape. Without a framework log the entry is dropped.
void ScriptHistoryLogException(const Exception& failure, const std::string& context) {
  // The log is the last resort.
  LogWithoutRaising([&] {
    if (TRef<IebLog> log = FrameworkLog()) log->SendException(failure, context, false);
  });
}

// For failures the presenter has already turned into a text, such as a pack the catalogue does not
// know; written as a warning without the exception object.
void ScriptHistoryLogLine(const std::string& line) {
  LogWithoutRaising([&] {
    if (TRef<IebLog> log = FrameworkLog()) log->SendMsg(1, mtWarning, line);
  });
}

}  // namespace

// Fills every service left empty, so the other methods call them without testing; calling an empty
// std::function would raise std::bad_function_call. A service given by the caller is kept, which
// lets a test replace just the clock or the catalogue.
TScriptHistoryPresenter::TScriptHistoryPresenter(TScriptHistoryServices services)
    : FServices(std::move(services)) {
  if (!FServices.Now) FServices.Now = [] { return Now(); };
  if (!FServices.CanPrescribe)
    FServices.CanPrescribe = [] { return ScriptHistoryRight(&IHL7Security::CanPrescribe); };
  if (!FServices.CanViewMIMS)
    FServices.CanViewMIMS = [] { return ScriptHistoryRight(&IHL7Security::CanViewMIMS); };
  if (!FServices.LookupPack)
    FServices.LookupPack = [](const std::string& pk) { return LookupPack(pk); };
  if (!FServices.PackExists)
    FServices.PackExists = [](const std::string& pk, std::int32_t source) {
      return PackExists(pk, source);
    };
  if (!FServices.RefreshPrescriptionState)
    FServices.RefreshPrescriptionState = [](const TRef<IQDPrescriptionData>& data) {
      RefreshPrescriptionState(data);
    };
  if (!FServices.LogException) FServices.LogException = ScriptHistoryLogException;
  if (!FServices.Log) FServices.Log = ScriptHistoryLogLine;
  // The dialog services have inert defaults because the presenter has no widgets: messages vanish
  // until the frame supplies its own functions.
  if (!FServices.Error) FServices.Error = [](const std::string&) {};
  if (!FServices.Information) FServices.Information = [](const std::string&) {};
  // With no dialog to ask, the answer is no, so Edit does not go on with a prescription that is
  // pending.
  if (!FServices.AskYesNo) FServices.AskYesNo = [](const std::string&) { return false; };
  if (!FServices.ShowCMI) FServices.ShowCMI = [](const TRef<TRxPack>&) {};
}

// ---- Rows

void TScriptHistoryPresenter::SetMedications(const TRef<IQDMedicationItemList>& medications) {
  FMedications = medications;
  // A new history asks the catalogue afresh.
  FPacksFound.clear();
  FPackFailures.clear();
  FPackExists.clear();
  // Set directly and not through SetLevel, which would sort the rows of the previous list before
  // they are replaced.
  FLevel = 1;
  PopulateGrid();
  // Must come after PopulateGrid, which delivers list order. It also discards the column and
  // direction chosen by earlier header clicks.
  Sort(kScriptDateColumn, true);
}

// Puts the rows back in list order but leaves FSortColumn and FSortDescending alone; ordering them
// is the work of Sort.
void TScriptHistoryPresenter::PopulateGrid() {
  FRows.clear();
  if (!FMedications) return;
  const int count = FMedications->GetCount();
  for (int index = 0; index < count; ++index)
    FRows.push_back(FMedications->GetMedication(index));
}

TRef<IQDMedicationItem> TScriptHistoryPresenter::Row(int row) const {
  // The range is tested before the cast, since -1 as a size_t would be a huge index. Callers count
  // on null for a row outside the grid and test for it.
  return row >= 0 && row < RowCount() ? FRows[static_cast<std::size_t>(row)] : nullptr;
}

// The rows are not rebuilt. As the sort is stable, rows already in this order stay where they are;
// the level itself takes effect in RowHeight, CellText and CellLook.
void TScriptHistoryPresenter::SetLevel(int value) {
  const int column = FSortColumn;
  const bool descending = FSortDescending;
  FLevel = value;
  Sort(column, descending);
}

// ---- Date range

void TScriptHistoryPresenter::SetDateRangeFilter(TDateRangeFilter value) {
  // The value does not narrow the rows here: PopulateGrid takes every item of the list it holds.
  // Another range shows other prescriptions once the owner passes a new list to SetMedications.
  FDateRangeFilter = value;
  PopulateGrid();
}

int TScriptHistoryPresenter::DateRangeIndex() const {
  const int index = static_cast<int>(FDateRangeFilter);
  const int all = static_cast<int>(TDateRangeFilter::drAll);
  return index < 0 || index > all ? all : index;
}

// Does not store the choice; FDateRangeFilter changes through SetDateRangeFilter, so the owner
// decides whether the new range takes effect. An index outside the box, such as -1 for no item, is
// dropped.
void TScriptHistoryPresenter::DateRangeChosen(int index) {
  if (index < 0 || index > static_cast<int>(TDateRangeFilter::drAll)) return;
  if (PrescriptionDateRangeCallBack)
    PrescriptionDateRangeCallBack(static_cast<TDateRangeFilter>(index));
}

// ---- Sorting

bool TScriptHistoryPresenter::HeaderClick(int column, bool rightButton) {
  // The bounds test has to precede the look-up in kScriptHistoryColumns below.
  if (rightButton || column < 0 || column >= kScriptHistoryColumnCount) return false;
  const TScriptHistoryHeader header = kScriptHistoryColumns[column].Header;
  if (header == TScriptHistoryHeader::No || header == TScriptHistoryHeader::Ignored) return false;
  // A click on the current sort column flips the direction; a click on another column carries the
  // direction over. From the initial date sort, latest first, a click on Medication gives
  // descending names and a second click ascending ones.
  if (column == FSortColumn)
    Sort(column, !FSortDescending);
  else
    Sort(column, FSortDescending);
  return true;
}

// Records column and direction even when the column cannot order anything. For State, Reason or
// ARN the comparison gives 0 throughout, so the rows stay put, yet the next click on that column
// counts as a repeat and flips the direction.
void TScriptHistoryPresenter::Sort(int column, bool descending) {
  FSortColumn = column;
  FSortDescending = descending;
  // -1, 0, 1 by the column; columns other than the date and the name compare equal.
  const auto compare = [column](const TRef<IQDMedicationItem>& a,
                                const TRef<IQDMedicationItem>& b) {
    if (column == kScriptDateColumn) {
      IQDPrescriptionData* left = a ? a->GetPrescriptionData() : nullptr;
      IQDPrescriptionData* right = b ? b->GetPrescriptionData() : nullptr;
      // A row without a prescription sorts as if it had the empty date, so it groups with undated
      // prescriptions and needs no special case.
      const TDateTime x = left ? left->GetDate() : kEmptyItemDate;
      const TDateTime y = right ? right->GetDate() : kEmptyItemDate;
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (column == kMedicationColumn) {
      const int order = CompareText(a ? a->GetName() : std::string(), b ? b->GetName() : std::string());
      return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    return 0;
  };
  // Descending tests the sign the other way round and does not negate the ascending test. That
  // keeps the predicate strict, as std::stable_sort requires, and leaves ties in place both ways:
  // scripts A and B of the same date stay A, B whichever direction is chosen.
  std::stable_sort(FRows.begin(), FRows.end(),
                   [&](const TRef<IQDMedicationItem>& a, const TRef<IQDMedicationItem>& b) {
                     const int order = compare(a, b);
                     return descending ? order > 0 : order < 0;
                   });
}

// ---- Cells

std::string TScriptHistoryPresenter::DoseText(const TRef<IQDMedicationItem>& item) {
  if (!item) return {};
  TStringList parts;
  for (const std::string& part :
       {item->GetStrength(), ScriptHistoryRouteText(item->GetRoute()), item->GetFrequency()})
    if (!part.empty()) parts.Add(part);
  parts.SetDelimiter('-');
  // DelimitedText puts double quotes round a part that contains a space, so they are stripped
  // again: "500 mg", "oral" and "daily" become 500 mg-oral-daily. A quote that belongs to a part
  // is removed as well.
  return ReplaceAll(parts.DelimitedText(), "\"", "");
}

// The case numbers are positions in kScriptHistoryColumns. Annotation (8), Authority Indication
// (13) and Token (18) have no case and give an empty text, because CellLook shows them as
// pictures. A row whose item has no prescription is blank in every column, its name included.
std::string TScriptHistoryPresenter::CellText(int row, int column) const {
  const TRef<IQDMedicationItem> item = Row(row);
  IQDPrescriptionData* prescription = item ? item->GetPrescriptionData() : nullptr;
  if (!prescription) return {};
  switch (column) {
    case 0: {
      const TDateTime date = prescription->GetDate();
      if (date == kEmptyItemDate) return {};
      return FormatDateTime(FLevel == 2 ? "dd-mmm-yy h:nn:ss am/pm" : "dd-mmm-yy", date);
    }
    case 1:
      return PrescriptionStatusTypeToStr(static_cast<int>(prescription->GetPrescriptionStatusType()));
    case 2:
      return item->GetName();
    case 3:
      return item->GetQuantity();
    case 4:
      // -1 stands for no repeats given and shows blank, whereas 0 is a real value and shows as
      // "0".
      return item->GetRepeats() == -1 ? std::string() : std::to_string(item->GetRepeats());
    case 5:
      return PrescriptionTypeToStr(static_cast<int>(item->GetPrescriptionType()));
    case 6:
      return item->GetInstructions();
    case 7:
      return ScriptHistoryCEText(item->GetIndication());
    case 9: {
      const TRef<IPrescriber> prescriber = prescription->GetPrescriber();
      return prescriber ? prescriber->GetGivenName() + " " + prescriber->GetFamilyName()
                        : std::string();
    }
    case 10:
      return item->GetAuthorisationReferenceNumber();
    case 11:
      return item->GetAuthorityApprovalNumber();
    case 12:
      return item->GetStreamlinedAuthorityCode();
    case 14:
      return item->GetRegulation24() ? "Y" : "";
    case 15:
      return item->GetAllowBrandSubstitution() ? "Y" : "";
    case 16:
      return item->GetAuthorityFormNumber();
    case 17:
      // Any selection other than paper reads "Paperless", not just psltElectronic, which the Token
      // column tests for.
      return prescription->GetPrescriptionSelection() != TPrescriptionSelectionType::psltPaper
                 ? "Paperless"
                 : "Paper";
    default:
      return {};
  }
}

// Starts from CellText and then replaces or decorates it by column, so a column without a case
// below is drawn as its plain text. Without a prescription the default look is returned: empty
// text and Image at -1, meaning no picture.
TScriptHistoryCellLook TScriptHistoryPresenter::CellLook(int row, int column) const {
  TScriptHistoryCellLook look;
  const TRef<IQDMedicationItem> item = Row(row);
  IQDPrescriptionData* prescription = item ? item->GetPrescriptionData() : nullptr;
  look.Text = CellText(row, column);
  if (!prescription) return look;
  const bool details = FLevel == 2;
  switch (column) {
    case kScriptDateColumn: {
      const TDateTime date = prescription->GetDate();
      if (date == kEmptyItemDate) break;
      // Replaces the date format of CellText. At level 2 the time moves to the lower half of the
      // cell, so the first line holds the date alone at both levels.
      look.Text = FormatDateTime("dd/mm/yyyy", date);
      if (details)
        look.Below = "<font-color=clGray>Created: " + FormatDateTime("h:nn am/pm", date) +
                     " </font-color>";
      break;
    }
    case kStateColumn:
      for (const TStatusMarkup& markup : kStatusMarkups)
        if (markup.Status == prescription->GetPrescriptionStatusType()) {
          look.Text = std::string(markup.Open) + look.Text + kStatusMarkupClose;
          look.Markup = true;
        }
      break;
    case kInstructionsColumn:
    case kReasonColumn:
      look.Wrap = details;
      break;
    case kMedicationColumn:
      if (details) {
        const std::string dose = DoseText(item);
        // The token follows the dose on the same lower line, so it appears only for an item that
        // has a dose text.
        if (!dose.empty()) {
          look.Below = "<font-color=clBlue>DOSE </font-color>" + dose;
          const std::string token = prescription->GetPrescriptionToken()->GetToken();
          if (!token.empty()) look.Below += "<font-color=clRed> eRx </font-color>" + token;
        }
      }
      break;
    case kAnnotationColumn:
      // Trimmed first, so an annotation made of blanks counts as none and gets no note picture;
      // Hint and DoubleClick apply the same test.
      if (!Trim(prescription->GetAnnotation()).empty()) look.Image = kScriptHistoryNoteImage;
      look.ImageCentred = true;
      break;
    case kAuthorityIndicationColumn:
      if (!Trim(item->GetAuthorityIndication()).empty()) look.Image = kScriptHistoryNoteImage;
      look.ImageCentred = true;
      break;
    case kPrescribingTypeColumn:
      look.Image = prescription->GetPrescriptionSelection() == TPrescriptionSelectionType::psltPaper
                       ? kScriptHistoryPaperImage
                       : kScriptHistoryElectronicImage;
      break;
    case kTokenColumn:
      if (prescription->GetPrescriptionSelection() == TPrescriptionSelectionType::psltElectronic) {
        const TRef<IPrescriptionToken> token = prescription->GetPrescriptionToken();
        // The mobile number takes precedence: a token with both a number and an email address
        // shows the SMS picture, one with neither the paper picture.
        look.Image = !token->GetMobileNumber().empty()  ? kScriptHistorySMSImage
                     : !token->GetEmailAddress().empty() ? kScriptHistoryEmailImage
                                                         : kScriptHistoryPaperImage;
      }
      break;
    default:
      break;
  }
  return look;
}

// A non-blank annotation or authority indication is the whole hint in its own column. Elsewhere,
// or when that text is blank, the hint is built from the medication. Not const, because it may
// look up the pack and store it in the item.
std::string TScriptHistoryPresenter::Hint(int row, int column) {
  const TRef<IQDMedicationItem> item = Row(row);
  if (!item) return {};
  IQDPrescriptionData* prescription = item->GetPrescriptionData();
  if (column == kAnnotationColumn && prescription) {
    const std::string annotation = Trim(prescription->GetAnnotation());
    if (!annotation.empty()) return annotation;
  }
  if (column == kAuthorityIndicationColumn) {
    const std::string indication = Trim(item->GetAuthorityIndication());
    if (!indication.empty()) return indication;
  }
  std::string hint = item->GetName();
  const std::string dose = DoseText(item);
  if (!dose.empty()) hint += "\r" + dose;
  if (item->GetAllowBrandSubstitution()) hint += std::string("\r") + kAllowBrandSubstitutionHint;
  // Has to run before the next lines: it fills both the failure text that PackFailure reads and
  // the pack that supplies the ingredients.
  EnsurePack(item);
  const std::string failure = PackFailure(item);
  if (!failure.empty()) {
    hint += "\r" + failure;
  } else if (const TRef<TRxPack> pack = item->GetPack()) {
    const TRef<IRxIngredients> ingredients = pack->GetAllIngredients();
    if (ingredients && ingredients->GetCount() > 0) hint += "\r" + ingredients->GetAsTextHint();
  }
  return hint;
}

// ---- The catalogue

bool TScriptHistoryPresenter::EnsurePack(const TRef<IQDMedicationItem>& item) {
  if (!item) return false;
  if (item->GetPack()) return true;
  if (item->GetIsCustomDrug()) return false;
  const std::string pk = item->GetDrugID();
  // A key that failed before is answered from memory, so hovering over its row again neither
  // repeats the look-up nor writes another log line.
  if (FPackFailures.count(pk)) return false;
  auto found = FPacksFound.find(pk);
  if (found == FPacksFound.end()) {
    try {
      // The look-up runs before anything is inserted, so when it raises, FPacksFound keeps no
      // entry for the key. Three rows with the same drug key cost one look-up.
      found = FPacksFound.emplace(pk, FServices.LookupPack(pk)).first;
    } catch (const Exception& failure) {
      // Remembered for the rest of this history: the catalogue is not asked again for it.
      FPackFailures[pk] = Format(kPackNotFound, {pk});
      FServices.Log(FPackFailures[pk] + " " + failure.Message());
      return false;
    }
  }
  // A look-up that returns null without raising is cached too: the item stays without a pack and
  // the result is false, but no failure text is recorded.
  if (found->second) item->SetPack(found->second);
  return static_cast<bool>(item->GetPack());
}

// Reads what EnsurePack recorded and looks nothing up itself, so an empty text may also mean the
// key has not been tried yet. Call EnsurePack first.
std::string TScriptHistoryPresenter::PackFailure(const TRef<IQDMedicationItem>& item) const {
  if (!item) return {};
  const auto failure = FPackFailures.find(item->GetDrugID());
  return failure == FPackFailures.end() ? std::string() : failure->second;
}

// ---- Selection

void TScriptHistoryPresenter::Select(int row) {
  // A row outside the grid gives null and so clears the selection.
  FSelectedMedication = Row(row);
  const TRef<IQDMedicationItem>& item = FSelectedMedication;
  // Select does not look the pack up: an item without one keeps its outdated mark as it is until a
  // pack has been set and the row is selected again.
  if (!item || !item->GetPack() || item->GetIsCustomDrug()) return;
  const std::string pk = item->GetDrugID();
  auto known = FPackExists.find(pk);
  if (known == FPackExists.end()) {
    try {
      known = FPackExists.emplace(pk, FServices.PackExists(pk, item->GetDrugSourceID())).first;
    } catch (const Exception& failure) {
      // The catalogue could not say: the item keeps its mark, and the key is not asked again.
      FServices.LogException(failure, "TfrScriptHistory.PackExists");
      // Stores the opposite of the present mark, so that the last line of this method, on a later
      // selection, gives the same mark back. An unmarked item stores true, and !true leaves it
      // unmarked.
      FPackExists.emplace(pk, !item->GetIsOutdatedMedication());
      return;
    }
  }
  // The mark is the reverse of existence: a pack the catalogue no longer holds makes the item
  // outdated.
  item->SetIsOutdatedMedication(!known->second);
}

// ---- Actions

bool TScriptHistoryPresenter::MayPrescribe() const {
  return FServices.CanPrescribe() && static_cast<bool>(WritePrescriptionCallBack);
}

// Judges by the status stored in the prescription. The electronic state is a separate value, which
// Edit and Cancel refresh before they act.
bool TScriptHistoryPresenter::ActiveStatus(IQDPrescriptionData* prescription) const {
  if (!prescription) return false;
  const TPrescriptionStatusType status = prescription->GetPrescriptionStatusType();
  return status == TPrescriptionStatusType::pstNew || status == TPrescriptionStatusType::pstEdit ||
         status == TPrescriptionStatusType::pstReissue;
}

// Works on the selection, not on a row number. It is not const because EnsurePack may ask the
// catalogue and set the item's pack.
TScriptHistoryActionState TScriptHistoryPresenter::ActionState() {
  TScriptHistoryActionState state;
  const TRef<IQDMedicationItem> item = FSelectedMedication;
  IQDPrescriptionData* prescription = item ? item->GetPrescriptionData() : nullptr;
  const bool prescribes = MayPrescribe();
  const bool selected = static_cast<bool>(item);
  const bool active = ActiveStatus(prescription);
  const bool electronic =
      prescription &&
      prescription->GetPrescriptionSelection() == TPrescriptionSelectionType::psltElectronic;
  const bool custom = selected && item->GetIsCustomDrug();
  state.Prescribe = prescribes;
  state.Represcribe = prescribes && selected && !custom;
  // An active status implies a prescription, so the lines that depend on Edit or Cease may use the
  // pointer without testing it.
  state.Edit = prescribes && selected && active;
  if (state.Edit) {
    // Rounded down to whole months: 365 days is 11.99, floored to 11, and may still be cancelled;
    // 366 days is 12.02, floored to 12, and may not. A date in the future gives a negative count
    // and passes.
    const double months = (FServices.Now() - prescription->GetDate()) / kScriptHistoryMonthDays;
    state.Cancel = std::floor(months) < kCancelMonths;
  }
  // Each rule builds on the one before: Cease needs everything Edit needs plus an electronic
  // prescription, and Reissue needs all that Cease does. Loosening Edit therefore loosens both,
  // and Cancel too.
  state.Cease = state.Edit && electronic;
  state.Reissue = state.Cease && !prescription->GetEmergencySupply() &&
                  prescription->GetSendToPharmacyString().empty();
  state.Reprint = static_cast<bool>(ReprintPrescriptionCallBack) && selected;
  // Must precede the PackFailure test below, which would otherwise find no failure for a key not
  // yet looked up.
  const bool hasPack = selected && EnsurePack(item);
  // A row whose pack the catalogue does not know offers none of its catalogue actions.
  const bool packKnown = selected && PackFailure(item).empty();
  state.Information = FServices.CanViewMIMS() && static_cast<bool>(MIMSDrugInfoCallback) &&
                      selected && !custom && packKnown;
  // Needs the pack itself, since CMI hands it on. Information is enabled without that as long as
  // no failure was recorded, and its method checks for the pack when run.
  state.CMI = hasPack;
  return state;
}

// The null item is what distinguishes a new prescription from Represcribe, which passes the same
// status together with the selected item.
void TScriptHistoryPresenter::Prescribe() {
  if (WritePrescriptionCallBack) WritePrescriptionCallBack(nullptr, TPrescriptionStatusType::pstNew);
}

void TScriptHistoryPresenter::Represcribe() {
  if (WritePrescriptionCallBack && FSelectedMedication)
    WritePrescriptionCallBack(FSelectedMedication, TPrescriptionStatusType::pstNew);
}

// Tests just the callback and the selection; the rules on right, status and electronic kind are
// decided in ActionState.
void TScriptHistoryPresenter::Cease() {
  if (WritePrescriptionCallBack && FSelectedMedication)
    WritePrescriptionCallBack(FSelectedMedication, TPrescriptionStatusType::pstCease);
}

void TScriptHistoryPresenter::Reissue() {
  if (WritePrescriptionCallBack && FSelectedMedication)
    WritePrescriptionCallBack(FSelectedMedication, TPrescriptionStatusType::pstReissue);
}

// On false the user has already been told, so callers return without another message. The failure
// is logged before the dialog opens, and both texts take its message through their %s.
bool TScriptHistoryPresenter::RefreshState(IQDPrescriptionData* prescription, const char* logText,
                                           const char* electronicText, const char* paperText) {
  try {
    FServices.RefreshPrescriptionState(TRef<IQDPrescriptionData>(prescription));
    return true;
  } catch (const Exception& failure) {
    FServices.LogException(failure, logText);
    const bool electronic =
        prescription->GetPrescriptionSelection() == TPrescriptionSelectionType::psltElectronic;
    FServices.Error(Format(electronic ? electronicText : paperText, {failure.Message()}));
    return false;
  }
}

TPrescribingItemState TScriptHistoryPresenter::RefreshedState(
    IQDPrescriptionData* prescription) const {
  // The refresh sets the state of the prescription's first item.
  const TRef<IQDMedicationItemList> items = prescription->GetMedicationList();
  // Falls back to the selected item when the prescription has no list or an empty one.
  const TRef<IQDMedicationItem> first =
      items && items->GetCount() > 0 ? items->GetMedication(0) : FSelectedMedication;
  // With no item at all the result is psUnknown, which Edit and Cancel both refuse.
  return first ? first->GetePrescriptionState() : TPrescribingItemState::psUnknown;
}

void TScriptHistoryPresenter::Edit() {
  // A local reference, so the same item is used to the end even if a dialog or callback changes
  // the selection meanwhile.
  const TRef<IQDMedicationItem> item = FSelectedMedication;
  IQDPrescriptionData* prescription = item ? item->GetPrescriptionData() : nullptr;
  if (!prescription || !WritePrescriptionCallBack) return;
  if (!RefreshState(prescription, kEditLogText, kUnableToEditEPrescription,
                    kUnableToEditPrescription))
    return;
  // Read after the refresh, as the state held before it may be out of date.
  const TPrescribingItemState state = RefreshedState(prescription);
  if (state == TPrescribingItemState::psActive) {
    WritePrescriptionCallBack(item, TPrescriptionStatusType::pstEdit);
  } else if (state == TPrescribingItemState::psPending) {
    // Pending is the one state left to the user: on yes the edit goes ahead as for an active
    // prescription, on no nothing happens and no error is shown.
    if (FServices.AskYesNo(kEPrescriptionBeingEdited))
      WritePrescriptionCallBack(item, TPrescriptionStatusType::pstEdit);
  } else {
    FServices.Error(Format(kOnlyActiveCanBeEdited, {PrescribingItemStateToStr(state)}));
  }
}

void TScriptHistoryPresenter::Cancel() {
  const TRef<IQDMedicationItem> item = FSelectedMedication;
  IQDPrescriptionData* prescription = item ? item->GetPrescriptionData() : nullptr;
  if (!prescription || !WritePrescriptionCallBack) return;
  if (!RefreshState(prescription, kCancelLogText, kUnableToCancelEPrescription,
                    kUnableToCancelPrescription))
    return;
  // Stricter than Edit: a pending prescription is refused outright here, with no question asked.
  if (RefreshedState(prescription) == TPrescribingItemState::psActive)
    WritePrescriptionCallBack(item, TPrescriptionStatusType::pstCancel);
  else
    FServices.Error(kNotAnActiveEPrescription);
}

void TScriptHistoryPresenter::Reprint() {
  if (ReprintPrescriptionCallBack && FSelectedMedication)
    ReprintPrescriptionCallBack(FSelectedMedication);
}

void TScriptHistoryPresenter::Information() {
  const TRef<IQDMedicationItem> item = FSelectedMedication;
  // Also covers an empty selection, for which EnsurePack returns false, so the item and its pack
  // can be used below.
  if (!EnsurePack(item)) return;
  const std::string key = item->GetPack()->SourcePrimaryKey();
  // The product code is the part of the key before the first colon: "123:4:5" gives "123". Without
  // a colon, find returns npos and the whole key is taken; a key starting with a colon gives an
  // empty code, and nothing is shown.
  const std::string productCode = key.substr(0, key.find(':'));
  if (productCode.empty() || !MIMSDrugInfoCallback || !frmEHREditHideCallBack) return;
  // Runs before the drug information opens. Both callbacks are tested beforehand, so the owner is
  // never told to hide without the information following.
  frmEHREditHideCallBack();
  MIMSDrugInfoCallback(productCode);
}

void TScriptHistoryPresenter::CMI() {
  const TRef<IQDMedicationItem> item = FSelectedMedication;
  if (EnsurePack(item)) FServices.ShowCMI(item->GetPack());
}

// Takes the item from the clicked row and leaves the selection alone. In any other column, or when
// the text is blank, it returns false and shows nothing.
bool TScriptHistoryPresenter::DoubleClick(int row, int column) {
  const TRef<IQDMedicationItem> item = Row(row);
  if (!item) return false;
  std::string text;
  if (column == kAnnotationColumn && item->GetPrescriptionData())
    text = Trim(item->GetPrescriptionData()->GetAnnotation());
  else if (column == kAuthorityIndicationColumn)
    text = Trim(item->GetAuthorityIndication());
  if (text.empty()) return false;
  FServices.Information(text);
  return true;
}

}  // namespace halyard
