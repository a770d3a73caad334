// The editing controls of the quantity and free-text panels, each bound to its value model: the
// number edit with its unit combo and reference range, and the growing rich-text editor with
// bold toggling, report shortcuts, live spelling and the revert menu. The panels place them at
// the left edge of their editing column and forward their own operations to them.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QWidget>
#include <functional>
#include <string>

#include "archetype_ui/models/ArchetypeValueModels.h"
#include "archetype_ui/values/ArchetypeValuePanelSupport.h"
#include "controls_ui/WPHL7RichEdit.h"

namespace halyard {

class THL7CEComboBox;
class THL7Edit;

// The number, "Units" and "Reference Range" controls of a quantity panel, laid out as one strip
// whose left edge is the panel's editing column.
class TQuantityEditor : public QWidget {
  Q_OBJECT
 public:
  // `uniqueName` names the inner controls ("edPQ", "cbx", "ed" + the name).
  TQuantityEditor(QWidget* parent, const std::string& uniqueName);

  TQuantityValueModel& Model() { return FModel; }
  THL7Edit* EditBox() const { return FEditBox; }
  THL7CEComboBox* Units() const { return FUnits; }
  QLineEdit* ReferenceRangeEdit() const { return FReferenceRange; }
  QLabel* UnitsLabel() const { return FlbUnits; }
  QLabel* ReferenceRangeLabel() const { return FlbRefRange; }

  // Shows the model in the controls without reporting a change.
  void ShowModel();

  // The number or the reference range typed (the panel delays its change notice).
  std::function<void()> OnTyped;
  // Another unit chosen (reported at once).
  std::function<void()> OnUnitChanged;
  // The mouse entered the number edit while an original value is known.
  std::function<void(const std::string& originalValue)> OnShowOriginal;
  // The number edit left (the keyboard gone elsewhere in the window), once the focus has moved.
  std::function<void()> OnLeft;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TQuantityValueModel FModel;
  THL7Edit* FEditBox;
  QLabel* FlbUnits;
  THL7CEComboBox* FUnits;
  QLabel* FlbRefRange;
  QLineEdit* FReferenceRange;
  bool FShowing = false;
};

// The free-text editor: grows with its text (minimum 21), Ctrl+B toggles bold, Ctrl+S opens the
// spelling dialog, Ctrl+T inserts a tab, and each finished word is looked up in the report
// shortcuts. Its context menu holds "clear" and the revert items of the model.
class TFreeTextEditor : public TWPHL7RichEdit {
  Q_OBJECT
 public:
  // The shortcut look-up (word, expansion out); the process's report shortcuts by default.
  using TShortcutLookup = std::function<bool(const std::string& word, std::string& text)>;

  explicit TFreeTextEditor(QWidget* parent, const std::string& uniqueName);
  ~TFreeTextEditor() override;

  TFreeTextModel& Model() { return FModel; }
  void SetShortcutLookup(TShortcutLookup lookup) { FShortcuts = std::move(lookup); }

  // Empties the editor; the edit-box editor keeps no page margins.
  void Clear() override;
  // The panel's own text changes, which do not count as the user's.
  void SetTextByPanel(const std::string& hl7Text);
  void ClearByPanel();
  // A received OBX text (FT or ST, not wrapped); shown unless `hasInitializeRule`.
  void ReceiveText(const std::string& text, bool hasInitializeRule);
  // A rule's text, "<b>" and "</b>" marking bold.
  void RuleText(const std::string& text);
  // The complete content (with formatting) as saved for "Revert to user edited text".
  std::string CompleteContent() const;
  void LoadCompleteContent(const std::string& content);

  // Runs the context menu item of that caption; false when the menu has none.
  bool RunMenuItem(const std::string& caption);
  QMenu* ContextMenu() const { return FPopupMenu; }
  // The height the text needs (at least 21 scaled).
  int NeededHeight() const;
  // Looks the word before the cursor up in the shortcuts and expands it; true when it was one.
  bool CompleteWord();

  // The user's change (after the model has counted it).
  std::function<void()> OnUserChange;
  // The text needs another height; the panel grows or shrinks its strip.
  std::function<void(int height)> OnHeightRequest;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void RebuildMenu();
  void ContentChanged();
  void DropPageMargins();

  TFreeTextModel FModel;
  TShortcutLookup FShortcuts;
  QMenu* FPopupMenu;
  int FLastHeight = 0;
  QString FLastText;
};

}  // namespace halyard
