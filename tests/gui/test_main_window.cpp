// The main window on the offscreen platform: layout by width class, combos, settings at start-up,
// keys, the quit question, the about box and the graph surface.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <deque>
#include <functional>
#include <memory>

#include "app/handlers.h"
#include "app/qt/about_dialog.h"
#include "app/qt/graph_surface.h"
#include "app/qt/main_window.h"
#include "app/qt/main_window_layout.h"
#include "help/qt/help_window.h"
#include "make_fixture/fixture_writer.h"
#include "view/pointer_reading.h"

namespace pallvane {
namespace {

constexpr int kScreenHeight = 800;

void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Runs the window's events until `done` holds (at most a minute).
template <typename Done>
bool RunUntil(Done done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 60000) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return done();
}

// What the user was asked and what the scripted user answers.
struct Script {
  std::vector<std::u16string> messages;
  std::deque<MessageResult> answers;  // when empty: Cancel, or Ok for a box with only OK
  std::vector<std::string> openFiles;
  int openDialogs = 0;
  int saveDialogs = 0;
  std::optional<std::string> savePath;  // the save dialogs' answer; cancelled when none
};

class ScriptedPrompts : public Prompts {
 public:
  explicit ScriptedPrompts(Script& script) : script_(script) {}

  MessageResult ShowMessage(std::u16string_view text, std::u16string_view,
                            MessageButtons buttons) override {
    script_.messages.emplace_back(text);
    if (script_.answers.empty()) {
      return buttons == MessageButtons::Ok ? MessageResult::Ok : MessageResult::Cancel;
    }
    const MessageResult answer = script_.answers.front();
    script_.answers.pop_front();
    return answer;
  }
  std::vector<std::string> ChooseOpenFiles(std::u16string_view, std::u16string_view) override {
    ++script_.openDialogs;
    return script_.openFiles;
  }
  std::optional<std::string> ChooseSaveFile(std::u16string_view, std::u16string_view) override {
    ++script_.saveDialogs;
    return script_.savePath;
  }

