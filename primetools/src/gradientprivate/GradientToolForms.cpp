// The gradient tool's option bar and settings widget, built in code.

#include "GradientToolForms.h"

#include "KLCommonComboBox.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPixmap>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

namespace
{
// The context string is part of the lookup key, so it has to match the one in the translation
// files. Without a translation the source text comes back unchanged.
QString GradientBarText(const char* text)
{
    return QCoreApplication::translate("GradientToolbarWidget", text);
}

// Uses a context of its own, so a text found in both the bar and the settings widget can be
// translated differently in each.
QString GradientWidgetText(const char* text)
{
    return QCoreApplication::translate("GradientToolWidget", text);
}

// Adds a gap of 6 pixels that does not stretch, on top of the row's own spacing. The row owns the
// item and deletes it.
void GradientBarGap(QHBoxLayout* row)
{
    row->addItem(new QSpacerItem(6, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
}

// Makes the frame as a child of the form but does not place it; the caller adds it to a layout.
QFrame* GradientBarSeparator(QWidget* form, const char* name)
{
    auto* frame = new QFrame(form);
    frame->setObjectName(QLatin1String(name));
    frame->setLineWidth(1);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    return frame;
}

QFrame* GradientWidgetLine(QWidget* form, const char* name)
{
    auto* line = new QFrame(form);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Auto-exclusive buttons with the same parent act as one group, so the four type buttons made on
// one form leave a single one checked. An auto-exclusive button added to that form directly would
// join the group and could uncheck the gradient type.
QPushButton* GradientTypeButton(QWidget* form, const char* name, const char* image)
{
    auto* button = new QPushButton(form);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(32, 32);
    // A click does not take the keyboard focus from the widget that has it, and Tab skips the
    // button.
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(QIcon(QPixmap(QLatin1String(image))));
    button->setIconSize(QSize(24, 24));
    button->setCheckable(true);
    button->setAutoExclusive(true);
    return button;
}

// The text is set later by retranslateUi, so a new label needs a line there as well.
QLabel* GradientRightLabel(QWidget* form, const char* name)
{
    auto* label = new QLabel(form);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}
} // namespace

// Meant to run once on a widget without a layout. The form becomes the parent of the controls and
// deletes them, while the members here are plain pointers that are valid only as long as the form
// lives.
void GradientToolbarForm::setupUi(QWidget* form)
{
    // A name the caller has already given is kept.
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("GradientToolbarWidget"));
    form->resize(626, 42);
    // Passing the form makes this its layout. The zero margins here and on the row let the
    // controls reach the edges of the bar.
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(0, 0, 0, 0);
    // Made without a parent; gridLayout takes it over when the finished row is added at the end.
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(2);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);

    m_pPictureLabelMain = new QLabel(form);
    m_pPictureLabelMain->setObjectName(QStringLiteral("m_pPictureLabelMain"));
    m_pPictureLabelMain->setFixedSize(40, 40);
    m_pPictureLabelMain->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Not scaled, unlike the smaller type icon further on: the image keeps its own size and is
    // centred in the 40 by 40 label.
    m_pPictureLabelMain->setPixmap(QPixmap(QStringLiteral("theme:linear_gradient.png")));
    m_pPictureLabelMain->setAlignment(Qt::AlignCenter);
    horizontalLayout->addWidget(m_pPictureLabelMain);
    frame_4 = GradientBarSeparator(form, "frame_4");
    horizontalLayout->addWidget(frame_4);
    GradientBarGap(horizontalLayout);

    m_pOpenGradientDlg = new QToolButton(form);
    m_pOpenGradientDlg->setObjectName(QStringLiteral("m_pOpenGradientDlg"));
    m_pOpenGradientDlg->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_pOpenGradientDlg->setFixedHeight(24);
    m_pOpenGradientDlg->setMaximumWidth(150);
    // Wide and low rather than square, for a button that shows an icon and no text.
    m_pOpenGradientDlg->setIconSize(QSize(200, 22));
    m_pOpenGradientDlg->setCheckable(true);
    m_pOpenGradientDlg->setChecked(false);
    m_pOpenGradientDlg->setAutoExclusive(true);
    // A press opens the menu at once, without a click action of the button's own. The menu is not
    // made here: the tool sets its gradient dialog as the menu after setupUi.
    m_pOpenGradientDlg->setPopupMode(QToolButton::InstantPopup);
    m_pOpenGradientDlg->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_pOpenGradientDlg->setArrowType(Qt::NoArrow);
    horizontalLayout->addWidget(m_pOpenGradientDlg);
    GradientBarGap(horizontalLayout);

    // Left empty here. The tool adds the type names from its own table, which keeps the index
    // equal to the type.
    m_pGradientTBTypeCombo = new KLCommonComboBox(form);
    m_pGradientTBTypeCombo->setObjectName(QStringLiteral("m_pGradientTBTypeCombo"));
    m_pGradientTBTypeCombo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_pGradientTBTypeCombo->setMinimumSize(150, 24);
    m_pGradientTBTypeCombo->setFixedHeight(24);
    horizontalLayout->addWidget(m_pGradientTBTypeCombo);
    GradientBarGap(horizontalLayout);

    m_pGradientTBIcon = new QLabel(form);
    m_pGradientTBIcon->setObjectName(QStringLiteral("m_pGradientTBIcon"));
    m_pGradientTBIcon->setFixedSize(24, 24);
    m_pGradientTBIcon->setPixmap(QPixmap(QStringLiteral("theme:linear_gradient.png")));
    // Stretches the image to the full 24 by 24 pixels, whatever its own size.
    m_pGradientTBIcon->setScaledContents(true);
    m_pGradientTBIcon->setAlignment(Qt::AlignCenter);
    horizontalLayout->addWidget(m_pGradientTBIcon);
    GradientBarGap(horizontalLayout);

    m_pGradientTBRepeatLabel = GradientRightLabel(form, "m_pGradientTBRepeatLabel");
    m_pGradientTBRepeatLabel->setFixedHeight(24);
    horizontalLayout->addWidget(m_pGradientTBRepeatLabel);
    m_pGradientTBRepeatSpin = new QSpinBox(form);
    m_pGradientTBRepeatSpin->setObjectName(QStringLiteral("m_pGradientTBRepeatSpin"));
    m_pGradientTBRepeatSpin->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    // Raises the starting value from 0 to 1, so a count of zero cannot be entered. The maximum
    // stays at the QSpinBox default of 99, which the repeat controls in the settings widget share.
    m_pGradientTBRepeatSpin->setMinimum(1);
    horizontalLayout->addWidget(m_pGradientTBRepeatSpin);
    GradientBarGap(horizontalLayout);

    m_pGradientTBDrawOutsideCheck = new QCheckBox(form);
    m_pGradientTBDrawOutsideCheck->setObjectName(QStringLiteral("m_pGradientTBDrawOutsideCheck"));
    m_pGradientTBDrawOutsideCheck->setChecked(true);
    horizontalLayout->addWidget(m_pGradientTBDrawOutsideCheck);
    GradientBarGap(horizontalLayout);
    frame_5 = GradientBarSeparator(form, "frame_5");
    horizontalLayout->addWidget(frame_5);
    // The one stretching spacer of the row takes up spare width, so the controls stay together at
    // the left when the bar grows.
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    gridLayout->addLayout(horizontalLayout, 0, 0);

    // Tab goes from the type to the repeat count and then to the check box. Both calls need the
    // widgets to exist, and the second continues the chain begun by the first.
    QWidget::setTabOrder(m_pGradientTBTypeCombo, m_pGradientTBRepeatSpin);
    QWidget::setTabOrder(m_pGradientTBRepeatSpin, m_pGradientTBDrawOutsideCheck);
    // Comes after the controls are made, because it writes through their pointers.
    retranslateUi(form);
    // Connects slots of the form that are named on_object_signal. The tool passes a plain QWidget,
    // which has none, so the real connections are those made by the tool.
    QMetaObject::connectSlotsByName(form);
}

// Sets texts only and makes no widgets, so it can run again after a change of language. The items
// of the type combo box are not renewed here, since the tool adds them.
void GradientToolbarForm::retranslateUi(QWidget* form)
{
    // Clears the title, so a caller that wants one has to set it after this call.
    form->setWindowTitle(QString());
    m_pOpenGradientDlg->setToolTip(GradientBarText("Gradient"));
    m_pGradientTBTypeCombo->setToolTip(GradientBarText("Gradient type"));
    m_pGradientTBRepeatLabel->setText(GradientBarText("Repeat count:"));
    m_pGradientTBRepeatLabel->setToolTip(GradientBarText("Repeat count"));
    m_pGradientTBDrawOutsideCheck->setText(GradientBarText("Draw outside"));
    m_pGradientTBDrawOutsideCheck->setToolTip(GradientBarText("Draw gradient outside selected area"));
}

// Stacks the settings in one column: type buttons in row 0, a line, the labelled controls in row
// 2, another line, the check box in row 4 and a spacer below. The same ownership holds as for the
// option bar: the form deletes the controls, and the members only point to them.
void GradientToolWidgetForm::setupUi(QWidget* form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("GradientToolWidget"));
    form->resize(239, 189);
    gridLayout_2 = new QGridLayout(form);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    // Stands before the buttons, so spare width goes to their left and they sit at the right edge.
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pGradientOptLinearGradientBtn =
        GradientTypeButton(form, "m_pGradientOptLinearGradientBtn", "theme:linear_gradient.png");
    // One button has to be checked by hand, as an auto-exclusive group starts with none. From then
    // on a click on another button unchecks this one.
    m_pGradientOptLinearGradientBtn->setChecked(true);
    m_pGradientOptCircleGradientBtn = GradientTypeButton(form, "m_pGradientOptCircleGradientBtn", "theme:circ_gradient.png");
    m_pGradientOptRectGradientBtn = GradientTypeButton(form, "m_pGradientOptRectGradientBtn", "theme:rect_gradient.png");
    m_pGradientOptAngleGradientBtn = GradientTypeButton(form, "m_pGradientOptAngleGradientBtn", "theme:angle_gradient.png");
    horizontalLayout->addWidget(m_pGradientOptLinearGradientBtn);
    horizontalLayout->addWidget(m_pGradientOptCircleGradientBtn);
    horizontalLayout->addWidget(m_pGradientOptRectGradientBtn);
    horizontalLayout->addWidget(m_pGradientOptAngleGradientBtn);
    gridLayout_2->addLayout(horizontalLayout, 0, 0);
    line_2 = GradientWidgetLine(form, "line_2");
    gridLayout_2->addWidget(line_2, 1, 0);

