// A drop-down over one HL7 code table, bound to one field of an editing model: the user sees
// the descriptions, the field gets the code. The table is read at once or in the background.
#pragma once

#include <QComboBox>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "controls_ui/HL7EditControls.h"
#include "core/StringList.h"

namespace halyard {

class IHL7CE;
class ISubScribe;

inline constexpr const char* kLookupCodeNotFoundBody =
    "%s(%s).GetHL7Code - Code not found for Text value \"%s\"";
inline constexpr const char* kLookupCodeNotFoundSubject =
    "Unknown code: %s\r\nException Message: [%s] %s";

class THL7LookupComboBox : public QComboBox, public THL7ControlBinding {
  Q_OBJECT
 public:
  explicit THL7LookupComboBox(QWidget* parent = nullptr);
  ~THL7LookupComboBox() override;

  bool AllowBlankItem() const { return FAllowBlankItem; }
  void SetAllowBlankItem(bool value) { FAllowBlankItem = value; }
  bool AllowDuplicates() const { return FAllowDuplicates; }
  void SetAllowDuplicates(bool value) { FAllowDuplicates = value; }
  bool DisplayHL7Code() const { return FDisplayHL7Code; }
  void SetDisplayHL7Code(bool value) { FDisplayHL7Code = value; }
  std::int32_t HL7Table() const { return FHL7Table; }
  // Stores the number and loads the table (0: none).
  void SetHL7Table(std::int32_t value);
  bool SynchronousLoad() const { return FSynchronousLoad; }
  // Set with nothing loaded yet, the table is read at once.
  void SetSynchronousLoad(bool value);
  THL7DataTypes Datatypes() const { return GetDataTypes(); }

  // The selected entry's code; the text itself when no table is loaded or, logged (and mailed
  // to the administrator once per control and text in a run), when no entry matches it.
  std::string HL7Code();
  // Selects the entry of the code; a code not in the table is shown as text when the combo is
  // editable and selects nothing otherwise. A code given before the table came is applied then.
  void SetHL7Code(const std::string& value);
  // The line of the code (case counts), -1 when none.
  int IndexOfHL7Code(const std::string& code) const;
  // The code, its description and "HL7" with the four-digit table as the coding system.
  void WriteToCE(const TRef<IHL7CE>& ce);
  // The loaded table as "code=description" lines, the blank line first with AllowBlankItem.
  const TStringList& CodeList() const { return FList; }

  // Loads the table now, or asks for it in the background.
  void LoadTable();
  // A background load has ended: fills the list when still empty and applies the stored code.
  void RecieveEvent();

  void DoHL7Load() override;
  void DoHL7Save() override;
  void DoHL7Validation() override;

 protected:
  // The table's lines into `list` (the cached table service by default).
  virtual void ReadTable(TStringList& list);
  // Run after each fill, before the entries are built; nothing by default.
  virtual void FilterList(TStringList& list);
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FillList();
  // The entry showing a line of the code list, -1 when none does.
  int EntryOfLine(int line) const;
  void ReportUnknownText(const std::string& text, const Exception& failure);

  bool FAllowBlankItem = true;
  bool FAllowDuplicates = true;
  std::int32_t FHL7Table = 0;
  bool FDisplayHL7Code = false;
  bool FSynchronousLoad = true;
  TStringList FList;
  std::vector<int> FEntryLines;  // per entry, its line in FList
  std::string FHL7Code;
  TRef<ISubScribe> FSubscriber;
  bool FAskedInBackground = false;
};

}  // namespace halyard
