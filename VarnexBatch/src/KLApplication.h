#pragma once
// The batch server's application object: sets up the log, the crash
// handlers, the registries, the tile store and the plug-ins it needs, and
// turns an exception out of event handling into the end of the program.

#include "VNApplication.h"

class KLApplication : public VNApplication
{
    Q_OBJECT

public:
    KLApplication(int& argc, char** argv);
    ~KLApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;
    // True when the server cannot run: the user's private folder (swap file,
    // pipe socket) is not this user's. The reason is logged; nothing past the
    // registries was set up.
    bool IsRefused() const { return m_refused; }

    // The pipe name of the command line: the first argument, empty without one.
    static QString PipeNameArgument(int argc, char** argv);
    // How long the server waits for its first connection, in milliseconds:
    // the second argument when it is a positive number, else the task
    // manager's own wait.
    static int FirstConnectionWaitArgument(int argc, char** argv);

private:
    bool m_refused = false;
};
