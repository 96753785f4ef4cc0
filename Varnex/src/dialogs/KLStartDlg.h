#pragma once
// The splash that drives the start-up: once shown it creates the main window
// hidden, runs the start initialisation with one progress line per plug-in,
// and when the plug-ins are loaded finishes the start-up and shows the main
// window.

#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QSharedPointer>
#include <QtWidgets/QDialog>

#include <vector>

namespace Ui
{
class Splash;
}
class KLMainWindow;

class KLStartDlg : public QDialog
{
    Q_OBJECT
public:
    using ProblemTable = QMap<QString, QPair<QString, QString>>;

    KLStartDlg(QSharedPointer<KLMainWindow>* mainWindow, QWidget* parent);
    ~KLStartDlg() override;

    // True when every component is present; false after the diagnostic
    // dialog has shown what is missing.
    bool CheckComponents();
    static void AddLoadingErrors(const std::vector<QString>& paths, ProblemTable& problems,
                                 const QMap<QString, QString>& groups);

signals:
    void InitializeApplication();

private slots:
    void OnLoadBegin(QString fileName);
    void OnStartInitialization();
    void OnPluginsLoaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillPluginGroups();
    QString PluginLabel(const QString& fileName) const;

    Ui::Splash* m_pForm;
    QSharedPointer<KLMainWindow>* m_pMainWindow;
    QMap<QString, QString> m_PluginGroups;
    bool m_PluginsLoadedDone = false;
};
