// Pieces the archetype authors' tool windows share: a toolbar action with its hint, and a file
// dialog seen as the presenters' file chooser.
#pragma once

#include <QStyle>
#include <functional>
#include <string>

class QAction;
class QWidget;

namespace halyard {

// An action of `owner` with the caption, the hint as tool and status tip, and the style's icon.
QAction* NewToolAction(QWidget* owner, const char* caption, const char* hint,
                       QStyle::StandardPixmap icon);

// The open (or save) dialog over `owner`: true with the chosen file's name, false when cancelled.
std::function<bool(std::string& fileName)> ToolFileChooser(QWidget* owner, const char* title,
                                                           const char* filter, bool save);

}  // namespace halyard
