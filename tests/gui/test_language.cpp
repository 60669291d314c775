// The window in English: every text the user meets outside the data, and the message boxes that
// name the file they concern.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <memory>

#include "app/handlers.h"
#include "app/qt/main_window.h"
#include "app/qt/qt_prompts.h"
#include "app/qt/qt_translations.h"
#include "app/qt/statistics_dialog.h"
#include "help/qt/help_window.h"
#include "make_fixture/fixture_writer.h"
#include "test_support.h"
#include "view/recording_canvas.h"

namespace pallvane {
namespace {

// Looks for CJK punctuation and kana, the common ideographs, and the full-width and half-width
// forms. The last range matters for signs such as ／ (U+FF0F), which are easily overlooked in a
// translated text.
bool HasJapanese(const QString& text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if ((u >= 0x3000 && u <= 0x30FF) || (u >= 0x4E00 && u <= 0x9FFF) ||
        (u >= 0xFF00 && u <= 0xFFEF)) {
      return true;
    }
  }
  return false;
}

void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Every text a widget shows or offers: its own, its tooltip, its items and its actions.
QStringList TextsOf(const QWidget& widget) {
  // Covers this one widget, not its children, so callers go through findChildren as well. Texts it
  // lacks come in as empty strings, which hold no Japanese.
  QStringList texts{widget.windowTitle(), widget.toolTip()};
  if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) texts << button->text();
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) texts << label->text();
  if (const auto* group = qobject_cast<const QGroupBox*>(&widget)) texts << group->title();
  if (const auto* combo = qobject_cast<const QComboBox*>(&widget)) {
    // Takes the entries that are not selected too, as they show when the list drops down.
    for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
  }
  for (const QAction* action : widget.actions()) texts << action->text() << action->toolTip();
  return texts;
}

// The window in a language, with the Qt translator that language installs.
class WindowInLanguage : public ::testing::Test {
 protected:
  // The language is installed before the window is built, so texts set during construction already
  // come out in it.
  void Open(Language language) {
    translator_ = InstallLanguage(*qApp, language);
    auto recording = std::make_unique<testing::RecordingPrompts>();
    // Taken before the move below hands the prompts to the window; valid until the window is
    // destroyed.
    prompts = recording.get();
    window = std::make_unique<CPallvaneDlg>(ScreenMetrics{1280, 800},
                                            folder.path().toStdU16String(), std::move(recording));
    window->show();
    Settle();
  }
  // The language is shared by the whole process, so it is put back to Japanese for the tests that
  // follow. The window goes first, while its translator is still installed.
  void TearDown() override {
    window.reset();
    if (translator_) QApplication::removeTranslator(translator_);
    SetLanguage(Language::Japanese);
  }
  // Two recordings whose subject is written in Latin letters, so that every Japanese character
  // left would be the program's.
  std::vector<std::string> Recordings() const {
    fixture::FixtureOptions options;
    options.rows = 400;
    options.subject = "Tanaka";
    options.marks = {{10, "START"}, {300, "END"}};
    std::vector<std::string> paths;
    for (int i = 0; i < 2; ++i) {
      // Different start dates make the two files distinct recordings.
      options.startMonthDay = i == 0 ? "05/12" : "05/13";
      paths.push_back(folder.filePath(QStringLiteral("day%1.csv").arg(i)).toStdString());
      EXPECT_TRUE(fixture::WriteFixture(paths.back(), options));
    }
    return paths;
  }
  // The texts the graphs draw for the state of the window.
  QStringList GraphTexts() const {
    // Records drawing operations instead of pixels, so that the drawn texts can be read back as
    // strings.
    RecordingCanvas canvas;
    MainModel& model = window->Model();
    RenderState render;
    const GraphScene scene{model.loaded, model.result, model.view, model.geometry};
    // A list without a selection gives -1, which is raised to 0 to have a valid index.
    RenderGraphs(std::max(model.window.listSelection, 0), scene, CurrentGraphInputs(model.window),
                 render, canvas);
    QStringList texts;
    for (const CanvasOp* op : canvas.OfKind(CanvasOpKind::Text))
      texts << QString::fromStdString(op->text);
    return texts;
  }

  QTemporaryDir folder;
  std::unique_ptr<CPallvaneDlg> window;
  testing::RecordingPrompts* prompts = nullptr;  // owned by the window

 private:
  // Null when the language installs no translator, which TearDown allows for.
  QTranslator* translator_ = nullptr;
};

