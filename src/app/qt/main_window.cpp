#include "app/qt/main_window.h"

#include <QBuffer>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "app/handlers.h"
#include "app/print_command.h"
#include "app/qt/about_dialog.h"
#include "app/qt/graph_surface.h"
#include "app/qt/main_window_layout.h"
#include "app/qt/qt_canvas.h"
#include "app/qt/qt_printer.h"
#include "app/qt/qt_prompts.h"
#include "app/qt/statistics_dialog.h"
#include "app/snirf_command.h"
#include "help/qt/help_window.h"
#include "output/csv_export.h"
#include "output/safe_file.h"
#include "output/svg_canvas.h"
#include "platform/qt/window_placement.h"
#include "text/translation.h"

namespace pallvane {
namespace {

QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Shows the window state before the user gets a turn inside a running handler (a message box, a
// file dialog), so the widgets never lag behind it.
class StateShowingPrompts final : public Prompts {
 public:
  StateShowingPrompts(std::unique_ptr<Prompts> inner, std::function<void()> show)
      : inner_(std::move(inner)), show_(std::move(show)) {}

  MessageResult ShowMessage(std::u16string_view text, std::u16string_view caption,
                            MessageButtons buttons) override {
    show_();
    return inner_->ShowMessage(text, caption, buttons);
  }
  std::optional<std::string> ChooseSaveFile(std::u16string_view filterName,
                                            std::u16string_view pattern) override {
    show_();
    return inner_->ChooseSaveFile(filterName, pattern);
  }
  std::vector<std::string> ChooseOpenFiles(std::u16string_view filterName,
                                           std::u16string_view pattern) override {
    show_();
    return inner_->ChooseOpenFiles(filterName, pattern);
  }
  void TellAboutFile(std::u16string_view text, std::u16string_view fileName) override {
    show_();
    inner_->TellAboutFile(text, fileName);
  }
  void TellLoadSummary(std::u16string_view text) override {
    show_();
    inner_->TellLoadSummary(text);
  }

 private:
  std::unique_ptr<Prompts> inner_;
  std::function<void()> show_;
};

QStringList MovingAverageItems() {
  QStringList items{QCoreApplication::translate("CPallvaneDlg", "なし")};
  for (int n = 1; n <= 30; ++n) items << QStringLiteral(" %1").arg(n);
  return items;
}

// Each combo box: its items, the window state it shows, and the handler of a new selection.
struct ComboBinding {
  int id;
  QStringList (*items)();
  int32_t WindowState::*state;
  void (*handler)(WindowContext&, int32_t);
};

const ComboBinding kComboBindings[] = {
    {kMovingAverageCombo, MovingAverageItems, &WindowState::movingAverage, OnMovingAverageChanged},
    {kZoomCombo,
     [] {
       QStringList items;
       for (const char* factor : {"  1/2", "    1", "    2", "    4", "    8", "   16", "   32",
                                  "   64", "  128", "  256", "  512", " 1024", " 2048"}) {
         //: A zoom factor: "%1" is the factor, right-aligned with spaces.
         items << QCoreApplication::translate("CPallvaneDlg", "%1倍").arg(QLatin1String(factor));
       }
       return items;
     },
     &WindowState::zoomIndex, OnZoomChanged},
    {kAnalysisModeCombo,
     [] {
       return QStringList{QCoreApplication::translate("CPallvaneDlg", "加算平均"),
                          QCoreApplication::translate("CPallvaneDlg", "比較")};
     },
     &WindowState::analysisMode, OnAnalysisModeChanged},
    {kCurveModeCombo,
     [] {
       return QStringList{QCoreApplication::translate("CPallvaneDlg", "標準"),
                          QCoreApplication::translate("CPallvaneDlg", "微分")};
     },
     &WindowState::curveMode, OnCurveModeChanged},
};

const ComboBinding& ComboOf(int id) {
  return *std::find_if(std::begin(kComboBindings), std::end(kComboBindings),
                       [id](const ComboBinding& b) { return b.id == id; });
}

// The controls that change the set or the analysis: they wait while a batch loads.
constexpr std::array kLockedWhileLoading{kRemoveButton,      kDatasetList,  kMovingAverageCombo,
                                         kAnalysisModeCombo, kExportButton, kSnirfButton,
                                         kPrintButton};

// The buttons' keys. Delete, the remove button's key, is taken by the event filter instead.
struct ShortcutBinding {
  int id;
  QKeySequence key;
};

const ShortcutBinding kShortcutBindings[] = {
    {kLoadButton, QKeySequence(Qt::CTRL | Qt::Key_O)},
    {kExportButton, QKeySequence(Qt::CTRL | Qt::Key_S)},
    {kPrintButton, QKeySequence(Qt::CTRL | Qt::Key_P)},
    {kHelpButton, QKeySequence(Qt::Key_F1)},
};

// The window-state text an edit shows and the user types into.
std::u16string& EditState(WindowState& window, int id) {
  if (id >= kTaskStartHours && id <= kTaskStartSeconds) {
    return window.taskStartEdits[static_cast<size_t>(id - kTaskStartHours)];
  }
  const auto* slot = std::find(kLevelEditControlId.begin(), kLevelEditControlId.end(), id);
  return window.levels.text[static_cast<size_t>(slot - kLevelEditControlId.begin())];
}

// The level controls shown only with their curves: StO2's label and edit, and the superficial
// row's labels and edits.
constexpr std::array kStO2LevelControls{1033, 1030};
constexpr std::array kSuperficialLevelControls{1034, 1035, 1036, 1031, 1032};

template <typename Id, size_t N>
bool IsAmong(const std::array<Id, N>& ids, int id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool IsShown(const WindowState& window, int id) {
  if (IsAmong(kStO2LevelControls, id)) return window.levels.stO2Shown;
  if (IsAmong(kSuperficialLevelControls, id)) return window.levels.superficialRowShown;
  return true;
}

bool IsEnabled(const WindowState& window, int id) {
  if (id == kLoadButton) return window.loadEnabled;
  if (window.loading && IsAmong(kLockedWhileLoading, id)) return false;
  if (id == kPrintButton) return window.printEnabled;
  return true;
}

QFont ControlFont(ControlKind kind, WidthClass widthClass) {
  const bool title = kind == ControlKind::CommandButton && widthClass != WidthClass::Narrow;
  return QtCanvas::GraphFont(title ? FontRole::Title : FontRole::Bold);
}

void ShowText(QLineEdit* edit, const std::u16string& text) {
  const QString shown = ToQString(text);
  if (edit->text() != shown) edit->setText(shown);
}

void ShowLines(QListWidget* list, const LoadedSet& loaded, int32_t selection) {
  QStringList lines;
  for (int32_t d = 0; d < loaded.count(); ++d) lines << ToQString(ListLineOf(loaded, d));
  bool same = list->count() == lines.size();
  for (int row = 0; same && row < list->count(); ++row) {
    same = list->item(row)->text() == lines[row];
  }
  if (!same) {
    list->clear();
    list->addItems(lines);
  }
  list->setCurrentRow(selection);
  if (selection < 0) list->clearSelection();
}

// A button's tooltip: its text and its key.
void ShowKeyInToolTip(QWidget* button, const QKeySequence& key) {
  button->setToolTip(QStringLiteral("%1 (%2)").arg(qobject_cast<QPushButton*>(button)->text(),
                                                   key.toString(QKeySequence::PortableText)));
}

// The window's body: it reports its new sizes, and every time it is painted (shown, uncovered)
// the graphs are drawn again.
class WindowBody final : public QWidget {
 public:
  WindowBody(std::function<void(QSize)> resized, std::function<void()> painted)
      : resized_(std::move(resized)), painted_(std::move(painted)) {}

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    resized_(event->size());
  }
  void paintEvent(QPaintEvent* event) override {
    QWidget::paintEvent(event);
    painted_();
  }

 private:
  std::function<void(QSize)> resized_;
  std::function<void()> painted_;
};

// What a control does, for those whose text and key say too little. The buttons with a key show
// their text and key (ShowKeyInToolTip).
QString ControlToolTip(int id) {
  switch (id) {
    case kGraphArea:
      return QCoreApplication::translate(
          "CPallvaneDlg",
          "ドラッグ：時間軸に沿って移動（上のグラフは上下にも）\n"
          "Shift+ドラッグ：表示する時間の長さを変更\n"
          "Ctrl+ドラッグ：上のグラフを上下に移動\n"
          "ホイール：時間軸に沿ってスクロール　Ctrl+ホイール：時間の拡大・縮小\n"
          "Home：全体を表示　曲線名をクリック：表示・非表示\n"
          "比較：曲線をクリックするとその記録を選択");
    case kSnirfButton:
      return QCoreApplication::translate("CPallvaneDlg", "結果をSNIRFファイルに出力します");
    case kDatasetList:
      return QCoreApplication::translate(
          "CPallvaneDlg", "読み込んだ記録。選んだ記録が下のグラフに表示されます（Delで削除）");
    case kTaskStartHours:
    case kTaskStartMinutes:
    case kTaskStartSeconds:
      return QCoreApplication::translate(
          "CPallvaneDlg", "選んだ記録のタスク開始時間（時・分・秒）。Enterで変更します");
    case kMovingAverageCombo:
      return QCoreApplication::translate("CPallvaneDlg", "移動平均の幅（前後のサンプル数）");
    case kZoomCombo:
      return QCoreApplication::translate("CPallvaneDlg", "上のグラフの縦の拡大率");
    case kAnalysisModeCombo:
      return QCoreApplication::translate("CPallvaneDlg",
                                         "加算平均：全記録の平均　比較：記録ごとの曲線");
    case kCurveModeCombo:
      return QCoreApplication::translate("CPallvaneDlg", "標準：値　微分：変化率");
    default:
      break;
  }
  if (IsAmong(kLevelEditControlId, id)) {
    return QCoreApplication::translate("CPallvaneDlg",
                                       "選んだ記録のこの曲線のレベル調整。Enterで適用します");
  }
  return {};
}

// A curve as the status line names it: as its header mark, the superficial ones with their row.
QString CurveName(Curve curve) {
  switch (curve) {
    case Curve::OxHb35:
    case Curve::OxHb:
      return QStringLiteral("OXHb");
    case Curve::DxHb35:
    case Curve::DxHb:
      return QStringLiteral("DXHb");
    case Curve::ToHb35:
    case Curve::ToHb:
      return QStringLiteral("TOHb");
    case Curve::StO2:
      return QStringLiteral("STO2");
    case Curve::OxHb4:
      return QCoreApplication::translate("CPallvaneDlg", "表層筋OXHb");
    case Curve::DxHb4:
      return QCoreApplication::translate("CPallvaneDlg", "表層筋DXHb");
  }
  return {};
}

void AddSeparator(QWidget& widget) {
  auto* separator = new QAction(&widget);
  separator->setSeparator(true);
  widget.addAction(separator);
}

// The chosen name, with the picture's extension added when it lacks it.
std::string PathEndingIn(const std::string& chosen, std::string_view extension) {
  const QString name = QString::fromStdString(chosen);
  if (name.endsWith(QLatin1String(extension.data(), static_cast<qsizetype>(extension.size())),
                    Qt::CaseInsensitive)) {
    return chosen;
  }
  return chosen + std::string(extension);
}
std::string PngPathFor(const std::string& chosen) {
  return PathEndingIn(chosen, ".png");
}
std::string SvgPathFor(const std::string& chosen) {
  return PathEndingIn(chosen, ".svg");
}

// The local files among dropped URLs, in the file system's own encoding.
std::vector<std::string> DroppedFiles(const QMimeData& data) {
  std::vector<std::string> paths;
  for (const QUrl& url : data.urls()) {
    if (url.isLocalFile()) paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
  }
  return paths;
}

}  // namespace

CPallvaneDlg::CPallvaneDlg(ScreenMetrics screen, const std::filesystem::path& dataFolder,
                           std::unique_ptr<Prompts> prompts)
    : QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      screen_(screen),
      model_(std::make_unique<MainModel>()),
      prompts_(std::make_unique<StateShowingPrompts>(
          prompts ? std::move(prompts) : std::make_unique<QtPrompts>(this),
          [this] { ShowState(); })),
      context_(std::make_unique<WindowContext>(
          WindowContext{*model_, *prompts_, [this](int32_t index) { Redraw(index); }})) {
  setWindowTitle(ToQString(kWindowCaption));
  setWindowIcon(PallvaneIcon());
  InitMainModel(*model_, screen.width, screen.height);
  CreateBody();
  // A click on the graph gives it the focus, so that Delete then removes the selected recording.
  graph_->setFocusPolicy(Qt::ClickFocus);
  graph_->installEventFilter(this);
  connect(graph_, &GraphSurfaceWidget::LeftButtonDown, this, &CPallvaneDlg::OnGraphButtonDown);
  connect(graph_, &GraphSurfaceWidget::MouseMoved, this, &CPallvaneDlg::OnGraphMouseMove);
  connect(graph_, &GraphSurfaceWidget::LeftButtonUp, this, &CPallvaneDlg::OnGraphButtonUp);
  connect(graph_, &GraphSurfaceWidget::PointerMoved, this, &CPallvaneDlg::OnPointerMoved);
  connect(graph_, &GraphSurfaceWidget::PointerLeft, this, &CPallvaneDlg::OnPointerLeft);
  connect(graph_, &GraphSurfaceWidget::WheelTurned, this, &CPallvaneDlg::OnWheel);
  connect(graph_, &GraphSurfaceWidget::SurfaceRenewed, this, &CPallvaneDlg::RedrawSelection,
          Qt::QueuedConnection);
  CreateControls();
  CreateShortcuts();
  CreateLoadPanel();
  // The body is as large as the window was before it could be resized; a screen narrower than
  // that shows part of it and scrolls.
  scroll_->setWidget(body_);
  resize(std::min(model_->geometry.screenWidth, screen.width), screen.height);
  AddAboutItem();
  new StatisticsControls(*this, *graph_, *context_);
  installEventFilter(this);
  setAcceptDrops(true);

  model_->settings.folder = PrepareSettingsFolder(dataFolder);
  Settings settings = CurrentSettings(model_->window);
  ReadSettings(model_->settings.folder, settings);
  ApplySettings(settings, *model_);
  ShowState();
}

// The workers stop before the window they report to goes.
CPallvaneDlg::~CPallvaneDlg() {
  model_->load.reset();
}

void CPallvaneDlg::RestoreButtonFonts() {
  const WidthClass widthClass = WidthClassOf(model_->geometry.screenWidth);
  for (const int id : {kLoadButton, kExportButton, kPrintButton, kSnirfButton}) {
    if (QWidget* button = controls_[id])
      button->setFont(ControlFont(ControlKind::CommandButton, widthClass));
  }
}

void CPallvaneDlg::CreateBody() {
  const GraphGeometry& g = model_->geometry;
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("body"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->viewport()->setBackgroundRole(QPalette::Window);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll_);
  body_ =
      new WindowBody([this](QSize size) { OnBodyResized(size); }, [this] { RedrawSelection(); });
  body_->setMinimumSize(MinimumBodyWidth(WidthClassOf(g.screenWidth)),
                        kMinGraphHeight + kControlBandHeight);
  body_->resize(g.screenWidth, g.graphHeight + kControlBandHeight);
  graph_ = new GraphSurfaceWidget(body_, g.graphWidth, g.graphHeight);
  graph_->move(kGraphLeft, kGraphTop);
  // The status line stands over the gap between the two graphs, right of the recording's number;
  // a widget of its own, so the graphs' picture stays as drawn.
  status_ = new QLabel(graph_);
  status_->setObjectName(QStringLiteral("status"));
  status_->setFont(QtCanvas::GraphFont(FontRole::Bold));
  status_->setStyleSheet(QStringLiteral("color: rgb(64, 64, 64)"));
  PlaceStatus();
}

void CPallvaneDlg::ShowWritten(const std::string& path) {
  if (!path.empty())
    ShowStatus(QCoreApplication::translate("CPallvaneDlg", "%1 に書き込みました")
                   .arg(QFile::decodeName(path.c_str())));
}

void CPallvaneDlg::PlaceStatus() {
  constexpr int kLeft = 60, kBelowUpperGraph = 9, kHeight = 18;
  const GraphGeometry& g = model_->geometry;
  status_->setGeometry(kLeft, kUpperTop + g.upperHeight + kBelowUpperGraph,
                       g.graphWidth - kLeft - kPlotLeft, kHeight);
}

void CPallvaneDlg::OnBodyResized(QSize size) {
  if (!ResizeGraphArea(*model_, size.width(), size.height())) return;
  const GraphGeometry& g = model_->geometry;
  graph_->Resize(g.graphWidth, g.graphHeight);
  PlaceControls();
  PlaceLoadPanel();
  PlaceStatus();
  RedrawSelection();
}

void CPallvaneDlg::CreateControls() {
  const WidthClass widthClass = WidthClassOf(model_->geometry.screenWidth);
  for (const ControlSpec& spec : MainWindowControls()) {
    QWidget* control = CreateControl(spec);
    control->setObjectName(QString::number(spec.id));
    control->setFont(ControlFont(spec.kind, widthClass));
    control->installEventFilter(this);
    control->setToolTip(ControlToolTip(spec.id));
    controls_[spec.id] = control;
  }
  graph_->setToolTip(ControlToolTip(kGraphArea));
  PlaceControls();
}

// Below the graph area, where the width class puts them.
void CPallvaneDlg::PlaceControls() {
  const WidthClass widthClass = WidthClassOf(model_->geometry.screenWidth);
  const int bottom = kGraphTop + model_->geometry.graphHeight;
  for (const ControlSpec& spec : MainWindowControls()) {
    QWidget* control = controls_.at(spec.id);
    const ControlRect place = *ControlPlacement(spec.id, widthClass);
    // A drop-down combo box is as tall as its font needs; the height of its place is the list's.
    const int height =
        spec.kind == ControlKind::Combo ? control->sizeHint().height() : place.height;
    control->setGeometry(kGraphLeft + place.x, bottom + place.y, place.width, height);
  }
}

void CPallvaneDlg::CreateShortcuts() {
  for (const ShortcutBinding& binding : kShortcutBindings) {
    auto* shortcut = new QShortcut(binding.key, this);
    const int id = binding.id;
    connect(shortcut, &QShortcut::activated, this, [this, id] { OnShortcut(id); });
    ShowKeyInToolTip(controls_.at(id), binding.key);
  }
  ShowKeyInToolTip(controls_.at(kRemoveButton), QKeySequence(Qt::Key_Delete));
  // Ctrl+Q asks the quit question, as Esc and the close box do.
  auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
  connect(quit, &QShortcut::activated, this, &CPallvaneDlg::reject);
}

void CPallvaneDlg::OnShortcut(int id) {
  // A button that waits (while a batch loads, while printing) waits for its key too.
  if (IsEnabled(model_->window, id)) OnButton(id);
}

QWidget* CPallvaneDlg::CreateControl(const ControlSpec& spec) {
  const int id = spec.id;
  switch (spec.kind) {
    case ControlKind::CommandButton:
    case ControlKind::Button: {
      auto* button = new QPushButton(ToQString(Tr(spec.text)), body_);
      button->setAutoDefault(false);
      connect(button, &QPushButton::clicked, this, [this, id] { OnButton(id); });
      return button;
    }
    case ControlKind::List: {
      auto* list = new QListWidget(body_);
      connect(list, &QListWidget::currentRowChanged, this, &CPallvaneDlg::OnListSelection);
      return list;
    }
    case ControlKind::Combo: {
      auto* combo = new QComboBox(body_);
      combo->addItems(ComboOf(id).items());
      combo->setMaxVisibleItems(combo->count());
      // The wheel changes a combo only once it has the focus; scrolling past it gives none.
      combo->setFocusPolicy(Qt::StrongFocus);
      connect(combo, &QComboBox::currentIndexChanged, this,
              [this, id](int selection) { OnComboChanged(id, selection); });
      return combo;
    }
    case ControlKind::Label:
      return new QLabel(ToQString(Tr(spec.text)), body_);
    case ControlKind::Edit:
    case ControlKind::DigitEdit: {
      auto* edit = new QLineEdit(body_);
      edit->setTextMargins(0, 0, 0, 0);
      if (spec.kind == ControlKind::DigitEdit) {
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
      }
      connect(edit, &QLineEdit::textEdited, this,
              [this, id](const QString& text) { OnEditTyped(id, text); });
      return edit;
    }
  }
  return nullptr;
}

// The platform has no system menu to extend: the about item is on the window's context menu.
void CPallvaneDlg::AddAboutItem() {
  auto* about = new QAction(AboutMenuText(), this);
  about->setObjectName(QStringLiteral("about"));
  connect(about, &QAction::triggered, this, &CPallvaneDlg::ShowAboutBox);
  addAction(about);
  setContextMenuPolicy(Qt::ActionsContextMenu);
  CreateGraphMenu(about);
}

// The graph area's own menu, the about item last.
void CPallvaneDlg::CreateGraphMenu(QAction* about) {
  auto* showAll = new QAction(QCoreApplication::translate("CPallvaneDlg", "全体を表示"), graph_);
  showAll->setObjectName(QStringLiteral("showAll"));
  showAll->setShortcut(QKeySequence(Qt::Key_Home));
  // The window's Home key, also where the graph has no focus; an edit field keeps its own Home.
  showAll->setShortcutContext(Qt::WindowShortcut);
  connect(showAll, &QAction::triggered, this, &CPallvaneDlg::ShowAll);
  graph_->addAction(showAll);
  AddSeparator(*graph_);
  const auto addItem = [this](const QString& text, const char* name, auto slot) {
    auto* action = new QAction(text, graph_);
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, slot);
    graph_->addAction(action);
  };
  addItem(QCoreApplication::translate("CPallvaneDlg", "PNG画像として保存..."), "savePng",
          [this] { SavePicture(PictureFormat::Png); });
  addItem(QCoreApplication::translate("CPallvaneDlg", "SVG画像として保存..."), "saveSvg",
          [this] { SavePicture(PictureFormat::Svg); });
  addItem(QCoreApplication::translate("CPallvaneDlg", "クリップボードにコピー"), "copyPicture",
          [this] { CopyPicture(); });
  AddSeparator(*graph_);
  graph_->addAction(about);
  graph_->setContextMenuPolicy(Qt::ActionsContextMenu);
}

// The graphs as shown (PNG, the picture on the screen) or drawn again as vectors (SVG), into a
// new file chosen in the save dialog: an existing file is refused as the exports refuse it.
void CPallvaneDlg::SavePicture(PictureFormat format) {
  const bool png = format == PictureFormat::Png;
  const std::u16string filter =
      (png ? QCoreApplication::translate("CPallvaneDlg", "PNG画像(*.png)")
           : QCoreApplication::translate("CPallvaneDlg", "SVG画像(*.svg)"))
          .toStdU16String();
  const auto target = ChooseExportTarget(
      *prompts_, {filter, png ? u"*.png" : u"*.svg", png ? PngPathFor : SvgPathFor}, 0);
  if (!target) return;
  ShowWritten(ReportExportWrite(*prompts_, target->path,
                                WriteNewFile(target->path, png ? PngBytes() : SvgDocument())));
}

std::string CPallvaneDlg::PngBytes() const {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  ShownPicture().save(&buffer, "PNG");
  return bytes.toStdString();
}

std::string CPallvaneDlg::SvgDocument() const {
  const GraphGeometry& g = model_->geometry;
  SvgCanvas canvas(g.graphWidth, g.graphHeight);
  RenderState state;
  GraphInputs inputs = CurrentGraphInputs(model_->window);
  inputs.highlighted = -1;
  RenderGraphs(std::max(model_->window.listSelection, 0),
               {model_->loaded, model_->result, model_->view, g}, inputs, state, canvas);
  return canvas.Document();
}

// On a high-DPI screen the surface has more pixels: the picture is drawn again at a ratio of 1.
QImage CPallvaneDlg::ShownPicture() const {
  const QImage& surface = graph_->Surface();
  if (surface.devicePixelRatio() == 1.0) return surface;
  const GraphGeometry& g = model_->geometry;
  QImage picture = QtCanvas::MakeGraphSurface(g.graphWidth, g.graphHeight);
  QtCanvas canvas(picture);
  RenderState state;
  const ViewState shown = DragPreview(model_->drag, model_->view, CurrentDragInputs());
  RenderGraphs(std::max(model_->window.listSelection, 0),
               {model_->loaded, model_->result, shown, g}, CurrentGraphInputs(model_->window),
               state, canvas);
  return picture;
}

void CPallvaneDlg::CopyPicture() {
  QGuiApplication::clipboard()->setImage(ShownPicture());
  ShowStatus(QCoreApplication::translate("CPallvaneDlg", "グラフをクリップボードにコピーしました"));
}

void CPallvaneDlg::ShowAll() {
  ShowWholeResult(*context_);
}

void CPallvaneDlg::ShowStatus(const QString& text, bool reading) {
  status_->setText(text);
  statusIsReading_ = reading;
}

template <typename Widget>
Widget* CPallvaneDlg::Control(int id) const {
  return qobject_cast<Widget*>(controls_.at(id));
}

void CPallvaneDlg::ShowState() {
  const WindowState& window = model_->window;
  setWindowTitle(ToQString(WindowCaption(window)));
  for (const ControlSpec& spec : MainWindowControls()) {
    QWidget* control = controls_.at(spec.id);
    const QSignalBlocker blocker(control);
    if (spec.kind == ControlKind::Edit || spec.kind == ControlKind::DigitEdit) {
      ShowText(Control<QLineEdit>(spec.id), EditState(model_->window, spec.id));
    } else if (spec.kind == ControlKind::Combo) {
      Control<QComboBox>(spec.id)->setCurrentIndex(window.*ComboOf(spec.id).state);
    }
    control->setVisible(IsShown(window, spec.id));
    control->setEnabled(IsEnabled(window, spec.id));
  }
  {
    auto* list = Control<QListWidget>(kDatasetList);
    const QSignalBlocker blocker(list);
    ShowLines(list, model_->loaded, window.listSelection);
  }
  Control<QLabel>(1023)->setText(ToQString(window.levels.instrumentWord));
  ShowLoadPanel();
}

// A panel over the upper graph while a batch loads: how far, which file, Cancel.
void CPallvaneDlg::CreateLoadPanel() {
  loadPanel_ = new QWidget(body_);
  loadPanel_->setObjectName(QStringLiteral("loadPanel"));
  loadPanel_->setAutoFillBackground(true);
  auto* layout = new QHBoxLayout(loadPanel_);
  loadProgress_ = new QProgressBar(loadPanel_);
  loadProgress_->setObjectName(QStringLiteral("loadProgress"));
  loadProgress_->setFormat(QStringLiteral("%v/%m"));
  loadFile_ = new QLabel(loadPanel_);
  auto* cancel =
      new QPushButton(QCoreApplication::translate("CPallvaneDlg", "キャンセル"), loadPanel_);
  cancel->setObjectName(QStringLiteral("loadCancel"));
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, [this] {
    CancelLoad(*context_);
    ShowState();
  });
  layout->addWidget(loadProgress_);
  layout->addWidget(loadFile_, 1);
  layout->addWidget(cancel);
  PlaceLoadPanel();
  loadPanel_->hide();
}

