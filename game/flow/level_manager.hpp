#pragma once
#include <vector>

#include "platform/audio/audio_source.hpp"
#include "platform/core/component.hpp"

namespace egg {

class ScreenTransition;
class UIController;
class PauseMenu;
class DistanceCounter;

// The spine of the game: the run's state flags, the class-wide sound switches, the run music,
// the level reached on the tower and the tower spawner.
class LevelManager final : public Component {
public:
  ObjectRef playButton;
  ObjectRef introCamera;
  ObjectRef followCamera;
  ObjectRef infoMenuPanel;
  ObjectRef shopMenuPanel;
  ObjectRef characterSelectPanel;
  ObjectRef howToPlayPanel;
  std::vector<TemplateRef> towerPiecesLevel01;
  std::vector<TemplateRef> towerPiecesLevel02;
  std::vector<TemplateRef> towerPiecesLevel03;
  std::vector<TemplateRef> towerPiecesLevel04;
  std::vector<TemplateRef> towerPiecesLevel05;
  Ref<ScreenTransition> transition;
  ObjectRef player;
  vec3 playerStartPosition{0.f};
  vec3 playerContinuePosition01{0.f};
  vec3 playerContinuePosition02{0.f};
  vec3 playerContinuePosition03{0.f};
  vec3 playerContinuePosition04{0.f};
  vec3 playerContinuePosition05{0.f};
  vec3 playerLastPosition{0.f};
  bool resettingAll = false;
  bool resetTowerRotation = false;
  bool shopping = false;
  bool inGameOverScene = false;
  bool viewingCredits = false;
  bool viewingHowToPlay = false;
  int towersAmount = 0;
  int totalTowersSpawned = 0;
  int playerInLevel = 0;
  vec3 TowerPiece01Pos{0.f}, TowerPiece02Pos{0.f}, TowerPiece03Pos{0.f}, TowerPiece04Pos{0.f};
  vec3 TowerPiece05Pos{0.f}, TowerPiece06Pos{0.f}, TowerPiece07Pos{0.f}, TowerPiece08Pos{0.f};
  vec3 TowerPiece09Pos{0.f}, TowerPiece10Pos{0.f}, TowerPiece11Pos{0.f}, TowerPiece12Pos{0.f};
  Ref<UIController> uIControl;
  Ref<PauseMenu> pause;
  bool gamePlaying = false;
  Ref<DistanceCounter> distanceCount;
  Ref<AudioSource> mainMusicAudioSource;
  Ref<AudioSource> startMusicAudioSource;
  Ref<AudioSource> uIAudioSource01;
  static bool sfxActive;
  static bool musicActive;
  bool pitchBending = false;
  static constexpr float totalBendTime = 2.0f;
  float currentBendTime = 0.f;
  float startPitch = 1.0f;
  bool resetPreferences = false;

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onFrame() override;
  void onPhysicsStep() override;

  void GameReady();
  void GameStart();
  void MusicSwitch();
  void SfxSwitch();

  // Tower spawner.
  void Shuffle();
  Routine InitialTowerSpawn();
  void SpawnTower();
  Routine SpawnLevel01();
  Routine SpawnLevel02();
  Routine SpawnLevel03();
  Routine SpawnLevel04();
  Routine SpawnLevel05();

  // Continue and reset flows, behind a covered screen.
  void Continue();
  void Reset();
  Routine ContinueGame();
  Routine ResetGame();

  // Menu panels: each opens or closes in two steps a quarter of a second apart.
  void ShopOpen();
  void ShopClosed();
  void CreditsOpen();
  void CreditsClosed();
  void HowToPlayOpen();
  void HowToPlayClosed();
  Routine OpenShop();
  Routine CloseShop();
  Routine OpenCredits();
  Routine CloseCredits();
  Routine OpenHowToPlay();
  Routine CloseHowToPlay();

  // The fresh tower; the reset flow builds one too.
  void RespawnTowers();

  static int levelFor(int totalTowersSpawned, int currentLevel);

  // From the press on play to the game-over state: the countdown, the run and the egg's death.
  // The menu's panel buttons stay away all that time.
  bool runUnderway() const { return gamePlaying || (playPressed_ && !inGameOverScene); }

private:
  // Each panel's latest open or close: a routine overtaken by the other one while it waits
  // leaves its second step undone, so a close pressed during the opening stays closed.
  int shopMoves_ = 0, creditsMoves_ = 0, howToPlayMoves_ = 0;
  bool playPressed_ = false;  // since GameReady (or GameStart), until the game-over state
  bool runBegun_ = false;     // since GameStart, until the game-over state

  // Copies kept parked for a run: a template may stand several times among the pieces alive at
  // once, and a burst lasts about as long as a few coins take to collect.
  static constexpr size_t kParkedPieces = 3;
  static constexpr size_t kParkedBursts = 6;
  static constexpr size_t kRoutinesARun = 256;  // doors, bursts and spawns under way at once, with room
  void prepareRunCopies();
  void placeForContinue();
  void backToMenu();
  // What a continue and a reset share: the transition covering the screen, and once the egg
  // is in place, the egg let go and the screen uncovered on the menu.
  Routine coverScreen();
  Routine releaseEggAndUncover();
  Routine spawnFrom(std::vector<TemplateRef>& list);
  const vec3& piecePosition(int k) const;
};

}  // namespace egg
