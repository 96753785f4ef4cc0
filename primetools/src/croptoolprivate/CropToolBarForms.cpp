/*
 * Builds the widgets of the two option bars and fills in their texts. Each setupUi starts its bar
 * with StartCropBar, adds controls from left to right through CropBarBuilder, ends with a stretch,
 * and calls retranslateUi last, because that writes to widgets which must exist by then. Creation
 * and texts are kept apart, so retranslateUi can run again for another language without building
 * anything.
 */
#include "CropToolBarForms.h"

#include "KLCommonComboBox.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidget>

namespace
{
// The controls both bars are made of.
struct CropBarBuilder
{
    // Parent of every widget the builder makes, and so their owner; row only arranges them.
    QWidget* form;
    QHBoxLayout* row;

    // The order of the calls is the order on the bar. Widget needs a constructor that takes the
    // parent alone.
    template <class Widget>
    Widget* Add(const char* name)
    {
        auto* widget = new Widget(form);
        widget->setObjectName(QLatin1String(name));
        row->addWidget(widget);
        return widget;
    }
    // A fixed width of 6 pixels, to which the row adds its own spacing. The layout takes ownership
    // of the item.
    void Gap() { row->addItem(new QSpacerItem(6, 20, QSizePolicy::Fixed, QSizePolicy::Minimum)); }
    QFrame* Separator(const char* name)
    {
        Gap();
        auto* line = Add<QFrame>(name);
        line->setFixedWidth(1);
        line->setFrameShape(QFrame::StyledPanel);
        line->setFrameShadow(QFrame::Raised);
        Gap();
        return line;
    }
    // Created without a text; retranslateUi sets it.
    QLabel* Label(const char* name)
    {
        auto* label = Add<QLabel>(name);
        label->setFixedHeight(24);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return label;
    }
    QLabel* Picture()
    {
        auto* picture = Add<QLabel>("m_pPictureLabelMain");
        picture->setFixedSize(40, 40);
        picture->setPixmap(QPixmap(QStringLiteral("theme:crop_tool.png")));
        picture->setAlignment(Qt::AlignCenter);
        return picture;
    }
    // A null icon leaves the button blank, as the shield colour button needs at the start.
    QToolButton* IconButton(const char* name, const char* icon)
    {
        auto* button = Add<QToolButton>(name);
        button->setFixedSize(24, 24);
        if (icon)
            button->setIcon(QIcon(QLatin1String(icon)));
        return button;
    }
    QToolButton* TextButton(const char* name)
    {
        auto* button = Add<QToolButton>(name);
        // A minimum rather than a fixed size, so that a longer translated text can widen the
        // button.
        button->setMinimumSize(80, 24);
        return button;
    }
    QSpinBox* PixelSpin(const char* name, int maximum)
    {
        auto* spin = Add<QSpinBox>(name);
        // The range has to be set before values are, since a new QSpinBox stops at 99 and clamps
        // what it is given. The opacity field is made here too, with a maximum of 100.
        spin->setRange(0, maximum);
        spin->setValue(0);
        return spin;
    }
    // A size shown, not edited.
    QSpinBox* ReadOnlySize(const char* name)
    {
        QSpinBox* spin = PixelSpin(name, 9999);
        // Read-only stops typing but not setValue, so the tool can still show the frame's size
        // here.
        spin->setReadOnly(true);
        spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
        spin->setAlignment(Qt::AlignVCenter);
        return spin;
    }
    // The expanding spacer takes up the remaining width and keeps the controls at the left.
    void End() { row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum)); }
};

