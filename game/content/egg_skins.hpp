#pragma once

namespace egg {

// The thirteen characters' shells ("egg01" to "egg13") as patterns materials can name: each its
// own colours and its own motif, so no two eggs look alike; and the pictures of the accessories'
// main parts. Safe to call more than once.
void registerEggSkins();

}  // namespace egg
