/*
 * Edits the size limit of a batch's output images: the kind of restriction, the side it applies
 * to, a size with its unit, and a resolution. Changing the unit rewrites the size text so that it
 * stands for the same length, going through pixels at the current resolution. The private
 * currentUnit remembers which unit the text is in, since the unit box has already moved on when
 * the change is reported. OK closes the dialog only when the size corresponds to 1 to 10000
 * pixels.
 */
#include "KLOutputImageSizeDialog.h"

#include "KLMessageBox.h"
#include "ui_KLOutputImageSizeDialog.h"

#include <QtCore/QRegExp>
#include <QtGui/QRegExpValidator>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyleOptionComboBox>

#include <algorithm>
#include <cmath>

namespace
{
// Limits both what can be typed and what ChangeUnit writes after a conversion.
constexpr int SizeTextLength = 9;
constexpr int ResolutionTextLength = 3;
constexpr double SizeDefaultResolution = 72.0;
constexpr double SizeMaxPixels = 10000.0;

// How sizes in one unit are written: the number of decimals for converted values, the validator's
// pattern and the list offered in the size box.
struct SizeUnitFormat
{
    int decimals;
    const char* pattern;
    QStringList presets;
};

// The presets and the size text validator of each unit, by unit value.
const SizeUnitFormat& SizeUnitFormatOf(int unit)
{
    // Indexed directly by the unit value without a check, so callers test SizeIsUnit first or pass
    // a known unit. The three length rows list the same lengths in the same order: 10.48 cm, 104.8
    // mm and 4.13 inches.
    static const SizeUnitFormat formats[] = {
        {0, "^[1-9][0-9]*$", {"320", "600", "800", "1024", "1600"}},
        {3, "\\d+.[0-9]{0,3}$", {"10.48", "14.82", "20.99", "29.70", "42.02", "59.41", "84.10", "118.89"}},
        {2, "\\d+.[0-9]{0,2}$", {"104.8", "148.2", "209.9", "297.0", "420.2", "594.1", "841.0", "1188.9"}},
        {3, "\\d+.[0-9]{0,3}", {"4.13", "5.83", "8.26", "11.69", "16.54", "23.39", "33.11", "46.81"}}};
    return formats[unit];
}

// The width the size box needs, in its own style, to show whole beside its
// drop-down button the widest preset of any unit and the largest pixel size.
int SizeBoxWidth(QComboBox* box)
{
    // The line edit keeps a margin on each side and a pixel for the cursor.
    constexpr int LineEditRoom = 2 * 2 + 1;
    // Applies the style's font and metrics now; before polishing, the measurements below could be
    // taken with another font.
    box->ensurePolished();
    const QFontMetrics metrics = box->fontMetrics();
    int widest = metrics.horizontalAdvance(QString::number(SizeMaxPixels));
    for (int unit = KLBatchOutputSettings::UnitPixels; unit <= KLBatchOutputSettings::UnitInches; ++unit)
        for (const QString& preset : SizeUnitFormatOf(unit).presets)
            widest = std::max(widest, metrics.horizontalAdvance(preset));
    // The style adds the frame and the drop-down button to the text size, and needs to know that
    // the box is editable to do so correctly.
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = true;
    const QSize text(widest + LineEditRoom, metrics.height());
    return box->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, box).width();
}

bool SizeIsUnit(int unit)
{
    // Rejects -1 as well, the index of a combo box without a selection.
    return unit >= KLBatchOutputSettings::UnitPixels && unit <= KLBatchOutputSettings::UnitInches;
}

// Half up to the decimals, written with exactly that many; no int on the way.
QString SizeFixedText(double value, int decimals)
{
    // For example, 35.27778 with three decimals becomes 35277.78, then 35278 after the floor, and
    // is written as "35.278".
    const double scale = std::pow(10.0, decimals);
    return QString::number(std::floor(value * scale + 0.5) / scale, 'f', decimals);
}

// Pixels per unit (1 for pixels) at the resolution.
double SizePixelsPerUnit(int unit, double resolution)
{
    // At a resolution of 72, an inch is 72 pixels, a centimetre about 28.35 and a millimetre about
    // 2.83.
    switch (unit)
    {
    case KLBatchOutputSettings::UnitCentimetres:
        return resolution / 2.54;
    case KLBatchOutputSettings::UnitMillimetres:
        return resolution / 25.4;
    case KLBatchOutputSettings::UnitInches:
        return resolution;
    default:
        return 1.0;
    }
}
} // namespace

