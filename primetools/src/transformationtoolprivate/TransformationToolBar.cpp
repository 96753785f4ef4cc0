/*
 * Builds the option bar as one left-aligned row of widgets on a form supplied by the caller. Small
 * factory functions give the separators, fields, labels and buttons their common look. setupUi
 * creates the widgets, lays them out from a single ordered array, chains the tab order and
 * finishes with retranslateUi, which fills in the texts. The form owns the widgets through Qt's
 * parent links, so the struct's pointers are valid only as long as the form lives.
 */
#include "TransformationToolBar.h"

#include "TransformationCenterPointControl.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QIcon>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>

namespace
{
// A line one pixel wide that divides groups of controls. The parent owns it, as it does the
// results of the other factories here.
QFrame* TransformationBarSeparator(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setFixedWidth(1);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    return frame;
}

// A field that shows a number but takes no typing: the value has to be set from code. It may
// shrink below 80 pixels in a narrow bar but does not grow beyond that.
QLineEdit* TransformationBarField(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    edit->setFixedHeight(24);
    edit->setMaximumWidth(80);
    return edit;
}

QLabel* TransformationBarLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// Without a focus policy, a click on the button leaves the keyboard focus where it was, and Tab
// skips it.
QPushButton* TransformationBarButton(QWidget* parent, const char* name, const char* icon)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(24, 24);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(QIcon(QLatin1String(icon)));
    button->setIconSize(QSize(16, 16));
    return button;
}
} // namespace