TEST_F(WindowInLanguage, InEnglishNoJapaneseCharacterIsShownOutsideTheData) {
  Open(Language::English);
  const std::vector<std::string> recordings = Recordings();
  const std::string unknown = folder.filePath(QStringLiteral("notes.csv")).toStdString();
  ASSERT_TRUE(fixture::WriteFixture(unknown, {}));
  QFile(QString::fromStdString(unknown)).resize(5);  // a file of no known format
  // Refusals, a duplicate and the summary; then the quit question, answered Cancel.
  window->Load({recordings[0], recordings[1], recordings[0], unknown});
  // Of the four paths, the repeated one and the cut-off file are refused.
  ASSERT_EQ(window->Model().loaded.count(), 2);
  // Cancel keeps the window open, as the rest of the test still reads its widgets.
  prompts->answerOkCancel = MessageResult::Cancel;
  window->reject();
  QStringList seen;
  for (const std::string& text : prompts->messages) seen << QString::fromStdString(text);
  for (const std::string& text : prompts->summaries) seen << QString::fromStdString(text);
  EXPECT_EQ(prompts->summaries.size(), 1u);
  EXPECT_TRUE(seen.contains(QStringLiteral("Quit?")));
  // The mean and the comparison draw different graphs, so the texts of both are collected.
  for (int mode = 0; mode < 2; ++mode) {
    window->findChild<QComboBox*>(QString::number(kAnalysisModeCombo))->setCurrentIndex(mode);
    Settle();
    seen << GraphTexts();
  }
  for (const QWidget* widget : window->findChildren<QWidget*>()) seen << TextsOf(*widget);
  // findChildren leaves out the window itself.
  seen << TextsOf(*window);
  // List rows are items, not widgets, so TextsOf does not reach them.
  const auto* list = window->findChild<QListWidget*>(QString::number(kDatasetList));
  for (int row = 0; row < list->count(); ++row) seen << list->item(row)->text();
  // The help window: its title; its document is checked line by line with the core's tests.
  window->findChild<QAbstractButton*>(QString::number(kHelpButton))->click();
  Settle();
  // The help window is looked up after the click that opens it, too late for the sweep over the
  // widgets above; its texts are added here.
  const auto* help = window->findChild<CDialog2*>();
  ASSERT_NE(help, nullptr);
  seen << TextsOf(*help);
  for (const QString& text : seen) EXPECT_FALSE(HasJapanese(text)) << text.toStdString();
  // What a user reads: spot checks that the texts are there and English.
  EXPECT_TRUE(seen.contains(QStringLiteral("Load files")));
  // The loop above would also pass on empty texts; these checks show that the texts were really
  // collected.
  EXPECT_TRUE(seen.contains(QStringLiteral("Subject Tanaka")));
  EXPECT_TRUE(seen.contains(QStringLiteral("   16x")));
  EXPECT_TRUE(seen.contains(QStringLiteral("About Pallvane(&A)...")));
  EXPECT_EQ(help->windowTitle(), QStringLiteral("NIRS Analysis Help"));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("TAVIK NIRS Analysis"));
}

TEST_F(WindowInLanguage, InJapaneseTheTextsAreTheProgramsOwn) {
  Open(Language::Japanese);
  window->Load(Recordings());
  // Reads the graphs in the mode the window starts in, the mean, whose name is expected among the
  // texts.
  const QStringList graph = GraphTexts();
  EXPECT_TRUE(graph.contains(QStringLiteral("加算平均")));
  EXPECT_TRUE(graph.contains(QStringLiteral("被験者 Tanaka")));
  EXPECT_TRUE(graph.contains(QStringLiteral("脳／")));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("TAVIK NIRS 解析プログラム"));
  EXPECT_EQ(window->findChild<QAbstractButton*>(QString::number(kLoadButton))->text(),
            QStringLiteral("ファイルの読み込み"));
  const auto* zoom = window->findChild<QComboBox*>(QString::number(kZoomCombo));
  // Each entry doubles the one before: entry 0 is 1/2, entry 1 is 1 and entry 12 is 2 to the 11th,
  // 2048.
  EXPECT_EQ(zoom->itemText(0), QStringLiteral("  1/2倍"));
  EXPECT_EQ(zoom->itemText(12), QStringLiteral(" 2048倍"));
}

// Answers the next message box with OK, keeping its texts.
struct SeenBox {
  QString title, text, informative;
};

