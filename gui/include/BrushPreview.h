#pragma once
// Shows what a stroke of a brush looks like: a sine-shaped stroke across the
// widget painted in the background with a private copy of the brush through
// the stroke painter, shown when the painting thread is done. A change during
// a painting is painted once that painting has finished.

#include "gui_export.h"

#include <QtGui/QImage>
#include <QtGui/QPainterPath>
#include <QtWidgets/QWidget>

#include <memory>

class IBrush;
class VNBrushPainter;
class VNBrushPreviewFunction;

class GUI_EXPORT BrushPreview : public QWidget
{
    Q_OBJECT

public:
    explicit BrushPreview(QWidget* parent = nullptr);
    ~BrushPreview() override;

    // Null shows no brush.
    void SetBrush(const IBrush* brush);
    // The largest tip size used for the preview.
    void SetMaxSize(int size);

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private slots:
    void PaintComplete();
    void OnErrorPaint(const QString& reason);

private:
    void BuildPaintingSet();
    void ReleaseCopy();
    void CalcPath(int width, int height);
    void UpdateCanvas();

    VNBrushPainter* painter = nullptr;
    VNBrushPreviewFunction* function = nullptr;
    QImage canvas;
    QImage shown;
    QPainterPath path;
    IBrush* brush = nullptr;
    bool dirty = false;
    int maxSize = 50;
    bool painting = false;
};
