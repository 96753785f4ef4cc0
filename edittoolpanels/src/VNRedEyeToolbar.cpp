/*
 * Builds the red-eye bar, a plain widget with one level box and no brush settings popup. The level
 * is kept only in the box, and no signal is connected to it, so callers read GetIntensity when
 * they need the value.
 */
#include "VNRedEyeToolbar.h"

#include "private/BrushBarBuilding.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace Ui
{
class RedEye
{
public:
    void setupUi(QWidget* bar)
    {
        namespace B = BrushBarBuilding;
        const auto text = [](const char* source) { return QCoreApplication::translate("RedEye", source); };
        if (bar->objectName().isEmpty())
            bar->setObjectName(QStringLiteral("RedEye"));
        QHBoxLayout* row = B::MakeRow(bar, gridLayout);
        m_pPictureLabelMain = B::AddIcon(bar, row, "m_pPictureLabelMain", QStringLiteral("theme:red-eyes-icon.png"));
        frame_4 = B::AddSeparator(bar, row, "frame_4");
        B::AddGap(row);
        label = B::AddLabel(bar, row, "label", text("Level:"));
        m_pIntensity = new QDoubleSpinBox(bar);
        m_pIntensity->setObjectName(QStringLiteral("m_pIntensity"));
        // The box rounds its limits and its value to this many decimals. With a single decimal the
        // lower limit of 0.01 would become 0.
        m_pIntensity->setDecimals(2);
        // Zero cannot be entered. Stepping down from 0.10 would give 0.00, which is raised to
        // 0.01.
        m_pIntensity->setRange(0.01, 10.0);
        m_pIntensity->setSingleStep(0.1);
        // Set after the range, because setValue clamps to the limits in force at that moment.
        m_pIntensity->setValue(1.0);
        row->addWidget(m_pIntensity);
        B::AddGap(row);
        B::AddStretch(row);
        bar->setWindowTitle(text("Red eye toolbar"));
    }

    QGridLayout* gridLayout = nullptr;
    QLabel* m_pPictureLabelMain = nullptr;
    QFrame* frame_4 = nullptr;
    QLabel* label = nullptr;
    QDoubleSpinBox* m_pIntensity = nullptr;
};
} // namespace Ui

VNRedEyeToolbar::VNRedEyeToolbar(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_form(new Ui::RedEye)
{
    // Must come first: the accessors use the box it creates without a null check.
    m_form->setupUi(this);
}

VNRedEyeToolbar::~VNRedEyeToolbar()
{
    delete m_form;
}

double VNRedEyeToolbar::GetIntensity() const
{
    return m_form->m_pIntensity->value();
}

void VNRedEyeToolbar::SetIntensity(double intensity)
{
    // The stored level can differ from the argument: 0 becomes 0.01, 12 becomes 10, and 2.346
    // becomes 2.35, which is what GetIntensity then returns.
    m_form->m_pIntensity->setValue(intensity);
}
