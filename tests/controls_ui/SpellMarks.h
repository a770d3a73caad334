// What live spelling marked in a document: the marked words in order, a repeated word as
// "R:<word>".
#pragma once

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <string>
#include <vector>

#include "controls_ui/SpellHighlighter.h"

namespace halyard {

inline std::vector<std::string> SpellMarks(QTextDocument* document) {
  std::vector<std::string> marks;
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
      if (range.format.underlineStyle() != QTextCharFormat::SpellCheckUnderline) continue;
      const bool repeated =
          range.format.underlineColor() == TSpellHighlighter::RepeatedFormat().underlineColor();
      marks.push_back((repeated ? "R:" : "") +
                      block.text().mid(range.start, range.length).toStdString());
    }
  return marks;
}

}  // namespace halyard
