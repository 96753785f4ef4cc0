/*
 * Edits the transformation applied to batch output: rotation, margins, opacity, shadow and
 * background. SetTransformation keeps a copy of the given values and loads the controls from it,
 * and the reset button later repeats that load. The controls' slots meet in the DataChanged
 * signal, which enables the reset button, and GetTransformation builds a new value from the
 * controls. Colours and patterns are the exception: the colours live in the private data, and the
 * pattern lives in a separate pop-up list whose visibility follows a toggle button.
 */
#include "KLOutputTransformationDialog.h"

#include "KLBlendingIndex.h"
#include "KLColorDlg.h"
#include "PatternSelectWidget.h"
#include "VNApplication.h"
#include "VNFileDialog.h"
#include "VNIconHelper.h"
#include "VNImageFileManager.h"
#include "ui_KLOutputTransformationDialog.h"

#include <QtCore/QFileInfo>
#include <QtGui/QCursor>
#include <QtGui/QPixmap>

namespace
{
// The blend modes of both lists, in the order of their indexes.
const char* const TransformationBlendNames[] = {"Normal",     "Multiply",       "Screen",        "Overlay",    "Difference",
                                                "Exclusion",  "Lighten colors", "Darken colors", "Soft light", "Hard light",
                                                "Color dodge", "Color burn",    "Addition"};

// A fraction as a whole percent; values outside 0..1 (a damaged batch) show
// at the nearer end instead of overflowing the conversion.
int TransformationPercent(double fraction)
{
    // 0.357 is shown as 36, and a damaged 1.7 as 100.
    return qRound(qBound(0.0, fraction * 100.0, 100.0));
}

double TransformationFraction(const QSpinBox* percent)
{
    // Spin boxes hold whole percents, so a fraction loses its finer digits on the way through the
    // dialog: 0.357 comes back as 0.36.
    return percent->value() / 100.0;
}
} // namespace

class KLOutputTransformationDialog::Private
{
public:
    explicit Private(KLOutputTransformationDialog* dialog)
        : q(dialog)
    {
    }

    void Init()
    {
        form.setupUi(q->Content());
        q->setWindowTitle(q->Content()->windowTitle());
        if (QLayout* own = q->layout())
            own->setSizeConstraint(QLayout::SetFixedSize);
        for (KLCommonComboBox* list : {form.m_pBlendCombo, form.m_pShadowBlending})
        {
            const QSignalBlocker quiet(list);
            // KLBlendingIndex converts between these list positions and blend modes, so the order
            // of the names must agree with it.
            for (const char* name : TransformationBlendNames)
                list->addItem(QCoreApplication::translate("OutputTransformationWidget", name));
        }
        connect(form.m_pOk, &QPushButton::clicked, q, &KLDialog::Accept);
        connect(form.m_pCancel, &QPushButton::clicked, q, &KLDialog::Reject);
        CreatePatternList();
        ConnectControls();
        form.m_pResetAll->setEnabled(false);
        // Connected last, so that signals sent while the dialog is being set up do not enable the
        // reset button.
        connect(q, &KLOutputTransformationDialog::DataChanged, q, &KLOutputTransformationDialog::OnDataChanged);
    }

    // Only the application's own patterns are offered: the batch server finds
    // a background pattern by its index in that list.
    void CreatePatternList()
    {
        patterns = new PatternSelectWidget(q);
        // The window flag makes the list a window of its own although the dialog is its parent, so
        // it can extend past the dialog's edges.
        patterns->setWindowFlags(patterns->windowFlags() | Qt::Window);
        patterns->resize(patterns->sizeHint());
        patterns->hide();
        connect(patterns, &PatternSelectWidget::ItemSelected, q, &KLOutputTransformationDialog::OnPatternChanged);
        connect(patterns, &PatternSelectWidget::ItemDoubleClicked, q, &KLOutputTransformationDialog::OnPatternChanged);
        connect(form.m_pSelectPattern, &QToolButton::toggled, q, &KLOutputTransformationDialog::OnShowPatternList);
        // The item signals are connected already, so a selection announced here reaches
        // OnPatternChanged and can set the button's icon.
        patterns->SelectItem(VNApplication::GetTexturePatternIndex());
        // The dialog watches the list's hide and deactivate events to keep the toggle button in
        // step; see eventFilter.
        patterns->installEventFilter(q);
    }

