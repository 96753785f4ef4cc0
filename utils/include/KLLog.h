#pragma once
// The three log lines every library writes through Qt's debug output: an error
// line, and the two lines of a catch block. The build date and time and the
// source line are those of the place that logs; the source path is named by
// the caller ("src\KLTileManager", "include\KLImage", ...).

#include <QtCore/QDebug>
#include <QtCore/QLoggingCategory>
#include <QtCore/QString>

#include <exception>

namespace KLLog
{
// The error line's text.
inline QString ErrorText(const char* date, const char* time, int line, const char* path, const QString& text)
{
    return QStringLiteral("Build date=%1, time=%2. Line=%3, file=\"%4\". %5")
        .arg(QLatin1String(date), QLatin1String(time), QString::number(line), QLatin1String(path), text);
}

inline void Error(const char* date, const char* time, int line, const char* path, const QString& text)
{
    qDebug().noquote() << ErrorText(date, time, line, path, text);
}

// The category of the lines that a peer of a pipe causes as often as it
// likes (what it did wrong, the sessions it starts): a program's log may bound
// them. Every library has its own object of the category; its name tells them.
inline const QLoggingCategory& ClientLines()
{
    static const QLoggingCategory category("varnex.client");
    return category;
}

inline void Client(const char* date, const char* time, int line, const char* path, const QString& text)
{
    qCDebug(ClientLines).noquote() << ErrorText(date, time, line, path, text);
}

inline void Exception(const char* date, const char* time, int line, const char* path, const char* what)
{
    qDebug().noquote() << QStringLiteral("Build date=%1, time=%2. Unexpected exception: line=%3, file=\"%4\". Exception content:\"%5\"")
                              .arg(QLatin1String(date), QLatin1String(time))
                              .arg(line)
                              .arg(QLatin1String(path), QString::fromLocal8Bit(what));
}

inline void UnknownException(const char* date, const char* time, int line, const char* path)
{
    qDebug().noquote() << QStringLiteral("Build date=%1, time=%2. Unexpected unknown exception: line=%3, file=\"%4\"")
                              .arg(QLatin1String(date), QLatin1String(time))
                              .arg(line)
                              .arg(QLatin1String(path));
}
} // namespace KLLog

// KL_LOG_ERROR("src\\KLTileManager", QStringLiteral("Destroy"));
#define KL_LOG_ERROR(path, text) ::KLLog::Error(__DATE__, __TIME__, __LINE__, path, text)
// An error line that a pipe's peer caused: KL_LOG_CLIENT("src\\KLTaskManager", text).
#define KL_LOG_CLIENT(path, text) ::KLLog::Client(__DATE__, __TIME__, __LINE__, path, text)
// Inside catch (const std::exception& e): KL_LOG_EXCEPTION("src\\KLImage", e);
#define KL_LOG_EXCEPTION(path, e) ::KLLog::Exception(__DATE__, __TIME__, __LINE__, path, (e).what())
// Inside catch (...): KL_LOG_UNKNOWN_EXCEPTION("src\\KLImage");
#define KL_LOG_UNKNOWN_EXCEPTION(path) ::KLLog::UnknownException(__DATE__, __TIME__, __LINE__, path)
