// Builds: the world sees itself and the platform below it.
#include "platform/Sprites.h"
#include "world/Fighter.h"
