// The form-field processor and the form classifier.
#include "capture/UEMFFormFieldProcessor.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "capture/UEMFProcessor.h"
#include "capture/UFormFieldRegex.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/ebLogIntf.h"

namespace halyard {

namespace {

// A page can put its pieces of one line any distance apart; the spaces standing for a gap stay
// bounded as the text extraction bounds them.
constexpr std::int64_t kMaxGapSpaces = 4096;

const char* const kFormLineBreak = "\r\n";

std::string JoinedTexts(const TImageTextList& list, const std::string& separator) {
  std::string text;
  for (const TImageText& piece : list) text += piece.Text() + separator;
  return text;
}

TRect UnionOfRects(const TImageTextList& lines) {
  TRect united = lines.front().Rect();
  for (const TImageText& line : lines) {
    united.Left = std::min(united.Left, line.Rect().Left);
    united.Top = std::min(united.Top, line.Rect().Top);
    united.Right = std::max(united.Right, line.Rect().Right);
    united.Bottom = std::max(united.Bottom, line.Rect().Bottom);
  }
  return united;
}

// The first match of `regex` in `text` with every match in it replaced; false when there is no
// match (a limit reached is noted with the definition and counts as none).
bool ReplaceInFirstMatch(const TFormFieldRegex& regex, const std::string& text,
                         const std::string& replacement, const TFormFieldsDefinition& defs,
                         std::string& result) {
  std::size_t start = 0;
  std::size_t end = 0;
  TFormRegexResult found = regex.Find(text, start, end);
  if (found == TFormRegexResult::Match)
    found =
        regex.ReplaceAll(std::string_view(text).substr(start, end - start), replacement, result);
  if (found == TFormRegexResult::LimitReached) defs.NoteMatchLimit(regex.Pattern());
  return found == TFormRegexResult::Match;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TEMFFormProcessorBase

TEMFFormProcessorBase::TEMFFormProcessorBase()
    : FOwnedDefs(std::make_unique<TFormFieldsDefinition>()), FFormFieldDefs(FOwnedDefs.get()) {}

TEMFFormProcessorBase::~TEMFFormProcessorBase() = default;

void TEMFFormProcessorBase::SetFormFieldDefs(TFormFieldsDefinition& defs) {
  if (&defs == FFormFieldDefs) return;
  FFormFieldDefs = &defs;
  FOwnedDefs.reset();
}

void TEMFFormProcessorBase::SetFormFieldDefs(std::unique_ptr<TFormFieldsDefinition> defs) {
  if (!defs) defs = std::make_unique<TFormFieldsDefinition>();
  FFormFieldDefs = defs.get();
  FOwnedDefs = std::move(defs);
}

void TEMFFormProcessorBase::RunEMFPass(ICapturedPageText& page, const TRect& rect,
                                       const TCapturedTextHandler& handler) {
  bool ended = false;
  page.Process(rect, [&](const TCapturedTextPiece& piece) {
    if (ended) return;
    try {
      handler(piece);
    } catch (const Exception& e) {
      ended = true;
      if (TRef<IebLog> log = FrameworkLog())
        log->SendException(e, "TEMFFormProcessorBase.RunEMFPass", false);
    }
  });
}

// ---------------------------------------------------------------------------------------------
// TEMFFormFieldProcessor

TEMFFormFieldProcessor::TEMFFormFieldProcessor()
    : FAtomicOBXs(&FOwnAtomicOBXs), FFields(&FOwnFields), FOutputFields(&FOwnOutputFields) {}

void TEMFFormFieldProcessor::ClearFields() {
  FFields->clear();
  FAtomicOBXs->Clear();
  if (FOutputFields) FOutputFields->clear();
}

void TEMFFormFieldProcessor::ProcessFields(ICapturedPageText& page, bool produceAtomicOBXs) {
  ClearFields();
  const TFormFieldsDefinition& defs = FormFieldDefs();
  for (const TFieldSelection& field : defs.FieldSelectionList) {
    FSelField = &field;
    RunEMFPass(page, field.Selection,
               [this](const TCapturedTextPiece& piece) { StringFound(piece); });
    FSelField = nullptr;
    const auto found = FFields->find(field.FieldName);
    TImageTextList* pieces = found == FFields->end() ? nullptr : &found->second;
    if (pieces) SortLines(*pieces);
    if (produceAtomicOBXs)
      ProcessAtomicOBXMappings(field.RegexAtomicOBXMapList(), pieces, field.MultiLineInputStrategy);
    if (FOutputFields) {
      TImageTextList values =
          ComputeOutputValues(field, JoinTextLines(pieces, field.MultiLineInputStrategy), defs);
      if (!FOutputFields->emplace(field.FieldName, std::move(values)).second)
        throw EListError("Duplicates not allowed");
    }
  }
  FAtomicOBXs->Sort();
}

void TEMFFormFieldProcessor::StringFound(const TCapturedTextPiece& piece) {
  const TFieldSelection& field = *FSelField;
  int height = 0;
  if (field.FontHeightToMatch(height) && height != piece.FontHeight) return;
  // The list exists once a string of the right height touched the field, kept or not.
  TImageTextList& list = (*FFields)[field.FieldName];
  const bool topLeftInside = RectContains(field.Selection, piece.FullRect.Left, piece.FullRect.Top);
  const std::string* text = nullptr;
  const TRect* rect = nullptr;
  if (field.Enclosed && !field.EnclosedTopLeft) {
    text = &piece.InterestText;
    rect = &piece.InterestRect;
  } else if (!topLeftInside) {
    return;
  } else if (field.Enclosed) {
    text = &piece.InterestText;
    rect = &piece.InterestRect;
  } else {
    text = &piece.FullText;
    rect = &piece.FullRect;
  }
  if (field.MatchYModulus) {
    if (field.MatchYModulusDivisor == 0) throw EQDException("Division by zero");
    if (std::int64_t{rect->Top} % field.MatchYModulusDivisor != field.MatchYModulusRemainder)
      return;
  }
  list.emplace_back(*text, *rect, piece.FontHeight, piece.SpaceWidth);
}

void TEMFFormFieldProcessor::ProcessAtomicOBXMappings(
    const TAtomicFieldOBXMapList* mapList, const TImageTextList* imageTextList,
    TMultilineInputStratagy multilineInputStrategy) {
  if (!mapList) return;
  for (const TAtomicFieldOBXMap& map : *mapList) {
    if (map.RegexString().empty() && !imageTextList) {
      if (map.OBX5Strategy() == TValueCaptureStrategy::Literal)
        FAtomicOBXs->Add(TOBXItem(map.OBX2, map.OBX3, map.OBX4, map.OBX5, map.Prunable));
      continue;
    }
    if (!imageTextList || imageTextList->empty()) continue;
    if (map.MatchStrategy == TValueMatchStrategy::ConcatenatedLines) {
      const std::string separator = multilineInputStrategy == misSpace ? " " : kFormLineBreak;
      ApplyAtomicOBXMap(map, JoinedTexts(*imageTextList, separator));
    } else {
      for (const TImageText& line : *imageTextList) ApplyAtomicOBXMap(map, line.Text());
    }
  }
}

void TEMFFormFieldProcessor::ApplyAtomicOBXMap(const TAtomicFieldOBXMap& map,
                                               const std::string& text) {
  const TFormFieldsDefinition& defs = FormFieldDefs();
  if (const TFormFieldRegex* regex = map.Regex()) {
    const TFormRegexResult found = regex->IsMatch(text);
    if (found == TFormRegexResult::LimitReached) defs.NoteMatchLimit(regex->Pattern());
    if (found != TFormRegexResult::Match) return;
  }
  switch (map.OBX5Strategy()) {
    case TValueCaptureStrategy::Literal:
      FAtomicOBXs->Add(TOBXItem(map.OBX2, map.OBX3, map.OBX4, map.OBX5, map.Prunable));
      return;
    case TValueCaptureStrategy::Captured:
      FAtomicOBXs->Add(TOBXItem(map.OBX2, map.OBX3, map.OBX4, TrimLinesRight(text), map.Prunable));
      return;
    case TValueCaptureStrategy::RegexReplacement:
    case TValueCaptureStrategy::MultilineRegexReplacement: {
      // Without a pattern the value is the replacement text alone.
      static const TFormFieldRegex kAnyText("", false);
      const TFormFieldRegex& regex = map.Regex() ? *map.Regex() : kAnyText;
      std::string value;
      if (ReplaceInFirstMatch(regex, text, map.OBX5, defs, value))
        FAtomicOBXs->Add(TOBXItem(map.OBX2, map.OBX3, map.OBX4, value, map.Prunable));
      return;
    }
  }
  throw EQDException("Unhandled OBX5Strategy");
}

TImageTextList JoinTextLines(const TImageTextList* list, TMultilineInputStratagy mode) {
  TImageTextList lines;
  if (!list || list->empty() || (mode != misLineBreak && mode != misSpace)) return lines;
  std::string text = list->front().Text();
  TRect rect = list->front().Rect();
  int spaceWidth = list->front().SpaceWidth();
  int lineFontHeight = list->front().FontHeight();
  for (std::size_t i = 1; i < list->size(); ++i) {
    const TImageText& piece = (*list)[i];
    const bool joins =
        mode == misSpace || piece.Rect().Top == rect.Top || OverlapsVertically(rect, piece.Rect());
    if (!joins) {
      lines.emplace_back(std::move(text), rect, lineFontHeight, spaceWidth);
      text = piece.Text();
      rect = piece.Rect();
      lineFontHeight = piece.FontHeight();
      spaceWidth = piece.SpaceWidth();
      continue;
    }
    const std::int64_t width = std::min(spaceWidth, piece.SpaceWidth());
    const std::int64_t gap = std::int64_t{piece.Rect().Left} - rect.Right;
    if (width >= 1 && gap >= width)
      text.append(static_cast<std::size_t>(std::min(gap / width, kMaxGapSpaces)), ' ');
    text += piece.Text();
    rect.Right = std::max(rect.Right, piece.Rect().Right);
    rect.Bottom = std::max(rect.Bottom, piece.Rect().Bottom);
    spaceWidth = piece.SpaceWidth();
  }
  lines.emplace_back(std::move(text), rect, lineFontHeight, spaceWidth);
  return lines;
}

TImageTextList ComputeOutputValues(const TFieldSelection& field, const TImageTextList& lines,
                                   const TFormFieldsDefinition& defs) {
  TImageTextList values;
  switch (field.OutputValueStrategy()) {
    case TValueCaptureStrategy::Literal:
      values.emplace_back(field.OutputValueString(), kValueOnlyRect, 0, 0);
      return values;
    case TValueCaptureStrategy::Captured:
      return lines;
    case TValueCaptureStrategy::RegexReplacement:
      for (const TImageText& line : lines) {
        std::string value;
        if (ReplaceInFirstMatch(*field.OutputValueRegex(), line.Text(),
                                field.OutputValueReplacementString, defs, value) &&
            !value.empty())
          values.emplace_back(std::move(value), line.Rect(), line.FontHeight(), line.SpaceWidth());
      }
      return values;
    case TValueCaptureStrategy::MultilineRegexReplacement: {
      if (lines.empty()) return values;
      const std::string joined = JoinedTexts(lines, kFormLineBreak);
      std::string value;
      if (ReplaceInFirstMatch(*field.OutputValueRegex(), joined, field.OutputValueReplacementString,
                              defs, value) &&
          !value.empty())
        values.emplace_back(std::move(value), UnionOfRects(lines), 0, 0);
      return values;
    }
  }
  throw EQDException("Unhandled OutputValueStrategy");
}

std::string TrimLinesRight(const std::string& text) {
  std::string result;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    const std::size_t lineEnd = end == std::string::npos ? text.size() : end;
    std::size_t keep = lineEnd;
    while (keep > start && static_cast<unsigned char>(text[keep - 1]) <= ' ') --keep;
    result.append(text, start, keep - start);
    result += kFormLineBreak;
    if (end == std::string::npos) break;
    if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// TEMFFormProcessor

void TEMFFormProcessor::ClearFields() {
  FImageTextList.clear();
}

bool TEMFFormProcessor::DoesMetaFileMatchFormDefinition(ICapturedPageText& page,
                                                        std::vector<int>* failedFormFieldIndexes) {
  TEMFFormFieldProcessor fieldProcessor;
  fieldProcessor.SetFormFieldDefs(FormFieldDefs());
  fieldProcessor.ProcessFields(page, false);
  bool result = true;
  const std::vector<TFieldSelection>& fields = FormFieldDefs().FieldSelectionList;
  for (std::size_t index = 0; index < fields.size(); ++index) {
    const TFieldSelection& field = fields[index];
    ClearFields();
    FFormField = &field;
    RunEMFPass(page, field.Selection,
               [this](const TCapturedTextPiece& piece) { CollectString(piece); });
    SortTopLeft(FImageTextList);
    if (result) result = FieldMatches(field, fieldProcessor);
    if (ShortCircuitEvaluation && !result) {
      if (failedFormFieldIndexes) failedFormFieldIndexes->push_back(static_cast<int>(index));
      break;
    }
  }
  FFormField = nullptr;
  return result;
}

void TEMFFormProcessor::CollectString(const TCapturedTextPiece& piece) {
  const TFieldSelection& field = *FFormField;
  int height = 0;
  if (field.FontHeightToMatch(height) && height != piece.FontHeight) return;
  if (field.Enclosed)
    FImageTextList.emplace_back(piece.InterestText, piece.InterestRect, piece.FontHeight,
                                piece.SpaceWidth);
  else
    FImageTextList.emplace_back(piece.FullText, piece.FullRect, piece.FontHeight, piece.SpaceWidth);
}

bool TEMFFormProcessor::FieldMatches(const TFieldSelection& field,
                                     TEMFFormFieldProcessor& processor) {
  if (field.FieldType == ftOutput) return true;
  if (field.FeatureExactPointMatch &&
      !FindTextAt(field.FeatureExactPointCoord, field.FeatureExactPointPixelTollerance))
    return false;
  const auto found = processor.Fields().find(field.FieldName);
  if (found == processor.Fields().end()) return !field.FeatureRequired;
  const TFormFieldRegex* regex = field.FeatureRegex();
  if (!regex) return true;
  const TFormRegexResult matched = regex->IsMatch(JoinedTexts(found->second, kFormLineBreak));
  if (matched == TFormRegexResult::LimitReached) FormFieldDefs().NoteMatchLimit(regex->Pattern());
  return matched == TFormRegexResult::Match;
}

bool TEMFFormProcessor::FindTextAt(const TPoint& point, const TPoint& tolerance) const {
  if (tolerance.X == 0 && tolerance.Y == 0) {
    const TImageText probe(std::string(), TRect{point.X, point.Y, point.X, point.Y}, 0, 0);
    const auto found = std::lower_bound(
        FImageTextList.begin(), FImageTextList.end(), probe,
        [](const TImageText& a, const TImageText& b) { return CompareTopLeft(a, b) < 0; });
    return found != FImageTextList.end() && CompareTopLeft(*found, probe) == 0;
  }
  for (const TImageText& text : FImageTextList)
    if (std::llabs(std::int64_t{text.Rect().Left} - point.X) <= tolerance.X &&
        std::llabs(std::int64_t{text.Rect().Top} - point.Y) <= tolerance.Y)
      return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// TEMFFormClassifier

void TEMFFormClassifier::Add(std::unique_ptr<TEMFFormProcessor> processor) {
  FFormProcessors.push_back(processor.get());
  FOwned.push_back(std::move(processor));
}

void TEMFFormClassifier::Add(TEMFFormProcessor& processor) {
  FFormProcessors.push_back(&processor);
}

void TEMFFormClassifier::Clear() {
  FFormProcessors.clear();
  FOwned.clear();
}

bool TEMFFormClassifier::TryFindFormDefinitionForMetafile(ICapturedPageText& page,
                                                          TEMFFormProcessor*& formProcessor) {
  formProcessor = nullptr;
  for (TEMFFormProcessor* processor : FFormProcessors) {
    if (processor->DoesMetaFileMatchFormDefinition(page, nullptr)) {
      formProcessor = processor;
      return true;
    }
  }
  return false;
}

}  // namespace halyard
