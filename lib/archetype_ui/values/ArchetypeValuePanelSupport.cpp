// Steps the value panels share on top of the element panel base.
#include "archetype_ui/values/ArchetypeValuePanelSupport.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>

#include "archetype/ArchetypeDefinition.h"
#include "archetype_ui/editor/HL7FromArchetype.h"
#include "archetype_ui/tree/ArchetypePanel.h"
#include "archetype_ui/tree/ToolsPanel.h"
#include "controls_ui/HL7DateEdit.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/ebLogIntf.h"
#include "editing/HL7EditingModelBase.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "ui/DPIUtil.h"

namespace halyard {

void PlaceValueEditor(TArchetypePanel& panel, QWidget& control, int left, int top, int width,
                      int height) {
  const TDPIUtil& dpi = DPIUtil();
  control.setParent(panel.ControlPanel());
  control.setGeometry(dpi.ScaleInt(left), dpi.ScaleInt(top), dpi.ScaleInt(width),
                      ValueEditorHeight(control, dpi.ScaleInt(height)));
  control.show();
  FitValuePanel(panel);
}

void SetValuePanelHeights(TArchetypePanel& panel, int height) {
  const int scaled = DPIUtil().ScaleInt(height);
  QWidget* controlPanel = panel.ControlPanel();
  controlPanel->resize(controlPanel->width(), scaled);
  panel.SetPanelHeight(panel.ControlPanelTop() + scaled);
}

int ValueEditorHeight(const QWidget& editor, int height) {
  const bool editorKind = qobject_cast<const QLineEdit*>(&editor) ||
                          qobject_cast<const QComboBox*>(&editor) ||
                          qobject_cast<const QAbstractSpinBox*>(&editor);
  return editorKind ? std::max(height, editor.sizeHint().height()) : height;
}

void FitValuePanel(TArchetypePanel& panel) {
  QWidget* controlPanel = panel.ControlPanel();
  int bottom = controlPanel->height();
  for (QWidget* control : controlPanel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // The tools strip takes the panel's left edge, not a row of its own.
    if (control == panel.ToolsPanel() || !control->isVisibleTo(controlPanel)) continue;
    // A caption takes the lines of its text: it may not have been sized to them yet.
    const int height = qobject_cast<QLabel*>(control) ? control->sizeHint().height() : control->height();
    bottom = std::max(bottom, control->y() + height);
  }
  if (bottom != controlPanel->height()) controlPanel->resize(controlPanel->width(), bottom);
  // A hidden panel keeps its one-pixel line.
  const int needed = panel.ControlPanelTop() + bottom;
  if (panel.Visible() && panel.height() < needed) panel.SetPanelHeight(needed);
}

TRef<IOBX> WriteValueOBX(TArchetypePanel& panel, const TRef<IQDBuildResult>& engine,
                         const std::string& level, bool writeTest, const TValueOBXFill& fill) {
  if (!writeTest && !panel.WriteHL7EvenIfEmpty()) return nullptr;
  TRef<IOBX> obx = engine->GetModel()->AddOBX();
  obx->SetObservation_SubID(level);
  fill(obx);
  TDataItem* item = panel.DataItem();
  if (engine->GetUseFullPath() && item && !item->ArchetypeID().empty()) {
    TRef<IHL7CE> identifier = obx->GetObservation_Identifier();
    identifier->SetAlternateIdentifier(panel.MyPath());
    identifier->SetNameOfAlternateCodingSystem(engine->GetUseArchetypeHash() ? item->ArchetypeHash()
                                                                             : item->ArchetypeID());
  }
  return obx;
}

void WriteValueIdentifier(TArchetypePanel& panel, const TRef<IOBX>& obx) {
  if (panel.DataIdentifier())
    AssignCE(panel.DataIdentifier(), obx->GetObservation_Identifier(), THL7Version::hl7v_unknown);
}

THL7DateEdit* AddObservationDateEdit(TArchetypePanel& panel, int left,
                                     const std::function<void()>& changed) {
  auto* edit = new THL7DateEdit(panel.ControlPanel());
  PlaceValueEditor(panel, *edit, left, 0, kValueEditorWidth, kValuePanelHeight);
  edit->setFrame(true);
  edit->setObjectName(QString::fromStdString("eddate" + UniqueControlName()));
  edit->SetHL7MaximumMask("YYYYMMDDHH");
  edit->SetHL7MinimumMask("YYYY");
  QObject::connect(edit, &QLineEdit::textEdited, &panel, [changed] { changed(); });
  return edit;
}

bool ShowDateOrLog(THL7DateEdit& edit, const std::string& value, const char* context) {
  edit.SetHL7DateTime(value);
  if (value.empty() || !edit.HL7DateTime().empty()) return true;
  if (TRef<IebLog> log = FrameworkLog())
    log->SendException(Exception(std::string(kInvalidDate) + ": " + value), context, true);
  edit.SetHL7DateTime("");
  return false;
}

}  // namespace halyard
