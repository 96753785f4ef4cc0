#pragma once
// Collects what the records log while it lives: the message part of each log
// line (the text after the line's fixed prefix).

#include <QtCore/QStringList>
#include <QtCore/QtGlobal>

class FormatPanelsTestLog
{
public:
    FormatPanelsTestLog()
    {
        Lines().clear();
        m_previous = qInstallMessageHandler(&FormatPanelsTestLog::Handle);
    }
    ~FormatPanelsTestLog() { qInstallMessageHandler(m_previous); }
    FormatPanelsTestLog(const FormatPanelsTestLog&) = delete;
    FormatPanelsTestLog& operator=(const FormatPanelsTestLog&) = delete;

    static QStringList Messages()
    {
        QStringList texts;
        for (const QString& line : Lines())
            texts.append(line.section(QStringLiteral("\". "), 1));
        return texts;
    }

private:
    static QStringList& Lines()
    {
        static QStringList lines;
        return lines;
    }
    static void Handle(QtMsgType, const QMessageLogContext&, const QString& text) { Lines().append(text); }

    QtMessageHandler m_previous;
};