 private:
  Script& script_;
};

class MainWindow : public ::testing::Test {
 protected:
  void Open(int screenWidth = 1280, int screenHeight = kScreenHeight) {
    window = std::make_unique<CPallvaneDlg>(ScreenMetrics{screenWidth, screenHeight},
                                            folder.path().toStdU16String(),
                                            std::make_unique<ScriptedPrompts>(script));
    window->show();
    Settle();
  }
  template <typename Widget = QWidget>
  Widget* Control(int id) const {
    return window->findChild<Widget*>(QString::number(id));
  }
  QString SettingsPath() const {
    return folder.filePath(QStringLiteral("TAVIK/Pallvane/Setting/Setting.txt"));
  }
  // Instrument files of different days, chosen in the open dialog when the load button is clicked.
  void WriteRecordings(int count, int rows = 3000) {
    fixture::FixtureOptions options;
    options.rows = rows;
    options.marks = {{10, "START"}, {2000, "END"}};
    for (int i = 0; i < count; ++i) {
      options.startMonthDay = QStringLiteral("05/%1").arg(12 + i).toStdString();
      const QString path = folder.filePath(QStringLiteral("day%1.csv").arg(i));
      ASSERT_TRUE(fixture::WriteFixture(path.toStdString(), options));
      script.openFiles.push_back(path.toStdString());
    }
  }
  QByteArray SettingsFile() const {
    QFile file(SettingsPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QTemporaryDir folder;
  Script script;
  std::unique_ptr<CPallvaneDlg> window;
};

void SendKey(QWidget* target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

// The settings file as written: UTF-16LE with a byte order mark, fields ended by U+0003.
QByteArray SettingsBytes(const std::u16string& text) {
  QByteArray bytes("\xFF\xFE", 2);
  for (const char16_t unit : text) {
    bytes.append(static_cast<char>(unit & 0xFF));
    bytes.append(static_cast<char>(unit >> 8));
  }
  return bytes;
}

// Places relative to the graph's left and bottom edges: x, y, width, height (combo boxes: the
// height is their own).
struct Place {
  int id;
  QRect rect;
};

struct LayoutCase {
  int screenWidth;
  int clampedWidth;      // the body's; the window is as wide when the screen has room for it
  int buttonFontPixels;  // the command buttons
  std::vector<Place> places;
};

const std::vector<Place> kNarrowPlaces{
    {1055, {0, 40, 180, 40}},    {1019, {0, 140, 180, 40}},  {1038, {0, 190, 180, 30}},
    {1003, {190, 40, 558, 126}}, {1010, {622, 172, 54, 18}}, {1020, {758, 40, 162, 30}},
    {1015, {834, 82, 90, 0}},    {1021, {758, 146, 108, 0}}, {1037, {758, 176, 108, 0}},
    {1028, {268, 10, 36, 18}},   {1032, {833, 7, 66, 22}},   {1056, {190, 196, 210, 26}}};
const std::vector<Place> kMiddlePlaces{
    {1055, {0, 40, 240, 40}},    {1019, {0, 140, 240, 40}},  {1038, {0, 190, 240, 30}},
    {1003, {250, 40, 558, 126}}, {1010, {682, 172, 54, 18}}, {1020, {818, 40, 180, 30}},
    {1015, {908, 82, 90, 0}},    {1021, {818, 146, 108, 0}}, {1037, {818, 176, 108, 0}},
    {1028, {276, 10, 36, 18}},   {1032, {881, 7, 66, 22}},   {1056, {250, 196, 240, 26}}};
const std::vector<Place> kWidePlaces{
    {1055, {0, 40, 320, 40}},    {1019, {0, 140, 155, 40}},  {1038, {165, 140, 155, 40}},
    {1003, {330, 40, 558, 126}}, {1010, {762, 172, 54, 18}}, {1020, {908, 40, 180, 30}},
    {1015, {998, 82, 90, 0}},    {1021, {908, 146, 144, 0}}, {1037, {908, 176, 144, 0}},
    {1028, {276, 10, 36, 18}},   {1032, {881, 7, 66, 22}},   {1056, {330, 196, 240, 26}}};

class MainWindowLayout : public MainWindow, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(MainWindowLayout, WindowGraphAndControlsStandWhereTheWidthClassSays) {
  const LayoutCase& c = GetParam();
  Open(c.screenWidth);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("TAVIK NIRS 解析プログラム"));
  EXPECT_EQ(window->size(), QSize(std::min(c.screenWidth, c.clampedWidth), kScreenHeight));
  QWidget* graph = Control(1000);
  ASSERT_NE(graph, nullptr);
  QWidget* body = graph->parentWidget();
  EXPECT_EQ(body->width(), c.clampedWidth);
  // A screen narrower than the body leaves room for the scroll bar below it.
  if (c.screenWidth >= c.clampedWidth) {
    EXPECT_EQ(body->height(), kScreenHeight);
  }
  EXPECT_EQ(graph->geometry(), QRect(10, 10, c.clampedWidth - 30, body->height() - 240));
  EXPECT_EQ(window->GraphArea().Surface().size(), graph->size());

  for (const Place& place : c.places) {
    SCOPED_TRACE(place.id);
    QWidget* control = Control(place.id);
    ASSERT_NE(control, nullptr);
    const QRect expected = place.rect.translated(10, 10 + graph->height());
    if (qobject_cast<QComboBox*>(control)) {
      EXPECT_EQ(control->pos(), expected.topLeft());
      EXPECT_EQ(control->width(), expected.width());
    } else {
      EXPECT_EQ(control->geometry(), expected);
    }
  }
  // Everything fits in the body, also the places of help and the curve mode.
  for (QWidget* control : body->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    SCOPED_TRACE(control->objectName().toStdString());
    EXPECT_TRUE(body->rect().contains(control->geometry()));
  }

  for (const int id : {1055, 1002, 1019, 1038, 1056}) {
    EXPECT_EQ(Control(id)->font().pixelSize(), c.buttonFontPixels);
    EXPECT_EQ(Control(id)->font().weight(), QFont::Bold);
  }
  for (const int id : {1020, 1003, 1007, 1008, 1015, 1022, 1025}) {
    EXPECT_EQ(Control(id)->font().pixelSize(), 16);
    EXPECT_EQ(Control(id)->font().weight(), QFont::Bold);
    EXPECT_EQ(Control(id)->font().family(), QStringLiteral("MS Gothic"));
  }
}

INSTANTIATE_TEST_SUITE_P(WidthClasses, MainWindowLayout,
                         ::testing::Values(LayoutCase{800, 960, 16, kNarrowPlaces},
                                           LayoutCase{1023, 1023, 16, kNarrowPlaces},
                                           LayoutCase{1024, 1024, 20, kMiddlePlaces},
                                           LayoutCase{1151, 1151, 20, kMiddlePlaces},
                                           LayoutCase{1152, 1152, 20, kWidePlaces},
                                           LayoutCase{2560, 2048, 20, kWidePlaces}));

// The window grows, as a window manager or the maximise button makes it: the graphs take the
// room, the controls keep their places below them, and shrinking back gives the picture of the
// starting size again.
TEST_F(MainWindow, TheGraphsTakeTheRoomOfALargerWindow) {
  WriteRecordings(1);
  Open(1280);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
  window->Load(script.openFiles);
  Settle();
  const QImage before = window->GraphArea().Surface().copy();
  window->resize(1700, 1000);
  Settle();
  QWidget* graph = Control(1000);
  EXPECT_EQ(graph->geometry(), QRect(10, 10, 1670, 760));
  EXPECT_EQ(window->GraphArea().Surface().size(), graph->size());
  EXPECT_EQ(window->Model().geometry.graphWidth, 1670);
  for (const Place& place : kWidePlaces) {
    SCOPED_TRACE(place.id);
    EXPECT_EQ(Control(place.id)->pos(), place.rect.topLeft() + QPoint(10, 10 + 760));
  }
  // The curves reach the right end of the wider plot: one pixel per position.
  EXPECT_EQ(window->Model().view.viewEnd - window->Model().view.viewStart, 1650);

  window->resize(1280, kScreenHeight);
  Settle();
  EXPECT_EQ(graph->geometry(), QRect(10, 10, 1250, kScreenHeight - 240));
  window->Model().view.viewEnd = window->Model().view.viewStart + 1230;  // as loaded
  window->Redraw(0);
  EXPECT_EQ(window->GraphArea().Surface(), before);
}

// A screen smaller than the narrow class: the window fits the screen and its body scrolls, so
// that every control can be brought into view.
TEST_F(MainWindow, OnASmallScreenEveryControlCanBeScrolledTo) {
  Open(800, 570);
  EXPECT_EQ(window->size(), QSize(800, 570));
  auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("body"));
  ASSERT_NE(scroll, nullptr);
  QWidget* body = scroll->widget();
  EXPECT_GE(body->width(), 960);
  EXPECT_GE(body->height(), 540);
  for (const ControlSpec& spec : MainWindowControls()) {
    QWidget* control = Control(spec.id);
    if (!control->isVisible()) continue;
    SCOPED_TRACE(spec.id);
    scroll->ensureWidgetVisible(control, 0, 0);
    Settle();
    const QRect shown(control->mapTo(window.get(), QPoint(0, 0)), control->size());
    EXPECT_TRUE(scroll->viewport()->geometry().contains(shown));
  }
}

QStringList Items(const QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

TEST_F(MainWindow, CombosHoldTheirEntriesAndStartSelections) {
  Open();
  const auto* smoothing = Control<QComboBox>(1015);
  ASSERT_EQ(smoothing->count(), 31);
  EXPECT_EQ(smoothing->itemText(0), QStringLiteral("なし"));
  EXPECT_EQ(smoothing->itemText(1), QStringLiteral(" 1"));
  EXPECT_EQ(smoothing->itemText(30), QStringLiteral(" 30"));
  EXPECT_EQ(smoothing->currentIndex(), 0);

  const auto* zoom = Control<QComboBox>(1018);
  EXPECT_EQ(Items(zoom), QStringList({"  1/2倍", "    1倍", "    2倍", "    4倍", "    8倍",
                                      "   16倍", "   32倍", "   64倍", "  128倍", "  256倍",
                                      "  512倍", " 1024倍", " 2048倍"}));
  EXPECT_EQ(zoom->currentIndex(), 1);
  EXPECT_EQ(Items(Control<QComboBox>(1021)), QStringList({"加算平均", "比較"}));
  EXPECT_EQ(Control<QComboBox>(1021)->currentIndex(), 0);
  EXPECT_EQ(Items(Control<QComboBox>(1037)), QStringList({"標準", "微分"}));
  EXPECT_EQ(Control<QComboBox>(1037)->currentIndex(), 0);

  // At start-up nothing is loaded: the second level row and the StO2 edit are hidden.
  EXPECT_EQ(Control<QLabel>(1023)->text(), QStringLiteral("脳"));
  for (const int id : {1033, 1030, 1034, 1035, 1036, 1031, 1032}) {
    EXPECT_FALSE(Control(id)->isVisible()) << id;
  }
  EXPECT_TRUE(Control(1025)->isVisible());
}

struct SettingsCase {
  std::u16string file;
  std::array<int, 4> selections;  // 1015, 1018, 1021, 1037
};

class MainWindowSettings : public MainWindow, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(MainWindowSettings, TheSettingsFileSetsTheCombosAtStartUp) {
  ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("TAVIK/Pallvane/Setting")));
  QFile file(SettingsPath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(SettingsBytes(GetParam().file));
  file.close();
  Open();
  const std::array<int, 4> ids{1015, 1018, 1021, 1037};
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(Control<QComboBox>(ids[i])->currentIndex(), GetParam().selections[i]) << ids[i];
  }
}

INSTANTIATE_TEST_SUITE_P(Files, MainWindowSettings,
                         ::testing::Values(SettingsCase{u"12\u000312\u00031\u00031\u0003",
                                                        {12, 12, 1, 1}},
                                           // A combo given an index it lacks shows no selection.
                                           SettingsCase{u"99\u0003", {-1, 1, 0, 0}},
                                           SettingsCase{u"3\u0003\u00031\u0003", {3, 1, 1, 0}}));

TEST_F(MainWindow, WidgetChangesReachTheStateAndTheStateReachesTheWidgets) {
  Open();
  Control<QComboBox>(1037)->setCurrentIndex(1);
  Control<QComboBox>(1015)->setCurrentIndex(7);
  EXPECT_EQ(window->Model().window.curveMode, 1);
  EXPECT_EQ(window->Model().window.movingAverage, 7);

  auto* hours = Control<QLineEdit>(1008);
  hours->setFocus();
  QKeyEvent one(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
  QApplication::sendEvent(hours, &one);
  QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  QApplication::sendEvent(hours, &letter);  // the task-start edits take digits only
  EXPECT_EQ(window->Model().window.taskStartEdits[0], u"1");

  window->Model().window.levels.text[0] = u"-0.5";
  window->Model().window.zoomIndex = 4;
  window->Model().window.loadEnabled = false;
  window->ShowState();
  EXPECT_EQ(Control<QLineEdit>(1025)->text(), QStringLiteral("-0.5"));
  EXPECT_EQ(Control<QComboBox>(1018)->currentIndex(), 4);
  EXPECT_FALSE(Control(1055)->isEnabled());
  // Showing the state is not a user change: no handler ran for the zoom.
  EXPECT_EQ(window->Model().window.zoomIndex, 4);
}

void SendWheel(QWidget* target, int delta) {
  const QPointF at(5, 5);
  QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &event);
}

TEST_F(MainWindow, TheWheelChangesOnlyTheComboThatHasTheFocus) {
  Open();
  window->activateWindow();
  auto* hours = Control<QLineEdit>(1008);
  hours->setFocus();
  ASSERT_TRUE(hours->hasFocus());
  for (const int id : {1015, 1018, 1021, 1037}) {
    auto* combo = Control<QComboBox>(id);
    const int before = combo->currentIndex();
    SendWheel(combo, -120);
    EXPECT_EQ(combo->currentIndex(), before) << id;
    EXPECT_TRUE(hours->hasFocus()) << id;  // the wheel does not take the focus either
  }
  EXPECT_EQ(window->Model().window.movingAverage, 0);
  EXPECT_EQ(window->Model().window.zoomIndex, 1);

  auto* smoothing = Control<QComboBox>(1015);
  smoothing->setFocus();
  SendWheel(smoothing, -120);
  EXPECT_EQ(smoothing->currentIndex(), 1);
  EXPECT_EQ(window->Model().window.movingAverage, 1);
}

TEST_F(MainWindow, EnterNeverClosesTheWindowNorPressesAButton) {
  Open();
  for (const int id : {0, 1008, 1025, 1003, 1015, 1055}) {
    QWidget* target = id == 0 ? window.get() : Control(id);
    target->setFocus();
    SendKey(target, Qt::Key_Return);
    SendKey(target, Qt::Key_Enter);
    Settle();
    EXPECT_TRUE(window->isVisible()) << id;
  }
  EXPECT_EQ(window->result(), QDialog::Rejected);  // never accepted
  EXPECT_TRUE(script.messages.empty());
  EXPECT_EQ(script.openDialogs, 0);
}

TEST_F(MainWindow, EscAsksBeforeQuittingAndSavesTheSettingsOnce) {
  Open();
  SendKey(Control(1008), Qt::Key_Escape);  // from an edit it reaches the window
  Settle();
  ASSERT_EQ(script.messages, std::vector<std::u16string>{u"終了しますか？"});
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(SettingsFile().isEmpty());  // a cancelled Esc saves nothing

  script.answers = {MessageResult::Ok};
  SendKey(window.get(), Qt::Key_Escape);
  Settle();
  EXPECT_EQ(script.messages.size(), 2u);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(SettingsFile(), SettingsBytes(u"0\u00031\u00030\u00030\u0003"));
}

TEST_F(MainWindow, TheCloseBoxSavesBeforeTheQuestionAndOnlyOnce) {
  Open();
  window->close();  // cancelled
  Settle();
  EXPECT_EQ(script.messages, std::vector<std::u16string>{u"終了しますか？"});
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(SettingsFile(), SettingsBytes(u"0\u00031\u00030\u00030\u0003"));

  Control<QComboBox>(1015)->setCurrentIndex(5);
  script.answers = {MessageResult::Ok};
  window->close();
  Settle();
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(SettingsFile(), SettingsBytes(u"0\u00031\u00030\u00030\u0003"));
}

TEST_F(MainWindow, TheContextMenuOpensTheAboutBox) {
  Open();
  EXPECT_EQ(window->contextMenuPolicy(), Qt::ActionsContextMenu);
  QAction* about = window->findChild<QAction*>(QStringLiteral("about"));
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(window->actions().contains(about));
  EXPECT_EQ(about->text(), QStringLiteral("バージョン情報 Pallvane(&A)..."));

  QString caption, text;
  bool hasIcon = false;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
    if (!box) return;
    caption = box->windowTitle();
    text = box->findChild<QLabel*>(QStringLiteral("version"))->text();
    hasIcon = !box->findChild<QLabel*>(QStringLiteral("icon"))->pixmap().isNull();
    box->accept();
  });
  about->trigger();  // returns when the box is closed
  EXPECT_EQ(caption, QStringLiteral("バージョン情報 Pallvane"));
  EXPECT_EQ(text, QStringLiteral("Pallvane Version 1.02"));
  EXPECT_TRUE(hasIcon);
  EXPECT_TRUE(window->isVisible());
}

