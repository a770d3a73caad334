// THL7Map, the map store: a library of message-structure templates, the template or grammar
// structure chosen for a message name, validation of a message's segments against it, and the
// location-path queries a message handler asks for every segment it reads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Component.h"
#include "core/StringList.h"
#include "hl7/structures/HL7MapRoot.h"

namespace halyard {

class THL7Translator;
class TRootNode;

// The program's template library (the resource "MESSAGEMAP"): 101 templates in the library
// format, for the AllTemplates of a map store.
std::string_view MessageMapResource();

class THL7Map : public TComponent {
 public:
  explicit THL7Map(TComponent* owner = nullptr);
  ~THL7Map() override;

  // The template library: "$$$" and a name start a template; its lines follow up to the next
  // "$$$" line; blank lines and lines starting with "#", "/" or ";" are comments.
  TStringList& AllTemplates() { return FAllTemplates; }
  void SetAllTemplates(const TStringList& templates) { FAllTemplates.Assign(templates); }
  const std::string& TemplateName() const { return FTemplateName; }
  // Selects the template or grammar structure for a message name ("" selects nothing).
  void SetTemplateName(const std::string& templateName);
  // The lines of the template loaded last (a view: writing raises).
  const TStringList& CurrentTemplate() const { return FCurrentTemplate; }
  void SetCurrentTemplate(const TStringList& lines);
  // Aliases between message names, one NAME=TEMPLATE line each.
  TStringList& TemplateMaps() { return FTemplateMaps; }
  void SetTemplateMaps(const TStringList& aliases) { FTemplateMaps.Assign(aliases); }
  // Whether the current name is served by a grammar structure; setting false forgets it.
  bool UseFullParser() const { return FUseFullParser; }
  void SetUseFullParser(bool useFullParser);
  // After ReadMessage with a grammar structure: the position of the first segment that did not
  // fit, or -1 when all fitted (and after a map validation).
  std::int32_t FullParserStoppedAt() const { return FFullParserStoppedAt; }

  // Selects `messageName` and validates the segment names of the translator's current message.
  void ReadMessage(const std::string& messageName, THL7Translator& translator);
  // As ReadMessage, an RDT segment standing for the text of its first column.
  void ReadRDTMessage(const std::string& messageName, THL7Translator& translator);

  std::int32_t HL7SegmentCount(const std::string& position);
  std::int32_t HL7SegmentCount(TStringList& location);
  std::int32_t HL7SegmentIndex(const std::string& position);
  std::int32_t HL7SegmentIndex(TStringList& location);
  // As the text forms, for a position the caller names by `key` (see THL7PositionKey):
  // `position()` makes its text when no answer is kept for the key.
  template <class MakePosition>
  std::int32_t HL7SegmentIndex(const THL7PositionKey& key, MakePosition&& position) {
    return FUseFullParser ? HL7SegmentIndex(position()) : FMap.HL7SegmentIndex(key, position);
  }
  template <class MakePosition>
  std::int32_t HL7SegmentCount(const THL7PositionKey& key, MakePosition&& position) {
    return FUseFullParser ? HL7SegmentCount(position()) : FMap.HL7SegmentCount(key, position);
  }

  TebMapRoot& MapRoot() { return FMap; }

 private:
  bool ChooseFullParser(const std::string& name);
  void LoadTemplate(const std::string& name);
  bool CopyTemplate(const std::string& name);
  void Validate(const std::string& messageName, const std::string* items, std::int32_t count);
  TRootNode& StructureInUse();

  TebMapRoot FMap;
  TStringList FAllTemplates;
  std::string FTemplateName;
  TStringList FCurrentTemplate;
  // The grammar structures built so far, by message name.
  std::vector<std::pair<std::string, std::unique_ptr<TRootNode>>> FFullParserList;
  TRootNode* FRootNode = nullptr;  // the structure in use
  TStringList FTemplateMaps;
  bool FUseFullParser = false;
  std::int32_t FFullParserStoppedAt = -1;
  std::vector<std::string> FItems;  // the items of the message being validated, when copied
  TStringList FGrammarItems;        // the same for a grammar structure, its room kept
};

}  // namespace halyard
