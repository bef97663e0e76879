#include "identify/text_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "identify/text_tokens.h"
#include "support/text_model_fixtures.h"

namespace zeph {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

std::vector<std::uint32_t> featuresOf(std::string_view text) {
  std::vector<std::uint32_t> features;
  textFeatures(bytesOf(text), features);
  return features;
}

using testing::kModelCText;
using testing::kModelProseText;
using testing::kModelPythonText;
using testing::sealedTextModel;
using ModelFields = testing::TextModelFields;

Bytes sealed(Bytes body) {
  return sealedTextModel(std::move(body));
}

ModelFields threeKindModel() {
  return testing::threeKindTextModel();
}

TextModel parsed(const ModelFields& fields) {
  TextModel::Parsed result = TextModel::parse(sealed(fields.body()));
  EXPECT_EQ(result.error, TextModelError::none) << textModelErrorMessage(result.error);
  return std::move(*result.model);
}

std::optional<std::string> guessOf(const TextModel& model, std::string_view text) {
  std::optional<std::string_view> label = model.guess(bytesOf(text));
  return label ? std::optional<std::string>(*label) : std::nullopt;
}

TEST(TextModel, NamesTheKindWhoseFeaturesTheTextHolds) {
  TextModel model = parsed(threeKindModel());
  EXPECT_EQ(model.labels(), (std::vector<std::string>{"c", "prose", "python"}));
  EXPECT_EQ(guessOf(model, kModelCText), "c");
  EXPECT_EQ(guessOf(model, kModelPythonText), "python");
}

TEST(TextModel, SaysNothingForProseForUnknownTextsAndBelowTheThresholds) {
  ModelFields fields = threeKindModel();
  EXPECT_EQ(guessOf(parsed(fields), kModelProseText), std::nullopt);
  // No feature held: every kind scores 0 and none leads.
  EXPECT_EQ(guessOf(parsed(fields), "\x80\x81"), std::nullopt);
  std::string python(kModelPythonText);
  TextModelScores scores = parsed(fields).scores(bytesOf(python));
  std::int64_t lead = scores.totals[2] - std::max(scores.totals[0], scores.totals[1]);
  fields.absoluteThreshold = static_cast<std::int32_t>(lead);
  EXPECT_EQ(guessOf(parsed(fields), python), "python");
  fields.absoluteThreshold = static_cast<std::int32_t>(lead + 1);
  EXPECT_EQ(guessOf(parsed(fields), python), std::nullopt);
  // The relative threshold asks for a lead per feature held, in thousandths.
  fields.absoluteThreshold = 0;
  fields.relativeThreshold = static_cast<std::int32_t>(lead * 1000 / scores.held);
  EXPECT_EQ(guessOf(parsed(fields), python), "python");
  fields.relativeThreshold += 1;
  EXPECT_EQ(guessOf(parsed(fields), python), std::nullopt);
}

TEST(TextModel, SaysNothingOfATextTooShortToJudge) {
  TextModel model = parsed(threeKindModel());
  // The C text's first line alone speaks only for C, but holds too few features to be judged.
  std::string_view line = kModelCText.substr(0, kModelCText.find('\n') + 1);
  TextModelScores scores = model.scores(bytesOf(line));
  ASSERT_LT(scores.held, static_cast<std::size_t>(kMinTextModelHeld));
  EXPECT_GT(scores.totals[0], std::max(scores.totals[1], scores.totals[2]));
  EXPECT_EQ(guessOf(model, line), std::nullopt);
  EXPECT_GE(model.scores(bytesOf(kModelCText)).held, static_cast<std::size_t>(kMinTextModelHeld));
}

TEST(TextModel, ReadsOnlyItsHeadBytes) {
  ModelFields fields = threeKindModel();
  fields.headBytes = 10;
  std::string text = std::string(kModelCText) + std::string(kModelPythonText);
  TextModelScores cut = parsed(fields).scores(bytesOf(text));
  TextModelScores head = parsed(fields).scores(bytesOf(text.substr(0, 10)));
  EXPECT_EQ(cut.totals, head.totals);
  EXPECT_EQ(cut.held, head.held);
}

// Kinds are summed in lanes, two rows at a time up to 32 kinds and one at a time beyond: every
// kind count sums each held feature once, whether the text holds an odd or an even number of
// them, with weights at their limits.
TEST(TextModel, SumsTheWeightsOfEachFeatureHeldOnceAtAnyKindCount) {
  std::string text = std::string(kModelPythonText) + std::string(kModelPythonText);
  std::vector<std::uint32_t> features = featuresOf(text);
  for (std::size_t kinds : {2, 3, 31, 32, 33, 64}) {
    for (std::size_t skip : {1, 2, 3}) {  // which of the text's features the model leaves out
      ModelFields fields;
      fields.labels.clear();
      for (std::size_t kind = 0; kind < kinds; ++kind) {
        std::string label = "k00";  // labels in increasing order
        label[1] = static_cast<char>('0' + kind / 10);
        label[2] = static_cast<char>('0' + kind % 10);
        fields.labels.push_back(label);
      }
      std::vector<std::int64_t> expected(kinds, 0);
      std::size_t held = 0;
      for (std::size_t at = 0; at < features.size(); ++at) {
        if (at % 3 == skip % 3 && skip != 3) continue;
        std::vector<std::int16_t> row;
        for (std::size_t kind = 0; kind < kinds; ++kind) {
          std::int16_t limit = kind % 2 == 0 ? INT16_MAX : INT16_MIN;
          auto weight =
              static_cast<std::int16_t>(at % 5 == 0 ? limit : (at * 37 + kind * 11) % 201 - 100);
          row.push_back(weight);
          expected[kind] += weight;
        }
        fields.rows.emplace_back(features[at], row);
        ++held;
      }
      TextModelScores scores = parsed(fields).scores(bytesOf(text));
      EXPECT_EQ(scores.totals, expected) << kinds << " kinds, skip " << skip;
      EXPECT_EQ(scores.held, held) << kinds << " kinds, skip " << skip;
    }
  }
}

// The C text, then the Python text: read whole, Python's features outnumber C's.
std::string cThenPython() {
  return std::string(kModelCText) + std::string(kModelPythonText) + std::string(kModelPythonText);
}

TEST(TextModel, StopsAtACheckpointWhereTheBestKindLeadsEnough) {
  ModelFields fields = threeKindModel();
  std::string text = cThenPython();
  ASSERT_EQ(guessOf(parsed(fields), text), "python");
  // Up to the C text's end the text is C, by a lead of at least 20 a feature.
  std::size_t cEnd = kModelCText.size();
  TextModelScores early = parsed(fields).scores(bytesOf(text.substr(0, cEnd)));
  std::int64_t lead = early.totals[0] - std::max(early.totals[1], early.totals[2]);
  ASSERT_GE(early.held, static_cast<std::size_t>(kMinTextModelHeld));
  // The checkpoint's part ends after the first newline at or after its bytes: the C text's last.
  auto checkpointAt = static_cast<std::uint32_t>(cEnd - 3);
  fields.checkpoints = {{checkpointAt, static_cast<std::int32_t>(lead)}};
  EXPECT_EQ(guessOf(parsed(fields), text), "c");
  fields.checkpoints = {{checkpointAt, static_cast<std::int32_t>(lead + 1)}};
  EXPECT_EQ(guessOf(parsed(fields), text), "python");
  // A stop is judged by the thresholds too.
  fields.checkpoints = {{checkpointAt, static_cast<std::int32_t>(lead)}};
  fields.absoluteThreshold = static_cast<std::int32_t>(lead + 1);
  EXPECT_EQ(guessOf(parsed(fields), text), std::nullopt);
  // Scores are always of the whole head.
  EXPECT_EQ(parsed(fields).scores(bytesOf(text)).totals,
            parsed(threeKindModel()).scores(bytesOf(text)).totals);
}

TEST(TextModel, ACheckpointWithNoNewlineBeforeTheTextsEndIsPassed) {
  ModelFields fields = threeKindModel();
  std::string text = cThenPython();
  text.pop_back();  // the last line has no newline now
  std::size_t lastLine = text.rfind('\n') + 1;
  // From the last line's first byte on, no newline follows: nothing stops early.
  fields.checkpoints = {{static_cast<std::uint32_t>(lastLine + 1), 0}};
  EXPECT_EQ(guessOf(parsed(fields), text), "python");
}

TEST(TextModel, ReadsVersionOneWithoutCheckpoints) {
  ModelFields fields = threeKindModel();
  fields.version = 1;
  fields.checkpoints = {{10, 0}};  // not written in version 1
  TextModel model = parsed(fields);
  EXPECT_TRUE(model.checkpoints().empty());
  EXPECT_EQ(guessOf(model, cThenPython()), "python");
}

TEST(TextModel, RefusesDamagedFilesWithTheirReason) {
  struct Case {
    const char* name;
    std::function<Bytes()> file;
    TextModelError error;
  };
  auto with = [](std::function<void(ModelFields&)> change) {
    return [change] {
      ModelFields fields = threeKindModel();
      change(fields);
      return sealed(fields.body());
    };
  };
  const Case cases[] = {
      {"empty", [] { return Bytes{}; }, TextModelError::truncated},
      {"no magic", [] { return sealed(bytesOf("ZTKMODEX and more bytes than a header")); },
       TextModelError::notAModel},
      {"a flipped bit",
       [] {
         Bytes file = sealed(threeKindModel().body());
         file[40] ^= 1;
         return file;
       },
       TextModelError::badChecksum},
      {"cut after the magic", [] { return sealed(bytesOf("ZTKMODEL\1\0\0\0")); },
       TextModelError::truncated},
      {"version 0", with([](ModelFields& f) { f.version = 0; }), TextModelError::otherVersion},
      {"version 3", with([](ModelFields& f) { f.version = 3; }), TextModelError::otherVersion},
      {"more checkpoints than allowed",
       with([](ModelFields& f) { f.checkpointCount = kMaxTextModelCheckpoints + 1; }),
       TextModelError::badLimits},
      {"checkpoints out of order", with([](ModelFields& f) {
         f.checkpoints = {{100, 5}, {100, 5}};
       }),
       TextModelError::badLimits},
      {"a checkpoint at the head's end", with([](ModelFields& f) {
         f.checkpoints = {{f.headBytes, 5}};
       }),
       TextModelError::badLimits},
      {"no head bytes", with([](ModelFields& f) { f.headBytes = 0; }), TextModelError::badLimits},
      {"one kind", with([](ModelFields& f) {
         f.labels = {"c"};
         f.rows.clear();
       }),
       TextModelError::badLimits},
      {"a feature count past the bounds",
       with([](ModelFields& f) { f.featureCount = kMaxTextModelFeatures + 1; }),
       TextModelError::badLimits},
      {"more features claimed than held",
       with([](ModelFields& f) { f.featureCount = static_cast<std::uint32_t>(f.rows.size() + 1); }),
       TextModelError::truncated},
      {"fewer features claimed than held",
       with([](ModelFields& f) { f.featureCount = static_cast<std::uint32_t>(f.rows.size() - 1); }),
       TextModelError::trailingBytes},
      {"an upper-case label", with([](ModelFields& f) { f.labels[0] = std::string(1, 'C'); }),
       TextModelError::badLabel},
      {"an empty label", with([](ModelFields& f) { f.labels[0].clear(); }),
       TextModelError::badLabel},
      {"a label too long", with([](ModelFields& f) { f.labels[2] = std::string(33, 'p'); }),
       TextModelError::badLabel},
      {"labels out of order", with([](ModelFields& f) { std::swap(f.labels[0], f.labels[2]); }),
       TextModelError::badLabel},
      {"features out of order", with([](ModelFields& f) { std::swap(f.rows[0], f.rows[1]); }),
       TextModelError::unsortedFeatures},
      {"a feature twice", with([](ModelFields& f) { f.rows[1].first = f.rows[0].first; }),
       TextModelError::unsortedFeatures},
  };
  for (const Case& c : cases) {
    TextModel::Parsed result = TextModel::parse(c.file());
    EXPECT_FALSE(result.model.has_value()) << c.name;
    EXPECT_EQ(result.error, c.error) << c.name << ": " << textModelErrorMessage(result.error);
  }
}

TEST(TextTokens, CutsLongWordsAndSkipsNumbers) {
  EXPECT_EQ(featuresOf(std::string(24, 'w') + "x"), featuresOf(std::string(24, 'w') + "y"));
  EXPECT_NE(featuresOf(std::string(23, 'w') + "x"), featuresOf(std::string(23, 'w') + "y"));
  // A run that starts with a digit is no word: only its line's shape is left.
  EXPECT_EQ(featuresOf("123abc"), featuresOf("456def"));
  EXPECT_EQ(featuresOf("123abc").size(), 1U);
  EXPECT_TRUE(featuresOf("").empty());
}

// zlib's CRC-32 a bit at a time: the training script's hash, which the reader computes from each
// byte's share.
std::uint32_t bitwiseCrc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFFU;
  for (char byte : bytes) {
    crc ^= static_cast<std::uint8_t>(byte);
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) != 0 ? 0xEDB88320U ^ (crc >> 1) : crc >> 1;
  }
  return crc ^ 0xFFFFFFFFU;
}

