#include <csignal>
#include <cstdio>
#include <cstring>

#include "app/qt/pallvane_app.h"
#include "pallvane_version.h"

namespace {

constexpr char kUsage[] =
    "usage: pallvane [FILE...]\n"
    "Opens the analysis window and loads the given recordings and result files (CSV) as the\n"
    "load button loads them.\n"
    "  --lang ja|en  the window's language, kept for the next runs (the default follows the\n"
    "             locale: Japanese for Japanese and C/POSIX, English otherwise)\n"
    "  --help     print this text and exit\n"
    "  --version  print the version and exit\n";

// --help and --version are answered before Qt starts, so they need no display.
bool AnswerInfoOption(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::puts("pallvane " PALLVANE_VERSION);
      return true;
    }
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // A write beyond the file-size limit fails with EFBIG and is reported like a full disk,
  // instead of killing the program and leaving its temporary file behind.
  std::signal(SIGXFSZ, SIG_IGN);
  if (AnswerInfoOption(argc, argv)) return 0;
  pallvane::CPallvaneApp app(argc, argv);
  return app.Run();
}
