#pragma once
// Another program that holds a file open for reading and writing and writes
// nothing, as a script's open(path, 'r+b') or a program that has written a
// file and not closed it yet: a shell that opens the file, says so on its
// output and waits on its input until the holder ends.

#include <QtCore/QProcess>
#include <QtCore/QString>

namespace ImageFilesTest
{
class HeldForWriting
{
public:
    // Starts the holder and waits until it has the file open; Held() tells
    // whether it has.
    explicit HeldForWriting(const QString& path)
    {
        m_shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"),
                                                  QStringLiteral("exec 3<>\"$1\" && echo held && read line"),
                                                  QStringLiteral("sh"), path});
        while (m_shell.state() != QProcess::NotRunning && !m_shell.canReadLine())
            m_shell.waitForReadyRead(-1);
        m_held = m_shell.canReadLine() && m_shell.readLine() == "held\n";
    }
    // Ends the holder: its input ends, and with it the file is closed.
    ~HeldForWriting()
    {
        m_shell.closeWriteChannel();
        m_shell.waitForFinished(-1);
    }
    HeldForWriting(const HeldForWriting&) = delete;
    HeldForWriting& operator=(const HeldForWriting&) = delete;

    bool Held() const { return m_held; }

private:
    QProcess m_shell;
    bool m_held = false;
};
} // namespace ImageFilesTest