class KLOutputImageSizeDialog::Private
{
public:
    explicit Private(KLOutputImageSizeDialog* dialog);

    void Init();
    // The size text converted between units at the resolution; conversions
    // into pixels that leave the int range (or come out negative) give 10000.
    static QString ConvertSize(const QString& size, double resolution, int from, int to);
    // Rewrites the size text, the preset list and the validator for a new unit, then records that
    // unit in currentUnit.
    void ChangeUnit(int unit);
    // The resolution text as a number; an empty or zero field counts as 72.
    double EffectiveResolution() const;

    KLOutputImageSizeDialog* q;
    Ui::OutputImageSize form;
    // The unit the size text is written in now. ChangeUnit converts from it, so it must change
    // together with the text.
    int currentUnit = KLBatchOutputSettings::UnitPixels;
};

KLOutputImageSizeDialog::Private::Private(KLOutputImageSizeDialog* dialog)
    : q(dialog)
{
}

void KLOutputImageSizeDialog::Private::Init()
{
    form.setupUi(q->Content());
    q->setWindowTitle(q->Content()->windowTitle());
    q->resize(400, q->sizeHint().height());
    connect(form.m_pButtonBox, &QDialogButtonBox::accepted, q, &KLOutputImageSizeDialog::OnAccepted);
    connect(form.m_pButtonBox, &QDialogButtonBox::rejected, q, &KLDialog::Reject);
    form.m_pSize->lineEdit()->setMaxLength(SizeTextLength);
    // The form's minimum width leaves a four-digit size cut at the left.
    form.m_pSize->setMinimumWidth(std::max(form.m_pSize->minimumWidth(), SizeBoxWidth(form.m_pSize)));
    form.m_pSize->setValidator(
        new QRegExpValidator(QRegExp(QLatin1String(SizeUnitFormatOf(0).pattern)), form.m_pSize));
    form.m_pResolution->lineEdit()->setMaxLength(ResolutionTextLength);
    form.m_pResolution->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("^[1-9][0-9]*$")), form.m_pResolution));
    connect(form.m_pResizeType, qOverload<int>(&QComboBox::currentIndexChanged), q,
            &KLOutputImageSizeDialog::OnRestrictionIndexChanged);
    // The three fields start disabled, and OnRestrictionIndexChanged enables them once a
    // restriction other than the original size is chosen.
    form.m_pSize->setEnabled(false);
    form.m_pSide->setEnabled(false);
    form.m_pUnit->setEnabled(false);
    currentUnit = KLBatchOutputSettings::UnitPixels;
    ChangeUnit(KLBatchOutputSettings::UnitPixels);
    // Selects "800", the third pixel preset, so it has to follow ChangeUnit, which fills the list.
    form.m_pSize->setCurrentIndex(2);
    connect(form.m_pUnit, qOverload<int>(&QComboBox::currentIndexChanged), q, &KLOutputImageSizeDialog::OnUnitsChanged);
}

double KLOutputImageSizeDialog::Private::EffectiveResolution() const
{
    const double resolution = form.m_pResolution->currentText().toDouble();
    // An empty text reads as 0, and a zero resolution would make the conversions divide by zero.
    return resolution == 0.0 ? SizeDefaultResolution : resolution;
}

QString KLOutputImageSizeDialog::Private::ConvertSize(const QString& size, double resolution, int from, int to)
{
    // Without a known unit on both sides there is no factor to convert by, so the text comes back
    // unchanged.
    if (!SizeIsUnit(from) || !SizeIsUnit(to))
        return size;
    // Pixels to pixels is not skipped, because the text still has to become a whole number:
    // "800.4" gives "800".
    if (from == to && from != KLBatchOutputSettings::UnitPixels)
        return size;
    if (resolution == 0.0)
        resolution = SizeDefaultResolution;
    // Every conversion passes through pixels: "10.48" cm at 72 is about 297.07 pixels, which gives
    // "297".
    const double pixels = size.toDouble() * SizePixelsPerUnit(from, resolution);
    if (to == KLBatchOutputSettings::UnitPixels)
    {
        const double rounded = std::trunc(pixels + 0.5);
        // Negative, beyond a 32-bit integer or not a number at all.
        if (!(rounded >= 0.0 && rounded <= 2147483647.0))
            return QString::number(int(SizeMaxPixels));
        return QString::number(qint64(rounded));
    }
    // The way back from pixels: 1000 pixels at 72 give 35.27778 cm, written as "35.278".
    return SizeFixedText(pixels / SizePixelsPerUnit(to, resolution), SizeUnitFormatOf(to).decimals);
}

