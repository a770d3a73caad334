// How messages are shown as HTML, printed and listed: formats, fonts, row colours, displayed
// parts, professional print, the PDF viewer and forms, and the display segment type precedence.
#pragma once

#include <string>
#include <vector>

#include "config/HTMLConfigGen.h"

namespace halyard {

class TStringList;

// The display segment types in their standard order.
const std::vector<std::string>& KnownDisplaySegmentTypes();

class IHTMLConfig : public virtual IHTMLConfigGen {
 public:
  // Appends the alternate-row colours offered to the user; the list is not cleared.
  virtual void GetRowColorChoices(TStringList& list) = 0;
  // The stored precedence (or, with loadDefaults, none), normalised: known types only, in their
  // stored order and spelling, then the missing known types in standard order.
  virtual void LoadDisplaySegmentTypePrecedence(TStringList& list, bool loadDefaults) = 0;
  // Normalises `list` in place and stores its comma text.
  virtual void SaveDisplaySegmentTypePrecedence(TStringList& list) = 0;
};

class THTMLConfig : public THTMLConfigGen, public virtual IHTMLConfig {
 public:
  using THTMLConfigGen::THTMLConfigGen;

  int GetProfessionalPrintImagePercent() override;
  // Values outside 10..100 are ignored.
  void SetProfessionalPrintImagePercent(int value) override;
  int GetRenderWidth() override;
  // Values outside 300..4096 are ignored.
  void SetRenderWidth(int value) override;
  void GetRowColorChoices(TStringList& list) override;
  void LoadDisplaySegmentTypePrecedence(TStringList& list, bool loadDefaults) override;
  void SaveDisplaySegmentTypePrecedence(TStringList& list) override;
};

// Normalises a precedence list against the known display segment types (case ignored).
void NormaliseDisplaySegmentTypePrecedence(TStringList& list);

}  // namespace halyard
