#pragma once
// The new-image dialog: name, size with its units, resolution, colour model
// and background content, all but the name from a template if wished. Exec
// returns 1 after OK and 0 after Cancel; the getters then give the values.

#include "KLDialog.h"

#include <QtCore/QString>
#include <QtGui/QColor>

class KLNewFileDialog : public KLDialog
{
    Q_OBJECT
public:
    explicit KLNewFileDialog(QWidget* parent = nullptr);
    ~KLNewFileDialog() override;

    void SetName(const QString& name);
    QString GetName() const;
    int GetWidthInPixels() const;
    int GetHeightInPixels() const;
    int GetResolution() const;
    QColor GetBackgroundColor() const;

private:
    class Private;
    Private* const d;
};