void KLOutputImageSizeDialog::Private::ChangeUnit(int unit)
{
    // Read before clear(), which also empties the edit text.
    const QString converted = ConvertSize(form.m_pSize->currentText(), form.m_pResolution->currentText().toDouble(),
                                          currentUnit, unit);
    form.m_pSize->clear();
    if (SizeIsUnit(unit))
    {
        const SizeUnitFormat& format = SizeUnitFormatOf(unit);
        form.m_pSize->addItems(format.presets);
        // The combo keeps a validator it is given; the previous unit's goes.
        const QValidator* previous = form.m_pSize->validator();
        form.m_pSize->setValidator(new QRegExpValidator(QRegExp(QLatin1String(format.pattern)), form.m_pSize));
        delete previous;
        // Comes after addItems, which selects the first preset of an empty box and would overwrite
        // the converted text. An unknown unit skips this block and leaves the box empty.
        form.m_pSize->setEditText(converted.left(SizeTextLength));
    }
    currentUnit = unit;
}

KLOutputImageSizeDialog::KLOutputImageSizeDialog(QWidget* parent, Qt::WindowFlags flags)
    : KLDialog(parent, flags)
    , d(new Private(this))
{
    d->Init();
}

KLOutputImageSizeDialog::~KLOutputImageSizeDialog()
{
    delete d;
}

KLBatchOutputSettings::Restriction KLOutputImageSizeDialog::GetRestriction() const
{
    // The index is cast straight to the enum, as in GetUnit and GetSide, so the form's entries
    // must keep the order of the enum values. With no selection the result is -1.
    return KLBatchOutputSettings::Restriction(d->form.m_pResizeType->currentIndex());
}

void KLOutputImageSizeDialog::SetRestriction(KLBatchOutputSettings::Restriction restriction)
{
    d->form.m_pResizeType->setCurrentIndex(restriction);
}

KLBatchOutputSettings::Unit KLOutputImageSizeDialog::GetUnit() const
{
    return KLBatchOutputSettings::Unit(d->form.m_pUnit->currentIndex());
}

// Changing the unit converts the size text through OnUnitsChanged, so call this before SetSize. In
// the other order, a size of 10 set in pixels becomes 0.353 when centimetres follow at 72.
void KLOutputImageSizeDialog::SetUnit(KLBatchOutputSettings::Unit unit)
{
    d->form.m_pUnit->setCurrentIndex(unit);
}

KLBatchOutputSettings::Side KLOutputImageSizeDialog::GetSide() const
{
    return KLBatchOutputSettings::Side(d->form.m_pSide->currentIndex());
}

void KLOutputImageSizeDialog::SetSide(KLBatchOutputSettings::Side side)
{
    d->form.m_pSide->setCurrentIndex(side);
}

double KLOutputImageSizeDialog::GetSize() const
{
    return d->form.m_pSize->currentText().toDouble();
}

