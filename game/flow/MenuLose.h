#pragma once
// The screens share one header; this name is kept for includes by screen.
#include "game/flow/Menus.h"
