// A captured PDF page's text through poppler, its fonts' space widths and form fields through qpdf.
#include "capture/UPDFPageText.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <mutex>

#include "capture/CapturePDFObjects.h"
#include "capture/CapturedTextInterest.h"
#include "core/Encoding.h"
#include "core/FrameworkLog.h"
#include "core/ebLogIntf.h"
#include "core/Exception.h"

namespace halyard {

namespace {

// The frame unit: 1/100 mm; PDF coordinates are points (1/72 inch).
constexpr double kPDFFrameUnitsPerPoint = 2540.0 / 72.0;
// Past this many spaces for one gap an advance is no gap on any real page.
constexpr std::int64_t kPDFMostSpacesPerGap = 4096;
// Words whose bottoms differ by more than this part of the font size stand on other baselines.
constexpr double kPDFBaselineTolerance = 0.2;

// Poppler reports document errors through one process-wide function; the last one a thread saw
// names why its document could not be read.
thread_local std::string tPopplerError;

void KeepPopplerError(const std::string& message, void*) {
  tPopplerError = message;
}

void InstallPopplerErrors() {
  static std::once_flag installed;
  std::call_once(installed, [] { poppler::set_debug_error_function(KeepPopplerError, nullptr); });
}

int PDFFrameUnits(double points) {
  const double units = points * kPDFFrameUnitsPerPoint;
  if (!std::isfinite(units)) return 0;
  return static_cast<int>(std::clamp(std::round(units), -2147483648.0, 2147483647.0));
}

TRect PDFFrameRect(double left, double top, double right, double bottom) {
  return TRect{PDFFrameUnits(left), PDFFrameUnits(top), PDFFrameUnits(right),
               PDFFrameUnits(bottom)};
}

// UTF-16 units (poppler's or ours) as code points.
template <typename TUnits>
std::u32string PDFCodePoints(const TUnits& text) {
  std::u32string points;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t unit = text[i];
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      points += 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else {
      points += unit;
    }
  }
  return points;
}

std::string PDFUtf8Of(const std::u32string& text) {
  std::u16string units;
  for (char32_t point : text) {
    if (point >= 0x10000 && point <= 0x10FFFF) {
      units += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
    } else {
      units += static_cast<char16_t>(point);
    }
  }
  return Utf16ToUtf8(units);
}

std::string PDFWithoutWhiteSpace(std::string text) {
  text.erase(std::remove_if(text.begin(), text.end(),
                            [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }),
             text.end());
  return text;
}

bool PDFContains(const TRect& rect, std::int64_t x, std::int64_t y) {
  return rect.Left <= x && x < rect.Right && rect.Top <= y && y < rect.Bottom;
}

class TPDFRunBuilder {
 public:
  TPDFRunBuilder(const std::vector<poppler::text_box>& words,
                 const std::vector<TCapturePDFFontSpace>& fonts)
      : FWords(words), FFonts(fonts) {}

  std::vector<TPDFTextRun> Build() {
    std::vector<TPDFTextRun> runs;
    for (std::size_t first = 0; first < FWords.size();) {
      std::size_t last = first;
      while (last + 1 < FWords.size() && Joins(FWords[last], FWords[last + 1])) ++last;
      runs.push_back(Run(first, last));
      first = last + 1;
    }
    return runs;
  }

 private:
  static std::string FontOf(const poppler::text_box& word) {
    return word.has_font_info() ? word.get_font_name(0) : std::string();
  }

  // Words on one baseline in one font, the first followed by a space, make one run.
  static bool Joins(const poppler::text_box& word, const poppler::text_box& next) {
    if (!word.has_space_after() || word.rotation() != 0 || next.rotation() != 0) return false;
    const double size = word.get_font_size();
    if (size != next.get_font_size() || FontOf(word) != FontOf(next)) return false;
    return std::fabs(word.bbox().bottom() - next.bbox().bottom()) <= kPDFBaselineTolerance * size &&
           next.bbox().left() >= word.bbox().left();
  }

  int SpaceWidth(const poppler::text_box& word) const {
    const double size = word.get_font_size();
    const std::string font = FontOf(word);
    for (const TCapturePDFFontSpace& known : FFonts)
      if (known.BaseFont == font) return PDFFrameUnits(known.SpaceWidth * size / 1000.0);
    return PDFFrameUnits(size / 4.0);
  }

