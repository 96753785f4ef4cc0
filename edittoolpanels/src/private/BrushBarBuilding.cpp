/*
 * Creates the controls of the brush tools' option bars and keeps the rules of their blend-mode
 * lists. A form calls MakeRow first, then passes the returned row to the Add functions, which
 * append at its right end. Widgets are created as children of the bar, so the returned pointers
 * are for access and not for deletion. The blend-mode functions use the combo box index itself as
 * the mode, which ties its meaning to the order of the list in FillBlendModes.
 */
#include "BrushBarBuilding.h"

#include "FormBuilding.h"
#include "KLCommonComboBox.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPixmap>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

namespace BrushBarBuilding
{
// Constructing the grid with the bar installs it as the bar's layout, so the bar must not have a
// layout yet. The row starts without a parent and is taken over by the grid in addLayout.
QHBoxLayout* MakeRow(QWidget* bar, QGridLayout*& grid)
{
    grid = new QGridLayout(bar);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(2);
    row->setContentsMargins(0, 0, 0, 0);
    grid->addLayout(row, 0, 0);
    return row;
}

QLabel* AddIcon(QWidget* bar, QHBoxLayout* row, const char* name, const QString& pixmap)
{
    auto* label = new QLabel(bar);
    label->setObjectName(QString::fromLatin1(name));
    FormBuilding::FixSize(label, 40, 40);
    // If the image can't be loaded the pixmap is null; the label then stays empty but keeps its 40
    // by 40 place.
    label->setPixmap(QPixmap(pixmap));
    label->setAlignment(Qt::AlignCenter);
    row->addWidget(label);
    return label;
}

QFrame* AddSeparator(QWidget* bar, QHBoxLayout* row, const char* name)
{
    QFrame* frame = FormBuilding::MakeSeparator(bar, QString::fromLatin1(name));
    row->addWidget(frame);
    return frame;
}

void AddGap(QHBoxLayout* row)
{
    // The layout takes ownership of the spacer, which has no parent of its own.
    row->addItem(FormBuilding::MakeGap());
}

void AddStretch(QHBoxLayout* row)
{
    row->addItem(FormBuilding::MakeStretch());
}

QToolButton* AddPopupButton(QWidget* bar, QHBoxLayout* row, const char* name, const QString& toolTip)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    FormBuilding::FixSize(button, 24, 24);
    // Without a focus policy, a click on the button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    // Only a checkable button emits toggled, the signal that the bars use to show and hide their
    // pop-up.
    button->setCheckable(true);
    button->setToolTip(toolTip);
    row->addWidget(button);
    return button;
}

QLabel* AddLabel(QWidget* bar, QHBoxLayout* row, const char* name, const QString& text)
{
    auto* label = new QLabel(bar);
    label->setObjectName(QString::fromLatin1(name));
    label->setMinimumHeight(24);
    label->setMaximumHeight(24);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setText(text);
    row->addWidget(label);
    return label;
}

QSpinBox* AddSpin(QWidget* bar, QHBoxLayout* row, const char* name, const QString& suffix, int minimum, int maximum,
                  int value, int width, int height)
{
    auto* spin = new QSpinBox(bar);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setSuffix(suffix);
    // The range must be set before the value. A new QSpinBox allows 0 to 99, so an opacity of 100
    // set first would be cut to 99 and stay there.
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    if (width > 0)
    {
        spin->setMinimumWidth(width);
        spin->setMaximumWidth(width);
    }
    if (height > 0)
    {
        spin->setMinimumHeight(height);
        spin->setMaximumHeight(height);
    }
    row->addWidget(spin);
    return spin;
}

QCheckBox* AddCheck(QWidget* bar, QHBoxLayout* row, const char* name, const QString& text)
{
    auto* check = new QCheckBox(text, bar);
    check->setObjectName(QString::fromLatin1(name));
    check->setMinimumHeight(24);
    check->setMaximumHeight(24);
    // Ticked before the caller gets the pointer, so no connection made later sees this change.
    check->setChecked(true);
    row->addWidget(check);
    return check;
}

KLCommonComboBox* AddCombo(QWidget* bar, QHBoxLayout* row, const char* name, int minimumWidth)
{
    auto* combo = new KLCommonComboBox(bar);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setMinimumWidth(minimumWidth);
    combo->setMaxVisibleItems(30);
    row->addWidget(combo);
    return combo;
}

// The object names of icon and button are fixed here, and only the separator's name varies. The
// three widgets are returned through the reference parameters, which are overwritten.
void AddFamilyHead(QWidget* bar, QHBoxLayout* row, const QString& icon, const char* separator, const QString& toolTip,
                   QLabel*& picture, QFrame*& frame, QToolButton*& settings)
{
    picture = AddIcon(bar, row, "m_pPictureLabelMain", icon);
    frame = AddSeparator(bar, row, separator);
    AddGap(row);
    settings = AddPopupButton(bar, row, "m_pSelectBrushBtn", toolTip);
    AddGap(row);
}

void FillBlendModes(QComboBox* combo, const char* context)
{
    // The order is a contract: the index is the mode number returned by BlendMode. Inserting or
    // moving an entry would change the meaning of the numbers after it.
    static const char* const modes[] = {"Normal",        "Multiply",      "Screen",     "Overlay",    "Difference",
                                        "Exclusion",     "Lighten colors", "Darken colors", "Soft light", "Hard light",
                                        "Color dodge",   "Color burn",    "Addition"};
    QStringList items;
    for (const char* mode : modes)
        items << QCoreApplication::translate(context, mode);
    // Clearing first keeps a second call from doubling the entries. It also drops the selection,
    // and filling an empty combo box makes its first entry, Normal, current.
    combo->clear();
    combo->insertItems(0, items);
}

int BlendMode(const QComboBox* combo)
{
    return combo->currentIndex() < 0 ? 0 : combo->currentIndex();
}

// The index isn't checked here. One outside the list leaves no item current, which BlendMode then
// reports as 0.
void SetBlendMode(QComboBox* combo, int mode)
{
    if (combo->isEnabled())
        combo->setCurrentIndex(mode);
}

void NextBlendMode(QComboBox* combo)
{
    if (!combo->isEnabled() || combo->count() == 0)
        return;
    // With thirteen entries, 12 + 1 = 13 reaches the count and wraps to 0. With no current item,
    // -1 + 1 = 0 selects the first.
    const int next = combo->currentIndex() + 1;
    combo->setCurrentIndex(next >= combo->count() ? 0 : next);
}

void PreviousBlendMode(QComboBox* combo)
{
    if (!combo->isEnabled() || combo->count() == 0)
        return;
    const int current = combo->currentIndex();
    // Both 0 and -1 lead to the last entry, 12 of thirteen; 5 leads to 4. The check for an empty
    // list above keeps count - 1 from being -1.
    combo->setCurrentIndex(current <= 0 ? combo->count() - 1 : current - 1);
}
} // namespace BrushBarBuilding
