/*
 * Builds mission records that fill every unit slot, and writes them to files. One pass of loops
 * takes slots in order through TSlots, places the units by angle and radius around the player's
 * start, and gives the moving ones a looping route. The loop counts must add up to UnitSlotCount
 * exactly: one unit too many or too few throws. The runaway mission is the finished stress mission
 * with its spawners rewritten, so a change to the first also changes the second.
 */
#include "stress/StressMission.h"

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "mission/KindCatalogue.h"
#include "mission/MissionFiles.h"

namespace sc::stress {

namespace {

// The player's start and the origin of all placements here, so moving it shifts the whole field
// together.
constexpr int32_t CentreX = 22500;
constexpr int32_t CentreY = 22500;

struct TPoint {
  int32_t X, Y;
};

// A point on a circle around the player's start; angle in degrees.
TPoint Around(double radius, double angle) {
  // The result is cut to whole units: Around(12000, 45) adds 8485 to each coordinate and gives
  // (30985, 30985).
  double a = angle * 3.14159265358979323846 / 180;
  return {CentreX + static_cast<int32_t>(radius * std::cos(a)), CentreY + static_cast<int32_t>(radius * std::sin(a))};
}

// Hands out the record's units from index 0 upwards. It holds only a reference, so the record must
// outlive it and the entries it returns.
class TSlots {
public:
  explicit TSlots(TMissionRecord& record) : record_(record) {}

