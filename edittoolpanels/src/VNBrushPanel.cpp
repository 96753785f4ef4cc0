/*
 * Lays out a panel with the spacing and opacity of a brush, each as a slider paired with a spin
 * box, above a preview that a check box shows or hides. The spin boxes hold the values that count:
 * getters read them, setters write them and the panel's change signals come from them, while the
 * sliders follow. Giving the panel a brush updates the preview and takes over the brush's spacing,
 * but leaves the opacity alone.
 */
#include "VNBrushPanel.h"

#include "BrushPreview.h"
#include "IBrush.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>

namespace Ui
{
class BrushPanel
{
public:
    void setupUi(QWidget* panel)
    {
        const auto text = [](const char* source) { return QCoreApplication::translate("BrushPanel", source); };
        if (panel->objectName().isEmpty())
            panel->setObjectName(QStringLiteral("BrushPanel"));
        // Has to exist before the lambdas below are called, since each of them adds its widget to
        // this layout. Labels go to column 0, sliders to column 1 and spin boxes to column 2.
        gridLayout = new QGridLayout(panel);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        const auto label = [panel, this](const char* name, const QString& shown, int row) {
            auto* made = new QLabel(panel);
            made->setObjectName(QString::fromLatin1(name));
            made->setText(shown);
            made->setStyleSheet(QStringLiteral("padding:0px;"));
            made->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            gridLayout->addWidget(made, row, 0);
            return made;
        };
        const auto slider = [panel, this](const char* name, int minimum, int maximum, int value, int row) {
            auto* made = new QSlider(Qt::Horizontal, panel);
            made->setObjectName(QString::fromLatin1(name));
            // The range comes before the value: a new slider ends at 99, so setting 100 first
            // would leave it at 99. The same holds for the spin boxes.
            made->setRange(minimum, maximum);
            made->setValue(value);
            gridLayout->addWidget(made, row, 1);
            return made;
        };
        const auto spin = [panel, this](const char* name, int minimum, int maximum, int value, int row) {
            auto* made = new QSpinBox(panel);
            made->setObjectName(QString::fromLatin1(name));
            made->setRange(minimum, maximum);
            made->setValue(value);
            gridLayout->addWidget(made, row, 2);
            return made;
        };
        m_pSpacingLabel = label("m_pSpacingLabel", text("Spacing: "), 0);
        // Slider and spin box of a pair need equal ranges. With a narrower slider, a value typed
        // beyond its end would be clamped there and sent back to the spin box.
        m_pSpacingSlider = slider("m_pSpacingSlider", 1, 1000, 100, 0);
        m_pSpacingSpin = spin("m_pSpacingSpin", 1, 1000, 100, 0);
        m_pSpacingSpin->setSuffix(text("%"));
        m_pOpacityLabel = label("m_pOpacityLabel", text("Opacity: "), 1);
        m_pOpacitySldr = slider("m_pOpacitySldr", 0, 100, 100, 1);
        m_pOpacitySpn = spin("m_pOpacitySpn", 0, 100, 100, 1);
        m_pDisplayPreviewChb = new QCheckBox(panel);
        m_pDisplayPreviewChb->setObjectName(QStringLiteral("m_pDisplayPreviewChb"));
        m_pDisplayPreviewChb->setText(text("Display brush preview"));
        m_pDisplayPreviewChb->setStyleSheet(QStringLiteral("padding-right:8px;"));
        m_pDisplayPreviewChb->setFocusPolicy(Qt::NoFocus);
        m_pDisplayPreviewChb->setChecked(true);
        gridLayout->addWidget(m_pDisplayPreviewChb, 2, 1);
        m_pPreview = new BrushPreview(panel);
        m_pPreview->setObjectName(QStringLiteral("m_pPreview"));
        m_pPreview->setMinimumHeight(90);
        gridLayout->addWidget(m_pPreview, 3, 0, 1, 3);
        // The expanding row takes up the spare height, so the controls stay together at the top of
        // a tall panel.
        gridLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0, 1, 3);
        panel->setWindowTitle(text("Brush tool"));
    }

