// The patient details viewer: the page of one patient identification segment in the program's
// HTML viewer, with the hints its identifier links carry.
#pragma once

#include <functional>
#include <string>

#include "core/ebInterface.h"
#include "html/pages/UHTMLPage.h"
#include "htmlview_ui/HTMLView.h"

namespace halyard {

class IPID;

class TPatientDetailsHTMLViewer : public THTMLView {
  Q_OBJECT

 public:
  // Called with the link under the mouse (empty when it leaves one) after the hint is set.
  using THotspotHandler = std::function<void(QObject* sender, const std::string& src)>;

  // Window-coloured ground, "Tahoma" for text without a font of its own, a single-line frame,
  // hints shown, text selectable.
  explicit TPatientDetailsHTMLViewer(QWidget* parent = nullptr);

  // Builds a new patient page (TPIDHTMLPage) for the PID, also for the one shown, and shows it
  // at the viewer's size; a PID the page cannot show gives the error page.
  void SetPID(const TRef<IPID>& pid) { LoadPID(pid); }
  virtual void LoadPID(const TRef<IPID>& pid);
  // The page of the PID written last, or null.
  const TRef<IHTMLPage>& PIDPage() const { return FPIDPage; }

  void SetOnHotspotCovered(THotspotHandler handler) { FStoredHotspotCovered = std::move(handler); }
  const THotspotHandler& OnHotspotCovered() const { return FStoredHotspotCovered; }

  // While designing a form the viewer loads no page and sets no hint.
  void SetDesignMode(bool designing) { FDesignMode = designing; }
  bool DesignMode() const { return FDesignMode; }

  // The mouse came over the link `src` (or left one, empty): the page's hint for it becomes
  // the viewer's tool tip, an empty one hides the shown hint; then the stored handler is called.
  void HandleHotspotCovered(QObject* sender, const std::string& src);

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  TRef<IHTMLPage> FPIDPage;
  THotspotHandler FStoredHotspotCovered;
  std::string FCoveredLink;
  bool FDesignMode = false;
};

}  // namespace halyard
