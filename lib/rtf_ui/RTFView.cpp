// The RTF view and editor, and RTF on the clipboard.
#include "rtf_ui/RTFView.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>

#include "core/Encoding.h"
#include "rtf/RTFExceptions.h"
#include "rtf/RTFTokenizer.h"
#include "rtf_ui/RTFToTextDocument.h"
#include "rtf_ui/TextDocumentToRTF.h"
#include "ui/PlainText.h"

namespace halyard {

// Stands in when RTFToTextDocument throws, both for SetRTF and for a paste. It gathers the raw
// bytes of the text tokens, turns "\par" and "\line" into newlines, skips every other control
// word, and decodes the whole as Windows-1252 at the end.
std::string RTFPlainText(std::string_view rtf) {
  TRTFTokenizer tokenizer(rtf);
  TRTFToken token;
  std::string bytes;
  while (tokenizer.Next(token)) {
    if (token.Kind == TRTFTokenKind::Text) bytes += token.Text;
    if (token.IsWord("par") || token.IsWord("line")) bytes += '\n';
  }
  return DecodeText(bytes, teWindows1252);
}

TRTFView::TRTFView(QWidget* parent) : QTextBrowser(parent) {
  // A document's pictures are its own; one it names in a file or on the network is not read.
  setDocument(new TEmbeddedOnlyTextDocument(this));
  setReadOnly(true);
  // A clicked link then only emits anchorClicked; otherwise the browser would load the target in
  // place of the RTF shown.
  setOpenLinks(false);
}

void TRTFView::SetRTF(std::string_view rtf) {
  FOriginal = std::string(rtf);
  FPlainText = false;
  // RTFToTextDocument appends, so the previous text has to go first.
  document()->clear();
  try {
    RTFToTextDocument(rtf, *document());
  } catch (const ERTFError&) {
    FPlainText = true;
    // The reader may have added part of the text before it threw; setPlainText replaces that part
    // instead of adding to it.
    setPlainText(QString::fromStdString(RTFPlainText(rtf)));
  }
  // Loading marks the document as modified. Unless this is reset after both paths, RTF() would
  // export the document instead of returning FOriginal.
  document()->setModified(false);
  moveCursor(QTextCursor::Start);
}

std::string TRTFView::RTF() const {
  if (!document()->isModified()) return FOriginal;
  return TextDocumentToRTF(*document());
}

void TRTFView::EnableEditing() {
  setReadOnly(false);
  // Must follow setReadOnly, which sets the interaction flags itself and would drop the link flag.
  setTextInteractionFlags(Qt::TextEditorInteraction | Qt::LinksAccessibleByMouse);
}

bool TRTFView::canInsertFromMimeData(const QMimeData* source) const {
  return source->hasFormat(QString::fromLatin1(kRTFMimeType)) ||
         QTextBrowser::canInsertFromMimeData(source);
}

// Pasted RTF is read into a document of its own and inserted with its formats at the cursor.
void TRTFView::insertFromMimeData(const QMimeData* source) {
  const QString rtfType = QString::fromLatin1(kRTFMimeType);
  if (!source->hasFormat(rtfType)) {
    QTextBrowser::insertFromMimeData(source);
    return;
  }
  const QByteArray rtf = source->data(rtfType);
  TEmbeddedOnlyTextDocument pasted;
  try {
    RTFToTextDocument(std::string_view(rtf.constData(), static_cast<std::size_t>(rtf.size())),
                      pasted);
  } catch (const ERTFError&) {
    pasted.setPlainText(QString::fromStdString(
        RTFPlainText(std::string_view(rtf.constData(), static_cast<std::size_t>(rtf.size())))));
  }
  // A fragment carries only the names of its pictures. Their images are resources of the pasted
  // document, which ends with this call, so they are copied to the view's document before the
  // insertion.
  for (QTextBlock block = pasted.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat format = it.fragment().charFormat();
      if (!format.isImageFormat()) continue;
      const QUrl name(format.toImageFormat().name());
      document()->addResource(QTextDocument::ImageResource, name,
                              pasted.resource(QTextDocument::ImageResource, name));
    }
  }
  textCursor().insertFragment(QTextDocumentFragment(&pasted));
}

std::string RTFFromClipboard() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data || !data->hasFormat(QString::fromLatin1(kRTFMimeType))) return {};
  return data->data(QString::fromLatin1(kRTFMimeType)).toStdString();
}

void CopyRTFToClipboard(const std::string& rtf, const QString& plainText) {
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(kRTFMimeType), QByteArray::fromStdString(rtf));
  data->setText(plainText);
  // The clipboard takes ownership of the data, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(data);
}

}  // namespace halyard