int CountPixels(const QImage& image, QRgb colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == colour;
  }
  return count;
}

TEST_F(MainWindow, ActivationAndRestoreRedrawTheGraphSurface) {
  Open(1024);
  QImage& surface = window->GraphArea().Surface();
  const QRgb frame = qRgb(64, 64, 64);
  EXPECT_GT(CountPixels(surface, frame), 0);  // drawn when first shown

  for (const QEvent::Type type : {QEvent::ActivationChange, QEvent::WindowStateChange}) {
    surface.fill(Qt::black);
    QEvent event(type);
    QApplication::sendEvent(window.get(), &event);
    EXPECT_GT(CountPixels(surface, frame), 1000) << type;
  }
  // The widget shows the surface as it is.
  Settle();
  const QImage shown = Control(1000)->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(shown, surface.convertToFormat(QImage::Format_RGB32));
}

TEST_F(MainWindow, LoadingShowsTheListFileByFileAndEnterReachesTheLevelEdits) {
  WriteRecordings(2);
  Open();
  Control<QPushButton>(1055)->click();
  EXPECT_EQ(script.openDialogs, 1);
  // While the batch loads, the load button and the controls that change the set wait.
  std::vector<bool> enabledDuringLoad;
  ASSERT_TRUE(RunUntil([&] {
    if (window->Model().window.loading) {
      for (const int id : {1055, 1020, 1003, 1015, 1021}) {
        enabledDuringLoad.push_back(Control(id)->isEnabled());
      }
    }
    return !window->Model().window.loading;
  }));
  for (const bool enabled : enabledDuringLoad) EXPECT_FALSE(enabled);
  EXPECT_TRUE(Control(1055)->isEnabled());
  EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("loadPanel"))->isVisible());
  auto* list = Control<QListWidget>(1003);
  ASSERT_EQ(list->count(), 2);
  EXPECT_TRUE(list->item(0)->text().startsWith(QStringLiteral("[1]  day0.csv")));
  EXPECT_EQ(list->currentRow(), 1);  // the last loaded
  EXPECT_FALSE(Control<QLineEdit>(1010)->text().isEmpty());

  auto* level = Control<QLineEdit>(1025);
  level->setFocus();
  level->setText(QString());
  QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
  QApplication::sendEvent(level, &x);
  SendKey(level, Qt::Key_Return);
  Settle();
  ASSERT_FALSE(script.messages.empty());
  EXPECT_EQ(script.messages.back(), u"入力は半角数字のみ使用して下さい");
  EXPECT_TRUE(window->isVisible());
}

