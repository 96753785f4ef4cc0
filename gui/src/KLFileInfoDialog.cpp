/*
 * Shows a document's EXIF data in a dialog. Load reads the element list once and passes each
 * element to Apply, which either writes straight into the form or parks the value in Collected.
 * After the loop Load settles what depends on several elements or on a fallback: image size,
 * resolution, and labels whose placeholders were not filled. The labels for focal length, exposure
 * and DPI serve as their own templates, so their text must still hold the bracketed placeholders
 * when Load runs.
 */
#include "KLFileInfoDialog.h"

#include "KLDocumentInterface.h"
#include "KLFileInfoDialogPrivate.h"
#include "VNEXIFElement.h"
#include "ui_KLFileInfoDialog.h"

#include <QtCore/QDateTime>
#include <QtCore/QStringList>
#include <QtWidgets/QLayout>

#include <climits>

namespace
{
// The EXIF types the dialog shows.
enum FileInfoExifType : VNEXIFElement::Type
{
    FileInfoDocumentName = 7,
    FileInfoImageTitle = 8,
    FileInfoMaker = 9,
    FileInfoModel = 10,
    FileInfoResolutionX = 16,
    FileInfoResolutionY = 17,
    FileInfoSoftware = 21,
    FileInfoModified = 22,
    FileInfoArtist = 23,
    FileInfoCopyright = 37,
    FileInfoExposureTime = 38,
    FileInfoIsoSpeed = 44,
    FileInfoCreated = 47,
    FileInfoAperture = 52,
    FileInfoFlash = 59,
    FileInfoFocalLength = 60,
    FileInfoValidWidth = 68,
    FileInfoValidHeight = 69,
    FileInfoSuffix = 80
};

// The two parts of "a/b" with b a non-zero integer; false otherwise.
bool FileInfoSplitRational(const QString& value, QString& first, QString& second)
{
    // The divisor is tested as an integer, so "1/0", "1/x" and "1/2.5" are all refused, and the
    // callers can divide without checking for zero. The output strings are left untouched on
    // failure.
    const QStringList parts = value.split(QLatin1Char('/'));
    if (parts.size() != 2 || parts.at(1).toInt() == 0)
        return false;
    first = parts.at(0);
    second = parts.at(1);
    return true;
}

void FileInfoReplace(QLabel* label, const QString& placeholder, const QString& text)
{
    // Replacing uses up the placeholder, so a second value for the same one changes nothing.
    label->setText(label->text().replace(placeholder, text));
}
} // namespace

KLFileInfoDialogPrivate::KLFileInfoDialogPrivate(KLFileInfoDialog* dialog)
    : q(dialog)
    , form(new Ui::FileInfoDialog)
{
}

KLFileInfoDialogPrivate::~KLFileInfoDialogPrivate()
{
    delete form;
}

QString KLFileInfoDialogPrivate::RationalValue(const QString& value)
{
    QString first;
    QString second;
    // Text that is no usable fraction is shown as it came. "28/10" gives "2.8", while "50" stays
    // "50".
    if (!FileInfoSplitRational(value, first, second))
        return value;
    return QString::number(first.toDouble() / second.toDouble(), 'g', 6);
}

QString KLFileInfoDialogPrivate::IntegerQuotient(const QString& value)
{
    QString first;
    QString second;
    if (!FileInfoSplitRational(value, first, second))
        return value;
    const int dividend = first.toInt();
    const int divisor = second.toInt();
    // The one quotient of two ints that is no int traps the processor.
    if (dividend == INT_MIN && divisor == -1)
        return value;
    // Integer division drops the remainder: "300/7" gives "42".
    return QString::number(dividend / divisor);
}

QString KLFileInfoDialogPrivate::DateText(const QString& value)
{
    // EXIF writes dates with colons, so "2020:01:02 03:04:05" becomes "2020-01-02   03:04:05".
    // Text in another form parses to an invalid date, whose string is empty, and the field is then
    // blank.
    return QDateTime::fromString(value, QStringLiteral("yyyy:MM:dd HH:mm:ss"))
        .toString(QStringLiteral("yyyy-MM-dd   HH:mm:ss"));
}

