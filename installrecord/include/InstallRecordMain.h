#pragma once
// The run of the installer utility after its application object exists:
// migrate the user data, send the welcome request and run the event loop until
// it has finished. Returns the loop's result.

#include <QtCore/QString>

// argv[1] is sent under "ch", argv[2] under "lang" (both Latin-1). An empty
// base address selects the web service's own.
int RunInstallRecord(int argc, char** argv, const QString& baseUrl = QString());
