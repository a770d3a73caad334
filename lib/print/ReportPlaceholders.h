// The header, footer and style-sheet templates of the letter-style report print and the values
// their tags stand for: one table of tag handlers over the print state of the copy being drawn,
// the five templates with their file names and built-in texts, and the provider identifier
// clean-up the copies use.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/ebInterface.h"
#include "html/xhtml/UHL7ContentProducer.h"

namespace halyard {

class IHL7XCN;
class IHL7XCNList;
class IMESSAGE_ORX;

// The paper of a copy: plain A4, or the custom pre-printed paper.
enum class TPaperSize { ppA4, ppPathology };

// The five templates, in the order they are loaded, saved and deleted.
enum class TReportTemplate { Header, Footer, BaseStyle, A4Style, CustomStyle };
inline constexpr int kReportTemplateCount = 5;

// "Path1_Header.html", "Path1_Footer.html", "Path1_Default.css", "Path1_A4.css",
// "Path1_Custom.css".
const char* ReportTemplateFileName(TReportTemplate which);
// The text a template has until a file replaces it.
std::string BuiltInReportTemplate(TReportTemplate which);

// What the tags read while one copy is drawn.
struct TReportPrintState {
  TRef<IMESSAGE_ORX> ORX;
  TRef<IHL7XCN> CurrentXCN;
  TRef<IHL7XCNList> XCNList;
  std::int32_t PageNumber = 0;
  std::int32_t PageCount = 1;
  TPaperSize PaperSize = TPaperSize::ppA4;
  // The name and address block of a provider by ID number; empty when the provider is not known
  // (the block is then the provider's name). Null: every provider is unknown.
  std::function<std::string(const std::string& providerNumber)> ProviderAddress;
};

// The five producers of one report, each resolving its tags through the same table over `state`.
class TReportPageTemplates {
 public:
  explicit TReportPageTemplates(TReportPrintState& state);
  TReportPageTemplates(const TReportPageTemplates&) = delete;
  TReportPageTemplates& operator=(const TReportPageTemplates&) = delete;

  THL7ContentProducer& Producer(TReportTemplate which);
  void SetTemplate(TReportTemplate which, const std::string& text);
  std::string Template(TReportTemplate which);
  // The expanded template. A template that ends inside a tag raises the producer's error
  // ("Tag not closed properly: " and the tag).
  std::string Content(TReportTemplate which);

  // The handler of a tag (name compared ignoring case); null for an unknown tag, which the
  // producer then writes bold and upper-cased.
  TContentHandlerProc HandlerFor(std::string_view tagName);

 private:
  TReportPrintState& FState;
  THL7ContentProducer FProducers[kReportTemplateCount];
};

// The name and address block of a provider from the provider cache (looked up by ID number as
// "UPIN", without the master): full name, "<br>", the office address's other designation, street,
// then city "&nbsp;" postcode, each ended by "<br>". Empty when the cache does not know it.
std::string ProviderCacheAddress(const std::string& providerNumber);

// "PrintOrFax:PrintQueue:PaperSize:ProviderID" split at its first three colons; false when there
// are fewer than three.
bool SplitXCNID(const std::string& id, std::string& printOrFax, std::string& printQueue,
                std::string& paperSize, std::string& providerID);
// The ProviderID part of such an identifier, else the identifier itself.
std::string GetProviderNo(const std::string& id);
// A copy of every component of `xcn` with its ID number cleaned by GetProviderNo; raises
// "XCN is not assigned" for null.
TRef<IHL7XCN> FixXCNID(const TRef<IHL7XCN>& xcn);
// Lower case, then each letter a–z upper-cased where it begins a word or follows a character
// that is no letter: "o'brien-smith" gives "O'Brien-Smith". Words are joined by single blanks.
std::string CapCase(const std::string& text);

}  // namespace halyard
