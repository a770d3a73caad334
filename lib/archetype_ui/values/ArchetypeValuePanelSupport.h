// Steps the value panels share on top of the element panel base: placing the editing control,
// the element write step with its write test, and logging a received date the control rejects.
#pragma once

#include <functional>
#include <string>

#include "core/ebInterface.h"

class QWidget;

namespace halyard {

class IOBX;
class IQDBuildResult;
class TArchetypePanel;
class THL7DateEdit;

// Editors sit at left 375, 125 wide, unless a panel sets its own place (96-dpi values).
inline constexpr int kValueEditorLeft = 375;
inline constexpr int kValueEditorWidth = 125;
inline constexpr int kValuePanelHeight = 23;

// The control on the panel's control panel at the scaled place and size, an editor at least as
// high as its size hint.
void PlaceValueEditor(TArchetypePanel& panel, QWidget& control, int left, int top, int width,
                      int height);
// The control panel `height` high (scaled), the panel as high as it takes to show it; the
// controls are placed after, and FitValuePanel then makes room for them.
void SetValuePanelHeights(TArchetypePanel& panel, int height);
// `height` (scaled), or the editor's size hint where that is higher: a line edit, combo or spin
// box cut shorter loses its text's foot and its bottom edge with this screen's fonts.
int ValueEditorHeight(const QWidget& editor, int height);
// The control panel grown to hold every control on it, the panel grown to show the control
// panel whole; panels call it after placing their controls.
void FitValuePanel(TArchetypePanel& panel);

// The element write step for a panel that stands for a group (the coded text group): nothing
// unless `writeTest` holds or the panel writes even when empty; else a new OBX (sub-ID `level`)
// filled by `fill`, with the archetype path and ID (or hash) of the panel's item in OBX-3's
// alternate code when the builder asks for full paths. Null when nothing was written. Element
// panels use their base's ElementWriteStep.
using TValueOBXFill = std::function<void(const TRef<IOBX>& obx)>;
TRef<IOBX> WriteValueOBX(TArchetypePanel& panel, const TRef<IQDBuildResult>& engine,
                         const std::string& level, bool writeTest, const TValueOBXFill& fill);
// OBX-3 := the panel's identifier.
void WriteValueIdentifier(TArchetypePanel& panel, const TRef<IOBX>& obx);

// The observation date edit beside a value control (OBX-14): `left` (96-dpi), 125 wide, frame
// shown, named "eddate" + a unique name, from the year up to the hour; `changed` runs when the
// user edits it.
THL7DateEdit* AddObservationDateEdit(TArchetypePanel& panel, int left,
                                     const std::function<void()>& changed);

// Shows `value` in the date edit; a value the edit cannot show is logged under `context` and
// the edit is emptied. False when it was rejected.
bool ShowDateOrLog(THL7DateEdit& edit, const std::string& value, const char* context);

}  // namespace halyard
