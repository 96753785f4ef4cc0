/*
 * Lets the user compose a file name from three parts, prefix, middle and suffix, with a separator
 * after the first and before the last, and shows an example of the result. The nested Private
 * holds the form and the extension; Part maps a part value to its editor widget, and the public
 * getters and setters for parts go through it. Changes in the part editors or the separator boxes
 * come back through the two slots, which rebuild the example from the current state of the
 * widgets.
 */
#include "KLFileNamingDialog.h"

#include "KLNamingTemplate.h"
#include "ui_KLFileNamingDialog.h"

#include <QtCore/QDate>
#include <QtCore/QTime>

namespace
{
// The role of the separator text in the separator items.
constexpr int NamingSeparatorRole = Qt::UserRole + 1;
// What a fresh template reads; a value that names no part reads these.
constexpr int NamingFreshStartNumber = 0;
constexpr int NamingFreshDigitsCount = 1;
} // namespace

// As a nested class it finds tr and connect in KLFileNamingDialog, so its texts are translated in
// the dialog's context.
class KLFileNamingDialog::Private
{
public:
    explicit Private(KLFileNamingDialog* dialog)
        : q(dialog)
    {
    }

    void Init()
    {
        form.setupUi(q->Content());
        q->setWindowTitle(q->Content()->windowTitle());
        // The size hint reflects the form only after setupUi, so the resize has to follow it.
        q->resize(450, q->sizeHint().height());
        connect(form.m_pButtonBox, &QDialogButtonBox::accepted, q, &KLDialog::Accept);
        connect(form.m_pButtonBox, &QDialogButtonBox::rejected, q, &KLDialog::Reject);
        for (KLNamingTemplate* part : {form.m_pPrefix, form.m_pName, form.m_pSuffix})
            connect(part, &KLNamingTemplate::DataChanged, q, &KLFileNamingDialog::OnTemplateChanged);
        for (QComboBox* combo : {form.m_pPrefixSeparator, form.m_pSuffixSeparator})
            connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), q, &KLFileNamingDialog::OnSeparatorChanged);
        // Needed before the separator boxes are filled: their signals are already connected, and
        // adding the first item to an empty box selects it and triggers UpdateExample, which reads
        // the extension.
        extension = QStringLiteral("jpeg");
        FillSeparators(form.m_pPrefixSeparator);
        FillSeparators(form.m_pSuffixSeparator);
    }

    static void FillSeparators(QComboBox* combo)
    {
        const QPair<QString, QString> items[] = {{tr("Empty"), QString()},
                                                 {tr("Underline"), QStringLiteral("_")},
                                                 {tr("Dot"), QStringLiteral(".")},
                                                 {tr("Dash"), QStringLiteral("-")}};
        for (const auto& item : items)
        {
            combo->addItem(item.first);
            // The text of an item is translated, so the separator itself is stored under a role of
            // its own. When the first item fires its signal this data is not set yet, but it then
            // reads as an empty string, which is what "Empty" stands for.
            combo->setItemData(combo->count() - 1, item.second, NamingSeparatorRole);
        }
    }

    static QString Separator(const QComboBox* combo)
    {
        return combo->currentIndex() < 0 ? QString() : combo->currentData(NamingSeparatorRole).toString();
    }

    static void SelectSeparator(QComboBox* combo, const QString& separator)
    {
        // The first item with an equal separator wins. If none matches, the index stays -1 and the
        // box is deselected, which Separator reads as an empty string. An empty separator finds
        // the "Empty" item.
        int found = -1;
        for (int i = 0; i < combo->count() && found < 0; ++i)
            if (combo->itemData(i, NamingSeparatorRole).toString() == separator)
                found = i;
        combo->setCurrentIndex(found);
    }

    static QString ExampleText(const KLNamingTemplate* part)
    {
        switch (part->GetType())
        {
        case KLBatchOutputSettings::OriginalName:
            return tr("OriginalName");
        case KLBatchOutputSettings::RunningNumber:
            // The number is padded with zeros to the digit count but not cut: 7 with three digits
            // gives "007", 1234 with three digits stays "1234".
            return QStringLiteral("%1").arg(part->GetStartNumber(), part->GetDigitsCount(), 10, QLatin1Char('0'));
        case KLBatchOutputSettings::CurrentDate:
            return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        case KLBatchOutputSettings::CurrentTime:
            // The time is written with dashes because Windows file names cannot contain colons.
            return QTime::currentTime().toString(QStringLiteral("hh-mm-ss"));
        case KLBatchOutputSettings::CustomText:
            return part->GetCustomString();
        default:
            return QString();
        }
    }

    void UpdateExample()
    {
        // With a date prefix, underline, original name, dash and the number 7 in three digits, the
        // result reads like "2020-01-02_OriginalName-007.jpeg". Separators are added even when the
        // part beside them is empty.
        form.m_pExampleString->setText(ExampleText(form.m_pPrefix) + Separator(form.m_pPrefixSeparator) +
                                       ExampleText(form.m_pName) + Separator(form.m_pSuffixSeparator) +
                                       ExampleText(form.m_pSuffix) + QLatin1Char('.') + extension);
    }

    // Null for a value that names no part.
    KLNamingTemplate* Part(KLBatchOutputSettings::NamingPart part) const
    {
        switch (part)
        {
        case KLBatchOutputSettings::Prefix:
            return form.m_pPrefix;
        case KLBatchOutputSettings::Middle:
            return form.m_pName;
        case KLBatchOutputSettings::Suffix:
            return form.m_pSuffix;
        }
        // Reached when a number outside the enumeration was cast to NamingPart. The getters then
        // return a default and the setters do nothing.
        return nullptr;
    }

    KLFileNamingDialog* q;
    Ui::FileNaming form;
    QString extension;
};

