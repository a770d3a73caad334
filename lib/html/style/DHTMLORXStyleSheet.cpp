// The result style sheet: its templates, settings, tag handlers and template files.
#include "html/style/DHTMLORXStyleSheet.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string_view>
#include <vector>

#include "config/ConfigObjects.h"
#include "config/HTMLConfig.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "html/HTMLExceptions.h"
#include "html/UUserMessages.h"
#include "util/ebStringBuffer.h"

namespace halyard {

// The built-in templates, compiled in from lib/html/data.
std::string_view ResultStyleSheetTemplate();
// The returned view is only read to build the shared line lists below; TemplateLinesForKind splits
// it and resolves its markers, so no producer works on the raw text.
std::string_view WebStyleSheetTemplate();
std::string_view NHSStylesTemplate();

namespace {

// The trailing blank belongs to the prefix: WithoutClassPrefix steps over exactly these five
// characters, so a change of length here needs the same change there.
constexpr const char* kStyleSheetClassPrefix = ".QDR ";
constexpr const char* kStyleSheetFirstLine = ".QDR {";
constexpr const char* kCSSFolder = "CSS";
constexpr const char* kWebStyleSheetFile = "WEB.css";
constexpr const char* kCSSTemplatesFolder = "CSS_TEMPLATES";
constexpr const char* kPrintPageFile = "PrintPage.css";
constexpr const char* kPrintPageBackup = "PrintPage.bak";
// This fallback carries its own "#", unlike the configured colours, which get theirs in
// SubIDColour.
constexpr const char* kUnknownSubIDColour = "#FFFFCC";
constexpr const char* kLatestResultColour = "#ebebeb";
constexpr std::int32_t kMessageWindowWidth = 300;
constexpr std::int32_t kMessageWindowHeight = 100;
// Offsets of the window's left and top edges from the viewer's right and bottom: unscaled, a
// window 300 wide starting 330 from the right leaves 30 pixels free, and 130 - 100 leaves the same
// below.
constexpr std::int32_t kMessageWindowFromRight = 330;
constexpr std::int32_t kMessageWindowFromBottom = 130;

// Order is preference: CSS takes the first font it finds, so the generic family has to stay last.
constexpr const char* kFixedMonospacedFonts[] = {"Consolas", "Lucida Console", "Courier New",
                                                 "Courier", "monospace"};
constexpr const char* kFixedProportionalFonts[] = {"Tahoma", "Verdana", "Arial", "Helvetica",
                                                   "sans-serif"};

// Guards the scaling slot below. Both are function-local statics, made on first use, so scaling
// may be installed while other static objects are still being set up.
std::mutex& StyleSheetScalingLock() {
  static std::mutex lock;
  return lock;
}

// Touch the returned reference only while holding StyleSheetScalingLock, since another thread may
// be replacing the function.
std::function<std::int32_t(std::int32_t)>& StyleSheetScalingSlot() {
  static std::function<std::int32_t(std::int32_t)> scaling;
  return scaling;
}

// The installed function runs with the lock held, so it must not call SetStyleSheetScreenScaling
// or start a production itself: the mutex is not recursive.
std::int32_t ScaleForScreen(std::int32_t pixels) {
  std::lock_guard<std::mutex> guard(StyleSheetScalingLock());
  const auto& scaling = StyleSheetScalingSlot();
  return scaling ? scaling(pixels) : pixels;
}

TRef<IHTMLConfig> StyleSheetHTMLConfig() {
  return FrameworkConfig()->HTMLConfig();
}

// For these two kinds the ".QDR " class prefix is dropped from the main template and from the
// indentation rules alike; both ask here so that their selectors keep matching.
bool IsImportingPMS(TpmsApplication kind) {
  return kind == TpmsApplication::pmsBP || kind == TpmsApplication::pmsMD;
}

// The built-in template text holds lines for one kind only: "@BP", "@MD" and "@GEN" (every
// other kind) in front of a line keep it for that kind alone, and "@WIDTH" stands for the width
// declaration of the kind.
TStringList TemplateLinesForKind(std::string_view text, TpmsApplication kind) {
  TStringList source;
  source.SetText(text);
  TStringList lines;
  // Exactly one marker fits a kind, so a line marked for two kinds has to appear twice in the
  // template.
  const char* kindMarker = kind == TpmsApplication::pmsBP   ? "@BP"
                           : kind == TpmsApplication::pmsMD ? "@MD"
                                                            : "@GEN";
  for (const std::string& line : source) {
    // Only a line that is "@WIDTH" and nothing else is replaced. The generic form keeps a tag, so
    // its width is filled in at each production, while the other two widths are fixed.
    if (line == "@WIDTH") {
      lines.Add(kind == TpmsApplication::pmsBP   ? "  width: 650px;"
                : kind == TpmsApplication::pmsMD ? "  width: 720px;"
                                                 : "  width: <#DISPLAY_WIDTH>;");
    } else if (line.starts_with("@BP") || line.starts_with("@MD") || line.starts_with("@GEN")) {
      // The marker is cut off and the rest kept as it stands: for pmsBP "@BP  color: red;" gives "
      // color: red;", while "@MD" and "@GEN" lines vanish. Markers count only in upper case and at
      // the very start of a line.
      const std::size_t markerLength = line.starts_with("@GEN") ? 4 : 3;
      if (line.starts_with(kindMarker)) lines.Add(line.substr(markerLength));
    } else {
      lines.Add(line);
    }
  }
  return lines;
}

// Every ".QDR " (any letter case) taken out of the line.
std::string WithoutClassPrefix(const std::string& line) {
  // The search runs on an upper-case copy and the pieces are cut from the original, so the
  // remaining text keeps its letter case. ".QDR TD, .qdr TH" matches at 0 and 9 and gives "TD,
  // TH".
  const std::string upper = UpperCase(line);
  std::string result;
  std::size_t from = 0;
  for (std::size_t at; (at = upper.find(kStyleSheetClassPrefix, from)) != std::string::npos;) {
    result.append(line, from, at - from);
    from = at + 5;
  }
  result.append(line, from, std::string::npos);
  return result;
}

// The built-in templates of one kind, made once per process: the compiled-in texts never
// change, and every page rendered from a message starts from them.
struct TBuiltInStyleSheets {
  std::shared_ptr<const TStringList> Main;
  std::shared_ptr<const TStringList> Web;
  std::shared_ptr<const TStringList> NHS;
};

TBuiltInStyleSheets MakeBuiltInStyleSheets(TpmsApplication kind) {
  TStringList main = TemplateLinesForKind(ResultStyleSheetTemplate(), kind);
  if (IsImportingPMS(kind)) {
    for (int index = 0; index < main.Count(); ++index) {
      main.Put(index, WithoutClassPrefix(main[index]));
    }
    // The loop turns a first line of ".QDR {" into a bare "{", which would leave its rule without
    // a selector, so the class selector is put back. The template therefore needs at least one
    // line.
    main.Put(0, kStyleSheetFirstLine);
  }
  return {std::make_shared<const TStringList>(std::move(main)),
          std::make_shared<const TStringList>(TemplateLinesForKind(WebStyleSheetTemplate(), kind)),
          std::make_shared<const TStringList>(TemplateLinesForKind(NHSStylesTemplate(), kind))};
}

// The templates differ only for the two importing systems; every other kind has the generic
// ones.
const TBuiltInStyleSheets& BuiltInStyleSheets(TpmsApplication kind) {
  // All three sets are built on the first call, whichever kind asks, and live until the process
  // ends. ProductionKey recognises an untouched template by the address of these lists, so there
  // must be just one set per kind.
  static const TBuiltInStyleSheets bestPractice = MakeBuiltInStyleSheets(TpmsApplication::pmsBP);
  static const TBuiltInStyleSheets medicalDirector = MakeBuiltInStyleSheets(TpmsApplication::pmsMD);
  static const TBuiltInStyleSheets generic = MakeBuiltInStyleSheets(TpmsApplication::pmsUnknown);
  if (kind == TpmsApplication::pmsBP) return bestPractice;
  if (kind == TpmsApplication::pmsMD) return medicalDirector;
  return generic;
}

// The tag handlers every producer of a sheet is made with.
struct TSheetTagHandlers {
  TdmHTMLORXStyleSheet* Sheet;
  void operator()(TTagItem& item) const { Sheet->StyleSheetPageProducerNeedContentProcedure(item); }
};

// Main style sheet texts produced from the built-in templates, by everything the production
// reads. Pages rendered one after another produce the same text again and again.
class TProducedStyleSheets {
 public:
  bool Find(const std::string& key, std::string& text) {
    std::lock_guard<std::mutex> guard(FLock);
    for (const TEntry& entry : FEntries) {
      if (entry.Key != key) continue;
      // Copied out under the lock, because a later Store may erase or move the entry.
      text = entry.Text;
      return true;
    }
    return false;
  }
  void Store(std::string key, std::string text) {
    std::lock_guard<std::mutex> guard(FLock);
    // At 16 entries the oldest stored one goes, however recently it was found; this bounds the
    // memory when settings keep changing.
    if (FEntries.size() >= kCapacity) FEntries.erase(FEntries.begin());
    FEntries.push_back({std::move(key), std::move(text)});
  }

