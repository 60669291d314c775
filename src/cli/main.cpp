// pallvane-export: loads recordings without a window and dumps or exports them.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_prompts.h"
#include "cli/json_dump.h"
#include "import/load_command.h"

namespace {

constexpr char kUsage[] =
    "usage: pallvane-export dump [--samples] FILE...\n"
    "       (prints the loaded recordings as JSON; messages go to standard error as MSG: lines)\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

int Dump(const std::vector<std::string>& args) {
  bool withSamples = false;
  std::vector<std::string> files;
  for (const std::string& arg : args) {
    if (arg == "--samples") {
      withSamples = true;
    } else if (arg.starts_with("--")) {
      return Usage();
    } else {
      files.push_back(arg);
    }
  }
  if (files.empty()) return Usage();
  pallvane::cli::CliPrompts prompts;
  auto store = std::make_unique<pallvane::DatasetStore>();
  const auto batch = pallvane::CollectBatch(prompts, files);
  pallvane::ModeCombos combos;
  pallvane::LoadBatch(prompts, *store, combos, batch, nullptr);
  std::fputs(pallvane::cli::DumpStoreJson(*store, withSamples).c_str(), stdout);
  return store->datasetCount > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string verb = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (verb == "dump") return Dump(args);
  return Usage();
}
