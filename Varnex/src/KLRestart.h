#pragma once
// Restarting the editor in its restart-with-message mode.

#include <QtCore/QString>

// The folder of the running program (works without an application object).
QString GetProgramFolder();
// Starts "Varnex" of the running program's folder, by absolute path and
// detached, with "-w" and the message.
bool StartWithMessage(const QString& message);
