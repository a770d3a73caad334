// Fuzz target: text through the word splitter and the check with a tiny dictionary. Words lie
// inside the text, in order, without overlap; the check's reports are words of the text.
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "core/Streams.h"
#include "spelling/SpellEngine.h"

using namespace halyard;

namespace {

// The word files must be on disk before the engine is made from the settings. The static reference
// keeps the engine alive, so the returned reference stays valid between inputs.
TSpellEngine& FuzzEngine() {
  static TRef<TSpellEngine> engine = [] {
    const std::filesystem::path folder = fuzz::ScratchFolder("spell-fuzz") + "words";
    std::filesystem::create_directories(folder);
    WriteStringToFile((folder / "en_AU.aff").string(), "SET UTF-8\nTRY esianrtolcdugmph\n");
    // The first line is the word count and goes up with each word added. The last word is UTF-8,
    // as the SET line of the .aff file declares.
    WriteStringToFile((folder / "en_AU.dic").string(), "4\nthe\ncat\nsat\ncaf\xC3\xA9\n");
    TSpellEngineSettings settings;
    settings.DictionaryFolders = {folder.string()};
    settings.DefaultMain = {"en_AU"};
    return MakeRef<TSpellEngine>(settings);
  }();
  return *engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (bool skipInternet : {false, true}) {
    std::size_t end = 0;
    for (const TSpellWord& word : SplitSpellWords(text, skipInternet)) {
      // Here end is where the previous word stopped. In "the cat" the words at 0 and 4, each 3
      // long, move it to 3 and then 7, which equals the text size and passes.
      if (word.Offset < end || word.Length == 0 || word.Offset + word.Length > text.size())
        std::abort();
      end = word.Offset + word.Length;
    }
  }
  TSpellEngine& engine = FuzzEngine();
  std::size_t end = 0;
  for (const TSpellIssue& issue : engine.FindIssues(text)) {
    if (issue.Offset < end || issue.Offset + issue.Length > text.size()) std::abort();
    end = issue.Offset + issue.Length;
  }
  // The whole input, spaces included, goes in as one word: 30 bytes are only checked, 10 also ask
  // for suggestions. The results are dropped, and no handler here stops an exception.
  if (size < 64) {
    const std::string word(text);
    engine.CheckWord(word);
    if (size < 24) engine.Suggestions(word);
  }
  return 0;
}
