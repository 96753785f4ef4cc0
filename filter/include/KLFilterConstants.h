#pragma once
// The identifiers and shared constants of the filters. The ids are stored in
// documents, styles and batch files next to the session data and never
// change.

#include <QtCore/QString>

namespace Filter
{
// The session of the interactive dialog; its widget is made in dialog mode.
extern const QString BaseSessionID;
extern const QString GaussianBlurID;
extern const QString ApplyLastID;

// The session role of the parameter record's stream form.
constexpr int SessionRecordRole = 0;

// Flags: a dialog session, offered as a style effect, a blur-type effect.
constexpr int FlagDialog = 0x1;
constexpr int FlagStyle = 0x4;
constexpr int FlagBlur = 0x8;

constexpr int Version = 1;
} // namespace Filter
