// Builds a small tree the input describes (directories, chains of directories deeper than the
// levels the walk keeps open, files, FIFOs, symbolic links into the tree, out of it, to a FIFO
// and to nowhere) in a temporary folder beside a folder outside it, walks it with the scanner for
// fuzzed masks, recursion depth and stopping point, once one file at a time and once on a pool,
// and checks: both report exactly the same events; those are the events a plain model of the walk
// expects (so no path outside the tree is ever reported, no link is followed down, every file
// that is no regular file "can not be opened", and every regular file opens); the files found
// are the files reported. Everything is removed again.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/scanner.h"
#include "identify/identify_file.h"
#include "platform/directory.h"
#include "support/temp_dir.h"

namespace zeph {
namespace {

namespace fs = std::filesystem;

constexpr int kMostOperations = 24;
constexpr int kLongestChain = 20;
constexpr int kMostMasks = 3;
constexpr std::size_t kLongestPath = 1500;

void require(bool condition) {
  if (!condition) __builtin_trap();
}

// One entry of the tree; `followed` is what it is once links are followed.
struct Node {
  enum class Kind { directory, file, link, fifo } kind;
  fs::file_type followed = fs::file_type::none;
};

// The tree as built: entries by path relative to its root, directories ending in "/".
struct Model {
  std::map<std::string, Node> nodes;
  std::vector<std::string> directories{""};
};

// What the report was told, and where it stops the walk.
class RecordingReport final : public ScanReport {
 public:
  RecordingReport(int stopAtFile, bool fullText) : stopAtFile_(stopAtFile), fullText_(fullText) {}

  ReportAction directoryStarted(const std::string& prefix) override {
    events.push_back("D " + prefix);
    return ReportAction::proceed;
  }
  ReportAction fileIdentified(const ScannedFile& file) override {
    if (files++ == stopAtFile_) return ReportAction::stop;
    std::string event = "F " + std::string(file.path) + '\0';
    bool opened = file.result.code != IdentifyCode::cannotOpen;
    event += fullText_ ? resultText(file.result) : opened ? "opened" : "cannot open";
    events.push_back(event);
    return ReportAction::proceed;
  }
  ReportAction directoryUnreadable(const std::string& directory, int) override {
    events.push_back("U " + directory);
    return ReportAction::proceed;
  }
  void scanFinished(std::int32_t) override {}

  std::vector<std::string> events;
  int files = 0;

 private:
  int stopAtFile_;
  bool fullText_;
};

// A name of one to six bytes with no separator in it, never "." or "..".
std::string nameFrom(FuzzedDataProvider& input, std::size_t serial) {
  std::string name = input.ConsumeRandomLengthString(6);
  std::erase_if(name, [](char c) { return c == '/' || c == '\\' || c == '\0'; });
  if (name.empty() || name == "." || name == "..") name = "n" + std::to_string(serial);
  return name;
}

class TreeBuilder {
 public:
  TreeBuilder(const std::string& root, Model& model)
      : tree_(root + "/tree/"), outside_(root + "/outside/"), model_(model) {
    fs::create_directories(outside_ + "escaped-dir");
    std::ofstream(outside_ + "escaped-file") << "escaped\n";
    ::mkfifo((outside_ + "fifo").c_str(), 0600);
    fs::create_directory(tree_);
  }

  const std::string& tree() const { return tree_; }

  void build(FuzzedDataProvider& input) {
    int operations = input.ConsumeIntegralInRange(0, kMostOperations);
    for (int operation = 0; operation < operations && input.remaining_bytes() > 0; ++operation) {
      const std::string parent = model_.directories[input.ConsumeIntegralInRange<std::size_t>(
          0, model_.directories.size() - 1)];
      std::string path = parent + nameFrom(input, model_.nodes.size());
      // The builder names entries by their whole path, which the system bounds.
      if (path.size() > kLongestPath || model_.nodes.contains(path)) continue;
      addEntry(input, path);
    }
    for (auto& [path, node] : model_.nodes) {
      std::error_code error;
      node.followed = fs::status(tree_ + path, error).type();
    }
  }

