#pragma once
#include "platform/core/handle.hpp"

namespace egg {

// A fresh token whose shared block comes from a free list of blocks: objects and components
// made again and again (template copies) reuse the blocks of tokens that have died instead of
// asking the heap for each.
LifeToken newLifeToken();

}  // namespace egg
