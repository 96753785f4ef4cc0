#pragma once
// The pattern picker window: a grid of thumbnails of the application's
// texture patterns and an offset tab previewing the chosen pattern tiled and
// shifted; the offset is set by spin boxes or by dragging in the preview.

#include "gui_export.h"

#include "KLWidget.h"

#include <QtGui/QImage>

namespace Ui
{
class PatternSelectWidget;
}

class GUI_EXPORT PatternSelectWidget : public KLWidget
{
    Q_OBJECT
public:
    explicit PatternSelectWidget(QWidget* parent);
    ~PatternSelectWidget() override;

    void AddItem(const QString& fileName, const QString& name);
    // Writes the image as a PNG of its own in the private temporary folder
    // and adds that file; the file stays for the whole session.
    void AddItem(const QImage& image, const QString& name);
    void RemoveItem(const QString& fileName);
    void RemoveItem(int index);
    bool SelectItem(const QString& fileName);
    int CurrentIndex() const;
    unsigned int ItemsCount() const;
    bool GetItemImage(int index, QImage& image) const;
    void SetItemSize(const QSize& size);
    QPoint PatternOffset() const;
    void SetPatternOffset(const QPoint& offset);
    // The current pattern shifted cyclically by the offset; null without one.
    QImage GetPattern() const;

public slots:
    void SelectItem(int index);

signals:
    void ItemSelected(int index);
    void ItemDoubleClicked(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void ItemSelectedSlot(int index);
    void OffsetXChanged(int);
    void OffsetYChanged(int);

private:
    Q_DISABLE_COPY(PatternSelectWidget)
    void UpdatePatternPreview();

    Ui::PatternSelectWidget* m_form;
    QImage m_pattern;
    int m_lastX = 0;
    int m_lastY = 0;
};