  // Sets what all units share; the caller fills in the rest through the returned reference. The
  // heading is stored as given and may pass 360: the last enemy fighter gets 354 + 180 = 534.
  TUnitEntry& Next(uint8_t kind, uint8_t side, TPoint at, int32_t heading = 0) {
    // Tested before indexing, so a unit too many throws instead of writing past the array.
    if (next_ == UnitSlotCount) throw std::logic_error("the stress mission has more units than slots");
    TUnitEntry& u = record_.Units[next_++];
    u.Kind = kind;
    u.Side = side;
    u.X = at.X;
    u.Y = at.Y;
    u.ExVal1 = heading;
    u.EngagesFighters = 1;
    u.EngagesGround = 1;
    return u;
  }
  int32_t Used() const { return next_; }

private:
  TMissionRecord& record_;
  int32_t next_ = 0;
};

// The keyword must be one the catalogue knows, as the entry found is read straight away.
uint8_t Kind(const char* keyword) { return FindKindByKeyword(keyword)->Code; }

// Moves through the points in turn and starts again; bombers bomb along the way.
void SetRoute(TUnitEntry& u, const std::vector<TPoint>& points, bool bombing = false) {
  // Counts the entries written, so the points follow the bombing entry when there is one. Two
  // points with bombing give the actions 3, 1, 1, 0; the route array needs room for the points and
  // up to two more.
  int32_t i = 0;
  if (bombing) u.Route[i++].Action = 3;
  for (TPoint p : points) u.Route[i++] = TRoutePoint{1, {}, p.X, p.Y};
  // The closing 0 ends the route; entries after it are left as they were.
  u.Route[i].Action = 0;
}

template <size_t N>
uint8_t Cycle(const char* const (&keywords)[N], int32_t i) {
  // Wraps round the list, so a loop may run longer than its names: index 5 of four names takes the
  // second.
  return Kind(keywords[i % N]);
}

}  // namespace

std::unique_ptr<TMissionRecord> MakeStressMission(const TMissionRecord& map) {
  auto record = NewMissionRecord();
  TMissionRecord& r = *record;
  WriteMissionText(r.MissionName, "負荷試験");
  WriteMissionText(r.Briefing, "全スロットを使った負荷試験用のミッション。");
  WriteMissionText(r.MissionMode, "SINGLEM");
  for (int32_t d = 0; d < 3; ++d) {
    r.GunRounds[d] = 1500;
    r.Bombs[d] = 6;
    r.Rockets[d] = 8;
  }
  // Only the terrain comes from the map; its units and texts are not used.
  std::memcpy(r.Terrain, map.Terrain, sizeof r.Terrain);
  r.PlayerStartX = CentreX;
  r.PlayerStartY = CentreY;
  r.PlayerStartHeading = 270;
  // The field never runs out of targets, so the flight goes on until the pilot falls.
  r.GoalWinDisabled = 1;

  TSlots slots(r);
  static const char* const OwnFighters[] = {"WM_HAYABUSA", "WM_HAYATE", "WM_NITAN", "WM_HIEN"};
  static const char* const EnemyFighters[] = {"P40", "HURRICANE", "SPITFIRE_MK5", "P51", "F4U",
                                              "F6F", "P38",       "P47",          "YAK3", "MOSQUITO"};
  static const char* const EnemyBombers[] = {"B17", "B24", "B29", "BURENIMU"};
  static const char* const OwnBombers[] = {"DONRYU", "KYUKYU"};
  static const char* const EnemyTanks[] = {"M3", "M4", "T34", "M16"};
  static const char* const OwnTanks[] = {"T97", "M3_FRI"};
  static const char* const Guns[] = {"TAIKU_MG", "H37MMHOU", "H75MMHOU", "155MMHOU", "25PDHOU"};
  static const char* const Buildings[] = {"FUELCAN", "BUNKER", "OILTANK", "FACTORY", "WARHOUSE", "LONGTENT", "AF_DUMP"};
  static const char* const Vehicles[] = {"JP_LORRY", "AF_TRUCK", "AF_LORRY", "AF_TRACTOR", "M3HT"};

  // The leader's three wingmen, beside the start.
  for (int32_t i = 0; i < 3; ++i) slots.Next(Kind("WM_HAYABUSA"), 0, {CentreX - 300 + 300 * i, CentreY + 400}, 270);
  // Own fighters on patrol circuits around the start.
  for (int32_t i = 0; i < 37; ++i) {
    // The radius grows with the angle, from 1500 to 5820, so the fighters start on a spiral and
    // not all at one distance.
    double a = i * 360.0 / 37;
    TUnitEntry& u = slots.Next(Cycle(OwnFighters, i), 0, Around(1500 + 120 * i, a), static_cast<int32_t>(a));
    SetRoute(u, {Around(3000, a + 90), Around(3000, a + 180), Around(3000, a + 270), Around(3000, a)});
  }
  // Enemy fighters coming in from every side.
  for (int32_t i = 0; i < 60; ++i) {
    // Sixty steps of 6 degrees close the circle; adding 180 to the heading turns each fighter back
    // along its own radius.
    double a = i * 6.0;
    TUnitEntry& u = slots.Next(Cycle(EnemyFighters, i), 1, Around(2500 + 110 * i, a), static_cast<int32_t>(a + 180));
    SetRoute(u, {Around(800, a + 180), Around(4000, a + 90), Around(800, a)});
  }
  // Bomber streams across the field, bombing on the way.
  for (int32_t i = 0; i < 24; ++i) {
    double a = i * 15.0;
    TUnitEntry& u = slots.Next(Cycle(EnemyBombers, i), 1, Around(7000, a), static_cast<int32_t>(a + 180));
    SetRoute(u, {Around(7000, a + 180), Around(7000, a)}, true);
  }
  for (int32_t i = 0; i < 8; ++i) {
    // The 20 degrees keep these starts off the enemy bombers' angles, which are multiples of 15.
    double a = i * 45.0 + 20;
    TUnitEntry& u = slots.Next(Cycle(OwnBombers, i), 0, Around(5000, a), static_cast<int32_t>(a + 180));
    SetRoute(u, {Around(5000, a + 160), Around(5000, a)}, true);
  }
  // Tank lines facing each other across the start.
  for (int32_t i = 0; i < 20; ++i) {
    // Enemy columns start at X 20500 and own ones at 20600, both 200 apart, so the lines pass
    // between each other.
    TUnitEntry& e = slots.Next(Cycle(EnemyTanks, i), 1, {CentreX - 2000 + 200 * i, CentreY - 1800}, 90);
    SetRoute(e, {{CentreX - 2000 + 200 * i, CentreY + 1800}, {CentreX - 2000 + 200 * i, CentreY - 1800}});
    TUnitEntry& o = slots.Next(Cycle(OwnTanks, i), 0, {CentreX - 1900 + 200 * i, CentreY + 1800}, 270);
    SetRoute(o, {{CentreX - 1900 + 200 * i, CentreY - 1800}, {CentreX - 1900 + 200 * i, CentreY + 1800}});
  }
  // Guns in a ring, mostly the enemy's.
  for (int32_t i = 0; i < 24; ++i) {
    double a = i * 15.0;
    // Three radii, 2600, 3000 and 3400, take turns; every fourth gun is the player's side's, 6 of
    // 24.
    slots.Next(Cycle(Guns, i), i % 4 == 0 ? 0 : 1, Around(2600 + 400 * (i % 3), a), static_cast<int32_t>(a));
  }
  // Buildings in blocks around the start.
  for (int32_t i = 0; i < 30; ++i)
    slots.Next(Cycle(Buildings, i), 1, {CentreX + 2500 + 150 * (i % 6), CentreY - 1200 + 250 * (i / 6)});
  // Convoys running back and forth.
  for (int32_t i = 0; i < 10; ++i) {
    TUnitEntry& u = slots.Next(Cycle(Vehicles, i), 1, {CentreX - 4000, CentreY - 2500 + 120 * i});
    SetRoute(u, {{CentreX + 4000, CentreY - 2500 + 120 * i}, {CentreX - 4000, CentreY - 2500 + 120 * i}});
  }
  for (int32_t i = 0; i < 2; ++i) {
    TUnitEntry& u = slots.Next(Kind("FLETCHER"), 1, {CentreX - 6000, CentreY + 3000 + 600 * i});
    SetRoute(u, {{CentreX + 6000, CentreY + 3000 + 600 * i}, {CentreX - 6000, CentreY + 3000 + 600 * i}});
  }
  // Event triggers around the start.
  for (int32_t i = 0; i < 6; ++i) {
    // Neighbouring triggers are 2000 apart, so their 1200-wide areas do not overlap.
    TUnitEntry& t = slots.Next(EventTriggerKind, 1, Around(2000, i * 60.0));
    t.Width = 1200;
    t.Height = 1200;
    std::strcpy(t.Text, "TRIGGER");
  }
  // Spawners: each group refilled by its own.
  for (int32_t i = 0; i < 3; ++i) {
    TUnitEntry& s = slots.Next(SpawnerKind, 0, Around(4000, 90 + 120 * i));
    // Starts at the second name, so these spawners make WM_HAYATE, WM_NITAN and WM_HIEN.
    s.SpawnKind = Cycle(OwnFighters, i + 1);
    // In a spawner this field picks the group counted against SpawnLimit, not a heading: 0 own
    // fighters, 1 enemy fighters, 2 ground units. It must be set after Next, which writes the
    // heading there.
    s.ExVal1 = 0;
    s.SpawnLimit = OwnFighterLimit;
    SetRoute(s, {Around(1000, 90 + 120 * i), Around(3000, 150 + 120 * i)});
  }
  for (int32_t i = 0; i < 6; ++i) {
    TUnitEntry& s = slots.Next(SpawnerKind, 1, Around(6000, 60 * i));
    s.SpawnKind = Cycle(EnemyFighters, i);
    s.ExVal1 = 1;
    s.SpawnLimit = EnemyFighterLimit;
    SetRoute(s, {Around(500, 60 * i + 180), Around(3000, 60 * i + 90)});
  }
  for (int32_t i = 0; i < 3; ++i) {
    TUnitEntry& s = slots.Next(SpawnerKind, 1, Around(8000, 45 + 120 * i));
    // The first makes B24s with a bombing route, the other two M4 and T34 tanks.
    s.SpawnKind = i == 0 ? Kind("B24") : Cycle(EnemyTanks, i);
    s.ExVal1 = 2;
    s.SpawnLimit = GroundLimit;
    SetRoute(s, {Around(8000, 225 + 120 * i), Around(8000, 45 + 120 * i)}, i == 0);
  }
  // Catches a changed loop count: 3 + 37 + 60 + 24 + 8 + 40 + 24 + 30 + 10 + 2 + 6 + 12 = 256.
  if (slots.Used() != UnitSlotCount) throw std::logic_error("the stress mission leaves slots empty");
  return record;
}

std::unique_ptr<TMissionRecord> MakeRunawayMission(const TMissionRecord& map) {
  auto record = MakeStressMission(map);
  for (TUnitEntry& u : record->Units) {
    // Everything but the spawners stays as in the stress mission, so the slot total still holds.
    if (u.Kind != SpawnerKind) continue;
    u.SpawnKind = Kind("P40");
    u.Side = 1;
    u.ExVal1 = 2;
    u.SpawnLimit = GroundLimit;
    // Away from the start, so the pilot lives while the pile grows; every spawned fighter flies the same loop.
    TPoint spot = Around(12000, 45);
    u.X = spot.X;
    u.Y = spot.Y;
    // SetRoute writes just three entries here, while the bombing spawner had four; clearing first
    // leaves nothing of the old routes behind.
    std::memset(u.Route, 0, sizeof u.Route);
    SetRoute(u, {{spot.X + 1000, spot.Y}, spot});
  }
  return record;
}

// The map record serves only as the terrain's source and is freed on return, together with the
// mission.
void WriteStressMission(const std::string& gameFolder, const std::string& path) {
  auto map = NewMissionRecord();
  ReadMissionFile(*map, gameFolder + "/allare.map");
  WriteMissionFile(*MakeStressMission(*map), path);
}

void WriteRunawayMission(const std::string& gameFolder, const std::string& path) {
  auto map = NewMissionRecord();
  ReadMissionFile(*map, gameFolder + "/allare.map");
  WriteMissionFile(*MakeRunawayMission(*map), path);
}

}  // namespace sc::stress
