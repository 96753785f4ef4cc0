#pragma once
// Collects the messages written through Qt's debug output while it lives.

#include <QtCore/QStringList>
#include <QtCore/QtGlobal>

class LogCapture
{
public:
    LogCapture() { m_previous = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    static QStringList& lines()
    {
        static QStringList collected;
        return collected;
    }

    // The text after the log line's fixed prefix, for each line.
    static QStringList messages()
    {
        QStringList texts;
        for (const QString& line : lines())
            texts.append(line.section(QStringLiteral("\". "), 1));
        return texts;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& text) { lines().append(text); }

    QtMessageHandler m_previous;
};

// Clears what earlier captures collected.
struct FreshLogCapture : LogCapture
{
    FreshLogCapture() { lines().clear(); }
};
