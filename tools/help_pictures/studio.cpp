#include "help_pictures/studio.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "app/qt/graph_surface.h"
#include "app/qt/main_window_layout.h"
#include "make_fixture/fixture_writer.h"
#include "text/translation.h"

namespace pallvane::help_pictures {
namespace {

// The recordings of the pictures: ten minutes and ten and a half, sampled every 200 ms, with a
// task every minute from the task start the help text sets (0:12 and 1:18). The file's own
// START mark is earlier, so the pictures can show the task start being changed.
struct Recording {
  int rows;
  int startRow;     // the START mark
  int responseRow;  // where the tasks begin
  double gain;      // of the response
  uint32_t seed;
  const char* subject;
  const char* englishSubject;
  const char* monthDay;
};

constexpr int kRowsPerSecond = 5;
constexpr Recording kRecordings[] = {
    {600 * kRowsPerSecond, 5 * kRowsPerSecond, 12 * kRowsPerSecond, 1.0, 11, "被験者A", "Tanaka A",
     "05/12"},
    {632 * kRowsPerSecond, 30 * kRowsPerSecond, 78 * kRowsPerSecond, 0.6, 23, "被験者B", "Sato B",
     "05/19"},
};

// The haemoglobin response to a 30-second task repeated every minute, 0 before the first one.
double Response(double seconds) {
  if (seconds < 0) return 0;
  const double phase = std::fmod(seconds, 60.0) / 60.0;
  return 0.5 - 0.5 * std::cos(2 * M_PI * phase);
}

// The generator's values are plain noise; a response and a slow drift are laid over a tenth of
// it so the curves look like a measurement.
double ShapedValue(const std::string& header, double noise, double seconds, double gain) {
  const double drift = 0.004 * std::sin(seconds / 97.0);
  const double response = gain * Response(seconds);
  if (header.starts_with("oxhb")) return noise * 0.1 + drift + 0.04 * response;
  if (header.starts_with("dxhb")) return noise * 0.1 - drift / 2 - 0.012 * response;
  if (header.starts_with("StO2")) return 65 + (noise - 65) * 0.1 + 4 * response;
  return noise;
}

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  for (std::string field; std::getline(stream, field, ',');) fields.push_back(field);
  if (!line.empty() && line.back() == ',') fields.emplace_back();
  return fields;
}

std::string Join(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + fields[i];
  return line;
}

// The generated file with shaped values; the header lines (the first five) stay as they are.
std::string ShapedRecording(const Recording& recording) {
  fixture::FixtureOptions options;
  options.encoding = fixture::TextEncoding::Utf8Bom;
  options.crlf = false;
  options.superficial = false;
  options.rows = recording.rows;
  options.seed = recording.seed;
  // The subjects are data; the English pictures give them names written in Latin letters.
  options.subject =
      CurrentLanguage() == Language::English ? recording.englishSubject : recording.subject;
  options.startMonthDay = recording.monthDay;
  options.marks = {{recording.startRow, "START"}, {recording.rows - 40, "END"}};
  std::stringstream in(fixture::MakeFixture(options));
  std::string out;
  std::vector<std::string> headers;
  int row = -5;
  for (std::string line; std::getline(in, line); ++row) {
    if (row == -1) headers = Split(line);
    if (row >= 0) {
      std::vector<std::string> fields = Split(line);
      const double seconds = double(row - recording.responseRow) / kRowsPerSecond;
      for (size_t c = 3; c < fields.size() && c < headers.size(); ++c) {
        const double value = ShapedValue(headers[c], std::stod(fields[c]), seconds, recording.gain);
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.6f", value);
        if (value != std::stod(fields[c])) fields[c] = buffer;
      }
      line = Join(fields);
    }
    out += line + "\n";
  }
  return out;
}

}  // namespace

MessageResult SilentPrompts::ShowMessage(std::u16string_view text, std::u16string_view,
                                         MessageButtons) {
  std::cerr << "message: " << QString::fromStdU16String(std::u16string(text)).toStdString() << "\n";
  return MessageResult::Ok;
}

Studio::Studio()
    : window_(std::make_unique<CPallvaneDlg>(kStudioScreen, folder_.path().toStdU16String(),
                                             std::make_unique<SilentPrompts>())),
      context_(std::make_unique<WindowContext>(WindowContext{
          window_->Model(), prompts_, [this](int32_t index) { window_->Redraw(index); }})) {
  window_->show();
  Settle();
}

std::string Studio::WriteRecording(int number) {
  const QString path = folder_.filePath(QStringLiteral("rec%1.csv").arg(number));
  const std::string text = ShapedRecording(kRecordings[number - 1]);
  FILE* file = std::fopen(path.toLocal8Bit().constData(), "wb");
  if (file) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
  return path.toStdString();
}

void Studio::Load(const std::vector<std::string>& paths) {
  LoadPaths(*context_, paths);
  Settle();
}

void Studio::Combo(ComboHandler handler, int32_t selection) {
  handler(*context_, selection);
  Settle();
}

void Studio::Select(int32_t index) {
  SelectDataset(*context_, index);
  Settle();
}

void Studio::TypeAndEnter(const std::vector<std::pair<int, std::u16string>>& edits) {
  WindowState& state = Model().window;
  for (const auto& [id, text] : edits) {
    if (id >= kTaskStartHours && id <= kTaskStartSeconds) {
      state.taskStartEdits[static_cast<size_t>(id - kTaskStartHours)] = text;
      continue;
    }
    for (size_t i = 0; i < kLevelEditControlId.size(); ++i) {
      if (kLevelEditControlId[i] == id) state.levels.text[i] = text;
    }
  }
  window_->ShowState();
  HandleEnter(*context_);
  Settle();
}

void Studio::ClickGraph(QPoint at) {
  DragGraph(at, at, false);
}

void Studio::DragGraph(QPoint from, QPoint to, bool shift) {
  QWidget& area = window_->GraphArea();
  auto send = [&area](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, area.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&area, &event);
  };
  auto key = [this](QEvent::Type type) {
    QKeyEvent event(type, Qt::Key_Shift, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &event);
  };
  if (shift) key(QEvent::KeyPress);
  send(QEvent::MouseButtonPress, from, Qt::LeftButton);
  // In steps, as a hand moves the mouse.
  for (int step = 1; step <= 8; ++step) {
    send(QEvent::MouseMove, from + (to - from) * step / 8, Qt::LeftButton);
  }
  send(QEvent::MouseButtonRelease, to, Qt::NoButton);
  if (shift) key(QEvent::KeyRelease);
  Settle();
}

QImage Studio::Grab() {
  Settle();
  return window_->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRect Studio::ControlRect(int id) const {
  const QWidget* control = window_->findChild<QWidget*>(QString::number(id));
  return control ? control->geometry() : QRect();
}

QRect Studio::GraphRect() {
  return window_->GraphArea().geometry();
}

QRect Studio::UpperGraphRect() {
  // The header, the upper graph and its time axis; the lower graph follows below.
  const GraphGeometry& g = Model().geometry;
  return {GraphRect().topLeft(), QSize(g.graphWidth, g.upperHeight + 60)};
}

void Studio::Settle() {
  window_->ShowState();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

}  // namespace pallvane::help_pictures