// Takes the size in the current unit and selects its entry, adding one if the search finds none.
void KLOutputImageSizeDialog::SetSize(double size)
{
    QComboBox* combo = d->form.m_pSize;
    if (!SizeIsUnit(d->currentUnit))
    {
        combo->setCurrentIndex(0);
        return;
    }
    const int decimals = SizeUnitFormatOf(d->currentUnit).decimals;
    const QString search = SizeFixedText(size, decimals);
    int index = combo->findText(search, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
    {
        // The added text has up to six significant digits and no trailing zeros: 12.5 cm is
        // searched for as "12.500" but added as "12.5".
        const double shown = decimals == 0 ? size : search.toDouble();
        combo->addItem(QString::number(shown, 'g', 6));
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}

int KLOutputImageSizeDialog::GetResolution() const
{
    // An empty field gives 0 here; the fallback of 72 applies only inside the conversions.
    return d->form.m_pResolution->currentText().toInt();
}

// Selects the resolution, adding it to the list if needed. The size text is not recalculated; the
// new value counts at the next unit change or on OK.
void KLOutputImageSizeDialog::SetResolution(int resolution)
{
    QComboBox* combo = d->form.m_pResolution;
    const QString text = QString::number(resolution);
    int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
    {
        combo->addItem(text);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}

QString KLOutputImageSizeDialog::GetString(KLBatchOutputSettings::Restriction restriction)
{
    switch (restriction)
    {
    case KLBatchOutputSettings::RestrictionOriginal:
        return tr("Original");
    case KLBatchOutputSettings::RestrictionMaximum:
        return tr("Maximum");
    case KLBatchOutputSettings::RestrictionMinimum:
        return tr("Minimum");
    case KLBatchOutputSettings::RestrictionExactly:
        return tr("Exactly");
    }
    // Reached only by a value outside the enum, such as the -1 of an empty selection.
    return QString();
}

QString KLOutputImageSizeDialog::GetString(KLBatchOutputSettings::Side side)
{
    switch (side)
    {
    case KLBatchOutputSettings::SideHorizontal:
        return tr("horizontal");
    case KLBatchOutputSettings::SideVertical:
        return tr("vertical");
    case KLBatchOutputSettings::SideLonger:
        return tr("longer side");
    case KLBatchOutputSettings::SideShorter:
        return tr("shorter side");
    case KLBatchOutputSettings::SideAny:
        return tr("any side");
    }
    return QString();
}

QString KLOutputImageSizeDialog::GetString(KLBatchOutputSettings::Unit unit)
{
    switch (unit)
    {
    case KLBatchOutputSettings::UnitPixels:
        return tr("px");
    case KLBatchOutputSettings::UnitCentimetres:
        return tr("cm");
    case KLBatchOutputSettings::UnitMillimetres:
        return tr("mm");
    case KLBatchOutputSettings::UnitInches:
        return tr("in");
    }
    return QString();
}

void KLOutputImageSizeDialog::OnRestrictionIndexChanged(int index)
{
    // No selection (-1) is treated like the original size: there is nothing to limit.
    const bool enabled = index != KLBatchOutputSettings::RestrictionOriginal && index != -1;
    d->form.m_pSize->setEnabled(enabled);
    d->form.m_pSide->setEnabled(enabled);
    d->form.m_pUnit->setEnabled(enabled);
}

void KLOutputImageSizeDialog::OnUnitsChanged(int index)
{
    d->ChangeUnit(index);
}

void KLOutputImageSizeDialog::OnAccepted()
{
    const int unit = d->form.m_pUnit->currentIndex();
    const double size = GetSize();
    QString message;
    if (unit == KLBatchOutputSettings::UnitPixels)
    {
        // Checks the rounded size, so 0.5 passes as 1 and 10000.4 as 10000, while 10000.5 is
        // refused. GetSize still returns the unrounded number.
        const double pixels = std::trunc(size + 0.5);
        if (!(pixels >= 1.0 && pixels <= SizeMaxPixels))
            message = tr("A number between 1px and 10000px is required for the size field.");
    }
    else if (SizeIsUnit(unit))
    {
        const double resolution = d->EffectiveResolution();
        // The pixel limits are converted into the chosen unit: at 72, centimetres must lie between
        // 0.035 and 352.778. The same rounding as in ChangeUnit is used, so a text converted from
        // 10000 pixels still passes.
        const double low = Private::ConvertSize(QStringLiteral("1"), resolution, 0, unit).toDouble();
        const double high = Private::ConvertSize(QStringLiteral("10000"), resolution, 0, unit).toDouble();
        if (!(size >= low && size <= high))
        {
            const QString lowText = QString::number(low, 'g', 6);
            const QString highText = QString::number(high, 'g', 6);
            if (unit == KLBatchOutputSettings::UnitCentimetres)
                message = tr("A number between %1cm and %2cm is required for the size field.").arg(lowText, highText);
            else if (unit == KLBatchOutputSettings::UnitMillimetres)
                message = tr("A number between %1mm and %2mm is required for the size field.").arg(lowText, highText);
            else
                message = tr("A number between %1inches and %2inches is required for the size field.")
                              .arg(lowText, highText);
        }
    }
    if (!message.isEmpty())
    {
        KLMessageBox::Information(this, tr("Varnex"), message, KLMessageBox::Close, KLMessageBox::Close);
        // The dialog stays open with the text as typed, so the user can correct it.
        return;
    }
    Accept();
}
