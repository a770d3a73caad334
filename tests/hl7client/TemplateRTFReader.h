// Reads a report template's RTF back through the RTF layer's tokenizer and group state: its
// merge fields (name and caption), its body text and whether its braces balance.
#pragma once

#include <string>
#include <vector>

#include "rtf/RTFGroupState.h"
#include "rtf/RTFTokenizer.h"

namespace halyard {

// Walks the RTF tokens once and sorts text by the destination of its group into field instruction,
// field result or body. Each closing field group turns the collected instruction and result into
// one entry.
struct TReadTemplateField {
  std::string Name;
  std::string Caption;
  bool operator==(const TReadTemplateField&) const = default;
};

struct TReadTemplate {
  std::vector<TReadTemplateField> Fields;
  // The body's own text (no field captions), "\n" for each paragraph end.
  std::string Body;
  bool Balanced = true;
  std::vector<std::string> FieldNames() const {
    std::vector<std::string> names;
    for (const auto& field : Fields) names.push_back(field.Name);
    return names;
  }
};

inline TReadTemplate ReadTemplateRTF(const std::string& rtf) {
  TReadTemplate read;
  TRTFTokenizer tokenizer(rtf);
  TRTFGroupState state;
  TRTFToken token;
  std::string instruction;
  std::string result;
  int depth = 0;
  // Text in any other destination is taken too, but dropped.
  auto takeText = [&]() {
    const std::string text = state.TakeText();
    const std::string_view destination = state.Destination();
    if (destination == "fldinst") instruction += text;
    else if (destination == "fldrslt") result += text;
    else if (destination.empty()) read.Body += text;
  };
  while (tokenizer.Next(token)) {
    // Pending text belongs to the group still current, so it is taken before Feed moves the state
    // on.
    if (token.Kind == TRTFTokenKind::GroupOpen || token.Kind == TRTFTokenKind::GroupClose ||
        token.IsWord("par"))
      takeText();
    if (token.Kind == TRTFTokenKind::GroupOpen) ++depth;
    if (token.Kind == TRTFTokenKind::GroupClose) {
      // Caught at once, since "}{" would end with depth back at 0.
      if (--depth < 0) read.Balanced = false;
      if (state.Destination() == "field") {
        const std::string prefix = "MERGEFIELD ";
        const std::string suffix = " \\* MERGEFORMAT";
        // "MERGEFIELD Surname \* MERGEFORMAT" yields "Surname"; an instruction of another shape is
        // kept whole.
        std::string name = instruction;
        if (name.starts_with(prefix) && name.ends_with(suffix))
          name = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        std::string caption = result;
        // The UTF-8 bytes of « and », two each.
        const std::string open = "\xC2\xAB", close = "\xC2\xBB";
        if (caption.starts_with(open) && caption.ends_with(close))
          caption = caption.substr(open.size(), caption.size() - open.size() - close.size());
        read.Fields.push_back({name, caption});
        // Without clearing, the next field would append to this one's text.
        instruction.clear();
        result.clear();
      }
    }
    state.Feed(token);
    if (token.IsWord("par") && state.Destination().empty()) read.Body += "\n";
  }
  // Picks up text after the last brace or paragraph end.
  takeText();
  if (depth != 0 || state.SurplusCloses() != 0) read.Balanced = false;
  return read;
}

}  // namespace halyard
