#include "game/player/coin_counter.hpp"

namespace egg {

int CoinCounter::coinCount = 0;

}  // namespace egg