// Both layouts are handed back through the reference parameters, so that the form can keep them in
// its fields. A negative outerSpacing leaves the style's default spacing in place.
CropBarBuilder StartCropBar(QWidget* form, const char* name, const QSize& size, int outerSpacing,
                            QHBoxLayout*& outer, QHBoxLayout*& inner)
{
    form->setObjectName(QLatin1String(name));
    form->resize(size);
    // Constructing the layout with form installs it there; the inner one has no parent until
    // addLayout gives it one.
    outer = new QHBoxLayout(form);
    outer->setObjectName(QStringLiteral("horizontalLayout_2"));
    outer->setContentsMargins(0, 0, 0, 0);
    if (outerSpacing >= 0)
        outer->setSpacing(outerSpacing);
    inner = new QHBoxLayout();
    inner->setObjectName(QStringLiteral("horizontalLayout"));
    inner->setSpacing(2);
    outer->addLayout(inner);
    return CropBarBuilder{form, inner};
}

QString CropStartText(const char* text)
{
    // The context must match the one in the translation catalogue. When no translation is found,
    // translate returns the source text itself.
    return QCoreApplication::translate("CropToolBarStart", text);
}

QString CropBarText(const char* text)
{
    return QCoreApplication::translate("CropToolBar", text);
}
} // namespace

void CropToolBarStartForm::setupUi(QWidget* form)
{
    // The -1 keeps the default outer spacing, unlike the crop bar, which asks for 10.
    CropBarBuilder bar = StartCropBar(form, "CropToolBarStart", QSize(506, 42), -1, horizontalLayout_2, horizontalLayout);
    m_pPictureLabelMain = bar.Picture();
    frame_4 = bar.Separator("frame_4");
    label = bar.Label("label");
    m_pWidthSpn = bar.PixelSpin("m_pWidthSpn", 300000);
    m_pWidthSpn->setFixedSize(70, 24);
    m_pSwapBtn = bar.IconButton("m_pSwapBtn", "theme:switch_arrows.png");
    label_2 = bar.Label("label_2");
    m_pHeightSpn = bar.PixelSpin("m_pHeightSpn", 300000);
    m_pHeightSpn->setFixedSize(70, 24);
    frame_5 = bar.Separator("frame_5");
    m_pClearBtn = bar.TextButton("m_pClearBtn");
    m_pFromImgBtn = bar.TextButton("m_pFromImgBtn");
    // Starts disabled; the button has to be enabled before it can be used.
    m_pFromImgBtn->setEnabled(false);
    frame_8 = bar.Separator("frame_8");
    bar.End();
    retranslateUi(form);
}

void CropToolBarStartForm::retranslateUi(QWidget* form)
{
    form->setWindowTitle(CropStartText("Form"));
    label->setText(CropStartText("Width:"));
    m_pWidthSpn->setSuffix(CropStartText(" px"));
    m_pSwapBtn->setToolTip(CropStartText("Swap width and height"));
    label_2->setText(CropStartText("Height:"));
    m_pHeightSpn->setToolTip(CropStartText("Set the crop height"));
    m_pHeightSpn->setSuffix(CropStartText(" px"));
    m_pClearBtn->setText(CropStartText("Clear"));
    m_pFromImgBtn->setText(CropStartText("From Image"));
    m_pFromImgBtn->setToolTip(CropStartText("Use values from the image"));
}

