// One observation as display text: its value by value type, the label, CSS class and sub-ID
// marker of its row, its flags and date; and the PIT report text conversion and the reference
// range parser beside it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ebInterfaceBase.h"
#include "hl7/IOBXGen.h"

namespace halyard {

// The fields of one observation that its row asks for, read through the observation. While the
// reads are kept, each is made on its first use and then answered from what it read (a row
// asks for the same fields again and again, and nothing writes the message while a row is
// rendered); a field never asked for is never read. Not kept, every call reads again.
class TOBXRowReads {
 public:
  TOBXRowReads() = default;
  explicit TOBXRowReads(TRef<IOBX> obx, bool keep = false) : FOBX(std::move(obx)), FKeep(keep) {}

  const TRef<IOBX>& OBX() const { return FOBX; }
  bool Keeps() const { return FKeep; }
  // From now on reads are kept; forgets what was read before.
  void Keep();

  // OBX-2 as GetValue_Type and as GetImmutable_Value_Type give it.
  const std::string& ValueType();
  const std::string& ImmutableValueType();
  const std::string& SubID();
  const std::string& ReferencesRange();
  const std::string& ResultStatus();
  const std::string& DateOfObservation();
  std::int32_t AbnormalFlagCount();
  const std::string& AbnormalFlag(std::int32_t index);
  // OBX-3 and OBX-6; while the reads are kept, coded elements whose parts are kept in the same
  // way (null where the observation gives none).
  const TRef<IHL7CE>& Identifier();
  const TRef<IHL7CE>& Units();

 private:
  template <class TRead>
  const std::string& Read(std::optional<std::string>& slot, TRead read);
  const TRef<IHL7CE>& ReadCE(std::optional<TRef<IHL7CE>>& slot, TRef<IHL7CE> ce);

  TRef<IOBX> FOBX;
  bool FKeep = false;
  std::optional<std::string> FValueType, FImmutableValueType, FSubID, FReferencesRange,
      FResultStatus, FDateOfObservation;
  std::optional<std::int32_t> FAbnormalFlagCount;
  std::vector<std::optional<std::string>> FAbnormalFlags;
  std::optional<TRef<IHL7CE>> FIdentifier, FUnits;
  // The reading of a flag before the first.
  std::string FRead;
};

// A coded element that reads each part of `ce` once and then answers from what it read; a
// write goes to `ce` and forgets them.
TRef<IHL7CE> KeptCE(const TRef<IHL7CE>& ce);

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
  // The reads of the connected observation (see TOBXRowReads); a row renderer keeps them.
  TOBXRowReads& Reads() { return FReads; }
  // Takes reads of the connected observation's segment made by another object over it, kept.
  void AdoptReads(TOBXRowReads&& reads);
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
  std::string DisplayTextOfType();
  std::string FormatSN();
  std::string FormatSimpleText();
  std::string FormatDT();
  std::string FormatTS();
  std::string FormatTM();
  TRef<IInterface> FirstValue();
  // True when the label is not shown at all.
  bool LabelSuppressed();

  TRef<IOBX> FOBX;
  TOBXRowReads FReads;
  bool FWordwrapText = true;
  // While the reads are kept: the display text last made and the wrap it was made with.
  std::optional<std::string> FDisplayText;
  bool FDisplayTextWrapped = false;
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
