#pragma once
// The centre-point picker of the free transformation: nine small squares in
// one picture, the chosen one filled. State 0 means no square is chosen.

#include "gui_export.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

class GUI_EXPORT TransformationCenterPointControl : public QWidget
{
    Q_OBJECT
public:
    // 0 none; 1 to 9 the squares row by row from the top left.
    typedef int ControlState;

    explicit TransformationCenterPointControl(QWidget* parent);
    ~TransformationCenterPointControl() override;

    ControlState GetState() const;
    void SetState(TransformationCenterPointControl::ControlState state);

signals:
    void StateChanged(TransformationCenterPointControl::ControlState state);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FillStatic(const QSize& size);

    ControlState m_state = 0;
    QPixmap m_picture;
};