 private:
  static constexpr std::size_t kCapacity = 16;
  struct TEntry {
    std::string Key;
    std::string Text;
  };
  std::mutex FLock;
  std::vector<TEntry> FEntries;
};

TProducedStyleSheets& ProducedStyleSheets() {
  static TProducedStyleSheets sheets;
  return sheets;
}

bool ProducesWithSheetHandlers(const THL7ContentProducer& producer,
                               const TdmHTMLORXStyleSheet* sheet) {
  // target gives null when the function is empty or holds another type, so a handler installed
  // from outside makes this false and keeps the sheet's text out of the cache.
  const TSheetTagHandlers* handlers = producer.OnNeedContentProcedure.target<TSheetTagHandlers>();
  return handlers && handlers->Sheet == sheet;
}

int FindStyleSheetLine(const TStringList& lines, const std::string& key) {
  // A prefix match, blanks trimmed on both sides, and the first hit wins: "background" also finds
  // "background-image: ...". A blank key matches the first line.
  const std::string trimmedKey = Trim(key);
  for (int index = 0; index < lines.Count(); ++index) {
    if (Trim(lines[index]).starts_with(trimmedKey)) return index;
  }
  return -1;
}

bool ReadStyleSheetFile(const std::filesystem::path& path, TStringList& lines) {
  std::error_code error;
  // The error_code form reports a missing or unreachable path as false instead of throwing. On
  // every false return the caller's lines are untouched; an empty file still counts as read.
  if (!std::filesystem::is_regular_file(path, error)) return false;
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream text;
  text << file.rdbuf();
  lines.SetText(text.str());
  return true;
}

}  // namespace

// An empty function brings back unscaled pixels. Existing sheets follow at their next production,
// where the sizes are computed again and, being part of the cache key, lead to a different entry.
void SetStyleSheetScreenScaling(std::function<std::int32_t(std::int32_t)> scaling) {
  std::lock_guard<std::mutex> guard(StyleSheetScalingLock());
  StyleSheetScalingSlot() = std::move(scaling);
}

// ---------------------------------------------------------------------------------------------
// Construction and settings

TdmHTMLORXStyleSheet::TdmHTMLORXStyleSheet(TpmsApplication practiceSoftware)
    : FPracticeSoftware(practiceSoftware) {
  const TSheetTagHandlers needContent{this};
  struct TProducerSetup {
    THL7ContentProducer& Producer;
    const char* Name;
  };
  // All four producers get the same handler, so a tag means the same in each template, including
  // those loaded from files.
  for (const TProducerSetup& setup :
       {TProducerSetup{FStyleSheetPageProducer, "StyleSheetPageProducer"},
        TProducerSetup{FWebStyleSheet, "WebStyleSheet"}, TProducerSetup{FNHSStyles, "NHSStyles"},
        TProducerSetup{FStyleSheetPrintPageProducer, "StyleSheetPrintPageProducer"}}) {
    setup.Producer.Name = setup.Name;
    setup.Producer.OnNeedContentProcedure = needContent;
  }
  // The built-in templates go in first because the steps below build on them: a web file replaces
  // the web template, and the print page falls back on the main one, which must be set by then.
  const TBuiltInStyleSheets& builtIn = BuiltInStyleSheets(practiceSoftware);
  FStyleSheetPageProducer.SetSharedHTMLDoc(builtIn.Main);
  FWebStyleSheet.SetSharedHTMLDoc(builtIn.Web);
  FNHSStyles.SetSharedHTMLDoc(builtIn.NHS);
  ReadHTMLSettings();
  LoadWebStyleSheet();
  LoadPrintPageStyleSheetProducer();
}

void TdmHTMLORXStyleSheet::ReadHTMLSettings() {
  TRef<IHTMLConfig> config = StyleSheetHTMLConfig();
  // The even colour is set before the odd one, which falls back on it when alternate rows are off.
  // Values that callers put into these public fields are overwritten each time this runs.
  RowColorEven = "FFFFFF";
  RowColorDefault = "FFFFFF";
  CellPadding = "2px";
  WarningStyle = "style=\"color:red; font-weight:bold;\"";
  RowColorModified = config->GetRowColourModified();
  RowColorOdd = config->GetUseAlternateRowColor() ? config->GetRowColour() : RowColorEven;
  // Has to come last, since it compares the choices with the odd-row colour just read.
  LoadPossibleColours();
}

void TdmHTMLORXStyleSheet::LoadPossibleColours() {
  // The odd-row colour is taken out of the choices so that a sub-ID colour doesn't look like an
  // ordinary odd row. With choices A, B, C and odd rows in B the list becomes A, C, and index 1
  // then means C.
  FPossibleColours.Clear();
  StyleSheetHTMLConfig()->GetRowColorChoices(FPossibleColours);
  for (int index = 0; index < FPossibleColours.Count(); ++index) {
    if (SameText(FPossibleColours[index], RowColorOdd)) {
      FPossibleColours.Delete(index);
      // Stopping here keeps the loop from stepping over the entry that moved into the freed index;
      // a second copy of the colour would stay in the list.
      break;
    }
  }
}

// The colours are read again only when the configured odd-row colour changed; the rest is read
// for every production.
void TdmHTMLORXStyleSheet::RefreshForProduction() {
  TRef<IHTMLConfig> config = StyleSheetHTMLConfig();
  if (config->GetRowColour() != RowColorOdd) ReadHTMLSettings();
  FSettings.MonospacedFonts = FontList(kFixedMonospacedFonts, std::size(kFixedMonospacedFonts),
                                       config->GetMonoSpacedFontName(), PreferredMonospacedFont);
  FSettings.ProportionalFonts =
      FontList(kFixedProportionalFonts, std::size(kFixedProportionalFonts),
               config->GetProportionalFontName(), PreferredProportionalFont);
  // Sizes are stored as finished CSS text, so the tag handlers only write them out and
  // ProductionKey can compare them as they are.
  FSettings.DisplayWidth = std::to_string(ScaleForScreen(config->GetRenderWidth())) + "px";
  // A viewer 1000 wide gives "670px". A viewer narrower than 330 gives a negative offset, as
  // nothing is clamped here.
  FSettings.WindowLeft =
      std::to_string(UserMessages()->GetViewerWidth() - kMessageWindowFromRight) + "px";
  FSettings.WindowTop =
      std::to_string(UserMessages()->GetViewerHeight() - kMessageWindowFromBottom) + "px";
  FSettings.WindowWidth = std::to_string(ScaleForScreen(kMessageWindowWidth)) + "px";
  FSettings.WindowHeight = std::to_string(ScaleForScreen(kMessageWindowHeight)) + "px";
  FSettings.UseNHSHeaders = config->GetUseNHSHeaders();
}

std::string TdmHTMLORXStyleSheet::FontList(const char* const* fixed, std::size_t count,
                                           const std::string& configured,
                                           const std::string& preferred) const {
  TStringList fonts;
  for (std::size_t index = 0; index < count; ++index) fonts.Add(fixed[index]);
  // Each insert goes to the front, so the order of these two lines decides the rank: preferred
  // first, then configured, then the fixed fonts. A font named twice is not filtered out here.
  if (!configured.empty()) fonts.Insert(0, configured);
  if (!preferred.empty()) fonts.Insert(0, preferred);
  return fonts.CommaText();
}

std::string TdmHTMLORXStyleSheet::SubIDColour(const std::string& index) const {
  const int position = StrToIntDef(index, 0);
  // With three choices "2" picks the last and "3" or "-1" the fallback; an empty list gives the
  // fallback for every index.
  if (position < 0 || position >= FPossibleColours.Count()) return kUnknownSubIDColour;
  return "#" + FPossibleColours[position];
}

// ---------------------------------------------------------------------------------------------
// Tags

void TdmHTMLORXStyleSheet::StyleSheetPageProducerNeedContentProcedure(TTagItem& tagItem) {
  // The parameters of a tag are fixed once it is parsed, so they are read here, once.
  const std::string& name = tagItem.TagName();
  // Runs when a tag needs its handler and only chooses one; the values are written later, when the
  // handler is called. The handlers therefore read the sheet's fields at production time and see
  // settings refreshed since.
  TContentHandlerProc handler;
  if (SameText(name, "RowColor")) {
    const std::string rowClass = tagItem.Params().Values("class");
    // A pointer to the field rather than its value, so a colour changed after the tag was set up
    // still shows. A missing or unknown class keeps the default colour.
    const THTMLBgColor* colour = &RowColorDefault;
    if (SameText(rowClass, "odd")) {
      colour = &RowColorOdd;
    } else if (SameText(rowClass, "oddLatestResult") || SameText(rowClass, "evenLatestResult")) {
      // Null marks the latest-result rows, whose colour is a constant that already has its "#" and
      // must not get a second one.
      colour = nullptr;
    } else if (SameText(rowClass, "even")) {
      colour = &RowColorEven;
    } else if (SameText(rowClass, "modified")) {
      colour = &RowColorModified;
    }
    handler = [colour](TTagItem&, TTagEventData& e) {
      if (!colour) {
        e.Write(kLatestResultColour);
        return;
      }
      e.Write("#");
      e.Write(*colour);
    };
  } else if (SameText(name, "CellPadding")) {
    handler = [this](TTagItem&, TTagEventData& e) { e.Write(CellPadding); };
  } else if (SameText(name, "SUBID")) {
    const std::string index = tagItem.Params().Values("index");
    handler = [this, index](TTagItem&, TTagEventData& e) { e.Write(SubIDColour(index)); };
  } else if (SameText(name, "TDINDENTS")) {
    handler = [this](TTagItem&, TTagEventData& e) { e.Write(IndentRules()); };
  } else if (SameText(name, "WindowTop")) {
    handler = [this](TTagItem&, TTagEventData& e) { e.Write(FSettings.WindowTop); };
  } else if (SameText(name, "WindowWidth")) {
    handler = [this](TTagItem&, TTagEventData& e) { e.Write(FSettings.WindowWidth); };
  } else if (SameText(name, "WindowHeight")) {
    handler = [this](TTagItem&, TTagEventData& e) { e.Write(FSettings.WindowHeight); };
  } else if (SameText(name, "WindowLeft")) {
    handler = [this](TTagItem&, TTagEventData& e) { e.Write(FSettings.WindowLeft); };
  } else if (SameText(name, "NHS")) {
    handler = [this](TTagItem&, TTagEventData& e) {
      // Both conditions are tested at each production, because asString switches the exclusion on
      // for a single call.
      if (ExcludeNHSStyles || !FSettings.UseNHSHeaders) return;
      // The NHS template is produced straight into the buffer of the sheet around it, with its own
      // tags resolved by this same method.
      FNHSStyles.AddContent(*e.Buffer);
    };
  } else if (SameText(name, "WashTop")) {
    // The two wash colours are the second and first of the remaining choices, so they move when
    // the odd-row colour is taken out of the list.
    handler = [this](TTagItem&, TTagEventData& e) { e.Write(SubIDColour("1")); };
  } else if (SameText(name, "WashBottom")) {
    handler = [this](TTagItem&, TTagEventData& e) { e.Write(SubIDColour("0")); };
  } else if (SameText(name, "MONOSPACED_FONTS")) {
    handler = [this](TTagItem&, TTagEventData& e) { e.Write(FSettings.MonospacedFonts); };
  } else if (SameText(name, "PROPORTIONAL_FONTS")) {
    handler = [this](TTagItem&, TTagEventData& e) { e.Write(FSettings.ProportionalFonts); };
  } else if (SameText(name, "DISPLAY_WIDTH")) {
    handler = [this](TTagItem&, TTagEventData& e) { e.Write(FSettings.DisplayWidth); };
  }
  // For an unknown name the handler is still empty here, and assigning it also clears a handler
  // the tag had before.
  tagItem.ContentHandler = std::move(handler);
}

// TD.IN1 has a 5-pixel white left border, TD.IN10 one of 95.
const std::string& TdmHTMLORXStyleSheet::IndentRules() {
  // Built on first use and kept, which is sound because the only input, the practice software, is
  // set in the constructor and not changed by any method here. Level 3 gets 10 * 3 - 5 = 25
  // pixels.
  if (FIndentRules.empty()) {
    const char* selector = IsImportingPMS(FPracticeSoftware) ? "TD.IN" : ".QDR TD.IN";
    for (int level = 1; level <= 10; ++level) {
      FIndentRules += "\r\n" + (selector + std::to_string(level)) + " {\r\n  border-left: " +
                      std::to_string(10 * level - 5) +
                      "px solid white;\r\n  padding-left: 3px;\r\n}\r\n";
    }
  }
  return FIndentRules;
}

// ---------------------------------------------------------------------------------------------
// Producing

std::string TdmHTMLORXStyleSheet::asString(bool excludeNHS) {
  // The refresh must come before the key, which is made from the refreshed settings; the other way
  // round, a changed setting would find the old text.
  RefreshForProduction();
  const std::string key = ProductionKey(excludeNHS);
  std::string text;
  if (!key.empty() && ProducedStyleSheets().Find(key, text)) {
    // A hit leaves the public flag as a full production does: cleared, whatever it was before the
    // call.
    ExcludeNHSStyles = false;
    return text;
  }
  // Clears the flag when the method is left, also by an exception from a handler, so an exclusion
  // can't leak into the next RenderHTML.
  struct TRestoreNHS {
    bool& Exclude;
    ~TRestoreNHS() { Exclude = false; }
  } restore{ExcludeNHSStyles};
  TStringBuffer buffer(4096, 4096);
  // The flag is how excludeNHS reaches the "NHS" tag handler, which runs inside AddContent.
  ExcludeNHSStyles = excludeNHS;
  FStyleSheetPageProducer.AddContent(buffer);
  text = buffer.Data();
  if (!key.empty()) ProducedStyleSheets().Store(key, text);
  return text;
}

// Everything the main template's production reads once the settings are refreshed; "" when the
// templates or their handlers are not the built-in ones, whose text is then produced every time.
std::string TdmHTMLORXStyleSheet::ProductionKey(bool excludeNHS) const {
  const TBuiltInStyleSheets& builtIn = BuiltInStyleSheets(FPracticeSoftware);
  // A template that was edited or replaced no longer reads the shared list, and a foreign handler
  // may write anything; the key can't describe either, so such a sheet bypasses the cache.
  if (!FStyleSheetPageProducer.ReadsSharedHTMLDoc(builtIn.Main.get()) ||
      !FNHSStyles.ReadsSharedHTMLDoc(builtIn.NHS.get()) ||
      !ProducesWithSheetHandlers(FStyleSheetPageProducer, this) ||
      !ProducesWithSheetHandlers(FNHSStyles, this))
    return {};
  std::string key;
  // The separator keeps neighbouring parts apart: without it "AB" then "C" and "A" then "BC" would
  // make the same key.
  const auto add = [&key](std::string_view part) {
    key.append(part);
    key += '\x1f';
  };
  // Kinds sharing the generic templates still differ in their indentation rules.
  add(std::to_string(static_cast<int>(FPracticeSoftware)));
  add(excludeNHS ? "1" : "0");
  add(FStyleSheetPageProducer.TrimWhiteSpace ? "1" : "0");
  add(FNHSStyles.TrimWhiteSpace ? "1" : "0");
  add(FSettings.UseNHSHeaders ? "1" : "0");
  // Whatever a handler of the main or NHS template reads has to be in this key. A new tag with a
  // new setting that is left out here would bring back text made under the old value.
  for (const std::string* part :
       {&CellPadding, &RowColorOdd, &RowColorEven, &RowColorDefault, &RowColorModified,
        &FSettings.MonospacedFonts, &FSettings.ProportionalFonts, &FSettings.DisplayWidth,
        &FSettings.WindowLeft, &FSettings.WindowTop, &FSettings.WindowWidth,
        &FSettings.WindowHeight})
    add(*part);
  // The only part whose number varies, so it goes last, where it can't shift the meaning of the
  // others.
  for (const std::string& colour : FPossibleColours) add(colour);
  return key;
}

// Produced anew on each call, without the cache, and subject to ExcludeNHSStyles as the caller
// left it.
void TdmHTMLORXStyleSheet::RenderHTML(TStringBuffer& buffer, const std::string& resultStatus) {
  FResultStatus = resultStatus;
  RefreshForProduction();
  buffer.AddString("<style type=\"text/css\">\r\n");
  (FUsePrintPageProducer ? FStyleSheetPrintPageProducer : FStyleSheetPageProducer)
      .AddContent(buffer);
  // Puts the closing tag on a line of its own when the template doesn't end in a line break.
  if (buffer.LastChar() != '\n') buffer.AddString("\r\n");
  buffer.AddString("</style>\r\n");
}

// Writes the bare style text, with no style element around it, unlike RenderHTML.
void TdmHTMLORXStyleSheet::RenderWebHTML(TStringBuffer& buffer) {
  RefreshForProduction();
  FWebStyleSheet.AddContent(buffer);
}

void TdmHTMLORXStyleSheet::RenderStylesheetHandler(TTagItem&, TTagEventData& e) {
  RenderHTML(*e.Buffer, "");
}

void TdmHTMLORXStyleSheet::Generate(TStringBuffer& buffer) {
  // A fresh generic sheet for each call, so settings and template files are read again and no
  // edits made to another sheet show up.
  TdmHTMLORXStyleSheet styleSheet(TpmsApplication::pmsUnknown);
  styleSheet.RenderHTML(buffer, "");
}

// ---------------------------------------------------------------------------------------------
// Template files and edits

std::string TdmHTMLORXStyleSheet::DataFolder() const {
  return Framework()->Base_Directory();
}

std::string TdmHTMLORXStyleSheet::TargetFolderForTemplates() {
  // The folder name is appended as plain text, so the base directory has to end in a separator
  // here.
  const std::string folder = DataFolder() + kCSSTemplatesFolder + "/";
  std::error_code ignored;
  // A failure is not reported at this point: a later load finds no file and falls back on the main
  // template, while a later save throws.
  std::filesystem::create_directories(folder, ignored);
  return folder;
}

void TdmHTMLORXStyleSheet::LoadWebStyleSheet() {
  TStringList lines;
  const std::filesystem::path file =
      std::filesystem::path(DataFolder()) / kCSSFolder / kWebStyleSheetFile;
  // Without the file the present web template stays, which after construction is the built-in one.
  if (ReadStyleSheetFile(file, lines)) FWebStyleSheet.SetHTMLDoc(lines);
}

void TdmHTMLORXStyleSheet::LoadPrintPageStyleSheetProducer() {
  TStringList lines;
  if (ReadStyleSheetFile(TargetFolderForTemplates() + kPrintPageFile, lines)) {
    FStyleSheetPrintPageProducer.SetHTMLDoc(lines);
  } else {
    // With no print-page file, the print page uses the main template.
    FStyleSheetPrintPageProducer.ShareHTMLDoc(FStyleSheetPageProducer);
  }
}

void TdmHTMLORXStyleSheet::SaveTemplatesToFiles() {
  const std::string folder = TargetFolderForTemplates();
  const std::string file = folder + kPrintPageFile;
  const std::string backup = folder + kPrintPageBackup;
  std::error_code ignored;
  // The old backup is removed so that its name is free for the rename. Errors are ignored in both
  // steps because on a first save neither file exists.
  std::filesystem::remove(backup, ignored);
  std::filesystem::rename(file, backup, ignored);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  // The template comes from memory, loaded before the file was renamed, and is written with its
  // tags unresolved so that it can be loaded again as a template.
  const std::string text = FStyleSheetPrintPageProducer.HTMLDoc().Text();
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Closed before the test, since buffered data may fail to reach the disk only now.
  out.close();
  if (!out) throw EHTMLError("Cannot write the print-page style sheet " + file);
}

void TdmHTMLORXStyleSheet::SaveTemplates() {
  TdmHTMLORXStyleSheet styleSheet(TpmsApplication::pmsUnknown);
  styleSheet.SaveTemplatesToFiles();
}

void TdmHTMLORXStyleSheet::SetUsePrintPageProducer(bool value) {
  FUsePrintPageProducer = value;
  // Loading again replaces print-page edits that were not saved, even when the value stays the
  // same.
  LoadPrintPageStyleSheetProducer();
}

void TdmHTMLORXStyleSheet::SetStyleSheetValue(const std::string& key, const std::string& value) {
  const int index = FindStyleSheetLine(FStyleSheetPageProducer.HTMLDoc(), key);
  // The whole line is replaced, indentation included, and nothing adds punctuation: "width:" with
  // "600px;" turns "  width: 650px;" into "width: 600px;". The key must bring its colon and the
  // value its semicolon.
  if (index >= 0) FStyleSheetPageProducer.EditHTMLDoc().Put(index, key + " " + value);
}

void TdmHTMLORXStyleSheet::RemoveStyleSheetValue(const std::string& key) {
  const int index = FindStyleSheetLine(FStyleSheetPageProducer.HTMLDoc(), key);
  if (index >= 0) FStyleSheetPageProducer.EditHTMLDoc().Delete(index);
}

void TdmHTMLORXStyleSheet::LeagcyMode() {
  for (const char* key :
       {"background-image", "background-repeat", "background-attachment", "background-position"}) {
    // Each removal searches afresh, so lines that moved up after an earlier one are still found.
    RemoveStyleSheetValue(key);
  }
}

}  // namespace halyard
