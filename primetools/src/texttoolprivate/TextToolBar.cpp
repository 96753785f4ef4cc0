// The text tool's option bar: building it, its controls as the tool reads
// and sets them, and the links from the controls to the tool.
#include "TextTool_p.h"

#include "VNToolBarManager.h"
#include "ui_TextToolBarWidget.h"

#include <QtCore/QRegExp>
#include <QtGui/QFontDatabase>
#include <QtGui/QPixmap>
#include <QtGui/QRegExpValidator>
#include <QtWidgets/QLineEdit>

namespace
{
// Whole numbers from 1 to 300 without leading zeros.
const char* const kTextSizePattern = "([3][0]{2})|([1-2]\\d{2})|([1-9]\\d{1})|([1-9])";
// 300 must stay in the list and stay last: OnTextSizeEditFinished looks it up to find where the
// presets end.
const int kTextPresetSizes[] = {10, 20, 30, 50, 100, 150, 200, 250, 300};
} // namespace

void TextToolPrivate::CreateToolBar()
{
    m_toolBar = new QWidget;
    m_bar.reset(new Ui::TextToolBarWidget);
    m_bar->setupUi(m_toolBar);
    // The button is hidden but still takes part: SetStyleButtons can check it, and StyleBits and
    // BuildFont read it.
    m_bar->m_pStrikeThrough->hide();
    m_bar->m_pFontFamily->clear();
    const QStringList families = QFontDatabase().families();
    // The name is stored as data as well as text, because SetFontFamily searches the data and
    // BuildFont reads it.
    for (const QString& family : families)
        m_bar->m_pFontFamily->addItem(family, family);
    m_bar->m_pFontSize->clear();
    for (int size : kTextPresetSizes)
        m_bar->m_pFontSize->addItem(QString::number(size), size);
    // These two links are not kept in m_barLinks, so DisconnectToolBar leaves Commit and Cancel
    // working.
    connect(m_bar->m_pCommitBtn, &QToolButton::clicked, this, &TextToolPrivate::OnCommit);
    connect(m_bar->m_pCancelBtn, &QToolButton::clicked, this, &TextToolPrivate::OnCancel);
    m_bar->m_pCommitBtn->hide();
    m_bar->m_pCancelBtn->hide();
    m_bar->m_pWarp->setEnabled(false);
    m_bar->m_pFontSize->lineEdit()->setValidator(new QRegExpValidator(
        QRegExp(QLatin1String(kTextSizePattern), Qt::CaseSensitive, QRegExp::RegExp), m_bar->m_pFontSize));
    // Connected only after the lists are filled, so that filling them does not run the tool's
    // handlers.
    ConnectToolBar();
    VNToolBarManager::Add(m_toolBar, m_toolBar->windowTitle());
}

Ui::TextToolBarWidget* TextToolPrivate::Bar() const
{
    // Without the widget the controls are not handed out even if m_bar is still set, so callers
    // have to check for null.
    return m_toolBar ? m_bar.get() : nullptr;
}

void TextToolPrivate::ConnectToolBar()
{
    Ui::TextToolBarWidget* bar = Bar();
    // An empty m_barLinks means not connected; a second round of links would run each handler
    // twice per change.
    if (!bar || !m_barLinks.isEmpty())
        return;
    m_barLinks << connect(bar->m_pFontFamily, qOverload<int>(&QComboBox::currentIndexChanged), this,
                          &TextToolPrivate::OnFamilyChanged)
               << connect(bar->m_pBold, &QToolButton::toggled, this, &TextToolPrivate::OnBold)
               << connect(bar->m_pItalic, &QToolButton::toggled, this, &TextToolPrivate::OnItalic)
               << connect(bar->m_pUnderline, &QToolButton::toggled, this, &TextToolPrivate::OnUnderline)
               << connect(bar->m_pStrikeThrough, &QToolButton::toggled, this, &TextToolPrivate::OnStrikeThrough)
               << connect(bar->m_pAliasing, &QCheckBox::toggled, this, &TextToolPrivate::OnAntialiasing)
               << connect(bar->m_pColorButton, &QToolButton::clicked, this, &TextToolPrivate::OnTextColor)
               << connect(bar->m_pWarp, &QToolButton::clicked, this, &TextToolPrivate::OnWarp)
               << connect(bar->m_pFontSize->lineEdit(), &QLineEdit::textChanged, this,
                          &TextToolPrivate::OnSizeTextChanged)
               << connect(bar->m_pFontSize->lineEdit(), &QLineEdit::editingFinished, this,
                          &TextToolPrivate::OnTextSizeEditFinished);
}

