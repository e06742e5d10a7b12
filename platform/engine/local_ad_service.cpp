/*
 * Plays a built-in advertisement behind the AdService interface. initialize(), load() and show()
 * queue their answers instead of calling the listener, and advance() does the waiting, the playing
 * and the delivering, so nothing progresses unless it is called. A load moves a unit from loads_
 * to loaded_, and a successful show() takes it out again. While show_ is set, stage_ holds a
 * separate Engine with the advertisement, whose buttons set flags in show_ for stepShow() to act
 * on. The calls belong in the order initialize, load, show; one made too early gets a failure
 * answer.
 */
#include "platform/engine/local_ad_service.hpp"

#include <algorithm>
#include <cmath>

#include "platform/app/settings.hpp"
#include "platform/core/component_registry.hpp"
#include "platform/core/game_object.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/platform_components.hpp"
#include "platform/net/web_service.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/ui_pointer.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {

// The stage's buttons call in here: the skip control and a tap on the advertisement itself.
class AdStageControl final : public Component {
public:
  // Not owned. The service owns the stage this component lives on, so it outlives the component.
  LocalAdService* service = nullptr;

  void reflect(Reflector& r) override {
    r.method("Skip", &AdStageControl::Skip);
    r.method("Click", &AdStageControl::Click);
  }
  // Only sets a flag. Ending the show here would destroy the stage while its own button is still
  // being handled; stepShow() does it after the stage's frame has returned.
  void Skip() {
    if (service && service->show_) service->show_->skipped = true;
  }
  void Click() {
    if (service && service->show_) service->show_->clicked = true;
  }
};

// The match is exact and case-sensitive. AdScript::Player has no name here, so "player" gives
// nullopt like any unknown word.
std::optional<AdScript> adScriptNamed(std::string_view n) {
  if (n == "completed") return AdScript::Completed;
  if (n == "skipped") return AdScript::Skipped;
  if (n == "unknown") return AdScript::Unknown;
  if (n == "fail") return AdScript::Fail;
  return std::nullopt;
}

LocalAdService::LocalAdService(Engine& game, AdScript script) : game_(game), script_(script) {}

// Defined here because the header only declares Engine, and destroying the unique_ptr to it needs
// the full type.
LocalAdService::~LocalAdService() = default;

void LocalAdService::initialize(const std::string& gameId, bool /*testMode*/, InitializationListener* l,
                                LifeView guard) {
  // Without a listener the call does nothing, and initialized_ stays as it was.
  if (!l) return;
  if (gameId.empty()) {
    answers_.add(guard, [l] { l->OnInitializationFailed(InitializationError::InvalidArgument, "no game identifier"); });
    return;
  }
  initialized_ = true;
  answers_.add(guard, [l] { l->OnInitializationComplete(); });
}

void LocalAdService::load(const std::string& unit, LoadListener* l, LifeView guard) {
  if (!l) return;
  if (!initialized_) {
    answers_.add(
        guard, [l, unit] { l->OnAdFailedToLoad(unit, LoadError::InitializeFailed, "the service is not initialised"); });
    return;
  }
  if (unit.empty()) {
    answers_.add(guard, [l] { l->OnAdFailedToLoad("", LoadError::InvalidArgument, "no ad unit named"); });
    return;
  }
  // No answer is queued yet: the job waits in loads_ until stepLoads() sees the request finish.
  // Each call makes its own request and gets its own answer, even for a unit already loaded.
  loads_.push_back({unit, l, std::move(guard), game_.web().get(game_.settings().probeHost)});
}

void LocalAdService::show(const std::string& unit, ShowListener* l, LifeView guard) {
  if (!l) return;
  // Captures by reference because it runs only inside this call. The queued answer holds copies,
  // since it is delivered later.
  auto fail = [&](ShowError e, std::string message) {
    answers_.add(guard, [l, unit, e, message] { l->OnAdShowFailure(unit, e, message); });
  };
  if (!initialized_) return fail(ShowError::NotInitialized, "the service is not initialised");
  if (show_) return fail(ShowError::AlreadyShowing, "another advertisement is on screen");
  if (!isLoaded(unit)) return fail(ShowError::NotReady, "the unit is not loaded");
  // Returns before the unit is taken out of loaded_, so a scripted failure leaves it ready to show
  // again.
  if (script_ == AdScript::Fail) return fail(ShowError::VideoPlayerError, "the advertisement could not be played");
  loaded_.erase(unit);  // a shown unit has to be loaded again
  show_ = Showing{unit, l, guard};
  buildStage();
  // Queued before any step of the show, so the start is in the queue ahead of a click or the end.
  answers_.add(guard, [l, unit] { l->OnAdShowStart(unit); });
}

