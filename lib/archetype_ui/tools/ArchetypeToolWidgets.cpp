/*
 * Builds toolbar actions and wraps Qt's file dialogs in a plain callback, so code without widgets
 * can ask for a file name. Caption, hint, title and filter are read as Latin-1, while the chosen
 * name goes back as UTF-8.
 */
#include "archetype_ui/tools/ArchetypeToolWidgets.h"

#include "ui/PlainText.h"
#include "ui/placement/WindowOwner.h"

#include <QAction>
#include <QFileDialog>
#include <QWidget>

namespace halyard {

QAction* NewToolAction(QWidget* owner, const char* caption, const char* hint,
                       QStyle::StandardPixmap icon) {
  auto* action =
      new QAction(owner->style()->standardIcon(icon), QString::fromLatin1(caption), owner);
  // Qt can take tool tip text for rich text, so the hint is converted first; the status tip gets
  // it unchanged.
  action->setToolTip(AsPlainText(QString::fromLatin1(hint)));
  action->setStatusTip(QString::fromLatin1(hint));
  return action;
}

std::function<bool(std::string& fileName)> ToolFileChooser(QWidget* owner, const char* title,
                                                           const char* filter, bool save) {
  // The pointers are captured, not the texts, so owner, title and filter must outlive the returned
  // function.
  return [owner, title, filter, save](std::string& fileName) {
    const QString chosen =
        save ? QFileDialog::getSaveFileName(ShownOwnerWindow(owner), QString::fromLatin1(title),
                                            QString(), QString::fromLatin1(filter))
             : QFileDialog::getOpenFileName(ShownOwnerWindow(owner), QString::fromLatin1(title),
                                            QString(), QString::fromLatin1(filter));
    // On cancel `fileName` keeps what the caller had in it.
    if (chosen.isEmpty()) return false;
    fileName = chosen.toStdString();
    return true;
  };
}

}  // namespace halyard