SeenBox AnswerNextBox(const std::function<void()>& show) {
  SeenBox seen;
  // Set up before show(), which blocks until the box is closed. The timer fires inside the box's
  // own event loop, when the box is the active modal widget.
  QTimer::singleShot(0, [&seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // The result then stays empty, and the caller's comparison with the expected text fails.
    if (!box) return;
    // The texts are copied before accept() closes the box, since the box may be gone once show()
    // returns.
    seen = {box->windowTitle(), box->text(), box->informativeText()};
    box->accept();
  });
  show();
  return seen;
}

TEST_F(WindowInLanguage, InEnglishTheStatisticsDialogAndItsRefusalsAreEnglish) {
  Open(Language::English);
  StatisticsChoices baselineBackwards;
  // Start and end are equal: a window of no length is refused as well.
  baselineBackwards.baseline = {true, 5.0, 5.0};
  StatisticsChoices edgesBackwards;
  // The lower edge 0.5 lies above the upper edge 0.1.
  edgesBackwards.bandPass = {true, 0.5, 0.1, 3};
  const struct {
    const char* name;
    StatisticsChoices choices;
    QString refusal;
  } cases[] = {
      {"baseline ends before it starts", baselineBackwards,
       QStringLiteral("The baseline window must start before it ends.")},
      {"band-pass edges the wrong way round", edgesBackwards,
       QStringLiteral("The lower edge must be above 0 and below the upper edge.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The dialog starts from the faulty choices, so no field has to be edited before accepting.
    StatisticsDialog dialog(window.get(), c.choices, 100);
    QStringList seen = TextsOf(dialog);
    for (const QWidget* widget : dialog.findChildren<QWidget*>()) seen << TextsOf(*widget);
    // accept() is called directly, without showing the dialog, so the refusal is the modal box
    // that gets answered.
    const SeenBox box = AnswerNextBox([&] { dialog.accept(); });
    seen << box.title << box.text;
    for (const QString& text : seen) EXPECT_FALSE(HasJapanese(text)) << text.toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("Statistics options")));
    EXPECT_TRUE(seen.contains(QStringLiteral("Baseline correction")));
    EXPECT_TRUE(seen.contains(QStringLiteral("Correct StO2 as well")));
    // The exact text shows that the case was refused for its own reason and not for another.
    EXPECT_EQ(box.text, c.refusal);
  }
}

TEST(MessageAboutAFile, TheBoxAddsALineNamingTheFileUnlessTheTextDoes) {
  QWidget owner;
  QtPrompts prompts(&owner);
  // The message does not contain the file name, so the box must add it in the informative text
  // below.
  const SeenBox plain = AnswerNextBox(
      [&] { prompts.TellAboutFile(u"測定間隔に不正な数値が入力されています。", u"day1.csv"); });
  EXPECT_EQ(plain.title, QStringLiteral("Pallvane"));
  EXPECT_EQ(plain.text, QStringLiteral("測定間隔に不正な数値が入力されています。"));
  EXPECT_EQ(plain.informative, QStringLiteral("ファイル：day1.csv"));
  const SeenBox named = AnswerNextBox(
      [&] { prompts.TellAboutFile(u"このファイルは既に読み込みました。day1.csv", u"day1.csv"); });
  EXPECT_EQ(named.text, QStringLiteral("このファイルは既に読み込みました。day1.csv"));
  // The message already ends with day1.csv; a second line would repeat it.
  EXPECT_EQ(named.informative, QString());
  // The summary concerns a whole batch, so it is passed without a file name.
  const SeenBox summary =
      AnswerNextBox([&] { prompts.TellLoadSummary(u"読み込んだファイル（0）"); });
  EXPECT_EQ(summary.text, QStringLiteral("読み込んだファイル（0）"));
}

TEST(MessageAboutAFile, InEnglishTheAddedLineIsEnglish) {
  // This test has no fixture to restore the language, so it does so itself further down.
  QTranslator* translator = InstallLanguage(*qApp, Language::English);
  ASSERT_NE(translator, nullptr);
  QWidget owner;
  QtPrompts prompts(&owner);
  const SeenBox box = AnswerNextBox([&] {
    prompts.TellAboutFile(u"The sampling interval holds an invalid number.", u"day1.csv");
  });
  // Undone before the check, once the box has been answered and its texts copied.
  QApplication::removeTranslator(translator);
  SetLanguage(Language::Japanese);
  EXPECT_EQ(box.informative, QStringLiteral("File: day1.csv"));
}

}  // namespace
}  // namespace pallvane
