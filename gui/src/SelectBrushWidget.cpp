/*
 * Lets the user pick a brush and set its size and hardness. A selection goes to the view first,
 * and the view's BrushSelect signal then sets currentBrush, fills the controls and leads to
 * BrushChanged. Slider and spin box mirror each other, but only the spin box is connected to the
 * brush, so a change from either side is applied once.
 */
#include "SelectBrushWidget.h"

#include "BrushView.h"
#include "IBrush.h"
#include "private/TruncateToRange.h"
#include "ui_SelectBrushWidget.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QLayout>

SelectBrushWidget::SelectBrushWidget(const QString& title, QWidget* parent)
    : KLWidget(parent, Qt::Tool)
{
    // The form has to exist before sizeHint can measure it and before Init places the view in it.
    BuildForm();
    resize(sizeHint());
    IgnoreResize(true);
    setWindowTitle(title);
    Init();
}

SelectBrushWidget::SelectBrushWidget(QWidget* parent)
    : KLWidget(parent, Qt::WindowFlags())
{
    BuildForm();
    IgnoreResize(true);
    Init();
}

SelectBrushWidget::~SelectBrushWidget() = default;

void SelectBrushWidget::BuildForm()
{
    form.reset(new Ui::BrushSelectWidget);
    form->setupUi(Content());
    // The two-way connections do not loop, because setValue with the value already shown emits
    // nothing.
    connect(form->m_pSizeSpin, QOverload<int>::of(&QSpinBox::valueChanged), form->m_pSizeSlider, &QSlider::setValue);
    connect(form->m_pSizeSlider, &QSlider::valueChanged, form->m_pSizeSpin, &QSpinBox::setValue);
    connect(form->m_pHardnessSpin, QOverload<int>::of(&QSpinBox::valueChanged), form->m_pHardnessSlider,
            &QSlider::setValue);
    connect(form->m_pHardnessSlider, &QSlider::valueChanged, form->m_pHardnessSpin, &QSpinBox::setValue);
}

void SelectBrushWidget::Init()
{
    view = new BrushView(form->m_pViewAreaWidget);
    form->gridLayout_2->addWidget(view, 0, 0);
    connect(view, &BrushView::BrushSelect, this, &SelectBrushWidget::BrushSelect);
    connect(form->m_pHardnessSpin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &SelectBrushWidget::SetHardnessValue);
    connect(form->m_pSizeSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, &SelectBrushWidget::SetSizeValue);
    LoadControls();
    if (layout())
        layout()->setSizeConstraint(QLayout::SetFixedSize);
}

bool SelectBrushWidget::AddBrush(IBrush* brush)
{
    return view->AddBrush(brush);
}

void SelectBrushWidget::RemoveBrush(IBrush* brush)
{
    // The selected brush is deselected while the view still holds it. currentBrush follows through
    // BrushSelect, so it is not cleared here directly.
    if (brush && brush == currentBrush)
        view->SelectBrush(nullptr);
    view->RemoveBrush(brush);
}

void SelectBrushWidget::Clear()
{
    view->Clear();
}

IBrush* SelectBrushWidget::CurrentBrush() const
{
    return currentBrush;
}

void SelectBrushWidget::UpdateCurrentBrushParams()
{
    LoadControls();
    // Sent whether or not a brush is selected, so receivers have to expect null.
    emit BrushChangeParams(currentBrush);
}

void SelectBrushWidget::ShowProperty(Property property, bool show)
{
    if (property != Hardness)
        return;
    form->m_pHardnessSlider->setVisible(show);
    form->m_pHardnessSpin->setVisible(show);
    form->m_pHardnessLabel->setVisible(show);
}

// Moves first, so the window appears in the right place. The focus is needed for keyPressEvent to
// receive Escape.
void SelectBrushWidget::Popup(const QPoint& position)
{
    move(position);
    show();
    raise();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
}

void SelectBrushWidget::SetCurrentBrush(IBrush* brush)
{
    view->SelectBrush(brush);
}

void SelectBrushWidget::UpdateCurrentBrush(IBrush* brush)
{
    if (brush && brush == currentBrush)
        LoadControls();
}

void SelectBrushWidget::SetSizeValue(int size)
{
    if (!currentBrush)
        return;
    // A slot on the first signal may select another brush. The local copy keeps all the signals
    // about the brush that was changed.
    IBrush* brush = currentBrush;
    // The brush is changed before the signals go out, so receivers that read it find the new size.
    brush->SetSize(size);
    emit BrushChangeSize(brush);
    emit BrushChangeSize(size);
    emit BrushChangeParams(brush);
}

void SelectBrushWidget::SetHardnessValue(int hardness)
{
    if (!currentBrush)
        return;
    IBrush* brush = currentBrush;
    brush->SetHardness(double(hardness));
    emit BrushChangeHardness(brush);
    emit BrushChangeHardness(hardness);
    emit BrushChangeParams(brush);
}

void SelectBrushWidget::SetSpacing(int spacing)
{
    if (!currentBrush)
        return;
    currentBrush->SetSpacing(double(spacing));
    emit BrushChangeParams(currentBrush);
}

void SelectBrushWidget::WindowDeactivated(QEvent* event)
{
    if (event->type() == QEvent::WindowDeactivate)
        hide();
}

void SelectBrushWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
    {
        close();
        return;
    }
    KLWidget::keyPressEvent(event);
}

void SelectBrushWidget::BrushSelect(IBrush* brush)
{
    if (brush == currentBrush)
        return;
    // Must come before LoadControls: filling the spin boxes can call SetSizeValue and
    // SetHardnessValue, which write to currentBrush. In the other order the new brush's values
    // would end up in the previous one.
    currentBrush = brush;
    LoadControls();
    // Sent last, when the controls already show the new brush.
    emit BrushChanged(brush);
}

void SelectBrushWidget::LoadControls()
{
    // The values take the spin boxes' normal change path: a value that differs
    // from the one shown is written back into the brush.
    bool resize = false;
    bool hardness = false;
    if (currentBrush)
    {
        // A brush that cannot be resized leaves the old number standing in the disabled size
        // controls, whereas hardness falls back to 100.
        resize = currentBrush->SupportsResize();
        if (resize)
            form->m_pSizeSpin->setValue(currentBrush->GetSize());
        hardness = currentBrush->SupportsHardness();
        form->m_pHardnessSpin->setValue(hardness ? TruncateToRange(currentBrush->GetHardness(), 0, 100) : 100);
    }
    else
    {
        // With no brush SetHardnessValue returns at once, so this changes the display only.
        form->m_pHardnessSpin->setValue(100);
    }
    // The casts give the list a single element type; without them the range loop could not deduce
    // it from label, slider and spin box.
    for (QWidget* w : {static_cast<QWidget*>(form->m_pSizeLabel), static_cast<QWidget*>(form->m_pSizeSlider),
                       static_cast<QWidget*>(form->m_pSizeSpin)})
        w->setEnabled(resize);
    for (QWidget* w : {static_cast<QWidget*>(form->m_pHardnessLabel), static_cast<QWidget*>(form->m_pHardnessSlider),
                       static_cast<QWidget*>(form->m_pHardnessSpin)})
        w->setEnabled(hardness);
}
