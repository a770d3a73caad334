// Where the tray program's own windows (the status and HL7 monitor windows) open: over the window
// they were opened from, and always whole inside the screen's available area.
#pragma once

#include <QRect>

#include <optional>

class QWidget;

namespace halyard {

// The frame of a window of `size` centred on `centre` (the area's centre without one), shrunk to
// fit `area` and moved inside it.
QRect PlacedWindowFrame(const QSize& size, const QRect& area, std::optional<QPoint> centre);

// Places the top-level `window` (before it is shown) centred on `over` when that is a visible
// window, else on its screen, inside the screen's available area.
void PlaceWindowOnScreen(QWidget& window, const QWidget* over);

}  // namespace halyard
