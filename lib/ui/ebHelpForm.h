// The form the help service shows HTML in, and the hook through which the program supplies its
// own help form. The default form is a text browser that loads nothing from the network and runs
// no scripts.
#pragma once

#include <QDialog>
#include <QTextBrowser>
#include <functional>
#include <memory>

namespace halyard {

class TStream;

// True for resources a help page may load: relative references and "file" and "qrc" addresses.
bool IsLocalResourceUrl(const QUrl& url);
// The HTML bytes as text: a byte-order mark decides the encoding, otherwise valid UTF-8 is taken
// as UTF-8 and anything else as the ANSI code page.
QString DecodeHelpHTML(const std::string& bytes);

// A text browser that refuses every resource that is not local and opens no links itself;
// anchors within the page still scroll.
class THelpBrowser : public QTextBrowser {
  Q_OBJECT
 public:
  explicit THelpBrowser(QWidget* parent = nullptr);
  QVariant loadResource(int type, const QUrl& name) override;
};

// Shows one HTML page modally.
class TebHelpForm : public QDialog {
  Q_OBJECT
 public:
  explicit TebHelpForm(QWidget* parent = nullptr);

  // Loads the HTML held in `stream` (the whole stream, from its start) into the viewer.
  virtual void SetHTML(TStream& stream);
  THelpBrowser* Viewer() const { return FViewer; }

 private:
  THelpBrowser* FViewer;
};

// Makes the help form the help service shows; the program installs its own form (derived from
// TebHelpForm) here. An empty factory restores the default form.
using THelpFormFactory = std::function<std::unique_ptr<TebHelpForm>()>;
void SetHelpFormFactory(THelpFormFactory factory);
std::unique_ptr<TebHelpForm> CreateHelpForm();

}  // namespace halyard
