/*
 * Builds the options panel of the selection tool. setupUi stacks its rows in a one-column outer
 * grid, from the shape buttons through the labelled settings and check boxes to the two size rows,
 * using the helpers below for the repeated kinds of widget. It then has retranslateUi fill in the
 * texts and wires the widgets to each other: sliders and spin boxes mirror their values, and the
 * shape buttons enable or disable autoscroll. retranslateUi needs the widgets, so it must not run
 * before setupUi.
 */
#include "SelectionWidgetForm.h"

#include "FormBuilding.h"
#include "KLCommonComboBox.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QIcon>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>

namespace
{
// The context and the source text together are the key of a translation, so changing either one
// loses it; a text without a translation is returned unchanged.
QString WidgetText(const char* text)
{
    return QCoreApplication::translate("SelectionWidget", text);
}

// The shape buttons exclude each other because they share the panel as parent: checking one
// unchecks the one checked before. None is checked here or in setupUi, so the first choice is left
// to the code using the form.
QPushButton* WidgetShapeButton(QWidget* panel, const char* name, const char* icon)
{
    auto* button = new QPushButton(panel);
    button->setObjectName(QString::fromLatin1(name));
    button->setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed));
    FormBuilding::FixSize(button, 32, 32);
    // A click on a shape leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    QIcon face;
    face.addFile(QString::fromLatin1(icon), QSize(), QIcon::Normal, QIcon::Off);
    button->setIcon(face);
    button->setIconSize(QSize(24, 24));
    button->setCheckable(true);
    button->setAutoExclusive(true);
    return button;
}

QLabel* WidgetLabel(QWidget* panel, const char* name)
{
    auto* label = new QLabel(panel);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

KLCommonComboBox* WidgetCombo(QWidget* panel, const char* name)
{
    auto* combo = new KLCommonComboBox(panel);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setMaximumHeight(22);
    return combo;
}

QSlider* WidgetSlider(QWidget* panel, const char* name, int maximum)
{
    auto* slider = new QSlider(panel);
    slider->setObjectName(QString::fromLatin1(name));
    slider->setFocusPolicy(Qt::WheelFocus);
    // A slider created with only a parent is vertical, so it has to be turned.
    slider->setOrientation(Qt::Horizontal);
    slider->setRange(0, maximum);
    return slider;
}

QSpinBox* WidgetSpin(QWidget* panel, const char* name, int minimum, int maximum, int value)
{
    auto* spin = new QSpinBox(panel);
    spin->setObjectName(QString::fromLatin1(name));
    // The range goes first because a spin box clamps each value to the range it has, 0 to 99 by
    // default: a start value of 500 set before the range would end up as 99.
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    return spin;
}

// A row of the proportion or size values: stretch, label, width, " x ", height.
QHBoxLayout* WidgetSizeRow(QWidget* panel, const char* name, QLabel*& label, QSpinBox*& width, QLabel*& times,
                           QSpinBox*& height, const char* labelName, const char* widthName, const char* timesName,
                           const char* heightName)
{
    // The row starts without a parent, and the caller must add it to a layout, which then owns it.
    // The widgets belong to the panel at once and are returned through the reference parameters,
    // which setupUi binds to the form's members.
    auto* row = new QHBoxLayout;
    row->setObjectName(QString::fromLatin1(name));
    row->setSpacing(6);
    row->addItem(FormBuilding::MakeStretch());
    label = new QLabel(panel);
    label->setObjectName(QString::fromLatin1(labelName));
    row->addWidget(label);
    // Width and height both start at 1 and cannot go lower, so neither a proportion nor a size can
    // have a zero side.
    width = WidgetSpin(panel, widthName, 1, 10000, 1);
    row->addWidget(width);
    times = new QLabel(panel);
    times->setObjectName(QString::fromLatin1(timesName));
    row->addWidget(times);
    height = WidgetSpin(panel, heightName, 1, 10000, 1);
    row->addWidget(height);
    return row;
}
} // namespace

