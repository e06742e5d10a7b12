/*
 * Drives the game from menu to run to continue or reset, and spawns the tower on the way. Steps
 * that need waits are routines, which raise and lower flags at timed stages; onFrame derives the
 * play button, the volumes and the music from such flags each frame. The count of spawned towers
 * sets the level, and the level picks the list SpawnTower draws from. ContinueGame and ResetGame
 * both cover the screen, rearrange the scene behind it and share the steps that uncover it.
 */
#include "game/flow/level_manager.hpp"

#include <algorithm>

#include "game/common/scene_helpers.hpp"
#include "game/flow/screen_transition.hpp"
#include "game/gameover/pause_menu.hpp"
#include "game/player/distance_counter.hpp"
#include "game/services/preference_keys.hpp"
#include "game/shop/ui_controller.hpp"
#include "platform/engine/engine.hpp"
#include "platform/physics/rigidbody.hpp"

namespace egg {

// Static, so the switches belong to no single manager; onCreate turns both on again for each new
// one.
bool LevelManager::sfxActive = true;
bool LevelManager::musicActive = true;

void LevelManager::reflect(Reflector& r) {
  r.field("playButton", playButton, FieldRule::mustGive());
  r.field("introCamera", introCamera);
  r.field("followCamera", followCamera);
  r.field("infoMenuPanel", infoMenuPanel);
  r.field("shopMenuPanel", shopMenuPanel);
  r.field("characterSelectPanel", characterSelectPanel);
  r.field("howToPlayPanel", howToPlayPanel);
  // RespawnTowers lays one piece from this list at each of twelve fixed positions, hence the
  // twelve.
  r.field("towerPiecesLevel01", towerPiecesLevel01, FieldRule::atLeast(12));
  r.field("towerPiecesLevel02", towerPiecesLevel02, FieldRule::atLeast(1));
  r.field("towerPiecesLevel03", towerPiecesLevel03, FieldRule::atLeast(1));
  r.field("towerPiecesLevel04", towerPiecesLevel04, FieldRule::atLeast(1));
  r.field("towerPiecesLevel05", towerPiecesLevel05, FieldRule::atLeast(1));
  r.field("transition", transition);
  r.field("player", player, FieldRule::mustGive());
  r.field("playerStartPosition", playerStartPosition);
  r.field("playerContinuePosition01", playerContinuePosition01);
  r.field("playerContinuePosition02", playerContinuePosition02);
  r.field("playerContinuePosition03", playerContinuePosition03);
  r.field("playerContinuePosition04", playerContinuePosition04);
  r.field("playerContinuePosition05", playerContinuePosition05);
  r.field("playerLastPosition", playerLastPosition);
  r.field("resettingAll", resettingAll);
  r.field("resetTowerRotation", resetTowerRotation);
  r.field("shopping", shopping);
  r.field("inGameOverScene", inGameOverScene);
  r.field("viewingCredits", viewingCredits);
  r.field("viewingHowToPlay", viewingHowToPlay);
  r.field("towersAmount", towersAmount);
  r.field("totalTowersSpawned", totalTowersSpawned);
  r.field("playerInLevel", playerInLevel);
  r.field("TowerPiece01Pos", TowerPiece01Pos);
  r.field("TowerPiece02Pos", TowerPiece02Pos);
  r.field("TowerPiece03Pos", TowerPiece03Pos);
  r.field("TowerPiece04Pos", TowerPiece04Pos);
  r.field("TowerPiece05Pos", TowerPiece05Pos);
  r.field("TowerPiece06Pos", TowerPiece06Pos);
  r.field("TowerPiece07Pos", TowerPiece07Pos);
  r.field("TowerPiece08Pos", TowerPiece08Pos);
  r.field("TowerPiece09Pos", TowerPiece09Pos);
  r.field("TowerPiece10Pos", TowerPiece10Pos);
  r.field("TowerPiece11Pos", TowerPiece11Pos);
  r.field("TowerPiece12Pos", TowerPiece12Pos);
  r.field("uIControl", uIControl);
  r.field("pause", pause);
  r.field("gamePlaying", gamePlaying);
  r.field("distanceCount", distanceCount);
  r.field("mainMusicAudioSource", mainMusicAudioSource, FieldRule::mustGive());
  r.field("startMusicAudioSource", startMusicAudioSource, FieldRule::mustGive());
  r.field("uIAudioSource01", uIAudioSource01, FieldRule::mustGive());
  r.field("pitchBending", pitchBending);
  r.field("currentBendTime", currentBendTime);
  r.field("startPitch", startPitch);
  r.field("resetPreferences", resetPreferences);

  // These names let the methods be called by text, so renaming one breaks the callers that hold
  // the old name.
  r.method("GameReady", &LevelManager::GameReady);
  r.method("GameStart", &LevelManager::GameStart);
  r.method("MusicSwitch", &LevelManager::MusicSwitch);
  r.method("SfxSwitch", &LevelManager::SfxSwitch);
  r.method("Shuffle", &LevelManager::Shuffle);
  r.method("SpawnTower", &LevelManager::SpawnTower);
  r.method("InitialTowerSpawn", &LevelManager::InitialTowerSpawn);
  r.method("SpawnLevel01", &LevelManager::SpawnLevel01);
  r.method("SpawnLevel02", &LevelManager::SpawnLevel02);
  r.method("SpawnLevel03", &LevelManager::SpawnLevel03);
  r.method("SpawnLevel04", &LevelManager::SpawnLevel04);
  r.method("SpawnLevel05", &LevelManager::SpawnLevel05);
  r.method("Continue", &LevelManager::Continue);
  r.method("Reset", &LevelManager::Reset);
  r.method("ContinueGame", &LevelManager::ContinueGame);
  r.method("ResetGame", &LevelManager::ResetGame);
  r.method("ShopOpen", &LevelManager::ShopOpen);
  r.method("ShopClosed", &LevelManager::ShopClosed);
  r.method("CreditsOpen", &LevelManager::CreditsOpen);
  r.method("CreditsClosed", &LevelManager::CreditsClosed);
  r.method("HowToPlayOpen", &LevelManager::HowToPlayOpen);
  r.method("HowToPlayClosed", &LevelManager::HowToPlayClosed);
  r.method("OpenShop", &LevelManager::OpenShop);
  r.method("CloseShop", &LevelManager::CloseShop);
  r.method("OpenCredits", &LevelManager::OpenCredits);
  r.method("CloseCredits", &LevelManager::CloseCredits);
  r.method("OpenHowToPlay", &LevelManager::OpenHowToPlay);
  r.method("CloseHowToPlay", &LevelManager::CloseHowToPlay);
}

void LevelManager::onCreate() {
  engine().app.targetFrameRate = 60;
  engine().app.screenNeverSleeps = true;
  // Kinematic keeps gravity from pulling the egg down while the menu shows; GameStart lets it go.
  if (player)
    if (auto* rb = player->getComponent<Rigidbody>()) rb->isKinematic = true;
  startRoutine(InitialTowerSpawn());
  // These lookups replace whatever the scene data gave for the four references.
  transition = scene().find<ScreenTransition>();
  distanceCount = scene().find<DistanceCounter>();
  uIControl = scene().find<UIController>();
  pause = scene().find<PauseMenu>();
  if (startMusicAudioSource && !startMusicAudioSource->isPlaying()) startMusicAudioSource->play();
  sfxActive = true;
  musicActive = true;
}

void LevelManager::onFrame() {
  // placeForContinue chooses the continue point from the height kept here.
  if (player) playerLastPosition = player->transform().localPosition();

  if (inGameOverScene) playPressed_ = runBegun_ = false;
  const bool paused = pause && pause->isPaused;
  // Between the death and the game-over state the run is not over yet: the menu stays away.
  const bool dying = runBegun_ && !gamePlaying;
  // Set afresh every frame, so showing or hiding the button elsewhere lasts only while these flags
  // agree.
  setActive(playButton, !(gamePlaying || dying || shopping || paused || inGameOverScene));

  // Pause and the music switch mute the sources rather than stop them, so a tune keeps its place.
  // The effects source follows its own switch and ignores the pause.
  const float musicVolume = musicActive && !paused ? 1.f : 0.f;
  if (mainMusicAudioSource) mainMusicAudioSource->setVolume(musicVolume);
  if (startMusicAudioSource) startMusicAudioSource->setVolume(musicVolume);
  if (uIAudioSource01) uIAudioSource01->setVolume(sfxActive ? 1.f : 0.f);

  AudioSource* music = mainMusicAudioSource.get();
  if (music) {
    // The pitch is set back here because the bend that ended the last run left it near 0.
    if (gamePlaying && !music->isPlaying()) {
      music->play();
      music->setPitch(startPitch);
      pitchBending = false;
    }
    // The run has ended but its music still plays: start the bend that winds it down, once.
    if (!gamePlaying && music->isPlaying() && !pitchBending) pitchBending = true;
  }

  if (pitchBending) {
    currentBendTime += time().delta;
    // The pitch falls in a straight line to 0: with a startPitch of 1 it is 0.5 halfway through.
    // The clamp keeps it from going negative on the last frame.
    const float t = std::clamp(currentBendTime / totalBendTime, 0.f, 1.f);
    if (music) music->setPitch(startPitch + (0.f - startPitch) * t);
    if (currentBendTime > totalBendTime) {
      currentBendTime = 0;
      pitchBending = false;
    }
    // The time was put back to 0 just above when the bend ended. Stopping the music then keeps the
    // check for a finished run from starting another bend on the next frame.
    if (currentBendTime == 0.f && music) music->stop();
  }

  // Acts once: the flag is cleared so that later frames do not wipe the preferences again.
  if (resetPreferences) {
    deleteAllPreferences(engine().prefs());
    resetPreferences = false;
  }
}

// Maps the number of towers spawned to a level. Up to 12 is level 1, and 13 to 23 keeps the
// current level; from there each band is twelve wide, so 24 gives 2, 36 gives 3, 48 gives 4, and
// 60 or more gives 5.
int LevelManager::levelFor(int total, int current) {
  if (total <= 12) return 1;
  if (total <= 23) return current;
  if (total <= 35) return 2;
  if (total <= 47) return 3;
  if (total <= 59) return 4;
  return 5;
}

// Recomputed every physics step, so a level written elsewhere lasts only when the count agrees or
// lies between 13 and 23.
void LevelManager::onPhysicsStep() { playerInLevel = levelFor(totalTowersSpawned, playerInLevel); }

// First stage of a run: it switches to the follow camera and blocks the button, but leaves the egg
// held and gamePlaying false until GameStart.
void LevelManager::GameReady() {
  playPressed_ = true;
  setHits(playButton, false);  // a second press would start a second countdown
  setActive(introCamera, false);
  setActive(followCamera, true);
}

void LevelManager::prepareRunCopies() {
  // Every piece a run may spawn, and the bursts its coins leave, built before the run rather
  // than while it plays.
  for (auto* list :
       {&towerPiecesLevel01, &towerPiecesLevel02, &towerPiecesLevel03, &towerPiecesLevel04, &towerPiecesLevel05})
    for (const TemplateRef& t : *list) scene().prepareCopies(t, kParkedPieces, kParkedBursts);
  // Makes room for a run's routines up front, for the same reason as the copies above.
  routines().reserve(kRoutinesARun);
}

// The copies are prepared before the egg is released, so their cost falls before the run begins.
void LevelManager::GameStart() {
  prepareRunCopies();
  setHits(playButton, false);
  if (player)
    if (auto* rb = player->getComponent<Rigidbody>()) rb->isKinematic = false;
  gamePlaying = true;
  // runBegun_ stays true after gamePlaying drops, which is how onFrame recognises the time between
  // death and game over.
  playPressed_ = runBegun_ = true;
  if (distanceCount) distanceCount->meterIncresing = true;
}

// The switches only flip a flag; onFrame turns it into a volume on its next pass.
void LevelManager::MusicSwitch() { musicActive = !musicActive; }
void LevelManager::SfxSwitch() { sfxActive = !sfxActive; }

// Works on the level 1 list alone, the one list whose order counts: RespawnTowers takes its pieces
// from the front, while spawnFrom picks by random index.
void LevelManager::Shuffle() {
  // A swap with any index, the index itself included, for every position in turn.
  auto& list = towerPiecesLevel01;
  const int n = static_cast<int>(list.size());
  for (int i = 0; i < n; ++i) {
    TemplateRef kept = list[i];
    int j = engine().random.range(0, n);
    list[i] = list[j];
    list[j] = kept;
  }
}

// k runs from 0 to 11, so 0 is TowerPiece01Pos. There is no range check, and callers must stay
// below 12.
const vec3& LevelManager::piecePosition(int k) const {
  const vec3* positions[12] = {&TowerPiece01Pos, &TowerPiece02Pos, &TowerPiece03Pos, &TowerPiece04Pos,
                               &TowerPiece05Pos, &TowerPiece06Pos, &TowerPiece07Pos, &TowerPiece08Pos,
                               &TowerPiece09Pos, &TowerPiece10Pos, &TowerPiece11Pos, &TowerPiece12Pos};
  return *positions[k];
}

// Builds the opening tower from the first twelve entries of the shuffled list, each entry used
// once.
void LevelManager::RespawnTowers() {
  Shuffle();
  const quat rot = transform().rotation();
  for (int k = 0; k < 12 && k < static_cast<int>(towerPiecesLevel01.size()); ++k)
    scene().instantiate(towerPiecesLevel01[k], piecePosition(k), rot);
  // Set rather than added, since the count starts over with each opening tower; 12 is the top of
  // level 1 in levelFor. towersAmount keeps adding up across resets.
  totalTowersSpawned = 12;
  towersAmount += 12;
}

Routine LevelManager::InitialTowerSpawn() {
  RespawnTowers();
  co_await nextFrame();
}

// Starts the routine for the current level; a level outside 1 to 5 spawns nothing.
void LevelManager::SpawnTower() {
  switch (playerInLevel) {
    case 1: startRoutine(SpawnLevel01()); break;
    case 2: startRoutine(SpawnLevel02()); break;
    case 3: startRoutine(SpawnLevel03()); break;
    case 4: startRoutine(SpawnLevel04()); break;
    case 5: startRoutine(SpawnLevel05()); break;
    default: break;
  }
}

// Continuing keeps the tower, the level and the distance, whereas Reset clears them and builds a
// new tower.
void LevelManager::Continue() {
  startRoutine(ContinueGame());
  engine().app.collectGarbage();
}

void LevelManager::Reset() {
  startRoutine(ResetGame());
  engine().app.collectGarbage();
}

// Needs a player, which ContinueGame checks first. With continue heights 01 to 04 at 10, 20, 30
// and 40, a height of 25 passes the tests for 01 and 02, so the egg ends at position 03, the next
// point above it.
void LevelManager::placeForContinue() {
  // Each test that holds moves the egg; the last one decides.
  const float y = playerLastPosition.y;
  Transform& egg = player->transform();
  if (y <= playerStartPosition.y) egg.setLocalPosition(playerStartPosition);
  if (y >= playerContinuePosition01.y) egg.setLocalPosition(playerContinuePosition02);
  if (y >= playerContinuePosition02.y) egg.setLocalPosition(playerContinuePosition03);
  if (y >= playerContinuePosition03.y) egg.setLocalPosition(playerContinuePosition04);
  if (y >= playerContinuePosition04.y) egg.setLocalPosition(playerContinuePosition05);
}

void LevelManager::backToMenu() {
  call(uIControl, "PanelDown");
  call(uIControl, "SettingButtonShow");
  call(uIControl, "PlayButtonOn");
  // Gives back the pointer hits that GameReady and GameStart took away.
  setHits(playButton, true);
}

// Takes 1.75 s in all. Callers await it, so they change the scene only after the back panel has
// been asked for and given half a second.
Routine LevelManager::coverScreen() {
  call(transition, "TransitionsShuffle");
  co_await seconds(0.5);
  call(transition, "FadeInTexture");
  co_await seconds(0.75);
  call(transition, "BackPanelOn");
  co_await seconds(0.5);
}

// The last stage of both continue and reset, about 2 s long. The egg is released half a second
// before the back panel is told to go, so its first movement happens behind the panel.
Routine LevelManager::releaseEggAndUncover() {
  co_await seconds(0.5);
  if (player)
    if (auto* rb = player->getComponent<Rigidbody>()) rb->isKinematic = false;
  co_await seconds(0.5);
  call(transition, "BackPanelOff");
  co_await seconds(0.5);
  // These flags are cleared before the button is shown, or the next onFrame would hide it again.
  inGameOverScene = false;
  playPressed_ = runBegun_ = false;
  call(transition, "FadeOutTexture");
  setActive(playButton, true);
  co_await seconds(0.5);
  backToMenu();
  co_await nextFrame();
}

Routine LevelManager::ContinueGame() {
  co_await coverScreen();
  // Held up for half a second, long enough for code that checks the flag each frame to see it,
  // then lowered before the egg is placed.
  resetTowerRotation = true;
  co_await seconds(0.5);
  resetTowerRotation = false;
  co_await seconds(0.5);
  if (player) {
    player->setActive(true);
    placeForContinue();
  }
  co_await releaseEggAndUncover();
}

Routine LevelManager::ResetGame() {
  co_await coverScreen();
  // Matches what levelFor gives for a count of 0, so the next physics step does not change it.
  playerInLevel = 1;
  totalTowersSpawned = 0;
  if (distanceCount) distanceCount->distance = 0;
  co_await seconds(0.5);
  // Up for half a second and down again half a second before RespawnTowers, so the pieces of the
  // new tower never see the flag raised.
  resettingAll = true;
  co_await seconds(0.5);
  resettingAll = false;
  co_await seconds(0.5);
  RespawnTowers();
  co_await seconds(0.5);
  if (player) {
    player->transform().setLocalPosition(playerStartPosition);
    player->setActive(true);
  }
  co_await releaseEggAndUncover();
}

// The list is held by reference across the routine's life, which works because the callers pass
// members of this manager. The new piece takes the manager's own position and rotation.
Routine LevelManager::spawnFrom(std::vector<TemplateRef>& list) {
  if (!list.empty()) {
    // This refers to an entry inside the list, so it is used before the wait; a Shuffle from
    // another routine could change that entry in the meantime.
    const TemplateRef& piece = list[engine().random.range(0, static_cast<int>(list.size()))];
    scene().instantiate(piece, transform().position(), transform().rotation());
  }
  towersAmount += 1;
  co_await seconds(0.5);
  Shuffle();
  co_await nextFrame();
}

// These five are not coroutines themselves: each hands back the routine made by spawnFrom for its
// own list.
Routine LevelManager::SpawnLevel01() { return spawnFrom(towerPiecesLevel01); }
Routine LevelManager::SpawnLevel02() { return spawnFrom(towerPiecesLevel02); }
Routine LevelManager::SpawnLevel03() { return spawnFrom(towerPiecesLevel03); }
Routine LevelManager::SpawnLevel04() { return spawnFrom(towerPiecesLevel04); }
Routine LevelManager::SpawnLevel05() { return spawnFrom(towerPiecesLevel05); }

// --- menu panels ---

void LevelManager::ShopOpen() { startRoutine(OpenShop()); }
void LevelManager::ShopClosed() { startRoutine(CloseShop()); }
void LevelManager::CreditsOpen() { startRoutine(OpenCredits()); }
void LevelManager::CreditsClosed() { startRoutine(CloseCredits()); }
void LevelManager::HowToPlayOpen() { startRoutine(OpenHowToPlay()); }
void LevelManager::HowToPlayClosed() { startRoutine(CloseHowToPlay()); }

// Each open or close takes a new number, and after its wait goes on only if that number is still
// the latest. If opening takes 5 and a close within the quarter second takes 6, the opening finds
// 5 out of date and leaves before it can set shopping.
Routine LevelManager::OpenShop() {
  const int move = ++shopMoves_;
  setActive(shopMenuPanel, true);
  co_await seconds(0.25);
  if (move != shopMoves_) co_return;
  setActive(characterSelectPanel, true);
  trigger(shopMenuPanel, "PanelOn");
  // From here onFrame keeps the play button hidden, until CloseShop lowers the flag.
  shopping = true;
}

Routine LevelManager::CloseShop() {
  const int move = ++shopMoves_;
  setActive(characterSelectPanel, false);
  trigger(shopMenuPanel, "PanelOff");
  // Lowered before the wait, so the play button can return while the panel is still closing.
  shopping = false;
  co_await seconds(0.25);
  // If the shop was opened again during the wait, the panel must stay active.
  if (move != shopMoves_) co_return;
  setActive(shopMenuPanel, false);
}

// Credits count their moves separately, so opening them does not cancel a shop move still waiting.
Routine LevelManager::OpenCredits() {
  const int move = ++creditsMoves_;
  setActive(infoMenuPanel, true);
  co_await seconds(0.25);
  if (move != creditsMoves_) co_return;
  trigger(infoMenuPanel, "PanelOn");
  viewingCredits = true;
}

Routine LevelManager::CloseCredits() {
  const int move = ++creditsMoves_;
  trigger(infoMenuPanel, "PanelOff");
  viewingCredits = false;
  // The panel stays active for this quarter second so that PanelOff has time to play before it is
  // switched off.
  co_await seconds(0.25);
  if (move != creditsMoves_) co_return;
  setActive(infoMenuPanel, false);
}

// This panel gets no animator trigger: it shows as soon as it is active, and viewingHowToPlay
// follows a quarter second later.
Routine LevelManager::OpenHowToPlay() {
  const int move = ++howToPlayMoves_;
  setActive(howToPlayPanel, true);
  co_await seconds(0.25);
  if (move != howToPlayMoves_) co_return;
  viewingHowToPlay = true;
}

Routine LevelManager::CloseHowToPlay() {
  const int move = ++howToPlayMoves_;
  viewingHowToPlay = false;
  co_await seconds(0.25);
  // A reopening during the wait has taken a newer number, so this older close leaves the panel on.
  if (move != howToPlayMoves_) co_return;
  setActive(howToPlayPanel, false);
}

}  // namespace egg
