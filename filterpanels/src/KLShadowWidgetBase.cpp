/*
 * Holds what shadow panels have in common: the edited fields, the controls that show them and the
 * offset that a run produces. A derived class builds its form and then calls AttachForm, which
 * finds the controls and connects them. User changes go through the slots into m_fields and out
 * through EmitEdit, while ShowFields fills the controls with the slots disconnected. The offset is
 * guarded by a mutex of its own, which derived classes can use for further results of a run.
 */
#include "KLShadowWidgetBase.h"

#include "KLColorDlg.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>

#include <cmath>

KLShadowWidgetBase::KLShadowWidgetBase(QWidget* parent, Qt::WindowFlags flags)
    : KLFilterRecordWidget(true, parent, flags)
{
}

KLShadowWidgetBase::~KLShadowWidgetBase() = default;

template <class T>
T* KLShadowWidgetBase::Control(const char* name) const
{
    // Gives null if the form has no child of that name and type. AttachForm uses the pointers
    // unchecked, so a form must have the controls it asks for.
    return GetUIContent()->findChild<T*>(QLatin1String(name));
}

void KLShadowWidgetBase::AttachForm()
{
    // Can't be done in the base constructor, which runs before the derived class has built its
    // form. A second call would connect the slots twice, and one change would then be reported
    // twice.
    m_angle = Control<QSpinBox>("m_pAngleSpn");
    m_color = Control<QPushButton>("m_pColor");
    m_opacity = Control<QSpinBox>("m_pOpacitySpn");
    m_distance = Control<QSpinBox>("m_pDistanceSpn");
    m_distanceSlider = Control<QSlider>("m_pDistanceSldr");
    m_size = Control<QSpinBox>("m_pSizeSpn");
    m_blend = Control<QComboBox>("m_pBlendCombo");
    // Left out of Connect and Disconnect: setting a colour from code never clicks the button.
    connect(m_color, &QPushButton::clicked, this, &KLShadowWidgetBase::OnColor);
    SetColor(m_fields.color);
    Connect();
}

const KLShadowWidgetBase::Fields& KLShadowWidgetBase::GetFields() const
{
    return m_fields;
}

void KLShadowWidgetBase::ShowFields(const Fields& fields)
{
    Disconnect();
    // Kept as given, even beyond a control's range: a distance of 900 with a maximum of 500 shows
    // as 500, yet GetFields still returns 900.
    m_fields = fields;
    m_angle->setValue(fields.angle);
    SetColor(fields.color);
    m_opacity->setValue(fields.opacity);
    m_distance->setValue(fields.distance);
    m_size->setValue(fields.size);
    m_blend->setCurrentIndex(fields.blendMode);
    Connect();
}

void KLShadowWidgetBase::SetCarried(int value)
{
    m_fields.carried = value;
    EmitEdit();
}

QPoint KLShadowWidgetBase::GetOffset() const
{
    QMutexLocker lock(&m_resultMutex);
    return m_offset;
}

void KLShadowWidgetBase::SetOffset(const QPoint& offset, const std::function<void()>& alsoLocked)
{
    // alsoLocked runs with the mutex held, so a derived class can store more results in the same
    // step. It should not call GetOffset or lock the mutex itself.
    QMutexLocker lock(&m_resultMutex);
    m_offset = offset;
    if (alsoLocked)
        alsoLocked();
}

QMutex& KLShadowWidgetBase::ResultMutex() const
{
    return m_resultMutex;
}

void KLShadowWidgetBase::SetCanvasSize(const QSize& size)
{
    m_canvasWidth = size.width();
    m_canvasHeight = size.height();
}

void KLShadowWidgetBase::SetInitials()
{
    double w = m_canvasWidth;
    double h = m_canvasHeight;
    // Without a usable canvas size the source image sets the range.
    if (m_canvasWidth <= 0 || m_canvasHeight <= 0)
    {
        const Image source = SourceImage();
        w = source.GetWidth();
        h = source.GetHeight();
    }
    // The diagonal rounded to a whole pixel: 300 x 400 gives 500. Squaring doubles keeps large
    // sizes from overflowing an int.
    const int diagonal = int(std::sqrt(w * w + h * h) + 0.5);
    // The slots stay connected here, so a shown distance above the new maximum is cut down and
    // comes back through OnDistanceChanged as an edit.
    m_distance->setMaximum(diagonal);
    m_distanceSlider->setMaximum(diagonal);
}

