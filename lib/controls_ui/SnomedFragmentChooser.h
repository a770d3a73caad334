// The seam of the specialty chooser: a control that picks a SNOMED CT concept from a named
// fragment ("Providers"). The terminology installs the real chooser; until then forms get an
// editable drop-down whose concept carries only the text typed.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/ebInterface.h"

class QWidget;

namespace halyard {

class IHL7CE;

class ISnomedFragmentChooser {
 public:
  virtual ~ISnomedFragmentChooser() = default;
  // The control to place; its parent owns it.
  virtual QWidget* Widget() = 0;
  virtual std::string Text() = 0;
  virtual void SetText(const std::string& text) = 0;
  // The concept whose text matches `text`; null when none does.
  virtual TRef<IHL7CE> ResultSetValueMatchingText(const std::string& text) = 0;
  virtual void SetNewCE(const TRef<IHL7CE>& ce) = 0;
  // Null when nothing is chosen.
  virtual TRef<IHL7CE> GetSelectedConcept() = 0;
  // Called whenever the text changes, by the user or by code.
  virtual void SetOnChange(std::function<void()> handler) = 0;
};

using TSnomedFragmentChooserFactory = std::function<std::unique_ptr<ISnomedFragmentChooser>(
    const std::string& fragment, QWidget* parent)>;
// An empty factory restores the fallback.
void SetSnomedFragmentChooserFactory(TSnomedFragmentChooserFactory factory);
std::unique_ptr<ISnomedFragmentChooser> CreateSnomedFragmentChooser(const std::string& fragment,
                                                                    QWidget* parent);

}  // namespace halyard
