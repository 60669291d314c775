// The block statistics in the window: the context-menu item opens the options dialog, the band is
// drawn behind the mean curves, and the tooltip of the graph area tells the counts.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHelpEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <cstdlib>
#include <memory>

#include "app/handlers.h"
#include "app/qt/graph_surface.h"
#include "app/qt/main_window.h"
#include "app/qt/statistics_dialog.h"
#include "app/window_state.h"
#include "make_fixture/fixture_writer.h"
#include "view/drawing_tools.h"
#include "view/graph_scales.h"
#include "view/spread_band.h"

namespace pallvane {
namespace {

void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

int CountPixels(const QImage& image, QRgb colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == colour;
  }
  return count;
}

QRgb TintOf(Curve curve) {
  const Rgb tint = BandTint(CurvePen(curve, true).colour);
  return qRgb(tint.red, tint.green, tint.blue);
}

class StatisticsWindow : public ::testing::Test {
 protected:
  // Three brain recordings of different values (seeds), task starts at 40, 60 and 80 s.
  void OpenWithRecordings() {
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i) {
      fixture::FixtureOptions options;
      options.rows = 1200;
      options.seed = static_cast<uint32_t>(7 + i);
      options.startMonthDay = QStringLiteral("05/%1").arg(12 + i).toStdString();
      options.marks = {{200 + 100 * i, "START"}};
      paths.push_back(folder.filePath(QStringLiteral("r%1.csv").arg(i)).toStdString());
      ASSERT_TRUE(fixture::WriteFixture(paths.back(), options));
    }
    window =
        std::make_unique<CPallvaneDlg>(ScreenMetrics{1280, 800}, folder.path().toStdU16String());
    window->show();
    Settle();
    window->Load(paths);
    Settle();
  }

  // Opens the dialog from the context menu and confirms the band `index` of its combo.
  void ChooseBand(int index) {
    QAction* open = window->findChild<QAction*>(QStringLiteral("statisticsOptions"));
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(window->actions().contains(open));
    EXPECT_EQ(open->text(), QStringLiteral("統計オプション(&S)..."));
    bool shown = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<StatisticsDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      shown = true;
      dialog->findChild<QComboBox*>()->setCurrentIndex(index);
      if (const char* out = std::getenv("PALLVANE_DIALOG_PICTURE")) {
        dialog->grab().save(QString::fromUtf8(out));
      }
      dialog->accept();
    });
    open->trigger();  // returns when the dialog is closed
    EXPECT_TRUE(shown);
    Settle();
  }

  QTemporaryDir folder;
  std::unique_ptr<CPallvaneDlg> window;
};

TEST_F(StatisticsWindow, TheDialogTurnsTheBandOnAndTheTooltipTellsTheCounts) {
  OpenWithRecordings();
  ASSERT_EQ(window->Model().loaded.count(), 3);
  const QImage before = window->GraphArea().Surface().copy();
  EXPECT_EQ(CountPixels(before, TintOf(Curve::OxHb35)), 0);

  ChooseBand(1);
  EXPECT_EQ(window->Model().window.statistics.band, SpreadBand::StandardDeviation);
  const QImage& banded = window->GraphArea().Surface();
  EXPECT_GT(CountPixels(banded, TintOf(Curve::OxHb35)), 100);
  if (const char* out = std::getenv("PALLVANE_BAND_PICTURE")) banded.save(QString::fromUtf8(out));

  // Over the position of the aligned task start all three recordings count.
  const MainModel& model = window->Model();
  const HorizontalScale scale =
      MakeHorizontalScale(model.view, model.result.resultLength, false, model.geometry);
  const QPoint at(scale.XOf(model.result.alignIndex), 100);
  QHelpEvent help(QEvent::ToolTip, at, window->GraphArea().mapToGlobal(at));
  QApplication::sendEvent(&window->GraphArea(), &help);
  EXPECT_TRUE(QToolTip::text().startsWith(QStringLiteral("件数 3")))
      << QToolTip::text().toStdString();

  ChooseBand(0);  // off again: the picture of before
  EXPECT_EQ(window->GraphArea().Surface(), before);
}

// The checkbox beside the baseline window carries the choice to correct StO2 both ways.
TEST(StatisticsDialogChoices, TheStO2CheckboxSitsInTheBaselineBoxAndCarriesTheChoice) {
  StatisticsChoices choices;
  choices.baseline = {true, -5.0, 0.0, true};
  StatisticsDialog dialog(nullptr, choices, 100);
  auto* stO2 = dialog.findChild<QCheckBox*>(QStringLiteral("baselineStO2"));
  ASSERT_NE(stO2, nullptr);
  EXPECT_EQ(stO2->text(), QStringLiteral("StO2 も補正する"));
  EXPECT_EQ(qobject_cast<QGroupBox*>(stO2->parentWidget())->title(),
            QStringLiteral("ベースライン補正"));
  EXPECT_TRUE(stO2->isChecked());
  EXPECT_EQ(dialog.Choices(), choices);
  stO2->setChecked(false);
  choices.baseline.stO2 = false;
  EXPECT_EQ(dialog.Choices(), choices);
}

}  // namespace
}  // namespace pallvane
