/*
 * Lets the user edit the statistics choices and shows the recording counts under the pointer.
 * OpenDialog fills a dialog from the model and runs it; accept() checks the entries and refuses to
 * close on a problem, so only choices that passed reach OnStatisticsChanged. The tooltip takes a
 * separate path: an event filter on the graph area works out the counts from the current model at
 * each tooltip request. StatisticsControls keeps references to the window, the graph area and the
 * context, which must stay valid while it is in use.
 */
#include "app/qt/statistics_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QSpinBox>
#include <QToolTip>
#include <QVBoxLayout>

#include "analysis/band_pass.h"
#include "app/handlers.h"
#include "view/spread_band.h"

namespace pallvane {

namespace {

// The value goes in last because a spin box clamps and rounds what it is given. A new box has two
// decimals and a range of 0 to 99.99, so 0.0125 set first would become 0.01 and -10 would become
// 0.
QDoubleSpinBox* NumberBox(double low, double high, int decimals, double value) {
  auto* box = new QDoubleSpinBox;
  box->setRange(low, high);
  box->setDecimals(decimals);
  box->setValue(value);
  return box;
}

QString FromUtf16(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// Widgets are created without a parent; the layouts hand them to the dialog or to their group box,
// which then deletes them.
StatisticsDialog::StatisticsDialog(QWidget* parent, const StatisticsChoices& choices,
                                   int32_t intervalMs)
    : QDialog(parent), intervalMs_(intervalMs) {
  setWindowTitle(QCoreApplication::translate("StatisticsDialog", "統計オプション"));
  setObjectName(QStringLiteral("statistics"));
  auto* layout = new QVBoxLayout(this);

  auto* bandForm = new QFormLayout;
  band_ = new QComboBox;
  band_->addItems({QCoreApplication::translate("StatisticsDialog", "なし"),
                   QCoreApplication::translate("StatisticsDialog", "標準偏差 (SD)"),
                   QCoreApplication::translate("StatisticsDialog", "標準誤差 (SE)")});
  // The index is cast to and from SpreadBand, here and in Choices(), so the items must stay in the
  // order of the enumerators' values.
  band_->setCurrentIndex(static_cast<int>(choices.band));
  bandForm->addRow(QCoreApplication::translate("StatisticsDialog", "加算平均のバンド:"), band_);
  layout->addLayout(bandForm);

  baseline_ = new QGroupBox(QCoreApplication::translate("StatisticsDialog", "ベースライン補正"));
  // Unchecking the group disables the fields in it but keeps their numbers, so switching the
  // correction off and on again loses nothing.
  baseline_->setCheckable(true);
  baseline_->setChecked(choices.baseline.on);
  auto* baselineForm = new QFormLayout(baseline_);
  baselineFrom_ = NumberBox(-36000.0, 36000.0, 2, choices.baseline.fromSeconds);
  baselineTo_ = NumberBox(-36000.0, 36000.0, 2, choices.baseline.toSeconds);
  baselineForm->addRow(QCoreApplication::translate("StatisticsDialog", "タスク開始からの開始 [s]:"),
                       baselineFrom_);
  baselineForm->addRow(QCoreApplication::translate("StatisticsDialog", "タスク開始からの終了 [s]:"),
                       baselineTo_);
  baselineStO2_ = new QCheckBox(QCoreApplication::translate("StatisticsDialog", "StO2 も補正する"));
  baselineStO2_->setObjectName(QStringLiteral("baselineStO2"));
  baselineStO2_->setChecked(choices.baseline.stO2);
  baselineForm->addRow(baselineStO2_);
  layout->addWidget(baseline_);

  bandPass_ = new QGroupBox(QCoreApplication::translate(
      "StatisticsDialog", "バンドパスフィルタ (移動平均の前、StO2 を除く)"));
  bandPass_->setCheckable(true);
  bandPass_->setChecked(choices.bandPass.on);
  auto* bandPassForm = new QFormLayout(bandPass_);
  // The limits keep each edge above zero, and four decimals are needed to show the lowest one,
  // 0.0001. How the edges fit together is left to accept().
  low_ = NumberBox(0.0001, 1000.0, 4, choices.bandPass.lowHz);
  high_ = NumberBox(0.0001, 1000.0, 4, choices.bandPass.highHz);
  order_ = new QSpinBox;
  order_->setRange(kMinBandPassOrder, kMaxBandPassOrder);
  order_->setValue(choices.bandPass.order);
  bandPassForm->addRow(QCoreApplication::translate("StatisticsDialog", "下限周波数 [Hz]:"), low_);
  bandPassForm->addRow(QCoreApplication::translate("StatisticsDialog", "上限周波数 [Hz]:"), high_);
  bandPassForm->addRow(QCoreApplication::translate("StatisticsDialog", "次数:"), order_);
  layout->addWidget(bandPass_);
  layout->addWidget(new QLabel(QCoreApplication::translate(
      "StatisticsDialog",
      "処理の順序: バンドパスフィルタ → ベースライン補正 → 加算平均・比較 → 移動平均")));

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  // OK leads to the accept() below, so the checks run before the dialog can close; Cancel skips
  // them.
  connect(buttons, &QDialogButtonBox::accepted, this, &StatisticsDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &StatisticsDialog::reject);
  layout->addWidget(buttons);
}

// Reads the widgets as they stand, checked or not, and includes the numbers of groups that are
// switched off. The braced lists fill the members by position, so their order must follow the
// declarations of the structs.
StatisticsChoices StatisticsDialog::Choices() const {
  StatisticsChoices choices;
  choices.band = static_cast<SpreadBand>(band_->currentIndex());
  choices.baseline = {baseline_->isChecked(), baselineFrom_->value(), baselineTo_->value(),
                      baselineStO2_->isChecked()};
  choices.bandPass = {bandPass_->isChecked(), low_->value(), high_->value(), order_->value()};
  return choices;
}

void StatisticsDialog::accept() {
  const StatisticsChoices choices = Choices();
  QString problem;
  // Equal times are refused too: 5 to 5 is no interval. A baseline that is off is not checked, so
  // its numbers cannot block OK.
  if (choices.baseline.on && !(choices.baseline.fromSeconds < choices.baseline.toSeconds)) {
    problem = QCoreApplication::translate("StatisticsDialog",
                                          "ベースライン区間の開始は終了より前にして下さい。");
  } else if (choices.bandPass.on) {
    // Without recordings only the edges and the order can be checked.
    const auto found = intervalMs_ > 0 ? BandPassProblem(choices.bandPass, intervalMs_)
                                       : BandPassChoiceProblem(choices.bandPass);
    if (found) problem = FromUtf16(*found);
  }
  // Returning without calling the base class keeps the dialog open with the entries intact. One
  // problem is shown at a time; the band-pass is looked at only once the baseline passes.
  if (!problem.isEmpty()) {
    QMessageBox::warning(this, windowTitle(), problem);
    return;
  }
  QDialog::accept();
}

// The window is the parent of this object and of the action, so both are deleted with it.
StatisticsControls::StatisticsControls(QWidget& window, QWidget& graphArea, WindowContext& context)
    : QObject(&window), window_(window), graphArea_(graphArea), context_(context) {
  auto* open = new QAction(QCoreApplication::translate("StatisticsDialog", "統計オプション(&S)..."),
                           &window);
  open->setObjectName(QStringLiteral("statisticsOptions"));
  connect(open, &QAction::triggered, this, &StatisticsControls::OpenDialog);
  window.addAction(open);
  graphArea.installEventFilter(this);
}

void StatisticsControls::OpenDialog() {
  MainModel& model = context_.model;
  StatisticsDialog dialog(&window_, model.window.statistics, model.loaded.sharedIntervalMs());
  // Cancelling leaves the model untouched, since the dialog works on its own widgets.
  if (dialog.exec() != QDialog::Accepted) return;
  OnStatisticsChanged(context_, dialog.Choices());
}

// Returning false passes the event on to the graph area; true ends its handling here, once the
// tooltip is up.
bool StatisticsControls::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &graphArea_ || event->type() != QEvent::ToolTip) return false;
  const MainModel& model = context_.model;
  const auto* help = static_cast<QHelpEvent*>(event);
  // Only the horizontal position within the graph area selects the counts; the height of the
  // pointer plays no part.
  const CountReadout counts = CountsAt({model.loaded, model.result, model.view, model.geometry},
                                       CurrentGraphInputs(model.window), help->pos().x());
  // A tooltip from an earlier position may still be showing, so it is removed explicitly.
  if (!counts.shown) {
    QToolTip::hideText();
    return false;
  }
  // A negative count means that there is none to show, whereas 0 is shown. Counts of 5, 4 and -1
  // read "件数 5、oxhb-4 4" in Japanese.
  QString text = QCoreApplication::translate("StatisticsDialog", "件数 %1").arg(counts.count);
  if (counts.superficial >= 0)
    text += QCoreApplication::translate("StatisticsDialog", "、oxhb-4 %1").arg(counts.superficial);
  if (counts.stO2 >= 0)
    text += QCoreApplication::translate("StatisticsDialog", "、StO2 %1").arg(counts.stO2);
  QToolTip::showText(help->globalPos(), text, &graphArea_);
  return true;
}

}  // namespace pallvane