// A user clicking everywhere while thirty recordings load: nothing changes the set under the load,
// every recording arrives, and closing the window in the middle of a load ends it cleanly.
TEST_F(MainWindow, ClicksDuringALoadNeitherCrashNorLoseRecordings) {
  WriteRecordings(30, 20000);
  Open();
  Control<QPushButton>(1055)->click();
  auto* list = Control<QListWidget>(1003);
  int clicksWhileLoading = 0;
  ASSERT_TRUE(RunUntil([&] {
    if (window->Model().window.loading && list->count() > 0) {
      ++clicksWhileLoading;
      Control<QPushButton>(1020)->click();
      list->setCurrentRow(0);
      Control<QComboBox>(1021)->setCurrentIndex(1);
      Control<QComboBox>(1015)->setCurrentIndex(3);
      SendKey(Control(1025), Qt::Key_Return);
    }
    return !window->Model().window.loading;
  }));
  EXPECT_GT(clicksWhileLoading, 0);
  ASSERT_EQ(list->count(), 30);
  EXPECT_EQ(list->currentRow(), 29);
  EXPECT_EQ(window->Model().loaded.count(), 30);
  EXPECT_EQ(window->Model().window.analysisMode, 0);
  EXPECT_TRUE(script.messages.empty());
  // Now the remove button works again.
  Control<QPushButton>(1020)->click();
  EXPECT_EQ(list->count(), 29);

  // Closing during a second load: the quit question, then the load stops with the window.
  script.openFiles = {folder.filePath(QStringLiteral("day0.csv")).toStdString()};
  Control<QPushButton>(1055)->click();
  script.answers.push_back(MessageResult::Ok);
  window->close();
  Settle();
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(window->Model().window.loading);
  window.reset();
}

