// One provider bound to a provider field (the recipient, the ordering provider): the text shows
// the provider, typed text is what the staff look-up searches for, and the control's menu fills
// it (staff records, known doctors, a new record or doctor, the practice's doctors, edit,
// clear). The button block beside it holds the look-up button and the same menu.
#pragma once

#include <QPlainTextEdit>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "controls_ui/XCNDialogs.h"
#include "core/ebInterface.h"
#include "editing/HL7FieldLink.h"
#include "hl7/HL7DataTypesGen.h"

class QAction;
class QMenu;
class QMimeData;

namespace halyard {

class THL7DoctorLookup;
class THL7EditingModel;
class THL7MenuButton;
class THL7SpeedButton;
class THL7StaffLookup;
class TRzErrorHandler;

inline constexpr const char* kSelectProviderCaption = "Select Provider";

enum class TXCNEditType { xLookupSTF, xLookupXCN, xAddSTF, xAddXCN, xEdit, xPractice, xClear };
using TXCNEditOptions = std::set<TXCNEditType>;
// Every way but the practice's doctors.
TXCNEditOptions DefaultXCNEditOptions();

class TEditXCN : public QPlainTextEdit, public IXCNDragSource {
  Q_OBJECT
 public:
  using TValidationEvent =
      std::function<void(QObject* sender, TRzErrorHandler* errorHandler, const std::string&)>;

  explicit TEditXCN(QWidget* parent = nullptr);
  ~TEditXCN() override;

  THL7EditingModel* HL7Model() const { return FHL7FieldLink.Model(); }
  void SetHL7Model(THL7EditingModel* model) { FHL7FieldLink.SetModel(model); }
  std::string HL7Fieldname() const { return FHL7FieldLink.FieldName(); }
  void SetHL7Fieldname(const std::string& value) { FHL7FieldLink.SetFieldName(value); }
  THL7SegmentType HL7Segment() const { return FHL7FieldLink.Segment(); }
  void SetHL7Segment(THL7SegmentType value) { FHL7FieldLink.SetSegment(value); }
  void SetHL7Validate(TValidationEvent event) { FHL7Validate = std::move(event); }
  void SetOnXCNChanged(std::function<void(QObject*)> event) { FOnXCNChanged = std::move(event); }

  bool LookupEnabled() const { return FLookupEnabled; }
  void SetLookupEnabled(bool value) { FLookupEnabled = value; }
  bool ShowOtherDesignation() const { return FShowOtherDesignation; }
  void SetShowOtherDesignation(bool value) { FShowOtherDesignation = value; }
  bool ShowProviderID() const { return FShowProviderID; }
  void SetShowProviderID(bool value) { FShowProviderID = value; }
  bool UseCentralStaffServer() const { return FUseCentralStaffServer; }
  void SetUseCentralStaffServer(bool value) { FUseCentralStaffServer = value; }
  const TXCNEditOptions& XCNEditOptions() const { return FXCNEditOptions; }
  void SetXCNEditOptions(TXCNEditOptions value) { FXCNEditOptions = std::move(value); }

  // The held provider itself: later changes are seen through it.
  const TRef<IHL7XCN>& XCN() const { return FDefaultXCN; }
  // Copies the provider in (null clears it), shows it, sends it to the model at once and
  // announces the change.
  void SetXCN(const TRef<IHL7XCN>& value);
  bool isValidXCN() const;

  // The menu's actions.
  void LookupSTF();
  void LookupXCN();
  void InsertSTF();
  void InsertXCN();
  void Edit();
  void EditXCN() { Edit(); }
  void Clear();
  void PracticeDoctors();
  // The staff look-up on the central staff server with `searchString`; the chosen record also
  // goes into the provider cache.
  void LookupSTFViaSearchString(const std::string& searchString);
  // The field left (or its window about to use it): typed text that names a provider, in HL7
  // form or as a provider number that `byNumber` finds, becomes the provider held. A number
  // nobody has, or a server that cannot answer, is said in a box when `sayUnknown`; the text
  // then stays as typed, as a name typed for the look-up does. True when a provider is held.
  using TProviderByNumber = std::function<TRef<IHL7XCN>(const std::string&)>;
  bool TakeTypedProvider(const TProviderByNumber& byNumber, bool sayUnknown);
  // A provider number typed and not found: the number; "" otherwise.
  std::string UnknownTypedNumber() const;

