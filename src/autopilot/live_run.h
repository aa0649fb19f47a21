#pragma once

// The live-runs record lives with the other canvas records.
#include "autopilot/autopilot_canvas_models.h"
