// Must not build: the world sits below the shell and cannot see its headers.
#include "shell/MainForm.h"