void TextToolPrivate::DisconnectToolBar()
{
    for (const QMetaObject::Connection& link : qAsConst(m_barLinks))
        disconnect(link);
    // Has to be emptied, or ConnectToolBar would take the controls for still connected and do
    // nothing.
    m_barLinks.clear();
}

void TextToolPrivate::SetFontFamily(const QString& name)
{
    Ui::TextToolBarWidget* bar = Bar();
    if (!bar)
        return;
    // An exact, case-sensitive match on the stored name; a family that is not listed falls back to
    // the first entry.
    const int index = bar->m_pFontFamily->findData(name, Qt::UserRole, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    bar->m_pFontFamily->setCurrentIndex(index < 0 ? 0 : index);
}

void TextToolPrivate::SetFontSize(int size)
{
    Ui::TextToolBarWidget* bar = Bar();
    if (!bar)
        return;
    const int index = bar->m_pFontSize->findData(size);
    if (index >= 0)
    {
        bar->m_pFontSize->setCurrentIndex(index);
        return;
    }
    // A size that is not listed shows as text, with no item chosen.
    bar->m_pFontSize->setCurrentIndex(-1);
    bar->m_pFontSize->setEditText(QString::number(size));
}

void TextToolPrivate::SetTextColor(const QColor& colour)
{
    if (colour == m_color)
        return;
    // Kept even when there is no option bar, since a new text layer takes its brush from m_color.
    m_color = colour;
    if (Ui::TextToolBarWidget* bar = Bar())
    {
        QPixmap swatch(bar->m_pColorButton->iconSize());
        swatch.fill(colour);
        bar->m_pColorButton->setIcon(QIcon(swatch));
    }
}

int TextToolPrivate::StyleBits() const
{
    Ui::TextToolBarWidget* bar = Bar();
    if (!bar)
        return 0;
    // One bit per style: bold 1, italic 2, underline 4, strikeout 8. Bold with underline gives 1 |
    // 4 = 5, and SetStyleButtons(5) checks those two and unchecks the others.
    return (bar->m_pBold->isChecked() ? 1 : 0) | (bar->m_pItalic->isChecked() ? 2 : 0) |
           (bar->m_pUnderline->isChecked() ? 4 : 0) | (bar->m_pStrikeThrough->isChecked() ? 8 : 0);
}

void TextToolPrivate::SetStyleButtons(int bits)
{
    Ui::TextToolBarWidget* bar = Bar();
    if (!bar)
        return;
    // A button whose state changes emits toggled, so the tool's style handlers run here unless
    // DisconnectToolBar was called first.
    bar->m_pBold->setChecked(bits & 1);
    bar->m_pItalic->setChecked(bits & 2);
    bar->m_pUnderline->setChecked(bits & 4);
    bar->m_pStrikeThrough->setChecked(bits & 8);
}

QFont TextToolPrivate::BuildFont() const
{
    QFont font;
    Ui::TextToolBarWidget* bar = Bar();
    if (!bar)
        return font;
    if (bar->m_pFontFamily->currentIndex() >= 0)
        font.setFamily(bar->m_pFontFamily->currentData().toString());
    // No size (0) leaves the default font's: a font refuses a size of 0.
    const int size = bar->m_pFontSize->currentText().toInt();
    if (size > 0)
        font.setPointSize(size);
    // 75 and 50 are the bold and normal weights on Qt 5's scale.
    font.setWeight(bar->m_pBold->isChecked() ? 75 : 50);
    font.setStyle(bar->m_pItalic->isChecked() ? QFont::StyleItalic : QFont::StyleNormal);
    font.setUnderline(bar->m_pUnderline->isChecked());
    font.setStrikeOut(bar->m_pStrikeThrough->isChecked());
    return font;
}

void TextToolPrivate::OnSizeTextChanged(const QString& text)
{
    // The text also changes while it is incomplete, for example when it is emptied, and such text
    // must not restyle the layer. Typing 120 restyles three times, for 1, 12 and 120.
    if (QRegExp(QLatin1String(kTextSizePattern)).exactMatch(text))
        Restyle();
}

void TextToolPrivate::OnTextSizeEditFinished()
{
    Ui::TextToolBarWidget* bar = Bar();
    if (!bar)
        return;
    // At most one typed size, the last one, stays after the presets.
    const int last = bar->m_pFontSize->findData(300);
    if (last < 0)
        return;
    // Counts the entries after 300 except the last one. With nine presets 300 is at index 8; three
    // typed sizes make the count 12, so 12 - 8 - 2 = 2 entries go, both taken from index 9 as the
    // rest move up. With no typed size the result is -1 and the loop does not run.
    const int removals = bar->m_pFontSize->count() - last - 2;
    for (int i = 0; i < removals; ++i)
        bar->m_pFontSize->removeItem(last + 1);
}
