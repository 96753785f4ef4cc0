#pragma once
// Collects what is logged through Qt's output while it lives (what was
// collected before is cleared): the message part of each log line (the text
// after its fixed prefix). Every test program can include it.

#include <QtCore/QStringList>
#include <QtCore/QtGlobal>

class VarnexTestLog
{
public:
    VarnexTestLog()
    {
        Lines().clear();
        m_previous = qInstallMessageHandler(&VarnexTestLog::Handle);
    }
    ~VarnexTestLog() { qInstallMessageHandler(m_previous); }
    VarnexTestLog(const VarnexTestLog&) = delete;
    VarnexTestLog& operator=(const VarnexTestLog&) = delete;

    static QStringList Messages()
    {
        QStringList texts;
        for (const QString& line : Lines())
            texts.append(line.section(QStringLiteral("\". "), 1));
        return texts;
    }
    static void Clear() { Lines().clear(); }

private:
    static QStringList& Lines()
    {
        static QStringList lines;
        return lines;
    }
    static void Handle(QtMsgType, const QMessageLogContext&, const QString& text) { Lines().append(text); }

    QtMessageHandler m_previous;
};
