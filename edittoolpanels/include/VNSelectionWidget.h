#pragma once
// The options panel of the selection tool: the shape of the selection
// (rectangle, ellipse, lasso, polygon, single column, single row), the
// combine mode, the style of rectangles and ellipses (free, fixed proportion
// or fixed size) with the proportion and size values, the corner radius, the
// feather, the antialias box and the autoscroll option.

#include "edittoolpanels_export.h"

#include <QtCore/QSize>
#include <QtWidgets/QWidget>

namespace Ui
{
class SelectionWidget;
}

class EDITTOOLPANELS_EXPORT VNSelectionWidget : public QWidget
{
    Q_OBJECT
public:
    // Stored as int: a value read back from settings converts without
    // undefined behaviour even when it is out of range.
    enum StyleType : int
    {
        Normal = 0,
        Proportional = 1,
        FixedSize = 2
    };

    VNSelectionWidget(QWidget* parent, Qt::WindowFlags flags = Qt::WindowFlags());
    ~VNSelectionWidget() override;

    // 1 rectangle, 2 ellipse, 3 lasso, 4 polygon, 5 column, 6 row; 0 none.
    int GetSelectionType() const;
    void SelectRect();
    void SelectEllipse();
    void SelectLasso();
    void SelectPolygon();
    void SelectVertical();
    void SelectHorizontal();

    StyleType GetStyleType() const;
    void SetStyleType(StyleType type);
    QSize GetFixedSize() const;
    void SetFixedSize(const QSize& size);
    QSize GetProportionalSize() const;
    void SetProportionalSize(const QSize& size);
    int GetCornerRadius() const;
    void SetCornerRadius(int radius);
    bool GetAutoscrolling() const;
    void SetAutoscrolling(bool on);
    // 0 create new, 1 add, 2 subtract, 3 intersect.
    void SetMode(int mode);

signals:
    void TypeChanged(int type);
    void ModeChanged(int mode);
    void FeatherChanged(int feather);

public slots:
    void SetFeather(int feather);

private slots:
    void OnRect(bool checked);
    void OnEllipse(bool checked);
    void OnLasso(bool checked);
    void OnPolygon(bool checked);
    void OnVertical(bool checked);
    void OnHorizontal(bool checked);
    void OnStyleChanged(int index);
    void EnableStypeOptions(bool enable);

private:
    Q_DISABLE_COPY(VNSelectionWidget)
    void OnShape(bool checked, int type, bool styled);

    Ui::SelectionWidget* m_form;
};
