// The map store: choosing a template or grammar structure for a message name, validating a
// message against it, and answering location paths from whichever engine serves the name.
#include "hl7/structures/HL7Map.h"

#include <typeinfo>

#include "collections/LocationPath.h"
#include "collections/StructureGrammar.h"
#include "collections/StructureText.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebInterface.h"
#include "core/ebLogIntf.h"
#include "hl7/structures/HL7CustomHandlerIntf.h"
#include "hl7/structures/HL7BuiltinStructures.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/HL7RDTIntf.h"
#include "hl7/types/HL7TypesBase.h"

namespace halyard {

namespace {

constexpr std::string_view kHeader = "$$$";
const char* const kOruV21 = "ORU__v2.1";
const char* const kOruV21Short = "ORU_v2.1";
const char* const kReferral = "REF_I12";
const char* const kStoppedWarning =
    "Message %s fits structure %s only up to segment %s at index %d; the segments from there on "
    "cannot be addressed";

bool IsCommentLine(std::string_view line) {
  std::string trimmed = TrimLeft(line);
  return trimmed.empty() || trimmed[0] == '#' || trimmed[0] == '/' || trimmed[0] == ';';
}

}  // namespace

THL7Map::THL7Map(TComponent* owner) : TComponent(owner) {}

THL7Map::~THL7Map() = default;

void THL7Map::SetCurrentTemplate(const TStringList&) {
  throw EHL7MapException("Can not set them via this - only view them");
}

void THL7Map::SetUseFullParser(bool useFullParser) {
  FUseFullParser = useFullParser;
  if (!useFullParser) FRootNode = nullptr;
}

void THL7Map::SetTemplateName(const std::string& templateName) {
  // The same map name again (as every ReadMessage of one message type selects it): the cached
  // map is still the current one, so there is nothing to choose.
  if (!FUseFullParser && !templateName.empty() && templateName == FTemplateName &&
      FMap.MapRoot() && FMap.MapinCache() && FMap.MessageName() == templateName)
    return;
  SetUseFullParser(false);
  if (templateName.empty()) {
    FTemplateName.clear();
    FCurrentTemplate.Clear();
    return;
  }
  FUseFullParser = ChooseFullParser(templateName);
  if (!FUseFullParser) {
    if (!FMap.MessageinCache(templateName)) {
      LoadTemplate(templateName);
      FMap.WriteMap(templateName, FCurrentTemplate, true);
    }
    FMap.SetMessageName(templateName);
  }
  FTemplateName = templateName;
}

bool THL7Map::ChooseFullParser(const std::string& name) {
  for (auto& [builtName, structure] : FFullParserList) {
    if (SameText(builtName, name)) {
      FRootNode = structure.get();
      return true;
    }
  }
  std::unique_ptr<TRootNode> structure;
  if (SameText(name, kOruV21) || SameText(name, kOruV21Short)) {
    LoadTemplate(name);
    std::string text;
    for (const std::string& line : FCurrentTemplate) text += line + "\n";
    structure = ParseStructureText(text, SameText(name, kOruV21) ? "ORU_" : "ORU");
  } else if (std::string_view(name).starts_with(kReferral)) {
    structure = BuildREFStructure();
  } else {
    return false;
  }
  FRootNode = structure.get();
  FFullParserList.emplace_back(name, std::move(structure));
  return true;
}

bool THL7Map::CopyTemplate(const std::string& name) {
  std::string header = std::string(kHeader) + name;
  int count = FAllTemplates.Count();
  for (int i = 0; i < count; ++i) {
    if (!SameText(FAllTemplates.Get(i), header)) continue;
    FCurrentTemplate.Clear();
    for (int line = i + 1; line < count; ++line) {
      const std::string& text = FAllTemplates.Get(line);
      if (std::string_view(text).starts_with(kHeader)) break;
      if (!IsCommentLine(text)) FCurrentTemplate.Add(text);
    }
    return true;
  }
  return false;
}

void THL7Map::LoadTemplate(const std::string& name) {
  // Tried in order: the name itself, the name without its version ("_v..."), the message type
  // alone (up to and with the last "_"), then the aliases of the first two.
  std::string typeAndTrigger = name.substr(0, name.find("_v"));
  std::size_t lastUnderscore = typeAndTrigger.rfind('_');
  std::string typeOnly = lastUnderscore == std::string::npos
                             ? typeAndTrigger
                             : typeAndTrigger.substr(0, lastUnderscore + 1);
  std::vector<std::string> candidates{name, typeAndTrigger, typeOnly};
  for (const std::string& aliased : {name, typeAndTrigger}) {
    int alias = FTemplateMaps.IndexOfName(aliased);
    if (alias >= 0) candidates.push_back(FTemplateMaps.ValueFromIndex(alias));
  }
  for (const std::string& candidate : candidates)
    if (CopyTemplate(candidate)) return;

  if (Registrar().HaveObject(kCustomhandlerListName, "ANY")) {
    TRef<ICustomhandlerList> handlers =
        Supports<ICustomhandlerList>(Registrar().CreateObject(kCustomhandlerListName, "ANY", true));
    std::size_t underscore = name.find('_');
    std::string messageType = name.substr(0, underscore);
    std::string triggerEvent = underscore == std::string::npos ? "" : name.substr(underscore + 1);
    TRef<ICustomHandler> handler;
    if (handlers && handlers->HaveHandlerForMessage(messageType, triggerEvent, handler) && handler) {
      FCurrentTemplate.Clear();
      FCurrentTemplate.SetCommaText(handler->Map());
      return;
    }
  }
  throw EHL7MapException("No Message map defined for \"%s\"", {name});
}

void THL7Map::ReadMessage(const std::string& messageName, THL7Translator& translator) {
  FFullParserStoppedAt = -1;
  SetTemplateName(messageName);
  FMap.ClearData();
  // The message translator hands over its list of names at once; another translator (or one
  // that answers GetSegmentName its own way) is asked name by name.
  if (typeid(translator) == typeid(THL7MsgTranslator)) {
    std::int32_t count = 0;
    const std::string* names = static_cast<THL7MsgTranslator&>(translator).SegmentNames(count);
    Validate(messageName, names, count);
    return;
  }
  FItems.clear();
  std::int32_t count = translator.Count();
  for (std::int32_t i = 0; i < count; ++i) FItems.push_back(translator.GetSegmentName(i));
  Validate(messageName, FItems.data(), static_cast<std::int32_t>(FItems.size()));
}

void THL7Map::ReadRDTMessage(const std::string& messageName, THL7Translator& translator) {
  FFullParserStoppedAt = -1;
  SetTemplateName(messageName);
  FMap.ClearData();
  FItems.clear();
  std::int32_t count = translator.Count();
  for (std::int32_t i = 0; i < count; ++i) {
    std::string name = translator.GetSegmentName(i);
    if (name == "RDT") {
      TRef<IRDT> row = Supports<IRDT>(translator.GetSegment(i));
      if (row) name = row->GetField_Value(0);
    }
    FItems.push_back(std::move(name));
  }
  Validate(messageName, FItems.data(), static_cast<std::int32_t>(FItems.size()));
}

TRootNode& THL7Map::StructureInUse() {
  if (!FRootNode) throw EAssertionFailed("RootNode is nil");
  return *FRootNode;
}

void THL7Map::Validate(const std::string& messageName, const std::string* items,
                       std::int32_t count) {
  if (!FUseFullParser) {
    FMap.ParseList(items, static_cast<std::size_t>(count));
    return;
  }
  TRootNode& structure = StructureInUse();
  TStringList& list = FGrammarItems;
  list.Clear();
  for (std::int32_t i = 0; i < count; ++i) list.Add(items[i]);
  int stoppedAt = 0;
  structure.ParseList(list, stoppedAt, "", 0);
  if (stoppedAt >= list.Count()) return;
  // Peers send such messages, so they are kept; the handler can tell the user from
  // FullParserStoppedAt, and the log names the place.
  FFullParserStoppedAt = stoppedAt;
  if (TRef<IebLog> log = FrameworkLog())
    log->SendFmtMsg(llInfo, mtWarning, kStoppedWarning,
                    {messageName, structure.ItemName(), items[static_cast<std::size_t>(stoppedAt)],
                     stoppedAt});
}

std::int32_t THL7Map::HL7SegmentCount(const std::string& position) {
  if (!FUseFullParser) return FMap.HL7SegmentCount(position);
  TStringList location;
  SplitLocationPath(position, location);
  return HL7SegmentCount(location);
}

std::int32_t THL7Map::HL7SegmentCount(TStringList& location) {
  if (!FUseFullParser) return FMap.HL7SegmentCount(location);
  return StructureInUse().HL7SegmentCount(location);
}

std::int32_t THL7Map::HL7SegmentIndex(const std::string& position) {
  if (!FUseFullParser) return FMap.HL7SegmentIndex(position);
  TStringList location;
  SplitLocationPath(position, location);
  return HL7SegmentIndex(location);
}

std::int32_t THL7Map::HL7SegmentIndex(TStringList& location) {
  if (!FUseFullParser) return FMap.HL7SegmentIndex(location);
  return StructureInUse().HL7SegmentIndex(location);
}

}  // namespace halyard
