/*
 * Holds the form of a KLFontDialog and the pointer back to it, with both types only declared.
 */
#pragma once

namespace Ui
{
class FontDialog;
}
class KLFontDialog;

class KLFontDialogPrivate
{
public:
    explicit KLFontDialogPrivate(KLFontDialog* owner);
    ~KLFontDialogPrivate();
    /* A copy would share the raw form pointer. */
    KLFontDialogPrivate(const KLFontDialogPrivate&) = delete;
    KLFontDialogPrivate& operator=(const KLFontDialogPrivate&) = delete;

    KLFontDialog* q;
    Ui::FontDialog* form;
};
