// The shipped text-kind model: it loads, its labels are the ones the shipped formats may be tied
// to, and it scores texts exactly as the training script that wrote it does
// (tests/data/text_model_scores.tsv, written by scripts/train-text-kinds with the model).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "identify/text_model.h"

namespace zeph {
namespace {

// Reads the whole file as raw bytes, with no newline translation; a file that cannot be opened
// yields an empty vector.
std::vector<std::uint8_t> readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
}

TextModel shippedModel() {
  TextModel::Parsed parsed = TextModel::parse(readAll(ZEPH_SOURCE_DIR "/data/text-kinds.model"));
  // A parse error is reported here with its message, but the test still goes on to take the model.
  EXPECT_EQ(parsed.error, TextModelError::none) << textModelErrorMessage(parsed.error);
  return std::move(*parsed.model);
}

std::vector<std::uint8_t> fromHex(const std::string& hex) {
  std::vector<std::uint8_t> bytes;
  // Each pair of hex digits becomes one byte, so "4142" gives {0x41, 0x42}; a lone trailing digit
  // on an odd-length string is dropped.
  for (std::size_t at = 0; at + 1 < hex.size(); at += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(at, 2), nullptr, 16)));
  }
  return bytes;
}

TEST(ShippedTextModel, LabelsAreTheSharedVocabularyAndProse) {
  const std::set<std::string> vocabulary{
      "python", "c",    "cpp",   "c-header", "java",     "csharp",   "javascript", "typescript",
      "go",     "rust", "ruby",  "perl",     "php",      "lua",      "shell",      "powershell",
      "batch",  "sql",  "html",  "css",      "markdown", "rst",      "yaml",       "toml",
      "ini",    "json", "jsonl", "csv",      "tsv",      "makefile", "cmake",      "dockerfile",
      "asm",    "tex",  "troff", "diff",     "prose"};
  TextModel model = shippedModel();
  // Every label the model carries must be in the shared vocabulary, and the failure message names
  // the stray label.
  for (const std::string& label : model.labels()) EXPECT_TRUE(vocabulary.count(label)) << label;
  // The model must also be able to say "prose", besides the format labels.
  EXPECT_TRUE(std::count(model.labels().begin(), model.labels().end(), "prose"));
}

TEST(ShippedTextModel, ScoresAsTheTrainingScriptDoes) {
  TextModel model = shippedModel();
  std::ifstream golden(ZEPH_SOURCE_DIR "/tests/data/text_model_scores.tsv");
  ASSERT_TRUE(golden) << "no golden scores";
  std::string line;
  int texts = 0;
  while (std::getline(golden, line)) {
    // The header line lists the labels in order, separated by whitespace, and must match the
    // model's label order exactly, since the totals columns follow that order.
    if (line.starts_with("# labels: ")) {
      std::istringstream labels(line.substr(10));
      std::vector<std::string> named{std::istream_iterator<std::string>(labels), {}};
      EXPECT_EQ(named, model.labels());
    }
    // Runs after the header check, so the labels line is skipped as data like any other comment
    // line.
    if (line.starts_with('#')) continue;
    std::istringstream fields(line);
    std::string hex, guess;
    std::size_t held = 0;
    // Each row holds the text in hex, a tab, the expected guess, a tab, then the held count
    // followed by one total per label.
    std::getline(fields, hex, '\t');
    std::getline(fields, guess, '\t');
    fields >> held;
    std::vector<std::int64_t> totals{std::istream_iterator<std::int64_t>(fields), {}};
    std::vector<std::uint8_t> text = fromHex(hex);
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    TextModelScores scores = model.scores(text);
    EXPECT_EQ(scores.held, held);
    EXPECT_EQ(scores.totals, totals);
    std::optional<std::string_view> said = model.guess(text);
    // A row writes "-" where the model makes no guess.
    EXPECT_EQ(said ? std::string(*said) : "-", guess);
    ++texts;
  }
  // Requiring at least eight rows catches an empty or truncated golden file, which would otherwise
  // pass with no checks.
  EXPECT_GE(texts, 8);
}

}  // namespace
}  // namespace zeph
