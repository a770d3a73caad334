// The clipboard snapshot of the tray form.
#include "shell_ui/ClipboardWatcher.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextDocument>

#include <openssl/evp.h>

#include "core/StrCase.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "rtf_ui/RTFToTextDocument.h"
#include "ui/PlainText.h"

namespace halyard {
namespace {

// UTF-8 with invalid sequences replaced by U+FFFD.
std::string ValidUTF8(const QByteArray& bytes) {
  return QString::fromUtf8(bytes).toStdString();
}

// Lower-case hexadecimal SHA-256 of the bytes, by OpenSSL: a megabyte in about a millisecond,
// where Qt's own digest takes over ten on the main thread. Qt's stands in should OpenSSL fail (it
// fails only without memory), so that the digest is always the same.
std::string ClipboardTextSHA256(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  QByteArray bytes;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) == 1) {
    bytes = QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(length));
  } else {
    bytes = QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256);
  }
  return bytes.toHex().toStdString();
}

}  // namespace

TClipboardSnapshot MakeClipboardSnapshot(bool hasDocument, const std::string& text) {
  TClipboardSnapshot snapshot;
  snapshot.HasDocument = hasDocument;
  if (text.empty()) return snapshot;
  snapshot.LowerText = LowerCase(text);
  snapshot.Digest = ClipboardTextSHA256(text);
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
    TEmbeddedOnlyTextDocument reader;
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