TEST(TextTokens, HashesAWordAsZlibDoesAtEveryLength) {
  const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789";
  for (std::size_t length = 1; length <= 24; ++length) {
    std::string word = letters.substr(length % 7, length);
    // A word with no newline after it makes its W token and its line's L and F tokens.
    std::vector<std::uint32_t> features = featuresOf(word);
    std::uint32_t expected = bitwiseCrc32("W" + word);
    EXPECT_TRUE(std::binary_search(features.begin(), features.end(), expected)) << word;
    EXPECT_TRUE(std::binary_search(features.begin(), features.end(), bitwiseCrc32("F" + word)))
        << word;
  }
}

// Words are hashed without a loop over their bytes when eight can be read, and texts are read in
// blocks of 64 bytes: a word's features must not depend on where it sits or what follows it.
TEST(TextTokens, AWordsFeaturesDoNotDependOnWhereItSits) {
  const std::string letters = "Zy_xwvutsrqponmlkjihgfedcba9876543210";
  for (std::size_t length : {1U, 2U, 5U, 7U, 8U, 9U, 15U, 16U, 17U, 23U, 24U, 25U, 30U}) {
    std::string word = letters.substr(0, length);
    // Built by appending, past GCC 12's false -Wrestrict alarm on "W" + word.
    std::string tagged(1, 'W');
    tagged.append(word, 0, 24);
    std::uint32_t w = bitwiseCrc32(tagged);
    tagged[0] = 'F';
    std::uint32_t f = bitwiseCrc32(tagged);
    for (std::size_t before = 0; before < 140; before += 3) {
      for (std::string_view after : {"", "\n", " x", "(y)\n and more words after it"}) {
        std::string text = std::string(before, ' ') + word + std::string(after);
        std::vector<std::uint32_t> features = featuresOf(text);
        bool found = std::binary_search(features.begin(), features.end(), w) &&
                     std::binary_search(features.begin(), features.end(), f);
        EXPECT_TRUE(found) << length << " bytes after " << before << " blanks, then '" << after
                           << "'";
      }
    }
  }
}

TEST(TextTokens, ATextCutAfterANewlineHasItsPartsFeatures) {
  std::string first = "int main(void) {\n  return 0;\n}\n# a comment, then a longer line\n";
  std::string second = "def f(x):\n\treturn [x, x + 1]  # done\nlast line";
  while (first.size() < 150) first += "padding_words and (punctuation);\n";
  std::vector<std::uint32_t> parts = featuresOf(first);
  std::vector<std::uint32_t> rest = featuresOf(second);
  parts.insert(parts.end(), rest.begin(), rest.end());
  std::sort(parts.begin(), parts.end());
  parts.erase(std::unique(parts.begin(), parts.end()), parts.end());
  EXPECT_EQ(featuresOf(first + second), parts);
}

TEST(TextTokens, GivesEachFeatureOnceInIncreasingOrder) {
  std::vector<std::uint32_t> features = featuresOf("a a a\n(a) (a)\n(a) (a)\n");
  EXPECT_TRUE(std::is_sorted(features.begin(), features.end()));
  EXPECT_EQ(std::adjacent_find(features.begin(), features.end()), features.end());
}

}  // namespace
}  // namespace zeph