void TransformationToolBarWidget::setupUi(QWidget* form)
{
    form->setObjectName(QStringLiteral("TransformationToolBarWidget"));
    form->resize(752, 42);
    gridLayout_2 = new QGridLayout(form);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setContentsMargins(0, 0, 0, 0);
    // Has no parent yet; addLayout below hands it to the grid, and with it to the form.
    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(2);
    horizontalLayout->setSizeConstraint(QLayout::SetNoConstraint);

    m_pCenterTransformParent = new TransformationCenterPointControl(form);
    m_pCenterTransformParent->setObjectName(QStringLiteral("m_pCenterTransformParent"));
    m_pCenterTransformParent->setFixedSize(40, 40);
    frame_4 = TransformationBarSeparator(form, "frame_4");
    m_pXReferenceLbl = TransformationBarLabel(form, "m_pXReferenceLbl");
    m_pXReferenceEdit = TransformationBarField(form, "m_pXReferenceEdit");
    m_pYReferenceLbl = TransformationBarLabel(form, "m_pYReferenceLbl");
    m_pYReferenceEdit = TransformationBarField(form, "m_pYReferenceEdit");
    frame_6 = TransformationBarSeparator(form, "frame_6");
    m_pHScaleLbl = TransformationBarLabel(form, "m_pHScaleLbl");
    m_pHScaleEdit = TransformationBarField(form, "m_pHScaleEdit");
    m_pVScaleLbl = TransformationBarLabel(form, "m_pVScaleLbl");
    m_pVScaleEdit = TransformationBarField(form, "m_pVScaleEdit");
    m_pAspectRatioChb = new QCheckBox(form);
    m_pAspectRatioChb->setObjectName(QStringLiteral("m_pAspectRatioChb"));
    // Starts disabled, and nothing in this class enables it.
    m_pAspectRatioChb->setEnabled(false);
    frame_7 = TransformationBarSeparator(form, "frame_7");
    m_pAngleLbl = TransformationBarLabel(form, "m_pAngleLbl");
    m_pAngleEdit = TransformationBarField(form, "m_pAngleEdit");
    m_pHSkewLbl = TransformationBarLabel(form, "m_pHSkewLbl");
    m_pHSkewLbl->setTextFormat(Qt::RichText);
    m_pHSkewEdit = TransformationBarField(form, "m_pHSkewEdit");
    m_pVSkewLbl = TransformationBarLabel(form, "m_pVSkewLbl");
    m_pVSkewEdit = TransformationBarField(form, "m_pVSkewEdit");
    frame_8 = TransformationBarSeparator(form, "frame_8");
    m_pOkCommitBtn = TransformationBarButton(form, "m_pOkCommitBtn", "theme:commit_btn1.png");
    m_pCancelCommitBtn = TransformationBarButton(form, "m_pCancelCommitBtn", "theme:cancel_btn1.png");
    frame_5 = TransformationBarSeparator(form, "frame_5");

    // The array order is the order on screen, left to right. A new control has to be added here as
    // well as created above, or it stays outside the layout at the form's corner.
    QWidget* const controls[] = {m_pCenterTransformParent, frame_4, m_pXReferenceLbl, m_pXReferenceEdit,
                                 m_pYReferenceLbl, m_pYReferenceEdit, frame_6, m_pHScaleLbl, m_pHScaleEdit,
                                 m_pVScaleLbl, m_pVScaleEdit, m_pAspectRatioChb, frame_7, m_pAngleLbl, m_pAngleEdit,
                                 m_pHSkewLbl, m_pHSkewEdit, m_pVSkewLbl, m_pVSkewEdit, frame_8, m_pOkCommitBtn,
                                 m_pCancelCommitBtn, frame_5};
    // The flag puts a 6 pixel spacer before each control but the first, so the 23 controls get 22
    // spacers and the row starts flush with the left edge.
    bool first = true;
    for (QWidget* control : controls)
    {
        if (!first)
            horizontalLayout->addSpacerItem(new QSpacerItem(6, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
        first = false;
        horizontalLayout->addWidget(control);
    }
    // Takes up the spare width, so that the controls stay packed to the left when the bar is wider
    // than they need.
    horizontalLayout->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    gridLayout_2->addLayout(horizontalLayout, 0, 0);

    // Each call places its second widget right after its first, so the pairs have to run in chain
    // order. The two buttons are left out, as they take no focus.
    QWidget::setTabOrder(m_pXReferenceEdit, m_pYReferenceEdit);
    QWidget::setTabOrder(m_pYReferenceEdit, m_pHScaleEdit);
    QWidget::setTabOrder(m_pHScaleEdit, m_pVScaleEdit);
    QWidget::setTabOrder(m_pVScaleEdit, m_pAspectRatioChb);
    QWidget::setTabOrder(m_pAspectRatioChb, m_pAngleEdit);
    QWidget::setTabOrder(m_pAngleEdit, m_pHSkewEdit);
    QWidget::setTabOrder(m_pHSkewEdit, m_pVSkewEdit);
    // Comes last because it dereferences the widgets created above.
    retranslateUi(form);
}

// Sets texts only, so it can run again after a change of language; setupUi must have run before
// it.
void TransformationToolBarWidget::retranslateUi(QWidget* form)
{
    // Names the context explicitly because this class is no QObject and has no tr() of its own. A
    // text without a translation comes back unchanged.
    auto tr = [](const char* text) { return QCoreApplication::translate("TransformationToolBarWidget", text); };
    form->setWindowTitle(tr("Form"));
    m_pCenterTransformParent->setToolTip(tr("Set reference point location"));
    m_pXReferenceLbl->setText(tr("X:"));
    m_pXReferenceLbl->setToolTip(tr("Horizontal position of reference point"));
    m_pXReferenceEdit->setToolTip(tr("Set horizontal position"));
    m_pYReferenceLbl->setText(tr("Y:"));
    m_pYReferenceLbl->setToolTip(tr("Vertical position of reference point"));
    m_pYReferenceEdit->setToolTip(tr("Set vertical position"));
    m_pHScaleLbl->setText(tr("W:"));
    m_pHScaleLbl->setToolTip(tr("Horizontal scale"));
    m_pHScaleEdit->setToolTip(tr("Set horizontal scale"));
    m_pVScaleLbl->setText(tr("H:"));
    m_pVScaleLbl->setToolTip(tr("Vertical scale"));
    m_pVScaleEdit->setToolTip(tr("Set vertical scale"));
    m_pAspectRatioChb->setText(QString());
    m_pAspectRatioChb->setToolTip(tr("Maintain aspect ratio"));
    m_pAngleLbl->setText(tr("A:"));
    m_pAngleLbl->setToolTip(tr("Rotation angle"));
    m_pAngleEdit->setToolTip(tr("Set rotation"));
    // The same source text as the vertical scale label, in the same context, so both labels share
    // one translation; the tooltips tell them apart.
    m_pHSkewLbl->setText(tr("H:"));
    m_pHSkewLbl->setToolTip(tr("Horizontal skew"));
    m_pHSkewEdit->setToolTip(tr("Set horizontal skew"));
    m_pVSkewLbl->setText(tr("V:"));
    m_pVSkewLbl->setToolTip(tr("Vertical skew"));
    m_pVSkewEdit->setToolTip(tr("Set vertical skew"));
    // The button shows its icon alone, so the tooltip is its only wording.
    m_pOkCommitBtn->setText(QString());
    m_pOkCommitBtn->setToolTip(tr("Apply the transformation"));
    m_pCancelCommitBtn->setText(QString());
    m_pCancelCommitBtn->setToolTip(tr("Cancel the transformation"));
}
