// One observation as display text: its value by value type, the label, CSS class and sub-ID
// marker of its row, its flags and date; and the PIT report text conversion and the reference
// range parser beside it.
#pragma once

#include <string>
#include <string_view>

#include "core/ebInterfaceBase.h"
#include "hl7/IOBXGen.h"

namespace halyard {

// Reads the first observation value (OBX-5, repetition 0) of the connected observation only.
// A plain object, owned by its creator; one object serves many segments through ConnectTo. Every
// read needs a connected observation.
class TOBXValueDisplay {
 public:
  explicit TOBXValueDisplay(const TRef<IOBX>& obx) { ConnectTo(obx); }
  virtual ~TOBXValueDisplay() = default;

  // WordwrapText becomes true; null disconnects.
  TOBXValueDisplay& ConnectTo(const TRef<IOBX>& obx);

  // The OBX-3 text as HTML for the first row of a group, "&nbsp;" for later rows; "" for
  // "Interpretation", "Report" (case ignored) and LOINC index codes.
  std::string DisplayLabel(bool firstInGroup);
  std::string DisplayLabelRaw();
  // A class attribute text with a leading blank (dataheading, cluster, Snomed, Snomed1) or "".
  std::string DataClass();
  // The dagger, double dagger or section marker of the sub-ID's first digit, or "".
  virtual std::string SubIDText();

  std::string FormatCE();
  std::string FormatDR();
  std::string FormatEI();
  std::string FormatRP();
  std::string FormatXCN();
  std::string FormatXAD();
  std::string FormatXTN();
  std::string FormatXPN();

  TRef<IOBX> GetOBX() const { return FOBX; }
  // The first abnormal flag, trimmed, is none of "", "N" and "S" (letter case kept).
  bool GetIsAbnormal();
  // Every abnormal flag, empty ones too, joined by ",".
  std::string GetAbnormalFlagText();
  // The value as text, chosen by the value type (compared exactly).
  std::string GetDisplayText();
  // The display text as a number, 0 when it is none.
  double GetValue();
  // Result status "C", case ignored.
  bool GetAlteredValue();
  // OBX-14 as "d.m.yyyy hh:nn", "Invalid date" when unreadable.
  std::string GetDateofObservation();
  // "(identifier:coding system)" for value type "CE", else "". Raises EInvalidCast when a CE
  // observation's value is not a coded element.
  std::string GetHint();
  std::string GetTableDataClass() { return "<td"; }
  bool GetWordwrapText() const { return FWordwrapText; }
  void SetWordwrapText(bool value) { FWordwrapText = value; }

 private:
  std::string FormatSN();
  std::string FormatSimpleText();
  std::string FormatDT();
  std::string FormatTS();
  std::string FormatTM();
  TRef<IInterface> FirstValue();
  // True when the label is not shown at all.
  bool LabelSuppressed();

  TRef<IOBX> FOBX;
  bool FWordwrapText = true;
};

// PIT report lines (a three-digit record code, a blank, the text) as display text with the
// formatting markers: 301 and 311 lines keep their text, 309 lines and short 301 lines become
// blank lines, all other records go; every line ends with CR LF.
std::string PITTextToDisplayText(std::string_view text);
// Inserts "~~" after a marker name whose closing tilde is missing (one line).
std::string RepairPITMarkers(std::string_view line);
// "%" gives 0..100; "a-b", ">a" (plus delta) and "<b" (minus delta) give their limits; any
// other text leaves `low` and `high` as passed. True when the limits differ.
bool ParseReferenceRange(std::string_view s, double& low, double& high, double delta);

}  // namespace halyard