TEST_F(MainWindow, CancelStopsTheLoadAndKeepsWhatArrived) {
  WriteRecordings(12);
  Open();
  Control<QPushButton>(1055)->click();
  auto* cancel = window->findChild<QPushButton*>(QStringLiteral("loadCancel"));
  ASSERT_NE(cancel, nullptr);
  ASSERT_TRUE(RunUntil([&] {
    if (window->Model().loaded.count() >= 1 && window->Model().window.loading) cancel->click();
    return !window->Model().window.loading;
  }));
  const int kept = window->Model().loaded.count();
  EXPECT_GE(kept, 1);
  EXPECT_EQ(Control<QListWidget>(1003)->count(), kept);
  EXPECT_TRUE(Control(1055)->isEnabled());
}

// Files named on the command line: listed as the load button lists them, no open dialog.
TEST_F(MainWindow, FilesNamedAtStartLoadWithoutTheOpenDialog) {
  WriteRecordings(2);
  Open();
  window->Load(script.openFiles);
  Settle();
  EXPECT_EQ(script.openDialogs, 0);
  auto* list = Control<QListWidget>(1003);
  ASSERT_EQ(list->count(), 2);
  EXPECT_TRUE(list->item(1)->text().startsWith(QStringLiteral("[2]  day1.csv")));
  EXPECT_EQ(list->currentRow(), 1);
}

// Closes every modal window that opens while it lives (the print dialog), noting its class.
class ModalCloser {
 public:
  ModalCloser() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || !modal->isVisible()) return;
      seen << QString::fromLatin1(modal->metaObject()->className());
      QTimer::singleShot(0, modal, [modal] { modal->close(); });
    });
    timer_.start(20);
  }
  QStringList seen;

 private:
  QTimer timer_;
};