    // Three columns: label, slider, spin box. A new setting takes the next free row, here and in
    // the widget's own order of creation.
    gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setHorizontalSpacing(6);
    gridLayout->setVerticalSpacing(9);
    m_pGradientOptOpacityLabel = GradientRightLabel(form, "m_pGradientOptOpacityLabel");
    m_pGradientOptOpacitySlider = new QSlider(Qt::Horizontal, form);
    m_pGradientOptOpacitySlider->setObjectName(QStringLiteral("m_pGradientOptOpacitySlider"));
    // The slider and the spin box need the same range because they copy each other's value. The
    // lower limit lifts both from 0 to 1 here, before they are linked.
    m_pGradientOptOpacitySlider->setRange(1, 100);
    m_pGradientOptOpacitySlider->setFocusPolicy(Qt::WheelFocus);
    m_pGradientOptOpacitySpin = new QSpinBox(form);
    m_pGradientOptOpacitySpin->setObjectName(QStringLiteral("m_pGradientOptOpacitySpin"));
    m_pGradientOptOpacitySpin->setRange(1, 100);
    // Caps the width so that the slider gets the rest of the row.
    m_pGradientOptOpacitySpin->setMaximumWidth(50);
    gridLayout->addWidget(m_pGradientOptOpacityLabel, 0, 0);
    gridLayout->addWidget(m_pGradientOptOpacitySlider, 0, 1);
    gridLayout->addWidget(m_pGradientOptOpacitySpin, 0, 2);
    m_pGradientOptRepeatLabel = GradientRightLabel(form, "m_pGradientOptRepeatLabel");
    m_pGradientOptRepeatSlider = new QSlider(Qt::Horizontal, form);
    m_pGradientOptRepeatSlider->setObjectName(QStringLiteral("m_pGradientOptRepeatSlider"));
    // Only the minimum is changed. The slider's default maximum is 99, the same as the spin box's,
    // so the two can show the same counts.
    m_pGradientOptRepeatSlider->setMinimum(1);
    m_pGradientOptRepeatSlider->setFocusPolicy(Qt::WheelFocus);
    m_pGradientOptRepeatSpin = new QSpinBox(form);
    m_pGradientOptRepeatSpin->setObjectName(QStringLiteral("m_pGradientOptRepeatSpin"));
    m_pGradientOptRepeatSpin->setMinimum(1);
    m_pGradientOptRepeatSpin->setMaximumWidth(50);
    gridLayout->addWidget(m_pGradientOptRepeatLabel, 1, 0);
    gridLayout->addWidget(m_pGradientOptRepeatSlider, 1, 1);
    gridLayout->addWidget(m_pGradientOptRepeatSpin, 1, 2);
    m_pGradientOptTypeLabel = GradientRightLabel(form, "m_pGradientOptTypeLabel");
    m_pGradientOptTypeCombo = new KLCommonComboBox(form);
    m_pGradientOptTypeCombo->setObjectName(QStringLiteral("m_pGradientOptTypeCombo"));
    m_pGradientOptTypeCombo->setMinimumHeight(24);
    m_pGradientOptTypeCombo->setMaximumHeight(22);
    // Two empty items hold places 0 and 1, since setItemText in retranslateUi can only rename
    // items that exist. Another entry needs a place here and a text there.
    m_pGradientOptTypeCombo->addItems({QString(), QString()});
    gridLayout->addWidget(m_pGradientOptTypeLabel, 2, 0);
    // Spans the slider and spin box columns, so it ends level with the rows above.
    gridLayout->addWidget(m_pGradientOptTypeCombo, 2, 1, 1, 2);
    gridLayout_2->addLayout(gridLayout, 2, 0);

