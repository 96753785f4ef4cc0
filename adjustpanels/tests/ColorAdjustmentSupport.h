#pragma once
// Support for the tests of the tint, photo filter, colorize, black and white,
// threshold, colour enhancer and colour temperature widgets: the log lines
// written while a test runs, a control found by its object name, the modal
// dialog a user action opens, records as bytes, and the session double that
// drives a widget as its adjustment will (the session's values by role, the
// widget made for the session and shown the stored record, user changes
// stored as role 1, records from outside shown silently).

#include "KLAdjustmentWidget.h"

#include <QtCore/QDataStream>
#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>
#include <memory>

namespace ColorAdjustmentTest
{
// Every debug line written while it lives (from any thread); other messages
// go on to the handler it replaced.
class LogLines
{
public:
    LogLines()
    {
        QMutexLocker locker(&Mutex());
        Current() = this;
        m_previous = qInstallMessageHandler(&LogLines::Handle);
    }
    ~LogLines()
    {
        qInstallMessageHandler(m_previous);
        QMutexLocker locker(&Mutex());
        Current() = nullptr;
    }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    QStringList Take()
    {
        QMutexLocker locker(&Mutex());
        const QStringList taken = m_lines;
        m_lines.clear();
        return taken;
    }

    // The error line of the log convention with that path and text.
    static bool IsError(const QString& line, const QString& path, const QString& text)
    {
        static const QRegularExpression form(
            QStringLiteral("^Build date=[A-Z][a-z]{2} [ 0-9]\\d \\d{4}, time=\\d\\d:\\d\\d:\\d\\d\\. Line=\\d+, file=\"(.*)\"\\. (.*)$"));
        const QRegularExpressionMatch match = form.match(line);
        return match.hasMatch() && match.captured(1) == path && match.captured(2) == text;
    }

private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        QtMessageHandler previous = nullptr;
        {
            QMutexLocker locker(&Mutex());
            if (Current() && type == QtDebugMsg)
            {
                Current()->m_lines << message;
                return;
            }
            if (Current())
                previous = Current()->m_previous;
        }
        if (previous)
            previous(type, context, message);
    }
    static QMutex& Mutex()
    {
        static QMutex mutex;
        return mutex;
    }
    static LogLines*& Current()
    {
        static LogLines* current = nullptr;
        return current;
    }

    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

template <class T>
T* Control(QWidget* widget, const char* name)
{
    return widget->findChild<T*>(QLatin1String(name));
}

template <class Params>
QByteArray BytesOf(const Params& params)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << params;
    return bytes;
}

template <class Params>
Params RecordOf(const QByteArray& bytes)
{
    Params params;
    QDataStream stream(bytes);
    stream >> params;
    return params;
}

// One adjustment session over a settings widget: what the adjustment's
// session keeps (the values by role: 0 the int 1, 1 the record's bytes), the
// widget it makes for the session and how it passes records both ways.
template <class Widget>
class SessionDouble : public QObject
{
public:
    using Params = typename Widget::Params;

    SessionDouble()
    {
        values[0] = 1;
        values[1] = BytesOf(Params());
    }

    // A new widget shown the stored record; its user changes store role 1.
    Widget* CreateSessionWidget(bool dialog)
    {
        widget.reset(new Widget(dialog));
        widget->SetValue(RecordOf<Params>(values.value(1).toByteArray()));
        connect(widget.get(), &Widget::ValueChanged, this, [this] { OnParamChangedFromUser(); });
        return widget.get();
    }

    // A record set from outside (a layer, a style, apply-last) reaches the
    // widget without coming back.
    void SetSessionValue(const QByteArray& bytes)
    {
        if (values.value(1).toByteArray() == bytes)
            return;
        values[1] = bytes;
        if (widget)
            widget->SetValue(RecordOf<Params>(bytes));
    }

    QMap<int, QVariant> values;
    int writes = 0;
    std::unique_ptr<Widget> widget;

private:
    void OnParamChangedFromUser()
    {
        values[1] = BytesOf(widget->GetValue());
        ++writes;
    }
};
} // namespace ColorAdjustmentTest
