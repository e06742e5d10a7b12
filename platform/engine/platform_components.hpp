#pragma once

namespace egg {

// Makes the engine's own components known to scene data. Safe to call more than once.
void registerPlatformComponents();

}  // namespace egg
