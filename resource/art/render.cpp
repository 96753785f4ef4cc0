// Renders the SVG sources of the theme images into their committed files.
//
//     resource_render MANIFEST
//
// Each manifest line holds: SVG path, output path, width, height (tab-separated).
// The output format follows the file suffix (png, ico, bmp, jpg); formats
// without alpha are drawn over the SVG's own opaque background.
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTextStream>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s MANIFEST\n", argv[0]);
        return 2;
    }
    QFile manifest(QString::fromLocal8Bit(argv[1]));
    if (!manifest.open(QIODevice::ReadOnly | QIODevice::Text))
    {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    QTextStream in(&manifest);
    int failures = 0;
    while (!in.atEnd())
    {
        const QStringList fields = in.readLine().split(QLatin1Char('\t'));
        if (fields.size() != 4)
            continue;
        QSvgRenderer svg(fields[0]);
        const QString out = fields[1];
        const QString suffix = QFileInfo(out).suffix().toLower();
        const bool opaque = suffix == QLatin1String("bmp") || suffix == QLatin1String("jpg");
        QImage image(fields[2].toInt(), fields[3].toInt(), opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
        image.fill(opaque ? Qt::white : Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            svg.render(&painter);
        }
        const QByteArray format = suffix.toLatin1();
        if (!svg.isValid() || !image.convertToFormat(opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32).save(out, format.constData(), suffix == QLatin1String("jpg") ? 90 : -1))
        {
            std::fprintf(stderr, "failed: %s\n", qPrintable(out));
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
