// Fuzzes animation controllers: JSON text read as a controller, then played through a few
// seconds of frames with every parameter set and cleared on the way. An AnimDataError naming
// the value is the only way out of the reader; the state machine must take any data it accepts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.hpp"
#include "platform/anim/anim_controller.hpp"

namespace {

void play(const std::shared_ptr<const egg::AnimControllerData>& data) {
  egg::AnimStateMachine machine(data);
  std::vector<egg::AnimSample> samples;
  std::vector<const egg::AnimEvent*> events;
  // Frames as the game has them, a long hitch among them (the frame loop clamps at 1/3 s).
  static constexpr float kFrames[] = {0.f, 1.f / 60, 1.f / 60, 1.f / 30, 1.f / 3, 1.f / 60};
  for (int frame = 0; frame < 60; ++frame) {
    const auto& params = data->parameters;
    if (!params.empty()) {
      const egg::AnimParameter& p = params[frame % params.size()];
      if (p.type == egg::AnimParamType::Trigger)
        frame % 3 ? machine.setTrigger(p.name) : machine.resetTrigger(p.name);
      else
        machine.setBool(p.name, frame % 2 == 0);
    }
    machine.update(kFrames[frame % std::size(kFrames)], samples, events);
    const egg::AnimClip* clip = data->clipOf(*data->findState(machine.currentState()));
    for (const egg::AnimSample& s : samples)
      if (!clip || s.track < clip->tracks.data() || s.track >= clip->tracks.data() + clip->tracks.size()) std::abort();
    for (const egg::AnimEvent* e : events)
      if (!clip || e < clip->events.data() || e >= clip->events.data() + clip->events.size()) std::abort();
    if (frame == 40) machine.reset();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  egg::fuzz::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto j = nlohmann::json::parse(data, data + size, nullptr, false);
  if (j.is_discarded()) return -1;  // the scene loader refuses it before this reader sees it
  try {
    play(std::make_shared<egg::AnimControllerData>(egg::parseAnimController(j, "/animators/fuzz")));
  } catch (const egg::AnimDataError& e) {
    egg::fuzz::checkMessage(e.what());
  }
  egg::fuzz::checkAndClearLog();
  return 0;
}
