#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "identify/text_kind_guesser.h"

namespace zeph {

// The text-kind model file (text-kinds.model, beside the pattern files), written by
// scripts/train-text-kinds. Little-endian:
//   8 bytes   "ZTKMODEL"
//   u32       version, kTextModelVersion
//   u32       head bytes: how much of a text the model reads (1 to kMaxTextModelHead)
//   u32       kind count K (2 to kMaxTextModelKinds)
//   u32       feature count F (at most kMaxTextModelFeatures)
//   i32       absolute threshold, i32 relative threshold (per mille of the features held)
//   version 2 only:
//   u32       checkpoint count C (at most kMaxTextModelCheckpoints)
//   C times   u32 bytes, i32 lead: the bytes strictly increasing, each below the head bytes
//   K times   u8 label length (1 to kMaxTextModelLabel), then the label: a-z, 0-9 and '-',
//             the labels in strictly increasing order
//   F times   u32 feature (strictly increasing), then K times i16, its weight for each kind
//   u32       CRC-32C of every byte before it
// Nothing may follow. The kind labelled kTextModelNegative is prose: when it scores best, the
// model says nothing. A checkpoint lets the model stop early: once the lines up to the first
// newline at or after its bytes are read, a best kind that leads the second by its lead is the
// answer, judged by the thresholds as if the text ended there. Most texts say what they are in
// their first lines, and a text's cost is in reading its tokens.
inline constexpr std::string_view kTextModelMagic = "ZTKMODEL";
inline constexpr std::uint32_t kTextModelVersion = 2;
// Version 1 has no checkpoints; models of it are read still.
inline constexpr std::uint32_t kTextModelOldestVersion = 1;
inline constexpr std::uint32_t kMaxTextModelCheckpoints = 16;
// Identification reads 4 KiB of a text; the bound keeps a kind's sum within 32 bits.
inline constexpr std::uint32_t kMaxTextModelHead = 1U << 14;
inline constexpr std::uint32_t kMaxTextModelKinds = 64;
// A text that holds fewer of a model's features is too short to judge: the model says nothing of
// it, as the training script's MIN_HELD.
inline constexpr std::int64_t kMinTextModelHeld = 16;
inline constexpr std::uint32_t kMaxTextModelFeatures = 1U << 20;
inline constexpr std::size_t kMaxTextModelLabel = 32;
inline constexpr std::string_view kTextModelNegative = "prose";
inline constexpr char kTextModelFileName[] = "text-kinds.model";

// Why a model file was refused.
enum class TextModelError {
  none,
  truncated,     // shorter than its counts say
  notAModel,     // no magic
  otherVersion,  // a version this reader does not know
  badChecksum,   // damaged
  badLimits,     // a count, the head size or a checkpoint out of bounds
  badLabel,      // a label empty, too long, of other bytes, or out of order
  unsortedFeatures,
  trailingBytes,
};

// The message for `error`, for "text-kind model PATH: MESSAGE".
std::string_view textModelErrorMessage(TextModelError error);

// A kind's scores for one text: one per label, in the labels' order, and how many of the text's
// features the model holds.
struct TextModelScores {
  std::vector<std::int64_t> totals;
  std::size_t held = 0;
};

// A linear model over the features of identify/text_tokens.h: a kind's score is the sum of
// its weights for the distinct features of the text's first head bytes. Read-only once parsed.
class TextModel final : public TextKindGuesser {
 public:
  struct Parsed;

  // The model in `bytes`, or why they hold none; every count is checked before anything is
  // allocated for it.
  static Parsed parse(std::span<const std::uint8_t> bytes);

  // The best kind's label when it is not prose and leads the second by both thresholds.
  std::optional<std::string_view> guess(std::span<const std::uint8_t> text) const override;
  TextModelScores scores(std::span<const std::uint8_t> text) const;

  const std::vector<std::string>& labels() const { return labels_; }
  std::size_t headBytes() const { return headBytes_; }

  // Where the model may stop early, and the lead it needs there.
  struct Checkpoint {
    std::uint32_t bytes = 0;
    std::int32_t lead = 0;
  };
  const std::vector<Checkpoint>& checkpoints() const { return checkpoints_; }

 private:
  TextModel() = default;
  // Reads the features, checking their order, and gives the table of rows they head.
  bool readFeatures(class ByteReader& in, std::uint32_t featureCount,
                    std::span<const std::uint8_t>& table);
  // The row of each feature, by its index: the P and L tokens' first, whose rows by code it
  // sets too.
  std::vector<std::uint32_t> placeRows();
  void buildLookup(const std::vector<std::uint32_t>& rows);
  void decodeWeights(std::span<const std::uint8_t> table, const std::vector<std::uint32_t>& rows);
  // The row of `feature`, 0 when the model does not hold it.
  std::uint32_t rowOf(std::uint32_t feature) const;
  // A text's sums and held features, as its tokens come.
  struct Scorer;
  // Reads the text's tokens (up to the head) into `scorer`; with `mayStop`, only up to the
  // first checkpoint whose lead the best kind has.
  void score(std::span<const std::uint8_t> text, Scorer& scorer, bool mayStop) const;
  // The best kind (the first of equal scores, as in the training script) and its lead over the
  // second.
  std::pair<std::size_t, std::int64_t> bestAndLead(const Scorer& scorer) const;
  // The best kind's label when it is not prose and leads by the thresholds.
  std::optional<std::string_view> decide(const Scorer& scorer) const;

  std::size_t headBytes_ = 0;
  std::int32_t absoluteThreshold_ = 0;
  std::int32_t relativeThreshold_ = 0;
  std::vector<Checkpoint> checkpoints_;
  std::vector<std::string> labels_;
  std::optional<std::size_t> negative_;
  std::vector<std::uint32_t> features_;
  // A row holds the kinds' weights and zeros up to stride_, a multiple of kWeightLanes: whole
  // cache lines, so that adding a row reads only the lines it needs.
  static constexpr std::size_t kWeightLanes = 32;
  struct alignas(64) WeightLine {
    std::array<std::int16_t, kWeightLanes> weights{};
  };
  std::size_t stride_ = 0;
  // Rows of stride_: row 0 zeros, then one a feature, the P and L tokens' first.
  std::vector<WeightLine> weightLines_;
  const std::int16_t* row(std::size_t index) const {
    return weightLines_[index * (stride_ / kWeightLanes)].weights.data();
  }
  // An open-addressing table of the features in buckets of kBucketSlots: a feature and its row
  // (0 for an empty slot) at each slot, twice as many slots as features. A bucket is aligned to
  // its size, so that no bucket spans two cache lines.
  static constexpr std::size_t kBucketSlots = 4;
  struct alignas(32) Bucket {
    std::array<std::uint32_t, kBucketSlots> features{};
    std::array<std::uint32_t, kBucketSlots> rows{};
  };
  std::vector<Bucket> buckets_;
  std::uint32_t bucketMask_ = 0;
  // The row (0 for none) of each P and L token, by its code (identify/text_tokens.h): these
  // tokens are looked up, not hashed.
  std::vector<std::uint32_t> pairRows_;
  std::vector<std::uint32_t> shapeRows_;
};

struct TextModel::Parsed {
  std::optional<TextModel> model;
  TextModelError error = TextModelError::none;
};

}  // namespace zeph
