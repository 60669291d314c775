// The block statistics options: their dialog, the window's context-menu item that opens it, and
// the count readout of the graph area's tooltip.
#pragma once

#include <QDialog>
#include <QObject>

#include "analysis/analysis_choices.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QSpinBox;
class QWidget;

namespace pallvane {

struct WindowContext;

class StatisticsDialog : public QDialog {
  Q_OBJECT

 public:
  // `intervalMs`: the loaded set's sampling interval the band-pass edges are checked against; 0
  // when nothing is loaded (each recording is checked again when it is filtered).
  StatisticsDialog(QWidget* parent, const StatisticsChoices& choices, int32_t intervalMs);

  StatisticsChoices Choices() const;

 public Q_SLOTS:
  // Keeps the dialog open with a message while the choices cannot be applied.
  void accept() override;

 private:
  int32_t intervalMs_ = 0;
  QComboBox* band_ = nullptr;
  QGroupBox* baseline_ = nullptr;
  QDoubleSpinBox* baselineFrom_ = nullptr;
  QDoubleSpinBox* baselineTo_ = nullptr;
  QCheckBox* baselineStO2_ = nullptr;
  QGroupBox* bandPass_ = nullptr;
  QDoubleSpinBox* low_ = nullptr;
  QDoubleSpinBox* high_ = nullptr;
  QSpinBox* order_ = nullptr;
};

// Adds "統計オプション(&S)..." to the window's context menu (it opens the dialog and hands the
// choices to OnStatisticsChanged) and shows the count of recordings under the pointer as the
// tooltip of `graphArea` while a band is chosen.
class StatisticsControls : public QObject {
  Q_OBJECT

 public:
  StatisticsControls(QWidget& window, QWidget& graphArea, WindowContext& context);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OpenDialog();

  QWidget& window_;
  QWidget& graphArea_;
  WindowContext& context_;
};

}  // namespace pallvane
