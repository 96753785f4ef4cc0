/*
 * Lets the user choose what a fill paints with, how it blends and how opaque it is, and hands the
 * content out as a brush. The constructor fills the pattern picker, wires the controls and then
 * loads the last saved choices; the destructor saves them if the dialog was accepted. The picker
 * is a window of its own tied to a checkable button: toggling the button shows or hides it, and
 * the event filter unchecks the button when the picker is hidden by other means. The chosen
 * pattern is also passed to the application as its texture pattern index.
 */
#include "KLFillOptionsDialog.h"

#include "KLColorDlg.h"
#include "PatternSelectWidget.h"
#include "VNApplication.h"
#include "VNIconHelper.h"
#include "ui_KLFillOptionsDialog.h"

#include <QtCore/QDir>
#include <QtGui/QCursor>
#include <QtGui/QPixmap>
#include <QtWidgets/QLayout>
#include <QtWidgets/QPushButton>

#include <algorithm>

namespace
{
QString& FillOptionsTexturesFolder()
{
    // An empty folder stands for the textures below the resource path. It is read while a dialog
    // is constructed, so a change reaches dialogs created later.
    static QString folder;
    return folder;
}

// A stored number, the fallback when it is missing or no number, kept
// within low .. high.
int FillOptionsReadNumber(const char* key, int fallback, int low, int high)
{
    bool ok = false;
    // With limits 0 to 100 and fallback 100, a stored 250 gives 100, -5 gives 0 and a text such as
    // "abc" gives 100.
    const int value = VNApplication::GetUserValue(QLatin1String(key), fallback).toInt(&ok);
    return std::max(low, std::min(ok ? value : fallback, high));
}

// The saved type, pattern and mode are plain positions, so reordering the enum, the textures or
// the combo box gives old settings another meaning.
constexpr char FillOptionsTypeKey[] = "FillOptionsDialog/content/type";
constexpr char FillOptionsColorKey[] = "FillOptionsDialog/content/color";
constexpr char FillOptionsPatternKey[] = "FillOptionsDialog/content/pattern";
constexpr char FillOptionsModeKey[] = "FillOptionsDialog/blending/mode";
constexpr char FillOptionsOpacityKey[] = "FillOptionsDialog/blending/opacity";
} // namespace

KLFillOptionsDialog::KLFillOptionsDialog(QWidget* parent, Qt::WindowFlags flags)
    : KLDialog(parent, flags)
    , m_pForm(new Ui::FillOptions)
{
    m_pForm->setupUi(Content());
    setWindowTitle(Content()->windowTitle());

    m_pPatternSelect = new PatternSelectWidget(this);
    m_pPatternSelect->setWindowFlags(m_pPatternSelect->windowFlags() | Qt::Window);
    m_pPatternSelect->resize(m_pPatternSelect->sizeHint());
    m_pPatternSelect->hide();
    AddTextures();

    connect(m_pForm->m_pButtonBox, &QDialogButtonBox::accepted, this, &KLDialog::Accept);
    connect(m_pForm->m_pButtonBox, &QDialogButtonBox::rejected, this, &KLDialog::Reject);
    connect(m_pPatternSelect, &PatternSelectWidget::ItemSelected, this, &KLFillOptionsDialog::OnPatternChanged);
    if (VNApplication* app = VNApplication::GetInstance())
        connect(app, &VNApplication::TexturePatternChanged, this, &KLFillOptionsDialog::OnGlobalPatternIndexChanged);
    connect(m_pPatternSelect, &PatternSelectWidget::ItemDoubleClicked, this,
            &KLFillOptionsDialog::OnPatternDoubleClicked);
    connect(m_pForm->m_pColorLbl, &QToolButton::clicked, this, &KLFillOptionsDialog::OnColorLabel);
    connect(m_pForm->m_pPatternSelectBtn, &QToolButton::toggled, this, &KLFillOptionsDialog::OnShowPatternSelectMenu);
    // The two buttons beside the radio buttons work only for their choice.
    connect(m_pForm->m_pCustom, &QRadioButton::toggled, m_pForm->m_pColorLbl, &QWidget::setEnabled);
    connect(m_pForm->m_pPattern, &QRadioButton::toggled, m_pForm->m_pPatternSelectBtn, &QWidget::setEnabled);
    // The slider passes on what the user drags, and the spin box passes each change back to it.
    // The spin box holds the value that is read, saved and restored.
    connect(m_pForm->m_pOpacitySlider, &QSlider::sliderMoved, m_pForm->m_pOpacitySpn, &QSpinBox::setValue);
    connect(m_pForm->m_pOpacitySpn, qOverload<int>(&QSpinBox::valueChanged), m_pForm->m_pOpacitySlider,
            &QSlider::setValue);

    m_pPatternSelect->SelectItem(VNApplication::GetTexturePatternIndex());
    m_pPatternSelect->installEventFilter(this);
    // The fixed size constraint makes the dialog follow its contents, so it shrinks when
    // SetRenderOptionsVisible hides the group.
    if (layout())
        layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Comes last, because it needs the pattern items and relies on the connections above to enable
    // the two buttons and move the slider.
    RestoreState();
}