void KLFileInfoDialogPrivate::Apply(const VNEXIFElement& element, Collected& collected)
{
    const QString v = element.GetValue().toString();
    switch (element.GetType())
    {
    case FileInfoDocumentName:
        form->m_pTitle->setText(v);
        break;
    case FileInfoArtist:
        form->m_pAuthor->setText(v);
        break;
    case FileInfoImageTitle:
        form->m_pDescription->setPlainText(v);
        break;
    case FileInfoCopyright:
        form->m_pCopyright->setPlainText(v);
        break;
    case FileInfoCreated:
        form->m_pCreatedDateTime->setText(DateText(v));
        break;
    case FileInfoModified:
        form->m_pModifiedDateTime->setText(DateText(v));
        break;
    case FileInfoSuffix:
        form->m_pFileFormat->setText(v);
        break;
    case FileInfoSoftware:
        form->m_pApplication->setText(v);
        break;
    case FileInfoMaker:
        form->m_pCameraMaker->setText(v);
        break;
    case FileInfoModel:
        form->m_pModel->setText(v);
        break;
    case FileInfoFocalLength:
        // An empty value leaves the placeholder in place, which Load takes as a sign to clear the
        // label.
        if (!v.isEmpty())
            FileInfoReplace(form->m_pFocalLength, QStringLiteral("[value]"), RationalValue(v));
        break;
    case FileInfoFlash:
        if (!v.isEmpty())
            form->m_pFlash->setText(v.toInt() == 0 ? KLFileInfoDialog::tr("---NO---")
                                                   : KLFileInfoDialog::tr("+++YES+++"));
        break;
    case FileInfoExposureTime:
        // Exposure time, aperture and ISO speed share one label, each with its own placeholder, so
        // they can arrive in any order. The exposure time is put in as it is, so "1/60" stays a
        // fraction.
        FileInfoReplace(form->m_pExposure, QStringLiteral("[Evalue]"), v);
        break;
    case FileInfoAperture:
        FileInfoReplace(form->m_pExposure, QStringLiteral("[Fvalue]"), v.isEmpty() ? v : RationalValue(v));
        break;
    case FileInfoIsoSpeed:
        FileInfoReplace(form->m_pExposure, QStringLiteral("[ISOvalue]"), v);
        break;
    case FileInfoValidWidth:
        collected.validWidth = v;
        break;
    case FileInfoValidHeight:
        collected.validHeight = v;
        break;
    case FileInfoResolutionX:
    case FileInfoResolutionY:
        // Both axes write the same field, so the last element that is not empty decides the
        // resolution shown.
        if (!v.isEmpty())
            collected.resolution = IntegerQuotient(v);
        break;
    default:
        break;
    }
}

KLFileInfoDialog::KLFileInfoDialog(QWidget* parent)
    : KLDialog(parent)
    , d(new KLFileInfoDialogPrivate(this))
{
    d->form->setupUi(Content());
    setWindowTitle(Content()->windowTitle());
    connect(d->form->m_pButtonBox, &QDialogButtonBox::accepted, this, &KLDialog::Accept);
    connect(d->form->m_pButtonBox, &QDialogButtonBox::rejected, this, &KLDialog::Reject);
    if (layout())
        layout()->setSizeConstraint(QLayout::SetFixedSize);
}

KLFileInfoDialog::~KLFileInfoDialog()
{
    delete d;
}

void KLFileInfoDialog::Load(const KLDocumentInterface* doc)
{
    // Reading the EXIF list only takes the document's read lock; the document
    // offers it through a non-const operation alone.
    const QList<VNEXIFElement> exif = const_cast<KLDocumentInterface*>(doc)->GetExif();
    KLFileInfoDialogPrivate::Collected collected;
    Ui::FileInfoDialog* form = d->form;
    // Set before the loop so that a software element in the EXIF list can overwrite it.
    form->m_pApplication->setText(tr("Varnex 2.3.0 (Windows)"));
    for (const VNEXIFElement& element : exif)
        d->Apply(element, collected);
    if (form->m_pFocalLength->text().contains(QStringLiteral("[value]")))
        form->m_pFocalLength->clear();
    // "value]" is the common ending of [Evalue], [Fvalue] and [ISOvalue]. If one of the three was
    // not replaced, the whole exposure line is blanked instead of showing a raw placeholder.
    if (form->m_pExposure->text().contains(QStringLiteral("value]")))
        form->m_pExposure->clear();
    // The EXIF size is used only when both sides are present; with one missing, both numbers come
    // from the document, so the two sources are not mixed.
    if (!collected.validWidth.isEmpty() && !collected.validHeight.isEmpty())
        form->m_pImageSize->setText(QStringLiteral("%1 x %2").arg(collected.validWidth, collected.validHeight));
    else
        form->m_pImageSize->setText(
            QStringLiteral("%1 x %2").arg(uint(doc->GetWidth()), 0, 10).arg(uint(doc->GetHeight()), 0, 10));
    FileInfoReplace(form->m_pDPI, QStringLiteral("[value]"),
                    collected.resolution.isEmpty() ? QString::number(doc->GetDPI(), 10) : collected.resolution);
}

void KLFileInfoDialog::Save(KLDocumentInterface*)
{
}
