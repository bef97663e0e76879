// Builds a small tree the input describes (directories, chains of directories deeper than the
// levels the walk keeps open, files, FIFOs, symbolic links into the tree, out of it, to a FIFO
// and to nowhere) in a temporary directory beside a directory outside it, walks it with the scanner
// for fuzzed masks, recursion depth and stopping point, once one file at a time and once on a pool,
// and checks: both report exactly the same events; those are the events a plain model of the walk
// expects (so no path outside the tree is ever reported, no link is followed down, every file
// that is no regular file "can not be opened", and every regular file opens); the files found
// are the files reported. Some regular files trade places with a link to a FIFO just while they
// are identified (renameat2 with RENAME_EXCHANGE, and back): they "can not be opened", and the
// FIFO, whose writer waits in its open for a reader, must never be opened at all. Everything is
// removed again.
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <thread>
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
  // A regular file that is a link to the watched FIFO while it is identified.
  bool swapped = false;
};

// The tree as built: entries by path relative to its root, directories ending in "/".
struct Model {
  std::map<std::string, Node> nodes;
  std::vector<std::string> directories{""};
  // The swapped files by the path the walk reports, with the link they trade places with.
  std::map<std::string, std::string> swapPartners;
};

// A FIFO outside every tree, for the whole run, whose writer waits in its open: the open returns
// only when something opens the FIFO for reading, which nothing may do.
class FifoWatch {
 public:
  FifoWatch() : fifo_(directory_.pathOf("watched-fifo")) {
    require(::mkfifo(fifo_.c_str(), 0600) == 0);
    std::thread([this] {
      for (;;) {
        int descriptor = ::open(fifo_.c_str(), O_WRONLY | O_CLOEXEC);
        if (descriptor >= 0) ::close(descriptor);
        ++opened_;
      }
    }).detach();
  }

  const std::string& fifo() const { return fifo_; }
  int opened() const { return opened_.load(); }

 private:
  testing::TempDir directory_;
  std::string fifo_;
  std::atomic<int> opened_{0};
};

// Removed at the end of the run; its writer still waits then, on a FIFO nothing can reach.
FifoWatch& fifoWatch() {
  static FifoWatch watch;
  return watch;
}

// What the report was told, and where it stops the walk.
class RecordingReport final : public ScanReport {
 public:
  RecordingReport(int stopAtFile, bool fullText) : stopAtFile_(stopAtFile), fullText_(fullText) {}

  ReportAction directoryStarted(const std::string& prefix) override {
    events.push_back("D " + prefix);
    return ReportAction::proceed;
  }
  ReportAction fileIdentified(const FoundFile& file) override {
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
    switch (input.ConsumeIntegralInRange(0, 5)) {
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
      case 4:
        addSwapped(path);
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

  void addSwapped(const std::string& path) {
    std::ofstream(tree_ + path) << "swapped\n";
    std::string partner = outside_ + "swap-" + std::to_string(model_.swapPartners.size());
    fs::create_symlink(fifoWatch().fifo(), partner);
    model_.nodes[path] = {Node::Kind::file, fs::file_type::none, true};
    model_.swapPartners[tree_ + path] = partner;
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
        return fifoWatch().fifo();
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
        // The walk lists a link's directory while the pool may hold a file swapped: a link that
        // led to one, even through another link, would be seen either way.
        const Node& node = target->second;
        if (node.swapped || node.kind == Node::Kind::link) return "nowhere";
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
      bool opens = node.followed == fs::file_type::regular && !node.swapped;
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

const FormatCatalogue& noFormats() {
  static const FormatCatalogue catalogue;
  return catalogue;
}

const CatalogueIndex& noFormatsIndex() {
  static const CatalogueIndex index(noFormats());
  return index;
}

bool exchange(const std::string& first, const std::string& second) {
  return ::renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE) == 0;
}

// Identifies the file; a swapped one while it is a link to the FIFO. A swap excludes every other
// identification, so that none sees a file swapped that is not its own.
IdentifyResult identifyFound(const platform::DirectoryHandle& directory, const FoundFile& file,
                             IdentifyBuffers& buffers, const Model& model) {
  static std::shared_mutex swapping;
  const CatalogueIndex& index = noFormatsIndex();
  auto partner = model.swapPartners.find(file.path);
  if (partner == model.swapPartners.end()) {
    std::shared_lock<std::shared_mutex> lock(swapping);
    return identifyFileIn(index, buffers, directory, file.name);
  }
  std::lock_guard<std::shared_mutex> lock(swapping);
  require(exchange(file.path, partner->second));
  IdentifyResult result = identifyFileIn(index, buffers, directory, file.name);
  require(exchange(file.path, partner->second));
  return result;
}

Walk scan(const std::string& tree, const Model& model, const std::vector<std::string>& masks,
          const ScanOptions& options, int threads, RecordingReport& report) {
  IdentifyFunctionMaker makeIdentify = [&model]() -> IdentifyFoundFile {
    auto buffers = std::make_shared<IdentifyBuffers>(noFormats());
    return [buffers, &model](const platform::DirectoryHandle& directory, const FoundFile& file) {
      return identifyFound(directory, file, *buffers, model);
    };
  };
  Walk walk;
  if (threads == 1) {
    Scanner scanner(options, makeIdentify(), report);
    walk.outcome = scanner.scanMasks(tree, masks, 1);
    walk.filesFound = scanner.filesFound();
  } else {
    Scanner scanner(options, makeIdentify, threads, report);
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
  Walk single = scan(tree, model, masks, options, 1, oneAtATime);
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
  Walk again = scan(tree, model, masks, options, 1, fullSingle);
  Walk pooled = scan(tree, model, masks, options, threads, fullPool);
  require(pooled.events == again.events);
  require(pooled.filesFound == again.filesFound && pooled.outcome == again.outcome);
  require(fifoWatch().opened() == 0);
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
