#pragma once
// What the writer tests share: tiled images made from QImages, files read
// back through Magick++ and by their bytes, the folder listing that shows
// stray files, a log collector for every thread, and the answering of the
// option dialogs.

#include "KLImage"
#include "KLPixelTypes.h"

#include <QtCore/QByteArray>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtGui/QImage>

#include <functional>

class KLDialog;
class QWidget;

namespace ImageWriteTest
{
using Image = KLImage<KLRGBA32i, 128, 128>;

// A tiled image with the pixels of the picture (converted to ARGB32) and the
// given ICC profile bytes (none when empty).
Image FromQImage(const QImage& picture, const QByteArray& icc = QByteArray());
// Pixels with every byte value in each channel, alpha from minAlpha to 255.
QImage Gradient(int width, int height, int minAlpha);
// Opaque noise, hard to compress; each variant is another picture.
QImage Noise(int width, int height, quint32 variant = 7);

// The file's bytes; empty when it cannot be read.
QByteArray FileBytes(const QString& path);
// The names in a folder, hidden ones included, sorted.
QStringList FolderEntries(const QString& folder);

// The widgets that exist now; a later call of NewWidgets names those made
// since. Counting would not do: earlier tests' widgets may be deleted while
// a test waits.
QSet<QWidget*> ExistingWidgets();
int NewWidgets(const QSet<QWidget*>& before);

// Collects the log lines of all threads while it lives.
class WriteLog
{
public:
    WriteLog();
    ~WriteLog();
    WriteLog(const WriteLog&) = delete;
    WriteLog& operator=(const WriteLog&) = delete;
    QStringList Lines() const;
    // The lines that contain the text.
    int Count(const QString& text) const;

private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text);
    QtMessageHandler m_previous;
};

// Answers the next option dialog: runs the setup on it, checks "Don't ask
// (use default settings)" when asked to, then presses OK or Cancel. The
// progress prompts are left alone.
class OptionDialogAnswerer : public QObject
{
    Q_OBJECT
public:
    OptionDialogAnswerer(bool dontAsk, bool accept, std::function<void(KLDialog*)> setup = {});
    // The class and the title of the dialog; empty when none was shown.
    QString Asked() const { return m_asked; }
    QString Title() const { return m_title; }

private slots:
    void Poll();

private:
    QTimer m_timer;
    bool m_dontAsk;
    bool m_accept;
    std::function<void(KLDialog*)> m_setup;
    QString m_asked;
    QString m_title;
};
} // namespace ImageWriteTest
