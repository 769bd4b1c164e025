// Ground units seen from above: tanks with their turrets, half-tracks, lorries and
// tractors, field and anti-aircraft guns, the destroyer and the buildings. Moving and
// turning units are rotation strips; the ship and the buildings are single pictures.
// Turret strips are sized so that, drawn at the body's position plus their offset, they
// turn about the body's own turning centre.
#include <cairo.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "Draw.h"
#include "Pictures.h"
#include "world/NoFighter.h"

namespace mkassets {
namespace {

constexpr double kPi = 3.14159265358979323846;

constexpr TColour kOliveDrab = Rgb(86, 88, 50), kTrack = Rgb(62, 60, 56), kKhaki = Rgb(150, 132, 84);
constexpr TColour kJpGreen = Rgb(84, 92, 52), kJpBrown = Rgb(112, 82, 52), kSovietGreen = Rgb(66, 86, 48);
constexpr TColour kBritishGreen = Rgb(76, 84, 54), kCanvas = Rgb(146, 136, 98), kSandbag = Rgb(172, 152, 110);
constexpr TColour kDirt = Rgb(118, 94, 64), kConcrete = Rgb(156, 156, 150), kSteel = Rgb(112, 118, 126);
constexpr TColour kDeck = Rgb(92, 102, 114), kHullGrey = Rgb(120, 130, 140), kRust = Rgb(132, 74, 42);
constexpr TColour kRoof = Rgb(164, 72, 46), kIron = Rgb(150, 156, 160), kBlack = Rgb(28, 28, 28);
constexpr TColour kWhite = Rgb(236, 236, 236), kGlass = Rgb(110, 140, 186), kGunMetal = Rgb(54, 54, 56);

void Tracks(TPainter& pt, double x0, double x1, double y, double w) {
  pt.Block((x0 + x1) / 2, y, x1 - x0, w, w * 0.18, kTrack);
  for (double x = x0 + 2; x < x1 - 1.5; x += 3.2) pt.Line(x, y - w / 2 + 0.8, x, y + w / 2 - 0.8, 0.8, Scale(kTrack, 0.6));
}

void Wheel(TPainter& pt, double x, double y, double len, double wid) { pt.Block(x, y, len, wid, wid * 0.3, kBlack); }

void UsStar(TPainter& pt, double x, double y, double r, TColour ground) {
  pt.Disc(x, y, r * 1.12, kWhite);
  pt.Disc(x, y, r * 0.96, ground);
  pt.Star(x, y, r * 0.92, kWhite);
}

// A tank hull from x0 (rear) to x1 (front), tracks along both sides, engine deck behind.
// `round` rounds the front corners (a cast hull), `glacis` is the share of the length the
// sloped front plate takes, shaded as a face turned toward the front.
void TankHull(TPainter& pt, double x0, double x1, double wid, double track, TColour c, double round = 0,
              double glacis = 0.12) {
  Tracks(pt, x0, x1, -wid / 2 + track / 2, track);
  Tracks(pt, x0, x1, wid / 2 - track / 2, track);
  double hw = wid / 2 - track * 0.75, len = x1 - x0;
  if (round > 0) {  // one rounded casting: the hull is a body, lit like a cylinder across it
    std::vector<TPt> st = {{x0 + 1.5, hw * 0.96}, {x0 + 3, hw}, {x1 - round, hw}, {x1 - round * 0.4, hw * 0.86},
                           {x1 - 1.5, hw * 0.55}, {x1 - 0.5, hw * 0.2}};
    pt.Body(st, c);
  } else {
    pt.Block((x0 + x1) / 2, 0, len - 3, hw * 2, len * 0.06, c);
  }
  double g = len * glacis;
  pt.Polygon({{x1 - 1.5 - g, -hw * 0.92}, {x1 - 1.5, -hw * 0.8}, {x1 - 1.5, hw * 0.8}, {x1 - 1.5 - g, hw * 0.92}},
             pt.Lit(c, 0.55, 0, 0.83), false);
  double deck = len * 0.26;
  pt.Block(x0 + deck / 2 + 3, 0, deck, hw * 1.5, 1.5, Scale(c, 0.92));
  for (double x = x0 + 5; x < x0 + deck + 1; x += 2.6) pt.Line(x, -hw * 0.65, x, hw * 0.65, 0.8, Scale(c, 0.6));
}

// --- tanks -------------------------------------------------------------------------
// The turret turns about the picture's centre, so where a tank's turret sits off the
// middle of its hull, the hull is drawn shifted instead.

void StuartBody(TPainter& pt) {  // short, high hull; narrow tracks; sponsons over the tracks in front
  TankHull(pt, -34, 32, 38, 7, kOliveDrab, 0, 0.18);
  for (double y : {-13.0, 13.0}) pt.Block(20, y, 16, 8, 2, Scale(kOliveDrab, 1.06));  // sponsons
  UsStar(pt, -22, 0, 6, Scale(kOliveDrab, 0.92));
  pt.Bar(24, 9, 33, 9, 1.6, kGunMetal);  // bow machine gun
}
void StuartTurret(TPainter& pt) {
  pt.Bar(8, 0, 19.5, 0, 2.8, kGunMetal);
  pt.Polygon({{-13, -9}, {-7, -12}, {9, -12}, {13, -8}, {13, 8}, {9, 12}, {-7, 12}, {-13, 9}}, Scale(kOliveDrab, 0.7));
  pt.Block(0, 0, 23, 21, 5, Scale(kOliveDrab, 1.12));
  pt.Block(11, 0, 4, 8, 1, Scale(kOliveDrab, 0.85));  // mantlet
  pt.Dome(-4, -4, 4, 4, Scale(kOliveDrab, 1.05));     // cupola
}

constexpr double kChihaHullY = -6;  // the turret sits on the right of the hull
void ChihaBody(TPainter& pt) {  // long narrow hull, riveted superstructure, bell-crank suspension
  pt.Push(0, kChihaHullY);
  TankHull(pt, -47, 45, 34, 7, kKhaki, 0, 0.1);
  pt.Polygon({{-18, -9}, {6, -10}, {14, 7}, {-10, 10}}, kJpGreen, false);
  pt.Polygon({{18, -8}, {34, -7}, {36, 5}, {24, 8}}, kJpBrown, false);
  pt.Polygon({{-40, 2}, {-28, -5}, {-24, 8}}, kJpBrown, false);
  for (double x = -36; x < 36; x += 6) pt.Disc(x, -11.5, 0.6, Scale(kKhaki, 0.6));  // rivet row
  pt.Block(-30, 8, 12, 5, 1.2, kGunMetal);  // exhaust and muffler on the right rear
  pt.Pop();
  pt.Bar(34, -9, 41, -9, 1.6, kGunMetal);   // hull machine gun
}
void ChihaTurret(TPainter& pt) {
  pt.Bar(6, 0, 15.5, 0, 3.6, kGunMetal);
  pt.Dome(0, 0, 11, 10.5, kKhaki);
  pt.Polygon({{-6, -6}, {3, -8}, {5, 1}, {-2, 4}}, kJpGreen, false);
  pt.Bar(1, 8, 7, 8, 1.8, kGunMetal);  // the turret machine gun
  pt.Ellipse(-1, 0, 10.6, 10.1, kWhite, false);
  pt.Dome(-1, 0, 9.6, 9.1, kKhaki);  // the white band round the turret over it
  pt.Disc(-5, 0, 2.6, Scale(kKhaki, 0.7), true);
}

void ShermanBody(TPainter& pt) {  // cast hull with a rounded nose, turret a little forward
  TankHull(pt, -62, 50, 52, 10, kOliveDrab, 16, 0.1);
  pt.Bar(42, 13, 52, 13, 2, kGunMetal);  // bow machine gun
  UsStar(pt, -42, 0, 9, Scale(kOliveDrab, 0.92));
  for (double y : {-12.0, 12.0}) pt.Dome(30, y, 5, 4, Scale(kOliveDrab, 1.08));  // driver's hoods
}
void ShermanTurret(TPainter& pt) {
  pt.Bar(14, 0, 52, 0, 4.6, kGunMetal);
  pt.Bar(50, 0, 52, 0, 5.6, kGunMetal);
  pt.Dome(-4, 0, 24, 21, kOliveDrab);  // the cast turret with its bustle
  pt.Block(17, 0, 7, 16, 2, Scale(kOliveDrab, 0.92));  // mantlet
  pt.Bar(9, 12, 16, 12, 2.2, kGunMetal);               // coaxial machine gun
  pt.Disc(-11, -8, 4, Scale(kOliveDrab, 0.7), true);
  pt.Disc(-11, 8, 3.4, Scale(kOliveDrab, 0.7), true);
}

void T34Body(TPainter& pt) {  // turret far forward, so the hull runs back; wide tracks, long glacis
  TankHull(pt, -64, 40, 62, 14, kSovietGreen, 0, 0.24);
  pt.Bar(30, 12, 41, 12, 2, kGunMetal);  // bow machine gun
  for (double y : {-20.0, 20.0}) pt.Block(-40, y, 16, 5, 1.5, Scale(kSovietGreen, 0.8));  // fuel tanks on the fenders
  for (double y : {-9.0, 9.0}) pt.Bar(-64, y, -58, y, 3, kGunMetal);                       // exhausts
}
void T34Turret(TPainter& pt) {
  pt.Bar(20, 0, 63, 0, 4.6, kGunMetal);
  pt.Polygon({{-24, -16}, {8, -21}, {22, -11}, {22, 11}, {8, 21}, {-24, 16}}, Scale(kSovietGreen, 1.03));
  pt.Dome(-2, 0, 16, 15, kSovietGreen);
  pt.Bar(16, 10, 21, 10, 2.2, kGunMetal);  // coaxial machine gun
  pt.Disc(-10, 6, 4, Scale(kSovietGreen, 0.7), true);
}

// --- half-tracks, lorries, tractors ---------------------------------------------------

void HalfTrack(TPainter& pt, double x0, double x1, double wid, bool star) {
  double len = x1 - x0, tw = wid * 0.2;
  Tracks(pt, x0 + 2, x0 + len * 0.5, -wid / 2 + tw / 2, tw);
  Tracks(pt, x0 + 2, x0 + len * 0.5, wid / 2 - tw / 2, tw);
  Wheel(pt, x1 - len * 0.12, -wid / 2 + tw / 2, len * 0.1, tw);
  Wheel(pt, x1 - len * 0.12, wid / 2 - tw / 2, len * 0.1, tw);
  pt.Block(x1 - len * 0.08, 0, len * 0.16, wid * 0.62, 2.5, kOliveDrab);               // bonnet
  pt.Block(x1 - len * 0.22, 0, len * 0.13, wid * 0.92, 2, Scale(kOliveDrab, 1.04));   // cab
  pt.Rect(x1 - len * 0.16, -wid * 0.38, 1.6, wid * 0.76, kGlass, false);              // windscreen
  pt.Block(x0 + len * 0.36, 0, len * 0.66, wid * 0.95, 2.5, kOliveDrab);              // body
  pt.Block(x0 + len * 0.36, 0, len * 0.58, wid * 0.72, 1, Scale(kOliveDrab, 0.68));   // open bed
  if (star) UsStar(pt, x0 + len * 0.2, 0, wid * 0.2, Scale(kOliveDrab, 0.68));
}

void M3htBody(TPainter& pt) {
  HalfTrack(pt, -44, 44, 31, true);
  pt.Disc(10, 0, 5, Scale(kOliveDrab, 0.8), true);  // pulpit ring over the cab
  pt.Bar(6, 0, 16, 0, 2, kGunMetal);
}

void M16Body(TPainter& pt) {
  HalfTrack(pt, -70, 72, 48, false);
  pt.Block(19, 0, 10, 46, 1.5, Scale(kOliveDrab, 0.95));  // armoured front of the bed where the guns rest
  for (double y : {-12.0, -9.0, 10.0, 12.0}) pt.Bar(10, y, 22.6, y, 1.8, kGunMetal);
  UsStar(pt, -50, 0, 8, Scale(kOliveDrab, 0.68));
}
void M16Turret(TPainter& pt) {
  pt.Disc(0, 0, 11, Scale(kOliveDrab, 0.9), true);
  for (double y : {-8.0, -4.5, 4.5, 8.0}) pt.Bar(0, y, 19.5, y, 1.8, kGunMetal);
  pt.Block(-1, 0, 11, 16, 2, kOliveDrab);
  pt.Dome(-6, 0, 4, 4, kSteel);  // gunner's seat
}

// Bonnet between its two front mudguards, then the cab with its windscreen.
void Cab(TPainter& pt, double front, double len, double wid, TColour c) {
  double bonnet = len * 0.15, cab = len * 0.13, guard = wid * 0.2;
  for (double side : {-1.0, 1.0})
    pt.Dome(front - bonnet * 0.5, side * (wid / 2 - guard / 2), bonnet * 0.55, guard / 2, Scale(c, 0.8));
  pt.Block(front - bonnet / 2, 0, bonnet, wid * 0.56, 2, c);
  pt.Line(front - bonnet + 1.5, 0, front - 1, 0, 0.5, Scale(c, 0.7));  // the bonnet's hinge
  pt.Rect(front - 1.6, -wid * 0.2, 1.2, wid * 0.4, Scale(c, 0.55), false);  // radiator grille
  pt.Block(front - bonnet - cab / 2, 0, cab, wid, 2, Scale(c, 1.05));
  pt.Rect(front - bonnet - 1.2, -wid / 2 + 2, 1.4, wid - 4, kGlass, false);
}

// Canvas-covered cargo bed, shaded as a rounded tilt with its hoops.
void Tilt(TPainter& pt, double x0, double x1, double wid, TColour c) {
  pt.Body({{x0, wid / 2 * 0.9}, {x0 + 1.5, wid / 2}, {x1 - 1.5, wid / 2}, {x1, wid / 2 * 0.9}}, c);
  for (double x = x0 + 6; x < x1 - 3; x += 8) pt.Line(x, -wid / 2 + 1.5, x, wid / 2 - 1.5, 0.8, Scale(c, 0.75));
}

// An open bed of planks with its drop sides, and what it carries: crates and sacks.
void OpenBed(TPainter& pt, double x0, double x1, double wid, TColour wood) {
  pt.Block((x0 + x1) / 2, 0, x1 - x0, wid, 1.5, Scale(wood, 0.8));
  pt.Rect(x0 + 1.5, -wid / 2 + 1.5, x1 - x0 - 3, wid - 3, wood, false);
  for (double y = -wid / 2 + 4; y < wid / 2 - 2; y += 3.2) pt.Line(x0 + 1.5, y, x1 - 1.5, y, 0.5, Scale(wood, 0.7));
  pt.Block(x0 + (x1 - x0) * 0.3, -wid * 0.18, 8, 7, 1, Rgb(128, 104, 66));  // crates
  pt.Block(x0 + (x1 - x0) * 0.3, wid * 0.2, 8, 7, 1, Rgb(118, 96, 60));
  for (double f : {0.62, 0.78}) pt.Dome(x0 + (x1 - x0) * f, 0, 4, wid * 0.3, Rgb(168, 150, 110));  // sacks
}

// Tyres showing beside the body; the rear axles carry twin wheels, a little wider.
void LorryWheels(TPainter& pt, double len, double wid, int axles) {
  for (int a = 0; a < axles; ++a) {
    double x = a == 0 ? len / 2 - len * 0.17 : -len / 2 + len * (0.1 + 0.14 * (a - 1));
    double out = a == 0 ? 0.5 : 1.2;
    for (double y : {-wid / 2 + 1.5 - out, wid / 2 - 1.5 + out}) Wheel(pt, x, y, len * 0.11, wid * 0.18);
  }
}

void Lorry(TPainter& pt, double len, double wid, TColour c, TColour tilt, int axles) {
  LorryWheels(pt, len, wid, axles);
  Cab(pt, len / 2, len, wid - 2, c);
  Tilt(pt, -len / 2, len / 2 - len * 0.29, wid, tilt);
}

void TruckBody(TPainter& pt) {  // the six-wheeled cargo truck: tilt, spare wheel behind the cab, star on the bonnet
  Lorry(pt, 80, 26, kOliveDrab, kCanvas, 3);
  pt.Disc(80 / 2.0 - 80 * 0.29 - 1.5, 0, 4.2, kBlack);
  pt.Disc(80 / 2.0 - 80 * 0.29 - 1.5, 0, 1.6, kGunMetal);
  UsStar(pt, 34, 0, 3.6, kOliveDrab);
}
void JpLorryBody(TPainter& pt) {  // an army lorry with an open wooden bed
  const double len = 64, wid = 23;
  LorryWheels(pt, len, wid, 3);
  Cab(pt, len / 2, len, wid - 2, kKhaki);
  OpenBed(pt, -len / 2, len / 2 - len * 0.29, wid, Rgb(132, 106, 68));
}
void SmallLorryBody(TPainter& pt) {
  Lorry(pt, 58, 26, kOliveDrab, Scale(kOliveDrab, 0.85), 2);
  UsStar(pt, -12, 0, 5, Scale(kOliveDrab, 0.85));
}

void DumpBody(TPainter& pt) {
  const double len = 80, wid = 27;
  LorryWheels(pt, len, wid, 3);
  Cab(pt, len / 2, len, wid - 2, kOliveDrab);
  double x0 = -len / 2, x1 = len / 2 - len * 0.29;
  pt.Block((x0 + x1) / 2, 0, x1 - x0, wid, 3.5, Scale(kOliveDrab, 0.9));
  pt.Block((x0 + x1) / 2, 0, x1 - x0 - 7, wid - 7, 1, kDirt);  // the load
  pt.Dome(-10, -2, 11, 7, Scale(kDirt, 1.1));
}

void TractorBody(TPainter& pt) {
  Tracks(pt, -28, 28, -11.5, 7);
  Tracks(pt, -28, 28, 11.5, 7);
  pt.Block(14, 0, 26, 17, 3, kOliveDrab);
  pt.Rect(3, -7, 1.4, 14, kGlass, false);
  pt.Block(-12, 0, 30, 20, 2, kCanvas);
  for (double x = -23; x < 1; x += 6) pt.Line(x, -9, x, 9, 0.8, Scale(kCanvas, 0.7));
  pt.Bar(6, 0, 16, 0, 1.8, kGunMetal);  // ring-mounted machine gun
}

// --- guns and emplacements -----------------------------------------------------------

// A ring of sandbags round a dirt floor.
void Emplacement(TPainter& pt, double outer, double inner) {
  pt.Disc(0, 0, outer, kDirt, true);
  double r = (outer + inner) / 2, t = outer - inner;
  int bags = static_cast<int>(2 * kPi * r / 8);
  for (int i = 0; i < bags; ++i) {
    double a = 2 * kPi * i / bags;
    pt.Push(r * std::cos(a), r * std::sin(a), a * 180 / kPi + 90);
    pt.Dome(0, 0, 4.8, t / 2, kSandbag);
    pt.Pop();
  }
  pt.Disc(0, 0, inner - 1, Scale(kDirt, 0.9));
}

void AtGunBody(TPainter& pt) {
  Emplacement(pt, 64, 52);
  pt.Block(-30, 30, 10, 7, 1.5, kOliveDrab);  // ammunition boxes
  pt.Block(-37, 24, 8, 6, 1.5, kOliveDrab);
}
void AtGunTurret(TPainter& pt) {
  pt.Polygon({{-4, -3}, {-48, -20}, {-50, -16}, {-7, 1}}, Scale(kOliveDrab, 0.9));  // split trail
  pt.Polygon({{-4, 3}, {-48, 20}, {-50, 16}, {-7, -1}}, Scale(kOliveDrab, 0.9));
  pt.Bar(-4, 0, 61.5, 0, 3.6, kGunMetal);
  pt.Block(-3, 0, 11, 8, 1.5, kGunMetal);
  for (double y : {-17.0, 17.0}) pt.Block(0, y, 11, 4.5, 1.5, kBlack);  // wheels
  pt.Polygon({{4, -19}, {8, -19}, {8, 19}, {4, 19}}, kOliveDrab);           // shield
}

void FlakBody(TPainter& pt) {
  Emplacement(pt, 54, 43);
  for (int i = 0; i < 4; ++i) {  // the outriggers stand on the floor
    pt.Push(0, 0, 45 + 90 * i);
    pt.Block(18, 0, 36, 5, 1.2, Scale(kKhaki, 0.85));
    pt.Disc(36, 0, 3.5, kGunMetal);
    pt.Pop();
  }
  for (double a : {200.0, 230.0}) {  // shells ready by the wall
    pt.Push(0, 0, a);
    pt.Block(37, 0, 9, 7, 1.2, kJpBrown);
    pt.Pop();
  }
}
void FlakTurret(TPainter& pt) {
  pt.Disc(0, 0, 13, Scale(kKhaki, 0.9), true);
  pt.Bar(0, 0, 82, 0, 4, kGunMetal);
  pt.Block(4, 0, 26, 11, 1.5, kKhaki);     // cradle and recoil
  pt.Block(-9, 0, 12, 9, 1.5, kGunMetal);  // breech
  for (double y : {-11.0, 11.0}) pt.Dome(-3, y, 3, 3, Scale(kKhaki, 0.8));  // layers' seats
}

void AaGunBody(TPainter& pt) {
  Emplacement(pt, 31, 23);
  pt.Disc(0, 0, 6, kGunMetal);
  pt.Bar(-3, -3.5, 20, -3.5, 2, kGunMetal);
  pt.Bar(-3, 3.5, 20, 3.5, 2, kGunMetal);
  pt.Block(-4, 0, 8, 12, 1.5, kOliveDrab);
}

void LongTomBody(TPainter& pt) {
  pt.Polygon({{-6, -5}, {-55, -21}, {-57, -17}, {-8, 2}}, kOliveDrab);
  pt.Polygon({{-6, 5}, {-55, 21}, {-57, 17}, {-8, -2}}, kOliveDrab);
  for (double y : {-11.0, -6.0, 6.0, 11.0}) pt.Block(-2, y, 11, 4, 1.2, kBlack);
  pt.Bar(-14, 0, 59, 0, 5, kGunMetal);
  pt.Block(-3, 0, 28, 10, 2, kOliveDrab);
  pt.Bar(55, 0, 59, 0, 6, kGunMetal);
}

void TwentyFivePounderBody(TPainter& pt) {
  pt.Disc(0, 0, 24, Scale(kGunMetal, 1.3), true);  // firing platform
  pt.Polygon({{-4, -4}, {-46, -4}, {-48, 0}, {-46, 4}, {-4, 4}}, kBritishGreen);  // box trail
  for (double y : {-13.0, 13.0}) pt.Block(0, y, 13, 5, 1.5, kBlack);
  pt.Bar(-8, 0, 43, 0, 3.8, kGunMetal);
  pt.Block(-1, 0, 15, 9, 2, kBritishGreen);
  pt.Polygon({{5, -17}, {9, -17}, {9, 17}, {5, 17}}, kBritishGreen);  // shield
}

// --- ship --------------------------------------------------------------------------

// A 5-inch gunhouse: closed, its face rounded, the barrel out of the face.
void GunMount(TPainter& pt, double x, double dir) {
  pt.Bar(x + dir * 4, 0, x + dir * 15, 0, 1.8, kGunMetal);
  pt.Push(x, 0, dir > 0 ? 0 : 180);
  pt.Polygon({{-5, -5}, {2, -5.5}, {5.5, -3}, {6, 0}, {5.5, 3}, {2, 5.5}, {-5, 5}}, kHullGrey);
  pt.Polygon({{-4, -4}, {2, -4.5}, {4.5, -2.5}, {4.5, 2.5}, {2, 4.5}, {-4, 4}}, pt.Lit(kHullGrey, 0.2, 0, 1), false);
  pt.Rect(-4.5, -1, 2, 2, Scale(kHullGrey, 0.6), false);  // the hatch at its back
  pt.Pop();
}

// A twin 40-mm mount in its round tub.
void BoforsTub(TPainter& pt, double x, double y, double dir) {
  pt.Disc(x, y, 4.6, Scale(kHullGrey, 0.85), true);
  for (double dy : {-1.3, 1.3}) pt.Bar(x, y + dy, x + dir * 8, y + dy, 0.9, kGunMetal);
  pt.Disc(x, y, 2.2, kSteel);
}

// The wake: the bow wave running back in two arms, the wash along the sides and the churned
// water behind the stern, as broken foam.
void Wake(TPainter& pt, double bow, double stern, double beam) {
  const TColour foam = Rgb(214, 228, 232), spray = Rgb(170, 196, 210);
  for (double side : {-1.0, 1.0}) {
    for (int k = 0; k < 22; ++k) {  // the arm of the bow wave, 19 degrees off the course
      double t0 = k / 22.0, t1 = (k + 0.6) / 22.0;
      double x0 = bow - 8 - t0 * (bow - stern), x1 = bow - 8 - t1 * (bow - stern);
      double y0 = beam + t0 * (bow - stern) * 0.25, y1 = beam + t1 * (bow - stern) * 0.25;
      pt.Line(x0, side * y0, x1, side * y1, 2.4 - 1.6 * t0, Mix(foam, spray, t0));
    }
    pt.Line(bow - 4, side * (beam * 0.4), bow - 40, side * (beam + 1.5), 2.2, foam);  // spray at the stem
    for (double x = bow - 50; x > stern + 10; x -= 14)  // the wash along the side
      pt.Line(x, side * (beam + 1.6), x - 8, side * (beam + 2.2), 1.2, spray);
  }
  for (int k = 0; k < 5; ++k)  // churned water under the stern
    pt.Ellipse(stern - 1 - k * 1.6, (k % 2 ? 1 : -1) * k * 1.2, 4 + k, beam * 0.7 + k * 1.5, Mix(foam, spray, k / 5.0),
               false);
}

void FletcherShip(TPainter& pt) {
  const double l = 153, w = 16;
  Wake(pt, l, -l, w);
  std::vector<TPt> hull = {{l, 0}, {l - 20, -w * 0.7}, {l - 52, -w}, {-l + 14, -w}, {-l + 3, -w * 0.8}, {-l, -w * 0.5},
                           {-l, w * 0.5}, {-l + 3, w * 0.8}, {-l + 14, w}, {l - 52, w}, {l - 20, w * 0.7}};
  pt.Polygon(hull, Scale(kHullGrey, 0.7));
  std::vector<TPt> deck;
  for (const auto& q : hull) deck.push_back({q.x * 0.985, q.y * 0.86});
  pt.Polygon(deck, kDeck, false);
  pt.Line(l - 40, 0, l - 5, 0, 0.6, Scale(kDeck, 0.75));  // anchor chain line on the foredeck
  for (double y : {-5.0, 5.0}) pt.Disc(l - 28, y, 1.2, kBlack);  // hawse pipes
  GunMount(pt, 108, 1);
  GunMount(pt, 90, 1);
  // Bridge: the deckhouse, the enclosed bridge over it and the gun director on top.
  pt.Block(68, 0, 30, 22, 2.5, Scale(kHullGrey, 0.95));
  pt.Block(72, 0, 18, 18, 2.5, kHullGrey);
  pt.Rect(80, -8, 1.6, 16, kGlass, false);
  pt.Dome(66, 0, 5, 5, Scale(kHullGrey, 1.1));
  pt.Bar(64, 0, 71, 0, 1.2, kGunMetal);  // its rangefinder arms
  pt.Line(57, -12, 57, 12, 0.8, kSteel);  // the mast's yard
  pt.Disc(57, 0, 2.2, kSteel);
  for (double y : {-11.0, 11.0}) BoforsTub(pt, 50, y, 1);
  for (double x : {38.0, 8.0}) {  // funnels with their caps
    pt.Block(x, 0, 17, 12, 4, kHullGrey);
    pt.Ellipse(x + 0.5, 0, 6.2, 4.2, Scale(kHullGrey, 1.12), false);
    pt.Ellipse(x + 1, 0, 4.6, 3, kBlack, false);
  }
  for (double x : {22.0, -14.0}) {  // quintuple torpedo tubes on their turntables
    pt.Disc(x, 0, 5.5, Scale(kDeck, 0.85));
    pt.Block(x, 0, 20, 7.5, 1.5, kSteel);
    for (double y = -2.8; y <= 2.9; y += 1.4) pt.Line(x - 9, y, x + 10, y, 0.5, Scale(kSteel, 0.7));
  }
  pt.Block(-36, 0, 18, 16, 2, kHullGrey);  // after deckhouse
  for (double y : {-10.0, 10.0}) BoforsTub(pt, -36, y, -1);
  for (double y : {-12.5, 12.5})
    for (double x : {26.0, -4.0, -60.0}) pt.Dome(x, y, 1.8, 1.8, kSteel);  // 20-mm guns along the rail
  GunMount(pt, -62, -1);
  GunMount(pt, -86, -1);
  GunMount(pt, -110, -1);
  for (double y : {-6.0, 6.0}) pt.Block(-140, y, 12, 4, 1, kSteel);  // depth-charge racks
  for (double y : {-11.0, 11.0}) pt.Disc(-128, y, 2, kGunMetal);    // K-gun throwers
}

// --- buildings ---------------------------------------------------------------------

void GableRoof(TPainter& pt, double len, double wid, TColour c, double ribs) {
  pt.Polygon({{-len / 2, -wid / 2}, {len / 2, -wid / 2}, {len / 2, 0}, {-len / 2, 0}}, pt.Lit(c, 0, -0.5, 0.85));
  pt.Polygon({{-len / 2, 0}, {len / 2, 0}, {len / 2, wid / 2}, {-len / 2, wid / 2}}, pt.Lit(c, 0, 0.5, 0.85));
  if (ribs > 0)
    for (double x = -len / 2 + ribs; x < len / 2; x += ribs) pt.Line(x, -wid / 2, x, wid / 2, 0.5, Scale(c, 0.7));
  pt.Line(-len / 2, 0, len / 2, 0, 1, Scale(c, 1.2));
}

void TentBuilding(TPainter& pt) {
  for (double x : {-28.0, 28.0})
    for (double y : {-17.0, 17.0}) pt.Line(x * 0.8, y * 0.7, x, y, 0.6, Rgb(90, 80, 60));  // guy ropes
  GableRoof(pt, 50, 28, Rgb(140, 128, 84), 0);
  pt.Line(-25, 0, 25, 0, 1.2, Rgb(110, 96, 60));
}

// Drums on a pallet: steel in service colours, each with its rolling hoop and bung.
void FuelDump(TPainter& pt) {
  pt.Rect(-15, -13, 31, 26, Rgb(104, 84, 56), false);  // the pallet's boards
  for (double y = -11; y < 13; y += 4.2) pt.Line(-15, y, 16, y, 0.6, Rgb(80, 64, 44));
  const TColour drums[] = {Rgb(92, 96, 60), Rgb(96, 100, 96), Rgb(110, 72, 46), Rgb(92, 96, 60)};
  const TPt at[] = {{-10, -8.5}, {-1, -8.5}, {8, -8.5}, {-6, 0}, {3, 0}, {12, 0}, {-10, 8.5}, {-1, 8.5}};
  for (int i = 0; i < 8; ++i) {
    TColour c = drums[(i * 3) % 4];
    pt.Dome(at[i].x, at[i].y, 4.2, 4.2, c);
    pt.Ellipse(at[i].x, at[i].y, 3, 3, Scale(c, 0.8), false);  // the top's rim
    pt.Dome(at[i].x, at[i].y, 2.7, 2.7, c);
    pt.Disc(at[i].x + 1.6, at[i].y - 1.2, 0.8, kBlack);  // bung
  }
}

void BunkerBuilding(TPainter& pt) {
  pt.Disc(0, 0, 30, Rgb(96, 110, 60), false);  // earth and turf heaped round it
  std::vector<TPt> hex;
  for (int k = 0; k < 6; ++k) hex.push_back({24 * std::cos(k * kPi / 3), 24 * std::sin(k * kPi / 3)});
  pt.Polygon(hex, Scale(kConcrete, 0.85));
  std::vector<TPt> top;
  for (const auto& q : hex) top.push_back({q.x * 0.72, q.y * 0.72});
  pt.Polygon(top, kConcrete);
  for (int k = 0; k < 6; k += 2) {  // firing slits
    double a = k * kPi / 3 + 0.52;
    pt.Push(22 * std::cos(a), 22 * std::sin(a), a * 180 / kPi + 90);
    pt.Rect(-5, -1, 10, 2, kBlack, false);
    pt.Pop();
  }
  pt.Disc(0, 0, 4, Scale(kConcrete, 0.6));
}

void OilTankBuilding(TPainter& pt) {
  pt.Disc(0, 0, 36, Rgb(100, 96, 90), false);  // bund
  pt.Disc(0, 0, 33, Rgb(118, 108, 90), false);
  pt.Dome(0, 0, 30, 30, Rgb(176, 178, 172));
  pt.Disc(0, 0, 30, Rgb(176, 178, 172), true);
  pt.Dome(0, 0, 26, 26, Rgb(186, 188, 182));
  pt.Disc(0, 0, 3, kSteel, true);
  for (int k = 0; k < 8; ++k) {
    double a = k * kPi / 4;
    pt.Line(6 * std::cos(a), 6 * std::sin(a), 25 * std::cos(a), 25 * std::sin(a), 0.5, Rgb(140, 142, 138));
  }
  pt.Rect(24, 8, 8, 3, kSteel, false);  // stair landing
}

void FactoryBuilding(TPainter& pt) {
  pt.Rect(-98, -72, 196, 144, Rgb(104, 100, 92), false);  // yard
  // north-light roofs: each ridge has a steep glazed face and a long sloping one
  const double x0 = -90, x1 = 40, y0 = -62, y1 = 50;
  pt.Rect(x0 - 2, y0 - 2, x1 - x0 + 4, y1 - y0 + 4, Scale(kRoof, 0.5), false);
  for (double y = y0; y < y1 - 1; y += 14) {
    pt.Rect(x0, y, x1 - x0, 10, pt.Lit(kIron, 0, 0.4, 0.9), false);
    pt.Rect(x0, y + 10, x1 - x0, 4, pt.Lit(kGlass, 0, -0.8, 0.6), false);
  }
  pt.Block(70, -20, 44, 70, 3, Rgb(150, 76, 52));  // brick boiler house
  for (double x = 56; x < 90; x += 6) pt.Line(x, -52, x, 12, 0.5, Scale(Rgb(150, 76, 52), 0.75));
  pt.Dome(72, 38, 9, 9, Rgb(140, 70, 48));  // chimney
  pt.Disc(72, 38, 5, kBlack);
  pt.Block(-30, 62, 40, 10, 1.5, kIron);  // loading shed
  for (double x : {-80.0, -64.0}) pt.Block(x, 62, 10, 6, 1, kOliveDrab);  // crates by the door
}

void WarehouseBuilding(TPainter& pt) {
  pt.Rect(-74, -47, 148, 94, Rgb(110, 104, 94), false);  // apron
  pt.Block(0, -2, 136, 70, 1, Scale(kIron, 0.7));
  GableRoof(pt, 134, 68, kIron, 5);
  for (double x : {-40.0, 0.0, 40.0}) pt.Rect(x - 8, 34, 16, 4, Rgb(70, 60, 46), false);  // doors
  pt.Block(-56, 40, 10, 6, 1, kOliveDrab);
}

// --- what buildings leave ----------------------------------------------------------------

// The same pseudo-random numbers for a piece in every run.
double PieceRandom(int piece, int k) {
  uint32_t h = static_cast<uint32_t>(piece) * 2654435761u + static_cast<uint32_t>(k) * 40503u + 17u;
  h = (h ^ (h >> 15)) * 2246822519u;
  return ((h ^ (h >> 13)) & 0xFFFF) / 65535.0;
}

// A ragged scrap: a polygon round the middle with its corners pulled in and out.
std::vector<TPt> Scrap(int piece, double rx, double ry, int corners) {
  std::vector<TPt> pts;
  double turn = PieceRandom(piece, 1) * 2 * kPi;
  for (int k = 0; k < corners; ++k) {
    double a = turn + 2 * kPi * k / corners, r = 0.55 + 0.45 * PieceRandom(piece, 10 + k);
    pts.push_back({rx * r * std::cos(a), ry * r * std::sin(a)});
  }
  return pts;
}

// Burnt edges: the scrap once more, smaller, so a dark rim remains.
void ScorchedScrap(TPainter& pt, int piece, double rx, double ry, TColour c) {
  pt.Polygon(Scrap(piece, rx, ry, 7), Scale(c, 0.35), false);
  std::vector<TPt> inner = Scrap(piece, rx * 0.8, ry * 0.8, 7);
  pt.Polygon(inner, c, false);
}

// A tent comes down as torn canvas and its poles, some with guy rope still on.
void TentScrap(TPainter& pt, int i, double size) {
  double r = size / 2;
  if (i % 3 == 1) {
    double a = PieceRandom(i, 2) * kPi, l = r * 0.9;
    pt.Bar(-l * std::cos(a), -l * std::sin(a), l * std::cos(a), l * std::sin(a), 1.6, Rgb(112, 88, 56));
    pt.Line(l * 0.6 * std::cos(a), l * 0.6 * std::sin(a), l * 0.2, l * 0.8, 0.5, Rgb(90, 80, 60));
    return;
  }
  ScorchedScrap(pt, i, r, r * 0.8, Mix(Rgb(140, 128, 84), Rgb(120, 110, 70), PieceRandom(i, 3)));
  pt.Line(-r * 0.5, r * 0.1, r * 0.5, -r * 0.1, 0.6, Rgb(110, 96, 60));  // a seam of the canvas
}

// Rubble of a building: broken masonry in its colours, a beam or a bent roof sheet on top.
void Rubble(TPainter& pt, int i, double size, TColour wall, TColour roof, bool sheets) {
  double r = size / 2;
  pt.Polygon(Scrap(i, r, r * 0.85, 8), Rgb(70, 62, 54), false);  // dust and ash
  for (int k = 0; k < 4; ++k) {
    double x = (PieceRandom(i, 20 + k) - 0.5) * r, y = (PieceRandom(i, 30 + k) - 0.5) * r;
    double s = r * (0.3 + 0.25 * PieceRandom(i, 40 + k));
    pt.Push(x, y, PieceRandom(i, 50 + k) * 90);
    pt.Block(0, 0, s, s * 0.7, s * 0.15, k % 2 ? wall : Scale(wall, 0.75));
    pt.Pop();
  }
  pt.Push(0, 0, PieceRandom(i, 4) * 180);
  if (sheets) {  // a roof sheet, ribbed, lifted toward the light
    pt.Polygon({{-r * 0.7, -r * 0.3}, {r * 0.6, -r * 0.4}, {r * 0.7, r * 0.2}, {-r * 0.5, r * 0.35}},
               pt.Lit(roof, -0.2, -0.3, 0.93));
    for (double x = -r * 0.5; x < r * 0.6; x += 2.5) pt.Line(x, -r * 0.3, x, r * 0.25, 0.4, Scale(roof, 0.7));
  } else if (i % 2) {
    pt.Bar(-r * 0.8, 0, r * 0.8, 0, 2, Rgb(76, 58, 40));  // a charred beam
  }
  pt.Pop();
}

void FactoryScrap(TPainter& pt, int i, double size) { Rubble(pt, i, size, Rgb(150, 76, 52), kIron, i % 3 == 0); }
void WarehouseScrap(TPainter& pt, int i, double size) { Rubble(pt, i, size, Rgb(120, 112, 100), kIron, i % 2); }
void BunkerScrap(TPainter& pt, int i, double size) { Rubble(pt, i, size, kConcrete, kSteel, false); }

// Torn, curved plates of a tank's shell in the dark stain of its oil.
void OilTankScrap(TPainter& pt, int i, double size) {
  double r = size / 2;
  pt.Polygon(Scrap(i, r, r * 0.9, 9), Rgb(30, 28, 26), false);
  if (i % 2) return;
  double a = PieceRandom(i, 5) * 2 * kPi;
  cairo_t* cr = pt.Cr();
  TColour plate = pt.Lit(Rgb(176, 178, 172), std::cos(a), std::sin(a), 0.6);
  cairo_set_source_rgb(cr, plate.r, plate.g, plate.b);
  cairo_set_line_width(cr, r * 0.35);
  cairo_new_path(cr);
  cairo_arc(cr, -r * 0.6 * std::cos(a), -r * 0.6 * std::sin(a), r, a - 0.6, a + 0.6);
  cairo_stroke(cr);
}

// Drums burst and blackened, some knocked over.
void FuelScrap(TPainter& pt, int i, double size) {
  double r = size / 2;
  TColour drum = i % 2 ? kRust : kOliveDrab;
  if (i % 3 == 0) {
    pt.Push(0, 0, PieceRandom(i, 6) * 180);
    pt.Body({{-r * 0.8, r * 0.45}, {r * 0.8, r * 0.45}}, drum);  // on its side
    pt.Pop();
  } else {
    pt.Dome(0, 0, r * 0.55, r * 0.5, drum);
    pt.Ellipse(r * 0.1, -r * 0.1, r * 0.25, r * 0.18, kBlack, false);  // burst open
  }
}

// --- the list ------------------------------------------------------------------------

struct TUnitPicture {
  const char* Name;
  int Width, Height;  // a single picture; a rotation strip when Turns
  bool Turns;
  void (*Model)(TPainter&);
  int DebrisPiece;                    // 0: no debris picture
  void (*Turret)(TPainter&) = nullptr;  // the turret's model, named and placed by the unit type table
  double Zoom = 1;                    // the model drawn this much larger
  TScrapModel Wreck = nullptr;        // debris showing wreckage of this scrap size, not the body's paint
  double ScrapSize = 0;
};

const sc::TUnitTypeRow& TypeRow(const std::string& body) {
  for (const auto& row : sc::UnitTypeTable())
    if (body == row.Body) return row;
  throw std::logic_error(body + " is no unit body");
}

std::vector<TUnitPicture> Units() {
  return {
      {"M3_dai", 80, 80, true, StuartBody, 16, StuartTurret},
      {"97t_dai", 100, 100, true, ChihaBody, 20, ChihaTurret},
      {"m4_dai", 130, 130, true, ShermanBody, 22, ShermanTurret},
      {"t34_dai", 130, 130, true, T34Body, 22, T34Turret},
      {"37mm_dai", 135, 135, false, AtGunBody, 24, AtGunTurret},
      {"75mm_dai", 110, 110, false, FlakBody, 24, FlakTurret},
      {"m16_dai", 152, 152, true, M16Body, 24, M16Turret},
      {"Track", 85, 85, true, TruckBody, 18},
      {"dump", 85, 85, true, DumpBody, 18},
      {"jp_lorry", 69, 69, true, JpLorryBody, 16},
      {"m3ht", 95, 95, true, M3htBody, 20},
      {"Lorry", 65, 65, true, SmallLorryBody, 16},
      {"tractor", 65, 65, true, TractorBody, 16},
      {"Fletcher", 400, 400, false, FletcherShip, 0, nullptr, 1.25},  // the game cuts its debris at start
      {"AAGun", 64, 64, true, AaGunBody, 16},
      {"155mm", 121, 121, true, LongTomBody, 22},
      {"25pound", 101, 101, true, TwentyFivePounderBody, 20},
      {"tent", 90, 62, false, TentBuilding, 20, nullptr, 1.4, TentScrap, 14},
      {"Fuelcan", 56, 48, false, FuelDump, 14, nullptr, 1.4, FuelScrap, 9},
      {"Bunker", 80, 80, false, BunkerBuilding, 20, nullptr, 1.25, BunkerScrap, 14},
      {"oiltank", 100, 100, false, OilTankBuilding, 25, nullptr, 1.3, OilTankScrap, 16},
      {"factory", 280, 210, false, FactoryBuilding, 40, nullptr, 1.4, FactoryScrap, 18},
      {"warhouse", 210, 134, false, WarehouseBuilding, 30, nullptr, 1.4, WarehouseScrap, 16},
  };
}

}  // namespace

void AddUnitPictures(TArchiveBuilder& builder) {
  for (const auto& u : Units()) {
    builder.Add([u] {
      std::vector<sc::TArchiveImage> out;
      auto model = [&](TPainter& pt) {
        cairo_scale(pt.Cr(), u.Zoom, u.Zoom);
        u.Model(pt);
      };
      if (u.Turns)
        out.push_back(RotationStrip(u.Name, u.Width, kTurnFrames, kTurnFramesPerRow, model));
      else
        out.push_back(Still(u.Name, u.Width, u.Height, model));
      if (u.DebrisPiece > 0)
        out.push_back(u.Wreck ? WreckDebrisPieces(out.front(), u.DebrisPiece, u.ScrapSize, u.Wreck)
                              : DebrisPieces(out.front(), u.DebrisPiece));
      if (u.Turret) {
        const sc::TUnitTypeRow& row = TypeRow(u.Name);
        int w = u.Width - 2 * row.TurretOffsetX, h = u.Height - 2 * row.TurretOffsetY;
        out.push_back(RotationStrip(row.Turret, w, h, u.Width / 2 - row.TurretOffsetX,
                                    u.Height / 2 - row.TurretOffsetY, kTurnFrames, kTurnFramesPerRow, u.Turret));
      }
      return out;
    });
  }
}

}  // namespace mkassets
