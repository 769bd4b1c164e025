#pragma once
// The editor's window: the map with the mouse edits, the palette, the
// property panels, the diagnostics, and the test-flight buttons.
#include <memory>
#include <string>

#include "MapRenderer.h"

namespace sc::edit {

struct TEditorStart {
  std::string Script;  // empty: a new script from the template
  bool ViewGiven = false;  // the view's world corner and scale, for tests
  TViewport View;
};

// Runs the window until it is closed; returns the exit code.
int RunEditorWindow(const TEditorStart& start);

// The script a new mission starts from.
extern const char NewMissionTemplate[];

}  // namespace sc::edit
