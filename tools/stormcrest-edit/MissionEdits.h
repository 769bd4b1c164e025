#pragma once
// The edits an author makes on the map, as edits of the script's lines: each
// is one step of undo and touches only the keys it is about.
#include <cstdint>
#include <string>

#include "ScriptDocument.h"

namespace sc::edit {

inline constexpr char GeneralSection[] = "GENERAL";
inline constexpr char UnitPrefix[] = "UNIT";
inline constexpr char TriggerPrefix[] = "TRIGGER";
inline constexpr char SpawnerPrefix[] = "SPAWNER";

// PREFIX0, PREFIX1, ... present without a gap.
int32_t NumberedCount(const TScriptDocument& doc, const std::string& prefix);
// The prefix of a numbered section ("" for GENERAL and other names), and its number.
std::string SectionPrefix(const std::string& section, int32_t* number = nullptr);

// SUBGOALk, SUBGOALk_X, SUBGOALk_Y for the route point k (from 1).
std::string RouteKey(int32_t k, const char* suffix = "");

// START_X and START_Y: a unit, trigger or spawner, or the player's start in GENERAL.
void MoveThing(TScriptDocument& doc, const std::string& section, int32_t x, int32_t y);
// EX_VAL1 of a unit; START_KAKU of GENERAL.
void SetHeading(TScriptDocument& doc, const std::string& section, int32_t degrees);

// Route points are numbered from 0 here, from 1 in the script.
void MoveRoutePoint(TScriptDocument& doc, const std::string& section, int32_t index, int32_t x, int32_t y);
// The new point takes the number index + 1; the points from there on move up by one.
void InsertRoutePoint(TScriptDocument& doc, const std::string& section, int32_t index, int32_t action, int32_t x,
                      int32_t y);
void RemoveRoutePoint(TScriptDocument& doc, const std::string& section, int32_t index);

// A new UNITn after the last unit; returns its section.
std::string AddUnit(TScriptDocument& doc, const std::string& keyword, int32_t x, int32_t y, int32_t heading);
// A new TRIGGERn after the last trigger (or the last unit).
std::string AddTrigger(TScriptDocument& doc, int32_t x, int32_t y, int32_t width, int32_t height,
                       const std::string& text);
// Removes a numbered section and renumbers the ones after it, so that the
// list has no gap; GENERAL is never removed.
void RemoveNumbered(TScriptDocument& doc, const std::string& section);

}  // namespace sc::edit
