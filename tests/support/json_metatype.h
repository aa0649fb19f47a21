#pragma once
// Lets QtTest data tables hold JSON values. Declared once here: test files compiled
// together in one batch cannot each declare it.

#include "core/json.h"

#include <QMetaType>

Q_DECLARE_METATYPE(hv::Json)
