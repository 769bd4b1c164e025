/*
 * Builds, flies, draws and retires fighter aircraft, and holds the table of types they are made
 * from. A new aircraft is a placeholder until its first Advance, which reads TypeCode and fills in
 * picture, hit points and guns. Later frames run in a fixed order: smoke, guns or probe, steering,
 * the shot-down check, formation, collisions, climb and timers. Player and computer share that
 * path and part at PlayerControl and AIControl. FireTimer serves bursts, probes and the climb
 * alike. A State below fsStart marks a loss, which Explode hides at once and RemoveFromPlay
 * retires some frames later.
 */
#include "world/Fighter.h"

#include <algorithm>
#include <numbers>
#include <string>
#include <vector>

#include "platform/DXImageList.h"
#include "platform/Numbers.h"
#include "world/WorldContext.h"
#include "world/BombsAndRockets.h"
#include "world/Bullets.h"
#include "world/CameraAndTerrain.h"
#include "world/Effects.h"
#include "world/HqMessages.h"

namespace sc {

namespace {

constexpr long double Pi = std::numbers::pi_v<long double>;

// clang-format off
constexpr std::array<TFighterType, FighterTypeCount> FighterTypes{{
  //  image           hit points        speed      turn   guns type interval ammo   load   muzzles
  {"spitfire_mk5", {60, 60, 60},     0.387f,    1.1f,  2, 2,  70, false, false, {{{54, 26}, {54, 59}}}},
  {"spitfire_mk1", {50, 50, 50},     0.3781f,   1.05f, 6, 0, 120, false, false,
   {{{53, 10}, {53, 20}, {53, 30}, {53, 50}, {53, 60}, {53, 70}}}},
  {"hurricane",    {30, 30, 30},     0.35673f,  0.75f, 4, 0, 100, false, false, {{{52, 17}, {52, 28}, {52, 53}, {52, 64}}}},
  {"P40",          {40, 40, 40},     0.36f,     0.75f, 4, 1, 120, false, false, {{{54, 15}, {54, 30}, {54, 54}, {54, 67}}}},
  {"P51",          {80, 80, 80},     0.456f,    1.05f, 6, 1, 100, false, false,
   {{{50, 13}, {50, 23}, {50, 33}, {50, 53}, {50, 63}, {50, 73}}}},
  {"yak3",         {70, 70, 70},     0.389f,    0.9f,  2, 2, 100, false, false, {{{52, 41}, {52, 41}}}},
  {"f2a2",         {40, 40, 40},     0.335f,    0.6f,  2, 1,  80, false, false, {{{45, 34}, {45, 40}}}},
  {"f4u",          {85, 85, 85},     0.46569f,  0.9f,  6, 1, 100, false, false,
   {{{58, 10}, {58, 20}, {58, 30}, {58, 60}, {58, 70}, {58, 80}}}},
  {"f6f",          {60, 60, 60},     0.39629f,  0.75f, 6, 1, 150, false, false,
   {{{54, 10}, {54, 20}, {54, 30}, {54, 50}, {54, 60}, {54, 70}}}},
  {"mosquito",     {100, 100, 100},  0.3969f,   0.45f, 2, 2,  70, false, false, {{{79, 55}, {79, 57}}}},
  {"hayate",       {700, 400, 200},  0.4047f,   1.05f, 4, 2, 100, false, true,  {{{56, 21}, {56, 38}, {56, 45}, {56, 67}}}},
  {"nitan",        {500, 300, 200},  0.3924f,   0.6f,  4, 1,  90, false, true,  {{{48, 17}, {48, 31}, {48, 39}, {48, 53}}}},
  {"p38",          {60, 60, 60},     0.431976f, 0.45f, 4, 1, 100, false, false, {{{58, 33}, {58, 46}, {58, 52}, {58, 64}}}},
  {"p47",          {70, 70, 70},     0.447534f, 0.6f,  6, 1, 170, false, false,
   {{{64, 8}, {64, 21}, {64, 34}, {64, 60}, {64, 73}, {64, 86}}}},
  {"syusui",       {300, 100, 50},   0.51888f,  0.45f, 2, 2,  70, false, false, {{{30, 12}, {30, 39}}}},
  {"hayabusa",     {450, 200, 100},  0.321057f, 1.5f,  2, 1,  70, true,  true,  {{{53, 37}, {53, 42}}}},
  {"hien",         {500, 300, 200},  0.397f,    0.9f,  2, 2, 125, true,  true,  {{{52, 19}, {52, 65}}}},
}};
// clang-format on

constexpr int32_t HayabusaType = 15;
constexpr int32_t RoundsPerGun = 500;

// Whole-degree heading as a table row: 360 is 0.
int32_t HeadingRow(int64_t deg) { return static_cast<int32_t>(((deg % 360) + 360) % 360); }

int32_t RoundI(long double v) { return static_cast<int32_t>(Round(v)); }

// Every aircraft may lead the same formation: its slots are turned through the
// headings once and shared, and each aircraft starts from a copy with no members.
const TFormationPosClass& LeadersFormation() {
  // All slots lie on the west edge of a 600 px square, so at heading 0 they trail the leader. Join
  // fills them in this order: the outer ones at 0 and 500 go first, and {0, 300}, straight behind
  // the leader, goes last.
  static const TFormationPosClass formation(
      600, std::array<TPoint, 6>{TPoint{0, 0}, {0, 500}, {0, 100}, {0, 400}, {0, 200}, {0, 300}});
  return formation;
}

}  // namespace

uint8_t AircraftType(const std::string& caption) {
  for (const TSelectableAircraft& a : SelectableAircraft)
    if (caption == a.Caption) return a.TypeCode;
  return HayabusaType;
}

const TFighterType& FighterType(int32_t typeCode) {
  if (typeCode < 0 || typeCode >= FighterTypeCount) typeCode = HayabusaType;
  return FighterTypes[typeCode];
}

TFighter::TFighter(TSpriteEngine* parent) : TCombatUnit(parent) {
  StartStill(Game().Picture("hayabusa"));
  SetFamily(sfFighter);
  CollisionFamilies = FamilyBit(sfTama);
  Collisioned = true;
  SetZ(AircraftZ);
  Formation = std::make_unique<TFormationPosClass>(LeadersFormation());
}

TFighter::~TFighter() { ForgetMe(); }

// The six-frame delay before removal lets every holder drop an invisible
// aircraft; while the developer view freezes them they cannot, so a freed
// aircraft also clears the references to it that fighters hold.
void TFighter::ForgetMe() {
  // This runs from the destructor, when the game or the engine may already be gone, hence both
  // null tests.
  if (TWorldContext* game = CurrentGame()) {
    if (game->PlayerFighter == this) game->PlayerFighter = nullptr;
    if (game->CameraTarget == this) game->CameraTarget = nullptr;
  }
  TSpriteEngine* world = Engine();
  if (!world) return;
  // Target and Members are plain pointers that own nothing, so one left behind would point at
  // freed memory.
  for (int32_t i = 0; i < world->Count(); ++i) {
    auto* f = AsAt<TFighter>(*world, i);
    if (!f || f == this) continue;
    if (f->Target == this) f->Target = nullptr;
    if (f->Formation)
      for (TFighter*& m : f->Formation->Members)
        if (m == this) m = nullptr;
  }
}

// Faster types are worth more: 0.387 px/ms gives 387 points, the hayabusa's 0.321057 gives 321.
int32_t TFighter::ScoreValue() const { return RoundI(static_cast<long double>(BaseSpeed) * 1000); }

void TFighter::SetUpFighterType() {
  const TFighterType& type = FighterType(TypeCode);
  TPictureCollectionItem& image = Game().Picture(type.Image);
  // Must come before the gun table is built, which turns the muzzles about the middle of this
  // picture's Width.
  SetImage(&image);
  AnimCount = image.PatternCount();
  // A difficulty above 2 uses the last column: a nitan gets 500, 300 or 200 points.
  HitPoints = type.HitPoints[std::min<int32_t>(Game().Difficulty, 2)];
  BaseSpeed = type.BaseSpeed;
  TurnDeg = type.TurnDeg;
  if (type.PlayerLoad) {
    Rockets = Game().Loadout.Rockets;
    Bombs = Game().Loadout.Bombs;
  }
  // Rows with fewer than six guns leave the rest of Muzzles zero, so just the first GunCount
  // points are handed on.
  std::vector<TPoint> muzzles(type.Muzzles.begin(), type.Muzzles.begin() + type.GunCount);
  GunTable = std::make_unique<TFrontGunPosClass>(type.GunType, type.Interval, Width, type.GunCount,
                                                 type.PlayerAmmo ? Game().Loadout.GunRounds : RoundsPerGun, muzzles);
  SmokesWhenHit = true;
  AnimPos = AngleToFrame(AnimCount, HeadingDeg);
  // Computer-flown aircraft keep a blank record, heading east, until their first leg.
  if (this == Game().PlayerFighter) {
    // The player steers by PlayerHeading, so the motion is armed as mmFixed instead of homing, and
    // its bearing is set in radians: 90 degrees becomes pi / 2.
    ArmMotion(Motion, static_cast<long double>(BaseSpeed) * Throttle, X, Y, mmFixed, 0, Pi * TurnDeg / 180);
    Motion.Bearing = PlayerHeading / 180.0L * Pi;
    LaunchMotion(Motion, RoundI(X), RoundI(Y), 0, 0, Motion);
  }
}

void TFighter::Advance(int32_t moveCount) {
  if (!TypeReady) {
    SetUpFighterType();
    TypeReady = true;
  }
  // DeathFrames goes from 0 to 6 in six frames and the seventh removes the aircraft. The return
  // also keeps the code below away from Formation and GunTable once RemoveFromPlay has emptied
  // them.
  if (!Visible) {
    if (DeathFrames <= 5)
      ++DeathFrames;
    else if (!Deaded())
      RemoveFromPlay();
    return;
  }
  if (Game().DebugView) {
    if (this == Game().PlayerFighter) DebugMove();
    return;
  }
  TImageSprite::Advance(moveCount);
  RefreshCentre();
  if (Random(60) == 0 && Side == 0 && State >= fsStart) EngagementScan();

  // The limit is 20 points for every type, not a share of the full value. SmokeTimer also runs
  // while the aircraft is unhurt, so the first puff usually comes at once and later ones wait for
  // more than 30 ms.
  if (State >= fsStart && SmokesWhenHit && HitPoints <= 20 && SmokeTimer > 30) {
    SmokeTimer = 0;
    EmitDamageSmoke();
  } else {
    SmokeTimer += moveCount;
  }

  // Guns and probes both need level flight and exclude each other: a computer-flown aircraft that
  // is not firing sends a probe each time FireTimer passes 300 ms. The player needs none, as the
  // key sets Firing.
  if (ClimbState == 0 && Firing) {
    FireGuns(moveCount);
  } else if (this != Game().PlayerFighter && ClimbState == 0 && FireTimer > 300) {
    FireTimer = 0;
    LaunchProbe();
  }

  if (this == Game().PlayerFighter)
    PlayerControl(moveCount);
  else
    AIControl(moveCount);

  // A route's raDestroy sets State inside AIControl and explodes in this same frame. Hit points
  // are tested after this check, so an aircraft at zero explodes one frame later, and a hit taken
  // in Collision below one frame later still.
  if (State == fsShotDown) Explode();
  if (State >= fsStart) Formation->Update(this, HeadingRow(Trunc(Motion.HeadingDeg)), Throttle);
  RefreshAimPoint();
  if (HitPoints <= 0) State = fsShotDown;
  // Only the player's side looks for enemy rounds itself; a climbing aircraft is out of reach.
  if (Side == 0 && ClimbState == 0) Collision();
  StepClimb();
  // A climb empties the charge and 5000 ms refill it; the cap is the value FighterCommand asks
  // for.
  ClimbCharge = std::min(ClimbCharge + moveCount, 5000);
  FireTimer += moveCount;
}

// Developer view: the direction inputs move the player's aircraft directly.
void TFighter::DebugMove() {
  TPoint nudge = Game().DeveloperNudge();
  if (nudge.x < 0) X -= 10;
  if (nudge.x > 0) X += 10;
  if (nudge.y < 0) Y -= 10;
  if (nudge.y > 0) Y += 10;
}

void TFighter::RefreshAimPoint() {
  // The reach grows with speed and throttle: 430 px for 0.3 px/ms at full throttle, so a hayabusa
  // at 0.7 looks about 322 px ahead. Adding the engine's X and Y gives screen coordinates, which
  // Pursue compares with the target's screen bounds before it drops a bomb.
  long double k = static_cast<long double>(BaseSpeed) / 0.3L * 430 * Throttle;
  AimPointX = RoundI(X + Engine()->X + Width / 2 + k * Motion.DirCos);
  AimPointY = RoundI(Y + Engine()->Y + Height / 2 + k * Motion.DirSin);
}

// The evasive climb steps per frame, not per millisecond.
void TFighter::StepClimb() {
  switch (ClimbState) {
    case 1:
      ClimbScale = static_cast<float>(ClimbScale + 0.02L);
      if (ClimbScale >= 1.5f) {
        ClimbState = 2;
        // Restarted to time the hold, which ends above 400 ms. The probe branch in Advance cannot
        // reset it meanwhile, since it needs ClimbState 0.
        FireTimer = 0;
      }
      break;
    case 2:
      if (FireTimer > 400) ClimbState = 3;
      break;
    case 3:
      ClimbScale = static_cast<float>(ClimbScale - 0.02L);
      if (ClimbScale <= 1.0f) ClimbState = 0;
      break;
    default: break;
  }
}

void TFighter::PlayerControl(int32_t moveCount) {
  Turning = false;
  // The turn follows elapsed time: TurnDeg 1.5 over 16 ms gives 4.36, rounded to 4 degrees. The
  // tests below keep PlayerHeading within 0 to 359.
  int32_t d = RoundI(0.1818L * TurnDeg * moveCount);
  if (KeyLeft) {
    PlayerHeading -= d;
    if (PlayerHeading < 0) PlayerHeading = 359;
    Turning = true;
  }
  if (KeyRight) {
    PlayerHeading += d;
    if (PlayerHeading > 359) PlayerHeading = 0;
    Turning = true;
  }
  // FireGuns has already run in this frame, so a key pressed now fires from the next one.
  Firing = KeyFire;
  Motion.Bearing = PlayerHeading / 180.0L * Pi;
  LaunchMotion(Motion, RoundI(X), RoundI(Y), 0, 0, Motion);
  StepMotion(Motion, moveCount, {0, 0}, Motion);
  X = Motion.PosX;
  Y = Motion.PosY;
  AnimPos = AngleToFrame(AnimCount, PlayerHeading);
}

// The pressed flag is read for turns and guns alone. Throttle, bomb, rocket and climb act on every
// call whatever its value, so a caller must not send them again on release.
void FighterCommand(TFighter* fighter, TPlayerCommand command, bool pressed) {
  if (!fighter || Game().DebugView) return;
  TFighter& f = *fighter;
  auto setThrottle = [&f](long double throttle) {
    f.Throttle = static_cast<float>(throttle);
    // The motion was armed with a speed worked out from the old throttle, so it is rewritten here.
    // The camera gets 0.05 px/ms more: a hayabusa at 0.9 flies at about 0.289 and its camera at
    // 0.339.
    f.Motion.Speed = static_cast<long double>(f.BaseSpeed) * f.Throttle;
    if (&f == Game().PlayerFighter && Game().Camera) Game().Camera->Motion.Speed = static_cast<long double>(f.BaseSpeed) * f.Throttle + 0.05L;
  };
  using enum TPlayerCommand;
  switch (command) {
    case TurnLeft: f.KeyLeft = pressed; break;
    case TurnRight: f.KeyRight = pressed; break;
    case Guns: f.KeyFire = pressed; break;
    case ThrottleUp: setThrottle(std::min(f.Throttle + 0.1L, 1.0L)); break;
    case ThrottleDown: setThrottle(std::max(f.Throttle - 0.1L, 0.5L)); break;
    case Bomb:
      if (f.ClimbState == 0 && f.Bombs > 0) {
        DropBomb(f);
        f.Bombs -= 1;
      }
      break;
    case Rocket:
      if (f.ClimbState == 0 && f.Rockets > 0) {
        FireRocket(f);
        f.Rockets -= 1;
      }
      break;
    case EvasiveClimb:
      if (f.ClimbCharge >= 5000) {
        f.ClimbState = 1;
        f.ClimbCharge = 0;
      }
      break;
    default: break;
  }
}

void TFighter::FireGuns(int32_t moveCount) {
  // The burst's last frame still fires; the player's key sets Firing again each frame.
  if (FireTimer > 1000) Firing = false;
  // Rows run from 0 to 359: a heading of 359.6 rounds to 360, which becomes row 0.
  int32_t h = HeadingRow(Round(Motion.HeadingDeg));
  for (int32_t g = 0; g < GunTable->GunCount; ++g) {
    // ShouldFire also advances the gun's timer and spends the round, so it must be called just
    // once per gun and frame.
    if (!GunTable->ShouldFire(g, moveCount)) continue;
    auto* round = new TTama(Engine());
    round->Owner = this;
    if (this != Game().PlayerFighter && Target) round->Target = Target;
    TPoint muzzle = GunTable->Muzzle(g, h);
    // The muzzle counts from the aircraft's top-left corner; taking off half the round's size
    // centres the round on it.
    round->X = X + muzzle.x - round->Width / 2;
    round->Y = Y + muzzle.y - round->Height / 2;
    round->BulletKind = bkGunShot;
    round->LaunchSpeed = 2.0f;
    round->LaunchSpread = 0;
    round->LaunchHeading = RoundI(Motion.HeadingDeg);
    round->LoadGun(GunTable->GunType);
    round->ReportShot();
  }
}

void TFighter::EmitDamageSmoke() { EmitSmoke(*this, Motion.HeadingDeg, 0.1L, 8, nullptr, TSmokeBearing::Fighter); }

void TFighter::HandleCollision(TSprite* other, bool& done) {
  done = false;
  if (auto* bullet = As<TTama>(other)) bullet->StrikeVictim(*this, done);
}

// Runs once per aircraft, since a hidden one returns early from Advance.
void TFighter::Explode() {
  Game().CreditLoss(Side, ScoreValue());
  Game().PlaySoundAt("Explosion", ScreenX(), ScreenY());
  SpawnDebris(Engine(), Image()->Name + "_JIB", RoundI(X), RoundI(Y));
  // Still collides until removed, so the player's rounds can strike the wreck.
  Visible = false;
}

void TFighter::RemoveFromPlay() {
  if (this == Game().PlayerFighter) HandOverPlayerRole();
  GunTable.reset();
  Formation.reset();
  Dead();
}

// The first visible side-0 fighter in engine order takes over. InFlight is cleared beforehand and
// stays false when none is found, which ends the mission.
void TFighter::HandOverPlayerRole() {
  Game().InFlight = false;
  TSpriteEngine& world = *Engine();
  for (int32_t i = 0; i < world.Count(); ++i) {
    auto* f = AsAt<TFighter>(world, i);
    if (!f || !f->Visible || f == Game().PlayerFighter || f->Side != 0) continue;
    Game().PlayerFighter = f;
    Game().InFlight = true;
    Game().CameraTarget = f;
    // A wingman's motion homes on a point; arming it as mmFixed keeps its speed and turn rate but
    // leaves the steering to PlayerControl.
    ArmMotion(f->Motion, f->Motion.Speed, f->X, f->Y, mmFixed, 0, f->Motion.TurnRate);
    LaunchMotion(f->Motion, f->Motion.PosX, f->Motion.PosY, 0, 0, f->Motion);
    if (Game().Camera) Game().Camera->Dead();
    // Made only after PlayerFighter and CameraTarget name the wingman. It joins the engine whose
    // sprites are being walked, so the loop is left right after.
    Game().Camera = new TCameraPos(&world);
    Game().SayHq(hq::CommandPassedToWingman);
    return;
  }
  Game().SayHq(hq::SquadronLost);
  Game().AbortMission();
}

void TFighter::Render() {
  if (Game().MapView) return;
  if (ClimbState == 0) {
    TImageSprite::Render();
    return;
  }
  if (!Image() || !Engine()->Surface) return;
  // Drawn larger about its centre, as if nearer the viewer.
  long double s = ClimbScale, w = Width, h = Height;
  long double x = ScreenX(), y = ScreenY();
  // With x 200, width 100 and scale 1.5 the left edge is 175 and the right 325: 150 px about the
  // same centre, 250.
  TRect r{RoundI(x + (w - w * s) / 2), RoundI(y + (h - h * s) / 2), RoundI(x + w - (w - w * s) / 2),
          RoundI(y + h - (h - h * s) / 2)};
  Image()->StretchDraw(*Engine()->Surface, r, RoundI(AnimPos));
}

}  // namespace sc