 private:
  void addEntry(FuzzedDataProvider& input, const std::string& path) {
    switch (input.ConsumeIntegralInRange(0, 4)) {
      case 0:
        addDirectory(path);
        return;
      case 1:
        std::ofstream(tree_ + path, std::ios::binary) << input.ConsumeRandomLengthString(64);
        model_.nodes[path] = {Node::Kind::file};
        return;
      case 2:
        fs::create_symlink(linkTarget(input, path), tree_ + path);
        model_.nodes[path] = {Node::Kind::link};
        return;
      case 3:
        ::mkfifo((tree_ + path).c_str(), 0600);
        model_.nodes[path] = {Node::Kind::fifo};
        return;
      default:
        addChain(path, input.ConsumeIntegralInRange(1, kLongestChain));
    }
  }

  void addDirectory(const std::string& path) {
    fs::create_directory(tree_ + path);
    model_.nodes[path] = {Node::Kind::directory};
    model_.directories.push_back(path + "/");
  }

  // A chain of directories all named alike, one inside the other.
  void addChain(const std::string& path, int length) {
    std::string name = path.substr(path.rfind('/') + 1);
    std::string link = path;
    for (int level = 0; level < length; ++level, link += "/" + name) addDirectory(link);
  }

  // Out of the tree (a directory, a file, a FIFO), into it, to its parent, to nowhere.
  std::string linkTarget(FuzzedDataProvider& input, const std::string& path) {
    std::string upToRoot;
    for (char c : path) {
      if (c == '/') upToRoot += "../";
    }
    switch (input.ConsumeIntegralInRange(0, 7)) {
      case 0:
        return outside_ + "escaped-dir";
      case 1:
        return outside_ + "escaped-file";
      case 2:
        return outside_ + "fifo";
      case 3:
        return upToRoot + "../outside";
      case 4:
        return "..";
      case 5:
        return "nowhere";
      default: {
        if (model_.nodes.empty()) return ".";
        auto target = model_.nodes.begin();
        std::advance(target, input.ConsumeIntegralInRange<std::size_t>(0, model_.nodes.size() - 1));
        return tree_ + target->first;
      }
    }
  }

  std::string tree_;
  std::string outside_;
  Model& model_;
};

// Masks of names only, or below a directory of the tree.
std::vector<std::string> masksFrom(FuzzedDataProvider& input, const Model& model) {
  std::vector<std::string> masks;
  int count = input.ConsumeIntegralInRange(1, kMostMasks);
  for (int index = 0; index < count; ++index) {
    std::string mask = input.ConsumeRandomLengthString(6);
    std::erase_if(mask, [](char c) { return c == '/' || c == '\\' || c == '\0'; });
    if (mask.empty()) mask = "*";
    if (input.ConsumeBool()) {
      mask = model.directories[input.ConsumeIntegralInRange<std::size_t>(
                 0, model.directories.size() - 1)] +
             mask;
    }
    masks.push_back(mask);
  }
  return masks;
}

// What a walk must report: the model's own walk, depth first, names in byte order.
class ModelWalk {
 public:
  ModelWalk(const Model& model, const std::string& tree, int recursionDepth)
      : model_(model), tree_(tree), recursionDepth_(recursionDepth) {}

  std::vector<std::string> walk(const std::vector<std::string>& masks) {
    walk("", masks, 1);
    return events_;
  }

