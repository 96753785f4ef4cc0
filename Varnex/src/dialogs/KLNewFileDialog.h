#pragma once
// The new-image dialog: name, size with its units, resolution, colour model
// and background content, all but the name from a template if wished. Exec
// returns 1 after OK and 0 after Cancel; the getters then give the values.
//
// A size or resolution out of range is replaced by the nearer bound when its
// editing ends, with a message; while that correction is pending the buttons
// and lists do nothing.

#include "KLDialog.h"

#include <QtCore/QString>
#include <QtGui/QColor>

class KLNewFileDialog : public KLDialog
{
    Q_OBJECT
public:
    explicit KLNewFileDialog(QWidget* parent = nullptr);
    // Rewrites the user's templates file.
    ~KLNewFileDialog() override;

    void SetName(const QString& name);
    QString GetName() const;
    // The size converted from its unit at the resolution; 0 when unreadable.
    int GetWidthInPixels() const;
    int GetHeightInPixels() const;
    // 0 when the field holds no integer.
    int GetResolution() const;
    QColor GetBackgroundColor() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private slots:
    void OnWidthMetricsChanged(int unit);
    void OnHeightMetricsChanged(int unit);
    void OnWidthTextChanged(const QString& text);
    void OnHeightTextChanged(const QString& text);
    void OnResolutionTextChanged(const QString& text);
    void OnWidthEditFinished();
    void OnHeightEditFinished();
    void OnResolutionEditFinished();
    void OnTemplateIndexChanged(int index);
    void OnColorModelChanged(int index);
    void OnContentChanged(int index);
    void OnRejected();
    void OnAccepted();
    void OnSaveTemplate();
    void OnDeleteTemplate();

private:
    class Private;
    Private* const d;
};
