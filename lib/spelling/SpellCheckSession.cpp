/*
 * Walks a byte range of the editor's text and stops at each issue the engine reports. The
 * constructor turns the check type into a start, an end and perhaps a second pass; Next searches
 * from FPosition and selects what it finds, and the answers change the text or the engine and move
 * FPosition on. The text is read afresh for each search, and every replacement shifts the stored
 * range ends by the change in length. Call Next after each answer, because the current word's
 * offset refers to the text before that answer.
 */
#include "spelling/SpellCheckSession.h"

#include <algorithm>

namespace halyard {

namespace {

// The word around `cursor`: [start, end) of the word that holds it or ends at it.
void WordAt(const std::string& text, std::size_t cursor, std::size_t& start, std::size_t& end) {
  // Without a word at the cursor both stay there. For ctCurrent that is an empty range, so Next
  // returns false at once.
  start = end = cursor;
  for (const TSpellWord& word : SplitSpellWords(text, false))
    if (word.Offset <= cursor && cursor <= word.Offset + word.Length) {
      start = word.Offset;
      end = word.Offset + word.Length;
      return;
    }
}

}  // namespace

TSpellCheckSession::TSpellCheckSession(TSpellEngine& engine, ISpellText& text, TSpellCheckType type,
                                       std::size_t selectionStart, std::size_t selectionEnd,
                                       std::size_t cursor)
    : FEngine(engine), FText(text) {
  const std::string content = FText.Text();
  const std::size_t size = content.size();
  // Offsets beyond the text are pulled back to its end, and a selection that ends before it starts
  // becomes empty: 8 to 5 is taken as 8 to 8.
  selectionStart = std::min(selectionStart, size);
  selectionEnd = std::min(std::max(selectionEnd, selectionStart), size);
  cursor = std::min(cursor, size);
  const bool selection = selectionEnd > selectionStart;
  switch (type) {
    case TSpellCheckType::ctSelected:
      FPosition = selectionStart;
      FRangeEnd = selectionEnd;
      break;
    case TSpellCheckType::ctFromCursor:
      FPosition = cursor;
      FRangeEnd = size;
      break;
    case TSpellCheckType::ctAll:
      FPosition = 0;
      FRangeEnd = size;
      break;
    case TSpellCheckType::ctSmart:
      if (selection) {
        FPosition = selectionStart;
        FRangeEnd = selectionEnd;
      } else {
        std::size_t start = cursor, end = cursor;
        WordAt(content, cursor, start, end);
        // Starts at the beginning of the word so that it is checked whole. In "hello world" with
        // the cursor at 8, the first pass covers 6 to 11 and the second 0 to 6.
        FPosition = start;
        FRangeEnd = size;
        FWrap = start > 0;
        FWrapEnd = start;
      }
      break;
    case TSpellCheckType::ctCurrent: {
      std::size_t start = cursor, end = cursor;
      WordAt(content, cursor, start, end);
      FPosition = start;
      FRangeEnd = end;
      break;
    }
  }
}

bool TSpellCheckSession::FindFrom(std::size_t from, std::size_t to, TSpellPrompt& prompt) {
  for (;;) {
    // Read again on each round, since a replacement below has changed the text and made the
    // remaining issue offsets stale.
    const std::string content = FText.Text();
    to = std::min(to, content.size());
    if (from >= to) return false;
    // The word before the range decides whether its first word repeats one.
    std::size_t lookBack = from;
    while (lookBack > 0 && from - lookBack < 64) --lookBack;
    // The window begins up to 64 bytes before `from` to give the engine the preceding word.
    const std::string_view window(content.data() + lookBack, to - lookBack);
    bool changed = false;
    for (const TSpellIssue& issue : FEngine.FindIssues(window)) {
      const std::size_t offset = lookBack + issue.Offset;
      // Issues that start in the look-back part were dealt with earlier or lie outside the range;
      // they only served as context.
      if (offset < from) continue;
      const std::string word = content.substr(offset, issue.Length);
      if (!issue.Repeated) {
        // Change All and the auto-correct list answer without asking.
        auto chosen = FChangeAll.find(word);
        std::string replacement =
            chosen != FChangeAll.end() ? chosen->second : FEngine.AutoCorrection(word);
        if (!replacement.empty()) {
          // Both ends move with the text: a 4-byte word at 10 replaced by 5 bytes takes an end of
          // 40 to 41. The search goes on behind the replacement, so the replacement is not checked
          // itself and cannot be replaced again without end.
          FText.Replace(offset, word.size(), replacement);
          if (FRangeEnd >= offset + word.size())
            FRangeEnd = FRangeEnd - word.size() + replacement.size();
          if (to >= offset + word.size()) to = to - word.size() + replacement.size();
          from = offset + replacement.size();
          changed = true;
          break;
        }
      }
      prompt.Word = word;
      prompt.Repeated = issue.Repeated;
      prompt.Offset = offset;
      prompt.Length = issue.Length;
      return true;
    }
    if (!changed) return false;
  }
}

bool TSpellCheckSession::Next(TSpellPrompt& prompt) {
  FHaveCurrent = false;
  if (FindFrom(FPosition, FRangeEnd, FCurrent)) {
    FHaveCurrent = true;
  } else if (FWrap) {
    // Cleared first so that the second pass starts only once. FPosition and FRangeEnd then
    // describe the wrapped range, and later calls carry on inside it.
    FWrap = false;
    FPosition = 0;
    FRangeEnd = FWrapEnd;
    if (FindFrom(0, FWrapEnd, FCurrent)) FHaveCurrent = true;
  }
  if (!FHaveCurrent) return false;
  FText.Select(FCurrent.Offset, FCurrent.Length);
  prompt = FCurrent;
  return true;
}

std::vector<std::string> TSpellCheckSession::Suggestions() {
  if (!FHaveCurrent) return {};
  if (FCurrent.Repeated) return {FCurrent.Word};
  return FEngine.Suggestions(FCurrent.Word);
}

void TSpellCheckSession::ReplaceCurrent(std::size_t offset, std::size_t length,
                                        const std::string& with) {
  const std::string content = FText.Text();
  TStep step;
  // Position and range end are recorded before the change, as Undo puts them back.
  step.Position = FPosition;
  step.Offset = offset;
  step.Removed = content.substr(offset, length);
  step.Inserted = with;
  step.RangeEnd = FRangeEnd;
  FUndo.push_back(step);
  FText.Replace(offset, length, with);
  if (FRangeEnd >= offset + length) FRangeEnd = FRangeEnd - length + with.size();
  if (FWrap && FWrapEnd >= offset + length) FWrapEnd = FWrapEnd - length + with.size();
  // Continues behind the new text, so the user's own replacement is not asked about.
  FPosition = offset + with.size();
}

void TSpellCheckSession::Ignore() {
  if (!FHaveCurrent) return;
  // A step with nothing removed or inserted: Undo then only moves the position back.
  FUndo.push_back({FPosition, FCurrent.Offset, {}, {}, FRangeEnd});
  FPosition = FCurrent.Offset + FCurrent.Length;
}

void TSpellCheckSession::IgnoreAll() {
  if (!FHaveCurrent) return;
  FEngine.IgnoreAll(FCurrent.Word);
  Ignore();
}

void TSpellCheckSession::Change(const std::string& replacement) {
  if (!FHaveCurrent) return;
  if (FCurrent.Repeated) {
    // The repetition and the blanks before it.
    const std::string content = FText.Text();
    std::size_t start = FCurrent.Offset;
    while (start > 0 && (content[start - 1] == ' ' || content[start - 1] == '\t')) --start;
    // In "the the cat" the repetition is at 4 with length 3; the start moves back to 3, and
    // removing 4 bytes leaves "the cat".
    ReplaceCurrent(start, FCurrent.Offset + FCurrent.Length - start, {});
    return;
  }
  if (replacement != FCurrent.Word) FEngine.LearnReplacement(FCurrent.Word, replacement);
  ReplaceCurrent(FCurrent.Offset, FCurrent.Length, replacement);
}

void TSpellCheckSession::ChangeAll(const std::string& replacement) {
  if (!FHaveCurrent || FCurrent.Repeated) {
    Change(replacement);
    return;
  }
  // Found again by exact spelling in FindFrom, where it takes precedence over the auto-correct
  // list. A repeated word never gets here, since its spelling is not what is being changed.
  FChangeAll[FCurrent.Word] = replacement;
  Change(replacement);
}

void TSpellCheckSession::Add() {
  if (!FHaveCurrent) return;
  FEngine.AddToUserDictionary(FCurrent.Word);
  Ignore();
}

void TSpellCheckSession::AutoCorrect(const std::string& replacement) {
  if (!FHaveCurrent || FCurrent.Repeated) return;
  FEngine.AddAutoCorrection(FCurrent.Word, replacement);
  Change(replacement);
}

void TSpellCheckSession::Undo() {
  if (FUndo.empty()) return;
  const TStep step = FUndo.back();
  FUndo.pop_back();
  // The inserted text now stands where the removed text was, so its length is the one to replace.
  if (!step.Removed.empty() || !step.Inserted.empty())
    FText.Replace(step.Offset, step.Inserted.size(), step.Removed);
  // The smaller of the two, because deleting a repetition can begin at blanks that lie before the
  // old position.
  FPosition = step.Position < step.Offset ? step.Position : step.Offset;
  FRangeEnd = step.RangeEnd;
}

}  // namespace halyard
