/*
 * Presents either the system clipboard or a dropped QMimeData as a data source, with FClipboard
 * telling which. HasFormat and GetData both go through OfferedType, which turns a format into a
 * MIME type the data really offers. The clipboard is looked up anew on each call, so a source
 * follows later changes to it.
 */
#include "editing_ui/QtMimeDataSource.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace halyard {

namespace {

TRef<IDataSource> MakeClipboardSource() {
  // Qt's clipboard needs an application object; without one the model is told there is no
  // clipboard.
  if (!QGuiApplication::instance()) return nullptr;
  return MakeRef<TQtMimeDataSource>();
}

}  // namespace

TQtMimeDataSource::TQtMimeDataSource() : FClipboard(true) {}

TQtMimeDataSource::TQtMimeDataSource(const QMimeData* dropped) : FDropped(dropped) {}

const QMimeData* TQtMimeDataSource::Data() const {
  // The QPointer turns null if the dropped data is destroyed, and the source then offers no
  // format.
  if (!FClipboard) return FDropped.data();
  QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
}

QString TQtMimeDataSource::OfferedType(TClipboardFormat format) const {
  const QMimeData* data = Data();
  if (!data) return {};
  switch (format) {
    case TClipboardFormat::cfRichText:
      // The first name in the list that the data offers wins.
      for (const char* type : kRichTextMimeTypes)
        if (data->hasFormat(QString::fromLatin1(type))) return QString::fromLatin1(type);
      return {};
    case TClipboardFormat::cfUnicodeText:
      if (data->hasFormat(QString::fromLatin1(kUnicodeTextMimeType)))
        return QString::fromLatin1(kUnicodeTextMimeType);
      return {};
    case TClipboardFormat::cfText:
      if (data->hasFormat(QString::fromLatin1(kPlainTextMimeType)))
        return QString::fromLatin1(kPlainTextMimeType);
      return {};
  }
  return {};
}

bool TQtMimeDataSource::HasFormat(TClipboardFormat format) {
  return !OfferedType(format).isEmpty();
}

bool TQtMimeDataSource::GetData(TClipboardFormat format, std::string& bytes) {
  const QString type = OfferedType(format);
  if (type.isEmpty()) return false;
  // Data() can be used directly because a non-empty type means that it has just given an object.
  const QByteArray data = Data()->data(type);
  bytes.assign(data.constData(), static_cast<std::size_t>(data.size()));
  return true;
}

void TQtMimeDataSource::Clear() {
  if (!FClipboard) return;
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->clear(QClipboard::Clipboard);
}

void RegisterEditingUI() {
  SetClipboardDataSource(&MakeClipboardSource);
}

}  // namespace halyard
