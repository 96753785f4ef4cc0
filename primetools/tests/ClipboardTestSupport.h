#pragma once
// Fixtures of the clipboard tests: a clean system clipboard (offscreen it is
// Qt's store inside this process), "another program" writing it, the tool's
// actions by text and the list's cells.

#include "SelectionClipboardTestSupport.h"
#include "clipboardprivate/clipboardtool.h"

#include <QtCore/QMimeData>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QAction>

namespace ClipboardTest
{
using namespace SelectionClipboardTest;

// Empties the system clipboard when made and when it goes.
struct CleanClipboard
{
    CleanClipboard() { Clear(); }
    ~CleanClipboard() { Clear(); }
    CleanClipboard(const CleanClipboard&) = delete;
    CleanClipboard& operator=(const CleanClipboard&) = delete;
    static void Clear()
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        const bool blocked = clipboard->blockSignals(true);
        clipboard->clear(QClipboard::Clipboard);
        clipboard->blockSignals(blocked);
    }
};

// Another program puts data on the system clipboard.
inline void ForeignWrite(const QImage& image, const QString& text = QString())
{
    auto* data = new QMimeData;
    if (!image.isNull())
        data->setImageData(image);
    if (!text.isNull())
        data->setText(text);
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

inline QImage Plain(const QSize& size, QRgb colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// An image whose pixels differ: colour from the position.
inline QImage Pattern(const QSize& size, quint8 alpha = 255)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgba((x * 7) & 0xFF, (y * 13) & 0xFF, (x + y) & 0xFF, alpha));
    return image;
}

// A layer image with the pattern's pixels.
inline Image PatternImage(const QSize& size, quint8 alpha = 255)
{
    const QImage pattern = Pattern(size, alpha);
    Image image(unsigned(size.width()), unsigned(size.height()));
    for (int y = 0; y < size.height(); ++y)
        image.SetRow(unsigned(y), pattern.constScanLine(y), unsigned(size.width() * 4));
    return image;
}

inline QAction* ToolAction(ClipboardTool& tool, const QString& text)
{
    for (QAction* action : tool.findChildren<QAction*>())
    {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The model the tool shows (its own unless one was given).
inline QStandardItemModel* ListModel(ClipboardTool& tool)
{
    return tool.findChild<QStandardItemModel*>();
}

inline void Invoke(ClipboardTool& tool, const char* slot)
{
    QMetaObject::invokeMethod(&tool, slot);
}
} // namespace ClipboardTest