void CropToolBarForm::setupUi(QWidget* form)
{
    CropBarBuilder bar = StartCropBar(form, "CropToolBar", QSize(1257, 42), 10, horizontalLayout_2, horizontalLayout);
    m_pPictureLabelMain = bar.Picture();
    frame_4 = bar.Separator("frame_4");
    label_3 = bar.Label("label_3");
    m_pAngle = bar.Add<QDoubleSpinBox>("m_pAngle");
    m_pAngle->setFixedHeight(24);
    // The same span as the result of FrameAngle, so each angle of a frame can be shown.
    m_pAngle->setRange(-180, 180);
    label_7 = bar.Label("label_7");
    m_pWidth = bar.ReadOnlySize("m_pWidth");
    label_6 = bar.Label("label_6");
    m_pHeight = bar.ReadOnlySize("m_pHeight");
    frame = bar.Separator("frame");
    m_pShieldChb = bar.Add<QCheckBox>("m_pShieldChb");
    // The shield starts switched on, at the 50 percent opacity set below.
    m_pShieldChb->setChecked(true);
    label_5 = bar.Label("label_5");
    m_pShieldColor = bar.IconButton("m_pShieldColor", nullptr);
    label_4 = bar.Label("label_4");
    m_pOpacitySpin = bar.PixelSpin("m_pOpacitySpin", 100);
    m_pOpacitySpin->setValue(50);
    frame_2 = bar.Separator("frame_2");
    label = bar.Label("label");
    m_pDeleteChb = bar.Add<QRadioButton>("m_pDeleteChb");
    // Radio buttons with the same parent exclude each other, so checking one clears the other.
    // Crop reads only m_pHideChb, which is therefore false at the start.
    m_pDeleteChb->setChecked(true);
    m_pHideChb = bar.Add<QRadioButton>("m_pHideChb");
    frame_3 = bar.Separator("frame_3");
    label_2 = bar.Label("label_2");
    label_2->setMinimumWidth(110);
    m_pGuideOverlay = bar.Add<KLCommonComboBox>("m_pGuideOverlay");
    m_pGuideOverlay->setMinimumWidth(120);
    // Three empty entries, because retranslateUi fills in their texts by index. The index is the
    // choice itself: 0 for none, 1 for thirds, 2 for grid. BuildOverlay and RefreshFrame compare
    // against these numbers, so the order must not change.
    m_pGuideOverlay->addItems({QString(), QString(), QString()});
    frame_5 = bar.Separator("frame_5");
    m_pCommitBtn = bar.IconButton("m_pCommitBtn", "theme:commit_btn1.png");
    m_pCancelBtn = bar.IconButton("m_pCancelBtn", "theme:cancel_btn1.png");
    m_pToNewDocument = bar.IconButton("m_pToNewDocument", "theme:top-menu-file.png");
    frame_6 = bar.Separator("frame_6");
    bar.End();
    retranslateUi(form);
}

void CropToolBarForm::retranslateUi(QWidget* form)
{
    form->setWindowTitle(CropBarText("Form"));
    label_3->setText(CropBarText("Angle:"));
    m_pAngle->setSuffix(CropBarText("\u00BA"));
    label_7->setText(CropBarText("Width:"));
    m_pWidth->setSuffix(CropBarText(" px"));
    label_6->setText(CropBarText("Height:"));
    m_pHeight->setSuffix(CropBarText(" px"));
    m_pShieldChb->setText(CropBarText("Shield"));
    m_pShieldChb->setToolTip(CropBarText("Shade the cropped area"));
    label_5->setText(CropBarText("Color:"));
    label_5->setToolTip(CropBarText("Set the color of cropped area shade"));
    label_4->setText(CropBarText("Opacity:"));
    label_4->setToolTip(CropBarText("Set opacity of cropped area color shade"));
    m_pOpacitySpin->setSuffix(CropBarText("%"));
    label->setText(CropBarText("Area:"));
    m_pDeleteChb->setText(CropBarText("Delete"));
    m_pHideChb->setText(CropBarText("Hide"));
    label_2->setText(CropBarText("Group Guide Overlay:"));
    label_2->setToolTip(CropBarText("Sets the type of crop overlay"));
    // setItemText changes an entry in place, so a new language leaves the chosen overlay selected.
    m_pGuideOverlay->setItemText(0, CropBarText("None"));
    m_pGuideOverlay->setItemText(1, CropBarText("Rule of Thirds"));
    m_pGuideOverlay->setItemText(2, CropBarText("Grid"));
    m_pCommitBtn->setToolTip(CropBarText("Apply the crop"));
    m_pCancelBtn->setToolTip(CropBarText("Cancel the crop"));
    m_pToNewDocument->setToolTip(CropBarText("Crop to a new document"));
}