TEST_F(MainWindow, KeysDoWhatTheButtonsDoAndTheTooltipsNameThem) {
  WriteRecordings(3);
  Open();
  window->Load(script.openFiles);
  script.openFiles.clear();
  window->activateWindow();
  auto* list = Control<QListWidget>(1003);
  list->setFocus();
  ASSERT_TRUE(list->hasFocus());

  QTest::keyClick(list, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(script.openDialogs, 1);
  QTest::keyClick(list, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(script.saveDialogs, 1);
  {
    ModalCloser closer;
    QTest::keyClick(list, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(closer.seen.join(u',').toStdString(), "QPrintDialog");
  }
  window->activateWindow();  // back from the print dialog
  Settle();

  // Delete in an edit field deletes a character; in the list or the graph, the recording.
  auto* level = Control<QLineEdit>(1025);
  level->setFocus();
  level->setText(QStringLiteral("12"));
  level->setCursorPosition(0);
  QTest::keyClick(level, Qt::Key_Delete);
  EXPECT_EQ(level->text(), QStringLiteral("2"));
  EXPECT_EQ(list->count(), 3);
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(list->count(), 2);
  QWidget* graph = Control(1000);
  QTest::mouseClick(graph, Qt::LeftButton, Qt::NoModifier, QPoint(600, 300));
  ASSERT_TRUE(graph->hasFocus());
  QTest::keyClick(graph, Qt::Key_Delete);
  EXPECT_EQ(list->count(), 1);

  QTest::keyClick(graph, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(script.messages, std::vector<std::u16string>{u"終了しますか？"});
  EXPECT_TRUE(window->isVisible());  // the scripted user cancelled

  QTest::keyClick(graph, Qt::Key_F1);
  auto* help = window->findChild<CDialog2*>();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  help->hide();

  const std::pair<int, const char*> tooltips[] = {{1055, "ファイルの読み込み (Ctrl+O)"},
                                                  {1002, "CSVファイルに出力 (Ctrl+S)"},
                                                  {1019, "印刷 (Ctrl+P)"},
                                                  {1038, "ヘルプ (F1)"},
                                                  {1020, "リストから削除 (Del)"}};
  for (const auto& [id, tooltip] : tooltips) {
    EXPECT_EQ(Control(id)->toolTip().toStdString(), tooltip) << id;
  }
}

// While a batch loads, the keys of the buttons that wait do nothing either.
TEST_F(MainWindow, KeysOfWaitingButtonsDoNothingWhileABatchLoads) {
  WriteRecordings(12, 20000);
  Open();
  window->activateWindow();
  Control<QPushButton>(1055)->click();
  auto* list = Control<QListWidget>(1003);
  ModalCloser closer;
  int keysWhileLoading = 0;
  ASSERT_TRUE(RunUntil([&] {
    if (window->Model().window.loading && list->count() > 0) {
      ++keysWhileLoading;
      list->setFocus();
      for (const int key : {Qt::Key_O, Qt::Key_S, Qt::Key_P}) {
        QTest::keyClick(list, static_cast<Qt::Key>(key), Qt::ControlModifier);
      }
      QTest::keyClick(list, Qt::Key_Delete);
    }
    return !window->Model().window.loading;
  }));
  EXPECT_GT(keysWhileLoading, 0);
  EXPECT_EQ(script.openDialogs, 1);
  EXPECT_EQ(script.saveDialogs, 0);
  EXPECT_TRUE(closer.seen.isEmpty());
  EXPECT_EQ(list->count(), 12);
}

// Drags `data` over the window and drops it; true when the window took the drag.
bool DragAndDrop(QWidget* window, const QMimeData& data) {
  const QPointF at(window->width() / 2, 100);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  enter.ignore();
  QApplication::sendEvent(window, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window, &drop);
  return true;
}

// A file manager's drag of `paths`, with a web address among them.
void SetFiles(QMimeData& data, const std::vector<std::string>& paths) {
  QList<QUrl> urls{QUrl(QStringLiteral("https://example.org/day.csv"))};  // not a local file
  for (const std::string& path : paths) urls << QUrl::fromLocalFile(QString::fromStdString(path));
  data.setUrls(urls);
}

TEST_F(MainWindow, DroppedFilesLoadAsTheLoadButtonLoadsThem) {
  WriteRecordings(2);
  Open();
  QMimeData text;
  text.setText(QStringLiteral("day0.csv"));
  EXPECT_FALSE(DragAndDrop(window.get(), text));

  QMimeData files;
  SetFiles(files, script.openFiles);
  ASSERT_TRUE(DragAndDrop(window.get(), files));
  EXPECT_TRUE(window->Model().window.loading);  // on the workers, as the load button loads
  ASSERT_TRUE(RunUntil([&] { return !window->Model().window.loading; }));
  EXPECT_EQ(script.openDialogs, 0);
  auto* list = Control<QListWidget>(1003);
  ASSERT_EQ(list->count(), 2);
  EXPECT_TRUE(list->item(0)->text().startsWith(QStringLiteral("[1]  day0.csv")));
  EXPECT_EQ(list->currentRow(), 1);
}

TEST_F(MainWindow, DropsWaitForTheBatchThatLoads) {
  WriteRecordings(8, 20000);
  Open();
  QMimeData dropped;
  SetFiles(dropped, {script.openFiles.front()});
  Control<QPushButton>(1055)->click();
  ASSERT_TRUE(window->Model().window.loading);
  EXPECT_FALSE(DragAndDrop(window.get(), dropped));
  // A drop without a drag that was taken, as a platform may deliver it, is ignored as well.
  QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &drop);
  ASSERT_TRUE(RunUntil([&] { return !window->Model().window.loading; }));
  EXPECT_EQ(window->Model().loaded.count(), 8);
}

void SendMouse(QWidget* target, QEvent::Type type, QPoint at) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::LeftButton, held,
                    Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

void SendModifier(QWidget* target, QEvent::Type type, int key) {
  QKeyEvent event(type, key, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

TEST_F(MainWindow, MarksToggleOncePerDoubleClickAndDragsMoveTheView) {
  WriteRecordings(1);
  Open(1280);  // wide: the DXHb mark of the brain instrument spans x 380 .. 479
  Control<QPushButton>(1055)->click();
  ASSERT_TRUE(RunUntil([&] { return !window->Model().window.loading; }));
  ASSERT_EQ(Control<QListWidget>(1003)->count(), 1);
  const MainModel& model = window->Model();
  QWidget* graph = Control(1000);
  const size_t dxHb = CurveIndex(Curve::DxHb35);
  ASSERT_EQ(model.view.curveVisible[dxHb], 0);

  // The second press of a double click is no click of its own.
  const QPoint mark(400, 10);
  SendMouse(graph, QEvent::MouseButtonPress, mark);
  SendMouse(graph, QEvent::MouseButtonRelease, mark);
  SendMouse(graph, QEvent::MouseButtonDblClick, mark);
  SendMouse(graph, QEvent::MouseButtonRelease, mark);
  EXPECT_EQ(model.view.curveVisible[dxHb], 1);

  // A horizontal drag of 100 pixels to the left shows 100 positions later once released.
  const int32_t start = model.view.viewStart;
  const QImage before = window->GraphArea().Surface().copy();
  SendMouse(graph, QEvent::MouseButtonPress, {600, 200});
  SendMouse(graph, QEvent::MouseMove, {500, 201});
  EXPECT_EQ(model.view.viewStart, start);  // only previewed while the button is held
  EXPECT_NE(window->GraphArea().Surface(), before);
  SendMouse(graph, QEvent::MouseButtonRelease, {500, 201});
  EXPECT_EQ(model.view.viewStart, start + 100);
  EXPECT_EQ(model.drag.dragActive, 0);

  // Shift in any control starts the range mode; its release ends it.
  SendModifier(Control(1008), QEvent::KeyPress, Qt::Key_Shift);
  EXPECT_EQ(model.drag.rangeKeyMode, 1);
  SendModifier(Control(1008), QEvent::KeyRelease, Qt::Key_Shift);
  EXPECT_EQ(model.drag.rangeKeyMode, 0);
}

void SendHover(QWidget* target, QPoint at) {
  QMouseEvent event(QEvent::MouseMove, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::NoButton,
                    Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

void SendGraphWheel(QWidget* target, QPoint at, int delta, Qt::KeyboardModifiers modifiers) {
  QWheelEvent event(QPointF(at), target->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta),
                    Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &event);
}

// Home and the graph's menu entry show the whole result; Home in an edit field stays the edit's.
TEST_F(MainWindow, HomeAndTheGraphMenuShowTheWholeResult) {
  WriteRecordings(1, 6000);
  Open();
  window->Load(script.openFiles);
  window->activateWindow();
  MainModel& model = window->Model();
  auto* showAll = window->findChild<QAction*>(QStringLiteral("showAll"));
  ASSERT_NE(showAll, nullptr);
  EXPECT_TRUE(Control(1000)->actions().contains(showAll));
  EXPECT_EQ(Control(1000)->contextMenuPolicy(), Qt::ActionsContextMenu);
  EXPECT_EQ(showAll->text(), QStringLiteral("全体を表示"));

  auto* level = Control<QLineEdit>(1025);
  level->setFocus();
  level->setCursorPosition(2);
  QTest::keyClick(level, Qt::Key_Home);
  EXPECT_EQ(level->cursorPosition(), 0);
  EXPECT_EQ(model.view.viewEnd, 1230);  // as loaded: one position per pixel

  Control(1003)->setFocus();
  QTest::keyClick(Control(1003), Qt::Key_Home);
  EXPECT_EQ(model.view.viewStart, 0);
  EXPECT_EQ(model.view.viewEnd, model.result.resultLength - 1);
  model.view.viewEnd = 1230;
  showAll->trigger();
  EXPECT_EQ(model.view.viewEnd, model.result.resultLength - 1);
}

// The wheel over the graphs scrolls in time; with Ctrl it zooms around the pointer.
TEST_F(MainWindow, TheWheelScrollsAndCtrlWheelZoomsInTime) {
  WriteRecordings(1, 6000);
  Open();
  window->Load(script.openFiles);
  MainModel& model = window->Model();
  QWidget* graph = Control(1000);
  SendGraphWheel(graph, {600, 200}, -120, Qt::NoModifier);  // towards the user: later
  EXPECT_EQ(model.view.viewStart, 123);
  SendGraphWheel(graph, {10 + 615, 200}, 120, Qt::ControlModifier);
  EXPECT_EQ(model.view.viewEnd - model.view.viewStart, 1230);  // not below one pixel a position
  SendGraphWheel(graph, {10 + 615, 200}, -240, Qt::ControlModifier);
  EXPECT_EQ(model.view.viewEnd - model.view.viewStart, 1922);  // 1230 / 0.8 / 0.8
}

// In comparison mode the status line names the curve under the pointer and its recording; the
// curve is drawn bright, and a click on it selects its recording in the list.
TEST_F(MainWindow, PointingAtAComparisonCurveNamesHighlightsAndSelectsIt) {
  WriteRecordings(2);
  Open();
  window->Load(script.openFiles);
  Control<QComboBox>(1021)->setCurrentIndex(1);
  MainModel& model = window->Model();
  auto* list = Control<QListWidget>(1003);
  ASSERT_EQ(list->currentRow(), 1);
  QWidget* graph = Control(1000);
  auto* status = graph->findChild<QLabel*>(QStringLiteral("status"));
  ASSERT_NE(status, nullptr);
  EXPECT_TRUE(status->text().isEmpty());

  // Where recording 1 (day1.csv, list number 2) is drawn at x = 300.
  const GraphScene scene{model.loaded, model.result, model.view, model.geometry};
  const PointerReading probe = ReadAtPointer(scene, CurrentGraphInputs(model.window), {300, 300});
  ASSERT_TRUE(probe.onData);
  const VerticalMap map =
      UpperCurveMap(probe.curves.at(0).curve, DeviceKind::Brain, false, model.geometry, 0, 1.0f);
  const QPoint onCurve(300, map.Y(probe.curves.at(0).value, false));
  SendHover(graph, onCurve);
  const QString name = QStringLiteral("day%1.csv").arg(probe.recording);
  EXPECT_TRUE(status->text().startsWith(QStringLiteral("時間 "))) << status->text().toStdString();
  EXPECT_TRUE(status->text().contains(QStringLiteral("[%1] %2").arg(probe.recording + 1).arg(name)))
      << status->text().toStdString();
  EXPECT_EQ(model.window.pointedRecording, probe.recording);

  // A click elsewhere selects nothing; on the curve it selects its recording.
  const int other = 1 - probe.recording;
  list->setCurrentRow(other);
  QTest::mouseClick(graph, Qt::LeftButton, Qt::NoModifier, onCurve);
  EXPECT_EQ(list->currentRow(), probe.recording);

  // Leaving the graph clears the reading and the highlight.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(graph, &leave);
  EXPECT_TRUE(status->text().isEmpty());
  EXPECT_EQ(model.window.pointedRecording, -1);
}

// In the mean the status line reads every shown curve at the pointer's time.
TEST_F(MainWindow, TheStatusLineReadsTheShownCurvesUnderThePointer) {
  WriteRecordings(1);
  Open();
  window->Load(script.openFiles);
  QWidget* graph = Control(1000);
  SendHover(graph, {10 + 100, 200});
  const QString text = graph->findChild<QLabel*>(QStringLiteral("status"))->text();
  // Position 100 is 90 samples of 200 ms after the task start at sample 10.
  EXPECT_TRUE(text.startsWith(QStringLiteral("時間 00:18   OXHb "))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("   STO2 "))) << text.toStdString();
  SendHover(graph, {10 + 100, 20});  // the header: no reading
  EXPECT_TRUE(graph->findChild<QLabel*>(QStringLiteral("status"))->text().isEmpty());
}

// After an export the status line says where the file went; a cancelled export says nothing.
TEST_F(MainWindow, AnExportSaysWhatWasWrittenWhere) {
  WriteRecordings(1);
  Open();
  window->Load(script.openFiles);
  auto* status = window->findChild<QLabel*>(QStringLiteral("status"));
  Control<QPushButton>(1002)->click();
  EXPECT_EQ(script.saveDialogs, 1);
  EXPECT_TRUE(status->text().isEmpty());
  const QString path = folder.filePath(QStringLiteral("result.csv"));
  script.savePath = path.toStdString();
  Control<QPushButton>(1002)->click();
  ASSERT_TRUE(QFile::exists(path));
  EXPECT_EQ(status->text(), path + QStringLiteral(" に書き込みました"));
}

// Every control that takes input explains itself; the graph area names its drags and keys.
TEST_F(MainWindow, EveryControlHasATooltip) {
  Open();
  for (const ControlSpec& spec : MainWindowControls()) {
    if (spec.kind == ControlKind::Label) continue;
    EXPECT_FALSE(Control(spec.id)->toolTip().isEmpty()) << spec.id;
  }
  const QString graph = Control(1000)->toolTip();
  for (const char* named : {"Shift+ドラッグ", "Ctrl+ドラッグ", "Ctrl+ホイール", "Home"}) {
    EXPECT_TRUE(graph.contains(QString::fromUtf8(named))) << named;
  }
}

// The graph area's menu saves the graphs as a PNG (the picture shown) or an SVG, never over an
// existing file, and copies them to the clipboard.
TEST_F(MainWindow, TheGraphsAreSavedAsPicturesAndCopied) {
  WriteRecordings(1);
  Open();
  window->Load(script.openFiles);
  QWidget* graph = Control(1000);
  const auto action = [graph](const char* name) {
    return graph->findChild<QAction*>(QString::fromLatin1(name));
  };
  ASSERT_NE(action("savePng"), nullptr);
  ASSERT_NE(action("saveSvg"), nullptr);
  ASSERT_NE(action("copyPicture"), nullptr);
  for (const char* name : {"showAll", "savePng", "saveSvg", "copyPicture", "about"}) {
    EXPECT_TRUE(graph->actions().contains(action(name)) ||
                graph->actions().contains(window->findChild<QAction*>(QString::fromLatin1(name))))
        << name;
  }
  auto* status = graph->findChild<QLabel*>(QStringLiteral("status"));

  const QString png = folder.filePath(QStringLiteral("graphs.png"));
  script.savePath = folder.filePath(QStringLiteral("graphs")).toStdString();  // no extension
  action("savePng")->trigger();
  EXPECT_EQ(QImage(png).convertToFormat(QImage::Format_RGB32),
            window->GraphArea().Surface().convertToFormat(QImage::Format_RGB32));
  EXPECT_EQ(status->text(), png + QStringLiteral(" に書き込みました"));

  const QString svg = folder.filePath(QStringLiteral("graphs.svg"));
  script.savePath = svg.toStdString();
  action("saveSvg")->trigger();
  QFile file(svg);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray document = file.readAll();
  EXPECT_TRUE(document.startsWith("<?xml"));
  EXPECT_TRUE(document.contains("<polyline stroke=\"#ff0000\""));  // the OxHb curves
  EXPECT_TRUE(document.trimmed().endsWith("</svg>"));

  // Saving over an existing file is refused with the exports' message; the file stays.
  script.savePath = png.toStdString();
  QFile::resize(png, 10);
  action("savePng")->trigger();
  EXPECT_EQ(QFileInfo(png).size(), 10);
  ASSERT_FALSE(script.messages.empty());
  EXPECT_EQ(QString::fromStdU16String(script.messages.back()),
            png + QStringLiteral(" は存在します。ファイル名を変更して下さい。"));

  QGuiApplication::clipboard()->clear();
  action("copyPicture")->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
            window->GraphArea().Surface().convertToFormat(QImage::Format_RGB32));
}

}  // namespace
}  // namespace pallvane
