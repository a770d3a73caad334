// Small pieces the history editors' rows and lists share: the white frame, the expand and
// collapse buttons, and rows kept as wide as their grid's viewport.
#pragma once

class QToolButton;
class QWidget;

namespace halyard {

class TebControlGrid;

// Fills the widget's background white.
void PaintWhite(QWidget* widget);
// The down arrow that expands a row and the up arrow that collapses it, flat and never focused.
void SetUpExpandButtons(QToolButton* expand, QToolButton* collapse);
// Keeps every row of the grid as wide as its viewport, also rows added while it was hidden.
void KeepRowsAtViewportWidth(TebControlGrid* grid);

}  // namespace halyard