 private:
  std::vector<std::string> childrenOf(const std::string& directory) const {
    std::vector<std::string> names;
    for (auto it = model_.nodes.lower_bound(directory);
         it != model_.nodes.end() && it->first.starts_with(directory); ++it) {
      std::string_view rest = std::string_view(it->first).substr(directory.size());
      if (rest.find('/') == std::string_view::npos) names.emplace_back(rest);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  void reportFiles(const std::string& directory, const std::string& shownAs,
                   std::string_view pattern) {
    for (const std::string& name : childrenOf(directory)) {
      const Node& node = model_.nodes.at(directory + name);
      if (node.followed == fs::file_type::directory) continue;
      if (!platform::matchesMask(name, pattern)) continue;
      bool opens = node.followed == fs::file_type::regular;
      events_.push_back("F " + tree_ + shownAs + name + '\0' + (opens ? "opened" : "cannot open"));
    }
  }

  void walk(const std::string& directory, const std::vector<std::string>& masks, int depth) {
    events_.push_back("D " + tree_ + directory);
    for (const std::string& mask : masks) {
      std::size_t namePart = mask.rfind('/') + 1;
      std::string below = mask.substr(0, namePart);
      // Directories in masks are real ones, so the walk reaches them exactly where they exist.
      bool exists = below.empty() || std::find(model_.directories.begin(), model_.directories.end(),
                                               directory + below) != model_.directories.end();
      if (exists) reportFiles(directory + below, directory + below, mask.substr(namePart));
    }
    if (recursionDepth_ != 0 && depth >= recursionDepth_) return;
    for (const std::string& name : childrenOf(directory)) {
      if (model_.nodes.at(directory + name).kind == Node::Kind::directory) {
        walk(directory + name + "/", masks, depth + 1);
      }
    }
  }

  const Model& model_;
  const std::string& tree_;
  int recursionDepth_;
  std::vector<std::string> events_;
};

struct Walk {
  std::vector<std::string> events;
  std::int32_t filesFound = 0;
  ScanOutcome outcome = ScanOutcome::completed;
};

Walk scan(const std::string& tree, const std::vector<std::string>& masks,
          const ScanOptions& options, int threads, RecordingReport& report) {
  static const FormatCatalogue catalogue;
  IdentifierMaker makeIdentifier = []() -> FileIdentifier {
    auto buffers = std::make_shared<ReadBuffers>(catalogue);
    return [buffers](const FoundFile& file) {
      return identifyFileIn(catalogue, *buffers, file.directory, file.name);
    };
  };
  Walk walk;
  if (threads == 1) {
    Scanner scanner(options, makeIdentifier(), report);
    walk.outcome = scanner.scanMasks(tree, masks, 1);
    walk.filesFound = scanner.filesFound();
  } else {
    Scanner scanner(options, makeIdentifier, threads, report);
    walk.outcome = scanner.scanMasks(tree, masks, 1);
    walk.filesFound = scanner.filesFound();
  }
  walk.events = report.events;
  return walk;
}

// The model's events up to the file the report stops at.
std::vector<std::string> stoppedAt(std::vector<std::string> events, int stopAtFile) {
  int files = 0;
  for (std::size_t index = 0; index < events.size(); ++index) {
    if (events[index].starts_with("F ") && files++ == stopAtFile) {
      events.resize(index);
      break;
    }
  }
  return events;
}

void check(const std::string& tree, const Model& model, const std::vector<std::string>& masks,
           const ScanOptions& options, int threads, int stopAtFile) {
  RecordingReport oneAtATime(stopAtFile, false);
  Walk single = scan(tree, masks, options, 1, oneAtATime);
  std::vector<std::string> expected = ModelWalk(model, tree, options.recursionDepth).walk(masks);
  std::vector<std::string> shown = stoppedAt(expected, stopAtFile);
  require(single.events == shown);
  bool stopped = shown.size() < expected.size();
  require(single.outcome == (stopped ? ScanOutcome::stopped : ScanOutcome::completed));
  auto files = std::count_if(shown.begin(), shown.end(),
                             [](const std::string& event) { return event.starts_with("F "); });
  require(single.filesFound == files);

  RecordingReport fullSingle(stopAtFile, true);
  RecordingReport fullPool(stopAtFile, true);
  Walk again = scan(tree, masks, options, 1, fullSingle);
  Walk pooled = scan(tree, masks, options, threads, fullPool);
  require(pooled.events == again.events);
  require(pooled.filesFound == again.filesFound && pooled.outcome == again.outcome);
}

}  // namespace
}  // namespace zeph

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zeph;
  FuzzedDataProvider input(data, size);
  ScanOptions options;
  static constexpr int kDepths[] = {0, -1, 1, 2, 3, 18, 25};
  options.recursionDepth = input.PickValueInArray(kDepths);
  int threads = input.ConsumeIntegralInRange(2, 4);
  int stopAtFile = input.ConsumeIntegralInRange(-1, 40);
  testing::TempDir root;
  Model model;
  TreeBuilder builder(root.path(), model);
  builder.build(input);
  std::vector<std::string> masks = masksFrom(input, model);
  check(builder.tree(), model, masks, options, threads, stopAtFile);
  return 0;
}
