// The printed prescription as an XHTML page: the PBS paper form (the script twice side by side,
// every value in an absolutely placed box over the stationery) or the "Evidence of Prescription"
// page of an electronic prescription; their style sheets and the content blocks of the boxes.
#pragma once

#include <string>
#include <string_view>

#include "core/ebInterface.h"
#include "prescribing/UCSSStyleSheet.h"

namespace halyard {

class IQDMedicationItem;
class IQDPrescriptionData;
class TXMLNode;

inline constexpr const char* kPaperPageTitle = "Prescription Printing";
inline constexpr const char* kEvidencePageTitle = "Evidence of Prescription";
inline constexpr const char* kInvalidQuantity = "Invalid quantity";
inline constexpr const char* kInvalidRepeats = "Invalid repeats";
// The file name both printing callers give the stationery; the program carries the image as
// the resource "PRESCRIPTION_PAPER".
inline constexpr const char* kPrescriptionPaperFile = "prescription_paper.jpg";
inline constexpr const char* kPrescriptionHatchFile = "prescription_hatch.gif";
// Where the web address of the privacy policy on the evidence page is kept (no address is built
// in: unset, the page leaves that line of the notice out).
inline constexpr const char* kPrescribingSettingsSection = "PRESCRIBING";
inline constexpr const char* kPrivacyPolicyAddressKey = "PrivacyPolicyAddress";
inline constexpr const char* kPrivacyPolicyAddressUnset =
    "Evidence of Prescription: no privacy policy address is set, the notice leaves that line out";

// The classes of the paper medication box by font size.
inline constexpr const char* kMedicationBoxSmallest = "prescription_rb_inner_box_smallest";
inline constexpr const char* kMedicationBoxSmall = "prescription_rb_inner_box_small";
inline constexpr const char* kMedicationBoxNormal = "prescription_rb_inner_box_normal";
inline constexpr const char* kMedicationBoxLarge = "prescription_rb_inner_box_large";

// The builder of one positioned box: filled, then written by XMLNode.
class TPrescriptionSection {
 public:
  TPrescriptionSection() = default;

  std::string Name;
  TXMLNode* ParentNode = nullptr;
  int Indent = 0;
  std::string CSS;
  std::string Content;
  std::string NodeClass;

  void SetWidth(double millimetres) { FWidth = Millimetres(millimetres); }
  void SetHeight(double millimetres) { FHeight = Millimetres(millimetres); }
  void SetTop(double millimetres) { FTop = Millimetres(millimetres); }
  void SetLeft(double millimetres) { FLeft = Millimetres(millimetres); }
  void SetWidthPC(int percent) { FWidth = std::to_string(percent) + "%"; }
  void SetHeightPC(int percent) { FHeight = std::to_string(percent) + "%"; }
  void SetTopPC(int percent) { FTop = std::to_string(percent) + "%"; }
  void SetLeftPC(int percent) { FLeft = std::to_string(percent) + "%"; }
  const std::string& Width() const { return FWidth; }
  const std::string& Height() const { return FHeight; }
  const std::string& Top() const { return FTop; }
  const std::string& Left() const { return FLeft; }

  void IsParent() { FIsParent = true; }
  void IsLastChild() { FIsLastChild = true; }
  void OverrideHeight() { FOverrideHeight = true; }

  // "&nbsp;" for a leaf box without content, so that no leaf box is empty.
  std::string GetContent() const;
  // Puts the box (its name as a comment, then a `div` of class "abs …" holding the content as
  // markup) into ParentNode and returns the new element; null without a parent.
  TXMLNode* XMLNode(std::string_view id);

  // 72 gives "72.00mm" (digit grouping above a thousand, "." decimals).
  static std::string Millimetres(double value);

 private:
  bool FIsParent = false;
  bool FIsLastChild = false;
  bool FOverrideHeight = false;
  std::string FWidth = "0.00mm";
  std::string FHeight = "0.00mm";
  std::string FTop = "0.00mm";
  std::string FLeft = "0.00mm";
};

// One prescription's page. Create, set the options, call AsString once.
class TPrescriptionHTMLGenerator {
 public:
  explicit TPrescriptionHTMLGenerator(TRef<IQDPrescriptionData> data);
  ~TPrescriptionHTMLGenerator();
  TPrescriptionHTMLGenerator(const TPrescriptionHTMLGenerator&) = delete;
  TPrescriptionHTMLGenerator& operator=(const TPrescriptionHTMLGenerator&) = delete;

  // The whole page: the XML declaration, the XHTML Strict document type and the `html` element.
  // "Invalid quantity" and "Invalid repeats" (EQDException) reach the caller.
  std::string AsString();

  const std::string& ImageBasePath() const { return FImageBasePath; }
  void SetImageBasePath(std::string_view value) { FImageBasePath = value; }
  bool ShowDebug = false;
  bool ShowBackgroundImage = false;
  // Millimetres by which the whole page moves down and right over the stationery, so that a
  // printer can be calibrated; the stationery image stays where the paper is.
  double OffsetTop = 0;
  double OffsetLeft = 0;
  std::string PrescriptionPaper;
  // Set at creation when the prescription carries an electronic token.
  bool ShowPDSBarcode = false;
  // The web address in the evidence page's privacy notice; empty leaves that line out.
  std::string PrivacyPolicyAddress;

  // The first item, or null for a prescription without items.
  TRef<IQDMedicationItem> Medication() const;

  // The two style sheets of the pages.
  std::string PaperStyleSheet() const;
  std::string EvidenceStyleSheet() const;

  // The content blocks of the boxes.
  std::string PrescriberDetailsHTML() const;
  std::string PracticeDetailsHTML() const;
  std::string PatientNameHTML() const;
  std::string PatientAddressHTML() const;
  std::string PatientDetailsHTML() const;
  std::string MedicationListHTML(bool quantityLines, bool directions, bool quantities) const;
  std::string QuantityRepeatsHTML(const TRef<IQDMedicationItem>& item, bool quantities) const;
  std::string ItemCountHTML() const;
  std::string PrescribedDateHTML() const;
  std::string SignatureBlockHTML() const;
  std::string OtherDetailsHTML() const;

  static std::string LineHTML(std::string_view text, bool rule, bool bold);
  static std::string CrossHTML(bool value);
  static std::string TickHTML(bool value);
  static std::string UpperHTML(std::string_view text);
  static std::string PluralSuffix(int count);
  // Data text as markup: entities for "&", "<", ">" and quotes, line feeds as "<br />".
  static std::string Escaped(std::string_view text);

  // The point size at which `html` fits the box (measured through PrescriptionTextFit()),
  // from `startSize` down to 6; `startSize` itself without an installed measurement.
  static int FitFontSize(std::string_view html, int startSize, int widthPixels, int heightPixels);
  // The medication box class for a size; 7 and 9, which have none, take the next smaller one.
  static std::string MedicationBoxClass(int pointSize);

 private:
  void BuildPaperPage(TXMLNode* body);
  void BuildEvidencePage(TXMLNode* body);
  void BuildPaperHalf(TXMLNode* body);
  std::string LogoDataURI() const;
  std::string PrivacyNotice() const;

  TRef<IQDPrescriptionData> FData;
  std::string FImageBasePath;
};

// The web address of the privacy policy as the settings keep it (empty when unset or when no
// settings store is running).
std::string ReadPrivacyPolicyAddress();

}  // namespace halyard