// In the middle of the upper graph, clear of the header and the scales.
void CPallvaneDlg::PlaceLoadPanel() {
  const GraphGeometry& g = model_->geometry;
  constexpr int kPanelWidth = 520;
  const int height = loadPanel_->sizeHint().height();
  loadPanel_->setGeometry(kGraphLeft + (g.graphWidth - kPanelWidth) / 2,
                          kGraphTop + kUpperTop + (g.upperHeight - height) / 2, kPanelWidth,
                          height);
}

void CPallvaneDlg::ShowLoadPanel() {
  const WindowState& window = model_->window;
  if (!window.loading) {
    loadPanel_->hide();
    return;
  }
  loadProgress_->setRange(0, std::max(window.loadFileCount, 1));
  loadProgress_->setValue(window.loadFilesDone);
  loadFile_->setText(ToQString(window.loadFileName));
  loadPanel_->show();
  loadPanel_->raise();
}

// Posted from a worker thread: the window commits the file on its own thread.
std::function<void()> CPallvaneDlg::FileReadNotice() {
  return
      [this] { QMetaObject::invokeMethod(this, &CPallvaneDlg::OnFileRead, Qt::QueuedConnection); };
}

void CPallvaneDlg::OnFileRead() {
  const LoadProgress progress = ContinueLoad(*context_, false);
  ShowState();
  // The next file may be read already: its turn comes after the events waiting now.
  if (progress == LoadProgress::Committed) {
    QMetaObject::invokeMethod(this, &CPallvaneDlg::OnFileRead, Qt::QueuedConnection);
  }
}

