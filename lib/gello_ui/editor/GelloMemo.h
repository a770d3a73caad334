// The development environment's GELLO editor: a plain-text editor with a gutter (line numbers,
// breakpoint and executable-line marks, the execution-line marker), GELLO or Pascal colouring,
// compiler messages marked in the text, and find and replace.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QPlainTextEdit>

#include "gello_ui/editor/GelloSyntax.h"

class QSyntaxHighlighter;

namespace halyard {

// Image indexes of the gutter's marks.
inline constexpr int kGutterBreakPointImage = 0;
inline constexpr int kGutterExecutableImage = 9;
inline constexpr int kGutterLineMarkerImage = 10;

// Texts of the find and replace commands ('%s' is the searched text).
inline constexpr const char* kSearchNotFound = "Search string '%s' not found.";
inline constexpr const char* kReplaceConfirm = "Replace this occurence of '%s'?";

// One gutter object: a mark on an editor line (0-based). Object 0 of every editor is the
// execution-line marker.
struct TGelloGutterObject {
  int Line = 0;
  int ImageIndex = 0;
};

enum class TGelloMessageKind { Error, Warning, Hint };

// A compiler message's place in the text: editor line (0-based), character offset in the line and
// length (0: to the end of the line).
struct TGelloMessageMark {
  int Line = 0;
  int Offset = 0;
  int Length = 0;
  TGelloMessageKind Kind = TGelloMessageKind::Error;
};

struct TGelloSearchOptions {
  bool CaseSensitive = false;
  bool WholeWord = false;
  bool Backward = false;
};

// Answer of a replace confirmation.
enum class TGelloReplaceAnswer { Yes, No, All, Cancel };

class TGelloMemo : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TGelloMemo(QWidget* parent = nullptr);
  ~TGelloMemo() override;

  // Colouring; GELLO unless set.
  TGelloSyntax Syntax() const { return FSyntax; }
  void SetSyntax(TGelloSyntax syntax);
  QSyntaxHighlighter* Highlighter() const { return FHighlighter; }

  // Gutter objects; index 0 is the execution-line marker and is never removed.
  int GutterObjectCount() const { return static_cast<int>(FGutterObjects.size()); }
  const TGelloGutterObject& GutterObject(int index) const;
  // The first object from index 1 on with that line and image, or -1.
  int FindGutterObject(int line, int imageIndex) const;
  void AddGutterObject(int line, int imageIndex);
  // Index 0 (the marker) and indexes outside the list are ignored.
  void DeleteGutterObject(int index);
  // Deletes every object after the marker, the last first.
  void ClearGutterObjects();
  // Puts the execution-line marker on `line`; -1 hides it.
  void SetLineMarker(int line);
  int LineMarker() const { return FLineMarkerVisible ? FGutterObjects[0].Line : -1; }

  // Compiler messages shown as marked ranges; marks on lines past the end are left out.
  void SetMessageMarks(const std::vector<TGelloMessageMark>& marks);
  const std::vector<TGelloMessageMark>& MessageMarks() const { return FMessageMarks; }
  void ClearMessageMarks();

  // Caret to `line` (0-based) and `column`, clamped into the text.
  void GotoLine(int line, int column);
  int CaretLine() const;

  // Finds the next occurrence from the caret (or the previous one) and selects it.
  bool FindNext(const QString& text, const TGelloSearchOptions& options);
  // Replaces occurrences from the caret on, asking `confirm` for each unless it is empty or the
  // answer was All; answers the number replaced.
  int Replace(const QString& text, const QString& with, const TGelloSearchOptions& options,
              bool all, const std::function<TGelloReplaceAnswer(const QString&)>& confirm);

  // The editor's whole text as UTF-8.
  std::string Text() const;
  void SetText(const std::string& text);

  QWidget* Gutter() const { return FGutter; }
  int GutterWidth() const;
  // The editor line at a gutter's y position, or -1 below the last line.
  int LineAtY(int y) const;

 signals:
  // A click in the gutter on `line` (0-based).
  void gutterClicked(int line);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class TGelloGutter;
  void PaintGutter(QPaintEvent* event);
  void UpdateGutterWidth();
  void UpdateGutter(const QRect& rect, int dy);
  void ApplyExtraSelections();

  QWidget* FGutter = nullptr;
  QSyntaxHighlighter* FHighlighter = nullptr;
  TGelloSyntax FSyntax = TGelloSyntax::Gello;
  std::vector<TGelloGutterObject> FGutterObjects;
  bool FLineMarkerVisible = false;
  std::vector<TGelloMessageMark> FMessageMarks;
};

}  // namespace halyard
