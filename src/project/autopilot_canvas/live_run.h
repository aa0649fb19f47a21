#pragma once

// The live-runs record lives with the other canvas records.
#include "project/autopilot_canvas/autopilot_canvas_models.h"
