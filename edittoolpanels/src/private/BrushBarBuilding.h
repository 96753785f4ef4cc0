#pragma once
// What the brush-driven tools' option bars share in their forms and their
// blend-mode lists: one row of controls with the fixed gaps between them, and
// the thirteen painting modes with their selection rules.

#include <QtCore/QString>

class KLCommonComboBox;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QSpinBox;
class QToolButton;
class QWidget;

namespace BrushBarBuilding
{
// The grid without margins or spacing and its one row (spacing 2, no margins).
QHBoxLayout* MakeRow(QWidget* bar, QGridLayout*& grid);
// The tool's icon label, fixed 40 by 40, centred.
QLabel* AddIcon(QWidget* bar, QHBoxLayout* row, const char* name, const QString& pixmap);
QFrame* AddSeparator(QWidget* bar, QHBoxLayout* row, const char* name);
void AddGap(QHBoxLayout* row);
void AddStretch(QHBoxLayout* row);
// The settings or pattern button: no text, fixed 24 by 24, checkable.
QToolButton* AddPopupButton(QWidget* bar, QHBoxLayout* row, const char* name, const QString& toolTip);
// A label 24 high, aligned right and vertically centred.
QLabel* AddLabel(QWidget* bar, QHBoxLayout* row, const char* name, const QString& text);
// A spin box; a width of 0 leaves it free, a height of 0 too.
QSpinBox* AddSpin(QWidget* bar, QHBoxLayout* row, const char* name, const QString& suffix, int minimum, int maximum,
                  int value, int width, int height);
// A ticked check box 24 high.
QCheckBox* AddCheck(QWidget* bar, QHBoxLayout* row, const char* name, const QString& text);
// A combo box of the system's look.
KLCommonComboBox* AddCombo(QWidget* bar, QHBoxLayout* row, const char* name, int minimumWidth);

// The head of the brush family bars: icon, separator, gap, settings button,
// gap.
void AddFamilyHead(QWidget* bar, QHBoxLayout* row, const QString& icon, const char* separator, const QString& toolTip,
                   QLabel*& picture, QFrame*& frame, QToolButton*& settings);

// Fills the list with the thirteen painting modes, translated in the context.
void FillBlendModes(QComboBox* combo, const char* context);
// The current mode, 0 when none is current.
int BlendMode(const QComboBox* combo);
// The three changes act only while the list is enabled; next and previous
// wrap around, previous from no current item to the last.
void SetBlendMode(QComboBox* combo, int mode);
void NextBlendMode(QComboBox* combo);
void PreviousBlendMode(QComboBox* combo);
} // namespace BrushBarBuilding