  TPDFTextRun Run(std::size_t first, std::size_t last) const {
    const poppler::text_box& lead = FWords[first];
    TPDFTextRun run;
    run.FontHeight = -PDFFrameUnits(lead.get_font_size());
    run.SpaceWidth = SpaceWidth(lead);
    double top = lead.bbox().top();
    double bottom = lead.bbox().bottom();
    double right = lead.bbox().left();
    if (lead.rotation() != 0) {
      // Turned text keeps its box; its characters do not run left to right.
      run.Text = PDFCodePoints(lead.text());
      run.Bounds = PDFFrameRect(lead.bbox().left(), top, lead.bbox().right(), bottom);
      return run;
    }
    for (std::size_t w = first; w <= last; ++w) {
      const poppler::text_box& word = FWords[w];
      top = std::min(top, word.bbox().top());
      bottom = std::max(bottom, word.bbox().bottom());
      if (w > first) {
        run.Text += U' ';
        run.Xs.push_back(PDFFrameUnits(right));
        run.Widths.push_back(run.SpaceWidth);
      }
      const std::u32string text = PDFCodePoints(word.text());
      for (std::size_t c = 0; c < text.size(); ++c) {
        const poppler::rectf box = word.char_bbox(c);
        // A character poppler gives no box (more characters than glyphs) stands where the
        // previous one ended.
        const bool boxed = !box.is_empty() || box.left() != 0;
        const double left = boxed ? box.left() : right;
        const double end = boxed ? box.right() : right;
        run.Text += text[c];
        run.Xs.push_back(PDFFrameUnits(left));
        run.Widths.push_back(PDFFrameUnits(end) - PDFFrameUnits(left));
        right = std::max(end, left);
      }
    }
    if (run.Xs.empty()) {
      run.Bounds = PDFFrameRect(lead.bbox().left(), top, lead.bbox().right(), bottom);
      return run;
    }
    run.Xs.push_back(PDFFrameUnits(right));
    // Left to right the first position and the last; characters set right to left keep the
    // rectangle the right way round.
    const auto [leftmost, rightmost] = std::minmax_element(run.Xs.begin(), run.Xs.end());
    run.Bounds = TRect{static_cast<int>(*leftmost), PDFFrameUnits(top),
                       static_cast<int>(*rightmost), PDFFrameUnits(bottom)};
    return run;
  }

  const std::vector<poppler::text_box>& FWords;
  const std::vector<TCapturePDFFontSpace>& FFonts;
};

// Whether the page's own words inside the field's rectangle already read as its value, as on a
// flattened form or one whose fields draw their appearance.
bool PDFShownAsText(const TCapturePDFField& field, const std::vector<poppler::text_box>& words) {
  const std::string value = PDFWithoutWhiteSpace(field.Value);
  std::string shown;
  for (const poppler::text_box& word : words) {
    const poppler::rectf box = word.bbox();
    if (box.right() > field.Left && box.left() < field.Right && box.bottom() > field.Top &&
        box.top() < field.Bottom)
      shown += PDFWithoutWhiteSpace(PDFUtf8Of(PDFCodePoints(word.text())));
  }
  return shown.find(value) != std::string::npos;
}

TPDFTextRun PDFFieldRun(const TCapturePDFField& field) {
  const double size = field.FontSize > 0 ? field.FontSize : field.Bottom - field.Top;
  TPDFTextRun run;
  const std::u16string units = Utf8ToUtf16(field.Value);
  run.Text = PDFCodePoints(units);
  run.Bounds = PDFFrameRect(field.Left, field.Top, field.Right, field.Bottom);
  run.FontHeight = -PDFFrameUnits(size);
  run.SpaceWidth = PDFFrameUnits(size / 4.0);
  return run;
}

// The text with spaces added after each character whose advance is well beyond its own width;
// nothing is added after the last character.
std::u32string PDFCorrectForGaps(const std::u32string& text, const std::vector<std::int64_t>& xs,
                                 const std::vector<std::int32_t>& widths, std::size_t start) {
  std::u32string corrected;
  for (std::size_t i = 0; i < text.size(); ++i) {
    corrected += text[i];
    const std::int64_t expected = i + 1 < text.size() ? widths[start + i] : 0;
    const std::int64_t actual = xs[start + i + 1] - xs[start + i];
    if (expected > 0 && actual > expected * 3 / 2)
      corrected.append(static_cast<std::size_t>(std::min(actual / expected, kPDFMostSpacesPerGap)),
                       U' ');
  }
  return corrected;
}

// A run with positions reports the characters whose positions lie inside the rectangle; a run
// placed by its rectangle alone is reported whole when its top-left corner lies inside.
void PDFReportRun(const TPDFTextRun& run, const TRect& rect, const TCapturedTextHandler& handler) {
  if (run.Text.empty()) return;
  if (run.Xs.empty()) {
    if (!PDFContains(rect, run.Bounds.Left, run.Bounds.Top)) return;
    handler({run.FullText, run.Bounds, run.FullText, run.Bounds, run.FontHeight, run.SpaceWidth});
    return;
  }
  // Every position of a run stands on its top: a rectangle missing the top takes nothing.
  if (run.Bounds.Top < rect.Top || run.Bounds.Top >= rect.Bottom) return;
  const TCapturedInterest<std::u32string> interest = CapturedInterestOf(
      run.Text, run.Xs,
      [&](std::size_t i) { return PDFContains(rect, run.Xs[i], run.Bounds.Top); });
  if (interest.Text.empty()) return;
  // The interest text's advances are the consecutive ones from the first inside position.
  const auto from = static_cast<std::size_t>(interest.Start);
  TCapturedTextPiece piece;
  piece.FullText = run.FullText;
  piece.FullRect = run.Bounds;
  piece.InterestText = PDFUtf8Of(PDFCorrectForGaps(interest.Text, run.Xs, run.Widths, from));
  piece.InterestRect = TRect{static_cast<int>(interest.Left), run.Bounds.Top,
                             static_cast<int>(interest.Right), run.Bounds.Bottom};
  piece.FontHeight = run.FontHeight;
  piece.SpaceWidth = run.SpaceWidth;
  handler(piece);
}

}  // namespace

