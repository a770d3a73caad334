// A read-only view of an RTF document that keeps the bytes it was given, and becomes an editor
// on request; RTF on the clipboard.
#pragma once

#include <QTextBrowser>
#include <string>
#include <string_view>

class QMimeData;

namespace halyard {

// The clipboard's RTF format.
inline constexpr const char* kRTFMimeType = "text/rtf";

class TRTFView : public QTextBrowser {
  Q_OBJECT

 public:
  explicit TRTFView(QWidget* parent = nullptr);

  // Shows `rtf`; a document our reader refuses shows as plain text. The bytes are kept.
  void SetRTF(std::string_view rtf);
  // The bytes given to SetRTF while the text is unchanged; once edited, the document as RTF.
  std::string RTF() const;
  // The refused document is shown as plain text.
  bool ShownAsPlainText() const { return FPlainText; }

  // Makes the view an editor (links stay links, but the text may be changed and pasted into).
  void EnableEditing();
  bool Editing() const { return !isReadOnly(); }

 protected:
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  std::string FOriginal;
  bool FPlainText = false;
};

// The plain text of RTF without any formatting: its text runs, for documents the reader refuses.
std::string RTFPlainText(std::string_view rtf);

// The clipboard's RTF, empty when it holds none; and RTF with its plain text put on it.
std::string RTFFromClipboard();
void CopyRTFToClipboard(const std::string& rtf, const QString& plainText);

}  // namespace halyard
