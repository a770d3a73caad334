// The default help form and the hook for the program's own.
#include "ui/ebHelpForm.h"

#include <QUrl>
#include <QVBoxLayout>
#include <mutex>

#include "core/Encoding.h"
#include "core/Streams.h"
#include "core/Utf8.h"

namespace halyard {

namespace {

// Turns a stream of HTML bytes into text and shows it in a dialog whose browser loads local
// resources only. SetHTML reads the stream, DecodeHelpHTML settles the encoding, and the browser
// asks loadResource for whatever the page refers to. CreateHelpForm takes the form from the
// installed factory, or makes the default one when none is set; the factory is process-wide state
// behind FactoryLock.
std::mutex& FactoryLock() {
  static std::mutex lock;
  return lock;
}

THelpFormFactory& Factory() {
  static THelpFormFactory factory;
  return factory;
}

}  // namespace

bool IsLocalResourceUrl(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return scheme.isEmpty() || scheme == "file" || scheme == "qrc";
}

QString DecodeHelpHTML(const std::string& bytes) {
  TTextEncoding encoding = teUTF8;
  const std::size_t bomLength = DetectBOM(bytes, encoding);
  std::string_view body(bytes);
  body.remove_prefix(bomLength);
  // Plain ASCII passes as UTF-8. A lone byte E9 between ASCII letters is not valid UTF-8, so such
  // a page is decoded as ANSI.
  if (bomLength == 0) encoding = Utf8IsValid(body) ? teUTF8 : teANSI;
  const std::string text = encoding == teUTF8 ? std::string(body) : DecodeText(body, encoding);
  return QString::fromStdString(text);
}

THelpBrowser::THelpBrowser(QWidget* parent) : QTextBrowser(parent) {
  setOpenExternalLinks(false);
  setOpenLinks(false);
  connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
    // A link such as "#top" has neither scheme nor path and scrolls; "other.html#top" has a path,
    // so the click does nothing.
    if (link.scheme().isEmpty() && link.path().isEmpty() && link.hasFragment())
      scrollToAnchor(link.fragment());
  });
}

QVariant THelpBrowser::loadResource(int type, const QUrl& name) {
  if (!IsLocalResourceUrl(name)) return QVariant();
  return QTextBrowser::loadResource(type, name);
}

TebHelpForm::TebHelpForm(QWidget* parent) : QDialog(parent) {
  setObjectName("HelpForm");
  setWindowTitle("Help");
  resize(640, 480);
  FViewer = new THelpBrowser(this);
  FViewer->setObjectName("HTMLViewer");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FViewer);
}

void TebHelpForm::SetHTML(TStream& stream) {
  std::string bytes(static_cast<std::size_t>(stream.Size()), '\0');
  stream.SetPosition(0);
  if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  FViewer->setHtml(DecodeHelpHTML(bytes));
}

void SetHelpFormFactory(THelpFormFactory factory) {
  std::lock_guard<std::mutex> guard(FactoryLock());
  Factory() = std::move(factory);
}

std::unique_ptr<TebHelpForm> CreateHelpForm() {
  THelpFormFactory factory;
  {
    // Copied out so that the factory runs without the lock and may call SetHelpFormFactory itself.
    std::lock_guard<std::mutex> guard(FactoryLock());
    factory = Factory();
  }
  return factory ? factory() : std::make_unique<TebHelpForm>();
}

}  // namespace halyard
