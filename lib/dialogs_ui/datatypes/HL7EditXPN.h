// One person name bound to a name field (the mother's maiden name): the text shows the name,
// which changes only through the control's menu (an existing patient's name, add, edit,
// clear); and the button control beside it with the look-up button and the same menu.
#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "core/ebInterface.h"
#include "dialogs_ui/datatypes/DataTypeEditSupport.h"
#include "editing/HL7FieldLink.h"
#include "hl7/HL7DataTypesGen.h"

class QAction;
class QMenu;

namespace halyard {

class THL7EditingModel;
class THL7MenuButton;
class THL7SpeedButton;
class TRzErrorHandler;

class TEditXPN : public QPlainTextEdit {
  Q_OBJECT
 public:
  using TValidationEvent =
      std::function<void(QObject* sender, TRzErrorHandler* errorHandler, const std::string&)>;

  explicit TEditXPN(QWidget* parent = nullptr);
  ~TEditXPN() override;

  THL7EditingModel* HL7Model() const { return FHL7FieldLink.Model(); }
  void SetHL7Model(THL7EditingModel* model) { FHL7FieldLink.SetModel(model); }
  std::string HL7Fieldname() const { return FHL7FieldLink.FieldName(); }
  void SetHL7Fieldname(const std::string& value) { FHL7FieldLink.SetFieldName(value); }
  THL7SegmentType HL7Segment() const { return FHL7FieldLink.Segment(); }
  void SetHL7Segment(THL7SegmentType value) { FHL7FieldLink.SetSegment(value); }
  void SetHL7Validate(TValidationEvent event) { FHL7Validate = std::move(event); }
  void SetOnXPNChanged(std::function<void(QObject*)> event) { FOnXPNChanged = std::move(event); }
  bool LookupEnabled() const { return FLookupEnabled; }
  void SetLookupEnabled(bool value) { FLookupEnabled = value; }

  // The held name itself.
  const TRef<IHL7XPN>& XPN() const { return FDefaultXPN; }
  // Copies the name (null clears it), shows it and saves it to the model.
  void SetXPN(const TRef<IHL7XPN>& value);
  void Clear();
  void Edit();
  void InsertXPN();
  void LookupXPN();

  QMenu* PopupMenu() const { return FPopupMenu; }
  QAction* LookupXPNAction() const { return FLookupXPNAction; }
  QAction* AddXPNAction() const { return FAddXPNAction; }
  QAction* EditAction() const { return FEditAction; }
  QAction* ClearAction() const { return FClearACtion; }

  void DoHL7Load();
  void DoHL7Save();
  void DoHL7Validation();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void ChangeSteps();
  void UpdateActions();

  TRef<IHL7XPN> FDefaultXPN;
  THL7FieldLink FHL7FieldLink;
  TValidationEvent FHL7Validate;
  bool FChanged = false;
  QMenu* FPopupMenu = nullptr;
  QAction* FLookupXPNAction = nullptr;
  QAction* FAddXPNAction = nullptr;
  QAction* FEditAction = nullptr;
  QAction* FClearACtion = nullptr;
  bool FLookupEnabled = false;
  std::function<void(QObject*)> FOnXPNChanged;
};

class TXPNEditButton : public QWidget {
  Q_OBJECT
 public:
  explicit TXPNEditButton(QWidget* parent = nullptr);

  TEditXPN* HL7XPNEdit() const { return FHL7XPNEdit; }
  // Links the control; its menu becomes the menu button's drop-down. Forgotten when it is freed.
  void SetHL7XPNEdit(TEditXPN* edit);
  void Clear();
  THL7SpeedButton* Button() const { return FButton; }
  THL7MenuButton* MenuButton() const { return FMenuButton; }

 private:
  THL7SpeedButton* FButton = nullptr;
  THL7MenuButton* FMenuButton = nullptr;
  QPointer<TEditXPN> FHL7XPNEdit;
};

}  // namespace halyard