TPDFPageText::TPDFPageText(const std::string& pdf) {
  Read(pdf);
}

void TPDFPageText::Fail(const std::string& reason) {
  FLastFailure = reason;
  if (TRef<IebLog> log = FrameworkLog()) log->SendString(3, "Print capture: PDF page", reason);
}

void TPDFPageText::Read(const std::string& pdf) {
  InstallPopplerErrors();
  tPopplerError.clear();
  if (pdf.size() > static_cast<std::size_t>(INT32_MAX)) return Fail("The PDF is too large");
  std::unique_ptr<poppler::document> document(
      poppler::document::load_from_raw_data(pdf.data(), static_cast<int>(pdf.size())));
  if (!document)
    return Fail("The PDF cannot be read" + (tPopplerError.empty() ? "" : ": " + tPopplerError));
  if (document->is_locked()) return Fail("The PDF is encrypted");
  if (document->pages() < 1) return Fail("The PDF has no pages");
  std::unique_ptr<poppler::page> page(document->create_page(0));
  if (!page) return Fail("The PDF's first page cannot be read");
  const std::vector<poppler::text_box> words =
      page->text_list(poppler::page::text_list_include_font);

  TCapturePDFPageObjects objects;
  try {
    objects = ReadCapturePDFPageObjects(pdf);
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    // The text stands without the fonts' widths and the fields.
    Fail(std::string("The PDF's fonts and form fields cannot be read: ") + e.what());
  }
  FRuns = TPDFRunBuilder(words, objects.Fonts).Build();
  for (const TCapturePDFField& field : objects.Fields)
    if (!PDFShownAsText(field, words)) FRuns.push_back(PDFFieldRun(field));
  for (TPDFTextRun& run : FRuns)
    run.FullText =
        PDFUtf8Of(run.Xs.empty() ? run.Text : PDFCorrectForGaps(run.Text, run.Xs, run.Widths, 0));
}

void TPDFPageText::Process(const TRect& interestRect, const TCapturedTextHandler& handler) {
  if (!handler) return;
  for (const TPDFTextRun& run : FRuns) {
    try {
      PDFReportRun(run, interestRect, handler);
    } catch (const std::exception& e) {
      PassOnOutOfMemory(e);
      // A handler that fails ends the pass, as on a metafile page; what it had stays with it.
      FLastFailure = e.what();
      return;
    }
  }
}

}  // namespace halyard
