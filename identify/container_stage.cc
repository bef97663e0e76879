/*
 * Decides a file's container requirement entries through one reader per family and caches each
 * verdict, so each entry is decided at most once per file. ContainerFinds lives across files: it
 * keeps verdict and name-flag vectors sized by the index, the readers it has built, and lists of
 * the slots set, so start clears only those slots. ContainerStage's constructor calls start, so a
 * stage is built for each file before holds or mayHold.
 */
#include "identify/container_stage.h"

#include <algorithm>

namespace zeph {

ContainerFinds::ContainerFinds() = default;
ContainerFinds::~ContainerFinds() = default;

void ContainerFinds::start(const RequirementIndex& index) {
  // Resets only the entries settled since the last start; settle ignores repeats, so each sits in
  // the list once.
  for (std::uint32_t entry : decided_) verdicts_[entry] = undecided;
  decided_.clear();
  for (std::uint32_t name : namesFound_) names_[name] = 0;
  namesFound_.clear();
  // Every flag is clear now, whichever index set them.
  if (verdicts_.size() < index.entryCount()) verdicts_.resize(index.entryCount(), undecided);
  if (names_.size() < index.nameCount()) names_.resize(index.nameCount(), 0);
  // Readers persist across files and are restarted here.
  for (const std::unique_ptr<ContainerReader>& reader : readers_) {
    if (reader) reader->start();
  }
}

void ContainerFinds::settle(std::uint32_t entry, Verdict verdict) {
  // The first verdict stands; a later one for the same entry is ignored.
  if (verdicts_[entry] != undecided) return;
  verdicts_[entry] = verdict;
  decided_.push_back(entry);
}

void ContainerFinds::noteName(std::uint32_t name) {
  if (names_[name] != 0) return;
  names_[name] = 1;
  namesFound_.push_back(name);
}

ContainerReader& ContainerFinds::reader(ContainerFamily family) {
  std::unique_ptr<ContainerReader>& reader = readers_[static_cast<std::size_t>(family)];
  if (!reader) reader = makeContainerReader(family);
  return *reader;
}

ContainerStage::ContainerStage(const RequirementIndex& index, ContainerFinds& finds,
                               ByteSource& source)
    : look_{index, finds, source} {
  finds.start(index);
}

// all_of stops at the first entry that fails, so the entries after it stay undecided.
bool ContainerStage::holds(std::span<const std::uint32_t> entries) {
  return std::all_of(entries.begin(), entries.end(),
                     [this](std::uint32_t entry) { return holdsOne(entry); });
}

bool ContainerStage::mayHold(std::span<const std::uint32_t> entries) const {
  return std::none_of(entries.begin(), entries.end(),
                      [this](std::uint32_t entry) { return knownToFail(entry); });
}

bool ContainerStage::knownToFail(std::uint32_t entry) const {
  ContainerFinds::Verdict verdict = look_.finds.verdict(entry);
  // A settled verdict answers without the reader; only an undecided entry asks its family's
  // reader.
  if (verdict != ContainerFinds::undecided) return verdict == ContainerFinds::failed;
  return look_.finds.reader(look_.index.familyOf(entry)).knownToFail(entry, look_);
}

bool ContainerStage::holdsOne(std::uint32_t entry) {
  ContainerFinds& finds = look_.finds;
  if (finds.verdict(entry) == ContainerFinds::undecided) {
    bool held = finds.reader(look_.index.familyOf(entry)).decide(entry, look_);
    finds.settle(entry, held ? ContainerFinds::held : ContainerFinds::failed);
  }
  return finds.verdict(entry) == ContainerFinds::held;
}

}  // namespace zeph
