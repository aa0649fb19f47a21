#pragma once
// The timeline's types as QtTest data columns, shared by the timeline test files.

#include "vision/timeline_model.h"

#include <QMetaType>

Q_DECLARE_METATYPE(hv::TimelinePeriodKind)
Q_DECLARE_METATYPE(hv::TimelineFilter)
Q_DECLARE_METATYPE(hv::ProgressLog)
Q_DECLARE_METATYPE(hv::ProjectPlan)
