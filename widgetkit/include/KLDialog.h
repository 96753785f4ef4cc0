#pragma once
// The base of every modal dialog of the kit: a frameless KLWidget that Exec
// shows application-modal with its own event loop until it is finished.

#include "KLWidget.h"

class QEventLoop;
class QSessionManager;
class KLDialogPrivate;

class WIDGETKIT_EXPORT KLDialog : public KLWidget
{
    Q_OBJECT
public:
    explicit KLDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLDialog() override;

    int Result() const;
    void SetResult(int result);

    // The main window registers itself here; dialogs never read it.
    static void SetTopLevelWidget(QWidget* widget);
    static QWidget* GetTopLevelWidget();

signals:
    void Accepted();
    void Rejected();
    void Finished(int result);

public slots:
    // 1 accepted, 0 rejected (also when the dialog is destroyed meanwhile), or the code given to Done.
    int Exec();
    void Accept();
    void Reject();
    void Done(int code);

protected:
    void timerEvent(QTimerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void OnCommitDataRequest(QSessionManager& manager);

private:
    virtual void CommitDataRequest(QSessionManager& manager);
    void AdjustPosition(QWidget* w);
    // Hides the dialog, ends a running loop and stores the result.
    void Finish(int result);

    static QWidget* m_pTopLevel;
    KLDialogPrivate* d;
};