double LocalAdService::secondsLeft() const { return show_ ? std::max(0.0, kAdSeconds - show_->elapsed) : 0.0; }

bool LocalAdService::advance(double dt) {
  // A negative step counts as zero, so neither the service's clock nor the show runs backwards.
  dt = std::max(dt, 0.0);
  clock_ += dt;
  if (show_) {
    // No game frame polls the web while the game is suspended; loads still come in.
    game_.web().poll();
    stepShow(dt);
  }
  stepLoads();
  // Delivery comes after both steps, so a listener that calls load() or show() from its answer
  // cannot change loads_ or show_ while they are being worked on. The return value is read
  // afterwards and includes a show started that way.
  answers_.deliver();
  return show_.has_value();
}

void LocalAdService::stepLoads() {
  for (auto it = loads_.begin(); it != loads_.end();) {
    LoadJob& j = *it;
    // A negative readyAt means the host has not answered yet. Testing it first matters, because
    // the request pointer is empty once the answer has been seen.
    if (j.readyAt < 0 && !j.request->done()) {
      ++it;
      continue;
    }
    LoadListener* l = j.listener;
    if (j.readyAt < 0 && !j.request->error().empty()) {
      const std::string why = "the ad host did not answer: " + j.request->error();
      // The unit is copied into the answer because the job is erased on the next line.
      answers_.add(j.guard, [l, unit = j.unit, why] { l->OnAdFailedToLoad(unit, LoadError::NoConnection, why); });
      it = loads_.erase(it);
      continue;
    }
    // The delay counts from the step that sees the answer: seen at clock 2.0, the unit is ready at
    // 2.5 and is loaded by the first step that reaches that time.
    if (j.readyAt < 0) {
      j.request.reset();
      j.readyAt = clock_ + kLoadDelay;
    }
    if (clock_ + 1e-9 >= j.readyAt) {
      loaded_.insert(j.unit);
      answers_.add(j.guard, [l, unit = j.unit] { l->OnAdLoaded(unit); });
      it = loads_.erase(it);
      continue;
    }
    ++it;
  }
}

void LocalAdService::stepShow(double dt) {
  Showing& s = *show_;
  s.elapsed += dt;
  // Both flags set by the buttons are read after the stage's frame, so this click takes the same
  // way out as a player's.
  if ((script_ == AdScript::Skipped) && s.elapsed + 1e-9 >= kScriptedEndAt && !s.skipped)
    uiClickObject(stage_->scene, kSkipPath);  // through the hit test, as a finger would
  stage_->frame(dt);
  // Handled before the checks for the end, so a click in the last step is still reported, ahead of
  // the completion.
  if (s.clicked) {
    s.clicked = false;
    ShowListener* l = s.listener;
    const std::string unit = s.unit;
    answers_.add(s.guard, [l, unit] { l->OnAdShowClick(unit); });
  }
  // endShow() destroys what s refers to, so each ending returns at once. A skip wins over a
  // completion reached in the same step.
  if (s.skipped) return endShow(ShowCompletionState::Skipped);
  if (script_ == AdScript::Unknown && s.elapsed + 1e-9 >= kScriptedEndAt) return endShow(ShowCompletionState::Unknown);
  if (s.elapsed + 1e-9 >= kAdSeconds) return endShow(ShowCompletionState::Completed);
  const double left = kAdSeconds - s.elapsed;
  // Rounded up: at 0.3 seconds in, 4.7 are left and the label reads 5. The small subtraction
  // absorbs rounding in the summed steps, so 4.0000000001 reads 4 and not 5. With 4 seconds left
  // the ring is filled to 0.8.
  const std::string digits = std::to_string(static_cast<int>(std::ceil(left - 1e-9)));
  if (secondsLabel_->text != digits) secondsLabel_->text = digits;
  timerRing_->fillAmount = static_cast<float>(left / kAdSeconds);
}

// The listener, unit and guard are taken from show_ before it is reset. The two widget pointers
// are cleared because their targets go with the stage.
void LocalAdService::endShow(ShowCompletionState state) {
  ShowListener* l = show_->listener;
  const std::string unit = show_->unit;
  answers_.add(show_->guard, [l, unit, state] { l->OnAdShowComplete(unit, state); });
  show_.reset();
  secondsLabel_ = nullptr;
  timerRing_ = nullptr;
  stage_.reset();
}