KLFillOptionsDialog::~KLFillOptionsDialog()
{
    // Saving reads both the form and the picker, so it has to come before either is deleted.
    if (Result() == 1)
        SaveState();
    // Without this, events from the picker's destruction could reach eventFilter while the dialog
    // is being taken apart.
    if (m_pPatternSelect)
        m_pPatternSelect->removeEventFilter(this);
    delete m_pPatternSelect;
    m_pPatternSelect = nullptr;
    delete m_pForm;
}

void KLFillOptionsDialog::SetTexturesFolder(const QString& folder)
{
    FillOptionsTexturesFolder() = folder;
}

void KLFillOptionsDialog::AddTextures()
{
    const QString folder = FillOptionsTexturesFolder().isEmpty()
                               ? VNApplication::GetResourcePath() + QStringLiteral("/textures")
                               : FillOptionsTexturesFolder();
    // Sorting by name fixes the order in which textures are added, and the saved pattern is an
    // index into it: with files a and c, 1 means c, but once b is added it means b.
    const QFileInfoList files = QDir(QDir::toNativeSeparators(folder)).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& file : files)
    {
        const QString path = QDir::toNativeSeparators(file.absoluteFilePath());
        // The key is the path's rightmost k characters, k being the place of
        // its last separator.
        const int k = std::max(0, int(path.lastIndexOf(QDir::separator())));
        m_pPatternSelect->AddItem(path, path.right(k));
    }
}

KLFillOptionsDialog::ContentType KLFillOptionsDialog::GetContentType() const
{
    if (m_pForm->m_pBackground->isChecked())
        return BackgroundColor;
    if (m_pForm->m_pCustom->isChecked())
        return CustomColor;
    if (m_pForm->m_pPattern->isChecked())
        return Pattern;
    return ForegroundColor;
}

QPainter::CompositionMode KLFillOptionsDialog::GetCompositionMode() const
{
    // Indexed by the position in the blend combo box, so both must keep the same order: position 4
    // gives Difference. No selection (-1) or a position of 13 or more falls back to SourceOver.
    static const QPainter::CompositionMode modes[] = {
        QPainter::CompositionMode_SourceOver, QPainter::CompositionMode_Multiply,   QPainter::CompositionMode_Screen,
        QPainter::CompositionMode_Overlay,    QPainter::CompositionMode_Difference, QPainter::CompositionMode_Exclusion,
        QPainter::CompositionMode_Lighten,    QPainter::CompositionMode_Darken,     QPainter::CompositionMode_SoftLight,
        QPainter::CompositionMode_HardLight,  QPainter::CompositionMode_ColorDodge, QPainter::CompositionMode_ColorBurn,
        QPainter::CompositionMode_Plus};
    const int index = m_pForm->m_pBlendCombo->currentIndex();
    if (index < 0 || index >= int(sizeof(modes) / sizeof(modes[0])))
        return QPainter::CompositionMode_SourceOver;
    return modes[index];
}

QBrush KLFillOptionsDialog::ContentsBrush(const QColor& foreground, const QColor& background) const
{
    switch (GetContentType())
    {
    case ForegroundColor:
        return QBrush(foreground);
    case BackgroundColor:
        return QBrush(background);
    case CustomColor:
        return QBrush(m_customColor);
    case Pattern:
    {
        if (!m_pPatternSelect)
            return QBrush();
        const QImage pattern = m_pPatternSelect->GetPattern();
        // A missing pattern gives an empty brush, which paints nothing, rather than one of the
        // colours.
        return pattern.isNull() ? QBrush() : QBrush(pattern);
    }
    }
    return QBrush();
}

QBrush KLFillOptionsDialog::GetContentsBrush() const
{
    return ContentsBrush(VNApplication::GetForeground(), VNApplication::GetBackground());
}

QBrush KLFillOptionsDialog::GetContentsMaskBrush() const
{
    // Just the foreground and background differ from GetContentsBrush; a custom colour or a
    // pattern is the same for a mask.
    return ContentsBrush(VNApplication::GetMaskForeground(), VNApplication::GetMaskBackground());
}

int KLFillOptionsDialog::GetOpacity() const
{
    return m_pForm->m_pOpacitySpn->value();
}

int KLFillOptionsDialog::GetFeather() const
{
    return m_pForm->m_pFeatherSpn->value();
}

bool KLFillOptionsDialog::IsAntialiased() const
{
    return m_pForm->m_pAntialiasedChb->isChecked();
}

void KLFillOptionsDialog::SetRenderOptionsVisible(bool visible)
{
    m_pForm->m_pRenderingGroup->setVisible(visible);
}

void KLFillOptionsDialog::SetCustomColor(const QColor& colour)
{
    // The colour and its swatch on the button change together, so the colour is set through here.
    m_customColor = colour;
    QPixmap pixmap(m_pForm->m_pColorLbl->iconSize());
    pixmap.fill(colour);
    m_pForm->m_pColorLbl->setIcon(QIcon(pixmap));
}

