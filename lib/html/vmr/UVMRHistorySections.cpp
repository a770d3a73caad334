// The clinical-history sections History of Past Illness, Procedures, Family History (relatives
// and genetic risks) and Pregnancy History.
#include "XML/XMLLite.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/IOBXGen.h"
#include "html/vmr/UVMRSection.h"

namespace halyard {
namespace {

// Turns the OBX of four clinical-history sections into HTML tables, each renderer walking the
// members that follow its heading. A row struct gathers values that arrive in separate OBX; its
// Write adds a table row once the key field is filled and clears what must not leak into the next.
// Pending rows are written when a new key element arrives and again after the loop, so the last is
// not lost. The position is shared by reference with nested renderers, and a break before Advance
// leaves a foreign heading in place for the next reader. Pregnancy history collects plain strings
// into a single row instead.
bool IsVMRClusterNamed(const TRef<IOBX>& obx, std::string_view name) {
  return VMRIsCluster(obx) && SameText(VMRClusterName(obx), name);
}

// Each date is formatted by its own length, so the two may differ in precision: "2019" and
// "202103" give "2019 till Mar-21", while the start alone gives "Start Date: 2019". With neither
// date the result is empty and the cell shows a blank entity.
std::string IllnessDateCell(const std::string& start, const std::string& end) {
  if (start.empty() && end.empty()) return {};
  if (!start.empty() && !end.empty())
    return FormatPartialHL7Date(start) + " till " + FormatPartialHL7Date(end);
  if (!start.empty()) return "Start Date: " + FormatPartialHL7Date(start);
  return "End Date: " + FormatPartialHL7Date(end);
}

struct TIllnessRow {
  std::string Illness, Notes, Start, End;

  // A row without an illness is dropped. The reset runs in both cases, so notes or dates gathered
  // without an illness do not reach the next row.
  void Write(TVMRSection& section) {
    if (!Illness.empty()) {
      TXMLNode* row = section.AddDataRow();
      AddVMRTextCells(row, {&Illness, &Notes});
      AddVMRTextCell(row, IllnessDateCell(Start, End));
      section.MarkRow();
    }
    *this = {};
  }
};

struct TProcedureRow {
  std::string Procedure, Notes, Date;

  // The procedure text decides whether a row is written; notes or a date alone give none.
  void Write(TVMRSection& section) {
    if (!Procedure.empty()) {
      TXMLNode* row = section.AddDataRow();
      AddVMRTextCells(row, {&Procedure, &Notes});
      TDateTime date;
      if (VMRReadDate(Date, date))
        AddVMRTextCell(row, FormatPartialHL7Date(Date), false);
      else
        AddVMRTextCell(row, {});
      section.MarkRow();
    }
    *this = {};
  }
};

struct TRelativeRow {
  std::string Name, Relationship, Condition, Negation, CauseOfDeath, EstimatedAge, GeneticLoci;

  // The name alone decides whether a row is written, so a relative with no recorded condition
  // still gets one. Name and Relationship survive the call, which is why RenderRelatives resets
  // the whole row itself for a new relative.
  void Write(TVMRSection& section) {
    if (!Name.empty()) {
      AddVMRTextCells(section.AddDataRow(), {&Name, &Relationship, &Condition, &Negation,
                                             &CauseOfDeath, &EstimatedAge, &GeneticLoci});
      section.MarkRow();
    }
    // Several conditions of one relative give several rows of the same name and relationship.
    Condition.clear();
    Negation.clear();
    CauseOfDeath.clear();
    EstimatedAge.clear();
    GeneticLoci.clear();
  }
};

struct TGeneticRiskRow {
  std::string Disease, Algorithm, Sensitivity, Probability;

