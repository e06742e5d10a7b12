#pragma once

namespace egg::store_detail {

// SQLite takes its memory from recycled blocks: the statements, pages and value buffers of a
// commit are the same every time, so commits in play need no heap. Set up before main (SQLite
// takes its allocator once, before it first initialises); calling this only keeps it linked in.
// Sanitizer builds leave SQLite on the heap.
void useRecycledSqliteMemory();

}  // namespace egg::store_detail