    line_3 = GradientWidgetLine(form, "line_3");
    gridLayout_2->addWidget(line_3, 3, 0);
    m_pGradientOptDrawOutsideCheck = new QCheckBox(form);
    m_pGradientOptDrawOutsideCheck->setObjectName(QStringLiteral("m_pGradientOptDrawOutsideCheck"));
    // The box answers to the mouse but is left out of the Tab order.
    m_pGradientOptDrawOutsideCheck->setFocusPolicy(Qt::NoFocus);
    m_pGradientOptDrawOutsideCheck->setChecked(true);
    gridLayout_2->addWidget(m_pGradientOptDrawOutsideCheck, 4, 0);
    // Takes the spare height, so the controls stay at the top when the widget is made taller.
    gridLayout_2->addItem(new QSpacerItem(168, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 0);

    // The opacity slider and spin box follow each other; the repeat pair
    // is linked by the tool.
    QObject::connect(m_pGradientOptOpacitySlider, &QSlider::valueChanged, m_pGradientOptOpacitySpin,
                     &QSpinBox::setValue);
    // The pair does not loop, because setValue sends no signal when the value is unchanged:
    // dragging the slider to 40 sets the spin box to 40, which sets the slider to the 40 it
    // already has.
    QObject::connect(m_pGradientOptOpacitySpin, qOverload<int>(&QSpinBox::valueChanged), m_pGradientOptOpacitySlider,
                     &QSlider::setValue);
    retranslateUi(form);
    QMetaObject::connectSlotsByName(form);
}

// Can be repeated after a change of language. Renaming the combo box items in place, instead of
// clearing and refilling them, keeps the current choice.
void GradientToolWidgetForm::retranslateUi(QWidget* form)
{
    // The tool registers the settings widget under this title, so it has to be set before setupUi
    // returns.
    form->setWindowTitle(GradientWidgetText("Gradient tool"));
    m_pGradientOptLinearGradientBtn->setToolTip(GradientWidgetText("Linear gradient"));
    m_pGradientOptCircleGradientBtn->setToolTip(GradientWidgetText("Circle gradient"));
    m_pGradientOptRectGradientBtn->setToolTip(GradientWidgetText("Rectangular gradient"));
    m_pGradientOptAngleGradientBtn->setToolTip(GradientWidgetText("Angle gradient"));
    m_pGradientOptOpacityLabel->setText(GradientWidgetText("Opacity:"));
    m_pGradientOptRepeatLabel->setText(GradientWidgetText("Repeat:"));
    m_pGradientOptTypeLabel->setText(GradientWidgetText("Type:"));
    // The texts go by index, so their order has to agree with any code that reads the current
    // index.
    m_pGradientOptTypeCombo->setItemText(0, GradientWidgetText("Normal"));
    m_pGradientOptTypeCombo->setItemText(1, GradientWidgetText("Ping Pong"));
    m_pGradientOptDrawOutsideCheck->setText(GradientWidgetText("Draw areas outside gradient"));
}

