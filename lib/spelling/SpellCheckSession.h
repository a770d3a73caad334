// One run of the spelling dialog over a text: the words the checker reports, one at a time from
// where the check type says, and the user's answers (Ignore, Ignore All, Change, Change All,
// Add, Auto-Correct, Undo). The text is the editor's, reached through ISpellText; offsets are
// UTF-8 bytes.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "spelling/SpellEngine.h"

namespace halyard {

class ISpellText {
 public:
  virtual ~ISpellText() = default;
  virtual std::string Text() = 0;
  virtual void Replace(std::size_t offset, std::size_t length, const std::string& with) = 0;
  // Shows the word being asked about.
  virtual void Select(std::size_t offset, std::size_t length) = 0;
};

// ctSelected: the selection; ctFromCursor: from the cursor to the end; ctAll: the whole text;
// ctSmart: the selection when there is one, else from the cursor to the end and then from the
// start up to the cursor; ctCurrent: the word at the cursor.
enum class TSpellCheckType { ctSelected, ctFromCursor, ctAll, ctSmart, ctCurrent };

struct TSpellPrompt {
  std::string Word;
  bool Repeated = false;
  std::size_t Offset = 0;
  std::size_t Length = 0;
};

class TSpellCheckSession {
 public:
  TSpellCheckSession(TSpellEngine& engine, ISpellText& text, TSpellCheckType type,
                     std::size_t selectionStart, std::size_t selectionEnd, std::size_t cursor);

  // The next word to ask about, selected in the text; false when the check is through.
  bool Next(TSpellPrompt& prompt);
  const TSpellPrompt& Current() const { return FCurrent; }
  // For a repeated word, the single word; else the checker's suggestions.
  std::vector<std::string> Suggestions();

  // A repeated word: leaves the repetition. Otherwise leaves the word.
  void Ignore();
  void IgnoreAll();
  // A repeated word: deletes the repetition (and the blanks before it). Otherwise writes
  // `replacement` and remembers the choice for the word's next suggestions.
  void Change(const std::string& replacement);
  // Every later occurrence in the checked range is changed without asking.
  void ChangeAll(const std::string& replacement);
  void Add();
  // Changes now and from now on in every check: the auto-correct list of the user's dictionary.
  void AutoCorrect(const std::string& replacement);
  bool CanUndo() const { return !FUndo.empty(); }
  // Takes the last answer back and asks that word again.
  void Undo();

 private:
  struct TStep {
    std::size_t Position = 0;
    std::size_t Offset = 0;
    std::string Removed;
    std::string Inserted;
    std::size_t RangeEnd = 0;
  };
  void ReplaceCurrent(std::size_t offset, std::size_t length, const std::string& with);
  bool FindFrom(std::size_t from, std::size_t to, TSpellPrompt& prompt);

  TSpellEngine& FEngine;
  ISpellText& FText;
  std::size_t FPosition = 0;
  std::size_t FRangeEnd = 0;
  // ctSmart from the cursor: after the end, the start up to the cursor.
  bool FWrap = false;
  std::size_t FWrapEnd = 0;
  TSpellPrompt FCurrent;
  bool FHaveCurrent = false;
  std::unordered_map<std::string, std::string> FChangeAll;
  std::vector<TStep> FUndo;
};

}  // namespace halyard
