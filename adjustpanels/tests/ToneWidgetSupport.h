#pragma once
// Support for the tone settings widget tests: the order in which a widget's
// signals went out, test pictures and selections, and the preview result a
// transformation gives by hand, whole or mixed in by the selection's weight.

#include "AdjustmentWidgetFixture.h"
#include "KLAdjustmentWidget.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QWidget>

#include <functional>

namespace ToneWidgetTest
{
using Image = KLAdjustmentWidget::Image;

// The names of the watched signals in the order they were emitted (GUI
// thread only).
class Journal
{
public:
    template <class Sender, class Owner>
    void Watch(Sender* sender, void (Owner::*signal)(), const QString& name)
    {
        QObject::connect(sender, signal, &m_context, [this, name] { entries << name; });
    }

    QStringList Take()
    {
        const QStringList taken = entries;
        entries.clear();
        return taken;
    }

    QStringList entries;

private:
    QObject m_context;
};

// Every pixel its own colour, alpha varied as well.
inline Image Pattern(int width, int height)
{
    Image image{unsigned(width), unsigned(height)};
    QVector<quint32> row(width);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
            row[x] = quint32((x * 3 + y) % 256) << 24 | quint32(x * 7 % 256) << 16 | quint32(y * 5 % 256) << 8 |
                     quint32((x + 2 * y) % 256);
        image.SetRow(quint32(y), 0, reinterpret_cast<const KLRGBA32i*>(row.constData()), size_t(width) * 4);
    }
    return image;
}

// A selection mask whose weight (alpha) rises across it: 0 on the left,
// 255 on the right, with 128 somewhere between.
inline Image SoftSelection(int width, int height)
{
    Image image{unsigned(width), unsigned(height)};
    QVector<quint32> row(width);
    for (int x = 0; x < width; ++x)
        row[x] = quint32(x * 255 / (width - 1)) << 24;
    for (int y = 0; y < height; ++y)
        image.SetRow(quint32(y), 0, reinterpret_cast<const KLRGBA32i*>(row.constData()), size_t(width) * 4);
    return image;
}

inline quint32 PixelAt(const Image& image, int x, int y)
{
    return AdjustmentWidgetFixture::PixelAt(image, x, y);
}

// Each byte moved from the old towards the new value by weight / 255.
inline quint32 Mixed(quint32 before, quint32 after, int weight)
{
    quint32 result = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int b = int(before >> shift & 0xFF);
        const int c = int(after >> shift & 0xFF);
        result |= quint32((b * 255 + (c - b) * weight) / 255) << shift;
    }
    return result;
}

using PixelTransform = std::function<quint32(quint32)>;

// Sets the image on the dialog-mode widget and waits for the preview.
inline Image PreviewOf(KLAdjustmentWidget& widget, const Image& source, const Image& selection,
                       const QPoint& offset, const QRect& bounding)
{
    QSignalSpy ready(&widget, &KLAdjustmentWidget::ImageReady);
    widget.SetImage(source, selection, offset, bounding);
    if (!ready.wait(20000))
        return Image();
    return widget.AdjustedImage();
}

// The rendered picture of a widget.
inline QImage Grabbed(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// What a widget of that size filled with the brush looks like.
inline QImage Painted(const QSize& size, const QBrush& brush)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(QRect(QPoint(0, 0), size), brush);
    return image;
}
} // namespace ToneWidgetTest