KLFileNamingDialog::KLFileNamingDialog(QWidget* parent, Qt::WindowFlags flags)
    : KLDialog(parent, flags)
    , d(new Private(this))
{
    // Cannot move into the constructor of Private: filling the boxes fires slots that go through
    // d, which is assigned only after that constructor has returned.
    d->Init();
}

KLFileNamingDialog::~KLFileNamingDialog()
{
    delete d;
}

KLBatchOutputSettings::NamingTemplate KLFileNamingDialog::GetType(KLBatchOutputSettings::NamingPart part) const
{
    const KLNamingTemplate* editor = d->Part(part);
    // For a value that names no part the answer is the original name, so the caller cannot tell
    // this case from a real setting.
    return editor ? editor->GetType() : KLBatchOutputSettings::OriginalName;
}

void KLFileNamingDialog::SetType(KLBatchOutputSettings::NamingPart part, KLBatchOutputSettings::NamingTemplate type)
{
    if (KLNamingTemplate* editor = d->Part(part))
        editor->SetType(type);
}

QString KLFileNamingDialog::GetCustomString(KLBatchOutputSettings::NamingPart part) const
{
    const KLNamingTemplate* editor = d->Part(part);
    return editor ? editor->GetCustomString() : QString();
}

void KLFileNamingDialog::SetCustomString(KLBatchOutputSettings::NamingPart part, const QString& text)
{
    if (KLNamingTemplate* editor = d->Part(part))
        editor->SetCustomString(text);
}

int KLFileNamingDialog::GetStartNumber(KLBatchOutputSettings::NamingPart part) const
{
    const KLNamingTemplate* editor = d->Part(part);
    return editor ? editor->GetStartNumber() : NamingFreshStartNumber;
}

void KLFileNamingDialog::SetStartNumber(KLBatchOutputSettings::NamingPart part, int number)
{
    if (KLNamingTemplate* editor = d->Part(part))
        editor->SetStartNumber(number);
}

int KLFileNamingDialog::GetDigitsCount(KLBatchOutputSettings::NamingPart part) const
{
    const KLNamingTemplate* editor = d->Part(part);
    return editor ? editor->GetDigitsCount() : NamingFreshDigitsCount;
}

void KLFileNamingDialog::SetDigitsCount(KLBatchOutputSettings::NamingPart part, int count)
{
    if (KLNamingTemplate* editor = d->Part(part))
        editor->SetDigitsCount(count);
}

QString KLFileNamingDialog::GetPrefixSeparator() const
{
    // Returns the stored separator such as "_", not the translated caption shown in the box.
    return Private::Separator(d->form.m_pPrefixSeparator);
}

QString KLFileNamingDialog::GetSuffixSeparator() const
{
    return Private::Separator(d->form.m_pSuffixSeparator);
}

void KLFileNamingDialog::SetPrefixSeparator(const QString& separator)
{
    Private::SelectSeparator(d->form.m_pPrefixSeparator, separator);
}

void KLFileNamingDialog::SetSuffixSeparator(const QString& separator)
{
    Private::SelectSeparator(d->form.m_pSuffixSeparator, separator);
}

void KLFileNamingDialog::SetFormat(const QString& format)
{
    d->extension = format;
}

QString KLFileNamingDialog::GetString(KLBatchOutputSettings::NamingTemplate type)
{
    switch (type)
    {
    case KLBatchOutputSettings::OriginalName:
        // These are short, translated captions for the template kinds; an unknown kind gives a
        // null string.
        return tr("original name");
    case KLBatchOutputSettings::RunningNumber:
        return tr("number");
    case KLBatchOutputSettings::CurrentDate:
        return tr("date");
    case KLBatchOutputSettings::CurrentTime:
        return tr("time");
    case KLBatchOutputSettings::CustomText:
        return tr("custom");
    default:
        return QString();
    }
}

void KLFileNamingDialog::OnTemplateChanged()
{
    d->UpdateExample();
}

void KLFileNamingDialog::OnSeparatorChanged(int)
{
    d->UpdateExample();
}
