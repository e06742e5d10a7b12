#pragma once

namespace egg::physics_detail {

// Bullet takes its memory from blocks that it gave back before, by size: the algorithms, pair
// caches, shapes and tree nodes made as pieces come and go need no heap once a run has seen as
// many at once. Set up before main (Bullet must never free a block it got elsewhere); calling
// this only keeps it linked in. Sanitizer builds leave Bullet on the heap, where they watch it.
void useRecycledBulletMemory();

}  // namespace egg::physics_detail