void KLShadowWidgetBase::Reset()
{
    ShowFields(Fields());
    EmitEdit();
}

void KLShadowWidgetBase::OnAngleChanged(int value)
{
    m_fields.angle = value;
    EmitEdit();
}

void KLShadowWidgetBase::OnOpacityChanged(int value)
{
    m_fields.opacity = value;
    EmitEdit();
}

void KLShadowWidgetBase::OnDistanceChanged(int value)
{
    m_fields.distance = value;
    EmitEdit();
}

void KLShadowWidgetBase::OnSizeChanged(int value)
{
    m_fields.size = value;
    EmitEdit();
}

void KLShadowWidgetBase::OnBlendModeChanged(int index)
{
    m_fields.blendMode = index;
    EmitEdit();
}

void KLShadowWidgetBase::OnColor()
{
    KLColorDlg dialog(this, Qt::WindowFlags());
    dialog.setWindowTitle(tr("Select a color"));
    // Set before the connection below, so that showing the starting colour does not count as an
    // edit.
    dialog.SetCurrentColor(m_fields.color);
    connect(dialog.GetColorDlg(), &QColorDialog::currentColorChanged, this, &KLShadowWidgetBase::OnColorChanged);
    // Colours picked while the dialog is open are applied and reported at once. If the dialog is
    // then cancelled, this colour is put back with one more edit, but only if something had
    // changed.
    const QColor remembered = m_fields.color;
    if (dialog.Exec() == 1)
    {
        // False when the live update has already applied the accepted colour, which avoids a
        // second report.
        if (dialog.CurrentColor() != m_fields.color)
            SetEditedColor(dialog.CurrentColor());
    }
    else if (remembered != m_fields.color)
    {
        SetEditedColor(remembered);
    }
}

void KLShadowWidgetBase::OnColorChanged(const QColor& color)
{
    if (color != m_fields.color)
        SetEditedColor(color);
}

void KLShadowWidgetBase::SetEditedColor(const QColor& color)
{
    SetColor(color);
    EmitEdit();
}

void KLShadowWidgetBase::SetColor(const QColor& color)
{
    m_fields.color = color;
    ShowColor(m_color, color);
}

void KLShadowWidgetBase::Connect()
{
    connect(m_angle, QOverload<int>::of(&QSpinBox::valueChanged), this, &KLShadowWidgetBase::OnAngleChanged);
    connect(m_opacity, QOverload<int>::of(&QSpinBox::valueChanged), this, &KLShadowWidgetBase::OnOpacityChanged);
    connect(m_distance, QOverload<int>::of(&QSpinBox::valueChanged), this, &KLShadowWidgetBase::OnDistanceChanged);
    connect(m_size, QOverload<int>::of(&QSpinBox::valueChanged), this, &KLShadowWidgetBase::OnSizeChanged);
    connect(m_blend, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KLShadowWidgetBase::OnBlendModeChanged);
}

void KLShadowWidgetBase::Disconnect()
{
    disconnect(m_angle, QOverload<int>::of(&QSpinBox::valueChanged), this, &KLShadowWidgetBase::OnAngleChanged);
    disconnect(m_opacity, QOverload<int>::of(&QSpinBox::valueChanged), this, &KLShadowWidgetBase::OnOpacityChanged);
    disconnect(m_distance, QOverload<int>::of(&QSpinBox::valueChanged), this,
               &KLShadowWidgetBase::OnDistanceChanged);
    disconnect(m_size, QOverload<int>::of(&QSpinBox::valueChanged), this, &KLShadowWidgetBase::OnSizeChanged);
    disconnect(m_blend, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
               &KLShadowWidgetBase::OnBlendModeChanged);
}