    QGridLayout* gridLayout = nullptr;
    QLabel* m_pSpacingLabel = nullptr;
    QSlider* m_pSpacingSlider = nullptr;
    QSpinBox* m_pSpacingSpin = nullptr;
    QLabel* m_pOpacityLabel = nullptr;
    QSlider* m_pOpacitySldr = nullptr;
    QSpinBox* m_pOpacitySpn = nullptr;
    QCheckBox* m_pDisplayPreviewChb = nullptr;
    BrushPreview* m_pPreview = nullptr;
};
} // namespace Ui

VNBrushPanel::VNBrushPanel(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_form(new Ui::BrushPanel)
{
    m_form->setupUi(this);
    const auto valueChanged = QOverload<int>::of(&QSpinBox::valueChanged);
    // The pairs are connected both ways without looping, because setting an equal value emits
    // nothing. Dragging the slider to 250 sets the spin box to 250, which sets the slider to the
    // 250 it already has, and there it stops.
    connect(m_form->m_pSpacingSlider, &QSlider::valueChanged, m_form->m_pSpacingSpin, &QSpinBox::setValue);
    connect(m_form->m_pSpacingSpin, valueChanged, m_form->m_pSpacingSlider, &QSlider::setValue);
    connect(m_form->m_pOpacitySldr, &QSlider::valueChanged, m_form->m_pOpacitySpn, &QSpinBox::setValue);
    connect(m_form->m_pOpacitySpn, valueChanged, m_form->m_pOpacitySldr, &QSlider::setValue);
    // Only the spin box is forwarded, so one change gives one signal whichever control the user
    // moved. This connection follows the one to the slider, so listeners find both controls
    // already updated.
    connect(m_form->m_pSpacingSpin, valueChanged, this, &VNBrushPanel::SpacingChanged);
    connect(m_form->m_pOpacitySpn, valueChanged, this, &VNBrushPanel::OpacityChanged);
    connect(m_form->m_pDisplayPreviewChb, &QCheckBox::toggled, m_form->m_pPreview, &QWidget::setVisible);
}

VNBrushPanel::~VNBrushPanel()
{
    delete m_form;
}

int VNBrushPanel::GetSpacing() const
{
    return m_form->m_pSpacingSpin->value();
}

int VNBrushPanel::GetOpacity() const
{
    return m_form->m_pOpacitySpn->value();
}

bool VNBrushPanel::IsPreviewVisible() const
{
    // Reads the check box and not the widget, so the answer is also right while the whole panel is
    // hidden.
    return m_form->m_pDisplayPreviewChb->isChecked();
}

void VNBrushPanel::HideOpacity(bool hide)
{
    // Only the visibility changes. A hidden opacity keeps its value, and SetOpacity still changes
    // it and emits OpacityChanged.
    m_form->m_pOpacityLabel->setVisible(!hide);
    m_form->m_pOpacitySldr->setVisible(!hide);
    m_form->m_pOpacitySpn->setVisible(!hide);
}

void VNBrushPanel::SetSpacing(int spacing)
{
    m_form->m_pSpacingSpin->setValue(spacing);
}

void VNBrushPanel::SetOpacity(int opacity)
{
    m_form->m_pOpacitySpn->setValue(opacity);
}

void VNBrushPanel::DisplayPreview(bool show)
{
    // Goes through the check box, whose toggled signal shows or hides the preview, so that box and
    // preview cannot disagree.
    m_form->m_pDisplayPreviewChb->setChecked(show);
}

void VNBrushPanel::SetBrush(IBrush* brush)
{
    m_form->m_pPreview->SetBrush(brush);
    // Without a brush the last spacing stays. Otherwise the spin box clamps the brush's value to 1
    // to 1000, and SpacingChanged is emitted if it differs from the one shown.
    if (brush)
        m_form->m_pSpacingSpin->setValue(int(brush->GetSpacing()));
}
