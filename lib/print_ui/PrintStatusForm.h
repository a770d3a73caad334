// The small modal window shown while pages are printed or previewed: the page being produced,
// and Cancel.
#pragma once

#include <functional>

#include <QDialog>

class QLabel;
class QPushButton;

namespace halyard {

// Asked before each page (0 while formatting); true stops the run.
using TPrintPageEvent = std::function<bool(int page)>;
// The run itself: produces pages, calling the page event before each.
using TPrintRun = std::function<void(const TPrintPageEvent& pageEvent)>;

class TPrnStatusForm : public QDialog {
  Q_OBJECT

 public:
  explicit TPrnStatusForm(QWidget* parent = nullptr);

  // Shows the form and runs `run` inside its modal loop; `abort` tells whether it was cancelled.
  // A failure of the run closes the form and is raised again. Cancel stays pressed for later
  // runs of the same form.
  void DoPreview(const TPrintRun& run, bool& abort);
  void DoPrint(const TPrintRun& run, bool& abort);

  bool Canceled = false;
  QLabel* StatusLabel() const { return FStatusLabel; }
  QPushButton* CancelButton() const { return FCancelButton; }

 private:
  void Run(const TPrintRun& run, bool& abort);
  bool PageEvent(int page);

  QLabel* FStatusLabel;
  QPushButton* FCancelButton;
};

}  // namespace halyard
