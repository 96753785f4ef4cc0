#pragma once
// What the drop shadow and inner shadow settings widgets share: the seven
// shadow values (their records have one layout), the form's controls found by
// their object names, the user's edits with their three signals, the colour
// dialog with live picks, the distance limited to the canvas diagonal, the
// canvas size and the offset of the last result, which the computation writes
// on the pool thread under the result mutex.

#include "filterpanels_export.h"
#include "KLFilterRecordWidget.h"

#include <QtCore/QMutex>
#include <QtCore/QPoint>
#include <QtGui/QColor>

#include <functional>

class QComboBox;
class QPushButton;
class QSlider;
class QSpinBox;

class FILTERPANELS_EXPORT KLShadowWidgetBase : public KLFilterRecordWidget
{
    Q_OBJECT
public:
    KLShadowWidgetBase(QWidget* parent, Qt::WindowFlags flags);
    ~KLShadowWidgetBase() override;

    QPoint GetOffset() const;
    void SetCanvasSize(const QSize& size);
    void SetInitials() override;
    void Reset() override;

public slots:
    void OnAngleChanged(int value);
    void OnOpacityChanged(int value);
    void OnDistanceChanged(int value);
    void OnSizeChanged(int value);
    void OnBlendModeChanged(int index);
    void OnColor();
    void OnColorChanged(const QColor& color);

protected:
    // The shadow values in the order of both records; the fifth (spread or
    // choke) is carried and never read.
    struct Fields
    {
        int angle = 135;
        QColor color = QColor(0, 0, 0, 255);
        int opacity = 75;
        int distance = 25;
        int carried = 0;
        int size = 20;
        int blendMode = 0;
    };

    template <class Params>
    static Fields ToFields(const Params& params, int carried)
    {
        return Fields{params.angle, params.color,  params.opacity,  params.distance,
                      carried,      params.size,   params.blendMode};
    }
    template <class Params>
    static void FromFields(const Fields& fields, Params& params, qint32& carried)
    {
        params.angle = fields.angle;
        params.color = fields.color;
        params.opacity = fields.opacity;
        params.distance = fields.distance;
        carried = fields.carried;
        params.size = fields.size;
        params.blendMode = fields.blendMode;
    }

    // Called by the concrete widget once its form is set up.
    void AttachForm();
    const Fields& GetFields() const;
    // Shows the values silently.
    void ShowFields(const Fields& fields);
    void SetCarried(int value);
    QMutex& ResultMutex() const;
    // Under the result mutex, together with what alsoLocked stores.
    void SetOffset(const QPoint& offset, const std::function<void()>& alsoLocked = {});

private:
    void Connect();
    void Disconnect();
    void SetColor(const QColor& color);
    void SetEditedColor(const QColor& color);
    template <class T>
    T* Control(const char* name) const;

    Fields m_fields;
    mutable QMutex m_resultMutex;
    QPoint m_offset;
    int m_canvasWidth = -1;
    int m_canvasHeight = -1;
    QSpinBox* m_angle = nullptr;
    QPushButton* m_color = nullptr;
    QSpinBox* m_opacity = nullptr;
    QSpinBox* m_distance = nullptr;
    QSlider* m_distanceSlider = nullptr;
    QSpinBox* m_size = nullptr;
    QComboBox* m_blend = nullptr;
};
