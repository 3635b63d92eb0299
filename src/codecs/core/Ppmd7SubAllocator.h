// The memory manager of the PPMd variant H model: one block of the configured
// size, split into a text area (bottom eighth, grows upwards) and 12-byte units
// (the rest) handed out in 38 size classes from 1 to 128 units. Freed blocks go
// to per-class free lists and are glued together when the lists run dry.
// Everything inside the block is addressed by 32-bit offsets from its base, so
// the model has the same shape on 32- and 64-bit machines.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "codecs/core/CoreTypes.h"

namespace selvane::core {

class Ppmd7SubAllocator {
public:
  static constexpr uint32_t kUnitSize = 12;
  static constexpr unsigned kNumIndexes = 38;
  // Smallest block that still holds the root context and its 256 states; the
  // largest keeps the block plus alignment and the guard unit within 32 bits.
  static constexpr uint32_t kMinSize = 1u << 11;
  static constexpr uint32_t kMaxSize = 0xFFFFFFFFu - 12 * 3;

  // Units in size class i, and the class that holds n units (1..128).
  static constexpr std::array<uint8_t, kNumIndexes> kIndexToUnits = [] {
    std::array<uint8_t, kNumIndexes> t{};
    unsigned units = 0;
    for (unsigned i = 0; i < kNumIndexes; i++) {
      units += i < 12 ? (i >> 2) + 1 : 4;
      t[i] = static_cast<uint8_t>(units);
    }
    return t;
  }();
  static constexpr std::array<uint8_t, 128> kUnitsToIndex = [] {
    std::array<uint8_t, 128> t{};
    unsigned k = 0;
    for (unsigned i = 0; i < kNumIndexes; i++)
      while (k < kIndexToUnits[i]) t[k++] = static_cast<uint8_t>(i);
    return t;
  }();
  static unsigned IndexToUnits(unsigned index) { return kIndexToUnits[index]; }
  static unsigned UnitsToIndex(unsigned units) { return kUnitsToIndex[units - 1]; }

  Ppmd7SubAllocator() = default;
  ~Ppmd7SubAllocator() { Release(); }
  Ppmd7SubAllocator(const Ppmd7SubAllocator &) = delete;
  Ppmd7SubAllocator &operator=(const Ppmd7SubAllocator &) = delete;

  // Keeps the block when it already has this size. kStatusUnsupported for a
  // size outside [kMinSize, kMaxSize], kStatusOutOfMemory when it cannot be had.
  Status Allocate(uint32_t size);
  void Release();
  bool IsAllocated() const { return base_ != nullptr; }
  uint32_t Size() const { return size_; }

  // Forgets every allocation: empty text, all units free in one run.
  void Reset();

  template <class T> T *Ptr(uint32_t ref) const { return reinterpret_cast<T *>(base_ + ref); }
  uint32_t Ref(const void *p) const {
    return static_cast<uint32_t>(static_cast<const uint8_t *>(p) - base_);
  }

  // Text area: the raw history that successors point into until a context is
  // built for them. False when the text has run into the units.
  bool AppendText(uint8_t symbol) {
    *text_++ = symbol;
    return text_ < unitsStart_;
  }
  void UnappendText() { --text_; }
  const uint8_t *Text() const { return text_; }

  // One unit for a context: from the top of the free gap, then the free list.
  void *AllocContext() {
    if (hiUnit_ != loUnit_) return hiUnit_ -= kUnitSize;
    if (freeList_[0] != 0) return RemoveNode(0);
    return AllocUnitsRare(0);
  }
  // A block of class `index`: free list first, then the bottom of the gap.
  void *AllocUnits(unsigned index) {
    if (freeList_[index] != 0) return RemoveNode(index);
    const uint32_t bytes = IndexToUnits(index) * kUnitSize;
    if (bytes <= static_cast<uint32_t>(hiUnit_ - loUnit_)) {
      void *block = loUnit_;
      loUnit_ += bytes;
      return block;
    }
    return AllocUnitsRare(index);
  }
  void InsertNode(void *node, unsigned index);
  // Grows a block of `oldUnits` by one unit, moving it if its class changes.
  void *ExpandByOneUnit(void *block, unsigned oldUnits);
  void *ShrinkUnits(void *block, unsigned oldUnits, unsigned newUnits);

private:
  void *RemoveNode(unsigned index);
  void SplitBlock(void *block, unsigned oldIndex, unsigned newIndex);
  void GlueFreeBlocks();
  void *AllocUnitsRare(unsigned index);

  uint8_t *base_ = nullptr;
  size_t allocated_ = 0;
  uint32_t size_ = 0;
  uint32_t alignOffset_ = 0;
  uint8_t *text_ = nullptr;
  uint8_t *unitsStart_ = nullptr;
  uint8_t *loUnit_ = nullptr;
  uint8_t *hiUnit_ = nullptr;
  uint32_t glueCount_ = 0;
  uint32_t freeList_[kNumIndexes] = {};
};

} // namespace selvane::core
