// The clipboard as the tray form sees it: a snapshot of its document (text or RTF) taken once per
// change, so that the one-second tick does not read the clipboard again.
#pragma once

#include <QObject>

#include <cstdint>
#include <string>

#include "shell_ui/TrayFormPresenter.h"

class QMimeData;

namespace halyard {

// The MIME types that hold a document: the RTF kinds, then plain text.
inline constexpr const char* kClipboardRTFTypes[] = {"text/rtf", "text/richtext",
                                                     "application/rtf"};
inline constexpr const char* kClipboardTextType = "text/plain";

// The snapshot of a document's text: lower-cased, and the SHA-256 of its UTF-8 bytes.
TClipboardSnapshot MakeClipboardSnapshot(bool hasDocument, const std::string& text);

// The text of the clipboard's document: its plain text when it has one, else the plain text of
// its RTF as the RTF layer reads it. RTF larger than `maximumRTFSize` bytes is not a document
// (`tooLarge` set, with its size). Text is read as UTF-8 with invalid sequences replaced.
struct TClipboardDocument {
  bool HasDocument = false;
  bool TooLarge = false;
  std::int64_t RTFSize = 0;
  std::string Text;
  // The RTF as copied (empty when there is none).
  std::string RTF;
};
TClipboardDocument ReadClipboardDocument(const QMimeData* data, std::int64_t maximumRTFSize);

// Keeps the snapshot of the system clipboard, renewed when the clipboard changes.
class TClipboardWatcher : public QObject {
  Q_OBJECT
 public:
  explicit TClipboardWatcher(std::int64_t maximumRTFSize, QObject* parent = nullptr);
  const TClipboardSnapshot& Snapshot() const { return FSnapshot; }
  // Reads the clipboard again now.
  void Refresh();

 private:
  std::int64_t FMaximumRTFSize;
  TClipboardSnapshot FSnapshot;
  // A too-large RTF is logged once per size.
  std::int64_t FLoggedTooLargeSize = -1;
};

}  // namespace halyard