void CPallvaneDlg::Redraw(int32_t index) {
  // A redraw inside a redraw draws nothing, and the surface takes one painter at a time.
  if (model_->render.renderBusy) return;
  graph_->MatchDevicePixelRatio();
  QtCanvas canvas(graph_->Surface(), [this] { graph_->update(); });
  // During a drag the graphs show what releasing the button now would commit.
  const ViewState shown = DragPreview(model_->drag, model_->view, CurrentDragInputs());
  const GraphScene scene{model_->loaded, model_->result, shown, model_->geometry};
  RenderGraphs(index, scene, CurrentGraphInputs(model_->window), model_->render, canvas);
}

void CPallvaneDlg::RedrawSelection() {
  Redraw(std::max(model_->window.listSelection, 0));
}

void CPallvaneDlg::accept() {}

void CPallvaneDlg::reject() {
  if (!ConfirmQuit(*context_)) return;
  CancelLoad(*context_);
  QDialog::reject();
}

void CPallvaneDlg::ShowAboutBox() {
  CAboutDlg about(this);
  about.exec();
}

bool CPallvaneDlg::eventFilter(QObject* watched, QEvent* event) {
  // The graph area explains itself over its header and margins; over the plots the pointer reads
  // the curves, undisturbed.
  if (watched == graph_ && event->type() == QEvent::ToolTip) {
    const QPoint at = static_cast<QHelpEvent*>(event)->pos();
    if (ReadAtPointer({model_->loaded, model_->result, model_->view, model_->geometry},
                      CurrentGraphInputs(model_->window), {at.x(), at.y()})
            .onData) {
      return true;
    }
  }
  if (event->type() == QEvent::Wheel) {
    // A wheel turned over a combo box without the focus would silently recompute everything.
    const auto* combo = qobject_cast<QComboBox*>(watched);
    if (combo && !combo->hasFocus()) {
      event->ignore();
      return true;
    }
  }
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Taken here, in whichever control has the focus, so it neither presses a button nor
      // reaches the dialog's default handling.
      HandleEnter(*context_);
      ShowState();
      return true;
    }
    if (key == Qt::Key_Shift || key == Qt::Key_Control) OnModifierDown(key);
    // Delete removes the selected recording from the list or the graph; in an edit field it
    // deletes a character.
    if (key == Qt::Key_Delete && (watched == controls_.at(kDatasetList) || watched == graph_)) {
      OnShortcut(kRemoveButton);
      return true;
    }
  } else if (event->type() == QEvent::KeyRelease &&
             !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
    OnKeyUp();
  }
  return QDialog::eventFilter(watched, event);
}

void CPallvaneDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  PlaceFrameAtScreenTopLeft(*this,
                            screen_.measured ? FrameFit::ShrinkToScreen : FrameFit::KeepSize);
}

void CPallvaneDlg::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  const bool restored =
      event->type() == QEvent::WindowStateChange && !(windowState() & Qt::WindowMinimized);
  if (event->type() == QEvent::ActivationChange || restored) RedrawSelection();
}

void CPallvaneDlg::closeEvent(QCloseEvent* event) {
  SaveSettingsOnce(*model_);
  QDialog::closeEvent(event);  // asks the quit question through reject()
}

// While a batch loads the window takes no drop, as the load button waits.
void CPallvaneDlg::dragEnterEvent(QDragEnterEvent* event) {
  if (!model_->load && !DroppedFiles(*event->mimeData()).empty()) event->acceptProposedAction();
}

void CPallvaneDlg::dropEvent(QDropEvent* event) {
  const std::vector<std::string> paths = DroppedFiles(*event->mimeData());
  if (model_->load || paths.empty()) return;
  event->acceptProposedAction();
  StartLoad(*context_, paths, FileReadNotice());
  OnFileRead();
}

void CPallvaneDlg::OnButton(int id) {
  switch (id) {
    case kLoadButton:
      LoadFiles(*context_, FileReadNotice());
      OnFileRead();
      break;
    case kRemoveButton:
      RemoveSelectedDataset(*context_);
      break;
    case kExportButton:
      ShowWritten(ExportCsvCommand(*context_));
      RestoreButtonFonts();
      break;
    case kSnirfButton:
      ShowWritten(ExportSnirfCommand(*context_));
      RestoreButtonFonts();
      break;
    case kPrintButton: {
      QtPrinter printer(
          this, [this] { ShowState(); }, [this] { RestoreButtonFonts(); });
      PrintResult(*context_, printer);
      if (printer.Printed())
        ShowStatus(QCoreApplication::translate("CPallvaneDlg", "%1 に印刷しました")
                       .arg(printer.Destination()));
      break;
    }
    case kHelpButton:
      ShowHelpWindow(this, help_, model_->geometry.screenWidth, screen_.height);
      break;
    default:
      break;
  }
  ShowState();
}

