// Shared test helpers: prompts that record what the user would see, and a temporary folder.
#pragma once

#include <iconv.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/prompts.h"
#include "text/translation.h"
#include "text/utf.h"

namespace pallvane::testing {

class RecordingPrompts : public Prompts {
 public:
  MessageResult ShowMessage(std::u16string_view text, std::u16string_view,
                            MessageButtons buttons) override {
    messages.push_back(ToUtf8(text));
    files.emplace_back();
    return buttons == MessageButtons::YesNo ? answerYesNo : answerOkCancel;
  }
  void TellAboutFile(std::u16string_view text, std::u16string_view fileName) override {
    Tell(text);
    files.back() = ToUtf8(fileName);
  }
  void TellLoadSummary(std::u16string_view text) override { summaries.push_back(ToUtf8(text)); }

  std::vector<std::string> messages;   // UTF-8
  std::vector<std::string> files;      // the file each message concerns, "" for none
  std::vector<std::string> summaries;  // the summaries that ended batches
  MessageResult answerOkCancel = MessageResult::Ok;
  MessageResult answerYesNo = MessageResult::Yes;
};

// Runs a test in a language and sets Japanese back afterwards.
class ScopedLanguage {
 public:
  explicit ScopedLanguage(Language language) { SetLanguage(language); }
  ~ScopedLanguage() { SetLanguage(Language::Japanese); }
  ScopedLanguage(const ScopedLanguage&) = delete;
  ScopedLanguage& operator=(const ScopedLanguage&) = delete;
};

// A shell command's exit status and standard output.
struct CommandRun {
  int status = -1;
  std::string out;
};

inline CommandRun RunCommand(const std::string& command) {
  CommandRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, got);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/pallvane-test-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = (path_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string Path(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// The whole content of a file, or "" when it cannot be read.
inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lines as the CSV writer ends them, after its UTF-8 mark.
inline std::string Utf8CsvLines(const std::vector<std::string>& lines) {
  std::string text = "\xEF\xBB\xBF";
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// UTF-8 text as UTF-16LE bytes with the FF FE mark.
inline std::string Utf16LeWithBom(const std::string& utf8) {
  std::string bytes = "\xFF\xFE";
  for (char16_t u : FromUtf8(utf8)) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  return bytes;
}

inline std::string Utf8WithBom(const std::string& utf8) {
  return "\xEF\xBB\xBF" + utf8;
}

// Runs `write` with files limited to `bytes`, standing in for a full disk; the writes past the
// limit fail instead of raising SIGXFSZ.
template <class Write>
auto UnderFileSizeLimit(rlim_t bytes, Write&& write) {
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &small);
  auto result = write();
  setrlimit(RLIMIT_FSIZE, &old);
  return result;
}

// Runs `body` in a child process that is killed after `seconds`, for what might hang or must run
// under limits of its own. The child's exit status (what `body` returned), or 128 + the signal
// that ended it.
template <class Body>
int ExitStatusInChild(unsigned seconds, Body&& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(seconds);
    std::_Exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// UTF-8 text in code page 932.
inline std::string ToCp932(const std::string& utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  std::string in = utf8, out(utf8.size() * 2 + 8, '\0');
  char* inPtr = in.data();
  char* outPtr = out.data();
  size_t inLeft = in.size(), outLeft = out.size();
  iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace pallvane::testing
