#pragma once
// Where an adjustment stands in the "A&djust" menu: the order key of its
// entry, the key of a separator it puts before it (if any), its shortcut
// (application-wide, if any) and the entry's text around the adjustment's
// name.

#include <QtCore/QPointer>
#include <QtWidgets/QAction>

#include <climits>

class KLImageAdjustment;

struct KLAdjustmentMenuEntry
{
    static constexpr int NoSeparator = INT_MIN;

    int key;
    int separatorKey;
    // A key code such as Qt::CTRL | Qt::Key_U; 0 for none.
    int shortcut;
    // "%1" for the name alone.
    const char* textFormat;

    // Makes the separator (when there is one) and the entry, with the text
    // and shortcut, disabled; null entry and separator without a menu or
    // when the menu refuses the entry (its key taken). The caller connects
    // the entry's triggered() and owns both.
    QAction* Create(KLImageAdjustment* adjustment, QPointer<QAction>& separator) const;
    // Takes the entry and its separator (those still there) off the menu, so
    // that their keys are free again, and deletes them.
    void Delete(QPointer<QAction>& action, QPointer<QAction>& separator) const;
    // The same for one action at key.
    static void DeleteAction(int key, QPointer<QAction>& action);
    // The adjustment's name as menu text shows it: an "&" of the name
    // ("Black & White") stands as itself and marks no mnemonic.
    static QString MenuName(KLImageAdjustment* adjustment);
};