    // Links the controls to their slots. The edits all end in DataChanged, while the colour and
    // image buttons emit it only after a choice has been made.
    void ConnectControls()
    {
        connect(form.m_pSelectBackgroundColor, &QToolButton::clicked, q,
                &KLOutputTransformationDialog::OnSelectBackgroundColor);
        connect(form.m_pSelectShadowColor, &QToolButton::clicked, q, &KLOutputTransformationDialog::OnSelectShadowColor);
        connect(form.m_pSelectImage, &QToolButton::clicked, q, &KLOutputTransformationDialog::OnSelectImage);
        for (QSpinBox* spin : {form.m_pAlignmentAngle, form.m_pLeftMargin, form.m_pRightMargin, form.m_pTopMargin,
                               form.m_pBottomMargin, form.m_pOpacitySpn, form.m_pShadowAngleSpn, form.m_pShadowDistance,
                               form.m_pShadowOpacity, form.m_pShadowSize, form.m_pBackgroundOpacity})
            connect(spin, qOverload<int>(&QSpinBox::valueChanged), q, &KLOutputTransformationDialog::OnIntValueChanged);
        for (KLCommonComboBox* list : {form.m_pBlendCombo, form.m_pShadowBlending})
            connect(list, qOverload<int>(&QComboBox::currentIndexChanged), q,
                    &KLOutputTransformationDialog::OnIntValueChanged);
        connect(form.m_pShadowGroup, &QGroupBox::toggled, q, &KLOutputTransformationDialog::OnShadowEnabled);
        for (QRadioButton* kind : {form.m_pColor, form.m_pPattern, form.m_pImage})
            connect(kind, &QRadioButton::toggled, q, &KLOutputTransformationDialog::OnBackgroundType);
        connect(form.m_pUseTransformation, &QCheckBox::toggled, q, &KLOutputTransformationDialog::OnUseTransformation);
        connect(form.m_pResetAll, &QPushButton::clicked, q, &KLOutputTransformationDialog::OnResetAll);
        connect(form.m_pSizeCustom, &QRadioButton::toggled, q, &KLOutputTransformationDialog::OnCustomSizeTypeChanged);
        connect(form.m_pCustomWidth, qOverload<int>(&QSpinBox::valueChanged), q,
                &KLOutputTransformationDialog::OnCustomWithChanged);
        connect(form.m_pCustomHeight, qOverload<int>(&QSpinBox::valueChanged), q,
                &KLOutputTransformationDialog::OnCustomHeightChanged);
    }

    // Keeps the colour, shows it on the button and announces the change.
    void SetColor(QColor& kept, QToolButton* button, const QColor& color)
    {
        // A reference to shadowColor or backgroundColor. GetTransformation reads these members,
        // since the button shows no more than a picture of the colour.
        kept = color;
        QPixmap swatch(button->iconSize());
        swatch.fill(color);
        button->setIcon(QIcon(swatch));
        emit q->DataChanged();
    }

    void ChooseColor(QColor& kept, QToolButton* button, const QString& title)
    {
        KLColorDlg chooser(q);
        chooser.setWindowTitle(title);
        chooser.SetCurrentColor(kept);
        // Any result other than 1 leaves the colour as it was and emits nothing.
        if (chooser.Exec() == 1)
            SetColor(kept, button, chooser.SelectedColor());
    }

    KLOutputTransformationDialog* q;
    Ui::OutputTransformationWidget form;
    PatternSelectWidget* patterns = nullptr;
    QColor shadowColor;
    QColor backgroundColor;
    // The values last given to SetTransformation, which OnResetAll restores; until then it is
    // default-constructed.
    KLBatchOutputSettings::Transformation reset;
};

KLOutputTransformationDialog::KLOutputTransformationDialog(QWidget* parent, Qt::WindowFlags flags)
    : KLDialog(parent, flags)
    , d(new Private(this))
{
    d->Init();
}

KLOutputTransformationDialog::~KLOutputTransformationDialog()
{
    // As a child of the dialog, the list would otherwise be destroyed by the base class after d is
    // gone, and its events could still lead to code that reads d. The null pointer then turns off
    // the checks in eventFilter and OnShowPatternList.
    delete d->patterns;
    d->patterns = nullptr;
    delete d;
}

// Loading and resetting share one path, so the dialog starts with the reset button disabled and
// the given values as its reset point.
void KLOutputTransformationDialog::SetTransformation(const KLBatchOutputSettings::Transformation& transformation)
{
    d->reset = transformation;
    OnResetAll();
}

