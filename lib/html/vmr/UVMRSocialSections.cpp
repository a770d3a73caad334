// The clinical-history sections Social History, Substance Use (tobacco, alcohol and other
// substances) and Exercise History.
#include "XML/XMLLite.h"
#include "XML/XMLLiteWriter.h"
#include "core/StrCase.h"
#include "hl7/IOBXGen.h"
#include "html/vmr/UVMRSection.h"
#include "html/xhtml/UHTMLText.h"

namespace halyard {
namespace {

// The value and its units with one blank between, written also when the units are empty.
std::string VMRValueWithUnits(const TRef<IOBX>& obx) {
  // "5" with "/day" gives "5 /day". The blank is added in every case, so the result is never empty
  // and a cell built from it does not get the blank entity.
  return VMRSimpleValue(obx) + " " + VMRUnits(obx);
}

// Gathers the whole cluster into one row; when an element repeats, the last value wins. A nested
// cluster ends the walk and is left for RenderSubstanceUse to judge.
void RenderTobaccoUse(TXMLNode* container, IOBXSequence& list, std::int32_t& position) {
  TVMRSection section(container, list, position,
                      {"Use and Exposure", "Consumption", "Lifetime Intake", "Date Ceased"});
  std::string use, consumption, lifetime, ceased;
  for (; section.AtMember(); section.Advance()) {
    TRef<IOBX> obx = section.Current();
    if (VMRIsCluster(obx)) break;
    if (VMRIsElement(obx, kVMRSmoking.SmokerType))
      use = VMRCodedValue(obx);
    else if (VMRIsElement(obx, kVMRSmoking.Consumption))
      consumption = VMRValueWithUnits(obx);
    else if (VMRIsElement(obx, kVMRSmoking.LifetimeIntake))
      lifetime = VMRValueWithUnits(obx);
    else if (VMRIsElement(obx, kVMRSmoking.DateCeased))
      ceased = VMRSimpleValue(obx);
  }
  // The smoker type is the key field. Without it the other values are dropped and no no-data row
  // is added, so the title and column headings stand alone.
  if (use.empty()) return;
  TXMLNode* row = section.AddDataRow();
  AddVMRTextCells(row, {&use, &consumption, &lifetime});
  // The date is formatted apart from the other three cells; text that holds no date comes back
  // empty and shows as a blank entity.
  AddVMRTextCell(row, VMRFormatDate(ceased, kVMRDateFormat));
}

// One line of the two-column alcohol table. Label only views its text, which is a literal here,
// while Value owns a copy.
struct TAlcoholLine {
  std::string_view Label;
  std::string Value;
};

// Here each value gets a line of its own instead of a column. The values are collected first and
// written after the walk, so the order of the lines does not depend on the order of the OBX.
void RenderAlcoholIntake(TXMLNode* container, IOBXSequence& list, std::int32_t& position) {
  TVMRSection section(container, list, position, {"Description", "Value"});
  std::string intake, abuse, days, drinksPerDay, average, maximum, years, lastDrank;
  for (; section.AtMember(); section.Advance()) {
    TRef<IOBX> obx = section.Current();
    if (VMRIsCluster(obx)) {
      // The thirty-day cluster does not end the walk: its heading is stepped over and its members,
      // such as the days consumed, are read by the branches below. Another cluster stops here with
      // the position on its heading.
      if (!SameText(VMRClusterName(obx), VMRSectionName(kVMRAlcohol.ThirtyDaySection))) break;
    } else if (VMRIsElement(obx, kVMRAlcohol.IntakeType)) {
      intake = VMRCodedValue(obx);
    } else if (VMRIsElement(obx, kVMRAlcohol.AbuseOrDependence)) {
      abuse = VMRCodedValue(obx);
    } else if (VMRIsElement(obx, kVMRAlcohol.DaysConsumed)) {
      days = VMRSimpleValue(obx);
    } else if (VMRIsElement(obx, kVMRAlcohol.DrinksPerDrinkingDay)) {
      drinksPerDay = VMRSimpleValue(obx);
    } else if (VMRIsElement(obx, kVMRAlcohol.AverageDailyIntake)) {
      average = VMRValueWithUnits(obx);
    } else if (VMRIsElement(obx, kVMRAlcohol.MaximumDailyDrinks)) {
      maximum = VMRValueWithUnits(obx);
    } else if (VMRIsElement(obx, kVMRAlcohol.YearsConsumed)) {
      years = VMRValueWithUnits(obx);
    } else if (VMRIsElement(obx, kVMRAlcohol.LastDrank)) {
      lastDrank = VMRSimpleValue(obx);
    }
  }
  // As with tobacco, a missing key value leaves the table with its headings and no lines.
  if (intake.empty()) return;
  // The array fixes both order and wording of the eight lines. Once an intake type is known all
  // eight are written, whether or not they have a value.
  const TAlcoholLine lines[] = {
      {"Alcohol Intake", intake},
      {"Last Drank Alcohol", VMRFormatDate(lastDrank, kVMRDateFormat)},
      {"Max Daily Standard Drinks", maximum},
      {"Average Daily Alcohol Intake", average},
      {"Years Alcohol Consumed", years},
      {"Abuse Or Dependence", abuse},
      {"Number of days alcohol consumed (last 30 days)", days},
      {"Standard drinks per day on a drinking day (last 30 days)", drinksPerDay},
  };
  // This toggle belongs to the lines alone and starts at "even" regardless of plain rows that
  // AtMember may have added through the section's own toggle.
  bool evenRow = true;
  int lineNumber = 0;
  for (const TAlcoholLine& line : lines) {
    TXMLNode* row = section.AddRowWithClass(evenRow ? "even" : "odd");
    AddVMRFirstCell(row, std::string(line.Label));
    // Only the first two lines show a blank entity for a missing value.
    AddVMRTextCell(row, line.Value, lineNumber < 2);
    evenRow = !evenRow;
    ++lineNumber;
  }
}

// Gives one row for each drug-misuse element with text, so several entries stay separate and in
// message order.
void RenderDrugMisuse(TXMLNode* container, IOBXSequence& list, std::int32_t& position) {
  TVMRSection section(container, list, position, {"Drug Misuse Details"});
  for (; section.AtMember(); section.Advance()) {
    TRef<IOBX> obx = section.Current();
    if (VMRIsCluster(obx)) break;
    // A continue still runs the loop's Advance, so skipped members are consumed and the walk moves
    // on.
    if (!VMRIsElement(obx, kVMROtherSubstance.DrugMisuse)) continue;
    const std::string details = VMRCodedValue(obx);
    if (details.empty()) continue;
    AddVMRFirstCell(section.AddDataRow(), details);
    section.MarkRow();
  }
  section.FinishWithNoDataRow();
}

}  // namespace

void RenderSocialHistory(TXMLNode* container, IHTMLDisplayParams&, IOBXSequence& list,
                         std::int32_t& position) {
  TVMRSection section(container, list, position, {"Social Situation"});
  for (; section.AtMember(); section.Advance()) {
    TRef<IOBX> obx = section.Current();
    if (VMRIsCluster(obx)) break;
    if (!VMRIsElement(obx, kVMRSocial.Situation)) continue;
    const std::string situation = VMRSimpleValue(obx);
    // Situations without text add no row and no mark, so a section holding nothing else ends with
    // the no-data row.
    if (situation.empty()) continue;
    TXMLNode* cell = section.AddRowWithClass("even")->NodeNew("td");
    cell->AttributeAdd("class", "first-cell");
    // Escaping has to come before the line breaks are turned into markup, or the break tags would
    // be escaped too and show as text. SetValueDirect then keeps the finished markup as it is.
    cell->SetValueDirect(CRLFToHTMLBreak(XMLEscape(situation)));
    section.MarkRow();
  }
  section.FinishWithNoDataRow();
}

void RenderSubstanceUse(TXMLNode* container, IHTMLDisplayParams&, IOBXSequence& list,
                        std::int32_t& position) {
  struct TSubstanceCluster {
    std::string_view Name;
    void (*Render)(TXMLNode*, IOBXSequence&, std::int32_t&);
  };
  // Maps a cluster name to its renderer. A further kind of substance needs an entry here and a
  // function with the same three parameters; the loop below stays as it is.
  static constexpr TSubstanceCluster kSubstanceClusters[] = {
      {VMRSectionName(kVMRSmoking.Section), RenderTobaccoUse},
      {VMRSectionName(kVMRAlcohol.Section), RenderAlcoholIntake},
      {VMRSectionName(kVMROtherSubstance.Section), RenderDrugMisuse},
  };
  // This section has no table of its own, so the three renderers append their tables straight to
  // the container, in the order the clusters arrive.
  TVMRSection section(list, position);
  while (section.AtMember()) {
    TRef<IOBX> obx = section.Current();
    if (!VMRIsCluster(obx)) {
      // An element outside the known clusters is passed over without output.
      section.Advance();
      continue;
    }
    const std::string name = VMRClusterName(obx);
    const TSubstanceCluster* handler = nullptr;
    for (const TSubstanceCluster& cluster : kSubstanceClusters)
      if (SameText(name, cluster.Name)) handler = &cluster;
    // An unknown cluster ends the section with the position on its heading, so the caller can go
    // on from there.
    if (!handler) break;
    // The renderer gets the caller's own counter and moves it past at least the cluster heading,
    // so each turn of the loop makes progress.
    handler->Render(container, list, section.Position());
  }
}

// The time spent closes an entry, so the other two values have to come before it. "Yes", "Running"
// and "30" with units "min" give one row ending in "30 min".
void RenderExerciseHistory(TXMLNode* container, IHTMLDisplayParams&, IOBXSequence& list,
                           std::int32_t& position) {
  TVMRSection section(container, list, position,
                      {"Currently Exercising", "Exercise Type", "Time Spent Exercising"});
  std::string exercising, type, timeSpent;
  // The answer on current exercise is the key field: without it no row is added. The three strings
  // are cleared in both cases, so a type or time without an answer does not slip into the next
  // entry.
  auto writeRow = [&] {
    if (!exercising.empty()) {
      TXMLNode* row = section.AddRowWithClass("even");
      AddVMRTextCells(row, {&exercising, &type, &timeSpent});
      section.MarkRow();
    }
    exercising.clear();
    type.clear();
    timeSpent.clear();
  };
  for (; section.AtMember(); section.Advance()) {
    TRef<IOBX> obx = section.Current();
    if (VMRIsCluster(obx)) break;
    if (VMRIsElement(obx, kVMRExercise.CurrentlyExercising)) {
      exercising = VMRCodedValue(obx);
    } else if (VMRIsElement(obx, kVMRExercise.ExerciseType)) {
      type = VMRCodedValue(obx);
    } else if (VMRIsElement(obx, kVMRExercise.TimeSpent)) {
      timeSpent = VMRValueWithUnits(obx);
      writeRow();
    }
  }
  // Writes a last entry that came without a time, with a blank third cell. If the time has already
  // closed it, the strings are empty and nothing is added twice.
  writeRow();
  section.FinishWithNoDataRow();
}

}  // namespace halyard
