#pragma once
// The update checker of the editor's tests: this program links a scripted
// VNUpdate in place of the web service client's, so a test chooses what a
// check answers and reads what it was asked. Everything runs on the GUI
// thread.

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace UpdateStandIn
{
struct Script
{
    // What CheckForUpdate returns.
    bool accept = true;
    // After an accepted check: the state the checker finishes with, queued;
    // negative never finishes.
    int finishWith = -1;
    // The last state and the texts of the answer.
    int state = 0;
    QString version;
    QString link;
    QString notes;
    // One entry per check: "channel|language|licence|seconds since 1970|user agent".
    QStringList calls;
};

Script& Get();
// Back to the defaults above.
void Reset();
} // namespace UpdateStandIn
