// The main window: the graph area and the controls below it. It forwards every widget event to
// its handler and then shows the window state in the widgets; the widgets keep nothing the
// handlers do not see.
#pragma once

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QPoint>
#include <QProgressBar>
#include <QScrollArea>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/prompts.h"

namespace pallvane {

// The core's types are declared only: the window's users need no more of them.
struct MainModel;
struct WindowContext;
struct DragInputs;
struct PointerReading;
class CDialog2;
class GraphSurfaceWidget;
struct ControlSpec;

// What the window is sized from: the screen's available width (clamped by the geometry) and the
// full-screen client height, that is the available height less a window caption.
struct ScreenMetrics {
  int width = 0;
  int height = 0;
  // Measured on the screen the window opens on (not given for a picture or a test): a window
  // manager's frame larger than a caption then makes the window smaller, so that it fits.
  bool measured = false;
};

class CPallvaneDlg : public QDialog {
  Q_OBJECT

 public:
  // The settings folder is found or made under `dataFolder`. `prompts` replaces the window's own
  // message boxes and file dialogs when given.
  CPallvaneDlg(ScreenMetrics screen, const std::filesystem::path& dataFolder,
               std::unique_ptr<Prompts> prompts = nullptr);
  ~CPallvaneDlg() override;

  MainModel& Model() { return *model_; }
  GraphSurfaceWidget& GraphArea() { return *graph_; }

  // Copies list lines, edit texts, combo selections and the shown and enabled flags of the
  // window state into the widgets, without reporting them back as user changes.
  void ShowState();
  // Draws both graphs for dataset `index` into the surface and shows the surface.
  void Redraw(int32_t index);
  // Loads `paths` as the load button loads the files chosen in its dialog.
  void Load(const std::vector<std::string>& paths);

 public Q_SLOTS:
  // ENTER reaches the handlers through the message filter; it never closes the window.
  void accept() override;
  // Esc and the close box: the quit question.
  void reject() override;
  void ShowAboutBox();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Recording files dropped on the window load as the load button loads them.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // The body: the graph area and the controls below it, inside a scroll area so that a screen
  // smaller than the body's least size reaches every control. The graphs take what the body
  // gains beyond its starting size.
  void CreateBody();
  void OnBodyResized(QSize size);
  void PlaceControls();
  void PlaceLoadPanel();
  void CreateControls();
  QWidget* CreateControl(const ControlSpec& spec);
  void AddAboutItem();
  void RedrawSelection();
  void OnButton(int id);
  // Keyboard shortcuts of the buttons and of quitting; they do what the buttons do.
  void CreateShortcuts();
  void OnShortcut(int id);
  // Loading: a worker has read a file (posted from its thread), and the progress panel.
  std::function<void()> FileReadNotice();
  void OnFileRead();
  void CreateLoadPanel();
  void ShowLoadPanel();
  // A system dialog may leave other fonts on the command buttons.
  void RestoreButtonFonts();
  void OnComboChanged(int id, int selection);
  void OnListSelection(int row);
  void OnEditTyped(int id, const QString& text);
  template <typename Widget>
  Widget* Control(int id) const;

  // Mouse and modifier keys of the graph area: the drag and the curve marks.
  DragInputs CurrentDragInputs() const;
  void OnGraphButtonDown(QPoint at);
  void OnGraphMouseMove(QPoint at);
  void OnGraphButtonUp();
  // The pointer over the graph area with no button held: the reading in the status line and the
  // highlight of a comparison curve; the wheel scrolls or (with Ctrl) zooms in time.
  void OnPointerMoved(QPoint at);
  void OnPointerLeft();
  void OnWheel(QPoint at, double notches, bool ctrl);
  QString ReadingText(const PointerReading& reading) const;
  // The graph area's menu (right button) and the Home key.
  void CreateGraphMenu(QAction* about);
  void ShowAll();
  // The graph area's pictures: saved as a new file, or copied to the clipboard.
  enum class PictureFormat { Png, Svg };
  void SavePicture(PictureFormat format);
  std::string PngBytes() const;
  // The graphs as shown, one image pixel per pixel of the graphs on every screen.
  QImage ShownPicture() const;
  std::string SvgDocument() const;
  void CopyPicture();
  void ShowStatus(const QString& text, bool reading = false);
  void PlaceStatus();
  // After an export: where the file went (nothing when none was written).
  void ShowWritten(const std::string& path);
  void OnModifierDown(int key);
  void OnKeyUp();

  ScreenMetrics screen_;
  std::unique_ptr<MainModel> model_;
  std::unique_ptr<Prompts> prompts_;
  std::unique_ptr<WindowContext> context_;
  QScrollArea* scroll_ = nullptr;
  QWidget* body_ = nullptr;
  GraphSurfaceWidget* graph_ = nullptr;
  std::unordered_map<int, QWidget*> controls_;  // by control id
  std::unique_ptr<CDialog2> help_;
  QLabel* status_ = nullptr;      // the reading under the pointer, or what was written where
  bool statusIsReading_ = false;  // a reading, cleared when the pointer leaves the graphs
  QPoint pressAt_;                // a press that does not move is a click on a curve
  bool pressMoved_ = false;
  QWidget* loadPanel_ = nullptr;
  QProgressBar* loadProgress_ = nullptr;
  QLabel* loadFile_ = nullptr;
};

}  // namespace pallvane
