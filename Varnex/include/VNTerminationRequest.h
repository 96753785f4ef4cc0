#pragma once
// The hand-over of a termination request (SIGINT, SIGTERM) from its signal
// handler to the event loop. The handler only writes a byte into a pipe made
// before the handlers were installed, which is async-signal-safe; an object
// of this class, on the thread that runs the event loop, watches the pipe and
// emits Requested there, where the program can end as a close does.

#include <QtCore/QObject>

class QSocketNotifier;

class VNTerminationRequest : public QObject
{
    Q_OBJECT
public:
    // Watches the pipe made by Prepare; without one it never emits.
    explicit VNTerminationRequest(QObject* parent = nullptr);
    ~VNTerminationRequest() override;

    // Makes the pipe once; false when it cannot be made.
    static bool Prepare();
    // Posts a request: called from the signal handler, so it is
    // async-signal-safe and leaves errno as it was.
    static void Post();

signals:
    // Once for the requests that came in since the last time.
    void Requested();

private slots:
    void OnReadable();

private:
    QSocketNotifier* m_pNotifier = nullptr;
};