namespace Ui
{
// To be called once for a panel, which can hold only one layout. The outer grid uses rows 0 to 9,
// numbered by hand, so a row added in between shifts the numbers of those below.
void SelectionWidget::setupUi(QWidget* panel)
{
    if (panel->objectName().isEmpty())
        panel->setObjectName(QStringLiteral("SelectionWidget"));
    panel->resize(272, 309);
    gridLayout_2 = new QGridLayout(panel);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));

    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    // The spacer takes the spare width, which pushes the fixed-size buttons to the right edge; its
    // height of 32 matches theirs.
    horizontalLayout->addItem(new QSpacerItem(0, 32, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pRectSel = WidgetShapeButton(panel, "m_pRectSel", "theme:rect_sel.png");
    m_pEllipseSel = WidgetShapeButton(panel, "m_pEllipseSel", "theme:ellipse_sel.png");
    m_pLassoSel = WidgetShapeButton(panel, "m_pLassoSel", "theme:lasso_sel.png");
    m_pPolygonSel = WidgetShapeButton(panel, "m_pPolygonSel", "theme:polygon_sel.png");
    m_pVerticalSel = WidgetShapeButton(panel, "m_pVerticalSel", "theme:vertical_line_sel.png");
    m_pHorizontalSel = WidgetShapeButton(panel, "m_pHorizontalSel", "theme:horizontal_line_sel.png");
    for (QPushButton* button : {m_pRectSel, m_pEllipseSel, m_pLassoSel, m_pPolygonSel, m_pVerticalSel, m_pHorizontalSel})
        horizontalLayout->addWidget(button);
    gridLayout_2->addLayout(horizontalLayout, 0, 0);
    line_2 = FormBuilding::MakeLine(panel, QStringLiteral("line_2"));
    gridLayout_2->addWidget(line_2, 1, 0);

    gridLayout = new QGridLayout;
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setHorizontalSpacing(6);
    gridLayout->setVerticalSpacing(9);
    m_pModeLabel = WidgetLabel(panel, "m_pModeLabel");
    gridLayout->addWidget(m_pModeLabel, 0, 0);
    m_pModeCombo = WidgetCombo(panel, "m_pModeCombo");
    // The combo box spans columns 1 and 2, which the rows further down split between a slider and
    // its spin box.
    gridLayout->addWidget(m_pModeCombo, 0, 1, 1, 2);
    m_pStyleLabel = WidgetLabel(panel, "m_pStyleLabel");
    gridLayout->addWidget(m_pStyleLabel, 1, 0);
    m_pStyleCombo = WidgetCombo(panel, "m_pStyleCombo");
    gridLayout->addWidget(m_pStyleCombo, 1, 1, 1, 2);
    m_pCornersLabel = WidgetLabel(panel, "m_pCornersLabel");
    gridLayout->addWidget(m_pCornersLabel, 2, 0);
    // The slider needs the same range as its spin box, since each sets the other: if the spin box
    // went up to 200, an entry of 150 would be clamped to 99 by the slider and come back as 99.
    m_pCornersSlider = WidgetSlider(panel, "m_pCornersSlider", 99);
    gridLayout->addWidget(m_pCornersSlider, 2, 1);
    m_pCornersSpin = WidgetSpin(panel, "m_pCornersSpin", 0, 99, 0);
    gridLayout->addWidget(m_pCornersSpin, 2, 2);
    m_pFeatherLabel = WidgetLabel(panel, "m_pFeatherLabel");
    gridLayout->addWidget(m_pFeatherLabel, 3, 0);
    m_pFeatherSlider = WidgetSlider(panel, "m_pFeatherSlider", 1000);
    gridLayout->addWidget(m_pFeatherSlider, 3, 1);
    m_pFeatherSpin = WidgetSpin(panel, "m_pFeatherSpin", 0, 1000, 0);
    gridLayout->addWidget(m_pFeatherSpin, 3, 2);
    gridLayout_2->addLayout(gridLayout, 2, 0);

    line_3 = FormBuilding::MakeLine(panel, QStringLiteral("line_3"));
    gridLayout_2->addWidget(line_3, 3, 0);
    horizontalLayout_3 = new QHBoxLayout;
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setSpacing(6);
    m_pSelectionChB = new QCheckBox(panel);
    m_pSelectionChB->setObjectName(QStringLiteral("m_pSelectionChB"));
    // Nothing in this form enables the box; that is up to the code using it.
    m_pSelectionChB->setEnabled(false);
    m_pSelectionChB->setChecked(false);
    horizontalLayout_3->addWidget(m_pSelectionChB);
    gridLayout_2->addLayout(horizontalLayout_3, 4, 0);
    line_4 = FormBuilding::MakeLine(panel, QStringLiteral("line_4"));
    gridLayout_2->addWidget(line_4, 5, 0);
    m_pAutoscrollChb = new QCheckBox(panel);
    m_pAutoscrollChb->setObjectName(QStringLiteral("m_pAutoscrollChb"));
    m_pAutoscrollChb->setFocusPolicy(Qt::NoFocus);
    m_pAutoscrollChb->setStyleSheet(QStringLiteral("padding-bottom:7px;"));
    m_pAutoscrollChb->setChecked(true);
    gridLayout_2->addWidget(m_pAutoscrollChb, 6, 0);

    // Both value rows are built and nothing here hides either of them or reacts to the style combo
    // box. A layout cannot be hidden as such, so showing just one row means hiding the widgets of
    // the other.
    m_pProportionalLayout = WidgetSizeRow(panel, "m_pProportionalLayout", m_pProportionLabel, m_pProportionSpinW,
                                          m_pXProportionLabel, m_pProportionSpinH, "m_pProportionLabel",
                                          "m_pProportionSpinW", "m_pXProportionLabel", "m_pProportionSpinH");
    gridLayout_2->addLayout(m_pProportionalLayout, 7, 0);
    m_pSizeLayout = WidgetSizeRow(panel, "m_pSizeLayout", m_pSizeLabel, m_pSizeSpinW, m_pXSizeLabel, m_pSizeSpinH,
                                  "m_pSizeLabel", "m_pSizeSpinW", "m_pXSizeLabel", "m_pSizeSpinH");
    gridLayout_2->addLayout(m_pSizeLayout, 8, 0);
    // The last row takes the spare height, so that the rows above stay together at the top.
    gridLayout_2->addItem(new QSpacerItem(238, 3, QSizePolicy::Minimum, QSizePolicy::Expanding), 9, 0);

    retranslateUi(panel);

    // The two-way links do not loop, because setValue emits nothing when the value is unchanged:
    // moving the slider to 40 sets the spin box to 40, whose signal sets the slider to the 40 it
    // already has, and there it ends.
    QObject::connect(m_pCornersSlider, &QSlider::valueChanged, m_pCornersSpin, &QSpinBox::setValue);
    QObject::connect(m_pCornersSpin, QOverload<int>::of(&QSpinBox::valueChanged), m_pCornersSlider,
                     &QSlider::setValue);
    QObject::connect(m_pFeatherSlider, &QSlider::valueChanged, m_pFeatherSpin, &QSpinBox::setValue);
    QObject::connect(m_pFeatherSpin, QOverload<int>::of(&QSpinBox::valueChanged), m_pFeatherSlider,
                     &QSlider::setValue);
    // Autoscroll serves every shape but the polygon.
    for (QPushButton* button : {m_pRectSel, m_pEllipseSel, m_pLassoSel, m_pVerticalSel, m_pHorizontalSel})
        QObject::connect(button, &QPushButton::toggled, m_pAutoscrollChb, &QWidget::setEnabled);
    // Wired the other way round, so that both signals of a change agree. From rectangle to
    // polygon, both disable the box. From rectangle to ellipse, the rectangle's toggled(false)
    // disables it and the ellipse's toggled(true), which Qt emits after unchecking the old button,
    // enables it again.
    QObject::connect(m_pPolygonSel, &QPushButton::toggled, m_pAutoscrollChb, &QWidget::setDisabled);
}

void SelectionWidget::retranslateUi(QWidget* panel)
{
    panel->setWindowTitle(WidgetText("Selection tool"));
    m_pRectSel->setToolTip(WidgetText("Rectangle selection"));
    m_pEllipseSel->setToolTip(WidgetText("Ellipse selection"));
    m_pLassoSel->setToolTip(WidgetText("Lasso selection"));
    m_pPolygonSel->setToolTip(WidgetText("Polygon selection"));
    m_pVerticalSel->setToolTip(WidgetText("Vertical line selection"));
    m_pHorizontalSel->setToolTip(WidgetText("Horizontal line selection"));
    for (QPushButton* button : {m_pRectSel, m_pEllipseSel, m_pLassoSel, m_pPolygonSel, m_pVerticalSel, m_pHorizontalSel})
        button->setText(QString());
    m_pModeLabel->setText(WidgetText("Mode: "));
    // Cleared first, or a repeated call would add a second set of entries. The order fixes the
    // indexes: create new is 0, add 1, subtract 2 and intersect 3.
    m_pModeCombo->clear();
    m_pModeCombo->insertItems(0, {WidgetText("create new"), WidgetText("add"), WidgetText("subtract"),
                                  WidgetText("intersect")});
    m_pStyleLabel->setText(WidgetText("Style: "));
    m_pStyleCombo->clear();
    // The indexes follow this order: Normal is 0, Proportional 1 and Fixed Size 2.
    m_pStyleCombo->insertItems(0, {WidgetText("Normal"), WidgetText("Proportional"), WidgetText("Fixed Size")});
    m_pCornersLabel->setText(WidgetText("Corners: "));
    m_pFeatherLabel->setText(WidgetText("Feather: "));
    m_pSelectionChB->setText(WidgetText("Selection antialiased"));
    m_pAutoscrollChb->setText(WidgetText("Autoscroll during selection"));
    // Both value rows carry the same label text, so only the tool tips tell the proportion from
    // the size.
    m_pProportionLabel->setText(WidgetText("Size: "));
    m_pXProportionLabel->setText(WidgetText(" x "));
    m_pProportionSpinW->setToolTip(WidgetText("Set propotion width"));
    m_pProportionSpinH->setToolTip(WidgetText("Set propotion height"));
    m_pSizeLabel->setText(WidgetText("Size: "));
    m_pXSizeLabel->setText(WidgetText(" x "));
    m_pSizeSpinW->setToolTip(WidgetText("Set width"));
    m_pSizeSpinH->setToolTip(WidgetText("Set height"));
}
} // namespace Ui
