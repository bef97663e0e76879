#include "identify/text_model.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "formats/byte_io.h"
#include "formats/crc32c.h"
#include "identify/text_tokens.h"

namespace zeph {

namespace {

constexpr std::size_t kChecksumSize = 4;

bool labelByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

bool soundLabel(const std::string& label, const std::vector<std::string>& before) {
  if (label.empty() || !std::all_of(label.begin(), label.end(), labelByte)) return false;
  return before.empty() || before.back() < label;
}

struct Header {
  std::uint32_t version = 0;
  std::uint32_t headBytes = 0;
  std::uint32_t kindCount = 0;
  std::uint32_t featureCount = 0;
  std::int32_t absoluteThreshold = 0;
  std::int32_t relativeThreshold = 0;
};

Header readHeader(ByteReader& in) {
  Header header;
  header.version = in.u32();
  header.headBytes = in.u32();
  header.kindCount = in.u32();
  header.featureCount = in.u32();
  header.absoluteThreshold = in.i32();
  header.relativeThreshold = in.i32();
  return header;
}

TextModelError checkHeader(const Header& header) {
  if (header.version < kTextModelOldestVersion || header.version > kTextModelVersion) {
    return TextModelError::otherVersion;
  }
  bool inBounds = header.headBytes >= 1 && header.headBytes <= kMaxTextModelHead &&
                  header.kindCount >= 2 && header.kindCount <= kMaxTextModelKinds &&
                  header.featureCount <= kMaxTextModelFeatures;
  return inBounds ? TextModelError::none : TextModelError::badLimits;
}

// The checksum comes first: a damaged file is told as such, whatever field the damage hit.
TextModelError checkFrame(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kTextModelMagic.size() + kChecksumSize) return TextModelError::truncated;
  if (!std::equal(kTextModelMagic.begin(), kTextModelMagic.end(), bytes.begin())) {
    return TextModelError::notAModel;
  }
  std::span<const std::uint8_t> body = bytes.first(bytes.size() - kChecksumSize);
  if (crc32c(body) != loadU32(bytes.data() + body.size())) return TextModelError::badChecksum;
  return TextModelError::none;
}

// Version 2's checkpoints, after the thresholds; none in version 1.
TextModelError readCheckpoints(ByteReader& in, const Header& header,
                               std::vector<TextModel::Checkpoint>& out) {
  if (header.version < 2) return TextModelError::none;
  std::uint32_t count = in.u32();
  if (!in.ok()) return TextModelError::truncated;
  if (count > kMaxTextModelCheckpoints) return TextModelError::badLimits;
  for (std::uint32_t at = 0; at < count; ++at) {
    TextModel::Checkpoint checkpoint{in.u32(), in.i32()};
    if (!in.ok()) return TextModelError::truncated;
    bool increasing = out.empty() || checkpoint.bytes > out.back().bytes;
    if (!increasing || checkpoint.bytes >= header.headBytes) return TextModelError::badLimits;
    out.push_back(checkpoint);
  }
  return TextModelError::none;
}

}  // namespace

std::string_view textModelErrorMessage(TextModelError error) {
  switch (error) {
    case TextModelError::none:
      return "no error";
    case TextModelError::truncated:
      return "the file is cut short";
    case TextModelError::notAModel:
      return "not a text-kind model";
    case TextModelError::otherVersion:
      return "a model version this program does not read";
    case TextModelError::badChecksum:
      return "the file is damaged (its checksum does not match)";
    case TextModelError::badLimits:
      return "a count or size is out of bounds";
    case TextModelError::badLabel:
      return "a kind's label is malformed or out of order";
    case TextModelError::unsortedFeatures:
      return "the features are out of order";
    case TextModelError::trailingBytes:
      return "bytes follow the model";
  }
  return "unknown error";
}

