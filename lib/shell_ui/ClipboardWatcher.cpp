// The clipboard snapshot of the tray form.
#include "shell_ui/ClipboardWatcher.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextDocument>

#include "core/StrCase.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "rtf_ui/RTFToTextDocument.h"

namespace halyard {
namespace {

// UTF-8 with invalid sequences replaced by U+FFFD.
std::string ValidUTF8(const QByteArray& bytes) {
  return QString::fromUtf8(bytes).toStdString();
}

}  // namespace

TClipboardSnapshot MakeClipboardSnapshot(bool hasDocument, const std::string& text) {
  TClipboardSnapshot snapshot;
  snapshot.HasDocument = hasDocument;
  if (text.empty()) return snapshot;
  snapshot.LowerText = LowerCase(text);
  snapshot.Digest =
      QCryptographicHash::hash(QByteArray::fromRawData(text.data(), static_cast<int>(text.size())),
                               QCryptographicHash::Sha256)
          .toHex()
          .toStdString();
  return snapshot;
}

TClipboardDocument ReadClipboardDocument(const QMimeData* data, std::int64_t maximumRTFSize) {
  TClipboardDocument document;
  if (!data) return document;
  QByteArray rtf;
  for (const char* type : kClipboardRTFTypes) {
    if (data->hasFormat(QString::fromLatin1(type))) {
      rtf = data->data(QString::fromLatin1(type));
      break;
    }
  }
  if (!rtf.isEmpty() && rtf.size() > maximumRTFSize) {
    document.TooLarge = true;
    document.RTFSize = rtf.size();
    return document;
  }
  document.RTF = rtf.toStdString();
  const bool hasText = data->hasFormat(QString::fromLatin1(kClipboardTextType)) || data->hasText();
  document.HasDocument = hasText || !rtf.isEmpty();
  if (hasText) {
    document.Text = ValidUTF8(data->text().toUtf8());
  } else if (!rtf.isEmpty()) {
    QTextDocument reader;
    RTFToTextDocument(document.RTF, reader);
    document.Text = reader.toPlainText().toStdString();
  }
  return document;
}

TClipboardWatcher::TClipboardWatcher(std::int64_t maximumRTFSize, QObject* parent)
    : QObject(parent), FMaximumRTFSize(maximumRTFSize) {
  if (QClipboard* clipboard = QGuiApplication::clipboard())
    connect(clipboard, &QClipboard::dataChanged, this, &TClipboardWatcher::Refresh);
  Refresh();
}

void TClipboardWatcher::Refresh() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  const TClipboardDocument document =
      ReadClipboardDocument(clipboard ? clipboard->mimeData() : nullptr, FMaximumRTFSize);
  if (document.TooLarge && document.RTFSize != FLoggedTooLargeSize) {
    FLoggedTooLargeSize = document.RTFSize;
    if (TRef<IebLog> log = Framework()->Log())
      log->SendString(llInfo, "Clipboard RTF too large to offer", "%d bytes",
                      {static_cast<int>(document.RTFSize)});
  }
  FSnapshot = MakeClipboardSnapshot(document.HasDocument, document.Text);
}

}  // namespace halyard
