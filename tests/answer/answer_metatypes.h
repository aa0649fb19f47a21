#pragma once
// The answer kinds as QtTest data, declared once for the area's test files.

#include "answer/answer_payloads.h"

#include <QMetaType>

Q_DECLARE_METATYPE(hv::AnswerDecision::Kind)