TextModel::Parsed TextModel::parse(std::span<const std::uint8_t> bytes) {
  if (TextModelError error = checkFrame(bytes); error != TextModelError::none) {
    return {std::nullopt, error};
  }
  ByteReader in(
      bytes.subspan(kTextModelMagic.size(), bytes.size() - kTextModelMagic.size() - kChecksumSize));
  Header header = readHeader(in);
  if (!in.ok()) return {std::nullopt, TextModelError::truncated};
  if (TextModelError error = checkHeader(header); error != TextModelError::none) {
    return {std::nullopt, error};
  }
  TextModel model;
  model.headBytes_ = header.headBytes;
  model.absoluteThreshold_ = header.absoluteThreshold;
  model.relativeThreshold_ = header.relativeThreshold;
  if (TextModelError error = readCheckpoints(in, header, model.checkpoints_);
      error != TextModelError::none) {
    return {std::nullopt, error};
  }
  for (std::uint32_t kind = 0; kind < header.kindCount; ++kind) {
    std::string label;
    std::size_t length = in.u8();
    in.text(label, length);
    if (!in.ok()) return {std::nullopt, TextModelError::truncated};
    if (length > kMaxTextModelLabel || !soundLabel(label, model.labels_)) {
      return {std::nullopt, TextModelError::badLabel};
    }
    if (label == kTextModelNegative) model.negative_ = model.labels_.size();
    model.labels_.push_back(std::move(label));
  }
  std::size_t rowSize = 4 + 2 * std::size_t{header.kindCount};
  if (in.remaining() / rowSize < header.featureCount)
    return {std::nullopt, TextModelError::truncated};
  std::span<const std::uint8_t> table;
  if (!model.readFeatures(in, header.featureCount, table)) {
    return {std::nullopt, TextModelError::unsortedFeatures};
  }
  std::vector<std::uint32_t> rows = model.placeRows();
  model.buildLookup(rows);
  model.decodeWeights(table, rows);
  if (in.remaining() != 0) return {std::nullopt, TextModelError::trailingBytes};
  return {std::move(model), TextModelError::none};
}

// The caller has made sure the rows are there. The features are read from one view, not a reader
// call each: the table holds most of the model's bytes, and every run loads it.
bool TextModel::readFeatures(ByteReader& in, std::uint32_t featureCount,
                             std::span<const std::uint8_t>& table) {
  std::size_t rowSize = 4 + 2 * labels_.size();
  table = in.view(std::size_t{featureCount} * rowSize);
  if (!in.ok()) return false;
  features_.reserve(featureCount);
  for (std::size_t index = 0; index < featureCount; ++index) {
    std::uint32_t feature =
        loadField<std::uint32_t>(table.data() + index * rowSize, ByteOrder::little);
    if (!features_.empty() && feature <= features_.back()) return false;
    features_.push_back(feature);
  }
  return true;
}

void TextModel::buildLookup(const std::vector<std::uint32_t>& rows) {
  std::size_t bucketCount = 1;
  while (bucketCount * kBucketSlots < 2 * features_.size()) bucketCount *= 2;
  bucketMask_ = static_cast<std::uint32_t>(bucketCount - 1);
  buckets_.assign(bucketCount, Bucket{});
  for (std::size_t index = 0; index < features_.size(); ++index) {
    // CRC values are spread evenly already: their low bits are the bucket. A full bucket sends
    // a feature on to the next.
    std::uint32_t bucket = features_[index] & bucketMask_;
    while (buckets_[bucket].rows[kBucketSlots - 1] != 0) bucket = (bucket + 1) & bucketMask_;
    Bucket& found = buckets_[bucket];
    std::size_t slot = 0;
    while (found.rows[slot] != 0) ++slot;
    found.features[slot] = features_[index];
    found.rows[slot] = rows[index];
  }
}

// A bucket's slots are compared all at once, not one after the other: whether a token's feature
// is held is no pattern a branch predictor finds, and most buckets are not full.
std::uint32_t TextModel::rowOf(std::uint32_t feature) const {
  for (std::uint32_t bucket = feature & bucketMask_;; bucket = (bucket + 1) & bucketMask_) {
    const Bucket& at = buckets_[bucket];
    std::uint32_t row = 0;
    for (std::size_t slot = 0; slot < kBucketSlots; ++slot) {
      std::uint32_t match = 0U - static_cast<std::uint32_t>(at.features[slot] == feature);
      row |= at.rows[slot] & match;
    }
    // One test, not two: whether a feature is held is as unforeseeable as the slots' compare.
    std::uint32_t done = row | static_cast<std::uint32_t>(at.rows[kBucketSlots - 1] == 0);
    if (done != 0) return row;
  }
}

// Every text adds some of the P and L tokens' rows, which are few: they are numbered first and
// lie together, where the nearest caches keep them, rather than spread among the words' rows.
std::vector<std::uint32_t> TextModel::placeRows() {
  std::vector<std::uint32_t> rows(features_.size(), 0);
  std::uint32_t next = 1;
  // The row of a P or L token's feature, numbered when first asked for; 0 when not held.
  auto place = [&](std::uint32_t feature) -> std::uint32_t {
    auto found = std::lower_bound(features_.begin(), features_.end(), feature);
    if (found == features_.end() || *found != feature) return 0;
    std::uint32_t& row = rows[static_cast<std::size_t>(found - features_.begin())];
    if (row == 0) row = next++;
    return row;
  };
  pairRows_.resize(kShownByteCount * kShownByteCount);
  for (std::size_t code = 0; code < pairRows_.size(); ++code) {
    pairRows_[code] = place(pairFeature(static_cast<std::uint16_t>(code)));
  }
  shapeRows_.resize(kIndentCount * kShownByteCount * kShownByteCount);
  for (std::size_t code = 0; code < shapeRows_.size(); ++code) {
    shapeRows_[code] = place(shapeFeature(static_cast<std::uint16_t>(code)));
  }
  for (std::uint32_t& row : rows) {
    if (row == 0) row = next++;
  }
  return rows;
}

