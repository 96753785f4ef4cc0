#pragma once

#include <QtCore/QFutureWatcher>
#include <QtCore/QPointF>
#include <QtCore/QRect>

class KLDocumentInterface;
class QGraphicsScene;
class QLabel;
class RectangleItem;
class VNRAWProcessor;

namespace Ui
{
class RAWConvertor;
}

class VNRAWConverterDialogPrivate
{
public:
    // The job flags.
    enum
    {
        // A development has been started and its end not yet handled.
        Busy = 1,
        // A settings change arrived while busy.
        Pending = 2
    };

    explicit VNRAWConverterDialogPrivate(VNRAWProcessor& processor)
        : processor(processor)
    {
    }

    Ui::RAWConvertor* form = nullptr;
    VNRAWProcessor& processor;
    QFutureWatcher<void>* watcher = nullptr;
    int jobFlags = 0;
    // The preview: layer 1 holds the last development.
    KLDocumentInterface* document = nullptr;
    RectangleItem* outline = nullptr;
    QLabel* indicator = nullptr;
    // The preview's scene while grey card mode is on.
    QGraphicsScene* watchedScene = nullptr;
    QPointF pressPoint;
    int dragging = 0;
    double asShot[3] = {1.0, 1.0, 1.0};
    // In preview pixels, inclusive corners.
    QRect greyCard;
    int width = 0;
    int height = 0;
    // Preview pixels to full-size pixels.
    int scale = 1;
    // The white balance mode of the last development started.
    int developedMode = 0;
};