// Collects the controls into a new value. Settings of parts that are switched off are included
// too, such as the image path while a plain colour is selected, so they survive a round trip.
KLBatchOutputSettings::Transformation KLOutputTransformationDialog::GetTransformation() const
{
    const Ui::OutputTransformationWidget& form = d->form;
    KLBatchOutputSettings::Transformation transformation;
    transformation.state = form.m_pUseTransformation->isChecked();
    transformation.angle = form.m_pAlignmentAngle->value();
    // QMargins takes left, top, right, bottom, which is not the order used for the spin boxes
    // elsewhere here.
    transformation.margins = QMargins(form.m_pLeftMargin->value(), form.m_pTopMargin->value(),
                                      form.m_pRightMargin->value(), form.m_pBottomMargin->value());
    transformation.opacity = TransformationFraction(form.m_pOpacitySpn);
    transformation.blending = KLBlendingIndex::IndexToMode(form.m_pBlendCombo->currentIndex());
    transformation.shadowEnabled = form.m_pShadowGroup->isChecked();
    transformation.shadowColor = d->shadowColor;
    transformation.shadowMode = KLBlendingIndex::IndexToMode(form.m_pShadowBlending->currentIndex());
    transformation.shadowOpacity = TransformationFraction(form.m_pShadowOpacity);
    transformation.shadowAngle = form.m_pShadowAngleSpn->value();
    transformation.shadowDistance = form.m_pShadowDistance->value();
    transformation.shadowSize = form.m_pShadowSize->value();
    transformation.backgroundType = GetBackgroundType();
    transformation.backgroundOpacity = TransformationFraction(form.m_pBackgroundOpacity);
    transformation.backgroundPattern = d->patterns->CurrentIndex();
    transformation.backgroundPatternOffset = d->patterns->PatternOffset();
    transformation.backgroundImage = form.m_pFileName->text();
    transformation.backgroundColor = d->backgroundColor;
    transformation.backgroundCustomOutput = form.m_pSizeCustom->isChecked();
    transformation.backgroundCustomWidth = form.m_pCustomWidth->value();
    transformation.backgroundCustomHeight = form.m_pCustomHeight->value();
    return transformation;
}

int KLOutputTransformationDialog::GetBackgroundType() const
{
    if (d->form.m_pColor->isChecked())
        return 0;
    if (d->form.m_pPattern->isChecked())
        return 1;
    // The types are 0 for colour, 1 for pattern and 2 for image; with no button checked, colour is
    // reported.
    return d->form.m_pImage->isChecked() ? 2 : 0;
}

void KLOutputTransformationDialog::SetBackgroundType(int type)
{
    // The array positions are the type numbers that GetBackgroundType returns, so the two must
    // change together.
    QRadioButton* const kinds[] = {d->form.m_pColor, d->form.m_pPattern, d->form.m_pImage};
    // A type outside 0 to 2 keeps the button that is checked now, though DataChanged is emitted
    // all the same.
    if (type >= 0 && type < 3)
        kinds[type]->setChecked(true);
    emit DataChanged();
}

void KLOutputTransformationDialog::SetPattern(int index, const QPoint& offset)
{
    d->patterns->SelectItem(index);
    d->patterns->SetPatternOffset(offset);
}

bool KLOutputTransformationDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (d->patterns && watched == d->patterns)
    {
        QToolButton* button = d->form.m_pSelectPattern;
        // If the list vanishes while the button is still down, the button is released. When the
        // list loses activation it is hidden, except when the cursor is over the pressed button:
        // hiding it then would release the button, and the click in progress would press it again
        // and reopen the list.
        if (event->type() == QEvent::Hide && button->isChecked())
            button->setChecked(false);
        else if (event->type() == QEvent::WindowDeactivate &&
                 !(button->isChecked() && button->rect().contains(button->mapFromGlobal(QCursor::pos()))))
            d->patterns->hide();
    }
    // The events are only observed here and still go on to the base class.
    return KLWidget::eventFilter(watched, event);
}

void KLOutputTransformationDialog::OnPatternChanged(int index)
{
    QImage image;
    // If there is no image for the index, the button keeps its previous icon, but the change is
    // still announced.
    if (d->patterns->GetItemImage(index, image) && !image.isNull())
        d->form.m_pSelectPattern->setIcon(VNIconHelper::DisabledIcon(QPixmap::fromImage(image)));
    emit DataChanged();
}

void KLOutputTransformationDialog::OnShowPatternList(bool shown)
{
    if (!d->patterns)
        return;
    if (!shown)
    {
        d->patterns->hide();
        return;
    }
    QToolButton* button = d->form.m_pSelectPattern;
    // The list is a separate window, so its position is in screen coordinates: the button's left
    // edge, one pixel below its bottom.
    d->patterns->move(button->mapToGlobal(QPoint(0, button->height() + 1)));
    d->patterns->show();
    d->patterns->setFocus();
}

void KLOutputTransformationDialog::OnSelectBackgroundColor()
{
    d->ChooseColor(d->backgroundColor, d->form.m_pSelectBackgroundColor, tr("Select a background color"));
}