namespace {

// The anchor is a fraction of the parent from which the position is offset; the default is its
// middle.
GameObject& uiObject(Engine& e, const char* name, GameObject* parent, vec2 at, vec2 size, vec2 anchor = vec2(0.5f)) {
  GameObject& g = e.scene.createObject(name, parent);
  auto& rt = g.addComponent<RectTransform>();
  rt.anchoredPosition = at;
  rt.size = size;
  rt.anchor = anchor;
  return g;
}

Text& label(GameObject& g, const char* text, float size, vec4 color = vec4(1.f)) {
  auto& t = g.addComponent<Text>();
  t.text = text;
  t.fontSize = size;
  t.color = color;
  return t;
}

// Pictures take no hits unless asked to. Only the root and the skip control ask, so the egg and
// the glow do not block a tap meant for the root's button.
Image& picture(GameObject& g, const char* sprite, vec4 color, bool hit = false) {
  auto& i = g.addComponent<Image>();
  i.sprite = sprite;
  i.color = color;
  i.raycastTarget = hit;
  return i;
}

// The method has to be a name that the target registers in reflect(), here "Skip" or "Click".
void bind(Button& b, Component& target, const char* method) {
  MethodBinding m;
  m.ref.assign(&target);
  m.method = method;
  b.onClick.push_back(std::move(m));
}

}  // namespace

// The advertisement is the game advertising itself: a golden egg on a night sky, a line of
// promise, a ring that runs down with the seconds and a skip control in the corner.
void LocalAdService::buildStage() {
  registerPlatformComponents();
  ComponentRegistry::instance().add<AdStageControl>("AdStageControl");
  // A full engine of its own, with its own scene and clock, so the game's scene is not touched. It
  // moves only when stepShow() calls its frame().
  stage_ = std::make_unique<Engine>();
  Engine& e = *stage_;
  // Looked at once per show, so stageInput has to be set before show() is called.
  if (stageInput) e.inputPhase = [this](Engine& s) { stageInput(s); };

  GameObject& root = uiObject(e, "Advertisement", nullptr, vec2(0.f), kCanvasSize);
  auto& control = root.addComponent<AdStageControl>();
  control.service = this;
  picture(root, "rect", vec4(0.09f, 0.07f, 0.22f, 1.f), true);
  bind(root.addComponent<Button>(), control, "Click");

  label(uiObject(e, "Title", &root, vec2(0.f, 640.f), vec2(1000.f, 200.f)), "EGGSPIRE", 150.f,
        vec4(1.f, 0.85f, 0.3f, 1.f));
  picture(uiObject(e, "Glow", &root, vec2(0.f, 130.f), vec2(760.f, 760.f)), "circle", vec4(1.f, 0.8f, 0.3f, 0.18f));
  picture(uiObject(e, "Egg", &root, vec2(0.f, 130.f), vec2(420.f, 540.f)), "ovoid", vec4(1.f, 0.82f, 0.2f, 1.f));
  label(uiObject(e, "Tagline", &root, vec2(0.f, -330.f), vec2(1000.f, 300.f)),
        "Climb the turning tower.\nCatch the coins.\nDon't crack!", 70.f);
  label(uiObject(e, "Promise", &root, vec2(0.f, -620.f), vec2(1000.f, 120.f)), "Watch to the end for a golden egg",
        50.f, vec4(1.f, 0.85f, 0.3f, 1.f));

  GameObject& timer = uiObject(e, "Timer", &root, vec2(150.f, -150.f), vec2(180.f, 180.f), vec2(0.f, 1.f));
  timerRing_ = &picture(timer, "circle", vec4(1.f, 0.85f, 0.3f, 0.9f));
  timerRing_->fillMethod = "radial";
  // A 140 wide disc in the background colour over the 180 wide timer leaves a rim of 20 visible,
  // which makes the timer a ring.
  GameObject& face = uiObject(e, "Face", &timer, vec2(0.f), vec2(140.f, 140.f));
  picture(face, "circle", vec4(0.09f, 0.07f, 0.22f, 1.f));
  secondsLabel_ = &label(uiObject(e, "Seconds", &face, vec2(0.f), vec2(120.f, 120.f)), "5", 80.f);

  GameObject& skip = uiObject(e, "Skip", &root, vec2(-190.f, -150.f), vec2(300.f, 130.f), vec2(1.f, 1.f));
  picture(skip, "button", vec4(0.85f, 0.85f, 0.9f, 1.f), true);
  bind(skip.addComponent<Button>(), control, "Skip");
  label(uiObject(e, "Label", &skip, vec2(0.f), vec2(280.f, 110.f)), "SKIP \xC2\xBB", 60.f,
        vec4(0.09f, 0.07f, 0.22f, 1.f));

  // Placed once the tree is complete. Starts are flushed here because a scripted click in
  // stepShow() can come before the stage's first frame, which would otherwise run them.
  e.scene.place(root);
  e.scene.flushStarts();
}

}  // namespace egg
