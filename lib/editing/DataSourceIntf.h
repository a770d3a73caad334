// Data handed to the program by the clipboard or by a drop, as the editing model's import reads
// it: by format, as bytes or as text. The Qt library installs the clipboard; tests install
// fakes. The data is only read, never opened or run.
#pragma once

#include <string>

#include "core/ebInterface.h"

namespace halyard {

// The formats the import asks for, in the order it tries them.
enum class TClipboardFormat {
  // "Rich Text Format": bytes in the system code page.
  cfRichText,
  // CF_UNICODETEXT: UTF-16 text (read as UTF-8 text here).
  cfUnicodeText,
  // CF_TEXT: 8-bit text in the system code page.
  cfText,
};

inline constexpr const char* kRichTextFormatName = "Rich Text Format";
inline constexpr const char* kUseBinaryDataForRTF =
    "Consider using IDataObject_GetBinaryData instead";
inline constexpr const char* kNoCompatibleFormats = "IDataObject contains no compatible formats";
inline constexpr const char* kNoClipboardDataInFormat =
    "No Data on Clipboard in acceptable format";

class IDataSource : public virtual IInterface {
 public:
  virtual bool HasFormat(TClipboardFormat format) = 0;
  // The format's bytes as they were given; false when the source has none.
  virtual bool GetData(TClipboardFormat format, std::string& bytes) = 0;
  // Empties the source (the clipboard); a drop ignores it.
  virtual void Clear() = 0;
};

// The whole data of `format`.
bool IDataObject_GetBinaryData(IDataSource& source, TClipboardFormat format, std::string& bytes);
// The data of `format` as UTF-8 text: UTF-8 text up to its first zero (invalid sequences become
// replacement characters), 8-bit text converted from the system code page. Raises
// "Consider using IDataObject_GetBinaryData instead" for rich text.
bool IDataObject_GetTextData(IDataSource& source, TClipboardFormat format, std::string& text);

// The clipboard's data source, made for each use. Null restores none (no clipboard).
using TClipboardSourceFactory = TRef<IDataSource> (*)();
void SetClipboardDataSource(TClipboardSourceFactory factory);
TRef<IDataSource> ClipboardDataSource();

}  // namespace halyard
