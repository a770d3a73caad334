// The dialog that lists lines of the mini-HTML the warnings use (a shaded BODY, FONT with a
// face, size and colour, B, and IND for an indent), one line an item, with a "Close" button.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;

namespace halyard {

class TfrmHTMLList : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmHTMLList(QWidget* parent = nullptr);

  // Shows the dialog modally with the caption and the lines; the modal result.
  static int ShowHTMLList(QWidget* owner, const std::string& caption,
                          const std::vector<std::string>& lines);
  void SetLines(const std::vector<std::string>& lines);

  QListWidget* HTMListBox1 = nullptr;
  QPushButton* btnClose = nullptr;
};

}  // namespace halyard