void TextModel::decodeWeights(std::span<const std::uint8_t> table,
                              const std::vector<std::uint32_t>& rows) {
  std::size_t kinds = labels_.size();
  std::size_t rowSize = 4 + 2 * kinds;
  stride_ = (kinds + kWeightLanes - 1) / kWeightLanes * kWeightLanes;
  // Row 0 is the row of zeros that a token the model does not hold adds.
  weightLines_.assign((rows.size() + 1) * (stride_ / kWeightLanes), WeightLine{});
  for (std::size_t index = 0; index < rows.size(); ++index) {
    const std::uint8_t* at = table.data() + index * rowSize + 4;
    std::int16_t* weights = weightLines_[rows[index] * (stride_ / kWeightLanes)].weights.data();
    // The file's weights are little-endian 16-bit two's complement, as the row's are here.
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(weights, at, 2 * kinds);
    } else {
      for (std::size_t kind = 0; kind < kinds; ++kind) {
        weights[kind] =
            static_cast<std::int16_t>(loadField<std::uint16_t>(at + 2 * kind, ByteOrder::little));
      }
    }
  }
}

// Adds a text's held features' weights, each feature once. A token's row is taken when its
// stamp is not this text's, without a branch: the row is written at the end of the rows to add,
// which then grow by one only for a fresh row. Sums in 32 bits: a head of at most
// kMaxTextModelHead bytes makes fewer than 2^15 tokens (at most three for every two bytes), each
// weighing at most 2^15 in absolute value.
struct TextModel::Scorer {
  const TextModel& model;
  std::uint32_t call;
  std::vector<std::uint32_t>& stamps;
  std::array<std::int32_t, kMaxTextModelKinds> sums{};
  std::size_t held = 0;

  void addTokens(const TextTokens& tokens) {
    thread_local std::vector<std::uint32_t> fresh;
    fresh.resize(tokens.words.size() + tokens.pairs.size() + tokens.shapes.size() + 1);
    // Row 0, the zeros of a feature not held, is never fresh.
    stamps[0] = call;
    std::size_t count = 0;
    // The tables are larger than the nearest caches and a text's lookups do not depend on each
    // other: the buckets of its words and the rows it adds are asked for ahead of their use.
    for (std::uint32_t feature : tokens.words) {
      __builtin_prefetch(&model.buckets_[feature & model.bucketMask_]);
    }
    auto take = [&](std::uint32_t row) {
      __builtin_prefetch(model.row(row));
      fresh[count] = row;
      count += stamps[row] != call ? 1 : 0;
      stamps[row] = call;
    };
    for (std::uint32_t feature : tokens.words) take(model.rowOf(feature));
    for (std::uint16_t code : tokens.pairs) take(model.pairRows_[code]);
    for (std::uint16_t code : tokens.shapes) take(model.shapeRows_[code]);
    held += count;
    add(std::span(fresh).first(count));
  }
  void add(std::span<const std::uint32_t> rows) {
#if defined(__SSE2__)
    // Up to 32 kinds, the common case, rows are added two at a time in registers.
    if (model.stride_ == kWeightLanes) {
      addPairs(rows);
      return;
    }
#endif
    for (std::uint32_t index : rows) {
      const std::int16_t* weights = model.row(index);
      for (std::size_t at = 0; at < model.stride_; ++at) sums[at] += weights[at];
    }
  }
#if defined(__SSE2__)
  // Two rows' weights interleaved and multiplied by ones and added in pairs: their sums in 32
  // bits, in one step where each row would take a widening of its own. An odd row out is paired
  // with row 0, of zeros.
  void addPairs(std::span<const std::uint32_t> rows) {
    constexpr std::size_t kVectors = kWeightLanes / 4;  // of four 32-bit sums
    __m128i total[kVectors];  // not std::array, which would drop the vector type's attributes
    for (std::size_t at = 0; at < kVectors; ++at) {
      total[at] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums.data() + 4 * at));
    }
    const __m128i ones = _mm_set1_epi16(1);
    for (std::size_t at = 0; at < rows.size(); at += 2) {
      const auto* first = reinterpret_cast<const __m128i*>(model.row(rows[at]));
      const auto* second =
          reinterpret_cast<const __m128i*>(model.row(at + 1 < rows.size() ? rows[at + 1] : 0));
      for (std::size_t part = 0; part < kVectors / 2; ++part) {
        __m128i a = _mm_load_si128(first + part);
        __m128i b = _mm_load_si128(second + part);
        total[2 * part] =
            _mm_add_epi32(total[2 * part], _mm_madd_epi16(_mm_unpacklo_epi16(a, b), ones));
        total[2 * part + 1] =
            _mm_add_epi32(total[2 * part + 1], _mm_madd_epi16(_mm_unpackhi_epi16(a, b), ones));
      }
    }
    for (std::size_t at = 0; at < kVectors; ++at) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(sums.data() + 4 * at), total[at]);
    }
  }