void KLFillOptionsDialog::RestoreState()
{
    const int type = FillOptionsReadNumber(FillOptionsTypeKey, ForegroundColor, ForegroundColor, Pattern);
    // The array follows the values of ContentType from 0 to 3, so a stored 2 checks m_pCustom.
    QRadioButton* const radios[] = {m_pForm->m_pForeground, m_pForm->m_pBackground, m_pForm->m_pCustom,
                                    m_pForm->m_pPattern};
    for (int i = 0; i < 4; ++i)
        radios[i]->setChecked(i == type);

    QColor colour = VNApplication::GetUserValue(QLatin1String(FillOptionsColorKey), QColor(Qt::black)).value<QColor>();
    SetCustomColor(colour.isValid() ? colour : QColor(Qt::black));

    // Without any textures the upper limit stays 0 instead of -1, which keeps the range valid.
    const int patterns = int(m_pPatternSelect->ItemsCount());
    m_pPatternSelect->SelectItem(FillOptionsReadNumber(FillOptionsPatternKey, 0, 0, std::max(patterns - 1, 0)));
    ShowPatternIcon(m_pPatternSelect->CurrentIndex());

    m_pForm->m_pBlendCombo->setCurrentIndex(
        FillOptionsReadNumber(FillOptionsModeKey, 0, 0, std::max(m_pForm->m_pBlendCombo->count() - 1, 0)));
    m_pForm->m_pOpacitySpn->setValue(FillOptionsReadNumber(FillOptionsOpacityKey, 100, 0, 100));
}

void KLFillOptionsDialog::SaveState()
{
    VNApplication::SetUserValue(QLatin1String(FillOptionsTypeKey), int(GetContentType()));
    VNApplication::SetUserValue(QLatin1String(FillOptionsColorKey), m_customColor);
    VNApplication::SetUserValue(QLatin1String(FillOptionsPatternKey), m_pPatternSelect->CurrentIndex());
    VNApplication::SetUserValue(QLatin1String(FillOptionsModeKey), m_pForm->m_pBlendCombo->currentIndex());
    VNApplication::SetUserValue(QLatin1String(FillOptionsOpacityKey), m_pForm->m_pOpacitySpn->value());
}

void KLFillOptionsDialog::ShowPatternIcon(int index)
{
    QImage image;
    if (!m_pPatternSelect->GetItemImage(index, image) || image.isNull())
        return;
    m_pForm->m_pPatternSelectBtn->setIcon(VNIconHelper::DisabledIcon(QPixmap::fromImage(image)));
}

void KLFillOptionsDialog::OnPatternChanged(int index)
{
    if (!m_pPatternSelect)
        return;
    // If the application answers with TexturePatternChanged, OnGlobalPatternIndexChanged selects
    // the same index again. The circle ends only if an unchanged index is not announced once more.
    VNApplication::SetTexturePatternIndex(index);
    ShowPatternIcon(index);
}

void KLFillOptionsDialog::OnGlobalPatternIndexChanged(int index)
{
    if (m_pPatternSelect)
        m_pPatternSelect->SelectItem(index);
}

void KLFillOptionsDialog::OnPatternDoubleClicked(int)
{
    // Unchecking is enough: the toggled signal reaches OnShowPatternSelectMenu, which hides the
    // picker.
    if (m_pForm->m_pPatternSelectBtn->isChecked())
        m_pForm->m_pPatternSelectBtn->setChecked(false);
}

void KLFillOptionsDialog::OnShowPatternSelectMenu(bool checked)
{
    if (!m_pPatternSelect)
        return;
    if (!checked)
    {
        m_pPatternSelect->hide();
        return;
    }
    QToolButton* button = m_pForm->m_pPatternSelectBtn;
    // Directly under the button: for one 24 high with its top at 300 on the screen, the picker is
    // moved to 325.
    m_pPatternSelect->move(button->mapToGlobal(QPoint(0, 0)) + QPoint(0, button->height() + 1));
    m_pPatternSelect->show();
    m_pPatternSelect->setFocus();
}

void KLFillOptionsDialog::OnColorLabel()
{
    KLColorDlg dialog(this);
    dialog.setWindowTitle(tr("Select a color"));
    dialog.SetCurrentColor(m_customColor);
    if (dialog.Exec() == 1)
        SetCustomColor(dialog.CurrentColor());
}

bool KLFillOptionsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (m_pPatternSelect && watched == m_pPatternSelect)
    {
        QToolButton* button = m_pForm->m_pPatternSelectBtn;
        if (event->type() == QEvent::Hide)
        {
            // Keeps the button in step when the picker closes without it; if the button is already
            // unchecked, this changes nothing.
            button->setChecked(false);
        }
        else if (event->type() == QEvent::WindowDeactivate)
        {
            // A click on the checked button closes the picker by toggling it.
            const bool overButton = button->rect().contains(button->mapFromGlobal(QCursor::pos()));
            // Hiding the picker in that case would uncheck the button before the click took
            // effect, and the click would then check it again and reopen the picker.
            if (!(overButton && button->isChecked()))
                m_pPatternSelect->hide();
        }
    }
    return KLDialog::eventFilter(watched, event);
}
