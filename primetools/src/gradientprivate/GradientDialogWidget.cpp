/*
 * Builds the widgets of the gradient dialog and hands them over as member pointers, which the
 * dialog code then connects and fills. setupUi is the entry: it makes the tab widget, has
 * SetUpGradientTab build the list page and SetUpEditTab the stop editor's page, then sets the tab
 * order, links sliders with spin boxes and calls retranslateUi for the texts. The order is fixed,
 * because later steps use widgets made by earlier ones. The widgets are children of the form or
 * its pages, so Qt deletes them with it, and the members must not be used after that.
 */
#include "GradientDialogWidget.h"

#include "KLColorComboBox.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QIcon>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace
{
// Creates a widget as a child of parent, which owns it from then on, and names it. The names
// passed in repeat the member names, so a widget can be found by name as well as through its
// member.
template <class Widget>
Widget* GradientFormChild(QWidget* parent, const char* name)
{
    auto* widget = new Widget(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The one height of 32 pixels lines the edit page's buttons up with the palette, the colour label
// and the indicator in the same row.
QPushButton* GradientFormButton(QWidget* parent, const char* name)
{
    QPushButton* button = GradientFormChild<QPushButton>(parent, name);
    button->setFixedHeight(32);
    return button;
}

// Keeps its width and lets the height grow. The item has no owner until a layout takes it with
// addItem.
QSpacerItem* GradientFormFixedSpace(int width, int height)
{
    return new QSpacerItem(width, height, QSizePolicy::Fixed, QSizePolicy::Minimum);
}

// Texts are looked up under one fixed context, which a translation must use too. Without a
// translation the text comes back unchanged.
QString GradientFormText(const char* text)
{
    return QCoreApplication::translate("GradientDialogWidget", text);
}
} // namespace

// Call it once, on a form without a layout of its own, and before any member is used, since the
// members are set here and in the functions it calls.
void Ui::GradientDialogWidget::setupUi(QWidget* form)
{
    form->setObjectName(QStringLiteral("GradientDialogWidget"));
    form->resize(564, 341);
    form->setWindowOpacity(1.0);
    auto* outer = new QVBoxLayout(form);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* common = new QVBoxLayout;
    common->setObjectName(QStringLiteral("m_pCommonLayout"));
    common->setSpacing(0);
    common->setContentsMargins(6, 9, 6, 6);
    outer->addLayout(common);

    m_pTabWidget = GradientFormChild<QTabWidget>(form, "m_pTabWidget");
    m_pTabWidget->setAccessibleName(QString());
    common->addWidget(m_pTabWidget);
    // Built in this order, the list page gets index 0 and the edit page index 1, which
    // retranslateUi and the dialog's newGradient and CopyBtnClicked count on.
    SetUpGradientTab();
    SetUpEditTab();
    m_pTabWidget->setCurrentIndex(0);

    QWidget::setTabOrder(m_pTabWidget, m_pEditTabGraphicsView);
    // One chain of 25 widgets covers both pages: the Tab key skips the widgets of the hidden page,
    // so the edit page's entries may come first.
    QWidget* order[] = {m_pEditTabGraphicsView, m_pEditTabPickUpBtn, m_pEditTabFgColorBtn, m_pEditTabBgColorBtn,
                        m_pCustomColor, m_pEditTabRemoveBtn, m_pEditTabDeleteBtn, m_pEditTabRedSlider,
                        m_pEditTabGreenSlider, m_pEditTabBlueSlider, m_pEditTabOpacitySlider, m_pEditTabRedSpin,
                        m_pEditTabGreenSpin, m_pEditTabBlueSpin, m_pEditTabOpacitySpin, m_pEditTabZoomInBtn,
                        m_pEditTabZoomOutBtn, m_pEditTabNoZoomBtn, m_pSaveCurrentBtn, m_pGradienTabDeleteBtn,
                        m_pCopyBtn, m_pGradientTabSaveBtn, m_pGradientListView, m_pOKBtn, m_pGradienTabNewBtn};
    // setTabOrder puts the second widget straight after the first, so the 24 pairs have to be
    // applied from front to back.
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    // Each channel's slider and spin box show one value.
    const QPair<QSlider*, QSpinBox*> rows[] = {{m_pEditTabRedSlider, m_pEditTabRedSpin},
                                               {m_pEditTabGreenSlider, m_pEditTabGreenSpin},
                                               {m_pEditTabBlueSlider, m_pEditTabBlueSpin},
                                               {m_pEditTabOpacitySlider, m_pEditTabOpacitySpin}};
    for (const auto& row : rows)
    {
        // The two links do not run in circles, because setValue emits only on a change: moving the
        // slider to 40 sets the spin box to 40, whose signal finds the slider there already.
        QObject::connect(row.first, &QSlider::valueChanged, row.second, &QSpinBox::setValue);
        QObject::connect(row.second, qOverload<int>(&QSpinBox::valueChanged), row.first, &QSlider::setValue);
    }
    retranslateUi(form);
}

void Ui::GradientDialogWidget::SetUpGradientTab()
{
    m_pGradientTab = GradientFormChild<QWidget>(m_pTabWidget, "m_pGradientTab");
    auto* layout = new QVBoxLayout(m_pGradientTab);
    // Sets the top margin to 15 and hands the other three back as the style gave them.
    layout->setContentsMargins(layout->contentsMargins().left(), 15, layout->contentsMargins().right(),
                               layout->contentsMargins().bottom());
    // The dialog code later names this list m_pGradientListWidget, so a lookup by name after that
    // needs the new name.
    m_pGradientListView = GradientFormChild<QListView>(m_pGradientTab, "m_pGradientListView");
    m_pGradientListView->setFixedHeight(233);
    m_pGradientListView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(m_pGradientListView);

    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("m_pGradientTabHorizontalLayout"));
    buttons->setSpacing(20);
    m_pGradienTabNewBtn = GradientFormButton(m_pGradientTab, "m_pGradienTabNewBtn");
    m_pCopyBtn = GradientFormButton(m_pGradientTab, "m_pCopyBtn");
    m_pGradienTabDeleteBtn = GradientFormButton(m_pGradientTab, "m_pGradienTabDeleteBtn");
    m_pGradientTabSaveBtn = GradientFormButton(m_pGradientTab, "m_pGradientTabSaveBtn");
    m_pOKBtn = GradientFormButton(m_pGradientTab, "m_pOKBtn");
    m_pOKBtn->setDefault(true);
    for (QPushButton* button : {m_pGradienTabNewBtn, m_pCopyBtn, m_pGradienTabDeleteBtn, m_pGradientTabSaveBtn, m_pOKBtn})
        buttons->addWidget(button);
    layout->addLayout(buttons);
    m_pTabWidget->addTab(m_pGradientTab, QString());
}

void Ui::GradientDialogWidget::SetUpEditTab()
{
    m_pEditTab = GradientFormChild<QWidget>(m_pTabWidget, "m_pEditTab");
    m_pEditTab->setCursor(Qt::ArrowCursor);
    auto* layout = new QVBoxLayout(m_pEditTab);
    layout->setContentsMargins(layout->contentsMargins().left(), 15, layout->contentsMargins().right(),
                               layout->contentsMargins().bottom());

    m_pEditTabGraphicsView = GradientFormChild<QGraphicsView>(m_pEditTab, "m_pEditTabGraphicsView");
    // A scroll bar would take its room from this height, so both are off below and the strip keeps
    // its 58 pixels at any zoom.
    m_pEditTabGraphicsView->setFixedHeight(58);
    m_pEditTabGraphicsView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pEditTabGraphicsView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // ApplyEditorZoom changes the view's scale; with this anchor the middle of the strip stays in
    // place, and the next line does the same for a resize.
    m_pEditTabGraphicsView->setTransformationAnchor(QGraphicsView::AnchorViewCenter);
    m_pEditTabGraphicsView->setResizeAnchor(QGraphicsView::AnchorViewCenter);
    m_pEditTabGraphicsView->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    layout->addWidget(m_pEditTabGraphicsView);

    auto* sources = new QHBoxLayout;
    sources->setObjectName(QStringLiteral("horizontalLayout"));
    m_pEditTabPickUpBtn = GradientFormButton(m_pEditTab, "m_pEditTabPickUpBtn");
    m_pEditTabPickUpBtn->setIcon(QIcon(QStringLiteral("theme:picker.png")));
    m_pEditTabPickUpBtn->setIconSize(QSize(24, 24));
    m_pEditTabPickUpBtn->setCheckable(true);
    m_pEditTabFgColorBtn = GradientFormButton(m_pEditTab, "m_pEditTabFgColorBtn");
    m_pEditTabBgColorBtn = GradientFormButton(m_pEditTab, "m_pEditTabBgColorBtn");
    auto* userColours = new QHBoxLayout;
    userColours->setObjectName(QStringLiteral("horizontalLayout_4"));
    userColours->setSpacing(1);
    m_pCustomColor = new KLColorComboBox(m_pEditTab);
    m_pCustomColor->setObjectName(QStringLiteral("m_pCustomColor"));
    m_pCustomColor->setFixedSize(50, 32);
    userColours->addWidget(m_pCustomColor);
    m_pEditTabColorIndLabel = GradientFormChild<QLabel>(m_pEditTab, "m_pEditTabColorIndLabel");
    m_pEditTabColorIndLabel->setFixedHeight(32);
    m_pEditTabColorIndLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pEditTabColorIndicator = GradientFormChild<QFrame>(m_pEditTab, "m_pEditTabColorIndicator");
    m_pEditTabColorIndicator->setFixedSize(32, 32);
    m_pEditTabColorIndicator->setFrameShape(QFrame::NoFrame);
    m_pEditTabRemoveBtn = GradientFormButton(m_pEditTab, "m_pEditTabRemoveBtn");
    m_pEditTabDeleteBtn = GradientFormButton(m_pEditTab, "m_pEditTabDeleteBtn");
    // These two do not grow past their size hint, so the spare width goes to the expanding spacer,
    // which holds them at the right edge.
    for (QPushButton* button : {m_pEditTabRemoveBtn, m_pEditTabDeleteBtn})
        button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    sources->addWidget(m_pEditTabPickUpBtn);
    sources->addWidget(m_pEditTabFgColorBtn);
    sources->addWidget(m_pEditTabBgColorBtn);
    sources->addLayout(userColours);
    sources->addWidget(m_pEditTabColorIndLabel);
    sources->addWidget(m_pEditTabColorIndicator);
    sources->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    sources->addWidget(m_pEditTabRemoveBtn);
    sources->addWidget(m_pEditTabDeleteBtn);
    layout->addLayout(sources);

    // Must come before the next line, as it creates the frame that is added there.
    SetUpChannelRows();
    layout->addWidget(m_pEditTabColorInstruments);

    auto* zoom = new QHBoxLayout;
    zoom->setObjectName(QStringLiteral("horizontalLayout_2"));
    zoom->addItem(GradientFormFixedSpace(6, 20));
    // Shows the word for the zoom, in spite of its name; the opacity label is a separate widget in
    // the channel rows.
    m_pEditTabOpacityLabel_2 = GradientFormChild<QLabel>(m_pEditTab, "m_pEditTabOpacityLabel_2");
    m_pEditTabOpacityLabel_2->setMaximumWidth(60);
    m_pEditTabOpacityLabel_2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pEditTabZoomLabel = GradientFormChild<QLabel>(m_pEditTab, "m_pEditTabZoomLabel");
    m_pEditTabZoomLabel->setMinimumWidth(40);
    m_pEditTabZoomLabel->setAlignment(Qt::AlignCenter);
    m_pEditTabZoomInBtn = GradientFormButton(m_pEditTab, "m_pEditTabZoomInBtn");
    m_pEditTabZoomOutBtn = GradientFormButton(m_pEditTab, "m_pEditTabZoomOutBtn");
    m_pEditTabNoZoomBtn = GradientFormButton(m_pEditTab, "m_pEditTabNoZoomBtn");
    m_pSaveCurrentBtn = GradientFormButton(m_pEditTab, "m_pSaveCurrentBtn");
    zoom->addWidget(m_pEditTabOpacityLabel_2);
    zoom->addWidget(m_pEditTabZoomLabel);
    zoom->addWidget(m_pEditTabZoomInBtn);
    zoom->addWidget(m_pEditTabZoomOutBtn);
    zoom->addWidget(m_pEditTabNoZoomBtn);
    zoom->addItem(new QSpacerItem(160, 39, QSizePolicy::Expanding, QSizePolicy::Minimum));
    zoom->addWidget(m_pSaveCurrentBtn);
    layout->addLayout(zoom);
    m_pTabWidget->addTab(m_pEditTab, QString());
}

void Ui::GradientDialogWidget::SetUpChannelRows()
{
    m_pEditTabColorInstruments = GradientFormChild<QFrame>(m_pEditTab, "m_pEditTabColorInstruments");
    m_pEditTabColorInstruments->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_pEditTabColorInstruments->setFrameShape(QFrame::StyledPanel);
    m_pEditTabColorInstruments->setFrameShadow(QFrame::Sunken);
    auto* grid = new QGridLayout(m_pEditTabColorInstruments);
    grid->setObjectName(QStringLiteral("m_pEditTabGridLayout"));
    grid->setHorizontalSpacing(10);
    grid->setContentsMargins(10, grid->contentsMargins().top(), 10, 0);
    // Width is shared 2 : 3 : 1: of 540 pixels the label column gets about 180, the sliders 270
    // and the spin boxes 90, unless a minimum size needs more.
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(2, 1);

    // Holds references to the member pointers, so that the loop below can create the widgets and
    // store them in the members directly. The names go in the order label, slider, spin box.
    struct Row
    {
        QLabel*& label;
        QSlider*& slider;
        QSpinBox*& spin;
        const char* names[3];
        int maximum;
    };
    // The order here is the order of the grid's lines, red on 0 down to opacity on 3. Colours run
    // to 255 and opacity to 100, a percentage.
    Row rows[] = {
        {m_pEditTabRedLabel, m_pEditTabRedSlider, m_pEditTabRedSpin,
         {"m_pEditTabRedLabel", "m_pEditTabRedSlider", "m_pEditTabRedSpin"}, 255},
        {m_pEditTabGreenLabel, m_pEditTabGreenSlider, m_pEditTabGreenSpin,
         {"m_pEditTabGreenLabel", "m_pEditTabGreenSlider", "m_pEditTabGreenSpin"}, 255},
        {m_pEditTabBlueLabel, m_pEditTabBlueSlider, m_pEditTabBlueSpin,
         {"m_pEditTabBlueLabel", "m_pEditTabBlueSlider", "m_pEditTabBlueSpin"}, 255},
        {m_pEditTabOpacityLabel, m_pEditTabOpacitySlider, m_pEditTabOpacitySpin,
         {"m_pEditTabOpacityLabel", "m_pEditTabOpacitySlider", "m_pEditTabOpacitySpin"}, 100}};
    int line = 0;
    for (Row& row : rows)
    {
        row.label = GradientFormChild<QLabel>(m_pEditTabColorInstruments, row.names[0]);
        row.label->setFixedWidth(90);
        row.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row.slider = GradientFormChild<QSlider>(m_pEditTabColorInstruments, row.names[1]);
        row.slider->setOrientation(Qt::Horizontal);
        // Slider and spin box need the same range, as setupUi ties them together: if the spin box
        // ended at 100, a slider moved to 150 would be pulled back to 100.
        row.slider->setRange(0, row.maximum);
        row.spin = GradientFormChild<QSpinBox>(m_pEditTabColorInstruments, row.names[2]);
        row.spin->setRange(0, row.maximum);
        grid->addWidget(row.label, line, 0);
        grid->addWidget(row.slider, line, 1);
        grid->addWidget(row.spin, line, 2);
        ++line;
    }
    m_pEditTabRedLabel->setMargin(1);
    m_pEditTabRedLabel->setIndent(0);
    m_pEditTabOpacitySpin->setMaximumWidth(60);
}

// Sets texts and no structure, so it can run again after a change of language. That also puts the
// colour label and the zoom label back to their starting texts.
void Ui::GradientDialogWidget::retranslateUi(QWidget* form)
{
    form->setWindowTitle(GradientFormText("Gradient tool"));
    m_pTabWidget->setTabText(0, GradientFormText("Gradient"));
    m_pTabWidget->setTabText(1, GradientFormText("Edit"));
    m_pGradienTabNewBtn->setText(GradientFormText("New"));
    m_pCopyBtn->setText(GradientFormText("Copy"));
    m_pGradienTabDeleteBtn->setText(GradientFormText("Delete"));
    // This button saves the whole list with the current index; the one for saving changes on the
    // edit page passes on the current gradient alone.
    m_pGradientTabSaveBtn->setText(GradientFormText("Save all"));
    m_pOKBtn->setText(GradientFormText("Close"));
    m_pEditTabGraphicsView->setToolTip(GradientFormText("Doubleclick to add a gradient stop point"));
    m_pEditTabPickUpBtn->setToolTip(GradientFormText("Color Picker"));
    m_pEditTabFgColorBtn->setText(GradientFormText("Fc"));
    m_pEditTabFgColorBtn->setToolTip(GradientFormText("Foreground Color"));
    m_pEditTabBgColorBtn->setText(GradientFormText("Bc"));
    m_pEditTabBgColorBtn->setToolTip(GradientFormText("Background Color"));
    m_pEditTabColorIndLabel->setText(GradientFormText("#00000000"));
    m_pEditTabRemoveBtn->setText(GradientFormText("-"));
    m_pEditTabRemoveBtn->setToolTip(GradientFormText("Remove the current stop point"));
    m_pEditTabDeleteBtn->setText(GradientFormText("- all"));
    m_pEditTabDeleteBtn->setToolTip(GradientFormText("Remove all stop points"));
    m_pEditTabRedLabel->setText(GradientFormText("R:"));
    m_pEditTabGreenLabel->setText(GradientFormText("G:"));
    m_pEditTabBlueLabel->setText(GradientFormText("B:"));
    m_pEditTabOpacityLabel->setText(GradientFormText("Opacity:"));
    // The casts give the list one element type, which cannot be deduced from a slider pointer and
    // a spin box pointer.
    for (QWidget* widget : {static_cast<QWidget*>(m_pEditTabRedSlider), static_cast<QWidget*>(m_pEditTabRedSpin)})
        widget->setToolTip(GradientFormText("Red value (0 - 255)"));
    for (QWidget* widget : {static_cast<QWidget*>(m_pEditTabGreenSlider), static_cast<QWidget*>(m_pEditTabGreenSpin)})
        widget->setToolTip(GradientFormText("Green value (0 - 255)"));
    m_pEditTabBlueSlider->setToolTip(GradientFormText("Blue value (0 - 255)"));
    for (QWidget* widget :
         {static_cast<QWidget*>(m_pEditTabOpacitySlider), static_cast<QWidget*>(m_pEditTabOpacitySpin)})
        widget->setToolTip(GradientFormText("Opacity (0 -100%)"));
    m_pEditTabOpacityLabel_2->setText(GradientFormText("Zoom:"));
    // ApplyEditorZoom replaces this with the current percentage.
    m_pEditTabZoomLabel->setText(GradientFormText("100%"));
    m_pEditTabZoomInBtn->setText(GradientFormText("In"));
    m_pEditTabZoomInBtn->setToolTip(GradientFormText("Zoom In"));
    m_pEditTabZoomOutBtn->setText(GradientFormText("Out"));
    m_pEditTabZoomOutBtn->setToolTip(GradientFormText("Zoom Out"));
    m_pEditTabNoZoomBtn->setText(GradientFormText("1:1"));
    m_pEditTabNoZoomBtn->setToolTip(GradientFormText("Original Size"));
    m_pSaveCurrentBtn->setText(GradientFormText("Save changes"));
}
