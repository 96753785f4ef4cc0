/*
 * Makes repeatable pictures and tiled images to write, and watches what a write leaves behind.
 * Gradient and Noise results go through FromQImage to become tiled images. WriteLog and
 * OptionDialogAnswerer have to exist before the write they observe: the first gathers messages
 * through Qt's global handler into lines shared under one mutex, the second waits for the modal
 * dialog on a timer.
 */
#include "ImageWriteTestSupport.h"

#include "KLDialog.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <random>

namespace ImageWriteTest
{
namespace
{
QMutex writeLogMutex;
QStringList writeLogLines;
} // namespace

Image FromQImage(const QImage& picture, const QByteArray& icc)
{
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    Image image(unsigned(argb.width()), unsigned(argb.height()));
    for (int y = 0; y < argb.height(); ++y)
        image.SetRow(unsigned(y), 0, argb.constScanLine(y), unsigned(argb.width() * 4));
    if (!icc.isEmpty())
    {
        VNCMSProfile profile;
        profile.FromByteArray(icc);
        image.SetProfile(profile);
    }
    return image;
}

QImage Gradient(int width, int height, int minAlpha)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
    {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
        {
            // Stays between minAlpha and 255: with minAlpha 56 and 100 x 100 pixels, x + y runs
            // from 0 to 198 and alpha from 56 to 254. With minAlpha 255 the picture is opaque; 256
            // would divide by zero.
            const int alpha = minAlpha + ((x + y) * (256 - minAlpha) / (width + height)) % (256 - minAlpha);
            line[x] = qRgba(x % 256, y % 256, (x * 3 + y * 5) % 256, alpha);
        }
    }
    return image;
}

QImage Noise(int width, int height, quint32 variant)
{
    std::mt19937 random(variant);
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
    {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgba(int(random() % 256), int(random() % 256), int(random() % 256), 255);
    }
    return image;
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList FolderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

QSet<QWidget*> ExistingWidgets()
{
    const QWidgetList widgets = QApplication::allWidgets();
    return QSet<QWidget*>(widgets.begin(), widgets.end());
}

int NewWidgets(const QSet<QWidget*>& before)
{
    const QWidgetList widgets = QApplication::allWidgets();
    return int(std::count_if(widgets.begin(), widgets.end(), [&before](QWidget* widget) {
        return !before.contains(widget);
    }));
}

WriteLog::WriteLog()
{
    QMutexLocker locker(&writeLogMutex);
    writeLogLines.clear();
    m_previous = qInstallMessageHandler(&WriteLog::Handle);
}

WriteLog::~WriteLog()
{
    // Nested logs have to end in reverse order, or an older handler comes back too early.
    qInstallMessageHandler(m_previous);
}

QStringList WriteLog::Lines() const
{
    QMutexLocker locker(&writeLogMutex);
    return writeLogLines;
}

int WriteLog::Count(const QString& text) const
{
    return Lines().filter(text).size();
}

void WriteLog::Handle(QtMsgType, const QMessageLogContext&, const QString& text)
{
    // Runs on the thread that logs, hence the lock. The text is not passed on to the previous
    // handler.
    QMutexLocker locker(&writeLogMutex);
    writeLogLines.append(text);
}

OptionDialogAnswerer::OptionDialogAnswerer(bool dontAsk, bool accept, std::function<void(KLDialog*)> setup)
    : m_dontAsk(dontAsk)
    , m_accept(accept)
    , m_setup(std::move(setup))
{
    // A modal dialog runs its own event loop, which still delivers this timer while the test's
    // call is blocked.
    connect(&m_timer, &QTimer::timeout, this, &OptionDialogAnswerer::Poll);
    m_timer.start(5);
}

void OptionDialogAnswerer::Poll()
{
    auto* dialog = qobject_cast<KLDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible() ||
        !QByteArray(dialog->metaObject()->className()).endsWith("CompressionDialog"))
        return;
    // Stopped before the click, so that one answerer answers one dialog.
    m_timer.stop();
    m_asked = QLatin1String(dialog->metaObject()->className());
    m_title = dialog->windowTitle();
    // Runs before the click, so options changed by the setup are the ones accepted.
    if (m_setup)
        m_setup(dialog);
    if (m_dontAsk)
        dialog->findChild<QCheckBox*>(QStringLiteral("m_pDontShow"))->setChecked(true);
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("m_pButtonBox"));
    buttons->button(m_accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
}
} // namespace ImageWriteTest