  void Write(TVMRSection& section) {
    if (!Disease.empty()) {
      AddVMRTextCells(section.AddDataRow(), {&Disease, &Algorithm, &Sensitivity, &Probability});
      section.MarkRow();
    }
    *this = {};
  }
};

// A name opens the row, later OBX fill it, and a further condition heading or the next name writes
// it out. Clusters other than the two tested here do not end the table, and their members are
// still read.
void RenderRelatives(TXMLNode* container, IOBXSequence& list, std::int32_t& position) {
  TVMRSection section(container, list, position,
                      {"Name", "Relationship", "Condition", "Negation Indicator", "Cause Of Death",
                       "Estimated Age", "Genetic Loci"});
  TRelativeRow row;
  for (; section.AtMember(); section.Advance()) {
    TRef<IOBX> obx = section.Current();
    if (VMRIsCluster(obx)) {
      const std::string name = VMRClusterName(obx);
      if (SameText(name, VMRSectionName(kVMRFamilyHistory.ConditionSection))) {
        // The first condition heading finds Condition empty and writes nothing, so an age or locus
        // read ahead of it stays with that condition. A later heading closes the row already
        // filled.
        if (!row.Condition.empty()) row.Write(section);
      } else if (SameText(name, VMRSectionName(kVMRFamilyHistory.GeneticRisksSection))) {
        // Leaves the position on the genetic-risk heading, so RenderFamilyHistory can give it a
        // table of its own.
        break;
      }
    } else if (VMRIsElement(obx, kVMRFamilyHistory.RelativeName)) {
      row.Write(section);
      // Write has kept the name and relationship; without this reset the old relationship would
      // show against a new name that brings none.
      row = {};
      row.Name = VMRSimpleValue(obx);
    } else if (VMRIsElement(obx, kVMRFamilyHistory.DataEstimatedAge)) {
      row.EstimatedAge = VMRSimpleValue(obx);
    } else if (VMRIsElement(obx, kVMRFamilyHistory.GeneticLocus)) {
      // Loci accumulate where the other fields are overwritten: "BRCA1" then "BRCA2" give "BRCA1,
      // BRCA2".
      if (!row.GeneticLoci.empty()) row.GeneticLoci += ", ";
      row.GeneticLoci += VMRSimpleValue(obx);
    } else if (VMRIsElement(obx, kVMRFamilyHistory.ClinicalObservation)) {
      row.Condition = VMRCodedValue(obx);
    } else if (VMRIsElement(obx, kVMRFamilyHistory.NegationIndicator)) {
      row.Negation = VMRCodedValue(obx);
    } else if (VMRIsElement(obx, kVMRFamilyHistory.CauseOfDeath)) {
      row.CauseOfDeath = VMRCodedValue(obx);
    } else if (VMRIsElement(obx, kVMRFamilyHistory.Relationship)) {
      row.Relationship = VMRCodedValue(obx);
    }
  }
  // The last relative has no following name to push it out. When no name was met, this adds
  // nothing.
  row.Write(section);
  section.FinishWithNoDataRow();
}

void RenderGeneticRisks(TXMLNode* container, IOBXSequence& list, std::int32_t& position) {
  TVMRSection section(container, list, position,
                      {"Disease Assessed", "Algorithm Used", "Sensitivity", "Probability"});
  TGeneticRiskRow row;
  for (; section.AtMember(); section.Advance()) {
    TRef<IOBX> obx = section.Current();
    if (VMRIsCluster(obx)) {
      // The walk goes on through an input-parameters cluster and reads its members into the same
      // row. Any other cluster ends the table with the position still on its heading.
      if (!SameText(VMRClusterName(obx), VMRSectionName(kVMRFamilyHistory.InputParameters))) break;
    } else if (VMRIsElement(obx, kVMRFamilyHistory.Sensitivity)) {
      row.Sensitivity = VMRSimpleValue(obx);
    } else if (VMRIsElement(obx, kVMRFamilyHistory.ProbabilityOfDisease)) {
      row.Probability = VMRSimpleValue(obx);
      const std::string units = VMRUnits(obx);
      // Units are tested trimmed but added as they came: "15" with "%" gives "15 %", while units
      // made of blanks add nothing.
      if (!Trim(units).empty()) row.Probability += " " + units;
    } else if (VMRIsElement(obx, kVMRFamilyHistory.DiseaseAssessed)) {
      // Write clears the whole struct even when it adds nothing, so sensitivity, probability and
      // algorithm count for a disease only if they follow it.
      row.Write(section);
      row.Disease = VMRCodedValue(obx);
    } else if (VMRIsElement(obx, kVMRFamilyHistory.AlgorithmUsed)) {
      row.Algorithm = VMRCodedValue(obx);
    }
  }
  row.Write(section);
  section.FinishWithNoDataRow();
}

}  // namespace

// An illness opens a row and notes close it, so dates have to come before the notes of the same
// illness to land in its row. An illness without notes is written when the next one arrives or
// after the loop.
void RenderPastIllness(TXMLNode* container, IHTMLDisplayParams&, IOBXSequence& list,
                       std::int32_t& position) {
  TVMRSection section(container, list, position, {"Past Illness", "Notes", "Date"});
  TIllnessRow row;
  for (; section.AtMember(); section.Advance()) {
    TRef<IOBX> obx = section.Current();
    if (VMRIsCluster(obx)) break;
    if (VMRIsElement(obx, kVMRPastIllness.Illness)) {
      // Dates met before the first illness stay with it.
      if (!row.Illness.empty()) row.Write(section);
      row.Illness = VMRCodedValue(obx);
    } else if (VMRIsElement(obx, kVMRPastIllness.Notes)) {
      row.Notes = VMRSimpleValue(obx);
      row.Write(section);
    } else if (VMRIsElement(obx, kVMRPastIllness.Dates)) {
      VMRDateRange(obx, row.Start, row.End);
    }
  }
  row.Write(section);
  section.FinishWithNoDataRow();
}

void RenderProcedures(TXMLNode* container, IHTMLDisplayParams&, IOBXSequence& list,
                      std::int32_t& position) {
  TVMRSection section(container, list, position, {"Procedure performed", "Notes", "Date"});
  TProcedureRow row;
  for (; section.AtMember(); section.Advance()) {
    TRef<IOBX> obx = section.Current();
    if (VMRIsCluster(obx)) break;
    if (VMRIsElement(obx, kVMRProcedures.Procedure)) {
      // Closes a procedure that came without notes. After notes the row is already empty and this
      // call adds nothing.
      row.Write(section);
      row.Procedure = VMRCodedValue(obx);
      // The date comes from the observation date of the procedure's own OBX, not from a separate
      // element.
      row.Date = VMRObservationDate(obx);
    } else if (VMRIsElement(obx, kVMRProcedures.Notes)) {
      row.Notes = VMRSimpleValue(obx);
      row.Write(section);
    }
  }
  row.Write(section);
  section.FinishWithNoDataRow();
}

// Lays out no table: it looks for two headings among its members and hands each to its renderer.
// Loose elements are skipped, and a cluster of another name ends the section with the position on
// it.
void RenderFamilyHistory(TXMLNode* container, IHTMLDisplayParams&, IOBXSequence& list,
                         std::int32_t& position) {
  TVMRSection section(list, position);
  while (section.AtMember()) {
    TRef<IOBX> obx = section.Current();
    if (!VMRIsCluster(obx)) {
      section.Advance();
    } else if (IsVMRClusterNamed(obx, VMRSectionName(kVMRFamilyHistory.RelativesSection))) {
      // Position() is the caller's own counter, so the nested renderer moves this loop too. Its
      // section steps past the heading on construction, so the loop cannot stall on one cluster.
      RenderRelatives(container, list, section.Position());
    } else if (IsVMRClusterNamed(obx, VMRSectionName(kVMRFamilyHistory.GeneticRisksSection))) {
      RenderGeneticRisks(container, list, section.Position());
    } else {
      break;
    }
  }
}

// Writes one data row at the end even when no value was found, with blank entities in the empty
// cells, so no no-data row is needed. Clusters do not stop this walk.
void RenderPregnancyHistory(TXMLNode* container, IHTMLDisplayParams&, IOBXSequence& list,
                            std::int32_t& position) {
  TVMRSection section(container, list, position,
                      {"Gravida", "Parity", "Miscarriages", "Terminations"});
  std::string gravida, parity, miscarriages, terminations;
  for (; section.AtMember(); section.Advance()) {
    TRef<IOBX> obx = section.Current();
    if (VMRIsElement(obx, kVMRPregnancy.Gravida)) {
      // A new gravida starts a new set: after gravida 2 with parity 1, a gravida 3 alone leaves
      // "3" and three blank cells. Values that precede the gravida are dropped as well.
      parity.clear();
      miscarriages.clear();
      terminations.clear();
      gravida = VMRSimpleValue(obx);
    } else if (VMRIsElement(obx, kVMRPregnancy.Parity)) {
      parity = VMRSimpleValue(obx);
    } else if (VMRIsElement(obx, kVMRPregnancy.Miscarriages)) {
      miscarriages = VMRSimpleValue(obx);
    } else if (VMRIsElement(obx, kVMRPregnancy.Terminations)) {
      terminations = VMRSimpleValue(obx);
    }
  }
  AddVMRTextCells(section.AddDataRow(), {&gravida, &parity, &miscarriages, &terminations});
}

}  // namespace halyard