void KLOutputTransformationDialog::OnSelectShadowColor()
{
    d->ChooseColor(d->shadowColor, d->form.m_pSelectShadowColor, tr("Select a shadow color"));
}

void KLOutputTransformationDialog::OnSelectImage()
{
    const QString filter = VNImageFileManager::GetFilterForRead();
    // An empty filter means there is no file type to offer, so the chooser is not opened.
    if (filter.isEmpty())
        return;
    const QString current = d->form.m_pFileName->text();
    // Starts in the folder of the current image, or in the application's open path when none is
    // set.
    const QString folder = current.isEmpty() ? VNApplication::GetPathOpen() : QFileInfo(current).absolutePath();
    const QString chosen = VNFileDialog::GetOpenFileName(tr("Select an image"), folder, filter);
    // A cancelled chooser keeps the image the batch had.
    if (chosen.isEmpty())
        return;
    d->form.m_pFileName->setText(chosen);
    emit DataChanged();
}

void KLOutputTransformationDialog::OnBackgroundType(bool selected)
{
    // Moving from colour to pattern toggles two buttons, one off and one on; reporting only the
    // one switched on gives a single DataChanged.
    if (selected)
        emit DataChanged();
}

void KLOutputTransformationDialog::OnIntValueChanged(int)
{
    // The new value is not needed here, because GetTransformation reads the controls itself.
    emit DataChanged();
}

void KLOutputTransformationDialog::OnShadowEnabled(bool)
{
    emit DataChanged();
}

void KLOutputTransformationDialog::OnUseTransformation(bool)
{
    emit DataChanged();
}

// Copies the reset values into the controls. Several steps emit DataChanged along the way, so a
// listener that calls GetTransformation then can see a mixture of old and new values.
void KLOutputTransformationDialog::OnResetAll()
{
    Ui::OutputTransformationWidget& form = d->form;
    const KLBatchOutputSettings::Transformation& reset = d->reset;
    form.m_pUseTransformation->setChecked(reset.state);
    form.m_pAlignmentAngle->setValue(reset.angle);
    form.m_pOpacitySpn->setValue(TransformationPercent(reset.opacity));
    form.m_pBlendCombo->setCurrentIndex(KLBlendingIndex::ModeToIndex(reset.blending));
    form.m_pLeftMargin->setValue(reset.margins.left());
    form.m_pRightMargin->setValue(reset.margins.right());
    form.m_pTopMargin->setValue(reset.margins.top());
    form.m_pBottomMargin->setValue(reset.margins.bottom());
    form.m_pShadowBlending->setCurrentIndex(KLBlendingIndex::ModeToIndex(reset.shadowMode));
    form.m_pShadowOpacity->setValue(TransformationPercent(reset.shadowOpacity));
    form.m_pShadowAngleSpn->setValue(reset.shadowAngle);
    // SetColor updates the member, the button's picture and the listeners together; assigning the
    // member alone would leave the old colour on the button.
    d->SetColor(d->shadowColor, form.m_pSelectShadowColor, reset.shadowColor);
    form.m_pShadowDistance->setValue(reset.shadowDistance);
    form.m_pShadowSize->setValue(reset.shadowSize);
    form.m_pShadowGroup->setChecked(reset.shadowEnabled);
    d->SetColor(d->backgroundColor, form.m_pSelectBackgroundColor, reset.backgroundColor);
    SetPattern(reset.backgroundPattern, reset.backgroundPatternOffset);
    form.m_pFileName->setText(reset.backgroundImage);
    SetBackgroundType(reset.backgroundType);
    form.m_pBackgroundOpacity->setValue(TransformationPercent(reset.backgroundOpacity));
    // A checked radio button in an exclusive group cannot be unchecked directly, so its
    // counterpart is checked instead.
    if (reset.backgroundCustomOutput)
        form.m_pSizeCustom->setChecked(true);
    else
        form.m_pSizeFromPicture->setChecked(true);
    form.m_pCustomWidth->setValue(reset.backgroundCustomWidth);
    form.m_pCustomHeight->setValue(reset.backgroundCustomHeight);
    // Has to stay last: the steps above emit DataChanged, and OnDataChanged enables this button
    // each time.
    form.m_pResetAll->setEnabled(false);
}

void KLOutputTransformationDialog::OnDataChanged()
{
    // Does not compare with the reset values, so changing a control and then changing it back
    // still leaves the button enabled.
    d->form.m_pResetAll->setEnabled(true);
}

void KLOutputTransformationDialog::OnCustomSizeTypeChanged(bool)
{
    emit DataChanged();
}

void KLOutputTransformationDialog::OnCustomWithChanged(int)
{
    emit DataChanged();
}

void KLOutputTransformationDialog::OnCustomHeightChanged(int)
{
    emit DataChanged();
}
