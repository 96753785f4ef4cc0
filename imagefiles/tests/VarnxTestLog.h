#pragma once
// Collects what the native format codecs log while it lives: the message
// part of each log line (the text after the line's fixed prefix).

#include <QtCore/QStringList>
#include <QtCore/QtGlobal>

class VarnxTestLog
{
public:
    VarnxTestLog()
    {
        Lines().clear();
        m_previous = qInstallMessageHandler(&VarnxTestLog::Handle);
    }
    ~VarnxTestLog() { qInstallMessageHandler(m_previous); }
    VarnxTestLog(const VarnxTestLog&) = delete;
    VarnxTestLog& operator=(const VarnxTestLog&) = delete;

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
