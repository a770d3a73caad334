// The small dialog that asks for a page number.
#pragma once

#include <QDialog>

class QPushButton;
class QSpinBox;

namespace halyard {

class TGoPageForm : public QDialog {
  Q_OBJECT

 public:
  explicit TGoPageForm(QWidget* parent = nullptr);

  QSpinBox* PageNum() const { return FPageNum; }
  QPushButton* OKBtn() const { return FOK; }
  QPushButton* CancelBtn() const { return FCancel; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QSpinBox* FPageNum;
  QPushButton* FOK;
  QPushButton* FCancel;
};

}  // namespace halyard