  void DoHL7Load();
  void DoHL7Save();
  void DoHL7Validation();

  // Shows or hides each action as the options, the rights and the text allow; run before the
  // menu shows.
  void UpdateActions();
  QMenu* PopupMenu() const { return FPopupMenu; }
  // The menu a companion button drops down (the control's own unless a host replaced it).
  QMenu* HostPopupMenu() const { return FHostMenu ? FHostMenu : FPopupMenu; }
  void SetHostPopupMenu(QMenu* menu) { FHostMenu = menu; }
  QAction* LookupSTFAction() const { return FActions[0]; }
  QAction* LookupXCNAction() const { return FActions[1]; }
  QAction* InsertSTFAction() const { return FActions[2]; }
  QAction* InsertXCNAction() const { return FActions[3]; }
  QAction* ClearAction() const { return FActions[4]; }
  QAction* EditAction() const { return FActions[5]; }
  QAction* PracticeAction() const { return FActions[6]; }
  THL7StaffLookup& StaffLookup() const { return *FHL7StaffLookup; }
  THL7DoctorLookup& DoctorLookup() const { return *FHL7DoctorLookup; }

  // The provider a drop onto a provider list takes; null while the text is empty.
  TRef<IHL7XCN> DraggedXCN() const override;
  void ClearDraggedXCN() override;
  // What a drag of this control carries.
  QMimeData* NewDragMimeData() const;

 protected:
  // Run after every change of the provider.
  virtual void XCNChanged();
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  std::string DisplayText(const TRef<IHL7XCN>& xcn) const;
  void ShowHeldText();
  void ChangeSteps();
  void RunStaffLookup(const std::string& searchString, bool addToCache);

  TRef<IHL7XCN> FDefaultXCN;
  THL7FieldLink FHL7FieldLink;
  TValidationEvent FHL7Validate;
  bool FChanged = false;
  std::unique_ptr<THL7StaffLookup> FHL7StaffLookup;
  std::unique_ptr<THL7DoctorLookup> FHL7DoctorLookup;
  QMenu* FPopupMenu = nullptr;
  QMenu* FHostMenu = nullptr;
  QAction* FActions[7] = {};
  bool FLookupEnabled = true;
  std::function<void(QObject*)> FOnXCNChanged;
  bool FShowOtherDesignation = false;
  bool FShowProviderID = true;
  bool FUseCentralStaffServer = false;
  TXCNEditOptions FXCNEditOptions = DefaultXCNEditOptions();
  QPoint FDragStart;
  bool FDragArmed = false;
};

class TXCNEditButton : public QWidget {
  Q_OBJECT
 public:
  explicit TXCNEditButton(QWidget* parent = nullptr);

  TEditXCN* HL7XCNEdit() const { return FHL7XCNEdit; }
  // Links the control; its menu becomes the menu button's drop-down. Forgotten when it is freed.
  void SetHL7XCNEdit(TEditXCN* edit);
  void Clear();
  void SetOnXCNSet(std::function<void(QObject*)> event) { FOnXCNSet = std::move(event); }
  THL7SpeedButton* Button() const { return FButton; }
  THL7MenuButton* MenuButton() const { return FMenuButton; }

 protected:
  // Run after the look-up button ran the control's look-up.
  virtual void XCNSet();

 private:
  THL7SpeedButton* FButton = nullptr;
  THL7MenuButton* FMenuButton = nullptr;
  QPointer<TEditXCN> FHL7XCNEdit;
  QMetaObject::Connection FDestroyedConnection;
  std::function<void(QObject*)> FOnXCNSet;
};

}  // namespace halyard
