// QClipboard and dropped QMimeData as the editing model's data source: rich text under its MIME
// names, UTF-8 text and 8-bit text. Data is only read, never opened by association or run; the
// X11 selection is not used.
#pragma once

#include <QPointer>

#include "core/ebInterfaceBase.h"
#include "editing/DataSourceIntf.h"

class QMimeData;

namespace halyard {

// "Rich Text Format" is offered as one of these.
inline constexpr const char* kRichTextMimeTypes[] = {"text/rtf", "text/richtext",
                                                     "application/rtf"};
// CF_UNICODETEXT and CF_TEXT.
inline constexpr const char* kUnicodeTextMimeType = "text/plain;charset=utf-8";
inline constexpr const char* kPlainTextMimeType = "text/plain";

class TQtMimeDataSource : public TebInterfacedObject, public virtual IDataSource {
 public:
  // The application's clipboard (read when asked, emptied by Clear).
  TQtMimeDataSource();
  // Dropped data, which the caller keeps alive while the source is used; Clear does nothing.
  explicit TQtMimeDataSource(const QMimeData* dropped);

  bool HasFormat(TClipboardFormat format) override;
  bool GetData(TClipboardFormat format, std::string& bytes) override;
  void Clear() override;

 private:
  const QMimeData* Data() const;
  // The MIME type of `format` that the data offers, or "".
  QString OfferedType(TClipboardFormat format) const;

  bool FClipboard = false;
  QPointer<const QMimeData> FDropped;
};

// Installs the application's clipboard as the editing model's (RegisterEditingUI calls it).
void RegisterEditingUI();

}  // namespace halyard