void CPallvaneDlg::Load(const std::vector<std::string>& paths) {
  LoadPaths(*context_, paths);
  ShowState();
}

void CPallvaneDlg::OnComboChanged(int id, int selection) {
  ComboOf(id).handler(*context_, selection);
  ShowState();
}

void CPallvaneDlg::OnListSelection(int row) {
  if (row >= 0) SelectDataset(*context_, row);
  ShowState();
}

void CPallvaneDlg::OnEditTyped(int id, const QString& text) {
  EditState(model_->window, id) = text.toStdU16String();
}

// Mouse and modifier keys of the graph area: the drag procedures change the view and the curve
// marks; the window redraws when they ask for it.

DragInputs CPallvaneDlg::CurrentDragInputs() const {
  return MakeDragInputs(model_->loaded, model_->result, model_->geometry);
}

void CPallvaneDlg::OnGraphButtonDown(QPoint at) {
  pressAt_ = at;
  pressMoved_ = false;
  MainModel& m = *model_;
  if (DragButtonDown(m.drag, m.view, CurrentDragInputs(), {at.x(), at.y()})) {
    RedrawSelection();
  }
}

void CPallvaneDlg::OnGraphMouseMove(QPoint at) {
  constexpr int kClickSlack = 2;  // pixels a hand may move during a click
  if ((at - pressAt_).manhattanLength() > kClickSlack) pressMoved_ = true;
  MainModel& m = *model_;
  if (DragMouseMove(m.drag, m.view, CurrentDragInputs(), {at.x(), at.y()})) {
    RedrawSelection();
  }
}

