// The real main window on the offscreen platform, driven through its handlers into the states the
// help pictures show.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "app/handlers.h"
#include "app/qt/main_window.h"

namespace pallvane::help_pictures {

// Half of this window is the 640 x 497 of the whole-window pictures.
inline constexpr ScreenMetrics kStudioScreen{1280, 994};

// Prompts that never wait for a user: messages go to stderr, dialogs choose nothing.
class SilentPrompts final : public Prompts {
 public:
  MessageResult ShowMessage(std::u16string_view text, std::u16string_view caption,
                            MessageButtons buttons) override;
  std::optional<std::string> ChooseSaveFile(std::u16string_view, std::u16string_view) override {
    return std::nullopt;
  }
  std::vector<std::string> ChooseOpenFiles(std::u16string_view, std::u16string_view) override {
    return {};
  }
};

using ComboHandler = void (*)(WindowContext&, int32_t);

class Studio {
 public:
  Studio();

  CPallvaneDlg& Window() { return *window_; }
  MainModel& Model() { return window_->Model(); }

  // Writes recording `number` (1-based) into the temporary folder and returns its path.
  std::string WriteRecording(int number);
  void Load(const std::vector<std::string>& paths);
  void Combo(ComboHandler handler, int32_t selection);
  void Select(int32_t index);
  // ENTER after typing `text` into the edit `editId` (task start or level edits).
  void TypeAndEnter(const std::vector<std::pair<int, std::u16string>>& edits);
  // A click on the graph area, at a point of the graph area.
  void ClickGraph(QPoint at);
  // A drag on the graph area from `from` to `to`, with Shift held when `shift`.
  void DragGraph(QPoint from, QPoint to, bool shift);

  // The window's client area as it is drawn now.
  QImage Grab();
  // Where a control, the graph area or its upper graph stands in the window.
  QRect ControlRect(int id) const;
  QRect GraphRect();
  QRect UpperGraphRect();

 private:
  void Settle();

  QTemporaryDir folder_;
  std::unique_ptr<CPallvaneDlg> window_;
  SilentPrompts prompts_;
  std::unique_ptr<WindowContext> context_;
};

}  // namespace pallvane::help_pictures
