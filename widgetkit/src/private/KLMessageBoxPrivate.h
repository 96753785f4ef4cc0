#pragma once

#include <QtGui/QImage>

class KLMessageBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QSignalMapper;
class QTextBrowser;

class KLMessageBoxPrivate
{
public:
    explicit KLMessageBoxPrivate(KLMessageBox* owner)
        : owner(owner)
    {
    }

    // Column of a button kind in the button layout; -1 for a value outside the table.
    static int ColumnOf(int kind);
    static QString TextOf(int kind);
    // The shared icon images, loaded on first use and retried while missing.
    static const QImage& SharedIcon(int icon);
    void SizeText();

    KLMessageBox* owner;
    QGridLayout* buttonLayout = nullptr;
    QSignalMapper* mapper = nullptr;
    QTextBrowser* text = nullptr;
    QLabel* icon = nullptr;
    QPushButton* defaultButton = nullptr;
};