void CPallvaneDlg::OnGraphButtonUp() {
  MainModel& m = *model_;
  if (DragButtonUp(m.drag, m.view, CurrentDragInputs())) RedrawSelection();
  if (!pressMoved_ && SelectPointedRecording(*context_)) ShowState();
}

void CPallvaneDlg::OnPointerMoved(QPoint at) {
  const PointerReading reading = PointAt(*context_, {at.x(), at.y()});
  if (reading.onData) {
    ShowStatus(ReadingText(reading), true);
  } else if (statusIsReading_) {
    ShowStatus(QString());
  }
}

void CPallvaneDlg::OnPointerLeft() {
  PointerLeft(*context_);
  if (statusIsReading_) ShowStatus(QString());
}

void CPallvaneDlg::OnWheel(QPoint at, double notches, bool ctrl) {
  WheelOverGraph(*context_, {at.x(), at.y()}, notches, ctrl);
  OnPointerMoved(at);
}

QString CPallvaneDlg::ReadingText(const PointerReading& reading) const {
  QStringList parts{QCoreApplication::translate("CPallvaneDlg", "時間 %1")
                        .arg(ToQString(TickLabel(reading.time)))};
  if (reading.recording >= 0) {
    parts << QStringLiteral("[%1] %2")
                 .arg(reading.recording + 1)
                 .arg(ToQString(model_->loaded[reading.recording].name));
  }
  for (const CurveReading& curve : reading.curves) {
    const QString value =
        curve.gap ? QStringLiteral("-") : QString::number(static_cast<double>(curve.value), 'g', 4);
    parts << QStringLiteral("%1 %2").arg(CurveName(curve.curve), value);
  }
  return parts.join(QStringLiteral("   "));
}

void CPallvaneDlg::OnModifierDown(int key) {
  const ModifierKey modifier = key == Qt::Key_Shift ? ModifierKey::Shift : ModifierKey::Ctrl;
  DragKeyDown(model_->drag, modifier, model_->loaded.count());
}

void CPallvaneDlg::OnKeyUp() {
  DragKeyUp(model_->drag, model_->view, CurrentDragInputs());
}

}  // namespace pallvane
