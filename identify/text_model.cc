#include "identify/text_model.h"

#include <algorithm>
#include <array>
#include <utility>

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
  if (header.version != kTextModelVersion) return TextModelError::otherVersion;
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
  if (!model.readTable(in, header.featureCount)) {
    return {std::nullopt, TextModelError::unsortedFeatures};
  }
  model.buildLookup();
  if (in.remaining() != 0) return {std::nullopt, TextModelError::trailingBytes};
  return {std::move(model), TextModelError::none};
}

// The caller has made sure the rows are there. The table is decoded from one view, not a reader
// call per weight: it holds most of the model's bytes, and every run loads it.
bool TextModel::readTable(ByteReader& in, std::uint32_t featureCount) {
  std::size_t kinds = labels_.size();
  std::size_t rowSize = 4 + 2 * kinds;
  std::span<const std::uint8_t> table = in.view(std::size_t{featureCount} * rowSize);
  if (!in.ok()) return false;
  stride_ = (kinds + kWeightLanes - 1) / kWeightLanes * kWeightLanes;
  features_.reserve(featureCount);
  weights_.assign(std::size_t{featureCount} * stride_, 0);
  for (std::size_t row = 0; row < featureCount; ++row) {
    const std::uint8_t* at = table.data() + row * rowSize;
    std::uint32_t feature = loadField<std::uint32_t>(at, ByteOrder::little);
    if (!features_.empty() && feature <= features_.back()) return false;
    features_.push_back(feature);
    for (std::size_t kind = 0; kind < kinds; ++kind) {
      weights_[row * stride_ + kind] =
          static_cast<std::int16_t>(loadField<std::uint16_t>(at + 4 + 2 * kind, ByteOrder::little));
    }
  }
  return true;
}

void TextModel::buildLookup() {
  std::size_t slotCount = 2;
  while (slotCount < 2 * features_.size()) slotCount *= 2;
  slotMask_ = static_cast<std::uint32_t>(slotCount - 1);
  slots_.assign(2 * slotCount, 0);
  for (std::size_t row = 0; row < features_.size(); ++row) {
    // CRC values are spread evenly already: their low bits are the slot.
    std::uint32_t slot = features_[row] & slotMask_;
    while (slots_[2 * slot + 1] != 0) slot = (slot + 1) & slotMask_;
    slots_[2 * slot] = features_[row];
    slots_[2 * slot + 1] = static_cast<std::uint32_t>(row + 1);
  }
}

std::optional<std::size_t> TextModel::rowOf(std::uint32_t feature) const {
  for (std::uint32_t slot = feature & slotMask_;; slot = (slot + 1) & slotMask_) {
    std::uint32_t row = slots_[2 * slot + 1];
    if (row == 0) return std::nullopt;
    if (slots_[2 * slot] == feature) return row - 1;
  }
}

// Sums in 32 bits: a head of at most kMaxTextModelHead bytes makes fewer than 2^15 tokens
// (at most three for every two bytes), each weighing at most 2^15 in absolute value.
std::size_t TextModel::accumulate(std::span<const std::uint8_t> text,
                                  std::span<std::int32_t> totals) const {
  // A thread's buffers: its tokens, and a stamp per row that tells a row already added in this
  // call (the call's number) from one added before.
  thread_local std::vector<std::uint32_t> tokens;
  thread_local std::vector<std::uint32_t> stamps;
  thread_local std::uint32_t call = 0;
  if (++call == 0 || stamps.size() < features_.size()) {
    stamps.assign(std::max(stamps.size(), features_.size()), 0);
    call = 1;
  }
  tokens.clear();
  appendTextTokenFeatures(text.first(std::min(text.size(), headBytes_)), tokens);
  std::size_t held = 0;
  // The sums run over whole groups of lanes, which the compiler turns into vector adds; the
  // padding weights are zero, and only the kinds' sums are handed back.
  std::array<std::int32_t, kMaxTextModelKinds> sums{};
  for (std::uint32_t feature : tokens) {
    std::optional<std::size_t> row = rowOf(feature);
    if (!row || stamps[*row] == call) continue;
    stamps[*row] = call;
    ++held;
    const std::int16_t* weights = weights_.data() + *row * stride_;
    for (std::size_t lane = 0; lane < stride_; lane += kWeightLanes) {
      for (std::size_t at = 0; at < kWeightLanes; ++at) sums[lane + at] += weights[lane + at];
    }
  }
  for (std::size_t kind = 0; kind < totals.size(); ++kind) totals[kind] += sums[kind];
  return held;
}

TextModelScores TextModel::scores(std::span<const std::uint8_t> text) const {
  std::array<std::int32_t, kMaxTextModelKinds> totals{};
  TextModelScores scores;
  scores.held = accumulate(text, std::span(totals).first(labels_.size()));
  scores.totals.assign(totals.begin(),
                       totals.begin() + static_cast<std::ptrdiff_t>(labels_.size()));
  return scores;
}

std::optional<std::string_view> TextModel::guess(std::span<const std::uint8_t> text) const {
  std::array<std::int32_t, kMaxTextModelKinds> totals{};
  std::size_t heldCount = accumulate(text, std::span(totals).first(labels_.size()));
  struct {
    std::span<const std::int32_t> totals;
    std::size_t held;
  } result{std::span(totals).first(labels_.size()), heldCount};
  // The first of equal scores wins, as in the script.
  std::size_t best = 0;
  for (std::size_t kind = 1; kind < labels_.size(); ++kind) {
    if (result.totals[kind] > result.totals[best]) best = kind;
  }
  std::size_t second = best == 0 ? 1 : 0;
  for (std::size_t kind = 0; kind < labels_.size(); ++kind) {
    if (kind != best && result.totals[kind] > result.totals[second]) second = kind;
  }
  std::int64_t lead = result.totals[best] - result.totals[second];
  auto held = static_cast<std::int64_t>(result.held);
  if (held < kMinTextModelHeld || best == negative_ || lead < absoluteThreshold_ ||
      lead * 1000 < relativeThreshold_ * held) {
    return std::nullopt;
  }
  return labels_[best];
}

}  // namespace zeph