#endif
};

namespace {

// A thread's stamp per row, which tells a row already added for this text (the text's number,
// `call`) from one added before.
struct RowStamps {
  std::vector<std::uint32_t> rows;
  std::uint32_t call = 0;
};

// The thread's stamps, numbered for a new text of a model with `rows` rows.
RowStamps& freshStamps(std::size_t rows) {
  thread_local RowStamps stamps;
  if (++stamps.call == 0 || stamps.rows.size() < rows) {
    stamps.rows.assign(std::max(stamps.rows.size(), rows), 0);
    stamps.call = 1;
  }
  return stamps;
}

// Where the text's part up to a checkpoint ends: after the first newline at or after its bytes,
// so that no token is cut; none when that is the text's end or beyond.
std::optional<std::size_t> checkpointEnd(std::span<const std::uint8_t> text, std::size_t bytes) {
  if (bytes == 0 || bytes > text.size()) return std::nullopt;
  const void* found = std::memchr(text.data() + bytes - 1, '\n', text.size() - bytes + 1);
  if (found == nullptr) return std::nullopt;
  std::size_t end = static_cast<const std::uint8_t*>(found) - text.data() + 1;
  return end < text.size() ? std::optional(end) : std::nullopt;
}

}  // namespace

void TextModel::score(std::span<const std::uint8_t> text, Scorer& scorer, bool mayStop) const {
  thread_local TextTokens tokens;
  auto readPart = [&](std::span<const std::uint8_t> part) {
    tokens.clear();
    readTextTokens(part, tokens);
    scorer.addTokens(tokens);
  };
  text = text.first(std::min(text.size(), headBytes_));
  std::size_t done = 0;
  std::span<const Checkpoint> stops =
      mayStop ? std::span(checkpoints_) : std::span<const Checkpoint>();
  for (const Checkpoint& checkpoint : stops) {
    std::optional<std::size_t> end = checkpointEnd(text, checkpoint.bytes);
    if (!end) break;
    readPart(text.subspan(done, *end - done));
    done = *end;
    auto held = static_cast<std::int64_t>(scorer.held);
    if (held >= kMinTextModelHeld && bestAndLead(scorer).second >= checkpoint.lead) return;
  }
  readPart(text.subspan(done));
}

// One pass of selections, which compile to conditional moves: which kind leads is no pattern a
// branch predictor finds, and a checkpoint asks at every stop.
std::pair<std::size_t, std::int64_t> TextModel::bestAndLead(const Scorer& scorer) const {
  std::size_t best = 0;
  std::int32_t top = scorer.sums[0];
  std::int32_t next = std::numeric_limits<std::int32_t>::min();
  for (std::size_t kind = 1; kind < labels_.size(); ++kind) {
    std::int32_t sum = scorer.sums[kind];
    bool above = sum > top;  // the first of equal sums stays the best
    next = above ? top : std::max(next, sum);
    best = above ? kind : best;
    top = above ? sum : top;
  }
  return {best, std::int64_t{top} - next};
}

std::optional<std::string_view> TextModel::decide(const Scorer& scorer) const {
  auto [best, lead] = bestAndLead(scorer);
  auto held = static_cast<std::int64_t>(scorer.held);
  if (held < kMinTextModelHeld || best == negative_ || lead < absoluteThreshold_ ||
      lead * 1000 < relativeThreshold_ * held) {
    return std::nullopt;
  }
  return labels_[best];
}

TextModelScores TextModel::scores(std::span<const std::uint8_t> text) const {
  RowStamps& stamps = freshStamps(features_.size() + 1);
  Scorer scorer{*this, stamps.call, stamps.rows};
  score(text, scorer, false);
  TextModelScores scores;
  scores.held = scorer.held;
  scores.totals.assign(scorer.sums.begin(),
                       scorer.sums.begin() + static_cast<std::ptrdiff_t>(labels_.size()));
  return scores;
}

std::optional<std::string_view> TextModel::guess(std::span<const std::uint8_t> text) const {
  RowStamps& stamps = freshStamps(features_.size() + 1);
  Scorer scorer{*this, stamps.call, stamps.rows};
  score(text, scorer, true);
  return decide(scorer);
}

}  // namespace zeph
