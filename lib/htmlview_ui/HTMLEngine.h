// One HTML document in the engine: gated, parsed, laid out for a width, recorded into a display
// list, and asked where its words, links, panels and form controls are. The engine reads no file
// and no network: images come only from the host's provider, links are reported, never followed.
#pragma once

#include <QByteArray>
#include <QString>
#include <QRect>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "htmlview_ui/HTMLDisplayList.h"

namespace halyard {

inline constexpr int kHTMLMinLayoutWidth = 16;
inline constexpr int kHTMLMaxLayoutWidth = 20000;
inline constexpr std::int64_t kHTMLMaxImagePixels = 40'000'000;

enum class THTMLMedia { Screen, Print };

// A word (or the blank between words) where the layout put it, in document order.
struct THTMLWordBox {
  QRect Box;
  std::string Text;
  bool Blank = false;
};

struct THTMLLinkBox {
  QRect Box;
  std::string Href;
  std::string Target;
};

// What the page cutter needs of a layout: a box that must not be cut (its border box, top to
// bottom in document pixels), or a forced break before or after a box.
struct THTMLBreakBox {
  enum class TKind : std::uint8_t { Word, Image, Float, Cell, AvoidInside, Before, After };
  TKind Kind = TKind::Word;
  int Top = 0;
  int Bottom = 0;
};

// A `panel` element: the host puts a widget of its kind in its box.
struct THTMLPanelBox {
  QRect Box;
  std::string Name;
  std::string Src;
  std::string Width;
  std::string Height;
};

// A form control: `input` (checkbox, radio, text, submit, hidden) or `select`, with the state the
// document gave it; the host keeps the state from then on.
struct THTMLFormControl {
  enum class TType { CheckBox, Radio, Text, Submit, Hidden, Select };
  TType Type = TType::Text;
  QRect Box;
  int Form = -1;  // index into the document's forms, -1 outside any form
  std::string Name;
  std::string Value;
  bool Checked = false;
  std::vector<std::string> OptionTexts;  // a select's options
  std::vector<std::string> OptionValues;
  int Selected = 0;
};

struct THTMLForm {
  std::string Action;
  std::string Target;
  std::string EncType;
  std::string Method;
};

class THTMLEngineDocument {
 public:
  // The bytes of an image by its name, or nothing while the host does not have it (yet).
  using TImageProvider = std::function<std::optional<QByteArray>(const std::string& name)>;

  explicit THTMLEngineDocument(THTMLMedia media = THTMLMedia::Screen);
  ~THTMLEngineDocument();
  THTMLEngineDocument(const THTMLEngineDocument&) = delete;
  THTMLEngineDocument& operator=(const THTMLEngineDocument&) = delete;

  void SetImageProvider(TImageProvider provider);
  // With `kept`, an "hl7://" image reaches the provider as "hl7://" and its decoded name, so a
  // host can tell server images from its own; without, as the decoded name alone. For documents
  // loaded from then on.
  void SetServerImagePrefixKept(bool kept);
  // The family of text without a font of its own (empty: Liberation Serif), for documents
  // loaded from then on; a family that is not installed falls back the same way.
  void SetDefaultFontFamily(std::string family);
  // Parses `html` through the gate; a refused document becomes its refusal page.
  void Load(std::string_view html);
  // Lays the document out for `width` pixels (clamped to 16–20,000) and finds its boxes.
  void Layout(int width);
  // Records the display list of the current layout.
  void Record();
  // An image the host has now: true when it was asked for and the document was laid out again.
  bool ImageArrived(const std::string& name, const QByteArray& bytes);

  int LayoutWidth() const;
  int Width() const;  // of the content, at least the layout width
  int Height() const;
  std::string Title() const;
  const std::string& Refusal() const;
  const THTMLDisplayList& DisplayList() const;
  const std::vector<THTMLWordBox>& Words() const;
  const std::vector<THTMLLinkBox>& Links() const;
  const std::vector<THTMLPanelBox>& Panels() const;
  const std::vector<THTMLFormControl>& Controls() const;
  const std::vector<THTMLForm>& Forms() const;
  // The link under a document point, empty when none.
  std::string LinkAt(QPoint point) const;
  // The document as the gate wrote it (what the engine parsed), and its body's content.
  const std::string& GatedHTML() const;
  std::string GatedBodyHTML() const;
  // How many elements named `tag` (lower case) the parsed tree holds.
  std::size_t CountElements(std::string_view tag) const;
  // The boxes of the current layout that decide where pages may be cut, in document order.
  std::vector<THTMLBreakBox> BreakBoxes() const;
  // The names the document asked its provider for, in order, each once.
  const std::vector<std::string>& RequestedImages() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

// The text of words `first` to `last` (inclusive, any order) as lines: a word below the one
// before it starts a new line.
// The family the engine draws a CSS font-family list in: the common faces and the generic names
// map to the Liberation faces, other installed names stay, anything else is Liberation Serif.
QString HTMLEngineFontFamily(std::string_view faceNames);

std::string HTMLWordsText(const std::vector<THTMLWordBox>& words, std::size_t first,
                          std::size_t last);

}  // namespace halyard
