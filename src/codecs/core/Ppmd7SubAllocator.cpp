// The PPMd variant H memory manager: block allocation, size classes, free
// lists and the gluing of adjacent free blocks.
#include "codecs/core/Ppmd7SubAllocator.h"

#include <cstring>

namespace selvane::core {

namespace {

// The first word of a free block links it into its free list.
struct [[gnu::may_alias]] FreeLink {
  uint32_t next;
};

// While gluing, every free block is a node of one doubly linked list. A zero
// stamp marks a free block; blocks in use never start with a zero 16-bit word
// (a context starts with its symbol count, a state array with a symbol and a
// non-zero frequency), and the caller puts guards at the ends.
struct [[gnu::may_alias]] GlueNode {
  uint16_t stamp;
  uint16_t units;
  uint32_t next;
  uint32_t prev;
};
static_assert(sizeof(GlueNode) == Ppmd7SubAllocator::kUnitSize);

} // namespace

Status Ppmd7SubAllocator::Allocate(uint32_t size) {
  if (size < kMinSize || size > kMaxSize) return kStatusUnsupported;
  if (base_ && size_ == size) return kStatusOk;
  Release();
  // The offset makes the end of the units 4-aligned (contexts hold 32-bit
  // fields); the extra unit past the end is the guard node of the glue pass.
  const uint32_t alignOffset = 4 - (size & 3);
  const size_t bytes = size_t{alignOffset} + size + kUnitSize;
  base_ = static_cast<uint8_t *>(PageAlloc(bytes));
  if (!base_) return kStatusOutOfMemory;
  allocated_ = bytes;
  size_ = size;
  alignOffset_ = alignOffset;
  return kStatusOk;
}

void Ppmd7SubAllocator::Release() {
  PageFree(base_, allocated_);
  base_ = nullptr;
  allocated_ = 0;
  size_ = 0;
}

void Ppmd7SubAllocator::Reset() {
  std::memset(freeList_, 0, sizeof(freeList_));
  text_ = base_ + alignOffset_;
  hiUnit_ = text_ + size_;
  loUnit_ = unitsStart_ = hiUnit_ - size_ / 8 / kUnitSize * 7 * kUnitSize;
  glueCount_ = 0;
}

void Ppmd7SubAllocator::InsertNode(void *node, unsigned index) {
  static_cast<FreeLink *>(node)->next = freeList_[index];
  freeList_[index] = Ref(node);
}

void *Ppmd7SubAllocator::RemoveNode(unsigned index) {
  FreeLink *node = Ptr<FreeLink>(freeList_[index]);
  freeList_[index] = node->next;
  return node;
}

// Keeps the first IndexToUnits(newIndex) units of the block and frees the rest,
// as one block or, when the rest is no class size, as two.
void Ppmd7SubAllocator::SplitBlock(void *block, unsigned oldIndex, unsigned newIndex) {
  const unsigned units = IndexToUnits(oldIndex) - IndexToUnits(newIndex);
  uint8_t *rest = static_cast<uint8_t *>(block) + IndexToUnits(newIndex) * kUnitSize;
  unsigned index = UnitsToIndex(units);
  if (IndexToUnits(index) != units) {
    const unsigned head = IndexToUnits(--index);
    InsertNode(rest + head * kUnitSize, units - head - 1);
  }
  InsertNode(rest, index);
}

void Ppmd7SubAllocator::GlueFreeBlocks() {
  const uint32_t head = alignOffset_ + size_;
  uint32_t n = head;
  glueCount_ = 255;

  // Gather every free block into one list, the head node being the guard unit.
  for (unsigned i = 0; i < kNumIndexes; i++) {
    const uint16_t units = IndexToUnits(i);
    uint32_t next = freeList_[i];
    freeList_[i] = 0;
    while (next != 0) {
      GlueNode *node = Ptr<GlueNode>(next);
      node->next = n;
      Ptr<GlueNode>(n)->prev = next;
      n = next;
      next = reinterpret_cast<FreeLink *>(node)->next;
      node->stamp = 0;
      node->units = units;
    }
  }
  Ptr<GlueNode>(head)->stamp = 1;
  Ptr<GlueNode>(head)->next = n;
  Ptr<GlueNode>(n)->prev = head;
  if (loUnit_ != hiUnit_) reinterpret_cast<GlueNode *>(loUnit_)->stamp = 1;

  // Merge each free block with the free blocks that follow it in memory.
  while (n != head) {
    GlueNode *node = Ptr<GlueNode>(n);
    uint32_t units = node->units;
    for (;;) {
      GlueNode *follower = node + units;
      units += follower->units;
      if (follower->stamp != 0 || units >= 0x10000) break;
      Ptr<GlueNode>(follower->prev)->next = follower->next;
      Ptr<GlueNode>(follower->next)->prev = follower->prev;
      node->units = static_cast<uint16_t>(units);
    }
    n = node->next;
  }

  // Hand the merged blocks back to the free lists in class-sized pieces.
  for (n = Ptr<GlueNode>(head)->next; n != head;) {
    GlueNode *node = Ptr<GlueNode>(n);
    const uint32_t next = node->next;
    unsigned units = node->units;
    for (; units > 128; units -= 128, node += 128) InsertNode(node, kNumIndexes - 1);
    unsigned index = UnitsToIndex(units);
    if (IndexToUnits(index) != units) {
      const unsigned headUnits = IndexToUnits(--index);
      InsertNode(node + headUnits, units - headUnits - 1);
    }
    InsertNode(node, index);
    n = next;
  }
}

void *Ppmd7SubAllocator::AllocUnitsRare(unsigned index) {
  if (glueCount_ == 0) {
    GlueFreeBlocks();
    if (freeList_[index] != 0) return RemoveNode(index);
  }
  unsigned i = index;
  do {
    if (++i == kNumIndexes) {
      // No larger free block either: take the units from the top of the text.
      const uint32_t bytes = IndexToUnits(index) * kUnitSize;
      glueCount_--;
      if (static_cast<uint32_t>(unitsStart_ - text_) <= bytes) return nullptr;
      return unitsStart_ -= bytes;
    }
  } while (freeList_[i] == 0);
  void *block = RemoveNode(i);
  SplitBlock(block, i, index);
  return block;
}

void *Ppmd7SubAllocator::ExpandByOneUnit(void *block, unsigned oldUnits) {
  const unsigned index = UnitsToIndex(oldUnits);
  if (index == UnitsToIndex(oldUnits + 1)) return block;
  void *grown = AllocUnits(index + 1);
  if (!grown) return nullptr;
  std::memcpy(grown, block, oldUnits * kUnitSize);
  InsertNode(block, index);
  return grown;
}

void *Ppmd7SubAllocator::ShrinkUnits(void *block, unsigned oldUnits, unsigned newUnits) {
  const unsigned oldIndex = UnitsToIndex(oldUnits);
  const unsigned newIndex = UnitsToIndex(newUnits);
  if (oldIndex == newIndex) return block;
  if (freeList_[newIndex] != 0) {
    void *moved = RemoveNode(newIndex);
    std::memcpy(moved, block, newUnits * kUnitSize);
    InsertNode(block, oldIndex);
    return moved;
  }
  SplitBlock(block, oldIndex, newIndex);
  return block;
}

} // namespace selvane::core
